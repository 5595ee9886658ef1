/*
 * Drives a StationSimulator over loopback connections and checks what it answers, what it logs and
 * how it reports bad seeds or a busy port. Each test row gets a new simulator, so request counts
 * and queued scripts start from zero. A typical request passes from loginAs() through
 * sendWithKey() to send(), which runs the event loop until the reply finishes, because client and
 * simulator share one thread. Tests about exact bytes write to a raw QTcpSocket instead. Scripts
 * must be queued before the request meant to meet them, and the log is read after that request has
 * arrived.
 */
#include "station_simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

// Lets a ScriptedReply travel inside a QVariant, which is how QTest::addColumn and QFETCH carry
// values from the data rows to the tests.
Q_DECLARE_METATYPE(ScriptedReply)

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Json = nlohmann::ordered_json;

namespace {

// Plain copy of what a test needs from a QNetworkReply, so the result stays usable after the reply
// object has been deleted.
struct HttpResult {
    // Stays false when send() gives up waiting; the other fields then hold only what the reply had
    // by that time.
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray contentType;
    QByteArray body;

    // A body that is not a JSON object gives an empty object here, so a later
    // value("msg").toString() yields "" and the comparison fails with a readable message.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Returns the keys in the order the server wrote them. This relies on Json being ordered_json; the
// default nlohmann::json would sort them and hide a wrong order.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Collects one field from the records of a list, in reply order. toString() gives "" for a value
// that is not a string, so an id sent as the number 11 shows up as "" and does not pass for "11".
QStringList idsOf(const QJsonObject& reply, const QString& list, const QString& key) {
    QStringList ids;
    for (const QJsonValue& record : reply.value(list).toArray())
        ids << record.toObject().value(key).toString();
    return ids;
}

// Reads one HTTP response (head and Content-Length bytes of body) from a raw socket.
QByteArray readResponse(QTcpSocket& socket) {
    // Starts empty on each call, so on a kept-alive socket the previous response must have been
    // read completely before the next call.
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // After three seconds the loop ends and the bytes received so far are returned, perhaps none
    // or half a response; the caller has to check for the end of the head.
    while (clock.elapsed() < 3000) {
        const qsizetype headEnd = data.indexOf("\r\n\r\n");
        if (headEnd >= 0) {
            // Header names ignore case, so the search runs on a lower-case copy. Lowering a
            // QByteArray keeps its length, which makes the index valid in the original data too.
            const qsizetype at = data.toLower().indexOf("content-length:");
            // A match beyond the head would be body text that happens to look like the header, so
            // it does not count.
            if (at >= 0 && at < headEnd) {
                const qsizetype lineEnd = data.indexOf("\r\n", at);
                // 15 is the length of "content-length:". With "Content-Length: 42" found at 100,
                // the line ends at 118 and mid(115, 3) gives " 42", which is trimmed to 42.
                const int length = data.mid(at + 15, lineEnd - at - 15).trimmed().toInt();
                // The 4 covers the blank line after the head. A head ending at 120 with a length
                // of 42 is complete at 166 bytes. The count is in bytes, not characters.
                if (data.size() >= headEnd + 4 + length)
                    return data;
            }
        }
        QTest::qWait(5); // the simulator runs on this thread: let it work
        // Must follow the wait: bytes reach the socket's buffer only while the event loop runs.
        data += socket.readAll();
    }
    return data;
}

// These paths leave out "/api-gas". sendWithKey() puts it in front, while tests that call send()
// directly have to write it themselves.
const QByteArray kLoginPath = "/public/auth/login";
const QByteArray kServerPath = "/public/auth/server";

} // namespace

// Qt Test runs the private slots as tests in declaration order. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() before and
// cleanup() after each run.
class StationSimTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void apiKeyIsRequired_data();
    void apiKeyIsRequired();
    void unknownRoutesAreNotFound_data();
    void unknownRoutesAreNotFound();

    void login_data();
    void login();
    void loginRefusals_data();
    void loginRefusals();
    void loginRecordsHaveTheTerminalsKeysInOrder();
    void printerListServesTheSeedsPrinters();

    void requestsAreLoggedAsSent();
    void responsesAreWellFormedOnAKeptAliveConnection();
    void requestLineIsKeptVerbatim();
    void garbageDoesNotStopTheServer();

    void scriptedReplies_data();
    void scriptedReplies();
    void delayedReplies_data();
    void delayedReplies();
    void droppedConnections_data();
    void droppedConnections();
    void clientGivingUpDuringADelayIsHarmless();
    void scriptedRepliesAreConsumedInOrderPerEndpoint();

    void seedProblemsAreReported_data();
    void seedProblemsAreReported();
    void busyPortIsRefused();

private:
    HttpResult send(const QByteArray& method, const QString& path, const Headers& headers,
                    const QByteArray& body = {});
    HttpResult sendWithKey(const QByteArray& method, const QString& path,
                           const QByteArray& body = {});
    HttpResult loginAs(const QString& username, const QString& password);

    // Lives as long as the test object and so outlasts the simulators; cleanup() has to drop its
    // open connections.
    QNetworkAccessManager nam_;
    // Replaced by init() for each test row, so nothing may keep a pointer to the simulator from
    // one row to the next.
    std::unique_ptr<StationSimulator> sim_;
};

void StationSimTest::init() {
    // Keeps a proxy configured on the machine from getting between the client and the loopback
    // address.
    nam_.setProxy(QNetworkProxy::NoProxy);
    // Built without a seed path, so the tests that log in as "demo" or "cajero" depend on the
    // users, companies and printers of the simulator's default seed.
    sim_ = std::make_unique<StationSimulator>();
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    // No port is asked for; the tests read the actual one from port() or address(), which makes
    // sense only after start() has succeeded.
    QVERIFY(sim_->start());
    // Port 0 stands for "not listening", the value the refused starts further down leave behind.
    QVERIFY(sim_->port() != 0);
    QCOMPARE(sim_->address(), QStringLiteral("http://127.0.0.1:%1").arg(sim_->port()));
}

