#pragma once

#include "attendant_roster.h"
#include "attendant_sessions.h"
#include "authorization_ledger.h"
#include "document_book.h"
#include "forecourt_demo.h"
#include "received_request.h"
#include "scripted_reply.h"
#include "sim_state.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>

class QTcpSocket;
class QTimer;
class RecordingTcpServer;
class StompBroker;
struct WorkingDayForm;
class WorkingDayLedger;

// A stand-in for the station server: serves the terminal's endpoints under "/api-gas" from an
// in-memory state seeded from a JSON file, records every request, and lets tests queue odd
// replies (refusals, garbage, delays, dropped connections) for the next call of an endpoint.
// Responses are written byte for byte here rather than through the HTTP layer's responder, so
// a scripted reply reaches the client exactly as queued.
//
// The pumps' live feed is a STOMP broker on a port of its own: every change of a station's
// pumps publishes that station's whole list on "/data/pumps". The feed carries no station, and
// pump numbers repeat from station to station, so a terminal sees every station's messages;
// the demo mode therefore animates only the station a terminal last loaded.
class StationSimulator : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int kDefaultDemoIntervalMs = 2'000;
    static constexpr int kMaxPumpCount = 999;

    // An empty seedPath loads the demo seed that ships with the simulator.
    explicit StationSimulator(const QString& seedPath = QString(), QObject* parent = nullptr);
    // The demo seed's path (sim/seed/demo.json), for tests that start from a changed copy.
    static QString defaultSeedPath();
    ~StationSimulator() override;

    // Listens on 127.0.0.1 only: the endpoints on port, the live feed on stompPort (0 picks a
    // free one for either). False, with a warning, when the seed did not load or a port cannot
    // be bound.
    bool start(quint16 port = 0, quint16 stompPort = 0);
    quint16 port() const;
    QString address() const; // "http://127.0.0.1:<port>"
    QString apiKey() const;

    // The live feed, for its test hooks (stop, start again, silence).
    StompBroker& stompBroker();
    // The feed's port as chosen by start(); it stays the same while a test stops the broker.
    quint16 stompPort() const;
    QString stompUrl() const; // "ws://127.0.0.1:<stompPort>/ws", as the companies announce it

    // The station's pumps as the monitor serves them (a JSON array; empty for an unknown
    // station). Stations are named by their "id_operation_center" text.
    nlohmann::ordered_json pumps(const QString& operationCenterId) const;
    // Replaces the station's pumps (objects with the pump reader's keys; a pump without record
    // id, station or company gets the station's) and publishes them. False, changing and
    // publishing nothing, when the station is unknown or a pump is not valid; problem says why.
    bool setPumps(const QString& operationCenterId, const nlohmann::ordered_json& pumps,
                  QString* problem = nullptr);
    // Sets some keys of one pump and publishes the station's pumps; false as above, or when
    // the station has no pump numbered fp.
    bool updatePump(const QString& operationCenterId, const QString& fp,
                    const nlohmann::ordered_json& changes, QString* problem = nullptr);
    // Gives every station count generated pumps "1".."count" in a rotation of states that
    // shows every status picture (see PumpGenerator), and publishes them. count is clamped to
    // 0..kMaxPumpCount.
    void setPumpCount(int count);

    // Demo mode: every intervalMs the station a terminal watches lives on one step (see
    // ForecourtDemo) and every change is published. Off until switched on.
    void setDemoMode(bool enabled, int intervalMs = kDefaultDemoIntervalMs);
    bool isDemoMode() const;
    // The station the demo animates: the one of the latest pump monitor request, else the
    // first station of the seed.
    QString demoStation() const;
    // One step of the demo at demoStation(), whether demo mode is on or not: tests move the
    // dispenses they authorized on (authorized -> pumping -> finished) without waiting.
    void stepDemo();

    // Pumps, authorizations and client lines.
    // Every authorization the station knows: seeded, adopted from pumps and granted.
    const AuthorizationLedger& authorizations() const;
    // The authorizations granted through "/public/pumps/authorizePump", oldest first, with the
    // request as sent, the limits, the payment and, once the pump finished, what it dispensed.
    QList<AuthorizationLedger::Entry> authorizationLog() const;
    // The Product records the pump sells under the station's price list, as the products call
    // serves them (a JSON array; empty for an unknown station or pump).
    nlohmann::ordered_json pumpProducts(const QString& operationCenterId, const QString& fp) const;
    // A credit or prepaid line as the line search serves it (with its current balance), or
    // null for an unknown id.
    nlohmann::ordered_json creditLine(const QString& idClientLimit) const;

    // Shifts and cash. Attendants are named by their tag.
    struct PrintedReceipt {
        QString workingDayId;
        QString printer;
    };
    // Every working day, open or closed, with its counts and the cash it expects.
    const WorkingDayLedger& workingDays() const;
    // The attendant's open working day as a tag login reports it ("working"); null when none is
    // open or the tag is unknown.
    nlohmann::ordered_json workingDay(const QString& tag) const;
    // The cash the attendant's open day should hold at closing, in colones (kept to the
    // céntimo). False, changing nothing, when the attendant has no open day.
    bool setExpectedCash(const QString& tag, double colones);
    // The shift-close receipts printed so far, oldest first.
    const QList<PrintedReceipt>& printedReceipts() const;
    // The station's deposits as the deposit list serves them (a JSON array, newest first).
    nlohmann::ordered_json deposits(const QString& operationCenterId) const;

    // Sales documents.
    struct PrintedDocument {
        QString key;     // as the print request named it: the document's key or its number
        QString printer; // the "printer" header
        QString number;  // the document's cd_transaction
    };
    // Every document, seeded and issued, with its working day and station.
    const DocumentBook& documents() const;
    // The documents issued through "/public/pos/document", oldest first, each with the request
    // body as received and the dispenses it billed.
    QList<DocumentBook::Document> issuedDocuments() const;
    // The documents printed so far, oldest first.
    const QList<PrintedDocument>& printedDocuments() const;

    // Shop and billing.
    // The finished dispenses of the station's pump as "/public/pos/auth/pumps/{fp}" serves them
    // (a JSON array of Transaction records, newest first; empty for an unknown station or pump).
    nlohmann::ordered_json transactions(const QString& operationCenterId, const QString& fp) const;
    // The shop article with this code as the product search serves it from the warehouse (at the
    // first station of the warehouse's company, under its price list), with what the warehouse
    // has left; null for an unknown code or warehouse.
    nlohmann::ordered_json shopProduct(const QString& warehouseId, const QString& code) const;

    // Queues a reply for the next request with this method and path (relative to "/api-gas",
    // e.g. "/public/auth/login", without query). One reply per request, first queued first used.
    void scriptNextReply(const QByteArray& method, const QString& path, ScriptedReply reply);

    const QList<ReceivedRequest>& requests() const;
    void clearRequests();

    QString lastError() const; // why the seed could not be loaded; empty when it was

