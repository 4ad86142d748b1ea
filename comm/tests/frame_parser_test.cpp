/*
 * Checks how a byte stream is cut back into frames, how outgoing frames are built and how login
 * answers are judged. The parser tests build frames with Frame and Cat, split them into reads and
 * pass them to the local Feed, which empties the parser after each read and returns one line of
 * text to compare. That line fixes both the order of the events and the read that brought them.
 * The parser keeps its state between Feed calls, so a test that needs a fresh stream makes a new
 * parser. Login answers go through a table of hand-built packets.
 */
#include "comm/frame_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "comm/compressed_envelope.h"
#include "comm/login_answer.h"
#include "comm/login_packets.h"

using comm::Bytes;
using comm::FrameParser;
using Kind = FrameParser::EventKind;

namespace {

// A literal is taken only up to its first zero byte, so length fields holding zeros are given as
// Bytes{...} and joined with Cat.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Eight bytes go before the payload: the marker "2010" and a 4-byte length, low byte first.
Bytes Frame(const Bytes& payload) { return comm::BuildFrame(payload.data(), payload.size()); }

// Feeds the reads one after the other and writes the events as a line: R(16) H(1) P(4) C, with
// the lengths, and "|" after each read (where a session reports sub-code 2 for a packet under
// way: shown as "~received/expected").
struct Trace {
    std::string text;
    std::vector<Bytes> packets;
    std::vector<Bytes> cookies;
};

// `cookie` says that a cookie answer is awaited. It turns false at the first answer, so what
// follows in the same read is already parsed as frames.
Trace Feed(FrameParser& parser, const std::vector<Bytes>& reads, bool cookie = false) {
    Trace t;
    for (const Bytes& read : reads) {
        parser.Feed(read.data(), read.size());
        FrameParser::Event e;
        // One read can complete several packets, so the parser is emptied first; only then does
        // InProgress tell of a packet this read left unfinished.
        while (parser.Next(&e, cookie)) {
            switch (e.kind) {
                case Kind::kRestart:
                    t.text += "R" + std::to_string(e.total) + " ";
                    break;
                case Kind::kHeader:
                    t.text += "H" + std::to_string(e.total) + " ";
                    break;
                case Kind::kPacket:
                    t.text += "P" + std::to_string(e.length) + " ";
                    t.packets.emplace_back(e.data, e.data + e.length);
                    // Two zero bytes must follow the packet, outside its length, even when the
                    // length is 0.
                    EXPECT_EQ(e.data[e.length], 0);
                    EXPECT_EQ(e.data[e.length + 1], 0);
                    break;
                case Kind::kCookieReply:
                    t.text += "C ";
                    t.cookies.emplace_back(e.data, e.data + e.length);
                    cookie = false;
                    break;
            }
        }
        if (parser.InProgress()) {
            t.text += "~" + std::to_string(parser.received()) + "/" +
                      std::to_string(parser.expected()) + " ";
        }
        t.text += "| ";
    }
    return t;
}

}  // namespace

TEST(FrameParser, PacketsAcrossReadsAndRestarts) {
    FrameParser parser;
    Bytes packet(300, 'p');
    Bytes frame = Frame(packet);
    // One packet in three reads, the header itself cut after "20".
    Trace t = Feed(parser, {Bytes(frame.begin(), frame.begin() + 2),
                            Bytes(frame.begin() + 2, frame.begin() + 100),
                            Bytes(frame.begin() + 100, frame.end())});
    // The first 100 bytes of the frame are 8 of header and 92 of payload, hence 92/300. The read
    // that ends inside the marker does not yet count as a packet under way.
    EXPECT_EQ(t.text, "| H300 ~92/300 | P300 | ");
    ASSERT_EQ(t.packets.size(), 1u);
    EXPECT_EQ(t.packets[0], packet);
    // Delivering the packet does not clear the store: its 300 bytes are still counted.
    EXPECT_EQ(parser.storedBytes(), 300u);

    // Every later packet is announced as a restart first.
    Bytes second = Frame(B("second"));
    t = Feed(parser, {Cat({second, Frame(B("third"))})});
    EXPECT_EQ(t.text, "R0 H6 P6 R0 H5 P5 | ");
}

