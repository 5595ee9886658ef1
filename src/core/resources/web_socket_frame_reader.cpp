/*
 * Turns the server's byte stream into events. feed() appends the new bytes to buffer_ and runs
 * readFrame() until it lacks bytes or must stop. readFrame() checks one header, then hands the
 * payload to deliverData(), which gathers fragments in message_, or to deliverControl(), which
 * acts at once. position_ marks what has been consumed within one feed() call. An error or a Close
 * is final until reset(), but events read earlier in the same call are still returned, so a caller
 * handles those and then checks failed().
 */
#include "resources/web_socket_frame_reader.h"

#include <QtEndian>
#include <simdjson.h>

namespace {

constexpr quint8 kFin = 0x80;
constexpr quint8 kReservedBits = 0x70;
constexpr quint8 kOpcodeBits = 0x0F;
constexpr quint8 kMaskBit = 0x80;
constexpr quint8 kLengthBits = 0x7F;
constexpr quint8 kLength16 = 126;
constexpr quint8 kLength64 = 127;
constexpr qsizetype kMaxControlPayload = 125;

constexpr int kContinuation = 0x0;
constexpr int kText = 0x1;
constexpr int kBinary = 0x2;
constexpr int kClose = 0x8;
constexpr int kPing = 0x9;
constexpr int kPong = 0xA;

constexpr quint16 kProtocolError = 1002;
constexpr quint16 kInvalidData = 1007;
constexpr quint16 kTooBig = 1009;
constexpr quint16 kNoCodeGiven = 1005;

bool isUtf8(QByteArrayView bytes) {
    return simdjson::validate_utf8(bytes.data(), size_t(bytes.size()));
}

} // namespace

// A limit below 125, even zero or negative, is raised to 125, so the room left for a message,
// which readFrame() casts to unsigned, starts out positive.
WebSocketFrameReader::WebSocketFrameReader(qsizetype maxMessageBytes)
    : maxMessageBytes_(std::max<qsizetype>(maxMessageBytes, kMaxControlPayload)) {}

void WebSocketFrameReader::reset() {
    buffer_.clear();
    position_ = 0;
    message_.clear();
    messageKind_.reset();
    closed_ = false;
    errorCode_ = 0;
    errorText_.clear();
}

QList<WebSocketFrameReader::Event> WebSocketFrameReader::feed(QByteArrayView bytes) {
    QList<Event> events;
    if (failed() || closed_)
        return events;
    buffer_.append(bytes);
    Step step = Step::Read;
    while (step == Step::Read)
        step = readFrame(events);
    // Drop what was read, so the buffer holds at most one frame in progress.
    buffer_.remove(0, position_);
    position_ = 0;
    if (failed() || closed_)
        buffer_.clear();
    return events;
}

// The code must not be 0, since failed() tests for exactly that. Returning Stop lets a caller fail
// and end the loop in one statement.
WebSocketFrameReader::Step WebSocketFrameReader::fail(quint16 code, const QString& text) {
    errorCode_ = code;
    errorText_ = text;
    message_.clear();
    messageKind_.reset();
    return Step::Stop;
}

