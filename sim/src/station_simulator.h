#pragma once

#include "received_request.h"
#include "scripted_reply.h"
#include "sim_state.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QStringList>

class QTcpSocket;
class RecordingTcpServer;

// A stand-in for the station server: serves the terminal's endpoints under "/api-gas" from an
// in-memory state seeded from a JSON file, records every request, and lets tests queue odd
// replies (refusals, garbage, delays, dropped connections) for the next call of an endpoint.
// Responses are written byte for byte here rather than through the HTTP layer's responder, so
// a scripted reply reaches the client exactly as queued.
class StationSimulator : public QAbstractHttpServer {
    Q_OBJECT
public:
    // An empty seedPath loads the demo seed that ships with the simulator.
    explicit StationSimulator(const QString& seedPath = QString(), QObject* parent = nullptr);

    // Listens on 127.0.0.1 only (port 0 picks a free one). False, with a warning, when the seed
    // did not load or the port cannot be bound.
    bool start(quint16 port = 0);
    quint16 port() const;
    QString address() const; // "http://127.0.0.1:<port>"
    QString apiKey() const;

    // Queues a reply for the next request with this method and path (relative to "/api-gas",
    // e.g. "/public/auth/login", without query). One reply per request, first queued first used.
    void scriptNextReply(const QByteArray& method, const QString& path, ScriptedReply reply);

    const QList<ReceivedRequest>& requests() const;
    void clearRequests();

    QString lastError() const; // why the seed could not be loaded; empty when it was

signals:
    void requestReceived();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // An endpoint gets the request and the values of the "{…}" segments of its route.
    using Handler = ScriptedReply (StationSimulator::*)(const ReceivedRequest&, const QStringList&);
    struct Route {
        QByteArray method;
        QString pattern; // relative to "/api-gas"; a "{name}" segment matches any one segment
        Handler handler;
    };
    struct QueuedReply {
        QByteArray method;
        QString path;
        ScriptedReply reply;
    };

    static const QList<Route>& routes();

    ScriptedReply answer(const ReceivedRequest& request);
    void deliverScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                         QTcpSocket* socket, bool closeAfter);
    void finishScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                        QTcpSocket* socket, bool closeAfter);
    static void writeReply(QTcpSocket* socket, const ScriptedReply& reply, bool closeAfter);

    // Endpoints.
    ScriptedReply serverCheck(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply login(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply printerList(const ReceivedRequest& request, const QStringList& params);

    SimState state_;
    QString lastError_;
    RecordingTcpServer* tcpServer_ = nullptr;
    QList<ReceivedRequest> requests_;
    QList<QueuedReply> queued_;
};
