#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// Where the terminal's log lines go: a file in the per-user application-data folder (a Windows
// GUI program has no console), rotated by size, and stderr as well, where one is attached.
// While an instance lives it receives every Qt message of the process; its destruction gives
// the previous handler back. One instance at a time, created by main() before anything logs.
class LogFile {
public:
    struct Limits {
        qint64 maxFileBytes = 2 * 1024 * 1024;
        // The current file and the older ones kept beside it (varko.1.log is the newest of those).
        int files = 5;
    };

    explicit LogFile(const QString& directory);
    LogFile(const QString& directory, Limits limits);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The per-user folder: AppLocalDataLocation/logs.
    static QString defaultDirectory();
    // The current file, or the empty text when it could not be opened (lines then go to
    // stderr only).
    QString filePath() const;
    // One line as it is written: local time with milliseconds, level, category when it is not
    // the default one, then the message, its further lines indented.
    static QByteArray formatLine(QtMsgType type, const char* category, const QString& message);

private:
    static void handleMessage(QtMsgType type, const QMessageLogContext& context,
                              const QString& message);
    void write(const QByteArray& line);
    void rotate();
    QString numberedPath(int index) const;
    QString openingLine() const;

    QString directory_;
    Limits limits_;
    QFile file_;
    QMutex mutex_;
    QtMessageHandler previous_ = nullptr;
};
