/*
 * Turns the raw bytes of a sales document request into a DocumentForm, or into one message about
 * the first mistake. Tables of Field describe the keys of each record; checkRecord compares a JSON
 * object with its table, and only then do the read functions copy values out, relying on presence
 * and type being settled. Any check that fails throws Malformed through fail, which unwinds to
 * DocumentForm::read and discards the half-filled form. Lists and nested objects are checked one
 * level at a time, so each reader must call checkRecord for the records inside its own.
 */
#include "document_form.h"

#include "json_body.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace {

using Json = nlohmann::ordered_json;

// The JSON type a key must have. Decimal: a non-negative decimal number written as text.
enum class Kind { Text, NullableText, Integer, Number, NullableBoolean, Object, List, Decimal };

// required is about the key being present, not about its value: a required NullableText may be
// null but not left out. It defaults to true, so the tables mark just the optional keys.
struct Field {
    const char* key;
    Kind kind;
    bool required = true;
};

// The first mistake found in a body; caught in DocumentForm::read.
struct Malformed {
    QString why;
};

// Settles only that the parts are objects; their contents are checked against their own tables by
// the functions that read them.
constexpr Field kRequest[] = {{"Customer", Kind::Object, false},
                              {"Document", Kind::Object},
                              {"Location", Kind::Object},
                              {"Operation", Kind::Object}};

// The three List entries promise an array and nothing about its elements, which are checked
// against kExtra, kPayment and kLine. Codes such as "typeTransaction" may hold any text here.
constexpr Field kDocument[] = {{"daysPaymentTerm", Kind::Integer},
                               {"documentDate", Kind::Text},
                               {"documentPaymentDate", Kind::Text},
                               {"Extras", Kind::List, false},
                               {"idConceptInv", Kind::Text},
                               {"idCurrency", Kind::Text},
                               {"idEconomicActivity", Kind::Text},
                               {"idPriceList", Kind::Text},
                               {"idSaleCondition", Kind::Text},
                               {"idTypeTransaction", Kind::Text},
                               {"observations", Kind::Text},
                               {"Payments", Kind::List},
                               {"Products", Kind::List},
                               {"typeTransaction", Kind::Text}};

// "value" must be text and not null, because DocumentForm::extra converts it without testing its
// type.
constexpr Field kExtra[] = {
    {"idExtraInformation", Kind::Text}, {"key", Kind::NullableText}, {"value", Kind::Text}};

// Amounts are JSON numbers here, unlike the decimal text of the product lines, and their sign is
// not checked.
constexpr Field kPayment[] = {{"cdReference", Kind::Text},
                              {"idPaymentMethod", Kind::Text},
                              {"idPaymentMethodCompany", Kind::Text},
                              {"paymentAmount", Kind::Number},
                              {"totalChange", Kind::Number}};

// The discount keys and their types are checked, but readLine does not copy them into Line; a
// caller finds them in the form's body.
constexpr Field kLine[] = {{"amountDiscount", Kind::Decimal},
                           {"authorizationHash", Kind::Text, false},
                           {"discountPercent", Kind::Decimal},
                           {"discountType", Kind::Text},
                           {"idActivityEconomic", Kind::NullableText},
                           {"idGasAuthorization", Kind::Text, false},
                           {"idProduct", Kind::Integer},
                           {"productCode", Kind::Text},
                           {"productName", Kind::Text},
                           {"quantity", Kind::Decimal},
                           {"totalLine", Kind::Decimal, false},
                           {"unitPrice", Kind::Decimal}};

// readLocation also walks this table to compare every value with zero, so a key added here must be
// a number that has to be 0.
constexpr Field kLocation[] = {
    {"accuracy", Kind::Number}, {"latitude", Kind::Number}, {"longitude", Kind::Number}};

// The spelling "idBussinesGroup" is part of the accepted format and must match the lookup in
// readOperation: text() returns a null string for a key it does not find instead of reporting it.
constexpr Field kOperation[] = {{"idBussinesGroup", Kind::Text}, {"idCompany", Kind::Text},
                                {"idCountry", Kind::Text},       {"idOperationCenter", Kind::Text},
                                {"idSalesAgent", Kind::Text},    {"idSalesPoint", Kind::Text},
                                {"idWorkingDay", Kind::Text}};

