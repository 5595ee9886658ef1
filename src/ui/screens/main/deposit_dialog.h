#pragma once

#include "model/currency.h"
#include "model/deposit.h"
#include "model/payment_method.h"
#include "model/response/base_response.h"
#include "resources/dialog_shell.h"
#include "resources/form.h"
#include "resources/http_client.h"
#include "resources/uncertain_notice.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class DepositBloc;
class DropdownMenu;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SlideSwitch;
class TextArea;
class TextField;

// Records a cash deposit in two steps: currency, amount and observations ("CREAR ENTREGA"),
// then the payment method ("FORMA DE PAGO"). The catalogues (currencies, then payment methods)
// load when the dialog opens; until they are in, a spinner or the lost-connection text with its
// retry fills the card, over a "CANCELAR" (Escape too) that closes it with nothing.
//
// The steps are a small state machine: stepView() says what each step's buttons read and do,
// and each transition is one function. A recorded deposit closes the dialog with the server's
// envelope (a BaseResponse in the QVariant); every other way out yields nothing. What the
// attendant typed and chose survives going back and forth and any failed attempt.
//
// The deposit is sent once per confirmation: "AGREGAR" is debounced, and the dialog's busy
// state is checked before sending, so a double tap or a held Enter sends one request. A deposit
// that got no answer is looked for among the station's deposits before anything is sent again.
class DepositDialog : public DialogShell {
    Q_OBJECT
public:
    enum class Step { form = 0, paymentMethod = 1 };
    // What a step's two buttons read, their test names, and what they do.
    struct StepView {
        QString backCaption;
        QString backName;
        void (DepositDialog::*back)();
        QString confirmCaption;
        QString confirmName;
        void (DepositDialog::*confirm)();
    };

    static constexpr int kMaxWidth = 680;
    static constexpr int kMaxHeight = 620;
    static constexpr int kStateHeight = 400;
    static constexpr int kAmountMaxLength = 300;
    static constexpr int kObservationLines = 4;
    static constexpr int kMethodsWidth = 300;
    static constexpr int kMethodsMaxHeight = 200;

    static inline const QString kNoCurrencyText = QStringLiteral("Por favor seleccione la moneda");
    static inline const QString kInvalidAmountText =
        QStringLiteral("Por favor ingrese un monto válido");
    static inline const QString kNoObservationsText =
        QStringLiteral("Por favor ingrese las observaciones");
    static inline const QString kNoMethodText =
        QStringLiteral("Por favor seleccione un método de pago");

    explicit DepositDialog(HttpClient client, QWidget* parent = nullptr);
    ~DepositDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields the server's envelope once a deposit was recorded, or nothing. known: the deposits
    // listed before, none of which can be the new one.
    static QCoro::Task<std::optional<BaseResponse>> openAndAwait(QWidget* parent, HttpClient client,
                                                                 QList<Deposit> known = {});
    // The envelope a closed dialog carries, or nothing.
    static std::optional<BaseResponse> responseOf(const std::optional<QVariant>& result);

    static const StepView& stepView(Step step);
    // The amount field's check: empty, or worth nothing ("0", "0.00", "."), is refused.
    static std::optional<QString> checkAmount(const QString& text);
    // The amount typed, read as a number; 0 when empty or unreadable.
    static double amountValue(const QString& text);

    Step step() const { return step_; }
    const std::optional<Currency>& chosenCurrency() const { return chosenCurrency_; }
    const std::optional<PaymentMethod>& chosenMethod() const { return chosenMethod_; }
    bool isPaymentMethodSelected(const PaymentMethod& method) const;

    // Step transitions and the buttons' actions.
    void validateForm();
    QCoro::Task<void> addDeposit();
    void goBack();
    // The deposits listed before: the check after a lost answer does not take any of them for
    // the new one.
    void setKnownDeposits(const QList<Deposit>& deposits);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setContent(QWidget* content);
    QWidget* withCancel(QWidget* state);
    void showLoading();
    void showError();
    void showPages();
    void fitSlide();
    QWidget* getPageOne();
    QWidget* getPageTwo();
    QWidget* buildButtons();
    void buildPaymentMethods();
    QWidget* getCustomButton(const PaymentMethod& method);
    void goToStep(Step step);
    void applyStepView();
    void chooseMethod(const PaymentMethod& method);
    void paintMethods();
    void refreshTotal();
    void chooseDefaultCurrency();
    void setWorking(bool working);
    void onBack();
    void onConfirm();
    // "AGREGAR" starts the recording and lets it run.
    void requestDeposit();
    // After a deposit that got no answer: reads the station's deposits, then closes as
    // recorded, or tells that it was not (AGREGAR sends again) or that it could not be told
    // (AGREGAR checks again).
    QCoro::Task<void> checkDeposit();
    static UncertainNotice uncertainNotice();

    DepositBloc* bloc_;
    Step step_ = Step::form;
    std::optional<Currency> chosenCurrency_;
    std::optional<PaymentMethod> chosenMethod_;
    Form form_;

    QWidget* content_ = nullptr;
    SlideSwitch* slide_ = nullptr;
    QPointer<QWidget> pageOne_;
    QPointer<QWidget> pageTwo_;
    DropdownMenu* currencyMenu_ = nullptr;
    TextField* amountField_ = nullptr;
    TextArea* observationsField_ = nullptr;
    QLabel* totalLabel_ = nullptr;
    QVBoxLayout* methodsLayout_ = nullptr;
    QList<QPair<PaymentMethod, DebouncedButton*>> methodButtons_;
    QWidget* buttons_ = nullptr;
    QPushButton* backButton_ = nullptr;
    DebouncedButton* confirmButton_ = nullptr;
};
