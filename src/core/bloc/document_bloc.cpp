/*
 * Issues the document of a sale and, when the answer never arrives, finds out from the working
 * day's documents whether it was made. issue() keeps the request and its sending time when the
 * call ends uncertain; checkIssue() hands both to issueOutcome() and drops the request once the
 * outcome is clear. Until then issue() refuses to send, so that a sale is not billed twice. The
 * remaining functions look up customers, hand composition over to DocumentComposer and derive
 * display values from a customer.
 */
#include "bloc/document_bloc.h"

#include "model/request/find_customer_request.h"
#include "resources/call_result.h"
#include "resources/id_text.h"
#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/station_clock.h"
#include "resources/utils.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// Trimming first matters: leading blanks would otherwise make the first piece empty. " Ana María"
// gives "Ana", and empty text gives "".
QString firstWord(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.trimmed().split(blanks).value(0);
}

QList<CustomerExtra> extrasOf(const std::optional<Customer>& customer) {
    if (!customer || !customer->customerExtras)
        return {};
    return *customer->customerExtras;
}

} // namespace

DocumentBloc::DocumentBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(std::move(repository)) {}

QCoro::Task<CallResult<DocumentResponse>> DocumentBloc::issue(DocumentRequest request) {
    if (issuing_ || unanswered_)
        co_return CallResult<DocumentResponse>();
    issuing_ = true;
    // Taken before the call, so a document the station makes while the answer is awaited still
    // counts as made after the sending.
    const QDateTime sentAt = QDateTime::currentDateTime();
    const QPointer<DocumentBloc> self(this);
    CallResult<DocumentResponse> reply =
        co_await replyOrUncertain(repository_.doDocumentApiCall(request));
    if (!self)
        co_return reply;
    issuing_ = false;
    if (reply.isUncertain()) {
        // The request was passed to the repository without a move because it may be needed here,
        // as what checkIssue() compares with.
        unanswered_ = std::move(request);
        unansweredAt_ = sentAt;
    }
    co_return reply;
}

QCoro::Task<DocumentBloc::IssueCheck> DocumentBloc::checkIssue(QString doneMessage) {
    if (issuing_ || !unanswered_)
        co_return IssueCheck{};
    const std::optional<Work>& working = LocalManager::instance().loginTagResponse.working;
    const QString idWorkingDay = working ? working->idWorkingDay.value_or(QString()) : QString();
    // Leaves before issuing_ is set; setting it earlier would block both issue() and checkIssue()
    // for good on this path.
    if (idWorkingDay.isEmpty())
        co_return IssueCheck{};
    issuing_ = true;
    const QPointer<DocumentBloc> self(this);
    const std::optional<DocumentsResponse> page =
        co_await replyOrNothing(repository_.doDocumentsApiCall(idWorkingDay, 0));
    if (!self)
        co_return IssueCheck{};
    issuing_ = false;
    if (!page || !page->base.isSuccess())
        co_return IssueCheck{};
    // The outcome and document are returned by value, so they stay valid after unanswered_ is
    // reset below.
    const auto [outcome, document] =
        issueOutcome(page->documents.value_or(QList<Document>{}), *unanswered_, unansweredAt_);
    IssueCheck check{outcome, std::nullopt};
    if (outcome != CheckOutcome::unknown)
        unanswered_.reset();
    if (outcome == CheckOutcome::done && document) {
        // Built locally, so the status and message must be filled in here; the listed document
        // supplies only the key and numbers.
        DocumentResponse reply;
        reply.base.status = QStringLiteral("SUCCESS");
        reply.base.msg = doneMessage;
        reply.idTransaction = document->idTransaction;
        reply.cdHacienda = document->cdTransaction;
        reply.conHacienda = document->cdTransactionHacienda;
        check.reply = reply;
    }
    co_return check;
}

