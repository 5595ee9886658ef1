/*
 * Copies Qt's log messages to stderr and to a set of numbered files limited in size. The
 * constructor opens the current file, writes an opening line and then installs the message
 * handler; from there a message passes through handleMessage, formatLine and write, which rotates
 * the files first when the line would not fit. One mutex covers both output and rotation, so lines
 * from several threads do not mix. When the file cannot be opened, logging goes on to stderr
 * alone.
 */
#include "resources/log_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt's message handler is a plain function; it reaches the one live instance through this.
std::atomic<LogFile*> active{nullptr};

// The names are padded to five characters so the texts after them line up.
const char* levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO ";
    case QtWarningMsg:
        return "WARN ";
    case QtCriticalMsg:
        return "ERROR";
    case QtFatalMsg:
        return "FATAL";
    }
    return "?    ";
}

} // namespace

LogFile::LogFile(const QString& directory) : LogFile(directory, Limits{}) {}

LogFile::LogFile(const QString& directory, Limits limits) : directory_(directory), limits_(limits) {
    // At least one file, so the index files - 1 in rotate() cannot become negative.
    limits_.files = std::max(limits_.files, 1);
    if (QDir().mkpath(directory_)) {
        file_.setFileName(numberedPath(0));
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
            file_.setFileName(QString());
    }
    write(formatLine(QtInfoMsg, nullptr, openingLine()));
    // Set before the handler is installed, so the first message routed here already finds the
    // instance.
    active.store(this);
    previous_ = qInstallMessageHandler(&LogFile::handleMessage);
}

LogFile::~LogFile() {
    qInstallMessageHandler(previous_);
    active.store(nullptr);
}

QString LogFile::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/logs");
}

QString LogFile::filePath() const {
    return file_.isOpen() ? file_.fileName() : QString();
}

QByteArray LogFile::formatLine(QtMsgType type, const char* category, const QString& message) {
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
    line += ' ';
    line += levelName(type);
    line += ' ';
    // Qt names the category "default" when the caller gave none, so it is left out.
    if (category && qstrcmp(category, "default") != 0) {
        line += category;
        line += ": ";
    }
    QString text = message;
    // A message of several lines stays one entry: its further lines are indented, so nothing
    // it carries can pass for an entry of its own.
    text.replace(QLatin1Char('\r'), QString());
    text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    line += text.toUtf8();
    line += '\n';
    return line;
}

void LogFile::handleMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (LogFile* log = active.load())
        log->write(formatLine(type, context.category, message));
    if (type == QtFatalMsg)
        std::abort();
}

void LogFile::write(const QByteArray& line) {
    QMutexLocker lock(&mutex_);
    // Where no console is attached (a Windows GUI program) this write goes nowhere.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (!file_.isOpen())
        return;
    // An empty file takes a line of any length, since rotating would gain no room. With a limit of
    // 1000 bytes and 950 in the file, a line of 50 still fits and one of 51 rotates first.
    if (file_.size() > 0 && file_.size() + line.size() > limits_.maxFileBytes)
        rotate();
    if (file_.isOpen()) {
        file_.write(line);
        // Every line reaches the disk at once: the last lines before a crash are the useful ones.
        file_.flush();
    }
}

void LogFile::rotate() {
    file_.close();
    // With three files, varko.2.log is removed, varko.1.log becomes varko.2.log and varko.log
    // becomes varko.1.log. The loop runs from the oldest down because QFile::rename does not
    // overwrite an existing file. With one file the loop does nothing and varko.log itself is
    // removed.
    QFile::remove(numberedPath(limits_.files - 1));
    for (int index = limits_.files - 2; index >= 0; --index)
        QFile::rename(numberedPath(index), numberedPath(index + 1));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        file_.setFileName(QString());
}

QString LogFile::numberedPath(int index) const {
    return directory_ +
           (index == 0 ? QStringLiteral("/varko.log") : QStringLiteral("/varko.%1.log").arg(index));
}

QString LogFile::openingLine() const {
    // Trimming drops the space left over when no version is set.
    const QString program =
        QStringLiteral("%1 %2")
            .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
            .trimmed();
    return QStringLiteral("%1 starts on %2 (%3), Qt %4")
        .arg(program, QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture(),
             QString::fromLatin1(qVersion()));
}
