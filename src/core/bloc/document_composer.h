#pragma once

#include "bloc/customer_form_values.h"
#include "model/authorization.h"
#include "model/customer.h"
#include "model/extra.h"
#include "model/order_item.h"
#include "model/payment.h"
#include "model/payment_method.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/request/document_request.h"
#include "model/response/login_tag_response.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Composes the sales document request from an issuing page's form, without widgets, for both
// pages: the finish page (one dispense of one pump) and the invoice page (selected pump
// transactions or a shop cart). The pages differ only in their Terms and in how they build the
// payment and lines (dispenseContent / invoiceContent); everything else is shared.
//
// A value from the server that cannot be read as the number the request needs (an amount, a
// product id, a payment term, an activity id) makes the composition fail with a message for
// the attendant; nothing is sent then, and the form is left as it was.
class DocumentComposer {
public:
    using Clock = std::function<QDateTime()>;

    // The values in which the two issuing pages differ.
    struct Terms {
        qint64 daysPaymentTerm = 0;
        std::optional<QString> idCurrency;
        // The issuer's economic activity.
        std::optional<QString> idEconomicActivity;
        std::optional<QString> idPriceList;
        QString idSaleCondition = QStringLiteral("1");
        std::optional<QString> typeTransaction;
        // The invoice page marks the customer it sends as enabled; the finish page leaves the
        // customer's own value.
        std::optional<bool> customerEnabled;
        QList<Extra> extras;
    };

    // The outcome of one composition.
    struct Result {
        // Nothing when a value could not be read; `error` then says which.
        std::optional<DocumentRequest> request;
        // The page's customer after composing (with its activity and extras as sent, or built
        // from the form); the page keeps it, so a second attempt sends the same customer.
        std::optional<Customer> customer;
        QString error;

        bool ok() const { return request.has_value(); }
    };

    // The attendant login gives the issuer's ids (Operation, the invoice page's station and
    // activity); the clock gives the document dates.
    explicit DocumentComposer(
        LoginTagResponse login, Clock clock = [] { return QDateTime::currentDateTime(); });

    // The finish page: content from dispenseContent, terms from the authorization and product.
    Result composeDispense(const CustomerFormValues& form, DocumentRequest::Document content,
                           const Authorization& authorization, const Product& product) const;
    // The invoice page: content from invoiceContent, terms from the login's station.
    Result composeInvoice(const CustomerFormValues& form, DocumentRequest::Document content) const;
    // Both: customer, extras rebuild, dates, document values, location and operation.
    Result compose(const CustomerFormValues& form, DocumentRequest::Document content,
                   const Terms& terms) const;

    // Payment term of the line client (0 without one), sale condition "2" for a credit line,
    // currency, activity and price list of the dispensed product, plate and kilometre extras.
    // Nothing when the payment term is not an integer.
    static std::optional<Terms> dispenseTerms(const CustomerFormValues& form,
                                              const Authorization& authorization,
                                              const Product& product);
    // Cash, no payment term, the login's first station's currency and price list, the login's
    // first activity, the enabled customer and the plate, kilometre and remarks extras.
    Terms invoiceTerms(const CustomerFormValues& form) const;

    // The payment and the single line of a dispense: the pump's amount and volume, the
    // product's unit price (0 for each when absent or blank). Nothing when one of them, or the
    // product id, is present but not a number.
    static std::optional<DocumentRequest::Document>
    dispenseContent(const Authorization& authorization, const PaymentMethod& method,
                    const Product& product, const Pump& pump);
    // One payment of the lines' total and the lines as they are; nothing when the total cannot
    // be computed.
    static std::optional<DocumentRequest::Document>
    invoiceContent(const QList<OrderItem>& lines, const PaymentMethod& method,
                   const std::optional<QString>& idTaxManage);

    // The invoice total: a line's own total when it has one; otherwise quantity × unit price,
    // plus its tax percentage unless the company manages taxes itself (idTaxManage "1").
    // Nothing when a non-blank number text of a line does not read as a number.
    static std::optional<double> invoiceTotal(const QList<OrderItem>& lines,
                                              const std::optional<QString>& idTaxManage);
    static Payment paymentOf(const PaymentMethod& method, double amount);

    // The customer's new extras: the non-blank e-mail rows then the non-blank phone rows, each
    // the row's own entry with its trimmed text, so entries loaded from the server keep their
    // ids.
    static QList<CustomerExtra> rebuiltExtras(const QList<EmailData>& emails,
                                              const QList<PhoneData>& phones);
    // "OBSERVACIONES: " + observations, then " PLACA:" + plate and " KMS:" + kilometres for
    // the non-blank ones, all trimmed.
    static QString observationsText(const QString& plate, const QString& km,
                                    const QString& observations);
    // Finish page: plate ("1") and kilometres ("2") with no key name, each when non-blank.
    static QList<Extra> dispenseExtras(const QString& plate, const QString& km);
    // Invoice page: ("1", "PLACA"), ("2", "KM"), ("3", "OBSERVACIONES"), each when non-blank.
    static QList<Extra> invoiceExtras(const QString& plate, const QString& km,
                                      const QString& observations);

    // The message shown when the sale's data cannot be composed into a request.
    static QString unreadableMessage(const QString& what);

private:
    LoginTagResponse login_;
    Clock clock_;
};
