#include "await_task.h"
#include "resources/initial_screen.h"
#include "resources/json_io.h"
#include "resources/keychain_secret_store.h"
#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"
#include "stalled_secret_store.h"
#include "test_env.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorosignal.h>

namespace {

using namespace std::chrono_literals;

// Short enough to keep the tests quick; nothing below depends on how exactly it is kept.
constexpr std::chrono::milliseconds kShortDeadline = 50ms;
// Only reached when a call that must end never does: the test then fails instead of hanging.
constexpr int kGenerousWaitMs = 10000;

// Collects the warnings logged while it lives.
class WarningLog {
public:
    // qInstallMessageHandler returns the handler it replaces, which is kept for the destructor.
    // The list is shared by all instances, so it is cleared here; otherwise warnings from an
    // earlier test would be counted in this one.
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::collect)) { messages().clear(); }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    // A copy would put the old handler back when it died, while the original was still meant to be
    // collecting.
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // A message handler is a plain function without an object, so the list has to be static to be
    // within its reach.
    static QStringList& messages() {
        static QStringList collected;
        return collected;
    }

private:
    // Nothing is passed on to previous_, so while a WarningLog lives, messages of other types are
    // dropped and warnings are seen only through messages().
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg)
            messages().append(text);
    }

    QtMessageHandler previous_;
};

// Runs a token call and waits for its end, for a long while at most: false when it never ends.
bool endsInTheEnd(QCoro::Task<void> call) {
    // The callback is tied to this object. When the wait gives up and the function returns, the
    // object dies, and a call that ends later cannot write to the local flag that is gone.
    QObject context;
    bool ended = false;
    QCoro::connect(std::move(call), &context, [&ended] { ended = true; });
    // Waiting this way keeps the event loop turning, which timers and resumed coroutines need. A
    // call that has already ended returns true without waiting.
    return QTest::qWaitFor([&ended] { return ended; }, kGenerousWaitMs);
}

