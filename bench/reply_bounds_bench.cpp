// How far a misbehaving reply can push one call of the terminal's HTTP layer: the peak memory
// of the process under an endless reply and a 50 MB reply, and how long a reply that trickles
// keeps the call busy. Each scenario runs in a process of its own (this program started again
// with the scenario's name), so each peak is that scenario's alone.
//
//   reply_bounds_bench                       every scenario with the terminal's own limits
//   reply_bounds_bench --interval-ms 1000    the trickle at one byte a second (the default)
//   reply_bounds_bench --deadline-ms 5000    a shorter deadline than the terminal's
//   reply_bounds_bench <scenario> [options]  one scenario in this process: endless, array
//                                            (50 MB, its length announced), array-unannounced
//                                            (50 MB ended by closing), trickle
//
// The peak is the resident set's high-water mark (VmHWM); it is read on Linux only.

#include "raw_reply_server.h"
#include "resources/api_error.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {

// The process's resident high-water mark in KiB, or -1 where it cannot be read.
qint64 peakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QCoro::Task<QString> callOnce(HttpClient client, QString url) {
    try {
        co_await ApiProvider::send(std::move(client), "POST", std::move(url), {},
                                   QByteArray(R"({"amount":"650"})"));
        co_return QStringLiteral("answered");
    } catch (const ApiError& error) {
        co_return QString::fromUtf8(error.what()) + (error.isUncertain()
                                                         ? QStringLiteral(" [sent, no answer]")
                                                         : QStringLiteral(" [not sent]"));
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
}

// One scenario in this process; prints one line of figures.
int runScenario(const QString& name, const HttpClient::Limits& limits, int intervalMs) {
    RawReplyServer::Mode mode = RawReplyServer::Mode::endless;
    qint64 bodyBytes = 0;
    bool announced = true;
    if (name == QLatin1String("array") || name == QLatin1String("array-unannounced")) {
        mode = RawReplyServer::Mode::sized;
        bodyBytes = 50 * 1000 * 1000;
        announced = name == QLatin1String("array");
    } else if (name == QLatin1String("trickle")) {
        mode = RawReplyServer::Mode::trickle;
    } else if (name != QLatin1String("endless")) {
        std::fprintf(stderr, "unknown scenario %s\n", qUtf8Printable(name));
        return 2;
    }
    RawReplyServer server(mode, bodyBytes, intervalMs, announced);
    const qint64 before = peakResidentKiB();
    QElapsedTimer clock;
    clock.start();
    const QString outcome = QCoro::waitFor(
        callOnce(HttpClient(QStringLiteral("k"), limits), server.address() + QStringLiteral("/x")));
    const qint64 busyMs = clock.elapsed();
    const qint64 peak = peakResidentKiB();
    std::printf("%-17s busy %8lld ms | peak RSS %7.1f MiB (%+.1f MiB over the %5.1f MiB before "
                "the call) | server sent %10lld bytes | %s\n",
                qUtf8Printable(name), busyMs, double(peak) / 1024, double(peak - before) / 1024,
                double(before) / 1024, server.bodyBytesWritten(), qUtf8Printable(outcome));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(
        QStringLiteral("scenario"),
        QStringLiteral("endless, array, array-unannounced or trickle; all when absent"));
    const QCommandLineOption interval(QStringLiteral("interval-ms"),
                                      QStringLiteral("trickle: ms between bytes"),
                                      QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption deadline(QStringLiteral("deadline-ms"),
                                      QStringLiteral("the call's deadline"), QStringLiteral("ms"),
                                      QString::number(HttpClient::kDefaultDeadlineMs));
    parser.addOptions({interval, deadline});
    parser.addHelpOption();
    parser.process(app);

    HttpClient::Limits limits;
    limits.deadlineMs = parser.value(deadline).toInt();
    const int intervalMs = parser.value(interval).toInt();
    if (!parser.positionalArguments().isEmpty())
        return runScenario(parser.positionalArguments().first(), limits, intervalMs);

    std::printf("limits: silence %d ms, deadline %d ms, body cap %lld bytes\n",
                limits.transferTimeoutMs, limits.deadlineMs, limits.maxReplyBytes);
    std::fflush(stdout);
    for (const QString& scenario :
         {QStringLiteral("endless"), QStringLiteral("array"), QStringLiteral("array-unannounced"),
          QStringLiteral("trickle")}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {scenario, QStringLiteral("--interval-ms"), QString::number(intervalMs),
                     QStringLiteral("--deadline-ms"), QString::number(limits.deadlineMs)});
        child.waitForFinished(-1);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
