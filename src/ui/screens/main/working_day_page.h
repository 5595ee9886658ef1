#pragma once

#include "model/denomination.h"
#include "model/request/working_day_request.h"
#include "model/response/base_response.h"
#include "resources/http_client.h"
#include "resources/stream.h"
#include "resources/uncertain_notice.h"
#include "screens/main/page_callbacks.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class TextField;
class WorkingDayBloc;

// Opens the attendant's shift with a cash count, or closes it with a cash count and the total
// taken by card. The count is a quantity per denomination of the station's currency, as the
// server lists them.
//
// Opening is one call. Closing sends a preview first (the server may warn or refuse), then the
// signature dialog sends the final close. A call runs once per confirmation: the page stays
// busy from the confirm button's press until the flow ends, so a second press, a held Enter or
// a second accept of an alert starts nothing. An open or close that got no answer is checked by
// the attendant's next tag login before anything is sent again.
class WorkingDayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeaveDelayMs = 2000;
    static constexpr int kMaxFieldLength = 50;

    WorkingDayPage(HttpClient client, bool isOpening, PageCallbacks callbacks,
                   QWidget* parent = nullptr);
    ~WorkingDayPage() override;

    // Shows the page in the other mode: the total back to 0, the card field emptied and a fresh
    // list with empty quantities loaded. The same mode again changes nothing.
    void setOpening(bool isOpening);
    bool isOpening() const { return isOpening_; }
    double total() const { return total_; }

    WorkingDayBloc& bloc() const { return *bloc_; }
    // From the press of the confirm button until its flow has ended.
    bool isBusy() const { return busy_; }
    TextField* cardField() const { return cardField_; }
    // One per denomination, in the list's order; empty until a list has arrived.
    const QList<TextField*>& quantityFields() const { return quantityFields_; }
    // How long a successful opening waits before going back to the pump monitor.
    void setLeaveDelay(int ms) { leaveDelayMs_ = ms; }

    // "¿Está seguro...?" with "₡" and the total.
    static QString confirmationMessage(bool isOpening, double total);
    // The server's message and the question whether to close anyway.
    static QString continueQuestion(const QString& msg, double total);
    // "MONTO DE APERTURA" / "MONTO DE CIERRE".
    static QString totalCaption(bool isOpening);

    QSize minimumSizeHint() const override;

    // The confirm button's action: asks, then opens or closes.
    QCoro::Task<void> showConfirmationDialog();
    // Back to the pump monitor, without an attendant.
    void goBack();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- view ----
    QWidget* getMainContent();
    QWidget* getHeaderRow();
    QWidget* getCardsRow();
    QWidget* getMainRow();
    QWidget* getBottomButtons();
    void buildItemsList();
    QWidget* buildItemRow(qsizetype index, const Denomination& denomination);
    TextField* buildQuantityField(qsizetype index, QWidget* parent);
    void applyMode();
    void updateVisibility();
    void updateHeaderInset();
    void refreshTotal();
    void onDenominations(const Stream<QList<Denomination>>::Event& event);
    void showLoaded(bool loaded);

    // ---- count ----
    void updateAmount();
    void onQuantityEdited(qsizetype index, const QString& text);
    void selectAllLater(QWidget* editor);

    // ---- flows ----
    std::optional<WorkingDayRequest> buildRequest(bool closing) const;
    QCoro::Task<void> openWorkingDay();
    QCoro::Task<void> closeWorkingDay();
    QCoro::Task<void> showSignatureDialog(WorkingDayRequest request);
    // An "Alerta" with "CONTINUAR"; true when accepted while the page is still shown.
    QCoro::Task<bool> askToContinue(QString message);
    void leave();
    // The success toast, then back to the monitor after the delay.
    QCoro::Task<void> leaveOpened(BaseResponse reply);
    // After an open or a preview close that got no answer: the attendant's next tag login
    // tells whether the station holds it (see ShiftCheck); done leaves the page, not done lets
    // the confirm button send again, unknown lets it check again.
    QCoro::Task<void> checkShift();
    static UncertainNotice shiftNotice(bool opening);

    HttpClient client_;
    bool isOpening_;
    PageCallbacks callbacks_;
    WorkingDayBloc* bloc_;
    double total_ = 0.0;
    bool busy_ = false;
    bool leaving_ = false;
    int modeGeneration_ = 0;
    // Counts the lists of rows built, so a row already replaced changes nothing.
    int rowsGeneration_ = 0;
    int leaveDelayMs_ = kLeaveDelayMs;

    QLabel* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* lostConnection_ = nullptr;
    QWidget* table_ = nullptr;
    QWidget* cardsBlock_ = nullptr;
    TextField* cardField_ = nullptr;
    QWidget* headerRow_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QList<TextField*> quantityFields_;
    QLabel* totalCaption_ = nullptr;
    QLabel* totalAmount_ = nullptr;
    QWidget* bottomRow_ = nullptr;
    DebouncedButton* confirm_ = nullptr;
};
