/*
 * Plays the part of a station's server for a point-of-sale terminal, with HTTP calls under one
 * base path and pump lists pushed through a STOMP broker. A request is recorded, then met by a
 * queued scripted reply if one fits its method and path; otherwise the API key is checked and a
 * route table picks the handler. Handlers check headers, session and body first, act on the shared
 * state_ last, and return a reply that is written by hand to the socket. Code that changes the
 * watched station's pumps must then publish them, which also charges finished dispenses to credit
 * lines. start() refuses to run if the seed did not load.
 */
#include "station_simulator.h"

#include "attendant_roster.h"
#include "authorize_form.h"
#include "credit_line_book.h"
#include "currency_catalogue.h"
#include "customer_directory.h"
#include "deposit_book.h"
#include "deposit_form.h"
#include "dispense_authorizer.h"
#include "document_form.h"
#include "document_issuer.h"
#include "find_product_form.h"
#include "json_body.h"
#include "money.h"
#include "products_form.h"
#include "pump_catalogue.h"
#include "pump_generator.h"
#include "pump_state.h"
#include "pump_table.h"
#include "pump_takeover.h"
#include "pump_transactions.h"
#include "recording_tcp_server.h"
#include "sale_catalogues.h"
#include "seed_reader.h"
#include "shop_catalogue.h"
#include "stomp_broker.h"
#include "working_day_form.h"
#include "working_day_ledger.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

using Json = nlohmann::ordered_json;

