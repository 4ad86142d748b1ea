/*
 * Turns packets, lists and tables into text or bytes and back, and checks that nothing changes on
 * the way and that malformed input is refused whole. A body is a row of key=value# pairs. Inside a
 * value, ∧ ends a list item or table row and ˇ ends a field within it, and both are looked for
 * character by character, since their GBK bytes can also occur across two neighbours. On the wire,
 * eight length digits and a type letter come first: P with a fixed header, or B with the body
 * alone.
 */
#include "trading/packet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/profile.h"
#include "session_test_support.h"
#include "testing/gbk_print.h"

namespace trading {
namespace {

// "啊" is B0 A1 and "你" is C4 E3: together they hold the bytes A1 C4 of "∧" across two
// characters. "癨" (F0 7C) and "枈" (E8 5C) end in '|' and '\'.
const std::string kTrickyGbk = "\xB0\xA1\xC4\xE3\xF0\x7C\xE8\x5C";

TEST(PacketText, BodyTextRoundTripsEveryByte) {
    CPairPacket p;
    std::string all;
    // Every byte but zero, so the separators '=', '#' and '%' and both line break bytes are in the
    // value.
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    p.AddParameter("bytes", all);
    p.AddParameter("k=#%", "v=#%\r\n");
    p.AddParameter("gbk", kTrickyGbk + "∧ˇ");
    std::string text = p.BodyText();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    CPairPacket q;
    ASSERT_EQ(q.ParseBodyText(text), 0);
    // Keys come back in the order they were added, and a key may itself hold separators.
    EXPECT_EQ(q.GetKeys(), (std::vector<std::string>{"bytes", "k=#%", "gbk"}));
    std::string v;
    q.GetParameterVal("bytes", v);
    EXPECT_EQ(v, all);
    q.GetParameterVal("k=#%", v);
    EXPECT_EQ(v, "v=#%\r\n");
    q.GetParameterVal("gbk", v);
    EXPECT_GBK_EQ(v, kTrickyGbk + "∧ˇ");
}

TEST(PacketText, BodyTextReadsHandWrittenForms) {
    CPairPacket p;
    // A value may hold '=', a lone '%' stands for itself, the last '#' may be missing.
    ASSERT_EQ(p.ParseBodyText("a=x=y#b=50%##c=3"), 0);
    std::string v;
    p.GetParameterVal("a", v);
    EXPECT_EQ(v, "x=y");
    p.GetParameterVal("b", v);
    EXPECT_EQ(v, "50%");
    // The doubled '#' before "c" leaves an empty piece between two pairs, which is passed over and
    // not refused.
    int32_t n = 0;
    EXPECT_EQ(p.GetParameterVal("c", n), 0);
    EXPECT_EQ(n, 3);
    // No '=', an empty key, and a good pair followed by a bad one. The last shows that pairs read
    // before the error are not kept.
    for (const char* bad : {"novalue#", "=x#", "a=1#b"}) {
        CPairPacket q;
        // A parameter from before the parse, to show that a failed parse empties the packet as
        // well.
        q.AddParameter("keep", "1");
        EXPECT_EQ(q.ParseBodyText(bad), -1) << bad;
        EXPECT_EQ(q.ParameterCount(), 0u) << bad;
    }
}

TEST(PacketText, GetParameterValLeavesOutputsOfMissingKeys) {
    CTradePacket p;
    // Numbers are read as far as they go: "12abc" gives 12. In the next value the leading blank is
    // skipped and reading stops at the 'x', so 1.25e1 gives 12.5.
    p.AddParameter("num", "12abc");
    p.AddParameter("real", " 1.25e1x");
    p.AddParameter("neg", int32_t{-7});
    p.AddParameter("price", 1.1);
    std::string text = "kept";
    int32_t n = 99;
    double d = 9.5;
    EXPECT_NE(p.GetParameterVal("missing", text), 0);
    EXPECT_NE(p.GetParameterVal("missing", n), 0);
    EXPECT_NE(p.GetParameterVal("missing", d), 0);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(n, 99);
    EXPECT_EQ(d, 9.5);
    p.GetParameterVal("num", n);
    EXPECT_EQ(n, 12);
    p.GetParameterVal("real", d);
    EXPECT_DOUBLE_EQ(d, 12.5);
    p.GetParameterVal("neg", n);
    EXPECT_EQ(n, -7);
    p.GetParameterVal("price", text);
    EXPECT_EQ(text, "1.1");  // shortest form, whatever the locale
}

TEST(PacketText, BufferReadCutsAtACharacterBoundary) {
    CPairPacket p;
    std::string long_text(126, 'a');
    long_text += "中文";  // bytes 126..129: the first character would be cut after one byte
    p.AddParameter("RspMsg", long_text);
    char buf[128];
    // Filled with a visible byte, so a missing terminator would make the length come out wrong.
    std::memset(buf, 'x', sizeof buf);
    ASSERT_EQ(p.GetParameterVal("RspMsg", buf), 0);
    // 127 bytes would fit before the terminator, but the 127th is the first half of a two-byte
    // character, so the text ends at 126.
    EXPECT_EQ(std::strlen(buf), 126u);
}

TEST(PacketText, PrintMasksSecrets) {
    CPairPacket p;
    p.AddParameter("user_id", "1001");
    p.AddParameter("user_pwd", "e10adc39");
    p.AddParameter("fund_pwd", "abc");
    p.AddParameter("session_key", "K1");
    p.AddParameter("code_value", "1234");
    // The mask has six stars whatever the value's length, so it doesn't give the length away.
    EXPECT_EQ(p.Print("#", "="),
              "user_id=1001#user_pwd=******#fund_pwd=******#session_key=******#code_value=******#");
}

TEST(ListAndTable, ListItemsAndRows) {
    ArrayListMsg list;
    ASSERT_EQ(list.Parse("a∧b∧"), 0);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.GetStringEx(1), "b");
    EXPECT_EQ(list.GetStringEx(1, 0), "b");  // a text is its own first field
    EXPECT_EQ(list.GetStringEx(1, 1), "");
    EXPECT_EQ(list.GetStringEx(5), "");