// The simulator goes first, then the client forgets its kept-alive connections. Without the second
// step a request in the next row could pick up a connection whose other end is gone.
void StationSimTest::cleanup() {
    sim_.reset();
    nam_.clearConnectionCache();
}

// Sends one request and returns when it has finished or after five seconds. It adds no prefix, key
// or content type, so a test can leave these out or get them wrong on purpose.
HttpResult StationSimTest::send(const QByteArray& method, const QString& path,
                                const Headers& headers, const QByteArray& body) {
    QNetworkRequest request(QUrl(sim_->address() + path));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // sendCustomRequest() takes the method as plain bytes, so one helper serves GET and POST
    // alike, with or without a body.
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    HttpResult result;
    // wait() runs the event loop, in which the simulator reads the request and answers it.
    // Blocking the thread in another way would stall both ends. isFinished() covers a reply that
    // was done before the wait began.
    result.finished = reply->isFinished() || finished.wait(5000);
    result.error = reply->error();
    // Without an HTTP answer the attribute is an invalid QVariant, and toInt() turns that into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->rawHeader("Content-Type");
    result.body = reply->readAll();
    // Must come after the fields have been copied. The reply is deleted later by the event loop,
    // not inside this call.
    reply->deleteLater();
    return result;
}

// Adds what a well-behaved client sends: the simulator's current key, the "/api-gas" prefix and,
// if there is a body, its JSON content type.
HttpResult StationSimTest::sendWithKey(const QByteArray& method, const QString& path,
                                       const QByteArray& body) {
    // The key is read from the running simulator instead of being written out here, so a change of
    // key in the default seed does not touch these tests.
    Headers headers{{"API-key", sim_->apiKey().toUtf8()}};
    if (!body.isEmpty())
        headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    return send(method, QStringLiteral("/api-gas") + path, headers, body);
}

// QJsonObject writes its keys in sorted order, so "password" goes out before "username". The login
// must therefore find the fields by name and not by position.
HttpResult StationSimTest::loginAs(const QString& username, const QString& password) {
    const QJsonObject body{{"username", username}, {"password", password}};
    return sendWithKey("POST", kLoginPath, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void StationSimTest::apiKeyIsRequired_data() {
    // When sendKey is false, the test ignores headerName and keyChange.
    QTest::addColumn<bool>("sendKey");
    QTest::addColumn<QByteArray>("headerName");
    QTest::addColumn<QString>("keyChange"); // "", "chop", "lower", "append"
    QTest::addColumn<int>("status");

    QTest::newRow("exact key") << true << QByteArray("API-key") << "" << 200;
    // Header names ignore case, but the key itself does not: the lower-case key further down is
    // refused.
    QTest::newRow("header name in other case") << true << QByteArray("api-key") << "" << 200;
    QTest::newRow("no key") << false << QByteArray("API-key") << "" << 401;
    QTest::newRow("one character short") << true << QByteArray("API-key") << "chop" << 401;
    QTest::newRow("letters in lower case") << true << QByteArray("API-key") << "lower" << 401;
    QTest::newRow("extra character") << true << QByteArray("API-key") << "append" << 401;
    // A correct key counts only under its own header name.
    QTest::newRow("key in another header") << true << QByteArray("APP-token") << "" << 401;
}

void StationSimTest::apiKeyIsRequired() {
    QFETCH(bool, sendKey);
    QFETCH(QByteArray, headerName);
    QFETCH(QString, keyChange);
    QFETCH(int, status);

    QString key = sim_->apiKey();
    // The changed keys are built from this one: "chop" leaves 87 characters and "append" makes 89.
    // The "lower" row also needs at least one capital in the key, or toLower() would change
    // nothing and the answer would be 200.
    QCOMPARE(key.size(), 88);
    if (keyChange == "chop")
        key.chop(1);
    else if (keyChange == "lower")
        key = key.toLower();
    else if (keyChange == "append")
        key += QLatin1Char('A');
    Headers headers;
    if (sendKey)
        headers.emplaceBack(headerName, key.toUtf8());

    const HttpResult reply = send("GET", "/api-gas/public/auth/server", headers);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, status);
    // Checked for accepted and refused requests alike, because a refusal is a JSON envelope too
    // and not a bare error page.
    QCOMPARE(reply.contentType, QByteArray("application/json;charset=UTF-8"));
    const QJsonObject envelope = reply.json();
    if (status == 200) {
        QCOMPARE(envelope.value("status").toString(), QStringLiteral("SUCCESS"));
        QCOMPARE(envelope.value("msg").toString(), QStringLiteral("Servidor disponible"));
    } else {
        QCOMPARE(envelope.value("status").toString(), QStringLiteral("ERROR"));
        QCOMPARE(envelope.value("msg").toString(), QStringLiteral("API-key inválida"));
    }
    // Refused requests are recorded too.
    QCOMPARE(sim_->requests().size(), 1);
}

void StationSimTest::unknownRoutesAreNotFound_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");

    QTest::newRow("unknown endpoint") << QByteArray("GET") << "/api-gas/public/auth/nada";
    // The method is part of the route: a known path with another method gives 404, not 405.
    QTest::newRow("known path, other method")
        << QByteArray("POST") << "/api-gas/public/auth/server";
    QTest::newRow("outside /api-gas") << QByteArray("GET") << "/public/auth/server";
    // The text does begin with "/api-gas", but no slash follows, so the prefix has to match as a
    // whole path segment.
    QTest::newRow("prefix without slash") << QByteArray("GET") << "/api-gaspublic/auth/server";
    // Paths are compared exactly; a final slash makes a different path.
    QTest::newRow("trailing slash") << QByteArray("GET") << "/api-gas/public/auth/server/";
    QTest::newRow("base only") << QByteArray("GET") << "/api-gas";
}