namespace {

// Route patterns and queued replies are stored without this prefix. relativePath() strips it from
// an incoming path before either is compared.
const QString kBasePath = QStringLiteral("/api-gas");
// The one destination that pump lists of every station go out on. The message holds the list and
// no station id, so a subscriber cannot tell from it which station was published.
const QString kPumpsDestination = QStringLiteral("/data/pumps");
// No till holds ten trillion colones: a count above it is a malformed body, not a count.
constexpr qint64 kMaxDeclaredCents = 1'000'000'000'000'000;
// A documents page holds at most this many; far-off pages are simply empty.
constexpr qint64 kMaxRowsPerPage = 100;
// Bounding the page number keeps page times size far inside 64 bits: the largest product search
// starts at 1,000,000 * 500 = 500,000,000 rows.
constexpr qint64 kMaxPage = 1'000'000;
// A product search asks for up to this many rows and gets at most kMaxProducts of them: enough
// to scroll through, small enough to arrive at once.
constexpr qint64 kMaxProductRows = 1'000;
constexpr qint64 kMaxProducts = 500;
// The search the terminal makes: name or code.
constexpr qint64 kNameOrCodeFilter = 3;

// Gives the text that follows the status number in the reply line. Scripted replies may carry a
// status outside this list, so the default still yields a well-formed line; HTTP clients go by the
// number and may ignore the words.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Splits a request target into path and query, both left percent-encoded. The fragment is cut
// first so that it ends up in neither: "/api-gas/a?b=1#c" gives path "/api-gas/a" and query "b=1".
// Decoding waits until matches() has split the path, because an encoded slash decoded here would
// look like a segment border.
void splitTarget(const QByteArray& target, ReceivedRequest* out) {
    QByteArray rest = target;
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest.truncate(fragment);
    // Absolute form ("http://host:port/path"), as sent through proxies: keep only the path.
    if (rest.startsWith("http://") || rest.startsWith("https://")) {
        // The search starts two bytes past "//" so that the slashes of the scheme are not taken
        // for the start of the path. A target that names a host and nothing after it becomes "/".
        const qsizetype slash = rest.indexOf('/', rest.indexOf("//") + 2);
        rest = slash >= 0 ? rest.mid(slash) : QByteArray("/");
    }
    const qsizetype question = rest.indexOf('?');
    out->path = QString::fromUtf8(question >= 0 ? rest.left(question) : rest);
    out->query = question >= 0 ? QString::fromUtf8(rest.mid(question + 1)) : QString();
}

// Reads the request line and header fields from the raw bytes of one request.
bool parseHead(QByteArray raw, ReceivedRequest* out) {
    // The argument is a copy, so these bytes can be cut away without touching the caller's data.
    while (raw.startsWith("\r\n")) // stray line breaks left after a previous request
        raw.remove(0, 2);
    // The blank line marks the end of the head. Without it the head is incomplete, and describe()
    // falls back to what the HTTP layer parsed. Both failing exits come before the first write to
    // out, so the fallback starts from an untouched record.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Method, target and version must be parted by single spaces. A doubled space yields an empty
    // fourth part and fails the check, as does a line with no version.
    if (requestLine.size() != 3)
        return false;
    out->method = requestLine[0];
    splitTarget(requestLine[1], out);
    out->headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        // Cutting at the first colon leaves later colons in the value, as in "Host: name:80".
        // Lines with no colon, or with nothing before it, are skipped rather than failing the
        // request. Repeated fields are kept as separate entries in the order they came.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out->headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}

// What the HTTP layer parsed, for the unlikely case that the raw copy is not usable.
void fromParsed(const QHttpServerRequest& request, ReceivedRequest* out) {
    // valueToKey() returns null when the value matches no single enumerator, hence the "UNKNOWN"
    // fallback, which fits no route. The enumerators are spelled like "Get", so upper case is
    // needed to equal the "GET" that parseHead() reads and the route table holds.
    const char* name =
        QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    out->method = QByteArray(name ? name : "UNKNOWN").toUpper();
    // Fully encoded parts match what splitTarget() stores, so matches() decodes placeholders once
    // whichever source was used.
    out->path = request.url().path(QUrl::FullyEncoded);
    out->query = request.url().query(QUrl::FullyEncoded);
    out->headers = request.headers();
}

// Builds the record that the handlers and requests() work from. The head is taken from the raw
// bytes kept by the recording server, so header fields appear as the client sent them; the body is
// taken from the HTTP layer in both cases, since parseHead() stops at the blank line.
ReceivedRequest describe(const QHttpServerRequest& request, QTcpSocket* socket) {
    ReceivedRequest received;
    if (!parseHead(RecordingTcpServer::takeReceived(socket), &received))
        fromParsed(request, &received);
    received.body = request.body();
    return received;
}

// The path below "/api-gas", or a null string when the path lies elsewhere.
QString relativePath(const QString& path) {
    // The slash after the prefix is part of the test, so "/api-gasolina/x" does not pass as a path
    // below the base. It also stays in the result: "/api-gas/public/x" becomes "/public/x", the
    // form the route patterns use. "/api-gas" alone gives a null string, which answer() turns into
    // a 404.
    if (path.startsWith(kBasePath + QLatin1Char('/')))
        return path.mid(kBasePath.size());
    return {};
}

// Compares a pattern with the path segment by segment and collects the "{...}" parts in order, so
// params.value(0) in a handler is the first placeholder. Both sides start with "/", so both splits
// begin with an empty segment and line up. A trailing slash adds one more segment and spoils the
// match, and an empty segment cannot fill a placeholder.
bool matches(const QString& pattern, const QStringList& segments, QStringList* params) {
    const QStringList wanted = pattern.split(QLatin1Char('/'));
    if (wanted.size() != segments.size())
        return false;
    params->clear();
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i].startsWith(QLatin1Char('{')) && wanted[i].endsWith(QLatin1Char('}'))) {
            // Placeholders are decoded after the split, so a document search for "a%2Fb" arrives
            // as the one text "a/b" instead of two segments. Fixed segments are compared as sent,
            // without decoding.
            if (segments[i].isEmpty())
                return false;
            *params << QUrl::fromPercentEncoding(segments[i].toUtf8());
        } else if (wanted[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

// Writes compact JSON. By default the JSON library throws on text that is not valid UTF-8; the
// replace handler puts a substitution character there instead, so odd bytes from a seed or a
// terminal cannot end a request with an exception. The ordered type keeps keys in the order they
// were set.
QByteArray encode(const Json& object) {
    return QByteArray::fromStdString(
        object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The start of a successful JSON reply. Handlers add their own fields to the returned object
// afterwards, so "status" and "msg" come first in the text.
Json envelope(const char* status, const QString& msg) {
    Json reply = Json::object();
    reply["status"] = status;
    reply["msg"] = msg.toStdString();
    return reply;
}

ScriptedReply invalidRequest() {
    return ScriptedReply::envelope(QStringLiteral("ERROR"), QStringLiteral("Solicitud inválida"),
                                   400);
}

QString header(const ReceivedRequest& request, const QByteArray& name) {
    return QString::fromUtf8(request.headerValue(name));
}

// A fresh application token: 24 random bytes, URL-safe base64.
QString newAppToken() {
    // Six 32-bit words make the 24 bytes. As 24 is a multiple of 3, the base64 text is exactly 32
    // characters with no "=" padding, which goes into a header unchanged. The system generator is
    // used so that tokens do not follow from a seeded sequence.
    std::array<quint32, 6> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           qsizetype(words.size() * sizeof(quint32)));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

struct Paging {
    qint64 page = 0;
    qint64 perPage = 0;
};

// The page of a documents list: "rowsOffSet" counts pages from 0, "rowsPerPage" their size.
std::optional<Paging> pagingOf(const ReceivedRequest& request) {
    // A missing parameter yields an empty text, which toLongLong() reports as a failure, so
    // leaving one out is refused like a non-number. Page 0 with 1 to 100 rows is the smallest
    // valid request; 0 rows or page -1 gives no paging, and the caller answers with badPaging().
    const QUrlQuery query(request.query);
    bool pageOk = false;
    bool sizeOk = false;
    const Paging paging{query.queryItemValue(QStringLiteral("rowsOffSet")).toLongLong(&pageOk),
                        query.queryItemValue(QStringLiteral("rowsPerPage")).toLongLong(&sizeOk)};
    if (!pageOk || !sizeOk || paging.page < 0 || paging.page > kMaxPage || paging.perPage < 1 ||
        paging.perPage > kMaxRowsPerPage)
        return std::nullopt;
    return paging;
}

ScriptedReply badPaging() {
    return ScriptedReply::envelope(
        QStringLiteral("ERROR"),
        QStringLiteral("Paginación inválida: \"rowsOffSet\" es una página desde 0 y "
                       "\"rowsPerPage\" un número de 1 a %1")
            .arg(kMaxRowsPerPage),
        400);
}

// Where the shop serves its Product records: the request's warehouse and price list at the
// station, with the station's currency and its company's group and shop activity.
ShopCatalogue::Outlet shopOutlet(const SimState& state, const QString& station,
                                 const QString& warehouse, const QString& priceList) {
    const QString company = state.pumps().companyOf(station);
    const Json center = state.operationCenter(station);
    // The fields are filled by position, and neighbouring ones are plain texts, so two swapped
    // values could compile without a word. Keep this order in step with the declaration of Outlet.
    return {state.businessGroupOf(company),
            station,
            warehouse,
            priceList,
            state.shop().activityOf(company),
            seed::text(center, "id_currency"),
            seed::text(center, "code_symbol"),
            seed::text(center, "name_currency")};
}

} // namespace

// A seed that fails to load does not throw. The reason stays in lastError_, the object remains
// usable for asking about it, and start() refuses to listen. The demo timer is wired here but runs
// only after setDemoMode(true).
StationSimulator::StationSimulator(const QString& seedPath, QObject* parent)
    : QAbstractHttpServer(parent), broker_(new StompBroker(this)), demoTimer_(new QTimer(this)) {
    const QString path = seedPath.isEmpty() ? defaultSeedPath() : seedPath;
    if (!state_.load(path)) {
        lastError_ = state_.errorString();
        qWarning("varko-station-sim: %s", qUtf8Printable(lastError_));
    }
    connect(demoTimer_, &QTimer::timeout, this, &StationSimulator::demoStep);
}

StationSimulator::~StationSimulator() = default;

QString StationSimulator::defaultSeedPath() {
    // The macro has to expand to a string literal, because QStringLiteral builds its text at
    // compile time.
    return QStringLiteral(VARKO_SIM_DEFAULT_SEED);
}

// The table is built once, on first use, and answer() walks it from the top and takes the first
// fit. A pattern with a placeholder that could also cover a fixed path must therefore stand below
// that path. The method is part of the match, so a known path called with the wrong method ends as
// 404 rather than 405.
const QList<StationSimulator::Route>& StationSimulator::routes() {
    static const QList<Route> table{
        {"GET", QStringLiteral("/public/auth/server"), &StationSimulator::serverCheck},
        {"POST", QStringLiteral("/public/auth/login"), &StationSimulator::login},
        {"GET", QStringLiteral("/public/print/list"), &StationSimulator::printerList},
        {"GET", QStringLiteral("/public/pumps/monitor"), &StationSimulator::pumpMonitor},
        {"POST", QStringLiteral("/public/auth/pc/loginTag"), &StationSimulator::loginTag},
        {"GET", QStringLiteral("/public/customer/documents"), &StationSimulator::documentTypes},
        {"GET", QStringLiteral("/public/pos/paymentMethods"), &StationSimulator::paymentMethods},
        {"POST", QStringLiteral("/public/customer/find"), &StationSimulator::findCustomer},
        {"GET", QStringLiteral("/public/attendant/currencyDenomination"),
         &StationSimulator::denominations},
        {"POST", QStringLiteral("/public/attendant/openWorkingDay"),
         &StationSimulator::openWorkingDay},
        {"POST", QStringLiteral("/public/attendant/closeWorkingDay"),
         &StationSimulator::closeWorkingDay},
        {"GET", QStringLiteral("/public/print/salePoint/close/red"), &StationSimulator::printClose},
        {"GET", QStringLiteral("/public/attendant/deposits"), &StationSimulator::depositList},
        {"POST", QStringLiteral("/public/attendant/deposit"), &StationSimulator::addDeposit},
        {"DELETE", QStringLiteral("/public/attendant/deposit/{id}"),
         &StationSimulator::deleteDeposit},
        {"GET", QStringLiteral("/public/pos/currencies"), &StationSimulator::currencies},
        {"GET", QStringLiteral("/public/pumps/validatePump"), &StationSimulator::validatePump},
        {"GET", QStringLiteral("/public/pumps/pump/continue/{pump}"),
         &StationSimulator::pumpContinue},
        {"GET", QStringLiteral("/public/pumps/require/pump/{pump}/invoice"),
         &StationSimulator::requireInvoice},
        {"POST", QStringLiteral("/public/pumps/products"), &StationSimulator::pumpProductsCall},
        {"POST", QStringLiteral("/public/pumps/authorizePump/{pump}"),
         &StationSimulator::authorizePump},
        {"GET", QStringLiteral("/public/customer/creditLine"), &StationSimulator::creditLines},
        {"GET", QStringLiteral("/public/customer/prepaidLine"), &StationSimulator::prepaidLines},
        {"POST", QStringLiteral("/public/pos/document"), &StationSimulator::issueDocument},
        {"POST", QStringLiteral("/public/customer/name"), &StationSimulator::customersByName},
        {"GET", QStringLiteral("/public/customer/activities/{number}"),
         &StationSimulator::customerActivities},
        {"GET", QStringLiteral("/public/print/document/{key}/red"),
         &StationSimulator::printDocument},
        {"GET", QStringLiteral("/public/pos/documents"), &StationSimulator::workingDayDocuments},
        {"GET", QStringLiteral("/public/pos/{station}/documents/2/filter/{text}"),
         &StationSimulator::filteredDocuments},
        {"PUT", QStringLiteral("/public/pos/edit/document/{id}"), &StationSimulator::editDocument},
        {"POST", QStringLiteral("/public/product/find"), &StationSimulator::findProducts},
        {"GET", QStringLiteral("/public/pos/auth/pumps/{fp}"), &StationSimulator::pumpTransactions},
        {"GET", QStringLiteral("/public/pos/auth/pumps/{fp}/user"),
         &StationSimulator::ownPumpTransactions},
    };
    return table;
}

// Brings up the broker and then the HTTP server, both or neither. Success is marked by setting
// tcpServer_, which port() and the check for a second start rely on, so it must not be set before
// listening has worked.
bool StationSimulator::start(quint16 port, quint16 stompPort) {
    if (!lastError_.isEmpty()) {
        qWarning("varko-station-sim: not starting, the seed did not load: %s",
                 qUtf8Printable(lastError_));
        return false;
    }
    if (tcpServer_) {
        // The parameter hides the member function of the same name, so this-> is needed to report
        // the port in use instead of the one asked for.
        qWarning("varko-station-sim: already listening on port %u", unsigned(this->port()));
        return false;
    }
    if (!broker_->start(stompPort))
        return false; // the broker has said why
    auto* server = new RecordingTcpServer(this);
    // Listens on the loopback interface, so other machines cannot connect. Port 0 lets the system
    // choose a free one, which is why the real number is read back from the server below.
    if (!server->listen(QHostAddress::LocalHost, port)) {
        qWarning("varko-station-sim: cannot listen on 127.0.0.1:%u: %s", unsigned(port),
                 qUtf8Printable(server->errorString()));
        delete server;
        // The broker is already running at this point. Stopping it undoes the first half, so that
        // a later start() with another port begins from nothing.
        broker_->stop();
        return false;
    }
    bind(server);
    tcpServer_ = server;
    stompPort_ = broker_->port();
    // Passes on the ports really in use, not the arguments, which may have been 0. This has to
    // follow bind and listen, as the numbers do not exist earlier.
    state_.setServedPorts(server->serverPort(), stompPort_);
    return true;
}

quint16 StationSimulator::port() const {
    return tcpServer_ ? tcpServer_->serverPort() : 0;
}

QString StationSimulator::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString StationSimulator::apiKey() const {
    return state_.apiKey();
}

StompBroker& StationSimulator::stompBroker() {
    return *broker_;
}

quint16 StationSimulator::stompPort() const {
    return stompPort_;
}

QString StationSimulator::stompUrl() const {
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(stompPort_);
}

Json StationSimulator::pumps(const QString& operationCenterId) const {
    return state_.pumps().pumps(operationCenterId);
}

// Replaces a station's whole list and publishes it. On refusal nothing is published and the reason
// goes to problem, which may be null; the local text gives the table a place to write in either
// case. updatePump() follows the same contract for a single pump.
bool StationSimulator::setPumps(const QString& operationCenterId, const Json& pumps,
                                QString* problem) {
    QString why;
    if (!state_.pumps().replace(operationCenterId, pumps, &why)) {
        if (problem)
            *problem = why;
        return false;
    }
    publishPumps(operationCenterId);
    return true;
}

bool StationSimulator::updatePump(const QString& operationCenterId, const QString& fp,
                                  const Json& changes, QString* problem) {
    QString why;
    if (!state_.pumps().update(operationCenterId, fp, changes, &why)) {
        if (problem)
            *problem = why;
        return false;
    }
    publishPumps(operationCenterId);
    return true;
}

// Gives each station the same number of generated pumps, with a count outside the range pulled to
// its nearest end: -3 becomes 0. The replaced lists make earlier demo progress, per-pump products
// and reservations meaningless, so these are dropped at the end. demoOf() then builds fresh demos
// on demand, reading its traffic after the catalogue has forgotten the old pumps.
void StationSimulator::setPumpCount(int count) {
    count = std::clamp(count, 0, kMaxPumpCount);
    const Json products = state_.products();
    // Every station shares the feed and pump numbers repeat between stations, so only the
    // station a terminal watches is published; the others are read at their next load.
    const QString watched = demoStation();
    for (const QString& station : state_.pumps().stations()) {
        QString problem;
        const bool replaced = state_.pumps().replace(
            station, PumpGenerator::generate(count, products, peopleOf(station)), &problem);
        Q_ASSERT_X(replaced, "setPumpCount", qPrintable(problem));
        if (replaced && station == watched)
            publishPumps(station);
    }
    // The seed's scenarios spoke of other pumps: every generated pump sells what it shows, the
    // demo may use any idle one, and no reservation waits.
    demos_.clear();
    state_.pumpCatalogue().forgetPumps();
    state_.authorizations().dropReservations();
}

void StationSimulator::setDemoMode(bool enabled, int intervalMs) {
    // An interval of 0 would make the timer fire on each pass of the event loop, so it is raised
    // to 1 ms. Calling this again while the demo runs restarts the timer with the new interval.
    if (enabled)
        demoTimer_->start(std::max(intervalMs, 1));
    else
        demoTimer_->stop();
}

bool StationSimulator::isDemoMode() const {
    return demoTimer_->isActive();
}

// Chooses the station the demo moves: the one last asked for through pumpMonitor(), or the first
// known station until a terminal has asked. With no stations at all the result is an empty text.
QString StationSimulator::demoStation() const {
    if (!watchedStation_.isEmpty())
        return watchedStation_;
    const QStringList stations = state_.pumps().stations();
    return stations.isEmpty() ? QString() : stations.first();
}

// The one way out for pump changes. Before sending, the list is shown to the authorization ledger,
// which returns the entries that this change finished; those become charges on their credit lines.
// Changing the pump table without calling this leaves both the terminal and the credit lines
// behind.
void StationSimulator::publishPumps(const QString& operationCenterId) {
    const QList<const AuthorizationLedger::Entry*> finished =
        state_.authorizations().observe(operationCenterId, state_.pumps().pumps(operationCenterId));
    for (const AuthorizationLedger::Entry* entry : finished) {
        const std::optional<qint64> cents = money::parseCents(entry->dispensedAmount);
        // Two conditions guard the charge: the dispense must be tied to a client limit, and its
        // amount must parse. A sale without a limit simply passes through.
        if (!entry->clientLimitId.isEmpty() && cents)
            state_.creditLines().charge(entry->clientLimitId, *cents);
    }
    // The list travels as JSON text inside the message's JSON object, as the station's server
    // sends it.
    const std::string list = state_.pumps()
                                 .pumps(operationCenterId)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // "content" is a string that itself holds JSON, so a subscriber parses twice: the message
    // first, then the text inside it. Storing the array directly would change the format.
    Json message = Json::object();
    message["content"] = list;
    broker_->publish(kPumpsDestination, encode(message));
    emit pumpsPublished(operationCenterId);
}

void StationSimulator::stepDemo() {
    demoStep();
}

// Creates a station's demo the first time it is needed and returns it from then on. The new demo
// draws authorization ids from the ledger, so its own sales and those granted to attendants share
// one sequence. The reference points into demos_, so use it at once and do not keep it:
// setPumpCount() empties that container.
ForecourtDemo& StationSimulator::demoOf(const QString& operationCenterId) {
    auto found = demos_.find(operationCenterId);
    if (found == demos_.end()) {
        found = demos_.insert(operationCenterId, ForecourtDemo());
        found->setTraffic(state_.pumpCatalogue().demoTraffic(operationCenterId));
        found->setIdSource([this] { return state_.authorizations().nextId(); });
    }
    return *found;
}

void StationSimulator::demoStep() {
    const QString station = demoStation();
    // advance() works on this local copy, and an empty result means there is nothing to store or
    // send. The table changes only when it accepts the whole list through replace(), so a refused
    // step leaves the station as it was.
    Json pumps = state_.pumps().pumps(station);
    if (demoOf(station).advance(pumps, peopleOf(station)).isEmpty())
        return;
    QString problem;
    if (!state_.pumps().replace(station, pumps, &problem)) {
        qWarning("varko-station-sim: demo step refused: %s", qUtf8Printable(problem));
        return;
    }
    // Demo sales that have ended must be in the ledger before publishPumps() shows it the same
    // list.
    keepFinishedTraffic(station);
    publishPumps(station);
}

// Enters sales made by the demo's own traffic into the ledger, since no attendant authorized them
// through a call. A pump qualifies when it carries an authorization id, is held and is no longer
// in progress. One whose id the ledger already has for that pump is skipped, so a pump that stays
// held over many steps is not adopted at each of them.
void StationSimulator::keepFinishedTraffic(const QString& operationCenterId) {
    AuthorizationLedger& ledger = state_.authorizations();
    for (const Json& pump : state_.pumps().pumps(operationCenterId)) {
        const QString id = pump_state::text(pump, "idGasAuthorization");
        if (id.isEmpty() || !pump_state::isHeld(pump) || pump_state::isInProgress(pump) ||
            ledger.on(operationCenterId, pump_state::text(pump, "fp"), id))
            continue;
        ledger.adopt(operationCenterId, pump, state_.attendants());
    }
}

// Collects the user records of attendants by company, not by station, so stations of the same
// company get the same people. The demo and the pump generator draw on this list.
Json StationSimulator::peopleOf(const QString& operationCenterId) const {
    const QString company = state_.pumps().companyOf(operationCenterId);
    Json people = Json::array();
    for (const AttendantRoster::Attendant& attendant : state_.attendants().attendants()) {
        if (attendant.companyId == company)
            people.push_back(attendant.user);
    }
    return people;
}

const WorkingDayLedger& StationSimulator::workingDays() const {
    return state_.workingDays();
}

// Gives null JSON both for an unknown tag and for an attendant with no open day. loginTag()
// depends on that null to leave "working" out of its reply.
Json StationSimulator::workingDay(const QString& tag) const {
    const AttendantRoster::Attendant* attendant = state_.attendants().withTag(tag);
    const WorkingDayLedger::Day* day = state_.workingDays().openDayOf(tag);
    if (!attendant || !day)
        return Json();
    return state_.attendants().workingDay(*attendant, day->record);
}

bool StationSimulator::setExpectedCash(const QString& tag, double colones) {
    // Rounding matters because a decimal fraction is seldom exact in a double: 0.29 * 100 comes
    // out just below 29, and plain truncation would store 28 cents.
    return state_.workingDays().setExpected(tag, std::llround(colones * 100));
}

const QList<StationSimulator::PrintedReceipt>& StationSimulator::printedReceipts() const {
    return printedReceipts_;
}

Json StationSimulator::deposits(const QString& operationCenterId) const {
    return state_.deposits().deposits(operationCenterId);
}

// Queues a reply for one later request. A path may be given with or without the base prefix:
// "/api-gas/public/auth/login" and "/public/auth/login" are stored alike. The method is put in
// upper case because handleRequest() compares it exactly. Several replies for one call are used in
// the order they were queued.
void StationSimulator::scriptNextReply(const QByteArray& method, const QString& path,
                                       ScriptedReply reply) {
    const QString relative = relativePath(path);
    queued_.append({method.toUpper(), relative.isNull() ? path : relative, std::move(reply)});
}

const QList<ReceivedRequest>& StationSimulator::requests() const {
    return requests_;
}

void StationSimulator::clearRequests() {
    requests_.clear();
}

QString StationSimulator::lastError() const {
    return lastError_;
}

// Runs once per request and returns true to tell the HTTP layer that it was dealt with. The record
// is added to requests_ before anything is answered, so a call that is later refused, delayed or
// dropped is still listed.
bool StationSimulator::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const ReceivedRequest received = describe(request, socket);
    requests_.append(received);
    const bool closeAfter =
        received.headerValue("Connection").compare("close", Qt::CaseInsensitive) == 0;

    const QString relative = relativePath(received.path);
    const auto queued = std::find_if(queued_.begin(), queued_.end(), [&](const QueuedReply& q) {
        return q.method == received.method && q.path == relative;
    });
    if (queued != queued_.end()) {
        // The reply is copied out before erase(), which destroys the queued entry. Erasing it
        // before delivery means that a script serves a single request, and the next equal call
        // gets the following script or the normal answer.
        const ScriptedReply reply = queued->reply;
        queued_.erase(queued);
        deliverScripted(reply.carryOutFirst ? carriedOut(reply, received) : reply, received, socket,
                        closeAfter);
    } else {
        writeReply(socket, answer(received), closeAfter);
    }
    // For a delayed script this signal comes before the reply is written, as deliverScripted() has
    // only set a timer by then. A listener may count requests with it, but cannot take it as proof
    // that the client has its answer.
    emit requestReceived();
    return true;
}

void StationSimulator::missingHandler(const QHttpServerRequest& /*request*/, QTcpSocket* socket) {
    // handleRequest() answers everything itself; kept for completeness of the interface.
    writeReply(socket,
               ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Recurso no encontrado"), 404),
               false);
}

// Checks the API key ahead of the route, so an unknown path with a wrong key gives 401 and not
// 404. Handlers can rely on the key having been checked; those that need an attendant call
// identify() themselves.
ScriptedReply StationSimulator::answer(const ReceivedRequest& request) {
    const QByteArray key = request.headerValue("API-key");
    // Qt treats a null and an empty byte array as equal, so the null test stands on its own
    // instead of leaving an absent key to the comparison.
    if (key.isNull() || key != state_.apiKey().toUtf8())
        return ScriptedReply::envelope(QStringLiteral("ERROR"), QStringLiteral("API-key inválida"),
                                       401);
    const QString relative = relativePath(request.path);
    if (!relative.isNull()) {
        const QStringList segments = relative.split(QLatin1Char('/'));
        QStringList params;
        for (const Route& route : routes()) {
            if (route.method == request.method && matches(route.pattern, segments, &params))
                return (this->*route.handler)(request, params);
        }
    }
    return ScriptedReply::envelope(QStringLiteral("ERROR"), QStringLiteral("Recurso no encontrado"),
                                   404);
}

// Does the real work of the call now and takes just the delay and the dropped connection from the
// script. This plays the case where the server has acted but its answer is late or lost, for
// instance a deposit that is stored although the terminal sees the connection break.
ScriptedReply StationSimulator::carriedOut(const ScriptedReply& script,
                                           const ReceivedRequest& request) {
    ScriptedReply done = answer(request);
    done.delayMs = script.delayMs;
    done.dropConnection = script.dropConnection;
    return done;
}

// Sends a scripted reply at once or after its delay without blocking the event loop, so other
// requests are served meanwhile. The lambda holds copies of reply and request, because the
// originals are gone when the timer fires. Passing this as context cancels the call if the
// simulator is destroyed first.
void StationSimulator::deliverScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                                       QTcpSocket* socket, bool closeAfter) {
    if (reply.delayMs <= 0) {
        finishScripted(reply, request, socket, closeAfter);
        return;
    }
    // The client may give up while we wait: its socket is then closed and soon deleted.
    QTimer::singleShot(reply.delayMs, this,
                       [this, guarded = QPointer<QTcpSocket>(socket), reply, request, closeAfter] {
                           if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                               finishScripted(reply, request, guarded, closeAfter);
                       });
}

void StationSimulator::finishScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                                      QTcpSocket* socket, bool closeAfter) {
    if (reply.dropConnection) {
        // The HTTP layer deletes the socket once it is unconnected; nothing touches it after.
        socket->abort();
        return;
    }
    // With useNormal the handler runs here, after the delay, and its effects on state_ happen
    // then. That differs from carriedOut(), which acts before the wait. As the drop is tested
    // first, a dropped useNormal script does no work at all.
    writeReply(socket, reply.useNormal ? answer(request) : reply, closeAfter);
}

// Writes the whole HTTP reply by hand, which lets a script send a status or content type of its
// choice. Content-Length counts the bytes of the encoded body, not characters, so "ó" in UTF-8
// counts as two; a wrong count would leave a client on a kept connection waiting or reading into
// the next reply.
void StationSimulator::writeReply(QTcpSocket* socket, const ScriptedReply& reply, bool closeAfter) {
    QByteArray bytes =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        bytes += "Content-Type: " + reply.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter)
        bytes += "Connection: close\r\n";
    bytes += "\r\n" + reply.body;
    socket->write(bytes);
    if (closeAfter)
        socket->disconnectFromHost();
}

