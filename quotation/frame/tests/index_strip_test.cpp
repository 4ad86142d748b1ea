// The status bar's index strip: the push request over every group's codes, the index push
// answer taken only for asked codes and only as far as its length holds records, and the text
// of the current group.
#include "frame/index_strip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "frame/index_bar_store.h"
#include "frame/quote_sender.h"
#include "shell/process_values.h"
#include "frame_fixture.h"
#include "shell_fixture.h"

namespace {

using frametest::RecordingRoutes;

// The name is copied without its terminator, so it must be shorter than the field and the rest of
// the field must already be zero.
StockUserInfo Index(uint16_t market, const char* code, const char* name, int32_t prevClose) {
    StockUserInfo record;
    record.codeInfo = CodeInfo(market, code);
    std::memcpy(record.name, name, std::strlen(name));
    record.prevClose = prevClose;
    return record;
}

// A 0x0A02 answer: count at 16, then 32-byte records (code, latest, volume, amount).
std::vector<uint8_t> Push(int16_t count, const std::vector<std::pair<CodeInfo, int32_t>>& records) {
    // The records start at byte 20, so two of them make 20 + 64 = 84 bytes. Volume and amount stay
    // zero.
    std::vector<uint8_t> a(20 + 32 * records.size(), 0);
    a[0] = 0x02, a[1] = 0x0A;
    // The count is passed separately from the records so that a test can claim more than the
    // packet holds, or a negative number.
    std::memcpy(a.data() + 16, &count, 2);
    for (size_t i = 0; i < records.size(); ++i) {
        // The code is copied as 8 raw bytes, so CodeInfo's memory layout must equal the wire
        // layout. The latest price follows it, at 20 + 8 = 28 for the first record.
        std::memcpy(a.data() + 20 + 32 * i, &records[i].first, 8);
        std::memcpy(a.data() + 28 + 32 * i, &records[i].second, 4);
    }
    return a;
}

class IndexStripTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        GetIndexBarStore().Clear();
        GetIndexBarStore().currentClass = 0x6000;
        ClearIndexStripValues();
        // This group is the current one, so its two slots are what the cells and the text show.
        IndexDataItem& group = GetCurrentIndexBarGroup(0x6000);
        group.slots[0] = Index(0x6101, "AU9999", "黄金", 500000);
        group.slots[1] = Index(0x6102, "AUTD", "延期", 0);
        // Every other class has its own codes so that no default index is looked for.
        for (uint16_t c : {0x1000, 0x4000, 0x8000, 0x2000, 0x5000})
            GetCurrentIndexBarGroup(c).slots[0] = Index(uint16_t(c | 0x101), "X1", "X", 0);
        // The request leaves only with routes set, the service ready and sending enabled. The
        // routes write into this fixture's own vector.
        SetQuoteRoutes(std::make_unique<RecordingRoutes>(&sent));
        SetQuoteServiceReady(true);
        shell::EnableRequestSending(true);
        SetIndexStripListener([this] { ++told; });
    }
    void TearDown() override {
        // The listener holds this fixture's pointer and the routes hold the address of its vector,
        // so both must be removed before the fixture goes.
        SetIndexStripListener(nullptr);
        SetQuoteRoutes(nullptr);
        SetQuoteServiceReady(false);
        ClearIndexStripValues();
        GetIndexBarStore().Clear();
        GetIndexBarStore().instruments.clear();
        ShellTest::TearDown();
    }
    std::vector<std::vector<uint8_t>> sent;
    int told = 0;
};

TEST_F(IndexStripTest, RequestAsksForEveryGroupsCodesOnce) {
    // Two codes in the 0x6000 group and one in each of the five others make 7.
    ASSERT_EQ(SendIndexBarRequest(), 7);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& p = sent[0];
    // Checked first because bytes 16 and 17 are read below.
    ASSERT_GE(p.size(), 20u);
    EXPECT_EQ(p[0] | (p[1] << 8), kIndexPushType);
    EXPECT_EQ(p[16] | (p[17] << 8), 7);
    EXPECT_EQ(GetIndexBarStore().instruments.size(), 7u);
    // Again after new tables: the instrument array is rebuilt, not appended to.
    ASSERT_EQ(SendIndexBarRequest(), 7);
    EXPECT_EQ(GetIndexBarStore().instruments.size(), 7u);
}

TEST_F(IndexStripTest, PushValuesShowInTheCurrentGroupsText) {
    EXPECT_EQ(IndexStripText(), "黄金 --  延期 --");
    ASSERT_EQ(SendIndexBarRequest(), 7);
    const CodeInfo gold(0x6101, "AU9999"), unasked(0x6101, "AG9999");
    // The request has to go out first, because an answer is taken only for codes it asked for. Of
    // the two records here AG9999 was not asked for, so 1 is taken.
    EXPECT_EQ(ApplyIndexPushAnswer(Push(2, {{unasked, 1}, {gold, 512340}}).data(), 20 + 64), 1);
    EXPECT_EQ(told, 1);
    const auto cells = IndexStripCells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_TRUE(cells[0].quoted);
    EXPECT_EQ(cells[0].last, 512340);
    EXPECT_FALSE(cells[1].quoted);
    // Stored units over the market's price unit, with the instrument's decimals.
    char price[32], change[32];
    std::snprintf(price, sizeof price, "%.*f", cells[0].decimals, 512340.0 / cells[0].priceUnit);
    // The change is the latest price less the previous close: 512340 - 500000 = 12340. The plus
    // sign is written out because a rise is shown with one.
    std::snprintf(change, sizeof change, "+%.*f", cells[0].decimals, 12340.0 / cells[0].priceUnit);
    EXPECT_EQ(IndexStripText(), std::string("黄金 ") + price + " " + change + "  延期 --");
}

TEST_F(IndexStripTest, BadAnswersTakeNothingOrOnlyWhatTheyHold) {
    ASSERT_EQ(SendIndexBarRequest(), 7);
    const CodeInfo gold(0x6101, "AU9999"), deferred(0x6102, "AUTD");
    const auto two = Push(2, {{gold, 10}, {deferred, 20}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int length;
        int taken;
    };
    // Only the low byte of the type changes, making 0x0A01 out of 0x0A02.
    std::vector<uint8_t> wrongType = two;
    wrongType[0] = 0x01;
    // Whole records within the length decide, not the count: a count of 9 in 52 bytes leaves (52 -
    // 20) / 32 = 1, and 83 bytes leave 63, which is one record and a cut one.
    const std::vector<Case> cases = {
        {"null", {}, 0, 0},
        {"shorter than a head", two, 19, 0},
        {"another type", wrongType, int(wrongType.size()), 0},
        {"count beyond the length", Push(9, {{gold, 10}}), 20 + 32, 1},
        {"a cut record", two, 20 + 32 + 31, 1},
        {"negative count", Push(-1, {{gold, 10}}), 20 + 32, 0},
    };
    for (const Case& c : cases) {
        // This drops the values but not the list of asked codes: the request is sent once, before
        // the loop, and later cases still take a record.
        ClearIndexStripValues();
        // An empty vector's data() need not be null, so the null case passes nullptr itself.
        EXPECT_EQ(ApplyIndexPushAnswer(c.bytes.empty() ? nullptr : c.bytes.data(), c.length), c.taken)
            << c.what;
    }
}

}  // namespace
