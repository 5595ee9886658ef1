/*
 * Starts a simulator, stores its address as the server's base URL, and searches its recorded
 * requests.
 */
#include "sim_fixture.h"

#include "resources/preferences_manager.h"

SimFixture::SimFixture() : sim_(std::make_unique<StationSimulator>()) {
    if (!sim_->start(0))
        qFatal("the station simulator could not start");
    // Must follow start: with port 0 the real port is unknown before it.
    PreferencesManager::setBaseUrl(sim_->address());
}

HttpClient SimFixture::client(int transferTimeoutMs) const {
    return HttpClient(sim_->apiKey(), transferTimeoutMs);
}

const ReceivedRequest* SimFixture::lastRequest(const QString& path) const {
    const auto& requests = sim_->requests();
    // Walks backwards so that repeated calls yield the newest match.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        if (it->path == QStringLiteral("/api-gas") + path)
            return &*it;
    }
    return nullptr;
}
