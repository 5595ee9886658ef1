/*
 * Starts a station simulator, sends it real HTTP requests and checks the answers for the pump
 * monitor, tag login, document types, payment methods and customer search. Qt Test pairs a test
 * function with the one of the same name plus _data, which supplies its rows. For each row init()
 * builds and starts a new simulator, the test calls send(), and cleanup() destroys the simulator,
 * so rows share nothing but the network manager. A reply is examined as raw JSON, where key order
 * and absent keys matter, through the terminal's fromJson readers, where decoded values matter, or
 * both ways. Success or refusal is read from the status field in the body; the HTTP status code is
 * not looked at.
 */
#include "model/pump.h"
#include "model/response/document_types_response.h"
#include "model/response/find_customer_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/payment_methods_response.h"
#include "model/response/pump_monitor_response.h"
#include "station_simulator.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Json = nlohmann::ordered_json;

namespace {

// Returns the keys in document order, because ordered_json keeps them as parsed. Comparing the
// result with a literal list therefore pins the order of the fields as well as their presence, and
// an extra key fails the comparison too.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Gives a null QString both when the key is absent and when its value is not a string, so a caller
// that has to tell these apart must check the raw value first, as loginTag() does with the token.
QString textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// A missing list and an empty one both come out as an empty QStringList; paymentMethods() checks
// has_value() separately to keep the two cases apart. A method without a name still takes a place,
// as an empty string, so the length matches the number of methods.
QStringList names(const std::optional<QList<PaymentMethod>>& methods) {
    QStringList out;
    for (const PaymentMethod& method : methods.value_or(QList<PaymentMethod>()))
        out << method.name.value_or(QString());
    return out;
}

// dump() without arguments writes compact UTF-8, so accented text goes out as is.
QByteArray encode(const Json& body) {
    return QByteArray::fromStdString(body.dump());
}

// All three values are strings, ids included, since the login refuses numbers and null. The
// spelling of the group key is part of the contract: a row in loginTagRefusals_data() shows that
// another spelling is refused.
Json tagBody(const char* tag, const char* company, const char* group) {
    return Json{{"tag", tag}, {"company", company}, {"bussinnesGroup", group}};
}

// The two parameters are Json rather than typed values so that a row can put the wrong JSON type
// in either place, for example 1.5 or "1" for the type. The other three fields are the integer 1,
// and rows that need something else overwrite or erase them afterwards.
Json findBody(Json idTypeDocument, Json numDocument) {
    return Json{{"idCompany", 1},
                {"idBussinesGroup", 1},
                {"idCountry", 1},
                {"idTypeDocument", std::move(idTypeDocument)},
                {"numDocument", std::move(numDocument)}};
}

} // namespace

// The endpoints behind the pump monitor, the attendant's tag and the sale catalogues, checked
// with the terminal's own readers so the simulator cannot drift from what the terminal reads.
class StationEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test recognises init() and cleanup() by name and runs them around every data row, not
    // once per test function.
    void init();
    void cleanup();

    // A test and its row supplier are matched by name alone, so renaming one without the other
    // leaves the test without its data.
    void pumpMonitorServesTheStationInTheHeaders_data();
    void pumpMonitorServesTheStationInTheHeaders();
    void pumpMonitorRefusals_data();
    void pumpMonitorRefusals();

    void loginTag_data();
    void loginTag();
    void loginTagRefusals_data();
    void loginTagRefusals();

    void documentTypes_data();
    void documentTypes();
    void paymentMethods_data();
    void paymentMethods();
    void findCustomer_data();
    void findCustomer();
    void findCustomerRefusesMalformedBodies_data();
    void findCustomerRefusesMalformedBodies();

private:
    // Sends with the installation's API key; the reply body parsed (null when it is not JSON).
    Json send(const QByteArray& method, const QString& path, Headers headers,
              const QByteArray& body = {});

    // Outlives the rows, which is why cleanup() has to clear its cached connections.
    QNetworkAccessManager nam_;
    // Holds a running simulator from init() to cleanup(), and is null between rows.
    std::unique_ptr<StationSimulator> sim_;
};

