// The STOMP frame parser, fed the input as a byte stream. Properties:
// - the frames and the count of dropped frames do not depend on how the stream is cut into
//   messages: whole, and either after every line end and around every NUL, or at cut points 1 to
//   64 bytes apart (the input's hash picks which, and the points);
// - every frame has a protocol command, and a body holds a NUL only when content-length says so;
// - a frame read back from its own wire form is the same frame (for CONNECT and CONNECTED, whose
//   headers travel unescaped, only when no header value ends in a carriage return, which the
//   unescaped form cannot carry);
// - a parser with a small bound never holds more than that bound, gives the same frames, drops
//   and failure however the stream is cut, and once failed (a frame longer than the bound) reads
//   nothing more and holds nothing (this one reads headers as a 1.0 peer writes them, without
//   escapes).
#include "fuzz_check.h"
#include "resources/stomp_frame_parser.h"

#include <QList>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

using Chunks = QList<QByteArray>;

struct Outcome {
    QList<StompFrame> frames;
    int dropped = 0;
    bool failed = false;

    bool operator==(const Outcome&) const = default;
};

Outcome feed(StompFrameParser& parser, const Chunks& chunks) {
    Outcome outcome;
    for (const QByteArray& chunk : chunks)
        outcome.frames << parser.feed(chunk);
    outcome.dropped = parser.droppedFrames();
    outcome.failed = parser.failed();
    return outcome;
}

Outcome feed(const Chunks& chunks) {
    StompFrameParser parser;
    return feed(parser, chunks);
}

Chunks cutAt(const QByteArray& stream, const QList<qsizetype>& cuts) {
    Chunks chunks;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        if (cut > from && cut < stream.size()) {
            chunks << stream.mid(from, cut - from);
            from = cut;
        }
    }
    chunks << stream.mid(from);
    return chunks;
}

// Cuts where the parser's states change: after every line end (so also between CR and LF),
// and before and after every NUL.
Chunks cutAtDelimiters(const QByteArray& stream) {
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream.at(i);
        if (c == '\0')
            cuts << i;
        if (c == '\n' || c == '\r' || c == '\0')
            cuts << i + 1;
    }
    return cutAt(stream, cuts);
}

// The input's own hash: it picks how the input is cut, so that each input is cut its own way.
quint32 hashOf(const QByteArray& stream) {
    quint32 state = 2166136261u;
    for (const char c : stream)
        state = (state ^ quint8(c)) * 16777619u;
    return state;
}

// Cut points 1 to 64 bytes apart, drawn from the seed.
Chunks cutPseudoRandomly(const QByteArray& stream, quint32 state) {
    QList<qsizetype> cuts;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        at += 1 + qsizetype((state >> 16) % 64);
        cuts << at;
    }
    return cutAt(stream, cuts);
}

bool isProtocolCommand(const QString& command) {
    static const QStringList commands{
        "CONNECT", "STOMP",  "CONNECTED", "SEND",       "SUBSCRIBE", "UNSUBSCRIBE", "ACK",  "NACK",
        "BEGIN",   "COMMIT", "ABORT",     "DISCONNECT", "MESSAGE",   "RECEIPT",     "ERROR"};
    return commands.contains(command);
}

bool canTravelUnescaped(const StompFrame& frame) {
    for (const StompFrame::Header& header : frame.headers()) {
        if (header.second.endsWith(QLatin1Char('\r')))
            return false;
    }
    return true;
}

void checkFrame(const StompFrame& frame) {
    FUZZ_CHECK(isProtocolCommand(frame.command()));
    FUZZ_CHECK(frame.header(QStringLiteral("content-length")) || !frame.body().contains('\0'));
    if (StompFrame::isUnescapedCommand(frame.command()) && !canTravelUnescaped(frame))
        return;
    StompFrameParser again;
    const QList<StompFrame> reread = again.feed(frame.serialize());
    FUZZ_CHECK(reread.size() == 1 && reread.first() == frame);
    FUZZ_CHECK(again.droppedFrames() == 0 && again.bufferedBytes() == 0);
}

constexpr qsizetype kBound = 64;

StompFrameParser boundedParser() {
    StompFrameParser parser(kBound);
    parser.setHeaderEscaping(false);
    return parser;
}

void checkBound(const QByteArray& stream, const Chunks& chunks) {
    StompFrameParser parser = boundedParser();
    Outcome cut;
    bool failed = false;
    for (const QByteArray& chunk : chunks) {
        const QList<StompFrame> frames = parser.feed(chunk);
        FUZZ_CHECK(!failed || frames.isEmpty());
        for (const StompFrame& frame : frames) {
            FUZZ_CHECK(isProtocolCommand(frame.command()));
            FUZZ_CHECK(frame.body().size() <= kBound);
        }
        cut.frames << frames;
        FUZZ_CHECK(parser.bufferedBytes() <= kBound);
        failed = parser.failed();
        FUZZ_CHECK(!failed || parser.bufferedBytes() == 0);
    }
    cut.dropped = parser.droppedFrames();
    cut.failed = failed;

    StompFrameParser whole = boundedParser();
    FUZZ_CHECK(feed(whole, {stream}) == cut);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray stream = fuzzBytes(data, size);

    const Outcome whole = feed({stream});
    for (const StompFrame& frame : whole.frames)
        checkFrame(frame);

    // Every parse of a split stream repeats work for each piece, so each input is cut one way.
    const quint32 hash = hashOf(stream);
    const Chunks chunks = hash % 2 ? cutAtDelimiters(stream) : cutPseudoRandomly(stream, hash);
    FUZZ_CHECK(feed(chunks) == whole);

    // The bounded parser reads the stream as from a 1.0 peer (headers taken literally), so that
    // path is fuzzed too.
    checkBound(stream, chunks);
    return 0;
}
