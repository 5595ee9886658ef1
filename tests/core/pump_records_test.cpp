/*
 * Checks how the pump, product, authorization and reply records are read from JSON and written
 * back, and the rules computed from them: status picture, colours, availability, formatted
 * figures, equality. Sample records held as JSON text feed the tables; small helpers turn them
 * into rows, and each test method runs once per row of its matching data method where it has one.
 * The reading tests go from text through a record's fromJson and back through toJson, then compare
 * text, so key names, key order and nulls all count. The rule tests fill in fields directly and
 * call one method. No state is shared between tests beyond constant samples.
 */
#include "model/authorization.h"
#include "model/authorization_customer.h"
#include "model/product.h"
#include "model/pump.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"
#include "resources/json_io.h"

#include <QFile>
#include <QSet>
#include <QtTest>

namespace {

// A pump as the server sends it (camelCase keys), values distinct so a field read from or
// written to the wrong key shows.
constexpr char kPumpRead[] =
    R"({"id":31,"fp":"4","idUser":"17","idPerson":"230","idGasAuthorization":"5512",)"
    R"("personName":"José Núñez","createdAt":"2024-03-01 07:15:00","idProduct":"2",)"
    R"("productName":"Diésel","omni":"O-1","amount":"12500","volume":"18.25","nozzle":"N2",)"
    R"("authPos":"P3","transId":"T-778","endTime":"07:20:11","idGasAuthType":"2","tstat":"A",)"
    R"("pstat":"p","ft":"F1","ppu":"685.00","status":"1","idOperationCenter":41,"idCompany":12})";

// The same pump as the terminal writes it: the attendant and product keys in snake_case.
constexpr char kPumpWritten[] =
    R"({"id":31,"fp":"4","id_user":"17","id_person":"230","id_gas_authorization":"5512",)"
    R"("person_name":"José Núñez","created_at":"2024-03-01 07:15:00","id_product":"2",)"
    R"("product_name":"Diésel","omni":"O-1","amount":"12500","volume":"18.25","nozzle":"N2",)"
    R"("authPos":"P3","transId":"T-778","endTime":"07:20:11","idGasAuthType":"2","tstat":"A",)"
    R"("pstat":"p","ft":"F1","ppu":"685.00","status":"1","idOperationCenter":41,"idCompany":12})";

// The written pump read back: the reader knows only the camelCase keys, so the seven renamed
// fields are lost.
constexpr char kPumpWrittenReadBack[] =
    R"({"id":31,"fp":"4","id_user":null,"id_person":null,"id_gas_authorization":null,)"
    R"("person_name":null,"created_at":null,"id_product":null,"product_name":null,"omni":"O-1",)"
    R"("amount":"12500","volume":"18.25","nozzle":"N2","authPos":"P3","transId":"T-778",)"
    R"("endTime":"07:20:11","idGasAuthType":"2","tstat":"A","pstat":"p","ft":"F1",)"
    R"("ppu":"685.00","status":"1","idOperationCenter":41,"idCompany":12})";

// What the writer gives for a pump with no field set: all 24 keys stay, each as null, with the
// seven attendant and product keys in snake_case. It also serves as input, where every value is
// null, so reading it must end in the same text.
constexpr char kPumpEmpty[] =
    R"({"id":null,"fp":null,"id_user":null,"id_person":null,"id_gas_authorization":null,)"
    R"("person_name":null,"created_at":null,"id_product":null,"product_name":null,"omni":null,)"
    R"("amount":null,"volume":null,"nozzle":null,"authPos":null,"transId":null,"endTime":null,)"
    R"("idGasAuthType":null,"tstat":null,"pstat":null,"ft":null,"ppu":null,"status":null,)"
    R"("idOperationCenter":null,"idCompany":null})";

// Serves as both input and expected output, because product keys have the same spelling in both
// directions. The order here is the order the writer must use. All 48 values are strings, flags
// and prices included, and the flags use deliberately mixed spellings ("1", "N", "S", "Y", "no",
// "T", "yes") that must pass through unchanged.
constexpr char kProduct[] =
    R"({"id_business_group":"3","id_operation_center":"41","id_warehouse":"7",)"
    R"("id_product":"2","id_existence":"880","product_code":"DSL-01",)"
    R"("physical_code":"7441000000012","product_name":"Diésel",)"
    R"("alternate_product_name":"Gasóleo","is_quantity_decimal":"1","is_open_price":"N",)"
    R"("inventory_type":"INV-C","purchase_date":"2024-02-01","id_economic_activity":"473001",)"
    R"("id_brand":"15","brand_name":"Marca Sur","id_model":"16","model_name":"Modelo 2",)"
    R"("id_unit_measurement":"20","code_symbol":"₡","id_currency":"CRC",)"
    R"("name_currency":"Colón","description":"Combustible diésel",)"
    R"("unit_measurement_code":"L","cd_type_product":"CMB","ds_type_product":"Combustible",)"
    R"("product_third_code":"EXT-99","is_sales_pos":"S","id_type_product":"5",)"
    R"("is_affecting_inventory":"Y","id_price_list":"PL-3","id_list_price_detail":"9001",)"
    R"("start_date":"2024-03-01","unit_price":"685.00","unit_cost":"600.10",)"
    R"("amount_reserved":"12.5","quantity_current_period":"15000",)"
    R"("is_composite_product":"no","it_is_taxes":"T","id_tax":"21","cd_tax":"IVA",)"
    R"("ds_tax":"Impuesto al valor agregado","id_tax_detail":"22","cd_tax_detail":"IVA13",)"
    R"("porcent_tax":"13.00","tax_detail":"Tarifa general","background_color":"#FFF50F09",)"
    R"("has_taxes":"yes"})";

// Nested under "authorization_customer" by authorizationWithCustomer, and also read on its own as
// a record. The key order is the written order.
constexpr char kAuthorizationCustomer[] =
    R"({"id_type_identification":"1","name":"María","last_name":"Rojas Vega",)"
    R"("cd_identification":"1-0987-0654","plate":"BCR-123","days_payment_term":"30"})";

// Expected output whenever the customer is null or missing: the customer key is then left out
// altogether, while the four keys here are written even when they are null.
constexpr char kAuthorizationNoCustomer[] =
    R"({"authorization":"A-9001","authorization_hash":"20240301-071500-3f2a9c1b",)"
    R"("type_transaction":"CC","id_client_limit":"77"})";

// Goes through the application's own parser, so the samples are read the same way as the records
// under test.
Json parsed(const QByteArray& text) {
    return JsonIo::parse(text);
}
// Table rows carry JSON as bytes, a type Qt Test stores and prints without extra registration. The
// test method parses the bytes again, so each row starts from plain text.
QByteArray textOf(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}
// Expected and actual values both pass through this writer or are literals in its compact form, so
// comparing the strings also compares key order and number spelling.
QString dumped(const Json& json) {
    return JsonIo::dump(json);
}

// Rebuilds an object with its keys in the opposite order, which works because Json keeps insertion
// order. A reader that relied on position, or a writer that copied the incoming order, would fail
// on such input. Only the top level is turned round; nested objects keep their order.
Json reversed(const Json& object) {
    Json out = Json::object();
    for (auto it = object.rbegin(); it != object.rend(); ++it)
        out[it.key()] = it.value();
    return out;
}

// The customer is added last because the writer puts it after the four plain fields; the result is
// used as expected text too, so this position matters.
Json authorizationWithCustomer() {
    Json json = parsed(kAuthorizationNoCustomer);
    json["authorization_customer"] = parsed(kAuthorizationCustomer);
    return json;
}

// Lists keys in stored order, not sorted, so a comparison with a fixed list checks both which keys
// are present and their sequence.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// Table cells use "-" for an absent value.
std::optional<QString> cell(const QString& text) {
    // Only the exact text "-" means absent. An empty string stays a present, empty value, and many
    // rows depend on that difference: an absent status blocks a pump, an empty one does not.
    if (text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

// Builds a pump from table cells without going through JSON. The last two parameters default to
// "-", so tests that do not care about the authorization kind or the product leave them absent.
// The fixed fp is only there to make the pump look complete.
Pump pumpWith(const QString& status, const QString& tstat, const QString& pstat,
              const QString& authType = QStringLiteral("-"),
              const QString& idProduct = QStringLiteral("-")) {
    Pump pump;
    pump.fp = QStringLiteral("1");
    pump.status = cell(status);
    pump.tstat = cell(tstat);
    pump.pstat = cell(pstat);
    pump.idGasAuthType = cell(authType);
    pump.idProduct = cell(idProduct);
    return pump;
}

// Reads a record and writes it straight back. An exception from fromJson passes through to the
// caller, which lets the same function serve the round-trip test and the wrong-type test.
template <class T>
QString rewriteAs(const Json& json) {
    return JsonIo::dump(T::fromJson(json).toJson());
}

// Lets one test method handle several record types by name. "full" builds a sample with a value of
// the right JSON type under each key it holds; "rewrite" reads a record and returns its written
// text. Plain function pointers suffice because the lambdas in the table capture nothing.
struct RecordKind {
    const char* name;
    Json (*full)();
    QString (*rewrite)(const Json&);
};

// The JSON type of each sample value decides which wrong values wrongTypeFails_data tries for that
// key, so a new field is covered only once its sample appears here. Empty objects are enough for
// nested parts, since only their type matters. The PumpContinueResponse entry reads and returns an
// empty string, so it suits the failure test but not roundTrip.
const RecordKind kKinds[] = {
    {"Pump", [] { return parsed(kPumpRead); }, rewriteAs<Pump>},
    {"Product", [] { return parsed(kProduct); }, rewriteAs<Product>},
    {"Authorization", authorizationWithCustomer, rewriteAs<Authorization>},
    {"AuthorizationCustomer", [] { return parsed(kAuthorizationCustomer); },
     rewriteAs<AuthorizationCustomer>},
    {"LoginTagResponse",
     [] {
         return parsed(R"({"status":"SUCCESS","msg":"ok","errors":["e"],"APP-token":"tok",)"
                       R"("user":{},"company":{},"operationCenter":[{}],)"
                       R"("activityEconomic":[{}],"working":{},"salePoint":{},"schedule":{}})");
     },
     rewriteAs<LoginTagResponse>},
    {"PumpContinueResponse",
     [] {
         Json json = authorizationWithCustomer();
         json["status"] = "SUCCESS";
         json["product"] = Json::object();
         json["pump_data"] = Json::object();
         json["requiredInvoice"] = "1";
         return json;
     },
     [](const Json& json) {
         PumpContinueResponse::fromJson(json);
         return QString();
     }},
};

// Returns a reference into the constant table, valid for the whole run. A name that is not in the
// table is a mistake in a test row, so the program stops with qFatal, which does not return; that
// is why nothing follows the call.
const RecordKind& kindNamed(const QString& name) {
    for (const RecordKind& kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    qFatal("unknown record %s", qPrintable(name));
}

// Colours are 0xAARRGGBB with full opacity. The first four belong to products 1 to 4, grey, orange
// and the blocked red to pump states, and amber to products outside 1 to 4. kRed and kBlockedRed
// differ on purpose in the rows: a blocked pump selling product 2 must show the first, not the
// second.
constexpr quint32 kBlue = 0xFF066AF6;
constexpr quint32 kRed = 0xFFF50F09;
constexpr quint32 kGreen = 0xFF10BB0C;
constexpr quint32 kNavy = 0xFF1D2886;
constexpr quint32 kGrey = 0xFFA5A5A6;
constexpr quint32 kOrange = 0xFFF1970D;
constexpr quint32 kBlockedRed = 0xFFDB1F26;
constexpr quint32 kAmber = 0xFFEEAD20;

} // namespace

// Qt Test finds the private slots by name: before running "x" it calls "x_data" if there is one,
// then runs "x" once per row. Renaming one of a pair without the other leaves the test without its
// rows, and QFETCH then has nothing to fetch.
class PumpRecordsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- reading and writing ----

    void roundTrip_data() {
        // Column names and types must match the QFETCH calls in roundTrip. The record name picks
        // the entry in kKinds.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        // Reversed keys plus an unknown key holding an array show that the reader looks fields up
        // by name and ignores what it does not know, whatever its type. Neither change may leave a
        // trace in the written text.
        Json pumpShuffled = reversed(parsed(kPumpRead));
        pumpShuffled["unknownKey"] = Json::array({1, 2});
        QTest::newRow("pump, camelCase in, mixed keys out")
            << "Pump" << textOf(pumpShuffled) << QString::fromUtf8(kPumpWritten);
        QTest::newRow("pump, empty placeholder") << "Pump" << QByteArray("{}") << kPumpEmpty;
        // Explicit nulls must end the same way as the missing keys in the row before: both leave
        // the field absent, and the writer turns absent into null.
        QTest::newRow("pump, all null")
            << "Pump" << textOf(reversed(parsed(kPumpEmpty))) << kPumpEmpty;
        QTest::newRow("pump, own output read back")
            << "Pump" << QByteArray(kPumpWritten) << kPumpWrittenReadBack;

        // The quantity is a number under a key the reader must ignore. The expected text has no
        // such key, so a product that took it from the server or wrote it out would fail here.
        Json productShuffled = reversed(parsed(kProduct));
        productShuffled["cartQuantity"] = 3;
        QTest::newRow("product, full")
            << "Product" << textOf(productShuffled) << QString::fromUtf8(kProduct);
        // Only a few keys sent: all 48 come back, the missing ones as null, in the fixed order.
        Json partialExpected = parsed(kProduct);
        // Overwriting values in place keeps every key at its position, so the copy stays valid as
        // expected text. Three values survive; the other 45 become null. The input row also sends
        // product_name as null, which must look the same as the 44 keys it does not send.
        for (auto it = partialExpected.begin(); it != partialExpected.end(); ++it) {
            if (it.key() != "id_product" && it.key() != "unit_price" && it.key() != "porcent_tax")
                *it = nullptr;
        }
        QTest::newRow("product, partial")
            << "Product"
            << QByteArray(R"({"porcent_tax":"13.00","unit_price":"685.00","id_product":"2",)"
                          R"("product_name":null})")
            << dumped(partialExpected);

        QTest::newRow("authorization with customer")
            << "Authorization" << textOf(reversed(authorizationWithCustomer()))
            << dumped(authorizationWithCustomer());
        // Null and missing are both tried for the customer because either must drop the key on
        // writing. Keeping "authorization_customer":null in the output would fail this row.
        Json customerNull = parsed(kAuthorizationNoCustomer);
        customerNull["authorization_customer"] = nullptr;
        QTest::newRow("authorization, customer null")
            << "Authorization" << textOf(customerNull) << kAuthorizationNoCustomer;
        QTest::newRow("authorization, customer missing")
            << "Authorization" << QByteArray(kAuthorizationNoCustomer) << kAuthorizationNoCustomer;
        QTest::newRow("authorization, empty")
            << "Authorization" << QByteArray("{}")
            << R"({"authorization":null,"authorization_hash":null,"type_transaction":null,)"
               R"("id_client_limit":null})";
        QTest::newRow("authorization customer, empty")
            << "AuthorizationCustomer" << QByteArray("{}")
            << R"({"id_type_identification":null,"name":null,"last_name":null,)"
               R"("cd_identification":null,"plate":null,"days_payment_term":null})";
    }

    void roundTrip() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);

        // Compares whole texts, so an extra key, a changed order or a number written as a string
        // all show up as a difference.
        QCOMPARE(kindNamed(record).rewrite(parsed(input)), expected);
    }