// Consumes a frame whole or not at all: each NeedMore return leaves position_ alone, so the next
// feed() parses the same header again from its first byte.
WebSocketFrameReader::Step WebSocketFrameReader::readFrame(QList<Event>& events) {
    if (closed_)
        return Step::Stop;
    const auto* data = reinterpret_cast<const uchar*>(buffer_.constData()) + position_;
    const qsizetype available = buffer_.size() - position_;
    if (available < 2)
        return Step::NeedMore;
    const quint8 first = data[0];
    const quint8 second = data[1];
    if (first & kReservedBits)
        return fail(kProtocolError, QStringLiteral("a frame uses a reserved bit"));
    if (second & kMaskBit)
        return fail(kProtocolError, QStringLiteral("the server masked a frame"));
    const int opcode = first & kOpcodeBits;
    const bool fin = first & kFin;
    // Opcodes 8 to 15 count as control, unknown ones included; deliverControl() refuses those it
    // does not know.
    const bool control = opcode & 0x8;

    qsizetype header = 2;
    quint64 length = second & kLengthBits;
    // The values 126 and 127 announce a longer length field: a second byte of 126 followed by 01
    // 00 means 256 payload bytes, starting at offset 4.
    if (length == kLength16) {
        if (available < 4)
            return Step::NeedMore;
        length = qFromBigEndian<quint16>(data + 2);
        header = 4;
    } else if (length == kLength64) {
        if (available < 10)
            return Step::NeedMore;
        length = qFromBigEndian<quint64>(data + 2);
        header = 10;
        if (length >> 63)
            return fail(kProtocolError, QStringLiteral("a frame length is out of range"));
    }
    if (control && (!fin || length > quint64(kMaxControlPayload)))
        return fail(kProtocolError, QStringLiteral("a control frame is fragmented or too long"));
    // Judged before the payload is buffered: a huge frame is refused from its header.
    if (!control && length > quint64(maxMessageBytes_ - message_.size()))
        return fail(kTooBig,
                    QStringLiteral("a message is longer than %1 bytes").arg(maxMessageBytes_));
    // The length checks above ensure that available is at least header, so this unsigned
    // difference cannot wrap.
    if (quint64(available - header) < length)
        return Step::NeedMore;
    // A view into buffer_, which stays unchanged until the loop in feed() ends; whatever outlives
    // this call must be copied.
    const QByteArrayView payload(reinterpret_cast<const char*>(data + header), qsizetype(length));
    position_ += header + qsizetype(length);
    return control ? deliverControl(opcode, payload, events)
                   : deliverData(opcode, fin, payload, events);
}

WebSocketFrameReader::Step WebSocketFrameReader::deliverData(int opcode, bool fin,
                                                             QByteArrayView payload,
                                                             QList<Event>& events) {
    // messageKind_, not the size of message_, tells whether a message is in progress, because a
    // first fragment may be empty.
    if (opcode == kContinuation) {
        if (!messageKind_)
            return fail(kProtocolError, QStringLiteral("a continuation frame continues nothing"));
    } else if (opcode == kText || opcode == kBinary) {
        if (messageKind_)
            return fail(kProtocolError, QStringLiteral("a message starts inside another"));
        messageKind_ = opcode == kText ? Kind::Text : Kind::Binary;
    } else {
        return fail(kProtocolError, QStringLiteral("unknown opcode %1").arg(opcode));
    }
    // readFrame() has already checked that this fits, counting the fragments held: with a limit of
    // 1000 and 700 bytes held, a frame of 301 is refused.
    message_.append(payload);
    if (!fin)
        return Step::Read;
    const Kind kind = *std::exchange(messageKind_, std::nullopt);
    QByteArray message = std::exchange(message_, QByteArray());
    // Checked on the whole message only, as a multi-byte character may be split between two
    // fragments.
    if (kind == Kind::Text && !isUtf8(message))
        return fail(kInvalidData, QStringLiteral("a text message is not UTF-8"));
    events.append(Event{kind, std::move(message), 0});
    return Step::Read;
}

// Leaves message_ and messageKind_ alone, so a ping between two fragments does not disturb the
// message around it.
WebSocketFrameReader::Step WebSocketFrameReader::deliverControl(int opcode, QByteArrayView payload,
                                                                QList<Event>& events) {
    switch (opcode) {
    case kPing:
        events.append(Event{Kind::Ping, payload.toByteArray(), 0});
        return Step::Read;
    case kPong:
        events.append(Event{Kind::Pong, payload.toByteArray(), 0});
        return Step::Read;
    case kClose: {
        if (payload.size() == 1)
            return fail(kProtocolError, QStringLiteral("a close frame has a one-byte body"));
        Event event{Kind::Close, QByteArray(), kNoCodeGiven};
        if (payload.size() >= 2) {
            // The body is a big-endian code followed by the reason: 03 E8 gives 1000.
            event.closeCode = qFromBigEndian<quint16>(payload.data());
            event.payload = payload.sliced(2).toByteArray();
        }
        events.append(std::move(event));
        closed_ = true;
        return Step::Stop;
    }
    default:
        return fail(kProtocolError, QStringLiteral("unknown opcode %1").arg(opcode));
    }
}
