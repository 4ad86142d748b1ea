// Quotations: the compact form (scaling, field numbers, a value that runs past the end, the
// derived change), the plain form, and the store's update rules.
#include "trading/quotation.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/base64.h"
#include "trading/utility.h"

namespace {

using namespace trading;

// Takes ints so that values above 0x7F need no cast at each call, and keeps zero bytes, which a
// string literal would end at.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

TEST(QuotationTest, CompactFieldsAreScaledByTheirTable) {
    // A header byte holds the field number in its upper six bits and the value length minus 3 in
    // the lower two; the value follows, high byte first. 0x15 is field 5 with 4 bytes, and 0x03E7
    // is 999. Prices become (999 + 5) / 10 = 100, per-thousand fields 999 / 1000 = 0, and raw
    // fields stay as sent. The member pointer lets one loop check fields of different names.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t QuotationInfo::*member;
        int32_t expected;
    } cases[] = {
        {"field 5 last, 4 bytes, 999 rounds to 100", Bytes({0x15, 0, 0, 0x03, 0xE7}),
         &QuotationInfo::last, 100},
        {"field 9 bidLot1 truncates 999 to 0", Bytes({0x25, 0, 0, 0x03, 0xE7}),
         &QuotationInfo::bidLot1, 0},
        {"field 8 bid1: 995 rounds up to 100", Bytes({0x21, 0, 0, 0x03, 0xE3}),
         &QuotationInfo::bid1, 100},
        {"field 8 bid1: 994 rounds down to 99", Bytes({0x21, 0, 0, 0x03, 0xE2}),
         &QuotationInfo::bid1, 99},
        {"field 37 quoteTime is raw, 3 bytes", Bytes({0x94, 0x01, 0x8A, 0x88}),
         &QuotationInfo::quoteTime, 101000},
        {"field 59 quoteDate is raw, 6 bytes", Bytes({0xEF, 0, 0, 0x01, 0x34, 0xE4, 0x1A}),
         &QuotationInfo::quoteDate, 20243482},
        {"field 58 askLot10 per thousand", Bytes({0xE9, 0, 0, 0x27, 0x10}),
         &QuotationInfo::askLot10, 10},
        {"field 36 sequenceNo per thousand", Bytes({0x91, 0, 0x0F, 0x42, 0x40}),
         &QuotationInfo::sequenceNo, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuotationInfo q;
        DecodeZipBytes(c.bytes, q);
        EXPECT_EQ(q.*c.member, c.expected);
    }
}

TEST(QuotationTest, DerivedChangeUsesSettleThenClose) {
    QuotationInfo q;
    q.lastSettle = 80;
    DecodeZipBytes(Bytes({0x15, 0, 0, 0x03, 0xE7}), q);  // last 100
    // The settle price is the reference when it is set: 100 - 80 = 20, and 20 / 80 is 25 percent.
    EXPECT_EQ(q.upDown, 20);
    EXPECT_DOUBLE_EQ(q.upDownRate, 25.0);

    QuotationInfo noRef;
    DecodeZipBytes(Bytes({0x15, 0, 0, 0x03, 0xE7}), noRef);
    // Without a reference the change is last itself, and the rate stays 0 instead of dividing by
    // zero.
    EXPECT_EQ(noRef.upDown, 100);  // both references 0
    EXPECT_DOUBLE_EQ(noRef.upDownRate, 0.0);

    QuotationInfo byClose;
    byClose.lastClose = 50;
    DecodeZipBytes(Bytes({0x15, 0, 0, 0x03, 0xE7}), byClose);
    // lastSettle is 0, so lastClose steps in: 100 - 50 = 50, which is 100 percent of 50.
    EXPECT_EQ(byClose.upDown, 50);
    EXPECT_DOUBLE_EQ(byClose.upDownRate, 100.0);

    QuotationInfo zero;
    zero.lastSettle = 80;
    // Stale values that decoding has to clear. While last is 0 the change is 0, not 0 - 80 = -80.
    zero.upDown = 7;
    zero.upDownRate = 3.0;
    DecodeZipBytes(Bytes({0x04, 0, 0, 0x10}), zero);  // lastClose only; last stays 0
    EXPECT_EQ(zero.upDown, 0);
    EXPECT_DOUBLE_EQ(zero.upDownRate, 0.0);
}

TEST(QuotationTest, ChangeAtThe32BitLimitsStaysInRange) {
    // 5-byte values of field 5 (last): (v + 5) / 10 gives the largest and the smallest int32.
    const std::string lastMax = Bytes({0x16, 0x04, 0xFF, 0xFF, 0xFF, 0xF6});
    // 0x0500000000 is 21474836480, which scales to 2147483648, one more than int32 holds, and is
    // stored as INT32_MIN. The value above is 10 smaller and scales to exactly INT32_MAX.
    const std::string lastMin = Bytes({0x16, 0x05, 0x00, 0x00, 0x00, 0x00});
    // upDown is clamped to int32 while the rate uses the full difference: -2147483648 - 1 is
    // stored as INT32_MIN but gives a rate from -2147483649. The divisor is the settle price read
    // as unsigned 32 bits, so -1 divides by 4294967295. The last case fits and is not clamped.
    struct Case {
        const char* name;
        const std::string& bytes;
        int32_t settle;
        int32_t upDown;
        double rate;
    } cases[] = {
        {"largest last against the smallest settle", lastMax, INT32_MIN, INT32_MAX,
         4294967295.0 / 2147483648.0 * 100.0},
        {"smallest last against settle 1", lastMin, 1, INT32_MIN, -2147483649.0 * 100.0},
        {"largest last against settle -1", lastMax, -1, INT32_MAX,
         2147483648.0 / 4294967295.0 * 100.0},
        {"largest last against settle 1", lastMax, 1, INT32_MAX - 1, 2147483646.0 * 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuotationInfo q;
        // Must be set before decoding, because the change is derived from it at the end of
        // DecodeZipBytes.
        q.lastSettle = c.settle;
        DecodeZipBytes(c.bytes, q);
        // bytes is a reference, so comparing addresses tells which of the two strings the case
        // uses.
        ASSERT_EQ(q.last, &c.bytes == &lastMax ? INT32_MAX : INT32_MIN);
        EXPECT_EQ(q.upDown, c.upDown);
        EXPECT_DOUBLE_EQ(q.upDownRate, c.rate);
    }
}

TEST(QuotationTest, BadRunsStopOrSkipWithoutReadingPastTheEnd) {
    // Field 60 names no member: its 3 bytes are skipped and decoding goes on.
    QuotationInfo skipped;
    // 0xF0 is field 60 with 3 value bytes. The length comes from the header alone, so even an
    // unknown field can be stepped over.
    DecodeZipBytes(Bytes({0xF0, 1, 2, 3, 0x15, 0, 0, 0x03, 0xE7}), skipped);
    EXPECT_EQ(skipped.last, 100);

    // The last field announces 6 value bytes where 5 remain: the earlier field stays and the
    // change is not recomputed.
    QuotationInfo cut;
    // A marker: with last at 100 and no reference a recomputed change would be 100, so 42 proves
    // that the step was left out.
    cut.upDown = 42;
    DecodeZipBytes(Bytes({0x15, 0, 0, 0x03, 0xE7, 0x23, 1, 2, 3, 4, 5}), cut);
    EXPECT_EQ(cut.last, 100);
    EXPECT_EQ(cut.upDown, 42);

    // A header byte alone, garbage base64 and an empty value change nothing but the change.
    for (const char* zip : {"AQ==", "!!not base64!!", ""}) {
        SCOPED_TRACE(zip);
        CBroadcastPacket p("onRecvSpotQuotation");
        p.AddParameter("sZipBuff", zip);
        QuotationInfo q;
        q.open = 9;
        // Bad input also returns 0, so the result does not tell a caller whether anything was
        // decoded.
        EXPECT_EQ(TranslateZipPacket(p, q), 0);
        EXPECT_EQ(q.open, 9);
    }
}

TEST(QuotationTest, TurnoverKeepsAllSixtyFourBits) {
    QuotationInfo q;
    // Field 34, 6 bytes: 0x0100_0000_0005 → (v + 5) / 10.
    DecodeZipBytes(Bytes({0x8B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x05}), q);
    // 2^40 + 5 plus the rounding 5 is 2^40 + 10, hence the + 1 after dividing by 10. Cut to 32
    // bits the value would be 5 and the result 1.
    EXPECT_EQ(q.turnOver, (int64_t{1} << 40) / 10 + 1);
}

TEST(QuotationTest, CompactPushBase64WithLineBreaks) {
    CBroadcastPacket p("onRecvDeferQuotation");
    // Field 0 with 3 bytes, 0x493E00 = 4800000, gives lastSettle 480000; field 5, 0x494DA0 =
    // 4804000, gives last 480400.
    std::string zip = base::Base64Encode(Bytes({0x00, 0x49, 0x3E, 0x00, 0x14, 0x49, 0x4D, 0xA0}));
    // Puts a line break after the first four base64 characters; the decoder has to pass over it.
    zip.insert(4, "\r\n");
    p.AddParameter("instID", "Au(T+D)");
    p.AddParameter("sZipBuff", zip);
    QuotationMap store;
    QuotationInfo* q = DecodeQuotation(p, store);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->lastSettle, 480000);
    EXPECT_EQ(q->last, 480400);
    EXPECT_EQ(q->instID, "Au(T+D)");
}

TEST(QuotationTest, PlainFormConvertsEachKeyItCarries) {
    CBroadcastPacket p("onRecvSpotQuotation");
    // The text is scaled by key and rounded: prices by 100, weight by 1000 (1234.6 becomes 1235),
    // and turnOver is divided by 100 (2.51 becomes 3). Lots and Posi are taken as they are, the
    // time loses its colons, and the rate is multiplied by 100 without rounding.
    const std::pair<const char*, const char*> keys[] = {
        {"instID", "Ag(T+D)"}, {"name", "白银延期"},
        {"last", "3456.78"},   {"bid3", "1.005"},
        {"askLot10", "12"},    {"weight", "1.2346"},
        {"turnOver", "251"},   {"quoteTime", "10:15:30"},
        {"upDown", "-2.5"},    {"upDownRate", "-0.125"},
        {"Posi", "77"}};
    for (auto [k, v] : keys) p.AddParameter(k, v);
    QuotationMap store;
    QuotationInfo* q = DecodeQuotation(p, store);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name, "白银延期");
    EXPECT_EQ(q->last, 345678);
    EXPECT_EQ(q->bid3, 100);  // 100.49999... rounds down
    EXPECT_EQ(q->askLot10, 12);
    EXPECT_EQ(q->weight, 1235);
    EXPECT_EQ(q->turnOver, 3);
    EXPECT_EQ(q->quoteTime, 101530);
    EXPECT_EQ(q->upDown, -250);
    EXPECT_DOUBLE_EQ(q->upDownRate, -12.5);
    EXPECT_EQ(q->Posi, 77);