// The first seven keys are always written, null when unknown; the others only with a value.
constexpr Field kCustomer[] = {{"idTypeIdentification", Kind::NullableText},
                               {"cdTypeIdentification", Kind::NullableText},
                               {"nmIdentification", Kind::NullableText},
                               {"cdIdentification", Kind::NullableText},
                               {"name", Kind::NullableText},
                               {"lastName", Kind::NullableText},
                               {"enabled", Kind::NullableBoolean},
                               {"idGeographicalZone", Kind::Text, false},
                               {"address", Kind::Text, false},
                               {"fiscal_address", Kind::Text, false},
                               {"comercialName", Kind::Text, false},
                               {"fiscalName", Kind::Text, false},
                               {"idGeographicalZone1", Kind::Text, false},
                               {"idGeographicalZone2", Kind::Text, false},
                               {"idGeographicalZone3", Kind::Text, false},
                               {"idEconomicActivity", Kind::Integer, false},
                               {"codEconomicActivity", Kind::Text, false},
                               {"dsEconomicActivity", Kind::Text, false},
                               {"customerExtras", Kind::List, false}};

// All five keys must be present in each extra, even when their values are null.
constexpr Field kCustomerExtra[] = {{"idAdditionalInformation", Kind::NullableText},
                                    {"idTypeInformation", Kind::NullableText},
                                    {"descriptionType", Kind::NullableText},
                                    {"informationOne", Kind::NullableText},
                                    {"informationTwo", Kind::NullableText}};

// Never returns, so the code after a failed check can rely on what was checked.
[[noreturn]] void fail(const QString& why) {
    throw Malformed{why};
}

// The body itself has an empty path, so its keys are named "Document" and not ".Document".
QString pathOf(const QString& where, const std::string& key) {
    const QString name = QString::fromStdString(key);
    return where.isEmpty() ? name : where + QLatin1Char('.') + name;
}