// Reads the token with the same bounded wait. An empty optional means the read never ended, while
// an optional holding empty text means it ended and found no token; the tests compare with
// std::optional<QString>(QString()) to tell the two apart.
std::optional<QString> readInTheEnd() {
    QObject context;
    std::optional<QString> token;
    QCoro::connect(PreferencesManager::getAppToken(), &context,
                   [&token](const QString& value) { token = value; });
    if (!QTest::qWaitFor([&token] { return token.has_value(); }, kGenerousWaitMs))
        return std::nullopt;
    return token;
}

} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void baseUrlIsEmptyUntilWrittenThenSuffixed_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // This row and the next hold the same text and differ only in the write flag: a missing
        // key gives an empty address, but a written empty text still gets the suffix.
        QTest::newRow("never written") << false << QString() << QString();
        QTest::newRow("empty text") << true << QString() << QStringLiteral("/api-gas");
        QTest::newRow("address") << true << QStringLiteral("http://10.0.0.5:8080")
                                 << QStringLiteral("http://10.0.0.5:8080/api-gas");
        QTest::newRow("trailing slash kept")
            << true << QStringLiteral("http://srv/") << QStringLiteral("http://srv//api-gas");
        QTest::newRow("stored unchanged")
            << true << QStringLiteral(" http://srv ") << QStringLiteral(" http://srv /api-gas");
    }
    void baseUrlIsEmptyUntilWrittenThenSuffixed() {
        QFETCH(bool, write);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestEnv env;
        if (write)
            PreferencesManager::setBaseUrl(stored);
        QCOMPARE(PreferencesManager::getBaseUrl(), expected);
    }

    void userIsNeverNothingAndMarkedNotLogged() {
        TestEnv env;
        // With nothing stored the getter still returns a User, with isLogged set to false rather
        // than unset, so callers need no check for a missing user.
        const User fresh = PreferencesManager::getUser();
        QCOMPARE(fresh.isLogged, std::optional<bool>(false));
        QVERIFY(!fresh.idUser && !fresh.name);

        User user;
        user.idUser = QStringLiteral("7");
        user.name = QStringLiteral("Ana");
        PreferencesManager::setUser(user);
        // The saved user left isLogged unset, yet it reads back as false, and the name is kept.
        QCOMPARE(PreferencesManager::getUser().isLogged, std::optional<bool>(false));
        QCOMPARE(PreferencesManager::getUser().name, std::optional<QString>("Ana"));

        user.isLogged = true;
        PreferencesManager::setUser(user);
        QCOMPARE(PreferencesManager::getUser().isLogged, std::optional<bool>(true));

        // Storing nothing wipes the earlier id "7".
        PreferencesManager::setUser(std::nullopt);
        QCOMPARE(PreferencesManager::getUser().idUser, std::nullopt);
    }

    void absentRecordIsStoredAsEmptyText() {
        TestEnv env;
        Company company;
        company.idCompany = QStringLiteral("3");
        PreferencesManager::setCompany(company);
        QCOMPARE(PreferencesManager::getCompany()->idCompany, std::optional<QString>("3"));

        PreferencesManager::setCompany(std::nullopt);
        QCOMPARE(PreferencesManager::getCompany(), std::nullopt);
        QSettings raw(env.settingsFilePath(), QSettings::IniFormat);
        // value() gives empty text for a missing key too, so the comparison below could not tell
        // an emptied record from a removed one. This check proves that the key stays.
        QVERIFY(raw.contains(PreferencesManager::prefKeyCompany));
        QCOMPARE(raw.value(PreferencesManager::prefKeyCompany).toString(), QString());
    }

    void blankStoredRecordReadsAsNothingAndGarbageThrows() {
        TestEnv env;
        {
            // The inner block ends this object's life before the getters run, and its destructor
            // writes pending changes to the file.
            QSettings raw(env.settingsFilePath(), QSettings::IniFormat);
            raw.setValue(PreferencesManager::prefKeyOperationCenter, QStringLiteral("   "));
            raw.setValue(PreferencesManager::prefKeyCompany, QStringLiteral("{not json"));
        }
        // Text made only of blanks counts as no record, just like empty text.
        QCOMPARE(PreferencesManager::getOperationCenter(), std::nullopt);
        // Text that is not JSON is reported by an exception and not passed off as an absent
        // record, so callers of the record getters must be ready for it.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PreferencesManager::getCompany());
    }

    void recordsRoundTripThroughTheirJson() {
        TestEnv env;
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("11");
        // The accented letters would come back changed if any step between JSON and the settings
        // file lost the encoding.
        station.dsOperationCenter = QStringLiteral("Estación Ñandú");
        Printer printer{QStringLiteral("Caja 1"), QStringLiteral("Térmica")};
        PreferencesManager::setOperationCenter(station);
        PreferencesManager::setDocumentPrinter(printer);
        PreferencesManager::setSocketUrl(QStringLiteral("ws://h/ws"));
        QCOMPARE(PreferencesManager::getOperationCenter()->dsOperationCenter,
                 station.dsOperationCenter);
        QCOMPARE(PreferencesManager::getDocumentPrinter()->printerDescription,
                 printer.printerDescription);
        // Only the document printer was set, so this shows that the two printers are stored apart.
        QCOMPARE(PreferencesManager::getCouponsPrinter(), std::nullopt);
        // Unlike the base address, the socket address comes back without a suffix.
        QCOMPARE(PreferencesManager::getSocketUrl(), QStringLiteral("ws://h/ws"));
    }

    void tokenNeverReachesTheSettingsFile() {
        TestEnv env;
        const QString token = QStringLiteral("tok-8f1e2d3c4b5a");
        // Gives the file some content. Searching an empty file for the token would succeed without
        // proving anything, which is why the size is checked before the searches.
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        awaitTask(PreferencesManager::setAppToken(token));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, token);
        QVERIFY(!env.settingsFileBytes().isEmpty());
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
        // Even the name of the token's key must stay out of the file.
        QVERIFY(!env.settingsFileBytes().contains(PreferencesManager::prefKeyAppToken.toUtf8()));

        // Writing empty text is how a token is dropped; the next read then ends with empty text.
        awaitTask(PreferencesManager::setAppToken(QString()));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, QString());
    }

    // On a machine without a platform secret store the keychain store must keep working in
    // memory, and still never write the token to disk.
    void keychainStoreFallsBackToMemoryWithoutTouchingDisk() {
        TestEnv env;
        auto store = std::make_shared<KeychainSecretStore>(QStringLiteral("varko-test"));
        // Replaces the store while keeping the same settings file, so the file searched below is
        // the one the manager writes to.
        PreferencesManager::configure(store, env.settingsFilePath());
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        const QString token = QStringLiteral("tok-keychain-42");
        awaitTask(PreferencesManager::setAppToken(token));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, token);
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
        // clear() covers the token as well as the settings, so the read after it ends with empty
        // text.
        awaitTask(PreferencesManager::clear());
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, QString());
    }

    // The Secret Service lives on the session bus; asking it where there is none makes the
    // D-Bus library start a bus and a keyring daemon of its own (a password prompt over the
    // point of sale). Only a bus already there counts.
    void platformStoreOnlyWithASessionBusAlreadyThere_data() {
        QTest::addColumn<QStringList>("variables"); // NAME=value; "{runtime}" is a folder
        QTest::addColumn<bool>("busSocket");        // the folder holds the bus socket
        QTest::addColumn<bool>("reachable");        // on Linux; Windows and macOS always are
        QTest::newRow("nothing") << QStringList() << false << false;
        QTest::newRow("an X display, no bus")
            << QStringList{QStringLiteral("DISPLAY=:0")} << false << false;
        QTest::newRow("bus address empty")
            << QStringList{QStringLiteral("DISPLAY=:0"),
                           QStringLiteral("DBUS_SESSION_BUS_ADDRESS=")}
            << false << false;
        QTest::newRow("bus address set")
            << QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus")}
            << false << true;
        QTest::newRow("runtime folder with the bus")
            << QStringList{QStringLiteral("XDG_RUNTIME_DIR={runtime}")} << true << true;
        QTest::newRow("runtime folder without it")
            << QStringList{QStringLiteral("DISPLAY=:0"),
                           QStringLiteral("XDG_RUNTIME_DIR={runtime}")}
            << false << false;
    }
    void platformStoreOnlyWithASessionBusAlreadyThere() {
        QFETCH(QStringList, variables);
        QFETCH(bool, busSocket);
        QFETCH(bool, reachable);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        if (busSocket) {
            QFile bus(runtime.filePath(QStringLiteral("bus")));
            QVERIFY(bus.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment environment;
        for (QString variable : variables) {
            variable.replace(QStringLiteral("{runtime}"), runtime.path());
            const qsizetype equals = variable.indexOf(QLatin1Char('='));
            environment.insert(variable.left(equals), variable.mid(equals + 1));
        }
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
        reachable = true;
#endif
        QCOMPARE(KeychainSecretStore::platformStoreReachable(environment), reachable);
    }

    // Without a session bus the token lives in memory from the first call: every call ends at
    // once (the platform's store would answer through the event loop at best), it is said
    // once, and nothing reaches the disk.
    void withoutASessionBusTheTokenIsInMemoryAtOnce() {
        TestEnv env;
        QProcessEnvironment kiosk;
        kiosk.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
        WarningLog log;
        auto store = std::make_shared<KeychainSecretStore>(QStringLiteral("varko-test"), kiosk);
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
        // The platform's credential store needs no session bus: nothing moves to memory.
        QVERIFY(!store->usesMemoryFallback());
        QCOMPARE(log.messages().size(), 0);
        return;
#endif
        QVERIFY(store->usesMemoryFallback());
        QCOMPARE(log.messages().size(), 1);
        PreferencesManager::configure(store, env.settingsFilePath());
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));

        const QString token = QStringLiteral("tok-kiosk-5e1a");
        QObject context;
        QStringList ended;
        QCoro::connect(PreferencesManager::setAppToken(token), &context,
                       [&ended] { ended << QStringLiteral("write"); });
        QCoro::connect(PreferencesManager::getAppToken(), &context,
                       [&ended](const QString& read) { ended << read; });
        QCoro::connect(PreferencesManager::setAppToken(QString()), &context,
                       [&ended] { ended << QStringLiteral("drop"); });
        QCoro::connect(PreferencesManager::getAppToken(), &context,
                       [&ended](const QString& read) { ended << QStringLiteral("read:") + read; });
        QCOMPARE(ended, (QStringList{QStringLiteral("write"), token, QStringLiteral("drop"),
                                     QStringLiteral("read:")}));
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(!log.messages().first().contains(token));
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
    }

    // A platform store that never answers (a locked keyring on a kiosk) must not hold up a tag
    // login: past the deadline the token lives in memory for the run, logged once, and the
    // platform store is not asked again.
    void tokenCallsEndWhenTheStoreNeverAnswers() {
        TestEnv env;
        auto platform = std::make_shared<StalledSecretStore>();
        PreferencesManager::configure(platform, env.settingsFilePath(), kShortDeadline);
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        const QString token = QStringLiteral("tok-stalled-7c1d9e");
        WarningLog log;

        // The platform store never answers, so this call can end only through the 50 ms deadline.
        QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(token)));
        QCOMPARE(readInTheEnd(), std::optional<QString>(token));
        // The one call to the platform store is the first write, and it is still pending. The
        // token just read therefore came from memory.
        QCOMPARE(platform->started, 1);
        QCOMPARE(platform->ended, 0);

        QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(QStringLiteral("tok-second"))));
        QCOMPARE(readInTheEnd(), std::optional<QString>(QStringLiteral("tok-second")));
        // clear() has to end without the platform store too; the count below stays at 1 through
        // the second write, the clear and all the reads.
        QVERIFY(endsInTheEnd(PreferencesManager::clear()));
        QCOMPARE(readInTheEnd(), std::optional<QString>(QString()));
        QCOMPARE(platform->started, 1);

        // Only the first call ran into the deadline. The later ones go straight to memory and have
        // nothing to warn about.
        QCOMPARE(log.messages().size(), 1);
        QVERIFY(!log.messages().first().contains(token));
        QVERIFY(!log.messages().first().contains(QStringLiteral("tok-second")));
        // clear() removed the address written earlier, so one is written again before the file is
        // searched for the token.
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
    }

    // An answer that arrives after its deadline is dropped: it never replaces the token written
    // since, and it finds nothing freed when the store it was meant for is gone.
    void lateAnswerNeverReplacesANewerToken_data() {
        QTest::addColumn<QString>("stalledCall");
        QTest::addColumn<bool>("storeDropped");
        // Two states of the store times three calls give six rows, such as "late read" and "late
        // read, store dropped".
        for (const bool dropped : {false, true}) {
            const char* suffix = dropped ? ", store dropped" : "";
            for (const char* call : {"read", "write", "remove"})
                QTest::addRow("late %s%s", call, suffix) << QString::fromLatin1(call) << dropped;
        }
    }
    void lateAnswerNeverReplacesANewerToken() {
        QFETCH(QString, stalledCall);
        QFETCH(bool, storeDropped);
        TestEnv env;
        auto platform = std::make_shared<StalledSecretStore>();
        // Put straight into the platform store, this is what a late read would bring back; it must
        // not surface in the final read.
        platform->values.insert(PreferencesManager::prefKeyAppToken, QStringLiteral("tok-stale"));
        PreferencesManager::configure(platform, env.settingsFilePath(), kShortDeadline);
        WarningLog log;

        // Each branch makes one call that runs past its deadline. The read ends with empty text,
        // because memory holds no token yet, and the last branch is a removal, since empty text
        // drops the token.
        if (stalledCall == QLatin1String("read"))
            QCOMPARE(readInTheEnd(), std::optional<QString>(QString()));
        else if (stalledCall == QLatin1String("write"))
            QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(QStringLiteral("tok-old"))));
        else
            QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(QString())));
        const QString newer = QStringLiteral("tok-new");
        // The platform store has already missed its deadline, so this token goes to memory and the
        // platform's count stays at 1.
        QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(newer)));
        // The manager now uses a fresh, empty store, while the local pointer keeps the stalled one
        // alive so that it can still be released.
        if (storeDropped)
            PreferencesManager::configure(std::make_shared<MemorySecretStore>(),
                                          env.settingsFilePath(), kShortDeadline);

        platform->release();
        // Turns the event loop until the held call has really finished. Without this the checks
        // below could run before the late answer arrived and prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(platform->ended, platform->started, kGenerousWaitMs);
        QCOMPARE(platform->started, 1);
        // After the swap the new store has never been given a token, so empty text is right;
        // otherwise the newer token must have survived the late answer.
        QCOMPARE(readInTheEnd(), std::optional<QString>(storeDropped ? QString() : newer));
        // The single warning belongs to the missed deadline; the late answer adds none.
        QCOMPARE(log.messages().size(), 1);
    }

    // A platform store that answers before the deadline stays in use: the token reaches it and
    // nothing is logged.
    void answerWithinTheDeadlineKeepsThePlatformStore() {
        TestEnv env;
        auto platform = std::make_shared<StalledSecretStore>();
        // The deadline of 60 seconds is longer than the 10 seconds the waits below allow, so it
        // cannot expire first and send the token to memory.
        PreferencesManager::configure(platform, env.settingsFilePath(), 60s);
        WarningLog log;
        QObject context;
        bool written = false;
        QCoro::connect(PreferencesManager::setAppToken(QStringLiteral("tok-kept")), &context,
                       [&written] { written = true; });
        // The event loop has not turned since the call was made: a token write reaches the store
        // at once and is suspended only there.
        QCOMPARE(platform->started, 1);
        QVERIFY(!written);

        platform->release();
        QTRY_VERIFY_WITH_TIMEOUT(written, kGenerousWaitMs);
        QCOMPARE(platform->values.value(PreferencesManager::prefKeyAppToken),
                 QStringLiteral("tok-kept"));
        // Changes the value behind the manager's back. Reading "tok-other" afterwards proves that
        // the platform store was asked and that no copy in memory answered.
        platform->values.insert(PreferencesManager::prefKeyAppToken, QStringLiteral("tok-other"));
        QCOMPARE(readInTheEnd(), std::optional<QString>(QStringLiteral("tok-other")));
        // One write and one read.
        QCOMPARE(platform->started, 2);
        QVERIFY(log.messages().isEmpty());
    }

    // While no attendant is identified (how the terminal starts, and every return home) the
    // secret store is not asked at all: a locked or slow keyring never delays those requests.
    // A settings file that does not say (written before the flag existed) asks the store.
    void secretStoreIsLeftAloneWhileNoTokenIsHeld_data() {
        QTest::addColumn<QStringList>("writes"); // tokens set in an earlier run; "" drops
        QTest::addColumn<bool>("storeAsked");
        QTest::newRow("nothing ever written") << QStringList() << true;
        QTest::newRow("token held") << QStringList{QStringLiteral("tok-a")} << true;
        // The last write decides: a token followed by a drop leaves nothing held, while the next
        // row, ending in "tok-b", counts as held again.
        QTest::newRow("token dropped") << QStringList{QStringLiteral("tok-a"), QString()} << false;
        QTest::newRow("dropped, then held again")
            << QStringList{QStringLiteral("tok-a"), QString(), QStringLiteral("tok-b")} << true;
    }
    void secretStoreIsLeftAloneWhileNoTokenIsHeld() {
        QFETCH(QStringList, writes);
        QFETCH(bool, storeAsked);
        TestEnv env;
        // These writes stand for the earlier run and go to the store that TestEnv set up. Only the
        // settings file carries over to the next configure call, so what it records must decide
        // whether the store is asked.
        for (const QString& token : writes)
            awaitTask(PreferencesManager::setAppToken(token));
        // The next run, with a platform store that never answers.
        auto platform = std::make_shared<StalledSecretStore>();
        PreferencesManager::configure(platform, env.settingsFilePath(), 60s);
        QObject context;
        std::optional<QString> read;
        // The read and the drop are both started without waiting, and the event loop does not turn
        // before the checks. What they see is therefore what each call did immediately.
        QCoro::connect(PreferencesManager::getAppToken(), &context,
                       [&read](QString token) { read = token; });
        bool dropped = false;
        QCoro::connect(PreferencesManager::setAppToken(QString()), &context,
                       [&dropped] { dropped = true; });
        if (storeAsked) {
            // Both the read and the drop reached the store, and neither can end while it is
            // silent.
            QCOMPARE(platform->started, 2);
            QVERIFY(!read && !dropped);
        } else {
            // Neither call touched the store, and both had ended by the time they were checked,
            // the read with empty text.
            QCOMPARE(platform->started, 0);
            QCOMPARE(read, std::optional<QString>(QString()));
            QVERIFY(dropped);
        }
    }

    // A drop still on its way when a token is given (a late return home beside a new login)
    // must not leave that token unread; a drop given after the token still wins.
    void dropAndTokenOnTheirWayTogetherEndInTheLaterOne_data() {
        QTest::addColumn<bool>("dropFirst");
        QTest::newRow("drop, then token") << true;
        QTest::newRow("token, then drop") << false;
    }
    void dropAndTokenOnTheirWayTogetherEndInTheLaterOne() {
        QFETCH(bool, dropFirst);
        TestEnv env;
        auto platform = std::make_shared<StalledSecretStore>();
        PreferencesManager::configure(platform, env.settingsFilePath(), 60s);
        const QString token = QStringLiteral("tok-meanwhile");
        QObject context;
        int ended = 0;
        const auto start = [&](const QString& value) {
            // The counter goes up once per finished call, so the wait below can tell when both are
            // through.
            QCoro::connect(PreferencesManager::setAppToken(value), &context, [&ended] { ++ended; });
        };
        start(dropFirst ? QString() : token);
        start(dropFirst ? token : QString());
        // The second call does not queue behind the first: both are waiting in the store together,
        // which is the overlap this test needs.
        QCOMPARE(platform->started, 2);

        platform->release();
        QTRY_COMPARE_WITH_TIMEOUT(ended, 2, kGenerousWaitMs);
        const QString later = dropFirst ? token : QString();
        // A removed key gives empty text here, which is also the expected value when the drop came
        // last.
        QCOMPARE(platform->values.value(PreferencesManager::prefKeyAppToken), later);
        // Checking the store alone is not enough. If the earlier drop finished by marking the
        // token as absent, this read would give empty text although the store holds
        // "tok-meanwhile".
        QCOMPARE(readInTheEnd(), std::optional<QString>(later));
    }

    // A run that ended with an attendant still identified (killed, switched off) leaves the
    // token in the store, and the settings saying so. At the next start nobody is identified:
    // the first reads find no token at once while the store clears it, and the run after that
    // leaves the store alone. A run that ended at home leaves the start nothing to do; a login
    // while the start's drop is on its way keeps its token.
    void aTokenLeftByAnEarlierRunIsDroppedAtStart_data() {
        QTest::addColumn<QStringList>("writes"); // the earlier run's tokens; "" drops
        QTest::addColumn<bool>("loginMeanwhile");
        QTest::addColumn<int>("storeCalls"); // made by the start before the store answers
        QTest::newRow("killed while identified")
            << QStringList{QStringLiteral("tok-a")} << false << 1;
        QTest::newRow("identified again after a drop, then killed")
            << QStringList{QStringLiteral("tok-a"), QString(), QStringLiteral("tok-b")} << false
            << 1;
        QTest::newRow("ended at home")
            << QStringList{QStringLiteral("tok-a"), QString()} << false << 0;
        QTest::newRow("killed, then a login during the drop")
            << QStringList{QStringLiteral("tok-a")} << true << 2;
    }
    void aTokenLeftByAnEarlierRunIsDroppedAtStart() {
        QFETCH(QStringList, writes);
        QFETCH(bool, loginMeanwhile);
        QFETCH(int, storeCalls);
        TestEnv env;
        auto earlier = std::make_shared<StalledSecretStore>();
        earlier->release();
        PreferencesManager::configure(earlier, env.settingsFilePath(), 60s);
        for (const QString& token : writes)
            QVERIFY(endsInTheEnd(PreferencesManager::setAppToken(token)));

        // The next start, with a store that answers only when told to.
        auto platform = std::make_shared<StalledSecretStore>();
        platform->values = earlier->values;
        PreferencesManager::configure(platform, env.settingsFilePath(), 60s);
        PreferencesManager::dropAppTokenAtStart();
        QObject context;
        std::optional<QString> first;
        QCoro::connect(PreferencesManager::getAppToken(), &context,
                       [&first](const QString& token) { first = token; });
        QCOMPARE(first, std::optional<QString>(QString()));
        const QString login = QStringLiteral("tok-new");
        if (loginMeanwhile)
            QCoro::connect(PreferencesManager::setAppToken(login), &context, [] {});
        QCOMPARE(platform->started, storeCalls);

        platform->release();
        QTRY_COMPARE_WITH_TIMEOUT(platform->ended, platform->started, kGenerousWaitMs);
        const QString held = loginMeanwhile ? login : QString();
        QCOMPARE(platform->values.value(PreferencesManager::prefKeyAppToken), held);
        QCOMPARE(readInTheEnd(), std::optional<QString>(held));

        // The run after that asks the store only for a token it holds.
        auto later = std::make_shared<StalledSecretStore>();
        later->release();
        later->values = platform->values;
        PreferencesManager::configure(later, env.settingsFilePath(), 60s);
        const int callsBefore = later->started;
        QCOMPARE(readInTheEnd(), std::optional<QString>(held));
        QCOMPARE(later->started - callsBefore, loginMeanwhile ? 1 : 0);
    }

    void clearRemovesEveryKeyAndTheToken() {
        TestEnv env;
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        PreferencesManager::setSocketUrl(QStringLiteral("ws://srv"));
        PreferencesManager::setCompany(Company{});
        awaitTask(PreferencesManager::setAppToken(QStringLiteral("t")));
        awaitTask(PreferencesManager::clear());
        QCOMPARE(PreferencesManager::getBaseUrl(), QString());
        QCOMPARE(PreferencesManager::getSocketUrl(), QString());
        QCOMPARE(PreferencesManager::getCompany(), std::nullopt);
        // Looks into the store directly, because getAppToken can answer with empty text without
        // asking the store and would hide a token left behind.
        QCOMPARE(env.secrets().readNow(PreferencesManager::prefKeyAppToken), QString());
        QSettings raw(env.settingsFilePath(), QSettings::IniFormat);
        // clear() removes the keys themselves, whereas storing an absent record leaves its key
        // with empty text.
        QVERIFY(raw.allKeys().isEmpty());
    }

    void initialScreenFollowsTheStoredSignIn_data() {
        QTest::addColumn<std::optional<bool>>("isLogged");
        QTest::addColumn<bool>("hasStation");
        QTest::addColumn<QString>("socketUrl");
        QTest::addColumn<int>("expected");
        using K = InitialScreen::Kind;
        // No user is saved for this row, and a missing user reads as not logged in, which leads to
        // Auth.
        QTest::newRow("first start") << std::optional<bool>() << false << QString() << int(K::Auth);
        QTest::newRow("sign-in interrupted")
            << std::optional<bool>(false) << true << QStringLiteral("ws://x") << int(K::Auth);
        QTest::newRow("signed in")
            << std::optional<bool>(true) << true << QStringLiteral("ws://x") << int(K::Main);
        // The feed address does not affect the choice: an empty one still leads to Main.
        QTest::newRow("signed in, empty feed address")
            << std::optional<bool>(true) << true << QString() << int(K::Main);
        // A signed-in user without a station gets Blank and is not sent back to Auth.
        QTest::newRow("signed in without station")
            << std::optional<bool>(true) << false << QStringLiteral("ws://x") << int(K::Blank);
    }
    void initialScreenFollowsTheStoredSignIn() {
        QFETCH(std::optional<bool>, isLogged);
        QFETCH(bool, hasStation);
        QFETCH(QString, socketUrl);
        QFETCH(int, expected);
        TestEnv env;
        if (isLogged) {
            User user;
            user.isLogged = isLogged;
            PreferencesManager::setUser(user);
        }
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("4");
        // An absent station is stored as empty text, which the getter reads as nothing.
        PreferencesManager::setOperationCenter(hasStation ? std::optional(station) : std::nullopt);
        PreferencesManager::setSocketUrl(socketUrl);

        const InitialScreen screen = InitialScreen::fromPreferences();
        QCOMPARE(int(screen.kind), expected);
        // The station is dereferenced only for Main, the one expected kind whose rows have a
        // station and a sign-in.
        if (screen.kind == InitialScreen::Kind::Main) {
            QCOMPARE(screen.socketUrl, socketUrl);
            QCOMPARE(screen.operationCenter->idOperationCenter, station.idOperationCenter);
        }
    }

    void unreadableStoredUserKeepsTheBlankScreen() {
        TestEnv env;
        // The temporary object is destroyed at the end of this statement, which writes the value
        // out before the screen is chosen. The text is valid JSON, but an array and not an object.
        QSettings(env.settingsFilePath(), QSettings::IniFormat)
            .setValue(PreferencesManager::prefKeyUser, QStringLiteral("[1,2]"));
        // A damaged user record neither throws out of fromPreferences nor counts as a missing
        // user, which would give Auth.
        QCOMPARE(int(InitialScreen::fromPreferences().kind), int(InitialScreen::Kind::Blank));
    }
};

// Creates a QCoreApplication, which gives the tests an event loop without needing a display. The
// .moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PreferencesTest)
#include "preferences_test.moc"