ScriptedReply StationSimulator::serverCheck(const ReceivedRequest& /*request*/,
                                            const QStringList& /*params*/) {
    return ScriptedReply::envelope(QStringLiteral("SUCCESS"),
                                   QStringLiteral("Servidor disponible"));
}

ScriptedReply StationSimulator::login(const ReceivedRequest& request,
                                      const QStringList& /*params*/) {
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object. It
    // thus ends in the same 400 as a missing field, while a wrong user name or password is a
    // refusal.
    const Json body =
        Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    bool ok = body.is_object();
    // The ok flag is passed from field to field. Once one is missing or of the wrong kind the rest
    // are not read, and a single test below covers them all.
    const std::string username = ok ? json_body::text(body, "username", &ok) : std::string();
    const std::string password = ok ? json_body::text(body, "password", &ok) : std::string();
    if (!ok)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Solicitud inválida"), 400);

    const SimState::User* user =
        state_.authenticate(QString::fromStdString(username), QString::fromStdString(password));
    if (!user)
        return ScriptedReply::refusal(QStringLiteral("Usuario o contraseña incorrectos"));

    Json reply = Json::object();
    reply["status"] = "SUCCESS";
    reply["msg"] = "Bienvenido";
    reply["user"] = *user->record;
    reply["businessGroup"] = state_.businessGroupsFor(*user);
    reply["companies"] = state_.companiesFor(*user);
    reply["operationCenter"] = state_.operationCentersFor(*user);
    return ScriptedReply::json(encode(reply));
}