    // Two rows and a plain text in one list: ˇ ends a field and marks the item as a row, ∧ ends
    // the item.
    ASSERT_EQ(list.Parse("M030100ˇ转账ˇ∧M030000ˇ出入金ˇ∧tail"), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.IsList(0));
    EXPECT_EQ(list.GetStringEx(0, 0), "M030100");
    EXPECT_GBK_EQ(list.GetStringEx(1, 1), "出入金");
    EXPECT_EQ(list.GetStringEx(2), "tail");  // a last item without its terminator still counts
    EXPECT_EQ(list.GetValue(1).size(), 2u);
    // Counts the fields of rows and each plain text as one: 2 + 2 + 1.
    EXPECT_EQ(list.SizeEx2(), 5u);
}

TEST(ListAndTable, TerminatorsAreFoundOnlyAsCharacters) {
    ArrayListMsg list;
    // The first item holds the bytes of ∧ across two characters. A plain byte search would cut it
    // there and find three items.
    ASSERT_EQ(list.Parse(kTrickyGbk + "∧x∧"), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_GBK_EQ(list.GetStringEx(0), kTrickyGbk);
    // A text cut inside a character is malformed.
    EXPECT_EQ(list.Parse("a∧\xB0"), -1);
    // The good first item "a" is not kept either.
    EXPECT_EQ(list.size(), 0u);
}

TEST(ListAndTable, RoundTripThroughAnIniValue) {
    ArrayListMsg list;
    ArrayListMsg row;
    row.AddValue("line\r\nbreak");
    row.AddValue(kTrickyGbk + "∧ˇ%");
    list.AddValue(" lead");  // an INI reader trims a leading blank of the value
    list.AddValue(row);
    list.AddValue("plain");
    list.AddValue("cut\xB0");  // a text cut inside a character must not take the terminator in
    HashtableMsg table;
    table.InsertMap({{"server_name", "主站∧"}, {"k=ey", "a=b"}, {"trans_port", "9001"},
                     {"half\xC4", "\xC4"}});
    // An empty row has to keep its place, or the row after it would move from index 1 to 2's
    // place. The last row checks that an empty value still counts as a pair.
    table.InsertMap({});
    table.InsertMap({{"x", ""}});

    std::string ini = session_test::Keys().dir + "roundtrip.ini";
    base::ProfileFile file(base::WinPath(ini));
    ASSERT_TRUE(file.WriteString("Info", "list", list.ToString()));
    ASSERT_TRUE(file.WriteString("Info", "table", table.ToString()));

    ArrayListMsg list2;
    // Written under "Info" and read under "info": the section name is matched without regard to
    // case.
    ASSERT_EQ(list2.Parse(file.GetString("info", "list")), 0);
    EXPECT_EQ(list2, list);
    HashtableMsg table2;
    ASSERT_EQ(table2.Parse(file.GetString("info", "table")), 0);
    EXPECT_EQ(table2, table);
    EXPECT_GBK_EQ(table2.GetString(0, "server_name"), "主站∧");
    EXPECT_EQ(table2.GetInt(0, "trans_port"), 9001);
    // Row 1 is the empty one, so the number reads as 0; a row beyond the end gives an empty text.
    EXPECT_EQ(table2.GetInt(1, "trans_port"), 0);
    EXPECT_EQ(table2.GetString(7, "x"), "");
}

TEST(ListAndTable, MalformedTableIsRefusedWhole) {
    HashtableMsg t("a=1ˇ∧");
    EXPECT_EQ(t.size(), 1u);
    // The first row is well formed, but the second has no '=', and one bad row refuses the whole
    // table.
    EXPECT_EQ(t.Parse("a=1ˇ∧noequalsˇ∧"), -1);
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.Parse("=1ˇ∧"), -1);
    // An empty text is a valid table with no rows, not an error.
    EXPECT_EQ(t.Parse(""), 0);
    EXPECT_EQ(t.size(), 0u);
    // A body value that is no table leaves the caller's table alone.
    CPairPacket p;
    p.AddParameter("htm", "broken");
    HashtableMsg kept("a=1ˇ∧");
    EXPECT_NE(p.GetParameterVal("htm", kept), 0);
    EXPECT_EQ(kept.size(), 1u);
}

TEST(TradePacketWire, HeaderFieldsSitWherePacketsMdSays) {
    tagReqHead head;
    // Fields that are not set below, and the padding after short ones, have to be zero bytes.
    std::memset(&head, 0, sizeof head);
    WriteHeadField(head.serial_no, "0a3f09c1");
    WriteHeadField(head.flag18, "1");
    WriteHeadField(head.tran_code, "801");  // shorter codes are padded with zero bytes
    WriteHeadField(head.flag25, "1");
    WriteHeadField(head.kind27, "01");
    WriteHeadField(head.kind30, "1");
    WriteHeadField(head.user_id, "10000001");
    WriteHeadField(head.spare44, "    ");
    WriteHeadField(head.branch_id, "            ");
    WriteHeadField(head.spare62, "          ");
    WriteHeadField(head.spare73, "          ");
    CTradePacket p;
    p.SetHeader(head);
    p.AddParameter("oper_flag", int32_t{1});
    std::string wire = p.Encode();
    // 84 bytes of length digits and header plus 12 of body make 96. The length field doesn't count
    // its own eight digits, so it reads 88.
    ASSERT_EQ(wire.size(), 84u + std::string("oper_flag=1#").size());
    EXPECT_EQ(wire.substr(0, 8), "00000088");
    EXPECT_EQ(wire[8], 'P');
    EXPECT_EQ(wire.substr(9, 4), std::string("801\0", 4));
    EXPECT_EQ(wire.substr(13, 8), "0a3f09c1");
    EXPECT_EQ(wire[21], '1');
    EXPECT_EQ(wire.substr(29, 10), std::string("10000001\0\0", 10));
    EXPECT_EQ(wire.substr(55, 10), "          ");
    EXPECT_EQ(wire.substr(84), "oper_flag=1#");

    wire[21] = '2';
    // The new code has the same ten bytes as the blanks it replaces, so the length field stays
    // right.
    wire.replace(55, 10, std::string("00000000\0\0", 10));
    CTradePacket r;
    ASSERT_EQ(r.Decode(wire), 0);
    EXPECT_TRUE(r.IsReply());
    EXPECT_EQ(r.GetCmdID(), "801");
    EXPECT_EQ(r.GetRspCode(), "00000000");
    tagRspHead rh;
    r.GetHeader(rh);
    EXPECT_EQ(ReadHeadField(rh.user_id), "10000001");
    // Reads from byte 62 of the header to the first zero byte, which pins the reply code's place
    // in the struct.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rh) + 62), "00000000");
}

TEST(TradePacketWire, MalformedBytesLeaveAnEmptyPacket) {
    CTradePacket good;
    good.SetRspCode("00000000");
    good.AddParameter("a", "1");
    std::string wire = good.Encode();
    std::vector<std::string> bad = {
        "",
        "0000",
        "00000000",
        "0000008x" + wire.substr(8),
        wire.substr(0, wire.size() - 1),                              // shorter than announced
        wire + "x",                                                   // longer than announced
        wire.substr(0, 8) + std::string(1, '\x02') + wire.substr(9),  // not a plain packet
        wire.substr(0, 84 - 1),
    };
    std::string badBody = wire.substr(0, 84) + "nokey#";
    // The length is worked out again for the new body, so the pair without '=' is the only reason
    // left to refuse it.
    std::string len = FormatLengthField(badBody.size() - 8);
    badBody.replace(0, 8, len);
    bad.push_back(badBody);
    for (const std::string& b : bad) {
        CTradePacket p;
        // Left over from before, to show that a failed decode clears old parameters too.
        p.AddParameter("old", "x");
        EXPECT_EQ(p.Decode(b), -1) << testing_support::Readable(b);
        EXPECT_EQ(p.ParameterCount(), 0u);
        EXPECT_EQ(p.GetRspCode(), "");
    }
}

TEST(BroadcastPacketWire, NameAndBody) {
    CBroadcastPacket login;
    login.AddParameter("user_key", "123");
    login.AddParameter("is_zip", "1");
    std::string wire = login.Encode();
    // The type letter, 13 bytes for user_key=123# and 9 for is_zip=1# make 23; the eight digits
    // are not counted.
    EXPECT_EQ(wire, "00000023Buser_key=123#is_zip=1#");
    CBroadcastPacket back;
    ASSERT_EQ(back.Decode(wire), 0);
    EXPECT_EQ(back.GetCmdID(), "");
    // The name travels as the first parameter, "ApiName", ahead of those added later. A packet
    // without one, like the login above, has an empty command id.
    CBroadcastPacket quote("onRecvSpotQuotation");
    quote.AddParameter("instID", "Au99.99");
    ASSERT_EQ(back.Decode(quote.Encode()), 0);
    EXPECT_EQ(back.GetCmdID(), "onRecvSpotQuotation");
    EXPECT_EQ(back.GetKeys(), (std::vector<std::string>{"ApiName", "instID"}));
    EXPECT_EQ(back.Decode("00000001P"), -1);
    // A length of 0 leaves no room for the type letter.
    EXPECT_EQ(back.Decode("00000000"), -1);
}

}  // namespace
}  // namespace trading
