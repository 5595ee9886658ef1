/*
 * Loads the two lists the invoice form needs and turns order lines into a priced request that is
 * sent one at a time. fetchData() publishes its lists or its failure on data_, which dispose()
 * closes for good. For a sale, compose() builds on document(), which builds on total(), and the
 * resulting request goes to issue(). Issuing and customer lookup are passed on to document_.
 */
#include "bloc/invoice_bloc.h"

#include "bloc/document_bloc.h"
#include "bloc/quantity_rule.h"
#include "bloc/sale_amounts.h"
#include "bloc/transaction_selection.h"
#include "resources/local_manager.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <exception>

namespace {

// An empty list passes, so compose() turns it away before it gets here.
bool quantitiesSellable(const QList<OrderItem>& lines) {
    return std::all_of(lines.begin(), lines.end(), [](const OrderItem& line) {
        return QuantityRule::problemOf(line.quantity).isEmpty();
    });
}

} // namespace

// Passing this as parent makes document_ a QObject child, deleted together with the bloc.
InvoiceBloc::InvoiceBloc(Repository repository, QObject* parent)
    : BaseBloc(parent), repository_(repository), document_(new DocumentBloc(repository, this)) {}

InvoiceBloc::~InvoiceBloc() {
    dispose();
}

QCoro::Task<void> InvoiceBloc::fetchData() {
    const QPointer<InvoiceBloc> self(this);
    const std::optional<Company>& company = LocalManager::instance().loginTagResponse.company;
    const QString country = company ? company->idCountry.value_or(QString()) : QString();
    try {
        Catalogues catalogues;
        const DocumentTypesResponse types = co_await repository_.doDocumentTypesApiCall(country);
        // Repeated after each await, and in the handler too: the bloc may be deleted or its stream
        // closed while the call runs, and then neither the cache nor data_ is written.
        if (!self || data_.isClosed())
            co_return;
        if (types.base.isSuccess()) {
            catalogues.first = types.idenDocuments.value_or(QList<DocumentType>{});
            LocalManager::instance().documentTypes = catalogues.first;
            const PaymentMethodsResponse methods =
                co_await repository_.doPaymentMethodsApiCall(kPaymentType);
            if (!self || data_.isClosed())
                co_return;
            if (methods.base.isSuccess()) {
                catalogues.second = methods.paymentMethods.value_or(QList<PaymentMethod>{});
                LocalManager::instance().paymentMethods = catalogues.second;
            }
        }
        // Reached after refusals as well. Refused types give two empty lists, since the methods
        // are then not requested; refused methods give the types with an empty second list.
        data_.add(catalogues);
    } catch (const std::exception& error) {
        if (!self || data_.isClosed())
            co_return;
        qWarning().noquote() << "Invoice catalogues failed:" << error.what();
        // When the second call throws, the page gets only the error, although the document types
        // that came first are already in LocalManager.
        data_.addError(QString::fromUtf8(error.what()));
    }
}

void InvoiceBloc::retry() {
    if (!data_.isClosed())
        data_.add(std::nullopt);
    // The task is not awaited: a QCoro task starts running when called, and fetchData() reports
    // its failures through data_.
    fetchData();
}

void InvoiceBloc::dispose() {
    data_.close();
}

std::optional<double> InvoiceBloc::total(const QList<OrderItem>& lines) const {
    return SaleAmounts::total(lines, SaleAmounts::taxManageOf(getCompany()));
}

std::optional<QString> InvoiceBloc::totalText(const QList<OrderItem>& lines) const {
    const std::optional<Company> company = getCompany();
    // Tax handling and digits come from the same company value, so the amount and its format
    // belong together.
    const std::optional<double> total =
        SaleAmounts::total(lines, SaleAmounts::taxManageOf(company));
    if (!total)
        return std::nullopt;
    return SaleAmounts::amountText(*total, SaleAmounts::digitsOf(company));
}

std::optional<DocumentRequest::Document> InvoiceBloc::document(const QList<OrderItem>& lines,
                                                               const PaymentMethod& method) const {
    const std::optional<double> amount = total(lines);
    if (!amount || !quantitiesSellable(lines))
        return std::nullopt;
    DocumentRequest::Document content;
    // The single payment covers the whole total: lines that come to 15000 give one payment of
    // 15000.
    content.payments = {DocumentComposer::paymentOf(method, *amount)};
    content.products = lines;
    return content;
}

DocumentComposer::Result InvoiceBloc::compose(const CustomerFormValues& form,
                                              const QList<OrderItem>& lines,
                                              const PaymentMethod& method) const {
    if (lines.isEmpty())
        return DocumentComposer::Result{std::nullopt, form.customer,
                                        TransactionSelection::nothingToInvoiceMessage()};
    std::optional<DocumentRequest::Document> content = document(lines, method);
    // document() gives nothing both for a line without a price and for a quantity that cannot be
    // sold, so both end in this message.
    if (!content)
        return DocumentComposer::Result{std::nullopt, form.customer,
                                        SaleAmounts::unpricedMessage()};
    return DocumentBloc::composer().composeInvoice(form, std::move(*content));
}

QCoro::Task<CallResult<DocumentResponse>> InvoiceBloc::issue(DocumentRequest request) {
    if (issuing_)
        co_return CallResult<DocumentResponse>();
    const QPointer<InvoiceBloc> self(this);
    // Set before the call is created, because the task starts at once; a second issue() during the
    // wait then returns an empty result without sending.
    issuing_ = true;
    QCoro::Task<CallResult<DocumentResponse>> call = document_->issue(std::move(request));
    const CallResult<DocumentResponse> reply = co_await std::move(call);
    if (self)
        issuing_ = false;
    co_return reply;
}

QCoro::Task<std::optional<FindCustomerResponse>>
InvoiceBloc::findCustomer(std::optional<qint64> typeId, QString number) {
    // Hands back the task of document_ itself, so no flag of this bloc guards the lookup.
    return document_->findCustomer(typeId, std::move(number));
}

// This and the helpers below forward unchanged, so a change in DocumentBloc shows here too.
QString InvoiceBloc::customerDisplayName(const std::optional<Customer>& customer) {
    return DocumentBloc::customerFullName(customer);
}

QList<CustomerExtra> InvoiceBloc::getPhones(const std::optional<Customer>& customer) {
    return DocumentBloc::getPhones(customer);
}

QList<CustomerExtra> InvoiceBloc::getEmails(const std::optional<Customer>& customer) {
    return DocumentBloc::getEmails(customer);
}

QList<DropdownItem<DocumentType>> InvoiceBloc::getDocumentTypes(const QList<DocumentType>& types) {
    return DocumentBloc::getDocumentTypes(types);
}
