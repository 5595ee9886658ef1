/*
 * Runs the terminal's take-over calls over real HTTP against a StationSimulator living in the
 * test's own process, so each answer can be compared with the simulator's state. A test slot calls
 * validate(), resume() or authorize(); they go through asAttendant(), which logs the tag in on
 * first use and adds its token, and then send(), which adds the API key, waits for the reply and
 * returns an HttpResult. Refusal tests take a snapshot() before the call and compare it
 * afterwards. init() builds a new simulator for each row and clears the cached tokens with it, so
 * no row depends on another. The _data slots hold the requests and the exact texts expected.
 */
#include "authorization_ledger.h"
#include "model/pump.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"
#include "record_keys.h"
#include "resources/stomp_client.h"
#include "station_simulator.h"
#include "stomp_broker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

// Lets Json be the type of a test column (addColumn and QFETCH). The macro specialises a template
// of Qt's own namespace, so it stands at global scope and before the first use.
Q_DECLARE_METATYPE(nlohmann::ordered_json)

namespace {

// Upper bound of a single wait, for an HTTP reply or for a condition on the feed. A wait ends as
// soon as what it waits for happens, so a generous value costs time only when a test fails.
constexpr int kTimeoutMs = 5000;

// What is left of a reply once the QNetworkReply is gone. "finished" false means that the wait ran
// out, and the other fields then describe a reply that was still under way.
struct HttpResult {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray body;
    Json json; // null when the body is not JSON
};

// The keys in the order of the text, since ordered_json keeps insertion order. Comparing two
// results therefore checks the order of the keys as well as their presence: {"msg","status"} is
// not {"status","msg"}.
Keys keysOf(const Json& object) {
    Keys keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The same for the key lists of record_keys, so both sides of a comparison have one type. The
// range constructor is needed because a std::string is made from a string_view only explicitly.
template <std::size_t N>
Keys keysOf(const std::array<std::string_view, N>& keys) {
    return Keys(keys.begin(), keys.end());
}

// The text under a key, or an empty QString when the key is absent, the value is not a JSON
// string, or "object" is not an object. A number 5 thus never passes for "5", which keeps the
// comparisons strict about the JSON type. An absent key and an empty text look the same here;
// keysOf() tells them apart.
QString textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// One text per record, in list order. A record without the key still adds an empty entry, so a
// comparison also catches a wrong number of records. It serves for names and prices as well as
// ids.
QStringList idsOf(const Json& list, const char* key) {
    QStringList ids;
    for (const Json& record : list)
        ids << textOf(record, key);
    return ids;
}

// dump() without arguments writes compact UTF-8 in insertion order, so the body goes out with its
// keys in the order the test wrote them.
QByteArray encode(const Json& body) {
    return QByteArray::fromStdString(body.dump());
}

// The keys of a validation or continue answer that carries a dispense.
Keys dispenseKeys(bool withCustomer) {
    // The list is in the order of the answer, because keysOf() compares order too.
    Keys keys{"status",         "msg", "authorization", "authorization_hash", "type_transaction",
              "id_client_limit"};
    // The customer comes right after the line's id and before the product, so it has to be added
    // before the tail is appended. An answer without a customer must lack the key altogether; a
    // null there would fail the comparison.
    if (withCustomer)
        keys.push_back("authorization_customer");
    keys.insert(keys.end(), {"product", "pump_data", "requiredInvoice"});
    return keys;
}

// A refusal carries these two keys and nothing more. A granted authorization and an accepted
// invoice change answer with the same two.
const Keys kEnvelope{"status", "msg"};
// The paths leave out "/api-gas", which send() puts in front. scriptNextReply() takes this short
// form too, while the simulator's request log holds the full path.
const QString kValidatePath = QStringLiteral("/public/pumps/validatePump");
const QString kProductsPath = QStringLiteral("/public/pumps/products");
const QString kCreditPath = QStringLiteral("/public/customer/creditLine");
const QString kPrepaidPath = QStringLiteral("/public/customer/prepaidLine");
// The text expected, with HTTP 400, when a body is not JSON or has a key of the wrong type or
// missing.
const QString kInvalid = QStringLiteral("Solicitud inválida");

QString continuePath(const QString& fp) {
    return QStringLiteral("/public/pumps/pump/continue/") + fp;
}

QString invoicePath(const QString& fp) {
    return QStringLiteral("/public/pumps/require/pump/%1/invoice").arg(fp);
}

QString authorizePath(const QString& fp) {
    return QStringLiteral("/public/pumps/authorizePump/") + fp;
}

// The headers of company 1 and station 11, with one more when a name is given: sabana("pump", "5")
// or sabana("force", "1"). Without arguments it gives a request that lacks that header, which
// several refusal rows need.
Headers sabana(const QByteArray& extraName = {}, const QByteArray& extraValue = {}) {
    Headers headers{{"idCompany", "1"}, {"idOperationCenter", "11"}};
    if (!extraName.isEmpty())
        headers.emplaceBack(extraName, extraValue);
    return headers;
}

// A hash in the terminal's form ("yyyyMMdd-HHmmss-xxxxxxxx"), new for every call.
QString freshHash() {
    // The counter lives as long as the program, not just one test. It fills the last part in
    // hexadecimal, padded to eight digits: call 26 gives "20240301-120000-0000001a". A repeated
    // value would be refused as an authorization already registered.
    static int serial = 0;
    return QStringLiteral("20240301-120000-%1").arg(++serial, 8, 16, QLatin1Char('0'));
}

// What the calculator sends for 1001 (open day 7001 in the current shift) at La Sabana: ₡5,000
// of Regular on pump 1, cash.
Json authorizeBody(const QString& scheduleEnc) {
    // The quantity follows from the amount: 5000 / 815 = 6.13497, rounded to 6.135. The JSON types
    // matter as much as the values: the pump and the unit price are text while ids, amount and
    // quantity are numbers, and authorizeRefusals_data() shows that swapping them is refused. An
    // empty scheduleEnc (no login, or no open day) becomes 0. Each call takes a new hash, so two
    // bodies from here are two authorizations.
    return Json{{"idCompany", 1},
                {"idOperationCenter", 11},
                {"pump", "1"},
                {"idProduct", 2},
                {"idPriceList", 3},
                {"idGasAuthType", 2},
                {"idWorkingDay", 7001},
                {"idSchedule", 1},
                {"idScheduleEnc", scheduleEnc.toLongLong()},
                {"typeTransaction", "C"},
                {"quantity", 6.135},
                {"amount", 5000.0},
                {"unitPrice", "815.00"},
                {"origin", "windows"},
                {"authorizationHash", freshHash().toStdString()},
                {"needInvoice", true},
                {"needCoupons", false}};
}

// The body paid on a line, as the calculator writes it: the line's ids after the schedule and
// the extras at the end.
Json onLine(Json body, const char* type, const char* line, const char* person, const char* vehicle,
            const char* plate) {
    // The object is rebuilt key by key, since ordered_json can only add a new key at the end.
    Json out = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        // The line's ids go in just before typeTransaction. A body without that key would come out
        // without the ids, so this expects one made by authorizeBody().
        if (it.key() == "typeTransaction") {
            out["idClientLimit"] = line;
            out["idPersonCustomer"] = person;
            out["idVehicle"] = vehicle;
        }
        out[it.key()] = *it;
    }
    // The key was copied above, so assigning to it replaces the value and keeps its place;
    // "extras" is new and lands at the end.
    out["typeTransaction"] = type;
    out["extras"] =
        Json::array({Json{{"idExtraInformation", "1"}, {"key", "PLACA"}, {"value", plate}},
                     Json{{"idExtraInformation", "2"}, {"key", "KM"}, {"value", "182300"}}});
    return out;
}

// Amounts, volumes and prices travel as text. A missing or unreadable one gives 0, so a check such
// as "greater than the last volume" fails on it.
double numberOf(const Json& object, const char* key) {
    return textOf(object, key).toDouble();
}

// The first pump with this number, as a copy, or null when there is none. textOf() and lettersOf()
// give empty text for null, so a loop that polls for a phase simply goes on.
Json pumpIn(const Json& pumps, const QString& fp) {
    for (const Json& pump : pumps) {
        if (textOf(pump, "fp") == fp)
            return pump;
    }
    return Json();
}

// The two state letters together, the form the tests compare phases in: "Ai" authorized, "Ap"
// pumping, "Ci" finished.
QString lettersOf(const Json& pump) {
    return textOf(pump, "tstat") + textOf(pump, "pstat");
}

} // namespace

// The endpoints of the pump take-over, the dispense authorization and the client lines: every
// answer of the demo pumps, the stateful chain validate -> products -> authorize -> feed ->
// pumping -> finished within the limit -> continue, the take-over confirmation and the invoice
// change, the lines by plate and their balances, strict refusals, and scripted faults on every
// endpoint. Answers are read with the terminal's own readers where it has them.
class PumpTakeoverEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls these two around each row of a table, not just around each slot, so a row may
    // take over a pump or use up a balance and the next one still starts from the seed.
    void init();
    void cleanup();

    // QtTest pairs the slots by name: the one ending in _data fills the table, and the other runs
    // once for each of its rows.
    void validatePumpAnswersEveryDemoPump_data();
    void validatePumpAnswersEveryDemoPump();
    void validatePumpRefusals_data();
    void validatePumpRefusals();

    void takingOverAnotherAttendantsDispense();
    void takingOverAReservation();
    void continueRefusals_data();
    void continueRefusals();
    void invoiceChangeOfARunningDispense();
    void requireInvoiceRefusals_data();
    void requireInvoiceRefusals();

    void pumpProducts_data();
    void pumpProducts();
    void pumpProductsRefusals_data();
    void pumpProductsRefusals();

    void authorizationChainThroughTheFeed();
    void dispensesStopWithinTheirLimit_data();
    void dispensesStopWithinTheirLimit();
    void authorizeRefusals_data();
    void authorizeRefusals();
    void theSameAuthorizationIsGrantedOnce();
    void companyPaymentTypesAreEnforced();

    void creditLines_data();
    void creditLines();
    void lineSearchRefusals_data();
    void lineSearchRefusals();

    void demoLeavesTheScenarioPumpsAlone();
    void aDemoDispenseTakenForBillingStaysFinished();
    void generatedForecourtsDropTheScenarios();

    void apiKeyGuardsEveryTakeoverEndpoint_data();
    void apiKeyGuardsEveryTakeoverEndpoint();
    void scriptedFaultsReachEveryTakeoverEndpoint_data();
    void scriptedFaultsReachEveryTakeoverEndpoint();

    void takeoverSeedProblemsAreReported_data();
    void takeoverSeedProblemsAreReported();

private:
    HttpResult send(const QByteArray& method, const QString& path, Headers headers,
                    const QByteArray& body = {}, bool withKey = true);
    QByteArray tokenOf(const QString& tag);
    QString scheduleEncOf(const QString& tag);
    HttpResult asAttendant(const QString& tag, const QByteArray& method, const QString& path,
                           Headers headers, const QByteArray& body = {});
    HttpResult validate(const QString& tag, const QString& fp);
    HttpResult resume(const QString& tag, const QString& fp, const QByteArray& force);
    HttpResult authorize(const QString& tag, const QString& fp, const Json& body);
    // Steps the demo until the pump finishes its dispense; the letters it went through.
    QStringList stepUntilFinished(const QString& station, const QString& fp);
    // Everything these endpoints can change, to show that a refusal changed nothing.
    Json snapshot() const;
    static void addEndpointRows();

    // Shared by all tests; cleanup() drops its open connections along with the simulator they led
    // to.
    QNetworkAccessManager nam_;
    // Owned here and made anew by init(). companyPaymentTypesAreEnforced() puts one with another
    // seed in its place.
    std::unique_ptr<StationSimulator> sim_;
    // Tag to APP-token, filled by tokenOf(). The tokens belong to the running simulator and are
    // worthless to the next one.
    QHash<QString, QByteArray> tokens_;
    // Tag to the schedule code of the attendant's open day, which the same login delivers. A tag
    // whose login brings no working day has no entry.
    QHash<QString, QString> scheduleCodes_;
};

// A check that fails here also keeps the test function from running on a simulator without a seed
// or a port.
void PumpTakeoverEndpointsTest::init() {
    // The simulator is on this machine; a proxy set for the system must not get between.
    nam_.setProxy(QNetworkProxy::NoProxy);
    sim_ = std::make_unique<StationSimulator>();
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    // A token kept from the simulator before would be refused by this one with 401, in tests that
    // have nothing to do with tokens.
    tokens_.clear();
    scheduleCodes_.clear();
}

// The simulator goes first, then the connections kept alive to it. The next test's first request
// then opens a new connection instead of finding a dead one.
void PumpTakeoverEndpointsTest::cleanup() {
    sim_.reset();
    nam_.clearConnectionCache();
}

