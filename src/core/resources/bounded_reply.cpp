#include "resources/bounded_reply.h"

#include "resources/upload_body.h"

#include <QTimer>
#include <string>

namespace {

// Qt keeps no more than this much of a reply that is not read yet, so its network side stops
// reading from the socket until this side has taken the data.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// Network-layer and proxy failures: nothing usable came back. Errors numbered from 200 on are
// HTTP-level outcomes whose body is still the server's envelope.
// A refused resend (the connection closed before any answer) is a transport failure too.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    return (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ContentReSendError;
}

// Failures that happen before a connection to the station exists, or an answer that turned the
// request away before it was read (a redirect the client refuses to follow). A network that goes
// away is not among them: it may go after the request went out, which the body's progress tells.
bool isBeforeSending(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

} // namespace

BoundedReply::BoundedReply(QNetworkReply* reply, const UploadBody* upload,
                           const HttpClient::Limits& limits)
    : QObject(reply), reply_(reply), upload_(upload), maxBytes_(limits.maxReplyBytes),
      bodyless_(!upload || upload->bytesAvailable() == 0) {
    reply->setReadBufferSize(kReadBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::readLength);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::readAvailable);
    connect(reply, &QNetworkReply::requestSent, this, [this] { bodyTaken_ = true; });
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    connect(deadline, &QTimer::timeout, this, [this] { end(Stop::deadline); });
    deadline->start(limits.deadlineMs);
}

void BoundedReply::readLength() {
    if (stop_ != Stop::none || !reply_)
        return;
    bool known = false;
    const qint64 length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (!known || length < 0)
        return;
    // A body announced past the cap would pass it: ended before any of it is read. (A
    // compressed body may grow beyond its length; the cap is kept while reading too.)
    if (length > maxBytes_)
        end(Stop::tooLarge);
}

void BoundedReply::readAvailable() {
    if (stop_ != Stop::none || !reply_)
        return;
    const qint64 available = reply_->bytesAvailable();
    if (available <= 0)
        return;
    if (bodySize_ + available > maxBytes_) {
        // Nothing past the cap is kept; what was read goes too, as it cannot be used.
        chunks_.clear();
        bodySize_ = 0;
        end(Stop::tooLarge);
        return;
    }
    // Kept as it came and joined once at the end, so an unannounced body never holds a buffer
    // grown to twice its size.
    chunks_.append(reply_->read(available));
    bodySize_ += chunks_.last().size();
}

void BoundedReply::end(Stop why) {
    if (stop_ != Stop::none)
        return;
    stop_ = why;
    if (!reply_ || reply_->isFinished())
        return;
    // Ended from the event loop, never from inside the reply's own signal: aborting finishes
    // the reply, which resumes the call that waits for it.
    QTimer::singleShot(0, reply_, [reply = reply_] {
        if (reply && !reply->isFinished())
            reply->abort();
    });
}

QByteArray BoundedReply::takeBody() {
    readAvailable();
    const QList<QByteArray> chunks = std::exchange(chunks_, {});
    const qint64 size = std::exchange(bodySize_, 0);
    if (chunks.size() == 1)
        return chunks.first();
    QByteArray body;
    body.reserve(size);
    for (const QByteArray& chunk : chunks)
        body.append(chunk);
    return body;
}

std::optional<ApiError> BoundedReply::failure() const {
    if (!reply_)
        return ApiError("the reply is gone", ApiError::Delivery::sentNoAnswer);
    const QNetworkReply::NetworkError error = reply_->error();
    const bool taken = bodyTaken_ || (upload_ && upload_->wasRead());
    const ApiError::Delivery delivery = deliveryOf(error, bodyless_, taken, stop_);
    switch (stop_) {
    case Stop::tooLarge:
        return ApiError("the reply is larger than " + std::to_string(maxBytes_) + " bytes",
                        delivery);
    case Stop::deadline:
        return ApiError("the reply did not end within the call's deadline", delivery);
    case Stop::none:
        break;
    }
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || !status.isValid())
        return ApiError("the server could not be reached: " + reply_->errorString().toStdString(),
                        delivery);
    return std::nullopt;
}

ApiError::Delivery BoundedReply::deliveryOf(QNetworkReply::NetworkError error, bool bodyless,
                                            bool bodyTaken, Stop stop) {
    if (stop == Stop::tooLarge)
        return ApiError::Delivery::sentNoAnswer; // the station was answering
    if (isBeforeSending(error))
        return ApiError::Delivery::notSent;
    return bodyless || bodyTaken ? ApiError::Delivery::sentNoAnswer : ApiError::Delivery::notSent;
}
