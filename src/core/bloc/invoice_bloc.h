#pragma once

#include "bloc/base_bloc.h"
#include "bloc/customer_form_values.h"
#include "bloc/document_composer.h"
#include "model/customer.h"
#include "model/customer_extra.h"
#include "model/document_type.h"
#include "model/order_item.h"
#include "model/pair.h"
#include "model/payment_method.h"
#include "model/request/document_request.h"
#include "model/response/document_response.h"
#include "model/response/find_customer_response.h"
#include "resources/call_result.h"
#include "resources/dropdown_item.h"
#include "resources/repository.h"
#include "resources/stream.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <qcoro/qcorotask.h>

class DocumentBloc;

// The invoice page's business logic: its catalogues, the money of its lines, and the document
// it issues for them. Issuing, customer lookup and the form's helpers are the finish page's
// (DocumentBloc, which this bloc owns); the request is composed by DocumentComposer with the
// invoice page's terms.
class InvoiceBloc : public BaseBloc {
    Q_OBJECT
public:
    using Catalogues = Pair<QList<DocumentType>, QList<PaymentMethod>>;
    // The invoice page is always paid in cash.
    static inline const QString kPaymentType = QStringLiteral("C");

    explicit InvoiceBloc(Repository repository, QObject* parent = nullptr);
    ~InvoiceBloc() override;

    Stream<Catalogues>& data() { return data_; }

    // The document types of the attendant login's country, then, when they came, the payment
    // methods of type "C"; each list that came is kept in LocalManager. The pair is published
    // with each list empty when its call was refused or not made; a failed call publishes the
    // failure instead.
    QCoro::Task<void> fetchData();
    // Shows the loading state again, then fetches.
    void retry();
    void dispose();

    // The money of the lines with the stored company (see SaleAmounts): the total charged, and
    // the same as shown ("₡15,000.00"). Nothing when a line cannot be priced.
    std::optional<double> total(const QList<OrderItem>& lines) const;
    std::optional<QString> totalText(const QList<OrderItem>& lines) const;
    // One payment of the total with the method, and the lines as they are. Nothing when a line
    // cannot be priced or carries a quantity that cannot be sold.
    std::optional<DocumentRequest::Document> document(const QList<OrderItem>& lines,
                                                      const PaymentMethod& method) const;
    // The request "TERMINAR" sends: the document above with the invoice page's terms, over the
    // current attendant login. Refused, with the attendant's message, for no lines or lines
    // that cannot be priced.
    DocumentComposer::Result compose(const CustomerFormValues& form, const QList<OrderItem>& lines,
                                     const PaymentMethod& method) const;

    // Sends the request once (see DocumentBloc::issue). While a request is on its way another
    // is not sent and yields nothing; the page checks isIssuing() before it sends.
    QCoro::Task<CallResult<DocumentResponse>> issue(DocumentRequest request);
    bool isIssuing() const { return issuing_; }
    QCoro::Task<std::optional<FindCustomerResponse>> findCustomer(std::optional<qint64> typeId,
                                                                  QString number);
    DocumentBloc& documentBloc() { return *document_; }

    // The whole name, a blank and the whole last name; the name alone without a last name.
    static QString customerDisplayName(const std::optional<Customer>& customer);
    static QList<CustomerExtra> getPhones(const std::optional<Customer>& customer);
    static QList<CustomerExtra> getEmails(const std::optional<Customer>& customer);
    static QList<DropdownItem<DocumentType>> getDocumentTypes(const QList<DocumentType>& types);

private:
    Repository repository_;
    DocumentBloc* document_;
    Stream<Catalogues> data_;
    bool issuing_ = false;
};
