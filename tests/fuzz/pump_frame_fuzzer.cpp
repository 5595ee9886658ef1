// The live pump feed's decoder. The fast SIMD reader (with the record reader as its fallback) must
// give exactly what the record reader gives for the same message: the same pumps with the same
// fields, or nothing for both. The input is a run of messages separated by NUL bytes (which JSON
// text cannot hold), read in order by one decoder as on the feed, so that what the decoder keeps
// from the frames before (texts, pumps that did not move) is exercised; the last message is read
// twice, the second time with every pump repeated.
#include "fuzz_check.h"
#include "record_frame_reader.h"
#include "resources/pump_frame_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One decoder for the whole run, as on the feed.
    static PumpFrameDecoder decoder;
    // A few messages are enough to reach everything a run of them does, and keep each input fast.
    const QList<QByteArray> frames = fuzzBytes(data, size).split('\0').mid(0, 4);

    std::optional<QList<Pump>> expected;
    for (const QByteArray& body : frames) {
        expected = readFrameWithRecords(body);
        FUZZ_CHECK(samePumps(decoder.decode(body), expected));
    }
    FUZZ_CHECK(samePumps(decoder.decode(frames.last()), expected));
    return 0;
}
