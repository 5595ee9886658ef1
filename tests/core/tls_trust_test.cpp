// The installation's own certificate authority: where its file is found, what makes it unusable,
// and that with it the server (HTTPS) and the feed (wss://) of a station whose certificate it
// signed are reached with verification on, while a peer it did not sign is still refused, with
// the reason in the log. The authorities and the server's certificate are made here with the
// openssl tool.

#include "await_task.h"
#include "resources/api_provider.h"
#include "resources/http_client.h"
#include "resources/installation_file.h"
#include "resources/preferences_manager.h"
#include "resources/stomp_client.h"
#include "resources/tls_trust_config.h"
#include "resources/web_socket_connection.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <memory>

namespace {

// Serves both as the timeout given to HttpClient and as the limit of the QTRY waits, which end as
// soon as their condition holds, so a passing run does not spend it.
constexpr int kTimeoutMs = 5000;
const QString kApiKey = QString(86, 'A') + QStringLiteral("==");

// Two authorities and a server certificate for 127.0.0.1 signed by the first, made once.
class CertificateKit {
public:
    // Empty on success, else why the kit could not be made.
    QString make() {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        QFile extensions(path("server.ext"));
        if (!extensions.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write server.ext");
        extensions.write(
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n");
        // Flushes the buffered text to disk before the openssl process, which reads the file by
        // name, is started.
        extensions.close();
        // -nodes leaves the private keys unencrypted, so openssl asks for no passphrase and
        // QSslKey can load server.key without one.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        const QStringList authority{"-addext", "basicConstraints=critical,CA:TRUE",
                                    "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                                    "-days",   "2"};
        // The order matters: the last step reads ca.pem and ca.key from the first, server.csr from
        // the third and the extensions written above. Both authorities are made with the same
        // options and differ in key and subject, so a refusal under other.pem comes from its not
        // being the issuer.
        const QList<QStringList> steps{
            QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj",
                            "/CN=Varko test station authority"} +
                authority,
            QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "other.key", "-out", "other.pem", "-subj",
                            "/CN=Some other authority"} +
                authority,
            QStringList{"req"} + ec +
                QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                            "/CN=127.0.0.1"},
            QStringList{"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile",
                        "server.ext"},
        };
        for (const QStringList& arguments : steps) {
            QProcess openssl;
            // The steps name their files without a folder, so they resolve only from here.
            openssl.setWorkingDirectory(dir_.path());
            openssl.start(QStringLiteral("openssl"), arguments);
            // The 20 seconds apply to each step, not to the whole kit. If openssl cannot be
            // started, waitForFinished returns false and errorString says why; if it runs and
            // fails, the reason is in its error output. The message carries both.
            if (!openssl.waitForFinished(20'000) || openssl.exitStatus() != QProcess::NormalExit ||
                openssl.exitCode() != 0)
                return QStringLiteral("openssl %1 failed: %2 %3")
                    .arg(arguments.first(), openssl.errorString(),
                         QString::fromLocal8Bit(openssl.readAllStandardError()));
        }
        return {};
    }

    QString path(const QString& name) const { return dir_.filePath(name); }
    // A file that cannot be read gives a null array rather than an error.
    QByteArray bytes(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the station's server presents: the certificate our authority signed.
    QSslConfiguration serverConfiguration() const {
        QSslConfiguration configuration;
        configuration.setLocalCertificate(QSslCertificate(bytes("server.pem"), QSsl::Pem));
        // QSslKey has to be told the algorithm, so Ec must stay in step with the "-newkey ec" used
        // to make the key.
        configuration.setPrivateKey(QSslKey(bytes("server.key"), QSsl::Ec, QSsl::Pem));
        // On the server's side this means no certificate is requested from the client. It does not
        // loosen the client's check of the server.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        return configuration;
    }

private:
    // The folder goes away with the kit, so the keys and certificates last as long as the test
    // object that holds it.
    QTemporaryDir dir_;
};

// A station server over TLS that answers every request with a success envelope.
class TlsStationServer {
public:
    explicit TlsStationServer(const QSslConfiguration& configuration) {
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            // Drains the queue until it returns null, so connections that became ready together
            // are all served.
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        // Port 0 lets the system choose a free one, which address() then reads back. The address
        // therefore exists only once the server listens.
        server_.listen(QHostAddress::LocalHost, 0);
    }
    QString address() const {
        return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort());
    }
    // Counts complete requests, not connections: a client that turns the certificate down sends no
    // request and leaves it at 0.
    int served = 0;

private:
    void serve(QTcpSocket* socket) {
        socket->setParent(&server_);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is also the context object, so the handler is disconnected when the socket is
        // deleted.
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
            request_ += socket->readAll();
            // Headers may arrive in pieces. With only "GET / HTTP/1.1\r\n" received the handler
            // returns and keeps the bytes; the blank line that ends the headers triggers the
            // answer.
            if (!request_.contains("\r\n\r\n"))
                return;
            request_.clear();
            ++served;
            const QByteArray body = R"({"status":"SUCCESS","msg":"Servidor activo"})";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes only after the pending bytes are written, so the answer is not cut short, and
            // matches the "Connection: close" just announced.
            socket->disconnectFromHost();
        });
    }

    QSslServer server_;
    // Shared by all sockets of this server, so it suits one request at a time.
    QByteArray request_;
};