// The proxy is switched off so that requests go straight to the simulator whatever the
// application's proxy setting is. lastError() is checked before start() so that a problem from
// construction is reported with its own text instead of as a bare failure to start.
void StationEndpointsTest::init() {
    nam_.setProxy(QNetworkProxy::NoProxy);
    sim_ = std::make_unique<StationSimulator>();
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
}

// The simulator goes first, then the connections kept alive to it. Without the second step the
// manager could try to reuse a connection to a server that no longer exists when the next row
// sends its request.
void StationEndpointsTest::cleanup() {
    sim_.reset();
    nam_.clearConnectionCache();
}

// Headers are taken by value because the list is extended here. The call blocks until the reply
// finishes or five seconds pass, running the event loop meanwhile.
Json StationEndpointsTest::send(const QByteArray& method, const QString& path, Headers headers,
                                const QByteArray& body) {
    QNetworkRequest request(QUrl(sim_->address() + QStringLiteral("/api-gas") + path));
    // The key is placed first and setRawHeader() replaces an earlier value of the same name, so a
    // row that supplied its own API-key header would override this one.
    headers.emplaceFront("API-key", sim_->apiKey().toUtf8());
    // An empty body goes out without a content type, which is the case for the GET requests and
    // for the "empty body" row of the customer search.
    if (!body.isEmpty())
        headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // isFinished() is asked first because a spy sees only signals emitted after it was created;
    // waiting for one that had already fired would use up the whole five seconds. A timeout only
    // logs a warning, and whatever bytes have arrived are parsed.
    if (!reply->isFinished() && !finished.wait(5000))
        qWarning("no reply to %s", qPrintable(path));
    const QByteArray bytes = reply->readAll();
    // The bytes are already copied out, so the reply can be released once control returns to the
    // event loop.
    reply->deleteLater();
    // The last argument turns exceptions off: text that is not JSON gives a discarded value
    // instead of a throw.
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// The ids are byte arrays because they are sent unchanged as header values. The counts belong to
// the simulator's seed data and must change with it.
void StationEndpointsTest::pumpMonitorServesTheStationInTheHeaders_data() {
    QTest::addColumn<QByteArray>("company");
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<int>("count");

    QTest::newRow("La Sabana") << QByteArray("1") << QByteArray("11") << 12;
    QTest::newRow("Heredia Centro") << QByteArray("1") << QByteArray("12") << 6;
    QTest::newRow("Quepos") << QByteArray("2") << QByteArray("21") << 6;
}

void StationEndpointsTest::pumpMonitorServesTheStationInTheHeaders() {
    // QFETCH finds the column by the variable's name and needs the same type, so a column and its
    // variable have to be renamed or retyped together.
    QFETCH(QByteArray, company);
    QFETCH(QByteArray, station);
    QFETCH(int, count);

    const Json reply = send("GET", "/public/pumps/monitor",
                            {{"idCompany", company}, {"idOperationCenter", station}});
    QCOMPARE(keysOf(reply), (std::vector<std::string>{"status", "msg", "monitor"}));
    // Compares the raw list with the simulator's own state for that station, before any reader can
    // drop or convert a field.
    QCOMPARE(reply["monitor"], sim_->pumps(QString::fromLatin1(station)));

    const PumpMonitorResponse read = PumpMonitorResponse::fromJson(reply);
    QVERIFY(read.base.isSuccess());
    QVERIFY(read.monitor.has_value());
    // This also guards the loop below: QCOMPARE leaves the function on failure, so at(i) never
    // runs past the end of a shorter list.
    QCOMPARE(read.monitor->size(), count);
    // The seed gives every station some pumps in the middle of a dispense, with their attendant.
    const qsizetype busy = std::count_if(read.monitor->begin(), read.monitor->end(),
                                         [](const Pump& pump) { return pump.hasAmount(); });
    // Keeps the loop from passing on idle pumps alone, which would leave the rule about the
    // attendant's name only half tested.
    QVERIFY(busy > 0);
    for (int i = 0; i < count; ++i) {
        const Pump& pump = read.monitor->at(i);
        // Pumps are numbered from 1 in list order, as text: index 0 must be "1", and for a station
        // with 12 pumps index 11 must be "12".
        QCOMPARE(pump.fp, std::optional<QString>(QString::number(i + 1)));
        QCOMPARE(pump.idOperationCenter, std::optional<qint64>(station.toLongLong()));
        QCOMPARE(pump.idCompany, std::optional<qint64>(company.toLongLong()));
        // A seeded pump names only its product; name and price come from the catalogue.
        QVERIFY(pump.hasProduct());
        // The price has to be filled in for idle pumps too, not only for those that are
        // dispensing.
        QVERIFY(pump.ppu.has_value());
        // The rule holds in both directions: a pump with an amount or an authorization must name a
        // person, and a pump with neither must not.
        QCOMPARE(pump.hasPersonName(), pump.hasAmount() || pump.idGasAuthorization.has_value());
        // Counted on the raw reply because a reader may not show that a key is absent. Every pump
        // has to carry the same 24 keys, whether it is busy or idle.
        QCOMPARE(keysOf(reply["monitor"][std::size_t(i)]).size(), std::size_t(24));
    }
}

// There are two kinds of refusal. An absent header gives the first message; two headers that do
// not lead to a station of that company give the second, and this includes text that is not a
// number. Station 21 exists, but under company 2, so asking for it as company 1 is answered like
// the nonexistent 99.
void StationEndpointsTest::pumpMonitorRefusals_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("msg");

    const QString missing = QStringLiteral("Debe indicar la empresa y la estación de servicio");
    const QString unknown = QStringLiteral("Estación de servicio no encontrada");
    QTest::newRow("no headers") << Headers{} << missing;
    QTest::newRow("no station") << Headers{{"idCompany", "1"}} << missing;
    QTest::newRow("no company") << Headers{{"idOperationCenter", "11"}} << missing;
    QTest::newRow("unknown station")
        << Headers{{"idCompany", "1"}, {"idOperationCenter", "99"}} << unknown;
    QTest::newRow("another company's station")
        << Headers{{"idCompany", "1"}, {"idOperationCenter", "21"}} << unknown;
    QTest::newRow("not a number") << Headers{{"idCompany", "1"}, {"idOperationCenter", "once"}}
                                  << unknown;
}