void StationSimTest::unknownRoutesAreNotFound() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);

    // The valid key is sent so that the 404 can come only from the route and a missing key cannot
    // turn it into a 401.
    const HttpResult reply = send(method, path, {{"API-key", sim_->apiKey().toUtf8()}});
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.json().value("status").toString(), QStringLiteral("ERROR"));
    QCOMPARE(reply.json().value("msg").toString(), QStringLiteral("Recurso no encontrado"));
}

// The expected ids follow the simulator's default seed. The lists are compared whole, so their
// order and length count as well as their members.
void StationSimTest::login_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("companies");
    QTest::addColumn<QStringList>("stations");

    QTest::newRow("demo sees both companies")
        << "demo"
        << "demo1234"
        << "1" << QStringList{"1"} << QStringList{"1", "2"} << QStringList{"11", "12", "21"};
    QTest::newRow("cashier sees only the second company")
        << "cajero"
        << "cajero1234"
        << "2" << QStringList{"1"} << QStringList{"2"} << QStringList{"21"};
}

void StationSimTest::login() {
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, userId);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, companies);
    QFETCH(QStringList, stations);

    const HttpResult reply = loginAs(username, password);
    QCOMPARE(reply.status, 200);
    const QJsonObject object = reply.json();
    QCOMPARE(object.value("status").toString(), QStringLiteral("SUCCESS"));
    QCOMPARE(object.value("msg").toString(), QStringLiteral("Bienvenido"));
    QCOMPARE(object.value("user").toObject().value("id_user").toString(), userId);
    QCOMPARE(idsOf(object, "businessGroup", "id_business_group"), groups);
    QCOMPARE(idsOf(object, "companies", "id_company"), companies);
    QCOMPARE(idsOf(object, "operationCenter", "id_operation_center"), stations);
    // Ties the stations to the companies of the same reply. In the cashier's row the only company
    // is "2", so a station with id_company "1" fails here.
    for (const QJsonValue& station : object.value("operationCenter").toArray())
        QVERIFY(companies.contains(station.toObject().value("id_company").toString()));
    // Searches the raw bytes, so the password would be found in whatever field it was echoed.
    QVERIFY(!reply.body.contains(password.toUtf8()));
}

// The rows fall into two groups. A body that is a JSON object with two strings reaches the
// credential check and gets the "wrong" message; one that cannot be read that way gets "invalid".
void StationSimTest::loginRefusals_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("msg");

    const QString wrong = QStringLiteral("Usuario o contraseña incorrectos");
    const QString invalid = QStringLiteral("Solicitud inválida");
    QTest::newRow("wrong password")
        << QByteArray(R"({"username":"demo","password":"demo12345"})") << wrong;
    QTest::newRow("another user's password")
        << QByteArray(R"({"username":"demo","password":"cajero1234"})") << wrong;
    // User names are matched with their case, so "Demo" is not "demo".
    QTest::newRow("user name in other case")
        << QByteArray(R"({"username":"Demo","password":"demo1234"})") << wrong;
    // An unknown user gets the same message as a wrong password, so the reply does not tell which
    // of the two was the problem.
    QTest::newRow("unknown user") << QByteArray(R"({"username":"nadie","password":"demo1234"})")
                                  << wrong;
    QTest::newRow("not JSON") << QByteArray("username=demo&password=demo1234") << invalid;
    QTest::newRow("truncated JSON") << QByteArray(R"({"username":"demo","password")") << invalid;
    // For this row sendWithKey() also leaves out the Content-Type header.
    QTest::newRow("empty body") << QByteArray() << invalid;
    QTest::newRow("array") << QByteArray(R"(["demo","demo1234"])") << invalid;
    QTest::newRow("missing password") << QByteArray(R"({"username":"demo"})") << invalid;
    // A number is not converted: 1234 is an invalid request, not the password "1234".
    QTest::newRow("number as password")
        << QByteArray(R"({"username":"demo","password":1234})") << invalid;
    QTest::newRow("null user name")
        << QByteArray(R"({"username":null,"password":"demo1234"})") << invalid;
    // The bytes ff and fe never occur in UTF-8. The body has to fail as a whole; replacing the
    // bytes and looking up the resulting name would give the "wrong" message instead.
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\"username\":\"\xff\xfe\",\"password\":\"x\"}") << invalid;
}

void StationSimTest::loginRefusals() {
    QFETCH(QByteArray, body);
    QFETCH(QString, msg);

    const HttpResult reply = sendWithKey("POST", kLoginPath, body);
    QVERIFY(reply.finished);
    const QJsonObject object = reply.json();
    QCOMPARE(object.value("status").toString(), QStringLiteral("ERROR"));
    QCOMPARE(object.value("msg").toString(), msg);
    // A refusal must not carry session data next to its error message.
    QVERIFY(!object.contains("user"));
    QVERIFY(!object.contains("companies"));
}

