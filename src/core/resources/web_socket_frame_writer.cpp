/*
 * Builds complete client frames in memory. frame() writes the opcode byte, the shortest length
 * form that fits, the mask key and the masked payload; closeFrame() passes a two-byte code through
 * it. Neither keeps state, so the caller supplies each mask.
 */
#include "resources/web_socket_frame_writer.h"

#include <QtEndian>

QByteArray WebSocketFrameWriter::frame(Opcode opcode, QByteArrayView payload, quint32 mask) {
    constexpr quint8 kFin = 0x80;
    constexpr quint8 kMaskBit = 0x80;
    const qsizetype length = payload.size();
    QByteArray out;
    out.reserve(length + 14);
    out.append(char(kFin | quint8(opcode)));
    // A payload of 300 bytes takes the 16-bit form: FE 01 2C.
    if (length < 126) {
        out.append(char(kMaskBit | quint8(length)));
    } else if (length <= 0xFFFF) {
        out.append(char(kMaskBit | 126));
        uchar size[2];
        qToBigEndian<quint16>(quint16(length), size);
        out.append(reinterpret_cast<const char*>(size), 2);
    } else {
        out.append(char(kMaskBit | 127));
        uchar size[8];
        qToBigEndian<quint64>(quint64(length), size);
        out.append(reinterpret_cast<const char*>(size), 8);
    }
    // The payload is masked with the key bytes in the order they are sent, so the same XOR
    // restores it.
    uchar key[4];
    qToBigEndian<quint32>(mask, key);
    out.append(reinterpret_cast<const char*>(key), 4);
    const qsizetype start = out.size();
    out.append(payload);
    char* body = out.data() + start;
    for (qsizetype i = 0; i < length; ++i)
        body[i] = char(body[i] ^ key[i % 4]);
    return out;
}

QByteArray WebSocketFrameWriter::closeFrame(quint16 code, quint32 mask) {
    uchar body[2];
    qToBigEndian<quint16>(code, body);
    return frame(Opcode::Close, QByteArrayView(reinterpret_cast<const char*>(body), 2), mask);
}