void StationEndpointsTest::pumpMonitorRefusals() {
    QFETCH(Headers, headers);
    QFETCH(QString, msg);

    const Json reply = send("GET", "/public/pumps/monitor", headers);
    // The exact key list also proves that a refusal carries no monitor field, not even an empty
    // one.
    QCOMPARE(keysOf(reply), (std::vector<std::string>{"status", "msg"}));
    QCOMPARE(reply["status"], Json("ERROR"));
    QCOMPARE(textOf(reply, "msg"), msg);
}

// Plain literals are stored as QString by the << operator, so they fit the QString columns, while
// the body needs a real QByteArray from encode(). An empty workingShift tells the test to expect
// no working day; startDate and shiftMatches are then not looked at.
void StationEndpointsTest::loginTag_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("companyId");
    QTest::addColumn<QString>("stationId");
    QTest::addColumn<QString>("shift");        // the station's current shift
    QTest::addColumn<QString>("workingShift"); // empty: no working day open
    QTest::addColumn<QString>("startDate");
    QTest::addColumn<bool>("shiftMatches");

    const QString morning = QStringLiteral("Turno Mañana");
    QTest::newRow("1001: open day in the current shift")
        << encode(tagBody("1001", "1", "1")) << "11"
        << "1"
        << "11" << morning << morning << "2024-03-01 06:02:15" << true;
    QTest::newRow("1002: no working day") << encode(tagBody("1002", "1", "1")) << "12"
                                          << "1"
                                          << "11" << morning << QString() << QString() << false;
    // The day was opened in the night shift of the previous date and is still open while the
    // station is in the morning shift, so the two shift codes must differ.
    QTest::newRow("1003: day open in another shift") << encode(tagBody("1003", "1", "1")) << "13"
                                                     << "1"
                                                     << "11" << morning << "Turno Noche"
                                                     << "2024-02-29 22:05:40" << false;
    QTest::newRow("2001: second company, open day") << encode(tagBody("2001", "2", "1")) << "21"
                                                    << "2"
                                                    << "21"
                                                    << "Turno Tarde"
                                                    << "Turno Tarde"
                                                    << "2024-03-01 14:01:30" << true;
    QTest::newRow("2003: second company, another shift")
        << encode(tagBody("2003", "2", "1")) << "23"
        << "2"
        << "21"
        << "Turno Tarde" << morning << "2024-03-01 05:58:02" << false;
    // Empty company and group strings put no restriction on the search, and the answer must equal
    // that of the first row. Null in their place is refused, as loginTagRefusals_data() shows.
    QTest::newRow("nothing stored: the tag alone decides")
        << encode(tagBody("1001", "", "")) << "11"
        << "1"
        << "11" << morning << morning << "2024-03-01 06:02:15" << true;
}

