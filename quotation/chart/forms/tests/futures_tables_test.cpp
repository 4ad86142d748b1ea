// The futures value table over the simulator's averages answer and the futures statistics
// table over its quote answers: rows, values, the open interest change between records, and the
// value table's scrolling keys.
#include <gtest/gtest.h>

#include "forms/futures_tables.h"
#include "forms/side_form_tables.h"
#include "simulator_answers.h"
#include "ui/keys.h"

namespace figures_test {
namespace {

using namespace chart_forms;

// Shared by the value table and the statistics table. Both are built by the real maker for the
// deferred contract and fed through OnCommData, as the program would feed them.
class FuturesTablesTest : public SimulatorAnswersTest {
  protected:
    void SetUp() override {
        SimulatorAnswersTest::SetUp();
        deferred_ = FindStock(&kAuTD, false);
        ASSERT_NE(deferred_, nullptr);
    }
    // T must be the class the maker builds for kind. On a mismatch the cast gives null, made
    // deletes the object and the test's ASSERT_TRUE stops it.
    template <typename T>
    std::unique_ptr<T> Make(SideFormKind kind) {
        SideFormSetup setup{kind, &view_, deferred_};
        std::unique_ptr<CQXDrawObj> made = GetSideFormTables().MakeForm(setup);
        auto* table = dynamic_cast<T*>(made.get());
        if (!table) return nullptr;
        made.release();
        table->SetStocks(deferred_, 1, &view_);
        table->MoveRect(ui::Rect(0, 0, 260, 200), &view_);
        return std::unique_ptr<T>(table);
    }
    template <typename T>
    void Deliver(T& table, const Bytes& answer) {
        const CommData data{answer.data(), int32_t(answer.size())};
        table.OnCommData(&data, &view_);
    }
    // Reads column 0. The call's result is ignored: text starts empty, so a cell that was never
    // filled compares equal to an empty string.
    std::string Cell(const CDrawRTable& t, int row) const {
        std::string text;
        t.GetCellTextAt(0, row, &text);
        return text;
    }
    const CodeInfo kAuTD{0x6102, "AUTD"};
    const StockUserInfo* deferred_ = nullptr;
};

TEST_F(FuturesTablesTest, ValueTableAsksForItsAveragesAndShowsThem) {
    auto value = Make<CDrawRFuturesValue>(SideFormKind::FuturesValue);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->LabelCount(), 7);
    StockUserInfo* asked = nullptr;
    std::vector<StockUserInfo*> list;
    // Starts at -1 so that the 28 expected below can only come from the call.
    int16_t length = -1;
    RequestPacket request = value->MakeRequestPacket(&asked, NextRequestSequence(0), &length, 0, &list, nullptr, nullptr);
    ASSERT_TRUE(request);
    EXPECT_EQ(length, 28);
    uint16_t type = 0;
    // The request type is the packet's first two bytes; copying them out avoids reading a 16-bit
    // value through a byte pointer.
    std::memcpy(&type, request.get(), 2);
    EXPECT_EQ(type, kFuturesAveragesType);
    EXPECT_EQ(asked, value->GetStock());
    EXPECT_EQ(list.size(), 1u);

    // The table's own packet goes to the simulator unchanged, so the request it builds and the
    // answer it decodes are tested as one round trip.
    const Bytes a = One(Bytes(request.get(), request.get() + length));
    // Guards the fixed offsets copied below, 28 and 52, and makes the 60-byte cut further down a
    // real cut.
    ASSERT_GE(a.size(), 80u);
    Deliver(*value, a);
    int32_t reference = 0, tenDays = 0;
    std::memcpy(&reference, a.data() + 28, 4);
    std::memcpy(&tenDays, a.data() + 52, 4);
    ASSERT_GT(tenDays, 0);
    EXPECT_EQ(Cell(*value, 0), FormatValueText(tenDays, reference, GetStockPriceUnit(&kAuTD),
                                               int16_t(GetStockDecimals(&kAuTD)), 0));
    // The remaining averages are only checked for having a value, not for which one.
    for (int row = 1; row < 7; ++row) EXPECT_NE(Cell(*value, row), GetNoValueText()) << row;
    // A cut answer is not read.
    auto fresh = Make<CDrawRFuturesValue>(SideFormKind::FuturesValue);
    // Sixty bytes still hold the fields at 28 and 52 that row 0 is made from, so the empty cell
    // shows that a short answer is refused as a whole.
    Deliver(*fresh, Bytes(a.begin(), a.begin() + 60));
    EXPECT_EQ(Cell(*fresh, 0), "");

