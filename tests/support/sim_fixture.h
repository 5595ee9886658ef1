#pragma once

#include "resources/http_client.h"
#include "station_simulator.h"

#include <memory>

// A station simulator on a free loopback port, with the terminal's stored server address
// pointing at it.
class SimFixture {
public:
    SimFixture();
    StationSimulator& sim() { return *sim_; }
    HttpClient client(int transferTimeoutMs = HttpClient::kDefaultTransferTimeoutMs) const;
    // The last request the simulator received for this path (relative to /api-gas).
    const ReceivedRequest* lastRequest(const QString& path) const;

private:
    std::unique_ptr<StationSimulator> sim_;
};
