/*
 * Extends the process's default TLS configuration with authorities read from a file, and logs why
 * connections are refused. install() calls load(), which picks the first suitable candidate and
 * has fromFile() read it; the certificates then go to trust(), while an error is logged and handed
 * back. logRefusals() works apart from this, on one network manager, passing the reasons from one
 * signal to a later one through a property of the reply.
 */
#include "resources/tls_trust_config.h"

#include "resources/installation_file.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace {

constexpr const char* kEnvironmentVariable = "VARKO_CA_FILE";
// Far above any bundle of authorities; a larger file is not one.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// The reply property that carries the reasons from the sslErrors handler to the finished handler.
constexpr const char* kTlsErrorsProperty = "varkoTlsErrors";

} // namespace

// The path is returned as origin on failure too.
TlsTrustConfig::Result TlsTrustConfig::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{},
                path,
                QStringLiteral("No se pudo leer el archivo de certificados de la instalación: %1")
                    .arg(path)};
    // One byte past the limit is requested to tell a full-size file from a larger one: 4194304
    // bytes are parsed, while 4194305 skip parsing and end in the "no valid certificate" error.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    QList<QSslCertificate> certificates;
    if (bytes.size() <= kMaxFileBytes) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
        // DER is tried only when the bytes yield no PEM certificate.
        if (certificates.isEmpty())
            certificates = QSslCertificate::fromData(bytes, QSsl::Der);
        certificates.removeIf(
            [](const QSslCertificate& certificate) { return certificate.isNull(); });
    }
    if (certificates.isEmpty())
        return {{},
                path,
                QStringLiteral("El archivo de certificados de la instalación no contiene ningún "
                               "certificado válido: %1")
                    .arg(path)};
    return {certificates, path, {}};
}

// The first match decides: if that file turns out to be unreadable or empty, its error is returned
// and later candidates are not tried.
TlsTrustConfig::Result TlsTrustConfig::load() {
    const QString fileFromEnv = qEnvironmentVariable(kEnvironmentVariable);
    for (const QString& path :
         InstallationFile::candidates(kEnvironmentVariable, QStringLiteral("ca.pem"))) {
        // A file named on purpose must be there; the usual places may well hold none.
        if (path == fileFromEnv || QFile::exists(path))
            return fromFile(path);
    }
    // No file found is a success: no certificates and no error.
    return {};
}

TlsTrustConfig::Result TlsTrustConfig::install() {
    const Result result = load();
    // On an error the default configuration stays untouched.
    if (!result.ok()) {
        qWarning().noquote() << "TLS:" << result.error;
        return result;
    }
    if (!result.certificates.isEmpty()) {
        trust(result.certificates);
        qInfo().noquote() << "TLS: trusting" << result.certificates.size()
                          << "installation authorities from" << result.origin
                          << "besides the system's";
    }
    return result;
}

// The list starts from the system's authorities, not from the current default's, so a second call
// replaces what the first one added.
void TlsTrustConfig::trust(const QList<QSslCertificate>& certificates) {
    if (certificates.isEmpty())
        return;
    // Naming authorities ends the loading of the system's on demand: they are named too.
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    // Skips authorities the system already has and repeats within the file.
    for (const QSslCertificate& certificate : certificates) {
        if (!authorities.contains(certificate))
            authorities.append(certificate);
    }
    // Starting from the current default keeps its other settings.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

// Repeated reasons are written once, in order of first appearance: A, A, B gives "A; B".
QString TlsTrustConfig::describe(const QList<QSslError>& errors) {
    QStringList reasons;
    for (const QSslError& error : errors) {
        const QString reason = error.errorString();
        if (!reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(QStringLiteral("; "));
}

// The handlers only record and log; neither ignores an error, so a refused connection stays
// refused. The manager is also their context, so they end with it.
void TlsTrustConfig::logRefusals(QNetworkAccessManager* manager) {
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, manager,
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         reply->setProperty(kTlsErrorsProperty, describe(errors));
                     });
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [](QNetworkReply* reply) {
        if (reply->error() != QNetworkReply::SslHandshakeFailedError)
            return;
        QString reason = reply->property(kTlsErrorsProperty).toString();
        // Covers a handshake that failed without certificate errors being reported.
        if (reason.isEmpty())
            reason = reply->errorString();
        // The server's address without path or query: those are the call's, not the cause.
        const QUrl server = reply->url().adjusted(QUrl::RemovePath | QUrl::RemoveQuery |
                                                  QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        qWarning().noquote() << "HTTPS:" << server.toDisplayString()
                             << "refused over TLS:" << reason;
    });
}