    // A value of another JSON type anywhere fails the whole read, as does a record that is not
    // an object. The three pump ids must be JSON integers that fit 64 bits.
    void wrongTypeFails_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");

        // Each list holds values that are valid JSON but wrong for the field kind. A bare null is
        // not among them, since a null field is read as absent.
        const char* const notText[] = {"12", "false", R"({"a":"1"})", R"(["1"])"};
        // Strings are refused even when they hold digits, and 31.0 is refused because JSON numbers
        // with a fraction part are parsed as floating point. 18446744073709551615 is 2^64-1: it
        // fits an unsigned 64-bit integer but not the signed range, whose upper limit
        // 9223372036854775807 is accepted in pumpIds.
        const char* const notInteger[] = {
            R"("31")", "31.5", "31.0", "true", "1e30", "18446744073709551615", "[31]", "{}"};
        const char* const notObject[] = {R"("x")", "5", "[]", R"([{}])", "true"};
        // The elements are checked as well as the list: each must be an object, so [5], ["x"] and
        // even [null] fail, although null in place of the whole list is accepted.
        const char* const notList[] = {R"("x")", "5", "{}", R"([5])", R"(["x"])", "[null]"};
        for (const RecordKind& kind : kKinds) {
            const Json full = kind.full();
            // Makes rows from the sample itself. For Pump, 21 text keys with 4 wrong values each
            // and 3 integer keys with 8 each give 84 + 24 = 108 rows, and the top-level loop below
            // adds 5 more.
            for (auto it = full.begin(); it != full.end(); ++it) {
                const Json& value = it.value();
                std::vector<const char*> bad;
                // The sample value's own type selects the list of wrong values. "errors" needs a
                // branch by key because it is an array like the others but holds strings, so its
                // wrong element is a number rather than a non-object. It has to come before the
                // final branch, which takes all remaining arrays.
                if (value.is_string())
                    bad.assign(std::begin(notText), std::end(notText));
                else if (value.is_number_integer())
                    bad.assign(std::begin(notInteger), std::end(notInteger));
                else if (value.is_object())
                    bad.assign(std::begin(notObject), std::end(notObject));
                else if (it.key() == "errors")
                    bad = {R"("e")", "[1]", "{}"};
                else
                    bad.assign(std::begin(notList), std::end(notList));
                // Starts from a fresh copy of the valid sample each time and spoils one key, so a
                // failure can only come from that key. The row name spells it out, for example
                // Pump.id=31.5. addRow formats and copies the name, which is needed since these
                // names are built at run time.
                for (const char* b : bad) {
                    Json input = full;
                    input[it.key()] = parsed(b);
                    QTest::addRow("%s.%s=%s", kind.name, it.key().c_str(), b)
                        << kind.name << textOf(input);
                }
            }
            // The record itself must be an object. Null is refused here, unlike for a field inside
            // a record, and a list holding one object is not unwrapped.
            for (const char* text : {"null", "[]", R"([{}])", R"("x")", "12"})
                QTest::addRow("%s from %s", kind.name, text) << kind.name << QByteArray(text);
        }

