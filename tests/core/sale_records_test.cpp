/*
 * Checks the JSON form of the records used while making a sale: customers with their extra contact
 * data, document types, payment methods, the request that looks up a customer and the replies that
 * carry these records. As with the sign-in records, a table of samples and function pointers
 * drives the shared round-trip and wrong-type tests, and each _data slot supplies the rows for the
 * slot of the same name. A customer is the special case, since its activity id is read as text but
 * written as an integer, and so it has separate samples for the two directions. Further tests
 * cover equality and hashing, the filters for phones and e-mails, and lists or customers that a
 * reply may leave out.
 */
#include "model/customer.h"
#include "model/customer_extra.h"
#include "model/document_type.h"
#include "model/payment_method.h"
#include "model/request/find_customer_request.h"
#include "model/response/document_types_response.h"
#include "model/response/find_customer_response.h"
#include "model/response/payment_methods_response.h"
#include "resources/json_io.h"

#include <QtTest>
#include <vector>

namespace {

// The type id "1" is what CustomerExtra::phones selects, and "2" in the next sample is what
// CustomerExtra::emails selects. Both samples also appear, in this order, inside the customer
// samples.
constexpr char kPhone[] =
    R"({"idAdditionalInformation":"501","idTypeInformation":"1","descriptionType":"Teléfono",)"
    R"("informationOne":"88887777","informationTwo":""})";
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

// What the writer gives for a customer with nothing set: seven keys as null, and no trace of the
// others. It is the expected text both for an empty object and for one where every key is null.
constexpr char kCustomerEmpty[] =
    R"({"idTypeIdentification":null,"cdTypeIdentification":null,"nmIdentification":null,)"
    R"("cdIdentification":null,"name":null,"lastName":null,"enabled":null})";

// The format and the pattern are plain text to this record. They are expected back exactly as
// sent, and nothing here applies them.
constexpr char kDocumentType[] =
    R"({"id_type_identification":"1","cd_type_identification":"CF",)"
    R"("nm_identification":"Cédula física","ds_type_identification":"Persona física",)"
    R"("format":"#-####-####","regex_valid":"[1-9][0-9]{8}"})";

constexpr char kPaymentMethod[] =
    R"({"id_payment_method":"4","id_payment_method_company":"44","cd_payment_method":"TAR",)"
    R"("ds_payment_method":"Tarjeta","name":"Tarjeta de crédito"})";

Json parsed(const QByteArray& text) {
    return JsonIo::parse(text);
}
QByteArray textOf(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Inserts the top-level keys from last to first, which relies on Json keeping insertion order. The
// elements of customerExtras stay in their order, as that order is part of the data.
Json reversed(const Json& object) {
    Json out = Json::object();
    for (auto it = object.rbegin(); it != object.rend(); ++it)
        out[it.key()] = it.value();
    return out;
}

// Keeps the keys of the sample and their order but clears the values. It serves as input for the
// customer and as expected output for the records that write every key.
Json allNull(const char* full) {
    Json json = parsed(full);
    for (auto it = json.begin(); it != json.end(); ++it)
        *it = nullptr;
    return json;
}

// Unlike a plain copy, the result for a customer cannot be read back: its activity id leaves as
// the number 620, and the reader accepts that id only as text.
template <class T>
QString rewriteAs(const Json& json) {
    return JsonIo::dump(T::fromJson(json).toJson());
}

// Responses have no writer: reading is all there is to fail.
template <class T>
QString readOnly(const Json& json) {
    // The value is thrown away because only a possible exception matters. The empty string is
    // returned to fit the rewrite pointer in RecordKind, so replies can share the wrong-type test
    // with the records.
    T::fromJson(json);
    return QString();
}

struct RecordKind {
    const char* name;
    const char* full;
    QString (*rewrite)(const Json&);
};

// The full text does more than serve as a valid example: the JSON type of each value in it decides
// which bad values the wrong-type test tries. The replies therefore need just one empty object in
// their list, or as their customer, to mark what belongs there. For Customer it is the read form,
// not the written one.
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

// Looks up a table entry by the name in a test row. qFatal ends the process on an unknown name, so
// no value is needed after the loop.
const RecordKind& kindNamed(const QString& name) {
    for (const RecordKind& kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    qFatal("unknown record %s", qPrintable(name));
}

// Reduces a list of extras to one telling text per element, so a failed comparison shows which
// extras were picked. An extra without that text shows as "?" and still counts.
QStringList informationOf(const QList<CustomerExtra>& extras) {
    QStringList values;
    for (const CustomerExtra& extra : extras)
        values << extra.informationOne.value_or(QStringLiteral("?"));
    return values;
}

// The ids of a catalogue reply's list, or nothing when the list is absent.
std::optional<QStringList> documentTypeIds(const Json& json) {
    // Reads the whole reply, so an error anywhere in it is thrown from here. The result keeps an
    // absent list apart from an empty one, which the catalogue test needs.
    const auto list = DocumentTypesResponse::fromJson(json).idenDocuments;
    if (!list)
        return std::nullopt;
    QStringList ids;
    for (const DocumentType& type : *list)
        ids << type.idTypeIdentification.value_or(QStringLiteral("?"));
    return ids;
}

// The same reading for payment methods, kept as a second function because the reply type, the list
// member and the id member all differ.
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

// Qt Test runs the slots and repeats a test for each row of its _data partner. Each test makes its
// own objects, so rows can be added or moved freely.
class SaleRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        // Reversed keys and an unknown one check that the writer's order is its own. The input
        // holds "620" as text and the expected output holds 620 as a number, the one difference
        // between the two customer samples.
        Json shuffled = reversed(parsed(kCustomerRead));
        shuffled["unknownKey"] = "x";
        QTest::newRow("customer, full")
            << "Customer" << textOf(shuffled) << QString::fromUtf8(kCustomerWritten);
        QTest::newRow("customer, empty") << "Customer" << QByteArray("{}") << kCustomerEmpty;
        // The first seven are always written; the rest only when present.
        QTest::newRow("customer, all null")
            << "Customer" << textOf(allNull(kCustomerRead)) << kCustomerEmpty;
        // False and an empty list are values, not absence. Enabled must be written as false, and
        // customerExtras must appear as [] although it is left out when absent.
        QTest::newRow("customer, enabled false and no extras")
            << "Customer" << QByteArray(R"({"enabled":false,"customerExtras":[]})")
            << R"({"idTypeIdentification":null,"cdTypeIdentification":null,)"
               R"("nmIdentification":null,"cdIdentification":null,"name":null,)"
               R"("lastName":null,"enabled":false,"customerExtras":[]})";
        // An empty address is present, so its key is written, while the other optional keys stay
        // out. An empty name replaces the null that its key would otherwise carry.
        QTest::newRow("customer, empty texts are present")
            << "Customer" << QByteArray(R"({"address":"","fiscal_address":"","name":""})")
            << R"({"idTypeIdentification":null,"cdTypeIdentification":null,)"
               R"("nmIdentification":null,"cdIdentification":null,"name":"",)"
               R"("lastName":null,"enabled":null,"address":"","fiscal_address":""})";

        // These three records write all their keys, with null for what is absent, so the expected
        // text for an empty object can be derived from the sample itself.
        for (const char* name : {"CustomerExtra", "DocumentType", "PaymentMethod"}) {
            const RecordKind& kind = kindNamed(name);
            QTest::addRow("%s, full", name)
                << name << textOf(reversed(parsed(kind.full))) << QString::fromUtf8(kind.full);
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

        // One pass only. The written text is not fed back to the reader, because a customer's
        // integer activity id would be refused.
        QCOMPARE(kindNamed(record).rewrite(parsed(input)), expected);
    }

    void wrongTypeFails_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");

        // Null is missing from all four tables, because as the value of a field it means absent
        // and must not fail. The number 620 also covers the activity id, which has to arrive as
        // text.
        const char* const notText[] = {"620", "false", R"({"a":"1"})", R"(["1"])"};
        const char* const notBool[] = {R"("true")", "1", "{}", "[true]"};
        const char* const notObject[] = {R"("x")", "5", "[]", "[{}]"};
        // The first three values are not lists at all; the other four are lists whose element is
        // not an object. An empty list is valid and so does not appear.
        const char* const notList[] = {R"("x")", "5", "{}", "[5]", R"(["x"])", "[null]", "[[{}]]"};
        for (const RecordKind& kind : kKinds) {
            const Json full = parsed(kind.full);
            for (auto it = full.begin(); it != full.end(); ++it) {
                // A vector is used because the tables differ in length: 4 values for text,
                // booleans and objects, 7 for lists. DocumentTypesResponse has two text fields and
                // a list, which makes 4 + 4 + 7 = 15 rows, plus the 5 below.
                std::vector<const char*> bad;
                if (it.value().is_string())
                    bad.assign(std::begin(notText), std::end(notText));
                else if (it.value().is_boolean())
                    bad.assign(std::begin(notBool), std::end(notBool));
                else if (it.value().is_object())
                    bad.assign(std::begin(notObject), std::end(notObject));
                else
                    bad.assign(std::begin(notList), std::end(notList));
                for (const char* b : bad) {
                    // Starts again from the valid sample, so that only the field in the label can
                    // be the cause of the exception.
                    Json input = full;
                    input[it.key()] = parsed(b);
                    QTest::addRow("%s.%s=%s", kind.name, it.key().c_str(), b)
                        << kind.name << textOf(input);
                }
            }
            for (const char* text : {"null", "[]", "[{}]", R"("x")", "12"})
                QTest::addRow("%s from %s", kind.name, text) << kind.name << QByteArray(text);
        }
        // One level down.
        QTest::newRow("customer extra field")
            << "Customer" << QByteArray(R"({"customerExtras":[{"idTypeInformation":1}]})");
        // The customer is optional in the reply, but one that is sent must be valid. A wrong field
        // inside it fails the reply and is not treated as no customer found.
        QTest::newRow("reply customer field")
            << "FindCustomerResponse" << QByteArray(R"({"customer":{"enabled":"S"}})");
        QTest::newRow("reply document field")
            << "DocumentTypesResponse"
            << QByteArray(R"({"idenDocuments":[{"regex_valid":["a"]}]})");
        QTest::newRow("reply method field")
            << "PaymentMethodsResponse" << QByteArray(R"({"paymentMethods":[{"name":7}]})");
        // The paging total belongs to the envelope and is not in the sample, so it needs a row of
        // its own. It has to be text; catalogueReplies sends it as "2".
        QTest::newRow("reply paging total as number")
            << "PaymentMethodsResponse" << QByteArray(R"({"recordsTotal":2})");
    }

    void wrongTypeFails() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);

