/*
 * Runs the shift and cash endpoints of a StationSimulator over real HTTP and compares replies and
 * stored state with fixed expectations. A fresh simulator is started for each test row, send()
 * turns a method, path, headers and body into one blocking request, and the answer comes back as
 * an HttpResult. Working-day calls go through shiftCall(), which logs the attendant in on first
 * use and reuses the token until the next row. Tests that expect a refusal take a snapshot()
 * before and after the request, so a reply that looks right but changed something still fails. The
 * expected ids, amounts and dates mirror the simulator's seed, so a change to the seed has to be
 * followed here.
 */
#include "model/response/login_tag_response.h"
#include "station_simulator.h"
#include "working_day_ledger.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

using Headers = QList<QPair<QByteArray, QByteArray>>;
using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

namespace {

// Carries one exchange back to a test. A reply that ran out of time has finished false, while a
// dropped connection has finished true, an error and status 0, so the two can be told apart.
struct HttpResult {
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0; // 0 when no HTTP answer arrived
    QByteArray body;
    Json json; // null when the body is not JSON
};

// The ordered JSON type keeps keys in the order they were received, so comparing this list checks
// the order as well as the names: a reply with "msg" before "status" does not equal {"status",
// "msg"}.
Keys keysOf(const Json& object) {
    Keys keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// A missing key, a null, a number or a value that is not an object at all gives an empty string
// instead of an exception. Callers that need to tell these cases apart have to look at the JSON
// value itself.
QString textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Keeps list order and yields one entry per record. A record without the key adds an empty string
// rather than being skipped, so a comparison with the expected ids still notices it.
QStringList idsOf(const Json& list, const char* key) {
    QStringList ids;
    for (const Json& record : list)
        ids << textOf(record, key);
    return ids;
}

// Writes compact UTF-8 with accents unescaped, keeping the order in which keys were added.
QByteArray encode(const Json& body) {
    return QByteArray::fromStdString(body.dump());
}

// Where each seeded attendant works: what the terminal puts in a working-day body.
struct Post {
    // The ids are integers here because a working-day body has to send them as numbers: the
    // refusal row that sends the sale point as the text "111" is answered with 400.
    const char* tag;
    qint64 company;
    qint64 station;
    qint64 salePoint;
    qint64 salesAgent; // the station's
};
// These values repeat the seed. 1001 and 1003 start with a day already open (7001 and 7003), while
// 1002 and 2002 start without one, which decides who can be used for an opening test and who for a
// closing test.
const Post k1001{"1001", 1, 11, 111, 5};
const Post k1002{"1002", 1, 11, 111, 5};
const Post k1003{"1003", 1, 11, 111, 5};
const Post k2002{"2002", 2, 21, 211, 8};

// The seed's denominations by id: colones 1..12, dollars 21..26.
const std::map<int, int> kFaceValues{{1, 5},      {2, 10},     {3, 25},   {4, 50},   {5, 100},
                                     {6, 500},    {7, 1000},   {8, 2000}, {9, 5000}, {10, 10000},
                                     {11, 20000}, {12, 50000}, {21, 1},   {22, 5},   {23, 10},
                                     {24, 20},    {25, 50},    {26, 100}};

// A denomination as the terminal writes it back: the record it read, with the count.
Json piece(int id, qint64 quantity) {
    // Ids above 20 are the dollar pieces, as in the table above. A new currency or a colones id
    // beyond 20 would need this split changed.
    const bool dollar = id > 20;
    // at() throws for an id missing from the table, so a mistyped id in a test row stops the test
    // instead of sending a made-up face value. Rows that need an unknown id overwrite the field
    // afterwards.
    const int value = kFaceValues.at(id);
    Json record = Json::object();
    record["id_denomination"] = std::to_string(id);
    record["code_currency"] = dollar ? "USD" : "CRC";
    record["name_currency"] = dollar ? "Dólar estadounidense" : "Colón costarricense";
    record["code_symbol"] = dollar ? "$" : "₡";
    // The prefix depends on currency and size: id 22 gives "USD5", id 6 gives "M500" and id 7, the
    // first colones value to reach 1000, gives "B1000".
    record["cd_denomination"] = (dollar ? "USD" : value < 1000 ? "M" : "B") + std::to_string(value);
    record["ds_denominations"] = "pieza";
    // Face values travel as text with two decimals, whereas quantity is a real integer. The
    // refusal rows swap each of these types and expect a 400.
    record["amount_denominations"] = std::to_string(value) + ".00";
    record["quantity"] = quantity;
    return record;
}

using Count = std::vector<std::pair<int, qint64>>; // denomination id, quantity

// Order and duplicates are kept: {{12, 200'000'000}, {12, 1}} makes two records with the same id,
// which one refusal row relies on.
Json countOf(const Count& count) {
    // Starting from an explicit array makes an empty count serialize as [] and not as null, so a
    // test can open or preview a day with nothing counted.
    Json list = Json::array();
    for (const auto& [id, quantity] : count)
        list.push_back(piece(id, quantity));
    return list;
}

// The body the terminal sends: opening without preview, sales agent or card amount.
Json openBody(const Post& post, const Count& count) {
    // A braced list whose items are all pairs starting with a string becomes a JSON object. The
    // coordinates are 0.0 so that they are written as decimals, and the seven scalar fields come
    // before the count.
    return Json{{"longitude", 0.0},
                {"latitude", 0.0},
                {"accuracy", 0.0},
                {"id_sale_point", post.salePoint},
                {"id_operation_center", post.station},
                {"id_company", post.company},
                {"id_currency", 1},
                {"denominations", countOf(count)}};
}

// With preview 1, the default, the endpoint judges the difference and leaves the day open; with 0
// it closes the day. The card total is text because the endpoint refuses a number there.
Json closeBody(const Post& post, const Count& count, const char* card, int preview = 1) {
    return Json{{"longitude", 0.0},
                {"latitude", 0.0},
                {"accuracy", 0.0},
                {"id_sale_point", post.salePoint},
                {"id_sales_agent", post.salesAgent},
                {"id_operation_center", post.station},
                {"id_company", post.company},
                {"id_currency", 1},
                {"preview", preview},
                {"card_amount", card},
                {"denominations", countOf(count)}};
}

// The station is a Json value so that a row can send null in its place; the other fields are text.
// The two method ids have to belong together: "2" with "12" for company 1, "2" with "22" for
// company 2. The accented observation makes addDeposit() cover non-ASCII text on its way in and
// out.
Json depositBody(Json station, const char* method, const char* methodCompany, const char* amount,
                 const char* currency) {
    return Json{{"id_operation_center", std::move(station)},
                {"id_payment_method", method},
                {"id_payment_method_company", methodCompany},
                {"ob_movement_cash", "Depósito de prueba: sobre n.º 7, año nuevo"},
                {"amount", amount},
                {"reference", ""},
                {"id_currency", currency}};
}

// These paths leave out the "/api-gas" prefix, which send() adds. scriptNextReply() is given the
// same unprefixed form.
const QString kOpenPath = QStringLiteral("/public/attendant/openWorkingDay");
const QString kClosePath = QStringLiteral("/public/attendant/closeWorkingDay");
const QString kPrintPath = QStringLiteral("/public/print/salePoint/close/red");
const QString kDepositsPath = QStringLiteral("/public/attendant/deposits");
const QString kDepositPath = QStringLiteral("/public/attendant/deposit");
// The one message expected for a body of the wrong shape, sent with HTTP 400. A well-formed body
// that contradicts the stored data gets HTTP 200 and a message of its own.
const QString kInvalid = QStringLiteral("Solicitud inválida");

// Compared with keysOf(), so the order of this list is part of the check, not just its content.
const Keys kDepositKeys{"id_movement_cash",
                        "id_currency",
                        "movement_date",
                        "name_currency",
                        "code_symbol",
                        "id_payment_method",
                        "ds_payment_method",
                        "id_payment_method_company",
                        "ds_payment_method_company",
                        "cd_reference",
                        "ob_movement_cash",
                        "id_bank_account",
                        "cd_type_movement_cash",
                        "nm_movement_cash"};

// Text in another format parses to an invalid date and fails. The time is read as local time and
// may lie up to 60 seconds on either side of now: a stamp 20 seconds old passes, one two minutes
// old does not.
bool isRecentTime(const QString& text) {
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return when.isValid() && qAbs(when.secsTo(QDateTime::currentDateTime())) <= 60;
}

} // namespace

// The shift and cash endpoints: the working day an attendant opens and closes under the token of
// a tag login, the close receipt, the deposits and the currencies. Replies are checked key by key
// and the working day through the terminal's own tag-login reader, so the terminal's shift check
// is the one that decides whether a day opened here lets the attendant in.
class ShiftEndpointsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void denominations_data();
    void denominations();
    void currencies();

    void shiftLifecycle_data();
    void shiftLifecycle();
    void closingADayOfAnotherShiftLetsANewOneOpen();
    void previewCloseJudgesTheCashDifference_data();
    void previewCloseJudgesTheCashDifference();
    void workingDayRefusals_data();
    void workingDayRefusals();
    void printCloseRefusals_data();
    void printCloseRefusals();

    void depositList_data();
    void depositList();
    void demoDepositsGiveTheSearchSomethingToFind();
    void addDeposit_data();
    void addDeposit();
    void deleteDeposit_data();
    void deleteDeposit();
    void depositLifecycle();