void StationEndpointsTest::loginTag() {
    QFETCH(QByteArray, body);
    QFETCH(QString, userId);
    QFETCH(QString, companyId);
    QFETCH(QString, stationId);
    QFETCH(QString, shift);
    QFETCH(QString, workingShift);
    QFETCH(QString, startDate);
    QFETCH(bool, shiftMatches);

    const Json reply = send("POST", "/public/auth/pc/loginTag", {}, body);
    // Builds the expected key order in three steps, since "working" sits between
    // "activityEconomic" and "salePoint" and must be absent altogether when no day is open.
    std::vector<std::string> keys{
        "status", "msg", "APP-token", "user", "company", "operationCenter", "activityEconomic"};
    if (!workingShift.isEmpty())
        keys.push_back("working");
    keys.insert(keys.end(), {"salePoint", "schedule"});
    QCOMPARE(keysOf(reply), keys);

    const LoginTagResponse read = LoginTagResponse::fromJson(reply);
    QVERIFY(read.base.isSuccess());
    QCOMPARE(read.user->idUser, std::optional<QString>(userId));
    QCOMPARE(read.company->idCompany, std::optional<QString>(companyId));
    // The address comes from the running simulator, so the terminal is sent to this same instance
    // for its pump updates.
    QCOMPARE(read.company->urlSocketPumpsListener, std::optional<QString>(sim_->stompUrl()));
    QCOMPARE(read.operationCenter->size(), 1);
    QCOMPARE(read.operationCenter->first().idOperationCenter, std::optional<QString>(stationId));
    QVERIFY(read.operationCenter->first().idPriceList.has_value());
    QVERIFY(!read.activityEconomic->isEmpty());
    for (const EconomicActivity& activity : *read.activityEconomic)
        QCOMPARE(activity.idCompany, std::optional<QString>(companyId));
    QCOMPARE(read.salePoint->idCompany, std::optional<QString>(companyId));
    QCOMPARE(read.schedule->descriptionSchedule, std::optional<QString>(shift));

    QCOMPARE(read.working.has_value(), !workingShift.isEmpty());
    if (read.working) {
        const Work& day = *read.working;
        QCOMPARE(day.descriptionSchedule, std::optional<QString>(workingShift));
        QCOMPARE(day.startDate, std::optional<QString>(startDate));
        QCOMPARE(day.idUser, std::optional<QString>(userId));
        QCOMPARE(day.idOperationCenter, std::optional<QString>(stationId));
        // A working day carries two shifts: the one it was opened in and the station's current
        // one. The latter must agree with the schedule given at the top level of the reply.
        QCOMPARE(day.idScheduleCurrent, read.schedule->idSchedule);
        // Both codes must be present before they are compared, because two empty optionals are
        // equal and would pass for a matching shift.
        QVERIFY(day.idScheduleEnc.has_value() && day.idScheduleCurrentEnc.has_value());
        // Equality of the codes is what tells whether the day belongs to the current shift. Tag
        // 1001 has a morning day in the morning shift, so they are equal; tag 1003 has a night day
        // in the morning shift, so they differ.
        QCOMPARE(day.idScheduleEnc == day.idScheduleCurrentEnc, shiftMatches);
        // The codes are opaque: not the plain ids.
        QVERIFY(day.idScheduleEnc != day.idSchedule);
    }

    // Every login gets a token of its own.
    QVERIFY(read.appToken.has_value() && read.appToken->size() >= 24);
    // Repeats the login on the same simulator with the same body, so that a token derived from the
    // request alone would be caught.
    const Json again = send("POST", "/public/auth/pc/loginTag", {}, body);
    QCOMPARE(again["status"], Json("SUCCESS"));
    // Needed before the comparison below: for a missing or non-string token textOf() returns an
    // empty string, which would differ from the first token and pass.
    QVERIFY(again["APP-token"].is_string());
    QVERIFY(textOf(again, "APP-token") != *read.appToken);
}

