// varko-station-sim: serves the station endpoints on 127.0.0.1 for demos and manual testing.
#include "station_simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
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
    if (pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr) != 0)
        return -1;
    return signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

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
    parser.addOptions({portOption, seedOption, printKeyOption});
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "varko-station-sim: puerto inválido: %s\n",
                     qUtf8Printable(parser.value(portOption)));
        return 2;
    }

    StationSimulator simulator(parser.value(seedOption));
    if (!simulator.start(quint16(port)))
        return 1; // start() has said why on stderr

    std::printf("varko-station-sim listening on %s\n", qUtf8Printable(simulator.address()));
    if (parser.isSet(printKeyOption))
        std::printf("API-key: %s\n", qUtf8Printable(simulator.apiKey()));
    std::fflush(stdout);

    if (signalFd >= 0) {
        auto* notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [signalFd] {
            signalfd_siginfo info;
            while (read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
            }
            QCoreApplication::quit();
        });
    }
    const int status = app.exec();
    if (signalFd >= 0)
        close(signalFd);
    return status;
}
