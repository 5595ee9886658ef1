#pragma once

#include <QString>

class QNetworkAccessManager;

// A light handle over the process's one network manager, carrying the installation settings
// every call needs. Each screen's chain gets its own copy; copies are cheap.
class HttpClient {
public:
    // No call may hang the terminal forever: every transfer is bounded by this time-out.
    static constexpr int kDefaultTransferTimeoutMs = 60'000;

    explicit HttpClient(QString apiKey, int transferTimeoutMs = kDefaultTransferTimeoutMs);
    // The API key of the installation configuration (empty when none is configured).
    static HttpClient fromInstallation();

    QNetworkAccessManager* manager() const;
    const QString& apiKey() const { return apiKey_; }
    int transferTimeoutMs() const { return transferTimeoutMs_; }

private:
    QString apiKey_;
    int transferTimeoutMs_;
};
