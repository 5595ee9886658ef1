/*
 * Drives a running StationSimulator from outside, through its methods, its HTTP port and its
 * message feed, and checks the pump lists that come back. Each test and each data row gets a
 * simulator of its own, so pump edits, ports and demo state never carry over. Most tests store or
 * trigger a change, count the pumpsPublished signals and then compare the JSON from pumps(station)
 * with what was expected. That JSON is also read into Pump objects, so the pictures and formatted
 * texts are checked along with the raw values. Only the dispense test leaves the simulator aside
 * and steps a ForecourtDemo by hand over a list of its own.
 */
#include "forecourt_demo.h"
#include "model/pump.h"
#include "pump_generator.h"
#include "resources/stomp_client.h"
#include "station_simulator.h"
#include "stomp_broker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Upper limit for the waits on sockets and timers. The QTRY macros go on as soon as their
// condition holds, so a generous value only costs time when a test fails.
constexpr int kTimeoutMs = 5000;
const QString kImages = QStringLiteral(":/assets/images/");

// A missing key, a JSON null and a value of another type all give the same null string. Tests that
// care about null itself ask is_null() instead.
QString textOf(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Pump amounts and volumes are JSON texts such as "800.00", hence the detour through textOf.
// Anything missing or not numeric counts as 0.
double numberOf(const Json& object, const char* key) {
    return textOf(object, key).toDouble();
}

// Keeps the order of the list, so index i of the result and index i of the JSON are the same pump;
// callers rely on this.
QList<Pump> readPumps(const Json& list) {
    QList<Pump> pumps;
    for (const Json& pump : list)
        pumps << Pump::fromJson(pump);
    return pumps;
}

} // namespace

// The live pump feed: what a change of the pumps sends, how the simulator's pumps are
// controlled, the generated forecourts and the demo mode.
class PumpFeedTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and, for tests with a _data
    // function, around each row.
    void init();
    void cleanup();

    void feedHasAPortOfItsOwn();
    void aChangedPumpReachesSubscribersTwiceEncoded();
    void pumpChanges_data();
    void pumpChanges();
    void generatedForecourts_data();
    void generatedForecourts();
    void demoTakesAPumpThroughADispense();
    void demoModeAnimatesTheWatchedStation();

private:
    std::unique_ptr<StationSimulator> sim_;
};

void PumpFeedTest::init() {
    sim_ = std::make_unique<StationSimulator>();
    QVERIFY2(sim_->lastError().isEmpty(), qPrintable(sim_->lastError()));
    QVERIFY(sim_->start());
    // With the demo running, its own changes would be counted by the signal spies of the other
    // tests.
    QVERIFY(!sim_->isDemoMode());
}

void PumpFeedTest::cleanup() {
    sim_.reset();
}

void PumpFeedTest::feedHasAPortOfItsOwn() {
    QVERIFY(sim_->stompPort() != 0);
    QVERIFY(sim_->stompPort() != sim_->port());
    QCOMPARE(sim_->stompUrl(), sim_->stompBroker().url());
    QVERIFY(sim_->stompBroker().isListening());

    // A busy port for either service fails the start and leaves nothing listening.
    StationSimulator feedBusy;
    // Has to be set before the call that logs. It also fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot listen"));
    QVERIFY(!feedBusy.start(0, sim_->stompPort()));
    // Only the feed's port was taken, yet the HTTP side has to be closed again too, which shows as
    // port 0.
    QCOMPARE(feedBusy.port(), quint16(0));
    StationSimulator httpBusy;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot listen"));
    QVERIFY(!httpBusy.start(sim_->port(), 0));
    QVERIFY(!httpBusy.stompBroker().isListening());

    // A test may stop the feed and bring it back on the same port: the address stays.
    const QString url = sim_->stompUrl();
    sim_->stompBroker().stop();
    QCOMPARE(sim_->stompUrl(), url);
    // The port is read after stop(), so the simulator must still know it then; a start on any
    // other port would change the address compared next.
    QVERIFY(sim_->stompBroker().start(sim_->stompPort()));
    QCOMPARE(sim_->stompBroker().url(), url);
}

