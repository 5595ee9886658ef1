#pragma once

#include "model/pump.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

// Decodes the body of a live pump message: a JSON object whose "content" is a JSON text that
// itself holds the array of pumps. This runs for every frame of the feed, so it reads the text
// with a SIMD parser straight into pumps, without the general JSON tree the other replies use;
// it reads pumps exactly as Pump::fromJson does (same keys, same type rules). A frame the fast
// reader refuses is read once more with the record reader before it is dropped, so the result
// is always the record reader's.
//
// Frames repeat the whole station while usually only a few pumps move, so the decoder keeps the
// last frame it read: a pump whose JSON is exactly the one at the same position of that frame is
// not converted again, it is the same pump.
class PumpFrameDecoder {
public:
    PumpFrameDecoder();
    ~PumpFrameDecoder();
    PumpFrameDecoder(const PumpFrameDecoder&) = delete;
    PumpFrameDecoder& operator=(const PumpFrameDecoder&) = delete;

    // The pumps of the frame; nothing when "content" is absent or null, or when the frame is
    // malformed in any way (not JSON, "content" not a JSON array of pump objects, a value of the
    // wrong type).
    std::optional<QList<Pump>> decode(const QByteArray& body);

    // Reads the frame into lastPumps(), as decode() would give them; false (and no pumps) when
    // decode() would give nothing.
    bool read(const QByteArray& body);
    // The pumps of the last frame read.
    const QList<Pump>& lastPumps() const;
    // Whether the pump at this position of the last frame came from the same JSON as the pump at
    // the same position of the frame read before it, and so equals it in every field. Never true
    // after a frame that gave nothing, nor for a frame the record reader had to read.
    bool isUnchanged(qsizetype index) const;

private:
    // Throws (a private error type) for any frame it refuses.
    bool readFast(const QByteArray& body);
    static std::optional<QList<Pump>> decodeWithRecordReader(const QByteArray& body);
    void forget();

    struct Parsers;
    std::unique_ptr<Parsers> parsers_;
};
