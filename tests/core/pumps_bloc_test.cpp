/*
 * Drives a pump list bloc with scripted answers to the monitor request and with live frames, and
 * checks both the list it holds and the events it publishes. A typical test loads a list first,
 * because a live frame only merges into cells that are already there, then clears the recorded
 * events, passes in a frame and compares the grid and the event count. The expected result is
 * either written out in a data row or worked out by an independent merge that uses a new decoder
 * for each frame. Two tests near the end leave the bloc's traffic aside and question the frame
 * decoder directly, about which pumps it kept and whether it reads like the document reader.
 */
#include "await_task.h"
#include "bloc/pumps_bloc.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "pump_merge_oracle.h"
#include "resources/json_io.h"
#include "resources/preferences_manager.h"
#include "resources/pump_frame_decoder.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QtTest>

// Lets a scripted reply be stored in a QVariant, which is how Qt Test carries the "reply" column
// from failuresBecomeErrors_data to QFETCH.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// The id is 1 whatever the number, so tests built on this pump match by "fp" alone. An empty
// amount leaves the key out, and the pump read from it then has no amount at all.
Json pumpJson(const QString& fp, const QString& amount = QString()) {
    Json pump = {{"id", 1}, {"fp", fp.toStdString()}, {"tstat", "I"}, {"pstat", "i"}};
    if (!amount.isEmpty())
        pump["amount"] = amount.toStdString();
    return pump;
}

QByteArray monitorReply(int count) {
    // Starting from an explicit array makes a count of 0 send "monitor":[] and not null, which is
    // a valid empty list and no failure.
    Json monitor = Json::array();
    for (int i = 1; i <= count; ++i)
        monitor.push_back(pumpJson(QString::number(i)));
    return QByteArray::fromStdString(Json{{"status", "SUCCESS"}, {"monitor", monitor}}.dump());
}

// A live message: the pump array written as JSON text inside {"content": ...}.
QByteArray liveFrame(const Json& pumps) {
    // The inner dump turns the array into text and the outer one escapes that text: [{"fp":"1"}]
    // travels as {"content":"[{\"fp\":\"1\"}]"}.
    return QByteArray::fromStdString(Json{{"content", pumps.dump()}}.dump());
}

// A live message whose "content" is the given text, taken as is (it may be malformed).
QByteArray withContent(const char* content) {
    // The text is escaped as a JSON string, so the outer object stays well formed and any fault
    // lies in the inner text alone.
    return QByteArray::fromStdString(Json{{"content", content}}.dump());
}

// Cells without a number show as "-", so a grid of three pumps padded to five reads 1, 2, 3, -, -.
QStringList numbers(const QList<Pump>& pumps) {
    QStringList out;
    for (const Pump& pump : pumps)
        out << pump.fp.value_or(QStringLiteral("-"));
    return out;
}

// A pump with every key the feed sends, in the feed's order; the keys in changes replace or
// follow them.
Json feedPump(int number, const Json& changes = Json::object()) {
    Json pump = {{"id", number},
                 {"fp", std::to_string(number)},
                 {"idUser", ""},
                 {"idPerson", ""},
                 {"idGasAuthorization", ""},
                 {"personName", ""},
                 {"createdAt", "2026-12-15 08:30:00"},
                 {"idProduct", "1"},
                 {"productName", "Súper"},
                 {"omni", "0"},
                 {"amount", "0"},
                 {"volume", "0"},
                 {"nozzle", "1"},
                 {"authPos", "1"},
                 {"transId", "123456"},
                 {"endTime", nullptr},
                 {"idGasAuthType", "2"},
                 {"tstat", "I"},
                 {"pstat", "i"},
                 {"ft", "0"},
                 {"ppu", "745.00"},
                 {"status", "1"},
                 {"idOperationCenter", 11},
                 {"idCompany", 1}};
    // A null in the changes is stored as null and does not remove the key, so a row can test
    // "null" apart from "absent".
    for (const auto& [key, value] : changes.items())
        pump[key] = value;
    return pump;
}

// The station's five pumps as the feed sends them, pump `changed` (if any) with the changes.
QByteArray station(int changed = 0, const Json& changes = Json::object()) {
    // Pumps count from 1, so the default of 0 matches none of them and all five go out unchanged.
    Json pumps = Json::array();
    for (int i = 1; i <= 5; ++i)
        pumps.push_back(i == changed ? feedPump(i, changes) : feedPump(i));
    return liveFrame(pumps);
}