ScriptedReply StationSimulator::printerList(const ReceivedRequest& /*request*/,
                                            const QStringList& /*params*/) {
    Json reply = Json::object();
    reply["status"] = "SUCCESS";
    reply["msg"] = "Impresoras disponibles";
    reply["printers"] = state_.printers();
    return ScriptedReply::json(encode(reply));
}

// Returns the pump list of a station, and answers alike for an unknown station and for one of
// another company. It also has a lasting effect: the station becomes the watched one.
ScriptedReply StationSimulator::pumpMonitor(const ReceivedRequest& request,
                                            const QStringList& /*params*/) {
    if (!request.hasHeader("idCompany") || !request.hasHeader("idOperationCenter"))
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Debe indicar la empresa y la estación de servicio"), 400);
    const QString company = header(request, "idCompany");
    const QString station = header(request, "idOperationCenter");
    if (!state_.pumps().hasStation(station) || state_.pumps().companyOf(station) != company)
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    // Set only after the checks, so a refused call does not move the demo to another station. From
    // here on demoStep() advances this station, and setPumpCount() publishes this one alone.
    watchedStation_ = station;
    Json reply = envelope("SUCCESS", QStringLiteral("Monitor de bombas"));
    reply["monitor"] = state_.pumps().pumps(station);
    return ScriptedReply::json(encode(reply));
}

// Identifies an attendant by tag and opens a session for the later calls. An unknown tag and a tag
// that belongs to another company or group get the same refusal. The keys, "bussinnesGroup"
// included, are part of the exchange with the terminal and must keep their spelling.
ScriptedReply StationSimulator::loginTag(const ReceivedRequest& request,
                                         const QStringList& /*params*/) {
    const std::optional<Json> body = json_body::object(request.body);
    bool ok = body.has_value();
    const std::string tag = ok ? json_body::text(*body, "tag", &ok) : std::string();
    const std::string company = ok ? json_body::text(*body, "company", &ok) : std::string();
    const std::string group = ok ? json_body::text(*body, "bussinnesGroup", &ok) : std::string();
    if (!ok)
        return invalidRequest();

    // Without a company or group the terminal sends empty texts: the tag alone decides then.
    const AttendantRoster::Attendant* attendant =
        state_.attendants().withTag(QString::fromStdString(tag));
    const QString companyId = QString::fromStdString(company);
    const QString groupId = QString::fromStdString(group);
    if (!attendant || (!companyId.isEmpty() && companyId != attendant->companyId) ||
        (!groupId.isEmpty() && groupId != state_.businessGroupOf(attendant->companyId)))
        return ScriptedReply::refusal(QStringLiteral("TAG no registrado"));

    const QString token = newAppToken();
    // The session maps the token to the tag, not to the attendant, and identify() looks the
    // attendant up again on each call. This happens after the checks, so a refused tag leaves no
    // session behind.
    sessions_.remember(token, attendant->tag);
    Json reply = envelope("SUCCESS", QStringLiteral("Bienvenido"));
    reply["APP-token"] = token.toStdString();
    reply["user"] = attendant->user;
    reply["company"] = state_.company(attendant->companyId);
    reply["operationCenter"] = Json::array({state_.operationCenter(attendant->operationCenterId)});
    reply["activityEconomic"] = state_.attendants().activitiesOf(attendant->companyId);
    const Json working = workingDay(attendant->tag);
    if (!working.is_null())
        reply["working"] = working;
    reply["salePoint"] = state_.attendants().salePoint(attendant->salePointId);
    reply["schedule"] = state_.attendants().currentSchedule(attendant->operationCenterId);
    return ScriptedReply::json(encode(reply));
}