    void apiKeyGuardsEveryShiftEndpoint_data();
    void apiKeyGuardsEveryShiftEndpoint();
    void scriptedFaultsReachEveryShiftEndpoint_data();
    void scriptedFaultsReachEveryShiftEndpoint();

    void shiftSeedProblemsAreReported_data();
    void shiftSeedProblemsAreReported();

private:
    // The headers are taken by value because send() adds its own to the copy, leaving the caller's
    // list reusable for the next request.
    HttpResult send(const QByteArray& method, const QString& path, Headers headers,
                    const QByteArray& body = {}, bool withKey = true);
    // A tag login's reply; its token is kept for the attendant.
    Json login(const char* tag);
    QByteArray tokenOf(const char* tag);
    // Sends a working-day body under the attendant's token.
    HttpResult shiftCall(const QString& path, const char* tag, const Json& body);
    // The defaults fit the days of 1001 and 1003, who work at station 11 of company 1. For 2002
    // both values have to be passed.
    HttpResult printClose(const QByteArray& workingDayId, const QByteArray& printer,
                          const QByteArray& station = "11", const QByteArray& company = "1");
    // Everything the shift endpoints can change, to show that a refusal changed nothing.
    Json snapshot() const;
    static void addEndpointRows();
    // Adds the token to the given headers, so it must run before the row's request is sent. Its
    // own failures do not stop the caller, which has to ask for them.
    void prepareEndpointRow(const QString& tag, bool closeFirst, Headers* headers);

    // Outlives the simulators, since one test object serves all rows; that is why its cached
    // connections are dropped between them.
    QNetworkAccessManager nam_;
    std::unique_ptr<StationSimulator> sim_;
    // Token by tag, valid for the logins made against the current simulator.
    QHash<QString, QByteArray> tokens_;
};

// Qt Test calls this before each test function and before each data row, so no row sees a day,
// deposit or receipt left by another.
void ShiftEndpointsTest::init() {
    // Sends requests straight to the simulator even where the machine has a system proxy
    // configured.
    nam_.setProxy(QNetworkProxy::NoProxy);
    sim_ = std::make_unique<StationSimulator>();
    // A seed that failed to load is reported here with its own message, before it can show up as
    // puzzling failures in the tests.
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    // Without this, tokenOf() would find an entry from the previous row and hand out its token
    // without logging in at the new simulator.
    tokens_.clear();
}

// Stops the simulator first and then drops the connections kept open to it, so the next row's
// requests cannot be put on a connection that belonged to the old one.
void ShiftEndpointsTest::cleanup() {
    sim_.reset();
    nam_.clearConnectionCache();
}

// Blocks until the reply has finished or five seconds have passed, and returns whatever arrived
// without judging it. Tests therefore have to compare the status or body themselves.
HttpResult ShiftEndpointsTest::send(const QByteArray& method, const QString& path, Headers headers,
                                    const QByteArray& body, bool withKey) {
    QNetworkRequest request(QUrl(sim_->address() + QStringLiteral("/api-gas") + path));
    // The key goes in at the front. As setRawHeader() replaces an earlier value of the same name,
    // an "API-key" supplied by the caller would win over it.
    if (withKey)
        headers.emplaceFront("API-key", sim_->apiKey().toUtf8());
    // Tied to the body, so the GET and DELETE calls, which pass none, carry no content type.
    if (!body.isEmpty())
        headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    HttpResult result;
    // isFinished() is asked first because the spy only sees signals emitted after it was created;
    // waiting for one already emitted would use up the full five seconds and report false.
    result.finished = reply->isFinished() || finished.wait(5000);
    result.error = reply->error();
    // With no HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    // The last argument turns exceptions off, so a malformed body, as one of the scripted faults
    // sends, does not end the test. The raw bytes stay available in body for an exact comparison.
    result.json = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    // The reply belongs to the caller of the network manager and is released once control returns
    // to the event loop; status, error and body have been copied by then.
    reply->deleteLater();
    return result;
}

// Returns the whole reply so that tests can read the working day from it. A repeated login
// replaces the stored token, and later shift calls use the new one.
Json ShiftEndpointsTest::login(const char* tag) {
    const HttpResult result =
        send("POST", "/public/auth/pc/loginTag", {},
             encode(Json{{"tag", tag}, {"company", ""}, {"bussinnesGroup", ""}}));
    // A refused login stores nothing, so it cannot overwrite a good token with an empty one.
    if (textOf(result.json, "status") == QLatin1String("SUCCESS"))
        tokens_.insert(QString::fromLatin1(tag), textOf(result.json, "APP-token").toUtf8());
    return result.json;
}

// Logs in on first use and reuses the token afterwards. If the login fails the result is empty,
// and the request then goes out with an empty APP-token and is left to the test's own checks.
QByteArray ShiftEndpointsTest::tokenOf(const char* tag) {
    if (!tokens_.contains(QString::fromLatin1(tag)))
        login(tag);
    return tokens_.value(QString::fromLatin1(tag));
}

HttpResult ShiftEndpointsTest::shiftCall(const QString& path, const char* tag, const Json& body) {
    return send("POST", path, {{"APP-token", tokenOf(tag)}}, encode(body));
}

// Everything the print endpoint needs is in the headers, including the day id. No attendant token
// is sent, so a closed day prints without a login.
HttpResult ShiftEndpointsTest::printClose(const QByteArray& workingDayId, const QByteArray& printer,
                                          const QByteArray& station, const QByteArray& company) {
    return send("GET", kPrintPath,
                {{"idCompany", company},
                 {"idOperationCenter", station},
                 {"idWorkingDay", workingDayId},
                 {"printer", printer}});
}

// Reads the simulator directly rather than over HTTP, so taking a snapshot sends no request. The
// tags and stations are listed by hand: a row that touches another attendant or station needs it
// added here, or its changes go unnoticed.
Json ShiftEndpointsTest::snapshot() const {
    Json state = Json::object();
    for (const char* tag : {"1001", "1002", "1003", "2002"})
        state["days"][tag] = sim_->workingDay(QString::fromLatin1(tag));
    for (const char* station : {"11", "12", "21"})
        state["deposits"][station] = sim_->deposits(QString::fromLatin1(station));
    // Receipts are compared by number, which is enough to show that a refused print added none.
    state["receipts"] = sim_->printedReceipts().size();
    return state;
}

void ShiftEndpointsTest::denominations_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("msg"); // empty: a success
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("httpStatus");

    // The values are in the order the endpoint has to list them, smallest first, because the test
    // compares by position.
    QTest::newRow("colones") << Headers{{"idCurrency", "1"}} << QString() << "₡"
                             << QList<int>{5,    10,   25,   50,    100,   500,
                                           1000, 2000, 5000, 10000, 20000, 50000}
                             << 200;
    QTest::newRow("dollars") << Headers{{"idCurrency", "2"}} << QString() << "$"
                             << QList<int>{1, 5, 10, 20, 50, 100} << 200;
    QTest::newRow("unknown currency") << Headers{{"idCurrency", "9"}} << "Moneda no encontrada"
                                      << QString() << QList<int>{} << 200;
    // The header takes the currency's id, so a known code such as CRC is refused in the same way
    // as an id that does not exist.
    QTest::newRow("currency by its code")
        << Headers{{"idCurrency", "CRC"}} << "Moneda no encontrada" << QString() << QList<int>{}
        << 200;
    // Leaving the header out makes the request itself invalid, hence 400; the unknown currencies
    // above are proper requests with an ERROR reply and status 200.
    QTest::newRow("no currency") << Headers{} << "Debe indicar la moneda" << QString()
                                 << QList<int>{} << 400;
}

void ShiftEndpointsTest::denominations() {
    QFETCH(Headers, headers);
    QFETCH(QString, msg);
    QFETCH(QString, symbol);
    QFETCH(QList<int>, values);
    QFETCH(int, httpStatus);

    const HttpResult result = send("GET", "/public/attendant/currencyDenomination", headers);
    QCOMPARE(result.status, httpStatus);
    if (!msg.isEmpty()) {
        // A refusal has exactly these two keys; an empty list next to the message would fail here.
        QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
        QCOMPARE(textOf(result.json, "msg"), msg);
        return;
    }
    // The list's key is spelled the way the terminal reads it.
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "denominatios"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QVERIFY(!textOf(result.json, "msg").isEmpty());
    // The key check above has to come first. On a non-const object, operator[] would quietly add a
    // null for a missing key; QCOMPARE leaves the function before that can happen.
    const Json& pieces = result.json["denominatios"];
    QCOMPARE(int(pieces.size()), values.size());
    QSet<QString> ids;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Json& piece = pieces[i];
        QCOMPARE(keysOf(piece),
                 (Keys{"id_denomination", "code_currency", "name_currency", "code_symbol",
                       "cd_denomination", "ds_denominations", "amount_denominations", "quantity"}));
        for (auto it = piece.begin(); it != piece.end(); ++it)
            QVERIFY2(it.key() == "quantity" || it->is_string(), it.key().c_str());
        // Sent uncounted: the attendant types the counts.
        QCOMPARE(piece["quantity"], Json(0));
        // Needed next to the comparison above, because the JSON library treats 0 and 0.0 as equal.
        // A quantity sent as a decimal would pass that one and is caught here.
        QVERIFY(piece["quantity"].is_number_integer());
        QCOMPARE(textOf(piece, "code_symbol"), symbol);
        // Compares by position, so the order of the list is checked too: the first colones piece,
        // 5, must read "5.00".
        QCOMPARE(textOf(piece, "amount_denominations"),
                 QStringLiteral("%1.00").arg(values[int(i)]));
        QVERIFY(!textOf(piece, "ds_denominations").isEmpty());
        QVERIFY(!textOf(piece, "name_currency").isEmpty());
        ids.insert(textOf(piece, "id_denomination"));
    }
    // A set drops duplicates, so equal sizes prove the ids distinct: twelve colones records
    // sharing one id would leave eleven entries or fewer.
    QCOMPARE(ids.size(), values.size());
}