TEST(FrameParser, SkipsJunkAndFalseMarkers) {
    FrameParser parser;
    // Junk before, between and after; a "2" not followed by "010"; "201" cut at a read's end.
    Bytes reads1 = Cat({B("xx2"), B("2019"), Frame(B("one")), B("junk22"), B("201")});
    // Across the two reads the bytes join to "222010", and the two extra "2"s must not use up the
    // one that begins the marker. The last "2" might begin another marker and gives no event.
    Bytes reads2 = Cat({B("0"), comm::Bytes{3, 0, 0, 0}, B("two"), B("2")});
    Trace t = Feed(parser, {reads1, reads2});
    EXPECT_EQ(t.text, "H3 P3 | R0 H3 P3 | ");
    ASSERT_EQ(t.packets.size(), 2u);
    EXPECT_EQ(t.packets[1], B("two"));

    // Negative or huge lengths: the marker is ignored and the bytes after it are examined.
    FrameParser other;
    // As a signed number this length is -1.
    Bytes negative = Cat({B("2010"), Bytes{0xFF, 0xFF, 0xFF, 0xFF}});
    Bytes huge = Cat({B("2010"), Bytes{0x00, 0x00, 0x40, 0x06}});  // 104857600
    t = Feed(other, {Cat({negative, huge, Frame(B("ok"))})});
    EXPECT_EQ(t.text, "H2 P2 | ");
}

TEST(FrameParser, EmptyFramesAndCookieAnswers) {
    FrameParser parser;
    // A length of 0 is valid. The empty frame gives both its events and counts as a packet, so "x"
    // is preceded by a restart.
    Trace t = Feed(parser, {Cat({Frame({}), Frame(B("x"))})});
    EXPECT_EQ(t.text, "H0 P0 R0 H1 P1 | ");

    // While the cookie login waits, only its answer counts; it may arrive cut.
    FrameParser cookie;
    std::string text = "errno=0\n";
    // The text follows a 32-byte head. The length at 4 leaves out the first 8 bytes: the answer
    // has 32 + 8 = 40 bytes, so the field holds 32.
    Bytes answer(32 + text.size(), 0);
    comm::PutU16(answer.data(), kCookiePacketType);
    comm::PutU32(answer.data() + 4, static_cast<uint32_t>(answer.size() - 8));
    std::copy(text.begin(), text.end(), answer.begin() + 32);
    Bytes all = Cat({B("zz"), answer, Frame(B("after"))});
    // The cut after 10 bytes leaves "zz" and the first 8 bytes of the answer in the first read,
    // which is not reported as under way. No restart comes before H5, since a cookie answer is not
    // an earlier packet.
    t = Feed(cookie, {Bytes(all.begin(), all.begin() + 10), Bytes(all.begin() + 10, all.end())},
             true);
    EXPECT_EQ(t.text, "| C H5 P5 | ");
    ASSERT_EQ(t.cookies.size(), 1u);
    EXPECT_EQ(t.cookies[0], B(text));
}

TEST(FrameParser, DropAndReplace) {
    FrameParser parser;
    Bytes two = Cat({Frame(B("first")), Frame(B("second"))});
    parser.Feed(two.data(), two.size());
    FrameParser::Event e;
    ASSERT_TRUE(parser.Next(&e));
    ASSERT_TRUE(parser.Next(&e));
    ASSERT_EQ(e.kind, Kind::kPacket);
    // The new content is longer than the packet it replaces, 8 bytes against 5, while the second
    // frame is still waiting. Reading it back as a C string also needs a zero after it.
    parser.ReplacePacket(B("expanded"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(parser.bufferData())), "expanded");
    parser.DropRest();  // the session closes after this packet
    // The second frame was fed whole, so without DropRest its events would come here.
    EXPECT_FALSE(parser.Next(&e));
}