// Sends one request and runs the event loop until the reply ends or the time is up. Headers come
// by value because the key and the content type are added to them. withKey=false leaves out the
// API key, so that a test can send none or a wrong one of its own.
HttpResult PumpTakeoverEndpointsTest::send(const QByteArray& method, const QString& path,
                                           Headers headers, const QByteArray& body, bool withKey) {
    QNetworkRequest request(QUrl(sim_->address() + QStringLiteral("/api-gas") + path));
    // The key goes in front of the caller's headers. setRawHeader() replaces an earlier header of
    // the same name, so a value given by the caller would win.
    if (withKey)
        headers.emplaceFront("API-key", sim_->apiKey().toUtf8());
    // Only a request with a body names its type; a GET, or the POST with an empty body, goes out
    // without one.
    if (!body.isEmpty())
        headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // Takes any verb, so GET and POST share this one path, as the endpoint tables need.
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    HttpResult result;
    // isFinished() is asked first because the spy only sees signals sent after it was made;
    // waiting for one already sent would last the full timeout.
    result.finished = reply->isFinished() || finished.wait(kTimeoutMs);
    result.error = reply->error();
    // Without an HTTP answer the attribute is an invalid QVariant and toInt() gives 0. That is how
    // a dropped connection is told from an error status.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // The last argument turns exceptions off: a body that is not JSON gives a discarded value
    // instead of throwing. The fault tests rely on this, as they send such bodies on purpose and
    // compare the raw bytes.
    result.json = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    // Everything needed has been copied out by now. The reply is deleted from the event loop, not
    // here, because this may still be within its signal handling.
    reply->deleteLater();
    return result;
}

// Logs the tag in on first use and answers from the cache afterwards. It calls send() and not
// asAttendant(), which would ask for the token again without end. A refused login returns an empty
// token and is not remembered, so the next call tries once more.
QByteArray PumpTakeoverEndpointsTest::tokenOf(const QString& tag) {
    if (!tokens_.contains(tag)) {
        const HttpResult login =
            send("POST", "/public/auth/pc/loginTag", {},
                 encode(Json{{"tag", tag.toStdString()}, {"company", ""}, {"bussinnesGroup", ""}}));
        const LoginTagResponse read = LoginTagResponse::fromJson(login.json);
        if (!read.base.isSuccess() || !read.appToken)
            return {};
        tokens_.insert(tag, read.appToken->toUtf8());
        // An attendant without an open day has no working day in the answer. scheduleEncOf() then
        // gives empty text, which authorizeBody() writes as 0.
        if (read.working)
            scheduleCodes_.insert(tag, read.working->idScheduleEnc.value_or(QString()));
    }
    return tokens_.value(tag);
}

// The token is not wanted here: the call is made because the login it may trigger fills
// scheduleCodes_.
QString PumpTakeoverEndpointsTest::scheduleEncOf(const QString& tag) {
    tokenOf(tag);
    return scheduleCodes_.value(tag);
}

// Adds the attendant's token to the request. An empty tag means no APP-token header at all, which
// is how the "no token" rows are sent.
HttpResult PumpTakeoverEndpointsTest::asAttendant(const QString& tag, const QByteArray& method,
                                                  const QString& path, Headers headers,
                                                  const QByteArray& body) {
    if (!tag.isEmpty())
        headers.emplaceBack("APP-token", tokenOf(tag));
    return send(method, path, headers, body);
}

// Asks what tapping the pump would offer. The station is fixed to 11, the one with the demo
// scenarios.
HttpResult PumpTakeoverEndpointsTest::validate(const QString& tag, const QString& fp) {
    return asAttendant(tag, "GET", kValidatePath, sabana("pump", fp.toUtf8()));
}

// Continues a held dispense. With force "0" a pump held by somebody else answers CONFIRM; with "1"
// it is taken over. The value is text because the rows also send ones that are refused.
HttpResult PumpTakeoverEndpointsTest::resume(const QString& tag, const QString& fp,
                                             const QByteArray& force) {
    return asAttendant(tag, "GET", continuePath(fp), sabana("force", force));
}

// No station headers here: the station travels in the body. The pump is given twice, in the path
// and in the body, and the two must agree, so a test for another pump changes body["pump"] as
// well.
HttpResult PumpTakeoverEndpointsTest::authorize(const QString& tag, const QString& fp,
                                                const Json& body) {
    return asAttendant(tag, "POST", authorizePath(fp), {}, encode(body));
}

// Moves the demo by hand, without a timer, so the result does not depend on the machine's speed.
// The list starts with the phase the pump is in and gets an entry only when the letters change,
// for instance Ai, Ap, Ci.
QStringList PumpTakeoverEndpointsTest::stepUntilFinished(const QString& station,
                                                         const QString& fp) {
    QStringList phases{lettersOf(pumpIn(sim_->pumps(station), fp))};
    // The bound keeps a pump that never finishes from looping for ever. The list then ends in
    // something other than "Ci", and the caller's comparison fails showing where it stopped.
    for (int step = 0; step < 40 && phases.last() != QLatin1String("Ci"); ++step) {
        sim_->stepDemo();
        const QString now = lettersOf(pumpIn(sim_->pumps(station), fp));
        if (now != phases.last())
            phases << now;
    }
    return phases;
}

// State to compare before and after a request: the pumps of three stations, the client lines with
// their balances, the number of authorizations granted, and who holds the reservation of pump 9.
// An authorization's needInvoice is not part of it; requireInvoiceRefusals() reads that flag from
// the ledger itself. A new endpoint that changes something else needs it added here, or its
// refusals prove less.
Json PumpTakeoverEndpointsTest::snapshot() const {
    Json state = Json::object();
    for (const char* station : {"11", "12", "21"})
        state["pumps"][station] = sim_->pumps(QString::fromLatin1(station));
    for (const char* line : {"9001", "9002", "9003", "9011", "9012", "9013", "9021", "9101"})
        state["lines"][line] = sim_->creditLine(QString::fromLatin1(line));
    // The count is enough because the log holds only what the terminal was granted; the seed's
    // authorizations are not in it, so it starts at 0.
    state["granted"] = sim_->authorizationLog().size();
    for (const char* fp : {"9"}) {
        // A null pointer means that the pump has no reservation, written as empty text so that
        // losing one or gaining one both show as a difference.
        const AuthorizationLedger::Entry* reserved = sim_->authorizations().reservation("11", fp);
        state["reservations"][fp] = reserved ? reserved->tag.toStdString() : "";
    }
    return state;
}

// The values of a row must follow the order of the columns, as QtTest matches them by position.
// Rows with status ERROR leave the last three empty, since such an answer has the envelope only.
// CONFIRM and NOCONTINUE rows fill them: those answers describe the dispense in full although the
// terminal may not go on yet.
void PumpTakeoverEndpointsTest::validatePumpAnswersEveryDemoPump_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("fp");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("authorization"); // empty: none
    QTest::addColumn<QString>("requiredInvoice");
    QTest::addColumn<QString>("product"); // the product of the answer

    // 1001 (Carlos) has his day open in the current shift: the table of the README.
    QTest::newRow("1: free") << "1001"
                             << "1"
                             << "SUCCESS"
                             << "Bomba 1 disponible" << QString() << "1"
                             << "1";
    // Being the attendant's own is not enough: a dispense can only be billed once it has finished.
    // It already requires an invoice ("1"), so no change is offered, unlike pump 4.
    QTest::newRow("2: his own dispense, still pumping")
        << "1001"
        << "2"
        << "NOCONTINUE"
        << "El despacho de la bomba 2 aún no termina"
        << "70012"
        << "1"
        << "2";
    QTest::newRow("3: free, diesel only") << "1001"
                                          << "3"
                                          << "SUCCESS"
                                          << "Bomba 3 disponible" << QString() << "1"
                                          << "3";
    // The "0" is what makes the terminal offer the change to an invoice; the status is the same
    // NOCONTINUE as for pump 2.
    QTest::newRow("4: his own dispense without invoice: the invoice change")
        << "1001"
        << "4"
        << "NOCONTINUE"
        << "El despacho de la bomba 4 aún no termina y se autorizó sin factura electrónica."
        << "70013"
        << "0"
        << "1";
    // The one demo dispense here that is paid on a client's line, so its answer also carries the
    // customer.
    QTest::newRow("5: his own finished dispense") << "1001"
                                                  << "5"
                                                  << "SUCCESS"
                                                  << "Despacho de la bomba 5 listo para facturar"
                                                  << "70009"
                                                  << "1"
                                                  << "2";
    QTest::newRow("6: nozzle lifted") << "1001"
                                      << "6"
                                      << "SUCCESS"
                                      << "Bomba 6 disponible" << QString() << "1"
                                      << "3";
    QTest::newRow("7: blocked") << "1001"
                                << "7"
                                << "ERROR"
                                << "La bomba 7 está bloqueada" << QString() << QString()
                                << QString();
    QTest::newRow("8: offline") << "1001"
                                << "8"
                                << "ERROR"
                                << "La bomba 8 no responde; revise el dispensador" << QString()
                                << QString() << QString();
    // The authorization is that of the reservation, although the pump is idle and nothing has been
    // dispensed.
    QTest::newRow("9: reserved for Esteban: the take-over confirmation")
        << "1001"
        << "9"
        << "CONFIRM"
        << "La bomba 9 está reservada para Esteban Chaves Ulate."
        << "70020"
        << "1"
        << "1";
    QTest::newRow("10: demo traffic, free at start") << "1001"
                                                     << "10"
                                                     << "SUCCESS"
                                                     << "Bomba 10 disponible" << QString() << "1"
                                                     << "2";
    QTest::newRow("unknown pump") << "1001"
                                  << "99"
                                  << "ERROR"
                                  << "La bomba 99 no existe en la estación" << QString()
                                  << QString() << QString();
    // 1003 (Esteban) has a day of another shift: held pumps only.
    QTest::newRow("1003 on Carlos's finished dispense")
        << "1003"
        << "5"
        << "CONFIRM"
        << "La bomba 5 tiene un despacho de Carlos Mora Vargas por ₡24,857.50."
        << "70009"
        << "1"
        << "2";
    // An error and not a question: while it is pumping, no confirmation would let another
    // attendant have it.
    QTest::newRow("1003 on Carlos's running dispense")
        << "1003"
        << "2"
        << "ERROR"
        << "La bomba 2 tiene un despacho en curso de Carlos Mora Vargas; espere a que termine"
        << QString() << QString() << QString();
    QTest::newRow("1003 on a free pump")
        << "1003"
        << "1"
        << "ERROR"
        << "Su turno abierto no es el turno actual de la estación; ciérrelo para continuar"
        << QString() << QString() << QString();
    // 1002 (Daniela) has no open day at all.
    QTest::newRow("1002 anywhere") << "1002"
                                   << "5"
                                   << "ERROR"
                                   << "No tiene un turno abierto; abra su turno para continuar"
                                   << QString() << QString() << QString();
}

// The answer is checked twice, as raw JSON for its keys and their order, and through
// PumpContinueResponse for what the terminal makes of it.
void PumpTakeoverEndpointsTest::validatePumpAnswersEveryDemoPump() {
    QFETCH(QString, tag);
    QFETCH(QString, fp);
    QFETCH(QString, status);
    QFETCH(QString, msg);
    QFETCH(QString, authorization);
    QFETCH(QString, requiredInvoice);
    QFETCH(QString, product);

    const Json before = snapshot();
    const HttpResult result = validate(tag, fp);
    QCOMPARE(result.status, 200);
    QCOMPARE(textOf(result.json, "status"), status);
    QCOMPARE(textOf(result.json, "msg"), msg);
    // Asking changes nothing.
    QCOMPARE(snapshot(), before);
    // A refusal has no dispense to read, so the checks below do not apply.
    if (status == QLatin1String("ERROR")) {
        QCOMPARE(keysOf(result.json), kEnvelope);
        return;
    }
    // On station 11 only the dispense of pump 5 belongs to a client, whoever asks. The rows on
    // pump 5 that are refused have returned above.
    const bool customer = fp == QLatin1String("5");
    QCOMPARE(keysOf(result.json), dispenseKeys(customer));
    QCOMPARE(keysOf(result.json["product"]), keysOf(record_keys::product));
    QCOMPARE(keysOf(result.json["pump_data"]), keysOf(record_keys::pump));
    // The whole record must be the one the monitor shows, not just a matching number.
    QCOMPARE(result.json["pump_data"], pumpIn(sim_->pumps("11"), fp));

    const PumpContinueResponse read = PumpContinueResponse::fromJson(result.json);
    QCOMPARE(read.base.status, std::optional<QString>(status));
    // A free pump has no authorization at all; it is compared as empty text, the way the table
    // writes it.
    QCOMPARE(read.authorization.authorization.value_or(QString()), authorization);
    QCOMPARE(read.requiredInvoice, std::optional<QString>(requiredInvoice));
    // The reader turns the "0" into the offer of the invoice change; "1" must not give it.
    QCOMPARE(read.isChangeRequiredInvoice(), requiredInvoice == QLatin1String("0"));
    QCOMPARE(read.product->idProduct, std::optional<QString>(product));
    QCOMPARE(read.product->idOperationCenter, std::optional<QString>(QStringLiteral("11")));
    QCOMPARE(read.pumpData->fp, std::optional<QString>(fp));
    if (!authorization.isEmpty()) {
        // A dispense always says how it is paid, so the terminal can load the payment methods.
        QVERIFY(read.authorization.typeTransaction.has_value());
        // Eight digits, six digits and eight lower-case hexadecimal digits, as in
        // "20240301-094110-4f1c2a9b".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"))
                    .match(*read.authorization.authorizationHash)
                    .hasMatch());
    }
    if (customer) {
        const AuthorizationCustomer& who = *read.authorization.authorizationCustomer;
        QCOMPARE(read.authorization.typeTransaction, std::optional<QString>(QStringLiteral("CC")));
        QCOMPARE(read.authorization.idClientLimit, std::optional<QString>(QStringLiteral("9001")));
        QCOMPARE(who.idTypeIdentification, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(who.cdIdentification, std::optional<QString>(QStringLiteral("3101123456")));
        QCOMPARE(who.name, std::optional<QString>(QStringLiteral("Transportes Tico Express")));
        QCOMPARE(who.plate, std::optional<QString>(QStringLiteral("CL-245871")));
        QCOMPARE(who.daysPaymentTerm, std::optional<QString>(QStringLiteral("30")));
        QCOMPARE(keysOf(result.json["authorization_customer"]),
                 keysOf(record_keys::authorizationCustomer));
        // The customer search of the take-over finds the client.
        const HttpResult found = send("POST", "/public/customer/find", {},
                                      encode(Json{{"idCompany", 1},
                                                  {"idBussinesGroup", 1},
                                                  {"idCountry", 1},
                                                  {"idTypeDocument", 2},
                                                  {"numDocument", "3101123456"}}));
        QCOMPARE(textOf(found.json, "msg"), QStringLiteral("Cliente encontrado"));
    } else {
        QVERIFY(!read.authorization.authorizationCustomer.has_value());
    }
}