std::pair<CheckOutcome, std::optional<Document>>
DocumentBloc::issueOutcome(const QList<Document>& newestFirst, const DocumentRequest& sent,
                           const QDateTime& sentAt) {
    // Amounts are compared as whole hundredths, since doubles that should be equal can differ
    // slightly: 19.99 * 100 falls just below 1999 and is rounded to 1999. Payments of 1000 and
    // 500.50 add up to 150050, which matches a total of "1500.50".
    const auto cents = [](double amount) { return qRound64(amount * 100); };
    qint64 sentCents = 0;
    if (sent.document) {
        for (const Payment& payment : sent.document->payments)
            sentCents += cents(payment.paymentAmount);
    }
    // A missing identification becomes "" on both sides, so a sale without a customer matches only
    // documents without an identification.
    const QString sentCustomer =
        sent.customer ? sent.customer->cdIdentification.value_or(QString()).trimmed() : QString();
    bool olderMatch = false;
    for (const Document& document : newestFirst) {
        bool ok = false;
        const double total = document.totalDocument.value_or(QString()).toDouble(&ok);
        if (!ok || cents(total) != sentCents ||
            document.personIdentificationCustomer.value_or(QString()).trimmed() != sentCustomer)
            continue;
        if (StationClock::mayFollow(document.createdAt.value_or(QString()), sentAt))
            return {CheckOutcome::done, document};
        // Keeps looking after a match that is too old or undatable; it only turns a final "not
        // done" into "unknown".
        olderMatch = true;
    }
    return {olderMatch ? CheckOutcome::unknown : CheckOutcome::notDone, std::nullopt};
}

QCoro::Task<std::optional<FindCustomerResponse>>
DocumentBloc::findCustomer(std::optional<qint64> typeId, QString number) {
    const std::optional<Company>& company = LocalManager::instance().loginTagResponse.company;
    FindCustomerRequest request;
    request.idCountry = company ? IdText::toInteger(company->idCountry) : std::nullopt;
    request.idTypeDocument = typeId;
    request.numDocument = std::move(number);
    // Not a coroutine itself: the login's country is read at the moment of the call, and the
    // caller awaits the helper's task.
    return replyOrNothing(repository_.doFindCustomerApiCall(std::move(request)));
}

DocumentComposer DocumentBloc::composer() {
    // The composer holds its own copy of the login, so a later login does not change one already
    // created.
    return DocumentComposer(LocalManager::instance().loginTagResponse);
}

std::optional<DocumentRequest::Document>
DocumentBloc::getDocument(const Authorization& authorization, const PaymentMethod& method,
                          const Product& product, const Pump& pump) {
    return DocumentComposer::dispenseContent(authorization, method, product, pump);
}

QList<CustomerExtra> DocumentBloc::getPhones(const std::optional<Customer>& customer) {
    return CustomerExtra::phones(extrasOf(customer));
}

QList<CustomerExtra> DocumentBloc::getEmails(const std::optional<Customer>& customer) {
    return CustomerExtra::emails(extrasOf(customer));
}

// "Ana María" with last name "Solano Rojas" gives "Ana Solano". A last name without a first name
// still gives "".
QString DocumentBloc::customerDisplayName(const std::optional<Customer>& customer) {
    if (!customer || !Utils::isNotEmpty(customer->name))
        return QString();
    if (!Utils::isNotEmpty(customer->lastName))
        return firstWord(*customer->name);
    return firstWord(*customer->name) + QLatin1Char(' ') + firstWord(*customer->lastName);
}

QString DocumentBloc::customerFullName(const std::optional<Customer>& customer) {
    if (!customer || !Utils::isNotEmpty(customer->name))
        return QString();
    if (!Utils::isNotEmpty(customer->lastName))
        return *customer->name;
    return *customer->name + QLatin1Char(' ') + *customer->lastName;
}

QList<DropdownItem<DocumentType>> DocumentBloc::getDocumentTypes(const QList<DocumentType>& types) {
    return DropdownItem<DocumentType>::fromList(
        std::optional<QList<DocumentType>>(types),
        [](const DocumentType& type) { return type.nmIdentification; });
}