// A well-formed body that matches no attendant is answered as an unknown tag; a body that is not
// an object with three string values under the expected keys is answered as invalid. Tags are
// compared exactly, so surrounding spaces are not trimmed. Tag 1001 belongs to company 1 and is
// unknown when asked for as company 2.
void StationEndpointsTest::loginTagRefusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("msg");

    const QString unknown = QStringLiteral("TAG no registrado");
    const QString invalid = QStringLiteral("Solicitud inválida");
    QTest::newRow("unknown tag") << encode(tagBody("9999", "1", "1")) << unknown;
    QTest::newRow("empty tag") << encode(tagBody("", "1", "1")) << unknown;
    QTest::newRow("tag with spaces around") << encode(tagBody(" 1001 ", "1", "1")) << unknown;
    QTest::newRow("another company's attendant") << encode(tagBody("1001", "2", "1")) << unknown;
    QTest::newRow("another business group") << encode(tagBody("2001", "2", "7")) << unknown;
    QTest::newRow("not JSON") << QByteArray("tag=1001") << invalid;
    QTest::newRow("array") << QByteArray("[\"1001\"]") << invalid;
    QTest::newRow("tag as a number")
        << encode(Json{{"tag", 1001}, {"company", "1"}, {"bussinnesGroup", "1"}}) << invalid;
    QTest::newRow("company as null")
        << encode(Json{{"tag", "1001"}, {"company", nullptr}, {"bussinnesGroup", "1"}}) << invalid;
    QTest::newRow("group key spelt the usual way")
        << encode(Json{{"tag", "1001"}, {"company", "1"}, {"bussinessGroup", "1"}}) << invalid;
}

void StationEndpointsTest::loginTagRefusals() {
    QFETCH(QByteArray, body);
    QFETCH(QString, msg);

    const Json reply = send("POST", "/public/auth/pc/loginTag", {}, body);
    QCOMPARE(keysOf(reply), (std::vector<std::string>{"status", "msg"}));
    QCOMPARE(reply["status"], Json("ERROR"));
    QCOMPARE(textOf(reply, "msg"), msg);
}

void StationEndpointsTest::documentTypes_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("types"); // names, in order

    QTest::newRow("Costa Rica") << Headers{{"idCountry", "1"}} << "SUCCESS"
                                << QStringList{"Cédula Física", "Cédula Jurídica", "DIMEX", "NITE"};
    // A country without types is a success with an empty list, while a missing header is an error
    // with no list at all.
    QTest::newRow("a country without types")
        << Headers{{"idCountry", "2"}} << "SUCCESS" << QStringList{};
    QTest::newRow("no country") << Headers{} << "ERROR" << QStringList{};
}

void StationEndpointsTest::documentTypes() {
    QFETCH(Headers, headers);
    QFETCH(QString, status);
    QFETCH(QStringList, types);

    const DocumentTypesResponse read =
        DocumentTypesResponse::fromJson(send("GET", "/public/customer/documents", headers));
    QCOMPARE(read.base.status, std::optional<QString>(status));
    QVERIFY(read.base.msg.has_value());
    // Tells an empty list from an absent one, which the comparison of names at the end cannot do.
    QCOMPARE(read.idenDocuments.has_value(), status == QLatin1String("SUCCESS"));
    QStringList names;
    for (const DocumentType& type : read.idenDocuments.value_or(QList<DocumentType>())) {
        names << type.nmIdentification.value_or(QString());
        // The pattern is tried with the same anchors that findCustomer() puts around it, so it has
        // to be valid in the form in which it is applied.
        QVERIFY(QRegularExpression(QLatin1Char('^') + type.regexValid.value_or(QString()) +
                                   QLatin1Char('$'))
                    .isValid());
    }
    // List comparison is ordered, so the types must arrive in the sequence given by the row.
    QCOMPARE(names, types);
}