// The HTTP status tells the kinds of refusal apart: 400 when the request lacks something, 401 when
// the attendant is not identified, and 200 with status ERROR when the request is well formed but
// the station says no. The terminal shows the message in each case, so the texts are compared
// whole.
void PumpTakeoverEndpointsTest::validatePumpRefusals_data() {
    QTest::addColumn<QString>("tag"); // empty: no token
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QString missing = QStringLiteral("Debe indicar la empresa, la estación de servicio y la "
                                           "bomba");
    const QString unknown = QStringLiteral("Estación de servicio no encontrada");
    QTest::newRow("no pump header") << "1001" << sabana() << 400 << missing;
    QTest::newRow("no company") << "1001" << Headers{{"idOperationCenter", "11"}, {"pump", "1"}}
                                << 400 << missing;
    QTest::newRow("no station") << "1001" << Headers{{"idCompany", "1"}, {"pump", "1"}} << 400
                                << missing;
    QTest::newRow("no token") << QString() << sabana("pump", "1") << 401
                              << "Debe identificarse con su TAG";
    QTest::newRow("unknown station")
        << "1001" << Headers{{"idCompany", "1"}, {"idOperationCenter", "99"}, {"pump", "1"}} << 200
        << unknown;
    // Station 21 exists but belongs to another company; the answer is the same as for a number
    // that does not exist.
    QTest::newRow("station of another company")
        << "1001" << Headers{{"idCompany", "1"}, {"idOperationCenter", "21"}, {"pump", "1"}} << 200
        << unknown;
    QTest::newRow("attendant of another company")
        << "2001" << sabana("pump", "1") << 200
        << "Su TAG no pertenece a la empresa de esta estación";
    // The pump is handled as text: one that is no number is simply not found, with the text
    // repeated in the message.
    QTest::newRow("pump that is not a number")
        << "1001" << sabana("pump", "uno") << 200 << "La bomba uno no existe en la estación";
}

