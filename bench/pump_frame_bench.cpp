// One live pump frame: decode (twice-encoded JSON) and merge into the monitor's list.
#include "bloc/pumps_bloc.h"
#include "resources/json_io.h"
#include "resources/pump_frame_decoder.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

Json pumpJson(int number, bool busy) {
    Json pump = {{"id", number},
                 {"fp", std::to_string(number)},
                 {"idUser", busy ? "12" : ""},
                 {"idPerson", busy ? "40" : ""},
                 {"idGasAuthorization", busy ? "99812" : ""},
                 {"personName", busy ? "María Fernanda Rojas" : ""},
                 {"createdAt", "2026-12-15 08:30:00"},
                 {"idProduct", std::to_string(1 + number % 3)},
                 {"productName", number % 3 == 0 ? "Diésel" : "Súper"},
                 {"omni", "0"},
                 {"amount", busy ? "12500.00" : "0"},
                 {"volume", busy ? "18.532" : "0"},
                 {"nozzle", "1"},
                 {"authPos", "1"},
                 {"transId", "123456"},
                 {"endTime", nullptr},
                 {"idGasAuthType", "2"},
                 {"tstat", busy ? "A" : "I"},
                 {"pstat", busy ? "p" : "i"},
                 {"ft", "0"},
                 {"ppu", "745.00"},
                 {"status", "1"},
                 {"idOperationCenter", 11},
                 {"idCompany", 1}};
    return pump;
}

QByteArray frame(int pumps) {
    Json list = Json::array();
    for (int i = 1; i <= pumps; ++i)
        list.push_back(pumpJson(i, i % 2 == 0));
    return QByteArray::fromStdString(Json{{"content", list.dump()}}.dump());
}

void BM_DecodeFrame(benchmark::State& state) {
    const QByteArray body = frame(static_cast<int>(state.range(0)));
    PumpFrameDecoder decoder;
    for (auto _ : state) {
        auto pumps = decoder.decode(body);
        benchmark::DoNotOptimize(pumps);
    }
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_DecodeFrame)->RangeMultiplier(2)->Range(8, 512)->Complexity();

// Steady state of the feed: every frame replaces every pump of the grid in place.
void BM_DecodeAndMerge(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const QByteArray body = frame(n);
    PumpsBloc bloc{Repository(ApiProvider(HttpClient(QString())))};
    PumpFrameDecoder decoder;
    bloc.applyMonitor(decoder.decode(body));
    QObject screen;
    // Like the page: keep the latest list for the next repaint.
    QList<Pump> shown;
    qsizetype emissions = 0;
    bloc.pumps().listen(&screen, [&](const auto& event) {
        shown = *event.value;
        ++emissions;
    });
    for (auto _ : state)
        bloc.onFrame(body);
    benchmark::DoNotOptimize(emissions);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DecodeAndMerge)->RangeMultiplier(2)->Range(8, 512)->Complexity();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
