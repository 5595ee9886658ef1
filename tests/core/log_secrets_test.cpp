// What a working day leaves in the log file: a tag login, a failed call and a feed drop each
// leave their line, and after a sign-in too no password, attendant token or API key is in it.

#include "await_task.h"
#include "sim_fixture.h"
#include "stomp_broker.h"
#include "test_env.h"

#include "bloc/login_tag_bloc.h"
#include "resources/log_file.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/stomp_client.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plays one sign-in, one good and one failed tag login and one lost feed connection against a
// simulated station, with a real LogFile listening, then searches the text it wrote. The password
// is shared by the sign-in and the final search, so both always use the same text.
const QString kPassword = QStringLiteral("demo1234");

} // namespace

class LogSecretsTest : public QObject {
    Q_OBJECT

private slots:
    void aWorkingDayLeavesItsLinesAndNoSecret() {
        TestEnv env;
        SimFixture fixture;
        QTemporaryDir dir;
        QString text;
        QString token;
        {
            // Created before the sign-in, so that whatever the sign-in logs is searched too.
            LogFile log(dir.path());
            Repository repository{ApiProvider(fixture.client())};

            QVERIFY(
                !awaitTask(repository.doLoginApiCall(QStringLiteral("demo"), kPassword)).failed());

            LoginTagBloc bloc(repository);
            const auto login = awaitTask(bloc.validateUser(QStringLiteral("1001")));
            // The value is nested: the inner one is empty when the call failed, as with the
            // unreadable reply below.
            QVERIFY(login.value && login.value->has_value() && (*login.value)->base.isSuccess());
            token = (*login.value)->appToken.value_or(QString());
            // Every text contains the empty string, so an empty token would look like a leak in
            // the search below.
            QVERIFY(!token.isEmpty());

            // The same tag succeeded just before, so only the scripted reply can make this login
            // fail.
            fixture.sim().scriptNextReply("POST", QStringLiteral("/public/auth/pc/loginTag"),
                                          ScriptedReply::malformedBody());
            QVERIFY(!awaitTask(bloc.validateUser(QStringLiteral("1001"))).value->has_value());

            StompClient feed;
            QSignalSpy connected(&feed, &StompClient::connected);
            QSignalSpy disconnected(&feed, &StompClient::disconnected);
            feed.activate(QUrl(fixture.sim().stompUrl()));
            // The broker may stop only once the feed is connected; otherwise there is no
            // connection to lose.
            QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
            fixture.sim().stompBroker().stop();
            QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 2000);

            QFile file(log.filePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Read while the log is still open, so the lines must have reached the file by now.
            text = QString::fromUtf8(file.readAll());
        }
        QVERIFY2(text.contains(QStringLiteral("Tag login: an attendant is identified")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Server call failed")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Live feed: connected")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Live feed: connection lost")), qPrintable(text));
        // The checks above proved that the log was filled, so these cannot pass on an empty text.
        QVERIFY(!text.contains(kPassword));
        QVERIFY(!text.contains(token));
        QVERIFY(!text.contains(fixture.sim().apiKey()));
    }
};

QTEST_GUILESS_MAIN(LogSecretsTest)
#include "log_secrets_test.moc"
