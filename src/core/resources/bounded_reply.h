#pragma once

#include "resources/api_error.h"
#include "resources/http_client.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <optional>

class UploadBody;

// Reads one reply's body as it arrives and bounds the call: past the size cap (or announced
// past it) or the deadline the transfer is ended at once (nothing more is read or kept), and
// the reply finishes with an error like any other failed transfer. Afterwards it tells how far the
// request got, the one place that decides whether a failed call may have been carried out.
//
// It lives as a child of the reply, so it goes with it.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    enum class Stop { none, tooLarge, deadline };

    // upload is the request's body device (a child of the reply as well).
    BoundedReply(QNetworkReply* reply, const UploadBody* upload, const HttpClient::Limits& limits);

    // Once the reply finished: the whole body (moved out), read first, then failure().
    QByteArray takeBody();
    Stop stop() const { return stop_; }
    // Why a finished reply failed, or nothing when it carries an HTTP answer to decode.
    std::optional<ApiError> failure() const;

    // How far a request got that ended with this network error: a connection that could not
    // be made sent nothing; any other failure after the request's first byte was handed to the
    // network may have reached the station. A request without a body gives no sign of its
    // sending, so it counts as sent once a connection could have been made.
    static ApiError::Delivery deliveryOf(QNetworkReply::NetworkError error, bool bodyless,
                                         bool bodyTaken, Stop stop);

private:
    void readLength();
    void readAvailable();
    void end(Stop why);

    QPointer<QNetworkReply> reply_;
    QPointer<const UploadBody> upload_;
    qint64 maxBytes_;
    QList<QByteArray> chunks_;
    qint64 bodySize_ = 0;
    Stop stop_ = Stop::none;
    bool bodyless_;
    bool bodyTaken_ = false;
};
