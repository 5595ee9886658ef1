/*
 * Sends a sale document to the station, reports the result on the page, offers to print it and
 * returns to the pump monitor. issue() leads either to issued(), which goes on to printAndReturn()
 * and goBack(), or to checkIssue() when it is unknown whether a document went through. These are
 * coroutines, and the page and this object can disappear during any wait, so members are read
 * afterwards only once the guard pointer has been tested.
 */
#include "screens/main/sale_document_issuer.h"

#include "bloc/document_bloc.h"
#include "resources/api_provider.h"
#include "resources/local_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/toast.h"
#include "resources/uncertain_notice.h"
#include "screens/main/print_confirmation_dialog.h"

#include <QWidget>
#include <chrono>
#include <qcoro/qcorotimer.h>

// client_ needs its own copy for the print dialog, so it must be initialised before the parameter
// is moved into the bloc; the order of the member declarations decides that.
SaleDocumentIssuer::SaleDocumentIssuer(HttpClient client, PageCallbacks callbacks, QWidget* page)
    : QObject(page), client_(client), callbacks_(std::move(callbacks)), page_(page),
      bloc_(new DocumentBloc(Repository(ApiProvider(std::move(client))), this)) {
    setObjectName(QStringLiteral("saleDocumentIssuer"));
}

SaleDocumentIssuer::~SaleDocumentIssuer() = default;

QCoro::Task<SaleDocumentIssuer::Outcome> SaleDocumentIssuer::issue(DocumentRequest request) {
    // Checked before anything is sent: one confirmation, one document.
    if (!canIssue() || !page_)
        co_return Outcome::notSent;
    // The request passed in is dropped here, and the outcome returned concerns the earlier
    // document.
    if (bloc_->isCheckPending())
        // The last document may have been issued: nothing is sent before that is known.
        co_return co_await checkIssue();
    busy_ = true;
    showProgress(page_);
    // The overlay is the screen's: it is hidden even when the page is gone by then.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(page_);
    // The coroutine can outlive this object, so the guard is a local and is tested before busy_ or
    // page_ is touched.
    const QPointer<SaleDocumentIssuer> self(this);
    const CallResult<DocumentResponse> reply = co_await bloc_->issue(std::move(request));
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return Outcome::notSent;
    busy_ = false;
    if (!page_)
        co_return Outcome::notSent;
    // Must come before the failure test: reporting an unknown result as a plain failure would
    // invite a second document for the same sale.
    if (reply.isUncertain())
        co_return co_await checkIssue();
    if (!reply || !reply->base.status) {
        showErrorToast(page_, kGenericErrorText);
        co_return Outcome::failed;
    }
    // The station answered but declined, so its own message is shown instead of the generic text.
    if (!reply->base.isSuccess()) {
        showErrorToast(page_, refusalText(reply->base.msg));
        co_return Outcome::refused;
    }
    // Finishes only after printing and the return home. This object may be gone by then, so
    // nothing after it uses a member.
    co_await issued(*reply);
    co_return Outcome::issued;
}

QCoro::Task<void> SaleDocumentIssuer::issued(DocumentResponse reply) {
    // Issued: nothing more is sent from this page.
    leaving_ = true;
    showSuccessToast(page_, reply.base.msg.value_or(QString()));
    co_await printAndReturn(reply.conHacienda);
}

QCoro::Task<SaleDocumentIssuer::Outcome> SaleDocumentIssuer::checkIssue() {
    const UncertainNotice notice = uncertainNotice();
    busy_ = true;
    notice.showChecking(page_);
    showProgress(page_);
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(page_);
    const QPointer<SaleDocumentIssuer> self(this);
    const DocumentBloc::IssueCheck check = co_await bloc_->checkIssue(notice.doneText());
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return Outcome::notSent;
    busy_ = false;
    if (!page_)
        co_return Outcome::notSent;
    // Done without a reply does not count as issued here, since issued() needs the reply's message
    // and key; it is shown as an outcome below.
    if (check.outcome == CheckOutcome::done && check.reply) {
        co_await issued(*check.reply);
        co_return Outcome::issued;
    }
    notice.showOutcome(page_, check.outcome);
    co_return Outcome::failed;
}

UncertainNotice SaleDocumentIssuer::uncertainNotice() {
    return UncertainNotice(QStringLiteral("El documento"), QStringLiteral("quedó emitido"),
                           QStringLiteral("TERMINAR"));
}

QCoro::Task<void> SaleDocumentIssuer::printAndReturn(std::optional<QString> documentKey) {
    const QPointer<SaleDocumentIssuer> self(this);
    // Leaves the success toast on screen for a moment before the dialog or the return home.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kAfterToastMs));
    if (!self || !page_)
        co_return;
    // Without a key the station could print nothing; the document can still be reprinted from
    // the documents list.
    if (!documentKey || documentKey->trimmed().isEmpty() || !page_->isVisible()) {
        goBack();
        co_return;
    }
    const std::optional<BaseResponse> printed = co_await openPrintConfirmation(*documentKey);
    if (!self || !page_)
        co_return;
    // No reply means the dialog closed without a successful print, which still ends with the
    // return home.
    if (!printed) {
        goBack();
        co_return;
    }
    showSuccessToast(page_, printed->msg.value_or(QString()));
    co_await QCoro::sleepFor(std::chrono::milliseconds(kAfterToastMs));
    // The page is not tested here because goBack() does not use it.
    if (!self)
        co_return;
    goBack();
}

QCoro::Task<std::optional<BaseResponse>>
SaleDocumentIssuer::openPrintConfirmation(QString documentKey) {
    co_return co_await PrintConfirmationDialog::openAndAwait(page_, client_,
                                                             std::move(documentKey));
}

// Runs once; later calls return at once, so the callbacks are not told twice.
void SaleDocumentIssuer::goBack() {
    if (wentBack_)
        return;
    wentBack_ = true;
    leaving_ = true;
    // Reset before the callbacks, so whatever they redraw finds the data already cleared.
    LocalManager::instance().resetData();
    // The main screen may replace the page while it is told; keep what is needed.
    const PageCallbacks callbacks = callbacks_;
    if (callbacks.onUpdateUser)
        callbacks.onUpdateUser(std::nullopt);
    if (callbacks.onChangePage)
        callbacks.onChangePage({0, std::monostate{}});
}