        const RecordKind& kind = kindNamed(record);
        // Parsing happens before the macro, so the exception it waits for can come only from the
        // conversion.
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
        // Leading zeros are dropped and the number is read as decimal: "0620" gives 620, not the
        // 400 that an octal reading would give.
        QTest::newRow("leading zero") << QByteArray(R"("0620")") << false << "620";
        // Zero is a real id here. A writer that tested the number instead of its presence would
        // leave the key out and fail this row.
        QTest::newRow("zero") << QByteArray(R"("0")") << false << "0";
        QTest::newRow("negative") << QByteArray(R"("-5")") << false << "-5";
        // The largest signed 64-bit integer must pass without loss, while one more, in the row
        // named too large, must fail rather than wrap round to a negative number.
        QTest::newRow("largest") << QByteArray(R"("9223372036854775807")") << false
                                 << "9223372036854775807";
        QTest::newRow("null") << QByteArray("null") << false << "";
        QTest::newRow("missing") << QByteArray() << false << "";
        QTest::newRow("empty text") << QByteArray(R"("")") << true << "";
        QTest::newRow("words") << QByteArray(R"("seiscientos")") << true << "";
        QTest::newRow("trailing letters") << QByteArray(R"("620a")") << true << "";
        QTest::newRow("fraction") << QByteArray(R"("620.0")") << true << "";
        QTest::newRow("exponent") << QByteArray(R"("6.2e2")") << true << "";
        QTest::newRow("grouped") << QByteArray(R"("1,620")") << true << "";
        QTest::newRow("too large") << QByteArray(R"("9223372036854775808")") << true << "";
        // The reader does not take the form that the writer produces. Accepting numbers here would
        // change what this record allows as input.
        QTest::newRow("JSON number") << QByteArray("620") << true << "";
        QTest::newRow("JSON boolean") << QByteArray("true") << true << "";
    }

    void economicActivityId() {
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(QString, written);

        Json input = parsed(R"({"name":"Ana"})");
        if (!value.isEmpty())
            input["idEconomicActivity"] = parsed(value);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, Customer::fromJson(input));
            // The same fault wrapped in a reply, {"customer":{...}}, must surface as the same
            // exception and not as another type or an empty result.
            QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                     FindCustomerResponse::fromJson(Json{{"customer", input}}));
            return;
        }
        const Customer customer = Customer::fromJson(input);
        const Json json = customer.toJson();
        // An empty written column stands for no id, so the member must be unset and the key left
        // out altogether, not written as null.
        QCOMPARE(customer.idEconomicActivity.has_value(), !written.isEmpty());
        QCOMPARE(json.contains("idEconomicActivity"), !written.isEmpty());
        if (!written.isEmpty()) {
            // Checks the JSON type as well as the digits, so neither a quoted "620" nor a
            // floating-point 620.0 could pass. The member is then compared too, to show that the
            // reader stored the number itself.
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
        QTest::newRow("identical") << textOf(full) << textOf(reversed(full)) << true;
        // One side has no keys and the other has them all as null; both read as a customer with
        // nothing set.
        QTest::newRow("both empty") << QByteArray("{}") << textOf(allNull(kCustomerRead)) << true;
        // Equality is decided on the parsed number and not on the text that arrived, so "0620" and
        // "620" are the same id.
        Json leadingZero = full;
        leadingZero["idEconomicActivity"] = "0620";
        QTest::newRow("activity 620 as 0620") << textOf(full) << textOf(leadingZero) << true;

        // Two rows for each of the 19 keys, one with another value and one without the key, 38 in
        // all. A member left out of the comparison is named by the label of the failing row.
        for (auto it = full.begin(); it != full.end(); ++it) {
            Json changed = full;
            // The new value must still be readable, or the test would stop on an exception.
            // Enabled is true in the sample, so false is a change; the activity id must stay a
            // whole number, hence "621"; the extras shrink from two to one.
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
            absent.erase(it.key());
            QTest::addRow("%s absent on one side", it.key().c_str())
                << textOf(full) << textOf(absent) << false;
        }

        Json reordered = full;
        reordered["customerExtras"] = Json::array({parsed(kEmail), parsed(kPhone)});
        QTest::newRow("extras in another order") << textOf(full) << textOf(reordered) << false;
        Json longer = full;
        longer["customerExtras"].push_back(parsed(kPhone));
        QTest::newRow("one more extra") << textOf(full) << textOf(longer) << false;
        // Index 1 is the e-mail, whose informationTwo goes from "-" to "". The lists still have
        // equal length and order, so only a comparison of the elements' own fields can tell them
        // apart.
        Json extraChanged = full;
        extraChanged["customerExtras"][1]["informationTwo"] = "";
        QTest::newRow("an extra differs") << textOf(full) << textOf(extraChanged) << false;
        // A customer without a list of extras is not the same as one whose list is empty, which
        // matches the writer: it leaves out the first and writes [] for the second.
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
        QCOMPARE(second == first, equal);
        // Equal customers hash alike; for these unequal pairs a hash that ignored the changed
        // member would collide.
        QCOMPARE(qHash(first) == qHash(second), equal);
        // Repeated with another seed, because a hash has to follow equality for whatever seed a
        // container uses.
        QCOMPARE(qHash(first, 5) == qHash(second, 5), equal);
    }

    void phonesAndEmails() {
        // A decoy that still carries the phone description but has type id "3". It must appear in
        // neither result, which shows that the filter goes by the id and not by the description.
        CustomerExtra otherType = CustomerExtra::fromJson(parsed(kPhone));
        otherType.idTypeInformation = QStringLiteral("3");
        otherType.informationOne = QStringLiteral("fax");
        // The second decoy keeps the e-mail description and has no type id at all. It must be
        // skipped, not counted as a default type.
        CustomerExtra noType = CustomerExtra::fromJson(parsed(kEmail));
        noType.idTypeInformation.reset();
        noType.informationOne = QStringLiteral("untyped");
        CustomerExtra phone2 = CustomerExtra::fromJson(parsed(kPhone));
        phone2.informationOne = QStringLiteral("22223333");
        CustomerExtra email2 = CustomerExtra::fromJson(parsed(kEmail));
        email2.informationOne = QStringLiteral("ana@example.com");
        // Phones, e-mails and decoys are interleaved. Each filter has to go through the whole list
        // and keep the order of its matches, so 88887777 comes before 22223333.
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
        QVERIFY(CustomerExtra::phones({}).isEmpty());
    }

    // A method is identified by its id pair; names and codes do not take part.
    void paymentMethodEquality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        // The sample is the left side of all rows but the last, with the pair 4 and 44. The
        // renamed copy keeps that pair, and the other copies change or remove one half of it.
        const QByteArray full = kPaymentMethod;
        Json renamed = parsed(kPaymentMethod);
        renamed["name"] = "Otra";
        renamed["cd_payment_method"] = "X";
        renamed["ds_payment_method"] = "Y";
        Json otherId = parsed(kPaymentMethod);
        otherId["id_payment_method"] = "5";
        Json otherCompanyId = parsed(kPaymentMethod);
        otherCompanyId["id_payment_method_company"] = "45";
        // Removing one half of the pair must break the match: an absent company id is not equal to
        // "44", even though the other id agrees.
        Json noCompanyId = parsed(kPaymentMethod);
        noCompanyId.erase("id_payment_method_company");

        QTest::newRow("same pair, rest differs") << full << textOf(renamed) << true;
        QTest::newRow("other id") << full << textOf(otherId) << false;
        QTest::newRow("other company id") << full << textOf(otherCompanyId) << false;
        QTest::newRow("company id absent") << full << textOf(noCompanyId) << false;
        // With both ids absent on both sides the pairs agree, so the methods are equal although
        // only one of them has a name.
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
        // A request with nothing set still writes all five keys, as null. This differs from the
        // optional keys of a customer, which disappear.
        FindCustomerRequest request;
        QCOMPARE(JsonIo::dump(request.toJson()),
                 QStringLiteral(R"({"idCompany":null,"idBussinesGroup":null,"idCountry":null,)"
                                R"("idTypeDocument":null,"numDocument":null})"));

        // The members are set in another order than the keys are written, so the output order must
        // come from the writer. The ids leave as JSON integers and the document number as text.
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

        // Pairs each list key with the id field of its elements, which lets one loop build the
        // rows for both replies. Rows with wrong types are not repeated here, as the wrong-type
        // tests already cover them.
        const std::pair<const char*, const char*> lists[] = {
            {"idenDocuments", "id_type_identification"},
            {"paymentMethods", "id_payment_method"},
        };
        for (const auto& [key, idKey] : lists) {
            // For paymentMethods this gives {"id_payment_method":"7"}. Sending 7 before 3 would
            // expose a reader that sorts.
            const QByteArray item7 = QByteArray("{\"") + idKey + "\":\"7\"}";
            const QByteArray item3 = QByteArray("{\"") + idKey + "\":\"3\"}";
            QTest::addRow("%s missing", key) << key << QByteArray() << false << QStringList();
            QTest::addRow("%s null", key) << key << QByteArray("null") << false << QStringList();
            QTest::addRow("%s empty", key) << key << QByteArray("[]") << true << QStringList();
            QTest::addRow("%s two, in order", key)
                << key << "[" + item7 + "," + item3 + "]" << true << QStringList({"7", "3"});
        }
    }

    void catalogueReplies() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QStringList, ids);

        Json reply = parsed(R"({"status":"SUCCESS","msg":"ok","recordsTotal":"2"})");
        if (!value.isEmpty())
            reply[key.toStdString()] = parsed(value);
        // Only two keys occur in the rows, so one test is enough to choose the reply type, first
        // for the ids and again for the envelope below.
        const bool documents = key == QLatin1String("idenDocuments");
        const std::optional<QStringList> readIds =
            documents ? documentTypeIds(reply) : paymentMethodIds(reply);
        // Absence is compared first, and the list is opened only in rows that expect one.
        QCOMPARE(readIds.has_value(), present);
        if (present)
            QCOMPARE(*readIds, ids);
        // The envelope sits beside the list.
        const BaseResponse envelope = documents ? DocumentTypesResponse::fromJson(reply).base
                                                : PaymentMethodsResponse::fromJson(reply).base;
        QVERIFY(envelope.isSuccess());
        // The total is text from the envelope and is not worked out from the list: it stays "2"
        // even in rows where the list is empty or missing.
        QCOMPARE(envelope.recordsTotal.value_or(QString()), QStringLiteral("2"));
    }

    void findCustomerReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("found");

        // All rows carry a success status, so finding nobody is not an error. A caller has to look
        // at the customer itself and cannot conclude from the status that there is one.
        QTest::newRow("no customer key")
            << QByteArray(R"({"status":"SUCCESS","msg":"Sin resultados"})") << false;
        QTest::newRow("customer null")
            << QByteArray(R"({"status":"SUCCESS","customer":null})") << false;
        // The customer stands between msg and status, so the envelope must be found by key
        // wherever it sits around the large object.
        QTest::newRow("customer") << QByteArray(R"({"msg":"ok","customer":)") + kCustomerRead +
                                         R"(,"status":"SUCCESS"})"
                                  << true;
    }

    void findCustomerReply() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, found);

        const FindCustomerResponse response = FindCustomerResponse::fromJson(parsed(reply));
        QVERIFY(response.base.isSuccess());
        QCOMPARE(response.customer.has_value(), found);
        // Customer equality covers every member, so this one comparison shows that a customer
        // inside a reply is read just as it is on its own.
        if (found)
            QCOMPARE(*response.customer, Customer::fromJson(parsed(kCustomerRead)));
    }
};

// Supplies a main with a QCoreApplication and no GUI. The moc output follows because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(SaleRecordsTest)
#include "sale_records_test.moc"