void ShiftEndpointsTest::currencies() {
    const HttpResult result = send("GET", "/public/pos/currencies", {});
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "currencies"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const Json& list = result.json["currencies"];
    QCOMPARE(idsOf(list, "id_currency"), (QStringList{"1", "2"}));
    QCOMPARE(idsOf(list, "code_symbol"), (QStringList{"₡", "$"}));
    QCOMPARE(idsOf(list, "code_currency"), (QStringList{"CRC", "USD"}));
    for (const Json& currency : list) {
        QCOMPARE(keysOf(currency), (Keys{"id_currency", "code_currency", "name_currency",
                                         "nm_code_currency", "code_symbol"}));
        for (const Json& value : currency)
            QVERIFY(value.is_string() && !value.get<std::string>().empty());
    }
    // The deposit dialog offers every payment method of the company next to the currencies.
    const HttpResult methods =
        send("GET", "/public/pos/paymentMethods", {{"idCompany", "1"}, {"type", "ALL"}});
    QCOMPARE(textOf(methods.json, "status"), QStringLiteral("SUCCESS"));
    // Five is the number of methods the seed gives company 1; a method added to the seed changes
    // it.
    QCOMPARE(methods.json["paymentMethods"].size(), std::size_t(5));
}

void ShiftEndpointsTest::shiftLifecycle_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("shift"); // the station's current one

    QTest::newRow("1002 at La Sabana") << "1002"
                                       << "12"
                                       << "Turno Mañana";
    QTest::newRow("2002 at Quepos") << "2002"
                                    << "22"
                                    << "Turno Tarde";
}