// Collects the log lines that say a connection was refused or went down.
class LogCapture {
public:
    // Qt takes a plain function pointer as handler, so the lambda cannot capture this object and
    // the lines live in a static list. Clearing it keeps an earlier test's lines out. Messages of
    // every type are stored and not passed on to the previous handler; matching() does the
    // selecting.
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                              const QString& message) { lines() << message; });
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines() {
        static QStringList captured;
        return captured;
    }
    // The pattern may match anywhere in a line unless it is anchored, and literal text with
    // special characters must be escaped by the caller.
    static QStringList matching(const QString& pattern) {
        return lines().filter(QRegularExpression(pattern));
    }

private:
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// The tests change state that belongs to the whole process: the default TLS configuration and
// three environment variables. Qt Test runs init() and cleanup() around each data row, so no row
// sees what another installed, while the kit is made once in initTestCase() and shared.
class TlsTrustTest : public QObject {
    Q_OBJECT

    CertificateKit kit_;
    // Taken before any authority is installed. It is what cleanup() puts back and what a failed
    // install is compared with.
    QSslConfiguration original_;
    std::unique_ptr<QTemporaryDir> config_;

    // A failed QVERIFY here returns from this helper only; the calling test is marked as failed
    // but goes on.
    void writeFile(const QString& path, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString userFolder() const { return config_->filePath(QStringLiteral("user")); }
    QString systemFolder() const { return config_->filePath(QStringLiteral("system")); }

    // Trusts the authority in the kit's file name, found as the terminal finds it at start.
    void installAuthority(const QString& name) {
        // An empty name is the row without an authority: the variable stays unset and the default
        // configuration is left as it was.
        if (name.isEmpty())
            return;
        qputenv("VARKO_CA_FILE", kit_.path(name).toUtf8());
        const TlsTrustConfig::Result trust = TlsTrustConfig::install();
        QVERIFY2(trust.ok(), qPrintable(trust.error));
        QCOMPARE(trust.certificates.size(), 1);
    }

private slots:
    void initTestCase() {
        const QString problem = kit_.make();
        // Skipping here skips every test in the class, so a machine without a working openssl
        // reports a skip, not failures.
        if (!problem.isEmpty())
            QSKIP(qPrintable(QStringLiteral("cannot make test certificates: ") + problem));
        original_ = QSslConfiguration::defaultConfiguration();
    }
    void init() {
        // The machine's own configuration folders must not take part.
        config_ = std::make_unique<QTemporaryDir>();
        // Neither folder is created here. writeFile() makes one only when a row puts a file in it,
        // so the other rows meet a folder that does not exist.
        qputenv("XDG_CONFIG_HOME", userFolder().toUtf8());
        qputenv("XDG_CONFIG_DIRS", systemFolder().toUtf8());
    }
    // Runs after failed rows too, which is why the restoring is done here and not at the end of
    // each test.
    void cleanup() {
        QSslConfiguration::setDefaultConfiguration(original_);
        qunsetenv("VARKO_CA_FILE");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_DIRS");
        config_.reset();
    }

    void caFileIsFoundWhereTheInstallationKeepsItsFiles_data() {
        QTest::addColumn<QStringList>("places"); // where a file is: "env", "user", "system"
        QTest::addColumn<QString>("found");      // whose file is taken; empty: none
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("named by VARKO_CA_FILE") << QStringList{"env"} << "env";
        QTest::newRow("the user's folder") << QStringList{"user"} << "user";
        QTest::newRow("the system's folder") << QStringList{"system"} << "system";
        QTest::newRow("the variable before the folders")
            << QStringList{"env", "user", "system"} << "env";
        QTest::newRow("the user's before the system's") << QStringList{"user", "system"} << "user";
    }
    void caFileIsFoundWhereTheInstallationKeepsItsFiles() {
        QFETCH(QStringList, places);
        QFETCH(QString, found);
        // The folders as an installed terminal sees them, not a test's private ones.
        QStandardPaths::setTestModeEnabled(false);
        // Each place holds a different authority, so the one loaded tells where it came from.
        const QHash<QString, QString> paths{
            {"env", config_->filePath(QStringLiteral("named/authority.pem"))},
            {"user", userFolder() + QStringLiteral("/varko/ca.pem")},
            {"system", systemFolder() + QStringLiteral("/varko/ca.pem")}};
        // server.pem is no authority; it serves as a third distinct certificate, and the row for
        // the system's folder expects load() to accept it.
        const QHash<QString, QString> files{
            {"env", "ca.pem"}, {"user", "other.pem"}, {"system", "server.pem"}};
        for (const QString& place : places)
            writeFile(paths[place], kit_.bytes(files[place]));
        // Set only in rows that place the file, because a variable naming a missing file is an
        // error, as the next test checks.
        if (places.contains("env"))
            qputenv("VARKO_CA_FILE", paths["env"].toUtf8());

        const TlsTrustConfig::Result result = TlsTrustConfig::load();
        QVERIFY2(result.ok(), qPrintable(result.error));
        // Finding no file at all is a success with an empty list, not an error.
        if (found.isEmpty()) {
            QVERIFY(result.certificates.isEmpty());
            return;
        }
        QCOMPARE(result.origin, paths[found]);
        QVERIFY(result.certificates ==
                QSslCertificate::fromData(kit_.bytes(files[found]), QSsl::Pem));
        // Beside the executable comes right after the variable.
        const QStringList candidates =
            InstallationFile::candidates("VARKO_CA_FILE", QStringLiteral("ca.pem"));
        // With the variable set its path takes index 0 and this one index 1; without it this one
        // is at 0. A missing entry gives -1 and fails either way.
        const int beside = int(candidates.indexOf(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ca.pem"))));
        QCOMPARE(beside, places.contains("env") ? 1 : 0);
    }

    void unusableCaFileIsAClearError_data() {
        QTest::addColumn<QByteArray>("content"); // null: the named file does not exist
        QTest::newRow("named file missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a certificate") << QByteArray("-----BEGIN CERTIFICATE-----\nbm9wZQ==\n"
                                                         "-----END CERTIFICATE-----\n");
        // "KEY" is a marker that the test replaces with the contents of ca.key.
        QTest::newRow("a private key") << QByteArray("KEY");
    }
    void unusableCaFileIsAClearError() {
        QFETCH(QByteArray, content);
        const QString path = config_->filePath(QStringLiteral("authority.pem"));
        // isNull() tells the missing file from the empty one: QByteArray("") is empty but not
        // null, so that row still writes a file.
        if (!content.isNull())
            writeFile(path, content == "KEY" ? kit_.bytes("ca.key") : content);
        qputenv("VARKO_CA_FILE", path.toUtf8());
        const TlsTrustConfig::Result result = TlsTrustConfig::install();
        QVERIFY(!result.ok());
        QVERIFY(result.certificates.isEmpty());
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
        QVERIFY2(result.error.contains(QStringLiteral("certificados")), qPrintable(result.error));
        // The message must not quote the file: in the private key row that would reveal the key.
        QVERIFY(!result.error.contains(QStringLiteral("BEGIN")));
        // Nothing was trusted on the way.
        QVERIFY(QSslConfiguration::defaultConfiguration().caCertificates() ==
                original_.caCertificates());
    }

    void stationIsTrustedOnlyThroughItsAuthority_data() {
        QTest::addColumn<QString>("authority"); // the file installed; empty: none
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the system's authorities only") << QString() << false;
        QTest::newRow("another authority") << QStringLiteral("other.pem") << false;
        QTest::newRow("the station's authority") << QStringLiteral("ca.pem") << true;
    }
    void stationIsTrustedOnlyThroughItsAuthority() {
        QFETCH(QString, authority);
        QFETCH(bool, accepted);
        // Comes before any client is made, so that both connections start with the authority
        // already in place.
        installAuthority(authority);
        const TestEnv env;
        const LogCapture log;

        // The server, through the terminal's own API client.
        TlsStationServer server(kit_.serverConfiguration());
        PreferencesManager::setBaseUrl(server.address());
        const Outcome<BaseResponse> live =
            awaitTask(ApiProvider(HttpClient(kApiKey, kTimeoutMs)).doServerLiveApiCall());
        QCOMPARE(live.failed(), !accepted);
        QCOMPARE(server.served, accepted ? 1 : 0);
        // The address is escaped because its dots would match any character, and ".+" demands that
        // some reason follows the colon.
        const QStringList httpsRefusals =
            LogCapture::matching(QStringLiteral("^HTTPS: %1 refused over TLS: .+")
                                     .arg(QRegularExpression::escape(server.address())));
        QCOMPARE(httpsRefusals.size(), accepted ? 0 : 1);
        // The value is read only in the accepted row, since a refused call brings no answer to
        // look at.
        if (accepted)
            QVERIFY(live.value->isSuccess());

        // The feed, over the terminal's own WebSocket.
        QWebSocketServer feed(QStringLiteral("feed"), QWebSocketServer::SecureMode);
        feed.setSslConfiguration(kit_.serverConfiguration());
        QVERIFY(feed.listen(QHostAddress::LocalHost, 0));
        WebSocketConnection connection;
        // Both spies are attached before open(), so neither outcome can be missed.
        QSignalSpy connected(&connection, &WebSocketConnection::connected);
        QSignalSpy ended(&connection, &WebSocketConnection::disconnected);
        connection.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/ws").arg(feed.serverPort())));
        // Waits for either outcome, so a refused row ends with the refusal instead of using up the
        // timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() || !ended.isEmpty(), kTimeoutMs);
        QCOMPARE(connected.count(), accepted ? 1 : 0);
        // mid(5) drops the five characters of "TLS: ", so for "TLS: X" the HTTPS line must end in
        // "X". first() has an element here because the size was compared with 1 above, and a
        // failed QCOMPARE would have returned.
        if (!accepted) {
            QVERIFY2(connection.errorString().startsWith(QStringLiteral("TLS: ")),
                     qPrintable(connection.errorString()));
            // The same reason the HTTPS side logged: the certificate's issuer is not trusted.
            QVERIFY2(httpsRefusals.first().endsWith(connection.errorString().mid(5)),
                     qPrintable(httpsRefusals.first() + " / " + connection.errorString()));
        }
    }

    // A feed that stays refused is tried every few seconds; its reason is logged once, and
    // again only when it changes.
    void refusedFeedIsLoggedOnceWithItsReason() {
        // No authority is installed in this test, so each attempt is refused for the same reason.
        QWebSocketServer feed(QStringLiteral("feed"), QWebSocketServer::SecureMode);
        feed.setSslConfiguration(kit_.serverConfiguration());
        QVERIFY(feed.listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("wss://127.0.0.1:%1/ws").arg(feed.serverPort());
        StompClient::Options options;
        // Short enough for several attempts to fit into kTimeoutMs.
        options.reconnectDelayMs = 50;
        StompClient client(options);
        QSignalSpy failed(&client, &StompClient::connectionFailed);
        const LogCapture log;
        client.activate(QUrl(url));
        // Several failures are needed for the count below to mean anything: after a single one,
        // one log line would prove nothing about repeats.
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 4, kTimeoutMs);
        client.deactivate();
        const QStringList down = LogCapture::matching(QStringLiteral("is down"));
        QCOMPARE(down.size(), 1);
        QVERIFY2(down.first().startsWith(
                     QStringLiteral("STOMP: the feed at %1 is down: TLS: ").arg(url)),
                 qPrintable(down.first()));
        // section() keeps everything after "is down: ", so "... is down: TLS: X" gives "TLS: X".
        // lastFailure() must still hold this, prefix included, after deactivate().
        QCOMPARE(client.lastFailure(), down.first().section(QStringLiteral("is down: "), 1));
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it for the meta-object to be built.
QTEST_MAIN(TlsTrustTest)
#include "tls_trust_test.moc"