// Gives paths such as Document.Products[2], with the index counted from 0. The first arg call
// fills %1 and %2 together, the second fills %3.
QString itemPath(const QString& where, const char* list, std::size_t index) {
    return QStringLiteral("%1.%2[%3]").arg(where, QLatin1String(list)).arg(index);
}

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Serves both as the test for Kind::Decimal and as the conversion, so what passes the check is
// what gets read. The pattern refuses signs, blanks, ".5" and "5.", and accepts exponents: "1.5e3"
// is 1500.
std::optional<double> decimalText(const Json& value) {
    static const QRegularExpression decimal(
        QStringLiteral("^[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    const double number = text.toDouble();
    // A text such as "1e999" fits the pattern but overflows to infinity, so the range needs its
    // own test.
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

bool hasKind(const Json& value, Kind kind) {
    switch (kind) {
    case Kind::Text:
        return value.is_string();
    case Kind::NullableText:
        return value.is_string() || value.is_null();
    case Kind::Integer:
        // The parser keeps non-negative integers as unsigned 64-bit values, which may exceed
        // qint64 and would change value in the later get<qint64>(). 9223372036854775807 passes and
        // 9223372036854775808 is refused. A number written as 5.0 is a floating-point value and
        // does not count as an integer.
        return value.is_number_integer() &&
               (!value.is_number_unsigned() ||
                value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max()));
    case Kind::Number:
        // Accepts integers as well as fractions, so 0 and 0.0 are both fine.
        return value.is_number() && std::isfinite(value.get<double>());
    case Kind::NullableBoolean:
        return value.is_boolean() || value.is_null();
    case Kind::Object:
        return value.is_object();
    case Kind::List:
        return value.is_array();
    case Kind::Decimal:
        return decimalText(value).has_value();
    }
    // Reached only if kind holds none of the listed values; a new Kind needs a case here and in
    // kindName.
    return false;
}

// The wording completes the sentence "... debe ser" in checkRecord.
QString kindName(Kind kind) {
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("texto");
    case Kind::NullableText:
        return QStringLiteral("texto o null");
    case Kind::Integer:
        return QStringLiteral("un número entero");
    case Kind::Number:
        return QStringLiteral("un número");
    case Kind::NullableBoolean:
        return QStringLiteral("booleano o null");
    case Kind::Object:
        return QStringLiteral("un objeto");
    case Kind::List:
        return QStringLiteral("una lista");
    case Kind::Decimal:
        return QStringLiteral("un número decimal en texto");
    }
    return {};
}

// The record must be an object with no key outside fields, every required one, and each of
// its kind.
void checkRecord(const Json& record, std::span<const Field> fields, const QString& where) {
    if (!record.is_object())
        fail(quoted(where) + QStringLiteral(" debe ser un objeto"));
    // Unknown keys are looked for before missing ones, so a misspelt key is reported by the name
    // the sender used: "idcurrency" gives clave desconocida "Document.idcurrency", not falta
    // "Document.idCurrency".
    for (auto it = record.begin(); it != record.end(); ++it) {
        const bool known = std::any_of(fields.begin(), fields.end(),
                                       [&](const Field& f) { return it.key() == f.key; });
        if (!known)
            fail(QStringLiteral("clave desconocida ") + quoted(pathOf(where, it.key())));
    }
    // Goes in table order, so with several mistakes the earliest field in the table is the one
    // reported.
    for (const Field& field : fields) {
        const auto found = record.find(field.key);
        if (found == record.end()) {
            // Leaving out an optional key is fine, but once present it must have its kind: a null
            // "totalLine" is refused.
            if (field.required)
                fail(QStringLiteral("falta ") + quoted(pathOf(where, field.key)));
        } else if (!hasKind(*found, field.kind)) {
            fail(quoted(pathOf(where, field.key)) + QStringLiteral(" debe ser ") +
                 kindName(field.kind));
        }
    }
}

// Returns a null string both for an absent key and for a JSON null. After checkRecord that can
// happen only for optional or nullable fields, so required text needs no further test.
QString text(const Json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

void checkTime(const QString& value, const QString& path) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch match = form.match(value);
    // The pattern fixes the shape and the number of digits; QDate and QTime then refuse impossible
    // values. "2024-02-30 10:00:00" matches the pattern but fails as a date, and "24:00:00" fails
    // as a time. The captures are read only after a match.
    if (!match.hasMatch() ||
        !QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd")).isValid() ||
        !QTime::fromString(match.captured(2), QStringLiteral("HH:mm:ss")).isValid())
        fail(quoted(path) + QStringLiteral(" debe tener la forma yyyy-MM-dd HH:mm:ss"));
}

DocumentForm::Payment readPayment(const Json& payments) {
    // Must come before payments[0], which has no bounds check on a const array.
    if (payments.size() != 1)
        fail(QStringLiteral("\"Document.Payments\" debe tener exactamente un pago"));
    const Json& source = payments[0];
    checkRecord(source, kPayment, QStringLiteral("Document.Payments[0]"));
    DocumentForm::Payment payment;
    payment.reference = text(source, "cdReference");
    payment.method = text(source, "idPaymentMethod");
    payment.methodCompany = text(source, "idPaymentMethodCompany");
    // at() and get() cannot throw here, because checkRecord has found both keys to be numbers.
    payment.amount = source.at("paymentAmount").get<double>();
    payment.change = source.at("totalChange").get<double>();
    return payment;
}

DocumentForm::Line readLine(const Json& source, const QString& where) {
    checkRecord(source, kLine, where);
    DocumentForm::Line line;
    line.authorizationHash = text(source, "authorizationHash");
    line.gasAuthorization = text(source, "idGasAuthorization");
    line.economicActivity = text(source, "idActivityEconomic");
    line.product = source.at("idProduct").get<qint64>();
    line.productCode = text(source, "productCode");
    line.productName = text(source, "productName");
    // Dereferenced without a test because checkRecord has already run decimalText on these same
    // values through Kind::Decimal.
    line.quantity = *decimalText(source.at("quantity"));
    line.unitPrice = *decimalText(source.at("unitPrice"));
    // Left empty when the key is absent, so the issuer can tell a total that was not sent from a
    // total of "0".
    if (source.contains("totalLine"))
        line.totalLine = decimalText(source.at("totalLine"));
    return line;
}

void readDocument(const Json& source, DocumentForm& form) {
    const QString where = QStringLiteral("Document");
    checkRecord(source, kDocument, where);
    form.daysPaymentTerm = source.at("daysPaymentTerm").get<qint64>();
    // Kind::Integer allows negative values, so the sign is checked separately.
    if (form.daysPaymentTerm < 0)
        fail(QStringLiteral("\"Document.daysPaymentTerm\" no puede ser negativo"));
    form.documentDate = text(source, "documentDate");
    checkTime(form.documentDate, QStringLiteral("Document.documentDate"));
    form.documentPaymentDate = text(source, "documentPaymentDate");
    checkTime(form.documentPaymentDate, QStringLiteral("Document.documentPaymentDate"));
    if (source.contains("Extras")) {
        const Json& extras = source.at("Extras");
        // Every extra is checked before the list is stored, which is what lets DocumentForm::extra
        // use at() on each item.
        for (std::size_t i = 0; i < extras.size(); ++i)
            checkRecord(extras[i], kExtra, itemPath(where, "Extras", i));
        form.extras = extras;
    }
    form.conceptInv = text(source, "idConceptInv");
    form.currency = text(source, "idCurrency");
    form.economicActivity = text(source, "idEconomicActivity");
    form.priceList = text(source, "idPriceList");
    form.saleCondition = text(source, "idSaleCondition");
    form.typeTransactionId = text(source, "idTypeTransaction");
    form.observations = text(source, "observations");
    form.typeTransaction = text(source, "typeTransaction");
    form.payment = readPayment(source.at("Payments"));
    const Json& products = source.at("Products");
    // An empty array satisfies Kind::List, so the need for a line is enforced here.
    if (products.empty())
        fail(QStringLiteral("\"Document.Products\" debe tener al menos una línea"));
    // Lines keep the order in which they were sent, and the index in the path tells the sender
    // which one is wrong.
    for (std::size_t i = 0; i < products.size(); ++i)
        form.lines.push_back(readLine(products[i], itemPath(where, "Products", i)));
}

// Only checks; the form has no fields for the location, though the stored body still contains it.
void readLocation(const Json& source) {
    const QString where = QStringLiteral("Location");
    checkRecord(source, kLocation, where);
    for (const Field& field : kLocation) {
        // An exact comparison, with no tolerance: 0, 0.0 and -0.0 pass, while 0.0001 is refused.
        if (source.at(field.key).get<double>() != 0.0)
            fail(quoted(pathOf(where, field.key)) + QStringLiteral(" debe ser 0"));
    }
}

void readOperation(const Json& source, DocumentForm& form) {
    // All seven keys are required text, so none of the strings below is null afterwards. Whether
    // the ids exist is not checked here.
    checkRecord(source, kOperation, QStringLiteral("Operation"));
    form.businessGroup = text(source, "idBussinesGroup");
    form.company = text(source, "idCompany");
    form.country = text(source, "idCountry");
    form.operationCenter = text(source, "idOperationCenter");
    form.salesAgent = text(source, "idSalesAgent");
    form.salesPoint = text(source, "idSalesPoint");
    form.workingDay = text(source, "idWorkingDay");
}

// Checks the record without extracting anything; read() then keeps the customer whole, as JSON.
void checkCustomer(const Json& source) {
    const QString where = QStringLiteral("Customer");
    checkRecord(source, kCustomer, where);
    const auto extras = source.find("customerExtras");
    if (extras == source.end())
        return;
    for (std::size_t i = 0; i < extras->size(); ++i)
        checkRecord((*extras)[i], kCustomerExtra, itemPath(where, "customerExtras", i));
}

} // namespace