void PumpFeedTest::aChangedPumpReachesSubscribersTwiceEncoded() {
    StompClient client;
    QSignalSpy messages(&client, &StompClient::message);
    client.subscribe(QStringLiteral("/data/pumps"));
    client.activate(QUrl(sim_->stompUrl()));
    // Connecting and subscribing happen in the event loop. A change made before the broker knows
    // the subscription could go out with nobody listening, and the wait for the message below
    // would time out.
    QTRY_COMPARE_WITH_TIMEOUT(sim_->stompBroker().subscriptionCount("/data/pumps"), 1, kTimeoutMs);

    const Json before = sim_->pumps("11");
    const Json changes{{"tstat", "A"},
                       {"pstat", "p"},
                       {"personName", "Daniela Rojas Alfaro"},
                       {"amount", "4075.00"},
                       {"volume", "5.00"}};
    QVERIFY(sim_->updatePump("11", "3", changes));
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, kTimeoutMs);
    QCOMPARE(messages.first().at(0).toString(), QStringLiteral("/data/pumps"));

    const QByteArray body = messages.first().at(1).toByteArray();
    // With exceptions turned off, bad JSON gives a discarded value that fails the is_object check
    // instead of throwing out of the test.
    const Json outer = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    QVERIFY(outer.is_object());
    QCOMPARE(outer.size(), std::size_t(1));
    QVERIFY(outer["content"].is_string());
    // The list travels as text inside the outer object, as in {"content":"[{\"fp\":\"3\"}]"}, so
    // it takes a second parse.
    const Json list = Json::parse(outer["content"].get<std::string>(), nullptr, false);
    QVERIFY(list.is_array());
    // One changed pump sends the station's whole list, not just the difference.
    QCOMPARE(list, sim_->pumps("11"));

    const QList<Pump> pumps = readPumps(list);
    QCOMPARE(pumps.size(), int(before.size()));
    for (int i = 0; i < pumps.size(); ++i) {
        if (pumps[i].fp != QStringLiteral("3")) {
            // Compared by position, so an update must leave the other pumps both unaltered and in
            // their places.
            QCOMPARE(list[std::size_t(i)], before[std::size_t(i)]);
            continue;
        }
        QCOMPARE(pumps[i].getPumpImagePath(), kImages + QStringLiteral("pump_pumping.png"));
        QCOMPARE(pumps[i].getFormattedAmount(), QStringLiteral("₡4,075"));
        QCOMPARE(pumps[i].getFormattedVolume(), QStringLiteral("5.00 L"));
        // What the change left alone stays.
        QCOMPARE(pumps[i].productName, std::optional<QString>(QStringLiteral("Diésel")));
        QCOMPARE(pumps[i].idOperationCenter, std::optional<qint64>(11));
    }
}

// An empty fp sends the payload to setPumps as a whole list; otherwise it goes to updatePump as an
// object of changes. Rows with accepted set must end with two pumps at station 12, because
// pumpChanges checks that size and identity.
void PumpFeedTest::pumpChanges_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("fp"); // empty: replace the station's pumps
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("minimal pumps")
        << "12" << QString() << QByteArray(R"([{"fp":"1"},{"fp":"2","tstat":"I"}])") << true;
    QTest::newRow("one key of one pump") << "12"
                                         << "2" << QByteArray(R"({"status":"0"})") << true;
    QTest::newRow("unknown station") << "99" << QString() << QByteArray(R"([{"fp":"1"}])") << false;
    QTest::newRow("pump without number")
        << "11" << QString() << QByteArray(R"([{"tstat":"I"}])") << false;
    QTest::newRow("repeated number")
        << "11" << QString() << QByteArray(R"([{"fp":"1"},{"fp":"1"}])") << false;
    QTest::newRow("not a list") << "11" << QString() << QByteArray(R"({"fp":"1"})") << false;
    QTest::newRow("unknown key") << "11" << QString()
                                 << QByteArray(R"([{"fp":"1","fuel":"Súper"}])") << false;
    // Types are strict in both directions: the record and station ids must be numbers, while
    // status must be text, even if the value would convert.
    QTest::newRow("record id as text")
        << "11" << QString() << QByteArray(R"([{"fp":"1","id":"7"}])") << false;
    QTest::newRow("station as text") << "11"
                                     << "1" << QByteArray(R"({"idOperationCenter":"11"})") << false;
    QTest::newRow("status as a number") << "11"
                                        << "1" << QByteArray(R"({"status":1})") << false;
    QTest::newRow("unknown pump") << "11"
                                  << "42" << QByteArray(R"({"status":"1"})") << false;
    QTest::newRow("renumbering") << "11"
                                 << "1" << QByteArray(R"({"fp":"9"})") << false;
    QTest::newRow("changes not an object") << "11"
                                           << "1" << QByteArray("[1]") << false;
}