// Each row must leave the state as it was, whatever the reason of the refusal.
void PumpTakeoverEndpointsTest::validatePumpRefusals() {
    QFETCH(QString, tag);
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const Json before = snapshot();
    const HttpResult result = asAttendant(tag, "GET", kValidatePath, headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QCOMPARE(snapshot(), before);

    // A token the station never issued is refused like none.
    if (tag.isEmpty()) {
        headers.emplaceBack("APP-token", "no-es-un-token");
        const HttpResult forged = send("GET", kValidatePath, headers);
        QCOMPARE(forged.status, 401);
        QCOMPARE(textOf(forged.json, "msg"),
                 QStringLiteral("Sesión de pistero no válida, identifíquese de nuevo con su TAG"));
    }
}

// Shows both halves of the take-over: the question leaves the pump with its owner, and only the
// forced request moves it, together with its authorization in the ledger.
void PumpTakeoverEndpointsTest::takingOverAnotherAttendantsDispense() {
    // Esteban taps Carlos's finished pump 5: the dialog asks first ...
    const HttpResult asked = resume("1003", "5", "0");
    QCOMPARE(textOf(asked.json, "status"), QStringLiteral("CONFIRM"));
    QCOMPARE(textOf(asked.json, "msg"),
             QStringLiteral("La bomba 5 tiene un despacho de Carlos Mora Vargas por ₡24,857.50."));
    QCOMPARE(textOf(pumpIn(sim_->pumps("11"), "5"), "personName"),
             QStringLiteral("Carlos Mora Vargas"));

    // ... and "TOMAR" forces it: the pump passes to Esteban, on the feed too.
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    // The spy was made after the question, so the single publication counted below comes from the
    // take-over itself.
    const HttpResult taken = resume("1003", "5", "1");
    QCOMPARE(keysOf(taken.json), dispenseKeys(true));
    const PumpContinueResponse read = PumpContinueResponse::fromJson(taken.json);
    QVERIFY(read.base.isSuccess());
    QCOMPARE(read.base.msg,
             std::optional<QString>(QStringLiteral("Despacho de la bomba 5 tomado de Carlos Mora "
                                                   "Vargas")));
    QCOMPARE(read.authorization.authorization, std::optional<QString>(QStringLiteral("70009")));
    QCOMPARE(read.pumpData->personName,
             std::optional<QString>(QStringLiteral("Esteban Chaves Ulate")));
    QCOMPARE(read.pumpData->idUser, std::optional<QString>(QStringLiteral("13")));
    // Only the holder changes. The amount, like the authorization's id, stays that of the dispense
    // already poured.
    QCOMPARE(read.pumpData->amount, std::optional<QString>(QStringLiteral("24857.50")));
    QVERIFY(!read.isChangeRequiredInvoice());
    QCOMPARE(published.count(), 1);
    // The first argument of the signal is the station whose pumps changed.
    QCOMPARE(published[0][0].toString(), QStringLiteral("11"));
    const Json pump = pumpIn(sim_->pumps("11"), "5");
    QCOMPARE(textOf(pump, "personName"), QStringLiteral("Esteban Chaves Ulate"));
    QCOMPARE(textOf(pump, "idPerson"), QStringLiteral("203"));
    // The ledger must agree with the pump. If only the name on the pump changed, the next request
    // would still judge by the old owner.
    QCOMPARE(sim_->authorizations().find("70009")->tag, QStringLiteral("1003"));

    // Now it is his: he continues without being asked, and Carlos is the one asked.
    QCOMPARE(textOf(resume("1003", "5", "0").json, "status"), QStringLiteral("SUCCESS"));
    const HttpResult carlos = resume("1001", "5", "0");
    QCOMPARE(textOf(carlos.json, "status"), QStringLiteral("CONFIRM"));
    QCOMPARE(
        textOf(carlos.json, "msg"),
        QStringLiteral("La bomba 5 tiene un despacho de Esteban Chaves Ulate por ₡24,857.50."));
}

// A reservation is held in the ledger and does not show on the pump, so taking it over moves the
// ledger's tag and nothing on the monitor.
void PumpTakeoverEndpointsTest::takingOverAReservation() {
    QCOMPARE(sim_->authorizations().reservation("11", "9")->tag, QStringLiteral("1003"));
    QCOMPARE(textOf(validate("1001", "9").json, "status"), QStringLiteral("CONFIRM"));
    // The reservation keeps the pump from being authorized by someone else.
    const QString enc = scheduleEncOf("1001");
    Json body = authorizeBody(enc);
    // Pump 9 is authorized here for product 1 at its price of 845.00. The body has to be right in
    // everything else, so that the reservation is what refuses it; the same body is granted
    // further down.
    body["pump"] = "9";
    body["idProduct"] = 1;
    body["unitPrice"] = "845.00";
    const HttpResult refused = authorize("1001", "9", body);
    QCOMPARE(textOf(refused.json, "msg"),
             QStringLiteral("La bomba 9 está reservada para Esteban Chaves Ulate"));

    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    const HttpResult taken = resume("1001", "9", "1");
    const PumpContinueResponse read = PumpContinueResponse::fromJson(taken.json);
    QVERIFY(read.base.isSuccess());
    QCOMPARE(read.base.msg, std::optional<QString>(QStringLiteral(
                                "Reserva de la bomba 9 tomada de Esteban Chaves Ulate")));
    QCOMPARE(read.authorization.authorization, std::optional<QString>(QStringLiteral("70020")));
    QCOMPARE(read.authorization.typeTransaction, std::optional<QString>(QStringLiteral("C")));
    QVERIFY(!read.pumpData->hasPersonName()); // a reservation does not show on the monitor
    // Nothing visible changed, so nothing is published, unlike the take-over of pump 5.
    QCOMPARE(published.count(), 0);
    QCOMPARE(sim_->authorizations().reservation("11", "9")->tag, QStringLiteral("1001"));

    const HttpResult own = validate("1001", "9");
    QCOMPARE(textOf(own.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(own.json, "authorization"), QStringLiteral("70020"));
    // A new hash makes this second attempt an authorization of its own, apart from the refused
    // one.
    body["authorizationHash"] = freshHash().toStdString();
    QCOMPARE(textOf(authorize("1001", "9", body).json, "status"), QStringLiteral("SUCCESS"));
    // Granting the authorization uses the reservation up. Had it stayed, the pump would be held
    // twice.
    QCOMPARE(sim_->authorizations().reservation("11", "9"), nullptr);
    QCOMPARE(textOf(pumpIn(sim_->pumps("11"), "9"), "personName"),
             QStringLiteral("Carlos Mora Vargas"));
}

// "force" has no default and takes 0 or 1 only. Were a missing or odd value read as either one, a
// malformed request could take a pump or hide the mistake.
void PumpTakeoverEndpointsTest::continueRefusals_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("fp");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QString noForce = QStringLiteral("Debe indicar \"force\" con 0 o 1");
    QTest::newRow("no force") << "1001"
                              << "5" << sabana() << 400 << noForce;
    QTest::newRow("force 2") << "1001"
                             << "5" << sabana("force", "2") << 400 << noForce;
    QTest::newRow("force true") << "1001"
                                << "5" << sabana("force", "true") << 400 << noForce;
    QTest::newRow("no station") << "1001"
                                << "5" << Headers{{"idCompany", "1"}, {"force", "0"}} << 400
                                << "Debe indicar la empresa y la estación de servicio";
    QTest::newRow("no token") << QString() << "5" << sabana("force", "0") << 401
                              << "Debe identificarse con su TAG";
    // Forcing takes over a dispense that exists; it does not create one on a free pump.
    QTest::newRow("free pump") << "1001"
                               << "1" << sabana("force", "1") << 200
                               << "La bomba 1 no tiene un despacho pendiente";
    // Force skips the question, not the rules: a dispense that is still running stays with its
    // attendant.
    QTest::newRow("running dispense of another, even forced")
        << "1003"
        << "4" << sabana("force", "1") << 200
        << "La bomba 4 tiene un despacho en curso de Carlos Mora Vargas; espere a que termine";
    QTest::newRow("unknown pump") << "1001"
                                  << "13" << sabana("force", "0") << 200
                                  << "La bomba 13 no existe en la estación";
    QTest::newRow("no open day") << "1002"
                                 << "5" << sabana("force", "1") << 200
                                 << "No tiene un turno abierto; abra su turno para continuar";
    QTest::newRow("another company's attendant")
        << "2001"
        << "5" << sabana("force", "1") << 200
        << "Su TAG no pertenece a la empresa de esta estación";
}

// Most rows send force "1" or a broken value, so the snapshot matters here: a refusal that had
// already moved the pump would show in it.
void PumpTakeoverEndpointsTest::continueRefusals() {
    QFETCH(QString, tag);
    QFETCH(QString, fp);
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const Json before = snapshot();
    const HttpResult result = asAttendant(tag, "GET", continuePath(fp), headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QCOMPARE(snapshot(), before);
}

// Follows the flag through its whole life: off in the seed, offered, switched on by the request,
// and no longer offered afterwards.
void PumpTakeoverEndpointsTest::invoiceChangeOfARunningDispense() {
    const HttpResult offered = resume("1001", "4", "0");
    QCOMPARE(textOf(offered.json, "status"), QStringLiteral("NOCONTINUE"));
    QVERIFY(PumpContinueResponse::fromJson(offered.json).isChangeRequiredInvoice());
    QVERIFY(!sim_->authorizations().find("70013")->needInvoice);

    // "SI": the authorization now needs an invoice; the pump itself does not change.
    const Json pumps = sim_->pumps("11");
    // A GET that changes state. The terminal calls it without a body, so the station comes in the
    // headers and the pump in the path.
    const HttpResult changed = asAttendant("1001", "GET", invoicePath("4"), sabana());
    QCOMPARE(changed.status, 200);
    QCOMPARE(keysOf(changed.json), kEnvelope);
    QCOMPARE(textOf(changed.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(changed.json, "msg"),
             QStringLiteral("La autorización 70013 de la bomba 4 ahora requiere factura "
                            "electrónica"));
    QVERIFY(sim_->authorizations().find("70013")->needInvoice);
    // The flag lives in the ledger, so the pumps' records must be equal to those read before the
    // request.
    QCOMPARE(sim_->pumps("11"), pumps);

    // The next tap no longer offers the change: the dispense simply has not finished.
    const HttpResult again = resume("1001", "4", "0");
    QCOMPARE(textOf(again.json, "status"), QStringLiteral("NOCONTINUE"));
    QCOMPARE(textOf(again.json, "msg"), QStringLiteral("El despacho de la bomba 4 aún no termina"));
    QVERIFY(!PumpContinueResponse::fromJson(again.json).isChangeRequiredInvoice());
    // Asking a second time is answered with a text of its own and not with the one for a change
    // just made.
    QCOMPARE(textOf(asAttendant("1001", "GET", invoicePath("4"), sabana()).json, "msg"),
             QStringLiteral("La autorización 70013 ya requería factura electrónica"));
}

// The change is for the attendant's own authorization while it runs. After the dispense has
// finished the invoice is chosen when billing, hence the refusal for pump 5.
void PumpTakeoverEndpointsTest::requireInvoiceRefusals_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("fp");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    QTest::newRow("free pump") << "1001"
                               << "1" << sabana() << 200
                               << "La bomba 1 no tiene una autorización activa";
    QTest::newRow("another attendant's authorization")
        << "1003"
        << "4" << sabana() << 200 << "La autorización de la bomba 4 es de Carlos Mora Vargas";
    QTest::newRow("finished dispense")
        << "1001"
        << "5" << sabana() << 200
        << "El despacho de la bomba 5 ya terminó; la factura se elige al facturarlo";
    QTest::newRow("unknown pump") << "1001"
                                  << "0" << sabana() << 200
                                  << "La bomba 0 no existe en la estación";
    QTest::newRow("no headers") << "1001"
                                << "4" << Headers{} << 400
                                << "Debe indicar la empresa y la estación de servicio";
    QTest::newRow("no token") << QString() << "4" << sabana() << 401
                              << "Debe identificarse con su TAG";
}

// Authorization 70013, on pump 4, is the one these rows could wrongly switch on, so its flag is
// read from the ledger after each of them.
void PumpTakeoverEndpointsTest::requireInvoiceRefusals() {
    QFETCH(QString, tag);
    QFETCH(QString, fp);
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const HttpResult result = asAttendant(tag, "GET", invoicePath(fp), headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QVERIFY(!sim_->authorizations().find("70013")->needInvoice);
}

// The expected names and prices are in the order of the answer; the terminal offers them in that
// order.
void PumpTakeoverEndpointsTest::pumpProducts_data() {
    QTest::addColumn<Json>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QString>("priceList");

    // Company, station and group are Json and not numbers because the terminal may send them as
    // null, as one of the rows below does.
    const auto body = [](Json company, Json station, qint64 list, Json group, qint64 pump) {
        return Json{{"idCompany", std::move(company)},
                    {"idOperationCenter", std::move(station)},
                    {"idPriceList", list},
                    {"idBussinesGroup", std::move(group)},
                    {"pump", pump}};
    };
    QTest::newRow("La Sabana 1: Súper and Regular")
        << body(1, 11, 3, 1, 1) << QStringList{"Súper", "Regular"}
        << QStringList{"845.00", "815.00"} << "3";
    QTest::newRow("La Sabana 3: diesel only")
        << body(1, 11, 3, 1, 3) << QStringList{"Diésel"} << QStringList{"735.00"} << "3";
    QTest::newRow("La Sabana 6: all three")
        << body(1, 11, 3, 1, 6) << QStringList{"Súper", "Regular", "Diésel"}
        << QStringList{"845.00", "815.00", "735.00"} << "3";
    // This pump answers with the single product on its display; the rows for pumps 1, 3 and 6 get
    // a list that may hold several.
    QTest::newRow("La Sabana 2: what it shows")
        << body(1, 11, 3, 1, 2) << QStringList{"Regular"} << QStringList{"815.00"} << "3";
    // Price list 0 names none, so the answer uses the station's own, list 3.
    QTest::newRow("no station in the tag login: the station's list")
        << body(1, 11, 0, 1, 1) << QStringList{"Súper", "Regular"}
        << QStringList{"845.00", "815.00"} << "3";
    // Company and group may be null as long as the station is given. The keys themselves must be
    // there: leaving one out is refused in pumpProductsRefusals.
    QTest::newRow("nothing stored but the station")
        << body(nullptr, 11, 3, nullptr, 1) << QStringList{"Súper", "Regular"}
        << QStringList{"845.00", "815.00"} << "3";
    // The two rows for this pump differ only in the list asked for. The price follows the request
    // and not the station: Regular costs 822.00 on list 7 and 815.00 on list 3.
    QTest::newRow("Quepos 4 at its own list")
        << body(2, 21, 7, 1, 4) << QStringList{"Regular", "Diésel"}
        << QStringList{"822.00", "742.00"} << "7";
    QTest::newRow("Quepos 4 at another list")
        << body(2, 21, 3, 1, 4) << QStringList{"Regular", "Diésel"}
        << QStringList{"815.00", "735.00"} << "3";
    QTest::newRow("Heredia 5: what it shows")
        << body(1, 12, 3, 1, 5) << QStringList{"Regular"} << QStringList{"815.00"} << "3";
}

// Besides the row's values, each product must have exactly the keys of record_keys::product in
// their order.
void PumpTakeoverEndpointsTest::pumpProducts() {
    QFETCH(Json, body);
    QFETCH(QStringList, names);
    QFETCH(QStringList, prices);
    QFETCH(QString, priceList);

    const HttpResult result = send("POST", kProductsPath, {}, encode(body));
    QCOMPARE(result.status, 200);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "products"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const QString fp = QString::number(body["pump"].get<qint64>());
    QCOMPARE(textOf(result.json, "msg"), QStringLiteral("Productos de la bomba %1").arg(fp));
    const Json& products = result.json["products"];
    QCOMPARE(idsOf(products, "product_name"), names);
    QCOMPARE(idsOf(products, "unit_price"), prices);
    const QString station = QString::number(body["idOperationCenter"].get<qint64>());
    for (const Json& product : products) {
        QCOMPARE(keysOf(product), keysOf(record_keys::product));
        // The terminal reads these fields as optional text, so a bare number is wrong even where
        // its value is right.
        for (const Json& value : product)
            QVERIFY(value.is_null() || value.is_string());
        QCOMPARE(textOf(product, "id_price_list"), priceList);
        QCOMPARE(textOf(product, "id_operation_center"), station);
        QCOMPARE(textOf(product, "code_symbol"), QStringLiteral("₡"));
        const Product read = Product::fromJson(product);
        QVERIFY(read.hasDecimalQuantity());
    }
    // Another list also means other price records, so the detail ids must be those of list 7.
    if (priceList == QLatin1String("7"))
        QCOMPARE(idsOf(products, "id_list_price_detail"), (QStringList{"702", "703"}));
    // The simulator's pumpProducts() takes no price list, so the comparison is made only where the
    // request names the list that station 11 itself uses.
    if (body["idPriceList"] == 3 && station == QLatin1String("11"))
        QCOMPARE(products, sim_->pumpProducts("11", fp));
}

void PumpTakeoverEndpointsTest::pumpProductsRefusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    // Each row below breaks one thing in this body, so the message can only come from that one.
    const Json valid{{"idCompany", 1},
                     {"idOperationCenter", 11},
                     {"idPriceList", 3},
                     {"idBussinesGroup", 1},
                     {"pump", 1}};
    // Replaces a value under its key, and its place in the body stays the same. Passing nullptr
    // writes a JSON null, which is not the same as leaving the key out.
    const auto with = [&](const char* key, Json value) {
        Json body = valid;
        body[key] = std::move(value);
        return encode(body);
    };
    // Drops the key itself. For the group this is refused, while the same key holding null is
    // accepted.
    const auto without = [&](const char* key) {
        Json body = valid;
        body.erase(key);
        return encode(body);
    };
    QTest::newRow("not JSON") << QByteArray("pump=1") << 400 << kInvalid;
    QTest::newRow("empty") << QByteArray() << 400 << kInvalid;
    QTest::newRow("array") << QByteArray("[1,11,3,1,1]") << 400 << kInvalid;
    QTest::newRow("pump as text") << with("pump", "1") << 400 << kInvalid;
    QTest::newRow("pump as null") << with("pump", nullptr) << 400 << kInvalid;
    QTest::newRow("company as text") << with("idCompany", "1") << 400 << kInvalid;
    // A number is not enough, it must be a whole one; rounding 3.5 would answer with the prices of
    // some other list.
    QTest::newRow("price list as a fraction") << with("idPriceList", 3.5) << 400 << kInvalid;
    QTest::newRow("no price list") << without("idPriceList") << 400 << kInvalid;
    QTest::newRow("no group key") << without("idBussinesGroup") << 400 << kInvalid;
    // The key is spelt idBussinesGroup on the wire. The other spelling is an unknown key, and the
    // expected one is then missing.
    QTest::newRow("group key spelt the usual way") << encode(Json{{"idCompany", 1},
                                                                  {"idOperationCenter", 11},
                                                                  {"idPriceList", 3},
                                                                  {"idBusinessGroup", 1},
                                                                  {"pump", 1}})
                                                   << 400 << kInvalid;
    // A null station is well formed, as a terminal without a stored station sends it, so it gets a
    // message of its own instead of the general one.
    QTest::newRow("no station stored")
        << with("idOperationCenter", nullptr) << 400 << "Debe indicar la estación de servicio";
    QTest::newRow("unknown station")
        << with("idOperationCenter", 99) << 200 << "Estación de servicio no encontrada";
    QTest::newRow("another company")
        << with("idCompany", 2) << 200 << "La empresa no corresponde a la estación de servicio";
    QTest::newRow("another business group")
        << with("idBussinesGroup", 7) << 200 << "El grupo empresarial no corresponde a la empresa";
    QTest::newRow("unknown pump") << with("pump", 13) << 200
                                  << "La bomba 13 no existe en la estación";
    QTest::newRow("unknown price list")
        << with("idPriceList", 99) << 200 << "Lista de precios 99 no encontrada";
}

void PumpTakeoverEndpointsTest::pumpProductsRefusals() {
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const HttpResult result = send("POST", kProductsPath, {}, body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

// The whole chain on one pump, watched from the outside through the feed and from the inside
// through the ledger. The steps depend on each other: what one answers is what the next one sends.
void PumpTakeoverEndpointsTest::authorizationChainThroughTheFeed() {
    // The live feed, as the monitor listens to it.
    StompClient feed;
    QList<Json> frames;
    connect(&feed, &StompClient::message, this, [&frames](const QString&, const QByteArray& body) {
        const Json outer = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        frames << Json::parse(outer.value("content", std::string("null")), nullptr, false);
    });
    feed.subscribe(QStringLiteral("/data/pumps"));
    feed.activate(QUrl(sim_->stompUrl()));
    // Subscribing takes effect only when the broker has read the frame. Without this wait the
    // authorization could be published before there was anyone to receive it, and the test would
    // wait for a message that never comes.
    QTRY_COMPARE_WITH_TIMEOUT(sim_->stompBroker().subscriptionCount("/data/pumps"), 1, kTimeoutMs);
    const HttpResult monitor = send("GET", "/public/pumps/monitor", sabana());
    QCOMPARE(textOf(monitor.json, "status"), QStringLiteral("SUCCESS"));

    // Validate the free pump, load its products, authorize ₡5,000 of Regular.
    QCOMPARE(textOf(validate("1001", "1").json, "status"), QStringLiteral("SUCCESS"));
    const Json products = send("POST", kProductsPath, {},
                               encode(Json{{"idCompany", 1},
                                           {"idOperationCenter", 11},
                                           {"idPriceList", 3},
                                           {"idBussinesGroup", 1},
                                           {"pump", 1}}))
                              .json["products"];
    // The second product of pump 1 is Regular, as pumpProducts_data() has it; the next line makes
    // sure before it is used.
    const Product regular = Product::fromJson(products[1]);
    QCOMPARE(regular.productName, std::optional<QString>(QStringLiteral("Regular")));
    Json body = authorizeBody(scheduleEncOf("1001"));
    // The products answer gives the id as text but the authorization wants a number; the price
    // stays text, exactly as it was received.
    body["idProduct"] = regular.idProduct->toLongLong();
    body["unitPrice"] = regular.unitPrice->toStdString();
    const HttpResult granted = authorize("1001", "1", body);
    QCOMPARE(granted.status, 200);
    QCOMPARE(keysOf(granted.json), kEnvelope);
    QCOMPARE(textOf(granted.json, "status"), QStringLiteral("SUCCESS"));

    // This is a copy, so "entry" keeps the state of this moment. The finished authorization has to
    // be read from the simulator again further down.
    const QList<AuthorizationLedger::Entry> log = sim_->authorizationLog();
    QCOMPARE(log.size(), 1);
    const AuthorizationLedger::Entry& entry = log.first();
    QCOMPARE(textOf(granted.json, "msg"),
             QStringLiteral("Bomba 1 autorizada (autorización %1)").arg(entry.id));
    QCOMPARE(entry.operationCenterId, QStringLiteral("11"));
    QCOMPARE(entry.pump, QStringLiteral("1"));
    QCOMPARE(entry.tag, QStringLiteral("1001"));
    QCOMPARE(entry.kind, 2);
    QCOMPARE(entry.amount, 5000.0);
    QCOMPARE(entry.productId, QStringLiteral("2"));
    QCOMPARE(entry.priceListId, QStringLiteral("3"));
    QCOMPARE(entry.typeTransaction, QStringLiteral("C"));
    QCOMPARE(entry.workingDayId, QStringLiteral("7001"));
    QCOMPARE(entry.hash, QString::fromStdString(body["authorizationHash"].get<std::string>()));
    QVERIFY(entry.needInvoice);
    // The ledger keeps the request as it was sent, so a value changed or lost on the way in would
    // show here.
    QCOMPARE(entry.body, body);
    QCOMPARE(entry.state, AuthorizationLedger::State::Authorized);

    // The feed shows the pump authorized by amount for Carlos, with Regular's colour and price.
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), kTimeoutMs);
    // The feed's record goes through the terminal's own Pump, so the image and the answers to its
    // questions are those the monitor would show.
    const Pump shown = Pump::fromJson(pumpIn(frames.last(), "1"));
    QCOMPARE(shown.personName, std::optional<QString>(QStringLiteral("Carlos Mora Vargas")));
    QCOMPARE(shown.idGasAuthorization, std::optional<QString>(entry.id));
    QCOMPARE(shown.idGasAuthType, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(shown.idProduct, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(shown.ppu, std::optional<QString>(QStringLiteral("815.00")));
    QCOMPARE(shown.getPumpImagePath(), QStringLiteral(":/assets/images/pump_ammount.png"));
    QVERIFY(!shown.isAvailableToAuthorize());
    QVERIFY(!shown.hasAmount());

    // Demo mode pours it: pumping, then finished at exactly ₡5,000.00.
    frames.clear();
    // The frames were cleared first, so what follows holds only the pouring and not the "Ai" of
    // the authorization.
    sim_->setDemoMode(true, 20);
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty() &&
                                 lettersOf(pumpIn(frames.last(), "1")) == QLatin1String("Ci"),
                             kTimeoutMs);
    // Stopped as soon as the pump has finished, so that the later steps are only those the test
    // makes itself.
    sim_->setDemoMode(false);
    QStringList seen;
    double lastVolume = 0;
    for (const Json& frame : std::as_const(frames)) {
        const Json pump = pumpIn(frame, "1");
        // Adds a phase only when it differs from the last one, so a run of pumping frames counts
        // once.
        if (seen.isEmpty() || seen.last() != lettersOf(pump))
            seen << lettersOf(pump);
        // While it pours, the volume must grow from each frame to the next, starting above 0, and
        // the amount must stay under the limit; reaching it is what finishes the dispense.
        if (lettersOf(pump) == QLatin1String("Ap")) {
            QVERIFY(numberOf(pump, "volume") > lastVolume);
            QVERIFY(numberOf(pump, "amount") < 5000.0);
            lastVolume = numberOf(pump, "volume");
        }
    }
    QCOMPARE(seen.first(), QStringLiteral("Ap"));
    QCOMPARE(seen.last(), QStringLiteral("Ci"));
    const Json finished = pumpIn(sim_->pumps("11"), "1");
    // The amount is the limit to the cent. The volume follows from it: 5000 / 815 = 6.1349, shown
    // with two decimals as 6.13.
    QCOMPARE(textOf(finished, "amount"), QStringLiteral("5000.00"));
    QCOMPARE(textOf(finished, "volume"), QStringLiteral("6.13"));
    QVERIFY(!textOf(finished, "endTime").isEmpty());
    const AuthorizationLedger::Entry done = sim_->authorizationLog().first();
    QCOMPARE(done.state, AuthorizationLedger::State::Finished);
    QCOMPARE(done.dispensedAmount, QStringLiteral("5000.00"));
    QCOMPARE(done.dispensedVolume, QStringLiteral("6.13"));

    // A dispense of the terminal waits for its document: the demo does not release it.
    for (int i = 0; i < 5; ++i)
        sim_->stepDemo();
    // The whole record is compared, so a change in any field of the finished pump would be
    // noticed, not only its release.
    QCOMPARE(pumpIn(sim_->pumps("11"), "1"), finished);

    // Tapped again, it continues with its authorization, product and pump.
    const HttpResult resumed = resume("1001", "1", "0");
    const PumpContinueResponse read = PumpContinueResponse::fromJson(resumed.json);
    QVERIFY(read.base.isSuccess());
    QCOMPARE(read.authorization.authorization, std::optional<QString>(entry.id));
    QCOMPARE(read.authorization.authorizationHash, std::optional<QString>(entry.hash));
    QCOMPARE(read.authorization.typeTransaction, std::optional<QString>(QStringLiteral("C")));
    // A cash sale has no client line, and the field must be absent for the terminal rather than an
    // empty text.
    QVERIFY(!read.authorization.idClientLimit.has_value());
    QCOMPARE(read.product->idProduct, std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(read.pumpData->getFormattedAmount(), QStringLiteral("₡5,000"));
    // For another attendant the same finished dispense is a question, which shows that it is held
    // by the one who authorized it.
    QCOMPARE(textOf(validate("1003", "1").json, "status"), QStringLiteral("CONFIRM"));
    // Ends the feed while "frames", which its handler writes to, still exists.
    feed.deactivate();
}

// A dispense has one of three kinds: 1 a full tank, 2 an amount, 3 litres. Whichever it is, a
// client line's balance is a further limit. The expected volumes are the amount divided by the
// pump's price, with two decimals.
void PumpTakeoverEndpointsTest::dispensesStopWithinTheirLimit_data() {
    QTest::addColumn<QString>("fp");
    QTest::addColumn<Json>("changes");   // on the cash body for ₡5,000 of Regular on pump 1
    QTest::addColumn<QString>("line");   // empty: cash
    QTest::addColumn<QString>("amount"); // empty: see below
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("balance"); // the line's afterwards

    // Pump 6 sells all three products, so it can take Súper at 845.00; the litre and full tank
    // rows build on this.
    const Json superOn6{{"pump", "6"}, {"idProduct", 1}, {"unitPrice", "845.00"}};
    Json litres = superOn6;
    // 20 litres at 845.00 make 16,900.00.
    litres.update(Json{{"idGasAuthType", 3}, {"quantity", 20}, {"amount", 16900.0}});
    Json full = superOn6;
    // A full tank has neither amount nor litres. The terminal writes that as -1 or as 0, depending
    // on when the product is chosen, and both must be accepted; a positive amount is refused in
    // authorizeRefusals.
    full.update(Json{{"idGasAuthType", 1}, {"quantity", -1.0}, {"amount", -1.0}});
    Json fullAfterProduct = full;
    fullAfterProduct.update(Json{{"quantity", 0.0}, {"amount", 0.0}});
    QTest::newRow("₡5,000: stops at the amount") << "1" << Json::object() << QString() << "5000.00"
                                                 << "6.13" << QString();
    // An amount that does not divide evenly: 1234.56 / 815 = 1.5148, shown as 1.51. The money must
    // still match to the cent.
    QTest::newRow("odd amount") << "1" << Json{{"amount", 1234.56}, {"quantity", 1.515}}
                                << QString() << "1234.56"
                                << "1.51" << QString();
    QTest::newRow("20 litres") << "6" << litres << QString() << "16900.00"
                               << "20.00" << QString();
    QTest::newRow("full tank") << "6" << full << QString() << QString() << QString() << QString();
    QTest::newRow("full tank, product chosen after")
        << "6" << fullAfterProduct << QString() << QString() << QString() << QString();
    // 10000 / 815 = 12.27 litres. The balance left is 140,000.00, so the line had 150,000.00
    // before the dispense.
    QTest::newRow("₡10,000 on Laura's credit line")
        << "1" << Json{{"amount", 10000.0}, {"quantity", 12.27}} << "9011"
        << "10000.00"
        << "12.27"
        << "140000.00";
    // With no limit of its own the dispense ends where the money does: 12,500.00 / 845 = 14.79
    // litres, and the line is left at 0.00.
    QTest::newRow("full tank on the taxis' prepaid line: capped by its balance")
        << "6" << full << "9021"
        << "12500.00"
        << "14.79"
        << "0.00";
}

// Runs the row's dispense to its end and then checks it in three places: the pump, the ledger and,
// for a client's dispense, the line's balance.
void PumpTakeoverEndpointsTest::dispensesStopWithinTheirLimit() {
    QFETCH(QString, fp);
    QFETCH(Json, changes);
    QFETCH(QString, line);
    QFETCH(QString, amount);
    QFETCH(QString, volume);
    QFETCH(QString, balance);

    Json body = authorizeBody(scheduleEncOf("1001"));
    // Replaces the values of the keys named and leaves the others, so a row lists only what
    // differs from the cash sale.
    body.update(changes);
    if (line == QLatin1String("9011"))
        body = onLine(body, "CC", "9011", "1145", "5201", "BKM-457");
    else if (line == QLatin1String("9021"))
        body = onLine(body, "PP", "9021", "3002", "5301", "TSJ 4821");
    const HttpResult granted = authorize("1001", fp, body);
    // value(0) gives a default entry when the log is empty. A refusal then shows as a difference
    // between two messages instead of reading past the end of the list.
    QCOMPARE(textOf(granted.json, "msg"), QStringLiteral("Bomba %1 autorizada (autorización %2)")
                                              .arg(fp, sim_->authorizationLog().value(0).id));
    QCOMPARE(textOf(pumpIn(sim_->pumps("11"), fp), "idGasAuthType"),
             QString::number(body["idGasAuthType"].get<int>()));

    // The phases must begin with authorized and end with finished, with pumping in between; a
    // dispense that jumped straight to its end would pass the amounts alone.
    const QStringList phases = stepUntilFinished("11", fp);
    QCOMPARE(phases.first(), QStringLiteral("Ai"));
    QCOMPARE(phases.last(), QStringLiteral("Ci"));
    QVERIFY2(phases.contains(QStringLiteral("Ap")), qPrintable(phases.join(',')));
    const Json pump = pumpIn(sim_->pumps("11"), fp);
    const double price = numberOf(pump, "ppu");
    if (amount.isEmpty()) {
        // A full tank: a plausible car's worth, at the pump's price.
        QVERIFY2(numberOf(pump, "volume") >= 28 && numberOf(pump, "volume") <= 42,
                 qPrintable(textOf(pump, "volume")));
        // The volume is not known beforehand, so the amount is checked against it: 30 litres at
        // 845.00 would have to show 25,350.00, give or take less than a cent.
        QVERIFY(std::abs(numberOf(pump, "amount") - numberOf(pump, "volume") * price) < 0.01);
    } else {
        QCOMPARE(textOf(pump, "amount"), amount);
        QCOMPARE(textOf(pump, "volume"), volume);
    }
    // Holds for each row of this kind, also those with an exact amount expected: the customer must
    // not be charged more than was authorized.
    if (body["idGasAuthType"] == 2)
        QVERIFY(numberOf(pump, "amount") <= body["amount"].get<double>());
    // For litres it is the volume that must be met exactly.
    if (body["idGasAuthType"] == 3)
        QCOMPARE(numberOf(pump, "volume"), body["quantity"].get<double>());

    const AuthorizationLedger::Entry entry = sim_->authorizationLog().first();
    QCOMPARE(entry.state, AuthorizationLedger::State::Finished);
    QCOMPARE(entry.dispensedAmount, textOf(pump, "amount"));
    if (!line.isEmpty()) {
        QCOMPARE(entry.clientLimitId, line);
        // The balance is read after the dispense has ended, when the amount actually poured is
        // known; for a full tank it could not be known at the authorization.
        QCOMPARE(textOf(sim_->creditLine(line), "available_balance"), balance);
        // The finished dispense names the line's client, with the plate the attendant confirmed.
        const PumpContinueResponse read =
            PumpContinueResponse::fromJson(resume("1001", fp, "0").json);
        QVERIFY(read.base.isSuccess());
        QCOMPARE(read.authorization.idClientLimit, std::optional<QString>(line));
        QCOMPARE(read.authorization.authorizationCustomer->plate,
                 std::optional<QString>(line == QLatin1String("9011")
                                            ? QStringLiteral("BKM-457")
                                            : QStringLiteral("TSJ 4821")));
    }
}

// Each row changes the valid body in as little as possible and names the message expected, so it
// also fixes which check speaks first when several could.
void PumpTakeoverEndpointsTest::authorizeRefusals_data() {
    QTest::addColumn<QString>("tag");    // empty: no token
    QTest::addColumn<QString>("fp");     // of the path
    QTest::addColumn<Json>("changes");   // on the valid cash body for pump 1; null: see body
    QTest::addColumn<QByteArray>("raw"); // sent as is when not empty
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    // Most refusals are answered with HTTP 200, hence the default; the few others give their
    // status at the end.
    const auto row = [](const char* name, const char* tag, const char* fp, Json changes,
                        const QString& msg, int status = 200) {
        QTest::newRow(name) << QString::fromLatin1(tag) << QString::fromLatin1(fp)
                            << std::move(changes) << QByteArray() << status << msg;
    };
    // For bodies that are valid JSON but have a value of the wrong type or a part missing: all
    // give 400 and the same general text.
    const auto malformed = [&](const char* name, Json changes) {
        row(name, "1001", "1", std::move(changes), kInvalid, 400);
    };
    // Sends the bytes as they are. The null "changes" tells the test that there is nothing to
    // merge into the body.
    const auto raw = [](const char* name, const QByteArray& bytes) {
        QTest::newRow(name) << QStringLiteral("1001") << QStringLiteral("1") << Json() << bytes
                            << 400 << kInvalid;
    };
    raw("not JSON", "amount=5000");
    raw("an array", "[]");
    malformed("product as text", Json{{"idProduct", "2"}});
    malformed("kind as text", Json{{"idGasAuthType", "2"}});
    malformed("working day as a fraction", Json{{"idWorkingDay", 7001.5}});
    malformed("schedule code as text", Json{{"idScheduleEnc", "12345"}});
    malformed("amount as text", Json{{"amount", "5000"}});
    malformed("quantity as null", Json{{"quantity", nullptr}});
    malformed("pump as a number", Json{{"pump", 1}});
    malformed("unit price as a number", Json{{"unitPrice", 815}});
    malformed("need invoice as text", Json{{"needInvoice", "true"}});
    malformed("need coupons as a number", Json{{"needCoupons", 0}});
    // Unlike the station, the line may not be null: a cash sale leaves the key out.
    malformed("line as null", Json{{"idClientLimit", nullptr}});
    malformed("line as a number", Json{{"idClientLimit", 9011}});
    malformed("company as text", Json{{"idCompany", "1"}});
    malformed("hash as null", Json{{"authorizationHash", nullptr}});
    malformed("extras not a list", Json{{"extras", "PLACA"}});
    // The extras are checked entry by entry; here the list is right but its only entry lacks
    // "value".
    malformed("extra without value",
              Json{{"extras", Json::array({Json{{"idExtraInformation", "1"}, {"key", "PLACA"}}})}});

    row("no token", "", "1", Json::object(), "Debe identificarse con su TAG", 401);
    // The valid body is for pump 1, so sending it to the path of pump 3 is enough.
    row("pump of the body is another", "1001", "3", Json::object(),
        "La bomba del cuerpo (1) no coincide con la de la ruta (3)");
    row("no station stored", "1001", "1", Json{{"idOperationCenter", nullptr}},
        "Debe indicar la estación de servicio", 400);
    row("unknown station", "1001", "1", Json{{"idOperationCenter", 99}},
        "Estación de servicio no encontrada");
    row("another company", "1001", "1", Json{{"idCompany", 2}},
        "La empresa no corresponde a la estación de servicio");
    row("attendant of another company", "2001", "1", Json::object(),
        "Su TAG no pertenece a la empresa de esta estación");
    row("unknown pump", "1001", "13", Json{{"pump", "13"}}, "La bomba 13 no existe en la estación");
    row("no open day", "1002", "1", Json::object(),
        "No tiene un turno abierto; abra su turno para continuar");
    row("day of another shift", "1003", "1", Json::object(),
        "Su turno abierto no es el turno actual de la estación; ciérrelo para continuar");
    row("another working day", "1001", "1", Json{{"idWorkingDay", 7003}},
        "El turno 7003 no es su turno abierto (7001)");
    row("another schedule", "1001", "1", Json{{"idSchedule", 3}},
        "El horario indicado no es el de su turno abierto");
    // 1 is the id of the right schedule, but this key wants the code that came with the login;
    // taking one for the other must not pass.
    row("schedule id instead of its code", "1001", "1", Json{{"idScheduleEnc", 1}},
        "El horario indicado no es el de su turno abierto");
    row("pump in use", "1001", "2", Json{{"pump", "2"}}, "La bomba 2 no está disponible");
    row("pump authorized", "1001", "4", Json{{"pump", "4"}, {"idProduct", 1}},
        "La bomba 4 no está disponible");
    row("pump blocked", "1001", "7", Json{{"pump", "7"}}, "La bomba 7 está bloqueada");
    row("pump offline", "1001", "8", Json{{"pump", "8"}},
        "La bomba 8 no responde; revise el dispensador");
    row("pump reserved", "1001", "9", Json{{"pump", "9"}},
        "La bomba 9 está reservada para Esteban Chaves Ulate");
    row("unknown kind", "1001", "1", Json{{"idGasAuthType", 4}}, "Tipo de autorización inválido");
    row("kind zero", "1001", "1", Json{{"idGasAuthType", 0}}, "Tipo de autorización inválido");
    row("product the pump does not sell", "1001", "1", Json{{"idProduct", 3}},
        "La bomba 1 no despacha el producto 3");
    row("unknown price list", "1001", "1", Json{{"idPriceList", 99}},
        "Lista de precios 99 no encontrada");
    // The price may have changed since the products were loaded. The message gives the current
    // one, and the attendant has to take the pump again.
    row("old price", "1001", "1", Json{{"unitPrice", "800.00"}},
        "El precio de Regular es ₡815.00; vuelva a tomar la bomba");
    row("price that is not a number", "1001", "1", Json{{"unitPrice", "ochocientos"}},
        "El precio de Regular es ₡815.00; vuelva a tomar la bomba");
    row("amount zero", "1001", "1", Json{{"amount", 0.0}, {"quantity", 0.0}},
        "El monto debe ser mayor que cero");
    row("negative amount", "1001", "1", Json{{"amount", -500.0}},
        "El monto debe ser mayor que cero");
    row("no litres", "1001", "1", Json{{"idGasAuthType", 3}, {"quantity", 0.0}},
        "La cantidad de litros debe ser mayor que cero");
    // The body keeps its 5,000 and 6.135 litres, which contradict a full tank.
    row("full tank with an amount", "1001", "1", Json{{"idGasAuthType", 1}},
        "Un tanque lleno no lleva monto ni litros");
    row("absurd amount", "1001", "1", Json{{"amount", 6000000.0}},
        "El monto supera el máximo de un despacho (₡5,000,000.00)");
    // 1e300 litres at 815.00 is still a finite double, about 8e302, so it is caught by the same
    // maximum as any other amount that is too large.
    row("absurd litres", "1001", "1", Json{{"idGasAuthType", 3}, {"quantity", 1e300}},
        "El monto supera el máximo de un despacho (₡5,000,000.00)");
    row("unknown payment", "1001", "1", Json{{"typeTransaction", "T"}}, "Tipo de pago inválido");
    row("no payment", "1001", "1", Json{{"typeTransaction", ""}}, "Tipo de pago inválido");
    row("cash with a line", "1001", "1", Json{{"idClientLimit", "9011"}},
        "Una venta de contado no lleva línea de crédito ni de prepago");
    row("credit without a line", "1001", "1", Json{{"typeTransaction", "CC"}},
        "Debe indicar la línea de crédito");
    row("prepaid without a line", "1001", "1", Json{{"typeTransaction", "PP"}},
        "Debe indicar la línea de prepago");
    row("unknown line", "1001", "1", Json{{"typeTransaction", "PP"}, {"idClientLimit", "7777"}},
        "Línea de prepago 7777 no encontrada");
    row("prepaid line sent as credit", "1001", "1",
        Json{{"typeTransaction", "CC"}, {"idClientLimit", "9012"}},
        "Línea de crédito 9012 no encontrada");
    row("another company's line", "1001", "1",
        Json{{"typeTransaction", "CC"}, {"idClientLimit", "9101"}},
        "Línea de crédito 9101 no encontrada");
    row("inactive line", "1001", "1", Json{{"typeTransaction", "CC"}, {"idClientLimit", "9013"}},
        "La línea 9013 está inactiva");
    row("line without balance", "1001", "1",
        Json{{"typeTransaction", "CC"}, {"idClientLimit", "9002"}},
        "La línea 9002 no tiene saldo disponible");
    // One cent above the balance of 12,500.00, the smallest excess there is.
    row("more than the balance", "1001", "1",
        Json{{"typeTransaction", "PP"}, {"idClientLimit", "9021"}, {"amount", 12500.01}},
        "El monto supera el saldo disponible de la línea (₡12,500.00)");
    // The client's id and the vehicle's are optional, as the rows above leave them out, but when
    // sent they must be those of the line.
    row("another client", "1001", "1",
        Json{{"typeTransaction", "CC"}, {"idClientLimit", "9011"}, {"idPersonCustomer", "3101"}},
        "El cliente no corresponde a la línea 9011");
    row("another vehicle", "1001", "1",
        Json{{"typeTransaction", "CC"}, {"idClientLimit", "9011"}, {"idVehicle", "5101"}},
        "El vehículo no corresponde a la línea 9011");
    row("hash in another form", "1001", "1", Json{{"authorizationHash", "hash-1"}},
        "Hash de autorización inválido");
    row("empty hash", "1001", "1", Json{{"authorizationHash", ""}},
        "Hash de autorización inválido");
    // Hashes of the seed's authorizations count as used, just like those granted since the start.
    row("hash of a seeded authorization", "1001", "1",
        Json{{"authorizationHash", "20240301-094110-4f1c2a9b"}},
        "Esta autorización ya fue registrada");
}

// The body carries the schedule code of 1001 in every row, also when another tag sends it: those
// rows are to be refused for the attendant, before the body's day matters.
void PumpTakeoverEndpointsTest::authorizeRefusals() {
    QFETCH(QString, tag);
    QFETCH(QString, fp);
    QFETCH(Json, changes);
    QFETCH(QByteArray, raw);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    Json body = authorizeBody(scheduleEncOf("1001"));
    // Rows with raw bytes have a null here and skip the merge.
    if (changes.is_object())
        body.update(changes);
    const QByteArray bytes = raw.isEmpty() ? encode(body) : raw;
    const Json before = snapshot();
    // Made after the login and the snapshot, so it counts only what the refused request causes,
    // which must be nothing.
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    const HttpResult result = asAttendant(tag, "POST", authorizePath(fp), {}, bytes);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    QCOMPARE(snapshot(), before);
    QCOMPARE(published.count(), 0);
    QVERIFY(sim_->authorizationLog().isEmpty());
}

// Guards against a double tap or a repeated request charging twice. The hash identifies the
// authorization, not the pump, so it is tried on a second pump as well.
void PumpTakeoverEndpointsTest::theSameAuthorizationIsGrantedOnce() {
    const Json body = authorizeBody(scheduleEncOf("1001"));
    QCOMPARE(textOf(authorize("1001", "1", body).json, "status"), QStringLiteral("SUCCESS"));
    // Sent again (a double tap): the pump is taken now, and the hash is known anyway.
    QCOMPARE(textOf(authorize("1001", "1", body).json, "msg"),
             QStringLiteral("La bomba 1 no está disponible"));
    // Pump 10 is free and sells the same product, so here only the known hash can refuse the
    // request.
    Json elsewhere = body;
    elsewhere["pump"] = "10";
    QCOMPARE(textOf(authorize("1001", "10", elsewhere).json, "msg"),
             QStringLiteral("Esta autorización ya fue registrada"));
    QCOMPARE(sim_->authorizationLog().size(), 1);
    // Ids are never given twice, nor taken from the seed's.
    elsewhere["authorizationHash"] = freshHash().toStdString();
    // The same body with another hash is granted, which proves that nothing else was in the way.
    QCOMPARE(textOf(authorize("1001", "10", elsewhere).json, "status"), QStringLiteral("SUCCESS"));
    const QList<AuthorizationLedger::Entry> log = sim_->authorizationLog();
    QCOMPARE(log.size(), 2);
    QVERIFY(log[0].id != log[1].id);
    // The seed's entries are still found under their own ids and marked as seeded, so no new
    // authorization has replaced one of them.
    for (const char* seeded : {"70009", "70012", "70013", "70020", "71001"})
        QCOMPARE(sim_->authorizations().find(seeded)->seeded, true);
}

void PumpTakeoverEndpointsTest::companyPaymentTypesAreEnforced() {
    // A copy of the demo seed whose first company sells only on credit.
    QFile source(StationSimulator::defaultSeedPath());
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Parsed, changed and written back, so the rest of the demo seed stays as it is and the other
    // tests' tags, pumps and lines work here too.
    Json seed = Json::parse(source.readAll().toStdString());
    seed["companies"][0]["allow_cash"] = "0";
    seed["companies"][0]["allow_prepaid"] = "0";
    QTemporaryDir dir;
    QFile file(dir.filePath("seed.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encode(seed));
    // Closing writes out what is still buffered; the simulator opens the file by its name next.
    file.close();
    // Takes the place of the simulator from init(). It has to happen before the first login of
    // this test, since tokens_ would otherwise hold tokens of the one being destroyed.
    sim_ = std::make_unique<StationSimulator>(file.fileName());
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());

    Json body = authorizeBody(scheduleEncOf("1001"));
    QCOMPARE(textOf(authorize("1001", "1", body).json, "msg"),
             QStringLiteral("La empresa no permite ventas de contado"));
    body = onLine(body, "PP", "9012", "1145", "5201", "BKM-457");
    QCOMPARE(textOf(authorize("1001", "1", body).json, "msg"),
             QStringLiteral("La empresa no permite ventas de prepago"));
    // Built anew, because onLine() adds to the body it is given and a new authorization needs a
    // hash of its own. Credit is the one payment left, so this shows that the two refusals came
    // from the company's settings.
    body = onLine(authorizeBody(scheduleEncOf("1001")), "CC", "9011", "1145", "5201", "BKM-457");
    QCOMPARE(textOf(authorize("1001", "1", body).json, "status"), QStringLiteral("SUCCESS"));
}

// The token is optional in this search. Without one, the lines of all companies for the plate are
// listed; with one, only those of the attendant's company: 9102 appears for nobody in particular
// and for 2001, but not for 1001.
void PumpTakeoverEndpointsTest::creditLines_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("plate");
    QTest::addColumn<QString>("tag"); // empty: no token
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("msg");

    QTest::newRow("fleet truck, credit, any company")
        << kCreditPath << QByteArray("CL-245871") << QString()
        << QStringList{"9001", "9002", "9102"} << "Líneas de crédito de la placa CL-245871";
    // The plate is matched without regard to case or separators, while the message repeats it as
    // it was typed.
    QTest::newRow("written without hyphen, in lower case")
        << kCreditPath << QByteArray("cl 245871") << QString()
        << QStringList{"9001", "9002", "9102"} << "Líneas de crédito de la placa cl 245871";
    QTest::newRow("fleet truck, credit, for 1001")
        << kCreditPath << QByteArray("CL-245871") << "1001" << QStringList{"9001", "9002"}
        << "Líneas de crédito de la placa CL-245871";
    QTest::newRow("fleet truck, credit, for 2001")
        << kCreditPath << QByteArray("CL-245871") << "2001" << QStringList{"9102"}
        << "Líneas de crédito de la placa CL-245871";
    QTest::newRow("fleet truck, prepaid")
        << kPrepaidPath << QByteArray("CL-245871") << "1001" << QStringList{"9003"}
        << "Líneas de prepago de la placa CL-245871";
    // A suspended line is listed as well, with status "0"; it is the authorization that refuses
    // it.
    QTest::newRow("Laura, credit, one suspended")
        << kCreditPath << QByteArray("BKM-457") << "1001" << QStringList{"9011", "9013"}
        << "Líneas de crédito de la placa BKM-457";
    QTest::newRow("Laura, prepaid")
        << kPrepaidPath << QByteArray("BKM-457") << "1001" << QStringList{"9012"}
        << "Líneas de prepago de la placa BKM-457";
    // Finding nothing is a SUCCESS with an empty list and a text that says so, not an error.
    QTest::newRow("taxi, credit: none")
        << kCreditPath << QByteArray("TSJ-4821") << "1001" << QStringList{}
        << "La placa TSJ-4821 no tiene líneas de crédito";
    QTest::newRow("taxi, prepaid")
        << kPrepaidPath << QByteArray("TSJ-4821") << "1001" << QStringList{"9021"}
        << "Líneas de prepago de la placa TSJ-4821";
    QTest::newRow("unknown plate")
        << kCreditPath << QByteArray("MOR-100") << "1001" << QStringList{}
        << "La placa MOR-100 no tiene líneas de crédito";
    QTest::newRow("another company's truck for 1001")
        << kCreditPath << QByteArray("C-164523") << "1001" << QStringList{}
        << "La placa C-164523 no tiene líneas de crédito";
    QTest::newRow("another company's truck for 2001")
        << kCreditPath << QByteArray("C-164523") << "2001" << QStringList{"9101"}
        << "Líneas de crédito de la placa C-164523";
}

// The list is compared by ids in order, and then each line as a whole with the simulator's own
// record.
void PumpTakeoverEndpointsTest::creditLines() {
    QFETCH(QString, path);
    QFETCH(QByteArray, plate);
    QFETCH(QString, tag);
    QFETCH(QStringList, ids);
    QFETCH(QString, msg);

    const HttpResult result = asAttendant(tag, "GET", path, {{"plate", plate}});
    QCOMPARE(result.status, 200);
    // The list is there even when empty, so the dialog leaves its spinner.
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "itemCreditPrepaidLine"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    const Json& lines = result.json["itemCreditPrepaidLine"];
    QVERIFY(lines.is_array());
    QCOMPARE(idsOf(lines, "id_client_limit"), ids);
    for (const Json& line : lines) {
        QCOMPARE(keysOf(line), keysOf(record_keys::creditLine));
        // Stricter than for products: a line has no null values.
        for (const Json& value : line)
            QVERIFY(value.is_string());
        QCOMPARE(line, sim_->creditLine(textOf(line, "id_client_limit")));
        // A balance above the limit would mean that the line's figures do not belong together.
        QVERIFY(textOf(line, "available_balance").toDouble() <=
                textOf(line, "amount_limit").toDouble());
    }
    if (ids.contains(QStringLiteral("9021")))
        QCOMPARE(textOf(lines[0], "client_name"),
                 QStringLiteral("Asociación de Taxistas Unidos de Cartago"));
    // 9013 is second in the one row that has it, after 9011, hence index 1.
    if (ids.contains(QStringLiteral("9013")))
        QCOMPARE(textOf(lines[1], "status"), QStringLiteral("0"));
}

// Leaving the token out is allowed here, but one that is sent must be valid: it is refused with
// 401 and not ignored, or the list would silently show all companies.
void PumpTakeoverEndpointsTest::lineSearchRefusals_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const QString noPlate = QStringLiteral("Debe indicar la placa");
    QTest::newRow("credit without plate") << kCreditPath << Headers{} << 400 << noPlate;
    QTest::newRow("prepaid without plate") << kPrepaidPath << Headers{} << 400 << noPlate;
    // Blanks alone count as no plate.
    QTest::newRow("blank plate") << kCreditPath << Headers{{"plate", "   "}} << 400 << noPlate;
    QTest::newRow("forged token")
        << kPrepaidPath << Headers{{"plate", "BKM-457"}, {"APP-token", "inventado"}} << 401
        << "Sesión de pistero no válida, identifíquese de nuevo con su TAG";
}

// Calls send() directly, because the row brings its own APP-token where it needs one.
void PumpTakeoverEndpointsTest::lineSearchRefusals() {
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const HttpResult result = send("GET", path, headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), kEnvelope);
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
}

// The scenarios of pumps 1 to 9 are described row by row in the tests above, so the demo's traffic
// may only use the others.
void PumpTakeoverEndpointsTest::demoLeavesTheScenarioPumpsAlone() {
    const Json before = sim_->pumps("11");
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    sim_->setDemoMode(true, 5);
    // Enough publications for the traffic to have visibly moved; with just one or two, unchanged
    // pumps would prove little.
    QTRY_VERIFY_WITH_TIMEOUT(published.count() >= 30, kTimeoutMs);
    sim_->setDemoMode(false);
    const Json after = sim_->pumps("11");
    QSet<QString> moved;
    // Pumps are compared by position, which also requires the list to keep its order.
    for (std::size_t i = 0; i < before.size(); ++i) {
        const QString fp = textOf(before[i], "fp");
        if (fp.toInt() <= 9)
            QCOMPARE(after[i], before[i]);
        else if (after[i] != before[i])
            moved.insert(fp);
    }
    // The traffic pumps 10 to 12 carry the demo's own dispenses.
    QVERIFY(!moved.isEmpty());
    // The demo's own dispenses are not the terminal's: the log stays empty.
    QVERIFY(sim_->authorizationLog().isEmpty());
}

// A finished dispense of the demo normally gets released to make room for the next one. Once an
// attendant has taken it, it must wait for its document like one of the terminal's own.
void PumpTakeoverEndpointsTest::aDemoDispenseTakenForBillingStaysFinished() {
    // Step the demo until one of its own dispenses (on a traffic pump) finishes.
    QString fp;
    for (int step = 0; step < 60 && fp.isEmpty(); ++step) {
        sim_->stepDemo();
        for (const Json& pump : sim_->pumps("11")) {
            // Pumps from 10 up are the traffic ones; pump 5 is finished from the start and has to
            // be left out.
            if (textOf(pump, "fp").toInt() >= 10 && lettersOf(pump) == QLatin1String("Ci"))
                fp = textOf(pump, "fp");
        }
    }
    QVERIFY(!fp.isEmpty());
    // Whoever's it was, Carlos takes it for billing ...
    const HttpResult taken = resume("1001", fp, "1");
    QCOMPARE(textOf(taken.json, "status"), QStringLiteral("SUCCESS"));
    // The demo's dispenses are taken as cash sales.
    QCOMPARE(textOf(taken.json, "type_transaction"), QStringLiteral("C"));
    // ... and the demo no longer releases it.
    const Json held = pumpIn(sim_->pumps("11"), fp);
    QCOMPARE(textOf(held, "personName"), QStringLiteral("Carlos Mora Vargas"));
    // Five steps without a change in any field. The record held was read after the take-over, so
    // it already has the new holder's name.
    for (int step = 0; step < 5; ++step)
        sim_->stepDemo();
    QCOMPARE(pumpIn(sim_->pumps("11"), fp), held);
}

// Replacing the pumps by generated ones must also drop what the ledger knew about the old ones, or
// pump 9 would stay reserved for a scenario that is gone.
void PumpTakeoverEndpointsTest::generatedForecourtsDropTheScenarios() {
    sim_->setPumpCount(12);
    QCOMPARE(sim_->authorizations().reservation("11", "9"), nullptr);
    // Every generated pump sells what it shows.
    for (const Json& pump : sim_->pumps("11")) {
        const Json products = sim_->pumpProducts("11", textOf(pump, "fp"));
        // Generated pumps have no list of products of their own, so what is on the display is all
        // they offer.
        QCOMPARE(products.size(), std::size_t(1));
        QCOMPARE(textOf(products[0], "id_product"), textOf(pump, "idProduct"));
    }
    // A generated dispense can be continued: its authorization is adopted from the pump.
    Json finished;
    for (const Json& pump : sim_->pumps("11")) {
        if (lettersOf(pump) == QLatin1String("Ci"))
            finished = pump;
    }
    // Still null when no generated pump is finished; the rest of the test would then have nothing
    // to work on.
    QVERIFY(finished.is_object());
    const QString fp = textOf(finished, "fp");
    const HttpResult answer = resume("1001", fp, "0");
    const QString status = textOf(answer.json, "status");
    // Either is right, depending on whose name the generated pump carries; both answers include
    // the dispense, so the checks below hold for both.
    QVERIFY2(status == QLatin1String("SUCCESS") || status == QLatin1String("CONFIRM"),
             answer.body.constData());
    QCOMPARE(textOf(answer.json, "authorization"), textOf(finished, "idGasAuthorization"));
    QCOMPARE(textOf(answer.json, "type_transaction"), QStringLiteral("C"));
    // The pump's record has no hash, so the adopted authorization is given one, and it must be in
    // the form the terminal uses.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}-[0-9a-f]{8}$"))
                .match(textOf(answer.json, "authorization_hash"))
                .hasMatch());
}

// One row per new endpoint, as the terminal calls it.
void PumpTakeoverEndpointsTest::addEndpointRows() {
    // Shared by the API key and the fault tests, so a new endpoint added here is covered by both.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<Json>("body"); // null: none
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("status"); // of the normal answer

    QTest::newRow("validate pump")
        << QByteArray("GET") << kValidatePath << sabana("pump", "1") << Json() << "1001"
        << "SUCCESS";
    QTest::newRow("continue") << QByteArray("GET") << continuePath("5") << sabana("force", "0")
                              << Json() << "1001"
                              << "SUCCESS";
    // Pump 2 already requires its invoice, and the answer is a SUCCESS all the same.
    QTest::newRow("require invoice")
        << QByteArray("GET") << invoicePath("2") << sabana() << Json() << "1001"
        << "SUCCESS";
    QTest::newRow("products") << QByteArray("POST") << kProductsPath << Headers{}
                              << Json{{"idCompany", 1},
                                      {"idOperationCenter", 11},
                                      {"idPriceList", 3},
                                      {"idBussinesGroup", 1},
                                      {"pump", 6}}
                              << "1001"
                              << "SUCCESS";
    // The empty object is a marker: the tests put authorizeBody() in its place. The body needs the
    // schedule code from a login, and this table is filled before init() has started the
    // simulator.
    QTest::newRow("authorize") << QByteArray("POST") << authorizePath("1") << Headers{}
                               << Json::object() << "1001"
                               << "SUCCESS";
    QTest::newRow("credit lines") << QByteArray("GET") << kCreditPath
                                  << Headers{{"plate", "CL-245871"}} << Json() << "1001"
                                  << "SUCCESS";
    QTest::newRow("prepaid lines")
        << QByteArray("GET") << kPrepaidPath << Headers{{"plate", "BKM-457"}} << Json() << "1001"
        << "SUCCESS";
}

void PumpTakeoverEndpointsTest::apiKeyGuardsEveryTakeoverEndpoint_data() {
    addEndpointRows();
}

// Each request is sent three times: without a key, with a wrong one and with the right one. Only
// the last may get through, which shows that the request itself was in order.
void PumpTakeoverEndpointsTest::apiKeyGuardsEveryTakeoverEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(Json, body);
    QFETCH(QString, tag);
    QFETCH(QString, status);

    // Fills in the authorization's body, which the table could only mark with an empty object.
    if (body.is_object() && body.empty())
        body = authorizeBody(scheduleEncOf(tag));
    // The attendant is identified properly, so the 401 below can only be about the key.
    headers.emplaceBack("APP-token", tokenOf(tag));
    const QByteArray bytes = body.is_null() ? QByteArray() : encode(body);
    const Json before = snapshot();
    const HttpResult refused = send(method, path, headers, bytes, /*withKey=*/false);
    QCOMPARE(refused.status, 401);
    QCOMPARE(textOf(refused.json, "msg"), QStringLiteral("API-key inválida"));
    headers.emplaceBack("API-key", "clave-equivocada");
    QCOMPARE(send(method, path, headers, bytes, false).status, 401);
    QCOMPARE(snapshot(), before);

    // Takes off the wrong key, the last header added; the token before it stays.
    headers.removeLast();
    const HttpResult answered = send(method, path, headers, bytes);
    QCOMPARE(textOf(answered.json, "status"), status);
}