        // A wrong type one level down fails the reply too.
        const std::pair<const char*, const char*> nested[] = {
            {"PumpContinueResponse", R"({"pump_data":{"id":"7"}})"},
            {"PumpContinueResponse", R"({"pump_data":{"fp":4}})"},
            {"PumpContinueResponse", R"({"product":{"id_product":2}})"},
            {"PumpContinueResponse", R"({"authorization_customer":{"plate":123}})"},
            {"LoginTagResponse", R"({"company":{"allow_cash":1}})"},
            {"LoginTagResponse", R"({"operationCenter":[{"id_operation_center":41}]})"},
            {"LoginTagResponse", R"({"working":{"id_working_day":901}})"},
            {"LoginTagResponse", R"({"recordsTotal":3})"},
        };
        for (const auto& [kind, text] : nested)
            QTest::addRow("%s %s", kind, text) << kind << QByteArray(text);
    }

    void wrongTypeFails() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);

        // The input is parsed before the checked expression, so malformed JSON text in a row
        // cannot pass as the expected exception. Only JsonTypeError, thrown while the record is
        // read or rewritten, satisfies the test.
        const RecordKind& kind = kindNamed(record);
        const Json json = parsed(input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, kind.rewrite(json));
    }

    void pumpIds_data() {
        QTest::addColumn<QByteArray>("value"); // empty: key left out
        QTest::addColumn<QString>("written");

        // Zero and negative ids are ordinary values and must not be confused with an absent id,
        // which is written as null. The two extreme rows are the limits of a signed 64-bit integer
        // and would lose digits if the id passed through a double.
        QTest::newRow("zero") << QByteArray("0") << "0";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        QTest::newRow("largest") << QByteArray("9223372036854775807") << "9223372036854775807";
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << "-9223372036854775808";
        QTest::newRow("null") << QByteArray("null") << "null";
        QTest::newRow("missing") << QByteArray() << "null";
    }

    void pumpIds() {
        QFETCH(QByteArray, value);
        QFETCH(QString, written);

        // Each of the three integer keys is tried alone in a fresh object, so a value read into
        // the wrong one of them shows as null here. The key serves as the failure message because
        // the rows are named after values only.
        for (const char* key : {"id", "idOperationCenter", "idCompany"}) {
            Json input = Json::object();
            if (!value.isEmpty())
                input[key] = parsed(value);
            const Json json = Pump::fromJson(input).toJson();
            QVERIFY2(dumped(json.at(key)) == written, key);
        }
    }

    // ---- pump operations ----

    // The status picture: first matching rule wins. Rows are grouped by the rule that decides
    // and include rows where a later rule would also match, to pin the precedence.
    void pumpImage_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tstat");
        QTest::addColumn<QString>("pstat");
        QTest::addColumn<QString>("authType");
        QTest::addColumn<QString>("file");

        // Arguments follow the order of the columns: status, tstat, pstat, authorization kind,
        // picture. A "-" stays text in the table and becomes an absent value in pumpWith.
        auto row = [](const char* name, const char* status, const char* t, const char* p,
                      const char* authType, const char* file) {
            QTest::newRow(name) << status << t << p << authType << file;
        };
        // An absent status or exactly "0" means blocked, before any letter is looked at; I/i would
        // otherwise be idle and A/p pumping.
        row("1 status absent, idle letters", "-", "I", "i", "-", "pump_blocked.png");
        row("1 status absent, no letters", "-", "-", "-", "-", "pump_blocked.png");
        row("1 status 0, pumping", "0", "A", "p", "-", "pump_blocked.png");
        row("1 status 0, offline letters", "0", "X", "x", "-", "pump_blocked.png");
        row("2 tstat absent", "1", "-", "i", "-", "pump_offline.png");
        row("2 pstat absent", "1", "I", "-", "-", "pump_offline.png");
        // An empty status is present and differs from "0", so it passes the first rule; the
        // missing letters then make the pump offline. "00" in the next row behaves the same way
        // because status is compared as text, not as a number.
        row("2 empty status is not blocked", "", "-", "-", "-", "pump_offline.png");
        row("2 status 00 is not blocked", "00", "I", "-", "-", "pump_offline.png");
        // From here on both letters are present and status is some enabled value; "2" works as
        // well as "1". The kind "3" in the next row must not matter, since it is consulted only in
        // rule 17.
        row("3 I/i", "1", "I", "i", "-", "pump_idle.png");
        row("3 any enabled status", "2", "I", "i", "3", "pump_idle.png");
        row("4 A/p", "1", "A", "p", "-", "pump_pumping.png");
        // With pstat "p" the pump is pumping whatever tstat says. If rule 11 were tested first,
        // X/p would come out offline, and if rule 13 came first, S/p would show the saving
        // picture.
        row("4 before X", "1", "X", "p", "-", "pump_pumping.png");
        row("4 before S", "1", "S", "p", "-", "pump_pumping.png");
        // A/s is the exception to rule 14, where pstat "s" means saving, so it has to be decided
        // earlier.
        row("5 A/s", "1", "A", "s", "-", "pump_pumping.png");
        row("6 A/a", "1", "A", "a", "3", "pump_ready.png");
        row("7 u with any tstat", "1", "Q", "u", "-", "pump_ready.png");
        // Pstat "u" is ready even with X or B. Moving it below rule 11 would turn X/u offline, and
        // below rule 16 would turn B/u into saving.
        row("7 before X", "1", "X", "u", "-", "pump_ready.png");
        row("7 before B", "1", "B", "u", "-", "pump_ready.png");
        row("8 C/i", "1", "C", "i", "-", "pump_saving.png");
        // D/i and R/i give the same picture as the fallback in rule 18, so these rows pin the
        // result rather than which of the rules produced it.
        row("9 D/i", "1", "D", "i", "-", "pump_idle.png");
        row("10 R/i", "1", "R", "i", "-", "pump_idle.png");
        row("11 X/i", "1", "X", "i", "-", "pump_offline.png");
        row("11 X/a", "1", "X", "a", "-", "pump_offline.png");
        // X/s matches rules 11 and 14; offline must win over saving. Only "p" and "u" in pstat
        // outrank an X in tstat.
        row("11 before s", "1", "X", "s", "-", "pump_offline.png");
        row("12 A/x", "1", "A", "x", "1", "pump_offline.png");
        // Lower-case x in pstat counts as offline just as upper-case X in tstat does, and it
        // outranks the S of rule 13.
        row("12 before S", "1", "S", "x", "-", "pump_offline.png");
        row("13 S/i", "1", "S", "i", "-", "pump_saving.png");
        row("13 S/a", "1", "S", "a", "-", "pump_saving.png");
        row("14 Z/s", "1", "Z", "s", "-", "pump_saving.png");
        row("14 I/s", "1", "I", "s", "-", "pump_saving.png");
        row("15 e/i", "1", "e", "i", "-", "pump_saving.png");
        row("15 e/a", "1", "e", "a", "-", "pump_saving.png");
        row("16 B/i", "1", "B", "i", "-", "pump_saving.png");
        row("16 B/a", "1", "B", "a", "-", "pump_saving.png");
        // For A/i and Z/i the authorization kind chooses the picture: "3" gives volume, "1" full
        // tank, and anything else, including absent, empty or unknown, gives amount. The kind is
        // compared as it stands, so " 3" with a leading space is not "3" and falls back to amount.
        row("17 A/i kind absent", "1", "A", "i", "-", "pump_ammount.png");
        row("17 A/i by amount", "1", "A", "i", "2", "pump_ammount.png");
        row("17 A/i by litres", "1", "A", "i", "3", "pump_volume.png");
        row("17 A/i full tank", "1", "A", "i", "1", "pump_full.png");
        row("17 A/i unknown kind", "1", "A", "i", "4", "pump_ammount.png");
        row("17 A/i empty kind", "1", "A", "i", "", "pump_ammount.png");
        row("17 A/i kind with space", "1", "A", "i", " 3", "pump_ammount.png");
        row("17 Z/i kind absent", "1", "Z", "i", "-", "pump_ammount.png");
        row("17 Z/i by litres", "1", "Z", "i", "3", "pump_volume.png");
        row("17 Z/i full tank", "1", "Z", "i", "1", "pump_full.png");
        // Rule 17 needs pstat "i", so Z/a skips it and the kind "1" has no effect. Pairs that
        // match nothing end in the idle picture.
        row("18 Z/a", "1", "Z", "a", "1", "pump_idle.png");
        row("18 C/a", "1", "C", "a", "-", "pump_idle.png");
        // Empty letters are present, so rule 2 does not apply; they match no later rule either and
        // reach the fallback instead of the offline picture.
        row("18 empty letters", "1", "", "", "-", "pump_idle.png");
        // Letters are case-sensitive: none of these is the rule its upper/lower twin matches.
        row("18 a/i is not A/i", "1", "a", "i", "3", "pump_idle.png");
        row("18 x/a is not X", "1", "x", "a", "-", "pump_idle.png");
        row("18 Q/X is not x", "1", "Q", "X", "-", "pump_idle.png");
        row("18 Q/P is not p", "1", "Q", "P", "-", "pump_idle.png");
        row("18 Q/U is not u", "1", "Q", "U", "-", "pump_idle.png");
        row("18 s/a is not S", "1", "s", "a", "-", "pump_idle.png");
        row("18 E/a is not e", "1", "E", "a", "-", "pump_idle.png");
        row("18 c/i is not C", "1", "c", "i", "-", "pump_idle.png");
        row("18 A/I is not A/i", "1", "A", "I", "1", "pump_idle.png");
    }

    void pumpImage() {
        QFETCH(QString, status);
        QFETCH(QString, tstat);
        QFETCH(QString, pstat);
        QFETCH(QString, authType);
        QFETCH(QString, file);

        // The ":/" prefix points into the Qt resource system, so the images must be built into the
        // test program for the existence check below to hold.
        const QString path = pumpWith(status, tstat, pstat, authType).getPumpImagePath();
        QCOMPARE(path, QStringLiteral(":/assets/images/") + file);
        // The picture the screens will load really exists under that name.
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    // The product id decides first; state colours only for pumps without a known product.
    void pumpColor_data() {
        QTest::addColumn<QString>("idProduct");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tstat");
        QTest::addColumn<QString>("pstat");
        QTest::addColumn<quint32>("color");

        auto row = [](const char* name, const char* idProduct, const char* status, const char* t,
                      const char* p, quint32 color) {
            QTest::newRow(name) << idProduct << status << t << p << color;
        };
        // Products 1 to 4 set the colour even when the pump is blocked, offline or has no letters;
        // each row pairs a product with a state that would give another colour.
        row("product 1, blocked", "1", "0", "I", "i", kBlue);
        row("product 2, offline letters", "2", "1", "X", "x", kRed);
        row("product 3, no letters", "3", "-", "-", "-", kGreen);
        row("product 4, pumping", "4", "1", "A", "p", kNavy);
        // A product id outside 1 to 4, or text that is not a whole number, is treated like no
        // product. "3.0" is not read as 3, so that pump gets the state colour orange instead of
        // green.
        row("product 7 falls through", "7", "1", "I", "i", kOrange);
        row("product 0 falls through", "0", "0", "I", "i", kBlockedRed);
        row("product -1 falls through", "-1", "1", "-", "-", kGrey);
        row("malformed product id", "dos", "1", "I", "i", kOrange);
        row("fractional product id", "3.0", "1", "I", "i", kOrange);
        row("empty product id", "", "-", "I", "i", kBlockedRed);
        // With both letters absent the pump is grey whatever its status, so the missing letters
        // are checked before blocking.
        row("no letters, enabled", "-", "1", "-", "-", kGrey);
        row("no letters, blocked", "-", "0", "-", "-", kGrey);
        // With both letters present, tstat "X" or pstat "x" gives grey, again ahead of the status.
        row("X, enabled", "-", "1", "X", "i", kGrey);
        row("x, blocked", "-", "0", "I", "x", kGrey);
        // One missing letter is not enough for grey: X with no pstat and status "1" is orange. The
        // picture rule differs here, as a single absent letter already makes pumpImage show the
        // offline file.
        row("X without pstat uses status", "-", "1", "X", "-", kOrange);
        row("x without tstat uses status", "-", "-", "-", "x", kBlockedRed);
        row("lower-case x in tstat is not offline", "-", "1", "x", "i", kOrange);
        row("enabled", "-", "1", "I", "i", kOrange);
        // As for the picture, only an absent status or "0" counts as blocked, so an empty one
        // gives the enabled colour.
        row("empty status counts as enabled", "-", "", "A", "p", kOrange);
        row("status 0", "-", "0", "I", "i", kBlockedRed);
        row("status absent", "-", "-", "I", "i", kBlockedRed);
    }

    void pumpColor() {
        QFETCH(QString, idProduct);
        QFETCH(QString, status);
        QFETCH(QString, tstat);
        QFETCH(QString, pstat);
        QFETCH(quint32, color);

        // The "-" for the authorization kind is only there to reach the product parameter after
        // it.
        const quint32 actual =
            pumpWith(status, tstat, pstat, QStringLiteral("-"), idProduct).getColor();
        // Hexadecimal text makes a failure readable: fff50f09 shows its channels, the decimal
        // number would not.
        QCOMPARE(QString::number(actual, 16), QString::number(color, 16));
    }

    void availability_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tstat");
        QTest::addColumn<QString>("pstat");
        QTest::addColumn<bool>("available");

        // Both letters must be present before a pump can be available; "u" alone or "D" alone is
        // not enough.
        QTest::newRow("no letters") << "1"
                                    << "-"
                                    << "-" << false;
        QTest::newRow("u without tstat") << "1"
                                         << "-"
                                         << "u" << false;
        QTest::newRow("D without pstat") << "1"
                                         << "D"
                                         << "-" << false;
        QTest::newRow("D/i") << "1"
                             << "D"
                             << "i" << true;
        QTest::newRow("I/i") << "1"
                             << "I"
                             << "i" << true;
        QTest::newRow("R/i") << "1"
                             << "R"
                             << "i" << false;
        QTest::newRow("A/i authorized") << "1"
                                        << "A"
                                        << "i" << false;
        // Pstat "u" makes the pump available with any tstat that is present, here even A and X.
        // The upper-case "U" further down does not count.
        QTest::newRow("A/u") << "1"
                             << "A"
                             << "u" << true;
        QTest::newRow("X/u") << "1"
                             << "X"
                             << "u" << true;
        QTest::newRow("D/a") << "1"
                             << "D"
                             << "a" << false;
        QTest::newRow("I/p") << "1"
                             << "I"
                             << "p" << false;
        QTest::newRow("d/i lower case") << "1"
                                        << "d"
                                        << "i" << false;
        QTest::newRow("I/I upper case") << "1"
                                        << "I"
                                        << "I" << false;
        QTest::newRow("U upper case") << "1"
                                      << "I"
                                      << "U" << false;
        // Enablement is not part of the decision.
        QTest::newRow("I/i on a blocked pump") << "0"
                                               << "I"
                                               << "i" << true;
    }

    void availability() {
        QFETCH(QString, status);
        QFETCH(QString, tstat);
        QFETCH(QString, pstat);
        QFETCH(bool, available);

        QCOMPARE(pumpWith(status, tstat, pstat).isAvailableToAuthorize(), available);
    }

    void amountAndVolume_data() {
        QTest::addColumn<QString>("personName");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("hasPersonName");
        QTest::addColumn<bool>("hasAmount");
        QTest::addColumn<bool>("hasVolume");
        QTest::addColumn<QString>("formattedAmount");
        QTest::addColumn<QString>("formattedVolume");

        // The three has* results are separate from the formatted texts: presence depends on the
        // attendant's name and on non-blank figures, formatting on whether the figure can be read
        // as a number.
        QTest::newRow("taken, dispensing") << "Ana"
                                           << "12500"
                                           << "3.5" << true << true << true << "₡12,500"
                                           << "3.50 L";
        // Amounts are rounded to whole units and volumes to two decimals, both with comma
        // grouping: 1234567.5 becomes 1,234,568 and 1234.567 becomes 1,234.57.
        QTest::newRow("grouping and rounding") << "Ana"
                                               << "1234567.5"
                                               << "1234.567" << true << true << true << "₡1,234,568"
                                               << "1,234.57 L";
        // Zero is a real figure: it counts as present and is shown, unlike the blank and absent
        // rows, which give an empty text.
        QTest::newRow("zero") << "Ana"
                              << "0"
                              << "0" << true << true << true << "₡0"
                              << "0.00 L";
        // Rounding has to happen before grouping: 999.5 becomes 1000 and only then gains its
        // comma.
        QTest::newRow("rounds up to a new group") << "Ana"
                                                  << "999.5"
                                                  << "0.005" << true << true << true << "₡1,000"
                                                  << "0.01 L";
        // Spaces around a number are dropped for formatting, whereas a value made only of spaces
        // counts as blank in the next row.
        QTest::newRow("surrounding spaces") << "Ana"
                                            << " 12500 "
                                            << " 3.5 " << true << true << true << "₡12,500"
                                            << "3.50 L";
        QTest::newRow("blank amount and volume") << "Ana"
                                                 << ""
                                                 << "  " << true << false << false << ""
                                                 << "";
        QTest::newRow("absent amount and volume") << "Ana"
                                                  << "-"
                                                  << "-" << true << false << false << ""
                                                  << "";
        // Formatting does not look at the attendant; has* do.
        QTest::newRow("blank name") << "  "
                                    << "12500"
                                    << "3.5" << false << false << false << "₡12,500"
                                    << "3.50 L";
        QTest::newRow("absent name") << "-"
                                     << "12500"
                                     << "3.5" << false << false << false << "₡12,500"
                                     << "3.50 L";
        // Malformed numbers are present, so has* hold, but nothing is shown for them.
        QTest::newRow("not numbers") << "Ana"
                                     << "12,500"
                                     << "tres" << true << true << true << ""
                                     << "";
    }

    void amountAndVolume() {
        QFETCH(QString, personName);
        QFETCH(QString, amount);
        QFETCH(QString, volume);

        // Only these three fields are set, so the results cannot depend on status, letters or
        // product. QTEST compares each result with the column of the given name, which must have
        // the same type.
        Pump pump;
        pump.personName = cell(personName);
        pump.amount = cell(amount);
        pump.volume = cell(volume);
        QTEST(pump.hasPersonName(), "hasPersonName");
        QTEST(pump.hasAmount(), "hasAmount");
        QTEST(pump.hasVolume(), "hasVolume");
        QTEST(pump.getFormattedAmount(), "formattedAmount");
        QTEST(pump.getFormattedVolume(), "formattedVolume");
    }

    void hasProduct_data() {
        QTest::addColumn<QString>("idProduct");
        QTest::addColumn<QString>("productName");
        QTest::addColumn<bool>("hasProduct");

        // Both the id and the name are needed, and text made only of white space, a tab included,
        // counts as missing.
        QTest::newRow("both") << "2"
                              << "Diésel" << true;
        QTest::newRow("id absent") << "-"
                                   << "Diésel" << false;
        QTest::newRow("id blank") << " "
                                  << "Diésel" << false;
        QTest::newRow("name absent") << "2"
                                     << "-" << false;
        QTest::newRow("name blank") << "2"
                                    << "\t" << false;
    }

    void hasProduct() {
        QFETCH(QString, idProduct);
        QFETCH(QString, productName);

        Pump pump;
        pump.idProduct = cell(idProduct);
        pump.productName = cell(productName);
        QTEST(pump.hasProduct(), "hasProduct");
    }

    void pumpEquality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        // Replaces every value except fp with one of the same JSON type, "9" for text and 99 for
        // the integer ids, because a wrong type would make fromJson throw before anything is
        // compared.
        Json other = parsed(kPumpRead);
        for (auto it = other.begin(); it != other.end(); ++it) {
            if (it.key() != "fp")
                *it = it.value().is_string() ? Json("9") : Json(99);
        }
        Json otherFp = parsed(kPumpRead);
        otherFp["fp"] = "04";
        QTest::newRow("same fp, everything else differs")
            << QByteArray(kPumpRead) << textOf(other) << true;
        // "4" and "04" are different pumps here, since fp is compared as text and not as a number.
        QTest::newRow("fp compared as text") << QByteArray(kPumpRead) << textOf(otherFp) << false;
        // Two pumps without fp compare equal even though their amounts differ. Code that searches
        // a list of pumps by equality should keep this in mind for records that lack an fp.
        QTest::newRow("both fp absent")
            << QByteArray(R"({"amount":"1"})") << QByteArray(R"({"fp":null,"amount":"2"})") << true;
        QTest::newRow("one fp absent") << QByteArray(R"({"fp":"4"})") << QByteArray("{}") << false;
    }

    void pumpEquality() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);

        const Pump first = Pump::fromJson(parsed(a));
        const Pump second = Pump::fromJson(parsed(b));
        // Both directions and the negated operator are checked, so that the result does not depend
        // on which pump stands on the left.
        QCOMPARE(first == second, equal);
        QCOMPARE(second == first, equal);
        QCOMPARE(first != second, !equal);
    }

    // ---- product ----

    void productColors_data() {
        QTest::addColumn<QString>("idProduct");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<quint32>("selected");

        // Each of the ids 1 to 4 has its own normal and selected colour. All other values share
        // the amber pair: "12" is not matched by its first digit, and "1.5" is not cut down to 1.
        QTest::newRow("1") << "1" << kBlue << 0xFF0B47A6u;
        QTest::newRow("2") << "2" << kRed << 0xFF96100Cu;
        QTest::newRow("3") << "3" << kGreen << 0xFF0D750Bu;
        QTest::newRow("4") << "4" << kNavy << 0xFF141B5Bu;
        QTest::newRow("12") << "12" << kAmber << 0xFF9F7318u;
        QTest::newRow("0") << "0" << kAmber << 0xFF9F7318u;
        QTest::newRow("absent") << "-" << kAmber << 0xFF9F7318u;
        QTest::newRow("empty") << "" << kAmber << 0xFF9F7318u;
        QTest::newRow("malformed") << "uno" << kAmber << 0xFF9F7318u;
        QTest::newRow("fraction") << "1.5" << kAmber << 0xFF9F7318u;
    }

    void productColors() {
        QFETCH(QString, idProduct);
        QFETCH(quint32, color);
        QFETCH(quint32, selected);

        Product product;
        product.idProduct = cell(idProduct);
        QCOMPARE(QString::number(product.getColor(), 16), QString::number(color, 16));
        QCOMPARE(QString::number(product.getSelectedColor(), 16), QString::number(selected, 16));
    }

    // A pump and the button of the fuel it sells share one colour.
    void pumpAndProductColorsMatch() {
        // The pump is blocked and has no letters, which without a product would give grey, so a
        // match can only come from the product id. Other ids are left out because the two types
        // differ there: the product is amber, the pump goes by its state.
        for (const char* id : {"1", "2", "3", "4"}) {
            Product product;
            product.idProduct = QString::fromLatin1(id);
            const Pump pump = pumpWith("0", "-", "-", "-", QString::fromLatin1(id));
            QVERIFY2(pump.getColor() == product.getColor(), id);
        }
    }

    void decimalQuantity_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("decimal");

        // Only the exact text "1" switches decimals on; "true" and " 1" do not, so the value is
        // neither trimmed nor interpreted.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("absent") << "-" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("spaced") << " 1" << false;
    }

    void decimalQuantity() {
        QFETCH(QString, value);

        Product product;
        product.isQuantityDecimal = cell(value);
        QTEST(product.hasDecimalQuantity(), "decimal");
    }

    void productEqualityAndHash() {
        // Identity rests on id_product alone: sameId has another price, name and cart quantity and
        // must still be equal.
        const Product product = Product::fromJson(parsed(kProduct));
        Json repriced = parsed(kProduct);
        repriced["unit_price"] = "700.00";
        repriced["product_name"] = "Diésel premium";
        Product sameId = Product::fromJson(repriced);
        sameId.cartQuantity = 4.0;
        Json otherJson = parsed(kProduct);
        otherJson["id_product"] = "3";
        const Product other = Product::fromJson(otherJson);
        const Product noId = Product::fromJson(parsed(R"({"unit_price":"1"})"));
        const Product noIdEither = Product::fromJson(parsed(R"({"id_product":null})"));
        // An idProduct that is present but empty differs from an absent one, while a missing key
        // and an explicit null both give absent and compare equal.
        Product emptyId;
        emptyId.idProduct = QString();

        QVERIFY(product == sameId);
        // Equal products must hash alike, with any given seed, or QSet would look in the wrong
        // place and keep both. The unequal hashes checked below are not something a set requires
        // in general; they show that the id really enters the hash.
        QCOMPARE(qHash(product), qHash(sameId));
        QCOMPARE(qHash(product, 11), qHash(sameId, 11));
        QVERIFY(product != other);
        QVERIFY(qHash(product) != qHash(other));
        QVERIFY(noId == noIdEither);
        QCOMPARE(qHash(noId), qHash(noIdEither));
        QVERIFY(noId != emptyId);

        // Three products go in and two remain, because product and sameId are one element to the
        // set. The list search uses the same equality, so it finds sameId at index 1 when asked
        // for product.
        const QSet<Product> set = {product, other, sameId};
        QCOMPARE(set.size(), 2);
        QVERIFY(set.contains(sameId));
        const QList<Product> list = {other, sameId};
        QCOMPARE(list.indexOf(product), 1);
    }

    // The cart quantity lives only on the terminal.
    void cartQuantityIsNotSerialised() {
        // The quantity is set before writing, so its absence from the output comes from the writer
        // skipping it and not from an empty field. The other direction is checked at the end: a
        // quantity sent by the server leaves the field unset.
        Product product = Product::fromJson(parsed(kProduct));
        product.cartQuantity = 2.5;
        const Json json = product.toJson();
        QVERIFY(!json.contains("cartQuantity"));
        QCOMPARE(dumped(json), QString::fromUtf8(kProduct));
        QCOMPARE(json.size(), size_t(48));

        Json sent = parsed(kProduct);
        sent["cartQuantity"] = 3;
        QVERIFY(!Product::fromJson(sent).cartQuantity);
    }

    // ---- take-over replies ----

    void pumpContinueFullReply() {
        // The authorization fields sit at the top level next to status and product, so the reply
        // is built by adding the rest to the authorization object. Turning the keys round before
        // reading shows that their order does not matter.
        Json reply = authorizationWithCustomer();
        reply["status"] = "SUCCESS";
        reply["msg"] = "Bomba tomada";
        reply["product"] = parsed(kProduct);
        reply["pump_data"] = parsed(kPumpRead);
        reply["requiredInvoice"] = "1";
        const PumpContinueResponse response = PumpContinueResponse::fromJson(reversed(reply));

        QVERIFY(response.base.isSuccess());
        QCOMPARE(response.base.msg.value_or(QString()), QStringLiteral("Bomba tomada"));
        // The authorization comes from the top level of the reply, not from a nested object.
        QCOMPARE(dumped(response.authorization.toJson()), dumped(authorizationWithCustomer()));
        QVERIFY(response.product);
        QCOMPARE(dumped(response.product->toJson()), QString::fromUtf8(kProduct));
        QVERIFY(response.pumpData);
        // The pump was sent with camelCase keys and is compared with the snake_case text, because
        // toJson writes the attendant and product keys differently from how they are read.
        QCOMPARE(dumped(response.pumpData->toJson()), QString::fromUtf8(kPumpWritten));
        QCOMPARE(response.requiredInvoice, std::optional<QString>(QStringLiteral("1")));
        QVERIFY(!response.isChangeRequiredInvoice());
    }

    void pumpContinueOptionalParts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hasProduct");
        QTest::addColumn<bool>("hasPump");
        QTest::addColumn<bool>("hasCustomer");

        // Missing and null parts are both absent, while an empty object counts as present with all
        // its fields unset. Callers that test for a product or pump therefore learn only that the
        // object was sent, not that it holds anything.
        QTest::newRow("empty object") << QByteArray("{}") << false << false << false;
        QTest::newRow("all null")
            << QByteArray(R"({"product":null,"pump_data":null,"authorization_customer":null,)"
                          R"("requiredInvoice":null})")
            << false << false << false;
        QTest::newRow("empty nested objects")
            << QByteArray(R"({"product":{},"pump_data":{},"authorization_customer":{}})") << true
            << true << true;
        QTest::newRow("a nested authorization is not read")
            << QByteArray(R"({"authorization":null,"pump_data":{"fp":"3"},)"
                          R"("authorizationData":{"authorization_customer":{}}})")
            << false << true << false;
    }

    void pumpContinueOptionalParts() {
        QFETCH(QByteArray, reply);

        const PumpContinueResponse response = PumpContinueResponse::fromJson(parsed(reply));
        QTEST(response.product.has_value(), "hasProduct");
        QTEST(response.pumpData.has_value(), "hasPump");
        QTEST(response.authorization.authorizationCustomer.has_value(), "hasCustomer");
        // The authorization is a plain member rather than an optional one, so it can be inspected
        // even for an empty reply; in these rows its code is absent.
        QVERIFY(!response.authorization.authorization);
        QVERIFY(!response.isChangeRequiredInvoice());
    }

    void changeRequiredInvoice_data() {
        QTest::addColumn<QByteArray>("value"); // empty: key left out
        QTest::addColumn<bool>("change");

        // Only the exact text "0" asks for the change. "00", " 0", empty, null and missing all
        // mean no, so the value is not read as a number.
        QTest::newRow("0") << QByteArray(R"("0")") << true;
        QTest::newRow("1") << QByteArray(R"("1")") << false;
        QTest::newRow("00") << QByteArray(R"("00")") << false;
        QTest::newRow("spaced") << QByteArray(R"(" 0")") << false;
        QTest::newRow("empty") << QByteArray(R"("")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("missing") << QByteArray() << false;
    }

    void changeRequiredInvoice() {
        QFETCH(QByteArray, value);

        // A not-success status does not change the answer: the take-over asks about it first.
        Json reply = parsed(R"({"status":"NOCONTINUE","msg":"Requiere factura"})");
        // An empty cell leaves the key out, which is a different case from the row that sends
        // null.
        if (!value.isEmpty())
            reply["requiredInvoice"] = parsed(value);
        QTEST(PumpContinueResponse::fromJson(reply).isChangeRequiredInvoice(), "change");
    }

    void emptyRepliesAreValid() {
        // Default-constructed replies must be usable without reading any JSON. The login writer
        // still puts out status, msg and the token as null, but leaves out every nested part.
        const LoginTagResponse login;
        QCOMPARE(dumped(login.toJson()), QStringLiteral(R"({"status":null,"msg":null,)"
                                                        R"("APP-token":null})"));
        QVERIFY(!login.company && !login.user && !login.working && !login.operationCenter);

        const PumpContinueResponse pump;
        QVERIFY(!pump.base.status && !pump.product && !pump.pumpData && !pump.requiredInvoice);
        QCOMPARE(pump.authorization, Authorization());
    }

    // The writer: envelope without its paging total, the token always, then what is present,
    // in a fixed order whatever order the server used.
    void loginTagFullReply() {
        // The parts carry just a key or two. What they should look like when written is taken from
        // each type's own reader and writer, so this test covers how the reply joins them and not
        // their own key lists.
        const Json user = parsed(R"({"id_user":"17","name":"Ana"})");
        const Json company = parsed(R"({"id_company":"12","allow_cash":"1"})");
        const Json station = parsed(R"({"id_operation_center":"41","id_price_list":"PL-3"})");
        const Json activity = parsed(R"({"cod_economic_activity":"473001"})");
        const Json working = parsed(R"({"id_working_day":"901"})");
        const Json salePoint = parsed(R"({"id_sale_point":"5"})");
        const Json schedule = parsed(R"({"id_schedule":"2"})");

        // Keys go in exactly opposite to the order expected from the writer, so a writer that
        // copied the server's order would fail the key list below.
        Json reply = Json::object();
        reply["schedule"] = schedule;
        reply["salePoint"] = salePoint;
        reply["working"] = working;
        // The second activity is an empty object. It must stay as an element with unset fields,
        // which the size of 2 and the written list both check.
        reply["activityEconomic"] = Json::array({activity, Json::object()});
        reply["operationCenter"] = Json::array({station});
        reply["company"] = company;
        reply["user"] = user;
        reply["APP-token"] = "tok-abc";
        // Sent as text because a number here fails the read, as a wrongTypeFails row shows. It
        // must not appear among the written keys.
        reply["recordsTotal"] = "3";
        reply["errors"] = Json::array({"uno", "dos"});
        reply["msg"] = "Bienvenido";
        reply["status"] = "SUCCESS";

        const LoginTagResponse response = LoginTagResponse::fromJson(reply);
        QVERIFY(response.base.isSuccess());
        QCOMPARE(response.appToken.value_or(QString()), QStringLiteral("tok-abc"));
        QVERIFY(response.company && response.company->isAllowCash());
        QCOMPARE(response.operationCenter->first().idPriceList.value_or(QString()),
                 QStringLiteral("PL-3"));
        QCOMPARE(response.activityEconomic->size(), 2);
        QCOMPARE(response.working->idWorkingDay.value_or(QString()), QStringLiteral("901"));

        const Json written = response.toJson();
        // Twelve keys were sent and eleven are expected, the paging total being the one left out.
        // "errors" comes between msg and the token.
        QCOMPARE(keysOf(written), QStringList({"status", "msg", "errors", "APP-token", "user",
                                               "company", "operationCenter", "activityEconomic",
                                               "working", "salePoint", "schedule"}));
        QCOMPARE(dumped(written.at("errors")), QStringLiteral(R"(["uno","dos"])"));
        QCOMPARE(dumped(written.at("user")), dumped(User::fromJson(user).toJson()));
        QCOMPARE(dumped(written.at("company")), dumped(Company::fromJson(company).toJson()));
        QCOMPARE(dumped(written.at("operationCenter")),
                 dumped(Json::array({OperationCenter::fromJson(station).toJson()})));
        QCOMPARE(dumped(written.at("activityEconomic")),
                 dumped(Json::array({EconomicActivity::fromJson(activity).toJson(),
                                     EconomicActivity::fromJson(Json::object()).toJson()})));
        QCOMPARE(dumped(written.at("working")), dumped(Work::fromJson(working).toJson()));
        QCOMPARE(dumped(written.at("salePoint")), dumped(SalePoint::fromJson(salePoint).toJson()));
        QCOMPARE(dumped(written.at("schedule")), dumped(Schedule::fromJson(schedule).toJson()));

        // What the writer produces reads back to the same text.
        QCOMPARE(dumped(LoginTagResponse::fromJson(written).toJson()), dumped(written));
    }

    // Each nested part is independent: absent when missing or null, kept when present.
    void loginTagParts_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("writtenKeys");

        // These three keys are written for every reply, as null when unset. Rows whose parts come
        // after the token append to this list; the row with errors spells out its keys, since
        // errors goes before the token.
        const QStringList envelope = {"status", "msg", "APP-token"};
        QTest::newRow("no working day")
            << QByteArray(R"({"status":"SUCCESS","user":{},"company":{},"salePoint":{}})")
            << (QStringList(envelope) << "user"
                                      << "company"
                                      << "salePoint");
        QTest::newRow("nulls") << QByteArray(
                                      R"({"user":null,"company":null,"operationCenter":null,)"
                                      R"("activityEconomic":null,"working":null,"salePoint":null,)"
                                      R"("schedule":null,"errors":null,"APP-token":null})")
                               << envelope;
        // An empty list is present, unlike a null one, so its key must be written.
        QTest::newRow("empty lists and errors")
            << QByteArray(R"({"operationCenter":[],"activityEconomic":[],"errors":[]})")
            << QStringList(
                   {"status", "msg", "errors", "APP-token", "operationCenter", "activityEconomic"});
        QTest::newRow("only a working day") << QByteArray(R"({"working":{"id_working_day":"1"}})")
                                            << (QStringList(envelope) << "working");
    }

    void loginTagParts() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, writtenKeys);

        const LoginTagResponse response = LoginTagResponse::fromJson(parsed(reply));
        // The written keys show which parts were kept. The next two checks ask the fields
        // themselves for the working day and the company, so a part dropped on reading cannot be
        // hidden by the writer.
        QCOMPARE(keysOf(response.toJson()), writtenKeys);
        QCOMPARE(response.working.has_value(), writtenKeys.contains("working"));
        QCOMPARE(response.company.has_value(), writtenKeys.contains("company"));
    }
};

// Supplies main with a core application only, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(PumpRecordsTest)
#include "pump_records_test.moc"