void PumpFeedTest::pumpChanges() {
    QFETCH(QString, station);
    QFETCH(QString, fp);
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);

    // Done before the spy exists, so the signal of this preparation is not counted as the row's
    // own.
    if (fp == QStringLiteral("2")) // a pump to change
        QVERIFY(sim_->setPumps(station, Json::parse(R"([{"fp":"1"},{"fp":"2"}])")));
    const Json before = sim_->pumps(station);
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    // This parse throws on malformed text, so each payload must be valid JSON even where its
    // content is to be refused.
    const Json json = Json::parse(payload.toStdString());
    QString problem;
    const bool done = fp.isEmpty() ? sim_->setPumps(station, json, &problem)
                                   : sim_->updatePump(station, fp, json, &problem);
    // Return value, problem text and signal have to agree: an accepted change gives true, no text
    // and one signal, a refused one false, a text and none.
    QCOMPARE(done, accepted);
    QCOMPARE(problem.isEmpty(), accepted);
    QCOMPARE(published.count(), accepted ? 1 : 0);
    if (!accepted) {
        // A refusal is all or nothing. In the "repeated number" row the first pump is fine by
        // itself, yet nothing of the list may be stored.
        QCOMPARE(sim_->pumps(station), before);
        return;
    }
    QCOMPARE(published.first().at(0).toString(), station);
    const Json after = sim_->pumps(station);
    QCOMPARE(after.size(), std::size_t(2));
    const QList<Pump> pumps = readPumps(after);
    for (const Pump& pump : pumps) {
        // The station's identity is filled in for pumps that leave it out.
        QCOMPARE(pump.idOperationCenter, std::optional<qint64>(12));
        QCOMPARE(pump.idCompany, std::optional<qint64>(1));
        QVERIFY(pump.id.has_value());
    }
    // The payloads carry no id, so the simulator has to hand out different ones.
    QVERIFY(pumps[0].id != pumps[1].id);
    if (!fp.isEmpty())
        QCOMPARE(pumps[1].getPumpImagePath(), kImages + QStringLiteral("pump_blocked.png"));
}

// Pictures are the distinct file names expected among a station's pumps: six for 7 pumps, nine
// from 12 upwards. Keep the lists sorted, as they are compared with a sorted list.
void PumpFeedTest::generatedForecourts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("pictures"); // sorted

    const QStringList everyday{"pump_ammount.png", "pump_blocked.png", "pump_idle.png",
                               "pump_pumping.png", "pump_ready.png",   "pump_saving.png"};
    const QStringList all{"pump_ammount.png", "pump_blocked.png", "pump_full.png",
                          "pump_idle.png",    "pump_offline.png", "pump_pumping.png",
                          "pump_ready.png",   "pump_saving.png",  "pump_volume.png"};
    QTest::newRow("7") << 7 << everyday;
    QTest::newRow("12") << 12 << all;
    QTest::newRow("40") << 40 << all;
    QTest::newRow("64") << 64 << all;
}

void PumpFeedTest::generatedForecourts() {
    QFETCH(int, count);
    QFETCH(QStringList, pictures);

    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    sim_->setPumpCount(count);
    // Every station gets its pumps; only the watched one goes out on the shared feed.
    QCOMPARE(published.count(), 1);
    QCOMPARE(published[0][0].toString(), sim_->demoStation());
    for (const char* station : {"11", "12", "21"}) {
        const QList<Pump> pumps = readPumps(sim_->pumps(station));
        QCOMPARE(pumps.size(), count);
        QSet<QString> seen;
        int available = 0;
        for (int i = 0; i < count; ++i) {
            const Pump& pump = pumps[i];
            QCOMPARE(pump.fp, std::optional<QString>(QString::number(i + 1)));
            QCOMPARE(pump.idOperationCenter, std::optional<qint64>(QByteArray(station).toInt()));
            QVERIFY(pump.hasProduct());
            // Cuts off the folder, so ":/assets/images/pump_idle.png" is noted as "pump_idle.png".
            seen.insert(pump.getPumpImagePath().mid(kImages.size()));
            available += pump.isAvailableToAuthorize() ? 1 : 0;
            // A pump being filled or waiting for its document shows what was dispensed.
            const QString picture = pump.getPumpImagePath();
            if (picture.endsWith(QStringLiteral("pumping.png")) ||
                (pump.tstat == QStringLiteral("C") && pump.pstat == QStringLiteral("i"))) {
                QVERIFY(pump.hasAmount() && pump.hasVolume());
                QVERIFY(!pump.getFormattedAmount().isEmpty());
            }
        }
        // A QSet has no fixed order, so the names are sorted before comparing.
        QStringList sorted(seen.begin(), seen.end());
        sorted.sort();
        QCOMPARE(sorted, pictures);
        // A forecourt needs at least one pump that can be authorized and one that can't.
        QVERIFY(available > 0 && available < count);
    }
    // Keeps a forecourt of 40 large enough to hold each state once.
    QVERIFY(PumpGenerator::stateCount() <= 40);
}

