#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// A TCP server that keeps a copy of the raw bytes each connection sends. The HTTP layer on top
// parses requests into a hash (header order lost, path normalised); tests need the request
// exactly as the client wrote it, so the simulator reads it back from here.
class RecordingTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit RecordingTcpServer(QObject* parent = nullptr);

    // The bytes received on this connection since the previous call.
    static QByteArray takeReceived(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};
