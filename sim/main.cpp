// varko-station-sim: serves the station endpoints on 127.0.0.1 for demos and manual testing.
#include "station_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <optional>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// SIGINT and SIGTERM are blocked and read from a signalfd, so stopping goes through the event
// loop like any other event: no handler runs at an arbitrary point and no global is needed.
int blockTerminationSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking has to come first: a signal left unblocked would take its default action and end
    // the process instead of waiting to be read from the descriptor.
    if (pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return -1;
    // Passing -1 asks for a new descriptor. SFD_NONBLOCK is what lets the read loop in main end
    // once no signal is pending; a blocking descriptor would freeze the event loop there.
    return signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Accepts 0 to 65535, where 0 asks for any free port. "-1", "abc" and empty text fail the
// conversion; "70000" converts but is over the limit, and without that check the cast would wrap
// it to 4464.
std::optional<quint16> portNumber(const QString& text) {
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// "METHOD path | name: value | ...": what a smoke test of another build of the terminal checks.
// The key and the token are never written, only whether they were right or there.
QByteArray requestLogLine(const ReceivedRequest& request, const QString& apiKey) {
    QByteArray line = request.method + ' ' + request.path.toUtf8();
    for (const auto& [name, value] : request.headers) {
        // A copy, so masking changes only what is logged and leaves the recorded request as it
        // was.
        QByteArray shown = value;
        // HTTP header names ignore case, so a client that sends "api-key" must be masked too.
        if (name.compare("API-key", Qt::CaseInsensitive) == 0)
            shown = value == apiKey.toUtf8() ? "(valid)" : "(invalid)";
        else if (name.compare("APP-token", Qt::CaseInsensitive) == 0)
            shown = value.isEmpty() ? "(empty)" : "(present)";
        line += " | " + name + ": " + shown;
    }
    return line + '\n';
}

} // namespace

// Returns 2 for an option value it rejects or a request log it can't open, 1 when the simulator
// doesn't start, and otherwise the event loop's own status.
int main(int argc, char* argv[]) {
    // Before QCoreApplication, so every thread Qt starts inherits the blocked mask.
    const int signalFd = blockTerminationSignals();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("varko-station-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Servidor de estación simulado para demostraciones y pruebas."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Puerto TCP (0 = cualquiera libre)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Archivo JSON con los datos iniciales."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption printKeyOption(
        QStringLiteral("print-api-key"),
        QStringLiteral(
            "Escribe también la API-key de la semilla (para el script de demostración)."));
    const QCommandLineOption stompPortOption(
        QStringLiteral("stomp-port"),
        QStringLiteral("Puerto del canal en vivo de las bombas (0 = cualquiera libre)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption pumpsOption(
        QStringLiteral("pumps"),
        QStringLiteral("Reemplaza las bombas de cada estación por N bombas generadas, "
                       "en todos los estados posibles."),
        QStringLiteral("N"));
    const QCommandLineOption demoOption(
        QStringLiteral("demo"),
        QStringLiteral("Mueve las bombas cada pocos segundos (activado por omisión)."));
    const QCommandLineOption noDemoOption(QStringLiteral("no-demo"),
                                          QStringLiteral("Deja las bombas quietas."));
    const QCommandLineOption requestLogOption(
        QStringLiteral("request-log"),
        QStringLiteral("Anota cada solicitud recibida (método, ruta y encabezados; la API-key y "
                       "el APP-token sólo como válida/presente) en FILE, una por línea."),
        QStringLiteral("FILE"));
    parser.addOptions({portOption, stompPortOption, seedOption, printKeyOption, pumpsOption,
                       demoOption, noDemoOption, requestLogOption});
    // Exits the process by itself after --help or on an unknown option, so the code below sees
    // only known options.
    parser.process(app);

    const std::optional<quint16> port = portNumber(parser.value(portOption));
    const std::optional<quint16> stompPort = portNumber(parser.value(stompPortOption));
    if (!port || !stompPort) {
        // Names the first bad value: with --port 99999 --stomp-port x, port is empty and the
        // message shows 99999; the STOMP value is shown only when --port was good.
        std::fprintf(stderr, "varko-station-sim: puerto inválido: %s\n",
                     qUtf8Printable(parser.value(port ? stompPortOption : portOption)));
        return 2;
    }
    // Stays empty without --pumps, and the station's pumps are then left as loaded.
    std::optional<int> pumpCount;
    if (parser.isSet(pumpsOption)) {
        bool ok = false;
        pumpCount = parser.value(pumpsOption).toInt(&ok);
        if (!ok || *pumpCount < 1 || *pumpCount > StationSimulator::kMaxPumpCount) {
            std::fprintf(stderr, "varko-station-sim: cantidad de bombas inválida (1 a %d): %s\n",
                         StationSimulator::kMaxPumpCount,
                         qUtf8Printable(parser.value(pumpsOption)));
            return 2;
        }
    }
    if (parser.isSet(demoOption) && parser.isSet(noDemoOption)) {
        std::fprintf(stderr, "varko-station-sim: --demo y --no-demo se excluyen\n");
        return 2;
    }

    StationSimulator simulator(parser.value(seedOption));
    if (!simulator.start(*port, *stompPort))
        return 1; // start() has said why on stderr
    if (pumpCount)
        simulator.setPumpCount(*pumpCount);
    // Movement is the default, so --demo only spells it out; --no-demo alone changes the outcome.
    simulator.setDemoMode(!parser.isSet(noDemoOption));

    // Declared outside the if because the handler below holds it by reference and runs for as long
    // as the event loop does.
    QFile requestLog(parser.value(requestLogOption));
    if (parser.isSet(requestLogOption)) {
        // Append keeps the lines of earlier runs in the same file.
        if (!requestLog.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "varko-station-sim: no se puede escribir %s\n",
                         qUtf8Printable(requestLog.fileName()));
            return 2;
        }
        QObject::connect(&simulator, &StationSimulator::requestReceived, &app, [&] {
            // The handler takes no argument from the signal, so it relies on the new request
            // already being the last in requests() when the signal fires.
            requestLog.write(requestLogLine(simulator.requests().last(), simulator.apiKey()));
            // Flushed per request, so a script following the file sees each line while the
            // simulator is still running.
            requestLog.flush();
        });
    }

    // Printed only after start(), when a port asked for as 0 has become a real one.
    std::printf("varko-station-sim listening on %s\n", qUtf8Printable(simulator.address()));
    if (parser.isSet(printKeyOption))
        std::printf("API-key: %s\n", qUtf8Printable(simulator.apiKey()));
    std::printf("Pump feed (STOMP): %s\n", qUtf8Printable(simulator.stompUrl()));
    // Stdout is buffered in full when piped, and exec() blocks until the stop; without the flush a
    // script waiting for these lines would not get them.
    std::fflush(stdout);

    if (signalFd >= 0) {
        auto* notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [signalFd] {
            signalfd_siginfo info;
            // Empties the descriptor: with SIGINT and SIGTERM both pending, two reads return a
            // full record and the third fails, which ends the loop.
            while (read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
            }
            QCoreApplication::quit();
        });
    }
    const int status = app.exec();
    // Closed only once exec() has returned, since the notifier watches this descriptor while the
    // loop runs.
    if (signalFd >= 0)
        close(signalFd);
    return status;
}
