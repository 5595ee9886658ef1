// The live feed's STOMP frames and frame parser: how frames are written, and how a byte stream
// cut anywhere is read back (bounds, garbage, frames fed a few bytes at a time).

#include "resources/stomp_frame.h"
#include "resources/stomp_frame_parser.h"
#include "stomp_text.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

// Checks how frames become bytes and how bytes become frames again, mostly by comparing a readable
// rendering of each frame, COMMAND{name=value|...}(body), with the expected text. Qt Test calls
// the private slots and pairs a slot with its _data twin by name, running it once per row; the
// cells of a row must follow the order of the addColumn calls. The parser tests feed one stream
// cut in several ways through a fresh parser and expect the same frames and the same drop count. A
// parser keeps unfinished bytes between feeds, so chunks must go in stream order, and once it has
// failed it needs a reset before it reads again. The tests share no members: each builds its own
// frames and parsers.
class StompParserTest : public QObject {
    Q_OBJECT

private slots:
    // ---- frames ----
    void serialize_data();
    void serialize();
    void escapedHeadersSurviveTheRoundTrip();
    void repeatedHeaderFirstOccurrenceWins();

    // ---- parser ----
    void parser_data();
    void parser();
    void boundedBuffer_data();
    void boundedBuffer();
    void randomGarbageNeverBreaksTheParser();
    void frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd_data();
    void frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd();

    // ---- client against the broker ----
};

void StompParserTest::serialize_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<StompFrame::Header>>("headers");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");

    // No content-length appears in the expected bytes: the serializer writes the headers it was
    // given, in the given order, then an empty line, the body and a NUL.
    QTest::newRow("subscribe") << "SUBSCRIBE"
                               << QList<StompFrame::Header>{{"destination", "/data/pumps"},
                                                            {"id", "sub-0"}}
                               << QByteArray()
                               << lit("SUBSCRIBE\ndestination:/data/pumps\nid:sub-0\n\n\0");
    // Names are escaped as well as values: a:b goes out as a\cb. Without that, a reader splitting
    // at the first colon would take a as the name and b as the start of the value.
    QTest::newRow("escapes backslash, LF, CR and colon")
        << "SEND" << QList<StompFrame::Header>{{"a:b", "x\\y\nz\rw:v"}} << QByteArray()
        << lit("SEND\na\\cb:x\\\\y\\nz\\rw\\cv\n\n\0");
    // STOMP exempts the two connection frames from escaping, so the colon and the backslash must
    // go out as they are. Escaping them would change the host the peer reads.
    QTest::newRow("CONNECT is never escaped")
        << "CONNECT" << QList<StompFrame::Header>{{"host", "a:b\\c"}} << QByteArray()
        << lit("CONNECT\nhost:a:b\\c\n\n\0");
    QTest::newRow("CONNECTED is never escaped")
        << "CONNECTED" << QList<StompFrame::Header>{{"server", "x:1"}} << QByteArray()
        << lit("CONNECTED\nserver:x:1\n\n\0");
    // The body is four bytes, a, NUL, b and LF, which matches the content-length passed in. The
    // body goes out unescaped, so only that header tells a reader that the first NUL is not the
    // end of the frame.
    QTest::newRow("body, then NUL") << "SEND" << QList<StompFrame::Header>{{"content-length", "4"}}
                                    << lit("a\0b\n") << lit("SEND\ncontent-length:4\n\na\0b\n\0");
    QTest::newRow("UTF-8 header") << "SEND"
                                  << QList<StompFrame::Header>{{"destination", "/estaci\u00F3n"}}
                                  << QByteArray()
                                  << lit("SEND\ndestination:/estaci\xC3\xB3n\n\n\0");
}

void StompParserTest::serialize() {
    QFETCH(QString, command);
    QFETCH(QList<StompFrame::Header>, headers);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    // Both sides go through visible() so that a mismatch prints control bytes in readable form.
    QCOMPARE(visible(StompFrame(command, headers, body).serialize()), visible(expected));
}