// Takes one attendant through login, opening, a refused second opening, previews, closing,
// printing and a new opening. The steps build on each other, so moving one changes what the later
// ones find.
void ShiftEndpointsTest::shiftLifecycle() {
    QFETCH(QString, tag);
    QFETCH(QString, userId);
    QFETCH(QString, shift);
    // A tag other than 1002 falls through to 2002's post. A third row in the data function needs
    // its own branch here, or it would send the wrong company and station.
    const Post& post = tag == QLatin1String("1002") ? k1002 : k2002;
    const QByteArray station = QByteArray::number(post.station);
    const QByteArray company = QByteArray::number(post.company);

    // Makes sure the seed gives this attendant no open day; otherwise the opening below would be
    // refused.
    QVERIFY(!LoginTagResponse::fromJson(login(post.tag)).working);

    // Opening: 2 × ₡10,000 and 3 × ₡1,000.
    const Count opening{{10, 2}, {7, 3}};
    const HttpResult opened = shiftCall(kOpenPath, post.tag, openBody(post, opening));
    QCOMPARE(keysOf(opened.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(opened.json, "status"), QStringLiteral("SUCCESS"));
    const WorkingDayLedger::Day* day = sim_->workingDays().openDayOf(tag);
    QVERIFY(day);
    // The id is copied out and the day looked up again after the close, so no pointer into the
    // ledger is held across the requests in between.
    const QString dayId = day->id;
    QCOMPARE(textOf(opened.json, "msg"),
             QStringLiteral("Turno %1 abierto con un monto inicial de ₡23,000.00").arg(dayId));
    // The ledger counts in hundredths: 2 × 10,000 + 3 × 1,000 = 23,000 colones, stored as
    // 2,300,000. A fresh day expects exactly what it was opened with.
    QCOMPARE(day->openingCents, 2'300'000);
    QCOMPARE(day->openingCount, countOf(opening));
    QCOMPARE(day->expectedCents, day->openingCents);

    // The next tag login carries the day, and the terminal's shift check lets it through.
    const Json relogin = login(post.tag);
    const LoginTagResponse read = LoginTagResponse::fromJson(relogin);
    QVERIFY(read.base.isSuccess());
    QVERIFY(read.working.has_value());
    QCOMPARE(relogin["working"], sim_->workingDay(tag));
    const Work& work = *read.working;
    QCOMPARE(work.idWorkingDay, std::optional<QString>(dayId));
    // Checked on its own because two missing values would also compare equal on the next line. The
    // day's shift matching the current one is what marks it as a day of this shift; 1003's seeded
    // day shows the opposite case.
    QVERIFY(work.idScheduleEnc.has_value());
    QCOMPARE(work.idScheduleEnc, work.idScheduleCurrentEnc);
    QCOMPARE(work.idSchedule, read.schedule->idSchedule);
    QCOMPARE(work.descriptionSchedule, std::optional<QString>(shift));
    QCOMPARE(work.idUser, std::optional<QString>(userId));
    QCOMPARE(work.idOperationCenter, std::optional<QString>(QString::fromLatin1(station)));
    QCOMPARE(work.idCompany, std::optional<QString>(QString::fromLatin1(company)));
    QCOMPARE(work.status, std::optional<QString>("1"));
    QVERIFY2(isRecentTime(work.startDate.value_or(QString())),
             qPrintable(work.startDate.value_or(QString())));
    // A day that is still open carries no end date; closing adds it, as checked further down.
    QVERIFY(!work.endDate.has_value());

    const HttpResult twice = shiftCall(kOpenPath, post.tag, openBody(post, opening));
    QCOMPARE(textOf(twice.json, "status"), QStringLiteral("ERROR"));
    QVERIFY(textOf(twice.json, "msg")
                .startsWith(QStringLiteral("Ya tiene abierto el turno %1 desde %2")
                                .arg(dayId, *work.startDate)));

    // Previews judge the same count with different card totals and close nothing.
    const auto preview = [&](const char* card) {
        // The fixed count equals the 23,000 the day expects, so the card total is exactly the
        // difference: 0 gives SUCCESS, 2,000 is within the 5,000 limit and gives CONTINUE, and
        // 10,000 is beyond it and gives NOCONTINUE.
        return shiftCall(kClosePath, post.tag, closeBody(post, opening, card));
    };
    QCOMPARE(textOf(preview("0").json, "status"), QStringLiteral("SUCCESS"));
    const HttpResult over = preview("2000");
    QCOMPARE(textOf(over.json, "status"), QStringLiteral("CONTINUE"));
    QVERIFY(textOf(over.json, "msg").contains(QStringLiteral("sobrante de ₡2,000.00")));
    QCOMPARE(textOf(preview("10000").json, "status"), QStringLiteral("NOCONTINUE"));
    // Even after the NOCONTINUE answer the same day must still be open, or the final close below
    // would have nothing to close.
    QCOMPARE(sim_->workingDay(tag)["id_working_day"], Json(dayId.toStdString()));

    // The final close, after the signature.
    const HttpResult closed =
        shiftCall(kClosePath, post.tag, closeBody(post, opening, "2000", /*preview=*/0));
    QCOMPARE(keysOf(closed.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(closed.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(closed.json, "msg"),
             QStringLiteral("Turno %1 cerrado con un monto de ₡25,000.00").arg(dayId));
    const WorkingDayLedger::Day* closedDay = sim_->workingDays().day(dayId);
    QVERIFY(closedDay && closedDay->closed);
    // Cash and card together: 23,000 + 2,000 = 25,000 colones, stored as 2,500,000 hundredths.
    QCOMPARE(closedDay->closingCents, 2'500'000);
    QVERIFY(isRecentTime(textOf(closedDay->record, "end_date")));
    QVERIFY(!sim_->workingDays().openDayOf(tag));

    QVERIFY(!LoginTagResponse::fromJson(login(post.tag)).working);
    QVERIFY(sim_->workingDay(tag).is_null());
    // A preview needs an open day as much as a final close does, and gets the same refusal without
    // one.
    const HttpResult again = shiftCall(kClosePath, post.tag, closeBody(post, opening, "0"));
    QCOMPARE(textOf(again.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(again.json, "msg"), QStringLiteral("No tiene un turno abierto"));

    // The closed day's receipt still prints.
    const HttpResult printed = printClose(dayId.toUtf8(), "Recibos Caja 1", station, company);
    QCOMPARE(keysOf(printed.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(printed.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(printed.json, "msg"),
             QStringLiteral("Comprobante enviado a la impresora Recibos Caja 1"));
    QCOMPARE(sim_->printedReceipts().size(), 1);
    QCOMPARE(sim_->printedReceipts().first().workingDayId, dayId);
    QCOMPARE(sim_->printedReceipts().first().printer, QStringLiteral("Recibos Caja 1"));

    // A new day after the closed one gets an id of its own.
    QCOMPARE(textOf(shiftCall(kOpenPath, post.tag, openBody(post, {})).json, "status"),
             QStringLiteral("SUCCESS"));
    // This opening sent an empty count, which is accepted. Reusing the old id would let the new
    // day be confused with the closed one, whose receipt can still be printed.
    QVERIFY(sim_->workingDays().openDayOf(tag)->id != dayId);
}

void ShiftEndpointsTest::closingADayOfAnotherShiftLetsANewOneOpen() {
    const LoginTagResponse before = LoginTagResponse::fromJson(login(k1003.tag));
    QVERIFY(before.working.has_value());
    // The precondition of this test: 1003 is seeded with a day that belongs to a shift other than
    // the current one.
    QVERIFY(before.working->idScheduleEnc != before.working->idScheduleCurrentEnc);

    // The night shift's day expects ₡80,000: four ₡20,000 notes close it without a warning.
    const Count count{{11, 4}};
    QCOMPARE(textOf(shiftCall(kClosePath, k1003.tag, closeBody(k1003, count, "0")).json, "status"),
             QStringLiteral("SUCCESS"));
    QCOMPARE(
        textOf(shiftCall(kClosePath, k1003.tag, closeBody(k1003, count, "0", 0)).json, "status"),
        QStringLiteral("SUCCESS"));
    QVERIFY(!LoginTagResponse::fromJson(login(k1003.tag)).working);
    QCOMPARE(textOf(printClose("7003", "EPSON TM-T88V Receipt").json, "status"),
             QStringLiteral("SUCCESS"));

    QCOMPARE(textOf(shiftCall(kOpenPath, k1003.tag, openBody(k1003, count)).json, "status"),
             QStringLiteral("SUCCESS"));
    const LoginTagResponse after = LoginTagResponse::fromJson(login(k1003.tag));
    QVERIFY(after.working.has_value());
    // The new day must differ from the seeded one in both id and shift. An endpoint that simply
    // reopened 7003 would still show the old shift.
    QVERIFY(after.working->idWorkingDay != std::optional<QString>("7003"));
    QCOMPARE(after.working->idScheduleEnc, after.working->idScheduleCurrentEnc);
    QCOMPARE(after.working->descriptionSchedule, std::optional<QString>("Turno Mañana"));
}

void ShiftEndpointsTest::previewCloseJudgesTheCashDifference_data() {
    QTest::addColumn<Count>("count");
    QTest::addColumn<QString>("card");
    // The negative marker keeps the seeded amount. Zero would count as a real value, because the
    // test sets the expected cash for anything from 0 upwards.
    QTest::addColumn<double>("expected"); // colones; negative: the seed's ₡125,000
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("difference"); // part of the msg

    // Tag 1001's seeded day expects ₡125,000; a difference up to ₡5,000 either way warns.
    QTest::newRow("notes to the colón")
        << Count{{12, 2}, {11, 1}, {9, 1}} << "0" << -1.0 << "SUCCESS"
        << "₡125,000.00";
    // Nothing is counted, yet the 125,000 on cards covers the expected amount, which shows that
    // card money is added to cash before the comparison.
    QTest::newRow("all by card") << Count{} << "125000" << -1.0 << "SUCCESS"
                                 << "₡125,000.00";
    // 12 × 10,000 + 9 × 500 + 5 × 100 = 125,000, mixing notes and coins.
    QTest::newRow("coins and notes") << Count{{10, 12}, {6, 9}, {5, 5}} << "0" << -1.0 << "SUCCESS"
                                     << "₡125,000.00";
    // 2 × 50,000 + 20,000 = 120,000, which is 5,000 short. The limit itself still belongs to the
    // warning side.
    QTest::newRow("short by exactly the limit")
        << Count{{12, 2}, {11, 1}} << "0" << -1.0 << "CONTINUE"
        << "faltante de ₡5,000.00";
    // The notes alone make 125,000, so the whole card amount of 4,999.99 is surplus.
    QTest::newRow("over by a céntimo less than the limit")
        << Count{{12, 2}, {11, 1}, {9, 1}} << "4999.99" << -1.0 << "CONTINUE"
        << "sobrante de ₡4,999.99";
    // "4999.5" has to be read as 4,999.50: 120,000 + 4,999.50 = 124,999.50, leaving 0.50 missing.
    // Reading the decimal as 5 hundredths would give 0.95.
    QTest::newRow("card typed with one decimal")
        << Count{{12, 2}, {11, 1}} << "4999.5" << -1.0 << "CONTINUE"
        << "faltante de ₡0.50";
    // 100,000 + 10,000 + 5,000 + 4,000 = 119,000 in notes, plus 999.99 by card, makes 119,999.99.
    // That is 5,000.01 short, one hundredth past the limit, and turns the warning into a stop.
    QTest::newRow("short by a céntimo more than the limit")
        << Count{{12, 2}, {10, 1}, {9, 1}, {7, 4}} << "999.99" << -1.0 << "NOCONTINUE"
        << "faltante de ₡5,000.01";
    QTest::newRow("nothing counted") << Count{} << "0" << -1.0 << "NOCONTINUE"
                                     << "faltante de ₡125,000.00";
    // 5 × 50,000 = 250,000 is twice the expected amount; too much money stops the close just as
    // too little does.
    QTest::newRow("far over") << Count{{12, 5}} << "0" << -1.0 << "NOCONTINUE"
                              << "sobrante de ₡125,000.00";
    // 3 × 1,000 + 0.5 meets an expected 3,000.50 exactly, so hundredths set through
    // setExpectedCash() must survive the conversion from double.
    QTest::newRow("expected set by a test") << Count{{7, 3}} << "0.5" << 3000.5 << "SUCCESS"
                                            << "₡3,000.50";
    QTest::newRow("expected set by a test, short") << Count{{7, 3}} << "0" << 3000.5 << "CONTINUE"
                                                   << "faltante de ₡0.50";
}

void ShiftEndpointsTest::previewCloseJudgesTheCashDifference() {
    QFETCH(Count, count);
    QFETCH(QString, card);
    QFETCH(double, expected);
    QFETCH(QString, status);
    QFETCH(QString, difference);

    // Has to happen before the request, since the expected cash is read when the preview is
    // judged.
    if (expected >= 0)
        QVERIFY(sim_->setExpectedCash("1001", expected));
    // The temporary UTF-8 copy of the card text lives until the end of this statement, and
    // closeBody() has put the text into the JSON by then.
    const HttpResult result =
        shiftCall(kClosePath, k1001.tag, closeBody(k1001, count, card.toUtf8().constData()));
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), status);
    QVERIFY2(textOf(result.json, "msg").contains(difference),
             qPrintable(textOf(result.json, "msg")));
    // A preview closes nothing.
    QCOMPARE(sim_->workingDay("1001")["id_working_day"], Json("7001"));
}

void ShiftEndpointsTest::workingDayRefusals_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("tag"); // empty: no token; "?": a token nobody was given
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const Count count{{9, 2}};
    // Both base bodies are acceptable as they stand: 1002 has no day, so it can open one, and 1001
    // has one to close. What a row changes is therefore the single reason for its refusal.
    const Json open = openBody(k1002, count);
    const Json close = closeBody(k1001, count, "0");
    // Takes the body by value, so each row starts again from the unchanged base.
    const auto changed = [](Json body, const char* key, Json value) {
        // A discarded value stands for "remove this key". Null cannot play that part, because a
        // row below sends null as a value.
        if (value.is_discarded())
            body.erase(key);
        else
            body[key] = std::move(value);
        return encode(body);
    };
    const Json gone = Json(Json::value_t::discarded);
    // Changes the first denomination, the one piece the base bodies contain.
    const auto withPiece = [&](const Json& body, const char* key, Json value) {
        Json copy = body;
        if (value.is_discarded())
            copy["denominations"][0].erase(key);
        else
            copy["denominations"][0][key] = std::move(value);
        return encode(copy);
    };

    // From here the token is at fault and the status is 401. The bodies are good, so nothing else
    // can explain the refusal.
    QTest::newRow("no token") << kOpenPath << "" << encode(open) << 401
                              << "Debe identificarse con su TAG";
    QTest::newRow("a token nobody was given")
        << kClosePath << "?" << encode(close) << 401
        << "Sesión de pistero no válida, identifíquese de nuevo con su TAG";
    QTest::newRow("not JSON") << kOpenPath << "1002" << QByteArray("preview=1") << 400 << kInvalid;
    QTest::newRow("a list") << kOpenPath << "1002" << encode(Json::array({open})) << 400
                            << kInvalid;
    QTest::newRow("longitude as text")
        << kOpenPath << "1002" << changed(open, "longitude", "0.0") << 400 << kInvalid;
    QTest::newRow("no accuracy") << kOpenPath << "1002" << changed(open, "accuracy", gone) << 400
                                 << kInvalid;
    QTest::newRow("sale point as text")
        << kOpenPath << "1002" << changed(open, "id_sale_point", "111") << 400 << kInvalid;
    // 1.5 is a JSON number but not an integer, so checking for "a number" alone would let it
    // through.
    QTest::newRow("currency as a fraction")
        << kOpenPath << "1002" << changed(open, "id_currency", 1.5) << 400 << kInvalid;
    QTest::newRow("no currency") << kOpenPath << "1002" << changed(open, "id_currency", gone) << 400
                                 << kInvalid;
    QTest::newRow("company as null")
        << kOpenPath << "1002" << changed(open, "id_company", nullptr) << 400 << kInvalid;
    QTest::newRow("no denominations")
        << kOpenPath << "1002" << changed(open, "denominations", gone) << 400 << kInvalid;
    QTest::newRow("denominations as an object")
        << kOpenPath << "1002" << changed(open, "denominations", Json::object()) << 400 << kInvalid;
    QTest::newRow("quantity as text")
        << kOpenPath << "1002" << withPiece(open, "quantity", "2") << 400 << kInvalid;
    QTest::newRow("negative quantity")
        << kOpenPath << "1002" << withPiece(open, "quantity", -2) << 400 << kInvalid;
    QTest::newRow("quantity beyond any till")
        << kOpenPath << "1002" << withPiece(open, "quantity", 1'000'000'001) << 400 << kInvalid;
    // Both quantities are below the one refused in the row above, and together they make
    // 200,000,001 × 50,000 = 10,000,000,050,000 colones. The total has to be checked as well as
    // the single quantities.
    QTest::newRow("counts adding up beyond any till")
        << kOpenPath << "1002"
        << changed(open, "denominations", countOf({{12, 200'000'000}, {12, 1}})) << 400 << kInvalid;
    QTest::newRow("no quantity") << kOpenPath << "1002" << withPiece(open, "quantity", gone) << 400
                                 << kInvalid;
    QTest::newRow("denomination id as a number")
        << kOpenPath << "1002" << withPiece(open, "id_denomination", 9) << 400 << kInvalid;
    QTest::newRow("face value as a number")
        << kOpenPath << "1002" << withPiece(open, "amount_denominations", 5000) << 400 << kInvalid;
    QTest::newRow("preview out of range")
        << kClosePath << "1001" << changed(close, "preview", 2) << 400 << kInvalid;
    QTest::newRow("close without preview")
        << kClosePath << "1001" << changed(close, "preview", gone) << 400 << kInvalid;
    QTest::newRow("close without card amount")
        << kClosePath << "1001" << changed(close, "card_amount", gone) << 400 << kInvalid;
    QTest::newRow("card amount as a number")
        << kClosePath << "1001" << changed(close, "card_amount", 0) << 400 << kInvalid;
    QTest::newRow("close without sales agent")
        << kClosePath << "1001" << changed(close, "id_sales_agent", gone) << 400 << kInvalid;

    // From here the bodies have the right shape but contradict the stored data, so the status is
    // 200 and the message names the mismatch. Sale point 211 exists, but belongs to 2002's post.
    QTest::newRow("another sale point")
        << kOpenPath << "1002" << changed(open, "id_sale_point", 211) << 200
        << "El punto de venta no corresponde al pistero";
    QTest::newRow("another station")
        << kOpenPath << "1002" << changed(open, "id_operation_center", 12) << 200
        << "La estación de servicio no corresponde al pistero";
    QTest::newRow("another company") << kOpenPath << "1002" << changed(open, "id_company", 2) << 200
                                     << "La empresa no corresponde al pistero";
    // The sales agent must be the one of the station in the body: station 11 has agent 5, not 6.
    QTest::newRow("another station's sales agent")
        << kClosePath << "1001" << changed(close, "id_sales_agent", 6) << 200
        << "El agente de ventas no corresponde a la estación";
    QTest::newRow("unknown currency")
        << kOpenPath << "1002" << changed(open, "id_currency", 9) << 200 << "Moneda no encontrada";
    // Piece 21 exists among the dollars, but the body still says currency 1, so the lookup has to
    // stay within the currency that was named.
    QTest::newRow("a dollar note counted as colones")
        << kOpenPath << "1002" << changed(open, "denominations", countOf({{21, 1}})) << 200
        << "Denominación 21 no encontrada";
    // The id is changed after the piece was built, because asking piece() for id 99 would throw.
    QTest::newRow("unknown denomination")
        << kClosePath << "1001" << withPiece(close, "id_denomination", "99") << 200
        << "Denominación 99 no encontrada";
    // The card amount is text, so a badly written one passes the shape check and is refused with
    // 200, unlike the number 0 above, which gets 400.
    QTest::newRow("card amount with a comma")
        << kClosePath << "1001" << changed(close, "card_amount", "12,5") << 200
        << "Monto de tarjetas inválido";
    QTest::newRow("negative card amount")
        << kClosePath << "1001" << changed(close, "card_amount", "-5") << 200
        << "Monto de tarjetas inválido";
    QTest::newRow("card amount a lone point")
        << kClosePath << "1001" << changed(close, "card_amount", ".") << 200
        << "Monto de tarjetas inválido";
    QTest::newRow("empty card amount") << kClosePath << "1001" << changed(close, "card_amount", "")
                                       << 200 << "Monto de tarjetas inválido";
    // The message quotes the id and start time of 1001's seeded day, so both are tied to the seed.
    QTest::newRow("a day already open")
        << kOpenPath << "1001" << encode(openBody(k1001, count)) << 200
        << "Ya tiene abierto el turno 7001 desde 2024-03-01 06:02:15; ciérrelo antes de abrir "
           "otro";
    QTest::newRow("no day to close") << kClosePath << "1002" << encode(closeBody(k1002, count, "0"))
                                     << 200 << "No tiene un turno abierto";
}

void ShiftEndpointsTest::workingDayRefusals() {
    QFETCH(QString, path);
    QFETCH(QString, tag);
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    Headers headers;
    // An empty tag sends no APP-token header at all, while "?" sends one whose token came from no
    // login. The two have different messages.
    if (tag == QLatin1String("?"))
        headers.emplaceBack("APP-token", "c2ltdWxhZG8tc2luLWR1ZcOxbw");
    else if (!tag.isEmpty())
        headers.emplaceBack("APP-token", tokenOf(tag.toLatin1().constData()));
    // Taken after tokenOf(), so a login's own effects are not mistaken for a change made by the
    // refused request.
    const Json before = snapshot();

    const HttpResult result = send("POST", path, headers, body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    // Catches an endpoint that stores part of the request before it finds the mistake.
    QCOMPARE(snapshot(), before);
}

void ShiftEndpointsTest::printCloseRefusals_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const Headers complete{{"idCompany", "1"},
                           {"idOperationCenter", "11"},
                           {"idWorkingDay", "7003"},
                           {"printer", "Recibos Caja 1"}};
    const QString missing =
        QStringLiteral("Debe indicar la empresa, la estación de servicio, el turno y la impresora");
    // Removes one header at a time from a copy. Whichever is missing, the message is the same and
    // names all four.
    for (const QByteArray name : {"idCompany", "idOperationCenter", "idWorkingDay", "printer"}) {
        Headers without = complete;
        without.removeIf([&](const auto& h) { return h.first == name; });
        QTest::newRow(("no " + name).constData()) << without << 400 << missing;
    }
    Headers emptyPrinter = complete;
    // Index 3 is the printer in the list above. A header that is present but empty is treated like
    // a missing one.
    emptyPrinter[3].second = "";
    QTest::newRow("empty printer name") << emptyPrinter << 400 << missing;
    // Works by position in the list above: 0 company, 1 station, 2 day, 3 printer. Reordering that
    // list would make the rows below change the wrong header.
    const auto with = [&](int at, const QByteArray& value) {
        Headers headers = complete;
        headers[at].second = value;
        return headers;
    };
    QTest::newRow("unknown day") << with(2, "9999") << 200 << "Turno no encontrado";
    // Day 7003 belongs to station 11. Asked for from another station or company, it gets the same
    // answer as a day that does not exist.
    QTest::newRow("another station's day") << with(1, "12") << 200 << "Turno no encontrado";
    QTest::newRow("another company's day") << with(0, "2") << 200 << "Turno no encontrado";
    // The test closes 1003's day and no other, so 1001's day 7001 is still open here.
    QTest::newRow("a day still open")
        << with(2, "7001") << 200 << "El turno 7001 aún no se ha cerrado";
}

void ShiftEndpointsTest::printCloseRefusals() {
    QFETCH(Headers, headers);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    // 7003 is closed, so only what the row changes can make the print fail.
    QCOMPARE(textOf(shiftCall(kClosePath, k1003.tag, closeBody(k1003, {{11, 4}}, "0", 0)).json,
                    "status"),
             QStringLiteral("SUCCESS"));
    const HttpResult result = send("GET", kPrintPath, headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
    QCOMPARE(textOf(result.json, "msg"), msg);
    // Together with the message check this shows that the refusal came before anything was sent to
    // a printer.
    QVERIFY(sim_->printedReceipts().isEmpty());
}

void ShiftEndpointsTest::depositList_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QStringList>("ids"); // newest first
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg"); // empty: a success

    // The ids are the seed's deposits for station 11, highest first; the order is compared as
    // well.
    QTest::newRow("La Sabana") << Headers{{"idOperationCenter", "11"}}
                               << QStringList{"505", "504", "503", "502", "501"} << 200
                               << QString();
    QTest::newRow("Heredia Centro")
        << Headers{{"idOperationCenter", "12"}} << QStringList{"507", "506"} << 200 << QString();
    QTest::newRow("Quepos") << Headers{{"idOperationCenter", "21"}}
                            << QStringList{"513", "512", "511"} << 200 << QString();
    QTest::newRow("unknown station") << Headers{{"idOperationCenter", "99"}} << QStringList{} << 200
                                     << "Estación de servicio no encontrada";
    QTest::newRow("no station") << Headers{} << QStringList{} << 400
                                << "Debe indicar la estación de servicio";
}

void ShiftEndpointsTest::depositList() {
    QFETCH(Headers, headers);
    QFETCH(QStringList, ids);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const HttpResult result = send("GET", kDepositsPath, headers);
    QCOMPARE(result.status, httpStatus);
    if (!msg.isEmpty()) {
        QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
        QCOMPARE(textOf(result.json, "msg"), msg);
        return;
    }
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg", "deposits"}));
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    const Json& deposits = result.json["deposits"];
    QCOMPARE(idsOf(deposits, "id_movement_cash"), ids);
    // The list sent over HTTP has to match the simulator's own, field by field. headers.first() is
    // the station, because the rows that succeed carry exactly that one header.
    QCOMPARE(deposits, sim_->deposits(QString::fromLatin1(headers.first().second)));
    static const QRegularExpression amount(QStringLiteral("^[0-9]+\\.[0-9]{2}$"));
    for (const Json& deposit : deposits) {
        QCOMPARE(keysOf(deposit), kDepositKeys);
        // Fields may be null but not numbers or booleans: amounts and ids travel as text.
        for (const Json& value : deposit)
            QVERIFY(value.is_string() || value.is_null());
        QVERIFY(QDateTime::fromString(textOf(deposit, "movement_date"),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());
        QVERIFY(amount.match(textOf(deposit, "nm_movement_cash")).hasMatch());
        // Names and descriptions come with every deposit, not only with the seeded ones.
        QCOMPARE(textOf(deposit, "code_symbol"),
                 textOf(deposit, "id_currency") == QLatin1String("1") ? QStringLiteral("₡")
                                                                      : QStringLiteral("$"));
        QVERIFY(!textOf(deposit, "name_currency").isEmpty());
        QVERIFY(!textOf(deposit, "ds_payment_method").isEmpty());
        QVERIFY(!textOf(deposit, "ds_payment_method_company").isEmpty());
    }
}

void ShiftEndpointsTest::demoDepositsGiveTheSearchSomethingToFind() {
    // The deposits page searches by amount, observation, AM/PM time, symbol and method.
    const Json deposits = sim_->deposits("11");
    QSet<QString> symbols, methods, halves;
    bool accented = false;
    for (const Json& deposit : deposits) {
        symbols.insert(textOf(deposit, "code_symbol"));
        methods.insert(textOf(deposit, "ds_payment_method"));
        const QDateTime when = QDateTime::fromString(textOf(deposit, "movement_date"),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Hours 0 to 11 count as AM and 12 to 23 as PM, so a deposit at noon falls in the second
        // half.
        halves.insert(when.time().hour() < 12 ? "AM" : "PM");
        const QString observation = textOf(deposit, "ob_movement_cash");
        // The two encodings agree on plain ASCII and differ on anything else: "ó" is one byte in
        // Latin-1 and two in UTF-8. One such observation is enough.
        accented = accented || observation.toLatin1() != observation.toUtf8();
    }
    QCOMPARE(symbols, (QSet<QString>{"₡", "$"}));
    QVERIFY(methods.size() >= 3);
    QCOMPARE(halves, (QSet<QString>{"AM", "PM"}));
    QVERIFY(accented);
}

void ShiftEndpointsTest::addDeposit_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg"); // empty: recorded
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("amount"); // as listed
    QTest::addColumn<QString>("method"); // ds_payment_method as listed

    const Headers sabana{{"idOperationCenter", "11"}};
    // The amount has a single decimal on purpose of the first row, which expects it to be listed
    // as "150.50". The refusal rows each change one field of this good body.
    const Json card = depositBody("11", "2", "12", "150.5", "1");
    const auto changed = [](Json body, const char* key, Json value) {
        if (value.is_discarded())
            body.erase(key);
        else
            body[key] = std::move(value);
        return encode(body);
    };
    const Json gone = Json(Json::value_t::discarded);

    QTest::newRow("as the terminal sends it") << sabana << encode(card) << 200 << QString() << "₡"
                                              << "150.50"
                                              << "Tarjeta de débito o crédito";
    // A null station in the body is accepted and the header decides where the deposit goes.
    // Leaving the key out is a different case and is refused below.
    QTest::newRow("dollars, no station stored in the body")
        << sabana << encode(depositBody(nullptr, "1", "11", "20", "2")) << 200 << QString() << "$"
        << "20.00"
        << "Pago en efectivo";
    QTest::newRow("second company")
        << Headers{{"idOperationCenter", "21"}} << encode(depositBody("21", "2", "22", "0.75", "1"))
        << 200 << QString() << "₡"
        << "0.75"
        << "Tarjeta de débito o crédito";

    const QString positive = QStringLiteral("El monto debe ser un número mayor que cero");
    QTest::newRow("not JSON") << sabana << QByteArray("amount=150") << 400 << kInvalid << QString()
                              << QString() << QString();
    // The key has to be there even though its value may be empty, as it is in the good body.
    QTest::newRow("no reference") << sabana << changed(card, "reference", gone) << 400 << kInvalid
                                  << QString() << QString() << QString();
    QTest::newRow("no station key") << sabana << changed(card, "id_operation_center", gone) << 400
                                    << kInvalid << QString() << QString() << QString();
    QTest::newRow("amount as a number") << sabana << changed(card, "amount", 150.5) << 400
                                        << kInvalid << QString() << QString() << QString();
    QTest::newRow("currency as a number") << sabana << changed(card, "id_currency", 1) << 400
                                          << kInvalid << QString() << QString() << QString();
    QTest::newRow("station as a number") << sabana << changed(card, "id_operation_center", 11)
                                         << 400 << kInvalid << QString() << QString() << QString();
    QTest::newRow("observations as null") << sabana << changed(card, "ob_movement_cash", nullptr)
                                          << 400 << kInvalid << QString() << QString() << QString();
    // Texts that are not a positive amount with at most two decimals: zero, a sign, letters, three
    // decimals, nothing, an exponent, a comma. Being text they pass the shape check, so the status
    // is 200, whereas the number 150.5 above gets 400.
    for (const char* amount : {"0", "0.00", "-5", "abc", "1.234", "", "1e3", "1,500"}) {
        QTest::addRow("amount \"%s\"", amount) << sabana << changed(card, "amount", amount) << 200
                                               << positive << QString() << QString() << QString();
    }
    QTest::newRow("unknown currency")
        << sabana << changed(card, "id_currency", "9") << 200 << "Moneda no encontrada" << QString()
        << QString() << QString();
    QTest::newRow("another company's method")
        << sabana << encode(depositBody("11", "1", "21", "150", "1")) << 200
        << "Método de pago no encontrado" << QString() << QString() << QString();
    // "1" and "12" both occur in company 1's methods, but in different ones, so the endpoint must
    // look the two ids up as a pair.
    QTest::newRow("ids of two different methods")
        << sabana << encode(depositBody("11", "1", "12", "150", "1")) << 200
        << "Método de pago no encontrado" << QString() << QString() << QString();
    QTest::newRow("body and header name other stations")
        << sabana << changed(card, "id_operation_center", "12") << 200
        << "La estación del depósito no coincide con la de la solicitud" << QString() << QString()
        << QString();
    QTest::newRow("no station header")
        << Headers{} << encode(card) << 400 << "Debe indicar la estación de servicio" << QString()
        << QString() << QString();
    // Header and body both say 99, so the refusal cannot come from the mismatch tested above.
    QTest::newRow("unknown station")
        << Headers{{"idOperationCenter", "99"}} << changed(card, "id_operation_center", "99") << 200
        << "Estación de servicio no encontrada" << QString() << QString() << QString();
}

void ShiftEndpointsTest::addDeposit() {
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);
    QFETCH(QString, symbol);
    QFETCH(QString, amount);
    QFETCH(QString, method);

    const Json before = snapshot();
    const HttpResult result = send("POST", kDepositPath, headers, body);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    if (!msg.isEmpty()) {
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
        QCOMPARE(textOf(result.json, "msg"), msg);
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));

    // The rows that succeed have the station as their one header; the row without headers has
    // already returned above.
    const QString station = QString::fromLatin1(headers.first().second);
    const Json listed = send("GET", kDepositsPath, headers).json["deposits"];
    // The key must already exist, since indexing a const object does not add it. A successful row
    // for a station that snapshot() does not list would need that station added there.
    const Json& earlier = before["deposits"][station.toStdString()];
    QCOMPARE(listed.size(), earlier.size() + 1);
    // Safe to index, because the size check above guarantees at least one element.
    const Json& added = listed[0]; // the newest
    const QString id = textOf(added, "id_movement_cash");
    QCOMPARE(textOf(result.json, "msg"),
             QStringLiteral("Depósito %1 registrado correctamente").arg(id));
    QVERIFY(!idsOf(earlier, "id_movement_cash").contains(id));
    for (const char* other : {"11", "12", "21"}) {
        if (station != QLatin1String(other))
            QCOMPARE(sim_->deposits(other), before["deposits"][other]);
    }
    // The rest of the list must be the earlier one, in the same order and with unchanged fields,
    // so the new deposit went in at the front and touched nothing else.
    QCOMPARE(Json(listed.begin() + 1, listed.end()), earlier);

    const Json sent = Json::parse(body.constBegin(), body.constEnd());
    QCOMPARE(keysOf(added), kDepositKeys);
    QCOMPARE(added["id_currency"], sent["id_currency"]);
    QCOMPARE(textOf(added, "code_symbol"), symbol);
    // The amount is compared with the row's own column and not with the body, because it is
    // normalized on the way: "20" is listed as "20.00".
    QCOMPARE(textOf(added, "nm_movement_cash"), amount);
    QCOMPARE(added["id_payment_method"], sent["id_payment_method"]);
    QCOMPARE(added["id_payment_method_company"], sent["id_payment_method_company"]);
    QCOMPARE(textOf(added, "ds_payment_method"), method);
    QCOMPARE(added["ob_movement_cash"], sent["ob_movement_cash"]);
    // The field is "reference" in the request and "cd_reference" in the list.
    QCOMPARE(added["cd_reference"], sent["reference"]);
    QVERIFY2(isRecentTime(textOf(added, "movement_date")), added.dump().c_str());
}

void ShiftEndpointsTest::deleteDeposit_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("msg");

    const Headers sabana{{"idOperationCenter", "11"}};
    const QString unknown = QStringLiteral("Depósito no encontrado");
    QTest::newRow("a seeded deposit") << sabana << "503" << 200 << QString();
    // 511 exists at station 21. From station 11 it is answered like an unknown id and must stay
    // where it is.
    QTest::newRow("another station's deposit") << sabana << "511" << 200 << unknown;
    QTest::newRow("unknown id") << sabana << "9999" << 200 << unknown;
    QTest::newRow("id that is not a number") << sabana << "abc" << 200 << unknown;
    QTest::newRow("no station") << Headers{} << "503" << 400
                                << "Debe indicar la estación de servicio";
    QTest::newRow("unknown station") << Headers{{"idOperationCenter", "99"}} << "503" << 200
                                     << "Estación de servicio no encontrada";
}

void ShiftEndpointsTest::deleteDeposit() {
    QFETCH(Headers, headers);
    QFETCH(QString, id);
    QFETCH(int, httpStatus);
    QFETCH(QString, msg);

    const Json before = snapshot();
    const HttpResult result = send("DELETE", kDepositPath + QLatin1Char('/') + id, headers);
    QCOMPARE(result.status, httpStatus);
    QCOMPARE(keysOf(result.json), (Keys{"status", "msg"}));
    if (!msg.isEmpty()) {
        QCOMPARE(textOf(result.json, "status"), QStringLiteral("ERROR"));
        QCOMPARE(textOf(result.json, "msg"), msg);
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(textOf(result.json, "status"), QStringLiteral("SUCCESS"));
    QCOMPARE(textOf(result.json, "msg"), QStringLiteral("Depósito eliminado correctamente"));
    // The expected state is the old one minus this deposit, so the comparison also covers the
    // other stations, the open days and the receipts.
    Json expected = before;
    // Station 11 is fixed here, so a new row that succeeds has to delete one of that station's
    // deposits, and its id must be in the list for the erase to be valid.
    Json& list = expected["deposits"]["11"];
    list.erase(std::find_if(list.begin(), list.end(), [&](const Json& deposit) {
        return textOf(deposit, "id_movement_cash") == id;
    }));
    QCOMPARE(snapshot(), expected);

    // Deleting the same id again must be refused, which shows the deposit is really gone and the
    // call does not report success regardless.
    const HttpResult again = send("DELETE", kDepositPath + QLatin1Char('/') + id, headers);
    QCOMPARE(textOf(again.json, "msg"), QStringLiteral("Depósito no encontrado"));
}

void ShiftEndpointsTest::depositLifecycle() {
    const Headers sabana{{"idOperationCenter", "11"}};
    const Json seeded = sim_->deposits("11");
    const HttpResult added =
        send("POST", kDepositPath, sabana, encode(depositBody("11", "3", "13", "9800", "1")));
    QCOMPARE(textOf(added.json, "status"), QStringLiteral("SUCCESS"));

    const Json listed = send("GET", kDepositsPath, sabana).json["deposits"];
    QCOMPARE(listed.size(), seeded.size() + 1);
    // The list is newest first, so index 0 is the deposit just added.
    const QString id = textOf(listed[0], "id_movement_cash");
    QCOMPARE(textOf(listed[0], "ds_payment_method"),
             QStringLiteral("Transferencia por SINPE Móvil"));

    const HttpResult removed = send("DELETE", kDepositPath + QLatin1Char('/') + id, sabana);
    QCOMPARE(textOf(removed.json, "status"), QStringLiteral("SUCCESS"));
    // Adding and then deleting must leave the list exactly as seeded, including its order.
    QCOMPARE(send("GET", kDepositsPath, sabana).json["deposits"], seeded);

    // Ids are not given twice, even after a deletion.
    QCOMPARE(
        textOf(
            send("POST", kDepositPath, sabana, encode(depositBody("11", "1", "11", "5", "1"))).json,
            "status"),
        QStringLiteral("SUCCESS"));
    // With the first deposit deleted, an id computed from the highest one still in the list would
    // come out the same again; this comparison catches that.
    QVERIFY(textOf(sim_->deposits("11")[0], "id_movement_cash") != id);
}

// One row per endpoint of the shift and cash pages, as the terminal calls it.
void ShiftEndpointsTest::addEndpointRows() {
    // These columns are fetched by both tests that share the rows, so a change here has to be made
    // in the two fetch blocks as well. Each row must succeed on a fresh simulator, because both
    // tests end by expecting the normal answer.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("tag");     // logs in first and sends its token
    QTest::addColumn<bool>("closeFirst"); // closes 1001's day first, so it can print
    QTest::addColumn<QString>("status");  // of the normal answer

    const Headers sabana{{"idOperationCenter", "11"}};
    QTest::newRow("denominations")
        << QByteArray("GET") << "/public/attendant/currencyDenomination"
        << Headers{{"idCurrency", "1"}} << QByteArray() << QString() << false << "SUCCESS";
    QTest::newRow("open") << QByteArray("POST") << kOpenPath << Headers{}
                          << encode(openBody(k1002, {{9, 1}})) << "1002" << false << "SUCCESS";
    // 2 × 50,000 in notes and 25,000 by card make the 125,000 that 1001's day expects. Any
    // difference would turn the preview's SUCCESS into another status.
    QTest::newRow("close") << QByteArray("POST") << kClosePath << Headers{}
                           << encode(closeBody(k1001, {{12, 2}}, "25000")) << "1001" << false
                           << "SUCCESS";
    // Day 7001 is open in the seed and an open day does not print, hence the close beforehand.
    QTest::newRow("print close") << QByteArray("GET") << kPrintPath
                                 << Headers{{"idCompany", "1"},
                                            {"idOperationCenter", "11"},
                                            {"idWorkingDay", "7001"},
                                            {"printer", "Recibos Caja 1"}}
                                 << QByteArray() << QString() << true << "SUCCESS";
    QTest::newRow("deposits") << QByteArray("GET") << kDepositsPath << sabana << QByteArray()
                              << QString() << false << "SUCCESS";
    QTest::newRow("add deposit") << QByteArray("POST") << kDepositPath << sabana
                                 << encode(depositBody("11", "1", "11", "1000", "1")) << QString()
                                 << false << "SUCCESS";
    QTest::newRow("delete deposit")
        << QByteArray("DELETE") << QStringLiteral("/public/attendant/deposit/501") << sabana
        << QByteArray() << QString() << false << "SUCCESS";
    QTest::newRow("currencies") << QByteArray("GET") << "/public/pos/currencies" << Headers{}
                                << QByteArray() << QString() << false << "SUCCESS";
    QTest::newRow("payment methods for deposits")
        << QByteArray("GET") << "/public/pos/paymentMethods"
        << Headers{{"idCompany", "1"}, {"type", "ALL"}} << QByteArray() << QString() << false
        << "SUCCESS";
}

void ShiftEndpointsTest::prepareEndpointRow(const QString& tag, bool closeFirst, Headers* headers) {
    if (!tag.isEmpty())
        headers->emplaceBack("APP-token", tokenOf(tag.toLatin1().constData()));
    if (closeFirst) {
        // Preview 0 really closes the day, with the same 125,000 as in the close row.
        const HttpResult closed =
            shiftCall(kClosePath, k1001.tag, closeBody(k1001, {{12, 2}}, "25000", 0));
        // A failed comparison returns from this helper alone; the calling test would carry on,
        // which is why the callers ask currentTestFailed() right after.
        QCOMPARE(textOf(closed.json, "status"), QStringLiteral("SUCCESS"));
    }
}

void ShiftEndpointsTest::apiKeyGuardsEveryShiftEndpoint_data() {
    addEndpointRows();
}

void ShiftEndpointsTest::apiKeyGuardsEveryShiftEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(QString, tag);
    QFETCH(bool, closeFirst);
    QFETCH(QString, status);

    prepareEndpointRow(tag, closeFirst, &headers);
    if (QTest::currentTestFailed())
        return;
    // Taken after the preparation, so the login and the early close do not count as changes.
    const Json before = snapshot();
    const HttpResult refused = send(method, path, headers, body, /*withKey=*/false);
    QCOMPARE(refused.status, 401);
    QCOMPARE(textOf(refused.json, "msg"), QStringLiteral("API-key inválida"));
    QCOMPARE(snapshot(), before);

    // Repeats the request with the key added by hand and withKey still false. That it now succeeds
    // shows the key was the one thing missing, and that the refused attempt had not already opened
    // the day or deleted the deposit.
    headers.emplaceBack("API-key", sim_->apiKey().toUtf8());
    const HttpResult answered = send(method, path, headers, body, /*withKey=*/false);
    QCOMPARE(textOf(answered.json, "status"), status);
}

void ShiftEndpointsTest::scriptedFaultsReachEveryShiftEndpoint_data() {
    addEndpointRows();
}

void ShiftEndpointsTest::scriptedFaultsReachEveryShiftEndpoint() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Headers, headers);
    QFETCH(QByteArray, body);
    QFETCH(QString, tag);
    QFETCH(bool, closeFirst);
    QFETCH(QString, status);

    prepareEndpointRow(tag, closeFirst, &headers);
    if (QTest::currentTestFailed())
        return;
    const Json before = snapshot();

    // A scripted answer stands in for the endpoint: the state stays as it was.
    const QList<ScriptedReply> faults{
        ScriptedReply::refusal("Servicio en mantenimiento"),
        ScriptedReply::serverError("Error interno del servidor"),
        ScriptedReply::malformedBody(),
        ScriptedReply::json(R"({"status":"SUCCESS","msg":"Listo","recordsTotal":3})"),
    };
    for (const ScriptedReply& fault : faults) {
        // Each scripted reply answers the next request with this method and path, so the loop
        // queues one and uses it up before queuing another.
        sim_->scriptNextReply(method, path, fault);
        const HttpResult result = send(method, path, headers, body);
        QCOMPARE(result.status, fault.status);
        // Compares raw bytes, because one of the faults is a body that does not parse as JSON.
        QCOMPARE(result.body, fault.body);
    }
    // Two drops are queued so that the client's repeat is dropped as well. With one, the repeat
    // would reach the real endpoint, get a normal answer and, for opening or adding, change the
    // state.
    sim_->scriptNextReply(method, path, ScriptedReply::dropped());
    sim_->scriptNextReply(method, path, ScriptedReply::dropped()); // the client retries once
    const HttpResult dropped = send(method, path, headers, body);
    // Shows that the connection was really closed: a simulator that just stayed silent would end
    // in send()'s five-second timeout with finished false.
    QVERIFY(dropped.finished);
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(dropped.status, 0);
    QCOMPARE(snapshot(), before);

    // A delay ends in the endpoint's own answer.
    sim_->scriptNextReply(method, path, ScriptedReply::delayed(200));
    QElapsedTimer clock;
    clock.start();
    const HttpResult late = send(method, path, headers, body);
    // Allows 10 ms less than the 200 ms asked for, since timers may fire slightly early. The delay
    // is far below the five seconds that send() waits.
    QVERIFY2(clock.elapsed() >= 190, qPrintable(QString::number(clock.elapsed())));
    // The endpoint now does its normal work, which succeeds because the faults before it left the
    // state alone: the day to open is not open yet and the deposit to delete is still there.
    QCOMPARE(textOf(late.json, "status"), status);
}