void PumpTakeoverEndpointsTest::scriptedFaultsReachEveryTakeoverEndpoint_data() {
    addEndpointRows();
}

// Sends the same request against each scripted answer in turn and then lets it reach the endpoint,
// to show that the faults neither change state nor stay behind.
void PumpTakeoverEndpointsTest::scriptedFaultsReachEveryTakeoverEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(Json, body);
    QFETCH(QString, tag);
    QFETCH(QString, status);

    // The empty object stands for the authorization's body, as in the API key test.
    if (body.is_object() && body.empty())
        body = authorizeBody(scheduleEncOf(tag));
    headers.emplaceBack("APP-token", tokenOf(tag));
    const QByteArray bytes = body.is_null() ? QByteArray() : encode(body);
    const Json before = snapshot();

    // A scripted answer stands in for the endpoint: the state stays as it was.
    const QList<ScriptedReply> faults{
        ScriptedReply::refusal("Servicio en mantenimiento"),
        ScriptedReply::serverError("Error interno del servidor"),
        ScriptedReply::malformedBody(),
        // The right envelope with a key of the wrong JSON type.
        ScriptedReply::json(R"({"status":"SUCCESS","msg":"Listo","product":"Súper",)"
                            R"("pump_data":7,"itemCreditPrepaidLine":{},"products":"ninguno"})"),
        ScriptedReply::latin1(QStringLiteral(R"({"status":"ERROR","msg":"Bomba sin conexión"})")),
    };
    // A scripted reply serves one request to this method and path, so each round sets its own.
    for (const ScriptedReply& fault : faults) {
        sim_->scriptNextReply(method, path, fault);
        const HttpResult result = send(method, path, headers, bytes);
        QCOMPARE(result.status, fault.status);
        // Compared as bytes: one of the bodies is not valid JSON and another is not UTF-8, and
        // both must arrive untouched.
        QCOMPARE(result.body, fault.body);
    }
    sim_->scriptNextReply(method, path, ScriptedReply::dropped());
    // With a single drop the repeated request would reach the endpoint and be answered normally.
    sim_->scriptNextReply(method, path, ScriptedReply::dropped()); // the client retries once
    const HttpResult dropped = send(method, path, headers, bytes);
    QVERIFY(dropped.finished);
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(dropped.status, 0);
    // Checked before the delayed request, which does reach the endpoint and may change the state.
    QCOMPARE(snapshot(), before);

    // A delay ends in the endpoint's own answer.
    sim_->scriptNextReply(method, path, ScriptedReply::delayed(200));
    QElapsedTimer clock;
    clock.start();
    const HttpResult late = send(method, path, headers, bytes);
    // A little under the 200 ms asked for, since a timer may fire slightly early.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(textOf(late.json, "status"), status);
    // Every request reached the log, with the path as sent.
    const auto sent = std::count_if(
        sim_->requests().begin(), sim_->requests().end(),
        [&](const ReceivedRequest& r) { return r.path == QStringLiteral("/api-gas") + path; });
    // The five faults, the two drops and the delayed request: 8 in all. The login has another path
    // and is not counted.
    QCOMPARE(int(sent), faults.size() + 3);
}

