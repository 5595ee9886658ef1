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

private:
    // Throws (a private error type) for any frame it refuses.
    std::optional<QList<Pump>> decodeFast(const QByteArray& body);
    static std::optional<QList<Pump>> decodeWithRecordReader(const QByteArray& body);

    struct Parsers;
    std::unique_ptr<Parsers> parsers_;
};