// Checks names, order and value types of the login records. Adding, removing or moving a key in
// the simulator's reply means changing the matching list here.
void StationSimTest::loginRecordsHaveTheTerminalsKeysInOrder() {
    const std::vector<std::string> userKeys{"id_user",
                                            "id_person",
                                            "id_sale_agent",
                                            "name",
                                            "last_name",
                                            "id_type_identification",
                                            "image",
                                            "nm_identification",
                                            "id_security_group",
                                            "nm_security_group",
                                            "is_default",
                                            "has_pin"};
    const std::vector<std::string> groupKeys{"id_business_group", "ds_business_group",
                                             "is_default"};
    const std::vector<std::string> companyKeys{"id_business_group",
                                               "ds_business_group",
                                               "id_company",
                                               "cd_company",
                                               "id_identification_type",
                                               "nm_identification_company",
                                               "id_country",
                                               "fiscal_name",
                                               "comercial_name",
                                               "identification",
                                               "img_company",
                                               "fiscal_address",
                                               "mask_number_digits",
                                               "mask_number_separator",
                                               "id_tax_manage",
                                               "id_currency_default",
                                               "percent_min_reserve",
                                               "url_socket_pumps_listener",
                                               "url_site",
                                               "is_default",
                                               "status",
                                               "manage_coupons",
                                               "automatic_release",
                                               "pin_length",
                                               "manage_pin",
                                               "manage_forecourt",
                                               "queue_timeout",
                                               "group_gas_authorization",
                                               "can_sum_gas_calculator",
                                               "can_take_authorization",
                                               "allow_credit",
                                               "allow_cash",
                                               "allow_prepaid"};
    const std::vector<std::string> stationKeys{"id_operation_center",
                                               "id_company",
                                               "id_user",
                                               "id_sales_agent",
                                               "id_price_list",
                                               "id_currency",
                                               "code_symbol",
                                               "name_currency",
                                               "list_price_date",
                                               "list_price_default",
                                               "cd_operation_center",
                                               "ds_operation_center",
                                               "ds_addres",
                                               "latitude",
                                               "longitude",
                                               "percent_min_reserve"};

    const HttpResult reply = loginAs("demo", "demo1234");
    // The false turns exceptions off: a body that does not parse becomes a discarded value, which
    // the is_object() check below reports as an ordinary failure.
    const Json object = Json::parse(reply.body.toStdString(), nullptr, false);
    QVERIFY(object.is_object());
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces. This check also guarantees the keys that the
    // const operator[] reads below, which may not be used with a missing key.
    QCOMPARE(keysOf(object), (std::vector<std::string>{"status", "msg", "user", "businessGroup",
                                                       "companies", "operationCenter"}));
    QCOMPARE(keysOf(object["user"]), userKeys);

    // QVERIFY and QCOMPARE leave a function by returning, so a failure in here ends only the
    // lambda. The test is still marked as failed, but the caller goes on.
    const auto checkList = [](const Json& list, const std::vector<std::string>& keys) {
        // An empty list would pass the loop below without a single record having been checked.
        QVERIFY(list.is_array() && !list.empty());
        for (const Json& record : list) {
            QCOMPARE(keysOf(record), keys);
            // Ids, flags and amounts all travel as text, so 1 or null in place of "1" fails. The
            // key is passed as the message to show which field it was.
            for (const auto& [key, value] : record.items())
                QVERIFY2(value.is_string(), key.c_str());
        }
    };
    checkList(object["businessGroup"], groupKeys);
    checkList(object["companies"], companyKeys);
    checkList(object["operationCenter"], stationKeys);
    for (const auto& [key, value] : object["user"].items())
        QVERIFY2(value.is_string(), key.c_str());

    // Both forecourt modes are available, every company allows every way of paying, and the
    // pump feed address points at this simulator's live feed.
    QStringList forecourtModes;
    for (const Json& company : object["companies"]) {
        forecourtModes << QString::fromStdString(company["manage_forecourt"].get<std::string>());
        // Comparing with Json("1") checks the type as well: the number 1 is not equal to the
        // string "1".
        QCOMPARE(company["allow_cash"], Json("1"));
        QCOMPARE(company["allow_credit"], Json("1"));
        QCOMPARE(company["allow_prepaid"], Json("1"));
        // The feed has a port of its own, known only at run time, so the expected address is put
        // together from stompPort().
        QCOMPARE(QString::fromStdString(company["url_socket_pumps_listener"].get<std::string>()),
                 QStringLiteral("ws://127.0.0.1:%1/ws").arg(sim_->stompPort()));
    }
    // Follows the order of the companies in the reply, so the first must have mode "1" and the
    // second mode "2".
    QCOMPARE(forecourtModes, (QStringList{"1", "2"}));
}

void StationSimTest::printerListServesTheSeedsPrinters() {
    const HttpResult reply = sendWithKey("GET", "/public/print/list");
    QCOMPARE(reply.status, 200);
    const Json object = Json::parse(reply.body.toStdString());
    QCOMPARE(object.at("status"), Json("SUCCESS"));
    QVERIFY(object.at("msg").is_string());
    const Json& printers = object.at("printers");
    QVERIFY(printers.is_array());
    QStringList names;
    for (const Json& printer : printers) {
        // Exactly these two keys in this order; an additional field in a printer record fails the
        // test.
        QCOMPARE(keysOf(printer), (std::vector<std::string>{"printerName", "printerDescription"}));
        QVERIFY(printer.at("printerDescription").is_string());
        names << QString::fromStdString(printer.at("printerName").get<std::string>());
    }
    // The last name contains a letter outside ASCII, so this also shows that the text survives the
    // way through UTF-8.
    QCOMPARE(names, (QStringList{"Recibos Caja 1", "Cupones Pista", "Oficina Láser"}));

    // Like every endpoint, it answers only to the installation's key.
    const HttpResult refused = send("GET", "/api-gas/public/print/list", {});
    QCOMPARE(refused.status, 401);
    QVERIFY(!refused.json().contains("printers"));
}

