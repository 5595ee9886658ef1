/*
 * Turns a filled-in form and a sale into one DocumentRequest. The caller first gets the payments
 * and lines from dispenseContent or invoiceContent, then passes them to composeDispense or
 * composeInvoice; these work out the page's Terms and meet in compose, which adds the customer and
 * the document's remaining values. Texts that must be numbers go through helpers that throw
 * UnreadableValue, and every caller of those helpers sits under a try block that ends in an empty
 * optional or a Result with a message. The only state is the login and the clock, and composing
 * changes neither.
 */
#include "bloc/document_composer.h"

#include "resources/id_text.h"
#include "resources/utils.h"

#include <stdexcept>

namespace {

const QString kDatePattern = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kCreditLine = QStringLiteral("CC");

// A value of the sale that cannot be read as the number the request needs; caught inside the
// composer and turned into the attendant's message.
class UnreadableValue : public std::runtime_error {
public:
    // The base class is initialised before the member, so the text is converted while it is still
    // intact and only then moved into what_.
    explicit UnreadableValue(QString what)
        : std::runtime_error(what.toStdString()), what_(std::move(what)) {}
    const QString& name() const { return what_; }

private:
    QString what_;
};

bool isBlank(const std::optional<QString>& text) {
    return !Utils::isNotEmpty(text);
}

// A decimal text of the sale as a number: 0 when absent or blank, a failure when it does not
// read as one.
double numberOr0(const std::optional<QString>& text, const QString& what) {
    if (isBlank(text))
        return 0.0;
    // A present text that does not parse must not pass as 0, or the sale would go out with a wrong
    // amount; throwing keeps "missing" and "unreadable" apart.
    const std::optional<double> value = Utils::parseDecimal(*text);
    if (!value)
        throw UnreadableValue(what);
    return *value;
}

// An id the request carries as an integer: nothing when absent, a failure when it is not one.
std::optional<qint64> integerId(const std::optional<QString>& text, const QString& what) {
    // Only an absent id is let through. Unlike in numberOr0, a blank one gets no shortcut and has
    // to convert like any other text.
    if (!text)
        return std::nullopt;
    const std::optional<qint64> value = IdText::toInteger(text->trimmed());
    if (!value)
        throw UnreadableValue(what);
    return value;
}

Customer customerFromForm(const CustomerFormValues& form) {
    Customer customer;
    if (form.documentType) {
        customer.idTypeIdentification = form.documentType->idTypeIdentification;
        customer.cdTypeIdentification = form.documentType->cdTypeIdentification;
        customer.nmIdentification = form.documentType->nmIdentification;
    }
    // The form has a single name field, so the same trimmed text fills the name, the commercial
    // name and the fiscal name.
    const QString name = form.name.trimmed();
    customer.cdIdentification = form.identificationNumber.trimmed();
    customer.name = name;
    customer.lastName = form.lastName.trimmed();
    customer.comercialName = name;
    customer.fiscalName = name;
    return customer;
}

// The customer the document goes to: the page's own, or one built from a typed number; none
// for a ticket.
std::optional<Customer> documentCustomer(const CustomerFormValues& form,
                                         const std::optional<bool>& enabled) {
    // A customer already held by the page wins over the typed fields: its name and identification
    // are not overwritten from the form. The typed values count only when there is none, and then
    // the identification number decides whether a customer is built at all.
    std::optional<Customer> customer = form.customer;
    if (!customer) {
        if (form.identificationNumber.trimmed().isEmpty())
            return std::nullopt;
        customer = customerFromForm(form);
    }
    // Assigned in both cases, so an activity left on the customer by an earlier attempt is cleared
    // when the form has none selected. An id that is not an integer throws here, and compose
    // reports it.
    customer->idEconomicActivity = form.economicActivity
                                       ? integerId(form.economicActivity->idEconomicActivity,
                                                   QStringLiteral("actividad económica"))
                                       : std::nullopt;
    // Replaces the whole list rather than adding to it, so a row emptied on the form disappears
    // from the customer and a second attempt does not duplicate entries.
    customer->customerExtras = DocumentComposer::rebuiltExtras(form.emails, form.phones);
    if (enabled)
        customer->enabled = enabled;
    return customer;
}

} // namespace

