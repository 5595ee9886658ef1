/*
 * Checks that the records of a sign-in reply survive the trip from JSON to C++ objects and back,
 * refuse values of the wrong JSON type, and compare equal by the intended fields. A table pairs a
 * sample of each record with function pointers to its conversions, so the shared tests can pick a
 * record by name and handle nothing but JSON text. A slot ending in _data fills the rows, and the
 * slot of the same name parses a row's text, converts it and compares the result. Rules that
 * belong to one type, such as the company flags, the blank defaults of an economic activity or the
 * lists of a login reply, have their own tests. The samples are constants and each test builds its
 * own objects, so no test relies on another having run.
 */
#include "model/business_group.h"
#include "model/company.h"
#include "model/economic_activity.h"
#include "model/operation_center.h"
#include "model/response/login_response.h"
#include "model/sale_point.h"
#include "model/schedule.h"
#include "model/user.h"
#include "model/work.h"
#include "resources/json_io.h"

#include <QSet>
#include <QtTest>

namespace {

// One fully filled example of each record, keys in the order the writer must produce them.
// Values are distinct within a record, so a field read from or written to the wrong key shows.
constexpr char kUser[] =
    R"({"id_user":"17","id_person":"230","id_sale_agent":"9","name":"José",)"
    R"("last_name":"Núñez Solís","id_type_identification":"1","image":"users/17.png",)"
    R"("nm_identification":"1-1234-0567","id_security_group":"4","nm_security_group":"Pisteros",)"
    R"("is_default":"0","has_pin":"S","is_logged":true})";

// All values are JSON text, even those that look like numbers or flags. The wrong-type test
// depends on that: it picks its bad values by the JSON type found in the sample.
constexpr char kBusinessGroup[] =
    R"({"id_business_group":"3","ds_business_group":"Grupo Central","is_default":"1"})";

// The flag fields hold deliberately uneven text such as "true", "01", "" and "si". The round trip
// expects them back unchanged, so a record that turned them into booleans on reading would fail
// here.
constexpr char kCompany[] =
    R"({"id_business_group":"3","ds_business_group":"Grupo Central","id_company":"12",)"
    R"("cd_company":"EV-01","id_identification_type":"J",)"
    R"("nm_identification_company":"3-101-456789","id_country":"188",)"
    R"("fiscal_name":"Estaciones del Valle S.A.","comercial_name":"Servicentro El Valle",)"
    R"("identification":"3101456789","img_company":"companies/12.png",)"
    R"("fiscal_address":"San José, avenida 2","mask_number_digits":"2",)"
    R"("mask_number_separator":",","id_tax_manage":"T1","id_currency_default":"CRC",)"
    R"("percent_min_reserve":"15","url_socket_pumps_listener":"ws://10.0.0.5:8080/ws",)"
    R"("url_site":"https://valle.example","is_default":"N","status":"A",)"
    R"("manage_coupons":"C1","automatic_release":"R0","pin_length":"4","manage_pin":"P1",)"
    R"("manage_forecourt":"F2","queue_timeout":"30","group_gas_authorization":"1",)"
    R"("can_sum_gas_calculator":"0","can_take_authorization":"true","allow_credit":"01",)"
    R"("allow_cash":"","allow_prepaid":"si"})";

constexpr char kOperationCenter[] =
    R"({"id_operation_center":"41","id_company":"12","id_user":"17","id_sales_agent":"9",)"
    R"("id_price_list":"PL-3","id_currency":"1","code_symbol":"₡","name_currency":"Colón",)"
    R"("list_price_date":"2024-03-01","list_price_default":"PL-1",)"
    R"("cd_operation_center":"EST-41","ds_operation_center":"Estación Central",)"
    R"("ds_addres":"Calle 5, Cartago","latitude":"9.8644","longitude":"-83.9194",)"
    R"("percent_min_reserve":"10"})";

constexpr char kSalePoint[] =
    R"({"id_company":"12","id_ware_house":"7","warehouse_code":"BOD-7",)"
    R"("warehouse_name":"Bodega Pista","id_sale_point":"5","ds_sale_point":"Caja Pista 1",)"
    R"("cd_sale_point":"CP-1","days_closing_point":"1","cd_datafono":"DF-778",)"
    R"("is_principal":"S","is_automatic":"N","maximum_closing_fund":"50000.00",)"
    R"("pending_deposit":"12500.50","id_supervisor":"33","agent_type_sell":"P",)"
    R"("created_at":"2024-01-15 08:00:00","status":"A"})";

constexpr char kWork[] =
    R"({"id_company":"12","id_operation_center":"41","id_sales_point":"5",)"
    R"("id_working_day":"901","id_schedule":"2","id_schedule_enc":"enc-2",)"
    R"("description_schedule":"Turno mañana","start_date":"2024-03-01 06:00:00",)"
    R"("end_date":"2024-03-01 14:00:00","id_user":"17","status":"O",)"
    R"("id_schedule_current":"3","id_schedule_current_enc":"enc-3"})";

constexpr char kSchedule[] =
    R"({"id_schedule":"2","cd_schedule":"T1","description_schedule":"Turno mañana",)"
    R"("start_hour":"06:00","end_hour":"14:00","rest_minutes":"30"})";

constexpr char kEconomicActivity[] =
    R"({"id_company":"12","id_economic_activity":"8","is_taxed_returned":"1",)"
    R"("cod_economic_activity":"473001","ds_economic_activity":"Venta de combustibles"})";

// Reads a record and writes it again with the application's own dump. A JsonTypeError thrown by
// fromJson passes straight through, which lets the wrong-type test use the same function pointer
// as the round trip.
template <class T>
QString rewriteAs(const Json& json) {
    return JsonIo::dump(T::fromJson(json).toJson());
}

// Compares through the record's own operator==, after reading both sides from JSON, so a missing
// key and a null key are compared as the reader stores them.
template <class T>
bool equalAs(const Json& a, const Json& b) {
    return T::fromJson(a) == T::fromJson(b);
}

// Hides the C++ type of a record behind plain function pointers. Test rows can then carry just a
// name and JSON text, and one test body serves all the records in the table.
struct RecordKind {
    const char* name;
    const char* full;
    QString (*rewrite)(const Json&);
    bool (*equal)(const Json&, const Json&);
    // False for a record that leaves absent keys out or writes them as empty text. The rows that
    // expect null for every absent key are skipped for it.
    bool writesNullForAbsent;
};

// A new record needs a sample and one line here to be covered by the round-trip and wrong-type
// tests. Names must be unique, because they serve both as row labels and as the key that kindNamed
// looks up, and the first match wins. Equality rows are chosen separately in equality_data.
const RecordKind kKinds[] = {
    {"User", kUser, rewriteAs<User>, equalAs<User>, true},
    {"BusinessGroup", kBusinessGroup, rewriteAs<BusinessGroup>, equalAs<BusinessGroup>, true},
    {"Company", kCompany, rewriteAs<Company>, equalAs<Company>, true},
    {"OperationCenter", kOperationCenter, rewriteAs<OperationCenter>, equalAs<OperationCenter>,
     true},
    {"SalePoint", kSalePoint, rewriteAs<SalePoint>, equalAs<SalePoint>, true},
    {"Work", kWork, rewriteAs<Work>, equalAs<Work>, true},
    {"Schedule", kSchedule, rewriteAs<Schedule>, equalAs<Schedule>, true},
    {"EconomicActivity", kEconomicActivity, rewriteAs<EconomicActivity>, equalAs<EconomicActivity>,
     false},
};

// Finds the table entry for the name stored in a test row. An unknown name is a mistake in the
// test itself, so qFatal ends the process; that is also why nothing is returned after the loop.
const RecordKind& kindNamed(const QString& name) {
    for (const RecordKind& kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind;
    }
    qFatal("unknown record %s", qPrintable(name));
}

Json parsed(const QByteArray& text) {
    return JsonIo::parse(text);
}
// Gives the UTF-8 bytes for an input column. Expected texts go through JsonIo::dump instead, so
// that they are formatted by the same function as the result they are compared with.
QByteArray textOf(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Rebuilds the object by inserting its keys from last to first. This relies on Json keeping
// insertion order, as do the samples, where id_user stands before id_person. Only the top level is
// reversed; nested values are copied as they are.
Json reversed(const Json& object) {
    Json out = Json::object();
    for (auto it = object.rbegin(); it != object.rend(); ++it)
        out[it.key()] = it.value();
    return out;
}

// Parses the sample afresh on each call, so a change never leaks into another row. Assigning to a
// key that exists replaces its value and leaves the other fields alone.
Json with(const char* full, const std::string& key, const Json& value) {
    Json json = parsed(full);
    json[key] = value;
    return json;
}

// Ties a Company getter to the JSON key that must drive it. The getter's name is kept as text for
// row labels and failure messages, since a member pointer cannot be printed usefully.
struct Flag {
    const char* getter;
    const char* key;
    bool (Company::*read)() const;
};

const Flag kFlags[] = {
    {"isAllowPrepaid", "allow_prepaid", &Company::isAllowPrepaid},
    {"isAllowCash", "allow_cash", &Company::isAllowCash},
    {"isAllowCredit", "allow_credit", &Company::isAllowCredit},
    {"isCanSumGasCalculator", "can_sum_gas_calculator", &Company::isCanSumGasCalculator},
    {"isCanTakeAuthorization", "can_take_authorization", &Company::isCanTakeAuthorization},
    {"isGroupGasAuthorization", "group_gas_authorization", &Company::isGroupGasAuthorization},
};

// The ids of one list of a sign-in reply, or nothing when the list is absent.
std::optional<QStringList> idsOf(const LoginResponse& response, const QString& key) {
    // An element without an id is listed as "?" instead of being dropped, so the number and order
    // of elements still show in the comparison.
    QStringList ids;
    if (key == QLatin1String("businessGroup")) {
        if (!response.businessGroup)
            return std::nullopt;
        for (const BusinessGroup& group : *response.businessGroup)
            ids << group.idBusinessGroup.value_or(QStringLiteral("?"));
    } else if (key == QLatin1String("companies")) {
        if (!response.companies)
            return std::nullopt;
        for (const Company& company : *response.companies)
            ids << company.idCompany.value_or(QStringLiteral("?"));
    } else {
        // Any key other than the first two lands here, so callers should pass only values from
        // kListKeys. A misspelt key would quietly read the operation centers.
        if (!response.operationCenter)
            return std::nullopt;
        for (const OperationCenter& center : *response.operationCenter)
            ids << center.idOperationCenter.value_or(QStringLiteral("?"));
    }
    return ids;
}

// Gives the id field that an element of the named list carries, so that loginLists_data can build
// small elements. It falls through to the operation center just as idsOf does, and the two must be
// kept in step.
const char* idKeyOf(const QString& listKey) {
    if (listKey == QLatin1String("businessGroup"))
        return "id_business_group";
    if (listKey == QLatin1String("companies"))
        return "id_company";
    return "id_operation_center";
}

// Used twice by the list tests: to make rows for each list, and to check that the lists a reply
// did not mention stay absent.
const QStringList kListKeys = {"businessGroup", "companies", "operationCenter"};

} // namespace

// Qt Test calls the private slots. Where a slot has a partner ending in _data, the partner runs
// first and the test is then repeated for each row. Column names and types given to addColumn must
// match the QFETCH lines, and values must be streamed in column order.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever order the server sends, the writer produces the keys in its own fixed order,
    // absent values as null, and unknown keys are ignored.
    void roundTrip_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");