void StationSimTest::requestsAreLoggedAsSent() {
    // Counts the signal separately from the log, so that both are checked to happen once per
    // request.
    QSignalSpy received(sim_.get(), &StationSimulator::requestReceived);
    const Headers headers{{"API-key", sim_->apiKey().toUtf8()},
                          {"APP-origen", "windows"},
                          {"APP-version", "v1.0.17"},
                          {"Content-Type", "application/json; charset=utf-8"},
                          {"APP-token", "tok-123"}};
    const QByteArray body = R"({"username":"señal","password":"x y"})";
    // "7%2F1" is one path segment holding an encoded slash. If it were decoded, it would read
    // "7/1" and become two segments. The reply is not looked at, since only the log matters here.
    send("POST", "/api-gas/public/pumps/require/pump/7%2F1/invoice?plate=ABC%20123&x=1", headers,
         body);
    // Goes out without headers, which gives the log an entry that has no API-key, no query and no
    // body.
    send("GET", "/api-gas/public/auth/server", {});

    QCOMPARE(received.size(), 2);
    QCOMPARE(sim_->requests().size(), 2);
    const ReceivedRequest& first = sim_->requests().first();
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.path, QStringLiteral("/api-gas/public/pumps/require/pump/7%2F1/invoice"));
    QCOMPARE(first.query, QStringLiteral("plate=ABC%20123&x=1"));
    QCOMPARE(first.body, body);

    // The client adds headers of its own (Host, Content-Length, ...); ours keep their order.
    Headers ours;
    // Names are compared byte for byte. A header logged in a different case would drop out of
    // "ours" and make the comparison below fail.
    for (const auto& header : first.headers) {
        if (std::any_of(headers.begin(), headers.end(),
                        [&](const auto& sent) { return sent.first == header.first; }))
            ours.append(header);
    }
    QCOMPARE(ours, headers);
    // Lookup ignores case, although the stored name keeps the spelling that was sent: "app-token"
    // finds "APP-token".
    QCOMPARE(first.headerValue("app-token"), QByteArray("tok-123"));
    // A null result means the header is missing, which is different from a header sent with an
    // empty value.
    QVERIFY(first.headerValue("X-Missing").isNull());

    const ReceivedRequest& second = sim_->requests().last();
    QCOMPARE(second.method, QByteArray("GET"));
    QCOMPARE(second.path, QStringLiteral("/api-gas/public/auth/server"));
    QVERIFY(second.query.isEmpty());
    QVERIFY(!second.hasHeader("API-key"));
    QVERIFY(second.body.isEmpty());

    sim_->clearRequests();
    QVERIFY(sim_->requests().isEmpty());
}

// Sends two requests through the same socket, one accepted and one refused, and checks the raw
// bytes of both answers.
void StationSimTest::responsesAreWellFormedOnAKeptAliveConnection() {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim_->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);

    const QByteArray key = sim_->apiKey().toUtf8();
    for (const QByteArray& msg :
         {QByteArray("Servidor disponible"), QByteArray("API-key inválida")}) {
        // The expected message also decides whether the key is sent: the greeting needs it, the
        // refusal needs it left out.
        const bool withKey = msg.startsWith("Servidor");
        socket.write("GET /api-gas/public/auth/server HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                     (withKey ? "API-key: " + key + "\r\n" : QByteArray()) + "\r\n");
        const QByteArray response = readResponse(socket);
        const qsizetype headEnd = response.indexOf("\r\n\r\n");
        QVERIFY2(headEnd > 0, response.constData());
        const QByteArray head = response.left(headEnd);
        const QByteArray body = response.mid(headEnd + 4);
        QVERIFY2(head.startsWith(withKey ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 401 Unauthorized\r\n"),
                 head.constData());
        QVERIFY(head.contains("\r\nContent-Type: application/json;charset=UTF-8"));
        // The length has to count bytes. The "á" of "inválida" takes two bytes in UTF-8, so a
        // length counted in characters would be too small.
        QVERIFY(head.contains("\r\nContent-Length: " + QByteArray::number(body.size())));
        QCOMPARE(QJsonDocument::fromJson(body).object().value("msg").toString(),
                 QString::fromUtf8(msg));
    }
    // Neither answer may close the connection, the 401 included.
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

void StationSimTest::requestLineIsKeptVerbatim() {
    // Qt's own URL handling would turn "%7E" into "~"; a raw socket shows what is kept.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim_->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Each part has a trap: decoding would turn the last path segment into "a~b/ñ", the value "
    // dos " has spaces around it, and X-Second appears twice with another header in between. No
    // key is sent, as logging does not depend on it.
    socket.write("DELETE /api-gas/public/attendant/deposit/a%7Eb%2F%C3%B1?q=%20&r=~ HTTP/1.1\r\n"
                 "Host: 127.0.0.1\r\nX-Second:  dos \r\nx-first: uno\r\nX-Second: otra\r\n"
                 "Content-Length: 2\r\n\r\n{}");
    // Runs the event loop until the request has been logged; the write above has only filled the
    // socket's buffer.
    QTRY_COMPARE(sim_->requests().size(), 1);

    const ReceivedRequest& request = sim_->requests().first();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.path, QStringLiteral("/api-gas/public/attendant/deposit/a%7Eb%2F%C3%B1"));
    QCOMPARE(request.query, QStringLiteral("q=%20&r=~"));
    // Values lose their surrounding spaces, while names keep their case and repeated headers stay
    // separate and in place.
    const Headers expected{{"Host", "127.0.0.1"},
                           {"X-Second", "dos"},
                           {"x-first", "uno"},
                           {"X-Second", "otra"},
                           {"Content-Length", "2"}};
    QCOMPARE(request.headers, expected);
    // With a repeated header the first value wins: "dos", not "otra".
    QCOMPARE(request.headerValue("x-second"), QByteArray("dos"));
    QCOMPARE(request.body, QByteArray("{}"));
}

void StationSimTest::garbageDoesNotStopTheServer() {
    // The first entry states its length because it begins with a zero byte, at which a C string
    // would end. The second announces 500 bytes of body but delivers 11. The third has a header
    // line without a colon.
    const QList<QByteArray> garbage{
        QByteArray("\x00\x01\x02 nothing like HTTP\r\n\r\n", 26),
        "POST /api-gas/public/auth/login HTTP/1.1\r\nContent-Length: 500\r\n\r\n{\"username\"",
        "GET /api-gas/public/auth/server HTTP/1.1\r\nHost: x\r\nBroken header line\r\n\r\n",
    };
    for (const QByteArray& bytes : garbage) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, sim_->port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        socket.write(bytes);
        // Runs the event loop long enough for the bytes to be sent and for the simulator to read
        // them before the connection is cut.
        QTest::qWait(50);
        // Cuts the connection without an orderly close, so the simulator also has to cope with a
        // client that vanishes in the middle of a request.
        socket.abort();
    }
    // A complete login on a new connection shows that the simulator still accepts, parses and
    // answers.
    const HttpResult reply = loginAs("demo", "demo1234");
    QCOMPARE(reply.json().value("status").toString(), QStringLiteral("SUCCESS"));
}