void StompParserTest::escapedHeadersSurviveTheRoundTrip() {
    const QStringList values{
        QStringLiteral("plain"),       QStringLiteral("a:b"),
        QStringLiteral("back\\slash"), QStringLiteral("two\nlines"),
        QStringLiteral("cr\rhere"),    QStringLiteral("\\c is not a colon"),
        QStringLiteral("\\\\n\n:\r"),  QStringLiteral("\u00F1and\u00FA \u20A1")};
    for (const QString& value : values) {
        // The value also serves as a header name, so a colon or line end inside a name has to
        // survive too. The body {} has no content-length and is therefore read up to the NUL.
        const StompFrame frame(QStringLiteral("MESSAGE"),
                               {{QStringLiteral("destination"), value}, {value, value}},
                               QByteArray("{}"));
        StompFrameParser parser;
        const QList<StompFrame> parsed = parser.feed(frame.serialize());
        // Comparing with a list of one also proves that the bytes gave exactly one frame, with
        // nothing split off by a line end inside a value.
        QCOMPARE(describeAll(parsed), QStringList{describe(frame)});
    }
}

void StompParserTest::repeatedHeaderFirstOccurrenceWins() {
    StompFrameParser parser;
    const QList<StompFrame> frames =
        parser.feed(lit("MESSAGE\ndestination:/first\ndestination:/second\n\n\0"));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(hdr(frames.first(), "destination"), QStringLiteral("/first"));
    // Lookup by name stops at the first match, but the list keeps the repeat, so code that walks
    // headers() must expect duplicates.
    QCOMPARE(frames.first().headers().size(), 2); // both kept, in order
    QCOMPARE(hdr(frames.first(), "message-id"), QStringLiteral("<absent>"));
}

// ---------------------------------------------------------------------------------- parser

