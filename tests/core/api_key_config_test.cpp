/*
 * Pins down the rules for the API key: its shape, the two sources it can come from and what an
 * error may say. The tests steer the loader through process-wide environment variables, so
 * cleanup() has to remove them before the next test starts.
 */
#include "resources/api_key_config.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// 86 letters plus two padding signs make the 88 characters a key must have.
const QString kValidKey = QString(86, 'A') + QStringLiteral("==");
}

class ApiKeyConfigTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        qunsetenv("VARKO_API_KEY");
        qunsetenv("VARKO_API_KEY_FILE");
    }

    void keyShape_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("88 with padding") << kValidKey << true;
        // 44 + 44 = 88 characters without padding: the equals signs are accepted at the end, not
        // required.
        QTest::newRow("88 plain") << QString(44, 'a') + QString(44, '+') << true;
        QTest::newRow("87") << QString(87, 'A') << false;
        QTest::newRow("89") << QString(89, 'A') << false;
        QTest::newRow("padding in the middle")
            << QString(43, 'A') + "=" + QString(44, 'A') << false;
        QTest::newRow("foreign character") << QString(87, 'A') + "-" << false;
        QTest::newRow("empty") << QString() << false;
    }
    void keyShape() {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(ApiKeyConfig::isValid(key), valid);
    }

    void environmentWinsAndFileIsTrimmed() {
        QTemporaryDir dir;
        const QString path = dir.filePath("api-key");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line end must not reach the key, or the comparison with kValidKey below fails.
        file.write((kValidKey + "\r\n").toUtf8());
        file.close();

        qputenv("VARKO_API_KEY_FILE", path.toUtf8());
        auto fromFile = ApiKeyConfig::load();
        QVERIFY(fromFile.ok());
        QCOMPARE(fromFile.key, kValidKey);

        const QString other = QString(88, 'B');
        // The file variable is still set and names a readable key, so getting this one back proves
        // which source is preferred.
        qputenv("VARKO_API_KEY", other.toUtf8());
        QCOMPARE(ApiKeyConfig::load().key, other);
    }

    void badKeyIsAClearErrorThatNeverShowsTheKey() {
        const QByteArray bad = "secret-but-too-short";
        qputenv("VARKO_API_KEY", bad);
        const auto result = ApiKeyConfig::load();
        QVERIFY(!result.ok());
        // A rejected key is dropped from the result too, not just flagged.
        QVERIFY(result.key.isEmpty());
        QVERIFY(!result.error.contains(QString::fromUtf8(bad)));
        QVERIFY(result.error.contains("88"));
    }

    void unreadableKeyFileIsReported() {
        qputenv("VARKO_API_KEY_FILE", "/nonexistent/varko/api-key");
        const auto result = ApiKeyConfig::load();
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains("/nonexistent/varko/api-key"));
    }
};

QTEST_GUILESS_MAIN(ApiKeyConfigTest)
#include "api_key_config_test.moc"