// The type header selects the group of methods, and ALL returns the groups one after another: for
// company 1 that is three from C, one from CC and one from PP, five in all. Matching is case
// sensitive, so "c" is an unknown type and an error. An unknown company, in contrast, is a success
// with an empty list.
void StationEndpointsTest::paymentMethods_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("methods");

    QTest::newRow("cash sale") << Headers{{"idCompany", "1"}, {"type", "C"}} << "SUCCESS"
                               << QStringList{"Efectivo", "Tarjeta", "SINPE Móvil"};
    QTest::newRow("credit line") << Headers{{"idCompany", "1"}, {"type", "CC"}} << "SUCCESS"
                                 << QStringList{"Crédito"};
    QTest::newRow("prepaid line") << Headers{{"idCompany", "1"}, {"type", "PP"}} << "SUCCESS"
                                  << QStringList{"Prepago"};
    QTest::newRow("all, for deposits")
        << Headers{{"idCompany", "1"}, {"type", "ALL"}} << "SUCCESS"
        << QStringList{"Efectivo", "Tarjeta", "SINPE Móvil", "Crédito", "Prepago"};
    QTest::newRow("second company") << Headers{{"idCompany", "2"}, {"type", "C"}} << "SUCCESS"
                                    << QStringList{"Efectivo", "Tarjeta"};
    QTest::newRow("unknown company")
        << Headers{{"idCompany", "9"}, {"type", "C"}} << "SUCCESS" << QStringList{};
    QTest::newRow("unknown type") << Headers{{"idCompany", "1"}, {"type", "X"}} << "ERROR"
                                  << QStringList{};
    QTest::newRow("type in lower case")
        << Headers{{"idCompany", "1"}, {"type", "c"}} << "ERROR" << QStringList{};
    QTest::newRow("no type") << Headers{{"idCompany", "1"}} << "ERROR" << QStringList{};
    QTest::newRow("no company") << Headers{{"type", "C"}} << "ERROR" << QStringList{};
}

void StationEndpointsTest::paymentMethods() {
    QFETCH(Headers, headers);
    QFETCH(QString, status);
    QFETCH(QStringList, methods);

    const PaymentMethodsResponse read =
        PaymentMethodsResponse::fromJson(send("GET", "/public/pos/paymentMethods", headers));
    QCOMPARE(read.base.status, std::optional<QString>(status));
    QCOMPARE(read.paymentMethods.has_value(), status == QLatin1String("SUCCESS"));
    QCOMPARE(names(read.paymentMethods), methods);
    // The screens tell methods apart by the pair of ids.
    QSet<QPair<QString, QString>> pairs;
    for (const PaymentMethod& method : read.paymentMethods.value_or(QList<PaymentMethod>()))
        pairs.insert({*method.idPaymentMethod, *method.idPaymentMethodCompany});
    // A set drops duplicates, so equal sizes mean that no two methods share the same pair: the ALL
    // row needs five distinct pairs for its five methods.
    QCOMPARE(pairs.size(), methods.size());
}

// The number is looked up together with its type, so the company's number under type 1 finds
// nobody. It is also compared as written: the dashed form does not find the person stored without
// dashes. Where the name is empty the two counts are not used, as the test returns before it
// reaches them.
void StationEndpointsTest::findCustomer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name"); // empty: nobody found
    QTest::addColumn<int>("phones");
    QTest::addColumn<int>("emails");

    QTest::newRow("person") << encode(findBody(1, "114560789")) << "Laura" << 1 << 1;
    QTest::newRow("company") << encode(findBody(2, "3101123456")) << "Transportes Tico Express" << 1
                             << 2;
    // Null is accepted for the company and the group here, unlike in the tag login, and must find
    // the same customer as the ids do.
    Json nothingStored = findBody(1, "114560789");
    nothingStored["idCompany"] = nullptr;
    nothingStored["idBussinesGroup"] = nullptr;
    QTest::newRow("no company stored") << encode(nothingStored) << "Laura" << 1 << 1;
    QTest::newRow("number of another type")
        << encode(findBody(1, "3101123456")) << QString() << 0 << 0;
    QTest::newRow("unknown number") << encode(findBody(1, "999999999")) << QString() << 0 << 0;
    QTest::newRow("number with dashes")
        << encode(findBody(1, "1-1456-0789")) << QString() << 0 << 0;
}

