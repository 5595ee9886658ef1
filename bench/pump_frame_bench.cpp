// One live pump frame: decode (twice-encoded JSON) and merge into the monitor's list, beside an
// anchor in the same program: a plain SIMD document parse of both layers that touches every field
// of every pump, which is as little as any reader of the frame can do. After the runs it prints,
// per grid size, each decode-and-merge over the anchor.
//
//   pump_frame_bench [Google Benchmark flags, e.g. --benchmark_repetitions=5]
//
// The feed sends the whole station on every change, so most frames differ from the one before in
// a few pumps only ("few changed": three pumps dispensing); "all changed" is every pump moving at
// once, "identical" the same frame again.
#include "bloc/pumps_bloc.h"
#include "resources/json_io.h"
#include "resources/pump_frame_decoder.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <simdjson.h>
#include <string>
#include <vector>

namespace {

// Frames cycle through this many ticks; every step, the last back to the first included, moves
// the same pumps.
constexpr int kTicks = 8;
// The pumps dispensing in a "few changed" frame.
constexpr int kDispensing[] = {3, 17, 42};

Json pumpJson(int number, bool busy, int tick) {
    const int amount = 12500 + 10 * tick;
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
                 {"amount", busy ? std::to_string(amount) + ".00" : "0"},
                 {"volume", busy ? "18." + std::to_string(532 + tick) : "0"},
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

bool dispensing(int number, int pumps) {
    return std::any_of(std::begin(kDispensing), std::end(kDispensing),
                       [&](int which) { return (which - 1) % pumps + 1 == number; });
}

enum class Change { Few, All };

// The frame at this tick: with Few only the dispensing pumps depend on the tick, with All every
// second pump is busy and every pump depends on it.
QByteArray frame(int pumps, int tick, Change change) {
    Json list = Json::array();
    for (int i = 1; i <= pumps; ++i) {
        const bool moving = change == Change::All || dispensing(i, pumps);
        const bool busy = change == Change::All ? i % 2 == 0 : moving;
        list.push_back(pumpJson(i, busy, moving ? tick : 0));
    }
    return QByteArray::fromStdString(Json{{"content", list.dump()}}.dump());
}

QList<QByteArray> frames(int pumps, Change change) {
    QList<QByteArray> out;
    for (int tick = 0; tick < kTicks; ++tick)
        out << frame(pumps, tick, change);
    return out;
}

// The anchor: both layers parsed into documents, every field of every pump read once.
void BM_Anchor(benchmark::State& state) {
    const QByteArray body = frame(static_cast<int>(state.range(0)), 1, Change::All);
    simdjson::dom::parser outer;
    simdjson::dom::parser inner;
    for (auto _ : state) {
        std::size_t touched = 0;
        simdjson::dom::element document;
        std::string_view content;
        simdjson::dom::array pumps;
        if (outer.parse(body.constData(), size_t(body.size())).get(document) ||
            document["content"].get_string().get(content) ||
            inner.parse(content.data(), content.size()).get_array().get(pumps)) {
            state.SkipWithError("the anchor could not parse the frame");
            return;
        }
        for (const simdjson::dom::element pump : pumps) {
            simdjson::dom::object fields;
            if (pump.get_object().get(fields)) {
                state.SkipWithError("the anchor found a pump that is not an object");
                return;
            }
            for (const auto field : fields) {
                touched += field.key.size();
                switch (field.value.type()) {
                case simdjson::dom::element_type::STRING:
                    touched += field.value.get_string().value_unsafe().size();
                    break;
                case simdjson::dom::element_type::INT64:
                    touched += size_t(field.value.get_int64().value_unsafe());
                    break;
                default:
                    ++touched;
                }
            }
        }
        benchmark::DoNotOptimize(touched);
    }
    state.counters["bytes"] = static_cast<double>(body.size());
}

// The bloc merging a stream of frames, with a listener that keeps the latest list as the page
// does until its next repaint.
void decodeAndMerge(benchmark::State& state, const QList<QByteArray>& stream) {
    PumpsBloc bloc{Repository(ApiProvider(HttpClient(QString())))};
    PumpFrameDecoder decoder;
    bloc.applyMonitor(decoder.decode(stream.first()));
    QObject screen;
    QList<Pump> shown;
    qsizetype emissions = 0;
    bloc.pumps().listen(&screen, [&](const auto& event) {
        shown = *event.value;
        ++emissions;
    });
    qsizetype next = 0;
    for (auto _ : state) {
        bloc.onFrame(stream[next]);
        next = (next + 1) % stream.size();
    }
    benchmark::DoNotOptimize(emissions);
    state.counters["bytes"] = static_cast<double>(stream.first().size());
}

void BM_DecodeAndMerge_FewChanged(benchmark::State& state) {
    decodeAndMerge(state, frames(static_cast<int>(state.range(0)), Change::Few));
}

void BM_DecodeAndMerge_AllChanged(benchmark::State& state) {
    decodeAndMerge(state, frames(static_cast<int>(state.range(0)), Change::All));
}

void BM_DecodeAndMerge_Identical(benchmark::State& state) {
    decodeAndMerge(state, {frame(static_cast<int>(state.range(0)), 1, Change::All)});
}

// Decoding alone, every pump changed: what a reader pays that keeps no earlier frame.
void BM_DecodeFrame_AllChanged(benchmark::State& state) {
    const QList<QByteArray> stream = frames(static_cast<int>(state.range(0)), Change::All);
    PumpFrameDecoder decoder;
    qsizetype next = 0;
    for (auto _ : state) {
        auto pumps = decoder.decode(stream[next]);
        benchmark::DoNotOptimize(pumps);
        next = (next + 1) % stream.size();
    }
}

BENCHMARK(BM_Anchor)->RangeMultiplier(2)->Range(8, 512);
BENCHMARK(BM_DecodeAndMerge_FewChanged)->RangeMultiplier(2)->Range(8, 512);
BENCHMARK(BM_DecodeAndMerge_AllChanged)->RangeMultiplier(2)->Range(8, 512);
BENCHMARK(BM_DecodeAndMerge_Identical)->RangeMultiplier(2)->Range(8, 512);
BENCHMARK(BM_DecodeFrame_AllChanged)->RangeMultiplier(2)->Range(8, 512);

// Prints what the console reporter prints, then each decode-and-merge over the anchor of the same
// grid size, from the medians of this run's repetitions (real and CPU time).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Times& times = times_[run.run_name.function_name][std::stoi(run.run_name.args)];
            times.real.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto anchors = times_.find("BM_Anchor");
        if (anchors == times_.end())
            return;
        std::printf("\nOver the anchor (simdjson documents of both layers, every field read), "
                    "medians, real / CPU time:\n");
        for (const auto& [name, sizes] : times_) {
            if (name == "BM_Anchor")
                continue;
            for (const auto& [size, times] : sizes) {
                const auto anchor = anchors->second.find(size);
                if (anchor == anchors->second.end())
                    continue;
                std::printf("  %-30s %4d pumps: %.2fx / %.2fx  (%.1f / %.1f us; anchor %.1f / "
                            "%.1f us)\n",
                            name.c_str(), size, median(times.real) / median(anchor->second.real),
                            median(times.cpu) / median(anchor->second.cpu),
                            median(times.real) / 1e3, median(times.cpu) / 1e3,
                            median(anchor->second.real) / 1e3, median(anchor->second.cpu) / 1e3);
            }
        }
    }

private:
    struct Times {
        std::vector<double> real;
        std::vector<double> cpu;
    };

    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // By benchmark, then by grid size.
    std::map<std::string, std::map<int, Times>> times_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