DocumentComposer::DocumentComposer(LoginTagResponse login, Clock clock)
    : login_(std::move(login)), clock_(std::move(clock)) {}

DocumentComposer::Result DocumentComposer::composeDispense(const CustomerFormValues& form,
                                                           DocumentRequest::Document content,
                                                           const Authorization& authorization,
                                                           const Product& product) const {
    // The terms are worked out before the content is moved, so an unreadable payment term ends the
    // attempt with the page's customer handed back unchanged.
    const std::optional<Terms> terms = dispenseTerms(form, authorization, product);
    if (!terms)
        return Result{std::nullopt, form.customer,
                      unreadableMessage(QStringLiteral("plazo de pago"))};
    return compose(form, std::move(content), *terms);
}

DocumentComposer::Result DocumentComposer::composeInvoice(const CustomerFormValues& form,
                                                          DocumentRequest::Document content) const {
    return compose(form, std::move(content), invoiceTerms(form));
}

DocumentComposer::Result DocumentComposer::compose(const CustomerFormValues& form,
                                                   DocumentRequest::Document content,
                                                   const Terms& terms) const {
    std::optional<Customer> customer;
    try {
        // The one step here that can throw UnreadableValue. It works on a copy of the form's
        // customer, so the failure result can return form.customer without the half-made changes.
        customer = documentCustomer(form, terms.customerEnabled);
    } catch (const UnreadableValue& error) {
        return Result{std::nullopt, form.customer, unreadableMessage(error.name())};
    }

    // The content arrives with its payments and products, which stay as they are; the assignments
    // below fill in the other values around them.
    DocumentRequest::Document document = std::move(content);
    document.documentDate = Utils::formatDateTime(clock_(), kDatePattern);
    document.documentPaymentDate = Utils::formatDateTime(clock_(), kDatePattern);
    document.daysPaymentTerm = terms.daysPaymentTerm;
    document.extras = terms.extras;
    document.idConceptInv = QStringLiteral("6");
    document.idCurrency = terms.idCurrency;
    document.idEconomicActivity = terms.idEconomicActivity;
    document.idPriceList = terms.idPriceList;
    document.idSaleCondition = terms.idSaleCondition;
    // Follows the customer actually sent: "1" when there is one, "4" for a ticket without one. It
    // must therefore come after documentCustomer, because a typed number alone also produces a
    // customer.
    document.idTypeTransaction = customer ? QStringLiteral("1") : QStringLiteral("4");
    document.observations = observationsText(form.plate, form.km, form.observations);
    document.typeTransaction = terms.typeTransaction;

    DocumentRequest request;
    request.customer = customer;
    request.document = std::move(document);
    request.location = Location{};
    request.operation = Operation::fromLogin(login_);
    // The customer is returned beside the request so that the page can keep it; on the next
    // attempt it arrives as form.customer and is not built from the typed fields again.
    return Result{std::move(request), customer, QString()};
}

std::optional<DocumentComposer::Terms>
DocumentComposer::dispenseTerms(const CustomerFormValues& form, const Authorization& authorization,
                                const Product& product) {
    Terms terms;
    // Without a line client the term stays 0. With one, an absent term is read as "0" and " 30 "
    // as 30, while a text such as "abc" gives no terms at all and stops the composition.
    if (authorization.authorizationCustomer) {
        const std::optional<qint64> days = IdText::toInteger(
            authorization.authorizationCustomer->daysPaymentTerm.value_or(QStringLiteral("0"))
                .trimmed());
        if (!days)
            return std::nullopt;
        terms.daysPaymentTerm = *days;
    }
    terms.idCurrency = product.idCurrency;
    terms.idEconomicActivity = product.idEconomicActivity;
    terms.idPriceList = product.idPriceList;
    // An absent transaction type does not equal "CC", so it falls to the cash condition "1".
    terms.idSaleCondition =
        authorization.typeTransaction == kCreditLine ? QStringLiteral("2") : QStringLiteral("1");
    terms.typeTransaction = authorization.typeTransaction;
    terms.extras = dispenseExtras(form.plate, form.km);
    return terms;
}

