/*
 * Connects the finish page to the server and supplies the short values it shows. The two calls,
 * issue and findCustomer, each start one repository request and pass its task through
 * replyOrNothing. The remaining functions are static and keep no state: they hand composing over
 * to DocumentComposer, or derive names, contact lists and drop-down entries from the model objects
 * given to them.
 */
#include "bloc/document_bloc.h"

#include "model/request/find_customer_request.h"
#include "resources/id_text.h"
#include "resources/local_manager.h"
#include "resources/one_shot.h"
#include "resources/utils.h"

#include <QRegularExpression>

namespace {

// Trimming comes first because a leading blank would otherwise make the first piece of the split
// empty: "  Ana María " gives "Ana". An empty text gives "".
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

QCoro::Task<std::optional<DocumentResponse>> DocumentBloc::issue(DocumentRequest request) {
    return replyOrNothing(repository_.doDocumentApiCall(std::move(request)));
}

QCoro::Task<std::optional<FindCustomerResponse>>
DocumentBloc::findCustomer(std::optional<qint64> typeId, QString number) {
    const std::optional<Company>& company = LocalManager::instance().loginTagResponse.company;
    FindCustomerRequest request;
    // The login is read while the request is being built, before any waiting, so the reference to
    // its company is not held across a suspension.
    request.idCountry = company ? IdText::toInteger(company->idCountry) : std::nullopt;
    request.idTypeDocument = typeId;
    request.numDocument = std::move(number);
    return replyOrNothing(repository_.doFindCustomerApiCall(std::move(request)));
}

DocumentComposer DocumentBloc::composer() {
    // The composer stores its own copy of the login, so one created earlier does not follow a
    // later login.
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

QString DocumentBloc::customerDisplayName(const std::optional<Customer>& customer) {
    // The name decides: without it the result is "" even when a last name is present.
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
