// From process start to the first painted pump monitor, and the terminal's resident memory with
// the pumps on screen, each beside the same figures of an anchor launched the same way: a bare Qt
// Widgets window that paints one text (bare_window). Starts the station simulator in this
// process with the given number of pumps, stores a completed sign-in in a private settings file,
// then launches the anchor and the terminal in turn several times and waits for each one's
// start-up line.
//
//   startup_bench [--pumps N] [--runs N] [--settle-ms N] [--terminal PATH] [--secret-store]
//
// --terminal times another build of the terminal (an earlier one, say) instead of this tree's.
// --secret-store runs both programs on a session bus of their own (a private dbus-daemon with no
// secret service on it), so the terminal's credential store is the platform's, reached over the
// bus as on a desktop session, instead of the memory it falls back to without a bus.
//
// Both log their line once the paint pass that drew the monitor (or the text) has ended, and say
// the size of the window they painted, which is the screen's available area.
//
// Both run on the platform given by QT_QPA_PLATFORM; when unset, on the display when there is
// one, else offscreen.
#include "model/response/login_response.h"
#include "resources/api_provider.h"
#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"
#include "station_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <qcoro/qcorotask.h>

namespace {

constexpr int kStartTimeoutMs = 30'000;

// The terminal's settings file under a private configuration folder.
QString settingsFileIn(const QString& configHome) {
    return QDir(configHome).filePath(QStringLiteral("Varko/varko.conf"));
}

// Signs in at the simulator as the demo user and stores what the sign-in screens store.
bool storeSignIn(const StationSimulator& sim, const QString& stationId) {
    PreferencesManager::setBaseUrl(sim.address());
    ApiProvider provider{HttpClient(sim.apiKey())};
    const LoginResponse reply =
        QCoro::waitFor(provider.doLoginApiCall(QStringLiteral("demo"), QStringLiteral("demo1234")));
    if (!reply.base.isSuccess() || !reply.user || !reply.companies || reply.companies->isEmpty())
        return false;
    User user = *reply.user;
    user.isLogged = true; // the last step of the sign-in wizard
    PreferencesManager::setUser(user);
    // A terminal in service starts with no attendant identified: the last one's token was
    // dropped when the screen went home.
    QCoro::waitFor(PreferencesManager::setAppToken(QString()));
    if (reply.businessGroup && !reply.businessGroup->isEmpty())
        PreferencesManager::setBusinessGroup(reply.businessGroup->first());
    const Company company = reply.companies->first();
    PreferencesManager::setCompany(company);
    PreferencesManager::setSocketUrl(company.urlSocketPumpsListener.value_or(QString()));
    for (const OperationCenter& station :
         reply.operationCenter.value_or(QList<OperationCenter>{})) {
        if (station.idOperationCenter == stationId) {
            PreferencesManager::setOperationCenter(station);
            return true;
        }
    }
    return false;
}

// A private session bus for the programs timed, gone with the object.
class SessionBus {
public:
    ~SessionBus() {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
    // Its address, or an empty string when the daemon did not start.
    QString start() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted())
            return {};
        QByteArray out;
        while (!out.contains('\n') && daemon_.waitForReadyRead(kStartTimeoutMs))
            out += daemon_.readAllStandardOutput();
        return QString::fromLatin1(out.trimmed());
    }

private:
    QProcess daemon_;
};

struct Run {
    qint64 firstPaintMs = -1;
    qint64 rssKb = -1;
    QByteArray paintedLine; // what the terminal said it painted
};

qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Runs the event loop (the simulator lives in it) until the loop is told to quit or the time is
// up. It sleeps while nothing happens: a harness that spins takes a processor from the program it
// times.
void runLoop(QEventLoop& loop, int ms) {
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(ms);
    loop.exec();
}

Run runOnce(const QString& program, const QProcessEnvironment& environment, int settleMs) {
    Run run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray errors;
    QElapsedTimer clock;
    QEventLoop starting;
    QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
        errors += process.readAllStandardError();
        const qsizetype at = errors.indexOf("pump monitor painted");
        if (run.firstPaintMs < 0 && at >= 0) {
            run.firstPaintMs = clock.elapsed();
            run.paintedLine = errors.mid(at).split('\n').first();
            starting.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &starting, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &starting, &QEventLoop::quit);
    clock.start();
    process.start(program, {});
    runLoop(starting, kStartTimeoutMs);
    if (run.firstPaintMs >= 0) {
        // Let the live feed run a while, so the figure is the steady state, not the first frame.
        QEventLoop settling;
        runLoop(settling, settleMs);
        run.rssKb = residentKb(process.processId());
    } else {
        std::fprintf(stderr, "%s did not paint:\n%s\n", qPrintable(program), errors.constData());
    }
    process.kill();
    process.waitForFinished();
    return run;
}

