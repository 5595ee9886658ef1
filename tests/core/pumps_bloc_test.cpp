#include "await_task.h"
#include "bloc/pumps_bloc.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "resources/json_io.h"
#include "resources/preferences_manager.h"
#include "resources/pump_frame_decoder.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QtTest>

Q_DECLARE_METATYPE(ScriptedReply)

namespace {

Json pumpJson(const QString& fp, const QString& amount = QString()) {
    Json pump = {{"id", 1}, {"fp", fp.toStdString()}, {"tstat", "I"}, {"pstat", "i"}};
    if (!amount.isEmpty())
        pump["amount"] = amount.toStdString();
    return pump;
}

QByteArray monitorReply(int count) {
    Json monitor = Json::array();
    for (int i = 1; i <= count; ++i)
        monitor.push_back(pumpJson(QString::number(i)));
    return QByteArray::fromStdString(Json{{"status", "SUCCESS"}, {"monitor", monitor}}.dump());
}

// A live message: the pump array written as JSON text inside {"content": ...}.
QByteArray liveFrame(const Json& pumps) {
    return QByteArray::fromStdString(Json{{"content", pumps.dump()}}.dump());
}

// A live message whose "content" is the given text, taken as is (it may be malformed).
QByteArray withContent(const char* content) {
    return QByteArray::fromStdString(Json{{"content", content}}.dump());
}

QStringList numbers(const QList<Pump>& pumps) {
    QStringList out;
    for (const Pump& pump : pumps)
        out << pump.fp.value_or(QStringLiteral("-"));
    return out;
}

} // namespace

class PumpsBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> fixture_;
    std::unique_ptr<PumpsBloc> bloc_;
    QObject listener_;
    QList<Stream<QList<Pump>>::Event> events_;

    void load(const QByteArray& reply) {
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", ScriptedReply::json(reply));
        awaitTask(bloc_->fetchPumps());
    }

private slots:
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
        bloc_ = std::make_unique<PumpsBloc>(Repository(ApiProvider(fixture_->client())));
        events_.clear();
        bloc_->pumps().listen(&listener_, [this](const auto& event) { events_ << event; });
    }
    void cleanup() {
        bloc_.reset();
        fixture_.reset();
        env_.reset();
    }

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
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].value.has_value());
        QCOMPARE(events_[0].value->size(), cells);
        for (int i = count; i < cells; ++i)
            QVERIFY(!(*events_[0].value)[i].fp.has_value());
    }

    void monitorSendsStoredIdsAsHeaders() {
        Company company;
        company.idCompany = QStringLiteral("2");
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("21");
        PreferencesManager::setCompany(company);
        PreferencesManager::setOperationCenter(station);
        load(monitorReply(1));
        const ReceivedRequest* request = fixture_->lastRequest("/public/pumps/monitor");
        QVERIFY(request);
        QCOMPARE(request->headerValue("idCompany"), QByteArray("2"));
        QCOMPARE(request->headerValue("idOperationCenter"), QByteArray("21"));
        QVERIFY(!request->query.contains("idCompany"));
    }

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
        bloc_->onFrame(liveFrame(Json::array({pumpJson("1")})));
        QCOMPARE(events_.size(), 1);
    }

    void liveFramesMergeInPlace_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<int>("emissions");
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
        const QByteArray deep = QByteArray(1100, '[') + QByteArray(1100, ']');
        QTest::newRow("nesting deeper than the fast reader goes, in a key nobody reads")
            << withContent(("[{\"fp\":\"3\",\"amount\":\"10\",\"x\":" + deep + "}]").constData())
            << QStringList{"", "", "10", "", ""} << 1;
        QTest::newRow("number beyond 64 bits in the record id")
            << withContent("[{\"fp\":\"3\",\"id\":18446744073709551616}]") << untouched << 0;
        QTest::newRow("content given twice: the last counts")
            << QByteArray("{\"content\":\"[]\",\"content\":\"[{\\\"fp\\\":\\\"3\\\","
                          "\\\"amount\\\":\\\"10\\\"}]\"}")
            << QStringList{"", "", "10", "", ""} << 1;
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
        events_.clear();
        bloc_->onFrame(frame);
        QCOMPARE(events_.size(), emissions);
        QStringList seen;
        for (const Pump& pump : bloc_->currentPumps())
            seen << pump.amount.value_or(QString());
        QCOMPARE(seen, amounts);
        QCOMPARE(numbers(bloc_->currentPumps()), (QStringList{"1", "2", "3", "4", "5"}));
    }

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
        QCOMPARE(events_.size(), 2);
        QCOMPARE(bloc_->currentPumps()[0].amount, std::optional<QString>("40"));
        QCOMPARE(bloc_->currentPumps()[1].amount, std::optional<QString>("40"));
    }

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
        QCOMPARE(events_.size(), 1);
        QVERIFY(events_[0].isLoading());
        QTRY_COMPARE_WITH_TIMEOUT(events_.size(), 2, 2000);
        QCOMPARE(events_[1].value->size(), 5);
    }

    void disposedBlocPublishesNothing() {
        // A good answer that arrives after the dispose.
        ScriptedReply late = ScriptedReply::json(monitorReply(3));
        late.delayMs = 50;
        fixture_->sim().scriptNextReply("GET", "/public/pumps/monitor", late);
        auto task = bloc_->fetchPumps();
        bloc_->dispose();
        awaitTask(std::move(task));
        QVERIFY(fixture_->lastRequest("/public/pumps/monitor"));
        QVERIFY(events_.isEmpty());
        QVERIFY(bloc_->currentPumps().isEmpty());
    }

    // The streaming frame reader and the document reader must agree on every pump.
    void frameDecoderReadsLikeThePumpReader() {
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
            const Pump expected = Pump::fromJson(pumps[i]);
            QCOMPARE(JsonIo::dump((*decoded)[i].toJson()), JsonIo::dump(expected.toJson()));
        }
    }
};

QTEST_GUILESS_MAIN(PumpsBlocTest)
#include "pumps_bloc_test.moc"