QString DocumentForm::extra(const char* kind) const {
    // Without "Extras" the member is still a JSON null, which has no items to search.
    if (!extras.is_array())
        return {};
    for (const Json& item : extras) {
        // The first match wins and later extras of the same kind are ignored. at() relies on the
        // items having passed kExtra, so a form filled in by other means needs both keys in each
        // item.
        if (item.at("idExtraInformation") == kind)
            return QString::fromStdString(item.at("value").get<std::string>());
    }
    return {};
}

// problem must point to a string; it is written only on failure and left untouched on success.
std::optional<DocumentForm> DocumentForm::read(const QByteArray& bytes, QString* problem) {
    const std::optional<Json> source = json_body::object(bytes);
    if (!source) {
        *problem = QStringLiteral("el cuerpo debe ser un objeto JSON");
        return std::nullopt;
    }
    try {
        DocumentForm form;
        // Has to run before the at() calls below: they throw a JSON library exception on a missing
        // key, and the handler here catches only Malformed.
        checkRecord(*source, kRequest, QString());
        readDocument(source->at("Document"), form);
        readLocation(source->at("Location"));
        readOperation(source->at("Operation"), form);
        // Absence leaves form.customer empty. Whether this type of document needs a customer is
        // not decided here.
        if (source->contains("Customer")) {
            checkCustomer(source->at("Customer"));
            form.customer = source->at("Customer");
        }
        // Keeps the complete request, including the values that were checked but have no field of
        // their own in the form.
        form.body = *source;
        return form;
    } catch (const Malformed& malformed) {
        *problem = malformed.why;
        return std::nullopt;
    }
}
