// Decoding a sign-in reply with many companies and stations, as the sign-in page does.
#include "model/response/login_response.h"
#include "resources/json_io.h"

#include <benchmark/benchmark.h>

namespace {

// Each company comes with its own stations, tied to it by id_company, so the reply grows with
// companies times stationsPerCompany.
QByteArray loginReply(int companies, int stationsPerCompany) {
    Json reply = {{"status", "SUCCESS"}, {"msg", "Bienvenido"}};
    reply["user"] = {{"id_user", "1"}, {"name", "Ana"}, {"last_name", "Solís"}};
    reply["businessGroup"] =
        Json::array({{{"id_business_group", "1"}, {"ds_business_group", "G"}}});
    Json list = Json::array();
    Json stations = Json::array();
    for (int c = 0; c < companies; ++c) {
        list.push_back({{"id_company", std::to_string(c)},
                        {"comercial_name", "Compañía " + std::to_string(c)},
                        {"manage_forecourt", "1"},
                        {"allow_cash", "1"}});
        // Station ids are c * 100 + s: station 2 of company 3 is "302". They stay unique up to 100
        // stations per company.
        for (int s = 0; s < stationsPerCompany; ++s)
            stations.push_back({{"id_operation_center", std::to_string(c * 100 + s)},
                                {"id_company", std::to_string(c)},
                                {"ds_operation_center", "Estación " + std::to_string(s)}});
    }
    reply["companies"] = list;
    reply["operationCenter"] = stations;
    return QByteArray::fromStdString(reply.dump());
}

void BM_DecodeLoginReply(benchmark::State& state) {
    // Built once, outside the loop, so only parsing and decoding are timed.
    const QByteArray body = loginReply(static_cast<int>(state.range(0)), 5);
    for (auto _ : state) {
        LoginResponse response = LoginResponse::fromJson(JsonIo::parse(body));
        benchmark::DoNotOptimize(response);
    }
    // Reported as bytes per second, which lets replies of different sizes be compared.
    state.SetBytesProcessed(state.iterations() * body.size());
}
// At 5 stations each, these are replies with 10, 100 and 1000 stations.
BENCHMARK(BM_DecodeLoginReply)->Arg(2)->Arg(20)->Arg(200);

} // namespace

BENCHMARK_MAIN();