DocumentComposer::Terms DocumentComposer::invoiceTerms(const CustomerFormValues& form) const {
    Terms terms;
    // Both login lists may be absent or empty, and first() on an empty list is invalid, hence the
    // double check. The ids then stay unset and composing goes on.
    if (login_.operationCenter && !login_.operationCenter->isEmpty()) {
        terms.idCurrency = login_.operationCenter->first().idCurrency;
        terms.idPriceList = login_.operationCenter->first().idPriceList;
    }
    if (login_.activityEconomic && !login_.activityEconomic->isEmpty())
        terms.idEconomicActivity = login_.activityEconomic->first().idEconomicActivity;
    terms.idSaleCondition = QStringLiteral("1");
    terms.typeTransaction = QStringLiteral("C");
    terms.customerEnabled = true;
    terms.extras = invoiceExtras(form.plate, form.km, form.observations);
    return terms;
}

std::optional<DocumentRequest::Document>
DocumentComposer::dispenseContent(const Authorization& authorization, const PaymentMethod& method,
                                  const Product& product, const Pump& pump) {
    try {
        // The pump's text is parsed only when the pump reports having the value. Otherwise 0 is
        // used, and whatever the text holds cannot fail the dispense.
        const double amount =
            pump.hasAmount() ? numberOr0(pump.amount, QStringLiteral("monto")) : 0.0;
        const double volume =
            pump.hasVolume() ? numberOr0(pump.volume, QStringLiteral("volumen")) : 0.0;
        const double unitPrice = numberOr0(product.unitPrice, QStringLiteral("precio unitario"));

        OrderItem line;
        line.authorizationHash = authorization.authorizationHash;
        line.idActivityEconomic = product.idEconomicActivity;
        line.idGasAuthorization = pump.idGasAuthorization;
        line.idProduct = integerId(product.idProduct, QStringLiteral("producto"));
        line.productCode = product.productCode;
        line.productName = product.productName;
        line.quantity = Utils::decimalText(volume);
        line.totalLine = Utils::decimalText(amount);
        line.unitPrice = Utils::decimalText(unitPrice);

        DocumentRequest::Document document;
        // The payment takes the same number that totalLine was written from, so the payment and
        // the single line agree.
        document.payments = {paymentOf(method, amount)};
        document.products = {line};
        return document;
    } catch (const UnreadableValue&) {
        return std::nullopt;
    }
}

std::optional<DocumentRequest::Document>
DocumentComposer::invoiceContent(const QList<OrderItem>& lines, const PaymentMethod& method,
                                 const std::optional<QString>& idTaxManage) {
    // The total is computed first because the single payment has to cover all lines; if one line
    // is unreadable, no content is produced rather than one with a partial sum.
    const std::optional<double> total = invoiceTotal(lines, idTaxManage);
    if (!total)
        return std::nullopt;
    DocumentRequest::Document document;
    document.payments = {paymentOf(method, *total)};
    document.products = lines;
    return document;
}

