// The pump monitor's merge of live messages into the grid (PumpsBloc::onFrame). The input is a
// monitor reply and the live messages that follow it, separated by NUL bytes (which JSON text
// cannot hold); an input without NUL is one message over a fixed grid with a repeated number and
// placeholder cells. One bloc serves the whole run, as on the monitor page, so what it keeps from
// one message to the next is exercised. Each merge is checked against a direct reading of the
// promise: each cell takes the first live pump with the same number (a cell without number the
// first live pump without number), every other cell stays as it was, the grid keeps its length,
// and the list is published once per replaced cell, each time as the grid after the merge. A
// message that does not decode changes nothing. The live pumps are read by the record reader,
// independently of the decoder the bloc uses.
#include "bloc/pumps_bloc.h"
#include "fuzz_check.h"
#include "model/response/pump_monitor_response.h"
#include "pump_merge_oracle.h"
#include "record_frame_reader.h"

#include <QObject>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

Pump numbered(const char* number) {
    Pump pump;
    pump.fp = QString::fromLatin1(number);
    pump.tstat = QStringLiteral("I");
    pump.pstat = QStringLiteral("i");
    pump.status = QStringLiteral("1");
    return pump;
}

// Numbers the seeds' live messages use, one of them twice; padded with placeholders.
QList<Pump> fixedGrid() {
    return {numbered("1"), numbered("2"), numbered("3"), numbered("4"),
            numbered("5"), numbered("2"), numbered("12")};
}

std::optional<QList<Pump>> monitorOf(const QByteArray& reply) {
    try {
        return PumpMonitorResponse::fromJson(JsonIo::parse(reply)).monitor;
    } catch (const JsonTypeError&) {
        return fixedGrid();
    }
}

void checkMerge(PumpsBloc& bloc, const QByteArray& frame) {
    const QList<Pump> before = bloc.currentPumps();
    QObject listener;
    QList<Stream<QList<Pump>>::Event> events;
    bloc.pumps().listen(&listener, [&events](const auto& event) { events << event; });
    bloc.onFrame(frame);

    int replaced = 0;
    const QList<Pump> expected = expectedMerge(before, readFrameWithRecords(frame), replaced);
    const QList<Pump>& merged = bloc.currentPumps();
    FUZZ_CHECK(samePumps(merged, expected));
    FUZZ_CHECK(events.size() == replaced);
    for (const auto& event : events)
        FUZZ_CHECK(event.value && !event.error && samePumps(*event.value, merged));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static PumpsBloc bloc{Repository(ApiProvider(HttpClient(QString())))};
    const QList<QByteArray> parts = fuzzBytes(data, size).split('\0');
    const bool fixed = parts.size() == 1;
    bloc.applyMonitor(fixed ? fixedGrid() : monitorOf(parts.first()));
    const qsizetype cells = bloc.currentPumps().size();
    FUZZ_CHECK(cells == PumpsBloc::paddedLength(cells));
    // A few messages are enough to reach everything a run of them does, and keep each input fast.
    const qsizetype end = std::min<qsizetype>(parts.size(), 5);
    for (qsizetype i = fixed ? 0 : 1; i < end; ++i)
        checkMerge(bloc, parts[i]);
    return 0;
}