        for (const RecordKind& kind : kKinds) {
            const Json full = parsed(kind.full);
            // Reversed keys prove that the output order comes from the writer and not from the
            // input. The extra key holds an array, a type no field here accepts, so it passes only
            // if unknown keys are skipped without a look at their value.
            Json shuffled = reversed(full);
            shuffled["unknown_key"] = Json::array({1, 2});
            QTest::addRow("%s full", kind.name)
                << kind.name << textOf(shuffled) << QString::fromUtf8(kind.full);
            // EconomicActivity stops here after its full row; economicActivity_data spells out
            // what it writes for absent values.
            if (!kind.writesNullForAbsent)
                continue;

            // Every second key left out, or sent as null: both come back as null.
            Json missing = Json::object();
            Json nulls = Json::object();
            // Starts as a full copy so that every key keeps its place, and only the values of the
            // dropped fields are then replaced by null.
            Json expected = full;
            int index = 0;
            // Even positions are kept and odd ones are lost. For Schedule, id_schedule (0),
            // description_schedule (2) and end_hour (4) keep their values, while cd_schedule (1),
            // start_hour (3) and rest_minutes (5) come back as null. Alternating means a
            // neighbour's value written under the wrong key would be noticed.
            for (auto it = full.begin(); it != full.end(); ++it, ++index) {
                if (index % 2) {
                    nulls[it.key()] = nullptr;
                    expected[it.key()] = nullptr;
                } else {
                    missing[it.key()] = it.value();
                    nulls[it.key()] = it.value();
                }
            }
            QTest::addRow("%s some missing", kind.name)
                << kind.name << textOf(missing) << JsonIo::dump(expected);
            // Shares its expected text with the row above, because leaving a key out and sending
            // null must have the same outcome. The input is reversed as well, so order and absence
            // are tested together.
            QTest::addRow("%s some null", kind.name)
                << kind.name << textOf(reversed(nulls)) << JsonIo::dump(expected);

            // Covers the even positions too, which the two rows above always left filled.
            Json allNull = full;
            for (auto it = allNull.begin(); it != allNull.end(); ++it)
                *it = nullptr;
            QTest::addRow("%s empty object", kind.name)
                << kind.name << QByteArray("{}") << JsonIo::dump(allNull);
        }
    }

    void roundTrip() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);

        const RecordKind& kind = kindNamed(record);
        // The first comparison checks the writer against the expected text. The second feeds that
        // output back through the reader, so a form that can be written but not read, or that
        // changes on a second pass, fails.
        const QString written = kind.rewrite(parsed(input));
        QCOMPARE(written, expected);
        // What the preferences store reads back to the same text.
        QCOMPARE(kind.rewrite(parsed(written.toUtf8())), expected);
    }

    // A value of another JSON type in any field fails the whole read, as does a record that is
    // not an object at all.
    void wrongTypeFails_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("input");

        // One value for each remaining JSON type: number, boolean, object and array. Null is left
        // out on purpose, because in a field it means absent and is accepted.
        const char* const notText[] = {"12", "false", R"({"id":"12"})", R"(["12"])"};
        // The text "true" and the number 1 are here to show that the reader does not convert
        // lookalikes into a boolean.
        const char* const notBool[] = {R"("true")", "1", "{}", "[true]"};
        for (const RecordKind& kind : kKinds) {
            const Json full = parsed(kind.full);
            for (auto it = full.begin(); it != full.end(); ++it) {
                // The sample's own value decides which bad values apply. A BusinessGroup has three
                // text fields, so it gets 3 x 4 = 12 field rows plus the 5 rows for input that is
                // not an object, 17 in all.
                const bool isBool = it.value().is_boolean();
                for (const char* bad : isBool ? notBool : notText) {
                    // A fresh copy for each row leaves exactly one field wrong, so the failure can
                    // be blamed on the field named in the label.
                    Json input = full;
                    input[it.key()] = parsed(bad);
                    QTest::addRow("%s.%s=%s", kind.name, it.key().c_str(), bad)
                        << kind.name << textOf(input);
                }
            }
            // Null is refused for a whole record although it is fine for a single field. The empty
            // object is not listed, since it is a valid record with everything absent.
            for (const char* notObject : {"null", "[]", R"(["12"])", R"("12")", "12"})
                QTest::addRow("%s from %s", kind.name, notObject)
                    << kind.name << QByteArray(notObject);
        }
    }

    void wrongTypeFails() {
        QFETCH(QString, record);
        QFETCH(QByteArray, input);

        const RecordKind& kind = kindNamed(record);
        // Parsed outside the macro, so the expected exception has to come from converting the
        // record and not from reading the JSON text.
        const Json json = parsed(input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, kind.rewrite(json));
    }

    // Missing and null read as absent; empty text is a present value and stays text.
    void textPresence_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");

        // Another field is filled here, so the row also shows that last_name does not end up in
        // name.
        QTest::newRow("missing") << QByteArray(R"({"last_name":"Mora"})") << false << QString()
                                 << "null";
        QTest::newRow("null") << QByteArray(R"({"name":null})") << false << QString() << "null";
        // The expected value is a null QString, which Qt treats as equal to an empty one. The
        // present column, not the value, is what tells this row from the missing one.
        QTest::newRow("empty") << QByteArray(R"({"name":""})") << true << QString() << R"("")";
        QTest::newRow("text") << QByteArray(R"({"name":"Ana María"})") << true
                              << QStringLiteral("Ana María") << R"("Ana María")";
    }

    void textPresence() {
        QFETCH(QByteArray, input);
        QFETCH(bool, present);
        QFETCH(QString, value);
        QFETCH(QString, written);

        // Looks at the same field from both ends: has_value shows how the reader stored it, and
        // the dumped "name" shows how the writer treats it. The value is dereferenced only in rows
        // that expect one.
        const User user = User::fromJson(parsed(input));
        QCOMPARE(user.name.has_value(), present);
        if (present)
            QCOMPARE(*user.name, value);
        QCOMPARE(JsonIo::dump(user.toJson()["name"]), written);
    }

    // The field has three states. False must be written as false and not fold into null, and the
    // output must be a bare JSON boolean without quotes.
    void userIsLoggedIsBoolean_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("written");

        QTest::newRow("true") << QByteArray(R"({"is_logged":true})") << "true";
        QTest::newRow("false") << QByteArray(R"({"is_logged":false})") << "false";
        QTest::newRow("null") << QByteArray(R"({"is_logged":null})") << "null";
        QTest::newRow("missing") << QByteArray("{}") << "null";
    }

    void userIsLoggedIsBoolean() {
        QFETCH(QByteArray, input);
        QFETCH(QString, written);

        const Json json = User::fromJson(parsed(input)).toJson();
        QCOMPARE(JsonIo::dump(json["is_logged"]), written);
    }

    // Each getter follows its own field and is on only for the exact text "1".
    void companyFlags_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");

        // The first item of a pair is raw JSON text, so two quote characters stand for an empty
        // JSON string, while a C string with no characters means that the key is left out. With 9
        // values and 6 flags the loop below makes 54 rows.
        const std::pair<const char*, bool> values[] = {
            {R"("1")", true},    {R"("0")", false}, {R"("true")", false},
            {R"("01")", false},  {R"("")", false},  {R"(" 1")", false},
            {R"("1.0")", false}, {"null", false},   {"", false}, // key left out
        };
        for (const Flag& flag : kFlags) {
            for (const auto& [value, on] : values)
                QTest::addRow("%s %s", flag.getter, *value ? value : "missing")
                    << flag.key << QByteArray(value) << on;
        }
    }

    void companyFlags() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, on);

        // Every other flag is "0", so a getter wired to the wrong field shows up.
        Json json = Json::object();
        for (const Flag& flag : kFlags)
            json[flag.key] = "0";
        // An empty column cannot be parsed as JSON, so it is used as the sign to remove the key
        // that the loop above has just set to "0".
        if (value.isEmpty())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = parsed(value);
        const Company company = Company::fromJson(json);

        // All six getters are checked in every row. With allow_cash set to "1", isAllowCash must
        // be true and the other five false; with allow_cash set to "01", all six must be false.
        for (const Flag& flag : kFlags) {
            const bool expected = key == QLatin1String(flag.key) && on;
            QVERIFY2((company.*flag.read)() == expected, flag.getter);
        }
    }

    // Cash and credit are independent: turning credit off must not take cash with it. The other
    // flag keys are absent here, unlike in the rows above where they are "0".
    void companyCashWithoutCredit() {
        const Company company =
            Company::fromJson(parsed(R"({"allow_cash":"1","allow_credit":"0"})"));
        QVERIFY(company.isAllowCash());
        QVERIFY(!company.isAllowCredit());
    }

    void equality_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");

        // Records matched by id: every other field changed still matches; another id does not.
        const std::pair<const char*, const char*> byId[] = {
            {"BusinessGroup", "id_business_group"},
            {"Company", "id_company"},
            {"OperationCenter", "id_operation_center"},
        };
        for (const auto& [name, idKey] : byId) {
            const RecordKind& kind = kindNamed(name);
            const Json full = parsed(kind.full);
            Json changed = full;
            // The replacement is text, which is valid in every field of these three records, so
            // the changed record still reads. The id is skipped because it is the one field that
            // has to stay the same.
            for (auto it = changed.begin(); it != changed.end(); ++it) {
                if (it.key() != idKey)
                    *it = "cambiado";
            }
            const Json otherId = with(kind.full, idKey, "999");
            // These two differ in how the id is absent, key removed against null, and also in all
            // their other fields. They must still match, because two absent ids count as equal.
            Json noId = changed;
            noId.erase(idKey);
            Json nullId = full;
            nullId[idKey] = nullptr;

            QTest::addRow("%s same id, rest differs", name)
                << name << textOf(full) << textOf(changed) << true;
            QTest::addRow("%s other id, rest same", name)
                << name << textOf(full) << textOf(otherId) << false;
            QTest::addRow("%s both ids absent", name)
                << name << textOf(noId) << textOf(nullId) << true;
            // An absent id is not a wildcard: it matches another absent id but never a real one.
            QTest::addRow("%s one id absent", name)
                << name << textOf(full) << textOf(nullId) << false;
        }

        // The remaining records compare every field.
        for (const char* name : {"SalePoint", "Work", "Schedule"}) {
            const RecordKind& kind = kindNamed(name);
            const Json full = parsed(kind.full);
            QTest::addRow("%s identical", name) << name << textOf(full) << textOf(full) << true;
            // One row per field, so a field forgotten in operator== is named by the failing label.
            // Schedule, with 6 fields, gets these 6 rows and the identical one.
            for (auto it = full.begin(); it != full.end(); ++it) {
                QTest::addRow("%s differs in %s", name, it.key().c_str())
                    << name << textOf(full) << textOf(with(kind.full, it.key(), "cambiado"))
                    << false;
            }
        }
    }

    void equality() {
        QFETCH(QString, record);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);

        const RecordKind& kind = kindNamed(record);
        // Compared both ways round, because an operator== that looked at one side's fields only
        // could pass in one direction.
        QCOMPARE(kind.equal(parsed(a), parsed(b)), equal);
        QCOMPARE(kind.equal(parsed(b), parsed(a)), equal);
    }

    // The company stored at sign-in, read back from its stored text, finds itself in the list of
    // a later sign-in even though the company's other fields have changed meanwhile.
    void storedCompanyMatchesFreshList() {
        // Goes the whole way a stored company does: read, written, dumped to text, parsed and read
        // again. Comparing with such a copy shows that storing does not lose the id.
        const Company stored =
            Company::fromJson(parsed(Company::fromJson(parsed(kCompany)).toJson().dump().c_str()));

        Json renamed = with(kCompany, "comercial_name", "Servicentro Nuevo");
        renamed["allow_cash"] = "1";
        const Company fresh = Company::fromJson(renamed);
        const Company other = Company::fromJson(with(kCompany, "id_company", "13"));

        QVERIFY(stored == fresh);
        QVERIFY(stored != other);
        // Equal companies must have equal hashes for any seed, or QSet would look in the wrong
        // place. The hash may therefore use only what operator== uses; adding the commercial name
        // to it would break this line, since fresh has a new one.
        QCOMPARE(qHash(stored), qHash(fresh));
        QCOMPARE(qHash(stored, 7), qHash(fresh, 7));
        // Different hashes are not something a set requires, but they show that the id really
        // feeds the hash.
        QVERIFY(qHash(stored) != qHash(other));

        // The other company is put first, so the index 1 proves that indexOf passed over id 13 and
        // stopped at id 12.
        const QList<Company> list = {other, fresh};
        QCOMPARE(list.indexOf(stored), 1);
        const QSet<Company> set = {other, fresh};
        QVERIFY(set.contains(stored));
        QCOMPARE(set.size(), 2);
        // Guards against a match that is too generous: a set holding only company 13 must not
        // claim to contain company 12.
        QVERIFY(!QSet<Company>{other}.contains(stored));
    }

    // This record mixes two rules. Code and description are plain text, so missing or null becomes
    // "" and is written as "". The company id, activity id and tax field are left out of the
    // output when absent, while an empty text in id_company counts as present and is kept.
    void economicActivity_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("written");

        QTest::newRow("full, shuffled")
            << textOf(reversed(parsed(kEconomicActivity))) << "473001"
            << "Venta de combustibles" << QString::fromUtf8(kEconomicActivity);
        QTest::newRow("code missing")
            << QByteArray(R"({"id_company":"12","ds_economic_activity":"Venta"})") << ""
            << "Venta"
            << R"({"id_company":"12","cod_economic_activity":"","ds_economic_activity":"Venta"})";
        QTest::newRow("description null")
            << QByteArray(R"({"cod_economic_activity":"473001","ds_economic_activity":null})")
            << "473001"
            << ""
            << R"({"cod_economic_activity":"473001","ds_economic_activity":""})";
        QTest::newRow("company missing")
            << QByteArray(R"({"id_economic_activity":"8","is_taxed_returned":"0",)"
                          R"("cod_economic_activity":"1","ds_economic_activity":"x"})")
            << "1"
            << "x"
            << R"({"id_economic_activity":"8","is_taxed_returned":"0",)"
               R"("cod_economic_activity":"1","ds_economic_activity":"x"})";
        QTest::newRow("company and activity null")
            << QByteArray(R"({"id_company":null,"id_economic_activity":null,)"
                          R"("is_taxed_returned":"1"})")
            << ""
            << ""
            << R"({"is_taxed_returned":"1","cod_economic_activity":"","ds_economic_activity":""})";
        QTest::newRow("company empty text is kept")
            << QByteArray(R"({"id_company":""})") << ""
            << ""
            << R"({"id_company":"","cod_economic_activity":"","ds_economic_activity":""})";
        QTest::newRow("empty object")
            << QByteArray("{}") << ""
            << ""
            << R"({"cod_economic_activity":"","ds_economic_activity":""})";
    }

    void economicActivity() {
        QFETCH(QByteArray, input);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, written);

        const EconomicActivity activity = EconomicActivity::fromJson(parsed(input));
        QCOMPARE(activity.codEconomicActivity, code);
        QCOMPARE(activity.dsEconomicActivity, description);
        QCOMPARE(JsonIo::dump(activity.toJson()), written);
        // Reading back the written form must give an equal record. That works even for absent
        // input, because the "" written for a missing code is read again as "".
        QCOMPARE(EconomicActivity::fromJson(activity.toJson()), activity);
    }

    void loginFullReply() {
        // Built from the same samples as the single-record tests, so each part of the reply can be
        // compared with its sample text. The expression starts with a QByteArray because two plain
        // C strings cannot be joined with +.
        const QByteArray reply = QByteArray(R"({"status":"SUCCESS","msg":"Bienvenido",)") +
                                 R"("user":)" + kUser + R"(,"businessGroup":[)" + kBusinessGroup +
                                 R"(],"companies":[)" + kCompany + "," +
                                 textOf(with(kCompany, "id_company", "13")) +
                                 R"(],"operationCenter":[)" + kOperationCenter + "]}";
        const LoginResponse response = LoginResponse::fromJson(parsed(reply));

        QVERIFY(response.base.isSuccess());
        QCOMPARE(response.base.msg.value_or(QString()), QStringLiteral("Bienvenido"));
        QVERIFY(!response.base.errors);
        QVERIFY(response.user);
        QCOMPARE(JsonIo::dump(response.user->toJson()), QString::fromUtf8(kUser));
        QCOMPARE(response.businessGroup->size(), 1);
        QCOMPARE(JsonIo::dump(response.businessGroup->at(0).toJson()),
                 QString::fromUtf8(kBusinessGroup));
        // Two companies show that the list is read to its end and in order; the records themselves
        // are then checked through their first elements.
        QCOMPARE(idsOf(response, "companies").value_or(QStringList()), QStringList({"12", "13"}));
        QCOMPARE(JsonIo::dump(response.companies->at(0).toJson()), QString::fromUtf8(kCompany));
        QCOMPARE(JsonIo::dump(response.operationCenter->at(0).toJson()),
                 QString::fromUtf8(kOperationCenter));
    }

    // The envelope and the user come from the same top-level object; the user is optional.
    void loginEnvelopeAndUser_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("hasUser");

        QTest::newRow("user missing")
            << QByteArray(R"({"status":"ERROR","msg":"No"})") << false << false;
        QTest::newRow("user null")
            << QByteArray(R"({"status":"ERROR","user":null})") << false << false;
        QTest::newRow("user object")
            << QByteArray(R"({"status":"SUCCESS","user":{"name":"Ana"}})") << false << true;
        // In rows that must fail, the last column is only a filler, since the test returns before
        // it looks at the user.
        QTest::newRow("user text") << QByteArray(R"({"user":"Ana"})") << true << false;
        QTest::newRow("user list") << QByteArray(R"({"user":[{"name":"Ana"}]})") << true << false;
        // The fault sits one level down, in a field of the user. It must fail the whole reply; an
        // optional user is not a reason to drop a broken one silently.
        QTest::newRow("user field wrong")
            << QByteArray(R"({"user":{"is_logged":"1"}})") << true << false;
        QTest::newRow("status number") << QByteArray(R"({"status":1})") << true << false;
        QTest::newRow("errors not text") << QByteArray(R"({"errors":["a",2]})") << true << false;
        QTest::newRow("reply is a list")
            << QByteArray(R"([{"status":"SUCCESS"}])") << true << false;
        QTest::newRow("reply is text") << QByteArray(R"("SUCCESS")") << true << false;
    }

    void loginEnvelopeAndUser() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, fails);
        QFETCH(bool, hasUser);

        const Json json = parsed(reply);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, LoginResponse::fromJson(json));
            return;
        }
        const LoginResponse response = LoginResponse::fromJson(json);
        // The envelope inside the login reply must be the same as one read directly from the same
        // JSON, so any rule of BaseResponse holds here without being listed again.
        QCOMPARE(response.base, BaseResponse::fromJson(json));
        QCOMPARE(response.user.has_value(), hasUser);
        if (hasUser)
            QCOMPARE(response.user->name.value_or(QString()), QStringLiteral("Ana"));
    }

    // Each list: absent when missing or null, empty for [], server order kept; anything but a
    // list of objects fails the reply. The other lists stay absent.
    void loginLists_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: key left out
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("ids");

        for (const QString& key : kListKeys) {
            const QByteArray idKey = idKeyOf(key);
            // For the companies list this gives {"id_company":"7"}. The ids are sent as 7 and then
            // 3, so a reader that sorted them would be caught.
            const QByteArray item7 = "{\"" + idKey + "\":\"7\"}";
            const QByteArray item3 = "{\"" + idKey + "\":\"3\"}";
            const QByteArray k = key.toUtf8();
            // Shortens the table below by putting the list's key in front of each label. There are
            // 11 rows per list and three lists, 33 in all.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s %s", k.data(), what);
            };

            row("missing") << key << QByteArray() << false << false << QStringList();
            row("null") << key << QByteArray("null") << false << false << QStringList();
            row("empty list") << key << QByteArray("[]") << false << true << QStringList();
            row("two, in order") << key << "[" + item7 + "," + item3 + "]" << false << true
                                 << QStringList({"7", "3"});
            // The first element is valid and the second is not. One bad element must fail the
            // reply, not merely shorten the list.
            row("text element") << key << "[" + item7 + ",\"3\"]" << true << false << QStringList();
            row("null element") << key << QByteArray("[null]") << true << false << QStringList();
            row("list element") << key << "[[" + item7 + "]]" << true << false << QStringList();
            row("element field wrong")
                << key << "[{\"" + idKey + "\":7}]" << true << false << QStringList();
            row("object, not list") << key << item7 << true << false << QStringList();
            row("text, not list") << key << QByteArray(R"("7")") << true << false << QStringList();
            row("number, not list") << key << QByteArray("7") << true << false << QStringList();
        }
    }

    void loginLists() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, fails);
        QFETCH(bool, present);
        QFETCH(QStringList, ids);

        Json reply = parsed(R"({"status":"SUCCESS","msg":"ok"})");
        // The key is set only when the row has a value, which keeps the missing case apart from
        // the null case.
        if (!value.isEmpty())
            reply[key.toStdString()] = parsed(value);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, LoginResponse::fromJson(reply));
            return;
        }
        const LoginResponse response = LoginResponse::fromJson(reply);
        QVERIFY(response.base.isSuccess());
        // Goes through all the lists, not only the one in the row, so a list read from another
        // list's key shows up as present where it should be absent.
        for (const QString& listKey : kListKeys) {
            const std::optional<QStringList> read = idsOf(response, listKey);
            if (listKey != key) {
                QVERIFY2(!read, qPrintable(listKey));
                continue;
            }
            QCOMPARE(read.has_value(), present);
            if (present)
                QCOMPARE(*read, ids);
        }
    }
};

// Supplies a main that starts a QCoreApplication without any GUI. The moc output is included after
// the class because Q_OBJECT is used inside a .cpp file.
QTEST_GUILESS_MAIN(RecordsTest)
#include "records_test.moc"