std::optional<double> DocumentComposer::invoiceTotal(const QList<OrderItem>& lines,
                                                     const std::optional<QString>& idTaxManage) {
    // An absent idTaxManage is not "1", so tax is added in that case.
    const bool taxIncluded = idTaxManage == QStringLiteral("1");
    double total = 0.0;
    try {
        for (const OrderItem& line : lines) {
            // A line's own total is final: it is added as it stands, without tax, and quantity,
            // price and percentage are not even read.
            if (!isBlank(line.totalLine)) {
                // The empty name is enough here, since the catch below drops it and reports only
                // that there is no total.
                total += numberOr0(line.totalLine, QString());
                continue;
            }
            const double value =
                numberOr0(line.quantity, QString()) * numberOr0(line.unitPrice, QString());
            // When tax is not to be added, the percentage is not parsed, so an unreadable one does
            // not fail the total.
            const double tax = taxIncluded ? 0.0 : numberOr0(line.porcentTax, QString());
            // Quantity 2 at 500 with 13 percent gives 1000 + 13 / 100 * 1000 = 1130; with
            // idTaxManage "1" it stays 1000. A percentage of zero or below adds nothing.
            total += tax > 0 ? value + tax / 100 * value : value;
        }
    } catch (const UnreadableValue&) {
        return std::nullopt;
    }
    return total;
}

Payment DocumentComposer::paymentOf(const PaymentMethod& method, double amount) {
    return Payment{method.cdPaymentMethod, method.idPaymentMethod, method.idPaymentMethodCompany,
                   amount, 0.0};
}

QList<CustomerExtra> DocumentComposer::rebuiltExtras(const QList<EmailData>& emails,
                                                     const QList<PhoneData>& phones) {
    QList<CustomerExtra> extras;
    // The entry is taken by value, so writing the trimmed text into it leaves the form's row
    // untouched while its other fields travel along.
    const auto keep = [&extras](CustomerExtra extra, const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            return;
        extra.informationOne = trimmed;
        extras.append(std::move(extra));
    };
    for (const EmailData& row : emails)
        keep(row.extra, row.text);
    for (const PhoneData& row : phones)
        keep(row.extra, row.text);
    return extras;
}

QString DocumentComposer::observationsText(const QString& plate, const QString& km,
                                           const QString& observations) {
    // The label is written even without remarks. Plate "ABC123" alone gives "OBSERVACIONES:
    // PLACA:ABC123" with two blanks, one from the label and one from the plate part.
    QString text = QStringLiteral("OBSERVACIONES: ") + observations.trimmed();
    if (!plate.trimmed().isEmpty())
        text += QStringLiteral(" PLACA:") + plate.trimmed();
    if (!km.trimmed().isEmpty())
        text += QStringLiteral(" KMS:") + km.trimmed();
    // Matters when all three inputs are blank: the label's trailing blank goes and
    // "OBSERVACIONES:" remains.
    return text.trimmed();
}

QList<Extra> DocumentComposer::dispenseExtras(const QString& plate, const QString& km) {
    QList<Extra> extras;
    if (!plate.trimmed().isEmpty())
        extras.append(Extra{Extra::kPlateKind, std::nullopt, plate.trimmed()});
    if (!km.trimmed().isEmpty())
        extras.append(Extra{Extra::kKilometresKind, std::nullopt, km.trimmed()});
    return extras;
}

QList<Extra> DocumentComposer::invoiceExtras(const QString& plate, const QString& km,
                                             const QString& observations) {
    QList<Extra> extras;
    // Each entry is tested separately, so the list holds from none to three entries, in the order
    // plate, kilometres, remarks.
    if (!plate.trimmed().isEmpty())
        extras.append(Extra::plate(plate.trimmed()));
    if (!km.trimmed().isEmpty())
        extras.append(Extra::kilometres(km.trimmed()));
    if (!observations.trimmed().isEmpty())
        extras.append(Extra::remarks(observations.trimmed()));
    return extras;
}

QString DocumentComposer::unreadableMessage(const QString& what) {
    // The name is put between quotation marks in a Spanish sentence, so callers pass a readable
    // Spanish term such as "plazo de pago", not a field name.
    return QStringLiteral("No se pudo leer el valor \"%1\" de la venta; el documento no se envió.")
        .arg(what);
}
