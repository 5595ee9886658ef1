#include "raw_reply_server.h"
#include "resources/api_error.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"
#include "sim_fixture.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

Q_DECLARE_METATYPE(RawReplyServer::Mode)
Q_DECLARE_METATYPE(ScriptedReply)
Q_DECLARE_METATYPE(std::optional<ScriptedReply>)
Q_DECLARE_METATYPE(ApiError::Delivery)

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kSmallCap = 64 * 1024;

// How one call of the HTTP layer ended.
struct CallEnd {
    bool answered = false;
    std::optional<ApiError::Delivery> delivery; // for a failure of the HTTP layer
    QString error;
    qint64 elapsedMs = 0;
};

QCoro::Task<CallEnd> run(HttpClient client, QByteArray method, QString url,
                         std::optional<QByteArray> body) {
    CallEnd end;
    QElapsedTimer clock;
    clock.start();
    try {
        co_await ApiProvider::send(std::move(client), std::move(method), std::move(url), {},
                                   std::move(body));
        end.answered = true;
    } catch (const ApiError& error) {
        end.delivery = error.delivery();
        end.error = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        end.error = QString::fromUtf8(error.what());
    }
    end.elapsedMs = clock.elapsed();
    co_return end;
}

CallEnd call(const QString& address, HttpClient::Limits limits, QByteArray method = "POST",
             std::optional<QByteArray> body = QByteArray(R"({"a":1})")) {
    return QCoro::waitFor(run(HttpClient(QStringLiteral("k"), limits), std::move(method),
                              address + QStringLiteral("/api-gas/x"), std::move(body)));
}

// An address where nothing listens.
QString closedAddress() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

} // namespace

class HttpBoundsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env_;

