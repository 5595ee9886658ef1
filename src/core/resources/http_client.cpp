#include "resources/http_client.h"

#include "resources/api_key_config.h"
#include "resources/tls_trust_config.h"

#include <QNetworkAccessManager>

HttpClient::HttpClient(QString apiKey, int transferTimeoutMs)
    : HttpClient(std::move(apiKey), Limits{transferTimeoutMs}) {}

HttpClient::HttpClient(QString apiKey, Limits limits)
    : apiKey_(std::move(apiKey)), limits_(limits) {}

HttpClient HttpClient::fromInstallation() {
    return HttpClient(ApiKeyConfig::load().key);
}

QNetworkAccessManager* HttpClient::manager() const {
    // One manager serves the whole process and lives until it exits: replies in flight are
    // never torn down under a waiting call when a screen closes.
    static QNetworkAccessManager* shared = [] {
        auto* manager = new QNetworkAccessManager();
        TlsTrustConfig::logRefusals(manager);
        return manager;
    }();
    return shared;
}
