/*
 * Drives the HTTP calls against a simulated station and checks both ends: what the station
 * received and what the caller gets back. Where a test needs a special answer it scripts the
 * station's next reply, runs a repository call to its end with awaitTask(), then reads the
 * recorded request or the decoded reply. Address, token and company are shared through
 * PreferencesManager, so init() makes a fresh environment and simulator for each test row and
 * cleanup() takes them down in reverse order.
 */
#include "await_task.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"
#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QtTest>

// Registers the type with Qt's meta-type system, through which QTest stores and fetches the
// "scripted" column.
Q_DECLARE_METATYPE(ScriptedReply)

namespace {

// Walks the headers in the order they arrived but returns the spelling from the wanted list, so a
// comparison checks order and presence, not letter case. A header sent twice is listed twice.
QList<QByteArray> namesIn(const ReceivedRequest& request, const QList<QByteArray>& wanted) {
    QList<QByteArray> names;
    for (const auto& header : request.headers) {
        for (const QByteArray& name : wanted) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0)
                names << name;
        }
    }
    return names;
}

// Returns the first match. A missing header and an empty one both give an empty array, which is
// why the "no token" row can compare APP-token with an empty text.
QByteArray headerValue(const ReceivedRequest& request, const QByteArray& name) {
    for (const auto& header : request.headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// The order is the expected one, with APP-token last so that mid(0, 4) leaves out just that
// header.
const QList<QByteArray> kCommon = {"API-key", "APP-origen", "APP-version", "Content-Type",
                                   "APP-token"};

} // namespace

class ApiProviderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;
    std::unique_ptr<SimFixture> fixture_;

    Repository repository(int timeoutMs = HttpClient::kDefaultTransferTimeoutMs) {
        return Repository(ApiProvider(fixture_->client(timeoutMs)));
    }
    StationSimulator& sim() { return fixture_->sim(); }

private slots:
    void init() {
        env_ = std::make_unique<TestEnv>();
        fixture_ = std::make_unique<SimFixture>();
    }
    void cleanup() {
        // The simulator goes first, while the environment it was started in still exists.
        fixture_.reset();
        env_.reset();
    }

    void commonHeadersInOrderWithTokenOnlyWhenStored_data() {
        QTest::addColumn<QString>("token");
        QTest::newRow("no token") << QString();
        // A space, a slash and a non-ASCII letter show that the token travels as its plain UTF-8
        // bytes, with no encoding applied.
        QTest::newRow("token") << QStringLiteral("tok en/ñ-1");
    }
    void commonHeadersInOrderWithTokenOnlyWhenStored() {
        QFETCH(QString, token);
        awaitTask(PreferencesManager::setAppToken(token));
        const auto reply = awaitTask(repository().doServerLiveApiCall());
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
        QVERIFY(reply.value->isSuccess());

        const ReceivedRequest* request = fixture_->lastRequest("/public/auth/server");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        QList<QByteArray> expected = kCommon.mid(0, 4);
        if (!token.isEmpty())
            expected << "APP-token";
        QCOMPARE(namesIn(*request, kCommon), expected);
        QCOMPARE(headerValue(*request, "API-key"), sim().apiKey().toUtf8());
        QCOMPARE(headerValue(*request, "APP-origen"), QByteArray("windows"));
        QCOMPARE(headerValue(*request, "APP-version"), QByteArray("v1.0.17"));
        QCOMPARE(headerValue(*request, "Content-Type"), QByteArray("application/json"));
        QCOMPARE(headerValue(*request, "APP-token"), token.toUtf8());
        QVERIFY(request->body.isEmpty());
    }

    void loginSendsExactBodyAndReadsTheReply() {
        const auto reply = awaitTask(
            repository().doLoginApiCall(QStringLiteral("demo"), QStringLiteral("demo1234")));
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
        QVERIFY(reply.value->base.isSuccess());
        QVERIFY(reply.value->user.has_value());
        QVERIFY(reply.value->companies && reply.value->companies->size() >= 2);

        const ReceivedRequest* request = fixture_->lastRequest("/public/auth/login");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        // Comparing bytes also pins the order of the keys and the absence of spaces.
        QCOMPARE(request->body, QByteArray(R"({"username":"demo","password":"demo1234"})"));
        QCOMPARE(headerValue(*request, "Content-Type"),
                 QByteArray("application/json; charset=utf-8"));
    }

    void refusalCarriesTheServersMessage() {
        const auto reply =
            awaitTask(repository().doLoginApiCall(QStringLiteral("demo"), QStringLiteral("mala")));
        // A refusal is a reply that was read well: the call has not failed, the envelope just says
        // no. Callers have to check both.
        QVERIFY(!reply.failed());
        QVERIFY(!reply.value->base.isSuccess());
        QCOMPARE(reply.value->base.msg, std::optional<QString>("Usuario o contraseña incorrectos"));
    }

    void addressIsUsedExactlyAsStored() {
        // The trailing slash stays, so joining the address with "/api-gas" gives "//api-gas".
        PreferencesManager::setBaseUrl(sim().address() + "/");
        QCOMPARE(ApiProvider::endpointUrl("/public/auth/server"),
                 sim().address() + "//api-gas/public/auth/server");
        // The HTTP layer normalises the doubled slash away, so the call still reaches the server.
        const auto reply = awaitTask(repository().doServerLiveApiCall());
        QVERIFY(!reply.failed() && reply.value->isSuccess());
        QCOMPARE(sim().requests().last().path, QStringLiteral("/api-gas/public/auth/server"));
    }

    // Replies are read whatever their status code; anything that is not a well-typed JSON
    // object fails the whole call.
    void replyDecoding_data() {
        QTest::addColumn<ScriptedReply>("scripted");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("msg");
        QTest::newRow("500 with envelope")
            << ScriptedReply::serverError(QStringLiteral("Turno cerrado")) << false
            << QStringLiteral("Turno cerrado");
        QTest::newRow("latin-1 body")
            << ScriptedReply::latin1(QStringLiteral(R"({"status":"ERROR","msg":"Contraseña"})"))
            << false << QStringLiteral("Contraseña");
        // "ñ" is the two bytes C3 B1 in UTF-8. Read as Latin-1, each byte becomes a character of
        // its own, hence "Ã±".
        QTest::newRow("no charset means latin-1") << [] {
            auto r = ScriptedReply::json(R"({"status":"ERROR","msg":"ñ"})");
            r.contentType = "application/json";
            return r;
        }() << false << QStringLiteral("Ã±");
        // Counts are expected as JSON texts: "12" is read, while the number 12 in the next row
        // fails the whole call.
        QTest::newRow("recordsTotal as text")
            << ScriptedReply::json(R"({"status":"SUCCESS","recordsTotal":"12"})") << false
            << QString();
        QTest::newRow("recordsTotal as number")
            << ScriptedReply::json(R"({"status":"SUCCESS","recordsTotal":12})") << true
            << QString();
        QTest::newRow("msg as list")
            << ScriptedReply::json(R"({"status":"ERROR","msg":["x"]})") << true << QString();
        QTest::newRow("top level list") << ScriptedReply::json("[]") << true << QString();
        QTest::newRow("malformed") << ScriptedReply::malformedBody() << true << QString();
        QTest::newRow("empty body") << ScriptedReply::json("") << true << QString();
        QTest::newRow("dropped") << ScriptedReply::dropped() << true << QString();
        // The body is valid JSON; the charset that cannot be decoded is the sole reason for the
        // failure.
        QTest::newRow("unknown charset") << [] {
            auto r = ScriptedReply::json(R"({"status":"SUCCESS"})");
            r.contentType = "application/json; charset=x-nonexistent";
            return r;
        }() << true << QString();
    }
    void replyDecoding() {
        QFETCH(ScriptedReply, scripted);
        QFETCH(bool, fails);
        QFETCH(QString, msg);
        sim().scriptNextReply("GET", "/public/auth/server", scripted);
        const auto reply = awaitTask(repository().doServerLiveApiCall());
        QCOMPARE(reply.failed(), fails);
        // Holds for the failing rows too: even a dropped connection leads to one request, not a
        // second try.
        QCOMPARE(sim().requests().size(), 1);
        if (!fails && !msg.isEmpty())
            QCOMPARE(reply.value->msg, std::optional<QString>(msg));
    }

    void wrongTypeInsideARecordFailsTheLogin() {
        // The status says SUCCESS, but id_user is a number where a text is expected, and a wrong
        // type deep in a record is enough to fail the call.
        sim().scriptNextReply("POST", "/public/auth/login",
                              ScriptedReply::json(R"({"status":"SUCCESS","user":{"id_user":5}})"));
        QVERIFY(awaitTask(repository().doLoginApiCall("demo", "demo1234")).failed());
    }

    void unusableAddressFailsWithoutSending_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("address");
        QTest::newRow("never stored") << false << QString();
        QTest::newRow("not a url") << true << QStringLiteral("servidor sin esquema");
        QTest::newRow("ftp") << true << QStringLiteral("ftp://127.0.0.1");
    }
    void unusableAddressFailsWithoutSending() {
        QFETCH(bool, write);
        QFETCH(QString, address);
        // The key is removed, not set to an empty text, so the first row tests an address that is
        // truly absent. The temporary QSettings writes its change when it is destroyed at the end
        // of this statement, before the call below.
        QSettings(env_->settingsFilePath(), QSettings::IniFormat)
            .remove(PreferencesManager::prefKeyBaseUrl);
        if (write)
            PreferencesManager::setBaseUrl(address);
        QVERIFY(awaitTask(repository().doServerLiveApiCall()).failed());
        QVERIFY(sim().requests().isEmpty());
    }

    void refusedConnectionFails() {
        PreferencesManager::setBaseUrl(QStringLiteral("http://127.0.0.1:1"));
        QVERIFY(awaitTask(repository().doServerLiveApiCall()).failed());
    }

    void silentServerEndsInTheFailurePath() {
        sim().scriptNextReply("GET", "/public/auth/server", ScriptedReply::delayed(1500));
        QElapsedTimer clock;
        clock.start();
        // The transfer limit is 200 ms and the reply is due after 1500 ms, so finishing under 1500
        // ms proves that the limit ended the call, not the reply.
        QVERIFY(awaitTask(repository(200).doServerLiveApiCall()).failed());
        QVERIFY(clock.elapsed() < 1500);
    }

    void droppedProviderLetsTheCallFinishQuietly() {
        sim().scriptNextReply("GET", "/public/auth/server", ScriptedReply::delayed(100));
        auto provider = std::make_unique<ApiProvider>(fixture_->client());
        // A QCoro task runs at once up to its first suspension, so the request is under way when
        // the provider is destroyed. The call must therefore hold what it needs itself and not
        // reach back into the provider.
        QCoro::Task<BaseResponse> task = provider->doServerLiveApiCall();
        provider.reset();
        const auto reply = awaitTask(std::move(task));
        QVERIFY2(!reply.failed(), qPrintable(reply.error));
    }

    void callSpecificHeadersOnlyWhenAbsentAndStored() {
        ApiProvider::Headers headers{{"idCompany", "99"}};
        // Nothing is stored yet, so no station header is added, and the company value the caller
        // put in is kept.
        ApiProvider::addCompanyHeaders(headers, true, true);
        QCOMPARE(headers, (ApiProvider::Headers{{"idCompany", "99"}}));

        Company company;
        company.idCompany = QStringLiteral("5");
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("12");
        PreferencesManager::setCompany(company);
        PreferencesManager::setOperationCenter(station);
        headers.clear();
        ApiProvider::addCompanyHeaders(headers, true, true);
        // Header names are matched without regard to case: "IDCOMPANY" counts as the idCompany
        // already there, and the value "1" is not added.
        ApiProvider::addHeaderIfAbsent(headers, "IDCOMPANY", "1");
        QCOMPARE(headers, (ApiProvider::Headers{{"idCompany", "5"}, {"idOperationCenter", "12"}}));
    }

    void valuesArePercentEncoded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain id") << QStringLiteral("1234") << QStringLiteral("1234");
        // A space becomes %20, not a plus sign, so path segments and query values can share one
        // encoding.
        QTest::newRow("reserved") << QStringLiteral("a b/c?d&e=f#g")
                                  << QStringLiteral("a%20b%2Fc%3Fd%26e%3Df%23g");
        QTest::newRow("non-ascii") << QStringLiteral("Peña") << QStringLiteral("Pe%C3%B1a");
    }
    void valuesArePercentEncoded() {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(ApiProvider::encodePathSegment(value), encoded);
        QCOMPARE(ApiProvider::encodeQueryValue(value), encoded);
    }
};

// A QCoreApplication is enough here: the calls need an event loop but no window system.
QTEST_GUILESS_MAIN(ApiProviderTest)
#include "api_provider_test.moc"
