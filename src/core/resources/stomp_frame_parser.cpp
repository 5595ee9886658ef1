/*
 * Cuts a byte stream into STOMP frames, resuming wherever the previous feed stopped. feed()
 * appends the new bytes, asks mayComplete() whether they can matter, and if so calls parseOne()
 * until it needs more bytes or fails. While waiting, parseOne() records in awaited_ what the frame
 * still lacks, and the next feed tests only that. A malformed frame goes through drop(); if its
 * NUL has not come yet, discarding_ makes later feeds skip bytes without storing them. An
 * over-long frame goes through fail(), after which only reset() lets feed() work again.
 */
#include "stomp_frame_parser.h"

#include <algorithm>
#include <array>

StompFrameParser::StompFrameParser(qsizetype maxBufferedBytes)
    : maxBuffered_(std::max<qsizetype>(maxBufferedBytes, 1)) {}

void StompFrameParser::reset() {
    buffer_.clear();
    pos_ = 0;
    discarding_ = false;
    discarded_ = 0;
    failed_ = false;
    awaited_ = {};
}

bool StompFrameParser::mayComplete(qsizetype newFrom) const {
    switch (awaited_.kind) {
    case Awaited::Anything:
        return true;
    case Awaited::LineEnd:
        // The NUL needle is given an explicit length because a view of the bare literal would end
        // at its first NUL and be empty.
        return hasAny(newFrom, {"\n", QByteArrayView("\0", 1)});
    // Stepping back two bytes covers a held "\n\r" that is completed by a new "\n".
    case Awaited::BlankLine:
        // A blank line may have begun in the bytes before.
        return hasAny(std::max<qsizetype>(0, newFrom - 2),
                      {"\n\n", "\n\r\n", QByteArrayView("\0", 1)});
    case Awaited::Nul:
        return buffer_.indexOf('\0', newFrom) >= 0;
    // No NUL is searched for here, since a body with a declared length may contain some.
    case Awaited::Bytes:
        return buffer_.size() >= awaited_.bytes;
    }
    return true;
}

bool StompFrameParser::hasAny(qsizetype from, std::initializer_list<QByteArrayView> needles) const {
    const QByteArrayView tail = QByteArrayView(buffer_).sliced(from);
    return std::any_of(needles.begin(), needles.end(),
                       [&tail](QByteArrayView needle) { return tail.contains(needle); });
}

QList<StompFrame> StompFrameParser::feed(const QByteArray& data) {
    QList<StompFrame> frames;
    if (failed_)
        return frames;
    if (discarding_) {
        const qsizetype nul = data.indexOf('\0');
        // The dropped frame is as long as what was skipped of it and what comes before its NUL.
        const qsizetype skipped = nul < 0 ? data.size() : nul;
        // Subtracting keeps the sum from overflowing. With a bound of 10 and 7 bytes already
        // skipped, 3 more pass and 4 fail. The frame was counted by drop(), hence fail(true).
        if (skipped > maxBuffered_ - discarded_) {
            fail(true);
            return frames;
        }
        discarded_ += skipped;
        if (nul < 0)
            return frames;
        discarding_ = false;
        discarded_ = 0;
        // Nothing was held while discarding, so what follows the NUL becomes the whole buffer.
        buffer_ = data.mid(nul + 1);
        pos_ = 0;
        awaited_ = {};
    } else {
        const qsizetype newFrom = buffer_.size();
        buffer_.append(data);
        // Returning here leaves awaited_ as it was, so the next feed makes the same test on its
        // own bytes.
        if (!mayComplete(newFrom)) {
            failIfOversized();
            return frames;
        }
    }

    // Cleared so that a pass that stops without calling waitFor(), as after a lone CR, lets the
    // next feed parse whatever it brings.
    awaited_ = {};
    ++passes_;
    for (;;) {
        StompFrame frame;
        const Step step = parseOne(frame);
        if (step == Step::NeedMore || step == Step::Failed)
            break;
        if (step == Step::Frame)
            frames.append(std::move(frame));
    }
    // Frames completed before the over-long one are still delivered.
    if (failed_)
        return frames;

    if (discarding_) {
        buffer_.clear();
    } else {
        // Leaves the incomplete frame at index 0, which the byte count of waitForBytes() relies
        // on.
        buffer_.remove(0, pos_);
    }
    pos_ = 0;
    failIfOversized();
    return frames;
}

void StompFrameParser::failIfOversized() {
    // What is held is the start of one incomplete frame, which is at least that long.
    if (buffer_.size() > maxBuffered_)
        fail(false);
}

StompFrameParser::Step StompFrameParser::fail(bool counted) {
    if (!counted)
        ++dropped_;
    failed_ = true;
    buffer_.clear();
    pos_ = 0;
    discarding_ = false;
    discarded_ = 0;
    awaited_ = {};
    return Step::Failed;
}

// The length is measured without the NUL: with a bound of 10, a NUL 10 bytes after start is
// accepted and one 11 bytes after it ends the stream.
StompFrameParser::Step StompFrameParser::drop(qsizetype start, qsizetype nulPos) {
    ++dropped_;
    const qsizetype end = nulPos >= 0 ? nulPos : buffer_.size();
    if (end - start > maxBuffered_)
        return fail(true);
    if (nulPos >= 0) {
        pos_ = nulPos + 1;
    } else {
        pos_ = buffer_.size();
        discarding_ = true;
        discarded_ = end - start;
    }
    return Step::Dropped;
}

StompFrameParser::Step StompFrameParser::waitFor(Awaited::Kind kind) {
    awaited_ = {kind, 0};
    return Step::NeedMore;
}