ScriptedReply StationSimulator::documentTypes(const ReceivedRequest& request,
                                              const QStringList& /*params*/) {
    if (!request.hasHeader("idCountry"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar el país"), 400);
    Json reply = envelope("SUCCESS", QStringLiteral("Tipos de documento"));
    reply["idenDocuments"] = state_.catalogues().documentTypes(header(request, "idCountry"));
    return ScriptedReply::json(encode(reply));
}

ScriptedReply StationSimulator::paymentMethods(const ReceivedRequest& request,
                                               const QStringList& /*params*/) {
    if (!request.hasHeader("idCompany"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la empresa"), 400);
    const std::optional<Json> methods =
        state_.catalogues().paymentMethods(header(request, "idCompany"), header(request, "type"));
    if (!methods)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Tipo de transacción inválido"), 400);
    Json reply = envelope("SUCCESS", QStringLiteral("Métodos de pago"));
    reply["paymentMethods"] = *methods;
    return ScriptedReply::json(encode(reply));
}

// Looks a customer up by document type and number. The country must be present and the company and
// group, if sent, must be integers, yet none of the three takes part in the search; they are
// checked for form alone.
ScriptedReply StationSimulator::findCustomer(const ReceivedRequest& request,
                                             const QStringList& /*params*/) {
    const std::optional<Json> body = json_body::object(request.body);
    if (!body || !json_body::isOptionalInteger(*body, "idCompany") ||
        !json_body::isOptionalInteger(*body, "idBussinesGroup") ||
        !json_body::integer(*body, "idCountry"))
        return invalidRequest();
    const std::optional<qint64> type = json_body::integer(*body, "idTypeDocument");
    bool ok = type.has_value();
    const std::string number = ok ? json_body::text(*body, "numDocument", &ok) : std::string();
    if (!ok)
        return invalidRequest();

    // Not finding anyone is an answer, not a failure: the terminal then fills a new customer in.
    const std::optional<Json> customer =
        state_.customers().find(QString::number(*type), QString::fromStdString(number));
    if (!customer)
        return ScriptedReply::json(
            encode(envelope("SUCCESS", QStringLiteral("Cliente no encontrado"))));
    Json reply = envelope("SUCCESS", QStringLiteral("Cliente encontrado"));
    reply["customer"] = *customer;
    return ScriptedReply::json(encode(reply));
}

ScriptedReply StationSimulator::denominations(const ReceivedRequest& request,
                                              const QStringList& /*params*/) {
    if (!request.hasHeader("idCurrency"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la moneda"), 400);
    const std::optional<Json> pieces =
        state_.currencies().denominations(header(request, "idCurrency"));
    if (!pieces)
        return ScriptedReply::refusal(QStringLiteral("Moneda no encontrada"));
    Json reply = envelope("SUCCESS", QStringLiteral("Denominaciones de la moneda"));
    reply["denominatios"] = *pieces; // sic: the terminal reads this spelling
    return ScriptedReply::json(encode(reply));
}

std::optional<ScriptedReply>
StationSimulator::identify(const ReceivedRequest& request,
                           const AttendantRoster::Attendant** attendant) const {
    if (!request.hasHeader("APP-token"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe identificarse con su TAG"), 401);
    *attendant = state_.attendants().withTag(sessions_.tagOf(header(request, "APP-token")));
    if (!*attendant)
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Sesión de pistero no válida, identifíquese de nuevo con su TAG"), 401);
    return std::nullopt;
}

std::optional<ScriptedReply>
StationSimulator::checkCount(const AttendantRoster::Attendant& attendant,
                             const WorkingDayForm& form, qint64* countedCents) const {
    // Optional ids count as a mismatch only when they were sent. The form holds numbers and the
    // state holds texts, so the number is written out in decimal for the comparison; an id stored
    // with a leading zero would not match.
    const auto differs = [](const std::optional<qint64>& sent, const QString& own) {
        return sent && QString::number(*sent) != own;
    };
    // Checks that a count belongs to this attendant and adds it up. It serves both opening and
    // closing a day, and like identify() returns nothing when all is well. The sale point is
    // compared without exception, whereas company, station and sales agent may be left out of the
    // body.
    if (QString::number(form.salePoint) != attendant.salePointId)
        return ScriptedReply::refusal(
            QStringLiteral("El punto de venta no corresponde al pistero"));
    if (differs(form.company, attendant.companyId))
        return ScriptedReply::refusal(QStringLiteral("La empresa no corresponde al pistero"));
    if (differs(form.operationCenter, attendant.operationCenterId))
        return ScriptedReply::refusal(
            QStringLiteral("La estación de servicio no corresponde al pistero"));
    const QString agent =
        seed::text(state_.operationCenter(attendant.operationCenterId), "id_sales_agent");
    if (differs(form.salesAgent, agent))
        return ScriptedReply::refusal(
            QStringLiteral("El agente de ventas no corresponde a la estación"));

    const QString currency = QString::number(form.currency);
    if (!state_.currencies().currency(currency))
        return ScriptedReply::refusal(QStringLiteral("Moneda no encontrada"));
    *countedCents = 0;
    for (const WorkingDayForm::Counted& counted : form.counted) {
        const std::optional<qint64> face =
            state_.currencies().faceValue(currency, counted.denominationId);
        if (!face)
            return ScriptedReply::refusal(
                QStringLiteral("Denominación %1 no encontrada").arg(counted.denominationId));
        // Each term fits (quantities are capped); only a body listing absurd counts many times
        // over could overflow the sum.
        const qint64 amount = counted.quantity * *face;
        // Comparing with the room that is left, instead of adding first, keeps the sum itself from
        // overflowing. A total exactly at the limit is accepted.
        if (amount > kMaxDeclaredCents - *countedCents)
            return invalidRequest();
        *countedCents += amount;
    }
    return std::nullopt;
}

// Opens a day in strict order: session, body, count, no day already open, a schedule in force. The
// ledger is written as the last step, so a refusal on the way leaves no half-opened day. The
// second opening of a day is refused with the id and start of the first, which the attendant has
// to close before.
ScriptedReply StationSimulator::openWorkingDay(const ReceivedRequest& request,
                                               const QStringList& /*params*/) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const std::optional<WorkingDayForm> form = WorkingDayForm::read(request.body);
    if (!form)
        return invalidRequest();
    qint64 counted = 0;
    if (const std::optional<ScriptedReply> refusal = checkCount(*attendant, *form, &counted))
        return *refusal;

    if (const WorkingDayLedger::Day* open = state_.workingDays().openDayOf(attendant->tag))
        return ScriptedReply::refusal(
            QStringLiteral("Ya tiene abierto el turno %1 desde %2; ciérrelo antes de abrir otro")
                .arg(open->id, seed::text(open->record, "start_date")));
    const QString schedule = seed::text(
        state_.attendants().currentSchedule(attendant->operationCenterId), "id_schedule");
    // A null id is how a station without a current schedule shows up here. It is tested because
    // the new day is stored under that schedule.
    if (schedule.isNull())
        return ScriptedReply::refusal(QStringLiteral("La estación no tiene un turno vigente"));
    const WorkingDayLedger::Day& day =
        state_.workingDays().open(*attendant, schedule, counted, form->denominations);
    return ScriptedReply::json(
        encode(envelope("SUCCESS", QStringLiteral("Turno %1 abierto con un monto inicial de %2")
                                       .arg(day.id, money::colones(counted)))));
}

// Serves both steps of closing a day. The terminal first sends the body as a preview to learn how
// the declared amount compares, then sends it again to close. Both steps go through the same
// checks, so a count that passes the preview fails the real close only if the state or the body
// has changed in between.
ScriptedReply StationSimulator::closeWorkingDay(const ReceivedRequest& request,
                                                const QStringList& /*params*/) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const std::optional<WorkingDayForm> form = WorkingDayForm::read(request.body);
    // A close always says whether it is the preview, what the cards took and whose sales.
    if (!form || !form->preview || !form->cardAmount || !form->salesAgent)
        return invalidRequest();
    qint64 counted = 0;
    if (const std::optional<ScriptedReply> refusal = checkCount(*attendant, *form, &counted))
        return *refusal;
    const std::optional<qint64> card = money::parseCents(*form->cardAmount);
    if (!card)
        return ScriptedReply::refusal(QStringLiteral("Monto de tarjetas inválido"));

    WorkingDayLedger& ledger = state_.workingDays();
    const WorkingDayLedger::Day* day = ledger.openDayOf(attendant->tag);
    if (!day)
        return ScriptedReply::refusal(QStringLiteral("No tiene un turno abierto"));
    // What the attendant declares is cash plus cards, both in cents: 150,000 counted and 50,000 on
    // cards make 200,000, shown as 2,000 colones.
    const qint64 declared = counted + *card;
    // Only the value 1 is a preview. It assesses the day without changing it and returns the
    // ledger's own status and message, which need not be a success.
    if (*form->preview == 1) {
        const WorkingDayLedger::Assessment assessment = WorkingDayLedger::assess(*day, declared);
        return ScriptedReply::json(encode(envelope(assessment.status, assessment.msg)));
    }
    // The pointer is taken again from close(), so the reply describes the day as the ledger
    // returns it after closing. The test above has made sure that an open day exists.
    day = ledger.close(attendant->tag, declared, form->denominations);
    return ScriptedReply::json(
        encode(envelope("SUCCESS", QStringLiteral("Turno %1 cerrado con un monto de %2")
                                       .arg(day->id, money::colones(declared)))));
}

// Accepts a receipt for a closed day and notes it in printedReceipts_; nothing is sent to a real
// printer. The day is looked up by its own id and must then agree with the company and station in
// the headers, with one shared answer for unknown and foreign days.
ScriptedReply StationSimulator::printClose(const ReceivedRequest& request,
                                           const QStringList& /*params*/) {
    const QString company = header(request, "idCompany");
    const QString station = header(request, "idOperationCenter");
    const QString dayId = header(request, "idWorkingDay");
    const QString printer = header(request, "printer");
    if (company.isEmpty() || station.isEmpty() || dayId.isEmpty() || printer.isEmpty())
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Debe indicar la empresa, la estación de servicio, el turno y la "
                           "impresora"),
            400);
    const WorkingDayLedger::Day* day = state_.workingDays().day(dayId);
    if (!day || day->companyId != company || day->operationCenterId != station)
        return ScriptedReply::refusal(QStringLiteral("Turno no encontrado"));
    if (!day->closed)
        return ScriptedReply::refusal(
            QStringLiteral("El turno %1 aún no se ha cerrado").arg(dayId));
    printedReceipts_.append({dayId, printer});
    return ScriptedReply::envelope(
        QStringLiteral("SUCCESS"),
        QStringLiteral("Comprobante enviado a la impresora %1").arg(printer));
}

std::optional<ScriptedReply> StationSimulator::stationOf(const ReceivedRequest& request,
                                                         QString* station) const {
    if (!request.hasHeader("idOperationCenter"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la estación de servicio"), 400);
    *station = header(request, "idOperationCenter");
    if (!state_.pumps().hasStation(*station))
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    return std::nullopt;
}

ScriptedReply StationSimulator::depositList(const ReceivedRequest& request,
                                            const QStringList& /*params*/) {
    QString station;
    if (const std::optional<ScriptedReply> refusal = stationOf(request, &station))
        return *refusal;
    Json reply = envelope("SUCCESS", QStringLiteral("Depósitos de la estación"));
    reply["deposits"] = state_.deposits().deposits(station);
    return ScriptedReply::json(encode(reply));
}

// Stores a deposit once each part of it has been resolved: station, amount, currency and payment
// method. add() is the last step, so a refused deposit uses up no id. A station in the body is
// optional, but must equal the one in the header.
ScriptedReply StationSimulator::addDeposit(const ReceivedRequest& request,
                                           const QStringList& /*params*/) {
    const std::optional<DepositForm> form = DepositForm::read(request.body);
    if (!form)
        return invalidRequest();
    QString station;
    if (const std::optional<ScriptedReply> refusal = stationOf(request, &station))
        return *refusal;
    if (form->operationCenter && *form->operationCenter != station)
        return ScriptedReply::refusal(
            QStringLiteral("La estación del depósito no coincide con la de la solicitud"));
    const std::optional<qint64> cents = money::parseCents(form->amount);
    // Zero and negative amounts parse correctly and are refused here, together with text that is
    // not a number.
    if (!cents || *cents <= 0)
        return ScriptedReply::refusal(QStringLiteral("El monto debe ser un número mayor que cero"));
    const std::optional<Json> currency = state_.currencies().currency(form->currency);
    if (!currency)
        return ScriptedReply::refusal(QStringLiteral("Moneda no encontrada"));
    // The method is searched under the station's company, so one that exists for another company
    // alone is not found.
    const std::optional<Json> method = state_.catalogues().paymentMethod(
        state_.pumps().companyOf(station), form->paymentMethod, form->paymentMethodCompany);
    if (!method)
        return ScriptedReply::refusal(QStringLiteral("Método de pago no encontrado"));
    const QString id = state_.deposits().add(station, *currency, *method, *cents,
                                             form->observations, form->reference);
    return ScriptedReply::envelope(QStringLiteral("SUCCESS"),
                                   QStringLiteral("Depósito %1 registrado correctamente").arg(id));
}

// Removal needs the station as well as the id, so an id that belongs to another station is
// answered as not found. Deleting the same deposit twice succeeds once and is refused the second
// time.
ScriptedReply StationSimulator::deleteDeposit(const ReceivedRequest& request,
                                              const QStringList& params) {
    QString station;
    if (const std::optional<ScriptedReply> refusal = stationOf(request, &station))
        return *refusal;
    if (!state_.deposits().remove(station, params.value(0)))
        return ScriptedReply::refusal(QStringLiteral("Depósito no encontrado"));
    return ScriptedReply::envelope(QStringLiteral("SUCCESS"),
                                   QStringLiteral("Depósito eliminado correctamente"));
}

ScriptedReply StationSimulator::currencies(const ReceivedRequest& /*request*/,
                                           const QStringList& /*params*/) {
    Json reply = envelope("SUCCESS", QStringLiteral("Monedas disponibles"));
    reply["currencies"] = state_.currencies().currencies();
    return ScriptedReply::json(encode(reply));
}

const AuthorizationLedger& StationSimulator::authorizations() const {
    return state_.authorizations();
}

QList<AuthorizationLedger::Entry> StationSimulator::authorizationLog() const {
    return state_.authorizations().granted();
}

// Shows what a terminal would get for a pump under the station's own price list, without going
// through a request. An unknown pump gives an empty array, where pumpProductsCall() refuses with a
// message.
Json StationSimulator::pumpProducts(const QString& operationCenterId, const QString& fp) const {
    const std::optional<Json> pump = PumpTakeover::pumpOf(state_, operationCenterId, fp);
    if (!pump)
        return Json::array();
    return state_.pumpCatalogue().productsOf(
        operationCenterId, *pump,
        seed::text(state_.operationCenter(operationCenterId), "id_price_list"));
}

Json StationSimulator::creditLine(const QString& idClientLimit) const {
    const CreditLineBook::Line* line = state_.creditLines().line(idClientLimit);
    return line ? line->record : Json();
}

// Checks headers and session, then leaves the decision to PumpTakeover. That class changes the
// state but does not publish, so its outcome says what is left to do: claimed means the demo must
// be told about the pump, and pumpsChanged means the list has to go out. pumpContinue() uses the
// outcome in the same way.
ScriptedReply StationSimulator::validatePump(const ReceivedRequest& request,
                                             const QStringList& /*params*/) {
    if (!request.hasHeader("idCompany") || !request.hasHeader("idOperationCenter") ||
        !request.hasHeader("pump"))
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Debe indicar la empresa, la estación de servicio y la bomba"), 400);
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const QString station = header(request, "idOperationCenter");
    const QString fp = header(request, "pump");
    const PumpTakeover::Outcome outcome =
        PumpTakeover(state_).validate(*attendant, header(request, "idCompany"), station, fp);
    if (outcome.claimed)
        demoOf(station).keep(fp);
    if (outcome.pumpsChanged)
        publishPumps(station);
    return outcome.reply;
}

ScriptedReply StationSimulator::pumpContinue(const ReceivedRequest& request,
                                             const QStringList& params) {
    if (!request.hasHeader("idCompany") || !request.hasHeader("idOperationCenter"))
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Debe indicar la empresa y la estación de servicio"), 400);
    const QString force = header(request, "force");
    // Just "0" and "1" are accepted. A missing header reads as an empty text and is refused too,
    // so a takeover is not forced, or left unforced, by omission.
    if (force != QLatin1String("0") && force != QLatin1String("1"))
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar \"force\" con 0 o 1"), 400);
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const QString station = header(request, "idOperationCenter");
    const PumpTakeover::Outcome outcome =
        PumpTakeover(state_).resume(*attendant, header(request, "idCompany"), station,
                                    params.value(0), force == QLatin1String("1"));
    if (outcome.claimed)
        demoOf(station).keep(params.value(0));
    if (outcome.pumpsChanged)
        publishPumps(station);
    return outcome.reply;
}

// Follows the same steps as the other takeover calls, but has no claim to pass on to the demo: the
// list is published if it changed, and the reply is returned.
ScriptedReply StationSimulator::requireInvoice(const ReceivedRequest& request,
                                               const QStringList& params) {
    if (!request.hasHeader("idCompany") || !request.hasHeader("idOperationCenter"))
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Debe indicar la empresa y la estación de servicio"), 400);
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const QString station = header(request, "idOperationCenter");
    const PumpTakeover::Outcome outcome = PumpTakeover(state_).requireInvoice(
        *attendant, header(request, "idCompany"), station, params.value(0));
    if (outcome.pumpsChanged)
        publishPumps(station);
    return outcome.reply;
}

// Lists what a pump sells under a price list. Station and pump come from the body instead of the
// headers, and no attendant session is needed. Company and group may be left out, but must fit the
// station when sent. An empty result is refused rather than returned as an empty list, naming both
// the pump and the price list.
ScriptedReply StationSimulator::pumpProductsCall(const ReceivedRequest& request,
                                                 const QStringList& /*params*/) {
    const std::optional<ProductsForm> form = ProductsForm::read(request.body);
    if (!form)
        return invalidRequest();
    if (!form->operationCenter)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la estación de servicio"), 400);
    const QString station = QString::number(*form->operationCenter);
    if (!state_.pumps().hasStation(station))
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    const QString company = state_.pumps().companyOf(station);
    if (form->company && QString::number(*form->company) != company)
        return ScriptedReply::refusal(
            QStringLiteral("La empresa no corresponde a la estación de servicio"));
    if (form->businessGroup &&
        QString::number(*form->businessGroup) != state_.businessGroupOf(company))
        return ScriptedReply::refusal(
            QStringLiteral("El grupo empresarial no corresponde a la empresa"));
    const QString fp = QString::number(form->pump);
    const std::optional<Json> pump = PumpTakeover::pumpOf(state_, station, fp);
    if (!pump)
        return ScriptedReply::refusal(
            QStringLiteral("La bomba %1 no existe en la estación").arg(fp));
    // Price list 0 stands for the station's own list, so a terminal need not know its id. Another
    // number, say 5, is looked up as "5" and must exist.
    const QString priceList = form->priceList == 0
                                  ? seed::text(state_.operationCenter(station), "id_price_list")
                                  : QString::number(form->priceList);
    if (!state_.pumpCatalogue().hasPriceList(priceList))
        return ScriptedReply::refusal(
            QStringLiteral("Lista de precios %1 no encontrada").arg(priceList));
    const Json products = state_.pumpCatalogue().productsOf(station, *pump, priceList);
    if (products.empty())
        return ScriptedReply::refusal(
            QStringLiteral("La bomba %1 no tiene productos en la lista de precios %2")
                .arg(fp, priceList));
    Json reply = envelope("SUCCESS", QStringLiteral("Productos de la bomba %1").arg(fp));
    reply["products"] = products;
    return ScriptedReply::object(reply);
}

ScriptedReply StationSimulator::authorizePump(const ReceivedRequest& request,
                                              const QStringList& params) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const std::optional<AuthorizeForm> form = AuthorizeForm::read(request.body);
    if (!form)
        return invalidRequest();
    const QString fp = params.value(0);
    const DispenseAuthorizer::Outcome outcome =
        DispenseAuthorizer(state_).authorize(*attendant, fp, *form);
    if (outcome.granted) {
        // The path names the pump alone, so the station is taken from the outcome. The demo gets
        // the new authorization's id and limit before the list is published, so its next step can
        // act on this sale instead of treating the pump as free.
        demoOf(outcome.operationCenterId).follow(fp, outcome.granted->id, outcome.limit);
        publishPumps(outcome.operationCenterId);
    }
    return outcome.reply;
}

ScriptedReply StationSimulator::creditLines(const ReceivedRequest& request,
                                            const QStringList& /*params*/) {
    return lineSearch(request, QStringLiteral("CC"));
}

ScriptedReply StationSimulator::prepaidLines(const ReceivedRequest& request,
                                             const QStringList& /*params*/) {
    return lineSearch(request, QStringLiteral("PP"));
}

// Searches the lines of a plate for both credit and prepaid calls, which differ in the kind they
// pass. A plate without lines is a success with an empty list. Kinds other than "CC" are worded as
// prepaid in the message, so a third kind would need its own text here.
ScriptedReply StationSimulator::lineSearch(const ReceivedRequest& request, const QString& kind) {
    const QString plate = header(request, "plate").trimmed();
    if (plate.isEmpty())
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la placa"), 400);
    // An identified attendant sees the lines of their company; without a token, every line.
    QString company;
    // The token is optional, but one that is sent must be valid: an expired or mistyped token is
    // refused instead of quietly widening the search to all companies.
    if (request.hasHeader("APP-token")) {
        const AttendantRoster::Attendant* attendant = nullptr;
        if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
            return *refusal;
        company = attendant->companyId;
    }
    const Json lines = state_.creditLines().lines(plate, kind, company);
    const QString what =
        kind == QLatin1String("CC") ? QStringLiteral("crédito") : QStringLiteral("prepago");
    Json reply = envelope("SUCCESS",
                          lines.empty()
                              ? QStringLiteral("La placa %1 no tiene líneas de %2").arg(plate, what)
                              : QStringLiteral("Líneas de %1 de la placa %2").arg(what, plate));
    reply["itemCreditPrepaidLine"] = lines;
    return ScriptedReply::object(reply);
}

const DocumentBook& StationSimulator::documents() const {
    return state_.documents();
}

// Leaves out the documents that came with the seed, so the result holds what was issued since
// loading. The entries are copies and do not follow later edits.
QList<DocumentBook::Document> StationSimulator::issuedDocuments() const {
    QList<DocumentBook::Document> issued;
    for (const DocumentBook::Document& document : state_.documents().documents()) {
        if (!document.seeded)
            issued << document;
    }
    return issued;
}

const QList<StationSimulator::PrintedDocument>& StationSimulator::printedDocuments() const {
    return printedDocuments_;
}

ScriptedReply StationSimulator::issueDocument(const ReceivedRequest& request,
                                              const QStringList& /*params*/) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    QString problem;
    const std::optional<DocumentForm> form = DocumentForm::read(request.body, &problem);
    if (!form)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Solicitud inválida: ") + problem, 400);
    const DocumentIssuer::Outcome outcome = DocumentIssuer(state_).issue(*attendant, *form);
    // One document can touch pumps at more than one station, so the issuer returns a list, and
    // each station in it is published. A refused document with no changed stations publishes
    // nothing.
    for (const QString& station : outcome.changedStations)
        publishPumps(station);
    return outcome.reply;
}

ScriptedReply StationSimulator::customersByName(const ReceivedRequest& request,
                                                const QStringList& /*params*/) {
    const std::optional<Json> body = json_body::object(request.body);
    const std::optional<std::string> name =
        body ? json_body::optionalText(*body, "name") : std::nullopt;
    // The body may hold "name" and nothing else. Reading body->size() is sound because name has a
    // value only when body has one, and the left side is tested first.
    if (!name || body->size() != 1)
        return invalidRequest();
    const QString wanted = QString::fromStdString(*name);
    // Blank text is refused before the search. The trimming is for this test alone: the name goes
    // to the search with the spaces it was sent with.
    if (wanted.trimmed().isEmpty())
        return ScriptedReply::refusal(QStringLiteral("Ingrese el nombre del cliente"));
    const Json customers = state_.customers().withName(wanted);
    Json reply =
        envelope("SUCCESS", customers.empty() ? QStringLiteral("Ningún cliente se llama así")
                                              : QStringLiteral("Clientes encontrados"));
    reply["resultSearch"] = customers;
    return ScriptedReply::object(reply);
}

ScriptedReply StationSimulator::customerActivities(const ReceivedRequest& /*request*/,
                                                   const QStringList& params) {
    // A number without activities is an answer too: the list is then empty.
    const Json activities = state_.customers().activitiesOf(params.value(0));
    Json reply = envelope("SUCCESS", activities.empty()
                                         ? QStringLiteral("El cliente no tiene actividades "
                                                          "económicas registradas")
                                         : QStringLiteral("Actividades económicas del cliente"));
    reply["activities"] = activities;
    return ScriptedReply::object(reply);
}

// Notes the print job in printedDocuments_ and confirms it; no printer is involved. The document
// is found by its key, whereas editDocument() goes by id, so the two path values are not
// interchangeable.
ScriptedReply StationSimulator::printDocument(const ReceivedRequest& request,
                                              const QStringList& params) {
    const QString printer = header(request, "printer");
    if (printer.trimmed().isEmpty())
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la impresora"), 400);
    const QString key = params.value(0);
    const DocumentBook::Document* document = state_.documents().withKey(key);
    if (!document)
        return ScriptedReply::refusal(QStringLiteral("Documento %1 no encontrado").arg(key));
    printedDocuments_.append({key, printer, document->number});
    return ScriptedReply::envelope(
        QStringLiteral("SUCCESS"),
        QStringLiteral("Documento %1 enviado a la impresora %2").arg(document->number, printer));
}

ScriptedReply StationSimulator::documentPage(const DocumentBook::Page& page, const QString& msg) {
    Json reply = envelope("SUCCESS", msg);
    // The total travels as text, not as a JSON number, and findProducts() does the same. A
    // terminal needs it to know how many pages there are beyond the one returned.
    reply["recordsTotal"] = std::to_string(page.total);
    reply["documents"] = page.documents;
    return ScriptedReply::object(reply);
}

// Lists the documents of a working day in pages. A day of another station gets the same answer as
// one that does not exist, so an attendant cannot tell the two apart.
ScriptedReply StationSimulator::workingDayDocuments(const ReceivedRequest& request,
                                                    const QStringList& /*params*/) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const QString dayId =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("workingDay")).trimmed();
    if (dayId.isEmpty())
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar el turno"), 400);
    const std::optional<Paging> paging = pagingOf(request);
    if (!paging)
        return badPaging();
    // An attendant sees the days of their own station.
    const WorkingDayLedger::Day* day = state_.workingDays().day(dayId);
    if (!day || day->operationCenterId != attendant->operationCenterId)
        return ScriptedReply::refusal(QStringLiteral("Turno %1 no encontrado").arg(dayId));
    return documentPage(state_.documents().ofWorkingDay(dayId, paging->page, paging->perPage),
                        QStringLiteral("Documentos del turno %1").arg(dayId));
}