void PumpTakeoverEndpointsTest::takeoverSeedProblemsAreReported_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("problem"); // part of lastError(); empty = the seed is fine

    // The smallest seed that has an entry in each section the rows break. Pump 2 shows
    // authorization 501 and belongs to user 9; pump 1 is idle and reserved through 502. Entries
    // refer to each other by id, so changing an id here may mean changing the rows below as well.
    const QByteArray valid = R"({"apiKey":"clave",
        "businessGroups":[{"id_business_group":"7","ds_business_group":"G"}],
        "companies":[{"id_company":"3","id_business_group":"7","can_take_authorization":"1"},
                     {"id_company":"4","id_business_group":"7"}],
        "operationCenters":[{"id_operation_center":"30","id_company":"3","id_price_list":"1"}],
        "products":[{"id_product":"1","product_name":"Súper","id_price_list":"1",
                     "unit_price":"845.00"},
                    {"id_product":"2","product_name":"Regular","id_price_list":"1",
                     "unit_price":"815.00"}],
        "pumps":{"30":[{"fp":"1","idProduct":"1","tstat":"I","pstat":"i","status":"1"},
                       {"fp":"2","idProduct":"2","tstat":"C","pstat":"i","status":"1",
                        "personName":"Ana Mora","idUser":"9","idGasAuthorization":"501",
                        "amount":"815.00","volume":"1.00"}]},
        "priceLists":{"2":[{"id_product":"1","unit_price":"850.00"}]},
        "pumpProducts":{"30":{"1":["1","2"]}},
        "demoTraffic":{"30":["1"]},
        "schedules":[{"id_schedule":"1","description_schedule":"Mañana"}],
        "salePoints":[{"id_sale_point":"5"}],
        "attendants":[{"tag":"7","company":"3","operationCenter":"30","salePoint":"5",
                       "user":{"id_user":"9","name":"Ana","last_name":"Mora"}}],
        "creditLines":[{"kind":"CC","customer":{"id_type_identification":"1","name":"Ana",
                        "last_name":"Mora","cd_identification":"101110111"},
                        "id_client_limit":"81","id_company":"3","plate":"ABC-123",
                        "client_name":"Ana Mora","amount_limit":"1000.00",
                        "available_balance":"900.00","status":"1"}],
        "authorizations":[{"id":"501","operationCenter":"30","pump":"2","typeTransaction":"CC",
                           "idClientLimit":"81","hash":"20240301-080000-0a1b2c3d"},
                          {"id":"502","operationCenter":"30","pump":"1","typeTransaction":"C",
                           "reservedFor":"7","hash":"20240301-080100-0a1b2c3e"}],
        "users":[{"username":"u","password":"p","companies":["3"],"user":{"id_user":"1"}}]})";
    // Makes one faulty seed out of the valid one by replacing a piece of its text.
    const auto broken = [&](const char* from, const char* to) {
        QByteArray seed = valid;
        // Without this, a piece no longer found in the seed would leave it valid and the row would
        // test nothing.
        Q_ASSERT(seed.contains(from));
        // Replaces each occurrence, so the piece must be long enough to be found only once: the
        // company id of the line, for example, is given together with the key after it.
        return seed.replace(from, to);
    };

    QTest::newRow("valid") << valid << QString();
    QTest::newRow("price list of an unknown product")
        << broken(R"({"id_product":"1","unit_price":"850.00"})",
                  R"({"id_product":"9","unit_price":"850.00"})")
        << "priceLists.2[0]: el producto 9";
    QTest::newRow("price that is not an amount")
        << broken(R"("850.00")", R"("ochocientos")") << "unit_price";
    // The message points at the second of the two entries, the one that repeats the first.
    QTest::newRow("price twice in a list")
        << broken(
               R"([{"id_product":"1","unit_price":"850.00"}])",
               R"([{"id_product":"1","unit_price":"850.00"},{"id_product":"1","unit_price":"1.00"}])")
        << "priceLists.2[1]";
    QTest::newRow("products of an unknown station")
        << broken(R"("pumpProducts":{"30")", R"("pumpProducts":{"31")") << "pumpProducts.31";
    QTest::newRow("products of an unknown pump")
        << broken(R"({"30":{"1":["1","2"]}})", R"({"30":{"5":["1","2"]}})") << "pumpProducts.30.5";
    QTest::newRow("pump selling an unknown product")
        << broken(R"(["1","2"])", R"(["1","8"])") << "el producto 8";
    // An empty list is an error and does not mean "what it shows"; for that the pump is left out,
    // as pump 2 is.
    QTest::newRow("pump selling nothing") << broken(R"(["1","2"])", "[]") << "pumpProducts.30.1";
    QTest::newRow("pump selling a product twice")
        << broken(R"(["1","2"])", R"(["1","1"])") << "repetido";
    QTest::newRow("demo traffic on an unknown pump")
        << broken(R"("demoTraffic":{"30":["1"]})", R"("demoTraffic":{"30":["4"]})")
        << "demoTraffic.30";
    QTest::newRow("line of another kind")
        << broken(R"("kind":"CC")", R"("kind":"XX")") << "creditLines[0]: \"kind\"";
    QTest::newRow("line without its client's identification")
        << broken(R"(,"cd_identification":"101110111")", "") << "creditLines[0].customer";
    QTest::newRow("line of an unknown company")
        << broken(R"("id_company":"3","plate")", R"("id_company":"5","plate")")
        << "creditLines[0]: la empresa 5";
    // A plate of nothing but separators counts as missing, since the search ignores them and could
    // never find it.
    QTest::newRow("line without plate")
        << broken(R"("plate":"ABC-123")", R"("plate":" - ")") << "creditLines[0]: falta la placa";
    QTest::newRow("balance that is not an amount")
        << broken(R"("900.00")", R"("mucho")") << "available_balance";
    // Unknown keys are reported, so a misspelt one does not go unnoticed as a missing value.
    QTest::newRow("unknown key in a line")
        << broken(R"("status":"1"}])", R"("status":"1","saldo":"1"}])") << "saldo";
    QTest::newRow("authorization on an unknown line")
        << broken(R"("idClientLimit":"81")", R"("idClientLimit":"82")") << "authorizations[0]";
    // Pump 2 shows 501, so an entry called 599 for that pump contradicts it.
    QTest::newRow("authorization the pump does not show")
        << broken(R"("id":"501")", R"("id":"599")") << "no muestra la autorización 599";
    // Moves the reservation from the idle pump 1 to pump 2, which already holds a dispense.
    QTest::newRow("reservation on a held pump")
        << broken(R"("pump":"1","typeTransaction":"C")", R"("pump":"2","typeTransaction":"C")")
        << "authorizations[1]: una reserva";
    QTest::newRow("reservation for an unknown tag")
        << broken(R"("reservedFor":"7")", R"("reservedFor":"8")") << "reservedFor";
    QTest::newRow("hash in another form")
        << broken("20240301-080000-0a1b2c3d", "hash") << "authorizations[0]: \"hash\"";
    QTest::newRow("cash with a line")
        << broken(R"("typeTransaction":"C",)", R"("typeTransaction":"C","idClientLimit":"81",)")
        << "authorizations[1]: una venta de contado";
    QTest::newRow("unknown payment")
        << broken(R"("typeTransaction":"C",)", R"("typeTransaction":"T",)") << "typeTransaction";
    QTest::newRow("repeated authorization id")
        << broken(R"("id":"502")", R"("id":"501")") << "authorizations[1]: \"id\"";
}

