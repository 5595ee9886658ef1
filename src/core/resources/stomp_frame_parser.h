#pragma once

#include "stomp_frame.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <initializer_list>

// Turns the bytes of a STOMP connection into frames. Bytes are fed as they arrive (one WebSocket
// message, or part of one); complete frames come out, in order. It accepts several frames per
// feed, a frame split over several feeds, heart-beat line ends between frames, LF or CRLF line
// ends, bodies delimited by "content-length" (which may contain NUL) or by the first NUL.
//
// Nothing a peer sends can break it: a malformed frame (unknown command, header without a
// colon, undefined escape, bad content-length, NUL inside the headers, ...) is dropped and
// parsing starts again after the next NUL.
//
// No frame may be longer than the bound (its bytes before its NUL, whether it is read or being
// dropped): a longer one, complete or not, ends the stream. The parser then fails, holds nothing
// and reads nothing more until reset(), so a peer can neither make the buffer grow without limit
// nor keep it reading a frame that never ends. The frames, the drops and the point of failure
// are the same however the stream is cut.
class StompFrameParser {
public:
    static constexpr qsizetype kDefaultMaxBufferedBytes = 8 * 1024 * 1024;

    explicit StompFrameParser(qsizetype maxBufferedBytes = kDefaultMaxBufferedBytes);

    // The frames completed by these bytes.
    QList<StompFrame> feed(const QByteArray& data);

    // Forgets any partial frame and any failure (a new connection starts clean). Keeps the
    // settings.
    void reset();

    // Header escaping exists from protocol 1.1 on; a 1.0 peer writes backslashes literally.
    void setHeaderEscaping(bool enabled) { escaping_ = enabled; }

    // Bytes of an incomplete frame currently held.
    qsizetype bufferedBytes() const { return buffer_.size(); }
    // Malformed or over-long frames dropped since construction.
    int droppedFrames() const { return dropped_; }
    // Whether a frame longer than the bound came: the stream is given up.
    bool failed() const { return failed_; }
    qsizetype maxFrameBytes() const { return maxBuffered_; }
    // Feeds that parsed the held bytes; the others only added to an incomplete frame.
    int parsingPasses() const { return passes_; }

private:
    enum class Step { Frame, Dropped, NeedMore, Failed };
    // What an incomplete frame waits for before parsing it again can change anything: the end
    // of its command line, the blank line after its headers, the NUL after its body, or, with a
    // content-length, its last byte (a NUL ends or breaks any of them). A frame fed in many
    // small pieces is so parsed a bounded number of times, not once per piece.
    struct Awaited {
        enum Kind { Anything, LineEnd, BlankLine, Nul, Bytes } kind = Anything;
        qsizetype bytes = 0;
    };

    Step parseOne(StompFrame& frame);
    // Drops the frame that starts at start; parsing resumes after the NUL at nulPos, or after
    // the next NUL still to come when nulPos is negative. A dropped frame is bounded too.
    Step drop(qsizetype start, qsizetype nulPos);
    // Gives the stream up over a frame longer than the bound; counted tells whether that frame
    // was already counted as dropped.
    Step fail(bool counted);
    Step waitFor(Awaited::Kind kind);
    Step waitForBytes(qsizetype frameBytes);
    // Whether the bytes from newFrom on can complete (or end) the frame being read.
    bool mayComplete(qsizetype newFrom) const;
    bool hasAny(qsizetype from, std::initializer_list<QByteArrayView> needles) const;
    // Fails when the incomplete frame held is already longer than the bound.
    void failIfOversized();

    static bool isKnownCommand(const QByteArray& command);

    QByteArray buffer_;
    qsizetype pos_ = 0; // start of the unread part of buffer_
    qsizetype maxBuffered_;
    bool escaping_ = true;
    bool discarding_ = false; // skipping the rest of a dropped frame, up to its NUL
    qsizetype discarded_ = 0; // bytes of that frame so far, from its start
    bool failed_ = false;
    Awaited awaited_;
    int dropped_ = 0;
    int passes_ = 0;
};