    // A second plain quotation without "name" keeps it; "quoteTime" of two parts is ignored;
    // a turnover of 249 gives 2.
    CBroadcastPacket again("onRecvSpotQuotation");
    again.AddParameter("instID", "Ag(T+D)");
    again.AddParameter("quoteTime", "10:16");
    again.AddParameter("turnOver", "249");
    q = DecodeQuotation(again, store);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->name, "白银延期");
    EXPECT_EQ(q->quoteTime, 101530);
    EXPECT_EQ(q->turnOver, 2);
    // The second packet updated the record of the same code; it did not add one.
    EXPECT_EQ(store.size(), 1u);
}

TEST(QuotationTest, TooFewKeysStoreNothingAndAMissingCodeIsTheEmptyCode) {
    QuotationMap store;
    CBroadcastPacket thin("onRecvSpotQuotation");  // ApiName plus one key
    thin.AddParameter("instID", "Au99.99");
    EXPECT_EQ(DecodeQuotation(thin, store), nullptr);
    EXPECT_TRUE(store.empty());

    // With ApiName this makes three keys, enough to be stored, while the two keys above were not.
    // The missing instID does not cause a refusal.
    CBroadcastPacket noCode("onRecvSpotQuotation");
    noCode.AddParameter("last", "1");
    noCode.AddParameter("high", "2");
    ASSERT_NE(DecodeQuotation(noCode, store), nullptr);
    EXPECT_EQ(store.count(""), 1u);
}

}  // namespace