// The station is part of the path, yet it must equal the attendant's own. An unknown station and a
// known but foreign one are tested separately and get different messages.
ScriptedReply StationSimulator::filteredDocuments(const ReceivedRequest& request,
                                                  const QStringList& params) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const std::optional<Paging> paging = pagingOf(request);
    if (!paging)
        return badPaging();
    const QString station = params.value(0);
    if (!state_.pumps().hasStation(station))
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    if (station != attendant->operationCenterId)
        return ScriptedReply::refusal(
            QStringLiteral("La estación de servicio no corresponde al pistero"));
    const QString text = params.value(1);
    return documentPage(state_.documents().matching(station, text, paging->page, paging->perPage),
                        QStringLiteral("Documentos que contienen \"%1\"").arg(text));
}

ScriptedReply StationSimulator::editDocument(const ReceivedRequest& request,
                                             const QStringList& params) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const std::optional<Json> body = json_body::object(request.body);
    // Three keys in total and three required texts together mean exactly these fields: an extra
    // key breaks the size test, and a missing or renamed one clears ok while the fields are read.
    bool ok = body && body->size() == 3;
    const std::string km = ok ? json_body::text(*body, "km", &ok) : std::string();
    const std::string observation = ok ? json_body::text(*body, "observation", &ok) : std::string();
    const std::string plate = ok ? json_body::text(*body, "plate", &ok) : std::string();
    if (!ok)
        return invalidRequest();
    const QString id = params.value(0);
    const DocumentBook::Document* document = state_.documents().find(id);
    if (!document || document->operationCenterId != attendant->operationCenterId)
        return ScriptedReply::refusal(QStringLiteral("Documento %1 no encontrado").arg(id));
    // document is used again below for its number, so amend() has to change the entry in place. If
    // it ever replaced or moved entries, the number would need to be copied before this call.
    state_.documents().amend(id, QString::fromStdString(plate), QString::fromStdString(km),
                             QString::fromStdString(observation));
    Json reply = envelope(
        "SUCCESS", QStringLiteral("Documento %1 actualizado correctamente").arg(document->number));
    reply["cdTransaction"] = document->number.toStdString();
    reply["plate"] = plate;
    reply["km"] = km;
    reply["observation"] = observation;
    return ScriptedReply::object(reply);
}

