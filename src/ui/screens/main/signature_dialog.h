#pragma once

#include "model/request/working_day_request.h"
#include "model/response/base_response.h"
#include "resources/dialog_shell.h"
#include "resources/http_client.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class DebouncedButton;
class QPushButton;
class SignaturePad;
class WorkingDayBloc;

// The last step of closing a shift: the attendant signs the acknowledgement of liability for
// cash shortages, "CONTINUAR" sends the final close, and once the shift is closed the dialog
// offers to print the close receipt. The signature is drawn only on screen: it is neither
// checked nor sent nor kept.
//
// Result: "SUCCESS" once the final close succeeded (whether or not the receipt was printed),
// nothing when the attendant cancelled before closing.
class SignatureDialog : public DialogShell {
    Q_OBJECT
public:
    // What the dialog shows and what its confirm button does:
    //   signature      the pad and the acknowledgement; "CONTINUAR" sends the final close
    //   printQuestion  "¿Desea imprimir...?"; "IMPRIMIR" prints the receipt
    enum class Step { signature = 0, printQuestion = 1 };

    static constexpr int kMaxCardWidth = 680;
    static constexpr int kMaxCardHeight = 620;
    static constexpr int kPadHeight = 200;

    static QString successResult() { return QStringLiteral("SUCCESS"); }
    static QString acknowledgementText();

    // The request is sent unchanged (the working-day page has set its preview to 0).
    SignatureDialog(HttpClient client, WorkingDayRequest request, QWidget* parent = nullptr);
    ~SignatureDialog() override;

    // Opens the dialog over the parent's window (modal; a tap outside does not close it) and
    // yields "SUCCESS" once the shift is closed and the dialog has gone, or nothing.
    static QCoro::Task<std::optional<QString>> openAndAwait(QWidget* parent, HttpClient client,
                                                            WorkingDayRequest request);
    static std::optional<QString> resultTextOf(const std::optional<QVariant>& result);

    Step step() const { return step_; }
    const std::optional<QString>& resultText() const { return result_; }
    const WorkingDayRequest& request() const { return request_; }
    SignaturePad* pad() const { return pad_; }
    // The attendant's name as shown under the pad.
    static QString attendantName();

private:
    struct StepView {
        QString confirmCaption;
        QWidget* page;
    };

    QWidget* buildSignaturePage();
    QWidget* buildPrintPage();
    QWidget* buildButtons();
    StepView viewOf(Step step) const;
    void showStep(Step step);
    void confirm();
    void cancel();
    void setWorking(bool working);
    void refreshClearButton();
    QCoro::Task<void> closeWorkingDay();
    // The shift is closed: "SUCCESS" is the result, the message shows, then the print question.
    void closed(const BaseResponse& reply);
    // After a final close that got no answer: the attendant's next tag login tells whether the
    // shift is closed (see ShiftCheck); closed goes on as above, not closed lets "CONTINUAR"
    // send again, unknown lets it check again.
    QCoro::Task<void> checkClose();
    QCoro::Task<void> printDocument();

    HttpClient client_;
    WorkingDayBloc* bloc_;
    WorkingDayRequest request_;
    // The working day the last final close was sent for, and the one a check found closed.
    QString sentDayId_;
    QString checkedDayId_;
    QWidget* signaturePage_ = nullptr;
    QWidget* printPage_ = nullptr;
    SignaturePad* pad_ = nullptr;
    QPushButton* clear_ = nullptr;
    QWidget* buttons_ = nullptr;
    QPushButton* cancel_ = nullptr;
    DebouncedButton* confirm_ = nullptr;
    Step step_ = Step::signature;
    std::optional<QString> result_;
};