void StationSimTest::scriptedReplies_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    // Left empty when the exact bytes are not to be compared, as in the "malformed" row.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isJson");

    QTest::newRow("refusal") << ScriptedReply::refusal("Surtidor ocupado") << 200
                             << QByteArray("application/json;charset=UTF-8")
                             << QByteArray(R"({"status":"ERROR","msg":"Surtidor ocupado"})")
                             << true;
    QTest::newRow("malformed") << ScriptedReply::malformedBody() << 200
                               << QByteArray("application/json;charset=UTF-8") << QByteArray()
                               << false;
    // In Latin-1 "ñ" is the single byte f1. The expected literal is split after it because the
    // following "a" is also a hex digit and would be read as part of the escape.
    QTest::newRow("latin1") << ScriptedReply::latin1(
                                   R"({"status":"ERROR","msg":"Contraseña vencida"})")
                            << 200 << QByteArray("application/json; charset=ISO-8859-1")
                            << QByteArray("{\"status\":\"ERROR\",\"msg\":\"Contrase\xf1"
                                          "a vencida\"}")
                            << false; // a UTF-8 reader must not accept the lone \xf1
    QTest::newRow("server error") << ScriptedReply::serverError("Error interno del servidor") << 500
                                  << QByteArray("application/json;charset=UTF-8")
                                  << QByteArray(
                                         R"({"status":"ERROR","msg":"Error interno del servidor"})")
                                  << true;
    // The text given to json() is sent as it stands, with its key order and its "¿", and the
    // second argument replaces the usual 200.
    QTest::newRow("raw JSON with status")
        << ScriptedReply::json(R"({"status":"CONFIRM","msg":"¿Continuar?","recordsTotal":"3"})",
                               409)
        << 409 << QByteArray("application/json;charset=UTF-8")
        << QByteArray(R"({"status":"CONFIRM","msg":"¿Continuar?","recordsTotal":"3"})") << true;
}

void StationSimTest::scriptedReplies() {
    QFETCH(ScriptedReply, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, isJson);

    // The login below uses valid credentials, so without the script the answer would be a normal
    // "Bienvenido".
    sim_->scriptNextReply("POST", QString::fromLatin1(kLoginPath), reply);
    const HttpResult result = loginAs("demo", "demo1234");
    QVERIFY(result.finished);
    QCOMPARE(result.status, status);
    QCOMPARE(result.contentType, contentType);
    if (!body.isEmpty())
        QCOMPARE(result.body, body);
    QJsonParseError error;
    QJsonDocument::fromJson(result.body, &error);
    // Compares the outcome of parsing with the expectation, so the rows with an unreadable body
    // must really fail to parse.
    QCOMPARE(error.error == QJsonParseError::NoError, isJson);
    // One log entry means that the client did not send the request again, not even after a 500.
    QCOMPARE(sim_->requests().size(), 1);
}

void StationSimTest::delayedReplies_data() {
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("msg");

    // delayed() sets only the waiting time; the endpoint's usual answer follows it.
    QTest::newRow("normal answer after the delay")
        << ScriptedReply::delayed(300) << QStringLiteral("Servidor disponible");
    ScriptedReply slowRefusal = ScriptedReply::refusal("Tiempo agotado");
    // The delay is an ordinary field, so it can be combined with other scripted replies such as
    // this refusal.
    slowRefusal.delayMs = 300;
    QTest::newRow("scripted body after the delay")
        << slowRefusal << QStringLiteral("Tiempo agotado");
}

void StationSimTest::delayedReplies() {
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, msg);

    sim_->scriptNextReply("GET", QString::fromLatin1(kServerPath), reply);
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = sendWithKey("GET", kServerPath);
    // The limit is 10 ms below the scripted 300, so a timer that fires slightly early still
    // passes. There is no upper limit, because a busy machine may take longer.
    QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result.status, 200);
    QCOMPARE(result.json().value("msg").toString(), msg);
}

void StationSimTest::droppedConnections_data() {
    QTest::addColumn<int>("drops");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("clientFails");

    // Qt's network client resends a request once when its connection closes before any answer,
    // so a single drop goes unnoticed by it and two make it fail.
    QTest::newRow("one drop, resent by the client") << 1 << 0 << false;
    QTest::newRow("two drops") << 2 << 0 << true;
    QTest::newRow("two drops after a delay") << 2 << 200 << true;
}