// Every field of every pump, so two lists compare equal only when they are.
QStringList everyField(const QList<Pump>& pumps) {
    // Goes through toJson so that a mismatch is reported as readable text for the pump that
    // differs.
    QStringList out;
    for (const Pump& pump : pumps)
        out << JsonIo::dump(pump.toJson());
    return out;
}

// The merge read straight from its promise: each cell takes the first live pump with its
// number; the frame is read by a decoder that has seen no frame before.
QList<Pump> mergedFreshly(QList<Pump> grid, const QByteArray& frame, int& replaced) {
    // The temporary decoder is the point: the bloc under test may reuse pumps from earlier frames,
    // while this reading cannot. The count left in replaced is the number of events the bloc is
    // expected to publish for the frame.
    return expectedMerge(std::move(grid), PumpFrameDecoder().decode(frame), replaced);
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after every run, once per
// data row. One object serves them all, so whatever a test leaves in a member has to be reset
// there.
class PumpsBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> fixture_;
    std::unique_ptr<PumpsBloc> bloc_;
    // Context object for the subscription made in init. It belongs to the test object and so
    // outlives each bloc.
    QObject listener_;
    // Every event since the last clear, in order of arrival. Tests compare its size exactly, so a
    // surplus event fails them as much as a missing one.
    QList<Stream<QList<Pump>>::Event> events_;

    // The reply has to be scripted before the fetch starts. The load itself publishes one event,
    // so tests that count the events of a frame clear events_ after calling this.
    void load(const QByteArray& reply) {
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", ScriptedReply::json(reply));
        awaitTask(bloc_->fetchPumps());
    }

    // Counts from the start of the test, including the first load. Callers note the number
    // beforehand and compare the difference.
    int monitorRequests() const {
        const auto& requests = fixture_->sim().requests();
        return int(std::count_if(requests.begin(), requests.end(), [](const ReceivedRequest& r) {
            return r.path.endsWith(QStringLiteral("/public/pumps/monitor"));
        }));
    }

    // The station as a reload finds it: pump 3 has been busy while the feed was away.
    static QByteArray stationWithPumpThreeBusy() {
        // Only pump 3 carries an amount, "77". The lists loaded at first have none, so this amount
        // tells whether the reloaded list has reached the grid.
        Json monitor = Json::array();
        for (int i = 1; i <= 5; ++i)
            monitor.push_back(
                pumpJson(QString::number(i), i == 3 ? QStringLiteral("77") : QString()));
        return QByteArray::fromStdString(Json{{"status", "SUCCESS"}, {"monitor", monitor}}.dump());
    }

    QString amountOfPumpThree() const {
        // Index 2 is the third cell. QList::value gives a default pump when the list is shorter,
        // so a missing list reads as an empty text and does not stop the test.
        return bloc_->currentPumps().value(2).amount.value_or(QString());
    }

private slots:
    // The order matters: the bloc is built on the fixture's client, so the fixture comes first,
    // and the listener is attached last, to a cleared list.
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
        bloc_ = std::make_unique<PumpsBloc>(Repository(ApiProvider(fixture_->client())));
        events_.clear();
        bloc_->pumps().listen(&listener_, [this](const auto& event) { events_ << event; });
    }
    // Takes things down in the reverse order of init, so the bloc is gone before the fixture whose
    // client it was given.
    void cleanup() {
        bloc_.reset();
        fixture_.reset();
        env_.reset();
    }

    // The list grows to the next multiple of five: 7 pumps take 10 cells and 11 take 15, while 0
    // and 5 are multiples already and get no padding.
    void loadPadsToMultipleOfFive_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("cells");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("seven") << 7 << 10;
        QTest::newRow("eleven") << 11 << 15;
    }
    void loadPadsToMultipleOfFive() {
        QFETCH(int, count);
        QFETCH(int, cells);
        load(monitorReply(count));
        // QCOMPARE leaves the test on a mismatch, so the first event is only read below when there
        // is one.
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].value.has_value());
        QCOMPARE(events_[0].value->size(), cells);
        // The cells after the loaded pumps are padding, recognised by having no number; for 7
        // pumps these are indexes 7 to 9.
        for (int i = count; i < cells; ++i)
            QVERIFY(!(*events_[0].value)[i].fp.has_value());
    }

    void monitorSendsStoredIdsAsHeaders() {
        Company company;
        company.idCompany = QStringLiteral("2");
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("21");
        // Both ids must be stored before the load, since the request sent by it is the one
        // examined.
        PreferencesManager::setCompany(company);
        PreferencesManager::setOperationCenter(station);
        load(monitorReply(1));
        const ReceivedRequest* request = fixture_->lastRequest("/public/pumps/monitor");
        QVERIFY(request);
        QCOMPARE(request->headerValue("idCompany"), QByteArray("2"));
        QCOMPARE(request->headerValue("idOperationCenter"), QByteArray("21"));
        // The id belongs in the header alone; sending it in the query as well would fail here.
        QVERIFY(!request->query.contains("idCompany"));
    }

    // A refusal gives an error with an empty text, even though the reply says "No". A body that
    // cannot be read, or one with a monitor of the wrong shape, gives an error with a text.
    void failuresBecomeErrors_data() {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("emptyError");
        QTest::newRow("refusal") << ScriptedReply::refusal("No") << true;
        QTest::newRow("malformed") << ScriptedReply::malformedBody() << false;
        QTest::newRow("monitor not a list")
            << ScriptedReply::json("{\"status\":\"SUCCESS\",\"monitor\":{}}") << false;
    }
    void failuresBecomeErrors() {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, emptyError);
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", reply);
        awaitTask(bloc_->fetchPumps());
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].error.has_value());
        QCOMPARE(events_[0].error->isEmpty(), emptyError);
        // After a failed first load there are no cells to merge into, so a valid frame must not
        // publish anything and the error stays the latest event.
        bloc_->onFrame(liveFrame(Json::array({pumpJson("1")})));
        QCOMPARE(events_.size(), 1);
    }

    // The emissions column counts replaced cells, not frames or pumps received. In "3 and 9" the
    // grid has no cell for 9, so one event follows; in "several" two cells change and two events
    // follow.
    void liveFramesMergeInPlace_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<int>("emissions");
        // The loaded pumps have no amounts, so five empty texts mean that the frame changed
        // nothing.
        const QStringList untouched{"", "", "", "", ""};
        QTest::newRow("3 and 9") << liveFrame(
                                        Json::array({pumpJson("3", "10"), pumpJson("9", "5")}))
                                 << QStringList{"", "", "10", "", ""} << 1;
        QTest::newRow("first match wins")
            << liveFrame(Json::array({pumpJson("2", "1"), pumpJson("2", "2")}))
            << QStringList{"", "1", "", "", ""} << 1;
        QTest::newRow("several") << liveFrame(Json::array({pumpJson("5", "5"), pumpJson("1", "1")}))
                                 << QStringList{"1", "", "", "", "5"} << 2;
        QTest::newRow("no content") << QByteArray("{\"other\":\"[]\"}") << untouched << 0;
        QTest::newRow("null content") << QByteArray("{\"content\":null}") << untouched << 0;
        QTest::newRow("not json") << QByteArray("{\"content\":") << untouched << 0;
        QTest::newRow("content not text") << QByteArray("{\"content\":[]}") << untouched << 0;
        QTest::newRow("content not a list") << withContent("{\"fp\":\"1\"}") << untouched << 0;
        QTest::newRow("element not an object") << withContent("[\"1\"]") << untouched << 0;
        // The amount is a number where text is expected. The pump is refused and not merged with
        // the amount left out, which would still have published an event.
        QTest::newRow("wrong type inside")
            << withContent("[{\"fp\":\"1\",\"amount\":5}]") << untouched << 0;
        QTest::newRow("id as text")
            << withContent("[{\"fp\":\"1\",\"id\":\"7\"}]") << untouched << 0;
        QTest::newRow("truncated content") << withContent("[{\"fp\":\"1\"") << untouched << 0;
        // Frames the fast reader refuses but the record reader accepts still reach the grid.
        QTest::newRow("number beyond 64 bits in a key nobody reads")
            << withContent("[{\"fp\":\"3\",\"amount\":\"10\",\"x\":18446744073709551616}]")
            << QStringList{"", "", "10", "", ""} << 1;
        QTest::newRow("number beyond 64 bits beside the content")
            << QByteArray("{\"n\":18446744073709551616,\"content\":\"[{\\\"fp\\\":\\\"3\\\","
                          "\\\"amount\\\":\\\"10\\\"}]\"}")
            << QStringList{"", "", "10", "", ""} << 1;
        // The 1100 nested arrays are balanced and valid JSON; only their depth is unusual. They
        // sit under the key "x", so the pump around them must still be merged.
        const QByteArray deep = QByteArray(1100, '[') + QByteArray(1100, ']');
        QTest::newRow("nesting deeper than the fast reader goes, in a key nobody reads")
            << withContent(("[{\"fp\":\"3\",\"amount\":\"10\",\"x\":" + deep + "}]").constData())
            << QStringList{"", "", "10", "", ""} << 1;
        // The same oversized number as above, but now in a key that is read, so the record reader
        // refuses it too and the grid stays as it was.
        QTest::newRow("number beyond 64 bits in the record id")
            << withContent("[{\"fp\":\"3\",\"id\":18446744073709551616}]") << untouched << 0;
        QTest::newRow("content given twice: the last counts")
            << QByteArray("{\"content\":\"[]\",\"content\":\"[{\\\"fp\\\":\\\"3\\\","
                          "\\\"amount\\\":\\\"10\\\"}]\"}")
            << QStringList{"", "", "10", "", ""} << 1;
        // The last value counts even when it is null: the pump in the first "content" must not
        // reach the grid.
        QTest::newRow("content given twice, the last null")
            << QByteArray("{\"content\":\"[{\\\"fp\\\":\\\"3\\\",\\\"amount\\\":"
                          "\\\"10\\\"}]\",\"content\":null}")
            << untouched << 0;
    }
    void liveFramesMergeInPlace() {
        QFETCH(QByteArray, frame);
        QFETCH(QStringList, amounts);
        QFETCH(int, emissions);
        load(monitorReply(5));
        // Drops the event of the load, so that the size below counts the frame's events only.
        events_.clear();
        bloc_->onFrame(frame);
        QCOMPARE(events_.size(), emissions);
        QStringList seen;
        for (const Pump& pump : bloc_->currentPumps())
            seen << pump.amount.value_or(QString());
        QCOMPARE(seen, amounts);
        // A merge changes what the cells hold, not how many there are or their order. This is
        // checked for refused frames as well.
        QCOMPARE(numbers(bloc_->currentPumps()), (QStringList{"1", "2", "3", "4", "5"}));
    }

    // Three pumps are padded to five cells. A live pump without a number matches the cells without
    // one, here indexes 3 and 4, and leaves the numbered cells alone.
    void placeholdersMatchOnlyPlaceholders() {
        load(monitorReply(3));
        events_.clear();
        Json placeholder = Json::object();
        placeholder["tstat"] = "X";
        bloc_->onFrame(liveFrame(Json::array({placeholder})));
        QCOMPARE(events_.size(), 2); // the two padding cells
        QCOMPARE(numbers(bloc_->currentPumps()), (QStringList{"1", "2", "3", "-", "-"}));
        QCOMPARE(bloc_->currentPumps()[3].tstat, std::optional<QString>("X"));
    }

    void repeatedNumberIsNoPlaceholder() {
        // The second "2" must not be taken for the placeholder that fills the padding cells.
        load(monitorReply(3));
        events_.clear();
        bloc_->onFrame(liveFrame(Json::array({pumpJson("2", "1"), pumpJson("2", "2")})));
        // One event, for the cell of pump 2. Had the second "2" gone into the two padding cells,
        // there would be three.
        QCOMPARE(events_.size(), 1);
        QCOMPARE(numbers(bloc_->currentPumps()), (QStringList{"1", "2", "3", "-", "-"}));
        QCOMPARE(bloc_->currentPumps()[1].amount, std::optional<QString>("1"));
    }

    void onePumpFillsEveryCellWithItsNumber() {
        // A grid that lists a number twice takes the same live pump in both cells.
        load(QByteArray::fromStdString(
            Json{{"status", "SUCCESS"}, {"monitor", Json::array({pumpJson("4"), pumpJson("4")})}}
                .dump()));
        events_.clear();
        bloc_->onFrame(liveFrame(Json::array({pumpJson("4", "40")})));
        // Events go by cell: a single live pump that fills two cells publishes twice. The three
        // padding cells have no number and are not touched.
        QCOMPARE(events_.size(), 2);
        QCOMPARE(bloc_->currentPumps()[0].amount, std::optional<QString>("40"));
        QCOMPARE(bloc_->currentPumps()[1].amount, std::optional<QString>("40"));
    }

    // An empty list is a successful load with a value, unlike the failures above. It gets no
    // padding, so there is no cell for a frame to match.
    void emptyListIgnoresLiveFrames() {
        load(monitorReply(0));
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].value && events_[0].value->isEmpty());
        bloc_->onFrame(liveFrame(Json::array({pumpJson("1")})));
        QCOMPARE(events_.size(), 1);
    }

    void retryShowsLoadingThenFetches() {
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                        ScriptedReply::json(monitorReply(2)));
        bloc_->retry();
        // Checked before the event loop runs again, so the loading event has to be published
        // within the call to retry; the fetched list follows later.
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].isLoading());
        QTRY_COMPARE_WITH_TIMEOUT(events_.size(), 2, 2000);
        QCOMPARE(events_[1].value->size(), 5);
    }

    // Frames published while the feed is away are lost for good: the states may be out of date
    // until the pumps are loaded again once it is back. A first connection has missed nothing.
    void feedComebackReloadsThePumps_data() {
        // The reloads column counts monitor requests made after the first load. A refused reload
        // counts too, so the last row expects 2: the refusal and the retry.
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("firstReloadRefused");
        QTest::addColumn<int>("reloads");
        QTest::newRow("first connection") << false << false << 0;
        QTest::newRow("back after a loss") << true << false << 1;
        QTest::newRow("back, reload refused, tried again") << true << true << 2;
    }
    void feedComebackReloadsThePumps() {
        QFETCH(bool, lost);
        QFETCH(bool, firstReloadRefused);
        QFETCH(int, reloads);
        load(monitorReply(5));
        // The delay has to be longer than the 50 ms pause below, so that the state between the
        // refusal and the retry can be seen, and shorter than the final 300 ms pause, so that a
        // surplus retry would show up.
        bloc_->setReloadRetryMs(150);
        QSignalSpy stale(bloc_.get(), &PumpsBloc::statesMayBeStaleChanged);
        const int before = monitorRequests();
        if (lost) {
            bloc_->onFeedLost();
            QVERIFY(bloc_->statesMayBeStale());
        }
        // Scripted ahead of the good list, so the first reload meets the refusal and the retry
        // gets the list.
        if (firstReloadRefused)
            fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                            ScriptedReply::refusal(QStringLiteral("Ocupado")));
        // Scripted for the first connection as well, where it should stay unused: an unwanted
        // reload would bring in the amount "77".
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                        ScriptedReply::json(stationWithPumpThreeBusy()));
        bloc_->onFeedConnected();

        if (firstReloadRefused) {
            QTRY_COMPARE_WITH_TIMEOUT(monitorRequests() - before, 1, 2000);
            // The request has arrived, but its answer may still be on the way. This gives the
            // refusal time to reach the bloc before the retry at 150 ms.
            QTest::qWait(50);
            // The refusal keeps the list and the mark; it is not the page's lost-connection error.
            QVERIFY(bloc_->statesMayBeStale());
            QCOMPARE(amountOfPumpThree(), QString());
        }
        QTRY_COMPARE_WITH_TIMEOUT(monitorRequests() - before, reloads, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!bloc_->statesMayBeStale(), 2000);
        QCOMPARE(amountOfPumpThree(), reloads > 0 ? QStringLiteral("77") : QString());
        // One change when the mark is set by the loss and one when it is cleared. A refused reload
        // in between must not make it flicker, and a first connection does not touch it.
        QCOMPARE(stale.count(), lost ? 2 : 0);
        // The refused reload must not publish an error, which would take the place of a list that
        // can still be shown.
        for (const auto& event : std::as_const(events_))
            QVERIFY(!event.error);
        // Nothing more is loaded once the states are current.
        QTest::qWait(300);
        // With no reloads expected, the waits above succeed at once, so this check after the pause
        // is what proves that a first connection requests nothing.
        QCOMPARE(monitorRequests() - before, reloads);
    }

    // A feed lost again while the reload is on its way may have missed frames after the list that
    // reload reads: it is loaded once more when the feed is back, and the mark stays meanwhile.
    void feedLostDuringTheReload_data() {
        // With the feed back, the slow reload is followed by a second one, so 2 requests. With the
        // feed still down the second waits, so 1 request and the mark remains.
        QTest::addColumn<bool>("backAgain");
        QTest::addColumn<int>("reloads");
        QTest::newRow("and back before it ends") << true << 2;
        QTest::newRow("and still down when it ends") << false << 1;
    }
    void feedLostDuringTheReload() {
        QFETCH(bool, backAgain);
        QFETCH(int, reloads);
        load(monitorReply(5));
        const int before = monitorRequests();
        ScriptedReply slow = ScriptedReply::json(stationWithPumpThreeBusy());
        // Keeps the reload open long enough for the feed to be lost, and in one row to come back,
        // before the answer arrives.
        slow.delayMs = 300;
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", slow);
        if (backAgain)
            fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor",
                                            ScriptedReply::json(stationWithPumpThreeBusy()));
        bloc_->onFeedLost();
        bloc_->onFeedConnected();
        // The second loss must come after the reload has been sent. Without this wait it could
        // come before the request, and the test would no longer cover a loss during the reload.
        QTRY_COMPARE_WITH_TIMEOUT(monitorRequests() - before, 1, 2000);
        bloc_->onFeedLost();
        if (backAgain)
            bloc_->onFeedConnected();

        // The slow list is shown when it comes: it is newer than the one before.
        QTRY_COMPARE_WITH_TIMEOUT(amountOfPumpThree(), QStringLiteral("77"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(monitorRequests() - before, reloads, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(bloc_->statesMayBeStale(), !backAgain, 2000);
        // The checks above may pass before a surplus request is sent, so the count and the mark
        // are compared again after a pause.
        QTest::qWait(300);
        QCOMPARE(monitorRequests() - before, reloads);
        QCOMPARE(bloc_->statesMayBeStale(), !backAgain);
    }

    // The task is still awaited after the dispose, so the answer really arrives and has its chance
    // to publish.
    void disposedBlocPublishesNothing() {
        // A good answer that arrives after the dispose.
        ScriptedReply late = ScriptedReply::json(monitorReply(3));
        late.delayMs = 50;
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", late);
        auto task = bloc_->fetchPumps();
        bloc_->dispose();
        awaitTask(std::move(task));
        // Shows that the request did go out; otherwise the empty results below could simply mean
        // that nothing was fetched.
        QVERIFY(fixture_->lastRequest("/public/pumps/monitor"));
        QVERIFY(events_.isEmpty());
        QVERIFY(bloc_->currentPumps().isEmpty());
    }

    // A live feed repeats the whole station in every frame; the bloc keeps pumps whose JSON did
    // not change instead of reading them again. Whatever the sequence of frames, the grid after
    // each one, and every list published on the way, must be what a fresh reading gives.
    void liveSequencesMergeAsReadFreshly_data() {
        // Each row is a sequence fed to one bloc, and the later frames matter most: they show
        // whether a pump kept from an earlier frame is used where it should have been read again.
        QTest::addColumn<QList<QByteArray>>("frames");
        const Json busy = {{"idUser", "12"},
                           {"personName", "Ana Solís"},
                           {"amount", "100.00"},
                           {"tstat", "A"},
                           {"pstat", "p"}};
        QTest::newRow("one pump changed") << QList<QByteArray>{station(), station(3, busy)};
        QTest::newRow("changes move from pump to pump") << QList<QByteArray>{
            station(),        station(3, busy), station(4, busy), station(1, {{"amount", "5.00"}}),
            station(1, busy), station()};
        QTest::newRow("a number late in the pump changed")
            << QList<QByteArray>{station(), station(2, {{"idCompany", 2}}), station()};
        QTest::newRow("a number turned into true, which is refused")
            << QList<QByteArray>{station(), station(1, {{"id", true}}), station()};
        QTest::newRow("a text late in the pump changed") << QList<QByteArray>{
            station(), station(5, {{"status", "0"}}), station(5, {{"endTime", "08:41:02"}})};
        QTest::newRow("a text became null, then empty")
            << QList<QByteArray>{station(), station(2, {{"idUser", nullptr}}), station()};
        // The text "12" leaves idUser and appears in idPerson, the next key. The pumps hold the
        // same texts, so a comparison that ignored which key a text belongs to would miss the
        // change.
        QTest::newRow("a text moved to the next field")
            << QList<QByteArray>{station(1, {{"idUser", "12"}}), station(1, {{"idPerson", "12"}})};
        QTest::newRow("a key added late, then dropped")
            << QList<QByteArray>{station(), station(4, {{"extra", "x"}}), station()};
        QTest::newRow("the same texts, written with other escapes") << QList<QByteArray>{
            station(2, {{"personName", "Ana \"la\" Solís"}}),
            withContent("[{\"fp\":\"2\",\"personName\":\"Ana \\\"la\\\" Sol\\u00eds\"}]"),
            withContent("[{\"fp\":\"2\",\"personName\":\"\\u0041na \\\"la\\\" Solís\"}]"),
            station(2, {{"personName", "Ana \"la\" Solís"}})};
        QTest::newRow("identical frames")
            << QList<QByteArray>{station(3, busy), station(3, busy), station(3, busy)};
        const QByteArray one = liveFrame(Json::array({feedPump(1)}));
        // Goes through reversed order, a shorter list, a number the grid lacks (9), a repeated
        // number and a single pump, so positions in one frame say little about the next.
        QTest::newRow("the pump set changes") << QList<QByteArray>{
            station(),
            liveFrame(Json::array(
                {feedPump(5), feedPump(4, busy), feedPump(3), feedPump(2), feedPump(1)})),
            liveFrame(Json::array({feedPump(4, busy), feedPump(5)})),
            liveFrame(Json::array(
                {feedPump(1), feedPump(2), feedPump(9), feedPump(3), feedPump(4), feedPump(5)})),
            liveFrame(Json::array({feedPump(2), feedPump(2, busy), feedPump(1)})),
            one,
            station(1, busy)};
        // In the first frame the pump with 1.00 wins cell 2. In the second frame the pump with
        // 2.00 is the same as before at the same position, yet it is now the first with its
        // number, so the cell must go from 1.00 to 2.00. Skipping it as unchanged would leave the
        // old amount.
        QTest::newRow("the first of a repeated number leaves") << QList<QByteArray>{
            liveFrame(Json::array(
                {feedPump(2, {{"amount", "1.00"}}), feedPump(2, {{"amount", "2.00"}})})),
            liveFrame(Json::array({feedPump(3), feedPump(2, {{"amount", "2.00"}})}))};
        // This grid has five numbered cells and no padding, so the pump without a number matches
        // nothing, and only pump 1 is merged.
        QTest::newRow("placeholders")
            << QList<QByteArray>{liveFrame(Json::array({feedPump(1), Json{{"tstat", "X"}}})),
                                 liveFrame(Json::array({feedPump(1), Json{{"tstat", "Y"}}})),
                                 liveFrame(Json::array({feedPump(1), Json{{"tstat", "Y"}}}))};
        QTest::newRow("nested values")
            << QList<QByteArray>{station(2, {{"extra", {1, 2}}}), station(2, {{"extra", {1, 2}}}),
                                 station(2, {{"extra", {1, 3}}, {"amount", "7.00"}})};
        QTest::newRow("refused and empty frames in between")
            << QList<QByteArray>{station(3, busy), QByteArray("{\"content\":"),
                                 station(3, busy), withContent("[{\"fp\":\"3\",\"amount\":5}]"),
                                 station(3, busy), QByteArray("{\"content\":null}"),
                                 station(3, busy), liveFrame(Json::array()),
                                 station(3, busy)};
        // The oversized number under "x" makes the fast reader give up on the whole frame. The
        // frames after it must not rely on what was remembered before it, because the grid has
        // changed since.
        QTest::newRow("a frame only the record reader reads, in between")
            << QList<QByteArray>{station(3, busy),
                                 withContent(("[" + feedPump(3, {{"amount", "1.00"}}).dump() +
                                              ",{\"fp\":\"4\",\"x\":18446744073709551616}]")
                                                 .c_str()),
                                 station(3, busy), station(3, busy)};
    }
    // Two grids advance side by side, one in the bloc and one through mergedFreshly, each starting
    // from its own previous result. An error in one step therefore shows at that step, and the
    // steps after it start from a grid that was right.
    void liveSequencesMergeAsReadFreshly() {
        QFETCH(QList<QByteArray>, frames);
        QList<Pump> grid;
        for (int i = 1; i <= 5; ++i)
            grid << Pump::fromJson(feedPump(i));
        // Sets the starting list directly, with no request; events are cleared at the start of
        // each step, so whatever this publishes is not counted.
        bloc_->applyMonitor(grid);
        QList<QStringList> published;
        QList<QList<Pump>> held; // kept like a page that has not repainted yet
        for (qsizetype step = 0; step < frames.size(); ++step) {
            events_.clear();
            int replaced = 0;
            grid = mergedFreshly(grid, frames[step], replaced);
            bloc_->onFrame(frames[step]);
            QCOMPARE(everyField(bloc_->currentPumps()), everyField(grid));
            QCOMPARE(events_.size(), replaced);
            for (const auto& event : std::as_const(events_)) {
                QVERIFY(event.value);
                // Each event is compared with the finished grid, even the first of several from
                // one frame, so a list published halfway through the merge would fail.
                QCOMPARE(everyField(*event.value), everyField(grid));
            }
            if (!events_.isEmpty()) {
                // QList copies share their storage until one side writes. Holding the list itself,
                // and beside it the text taken now, reveals whether a later merge writes into
                // storage that was already handed out.
                held << *events_.last().value;
                published << everyField(grid);
            }
        }
        // The lists handed out earlier are still what they were when published.
        for (qsizetype i = 0; i < held.size(); ++i)
            QCOMPARE(everyField(held[i]), published[i]);
    }

    // The decoder tells which pumps it kept from the frame before: exactly those whose JSON is
    // the same, and none after a frame that gave nothing.
    void frameDecoderKeepsUnchangedPumps_data() {
        // The flags describe the last frame of the row, by position in that frame; the earlier
        // frames only set up what the decoder remembers.
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<bool>>("unchanged");
        const QList<bool> none{false, false, false, false, false};
        QTest::newRow("first frame") << QList<QByteArray>{station()} << none;
        QTest::newRow("identical frame")
            << QList<QByteArray>{station(), station()} << QList<bool>{true, true, true, true, true};
        QTest::newRow("one pump changed")
            << QList<QByteArray>{station(), station(3, {{"amount", "1.00"}})}
            << QList<bool>{true, true, false, true, true};
        QTest::newRow("last field of the last pump changed")
            << QList<QByteArray>{station(), station(5, {{"idCompany", 2}})}
            << QList<bool>{true, true, true, true, false};
        // Pumps are compared with the one at the same position: 1 and 2 have changed places and
        // count as changed, while pump 3 is third in both frames and is kept.
        QTest::newRow("pumps reordered")
            << QList<QByteArray>{station(),
                                 liveFrame(Json::array({feedPump(2), feedPump(1), feedPump(3)}))}
            << QList<bool>{false, false, true};
        // The refused frame clears the memory, so the last frame counts as all new although it
        // equals the first one.
        QTest::newRow("after a refused frame")
            << QList<QByteArray>{station(), QByteArray("{\"content\":"), station()} << none;
        QTest::newRow("after a frame without pumps")
            << QList<QByteArray>{station(), QByteArray("{\"content\":null}"), station()} << none;
        // Pump 1 is the same in both frames but holds an array, so it is read again. The other
        // four are kept as usual.
        QTest::newRow("nested values are always read")
            << QList<QByteArray>{station(1, {{"extra", {1}}}), station(1, {{"extra", {1}}})}
            << QList<bool>{false, true, true, true, true};
    }
    void frameDecoderKeepsUnchangedPumps() {
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<bool>, unchanged);
        PumpFrameDecoder decoder;
        // One decoder reads the whole sequence, because what it keeps depends on the frame just
        // before.
        for (const QByteArray& frame : std::as_const(frames))
            decoder.read(frame);
        QList<bool> kept;
        for (qsizetype i = 0; i < decoder.lastPumps().size(); ++i)
            kept << decoder.isUnchanged(i);
        QCOMPARE(kept, unchanged);
        // Correct flags are not enough: the kept pumps must also hold the values that a decoder
        // with no earlier frame gets.
        const auto fresh = PumpFrameDecoder().decode(frames.last());
        QVERIFY(fresh);
        QCOMPARE(everyField(decoder.lastPumps()), everyField(*fresh));
    }

    // The streaming frame reader and the document reader must agree on every pump.
    void frameDecoderReadsLikeThePumpReader() {
        // Covers a pump with an unknown key holding an array, one with keys set to null, letters
        // outside ASCII, and an object with no keys, which still has to yield a pump.
        const Json pumps = Json::array({
            {{"id", 7},
             {"fp", "4"},
             {"personName", "Ana Solís"},
             {"amount", "12500.5"},
             {"volume", "3.5"},
             {"idGasAuthType", "2"},
             {"tstat", "A"},
             {"pstat", "p"},
             {"status", "1"},
             {"idOperationCenter", 11},
             {"idCompany", 1},
             {"unknown", {1, 2}}},
            {{"fp", nullptr}, {"id", nullptr}, {"productName", "Súper"}},
            Json::object(),
        });
        PumpFrameDecoder decoder;
        const auto decoded = decoder.decode(liveFrame(pumps));
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Read from the original JSON value and not from the frame, so this side does not
            // depend on the escaping or on the frame decoder.
            const Pump expected = Pump::fromJson(pumps[i]);
            QCOMPARE(JsonIo::dump((*decoded)[i].toJson()), JsonIo::dump(expected.toJson()));
        }
    }
};

// Runs on a QCoreApplication, which gives the waits above an event loop without needing a display.
// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header.
QTEST_GUILESS_MAIN(PumpsBlocTest)
#include "pumps_bloc_test.moc"