void StationEndpointsTest::findCustomer() {
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QFETCH(int, phones);
    QFETCH(int, emails);

    const Json reply = send("POST", "/public/customer/find", {}, body);
    const FindCustomerResponse read = FindCustomerResponse::fromJson(reply);
    // Nobody found is still an answer: a success without a customer.
    QVERIFY(read.base.isSuccess());
    QCOMPARE(read.customer.has_value(), !name.isEmpty());
    // Checked on the raw reply as well, because contains() is true for a key holding null: when
    // nobody is found the key itself has to be left out.
    QCOMPARE(reply.contains("customer"), !name.isEmpty());
    // The checks below read the customer's fields, so they apply only to rows that found one.
    if (!read.customer)
        return;
    QCOMPARE(read.customer->name, std::optional<QString>(name));
    QCOMPARE(read.customer->enabled, std::optional<bool>(true));
    QCOMPARE(CustomerExtra::phones(*read.customer->customerExtras).size(), phones);
    QCOMPARE(CustomerExtra::emails(*read.customer->customerExtras).size(), emails);

    // The seeded number passes its own document type's validation.
    const DocumentTypesResponse types = DocumentTypesResponse::fromJson(
        send("GET", "/public/customer/documents", {{"idCountry", "1"}}));
    // Looks up the customer's own type among those of country 1. The result is compared with end()
    // before it is dereferenced, since a customer whose type is not offered would match nothing.
    const auto type = std::find_if(
        types.idenDocuments->begin(), types.idenDocuments->end(), [&](const DocumentType& t) {
            return t.idTypeIdentification == read.customer->idTypeIdentification;
        });
    QVERIFY(type != types.idenDocuments->end());
    // The anchors make the pattern cover the whole number; without them a match on part of a
    // longer number would be enough.
    const QRegularExpression valid(QLatin1Char('^') + *type->regexValid + QLatin1Char('$'));
    QVERIFY(valid.match(*read.customer->cdIdentification).hasMatch());
}

// Each body departs from a valid one in a single respect or is not JSON at all. Types are checked
// strictly: the number must be a string, the document type an integer, and the country present.
// The company may be null, as findCustomer_data() shows, but not the string "1".
void StationEndpointsTest::findCustomerRefusesMalformedBodies_data() {
    QTest::addColumn<QByteArray>("body");

    Json noCountry = findBody(1, "114560789");
    noCountry.erase("idCountry");
    Json companyAsText = findBody(1, "114560789");
    companyAsText["idCompany"] = "1";
    QTest::newRow("not JSON") << QByteArray("numDocument=114560789");
    QTest::newRow("empty body") << QByteArray();
    QTest::newRow("number as a number") << encode(findBody(1, 114560789));
    QTest::newRow("type as text") << encode(findBody("1", "114560789"));
    QTest::newRow("type as a fraction") << encode(findBody(1.5, "114560789"));
    QTest::newRow("no country") << encode(noCountry);
    QTest::newRow("company as text") << encode(companyAsText);
}

void StationEndpointsTest::findCustomerRefusesMalformedBodies() {
    QFETCH(QByteArray, body);

    const Json reply = send("POST", "/public/customer/find", {}, body);
    // A refusal has a message and the status ERROR, which sets it apart from a search that finds
    // nobody and still reports success.
    QCOMPARE(keysOf(reply), (std::vector<std::string>{"status", "msg"}));
    QCOMPARE(reply["status"], Json("ERROR"));
    QCOMPARE(textOf(reply, "msg"), QStringLiteral("Solicitud inválida"));
}

// Provides a main() with a QCoreApplication, which gives the network classes their event loop
// without needing a display. The moc output is included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(StationEndpointsTest)
#include "station_endpoints_test.moc"
