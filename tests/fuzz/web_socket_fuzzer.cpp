// The WebSocket client's readers, fed the input as what a server sends. Properties:
// - the frame reader gives the same messages, control frames and error however the stream is
//   cut (whole, byte by byte, or at cut points 1 to 64 bytes apart drawn from the input);
// - a text message is UTF-8, no message is longer than the limit, and a reader that stopped on
//   an error or a close reads nothing more;
// - every message read back from a frame that carries it whole is the same message;
// - the handshake judges an answer the same whole or byte by byte, and accepts only a 101
//   answer that carries the accept key of its own request;
// - a client frame of the input, unmasked, is the input.
#include "fuzz_check.h"
#include "resources/web_socket_frame_reader.h"
#include "resources/web_socket_frame_writer.h"
#include "resources/web_socket_handshake.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>

namespace {

using Event = WebSocketFrameReader::Event;
constexpr qsizetype kLimit = 512;
const QByteArray kKey = "dGhlIHNhbXBsZSBub25jZQ==";

struct Outcome {
    QList<Event> events;
    quint16 error = 0;

    bool operator==(const Outcome& other) const {
        if (error != other.error || events.size() != other.events.size())
            return false;
        for (qsizetype i = 0; i < events.size(); ++i) {
            const Event& a = events[i];
            const Event& b = other.events[i];
            if (a.kind != b.kind || a.payload != b.payload || a.closeCode != b.closeCode)
                return false;
        }
        return true;
    }
};

quint32 hashOf(const QByteArray& stream) {
    quint32 state = 2166136261u;
    for (const char c : stream)
        state = (state ^ quint8(c)) * 16777619u;
    return state;
}

QList<QByteArrayView> cuts(const QByteArray& stream, quint32 state, bool byteByByte) {
    QList<QByteArrayView> pieces;
    for (qsizetype at = 0; at < stream.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype step = byteByByte ? 1 : 1 + qsizetype((state >> 16) % 64);
        const qsizetype size = std::min(step, stream.size() - at);
        pieces << QByteArrayView(stream).sliced(at, size);
        at += size;
    }
    return pieces;
}

Outcome read(const QList<QByteArrayView>& pieces) {
    WebSocketFrameReader reader(kLimit);
    Outcome outcome;
    bool stopped = false;
    for (const QByteArrayView piece : pieces) {
        const QList<Event> events = reader.feed(piece);
        FUZZ_CHECK(!stopped || events.isEmpty());
        outcome.events << events;
        stopped =
            reader.failed() || (!outcome.events.isEmpty() &&
                                outcome.events.last().kind == WebSocketFrameReader::Kind::Close);
    }
    outcome.error = reader.errorCode();
    return outcome;
}

// One unmasked server frame that carries the whole message.
QByteArray serverFrame(const Event& event) {
    const int opcode = event.kind == WebSocketFrameReader::Kind::Text ? 1 : 2;
    QByteArray out(1, char(0x80 | opcode));
    const qsizetype size = event.payload.size();
    if (size < 126) {
        out.append(char(size));
    } else {
        out.append(char(126)).append(char(size >> 8)).append(char(size & 0xFF));
    }
    return out + event.payload;
}

void checkEvents(const Outcome& outcome) {
    for (const Event& event : outcome.events) {
        const bool data = event.kind == WebSocketFrameReader::Kind::Text ||
                          event.kind == WebSocketFrameReader::Kind::Binary;
        if (!data) {
            FUZZ_CHECK(event.payload.size() <= 125);
            continue;
        }
        FUZZ_CHECK(event.payload.size() <= kLimit);
        if (event.kind == WebSocketFrameReader::Kind::Text)
            FUZZ_CHECK(QString::fromUtf8(event.payload).toUtf8() == event.payload);
        WebSocketFrameReader again(kLimit);
        const QList<Event> reread = again.feed(serverFrame(event));
        FUZZ_CHECK(reread.size() == 1 && reread.first().kind == event.kind &&
                   reread.first().payload == event.payload && !again.failed());
    }
    FUZZ_CHECK(outcome.error == 0 || outcome.error == 1002 || outcome.error == 1007 ||
               outcome.error == 1009);
}

WebSocketHandshake::Status judge(const QByteArray& answer, bool byteByByte, QByteArray* leftover) {
    WebSocketHandshake handshake(QUrl(QStringLiteral("ws://station/feed")), kKey);
    WebSocketHandshake::Status status = WebSocketHandshake::Status::Incomplete;
    const QList<QByteArrayView> pieces =
        byteByByte ? cuts(answer, 0, true) : QList<QByteArrayView>{QByteArrayView(answer)};
    for (const QByteArrayView piece : pieces) {
        status = handshake.feed(piece);
        if (status != WebSocketHandshake::Status::Incomplete)
            break;
    }
    *leftover = handshake.leftover();
    return status;
}

void checkHandshake(const QByteArray& answer) {
    QByteArray leftWhole;
    QByteArray leftBytes;
    const WebSocketHandshake::Status whole = judge(answer, false, &leftWhole);
    FUZZ_CHECK(judge(answer, true, &leftBytes) == whole);
    if (whole == WebSocketHandshake::Status::Accepted) {
        FUZZ_CHECK(answer.startsWith("HTTP/1."));
        FUZZ_CHECK(answer.contains(WebSocketHandshake::acceptFor(kKey)));
        FUZZ_CHECK(answer.endsWith(leftWhole));
        // Byte by byte the answer ends at its last header byte: nothing is left over.
        FUZZ_CHECK(leftBytes.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray stream = fuzzBytes(data, size);

    const Outcome whole = read({QByteArrayView(stream)});
    checkEvents(whole);
    const quint32 hash = hashOf(stream);
    FUZZ_CHECK(read(cuts(stream, hash, hash % 4 == 0)) == whole);

    checkHandshake(stream);

    const QByteArray frame =
        WebSocketFrameWriter::frame(WebSocketFrameWriter::Opcode::Binary, stream, hash);
    const qsizetype header = frame.size() - stream.size();
    FUZZ_CHECK(header == 6 || header == 8 || header == 14);
    QByteArray unmasked = frame.mid(header);
    const QByteArray key = frame.mid(header - 4, 4);
    for (qsizetype i = 0; i < unmasked.size(); ++i)
        unmasked[i] = char(unmasked[i] ^ key[i % 4]);
    FUZZ_CHECK(unmasked == stream);
    return 0;
}