StompFrameParser::Step StompFrameParser::waitForBytes(qsizetype frameBytes) {
    // Counted from the frame's start, which is where the buffer starts once the read part is
    // dropped.
    awaited_ = {Awaited::Bytes, frameBytes};
    return Step::NeedMore;
}

// Moves pos_ past heart-beats at once, but past a frame only when it is complete or dropped. After
// NeedMore the same frame is therefore read again from its command line.
StompFrameParser::Step StompFrameParser::parseOne(StompFrame& frame) {
    if (discarding_)
        return Step::NeedMore;

    // Line ends between frames are heart-beats.
    const qsizetype size = buffer_.size();
    while (pos_ < size) {
        const char c = buffer_.at(pos_);
        if (c == '\n') {
            ++pos_;
        } else if (c == '\r') {
            // This CR may be half of a CRLF, so the next byte decides.
            if (pos_ + 1 == size)
                return Step::NeedMore;
            if (buffer_.at(pos_ + 1) != '\n')
                break;
            pos_ += 2;
        } else {
            break;
        }
    }
    if (pos_ == size)
        return Step::NeedMore;

    const qsizetype start = pos_;
    const qsizetype nul = buffer_.indexOf('\0', start);

    // Command line and header lines, up to the blank line.
    QList<QByteArray> lines;
    qsizetype lineStart = pos_;
    qsizetype bodyStart = -1;
    while (bodyStart < 0) {
        const qsizetype lf = buffer_.indexOf('\n', lineStart);
        // Tested before the missing line end, so a frame cut short by its NUL is dropped instead
        // of waiting for a blank line that belongs to a later frame.
        if (nul >= 0 && (lf < 0 || nul < lf))
            return drop(start, nul); // a NUL before the headers ended
        if (lf < 0)
            return waitFor(lines.isEmpty() ? Awaited::LineEnd : Awaited::BlankLine);
        qsizetype end = lf;
        if (end > lineStart && buffer_.at(end - 1) == '\r')
            --end;
        // The first line is never empty, because the heart-beat loop consumed any leading line
        // ends; lines.first() below therefore exists.
        if (end == lineStart) {
            bodyStart = lf + 1;
        } else {
            lines.append(buffer_.mid(lineStart, end - lineStart));
            // Checked as soon as the first line ends, so an unknown command is dropped without its
            // headers being collected.
            if (lines.size() == 1 && !isKnownCommand(lines.first()))
                return drop(start, nul);
        }
        lineStart = lf + 1;
    }

    const QString command = QString::fromLatin1(lines.first());
    const bool unescape = escaping_ && !StompFrame::isUnescapedCommand(command);
    QList<StompFrame::Header> headers;
    headers.reserve(lines.size() - 1);
    qsizetype contentLength = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses both a missing colon (-1) and an empty name (0).
        if (colon <= 0)
            return drop(start, nul);
        std::optional<QByteArray> name = line.left(colon);
        std::optional<QByteArray> value = line.mid(colon + 1);
        if (unescape) {
            // Unescaping comes after the split, so an escaped colon inside a name is not taken for
            // the separator.
            name = StompFrame::unescapeHeaderText(*name);
            value = StompFrame::unescapeHeaderText(*value);
            if (!name || !value)
                return drop(start, nul);
        }
        // Only the first content-length sets the length; later ones are kept as plain headers.
        // With a bound of 100 and 30 bytes before the body, a length of 70 fits and 71 fails the
        // stream.
        if (contentLength < 0 && *name == "content-length") {
            bool ok = false;
            const qlonglong length = value->trimmed().toLongLong(&ok);
            if (!ok || length < 0)
                return drop(start, nul);
            // A declared body that does not fit the bound is refused before it is read.
            if (length > maxBuffered_ || bodyStart - start > maxBuffered_ - qsizetype(length))
                return fail(false);
            contentLength = qsizetype(length);
        }
        headers.append({QString::fromUtf8(*name), QString::fromUtf8(*value)});
    }

    qsizetype bodyEnd = -1;
    if (contentLength >= 0) {
        // bodyEnd is the index where the NUL must stand. For a frame at 0 with its body at 20 and
        // a length of 5, that is 25, so 26 bytes are needed.
        bodyEnd = bodyStart + contentLength;
        if (bodyEnd >= size)
            return waitForBytes(bodyEnd + 1 - start);
        // Parsing resumes after the first NUL of the frame, which may lie inside the declared
        // body.
        if (buffer_.at(bodyEnd) != '\0')
            return drop(start, nul); // the length lied
    } else {
        if (nul < 0)
            return waitFor(Awaited::Nul);
        bodyEnd = nul;
        // Catches a long frame that arrives complete; failIfOversized() sees only incomplete ones.
        if (bodyEnd - start > maxBuffered_)
            return fail(false);
    }

    frame = StompFrame(command, std::move(headers), buffer_.mid(bodyStart, bodyEnd - bodyStart));
    pos_ = bodyEnd + 1;
    return Step::Frame;
}

// The match is exact and case-sensitive: "send" or "SEND " is unknown.
bool StompFrameParser::isKnownCommand(const QByteArray& command) {
    static constexpr std::array<const char*, 15> kCommands{
        "CONNECT", "STOMP",  "CONNECTED", "SEND",       "SUBSCRIBE", "UNSUBSCRIBE", "ACK",  "NACK",
        "BEGIN",   "COMMIT", "ABORT",     "DISCONNECT", "MESSAGE",   "RECEIPT",     "ERROR"};
    return std::any_of(kCommands.begin(), kCommands.end(),
                       [&command](const char* known) { return command == known; });
}