    MemoryCanvas canvas(260, 200);
    value->Draw(canvas.dc(), ui::Rect(0, 0, 260, 200));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("futures_value_simulator.png")));

    // One group: Up at the first row and Left and Right are refused, Down scrolls.
    EXPECT_EQ(value->OnViewKeyDown(ui::VK_UP, 0, 0, &view_), 0);
    EXPECT_EQ(value->OnViewKeyDown(ui::VK_DOWN, 0, 0, &view_), 1);
    EXPECT_EQ(value->FirstRow(), 1);
    EXPECT_EQ(value->OnViewKeyDown(ui::VK_RIGHT, 0, 0, &view_), 0);
    EXPECT_EQ(value->OnViewKeyDown(ui::VK_RETURN, 0, 0, &view_), 0);
}

// The change is worked out by the table from two successive records, so the test delivers one
// answer, then a copy with a larger open interest, and finally resets the instruments.
TEST_F(FuturesTablesTest, StatisticsShowTheOpenInterestChangeBetweenRecords) {
    auto stats = Make<CDrawRFuturesTotalTable>(SideFormKind::FuturesTotalTable);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->RowLines().GetSize(), 14);
    const Bytes first = One(SimulatorRequest(quote_server::kTypeQuotes, kAuTD, {kAuTD}));
    Deliver(*stats, first);
    const quote_server::SimQuote q = QuoteOf(kAuTD);
    EXPECT_EQ(stats->ValueOf("总量"), FormatValueText(int32_t(q.volume), 0, 1, 0, 0));
    EXPECT_EQ(stats->ValueOf("持仓"), FormatValueText(q.openInterest, 0, 1, 0, 0));
    // The first record after new instruments: no change yet.
    EXPECT_EQ(stats->ValueOf(" 增仓"), GetNoValueText());
    // The day's change comes with the record itself and is therefore there from the first one,
    // unlike 增仓. The leading space belongs to both labels and must be kept in the lookup.
    EXPECT_EQ(stats->ValueOf(" 日增"), FormatValueText(int32_t(q.volume / 7), 0, 1, 0, 0));
    // The next record shows the change against the one before.
    Bytes next = first;
    int32_t interest = 0;
    // The open interest is the 32-bit value at bytes 72 to 75 of the answer. Raising it by 25 in
    // the copy must show up as exactly 25.
    std::memcpy(&interest, next.data() + 52 + 20, 4);
    interest += 25;
    std::memcpy(next.data() + 52 + 20, &interest, 4);
    // Gives the copy a request number of its own; only the low byte is replaced.
    next[2] = uint8_t(NextRequestSequence(0));
    Deliver(*stats, next);
    EXPECT_EQ(stats->ValueOf(" 增仓"), FormatValueText(25, 0, 1, 0, 0));
    // Setting the same instrument again also forgets the last open interest. The repeated record
    // then counts as a first one and shows no value, instead of being compared with itself.
    stats->SetStocks(deferred_, 1, &view_);
    Deliver(*stats, next);
    EXPECT_EQ(stats->ValueOf(" 增仓"), GetNoValueText());

    MemoryCanvas canvas(260, 200);
    stats->Draw(canvas.dc(), ui::Rect(0, 0, 260, 200));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("futures_statistics_simulator.png")));
}

}  // namespace
}  // namespace figures_test
