#include "await_task.h"
#include "resources/initial_screen.h"
#include "resources/json_io.h"
#include "resources/keychain_secret_store.h"
#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"
#include "test_env.h"

#include <QSettings>
#include <QtTest>

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    void baseUrlIsEmptyUntilWrittenThenSuffixed_data() {
        QTest::addColumn<bool>("write");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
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
        const User fresh = PreferencesManager::getUser();
        QCOMPARE(fresh.isLogged, std::optional<bool>(false));
        QVERIFY(!fresh.idUser && !fresh.name);

        User user;
        user.idUser = QStringLiteral("7");
        user.name = QStringLiteral("Ana");
        PreferencesManager::setUser(user);
        QCOMPARE(PreferencesManager::getUser().isLogged, std::optional<bool>(false));
        QCOMPARE(PreferencesManager::getUser().name, std::optional<QString>("Ana"));

        user.isLogged = true;
        PreferencesManager::setUser(user);
        QCOMPARE(PreferencesManager::getUser().isLogged, std::optional<bool>(true));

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
        QVERIFY(raw.contains(PreferencesManager::prefKeyCompany));
        QCOMPARE(raw.value(PreferencesManager::prefKeyCompany).toString(), QString());
    }

    void blankStoredRecordReadsAsNothingAndGarbageThrows() {
        TestEnv env;
        {
            QSettings raw(env.settingsFilePath(), QSettings::IniFormat);
            raw.setValue(PreferencesManager::prefKeyOperationCenter, QStringLiteral("   "));
            raw.setValue(PreferencesManager::prefKeyCompany, QStringLiteral("{not json"));
        }
        QCOMPARE(PreferencesManager::getOperationCenter(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PreferencesManager::getCompany());
    }

    void recordsRoundTripThroughTheirJson() {
        TestEnv env;
        OperationCenter station;
        station.idOperationCenter = QStringLiteral("11");
        station.dsOperationCenter = QStringLiteral("Estación Ñandú");
        Printer printer{QStringLiteral("Caja 1"), QStringLiteral("Térmica")};
        PreferencesManager::setOperationCenter(station);
        PreferencesManager::setDocumentPrinter(printer);
        PreferencesManager::setSocketUrl(QStringLiteral("ws://h/ws"));
        QCOMPARE(PreferencesManager::getOperationCenter()->dsOperationCenter,
                 station.dsOperationCenter);
        QCOMPARE(PreferencesManager::getDocumentPrinter()->printerDescription,
                 printer.printerDescription);
        QCOMPARE(PreferencesManager::getCouponsPrinter(), std::nullopt);
        QCOMPARE(PreferencesManager::getSocketUrl(), QStringLiteral("ws://h/ws"));
    }

    void tokenNeverReachesTheSettingsFile() {
        TestEnv env;
        const QString token = QStringLiteral("tok-8f1e2d3c4b5a");
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        awaitTask(PreferencesManager::setAppToken(token));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, token);
        QVERIFY(!env.settingsFileBytes().isEmpty());
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
        QVERIFY(!env.settingsFileBytes().contains(PreferencesManager::prefKeyAppToken.toUtf8()));

        awaitTask(PreferencesManager::setAppToken(QString()));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, QString());
    }

    // On a machine without a platform secret store the keychain store must keep working in
    // memory, and still never write the token to disk.
    void keychainStoreFallsBackToMemoryWithoutTouchingDisk() {
        TestEnv env;
        auto store = std::make_shared<KeychainSecretStore>(QStringLiteral("varko-test"));
        PreferencesManager::configure(store, env.settingsFilePath());
        PreferencesManager::setBaseUrl(QStringLiteral("http://srv"));
        const QString token = QStringLiteral("tok-keychain-42");
        awaitTask(PreferencesManager::setAppToken(token));
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, token);
        QVERIFY(!env.settingsFileBytes().contains(token.toUtf8()));
        awaitTask(PreferencesManager::clear());
        QCOMPARE(awaitTask(PreferencesManager::getAppToken()).value, QString());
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
        QCOMPARE(env.secrets().readNow(PreferencesManager::prefKeyAppToken), QString());
        QSettings raw(env.settingsFilePath(), QSettings::IniFormat);
        QVERIFY(raw.allKeys().isEmpty());
    }

    void initialScreenFollowsTheStoredSignIn_data() {
        QTest::addColumn<std::optional<bool>>("isLogged");
        QTest::addColumn<bool>("hasStation");
        QTest::addColumn<QString>("socketUrl");
        QTest::addColumn<int>("expected");
        using K = InitialScreen::Kind;
        QTest::newRow("first start") << std::optional<bool>() << false << QString() << int(K::Auth);
        QTest::newRow("sign-in interrupted")
            << std::optional<bool>(false) << true << QStringLiteral("ws://x") << int(K::Auth);
        QTest::newRow("signed in")
            << std::optional<bool>(true) << true << QStringLiteral("ws://x") << int(K::Main);
        QTest::newRow("signed in, empty feed address")
            << std::optional<bool>(true) << true << QString() << int(K::Main);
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
        PreferencesManager::setOperationCenter(hasStation ? std::optional(station) : std::nullopt);
        PreferencesManager::setSocketUrl(socketUrl);

        const InitialScreen screen = InitialScreen::fromPreferences();
        QCOMPARE(int(screen.kind), expected);
        if (screen.kind == InitialScreen::Kind::Main) {
            QCOMPARE(screen.socketUrl, socketUrl);
            QCOMPARE(screen.operationCenter->idOperationCenter, station.idOperationCenter);
        }
    }

    void unreadableStoredUserKeepsTheBlankScreen() {
        TestEnv env;
        QSettings(env.settingsFilePath(), QSettings::IniFormat)
            .setValue(PreferencesManager::prefKeyUser, QStringLiteral("[1,2]"));
        QCOMPARE(int(InitialScreen::fromPreferences().kind), int(InitialScreen::Kind::Blank));
    }
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "preferences_test.moc"