// Pump 1 is the one expected to move. Pump 2 differs by status "0" and pump 3 by tstat "X", and
// both must stay as they are at each step.
void PumpFeedTest::demoTakesAPumpThroughADispense() {
    Json pumps = Json::parse(
        R"([{"fp":"1","idProduct":"1","ppu":"800.00","tstat":"I","pstat":"i","status":"1"},
            {"fp":"2","idProduct":"2","tstat":"I","pstat":"i","status":"0"},
            {"fp":"3","idProduct":"3","tstat":"X","pstat":"i","status":"1"}])");
    const Json untouched{pumps[1], pumps[2]};
    const Json people =
        Json::parse(R"([{"name":"Ana","last_name":"Mora","id_person":"9","id_user":"19"}])");

    ForecourtDemo demo;
    // A phase is tstat followed by pstat. Only a switch adds an entry, so several steps of filling
    // count as a single "Ap".
    QStringList phases{QStringLiteral("Ii")};
    double litres = 0;
    for (int step = 0; step < 60 && phases.size() < 5; ++step) {
        // Must be a copy: advance changes the list in place, and a reference would always equal
        // the new state.
        const Json previous = pumps[0];
        const QStringList changed = demo.advance(pumps, people);
        const Json& pump = pumps[0];
        QCOMPARE(changed, pump != previous ? QStringList{QStringLiteral("1")} : QStringList());
        const QString phase = textOf(pump, "tstat") + textOf(pump, "pstat");
        if (phase != phases.last())
            phases << phase;
        if (phase == QLatin1String("Ai")) {
            QCOMPARE(textOf(pump, "personName"), QStringLiteral("Ana Mora"));
            QCOMPARE(textOf(pump, "idUser"), QStringLiteral("19"));
            QVERIFY(QStringList({"1", "2", "3"}).contains(textOf(pump, "idGasAuthType")));
            QVERIFY(pump["amount"].is_null());
        } else if (phase == QLatin1String("Ap")) {
            // Each step seen while filling has to raise the volume, the first one above 0.
            QVERIFY(numberOf(pump, "volume") > litres);
            litres = numberOf(pump, "volume");
            // The amount follows from the ppu of 800.00: 12.50 litres make 10000.00. The tolerance
            // absorbs rounding from text to double.
            QVERIFY(qAbs(numberOf(pump, "amount") - litres * 800) < 0.01);
        } else if (phase == QLatin1String("Ci")) {
            QVERIFY(numberOf(pump, "volume") >= litres);
            QVERIFY(!textOf(pump, "endTime").isEmpty());
        }
        QCOMPARE((Json{pumps[1], pumps[2]}), untouched);
    }
    // If the 60 steps run out first, the list is shorter and fails here.
    QCOMPARE(phases, (QStringList{"Ii", "Ai", "Ap", "Ci", "Ii"}));
    // Back to idle, the pump keeps its product and forgets the dispense.
    QVERIFY(pumps[0]["personName"].is_null());
    QVERIFY(pumps[0]["amount"].is_null());
    QCOMPARE(textOf(pumps[0], "idProduct"), QStringLiteral("1"));
    // Holds the last volume seen in "Ap", since the "Ci" branch doesn't update it.
    QVERIFY(litres > 10);
}

void PumpFeedTest::demoModeAnimatesTheWatchedStation() {
    QCOMPARE(sim_->demoStation(), QStringLiteral("11"));
    // A terminal loading Quepos' monitor makes it the station the demo animates.
    QNetworkAccessManager nam;
    // The simulator runs on this machine, so a proxy configured on the system must not get in
    // between.
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(
        QUrl(sim_->address() + QStringLiteral("/api-gas/public/pumps/monitor")));
    request.setRawHeader("API-key", sim_->apiKey().toUtf8());
    request.setRawHeader("idCompany", "2");
    request.setRawHeader("idOperationCenter", "21");
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), kTimeoutMs);
    QCOMPARE(sim_->demoStation(), QStringLiteral("21"));

    // Both snapshots are taken before the demo starts, one to prove that station 21 moves, the
    // other that station 11 doesn't.
    const Json others = sim_->pumps("11");
    const Json before = sim_->pumps("21");
    QSignalSpy published(sim_.get(), &StationSimulator::pumpsPublished);
    sim_->setDemoMode(true, 10);
    QVERIFY(sim_->isDemoMode());
    QTRY_VERIFY_WITH_TIMEOUT(published.count() >= 6, kTimeoutMs);
    for (const QList<QVariant>& arguments : std::as_const(published))
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("21"));
    QVERIFY(sim_->pumps("21") != before);
    QCOMPARE(sim_->pumps("11"), others);
    for (const Pump& pump : readPumps(sim_->pumps("21")))
        QCOMPARE(pump.idOperationCenter, std::optional<qint64>(21));

    sim_->setDemoMode(false);
    // Drops what was published up to the stop. The wait below keeps the event loop running, so a
    // timer still active would show up as a new signal.
    published.clear();
    QTest::qWait(60);
    QCOMPARE(published.count(), 0);
}

// Sockets, timers and the waits need an event loop but no display, so a core application is
// enough.
QTEST_GUILESS_MAIN(PumpFeedTest)
#include "pump_feed_test.moc"
