#pragma once

#include "model/request/document_request.h"
#include "model/response/base_response.h"
#include "model/response/document_response.h"
#include "resources/http_client.h"
#include "resources/uncertain_notice.h"
#include "screens/main/page_callbacks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class DocumentBloc;
class QWidget;

// What both issuing pages (finish and invoice) do with a composed sales document: send it under
// the progress overlay, tell the attendant how it went, offer to print it and return to the
// pump monitor.
//
// - A refusal or a failed call shows its message and leaves the page as it is, so the attendant
//   can correct the form and send again.
// - A request that went out without an answer is checked against the working day's documents
//   before anything else is sent: found, it carries on as issued; not found, the next
//   confirmation sends again; when the check fails, the next confirmation checks again.
// - An issued document shows the station's message; 200 ms later the print confirmation opens
//   with the document's key (a reply without a key skips it: nothing could be printed). A print
//   shows its reply's message and returns 200 ms later; "NO IMPRIMIR" returns at once.
// - Return: the dispense cache is reset, the main screen has no attendant and shows page 0.
//
// One document per confirmation: nothing is sent while a request is on its way, nor once a
// document has been issued (the page is then on its way out).
class SaleDocumentIssuer : public QObject {
    Q_OBJECT
public:
    enum class Outcome { notSent, failed, refused, issued };

    static constexpr int kAfterToastMs = 200;

    // page: where toasts, the overlay and the print confirmation show; it owns the issuer.
    SaleDocumentIssuer(HttpClient client, PageCallbacks callbacks, QWidget* page);
    ~SaleDocumentIssuer() override;

    // From sending a request until its reply is handled.
    bool isBusy() const { return busy_; }
    // Once a document was issued or the page started back.
    bool isLeaving() const { return leaving_; }
    bool canIssue() const { return !busy_ && !leaving_; }

    // Sends the request, unless one is on its way or a document was issued already, and runs
    // the steps above. Yields how the issue went once the steps are done.
    QCoro::Task<Outcome> issue(DocumentRequest request);
    // Back to the pump monitor, once.
    void goBack();

protected:
    // The print confirmation (modal; a tap outside does not close it): the successful print
    // reply, or nothing.
    virtual QCoro::Task<std::optional<BaseResponse>> openPrintConfirmation(QString documentKey);

private:
    QCoro::Task<void> printAndReturn(std::optional<QString> documentKey);
    // The success toast, the print confirmation and the way back.
    QCoro::Task<void> issued(DocumentResponse reply);
    // After a document that got no answer: reads the working day's documents, then carries on
    // as issued, or tells that it was not issued (the next confirmation sends it) or that it
    // could not be told (the next confirmation checks again).
    QCoro::Task<Outcome> checkIssue();
    static UncertainNotice uncertainNotice();

    HttpClient client_;
    PageCallbacks callbacks_;
    QPointer<QWidget> page_;
    DocumentBloc* bloc_;
    bool busy_ = false;
    bool leaving_ = false;
    bool wentBack_ = false;
};