void ShiftEndpointsTest::shiftSeedProblemsAreReported_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QString>("problem"); // part of lastError(); empty = the seed is fine

    // A small complete seed that loads without complaint. The rows below search it for exact text,
    // line breaks included: the deposit's two method ids are found once because in the payment
    // methods the same pair is split over two lines. Reformatting it can break a replacement or
    // make it hit twice.
    const QByteArray valid = R"({"apiKey":"clave",
        "businessGroups":[{"id_business_group":"7","ds_business_group":"G"}],
        "companies":[{"id_company":"3","id_business_group":"7"},
                     {"id_company":"4","id_business_group":"7"}],
        "operationCenters":[{"id_operation_center":"30","id_company":"3"},
                            {"id_operation_center":"40","id_company":"4"}],
        "schedules":[{"id_schedule":"1","description_schedule":"Mañana"}],
        "salePoints":[{"id_sale_point":"5"}],
        "attendants":[{"tag":"7","company":"3","operationCenter":"30","salePoint":"5","user":{},
                       "working":{"id_working_day":"70","id_schedule":"1"}}],
        "paymentMethods":[{"id_company":"3","types":["C"],"id_payment_method":"1",
                           "id_payment_method_company":"31","ds_payment_method":"Pago en efectivo",
                           "name":"Efectivo"},
                          {"id_company":"4","types":["C"],"id_payment_method":"1",
                           "id_payment_method_company":"41","name":"Efectivo"}],
        "currencies":[{"id_currency":"1","code_symbol":"₡","name_currency":"Colón",
                       "denominations":[{"id_denomination":"1","amount_denominations":"5.00"}]}],
        "expectedCash":{"70":"100.00"},
        "deposits":{"30":[{"id_movement_cash":"1",
                           "id_currency":"1","movement_date":"2024-03-01 08:00:00",
                           "id_payment_method":"1","id_payment_method_company":"31",
                           "nm_movement_cash":"10.00"}]},
        "users":[{"username":"u","password":"p","companies":["3"],"user":{"id_user":"9"}}]})";
    // Copies the good seed and replaces every occurrence of the text, so the text must be unique
    // for a row to contain a single mistake.
    const auto broken = [&](const char* from, const char* to) {
        QByteArray seed = valid;
        Q_ASSERT(seed.contains(from));
        return seed.replace(from, to);
    };
    // Has to match the denomination in the seed above character for character, since two rows use
    // it as the text to search for.
    const QByteArray piece = R"({"id_denomination":"1","amount_denominations":"5.00"})";

    QTest::newRow("valid") << valid << QString();
    QTest::newRow("currency without symbol")
        << broken(R"("code_symbol":"₡",)", "") << "code_symbol";
    QTest::newRow("face value not a number")
        << broken(R"("5.00")", R"("cinco")") << "amount_denominations";
    QTest::newRow("face value of nothing")
        << broken(R"("5.00")", R"("0.00")") << "amount_denominations";
    // The same record twice in the list; the second one, index 1, is the one reported.
    QTest::newRow("repeated denomination")
        << broken(piece.constData(), (piece + "," + piece).constData()) << "denominations[1]";
    QTest::newRow("denominations not a list")
        << broken(("[" + piece + "]").constData(), R"("1")") << "denominations";
    QTest::newRow("expected cash of an unknown day")
        << broken(R"({"70":"100.00"})", R"({"71":"100.00"})") << "expectedCash.71";
    QTest::newRow("expected cash as a number") << broken(R"("100.00")", "100") << "expectedCash.70";
    QTest::newRow("working day without id")
        << broken(R"("id_working_day":"70",)", "") << "id_working_day";
    // The seed defines currency 1 alone, so 2 points at nothing. Including the date key in the
    // search text keeps the replacement away from the currency's own definition.
    QTest::newRow("deposit in an unknown currency")
        << broken(R"("id_currency":"1","movement_date")", R"("id_currency":"2","movement_date")")
        << "deposits.30[0]: la moneda";
    // Method 41 exists, but for company 4, while station 30 belongs to company 3.
    QTest::newRow("deposit by another company's method")
        << broken(R"("id_payment_method":"1","id_payment_method_company":"31")",
                  R"("id_payment_method":"1","id_payment_method_company":"41")")
        << "deposits.30[0]: el método de pago";
    QTest::newRow("deposit date in another form")
        << broken("2024-03-01 08:00:00", "01/03/2024 08:00") << "movement_date";
    QTest::newRow("deposit of nothing") << broken(R"("10.00")", R"("0")") << "nm_movement_cash";
    QTest::newRow("deposits of an unknown station")
        << broken(R"("deposits":{"30")", R"("deposits":{"31")") << "deposits.31";
    // Puts a deposit with id 1 at station 40 ahead of station 30's, with a valid currency and
    // method of its own. The repeat is then reported at station 30, which shows that deposit ids
    // have to be unique across stations and not just within one.
    QTest::newRow("repeated deposit id")
        << broken(R"("deposits":{"30":[)",
                  R"("deposits":{"40":[{"id_movement_cash":"1","id_currency":"1",)"
                  R"("movement_date":"2024-03-01 09:00:00","id_payment_method":"1",)"
                  R"("id_payment_method_company":"41","nm_movement_cash":"1.00"}],"30":[)")
        << "deposits.30[0]: \"id_movement_cash\"";
    QTest::newRow("unknown key in a deposit")
        << broken(R"("nm_movement_cash":"10.00")", R"("nm_movement_cash":"10.00","amount":"1")")
        << "amount";
}

