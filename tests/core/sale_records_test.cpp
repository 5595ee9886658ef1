/*
 * Tests how sale records travel between JSON and C++: which keys are written, which values are
 * refused, and when two records count as equal. Constant JSON texts at the top feed small helpers
 * that reorder, blank or replace their keys, and the test functions compare the result with a
 * fixed text or expect JsonTypeError. A table of record kinds lets the same rows drive several
 * record types through one function pointer. Product replies are read twice, by the record reader
 * and by ProductsReplyDecoder, and both outcomes must match. The tests share only constants, so
 * they do not depend on each other's order.
 */
#include "model/customer.h"
#include "model/customer_extra.h"
#include "model/document_type.h"
#include "model/payment_method.h"
#include "model/request/find_customer_request.h"
#include "model/response/document_types_response.h"
#include "model/response/find_customer_response.h"
#include "model/response/payment_methods_response.h"
#include "products_reply_records.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"
#include "resources/products_reply_decoder.h"

#include <QtTest>
#include <vector>

namespace {

// Key order and the absence of spaces matter here: the round trip compares whole texts, and this
// constant serves as expected output as well as input.
constexpr char kPhone[] =
    R"({"idAdditionalInformation":"501","idTypeInformation":"1","descriptionType":"Teléfono",)"
    R"("informationOne":"88887777","informationTwo":""})";
// The second value is a lone dash, which must come back as the text "-" and not as an absent
// value. The e-mail row uses this text unchanged on both sides.
constexpr char kEmail[] =
    R"({"idAdditionalInformation":"502","idTypeInformation":"2",)"
    R"("descriptionType":"Correo Electrónico","informationOne":"maria@example.com",)"
    R"("informationTwo":"-"})";

// A customer as the server sends it: the economic activity id is text.
constexpr char kCustomerRead[] =
    R"({"idTypeIdentification":"1","cdTypeIdentification":"CF",)"
    R"("nmIdentification":"Cédula física","cdIdentification":"109870654","name":"María",)"
    R"("lastName":"Rojas Vega","enabled":true,"idGeographicalZone":"10101",)"
    R"("address":"Barrio Amón","fiscal_address":"San José, calle 3",)"
    R"("comercialName":"Soda María","fiscalName":"María Rojas Vega",)"
    R"("idGeographicalZone1":"Z1","idGeographicalZone2":"Z2","idGeographicalZone3":"Z3",)"
    R"("idEconomicActivity":"620","codEconomicActivity":"561001",)"
    R"("dsEconomicActivity":"Restaurantes","customerExtras":[)"
    R"({"idAdditionalInformation":"501","idTypeInformation":"1","descriptionType":"Teléfono",)"
    R"("informationOne":"88887777","informationTwo":""},)"
    R"({"idAdditionalInformation":"502","idTypeInformation":"2",)"
    R"("descriptionType":"Correo Electrónico","informationOne":"maria@example.com",)"
    R"("informationTwo":"-"}]})";

// The same customer as the terminal writes it: the activity id is a JSON integer.
constexpr char kCustomerWritten[] =
    R"({"idTypeIdentification":"1","cdTypeIdentification":"CF",)"
    R"("nmIdentification":"Cédula física","cdIdentification":"109870654","name":"María",)"
    R"("lastName":"Rojas Vega","enabled":true,"idGeographicalZone":"10101",)"
    R"("address":"Barrio Amón","fiscal_address":"San José, calle 3",)"
    R"("comercialName":"Soda María","fiscalName":"María Rojas Vega",)"
    R"("idGeographicalZone1":"Z1","idGeographicalZone2":"Z2","idGeographicalZone3":"Z3",)"
    R"("idEconomicActivity":620,"codEconomicActivity":"561001",)"
    R"("dsEconomicActivity":"Restaurantes","customerExtras":[)"
    R"({"idAdditionalInformation":"501","idTypeInformation":"1","descriptionType":"Teléfono",)"
    R"("informationOne":"88887777","informationTwo":""},)"
    R"({"idAdditionalInformation":"502","idTypeInformation":"2",)"
    R"("descriptionType":"Correo Electrónico","informationOne":"maria@example.com",)"
    R"("informationTwo":"-"}]})";

// What the writer produces when no member is set: seven keys with null and nothing else. The
// optional keys from idGeographicalZone onwards do not appear even as null.
constexpr char kCustomerEmpty[] =
    R"({"idTypeIdentification":null,"cdTypeIdentification":null,"nmIdentification":null,)"
    R"("cdIdentification":null,"name":null,"lastName":null,"enabled":null})";

// No value is null, because the wrong-type rows look at the type of each sample value to choose
// the bad ones, and the null rows are derived from these same keys.
constexpr char kDocumentType[] =
    R"({"id_type_identification":"1","cd_type_identification":"CF",)"
    R"("nm_identification":"Cédula física","ds_type_identification":"Persona física",)"
    R"("format":"#-####-####","regex_valid":"[1-9][0-9]{8}"})";

// The two ids differ, 4 and 44, so a reader or writer that mixed them up would fail the round
// trip.
constexpr char kPaymentMethod[] =
    R"({"id_payment_method":"4","id_payment_method_company":"44","cd_payment_method":"TAR",)"
    R"("ds_payment_method":"Tarjeta","name":"Tarjeta de crédito"})";

// Real replies of the station simulator: a pump's fuel, one article of the shop.
constexpr char kStationFuelsReply[] =
    R"({"status":"SUCCESS","msg":"Productos de la bomba 3",)"
    R"("products":[{"id_business_group":"1","id_operation_center":"21","id_warehouse":"1",)"
    R"("id_product":"3","id_existence":"503","product_code":"COMB-DIE",)"
    R"("physical_code":"COMB-DIE","product_name":"Diésel","alternate_product_name":null,)"
    R"("is_quantity_decimal":"1","is_open_price":"0","inventory_type":"1","purchase_date":null,)"
    R"("id_economic_activity":"1","id_brand":null,"brand_name":null,"id_model":null,)"
    R"("model_name":null,"id_unit_measurement":null,"code_symbol":"₡","id_currency":"1",)"
    R"("name_currency":"Colón costarricense","description":"Combustible Diésel",)"
    R"("unit_measurement_code":"L","cd_type_product":"COMB","ds_type_product":"Combustible",)"
    R"("product_third_code":null,"is_sales_pos":"1","id_type_product":"1",)"
    R"("is_affecting_inventory":"1","id_price_list":"7","id_list_price_detail":"703",)"
    R"("start_date":"2024-02-15","unit_price":"742.00","unit_cost":null,"amount_reserved":null,)"
    R"("quantity_current_period":null,"is_composite_product":null,"it_is_taxes":"0",)"
    R"("id_tax":null,"cd_tax":null,"ds_tax":null,"id_tax_detail":null,"cd_tax_detail":null,)"
    R"("porcent_tax":"0.00","tax_detail":null,"background_color":"#10BB0C","has_taxes":"0"}]})";

// Fills many of the fields that the fuel reply leaves null, such as the brand, the unit cost and
// the tax, and carries recordsTotal. Between them the two replies show a good part of the fields
// both as text and as null.
constexpr char kShopArticleReply[] =
    R"({"status":"SUCCESS","msg":"Productos encontrados: 1","recordsTotal":"1",)"
    R"("products":[{"id_business_group":"1","id_operation_center":"21","id_warehouse":"2",)"
    R"("id_product":"10887","id_existence":"210887","product_code":"LUB-0081",)"
    R"("physical_code":"7440000108871",)"
    R"("product_name":"Aceite Lubricante 20W-50 Motriz a granel","alternate_product_name":null,)"
    R"("is_quantity_decimal":"1","is_open_price":"0","inventory_type":"1",)"
    R"("purchase_date":"2024-02-10","id_economic_activity":"3","id_brand":"49",)"
    R"("brand_name":"Motriz","id_model":null,"model_name":null,"id_unit_measurement":"3",)"
    R"("code_symbol":"₡","id_currency":"1","name_currency":"Colón costarricense",)"
    R"("description":"Lubricantes y Aditivos: Aceite Lubricante 20W-50 Motriz a granel",)"
    R"("unit_measurement_code":"L","cd_type_product":"LUB",)"
    R"("ds_type_product":"Lubricantes y Aditivos","product_third_code":null,"is_sales_pos":"1",)"
    R"("id_type_product":"17","is_affecting_inventory":"1","id_price_list":"7",)"
    R"("id_list_price_detail":"710887","start_date":"2024-02-15","unit_price":"2915.00",)"
    R"("unit_cost":"1807.30","amount_reserved":"0.00","quantity_current_period":"30.02",)"
    R"("is_composite_product":"0","it_is_taxes":"1","id_tax":"1","cd_tax":"01",)"
    R"("ds_tax":"Impuesto al Valor Agregado","id_tax_detail":"8","cd_tax_detail":"08",)"
    R"("porcent_tax":"13.00","tax_detail":"Tarifa general 13%","background_color":null,)"
    R"("has_taxes":"1"}]})";

// The charset the station names.
const QByteArray kUtf8Json = "application/json;charset=UTF-8";

// What a reader made of a product reply: the number of products, or one of these.
constexpr int kRefused = -2;
// Negative, so that it cannot be mistaken for the size of a list: an empty list counts as 0, an
// absent one as -1.
constexpr int kNoList = -1;

// An empty optional stands for a refused reply. A reply that was read but has no list is a
// different result, so the two are tested in this order: outcome first, then its list.
int productCount(const std::optional<ProductsResponse>& outcome) {
    if (!outcome)
        return kRefused;
    return outcome->products ? int(outcome->products->size()) : kNoList;
}

// Copies the string's code units as they lie in memory, two bytes each, which is little-endian on
// a little-endian host. No byte-order mark is added; the caller puts it in front when it wants
// one.
QByteArray utf16le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Every product of the reply with its keys in the reverse order, and an unread text before each.
QString shuffledKeys(const char* reply) {
    // Depends on Json objects keeping insertion order; with sorted keys the reversal would vanish.
    // A product {"a":1,"b":2} becomes {"x_b":"x","b":2,"x_a":"x","a":1}.
    Json json = JsonIo::parse(QByteArray(reply));
    for (Json& product : json["products"]) {
        Json turned = Json::object();
        // The filler key goes in before the real one, so a decoder that guesses the next key from
        // its position meets an unknown key before each known one.
        for (auto it = product.rbegin(); it != product.rend(); ++it) {
            turned["x_" + it.key()] = "x";
            turned[it.key()] = it.value();
        }
        // Assigned through the loop's reference, which replaces the product inside json. The
        // envelope and the number of products stay as they were.
        product = turned;
    }
    return JsonIo::dump(json);
}

Json parsed(const QByteArray& text) {
    return JsonIo::parse(text);
}
// Gives UTF-8 bytes, the form in which the rows store their input and which parsed() takes back.
// Key order survives the trip, so a reversed object stays reversed.
QByteArray textOf(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Only the top level is turned round; nested objects and lists keep their order. Used to show that
// a reader finds keys by name and not by position.
Json reversed(const Json& object) {
    Json out = Json::object();
    for (auto it = object.rbegin(); it != object.rend(); ++it)
        out[it.key()] = it.value();
    return out;
}

// Keeps the keys and their order and replaces only the values. The result serves both as input,
// where null must read as absent, and as expected output for records that write their keys even
// when unset.
Json allNull(const char* full) {
    Json json = parsed(full);
    for (auto it = json.begin(); it != json.end(); ++it)
        *it = nullptr;
    return json;
}

// Reads a record and writes it back, so the text shows both directions at once. Each instance has
// the same signature and fits the function pointer in RecordKind.
template <class T>
QString rewriteAs(const Json& json) {
    return JsonIo::dump(T::fromJson(json).toJson());
}

// Responses have no writer: reading is all there is to fail.
template <class T>
QString readOnly(const Json& json) {
    // The result is dropped on purpose: the wrong-type rows care only whether the read throws. The
    // empty string returned afterwards just satisfies the shared signature, so these kinds cannot
    // take part in roundTrip.
    T::fromJson(json);
    return QString();
}

// Hides the record's C++ type behind a function pointer. A test row can then carry just the name
// as a string, and kindNamed() finds the matching reader and writer when the row runs.
struct RecordKind {
    const char* name;
    const char* full;
    QString (*rewrite)(const Json&);
};

// A new kind added here gets its wrong-type rows without further code. Its sample should hold each
// key that is to be checked, with a non-null value of the right type: a key missing from the
// sample is not tested, and a null one would be treated as a list.
const RecordKind kKinds[] = {
    {"Customer", kCustomerRead, rewriteAs<Customer>},
    {"CustomerExtra", kPhone, rewriteAs<CustomerExtra>},
    {"DocumentType", kDocumentType, rewriteAs<DocumentType>},
    {"PaymentMethod", kPaymentMethod, rewriteAs<PaymentMethod>},
    {"DocumentTypesResponse", R"({"status":"SUCCESS","msg":"ok","idenDocuments":[{}]})",
     readOnly<DocumentTypesResponse>},
    {"PaymentMethodsResponse", R"({"status":"SUCCESS","msg":"ok","paymentMethods":[{}]})",
     readOnly<PaymentMethodsResponse>},
    {"FindCustomerResponse", R"({"status":"SUCCESS","msg":"ok","customer":{}})",
     readOnly<FindCustomerResponse>},
};

// Returns a reference into the static table, so it stays valid for the whole run. An unknown name
// ends the program through qFatal, which does not return; a misspelt row therefore cannot pass
// unnoticed.
const RecordKind& kindNamed(const QString& name) {
    for (const RecordKind& kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    qFatal("unknown record %s", qPrintable(name));
}

// Reduces extras to one value each so that a comparison shows both selection and order. A question
// mark marks an absent value and keeps it apart from an empty text.
QStringList informationOf(const QList<CustomerExtra>& extras) {
    QStringList values;
    for (const CustomerExtra& extra : extras)
        values << extra.informationOne.value_or(QStringLiteral("?"));
    return values;
}

// The ids of a catalogue reply's list, or nothing when the list is absent.
std::optional<QStringList> documentTypeIds(const Json& json) {
    // The response is a temporary, so the list is taken by value; a reference into it would dangle
    // on the next line.
    const auto list = DocumentTypesResponse::fromJson(json).idenDocuments;
    if (!list)
        return std::nullopt;
    QStringList ids;
    for (const DocumentType& type : *list)
        ids << type.idTypeIdentification.value_or(QStringLiteral("?"));
    return ids;
}

// Mirrors documentTypeIds() for the other catalogue, and returns the same type so that
// catalogueReplies() can choose between them in one expression.
std::optional<QStringList> paymentMethodIds(const Json& json) {
    const auto list = PaymentMethodsResponse::fromJson(json).paymentMethods;
    if (!list)
        return std::nullopt;
    QStringList ids;
    for (const PaymentMethod& method : *list)
        ids << method.idPaymentMethod.value_or(QStringLiteral("?"));
    return ids;
}

} // namespace

// Qt Test pairs the slots by name: foo_data() fills a table once, then foo() runs once for each
// row and fetches the columns by name and type. A slot without a _data partner runs once. Renaming
// one of a pair without the other breaks the link.
class SaleRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        // Reversed keys plus one nobody knows: the output must still have the writer's own order,
        // drop unknownKey, and turn the activity id from the text "620" into the number 620.
        Json shuffled = reversed(parsed(kCustomerRead));
        shuffled["unknownKey"] = "x";
        QTest::newRow("customer, full")
            << "Customer" << textOf(shuffled) << QString::fromUtf8(kCustomerWritten);
        // An empty object is a valid customer. Compare the next row, where the keys are there with
        // null: both must give the same text, so null and missing are not told apart.
        QTest::newRow("customer, empty") << "Customer" << QByteArray("{}") << kCustomerEmpty;
        // The first seven are always written; the rest only when present.
        QTest::newRow("customer, all null")
            << "Customer" << textOf(allNull(kCustomerRead)) << kCustomerEmpty;
        // False and an empty list are values, not absence. A writer that tested for truth or for a
        // non-empty list, instead of for presence, would write null for enabled or drop
        // customerExtras here.
        QTest::newRow("customer, enabled false and no extras")
            << "Customer" << QByteArray(R"({"enabled":false,"customerExtras":[]})")
            << R"({"idTypeIdentification":null,"cdTypeIdentification":null,)"
               R"("nmIdentification":null,"cdIdentification":null,"name":null,)"
               R"("lastName":null,"enabled":false,"customerExtras":[]})";
        // An empty text counts as present, so the optional address keys are written as "" while
        // the other optional keys stay out.
        QTest::newRow("customer, empty texts are present")
            << "Customer" << QByteArray(R"({"address":"","fiscal_address":"","name":""})")
            << R"({"idTypeIdentification":null,"cdTypeIdentification":null,)"
               R"("nmIdentification":null,"cdIdentification":null,"name":"",)"
               R"("lastName":null,"enabled":null,"address":"","fiscal_address":""})";

        // Unlike Customer, these three write each key of their sample even when it is unset, so
        // the expected text for an empty record can be derived from the sample itself.
        for (const char* name : {"CustomerExtra", "DocumentType", "PaymentMethod"}) {
            const RecordKind& kind = kindNamed(name);
            // The sample is both source and expectation: its keys go in reversed and must come out
            // in the order in which the constant lists them.
            QTest::addRow("%s, full", name)
                << name << textOf(reversed(parsed(kind.full))) << QString::fromUtf8(kind.full);
            // For PaymentMethod, {} must give five keys, each with null, in the sample's order.
            QTest::addRow("%s, empty", name)
                << name << QByteArray("{}") << JsonIo::dump(allNull(kind.full));
        }
        QTest::newRow("e-mail extra")
            << "CustomerExtra" << QByteArray(kEmail) << QString::fromUtf8(kEmail);
    }