void StationSimTest::droppedConnections() {
    QFETCH(int, drops);
    QFETCH(int, delayMs);
    QFETCH(bool, clientFails);

    ScriptedReply drop = ScriptedReply::dropped();
    drop.delayMs = delayMs;
    // Each queued drop is used up by one request, and the client's resend counts as a request of
    // its own.
    for (int i = 0; i < drops; ++i)
        sim_->scriptNextReply("POST", QString::fromLatin1(kLoginPath), drop);
    const HttpResult result = loginAs("demo", "demo1234");
    QVERIFY(result.finished);
    // Two in every row: with one drop the resend is answered, with two drops the resend is dropped
    // as well and the client gives up.
    QCOMPARE(sim_->requests().size(), 2);
    if (clientFails) {
        QCOMPARE(result.error, QNetworkReply::RemoteHostClosedError);
        // The connection closed before a status line arrived, so send() reports 0.
        QCOMPARE(result.status, 0);
        QVERIFY(result.body.isEmpty());
    } else {
        QCOMPARE(result.error, QNetworkReply::NoError);
        QCOMPARE(result.json().value("status").toString(), QStringLiteral("SUCCESS"));
    }
    // The resent request has to carry the complete body again, not an empty one.
    QCOMPARE(sim_->requests().first().body, sim_->requests().last().body);

    // The drops are used up by now, so the same login is answered normally.
    const HttpResult next = loginAs("demo", "demo1234");
    QCOMPARE(next.json().value("status").toString(), QStringLiteral("SUCCESS"));
}

void StationSimTest::clientGivingUpDuringADelayIsHarmless() {
    // Covers both things that can come due after the client has left: sending an answer and
    // closing the connection.
    for (const ScriptedReply& reply : {ScriptedReply::delayed(300), ScriptedReply::dropped()}) {
        ScriptedReply late = reply;
        late.delayMs = 300;
        sim_->scriptNextReply("GET", QString::fromLatin1(kServerPath), late);
        QNetworkRequest request(QUrl(sim_->address() + "/api-gas" + kServerPath));
        request.setRawHeader("API-key", sim_->apiKey().toUtf8());
        // Uses the network manager directly, because send() would return only once the reply had
        // finished.
        QNetworkReply* pending = nam_.get(request);
        // The abort has to wait until the request has arrived. Done earlier, it could stop the
        // request from being sent, and the script would stay in the queue.
        QTRY_COMPARE(sim_->requests().size(), 1);
        pending->abort();
        pending->deleteLater();
        QTest::qWait(450); // past the delay: the simulator finds the connection gone
        // Brings the count back to zero, since the next round waits for exactly one logged
        // request.
        sim_->clearRequests();
    }
    // The usual answer also shows that both scripts were consumed, although nobody received their
    // result.
    const HttpResult result = sendWithKey("GET", kServerPath);
    QCOMPARE(result.json().value("msg").toString(), QStringLiteral("Servidor disponible"));
}

void StationSimTest::scriptedRepliesAreConsumedInOrderPerEndpoint() {
    sim_->scriptNextReply("POST", QString::fromLatin1(kLoginPath), ScriptedReply::refusal("uno"));
    // Lands in the same queue as the line above: the method's case does not matter, and the path
    // may be given with or without "/api-gas".
    sim_->scriptNextReply("post", "/api-gas" + kLoginPath, ScriptedReply::refusal("dos"));
    sim_->scriptNextReply("GET", QString::fromLatin1(kServerPath), ScriptedReply::refusal("otro"));

    const auto msgOf = [](const HttpResult& result) {
        return result.json().value("msg").toString();
    };
    // Another method on the same path does not consume the login's queue.
    QCOMPARE(msgOf(sendWithKey("GET", kLoginPath)), QStringLiteral("Recurso no encontrado"));
    // Scripts come out first in, first out: "uno", then "dos", and with the queue empty the real
    // login answers.
    QCOMPARE(msgOf(loginAs("demo", "demo1234")), QStringLiteral("uno"));
    QCOMPARE(msgOf(loginAs("demo", "demo1234")), QStringLiteral("dos"));
    QCOMPARE(msgOf(loginAs("demo", "demo1234")), QStringLiteral("Bienvenido"));
    // The query is not part of what a script matches; scripts skip the API-key check.
    QCOMPARE(msgOf(send("GET", "/api-gas" + kServerPath + "?a=1", {})), QStringLiteral("otro"));
    QCOMPARE(msgOf(sendWithKey("GET", kServerPath)), QStringLiteral("Servidor disponible"));
    // One GET on the login path, three logins and two GETs on the server path make six; scripted
    // answers are logged like the others.
    QCOMPARE(sim_->requests().size(), 6);
}