// Lists the finished dispenses of a pump without naming an attendant, as pumpTransactions() does
// for the terminal.
Json StationSimulator::transactions(const QString& operationCenterId, const QString& fp) const {
    return PumpTransactions(state_).list(operationCenterId, fp);
}

Json StationSimulator::shopProduct(const QString& warehouseId, const QString& code) const {
    const ShopArticle* article = state_.shop().withCode(code);
    if (!article)
        return Json();
    // A price and a currency belong to a station, but the caller names only a warehouse. The first
    // station whose company owns that warehouse is therefore used, with its own price list. If
    // stations of one company had different lists, their order would decide which price is shown.
    for (const QString& station : state_.pumps().stations()) {
        const QString company = state_.pumps().companyOf(station);
        if (state_.attendants().warehousesOf(company).contains(warehouseId))
            return state_.shop().record(
                *article, shopOutlet(state_, station, warehouseId,
                                     seed::text(state_.operationCenter(station), "id_price_list")));
    }
    return Json();
}

// Searches the shop's products for a terminal. Checks run from the outside in: form, station,
// company and group, filter, paging, price list, warehouse. Thus the message names the first thing
// that is wrong. The warehouse must belong to the station's company, since stock and price are
// given for that pair.
ScriptedReply StationSimulator::findProducts(const ReceivedRequest& request,
                                             const QStringList& /*params*/) {
    QString problem;
    const std::optional<FindProductForm> form = FindProductForm::read(request.body, &problem);
    if (!form)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Solicitud inválida: ") + problem, 400);
    if (!form->operationCenter)
        return ScriptedReply::envelope(QStringLiteral("ERROR"),
                                       QStringLiteral("Debe indicar la estación de servicio"), 400);
    const QString station = QString::number(*form->operationCenter);
    if (!state_.pumps().hasStation(station))
        return ScriptedReply::refusal(QStringLiteral("Estación de servicio no encontrada"));
    const QString company = state_.pumps().companyOf(station);
    if (form->company && QString::number(*form->company) != company)
        return ScriptedReply::refusal(
            QStringLiteral("La empresa no corresponde a la estación de servicio"));
    if (form->businessGroup &&
        QString::number(*form->businessGroup) != state_.businessGroupOf(company))
        return ScriptedReply::refusal(
            QStringLiteral("El grupo empresarial no corresponde a la empresa"));
    if (form->findFilter != kNameOrCodeFilter)
        return ScriptedReply::refusal(
            QStringLiteral("Filtro de búsqueda %1 no admitido: use %2 (nombre o código)")
                .arg(form->findFilter)
                .arg(kNameOrCodeFilter));
    if (form->rowsOffSet < 0 || form->rowsOffSet > kMaxPage || form->rowsPerPage < 1 ||
        form->rowsPerPage > kMaxProductRows)
        return ScriptedReply::envelope(
            QStringLiteral("ERROR"),
            QStringLiteral("Paginación inválida: \"rowsOffSet\" es una página desde 0 y "
                           "\"rowsPerPage\" un número de 1 a %1")
                .arg(kMaxProductRows),
            400);
    const QString priceList = QString::number(form->priceList);
    if (!state_.pumpCatalogue().hasPriceList(priceList))
        return ScriptedReply::refusal(
            QStringLiteral("Lista de precios %1 no encontrada").arg(priceList));
    const QString warehouse = QString::number(form->wareHouse);
    if (!state_.attendants().warehousesOf(company).contains(warehouse))
        return ScriptedReply::refusal(
            QStringLiteral("La bodega %1 no es de la empresa").arg(warehouse));

    // The page size is capped before the offset is worked out, so pages join up without gaps. A
    // request for page 2 with 1,000 rows gets 500 per page and starts at row 2 * 500 = 1,000.
    // Using the requested size for the offset would start at 2,000 and skip rows the terminal has
    // not been given.
    const qint64 perPage = std::min(form->rowsPerPage, kMaxProducts);
    const ShopCatalogue::Found found =
        state_.shop().find(form->value, shopOutlet(state_, station, warehouse, priceList),
                           form->rowsOffSet * perPage, perPage);
    const qsizetype shown = qsizetype(found.products.size());
    const QString msg =
        found.total == 0      ? QStringLiteral("Ningún producto contiene \"%1\"").arg(form->value)
        : shown < found.total ? QStringLiteral("Se muestran %1 de %2 productos; afine la búsqueda")
                                    .arg(shown)
                                    .arg(found.total)
                              : QStringLiteral("Productos encontrados: %1").arg(found.total);
    Json reply = envelope("SUCCESS", msg);
    reply["recordsTotal"] = std::to_string(found.total);
    reply["products"] = found.products;
    return ScriptedReply::object(reply);
}

