#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Writes the frames a WebSocket client sends: one whole frame per message, always masked (a
// server must refuse an unmasked client frame).
struct WebSocketFrameWriter {
    enum class Opcode : quint8 { Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

    static QByteArray frame(Opcode opcode, QByteArrayView payload, quint32 mask);
    // A close frame with its code (and no reason).
    static QByteArray closeFrame(quint16 code, quint32 mask);
};