qint64 median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption pumpsOption(QStringLiteral("pumps"), QStringLiteral("Pumps"),
                                         QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs"),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption settleOption(QStringLiteral("settle-ms"),
                                          QStringLiteral("Wait before reading the memory"),
                                          QStringLiteral("N"), QStringLiteral("3000"));
    const QCommandLineOption terminalOption(
        QStringLiteral("terminal"), QStringLiteral("The terminal program to time"),
        QStringLiteral("PATH"), QStringLiteral(VARKO_TERMINAL_PATH));
    const QCommandLineOption secretStoreOption(
        QStringLiteral("secret-store"),
        QStringLiteral("Run on a private session bus, so the platform's secret store is asked"));
    parser.addOptions({pumpsOption, runsOption, settleOption, terminalOption, secretStoreOption});
    parser.process(app);

    QTemporaryDir configHome;
    PreferencesManager::configure(std::make_shared<MemorySecretStore>(),
                                  settingsFileIn(configHome.path()));
    StationSimulator sim;
    sim.setPumpCount(parser.value(pumpsOption).toInt());
    sim.setDemoMode(true);
    if (!sim.start() || !storeSignIn(sim, sim.demoStation())) {
        std::fprintf(stderr, "the simulator did not start or the sign-in failed\n");
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    environment.insert(QStringLiteral("VARKO_API_KEY"), sim.apiKey());
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("varko.startup.info=true"));
    SessionBus bus;
    if (parser.isSet(secretStoreOption)) {
        const QString address = bus.start();
        if (address.isEmpty()) {
            std::fprintf(stderr, "the private session bus did not start\n");
            return 1;
        }
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    } else {
        // Without a bus the terminal keeps its token in memory and never asks the platform.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }
    // On a display (Xvfb's, say) the programs paint there, at the screen's size; the offscreen
    // platform's screen is a small square of its own.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           environment.contains(QStringLiteral("DISPLAY"))
                               ? QStringLiteral("xcb")
                               : QStringLiteral("offscreen"));

    QList<qint64> paints;
    QList<qint64> memory;
    QList<qint64> anchorPaints;
    QList<qint64> anchorMemory;
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int settleMs = parser.value(settleOption).toInt();
    const QString terminalPath = parser.value(terminalOption);
    for (int i = 0; i < runs; ++i) {
        // Turn about, so neither always starts right after the other has left.
        Run terminal;
        Run anchor;
        if (i % 2 == 0) {
            anchor = runOnce(QStringLiteral(VARKO_BARE_WINDOW_PATH), environment, settleMs);
            terminal = runOnce(terminalPath, environment, settleMs);
        } else {
            terminal = runOnce(terminalPath, environment, settleMs);
            anchor = runOnce(QStringLiteral(VARKO_BARE_WINDOW_PATH), environment, settleMs);
        }
        if (terminal.firstPaintMs < 0 || anchor.firstPaintMs < 0)
            return 1;
        std::printf("run %d: first painted monitor after %lld ms, resident %lld KiB (%s); "
                    "bare window after %lld ms, resident %lld KiB (%s)\n",
                    i + 1, qlonglong(terminal.firstPaintMs), qlonglong(terminal.rssKb),
                    terminal.paintedLine.constData(), qlonglong(anchor.firstPaintMs),
                    qlonglong(anchor.rssKb), anchor.paintedLine.constData());
        paints << terminal.firstPaintMs;
        memory << terminal.rssKb;
        anchorPaints << anchor.firstPaintMs;
        anchorMemory << anchor.rssKb;
    }
    std::printf("%s%s pumps, %d runs: start to first painted monitor median %lld ms (max %lld); "
                "resident memory median %.1f MiB (max %.1f)\n",
                parser.isSet(secretStoreOption) ? "secret store over a session bus, " : "",
                qPrintable(parser.value(pumpsOption)), runs, qlonglong(median(paints)),
                qlonglong(*std::max_element(paints.begin(), paints.end())),
                double(median(memory)) / 1024.0,
                double(*std::max_element(memory.begin(), memory.end())) / 1024.0);
    std::printf("bare window, %d runs: start to first paint median %lld ms (max %lld); resident "
                "memory median %.1f MiB (max %.1f)\n",
                runs, qlonglong(median(anchorPaints)),
                qlonglong(*std::max_element(anchorPaints.begin(), anchorPaints.end())),
                double(median(anchorMemory)) / 1024.0,
                double(*std::max_element(anchorMemory.begin(), anchorMemory.end())) / 1024.0);
    std::printf("terminal over bare window: start %.2fx, resident memory +%.1f MiB\n",
                double(median(paints)) / double(std::max<qint64>(1, median(anchorPaints))),
                double(median(memory) - median(anchorMemory)) / 1024.0);
    return 0;
}