ScriptedReply StationSimulator::pumpTransactions(const ReceivedRequest& request,
                                                 const QStringList& params) {
    return transactionsReply(request, params.value(0), /*own=*/false);
}

ScriptedReply StationSimulator::ownPumpTransactions(const ReceivedRequest& request,
                                                    const QStringList& params) {
    return transactionsReply(request, params.value(0), /*own=*/true);
}

// Serves both transaction calls for a pump at the attendant's own station, which comes from the
// session and not from the request. With own set, the attendant's tag narrows the list; otherwise
// a null tag is passed and dispenses are not narrowed to one person. An unknown pump is refused,
// while a pump without finished dispenses is a success with an empty list.
ScriptedReply StationSimulator::transactionsReply(const ReceivedRequest& request, const QString& fp,
                                                  bool own) {
    const AttendantRoster::Attendant* attendant = nullptr;
    if (const std::optional<ScriptedReply> refusal = identify(request, &attendant))
        return *refusal;
    const QString station = attendant->operationCenterId;
    if (!PumpTakeover::pumpOf(state_, station, fp))
        return ScriptedReply::refusal(
            QStringLiteral("La bomba %1 no existe en la estación").arg(fp));
    const Json list = PumpTransactions(state_).list(station, fp, own ? attendant->tag : QString());
    const QString msg = list.empty()
                            ? QStringLiteral("La bomba %1 no tiene despachos terminados").arg(fp)
                        : own ? QStringLiteral("Sus despachos de la bomba %1").arg(fp)
                              : QStringLiteral("Despachos de la bomba %1").arg(fp);
    Json reply = envelope("SUCCESS", msg);
    reply["authorization"] = list;
    return ScriptedReply::object(reply);
}