void ShiftEndpointsTest::shiftSeedProblemsAreReported() {
    QFETCH(QByteArray, seed);
    QFETCH(QString, problem);

    // Deletes the directory and the seed file when the test returns, including the early return
    // for broken seeds.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("seed.json");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(seed);
    // Flushes the data to disk before the simulator opens the file; otherwise it could read an
    // empty or partial seed.
    file.close();
    // Has to be registered before the simulator is constructed, because the warning comes while
    // the seed is read. Qt Test fails the row if the announced warning does not appear, so a
    // broken seed must also be logged.
    if (!problem.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
    // Loading happens in the constructor, so lastError() is ready at once and the server need not
    // be started.
    StationSimulator simulator(path);
    if (!problem.isEmpty()) {
        QVERIFY2(simulator.lastError().contains(problem), qPrintable(simulator.lastError()));
        return;
    }
    QVERIFY2(simulator.lastError().isEmpty(), qPrintable(simulator.lastError()));
    // A seeded deposit takes its names from the catalogues; a seeded day its expected cash.
    const Json deposits = simulator.deposits("30");
    QCOMPARE(deposits.size(), std::size_t(1));
    QCOMPARE(textOf(deposits[0], "name_currency"), QStringLiteral("Colón"));
    QCOMPARE(textOf(deposits[0], "code_symbol"), QStringLiteral("₡"));
    // The seeded deposit holds just the ids "1" and "31". This name comes from the method's
    // ds_payment_method, and the company-specific one below from its "name".
    QCOMPARE(textOf(deposits[0], "ds_payment_method"), QStringLiteral("Pago en efectivo"));
    QCOMPARE(textOf(deposits[0], "ds_payment_method_company"), QStringLiteral("Efectivo"));
    // A known station without deposits in the seed gives an empty list.
    QVERIFY(simulator.deposits("40").empty());
    // "100.00" in the seed becomes 10,000 hundredths.
    QCOMPARE(simulator.workingDays().day("70")->expectedCents, 10'000);
}

// Runs the tests with a core application and no GUI, which still provides the event loop the
// network calls need. The moc file is included below because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_GUILESS_MAIN(ShiftEndpointsTest)
#include "shift_endpoints_test.moc"
