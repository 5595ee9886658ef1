#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

class QNetworkAccessManager;

// The certificate authorities an installation trusts besides the system's: a station server or
// feed with a certificate of its own private authority is reached without touching the
// operating system's trust store. Verification always stays on.
//
// The file (PEM, one or more certificates, or one DER certificate) is looked for where the
// installation's other files are: the file VARKO_CA_FILE names, "ca.pem" beside the executable,
// then "varko/ca.pem" in the user's and the system's configuration folders. None is fine (the
// system's authorities alone); one that cannot be read or holds no certificate is an error the
// terminal shows at start.
class TlsTrustConfig {
public:
    struct Result {
        QList<QSslCertificate> certificates; // empty when no file was found
        QString origin;                      // the file they came from
        QString error;                       // a message the terminal can show; empty on success
        bool ok() const { return error.isEmpty(); }
    };

    static Result load();
    static Result fromFile(const QString& path);
    // Loads the installation's authorities and adds them to the process's default TLS
    // configuration, which every HTTPS request and every wss:// connection starts from. Done
    // once at start, before the first connection.
    static Result install();
    // Trusts these authorities as well as the system's (nothing changes for an empty list).
    static void trust(const QList<QSslCertificate>& certificates);

    // The reasons a peer's certificate was refused, for the log (never for the screen).
    static QString describe(const QList<QSslError>& errors);
    // Logs why the manager's TLS connections are refused.
    static void logRefusals(QNetworkAccessManager* manager);
};
