#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// Reads what a WebSocket server sends to a client: frames, reassembled into messages, with the
// control frames between them. Frames may arrive cut anywhere or packed together; the reader
// keeps what it has not read yet. No extension is ever negotiated, so a frame with a reserved
// bit, a masked frame (servers never mask), an unknown opcode, a fragmented or oversized control
// frame, a continuation with nothing to continue, a text message that is not UTF-8 or a message
// longer than the limit is an error: the reader stops there and says which close code fits.
// A frame is never buffered beyond the limit: its length is judged from its header.
class WebSocketFrameReader {
public:
    static constexpr qsizetype kDefaultMaxMessageBytes = 1024 * 1024;

    enum class Kind { Text, Binary, Ping, Pong, Close };
    struct Event {
        Kind kind = Kind::Binary;
        // The message (a text's UTF-8 bytes), a ping or pong's data, or a close's reason.
        QByteArray payload;
        // Close only: the code the peer gave, 1005 when it gave none.
        quint16 closeCode = 0;
    };

    explicit WebSocketFrameReader(qsizetype maxMessageBytes = kDefaultMaxMessageBytes);

    // Reads what it can of bytes, after what was kept from before. Nothing is read after an
    // error or after a Close.
    QList<Event> feed(QByteArrayView bytes);
    void reset();

    bool failed() const { return errorCode_ != 0; }
    // The close code that names the error: 1002 (protocol), 1007 (not UTF-8), 1009 (too big).
    quint16 errorCode() const { return errorCode_; }
    QString errorText() const { return errorText_; }

private:
    enum class Step { NeedMore, Read, Stop };
    Step readFrame(QList<Event>& events);
    Step fail(quint16 code, const QString& text);
    Step deliverData(int opcode, bool fin, QByteArrayView payload, QList<Event>& events);
    Step deliverControl(int opcode, QByteArrayView payload, QList<Event>& events);

    qsizetype maxMessageBytes_;
    QByteArray buffer_;
    qsizetype position_ = 0; // bytes of buffer_ already read
    QByteArray message_;     // the fragments of the message in progress
    std::optional<Kind> messageKind_;
    bool closed_ = false;
    quint16 errorCode_ = 0;
    QString errorText_;
};