TEST(FrameParser, OutgoingFramesAndKeepAlive) {
    Bytes small(148, 'a');
    Bytes framed = comm::FrameOutgoing(small.data(), small.size(), true);
    EXPECT_EQ(framed.size(), 156u);
    EXPECT_EQ(std::string(framed.begin(), framed.begin() + 4), "2010");
    EXPECT_EQ(comm::GetU32(&framed[4]), 148u);

    // One byte more than the plain case above and the payload is packed: type 0x8001 follows the
    // 8-byte frame header, and the length counts the packed size. With the flag false the same
    // bytes go plain, 149 + 8 = 157.
    Bytes big(149, 'a');
    framed = comm::FrameOutgoing(big.data(), big.size(), true);
    EXPECT_EQ(comm::GetU16(&framed[8]), 0x8001);
    EXPECT_EQ(comm::GetU32(&framed[4]), framed.size() - 8);
    EXPECT_EQ(comm::FrameOutgoing(big.data(), big.size(), false).size(), 157u);

    EXPECT_EQ(comm::MakeKeepAlivePacket(true), (Bytes{0x05, 0x09, 0, 0}));
    EXPECT_EQ(comm::MakeKeepAlivePacket(false), (Bytes{0, 0, 0, 0}));
    Bytes hb = {0x05, 0x09, 0x00, 0x00};
    EXPECT_TRUE(comm::IsHeartbeatAnswer(hb.data(), 4));
    EXPECT_FALSE(comm::IsHeartbeatAnswer(hb.data(), 3));
}

TEST(LoginAnswer, Verdicts) {
    using V = comm::LoginAnswerVerdict::Kind;
    // The text length stands at 20 and the text at 24. `textLength` is separate from the text so
    // that the two can disagree.
    auto answer = [](uint16_t type, uint16_t flags, uint16_t code, int32_t textLength,
                     std::string text, size_t size = 32) {
        Bytes a(std::max(size, 24 + text.size()), 0);
        comm::PutU16(&a[0], type);
        comm::PutU16(&a[10], flags);
        comm::PutU16(&a[16], code);
        comm::PutU32(&a[20], static_cast<uint32_t>(textLength));
        std::copy(text.begin(), text.end(), a.begin() + 24);
        return a;
    };
    Bytes accepted = answer(0x0102, 0, 0, 0, "");
    Bytes heartbeat = answer(0x0110, 0x0200, 0, 0, "");
    // Each of the four characters takes two bytes here, hence the length 8.
    Bytes refused = answer(0x0102, 0, 3, 8, "用户错误");
    Bytes refusedNoText = answer(0x0102, 0, 3, 0, "ignored");
    Bytes longClaim = answer(0x0102, 0, 3, 100000, "short");  // the text ends with the answer
    // In type 0x0104 the text begins at 20, where the other answers hold the text length; the zero
    // fill ends it.
    Bytes e0104(40, 0);
    comm::PutU16(&e0104[0], 0x0104);
    std::string t0104 = "服务器忙";
    std::copy(t0104.begin(), t0104.end(), e0104.begin() + 20);
    // The text runs from 20 to 30, so ten "z" are expected and nothing past the answer may be
    // read.
    Bytes unterminated(30, 'z');  // 0x0104 whose text runs to the end
    comm::PutU16(&unterminated[0], 0x0104);
    Bytes packed = accepted;
    packed.resize(200, 0);
    ASSERT_TRUE(PackInPlace(&packed));
    // An envelope that cannot be opened must end in a refusal with a fixed text, not in an ignored
    // answer.
    Bytes broken = packed;
    broken[20] ^= 0xFF;

    struct Case {
        const char* what;
        Bytes data;
        V kind;
        bool hasText;
        std::string text;
        bool heartbeat;
    };
    const Case cases[] = {
        {"accepted", accepted, V::kAccepted, false, "", false},
        {"heartbeat", heartbeat, V::kAccepted, false, "", true},
        {"short", Bytes(24, 0), V::kIgnored, false, "", false},
        {"refused", refused, V::kRefused, true, "用户错误", false},
        {"refused without text", refusedNoText, V::kRefused, false, "", false},
        {"refused, length beyond", longClaim, V::kRefused, true, "short", false},
        {"0x0104", e0104, V::kRefused, true, t0104, false},
        {"0x0104 unterminated", unterminated, V::kRefused, true, std::string(10, 'z'), false},
        {"packed", packed, V::kAccepted, false, "", false},
        {"envelope that does not expand", broken, V::kRefused, true, kBadLoginAnswerText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        comm::LoginAnswerVerdict v = comm::JudgeLoginAnswer(c.data.data(), c.data.size());
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.hasText, c.hasText);
        if (c.hasText) {
            EXPECT_EQ(v.text, c.text);
        }
        EXPECT_EQ(v.heartbeat, c.heartbeat);
    }
    comm::LoginAnswerVerdict v = comm::JudgeLoginAnswer(packed.data(), packed.size());
    // The verdict hands back the opened answer, so the size is the 200 bytes from before packing.
    EXPECT_EQ(v.answer.size(), 200u);
}
