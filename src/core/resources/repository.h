#pragma once

#include "resources/api_provider.h"

// The facade the blocs call: each operation forwards to the provider one to one.
class Repository {
public:
    explicit Repository(ApiProvider provider) : provider_(std::move(provider)) {}

    QCoro::Task<BaseResponse> doServerLiveApiCall() { return provider_.doServerLiveApiCall(); }
    QCoro::Task<LoginResponse> doLoginApiCall(QString username, QString password) {
        return provider_.doLoginApiCall(std::move(username), std::move(password));
    }
    QCoro::Task<PrintersResponse> doPrintersApiCall() { return provider_.doPrintersApiCall(); }
    QCoro::Task<PumpMonitorResponse> doPumpMonitorApiCall() {
        return provider_.doPumpMonitorApiCall();
    }

private:
    ApiProvider provider_;
};