private slots:
    void init() { env_ = std::make_unique<TestEnv>(); }
    void cleanup() { env_.reset(); }

    // The body is read as it arrives and the call ends as soon as it passes the cap: an endless
    // or huge reply is never taken in whole, and the call ends as one that may have been
    // carried out (the station was answering).
    void theReplyBodyIsCapped_data() {
        QTest::addColumn<RawReplyServer::Mode>("mode");
        QTest::addColumn<qint64>("bodyBytes");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("announced"); // the length in the head, or the end by closing
        QTest::addColumn<bool>("answered");
        const qint64 cap = HttpClient::kDefaultMaxReplyBytes;
        using M = RawReplyServer::Mode;
        QTest::newRow("endless fast reply") << M::endless << 0LL << cap << false << false;
        QTest::newRow("50 MB reply") << M::sized << 50 * kMiB << cap << true << false;
        QTest::newRow("50 MB reply, length not announced")
            << M::sized << 50 * kMiB << cap << false << false;
        QTest::newRow("a reply the size of a big catalogue (1 MB)")
            << M::sized << kMiB << cap << true << true;
        for (const bool announced : {true, false}) {
            const QByteArray how = announced ? "" : ", length not announced";
            QTest::newRow(("one byte past a small cap" + how).constData())
                << M::sized << kSmallCap + 1 << kSmallCap << announced << false;
            QTest::newRow(("exactly a small cap" + how).constData())
                << M::sized << kSmallCap << kSmallCap << announced << true;
        }
    }
    void theReplyBodyIsCapped() {
        QFETCH(RawReplyServer::Mode, mode);
        QFETCH(qint64, bodyBytes);
        QFETCH(qint64, cap);
        QFETCH(bool, announced);
        QFETCH(bool, answered);
        RawReplyServer server(mode, bodyBytes, 1000, announced);
        HttpClient::Limits limits;
        limits.maxReplyBytes = cap;
        const CallEnd end = call(server.address(), limits);
        QCOMPARE(server.requests(), 1);
        QCOMPARE(end.answered, answered);
        if (answered)
            return;
        QVERIFY2(end.error.contains(QStringLiteral("larger than")), qPrintable(end.error));
        QCOMPARE(end.delivery, std::optional(ApiError::Delivery::sentNoAnswer));
        if (mode == RawReplyServer::Mode::endless || bodyBytes > 2 * cap) {
            // The terminal hangs up instead of draining the rest (a reply that arrived whole
            // before its size was checked leaves its connection as it is).
            QTRY_VERIFY_WITH_TIMEOUT(server.closedConnections() == 1, 2000);
            if (mode == RawReplyServer::Mode::sized)
                QVERIFY2(server.bodyBytesWritten() < bodyBytes / 2,
                         qPrintable(QString::number(server.bodyBytesWritten())));
            // Announced past the cap, it is refused before its body is taken in.
            if (announced)
                QVERIFY2(server.bodyBytesWritten() < cap,
                         qPrintable(QString::number(server.bodyBytesWritten())));
        }
        qInfo("%s: ended after %lld ms, %lld body bytes sent by the server",
              QTest::currentDataTag(), end.elapsedMs, server.bodyBytesWritten());
    }

    // A reply that keeps coming a byte at a time is ended at the call's deadline, however long
    // the peer would go on; silence alone still ends a call at the transfer time-out.
    void aTricklingReplyEndsAtTheDeadline_data() {
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<int>("transferTimeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("why");
        QTest::newRow("a byte every 50 ms, deadline 600 ms")
            << 50 << 2000 << 600 << QStringLiteral("deadline");
        QTest::newRow("a byte every 1 s, silence time-out 300 ms")
            << 1000 << 300 << 60'000 << QStringLiteral("could not be reached");
    }
    void aTricklingReplyEndsAtTheDeadline() {
        QFETCH(int, intervalMs);
        QFETCH(int, transferTimeoutMs);
        QFETCH(int, deadlineMs);
        QFETCH(QString, why);
        RawReplyServer server(RawReplyServer::Mode::trickle, 0, intervalMs);
        const CallEnd end =
            call(server.address(), HttpClient::Limits{transferTimeoutMs, deadlineMs});
        QVERIFY(!end.answered);
        QVERIFY2(end.error.contains(why), qPrintable(end.error));
        QCOMPARE(end.delivery, std::optional(ApiError::Delivery::sentNoAnswer));
        QTRY_VERIFY_WITH_TIMEOUT(server.closedConnections() == 1, 2000);
        qInfo("%s: the call was busy %lld ms (%lld body bytes had arrived)",
              QTest::currentDataTag(), end.elapsedMs, server.bodyBytesWritten());
    }

    // Whether a failed request may have reached the station: only what went out and got no
    // usable answer is uncertain; a refused connection and an unreadable answer are ordinary.
    void howFarTheRequestGot_data() {
        QTest::addColumn<std::optional<ScriptedReply>>("script"); // nothing: no server at all
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<ApiError::Delivery>("delivery");
        using D = ApiError::Delivery;
        const std::optional<ScriptedReply> none;
        for (const bool body : {true, false}) {
            const QByteArray kind = body ? "with a body" : "without a body";
            const auto row = [&](const char* name) {
                return &QTest::newRow((QByteArray(name) + ", " + kind).constData());
            };
            *row("refused connection") << none << body << false << D::notSent;
            *row("dropped after the request")
                << std::optional(ScriptedReply::dropped()) << body << false << D::sentNoAnswer;
            *row("carried out, then dropped")
                << std::optional(ScriptedReply::carriedOutThenDropped()) << body << false
                << D::sentNoAnswer;
            *row("carried out, answered after the time-out")
                << std::optional(ScriptedReply::carriedOutAnsweredAfter(900)) << body << false
                << D::sentNoAnswer;
            *row("an answer that is not JSON")
                << std::optional(ScriptedReply::malformedBody()) << body << false << D::notSent;
            *row("answered") << std::optional(ScriptedReply::envelope("SUCCESS", "ok")) << body
                             << true << D::notSent;
        }
    }
    void howFarTheRequestGot() {
        QFETCH(std::optional<ScriptedReply>, script);
        QFETCH(bool, withBody);
        QFETCH(bool, answered);
        QFETCH(ApiError::Delivery, delivery);
        SimFixture fixture;
        const QByteArray method = withBody ? "POST" : "GET";
        const QString path = withBody ? QStringLiteral("/public/attendant/deposit")
                                      : QStringLiteral("/public/auth/server");
        QString address = closedAddress();
        if (script) {
            fixture.sim().scriptNextReply(method, path, *script);
            address = fixture.sim().address();
        }
        const CallEnd end = QCoro::waitFor(
            run(fixture.client(400), method, address + QStringLiteral("/api-gas") + path,
                withBody ? std::optional<QByteArray>(R"({"a":1})") : std::nullopt));
        QCOMPARE(end.answered, answered);
        if (answered)
            return;
        QCOMPARE(end.delivery.value_or(ApiError::Delivery::notSent), delivery);
        // Never sent twice by the network layer.
        QCOMPARE(fixture.sim().requests().size(), script ? 1 : 0);
    }

    void aValueThatCannotBeSentFailsBeforeSending() {
        const CallEnd end = QCoro::waitFor(run(HttpClient(QStringLiteral("k")), "POST",
                                               QStringLiteral("not an address"), QByteArray()));
        QVERIFY(!end.answered);
        QCOMPARE(end.delivery, std::optional(ApiError::Delivery::notSent));
    }
};

QTEST_GUILESS_MAIN(HttpBoundsTest)
#include "http_bounds_test.moc"
