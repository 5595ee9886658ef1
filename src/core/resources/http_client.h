#pragma once

#include <QString>
#include <QtGlobal>

class QNetworkAccessManager;

// A light handle over the process's one network manager, carrying the installation settings
// every call needs. Each screen's chain gets its own copy; copies are cheap.
class HttpClient {
public:
    // No call may hang the terminal forever: every transfer ends after this much silence.
    static constexpr int kDefaultTransferTimeoutMs = 60'000;
    // ... and a call whose peer keeps sending a little at a time ends at this deadline, counted
    // from the moment it is sent: a reply that starts only after a whole silence time-out still
    // has half a minute to arrive.
    static constexpr int kDefaultDeadlineMs = 90'000;
    // The largest reply body read (after decompression). Far above the largest real reply (a
    // catalogue of 500 products is about 0.8 MB); a reply that passes it is cut off there.
    static constexpr qint64 kDefaultMaxReplyBytes = 16 * 1024 * 1024;

    // The bounds of every call made through the client; tests shorten them.
    struct Limits {
        int transferTimeoutMs = kDefaultTransferTimeoutMs;
        int deadlineMs = kDefaultDeadlineMs;
        qint64 maxReplyBytes = kDefaultMaxReplyBytes;
    };

    explicit HttpClient(QString apiKey, int transferTimeoutMs = kDefaultTransferTimeoutMs);
    HttpClient(QString apiKey, Limits limits);
    // The API key of the installation configuration (empty when none is configured).
    static HttpClient fromInstallation();

    QNetworkAccessManager* manager() const;
    const QString& apiKey() const { return apiKey_; }
    const Limits& limits() const { return limits_; }
    int transferTimeoutMs() const { return limits_.transferTimeoutMs; }

private:
    QString apiKey_;
    Limits limits_;
};