signals:
    void requestReceived();
    // A station's pumps were published on the feed (also when no client listens).
    void pumpsPublished(const QString& operationCenterId);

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
    // The endpoint's answer, computed (and its effect made) now, to be delivered as the script
    // says: dropped or late.
    ScriptedReply carriedOut(const ScriptedReply& script, const ReceivedRequest& request);
    void deliverScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                         QTcpSocket* socket, bool closeAfter);
    void finishScripted(const ScriptedReply& reply, const ReceivedRequest& request,
                        QTcpSocket* socket, bool closeAfter);
    static void writeReply(QTcpSocket* socket, const ScriptedReply& reply, bool closeAfter);

    // Endpoints.
    ScriptedReply serverCheck(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply login(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply printerList(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply pumpMonitor(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply loginTag(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply documentTypes(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply paymentMethods(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply findCustomer(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply denominations(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply openWorkingDay(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply closeWorkingDay(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply printClose(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply depositList(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply addDeposit(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply deleteDeposit(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply currencies(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply validatePump(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply pumpContinue(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply requireInvoice(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply pumpProductsCall(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply authorizePump(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply creditLines(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply prepaidLines(const ReceivedRequest& request, const QStringList& params);
    // The lines of a kind ("CC" or "PP") for the request's "plate" header.
    ScriptedReply lineSearch(const ReceivedRequest& request, const QString& kind);
    ScriptedReply issueDocument(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply customersByName(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply customerActivities(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply printDocument(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply workingDayDocuments(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply filteredDocuments(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply editDocument(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply findProducts(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply pumpTransactions(const ReceivedRequest& request, const QStringList& params);
    ScriptedReply ownPumpTransactions(const ReceivedRequest& request, const QStringList& params);
    // The finished dispenses of the attendant's station at pump fp: all, or the attendant's own.
    ScriptedReply transactionsReply(const ReceivedRequest& request, const QString& fp, bool own);
    // A page of documents as the documents list reads it.
    static ScriptedReply documentPage(const DocumentBook::Page& page, const QString& msg);

    // The attendant whose token the request carries; otherwise a refusal.
    std::optional<ScriptedReply> identify(const ReceivedRequest& request,
                                          const AttendantRoster::Attendant** attendant) const;
    // Checks that a working-day body speaks of the attendant's own sale point, station and
    // company, and counts its cash into *countedCents; otherwise a refusal.
    std::optional<ScriptedReply> checkCount(const AttendantRoster::Attendant& attendant,
                                            const WorkingDayForm& form, qint64* countedCents) const;
    // The station named by the request's "idOperationCenter" header; otherwise a refusal.
    std::optional<ScriptedReply> stationOf(const ReceivedRequest& request, QString* station) const;

    // Publishes the station's pumps and lets the authorizations follow them (a finished
    // dispense paid on a line is charged to it).
    void publishPumps(const QString& operationCenterId);
    void demoStep();
    // Enters the dispenses the demo finished by itself in the ledger, so they are listed for
    // billing like any other; the demo may release their pumps afterwards.
    void keepFinishedTraffic(const QString& operationCenterId);
    // The demo of a station, made on first use with the station's traffic.
    ForecourtDemo& demoOf(const QString& operationCenterId);
    // The User records of the attendants of the station's company, who take pumps in the
    // generated forecourts and in the demo.
    nlohmann::ordered_json peopleOf(const QString& operationCenterId) const;

    SimState state_;
    QString lastError_;
    RecordingTcpServer* tcpServer_ = nullptr;
    QList<ReceivedRequest> requests_;
    QList<QueuedReply> queued_;
    StompBroker* broker_ = nullptr;
    quint16 stompPort_ = 0;
    QTimer* demoTimer_ = nullptr;
    QHash<QString, ForecourtDemo> demos_; // by station
    QString watchedStation_;              // of the latest pump monitor request
    AttendantSessions sessions_;
    QList<PrintedReceipt> printedReceipts_;
    QList<PrintedDocument> printedDocuments_;
};