void StompParserTest::parser_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dropped");

    // The size is given because the text holds a NUL, and a QByteArray built from a bare char
    // pointer would stop before it. Here 8 bytes of command line, 24 of header, 1 empty line, 16
    // of body and the NUL make 50; change the text and the number must change with it.
    const QByteArray one("MESSAGE\ndestination:/data/pumps\n\n{\"content\":\"[]\"}\0", 50);
    const QString oneSeen =
        QStringLiteral("MESSAGE{destination=/data/pumps}({\"content\":\"[]\"})");
    const QByteArray receipt("RECEIPT\nreceipt-id:7\n\n\0", 23);
    const QString receiptSeen = QStringLiteral("RECEIPT{receipt-id=7}()");

    QTest::newRow("one frame") << Chunks{one} << QStringList{oneSeen} << 0;
    QTest::newRow("two frames in one message")
        << Chunks{one + receipt} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("newline after each NUL")
        << Chunks{one + "\n" + receipt + "\n"} << QStringList{oneSeen, receiptSeen} << 0;
    QTest::newRow("split inside the command")
        << Chunks{one.left(3), one.mid(3)} << QStringList{oneSeen} << 0;
    // The first 20 bytes are MESSAGE, its LF and destination:, so the cut falls right after the
    // colon and the first piece ends in a header that looks complete but has no value yet.
    QTest::newRow("split inside a header")
        << Chunks{one.left(20), one.mid(20)} << QStringList{oneSeen} << 0;
    QTest::newRow("split before the NUL")
        << Chunks{one.left(one.size() - 1), one.right(1)} << QStringList{oneSeen} << 0;
    QTest::newRow("second frame split across messages")
        << Chunks{one + receipt.left(9), receipt.mid(9)} << QStringList{oneSeen, receiptSeen} << 0;
    // Line ends between frames are heart-beats: they give no frame and count as no drop. The CR
    // closing the third chunk belongs with the LF of the fourth, so a lone CR at the end of the
    // buffer cannot be judged yet.
    QTest::newRow("heart-beats only") << Chunks{"\n", "\r\n", "\n\n\r", "\n"} << QStringList{} << 0;
    QTest::newRow("heart-beats between frames")
        << Chunks{"\n\n" + one + "\r\n\n", "\n", receipt} << QStringList{oneSeen, receiptSeen} << 0;
    // A CR before the LF is removed in the command and header lines only; the CR LF at the end of
    // the body is content and stays.
    QTest::newRow("CRLF line ends")
        << Chunks{lit("MESSAGE\r\ndestination:/a\r\nid:1\r\n\r\nbody\r\n\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a|id=1}(body<CR><LF>)")} << 0;
    QTest::newRow("CRLF split between CR and LF")
        << Chunks{"\r", "\nMESSAGE\r", "\ndestination:/a\r", "\n\r", lit("\nx\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a}(x)")} << 0;
    // The five counted bytes are a, NUL, b, NUL, c, and the sixth is the NUL that ends the frame.
    // The receipt behind it shows that reading resumes at the right byte.
    QTest::newRow("content-length body holding NUL")
        << Chunks{lit("MESSAGE\ndestination:/a\ncontent-length:5\n\na\0b\0c\0") + receipt}
        << QStringList{QStringLiteral("MESSAGE{destination=/a|content-length=5}(a<NUL>b<NUL>c)"),
                       receiptSeen}
        << 0;
    QTest::newRow("content-length body split at its NULs")
        << Chunks{"MESSAGE\ncontent-length:5\n\na", lit("\0b"), lit("\0"), lit("c\0")}
        << QStringList{QStringLiteral("MESSAGE{content-length=5}(a<NUL>b<NUL>c)")} << 0;
    // Spaces around the number are tolerated when the length is read, yet the header itself keeps
    // them, as the expected text shows.
    QTest::newRow("content-length with spaces and an empty body")
        << Chunks{lit("MESSAGE\ncontent-length: 0 \n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{content-length= 0 }()")} << 0;
    // After two body bytes the parser needs a NUL but finds c, so the frame is dropped and reading
    // resumes after the next NUL, where the receipt starts.
    QTest::newRow("content-length too short: dropped, next frame read")
        << Chunks{lit("MESSAGE\ncontent-length:2\n\nabcd\0") + receipt} << QStringList{receiptSeen}
        << 1;
    // Only 26 bytes follow the empty line: ab, a NUL and the 23 of the receipt. With 40 declared
    // the receipt may still be part of the body, so nothing is returned and nothing is dropped.
    QTest::newRow("content-length beyond what came: waits for the rest")
        << Chunks{lit("MESSAGE\ncontent-length:40\n\nab\0") + receipt} << QStringList{} << 0;
    // The ten counted bytes run over the NUL and take in RECEIPT; the next byte is an LF where a
    // NUL is due. The frame is dropped, and because reading restarts after its first NUL, the
    // swallowed receipt is recovered.
    QTest::newRow("content-length too long: dropped, read again from its first NUL")
        << Chunks{lit("MESSAGE\ncontent-length:10\n\nab\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("content-length not a number")
        << Chunks{lit("MESSAGE\ncontent-length:12x\n\nabc\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("content-length negative")
        << Chunks{lit("MESSAGE\ncontent-length:-1\n\nabc\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("escapes")
        << Chunks{lit("MESSAGE\ndestination:/a\\cb\\nc\\\\d\\re\nx\\cy:1\n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/a:b<LF>c\\d<CR>e|x:y=1}()")} << 0;
    QTest::newRow("undefined escape: dropped")
        << Chunks{lit("MESSAGE\ndestination:/a\\tb\n\n\0") + receipt} << QStringList{receiptSeen}
        << 1;
    QTest::newRow("backslash at the end: dropped")
        << Chunks{lit("MESSAGE\ndestination:/a\\\n\n\0") + receipt} << QStringList{receiptSeen}
        << 1;
    // The same \c and \t that are decoded or refused in a MESSAGE are plain text here, so the
    // choice to unescape depends on the command.
    QTest::newRow("CONNECTED is read verbatim")
        << Chunks{lit("CONNECTED\nversion:1.2\nserver:a\\cb\\t\n\n\0")}
        << QStringList{QStringLiteral("CONNECTED{version=1.2|server=a\\cb\\t}()")} << 0;
    // Only the first colon separates name from value; later ones belong to the value, and an empty
    // value is valid, unlike an empty name.
    QTest::newRow("colons in a value")
        << Chunks{lit("MESSAGE\nurl:ws://h:1/x\nempty:\n\n\0")}
        << QStringList{QStringLiteral("MESSAGE{url=ws://h:1/x|empty=}()")} << 0;
    QTest::newRow("UTF-8 header and body")
        << Chunks{lit("MESSAGE\ndestination:/estaci\xC3\xB3n\n\n\xE2\x82\xA1 5\0")}
        << QStringList{QStringLiteral("MESSAGE{destination=/estaci\u00F3n}(") +
                       visible(QByteArray("\xE2\x82\xA1 5")) + QLatin1Char(')')}
        << 0;
    QTest::newRow("garbage between frames")
        << Chunks{one + lit("\xFF\xFE garbage \x01\0") + receipt}
        << QStringList{oneSeen, receiptSeen} << 1;
    QTest::newRow("unknown command")
        << Chunks{lit("HELLO\n\nbody\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("lower-case command")
        << Chunks{lit("message\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("header without colon")
        << Chunks{lit("MESSAGE\ndestination /a\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    // An empty name costs the whole frame, not just the one header.
    QTest::newRow("header with empty name")
        << Chunks{lit("MESSAGE\n:/a\n\n\0") + receipt} << QStringList{receiptSeen} << 1;
    QTest::newRow("NUL inside the headers")
        << Chunks{lit("MESSAGE\ndesti\0nation:/a\n\nbody\0") + receipt} << QStringList{receiptSeen}
        << 2; // the broken head, then its orphaned tail
    // The first NUL ends an empty frame. The LF after it is skipped as a heart-beat, and the
    // second NUL ends another empty frame, which makes two drops.
    QTest::newRow("stray NULs") << Chunks{lit("\0\n\0") + receipt} << QStringList{receiptSeen} << 2;
    QTest::newRow("incomplete frame waits")
        << Chunks{"MESSAGE\ndestination:/a\n\nhalf"} << QStringList{} << 0;
}

void StompParserTest::parser() {
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, dropped);

    // The outcome must not depend on how the bytes were cut: as given, whole, byte by byte.
    const QByteArray whole = chunks.join();
    Chunks bytes;
    for (const char c : whole)
        bytes << QByteArray(1, c);
    // Byte by byte puts a cut at every possible place, including inside CR LF pairs, escapes and
    // UTF-8 sequences; whole shows that one feed can return several frames.
    const QList<QPair<const char*, Chunks>> deliveries{
        {"as given", chunks}, {"whole", {whole}}, {"byte by byte", bytes}};
    for (const auto& [name, delivery] : deliveries) {
        StompFrameParser parser;
        QList<StompFrame> frames;
        for (const QByteArray& chunk : delivery)
            frames << parser.feed(chunk);
        // The two-argument arg() fills both places in one pass, so a percent sign in the frame
        // text is not taken for a placeholder.
        QVERIFY2(
            describeAll(frames) == expected,
            qPrintable(QStringLiteral("%1: got %2").arg(name, describeAll(frames).join(" ; "))));
        QVERIFY2(
            parser.droppedFrames() == dropped,
            qPrintable(QStringLiteral("%1: dropped %2").arg(name).arg(parser.droppedFrames())));
    }
}

void StompParserTest::boundedBuffer_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("failed");

    // The bound is 64 bytes before a frame's NUL.
    const QByteArray receipt("RECEIPT\nreceipt-id:7\n\n\0", 23);
    const QString receiptSeen = QStringLiteral("RECEIPT{receipt-id=7}()");
    const QByteArray filler(50, 'x');
    const QByteArray head("MESSAGE\ndestination:/a\n\n"); // 24 bytes

    // The bound is passed in the second filler, at 100 bytes. The NUL and the good receipt that
    // follow no longer help: a stream that has failed is not picked up again at the next frame.
    QTest::newRow("endless garbage without NUL")
        << Chunks{filler, filler, filler, filler, filler, QByteArray(1, '\0') + receipt}
        << QStringList{} << 1 << true;
    QTest::newRow("one endless header line")
        << Chunks{"MESSAGE\nx:" + filler, filler, filler, lit("\n\n\0") + receipt} << QStringList{}
        << 1 << true;
    QTest::newRow("frame outgrowing the bound across messages")
        << Chunks{head + filler, filler, lit("end\0") + receipt} << QStringList{} << 1 << true;
    // The frame has 24 + 50 = 74 bytes before its NUL. The receipt ahead of it is still returned,
    // so a failure does not discard frames completed earlier in the same feed.
    QTest::newRow("frame longer than the bound in one message")
        << Chunks{receipt + head + filler + lit("\0") + receipt} << QStringList{receiptSeen} << 1
        << true;
    // 24 bytes of head and 40 of body make 64, which is still accepted; the limit is inclusive and
    // the NUL is not counted. The next row adds one byte and fails.
    QTest::newRow("frame of exactly the bound")
        << Chunks{head + QByteArray(40, 'b') + lit("\0") + receipt}
        << QStringList{QStringLiteral("MESSAGE{destination=/a}(") + QByteArray(40, 'b') + ")",
                       receiptSeen}
        << 0 << false;
    QTest::newRow("one byte beyond the bound")
        << Chunks{head + QByteArray(41, 'b') + lit("\0") + receipt} << QStringList{} << 1 << true;
    // A frame already refused for its command still counts against the bound while its rest is
    // skipped: 6 + 50 + 50 = 106. It is one drop, not a second one for the overflow.
    QTest::newRow("dropped frame skipped past the bound")
        << Chunks{"HELLO\n", filler, filler, lit("\0") + receipt} << QStringList{} << 1 << true;
    // Here the refused frame is 6 + 50 = 56 bytes long, so its NUL comes in time and the stream
    // goes on with the receipt.
    QTest::newRow("dropped frame that ends within the bound")
        << Chunks{"HELLO\n", filler, lit("\0") + receipt} << QStringList{receiptSeen} << 1 << false;
    // The declared length alone decides: waiting for 1000 bytes could not succeed within 64, so
    // the stream fails without collecting them.
    QTest::newRow("declared length beyond the bound, refused before the body")
        << Chunks{"MESSAGE\ncontent-length:1000\n\nab", lit("cd\0") + receipt} << QStringList{} << 1
        << true;
    // The number does not fit in 32 bits. It must end as too long, not wrap round to a small
    // length that would pass the check.
    QTest::newRow("declared length beyond any bound")
        << Chunks{lit("MESSAGE\ncontent-length:99999999999\n\nabc\0") + receipt} << QStringList{}
        << 1 << true;
    // The length of 40 is below 64 by itself, but the bound covers the head as well: 8 + 18 + 1 +
    // 40 = 67.
    QTest::newRow("declared length that fits, headers and body do not")
        << Chunks{"MESSAGE\ncontent-length:40\n\n", QByteArray(40, 'b'), lit("\0") + receipt}
        << QStringList{} << 1 << true;
    // The feed carries 460 bytes, far more than 64, yet the bound applies to one frame at a time
    // and not to the size of a message.
    QTest::newRow("many small complete frames in one message are fine")
        << Chunks{receipt.repeated(20)} << QStringList(20, receiptSeen) << 0 << false;
}

void StompParserTest::boundedBuffer() {
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, expected);
    QFETCH(int, dropped);
    QFETCH(bool, failed);

    // The same outcome however the bytes are cut: as given, whole, byte by byte.
    constexpr qsizetype kLimit = 64;
    const QByteArray whole = chunks.join();
    Chunks bytes;
    for (const char c : whole)
        bytes << QByteArray(1, c);
    const QList<QPair<const char*, Chunks>> deliveries{
        {"as given", chunks}, {"whole", {whole}}, {"byte by byte", bytes}};
    for (const auto& [name, delivery] : deliveries) {
        StompFrameParser parser(kLimit);
        QList<StompFrame> frames;
        for (const QByteArray& chunk : delivery) {
            frames << parser.feed(chunk);
            // Checked after every feed, since a limit that held only at the end would let a slow
            // sender grow the buffer in between.
            QVERIFY2(
                parser.bufferedBytes() <= kLimit,
                qPrintable(QStringLiteral("%1: holds %2").arg(name).arg(parser.bufferedBytes())));
        }
        QVERIFY2(
            describeAll(frames) == expected,
            qPrintable(QStringLiteral("%1: got %2").arg(name, describeAll(frames).join(" ; "))));
        QVERIFY2(
            parser.droppedFrames() == dropped,
            qPrintable(QStringLiteral("%1: dropped %2").arg(name).arg(parser.droppedFrames())));
        QVERIFY2(parser.failed() == failed, name);
        if (!failed)
            continue;
        // A failed stream reads nothing more, not even a good frame; a reset starts afresh.
        QCOMPARE(parser.feed(receiptFrame()).size(), 0);
        QCOMPARE(parser.bufferedBytes(), 0);
        parser.reset();
        QVERIFY(!parser.failed());
        QCOMPARE(describeAll(parser.feed(receiptFrame())),
                 QStringList{QStringLiteral("RECEIPT{receipt-id=7}()")});
    }
}

void StompParserTest::randomGarbageNeverBreaksTheParser() {
    // Pieces that look like protocol, so the garbage reaches deep into the parser. No
    // content-length: a declared length could legitimately swallow the closing frame.
    const QList<QByteArray> pieces{"MESSAGE\n",
                                   "CONNECTED\n",
                                   "ERROR\r\n",
                                   "destination:",
                                   "/data",
                                   "\\c",
                                   "\\t",
                                   "\\",
                                   ":",
                                   "\n",
                                   "\r\n",
                                   "\n\n",
                                   QByteArray(1, '\0'),
                                   "\xC3",
                                   "\xFF",
                                   "x"};
    const QStringList commands{"MESSAGE", "CONNECTED", "ERROR"};
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    // The 16 pieces total 57 bytes and one of them is a NUL, so frames end long before 2048 bytes.
    // A smaller limit could put the parser in its failed state, and the closing frame would then
    // not be read.
    constexpr qsizetype kLimit = 2048;
    StompFrameParser parser(kLimit);
    for (int round = 0; round < 3000; ++round) {
        QByteArray chunk;
        // The bound is exclusive, giving 0 to 11 pieces; an empty chunk is therefore fed now and
        // then as well.
        const int parts = random.bounded(12);
        for (int i = 0; i < parts; ++i)
            chunk += pieces.at(random.bounded(int(pieces.size())));
        // Garbage may form a valid frame by chance, so frames are allowed here, but only with a
        // command that occurs among the pieces.
        for (const StompFrame& frame : parser.feed(chunk))
            QVERIFY2(commands.contains(frame.command()), qPrintable(describe(frame)));
        QVERIFY(parser.bufferedBytes() <= kLimit);
    }
    QVERIFY(parser.droppedFrames() > 0);

    // Whatever state the garbage left, a NUL ends it and the next frame reads cleanly.
    const QList<StompFrame> frames =
        parser.feed(lit("\0") + messageFrame("/data/pumps", "{\"ok\":1}"));
    QVERIFY(!frames.isEmpty());
    QCOMPARE(describe(frames.last()),
             QStringLiteral("MESSAGE{destination=/data/pumps|subscription=sub-0}({\"ok\":1})"));
}

// A frame cut into thousands of pieces (a peer sending it a few bytes per message) is parsed
// when it can end, not again at every piece: reading it stays linear in its size.
void StompParserTest::frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd_data() {
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("passes");

    Chunks headers{"MESSAGE\n"};
    for (int i = 0; i < 1000; ++i)
        headers << "h" + QByteArray::number(i) + ":v\n";
    // The header chunks are copied before the body goes in, because the second row builds on the
    // same 1000 headers.
    Chunks untilNul = headers;
    untilNul << "\n";
    for (int i = 0; i < 1000; ++i)
        untilNul << "b";
    untilNul << lit("\0");
    // The frame arrives in 2003 chunks but may be parsed only three times; a parser that started
    // over at each chunk would exceed that by far.
    QTest::newRow("body up to the NUL") << untilNul << 1000 << QByteArray(1000, 'b') << 3;

    Chunks counted = headers;
    counted << "content-length:2000\n"
            << "\n";
    // Each chunk ends in a NUL, so a parser that tried again at every NUL would run 1000 times.
    // The declared 2000 bytes, 1000 times two, tell it when trying is worthwhile.
    for (int i = 0; i < 1000; ++i)
        counted << lit("b\0");
    counted << lit("\0");
    QTest::newRow("body of a given length, NULs in it")
        << counted << 1001 << lit("b\0").repeated(1000) << 3;
}

void StompParserTest::frameFedInSmallPiecesIsParsedOnlyWhenItCanEnd() {
    QFETCH(Chunks, chunks);
    QFETCH(int, headerCount);
    QFETCH(QByteArray, body);
    QFETCH(int, passes);
    // The default limit must leave room for these frames, the larger having 8919 bytes before its
    // final NUL.
    StompFrameParser parser;
    QList<StompFrame> frames;
    for (const QByteArray& chunk : chunks)
        frames << parser.feed(chunk);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first().headers().size(), headerCount);
    QCOMPARE(frames.first().body(), body);
    // The count is compared exactly, so a change in when the parser tries a frame shows up here
    // even if the frames stay right.
    QCOMPARE(parser.parsingPasses(), passes);
    QCOMPARE(parser.bufferedBytes(), 0);
}

// -------------------------------------------------------------------- client against broker

QTEST_GUILESS_MAIN(StompParserTest)
#include "stomp_parser_test.moc"