    void roundTrip() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);

        // The comparison is on the exact text, so an extra key, a changed order or a number
        // written as text fails as clearly as a wrong value.
        QCOMPARE(kindNamed(record).rewrite(parsed(input)), expected);
    }

    void wrongTypeFails_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");

        // Null is missing from these four sets on purpose: as a member's value it means absent and
        // is accepted. The entries are JSON fragments, so a bad boolean can be the text "true",
        // quotes included.
        const char* const notText[] = {"620", "false", R"({"a":"1"})", R"(["1"])"};
        const char* const notBool[] = {R"("true")", "1", "{}", "[true]"};
        const char* const notObject[] = {R"("x")", "5", "[]", "[{}]"};
        // List members are checked one level deeper: the list may be well formed and still fail
        // because an item is a number, a text, null or another list. An empty list is valid and so
        // is not here.
        const char* const notList[] = {R"("x")", "5", "{}", "[5]", R"(["x"])", "[null]", "[[{}]]"};
        for (const RecordKind& kind : kKinds) {
            const Json full = parsed(kind.full);
            // One key is spoilt at a time while the others keep good values, so a failure can come
            // only from that key. PaymentMethod has five text keys and four bad values for text,
            // which makes 20 rows.
            for (auto it = full.begin(); it != full.end(); ++it) {
                std::vector<const char*> bad;
                // The sample's own type decides which values are wrong. For "enabled":true the
                // boolean set applies and gives rows such as Customer.enabled=1; whatever is not
                // text, boolean or object is taken for a list.
                if (it.value().is_string())
                    bad.assign(std::begin(notText), std::end(notText));
                else if (it.value().is_boolean())
                    bad.assign(std::begin(notBool), std::end(notBool));
                else if (it.value().is_object())
                    bad.assign(std::begin(notObject), std::end(notObject));
                else
                    bad.assign(std::begin(notList), std::end(notList));
                for (const char* b : bad) {
                    Json input = full;
                    // Overwrites the value under the same key in a fresh copy, so the damage from
                    // one row does not carry over into the next.
                    input[it.key()] = parsed(b);
                    QTest::addRow("%s.%s=%s", kind.name, it.key().c_str(), b)
                        << kind.name << textOf(input);
                }
            }
            // The record as a whole must be an object. Null is refused here, although it is
            // accepted as the value of a member, and a list holding one object is not unwrapped.
            for (const char* text : {"null", "[]", "[{}]", R"("x")", "12"})
                QTest::addRow("%s from %s", kind.name, text) << kind.name << QByteArray(text);
        }
        // One level down.
        QTest::newRow("customer extra field")
            << "Customer" << QByteArray(R"({"customerExtras":[{"idTypeInformation":1}]})");
        // The error must travel out of the nested record: a bad field inside the customer fails
        // the whole reply and does not just leave the customer absent.
        QTest::newRow("reply customer field")
            << "FindCustomerResponse" << QByteArray(R"({"customer":{"enabled":"S"}})");
        QTest::newRow("reply document field")
            << "DocumentTypesResponse"
            << QByteArray(R"({"idenDocuments":[{"regex_valid":["a"]}]})");
        QTest::newRow("reply method field")
            << "PaymentMethodsResponse" << QByteArray(R"({"paymentMethods":[{"name":7}]})");
        // The paging total belongs to the envelope and arrives as text, so the number 2 is refused
        // where "2" would be read.
        QTest::newRow("reply paging total as number")
            << "PaymentMethodsResponse" << QByteArray(R"({"recordsTotal":2})");
    }

    void wrongTypeFails() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);

        // Lookup and parsing happen before the check, so an exception from either of them cannot
        // be taken for the expected one.
        const RecordKind& kind = kindNamed(record);
        const Json json = parsed(input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, kind.rewrite(json));
    }

    // The activity id arrives as text and leaves as an integer. Text that is not a whole
    // decimal number fails the read like a wrong type; it never crashes.
    void economicActivityId_data() {
        QTest::addColumn<QByteArray>("value"); // empty: key left out
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("written"); // empty: key not written

        QTest::newRow("620") << QByteArray(R"("620")") << false << "620";
        // Read as decimal, with the leading zero dropped: "0620" becomes 620 and is written as
        // 620, so the original spelling is not kept.
        QTest::newRow("leading zero") << QByteArray(R"("0620")") << false << "620";
        QTest::newRow("zero") << QByteArray(R"("0")") << false << "0";
        QTest::newRow("negative") << QByteArray(R"("-5")") << false << "-5";
        // The largest signed 64-bit value, 2^63 - 1. The "too large" row is exactly one more and
        // must fail instead of wrapping round to a negative number.
        QTest::newRow("largest") << QByteArray(R"("9223372036854775807")") << false
                                 << "9223372036854775807";
        QTest::newRow("null") << QByteArray("null") << false << "";
        QTest::newRow("missing") << QByteArray() << false << "";
        // The input is two quote characters, so the column itself is not empty and the key is set.
        // Empty text is an error here, while null and a missing key mean no activity.
        QTest::newRow("empty text") << QByteArray(R"("")") << true << "";
        QTest::newRow("words") << QByteArray(R"("seiscientos")") << true << "";
        QTest::newRow("trailing letters") << QByteArray(R"("620a")") << true << "";
        QTest::newRow("fraction") << QByteArray(R"("620.0")") << true << "";
        QTest::newRow("exponent") << QByteArray(R"("6.2e2")") << true << "";
        // A thousands separator is refused, so the reading must not depend on a locale that would
        // accept 1,620.
        QTest::newRow("grouped") << QByteArray(R"("1,620")") << true << "";
        QTest::newRow("too large") << QByteArray(R"("9223372036854775808")") << true << "";
        // The reader wants text even though the writer produces a number. A customer written with
        // an activity id is therefore not valid input for fromJson as it stands.
        QTest::newRow("JSON number") << QByteArray("620") << true << "";
        QTest::newRow("JSON boolean") << QByteArray("true") << true << "";
    }

    void economicActivityId() {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(QString, written);

        // The name is there only so that the object is not empty; the activity id is the one key
        // that varies.
        Json input = parsed(R"({"name":"Ana"})");
        if (!value.isEmpty())
            input["idEconomicActivity"] = parsed(value);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, Customer::fromJson(input));
            // The same customer inside a reply must fail in the same way, so the response may not
            // swallow the error and report that no customer was found.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                     FindCustomerResponse::fromJson(Json{{"customer", input}}));
            return;
        }
        const Customer customer = Customer::fromJson(input);
        const Json json = customer.toJson();
        // Presence is checked in the record and in the JSON separately: an absent id must leave
        // the key out altogether and not write it as null.
        QCOMPARE(customer.idEconomicActivity.has_value(), !written.isEmpty());
        QCOMPARE(json.contains("idEconomicActivity"), !written.isEmpty());
        if (!written.isEmpty()) {
            // Checks the JSON type first, then the digits. The member is compared as well, which
            // shows that the value was right in the record and not only after writing.
            QVERIFY(json.at("idEconomicActivity").is_number_integer());
            QCOMPARE(JsonIo::dump(json.at("idEconomicActivity")), written);
            QCOMPARE(QString::number(*customer.idEconomicActivity), written);
        }
    }

    // Every member takes part, the extras element by element in order; the hash follows.
    void customerEquality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        const Json full = parsed(kCustomerRead);
        // Both sides hold the same values, but the second text has its keys reversed: equality
        // belongs to the records, not to the JSON they came from.
        QTest::newRow("identical") << textOf(full) << textOf(reversed(full)) << true;
        QTest::newRow("both empty") << QByteArray("{}") << textOf(allNull(kCustomerRead)) << true;
        Json leadingZero = full;
        // Equality works on the parsed number, so two spellings of 620 are equal and must share a
        // hash.
        leadingZero["idEconomicActivity"] = "0620";
        QTest::newRow("activity 620 as 0620") << textOf(full) << textOf(leadingZero) << true;

        // Walks the sample's keys so that each gets two rows, one with another value and one
        // without the key. If a comparison or hash left a member out, the rows for that member
        // would fail.
        for (auto it = full.begin(); it != full.end(); ++it) {
            Json changed = full;
            // The replacement must still be readable, or the row would throw instead of comparing.
            // False differs from the sample's true, and the activity id needs digits, since
            // "cambiado" is not a number.
            if (it.value().is_boolean())
                changed[it.key()] = false;
            else if (it.key() == "idEconomicActivity")
                changed[it.key()] = "621";
            else if (it.value().is_array())
                changed[it.key()] = Json::array({parsed(kPhone)});
            else
                changed[it.key()] = "cambiado";
            QTest::addRow("differs in %s", it.key().c_str())
                << textOf(full) << textOf(changed) << false;
            Json absent = full;
            // Erases from the copy; the loop runs over full, so its iterator stays valid.
            absent.erase(it.key());
            QTest::addRow("%s absent on one side", it.key().c_str())
                << textOf(full) << textOf(absent) << false;
        }

        Json reordered = full;
        // The same two extras as in the sample, swapped, so only a comparison that respects order
        // sees a difference.
        reordered["customerExtras"] = Json::array({parsed(kEmail), parsed(kPhone)});
        QTest::newRow("extras in another order") << textOf(full) << textOf(reordered) << false;
        Json longer = full;
        longer["customerExtras"].push_back(parsed(kPhone));
        QTest::newRow("one more extra") << textOf(full) << textOf(longer) << false;
        Json extraChanged = full;
        // Changes the e-mail's "-" to an empty text. The lists keep their length and their first
        // items are equal, so the comparison has to reach the second item.
        extraChanged["customerExtras"][1]["informationTwo"] = "";
        QTest::newRow("an extra differs") << textOf(full) << textOf(extraChanged) << false;
        // A list that was never sent and a list sent empty are different customers, in line with
        // the writer, which keeps that difference.
        QTest::newRow("extras absent vs empty")
            << QByteArray(R"({"name":"Ana"})")
            << QByteArray(R"({"name":"Ana","customerExtras":[]})") << false;
        QTest::newRow("empty text vs absent")
            << QByteArray(R"({"address":""})") << QByteArray("{}") << false;
    }

    void customerEquality() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);

        const Customer first = Customer::fromJson(parsed(a));
        const Customer second = Customer::fromJson(parsed(b));
        QCOMPARE(first == second, equal);
        // Checked both ways round, since an operator that looked only at the members set on its
        // left side would pass one direction and fail the other.
        QCOMPARE(second == first, equal);
        // Equal customers hash alike; for these unequal pairs a hash that ignored the changed
        // member would collide.
        QCOMPARE(qHash(first) == qHash(second), equal);
        // Repeats the check with a non-zero seed, because containers pass their own seed and the
        // two hashes must agree under that as well.
        QCOMPARE(qHash(first, 5) == qHash(second, 5), equal);
    }

    void phonesAndEmails() {
        // The extras that must be left out get values of their own, "fax" and "untyped", so a
        // wrong selection shows up by name in the failure message.
        CustomerExtra otherType = CustomerExtra::fromJson(parsed(kPhone));
        otherType.idTypeInformation = QStringLiteral("3");
        otherType.informationOne = QStringLiteral("fax");
        CustomerExtra noType = CustomerExtra::fromJson(parsed(kEmail));
        noType.idTypeInformation.reset();
        noType.informationOne = QStringLiteral("untyped");
        CustomerExtra phone2 = CustomerExtra::fromJson(parsed(kPhone));
        phone2.informationOne = QStringLiteral("22223333");
        CustomerExtra email2 = CustomerExtra::fromJson(parsed(kEmail));
        email2.informationOne = QStringLiteral("ana@example.com");
        // Phones and e-mails alternate with the two others, so the results prove that matches are
        // collected from the whole list and keep its order. Type "1" selects phones and "2"
        // e-mails; "3" and no type fall into neither.
        const QList<CustomerExtra> extras = {CustomerExtra::fromJson(parsed(kPhone)),
                                             CustomerExtra::fromJson(parsed(kEmail)),
                                             otherType,
                                             phone2,
                                             noType,
                                             email2};

        QCOMPARE(informationOf(CustomerExtra::phones(extras)),
                 QStringList({"88887777", "22223333"}));
        QCOMPARE(informationOf(CustomerExtra::emails(extras)),
                 QStringList({"maria@example.com", "ana@example.com"}));
        // An empty list gives an empty list back.
        QVERIFY(CustomerExtra::phones({}).isEmpty());
    }

    // A method is identified by its id pair; names and codes do not take part.
    void paymentMethodEquality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        const QByteArray full = kPaymentMethod;
        // Changes the three fields outside the id pair at once. If any of them took part in the
        // comparison, the first row would fail.
        Json renamed = parsed(kPaymentMethod);
        renamed["name"] = "Otra";
        renamed["cd_payment_method"] = "X";
        renamed["ds_payment_method"] = "Y";
        Json otherId = parsed(kPaymentMethod);
        otherId["id_payment_method"] = "5";
        Json otherCompanyId = parsed(kPaymentMethod);
        otherCompanyId["id_payment_method_company"] = "45";
        // The company id is present on one side only. Absent does not act as a wildcard, so the
        // methods differ even though their other id is the same.
        Json noCompanyId = parsed(kPaymentMethod);
        noCompanyId.erase("id_payment_method_company");

        QTest::newRow("same pair, rest differs") << full << textOf(renamed) << true;
        QTest::newRow("other id") << full << textOf(otherId) << false;
        QTest::newRow("other company id") << full << textOf(otherCompanyId) << false;
        QTest::newRow("company id absent") << full << textOf(noCompanyId) << false;
        // With both ids absent on both sides the pairs are equal, so two methods without ids count
        // as the same one although only one has a name.
        QTest::newRow("both empty") << QByteArray("{}") << QByteArray(R"({"name":"x"})") << true;
    }

    void paymentMethodEquality() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);

        const PaymentMethod first = PaymentMethod::fromJson(parsed(a));
        const PaymentMethod second = PaymentMethod::fromJson(parsed(b));
        QCOMPARE(first == second, equal);
        QCOMPARE(second == first, equal);
    }

    void findCustomerRequest() {
        // A fresh request still writes its five keys, each as null, so unset numbers must not come
        // out as 0.
        FindCustomerRequest request;
        QCOMPARE(JsonIo::dump(request.toJson()),
                 QStringLiteral(R"({"idCompany":null,"idBussinesGroup":null,"idCountry":null,)"
                                R"("idTypeDocument":null,"numDocument":null})"));

        // The members are set in another order than the one written, and the output order must
        // stay as before. The numbers leave as JSON integers, while numDocument stays text.
        request.idCountry = 188;
        request.idTypeDocument = 1;
        request.numDocument = QStringLiteral("109870654");
        request.idCompany = 12;
        request.idBussinesGroup = 3;
        QCOMPARE(JsonIo::dump(request.toJson()),
                 QStringLiteral(R"({"idCompany":12,"idBussinesGroup":3,"idCountry":188,)"
                                R"("idTypeDocument":1,"numDocument":"109870654"})"));
    }

    // Each catalogue list: absent when missing or null, empty for [], server order kept; the
    // envelope is read from the same object.
    void catalogueReplies_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: key left out
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("ids");

        // Pairs each reply's list key with the id key of its items, so both catalogues go through
        // the same four cases.
        const std::pair<const char*, const char*> lists[] = {
            {"idenDocuments", "id_type_identification"},
            {"paymentMethods", "id_payment_method"},
        };
        for (const auto& [key, idKey] : lists) {
            // Builds one item with only its id, for example {"id_payment_method":"7"}; the other
            // fields of the record are left absent.
            const QByteArray item7 = QByteArray("{\"") + idKey + "\":\"7\"}";
            const QByteArray item3 = QByteArray("{\"") + idKey + "\":\"3\"}";
            QTest::addRow("%s missing", key) << key << QByteArray() << false << QStringList();
            QTest::addRow("%s null", key) << key << QByteArray("null") << false << QStringList();
            QTest::addRow("%s empty", key) << key << QByteArray("[]") << true << QStringList();
            // The ids run from 7 to 3, so a reader that sorted them would be noticed.
            QTest::addRow("%s two, in order", key)
                << key << "[" + item7 + "," + item3 + "]" << true << QStringList({"7", "3"});
        }
    }

    void catalogueReplies() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QStringList, ids);

        // The envelope is the same in each row. Its total of "2" is not tied to the list's length:
        // it must be read as sent even when the list is missing or empty.
        Json reply = parsed(R"({"status":"SUCCESS","msg":"ok","recordsTotal":"2"})");
        if (!value.isEmpty())
            reply[key.toStdString()] = parsed(value);
        // The key decides which response type reads the reply; the two helpers differ only in that
        // type and in the id they collect.
        const bool documents = key == QLatin1String("idenDocuments");
        const std::optional<QStringList> readIds =
            documents ? documentTypeIds(reply) : paymentMethodIds(reply);
        QCOMPARE(readIds.has_value(), present);
        if (present)
            QCOMPARE(*readIds, ids);
        // The envelope sits beside the list.
        const BaseResponse envelope = documents ? DocumentTypesResponse::fromJson(reply).base
                                                : PaymentMethodsResponse::fromJson(reply).base;
        QVERIFY(envelope.isSuccess());
        QCOMPARE(envelope.recordsTotal.value_or(QString()), QStringLiteral("2"));
    }

    // The product lists' decoder reads exactly what the record reader reads: the same envelope
    // and the same products, field by field, or both refuse the reply with JsonTypeError. Each
    // body goes through the client's charset decoding first, as a reply does; the row says what
    // the record reader makes of it.
    void productsReplyDecoding_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("products"); // or kNoList, kRefused

        // Shortens the many rows that use the UTF-8 content type. Rows about other charsets call
        // newRow directly. Names must stay distinct to tell failures apart.
        const auto utf8 = [](const char* name, const QByteArray& body, int products) {
            QTest::newRow(name) << kUtf8Json << body << products;
        };
        utf8("station fuels", kStationFuelsReply, 1);
        utf8("shop article", kShopArticleReply, 1);
        // A search without a hit sends an empty list, which counts as 0 and not as kNoList. The
        // escaped quotes in the message also send the decoder through text with escapes.
        utf8("nothing found",
             "{\"status\":\"SUCCESS\",\"msg\":\"Ningún producto contiene \\\"zzz\\\"\","
             R"("recordsTotal":"0",)"
             R"("products":[]})",
             0);
        // An ERROR status is data, not a failed read: the reply is decoded normally and simply has
        // no list. Acting on the status is left to the caller.
        utf8("price list refused",
             R"({"status":"ERROR","msg":"Lista de precios 999 no encontrada"})", kNoList);
        utf8("products null", R"({"status":"SUCCESS","products":null})", kNoList);
        utf8("product without keys", R"({"products":[{}]})", 1);
        // Takes the key names from the product's own writer, so the row follows the record when
        // fields are added to it.
        utf8("product with every key null",
             "{\"products\":[" + JsonIo::dump(Product{}.toJson()).toUtf8() + "]}", 1);
        // Unread values stand before, inside and after the products and include nested ones.
        // Skipping one must end exactly at its last character, or the id after it would be lost.
        utf8("keys not read, of every type",
             R"({"x":[1,{"y":null}],"products":[{"a":1.5,"b":true,"c":{"d":[]},"id_product":"5"}],)"
             R"("z":false})",
             1);
        utf8("errors listed", R"({"status":"ERROR","errors":["uno","dos"],"msg":null})", kNoList);
        // Spaces, tabs and line breaks may stand around each token. The number of products must
        // not change, and the id must still be found.
        utf8("whitespace around", " \r\n\t{ \"products\" : [ { \"id_product\" : \"1\" } ] } \n", 1);

        // A value of the wrong type anywhere the records read fails the reply as a whole.
        utf8("number for an id", R"({"products":[{"id_product":10887}]})", kRefused);
        utf8("number for a price", R"({"products":[{"unit_price":2915.0}]})", kRefused);
        utf8("boolean for a flag", R"({"products":[{"is_sales_pos":true}]})", kRefused);
        utf8("object for a name", R"({"products":[{"product_name":{}}]})", kRefused);
        utf8("list for a description", R"({"products":[{"description":["a"]}]})", kRefused);
        // Wrong types in the envelope refuse the reply even though the product list itself is
        // fine.
        utf8("number for the status", R"({"status":1,"products":[]})", kRefused);
        utf8("number for the total", R"({"recordsTotal":1,"products":[]})", kRefused);
        utf8("errors a text", R"({"errors":"no"})", kRefused);
        utf8("errors with a number", R"({"errors":["a",1]})", kRefused);
        utf8("errors with null", R"({"errors":[null]})", kRefused);
        utf8("products an object", R"({"products":{}})", kRefused);
        utf8("products a text", R"({"products":"[]"})", kRefused);
        // The first product is good and the second is not. The reply is refused as a whole; a
        // reader may not return the products it had already finished.
        utf8("product a number", R"({"products":[{},1]})", kRefused);
        utf8("product null", R"({"products":[null]})", kRefused);
        utf8("product a list", R"({"products":[[]]})", kRefused);
        utf8("reply a list", "[]", kRefused);
        utf8("reply a text", R"("products")", kRefused);
        utf8("reply null", "null", kRefused);
        utf8("empty body", "", kRefused);
        // Broken syntax ends in the same outcome as a wrong type, so a caller has one kind of
        // failure to handle. Products read before the break do not count.
        utf8("cut short", R"({"products":[{"id_product":"1"})", kRefused);
        utf8("trailing comma", R"({"products":[],})", kRefused);

        // A key given twice counts with its last value only.
        utf8("text, then null", R"({"products":[{"id_product":"1","id_product":null}]})", 1);
        // The first value is wrong but gets replaced, so the decoder may not refuse on sight: it
        // has to remember the fault and drop it when the key comes again with a good value.
        utf8("number, then text", R"({"products":[{"id_product":1,"id_product":"1"}]})", 1);
        utf8("text, then number", R"({"products":[{"id_product":"1","id_product":1}]})", kRefused);
        // The same rule one level up: the number under products is forgiven because a list follows
        // under the same key.
        utf8("products twice, wrong first", R"({"products":1,"products":[{}]})", 1);
        // The later null wipes out the list already read, so the result is kNoList and not 1.
        utf8("products twice, null last", R"({"products":[{}],"products":null})", kNoList);
        // Each of the four envelope keys comes twice. The second values must win, including the
        // nulls, which have to clear the message and the errors already stored.
        utf8("envelope twice",
             R"({"status":"ERROR","msg":"a","errors":["a"],"recordsTotal":"1","status":"SUCCESS",)"
             R"("msg":null,"errors":null,"recordsTotal":"2"})",
             kNoList);

        utf8("unicode escapes",
             R"({"msg":"\u00d1and\u00fa","products":[{"product_name":"Caf\u00e9 \ud83d\ude00",)"
             R"("description":"a\u0000b","brand_name":)"
             "\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"}]}",
             1);
        utf8("escaped key", R"({"products":[{"id_\u0070roduct":"9"}]})", 1);
        utf8("lone high surrogate", R"({"products":[{"product_name":"\ud800"}]})", kRefused);
        utf8("lone low surrogate", R"({"msg":"\udc00","products":[]})", kRefused);
        utf8("unknown escape", R"({"msg":"\q","products":[]})", kRefused);

        // Values nobody reads still have to be JSON the record reader takes.
        utf8("integer beyond 64 bits", R"({"x":18446744073709551616,"products":[]})", 0);
        // A double ends near 1.8e308, so 1e400 overflows and refuses the reply although nobody
        // reads x. In the next row 1e-400 merely rounds to zero and is accepted.
        utf8("number beyond a double", R"({"x":1e400,"products":[]})", kRefused);
        utf8("number below a double", R"({"x":1e-400,"products":[]})", 0);
        // 3000 opening and 3000 closing brackets under a key that is not read. Depth alone is no
        // reason to refuse, so skipping has to cope with deep nesting.
        utf8("nesting 3000 deep",
             R"({"x":)" + QByteArray(3000, '[') + QByteArray(3000, ']') + R"(,"products":[]})", 0);
        // The record reader takes a NUL byte for the end of the text.
        utf8("text after a NUL", QByteArray("{\"products\":[]}\0{", 18), 0);

        // The charset decoder drops the body's first byte-order mark; the record reader skips one
        // more at the start of the text, and no other.
        const QByteArray mark = "\xEF\xBB\xBF";
        // The first mark goes in the charset decoding and a second one in the reader. With three,
        // one is left before the brace and the text is no longer JSON.
        utf8("byte-order mark", mark + R"({"products":[]})", 0);
        utf8("two byte-order marks", mark + mark + R"({"products":[]})", 0);
        utf8("three byte-order marks", mark + mark + mark + R"({"products":[]})", kRefused);
        utf8("byte-order mark after a space", " " + mark + R"({"products":[]})", kRefused);
        utf8("byte-order mark inside", R"({"products":)" + mark + "[]}", kRefused);
        // Without a charset the mark is not taken off as it is in the UTF-8 rows, so something
        // other than JSON stands before the brace.
        QTest::newRow("byte-order mark without charset")
            << QByteArray("application/json") << mark + R"({"products":[]})" << kRefused;
        // The mark FF FE announces little-endian order and is added by hand, because utf16le()
        // gives the code units alone.
        QTest::newRow("UTF-16 with its mark")
            << QByteArray("application/json; charset=UTF-16")
            << "\xFF\xFE" + utf16le(QStringLiteral(R"({"products":[{"product_name":"Piña ₡"}]})"))
            << 1;
        // The byte F1 is ñ in ISO-8859-1 and is not valid UTF-8 before an a. The literal is split
        // after it because a hex escape would otherwise swallow the a as another digit.
        QTest::newRow("ISO-8859-1 without charset")
            << QByteArray("application/json")
            << QByteArray("{\"products\":[{\"product_name\":\"Pi\xF1"
                          "a\"}]}")
            << 1;
    }

    void productsReplyDecoding() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, products);

        // Decoded once, so both readers get the identical text and a difference between them
        // cannot come from the charset step.
        const QString text = ApiProvider::decodeBody(body, contentType);
        // The record reader is the reference: its count is checked against the row first, so the
        // comparison below rests on a known result.
        const std::optional<ProductsResponse> records =
            productsOutcome([&] { return readProductsWithRecords(text); });
        QCOMPARE(productCount(records), products);
        // A new decoder for each row keeps the rows independent; what carries over between replies
        // is tested in productsDecoderAcrossReplies().
        const std::optional<ProductsResponse> fast =
            productsOutcome([&] { return ProductsReplyDecoder().decode(text); });
        QCOMPARE(productCount(fast), products);
        // The counts can agree while a value sits in the wrong field, so the contents are compared
        // as well.
        QVERIFY(sameOutcome(fast, records));
    }

    // One decoder reads reply after reply, whatever order their keys come in: what it learnt of
    // the order of the replies before never moves a value into another field.
    void productsDecoderAcrossReplies() {
        // Declared outside the loop on purpose: the same object must read all the replies, or
        // nothing learnt from one could affect the next.
        ProductsReplyDecoder decoder;
        // The order first stays natural, then flips, then the kind of product changes, then flips
        // again, and at last the first reply returns. Each step contradicts the key order the
        // decoder has just seen.
        const QString replies[] = {
            QString::fromUtf8(kShopArticleReply), shuffledKeys(kShopArticleReply),
            QString::fromUtf8(kStationFuelsReply), shuffledKeys(kStationFuelsReply),
            QString::fromUtf8(kShopArticleReply)};
        for (const QString& reply : replies) {
            const std::optional<ProductsResponse> records =
                productsOutcome([&] { return readProductsWithRecords(reply); });
            // Makes sure the reference really holds one product. Otherwise two refusals, or two
            // empty results, could count as agreement.
            QVERIFY(records && records->products && records->products->size() == 1);
            QVERIFY(sameOutcome(productsOutcome([&] { return decoder.decode(reply); }), records));
        }
        // The reordered article is still the article.
        const ProductsResponse turned = decoder.decode(shuffledKeys(kShopArticleReply));
        // Fixed values from the article are checked here, independent of the record reader. The
        // cost keeps its trailing zero, since prices are held as text.
        QCOMPARE(turned.products->first().productName.value_or(QString()),
                 QStringLiteral("Aceite Lubricante 20W-50 Motriz a granel"));
        QCOMPARE(turned.products->first().unitCost.value_or(QString()), QStringLiteral("1807.30"));
    }

    void findCustomerReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");

        // Success with no customer is a normal answer: a missing key and a null both mean not
        // found, and neither is an error.
        QTest::newRow("no customer key")
            << QByteArray(R"({"status":"SUCCESS","msg":"Sin resultados"})") << false;
        QTest::newRow("customer null")
            << QByteArray(R"({"status":"SUCCESS","customer":null})") << false;
        // Here the status comes after the customer, so reading the envelope must not depend on its
        // keys coming first.
        QTest::newRow("customer") << QByteArray(R"({"msg":"ok","customer":)") + kCustomerRead +
                                         R"(,"status":"SUCCESS"})"
                                  << true;
    }

    void findCustomerReply() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);

        const FindCustomerResponse response = FindCustomerResponse::fromJson(parsed(reply));
        QVERIFY(response.base.isSuccess());
        // Presence is checked first because the comparison that follows dereferences the optional.
        // The nested customer must equal the one read on its own from the same text.
        QCOMPARE(response.customer.has_value(), found);
        if (found)
            QCOMPARE(*response.customer, Customer::fromJson(parsed(kCustomerRead)));
    }
};

// Supplies main() with a core application, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(SaleRecordsTest)
#include "sale_records_test.moc"
