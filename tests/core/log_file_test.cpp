// The log file: its lines (time, level, category, message), the line that opens every run,
// rotation by size, a folder that cannot be written, and the handler given back at the end.

#include "resources/log_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the log through Qt's own logging macros: a LogFile takes over the process-wide message
// handler while it lives, so the tests just call qWarning and its siblings. Most tests keep the
// LogFile in an inner scope, let it go, and only then read the file back with linesOf. Each test
// has its own temporary folder, but the handler and the recorded messages are shared by the whole
// process, so a test that changes them must put them back.
Q_LOGGING_CATEGORY(lcSample, "varko.sample")

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The newline ending the last entry leaves an empty piece after the split, dropped below:
    // "a\nb\n" splits into three pieces and counts as two lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Qt takes a plain function as message handler, which cannot carry state, so the recorded messages
// live here and must be cleared before use.
QStringList seen;
void recordingHandler(QtMsgType, const QMessageLogContext&, const QString& message) {
    seen << message;
}

} // namespace

class LogFileTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests because the opening line checked below carries this name and version.
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral("Varko"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.17"));
    }

    void linesCarryTimeLevelAndCategory() {
        QTemporaryDir dir;
        {
            LogFile log(dir.path() + QStringLiteral("/logs"));
            QCOMPARE(log.filePath(), dir.path() + QStringLiteral("/logs/varko.log"));
            qDebug("uno");
            qInfo("dos");
            qWarning("tres");
            qCritical("cuatro");
            qCWarning(lcSample, "cinco");
            // Mixes both kinds of line break; the whole-line comparison of "segunda" below also
            // shows that no carriage return stays behind.
            qWarning("primera\nsegunda\r\ntercera");
        }
        const QStringList lines = linesOf(dir.path() + QStringLiteral("/logs/varko.log"));
        // One opening line, five single-line messages and three lines from the last message: 1 + 5
        // + 3 = 9.
        QCOMPARE(lines.size(), 9);
        const QString time = QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )");
        QVERIFY2(QRegularExpression(QStringLiteral("^") + time +
                                    QStringLiteral("INFO  Varko 1\\.0\\.17 starts on "))
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY(lines[0].contains(QSysInfo::prettyProductName()));
        QVERIFY(lines[0].contains(QSysInfo::currentCpuArchitecture()));
        // Levels are padded to five characters, so INFO and WARN are followed by two spaces. The
        // category is written only when it is not the default one.
        const QStringList expected{
            "DEBUG uno",    "INFO  dos", "WARN  tres", "ERROR cuatro", "WARN  varko.sample: cinco",
            "WARN  primera"};
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(QRegularExpression(QStringLiteral("^") + time +
                                        QRegularExpression::escape(expected[i]) + "$")
                         .match(lines[i + 1])
                         .hasMatch(),
                     qPrintable(lines[i + 1]));
        }
        // The further lines of one message are indented, so they cannot pass for entries.
        QCOMPARE(lines[7], QStringLiteral("    segunda"));
        QCOMPARE(lines[8], QStringLiteral("    tercera"));
    }

    void everyRunAppendsItsOwnOpeningLine() {
        QTemporaryDir dir;
        // The LogFile ends with each pass, so the second one must append to the existing file: two
        // runs of two lines give four.
        for (int run = 0; run < 2; ++run) {
            LogFile log(dir.path());
            qWarning("run %d", run);
        }
        const QStringList lines = linesOf(dir.path() + QStringLiteral("/varko.log"));
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].contains(QStringLiteral("starts on")));
        QVERIFY(lines[1].endsWith(QStringLiteral("run 0")));
        QVERIFY(lines[2].contains(QStringLiteral("starts on")));
        QVERIFY(lines[3].endsWith(QStringLiteral("run 1")));
    }

    void rotatesBySizeKeepingTheNewestLines() {
        QTemporaryDir dir;
        // An entry here takes about 39 bytes, so 200 of them (some 7800 bytes) overflow three
        // files of 1000 and the oldest, with the opening line, must go.
        const LogFile::Limits limits{1000, 3};
        {
            LogFile log(dir.path(), limits);
            for (int i = 0; i < 200; ++i)
                qWarning("line %03d", i);
        }
        const QStringList files =
            QDir(dir.path()).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
        // The higher the number, the older the file, hence the reading order below.
        QCOMPARE(files, (QStringList{"varko.1.log", "varko.2.log", "varko.log"}));
        QStringList all;
        for (const char* name : {"varko.2.log", "varko.1.log", "varko.log"}) {
            const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(QFileInfo(path).size() <= limits.maxFileBytes);
            // A file is handed on only once it is about full.
            if (qstrcmp(name, "varko.log") != 0)
                QVERIFY(QFileInfo(path).size() > limits.maxFileBytes - 100);
            all += linesOf(path);
        }
        // Oldest to newest across the files, nothing lost between them, the last line last.
        QVERIFY(all.last().endsWith(QStringLiteral("line 199")));
        // How many lines survive is not fixed, so counting starts from the oldest one found; a
        // gap, a repeat or a foreign line then breaks the sequence.
        const int first = all.first().right(3).toInt();
        for (int i = 0; i < all.size(); ++i)
            QVERIFY2(
                all[i].endsWith(QStringLiteral("line %1").arg(first + i, 3, 10, QLatin1Char('0'))),
                qPrintable(all[i]));
    }

    void aFolderThatCannotBeWrittenLogsToStderrOnly() {
        QTemporaryDir dir;
        const QString blocker = dir.path() + QStringLiteral("/logs");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should be
        file.close();
        LogFile log(blocker);
        QCOMPARE(log.filePath(), QString());
        qWarning("still fine");
        // Nothing was written into the blocking file either.
        QCOMPARE(QFileInfo(blocker).size(), 0);
    }

    void givesThePreviousHandlerBack() {
        QTemporaryDir dir;
        // Installed before the LogFile, so that this is the handler it has to give back.
        const QtMessageHandler original = qInstallMessageHandler(&recordingHandler);
        seen.clear();
        {
            LogFile log(dir.path());
            qWarning("into the file");
        }
        qWarning("after the file");
        // Restored before the comparisons, since a failing one returns at once and would leave the
        // recording handler in place for whatever runs next.
        qInstallMessageHandler(original);
        // The message logged while the LogFile lived is absent: it was not passed on to the
        // previous handler.
        QCOMPARE(seen, QStringList{QStringLiteral("after the file")});
        const QStringList lines = linesOf(dir.path() + QStringLiteral("/varko.log"));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[1].endsWith(QStringLiteral("into the file")));
    }
};

QTEST_GUILESS_MAIN(LogFileTest)
#include "log_file_test.moc"
