#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// A TCP server that keeps a copy of the raw bytes each connection sends. The HTTP layer on top
// hands requests over already parsed, the path normalised by QUrl ("%7E" becomes "~", ...);
// tests assert what the client wrote, so the simulator reads the request line and headers back
// from this copy.
class RecordingTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit RecordingTcpServer(QObject* parent = nullptr);

    // The bytes received on this connection since the previous call.
    static QByteArray takeReceived(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
