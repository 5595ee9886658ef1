#pragma once

#include <QByteArray>
#include <QIODevice>

// A request body the network layer can read exactly once. Qt's HTTP client silently sends a
// request again when its connection closes before any answer; to do so it rewinds the body,
// which this device refuses, so the resend fails instead (QNetworkReply::ContentReSendError).
// A call that moves money or closes a shift then reaches the station at most once, and a
// dropped connection ends in the caller's failure path. Used for every request, with an empty
// body when the call sends none.
class UploadBody : public QIODevice {
public:
    explicit UploadBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool reset() override { return false; }
    // Whether the network layer has taken any of the body: from then on the request may have
    // reached the peer.
    bool wasRead() const { return position_ > 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray data_;
    qint64 position_ = 0;
};