// Uses a simulator of its own, which is never started: the seed is read and judged when it is
// built.
void PumpTakeoverEndpointsTest::takeoverSeedProblemsAreReported() {
    QFETCH(QByteArray, seed);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("seed.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    file.close();
    // A faulty seed is also reported as a warning. This expects it and keeps it out of the output;
    // the test fails if the warning does not come.
    if (!problem.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    StationSimulator simulator(path);
    if (!problem.isEmpty()) {
        // Only a part of the text is compared, the place in the seed or the value at fault, so the
        // wording around it may change.
        QVERIFY2(simulator.lastError().contains(problem), qPrintable(simulator.lastError()));
        return;
    }
    QVERIFY2(simulator.lastError().isEmpty(), qPrintable(simulator.lastError()));
    // Pump 1 has a list in pumpProducts; pump 2 has none and sells the product it shows.
    QCOMPARE(idsOf(simulator.pumpProducts("30", "1"), "product_name"),
             (QStringList{"Súper", "Regular"}));
    QCOMPARE(idsOf(simulator.pumpProducts("30", "2"), "product_name"), QStringList{"Regular"});
    QCOMPARE(textOf(simulator.creditLine("81"), "available_balance"), QStringLiteral("900.00"));
    // The seed names no tag for 501. It follows from the pump, whose idUser 9 is the user of the
    // attendant with tag 7; the state Finished likewise follows from the pump's letters "C" and
    // "i".
    QCOMPARE(simulator.authorizations().find("501")->tag, QStringLiteral("7"));
    QCOMPARE(simulator.authorizations().find("501")->state, AuthorizationLedger::State::Finished);
    QCOMPARE(simulator.authorizations().reservation("30", "1")->id, QStringLiteral("502"));
    // The log is for what the terminal is granted, so the two seeded authorizations must not
    // appear in it.
    QVERIFY(simulator.authorizationLog().isEmpty());
}

// Runs the slots with a QCoreApplication: the network needs an event loop but no display. The moc
// file is included because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(PumpTakeoverEndpointsTest)
#include "pump_takeover_endpoints_test.moc"
