#pragma once

#include "bloc/authorization_draft.h"
#include "bloc/dispense_limit.h"
#include "bloc/payment_options.h"
#include "model/credit_line.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/response/base_response.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "resources/uncertain_notice.h"
#include "screens/main/page_callbacks.h"

#include <QIcon>
#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class CalculatorBloc;
class DebouncedButton;
class IconText;
class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

// The dispense calculator: the attendant who took a pump chooses the product, the kind of limit
// (an amount, litres or a full tank) and its value, and how the dispense is paid (cash, or a
// client's credit or prepaid line found by plate), then authorizes it. A countdown of 30 seconds
// takes the attendant back to the pump monitor, signed out, when nothing is authorized in time;
// a granted authorization goes back the same way.
//
// The authorization reaches the station once per confirmation: the confirm button is debounced,
// the page is busy from the send until the answer, and once the page has started to leave,
// nothing more is sent and nothing else takes it back a second time. The countdown is paused
// while a line dialog is open and while an authorization is in flight. An authorization that
// got no answer is checked against the pump's state at the station before "AUTORIZAR" may send
// anything again.
class CalculatorPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kLeaveDelayMs = 200;

    // tickMs: the countdown's second (tests shorten it).
    CalculatorPage(HttpClient client, Pump pump, User user, PageCallbacks callbacks,
                   QWidget* parent = nullptr, int tickMs = kTickMs);
    ~CalculatorPage() override;

    CalculatorBloc& bloc() const { return *bloc_; }
    const Pump& pump() const { return pump_; }
    const QList<Product>& products() const { return products_; }
    const std::optional<Product>& selectedProduct() const { return selected_; }
    const DispenseLimit& limit() const { return limit_; }
    QString paymentType() const { return paymentType_; }
    QString paymentCaption() const { return paymentCaption_; }
    const std::optional<CreditLine>& chosenLine() const { return line_; }
    // What "AUTORIZAR" would authorize now.
    AuthorizationDraft draft() const;

    // The seconds still to count and the text shown ("00:30" at first).
    int secondsLeft() const { return count_; }
    QString countdownText() const;
    bool isCountdownRunning() const;
    // From sending an authorization until its answer is handled.
    bool isBusy() const { return busy_; }
    // Once the page has started back to the monitor.
    bool isLeaving() const { return leaving_; }

    // The controls' actions.
    void chooseKind(DispenseLimit::Kind kind);
    void selectProduct(qsizetype index);
    void pressDigit(int digit);
    void pressBack();
    void pressQuick(int index);
    void payInCash();
    // "CRÉDITO" / "PREPAGO": the line dialog for "CC" or "PP".
    QCoro::Task<void> chooseLine(QString kind);
    // "AUTORIZAR".
    QCoro::Task<void> authorize();
    // "REGRESAR", the countdown's end, a granted authorization: no attendant, page 0. Once.
    void goBack();

    QSize minimumSizeHint() const override;

protected:
    // Opens the line dialog (modal; a tap outside does not close it) and yields the confirmed
    // line, or nothing.
    virtual QCoro::Task<std::optional<CreditLine>> openLineDialog(QString kind);

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- view ----
    QWidget* buildPanel();
    QWidget* buildInfoColumn();
    QWidget* buildPumpNumber();
    QWidget* buildPaymentColumn();
    QWidget* buildProductButton(qsizetype index, const Product& product);
    QWidget* buildEntryColumn();
    QWidget* buildKindButtons();
    QWidget* buildKeys();
    QWidget* buildBottomButtons();
    IconText* addInfoRow(QVBoxLayout* layout, const QString& picture, const QString& name);
    void refresh();
    void refreshInfo();
    void refreshPaymentButtons();
    void refreshProducts();
    void refreshEntry();
    void updateVisibility();
    QString symbol() const;

    // ---- countdown ----
    void startCountdown();
    void onTick();
    void pauseCountdown();
    void resumeCountdown();

    void requestAuthorization();
    void requestLine(const QString& kind);
    // After an authorization that got no answer: reads the pump's state from the station, then
    // leaves as granted, or tells that it was not granted (AUTORIZAR may send it again, with
    // the same hash when nothing changed), or that it could not be told (AUTORIZAR checks
    // again).
    QCoro::Task<void> checkAuthorization();
    UncertainNotice uncertainNotice() const;
    // The success toast, then back to the monitor.
    QCoro::Task<void> leaveGranted(BaseResponse reply);

    HttpClient client_;
    Pump pump_;
    User user_;
    PageCallbacks callbacks_;
    CalculatorBloc* bloc_;
    PaymentOptions payments_;

    QList<Product> products_;
    std::optional<Product> selected_;
    DispenseLimit limit_;
    QString paymentType_;
    QString paymentCaption_;
    std::optional<CreditLine> line_;
    bool needInvoice_;
    bool needCoupons_;

    QTimer* tick_;
    int tickMs_;
    int count_;
    int pauses_ = 0;
    int remainingMs_ = 0;
    bool started_ = false;
    bool busy_ = false;
    bool leaving_ = false;
    bool wentBack_ = false;
    bool choosingLine_ = false;

    QScrollArea* scroll_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    QLabel* countdown_ = nullptr;
    IconText* paymentRow_ = nullptr;
    IconText* plateRow_ = nullptr;
    IconText* clientRow_ = nullptr;
    IconText* productRow_ = nullptr;
    IconText* kindRow_ = nullptr;
    IconText* amountRow_ = nullptr;
    IconText* litresRow_ = nullptr;
    struct PaymentButton {
        QString type;
        QToolButton* button;
        QIcon normal;
        QIcon chosen;
    };
    QList<PaymentButton> paymentButtons_;
    QList<DebouncedButton*> productButtons_;
    QList<QLabel*> priceBoxes_;
    QLabel* display_ = nullptr;
    QList<QPair<DispenseLimit::Kind, DebouncedButton*>> kindButtons_;
    QList<DebouncedButton*> quickButtons_;
    QList<QAbstractButton*> keys_;
    DebouncedButton* authorize_ = nullptr;
};