void StationSimTest::seedProblemsAreReported_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("problem"); // part of lastError(); empty = the seed is fine

    // Small seed that loads without a problem; the other JSON rows are mostly this text with one
    // change. Its records refer to each other: company 3 is in group 7, station 30 belongs to
    // company 3 and the user may see company 3.
    const QByteArray valid = R"({"apiKey":"clave",
        "businessGroups":[{"id_business_group":"7","ds_business_group":"G"}],
        "companies":[{"id_company":"3","id_business_group":"7","allow_cash":"1"}],
        "operationCenters":[{"id_operation_center":"30","id_company":"3"}],
        "users":[{"username":"u","password":"p","companies":["3"],"user":{"id_user":"9"}}]})";
    // Works on a copy and replaces every occurrence of the text, so a pattern has to be long
    // enough to hit only the intended place. A pattern that matches nothing leaves the seed valid,
    // and a row expecting a problem then fails.
    const auto broken = [&](const char* from, const char* to) {
        return QByteArray(valid).replace(from, to);
    };
    QTest::newRow("valid") << valid << QString();
    // An empty seed tells the test to write no file at all.
    QTest::newRow("missing file") << QByteArray() << "no-existe.json";
    QTest::newRow("not JSON") << QByteArray("{\"apiKey\":") << "JSON";
    QTest::newRow("empty key") << broken(R"("clave")", R"("")") << "apiKey";
    QTest::newRow("number as flag")
        << broken(R"("allow_cash":"1")", R"("allow_cash":1)") << "allow_cash";
    // Keys the simulator does not know are reported by name, so a typing error cannot pass
    // unnoticed.
    QTest::newRow("misspelt key") << broken(R"("allow_cash")", R"("allow_cahs")") << "allow_cahs";
    QTest::newRow("user of a missing company") << broken(R"(["3"])", R"(["4"])") << "4";
    // The station's id is part of the pattern because "id_company":"3" also occurs in the company
    // record, which has to stay as it is.
    QTest::newRow("station of a missing company")
        << broken(R"("id_operation_center":"30","id_company":"3")",
                  R"("id_operation_center":"30","id_company":"5")")
        << "id_company";
    QTest::newRow("no users list") << broken(R"("users")", R"("usuarios")") << "users";
    // Puts a new section in front of "users" by replacing the start of that list with the section
    // plus the same start. The rows below add their sections in the same way. A null description
    // is accepted.
    QTest::newRow("printers listed")
        << broken(R"("users":[)",
                  R"("printers":[{"printerName":"P1","printerDescription":null}],"users":[)")
        << QString();
    QTest::newRow("printer name as a number")
        << broken(R"("users":[)", R"("printers":[{"printerName":1}],"users":[)") << "printerName";
    QTest::newRow("printers not a list")
        << broken(R"("users":[)", R"("printers":{"printerName":"P1"},"users":[)") << "printers";

    // Refers to company 3 and station 30 of the valid seed and to sale point 5, so rows using it
    // also insert salePoints.
    const QByteArray attendant =
        R"({"tag":"7","company":"3","operationCenter":"30","salePoint":"5","user":{}})";
    const QByteArray salePoints = R"("salePoints":[{"id_sale_point":"5"}],)";
    QTest::newRow("pumps and an attendant")
        << broken(R"("users":[)", R"("pumps":{"30":[{"fp":"1","tstat":"I"}]},)" + salePoints +
                                      R"("attendants":[)" + attendant + R"(],"users":[)")
        << QString();
    // Station 31 does not exist, and the message has to give the place in the seed, "pumps.31".
    QTest::newRow("pumps of a missing station")
        << broken(R"("users":[)", R"("pumps":{"31":[{"fp":"1"}]},"users":[)") << "pumps.31";
    QTest::newRow("pump status as a number")
        << broken(R"("users":[)", R"("pumps":{"30":[{"fp":"1","status":1}]},"users":[)")
        << "status";
    // The pattern includes the quotes, so it changes the company "3" to "9" and leaves the station
    // "30" alone.
    QTest::newRow("attendant at another company's station")
        << broken(R"("users":[)", salePoints + R"("attendants":[)" +
                                      QByteArray(attendant).replace(R"("3")", R"("9")") +
                                      R"(],"users":[)")
        << "empresa 9";
    // Inserts the same attendant twice; a tag may belong to only one of them.
    QTest::newRow("repeated tag") << broken(R"("users":[)", salePoints + R"("attendants":[)" +
                                                                attendant + "," + attendant +
                                                                R"(],"users":[)")
                                  << "TAG repetido";
    // The message gives the entry's position in the list, counted from 0.
    QTest::newRow("payment method for an unknown transaction type")
        << broken(R"("users":[)",
                  R"("paymentMethods":[{"id_company":"3","types":["X"],"name":"Efectivo"}],)"
                  R"("users":[)")
        << "paymentMethods[0]";
}

void StationSimTest::seedProblemsAreReported() {
    QFETCH(QByteArray, seed);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Names a file in the new, empty directory, so the path is certain not to exist unless the
    // block below replaces it.
    QString path = dir.filePath("no-existe.json");
    if (!seed.isEmpty()) {
        path = dir.filePath("seed.json");
        // Local to this block on purpose: its destructor flushes and closes the file before the
        // simulator opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(seed);
    }
    if (!problem.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    StationSimulator simulator(path);
    if (problem.isEmpty()) {
        QVERIFY2(simulator.lastError().isEmpty(), qPrintable(simulator.lastError()));
        // "clave" comes from the file just written, which shows that this seed was loaded and not
        // the default one.
        QCOMPARE(simulator.apiKey(), QStringLiteral("clave"));
        QVERIFY(simulator.start());
        return;
    }
    QVERIFY2(simulator.lastError().contains(problem), qPrintable(simulator.lastError()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not starting"));
    // A simulator whose seed failed to load refuses to start and keeps port 0; it does not serve
    // partial data.
    QVERIFY(!simulator.start());
    QCOMPARE(simulator.port(), quint16(0));
}

void StationSimTest::busyPortIsRefused() {
    StationSimulator second;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot listen"));
    // sim_ already holds this port, so listening must fail with a warning and a false result,
    // without moving to another port.
    QVERIFY(!second.start(sim_->port()));
    QCOMPARE(second.port(), quint16(0));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already listening"));
    // Starting a simulator that is already listening is refused as well and does not open a second
    // port.
    QVERIFY(!sim_->start());
}

// Supplies main() with a QCoreApplication, whose event loop the sockets and timers need, and
// without a GUI. The moc include after it is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(StationSimTest)
#include "station_sim_test.moc"
