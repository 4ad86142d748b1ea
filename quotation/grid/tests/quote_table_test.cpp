// The quote table: fixed-column placement and the id map, setters that leave unchanged cells
// alone, the 0x0201 request of the rows on show (scrolled too) and the 0x0203 of a ranked
// column, answers and pushes filling rows (a push repaints just the changed cells), ratios of
// large volumes, and Enter or a double click asking to open the chart page.
#include <gtest/gtest.h>

#include "base/file.h"

#include <cstring>
#include <functional>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/display_names.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/finance_data.h"
#include "common/stock_user_info.h"
#include "grid/column_setting_dialog.h"
#include "grid/quote_table.h"
#include "grid_fixture.h"
#include "chart/block_files.h"
#include "ui/keys.h"
#include "ui/common_dialogs.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace {

using gridtest::GridTest;

// Writes a value at a byte offset. memcpy allows offsets that are not aligned for T; the buffer
// must already be long enough, as nothing grows or checks it here.
template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    std::memcpy(b->data() + at, &v, sizeof v);
}
// The reading side of Put: copies the bytes out, so unaligned packet fields can be read. The
// caller makes sure that the bytes exist.
template <typename T>
T Get(const uint8_t* p, size_t at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

// A frame host that keeps the packets its sender is given, unpacked from their batch.
class CapturingHost : public CQXBaseMainFrame {
  public:
    // A batch has its type at 0, the number n of packets at 16, n lengths of two bytes from 18,
    // and then the packets one after another. With two packets of 36 and 28 bytes the first starts
    // at 22 and the second at 58. Anything else is kept whole.
    int SendQuotePacket(const uint8_t* data, int length, uint32_t, int) override {
        if (length >= 18 && Get<uint16_t>(data, 0) == 0x8FFE) {
            const int n = Get<uint16_t>(data, 16);
            size_t at = 18 + 2 * size_t(n);
            for (int i = 0; i < n; ++i) {
                const int len = Get<uint16_t>(data, 18 + 2 * size_t(i));
                // A length that runs past the batch ends the loop, so no bytes beyond the data are
                // read.
                if (at + size_t(len) > size_t(length)) break;
                packets.emplace_back(data + at, data + at + len);
                at += size_t(len);
            }
        } else {
            packets.emplace_back(data, data + length);
        }
        // Reports the full length as sent, so the sender sees a success.
        return length;
    }
    int CollectViewRequests(std::vector<StockUserInfo*>*, int, std::vector<RequestPacket>*,
                            std::vector<int16_t>*) override {
        // Only counts the calls. Returning 0 adds no request, which keeps the captured packets
        // down to those of the table itself.
        ++collected;
        return 0;
    }
    int collected = 0;
    // Gives the first packet of the type. The pointer goes into the packets vector, so it is good
    // only until that vector is cleared or grows.
    const std::vector<uint8_t>* Find(uint16_t type) const {
        for (const auto& p : packets)
            if (p.size() >= 2 && Get<uint16_t>(p.data(), 0) == type) return &p;
        return nullptr;
    }
    ui::HWND GetFrameHwnd() const override { return frameHwnd; }
    std::vector<std::vector<uint8_t>> packets;
    ui::HWND frameHwnd = 0;
};

// A page frame that keeps the block choices it is sent.
class BlockChoiceFrame : public ui::Window {
  public:
    // Takes the registered drag message, notes its kind and copies the text out while the message
    // is being handled; the rest goes to the base window.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::RegisterWindowMessage("Compile Drag Data")) {
            kinds.push_back(wParam);
            texts.push_back(ui::UnpackPtr<WizardResultData>(lParam)->text);
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<ui::WPARAM> kinds;
    std::vector<std::string> texts;
};

// The page side of opening a chart page, recording what the table's opening asks of it.
class RecordingPageHost : public StockPageHost {
  public:
    ui::Window* OpenStockFrame(StockUserInfo* record) override {
        // Noted before the failure switch is looked at, so a refused opening still appears in the
        // calls.
        calls.push_back("open " + record->codeInfo.GetCode());
        return openFails ? nullptr : &frame;
    }
    ui::Window* ActiveFrame() override { return &active; }
    bool ShowStock(ui::Window* target, StockUserInfo* record, int flags,
                   const std::vector<StockUserInfo*>& list) override {
        // The entry reads: show, the word named if the target is the named page, the code, the
        // flags and the list's size. "show AU5002 0 8" means flags 0 and eight instruments to step
        // through.
        calls.push_back(std::string("show ") + (target == &named ? "named " : "") +
                        record->codeInfo.GetCode() + " " + std::to_string(flags) + " " +
                        std::to_string(list.size()));
        return true;
    }
    void RunTechAnalysis(ui::Window*, StockUserInfo*) override { calls.push_back("tech"); }
    void OpenTechAnalysisPage(ui::Window*, StockUserInfo*) override { calls.push_back("tech page"); }
    bool HasNamedPage(StockUserInfo*, ui::UINT command) override {
        // Only the intraday trend command can have a named page here, so a wrong command shows up
        // as a page that is not opened.
        return namedPage && command == kCmdIntradayTrend;
    }
    ui::Window* OpenNamedPage(ui::Window* in, StockUserInfo*, ui::UINT) override {
        // Tells a named page opened in the active frame from one opened in another window.
        calls.push_back(in == &active ? "named in active" : "named");
        return &named;
    }
    void RefreshPage(ui::Window*) override { calls.push_back("refresh"); }
    bool IsIndexRecord(StockUserInfo*) override { return index; }
    void OpenReportPage() override { calls.push_back("report"); }
    void RunFunctionKey(ui::UINT key, StockUserInfo* record) override {
        calls.push_back("key " + std::to_string(key) + " " + record->codeInfo.GetCode());
    }
    ui::Window frame, active, named;
    std::vector<std::string> calls;
    // Switches a test sets before the call: the frame cannot be opened, a named page exists, the
    // record is an index.
    bool openFails = false, namedPage = false, index = false;
};

class QuoteTableTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        host_ = std::make_unique<CapturingHost>();
        // Tests keep pointers into this vector through their tables, so it must not be resized
        // once a table has been filled.
        records_.resize(40);
        for (size_t i = 0; i < records_.size(); ++i) {
            StockUserInfo& s = records_[i];
            s.codeInfo.marketType = 0x6100;
            // Spot contracts: the 112-byte stock layout.
            const std::string code = "AU50" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            std::memcpy(s.codeInfo.code, code.data(), std::min<size_t>(6, code.size()));
            const std::string name = "合约" + std::to_string(i);
            std::memcpy(s.name, name.data(), std::min(sizeof s.name, name.size()));
            // The previous close differs per record (record 2 has 40002), so a change computed
            // against the wrong record gives a wrong number.
            s.prevClose = 40000 + int32_t(i);
        }
    }
    void TearDown() override {
        // Waiting batches are dropped while the host still exists, and the page host is unset
        // because tests register one that lives on their stack.
        CancelPendingBatches();
        SetStockPageHost(nullptr);
        GetPublicData()->GetWindowStyle().styleId = savedStyle_;
        host_.reset();
        GridTest::TearDown();
    }

    // A table over the host window with the default columns and the first `rows` records.
    template <typename T = CQXGridTable>
    T* Table(int rows, ui::Rect rect = ui::Rect()) {
        // Creates the window, lets a first InitTable make the columns, adds the records and lets a
        // second InitTable with kInitFirstPage fill the rows. Row 0 is the header, so row r shows
        // records_[r - 1]. The fixture keeps the table; the caller only borrows the pointer.
        auto table = std::make_unique<T>();
        // The unique_ptr owns the table, so the window must not delete it a second time.
        table->m_bAutoDelete = false;
        ui::Window* host = Host();
        if (rect.IsRectEmpty()) host->GetClientRect(&rect);
        EXPECT_NE(table->Create(rect, host, 0), 0);
        table->AddStyle(GRIDSTYLE_LISTMODE | GRIDSTYLE_SORTONCLICK, false);
        GridInitData init;
        table->InitTable(&init);
        std::vector<StockUserInfo*> list;
        for (int i = 0; i < rows; ++i) list.push_back(&records_[size_t(i)]);
        table->AddStocks(list, int(list.size()));
        init.flags = kInitFirstPage;
        table->InitTable(&init);
        table->ResetScrollBars();
        ui::test::PumpUntilIdle(500);
        T* raw = table.get();
        tables_.push_back(std::move(table));
        return raw;
    }

    // A quote item of the stock layout: code, extra block (current, outer, inner volume) and the
    // 112-byte record.
    static void AppendItem(std::vector<uint8_t>* b, const StockUserInfo& s, int32_t last,
                           uint32_t volume, uint32_t bidVolume = 0, uint32_t askVolume = 0) {
        const size_t at = b->size();
        // The new bytes are zero, so the fields not written below read as 0.
        b->resize(at + kQuoteItemHead + 112, 0);
        std::memcpy(b->data() + at, &s.codeInfo, 8);
        Put<uint32_t>(b, at + 8 + 4, 3);
        const size_t r = at + kQuoteItemHead;
        Put<int32_t>(b, r + 0, s.prevClose - 5);
        // The high and low lie 20 on either side of the last price, so the range of the day is 40
        // for a test to compute with.
        Put<int32_t>(b, r + 4, last + 20);
        Put<int32_t>(b, r + 8, last - 20);
        Put<int32_t>(b, r + 12, last);
        Put<uint32_t>(b, r + 16, volume);
        Put<float>(b, r + 20, 1.5e6f);
        Put<int32_t>(b, r + 24, last - 1);
        // The bid price and volume stand at 24 and 28, the ask pair at 64 and 68; the volumes stay
        // 0 unless the caller gives them.
        Put<uint32_t>(b, r + 28, bidVolume);
        Put<int32_t>(b, r + 64, last + 1);
        Put<uint32_t>(b, r + 68, askVolume);
        Put<int32_t>(b, r + 104, 1);
    }
    // The 20 bytes in front of the items: type at 0, a sequence byte at 2, the requester's key at
    // 4 and the 16-bit item count at 16. Pushes overwrite the last with a 32-bit count.
    static std::vector<uint8_t> Head(uint16_t type, uint32_t key, uint16_t count) {
        std::vector<uint8_t> b(20, 0);
        Put<uint16_t>(&b, 0, type);
        b[2] = uint8_t(NextRequestSequence(0));
        Put<uint32_t>(&b, 4, key);
        Put<uint16_t>(&b, 16, count);
        return b;
    }
    // Hands the bytes straight to the table without a connection. The table gets a pointer into
    // the packet, which lives at least until the call returns.
    static void Deliver(CQXGridTable* table, const std::vector<uint8_t>& packet) {
        table->HandleCommData(CommData{packet.data(), int32_t(packet.size())});
    }
    static std::string Cell(CQXGridTable* t, int row, int id) {
        return t->GetItemText(row, t->FindColumnIndex(id));
    }

    // Read when the fixture is constructed, before a test can change the style, so TearDown can
    // put it back.
    int32_t savedStyle_ = GetPublicData()->GetWindowStyle().styleId;
    std::unique_ptr<CapturingHost> host_;
    std::vector<StockUserInfo> records_;
    std::vector<std::unique_ptr<CQXGridTable>> tables_;
};

TEST_F(QuoteTableTest, FixedColumnsTakeTheirPlacesAndTheMapKnowsThemOnlyAfterARebuild) {
    struct Case {
        std::vector<int> added;
        std::vector<int> expected;
    };
    // The first case step by step: 10047; then 10058 in front; then 10073 in front; then 10075 at
    // index 1; and 10076 ends up last. In the third case the second 10047 adds nothing.
    const Case cases[] = {
        {{10047, 10058, 10073, 10075, 10076}, {10073, 10075, 10058, 10047, 10076}},
        {{10076, 10047, 10058, 10075}, {10058, 10075, 10047, 10076}},
        {{10049, 10047, 10047, 10058}, {10058, 10047, 10049}},
    };
    for (const Case& c : cases) {
        CQXGridTable table;
        for (int id : c.added) table.AddColumn(id);
        std::vector<int> ids;
        for (const auto& column : table.Columns()) ids.push_back(column->id);
        EXPECT_EQ(ids, c.expected);
        // GetColumnIndex knows the column at once, while FindColumnIndex reads the id map and
        // answers -1 until RebuildColumnMap has run. Code that adds columns has to rebuild the map
        // before it looks cells up by id.
        EXPECT_EQ(table.GetColumnIndex(c.expected.back()), int(c.expected.size()) - 1);
        EXPECT_EQ(table.FindColumnIndex(c.expected.back()), -1);
        table.RebuildColumnMap();
        EXPECT_EQ(table.FindColumnIndex(c.expected.back()), int(c.expected.size()) - 1);
    }
    EXPECT_TRUE(*GetColumnFlagsPtr(10049) & kColFlagAbsolute);
}

TEST_F(QuoteTableTest, SettersLeaveAnUnchangedCellAloneAndSkipColumnsNotShown) {
    CQXGridTable* t = Table(5);
    const int col = t->FindColumnIndex(10049);
    ASSERT_GE(col, 0);
    // The value is compared with the reference that follows it: 40012 is above 40000, so the text
    // gets a plus, and it is written with two decimals.
    EXPECT_EQ(t->SetCellDouble(1, 10049, 40012, 40000, 1, 2, kSetById, nullptr), 1);
    EXPECT_EQ(t->GetItemText(1, col), "+40012.00");
    ui::test::PumpUntilIdle(500);
    // The same value again, now with the redraw flag. The call still returns 1, but the window has
    // nothing to repaint.
    EXPECT_EQ(t->SetCellDouble(1, 10049, 40012, 40000, 1, 2, kSetById | kSetRedraw, nullptr), 1);
    ui::Region update;
    update.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ui::GetUpdateRgn(t->m_hWnd, ui::HRGN(update.GetSafeHandle()), false), ui::NULLREGION);
    // Column 10190 is not in the table. The two setters report this differently: 0 for a number,
    // -1 for a text.
    EXPECT_EQ(t->SetCellDouble(1, 10190, 5, 0, 1, 0, kSetById, nullptr), 0);
    EXPECT_EQ(t->SetCellText(1, 10190, "x", kSetById, nullptr), -1);
    // Row 0 renames the column.
    EXPECT_EQ(t->SetCellText(0, col, "最新", kSetByIndex, nullptr), 0);
    EXPECT_EQ(t->GetColumnObject(col)->name, "最新");
}

TEST_F(QuoteTableTest, QuoteRequestCoversTheRowsOnShowAndOneBelowScrolledOrNot) {
    CQXGridTable* t = Table(40, ui::Rect(0, 0, 600, 300));
    const int visible = t->GetVisibleRowCount();
    ASSERT_GT(visible, 3);
    int length = 0;
    RequestPacket p = t->BuildRequest(nullptr, 7, &length, 0, nullptr);
    ASSERT_TRUE(p);
    // Unscrolled, the request starts at row 1 and goes one row past the visible ones. With 10
    // visible rows that is 11 codes.
    const int codes = visible + 1;  // rows 1 .. visible + 1
    EXPECT_EQ(Get<uint16_t>(p.get(), 0), kQuoteRequestType);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(Get<uint32_t>(p.get(), 4), t->RequesterKey());
    // The count includes one more code, the USDRMB entry that follows the rows.
    EXPECT_EQ(Get<uint16_t>(p.get(), 16), codes + 1);
    // Beyond the counted codes the packet has two more slots of 8 bytes. For 10 visible rows: 11
    // codes, 1 currency and 2 slots, so 20 + 8 * 14 = 132 bytes.
    EXPECT_EQ(length, 20 + 8 * (visible + 4));
    EXPECT_EQ(std::memcmp(p.get() + 20, &records_[0].codeInfo, 8), 0);
    // The offset of 2 skips the market type in front of the six characters of the code.
    EXPECT_EQ(std::memcmp(p.get() + 20 + 8 * size_t(codes) + 2, "USDRMB", 6), 0);

    // Scrolled down by ten rows: from the row above the top one to the one below the last.
    t->SetScrollPos32(ui::SB_VERT, 10 * t->GetRowHeight(1));
    const int top = t->GetTopLeftNonFixedCell().row;
    ASSERT_GT(top, 5);
    p = t->BuildRequest(nullptr, 8, &length, 0, nullptr);
    ASSERT_TRUE(p);
    // The first code belongs to row top - 1, and row r shows records_[r - 1], hence top - 2. With
    // row 11 on top the request begins with row 10 and record 9.
    EXPECT_EQ(std::memcmp(p.get() + 20, &records_[size_t(top - 2)].codeInfo, 8), 0);
    EXPECT_GE(Get<uint16_t>(p.get(), 16), t->GetVisibleRowCount() + 1);
}

TEST_F(QuoteTableTest, HeaderClickOnARankedColumnSendsARankingRequestOnANameColumnSortsHere) {
    CQXGridTable* t = Table(12);
    // A ranking by the server needs to know what to rank, so the table first gets a whole market
    // as its source.
    StockSourceItem source;
    source.kind = StockSourceItem::kKindMarket;
    source.markets[0] = 0x6100;
    t->SetCurrentSource(source);
    t->OnFixedRowClick(GridCellId(0, t->FindColumnIndex(10057)), -1);
    // The request leaves with a batch and not within the click, so messages are pumped until the
    // host has it.
    ui::test::PumpUntil([&] { return host_->Find(kRankingRequestType) != nullptr; }, 1000);
    const std::vector<uint8_t>* ranking = host_->Find(kRankingRequestType);
    ASSERT_NE(ranking, nullptr);
    // The ranking fields start after the 20 bytes of the head, so byte 6 of the body is byte 26 of
    // the packet.
    const uint8_t* body = ranking->data() + 20;
    EXPECT_EQ(Get<uint16_t>(body, 0), 0x6100);   // the market the server ranks
    EXPECT_EQ(Get<uint16_t>(body, 2), 0);        // from the first row
    EXPECT_EQ(body[6], 0);                       // a new column sorts ascending first
    EXPECT_EQ(Get<int32_t>(body, 8), 10057);
    EXPECT_EQ(Get<uint32_t>(ranking->data(), 4), t->RequesterKey());
    // The second click on it turns the order round.
    host_->packets.clear();
    t->OnFixedRowClick(GridCellId(0, t->FindColumnIndex(10057)), -1);
    ui::test::PumpUntil([&] { return host_->Find(kRankingRequestType) != nullptr; }, 1000);
    ASSERT_NE(host_->Find(kRankingRequestType), nullptr);
    EXPECT_EQ(host_->Find(kRankingRequestType)->at(26), 1);

    // The answer puts the ranked instruments into the rows in its order.
    auto answer = Head(kRankingRequestType, t->RequesterKey(), 3);
    Put<uint16_t>(&answer, 18, 12);
    // The order 7, 2, 9 fits neither the records nor the prices sorted upwards, so rows in this
    // order can only come from following the answer.
    for (int i : {7, 2, 9}) AppendItem(&answer, records_[size_t(i)], records_[size_t(i)].prevClose + 100 - i, 10);
    const int collected = host_->collected;
    Deliver(t, answer);
    EXPECT_EQ(host_->collected, collected + 1);  // the page's other objects follow the ranking
    EXPECT_EQ(Cell(t, 1, 10047), "合约7");
    EXPECT_EQ(Cell(t, 2, 10047), "合约2");
    EXPECT_EQ(Cell(t, 3, 10047), "合约9");
    // This column shows the row's place in the table and not a figure of the instrument, so record
    // 7 now has a 1.
    EXPECT_EQ(Cell(t, 1, 10073), "1");

    host_->packets.clear();
    // Names are sorted in the table itself. No ranking request may go out, but the rows on show
    // have changed, so a plain quote request must.
    t->OnFixedRowClick(GridCellId(0, t->FindColumnIndex(10047)), 0);
    ui::test::PumpUntil([&] { return host_->Find(kQuoteRequestType) != nullptr; }, 1000);
    EXPECT_EQ(host_->Find(kRankingRequestType), nullptr);
    ASSERT_NE(host_->Find(kQuoteRequestType), nullptr);
    // Descending by name: "合约9" before "合约8".
    EXPECT_EQ(Cell(t, 1, 10047), "合约9");
}

// A block ranking names its instruments one by one; a block too big for the 16-bit length of a
// request is ranked over the first instruments that fit instead of never leaving.
TEST_F(QuoteTableTest, ABlockRankingRequestKeepsWithinItsLength) {
    // Resizing can move the records, so it is done before a table takes pointers to them.
    records_.resize(5000);
    for (size_t i = 40; i < records_.size(); ++i) {
        records_[i].codeInfo.marketType = 0x6100;
        // The index is added to 10000, so the codes keep six characters: record 40 is B10040.
        const std::string code = "B" + std::to_string(10000 + i);
        std::memcpy(records_[i].codeInfo.code, code.data(), 6);
    }
    struct Case {
        int rows;
        int32_t column;
        int expectedCount;
    };
    // 20 + 8 * (n + 3) bytes, and for the share ratio 4 more bytes per instrument.
    for (const Case& c : {Case{100, 10057, 100}, Case{5000, 10057, 4090}, Case{5000, 10122, 2726}}) {
        CQXGridTable* t = Table(c.rows);
        StockSourceItem block;
        block.kind = 0x300;
        t->SetCurrentSource(block);
        t->SetSortState(t->FindColumnIndex(c.column) >= 0 ? t->FindColumnIndex(c.column)
                                                          : t->FindColumnIndex(10057),
                        true);
        // A column that the default set does not show cannot be ranked here, so its case is passed
        // over.
        if (t->FindColumnIndex(c.column) < 0) continue;
        int length = 0;
        RequestPacket p = t->BuildRequest(nullptr, 3, &length, 0, nullptr);
        ASSERT_TRUE(p) << c.rows;
        EXPECT_LE(length, 32767);
        const uint8_t* body = p.get() + 20;
        EXPECT_EQ(Get<int32_t>(body, 8), c.column);
        EXPECT_EQ(Get<uint16_t>(body, 12), c.expectedCount) << c.rows << " " << c.column;
        // The head counts slots of 8 bytes, and the length has to agree with it, with the
        // additional bytes of the share ratio included.
        EXPECT_EQ(length, 20 + 8 * Get<uint16_t>(p.get(), 16));
        // The last instrument named is the last one that fits.
        const int n = Get<uint16_t>(body, 12);
        // The codes start at byte 16 of the body. Comparing the last one shows that the list was
        // cut at its end and not thinned out.
        EXPECT_EQ(std::memcmp(body + 16 + 8 * size_t(n - 1), &records_[size_t(n - 1)].codeInfo, 8), 0);
    }
}

TEST_F(QuoteTableTest, AnswerFillsEveryShownRowAndSkipsItemsOfRowsNotShown) {
    CQXGridTable* t = Table(10);
    auto answer = Head(kQuoteRequestType, t->RequesterKey(), 3);
    AppendItem(&answer, records_[2], 40102, 1500);
    // This item has to be passed over by its full size, or the one after it would be read from the
    // wrong place.
    AppendItem(&answer, records_[30], 40000, 10);  // not a row of this table
    AppendItem(&answer, records_[4], 39950, 800);
    Deliver(t, answer);
    // Record 2 stands in row 3. The price carries a plus because 40102 is above the previous close
    // of 40002, and the change is the difference of 100.
    EXPECT_EQ(Cell(t, 3, 10049), "+40102.00");
    EXPECT_EQ(Cell(t, 3, 10050), "+100.00");
    EXPECT_EQ(Cell(t, 3, 10171), "+1500");  // quantities are signed against 0
    EXPECT_EQ(Cell(t, 5, 10049), "-39950.00");  // after the item that has no row
    // Record 4 closed at 40004, so 39950 is a change of -54.
    EXPECT_EQ(Cell(t, 5, 10050), "-54.00");
    // High less low is 40; 40 * 100 / 40004 rounds to 0.10, and the minus comes from the price
    // having fallen.
    EXPECT_EQ(Cell(t, 5, 10070), "-0.10");  // amplitude in the colour of the day's fall
    // Another requester's answer and a stale sequence change nothing.
    auto other = Head(kQuoteRequestType, t->RequesterKey() + 1, 1);
    AppendItem(&other, records_[1], 40500, 1);
    Deliver(t, other);
    EXPECT_EQ(Cell(t, 2, 10049), "");
}

TEST_F(QuoteTableTest, APushThatChangesFiveCellsRepaintsThoseCellsAndTheirRowsFixedCells) {
    CQXGridTable* t = Table(12);
    // Eight rows get their first figures here, so that the push below can differ in a single
    // field.
    auto answer = Head(kQuoteRequestType, t->RequesterKey(), 8);
    for (int i = 0; i < 8; ++i) AppendItem(&answer, records_[size_t(i)], 40010 + i, 100);
    Deliver(t, answer);
    ui::test::PumpUntilIdle(1000);
    ui::Region update;
    update.CreateRectRgn(0, 0, 0, 0);
    // Checks that the first fill is fully painted, because the region read later must hold only
    // what the push changed.
    ASSERT_EQ(ui::GetUpdateRgn(t->m_hWnd, ui::HRGN(update.GetSafeHandle()), false), ui::NULLREGION);

    // Five instruments traded: only their total volume changes.
    auto push = Head(kTablePushType, 0, 0);
    // A push carries key 0, since no table asked for it, and its count takes four bytes.
    Put<int32_t>(&push, 16, 5);
    const int changed[] = {0, 2, 3, 5, 7};
    // The prices are the same as in the answer and only the volume goes from 100 to 160. Cells
    // whose text stays equal must not be invalidated.
    for (int i : changed) AppendItem(&push, records_[size_t(i)], 40010 + i, 160);
    Deliver(t, push);

    ui::Region expected;
    expected.CreateRectRgn(0, 0, 0, 0);
    // Adds one cell to the expected region. The edges from GetCellRect are inclusive, hence the +
    // 1.
    auto add = [&](int row, int col) {
        ui::Rect rc;
        ASSERT_TRUE(t->GetCellRect(row, col, &rc));
        ui::Region cell;
        cell.CreateRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
        expected.CombineRgn(ui::HRGN(expected.GetSafeHandle()), ui::HRGN(cell.GetSafeHandle()), ui::RGN_OR);
    };
    const int volume = t->FindColumnIndex(10171);
    for (int i : changed) {
        EXPECT_EQ(Cell(t, i + 1, 10171), "+160");
        add(i + 1, volume);
        // All fixed cells of a changed row are repainted with it, not just the first.
        for (int c = 0; c < t->GetFixedColumnCount(); ++c) add(i + 1, c);
    }
    ASSERT_EQ(ui::GetUpdateRgn(t->m_hWnd, ui::HRGN(update.GetSafeHandle()), false), ui::COMPLEXREGION);
    // The push has not been followed by pumping, so the update region still holds exactly what the
    // table invalidated.
    EXPECT_TRUE(ui::EqualRgn(ui::HRGN(update.GetSafeHandle()), ui::HRGN(expected.GetSafeHandle())));
}

// With "有行情更新时高亮显示" the price a push changed shows in the highlight colours; an
// unchanged price, or the option off, shows none.
TEST_F(QuoteTableTest, APushedPriceFlashesWhenTheOptionIsOn) {
    CPublicData* data = GetPublicData();
    // The options are shared by the whole program, so the old word is kept and written back at the
    // end.
    const uint32_t savedOptions = data->chartOptions;
    const ui::COLORREF flash = data->GetColor(90);
    // If the two colours were equal, plain background would count as a flash and the test would
    // prove nothing.
    ASSERT_NE(flash, data->GetColor(kColorBackground));
    for (const bool on : {true, false}) {
        // Sets or clears the single bit of the option and leaves the other options as they were.
        data->chartOptions = on ? (savedOptions | 0x4000000) : (savedOptions & ~0x4000000u);
        CQXGridTable* t = Table(4);
        auto answer = Head(kQuoteRequestType, t->RequesterKey(), 2);
        // Both rows start at the same price, so after the push row 2 is the unchanged comparison
        // for row 1.
        for (int i = 0; i < 2; ++i) AppendItem(&answer, records_[size_t(i)], 40010, 100);
        Deliver(t, answer);
        ui::test::PumpUntilIdle(500);
        auto push = Head(kTablePushType, 0, 0);
        Put<int32_t>(&push, 16, 2);
        AppendItem(&push, records_[0], 40050, 100);  // a new price for row 1
        AppendItem(&push, records_[1], 40010, 100);  // row 2 as it was
        Deliver(t, push);
        ui::test::PumpUntilIdle(300);
        const ui::test::Image shown = ui::test::RenderWindow(t->m_hWnd);
        // Counts the exact flash colour inside the price cell of a row, in the picture taken after
        // the push.
        auto flashPixels = [&](int row) {
            ui::Rect rc;
            EXPECT_TRUE(t->GetCellRect(row, t->FindColumnIndex(10049), &rc));
            int n = 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x) n += shown.Pixel(x, y) == flash;
            return n;
        };
        if (on) {
            ui::test::SavePng(shown, gridtest::PicturePath("quote_table_flash"));
            EXPECT_GT(flashPixels(1), 20);
        } else {
            EXPECT_EQ(flashPixels(1), 0);
        }
        EXPECT_EQ(flashPixels(2), 0);
    }
    data->chartOptions = savedOptions;
}

TEST_F(QuoteTableTest, OrderRatioOfLargeVolumesDoesNotWrap) {
    CQXGridTable* t = Table(3);
    // Adding a column takes four steps: the column object, the id map, the grid's column count and
    // the link from the header cells to the objects. The links are renewed for the whole row
    // because an insertion can shift the columns behind it.
    t->AddColumn(10071);
    t->AddColumn(10072);
    t->RebuildColumnMap();
    t->SetColumnCount(int(t->Columns().size()));
    for (int j = 0; j < t->GetColumnCount(); ++j) t->GetCell(0, j)->itemData = t->GetColumnObject(j);
    auto answer = Head(kQuoteRequestType, t->RequesterKey(), 1);
    // The sum of 3,000,000,000 is above the largest signed 32-bit number, and the difference times
    // 10000 needs more than 32 bits too, so the ratio comes out right only in wider arithmetic.
    AppendItem(&answer, records_[0], 40010, 100, 2000000000u, 1000000000u);
    Deliver(t, answer);
    // (B - A) x 10000 / (B + A) = 3333.33, shown in hundredths.
    EXPECT_EQ(Cell(t, 1, 10071), "+33.33");
    // The difference of the two volumes, 2,000,000,000 less 1,000,000,000, keeps its plus.
    EXPECT_EQ(Cell(t, 1, 10072), "+1000000000");
}

// One record of the finance file: flag, code, 8 carried bytes, 37 figures.
std::string FinanceFileRecord(const std::string& code, std::vector<std::pair<int, float>> figures) {
    // Builds 166 bytes: 4 for the flag, 6 for the code, 8 carried bytes and 37 floats of 4 bytes.
    // A longer code is cut to six characters, and figures not given are 0.
    std::string r(4, '\0');
    std::string field(6, '\0');
    std::memcpy(field.data(), code.data(), std::min<size_t>(6, code.size()));
    r += field + std::string(8, '\0');
    float values[37] = {};
    for (auto [k, v] : figures) values[k] = v;
    r.append(reinterpret_cast<const char*>(values), sizeof values);
    return r;
}

TEST_F(QuoteTableTest, FinanceColumnsTurnoverAndEarningsRatioComeFromTheLoadedFinanceFile) {
    // Figure 0 is column 11151, figure 6 (11157) the circulating shares / 100, figure 32 (11195)
    // the earnings per share.
    const std::string file =
        std::string(8, '\0') +
        FinanceFileRecord(records_[0].codeInfo.GetCode(), {{0, 12345.6789f}, {6, 20000.0f}, {32, 2.5f}}) +
        FinanceFileRecord(records_[1].codeInfo.GetCode(), {{0, -1.5f}});
    ASSERT_TRUE(base::AtomicReplaceFile(GetStandardFinancePath(), file));
    // The result is the number of records read.
    ASSERT_EQ(LoadCurrentFinanceFile(""), 2);
    CQXGridTable* t = Table(3);
    for (int id : {11151, 11195, 10122, 10124}) t->AddColumn(id);
    t->RebuildColumnMap();
    t->SetColumnCount(int(t->Columns().size()));
    for (int j = 0; j < t->GetColumnCount(); ++j) t->GetCell(0, j)->itemData = t->GetColumnObject(j);
    auto answer = Head(kQuoteRequestType, t->RequesterKey(), 3);
    AppendItem(&answer, records_[0], 40000, 3000000);
    AppendItem(&answer, records_[1], 40000, 3000000);
    AppendItem(&answer, records_[2], 40000, 3000000);
    Deliver(t, answer);
    // The two finance columns are filled by calling FillCell for the single cells; the test does
    // not rely on the quote answer for them.
    for (int id : {11151, 11195})
        for (int r = 1; r <= 3; ++r) {
            const int c = t->FindColumnIndex(id);
            t->FillCell(r, c, t->GetCell(r, c), t->GetRowStock(r), r, false, nullptr);
        }

    // Finance figures are shown with three decimals, so 12345.6789 rounds to 12345.679.
    EXPECT_EQ(Cell(t, 1, 11151), "12345.679");
    EXPECT_EQ(Cell(t, 1, 11195), "2.500");
    // A negative figure keeps a blank in front (no fall marker); none is an empty cell.
    EXPECT_EQ(Cell(t, 2, 11151), " -1.500");
    EXPECT_EQ(Cell(t, 3, 11151), "");
    // Turnover: 3,000,000 / (2,000,000 / 10,000) in ten-thousandths; no shares: no value.
    EXPECT_EQ(Cell(t, 1, 10122), "+1.50");
    // Record 1 has 0 circulating shares. Dividing by them would give no usable number, so the cell
    // gets the text for no value.
    EXPECT_EQ(Cell(t, 2, 10122), kNoValueText);
    // Earnings ratio: the last price over the earnings per share (the market's price unit is 1
    // here): 40000 / 2.5; no earnings: no value.
    EXPECT_EQ(Cell(t, 1, 10124), "+16000.00");
    EXPECT_EQ(Cell(t, 2, 10124), kNoValueText);
    // The finance map is shared, so it is emptied to keep these figures out of later tests.
    FreeFinanceDataMap(false);
}

TEST_F(QuoteTableTest, EnterAndADoubleClickOpenTheRowsChartPageTheHeaderDoesNot) {
    CQXGridTable* t = Table(8);
    RecordingPageHost pages;
    SetStockPageHost(&pages);
    // Enter acts on the row with the focus, here row 3 with record 2.
    t->SetFocusCell(3, 2);
    t->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    // The instrument's page frame shows it with the table's eight instruments to step through.
    const std::string third = records_[2].codeInfo.GetCode();
    ASSERT_EQ(pages.calls, (std::vector<std::string>{"open " + third, "show " + third + " 0 8"}));

    ui::Rect rc;
    ASSERT_TRUE(t->GetCellRect(5, 2, &rc));
    ui::test::Click(t->m_hWnd, rc.CenterPoint());
    ui::test::DoubleClick(t->m_hWnd, rc.CenterPoint());
    ui::test::PumpUntilIdle(500);
    // Two calls came from Enter and two from the double click; the single click before it opened
    // nothing.
    ASSERT_EQ(pages.calls.size(), 4u);
    EXPECT_EQ(pages.calls[2], "open " + records_[4].codeInfo.GetCode());

    ASSERT_TRUE(t->GetCellRect(0, 2, &rc));
    ui::test::DoubleClick(t->m_hWnd, rc.CenterPoint());
    ui::test::PumpUntilIdle(500);
    // The count stays at four, since a header cell has no instrument to open.
    EXPECT_EQ(pages.calls.size(), 4u);

    // F6 goes to the report page.
    t->SendMessage(ui::WM_KEYDOWN, 117, 0);
    ASSERT_EQ(pages.calls.size(), 5u);
    EXPECT_EQ(pages.calls[4], "report");
}

// A view whose device coordinates are its logical ones moved by (5, 7).
class OffsetView : public CQXView {
  public:
    void GetViewRect(ui::Rect* r) override { *r = ui::Rect(10, 20, 410, 320); }
    // Moves the view's rectangle (10, 20, 410, 320) to (15, 27, 415, 327), so a table placed
    // without this conversion would land in the wrong spot.
    void LogicalToDeviceRect(ui::Rect* r) override { r->OffsetRect(5, 7); }
};

TEST_F(QuoteTableTest, FunctionKeysGoToThePageForTheRowAndTheTableSitsInItsViewsRectangle) {
    CQXGridTable* t = Table(5);
    RecordingPageHost pages;
    SetStockPageHost(&pages);
    t->SetFocusCell(2, 1);
    // F1, F2 and F10 have the codes 112, 113 and 121; the page gets the code of the key and the
    // instrument of the focused row.
    for (ui::UINT key : {ui::UINT(ui::VK_F1), ui::UINT(ui::VK_F1 + 1), ui::UINT(ui::VK_F10)})
        t->SendMessage(ui::WM_KEYDOWN, key, 0);
    const std::string code = records_[1].codeInfo.GetCode();
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"key 112 " + code, "key 113 " + code,
                                                     "key 121 " + code}));
    EXPECT_EQ(t->GetFocusCell().row, 2);

    OffsetView view;
    // The four numbers are margins from the left, top, right and bottom edges of the view.
    t->MoveInView(&view, 2, 3, 4, 6);
    ui::Rect r;
    t->GetWindowRect(&r);
    ui::Point topLeft(r.left, r.top), bottomRight(r.right, r.bottom);
    // GetWindowRect answers in screen coordinates, so both corners are converted to the host
    // window before they are compared.
    ui::ScreenToClient(Host()->m_hWnd, &topLeft);
    ui::ScreenToClient(Host()->m_hWnd, &bottomRight);
    r = ui::Rect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    // x = 15 + 2 + 1, y = 27 + 3 + 1; right = 415 - 4, bottom = 327 - 6.
    EXPECT_EQ(r, ui::Rect(18, 31, 411, 321));
}

TEST_F(QuoteTableTest, TheChartPageOpensByWindowStyleIndexAndNamedPage) {
    CQXGridTable* t = Table(3);
    StockUserInfo* record = &records_[1];
    const std::string code = record->codeInfo.GetCode();
    // One opening per line: the window style, whether a table is given, the answers of the page
    // host, the key, whether a window comes back and the calls expected in order. The last number
    // of a show entry is the list's size, 0 where no list is handed over.
    const struct Case {
        int32_t style;
        bool withTable, index, named, openFails;
        ui::UINT key;
        bool opened;  // the result is the frame
        std::vector<std::string> calls;
    } cases[] = {
        // Own frames per instrument: Enter fills the list and runs the technical analysis.
        {1, true, false, false, false, 13, true, {"open " + code, "show " + code + " 1 3", "tech"}},
        {1, false, false, false, false, 13, true, {"open " + code, "show " + code + " 1 0", "tech page"}},
        {1, true, false, false, false, 0, true, {"open " + code, "show " + code + " 1 0"}},
        {1, true, false, false, true, 13, false, {"open " + code}},
        // Otherwise: an index refreshes its page; a named trend page opens by name.
        {128, true, true, false, false, 0, true, {"open " + code, "show " + code + " 0 3", "refresh"}},
        {128, false, false, false, false, 13, true, {"open " + code}},
        // (a table outside a page frame has no frame to open a named page in)
        {128, true, false, true, false, 13, true, {"open " + code, "show " + code + " 0 3"}},
        {128, false, false, true, false, 13, true, {"named in active"}},
        {128, true, true, true, false, 13, true, {"open " + code, "show " + code + " 0 3", "refresh"}},
    };
    for (const Case& c : cases) {
        // A new host per case starts with an empty list of calls.
        RecordingPageHost pages;
        pages.index = c.index;
        pages.namedPage = c.named;
        pages.openFails = c.openFails;
        SetStockPageHost(&pages);
        GetPublicData()->GetWindowStyle().styleId = c.style;
        ui::Window* result = OpenStockPageFromTable(record, c.withTable ? t : nullptr, nullptr, c.key);
        // The loop variable is a reference into the array, so the difference of the addresses is
        // the number of the case.
        const size_t at = &c - cases;
        EXPECT_EQ(pages.calls, c.calls) << at;
        EXPECT_EQ(result != nullptr, c.opened) << at;
    }
    SetStockPageHost(nullptr);
    // Without a page host there is nobody to open a page, and the result is null.
    EXPECT_EQ(OpenStockPageFromTable(record, t, nullptr, 13), nullptr);
}

TEST_F(QuoteTableTest, ABlockRowOpensAsABlockChoiceOfTheFrameButNotWithF5) {
    BlockChoiceFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), Host(), 2));
    // The choice is sent to the window that GetFrameHwnd names, so the test puts its own frame
    // there.
    host_->frameHwnd = frame.m_hWnd;
    RecordingPageHost pages;
    SetStockPageHost(&pages);
    StockUserBlock block;
    // The market type marks the record as a block and not an instrument; what the frame receives
    // is its name.
    block.codeInfo = CodeInfo(uint16_t(kBourseBlock), "BK0001");
    std::memcpy(block.blockName, "我的自选", std::strlen("我的自选"));
    // F5 leaves a block alone: no window comes back and the frame gets no message.
    EXPECT_EQ(OpenStockPageFromTable(&block, nullptr, nullptr, kKeyF5), nullptr);
    EXPECT_TRUE(frame.kinds.empty());
    EXPECT_EQ(OpenStockPageFromTable(&block, nullptr, nullptr, 13), nullptr);
    ASSERT_EQ(frame.kinds.size(), 1u);
    EXPECT_EQ(frame.kinds[0], kDragDataBlockChoice);
    EXPECT_EQ(frame.texts[0], "我的自选");
    // Opening a block goes through the frame's message only; the page host is not asked.
    EXPECT_TRUE(pages.calls.empty());
    // An instrument opens its page with F5 too.
    CQXGridTable* t = Table(4);
    t->SetFocusCell(2, 1);
    t->SendMessage(ui::WM_KEYDOWN, kKeyF5, 0);
    // Two calls, the opening and the showing, as with Enter.
    EXPECT_EQ(pages.calls.size(), 2u);
    // The frame is a local object and the host lives longer, so the handle is taken back before
    // the window goes.
    host_->frameHwnd = 0;
}

TEST_F(QuoteTableTest, MinusTogglesPageTurningAndAHiddenTableStopsIt) {
    CQXGridTable* t = Table(8);
    t->SendMessage(ui::WM_KEYDOWN, 109, 0);
    // Mode 3 turns pages downwards and -1 means no turning, so the same key starts and stops it.
    EXPECT_EQ(t->GetCycleMode(), 3);
    t->SendMessage(ui::WM_KEYDOWN, 109, 0);
    EXPECT_EQ(t->GetCycleMode(), -1);
    t->StartCycle(1);
    t->ShowWindow(ui::SW_HIDE);
    // The timer message is sent by hand. A tick that finds the window hidden ends the turning
    // instead of moving an unseen table.
    t->SendMessage(ui::WM_TIMER, kCycleTimer, 0);
    EXPECT_EQ(t->GetCycleMode(), -1);
}

TEST_F(QuoteTableTest, PagedTurningWrapsFromTheLastPageToTheFirstAndBack) {
    CQXGridTable* t = Table(26, ui::Rect(0, 0, 600, 227));
    t->SetPaged(true);
    t->BuildPages(t->GetRowCount(), -1, 0);
    // The number of pages depends on the row height, so the test reads it and asks only for at
    // least two.
    const int pages = t->GetPageCount();
    ASSERT_GE(pages, 2);
    ASSERT_EQ(t->GetCurrentPageIndex(), 0);
    t->StartCycle(3);  // page down
    std::vector<int> seen;
    // As many ticks as there are pages go once round: with three pages the indexes are 1, 2, 0.
    for (int i = 0; i < pages; ++i) {
        t->SendMessage(ui::WM_TIMER, kCycleTimer, 0);
        seen.push_back(t->GetCurrentPageIndex());
    }
    std::vector<int> expected;
    for (int i = 1; i < pages; ++i) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(seen, expected);
    t->StartCycle(2);  // page up: from the first page to the last
    t->SendMessage(ui::WM_TIMER, kCycleTimer, 0);
    EXPECT_EQ(t->GetCurrentPageIndex(), pages - 1);
    t->StartCycle(-1);
}

}  // namespace

namespace {

TEST_F(QuoteTableTest, ExportsWriteTheTableAndItsInstrumentsMovedRowsRewriteTheBlock) {
    CQXGridTable* t = Table(4);
    ASSERT_EQ(t->ExportToText(), 1);
    // The export names its file after the table's title and puts it into the export folder.
    const std::string csv = ReadFile(t->GetExportFolder() + t->GetTitle() + ".TXT");
    EXPECT_NE(csv.find("合约0"), std::string::npos);
    EXPECT_NE(csv.find("现价"), std::string::npos);

    const std::string path = win_ + "rows.txt";
    // The result is the number of instruments written; the header row is not one of them.
    EXPECT_EQ(t->ExportRowsToBlockText(path), 4);
    // A line holds the market type in decimal (0x6100 is 24832), the code and the name. Searching
    // backwards from position 0 tests that the file begins with this text.
    EXPECT_EQ(ReadFile(path).rfind("24832 AU5000 合约0\r\n24832 AU5001 合约1\r\n", 0), 0u);

    // Through the save dialog: a text file with an overwrite prompt; Cancel writes nothing.
    ui::test::CommonDialogCall asked;
    // The hook stands in for the dialog: returning false is Cancel, returning true with a path is
    // Save.
    ui::test::SetCommonDialogHook([&](ui::test::CommonDialogCall& call) {
        asked = call;
        return false;
    });
    EXPECT_EQ(t->ExportRowsToBlockText(), -1);
    EXPECT_EQ(asked.kind, ui::test::CommonDialogCall::Kind::Save);
    EXPECT_EQ(asked.defExt, "txt");
    EXPECT_TRUE(asked.flags & ui::OFN_OVERWRITEPROMPT);
    ASSERT_FALSE(asked.filters.empty());
    EXPECT_EQ(asked.filters[0].second, "*.txt");
    ui::test::SetCommonDialogHook([&](ui::test::CommonDialogCall& call) {
        call.paths = {win_ + "chosen.txt"};
        return true;
    });
    EXPECT_EQ(t->ExportRowsToBlockText(), 4);
    // Both ways of exporting must write the same bytes.
    EXPECT_EQ(ReadFile(win_ + "chosen.txt"), ReadFile(path));
    // The hook refers to local variables, so it is removed before they go.
    ui::test::SetCommonDialogHook(nullptr);

    // A table over a block: moving a row writes the members in the new order, whole.
    StockSourceItem block;
    block.kind = StockSourceItem::kKindBlockByName;
    std::memcpy(block.name, "我的板块", std::strlen("我的板块"));
    // Only a table over a named block has a member file to rewrite, so the source is set before
    // the row is moved.
    t->SetCurrentSource(block);
    base::MakePath(GetBlockFolder());
    // Row 3 goes in front of row 1, which makes the order of the records 2, 0, 1, 3.
    ASSERT_EQ(t->MoveRowRecord(3, 1), 1);
    const std::string members = ReadFile(GetBlockFolder() + "我的板块.blk");
    // The file is a four-byte number followed by 8 bytes per member, 36 bytes for four.
    ASSERT_EQ(members.size(), 4 + 4 * 8u);
    EXPECT_EQ(Get<int32_t>(reinterpret_cast<const uint8_t*>(members.data()), 0), 888);
    EXPECT_EQ(std::memcmp(members.data() + 4, &records_[2].codeInfo, 8), 0);
    EXPECT_EQ(std::memcmp(members.data() + 12, &records_[0].codeInfo, 8), 0);
}

TEST_F(QuoteTableTest, TabTitlesAreSavedPerTabAndMarketWithADefaultByMarket) {
    CQXGridTable* t = Table(2);
    std::string title;
    // Without a tab key there is nothing to look up, and the result is 0.
    EXPECT_EQ(t->LoadTabTitle(&title), 0);  // no tab key
    t->SetTabKey("报价1");
    struct Case {
        uint16_t market;
        const char* name;
    } cases[] = {{0x6100, "黄金"}, {0x4100, "期货"}, {0x5100, "股票"}, {0x8100, "外汇"}, {0x2100, "港股"}};
    for (const Case& c : cases) {
        StockSourceItem source;
        source.kind = StockSourceItem::kKindMarket;
        source.markets[0] = c.market;
        t->SetCurrentSource(source);
        // The key is set but no title has been saved for it, so the result is still 0 and the
        // title comes from the market type.
        EXPECT_EQ(t->LoadTabTitle(&title), 0);
        EXPECT_EQ(title, c.name);
    }
    t->SaveTabTitle("我的列");
    // One save writes two profile sections under the same tab key, so both are checked.
    EXPECT_EQ(profile_->GetProfileString("报表TAB对应的抬头", "报价1"), "我的列");
    EXPECT_EQ(profile_->GetProfileString("2000-报表标签设置", "报价1"), "我的列");
    EXPECT_EQ(t->LoadTabTitle(&title), 1);
    EXPECT_EQ(title, "我的列");
    // Saving this word means going back to the default: loading reports 0 again and gives the
    // title of the market set last, 0x2100.
    t->SaveTabTitle("缺省");
    EXPECT_EQ(t->LoadTabTitle(&title), 0);
    EXPECT_EQ(title, "港股");
}

// The report and detail grids: the tables that have the cell menu and the header menu.
class CGridTableReport : public CQXGridTable {
    // The runtime class sets this table apart from a plain one, which gets no cell menu. Its tab
    // title is the fourth name of the test's list, so the menu has to check the fourth entry.
    BASE_RUNTIME_CLASS(CGridTableReport, CQXGridTable, 0)
    std::string GetTabTitle() override { return "组3"; }
};
// Differs from a plain table by its runtime class alone, and that is enough for a header menu.
class CGridTableDetailBase : public CQXGridTable {
    BASE_RUNTIME_CLASS(CGridTableDetailBase, CQXGridTable, 0)
};

// A page view that keeps the instruments dropped on it.
class DropTarget : public ui::Window {
  public:
    // Accepts a dropped instrument with 1 and keeps the instrument and the grid it came from. The
    // drag record is read only while the message is being handled.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == kMsgDropStock) {
            const auto* record = ui::UnpackPtr<StockDragRecord>(lParam);
            dropped.push_back(record->stock);
            fromGrid = ui::HWND(wParam);
            return 1;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<StockUserInfo*> dropped;
    ui::HWND fromGrid = 0;
};

TEST_F(QuoteTableTest, CellMenuOffersTwentyColumnSetsDescribedAndTheCurrentOneChecked) {
    std::vector<std::string> names;
    // Five names more than the menu takes, so the test sees the list cut at twenty.
    for (int i = 0; i < 25; ++i) names.push_back("组" + std::to_string(i));
    ColumnSetTemplates templates;
    templates.names = [&] { return names; };
    // An entry is a list of strings that starts with the column's id; further strings are allowed
    // and an empty entry is possible.
    templates.load = [](const std::string& name) -> std::vector<std::vector<std::string>> {
        if (name == "组0") return {{"10047"}, {"10049", "x"}, {"10050"}, {"10057"}};
        if (name == "组1") return {{"10047"}, {}, {"10049"}};
        if (name == "组2") return {{"10047"}, {"10049"}, {"10050"}};
        if (name.rfind("组", 0) == 0) return {{"10049"}};
        return {};
    };
    SetColumnSetTemplates(templates);
    std::vector<std::string> asked;
    // Notes the name asked for and returns false, so no set is applied and the table keeps its
    // columns.
    SetColumnSetLookup([&](const std::string& name) {
        asked.push_back(name);
        return false;
    });

    CGridTableReport* t = Table<CGridTableReport>(4);
    const std::string a = GetColumnName(10047), b = GetColumnName(10049), c = GetColumnName(10050);
    // A fourth column is not named but replaced by three dots. With exactly three columns, as in
    // the third set, there are no dots.
    EXPECT_EQ(t->DescribeColumns("组0"), a + "," + b + "," + c + "...");
    EXPECT_EQ(t->DescribeColumns("组1"), a + "," + b);  // an entry without values is skipped
    EXPECT_EQ(t->DescribeColumns("组2"), a + "," + b + "," + c);
    EXPECT_EQ(t->DescribeColumns("没有"), "");

    std::vector<ui::UINT> ids;
    ui::UINT checked = 0;
    int tracked = 0;
    // Takes the place of the popup menu: it looks through the items and returns the command that
    // counts as chosen.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) -> ui::UINT {
        ++tracked;
        ui::Menu* popup = ui::Menu::FromHandle(call.menu);
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            const ui::UINT id = popup->GetMenuItemID(i);
            // The range goes beyond the last id of the twenty, so an item too many would be
            // collected and break the count.
            if (id < kCmdColumnSetFirst || id > kCmdColumnSetRadioLast) continue;
            ids.push_back(id);
            if (popup->GetMenuState(id, ui::MF_BYCOMMAND) & ui::MF_CHECKED) checked = id;
        }
        return kCmdColumnSetFirst + 1;
    });
    ui::Rect rc;
    ASSERT_TRUE(t->GetCellRect(0, t->FindColumnIndex(10049), &rc));
    const ui::Point at = rc.CenterPoint();
    // The message carries the position in the client area, with x in the low and y in the high
    // word.
    t->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(uint16_t(at.x), uint16_t(at.y)));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(tracked, 1);
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids.front(), kCmdColumnSetFirst);
    EXPECT_EQ(ids.back(), kCmdColumnSetLast);
    // Ids count from the first entry, so the table's own tab title, number 3, is at the first id
    // plus 3.
    EXPECT_EQ(checked, kCmdColumnSetFirst + 3);
    // The chosen item applies its set by name.
    ASSERT_FALSE(asked.empty());
    // The hook returned the first id plus 1, which is the second name of the list.
    EXPECT_EQ(asked.back(), "组1");

    // A plain table has no cell menu; a detail grid's header menu carries the commands.
    CQXGridTable* plain = Table(4);
    plain->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(uint16_t(at.x), uint16_t(at.y)));
    // The count is still 1: the same click on a plain table opened no menu.
    EXPECT_EQ(tracked, 1);
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall&) -> ui::UINT {
        ++tracked;
        return kCmdNoLines;
    });
    CGridTableDetailBase* detail = Table<CGridTableDetailBase>(4);
    ASSERT_TRUE(detail->GetCellRect(2, detail->FindColumnIndex(10049), &rc));
    detail->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(uint16_t(rc.CenterPoint().x), uint16_t(rc.CenterPoint().y)));
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(tracked, 2);
    // The chosen command reached the table and was carried out, as its line style shows.
    EXPECT_TRUE(detail->HasStyle(GRIDSTYLE_NOLINES));

    // The hook, the lookup and the templates refer to local variables of the test, so the three
    // are reset.
    ui::test::SetMenuTrackHook(nullptr);
    SetColumnSetLookup(nullptr);
    SetColumnSetTemplates({});
}

TEST_F(QuoteTableTest, ARowDragSendsTheInstrumentOnlyAfterASidewaysMove) {
    CQXGridTable* t = Table(6);
    ASSERT_GT(t->GetFixedColumnCount(), 0);
    ui::Rect rc;
    ASSERT_TRUE(t->GetCellRect(2, 0, &rc));
    const ui::Point at = rc.CenterPoint();
    t->SetFocusCell(2, 0);
    // TrackRowDrag reads messages until the button goes up, so the move and the release are posted
    // before it starts. Sent directly they would be handled too early, and without them it would
    // keep waiting.
    auto drag = [&](int dx, int dy) {
        t->PostMessage(ui::WM_MOUSEMOVE, 0, ui::MAKELPARAM(uint16_t(at.x + dx), uint16_t(at.y + dy)));
        t->PostMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(uint16_t(at.x + dx), uint16_t(at.y + dy)));
        return t->TrackRowDrag(0, at);
    };
    // The two drag cursors have to be present in the resources.
    EXPECT_NE(ui::LoadCursor(ui::GetResourceHandle(), kTableCursorDragInside), ui::HCURSOR(0));
    EXPECT_NE(ui::LoadCursor(ui::GetResourceHandle(), kTableCursorDragOutside), ui::HCURSOR(0));
    EXPECT_EQ(drag(0, 6), 0);   // no sideways movement
    // The drag counts as done although there is no view to receive the instrument.
    EXPECT_EQ(drag(30, 0), 1);  // no linked view: nothing to send it to

    DropTarget view;
    ASSERT_TRUE(view.Create(nullptr, "", ui::WS_CHILD, ui::Rect(0, 0, 10, 10), Host(), 1));
    t->SetLinkedView(&view);
    EXPECT_EQ(drag(0, 6), 0);
    EXPECT_TRUE(view.dropped.empty());
    // A move to the left counts as well, and a few pixels up or down do not disturb it.
    EXPECT_EQ(drag(-25, 3), 1);
    ASSERT_EQ(view.dropped.size(), 1u);
    // The view receives the instrument of the row where the drag began.
    EXPECT_EQ(view.dropped[0], t->GetRowStock(2));
    EXPECT_EQ(view.fromGrid, t->m_hWnd);

    // Only a fixed cell's inner part starts a drag.
    ASSERT_TRUE(t->GetCellRect(2, t->GetFixedColumnCount(), &rc));
    // This point lies in the first column that is not fixed. The call has to return without
    // waiting for the mouse, since no messages were posted for it.
    EXPECT_EQ(t->TrackRowDrag(0, rc.CenterPoint()), 0);
    t->SetLinkedView(nullptr);
}

TEST_F(QuoteTableTest, RemovingSelectedRowsKeepsTheOthersInOrderAndRewritesTheBlock) {
    CQXGridTable* t = Table(7);
    t->AddStyle(GRIDSTYLE_SELECTION, false);
    base::MakePath(GetBlockFolder());
    EXPECT_EQ(t->RemoveSelectedFromBlock("自选"), 0);  // nothing selected: the block stays
    // ReadFile gives an empty text because no file was written for an empty selection.
    EXPECT_TRUE(ReadFile(GetBlockFolder() + "自选.blk").empty());

    const int fc = t->GetFixedColumnCount();
    t->DrawRowRange(nullptr, 3, 5, true, 0);
    // Takes the selected bit off the first cell that is not fixed, which is enough for row 4 to
    // count as not selected.
    t->SetItemState(4, fc, t->GetItemState(4, fc) & ~0x2u);  // rows 3 and 5 only
    EXPECT_EQ(t->RemoveSelectedFromBlock("自选"), 0);
    // Seven instruments less two, and the header row.
    EXPECT_EQ(t->GetRowCount(), 1 + 5);
    const std::string members = ReadFile(GetBlockFolder() + "自选.blk");
    ASSERT_EQ(members.size(), 4 + 5 * 8u);
    // i runs over the members in the file and r over the original records; i moves on only for
    // records that stayed.
    for (int i = 0, r = 0; r < 7; ++r) {
        if (r == 2 || r == 4) continue;  // rows 3 and 5 hold records 2 and 4
        EXPECT_EQ(std::memcmp(members.data() + 4 + 8 * i++, &records_[size_t(r)].codeInfo, 8), 0) << r;
    }
    // Records 0, 1, 3, 5 and 6 are left, so row 3 now shows record 3.
    EXPECT_EQ(Cell(t, 3, 10047), "合约3");
    EXPECT_EQ(t->SelectedCount(), 0u);
}

// Runs the step on the column settings dialog once it shows (polled by the host's timer).
std::function<void(ui::HWND)> g_onColumnDialog;
// The dialog is modal and holds the test's own code up, but the host's timer still runs in its
// message loop. This callback looks for a visible window that has the dialog's name field. It
// stops the timer before the step, because the step handles messages and must not be entered
// twice.
void PollColumnDialog(ui::HWND host, ui::UINT, std::uintptr_t id, uint32_t) {
    for (ui::HWND h : ui::GetTopLevelWindows()) {
        if (!ui::GetDlgItem(h, kColumnSettingName) || !ui::IsWindowVisible(h)) continue;
        ui::KillTimer(host, id);
        g_onColumnDialog(h);
        return;
    }
}

TEST_F(QuoteTableTest, ColumnSettingsRenameAndWidenTheColumnAndRefuseWrongEntries) {
    CQXGridTable* t = Table(4);
    const int col = t->FindColumnIndex(10049);
    const std::string oldName = GetColumnName(10049);
    // The definition is shared by all tables. Its old name and width are kept so that the end of
    // the test can restore them.
    GridColumnDef* def = GetColumnDef(10049);
    ASSERT_NE(def, nullptr);
    const int8_t oldWidth = def->widthChars;
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    auto type = [](ui::HWND dlg, int id, const char* text) { ui::SetWindowText(ui::GetDlgItem(dlg, id), text); };
    g_onColumnDialog = [&](ui::HWND dlg) {
        ui::test::SavePng(ui::test::RenderWindow(dlg), gridtest::PicturePath("column_setting_dialog"));
        EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(dlg, kColumnSettingName)), oldName);
        EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(dlg, kColumnSettingGroup)), GetColumnGroupName(10049));
        // The first OK meets an empty name and the second a width of 99. Each is refused with a
        // message box, and the dialog stays open for the next entry.
        type(dlg, kColumnSettingName, "");
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
        type(dlg, kColumnSettingName, "最新价");
        type(dlg, kColumnSettingWidth, "99");
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
        EXPECT_TRUE(ui::IsWindow(dlg));  // both refused, the dialog stays
        type(dlg, kColumnSettingWidth, "12");
        ui::SendMessage(dlg, ui::WM_COMMAND, ui::IDOK, 0);
    };
    // Started before the command, because sending it returns only when the dialog has closed.
    ui::SetTimer(Host()->m_hWnd, 77, 50, &PollColumnDialog);
    // The command works on the column the menu was opened for, so the test names it here instead
    // of clicking.
    t->SetMenuColumn(col);
    const int before = t->GetColumnWidth(col);
    t->SendMessage(ui::WM_COMMAND, kCmdColumnSettings, 0);
    // One box for the empty name and one for the width; the third OK went through without a
    // message.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(t->GetItemText(0, col), "最新价");
    EXPECT_EQ(t->GetColumnObject(col)->name, "最新价");
    EXPECT_GT(t->GetColumnWidth(col), before);
    std::string saved;
    // The change is also saved: the entry starts with the new name and ends with the new width
    // after the last semicolon.
    EXPECT_TRUE(ReadColumnProperty(GetColumnGroupName(10049), 10049, &saved));
    EXPECT_EQ(saved.rfind("最新价;", 0), 0u) << saved;
    EXPECT_EQ(saved.substr(saved.rfind(';')), ";12") << saved;

    def->text = oldName;
    def->widthChars = oldWidth;
    g_onColumnDialog = nullptr;
    ui::test::SetMessageBoxHook(nullptr);
}

TEST_F(QuoteTableTest, GridLineCommandsSetTheStyleMenuSortsTheColumnRightClicked) {
    CQXGridTable* t = Table(4);
    ui::Rect rc;
    ASSERT_TRUE(t->GetCellRect(0, t->FindColumnIndex(10047), &rc));
    const ui::Point at = rc.CenterPoint();
    t->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(uint16_t(at.x), uint16_t(at.y)));
    // The right click remembers its column even though a plain table opens no menu, and the sort
    // command below works on it.
    EXPECT_EQ(t->GetMenuColumn(), t->FindColumnIndex(10047));
    t->SendMessage(ui::WM_COMMAND, kCmdSortDescending, 0);
    EXPECT_EQ(t->GetSortColumn(), t->FindColumnIndex(10047));
    // The names end in 0 to 3, so descending order begins with record 3.
    EXPECT_EQ(Cell(t, 1, 10047), "合约3");
    t->SendMessage(ui::WM_COMMAND, kCmdVertLines, 0);
    EXPECT_TRUE(t->HasStyle(GRIDSTYLE_VERTLINES));
    // Choosing vertical lines does not keep or add horizontal ones, and choosing none removes the
    // vertical lines again.
    EXPECT_FALSE(t->HasStyle(GRIDSTYLE_HORZLINES));
    t->SendMessage(ui::WM_COMMAND, kCmdNoLines, 0);
    EXPECT_TRUE(t->HasStyle(GRIDSTYLE_NOLINES));
    EXPECT_FALSE(t->HasStyle(GRIDSTYLE_VERTLINES));
}

}  // namespace

namespace {

// A table of price offers: its own columns.
class OfferTable : public CQXGridTable {
  public:
    // InitTable gets its columns from here. The map has to be rebuilt after the additions, or the
    // cell lookups by id would find nothing.
    void InitColumns(const std::string&) override {
        for (int id : {10047, 10076, 10049, 10171, 10172, 10160, 10182, 10191, 10059}) AddColumn(id);
        RebuildColumnMap();
    }
};

TEST_F(QuoteTableTest, OfferRowsShowMarksTimesAndTheNamesOfTheCodeFile) {
    base::MakePath(win_ + "Setting");
    // Three sections translate numbers into names, for codes, places and commerce kinds. A
    // negative number such as -12 is a valid key.
    ASSERT_TRUE(base::AtomicReplaceFile(win_ + "Setting\\PriceOffer_Code.ini",
                                        "[CODE]\r\n1=黄金报价\r\n[PLACE]\r\n-12=上海\r\n"
                                        "[COMMERCE]\r\n7=现货\r\n"));
    OfferTable t;
    t.m_bAutoDelete = false;
    ui::Rect rect;
    Host()->GetClientRect(&rect);
    ASSERT_NE(t.Create(rect, Host(), 0), 0);
    GridInitData init;
    init.rowCount = 3;
    t.InitTable(&init);
    auto cell = [&](int row, int id) { return t.GetItemText(row, t.FindColumnIndex(id)); };

    PriceOfferRecord offer;
    offer.fields[3] = 400;    // 现价, equal to the reference
    offer.fields[4] = -1;     // the volume is unsigned
    offer.fields[5] = 5;      // holding / condition-2 number
    offer.fields[7] = 7;      // bid volume / commerce number
    offer.fields[19] = 3725;  // a time of day
    offer.fields[20] = 1;     // code number
    offer.fields[23] = 390;
    // The row's reference is 400, and the signs in the cells come from comparing with it.
    EXPECT_EQ(t.FillPriceOfferCells(1, nullptr, 1, 0, 400, &offer, nullptr, nullptr, 0), 1);
    // The price equals the reference, so the mark is a blank, neither plus nor minus.
    EXPECT_EQ(cell(1, 10076), " ");
    // The volume of -1 is read as an unsigned 32-bit number.
    EXPECT_EQ(cell(1, 10171), "+4294967295");
    EXPECT_EQ(cell(1, 10172), "-5");  // numbers against the row's reference
    EXPECT_EQ(cell(1, 10182), "黄金报价");
    // 3725 seconds are 1:02:05. Eight hours are added, and the parts are written without leading
    // zeros.
    EXPECT_EQ(cell(1, 10191), "9:2:5");
    // 390 is below the reference of 400, hence the minus.
    EXPECT_EQ(cell(1, 10059), "-390");

    offer.fields[3] = 401;
    // A time of 0 is shown as a dash and not as a clock time.
    offer.fields[19] = 0;
    offer.fields[20] = -12;
    EXPECT_EQ(t.FillPlaceOfferCells(1, nullptr, 1, 0, 400, &offer, nullptr, nullptr, 0), 1);
    EXPECT_EQ(cell(1, 10076), "+");
    // The value is the one left by the price row above, which shows that this filler did not write
    // the cell.
    EXPECT_EQ(cell(1, 10172), "-5");  // a place row leaves the holding alone
    EXPECT_EQ(cell(1, 10160), "现货");
    // The code number of a place row is looked up among the places, so -12 gives a name.
    EXPECT_EQ(cell(1, 10182), "上海");
    EXPECT_EQ(cell(1, 10191), "-");
    offer.fields[20] = 99;  // no such place: an empty text, the rest still written
    offer.fields[23] = 420;
    t.FillPlaceOfferCells(1, nullptr, 1, 0, 400, &offer, nullptr, nullptr, 0);
    // The old name is replaced by an empty text and does not stay in the cell.
    EXPECT_EQ(cell(1, 10182), "");
    EXPECT_EQ(cell(1, 10059), "+420");
    t.DestroyWindow();
}

}  // namespace

namespace {

// Which filler a row went to.
class DispatchTable : public CQXGridTable {
  public:
    std::string last;
// Defines an override that writes no cells and only stores its own name, so the test sees which
// filler FillRowCells chose.
#define RECORD_FILLER(Name)                                                                     \
    void Name(int, StockUserInfo*, int, int16_t, int32_t, const uint8_t*, const uint8_t*,       \
              const GridFlashRecord*, uint32_t) override {                                      \
        last = #Name;                                                                           \
    }
    RECORD_FILLER(FillStockRowCells)
    RECORD_FILLER(FillIndexRowCells)
    RECORD_FILLER(FillFuturesRowCells)
    RECORD_FILLER(FillForexRowCells)
    RECORD_FILLER(FillHKRowCells)
#undef RECORD_FILLER
};

TEST_F(QuoteTableTest, RowsGoToTheFillerOfTheirMarketAndFuturesCompareWithTheirReference) {
    struct Case {
        uint16_t market;
        const char* code;
        const char* filler;
    } cases[] = {
        {0x6100, "AG999", "FillStockRowCells"},   {0x6100, "AU9999", "FillStockRowCells"},
        {0x4100, "AU100G", "FillStockRowCells"},  {0x6100, "AG9990", "FillFuturesRowCells"},
        {0x6300, "AG9990", "FillStockRowCells"},  {0x5100, "CU0001", "FillStockRowCells"},
        {0x1100, "000001", "FillIndexRowCells"},  {0x8100, "USDJPY", "FillForexRowCells"},
        {0x2100, "00005", "FillHKRowCells"},      {0x1101, "600000", "FillStockRowCells"},
    };
    DispatchTable t;
    const uint8_t bytes[200] = {};
    for (const Case& c : cases) {
        StockUserInfo s;
        s.codeInfo.marketType = c.market;
        std::memcpy(s.codeInfo.code, c.code, std::strlen(c.code));
        // Cleared before the call, so a row that reaches no filler cannot pass with the name from
        // the case before.
        t.last.clear();
        t.FillRowCells(1, &s, 1, 2, 0, bytes, bytes, nullptr, 0);
        EXPECT_EQ(t.last, c.filler) << c.code << " " << std::hex << c.market;
    }

    // The futures' reference: previous settlement, or the previous close where the class says so.
    CQXGridTable* table = Table(3);
    struct Reference {
        uint16_t market;
        int32_t prevClose, prevSettlement;
        const char* sign;
    } refs[] = {
        {0x4100, 500, 0, "-"},    // class 0x4000 without a settlement: the close (500 > 450)
        {0x4100, 500, 400, "+"},  // with one: the settlement
        {0x6100, 500, 0, "-"},    // 0x6000 with a close and no settlement: the close
        {0x6100, 500, 400, "+"},
    };
    for (const Reference& r : refs) {
        StockUserInfo s;
        s.codeInfo.marketType = r.market;
        std::memcpy(s.codeInfo.code, "XX0001", 6);
        std::vector<uint8_t> record(164, 0);
        // The futures record has the last price at 12 and the previous settlement at 24; the
        // previous close is passed as an argument.
        Put<int32_t>(&record, 12, 450);
        Put<int32_t>(&record, 24, r.prevSettlement);
        table->AddColumn(10076);
        table->RebuildColumnMap();
        table->FillFuturesRowCells(1, &s, 1, 0, r.prevClose, record.data(), record.data(), nullptr, 0);
        const int col = table->FindColumnIndex(10076);
        // The sign is checked only if the table has the column, since the lookup gives -1
        // otherwise.
        if (col >= 0) {
            EXPECT_EQ(table->GetItemText(1, col), r.sign);
        }
        // Against a settlement of 400 the price of 450 is 50 / 400 = 12.50 percent up; against the
        // close of 500 it is 50 / 500 = 10.00 percent down.
        EXPECT_EQ(Cell(table, 1, 10057), r.prevSettlement ? "+12.50" : "-10.00");
    }
}

}  // namespace

namespace {

TEST_F(QuoteTableTest, LookupsOfAnswersAndThePlainQuoteRequest) {
    CQXGridTable* t = Table(5);
    int length = -1;
    // An empty list gives no packet and sets the length to 0; it started at -1 to show that it is
    // written.
    EXPECT_EQ(BuildQuoteRequest({}, 1, &length, 9, nullptr), nullptr);
    EXPECT_EQ(length, 0);
    std::vector<StockUserInfo*> collected;
    RequestPacket one = BuildQuoteRequest({&records_[3]}, 5, &length, 9, &collected);
    ASSERT_TRUE(one);
    // The head of 20 bytes and one code of 8.
    EXPECT_EQ(length, 28);
    EXPECT_EQ(std::memcmp(one.get() + 8, &records_[3].codeInfo, 8), 0);  // one: also in the head
    // A null entry keeps its place in the request as a code of eight zero bytes, so the length is
    // 20 + 2 * 8 = 36.
    RequestPacket two = BuildQuoteRequest({&records_[1], nullptr}, 5, &length, 9, &collected);
    EXPECT_EQ(length, 36);
    EXPECT_EQ(collected.size(), 2u);
    const uint8_t zero[8] = {};
    EXPECT_EQ(std::memcmp(two.get() + 28, zero, 8), 0);

    auto answer = Head(kQuoteRequestType, t->RequesterKey(), 3);
    AppendItem(&answer, records_[1], 40100, 1);
    AppendItem(&answer, records_[2], 40100, 1);
    AppendItem(&answer, records_[1], 40200, 1);
    const uint8_t* item = nullptr;
    EXPECT_EQ(t->FindAnswerItem(answer.data(), int(answer.size()), &item, &records_[2], nullptr), 1);
    // An item of this layout is 144 bytes long, so the second one starts 144 after the head.
    EXPECT_EQ(item, answer.data() + 20 + 144);
    std::vector<const uint8_t*> all;
    EXPECT_EQ(t->FindAnswerItem(answer.data(), int(answer.size()), &item, &records_[1], &all), 2);
    // A count beyond the packet stops at its end.
    Put<uint16_t>(&answer, 16, 60000);
    // The count of 60000 claims far more items than the packet has. The search ends with the data
    // and reports -1 for an instrument that is not there.
    EXPECT_EQ(t->FindAnswerItem(answer.data(), int(answer.size()), &item, &records_[4], nullptr), -1);

    // An answer to a quote request may carry a later sequence than the current one; a push with
    // that sequence is refused and taken only with the current one.
    EXPECT_TRUE(t->AcceptsPacket(int16_t(NextRequestSequence(0) + 1), kQuoteRequestType));
    EXPECT_FALSE(t->AcceptsPacket(int16_t(NextRequestSequence(0) + 1), kTablePushType));
    EXPECT_TRUE(t->AcceptsPacket(NextRequestSequence(0), kTablePushType));
    EXPECT_TRUE(t->IsRequestId(-1));
    EXPECT_FALSE(t->IsRequestId(3));
}

TEST_F(QuoteTableTest, AClickOnARowHandsItsCodeToTheTradingWindow) {
    CQXGridTable* t = Table(5);
    std::vector<std::string> codes;
    // The sink replaces the trading window and collects the codes it is handed.
    SetTradingCodeSink([&](const std::string& code) { codes.push_back(code); });
    ui::Rect rc;
    ASSERT_TRUE(t->GetCellRect(2, 3, &rc));
    ui::test::Click(t->m_hWnd, rc.CenterPoint());
    ui::test::PumpUntilIdle(300);
    // Removed before the first check that can leave the test, because the sink refers to the local
    // vector.
    SetTradingCodeSink(nullptr);
    ASSERT_FALSE(codes.empty());
    // The trading window gets the code as it is displayed, which is compared through the same
    // function.
    EXPECT_EQ(codes.back(), GetStockDisplayCode(&records_[1]));
}

}  // namespace

namespace {

TEST_F(QuoteTableTest, ColumnsInsertedReplacedAndSetsAppliedByName) {
    CQXGridTable* t = Table(4);
    const int count = t->GetColumnCount();
    // The call returns the position of the new column. The grid's column count, the id map, the
    // column object and the header text must agree afterwards.
    const int at = t->InsertColumnById(10060, 4, false);
    ASSERT_EQ(at, 4);
    EXPECT_EQ(t->GetColumnCount(), count + 1);
    EXPECT_EQ(t->FindColumnIndex(10060), 4);
    EXPECT_EQ(t->GetColumnObject(4)->id, 10060);
    EXPECT_EQ(t->GetItemText(0, 4), GetColumnName(10060));
    // Replacing keeps the number of columns: the old id leaves the map and the new one takes its
    // position.
    ASSERT_EQ(t->ReplaceColumn(10071, 4), 4);
    EXPECT_EQ(t->GetColumnCount(), count + 1);
    EXPECT_EQ(t->FindColumnIndex(10060), -1);
    EXPECT_EQ(t->FindColumnIndex(10071), 4);
    EXPECT_EQ(int(t->Columns().size()), t->GetColumnCount());
    // A column that is not shown gives -2.
    EXPECT_EQ(t->SetColumnWidthById(10190, 5, 0, false), -2);
    EXPECT_EQ(t->SetColumnWidthById(10071, 5, 3, false), 1);

    // An unknown set keeps the columns; "缺省" needs no template and brings the defaults back.
    EXPECT_EQ(t->SetTabTitle("没有的列"), 0);
    EXPECT_EQ(t->FindColumnIndex(10071), 4);
    bool asked = false;
    // Returning true would let a set be found, so the flag shows whether the lookup was asked at
    // all.
    SetColumnSetLookup([&](const std::string&) { return asked = true; });
    EXPECT_EQ(t->SetTabTitle("缺省"), 1);
    EXPECT_FALSE(asked);
    SetColumnSetLookup(nullptr);
    EXPECT_EQ(t->FindColumnIndex(10071), -1);
    EXPECT_EQ(t->GetColumnCount(), count);
    // The rows are filled again under the new columns and still show their instruments.
    EXPECT_EQ(Cell(t, 2, 10047), "合约1");
}

}  // namespace

namespace {

TEST_F(QuoteTableTest, TradeMinutesReadAsTimesOfBothSessions) {
    // Sessions start at minute 540 (9:00) and 781 (13:01), and the first one lasts 120 minutes.
    // Minute 30 is 570, which is 9:30.
    EXPECT_EQ(CQXGridTable::FormatTradeMinute(30, 120, 781, 540), "09:30");
    // Minute 120 itself still belongs to the first session: 540 + 120 = 660, which is 11:00.
    EXPECT_EQ(CQXGridTable::FormatTradeMinute(120, 120, 781, 540), "11:00");
    // Past the first session only the rest is added to the second start: 781 + 5 = 786, which is
    // 13:06.
    EXPECT_EQ(CQXGridTable::FormatTradeMinute(125, 120, 781, 540), "13:06");
    int length = 0;
    EXPECT_EQ(CQXGridTable::GetTradeTimeBounds(&records_[0], &length, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace

namespace {

class PlainTable : public CQXGridTable {
  public:
    // Five plain columns in a known order, so that the width tests can name them by position.
    void InitColumns(const std::string&) override {
        for (int id : {10049, 10050, 10057, 10055, 10056}) AddColumn(id);
        RebuildColumnMap();
    }
};

// A failed assertion only leaves this function, so the tests wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void OpenTable(CQXGridTable& t, ui::Window* host) {
    t.m_bAutoDelete = false;
    ASSERT_NE(t.Create(ui::Rect(0, 0, 400, 200), host, 0), 0);
    GridInitData init;
    t.InitTable(&init);
}

// The width of "0" in the table's normal font, the unit of its column widths.
int ZeroWidth(CQXGridTable& t) {
    // Starts at 1, so a table without a device context cannot cause a division by zero later.
    int w = 1;
    if (ui::DC* dc = t.GetGridDC()) {
        ui::HGDIOBJ old = dc->SelectObject(t.GetFontOfKind(1));
        w = dc->GetTextExtent("0").cx;
        // The old font is selected back before the context is returned to the grid.
        dc->SelectObject(old);
        t.ReleaseGridDC(dc);
    }
    return w;
}

TEST_F(QuoteTableTest, SpareCharactersGoOneByOneToTheFirstColumnsWithPendingWidths) {
    PlainTable t;
    ASSERT_NO_FATAL_FAILURE(OpenTable(t, Host()));
    const int w = ZeroWidth(t);
    // Room for 43 characters; the columns ask for 40.
    t.MoveWindow(0, 0, 43 * w + w + w / 2 + 2, 200, true);
    ui::Rect client;
    t.GetClientRect(&client);
    ASSERT_EQ((client.right - (w + w / 2) - client.left) / w, 43);
    // Five columns asking for 8 characters make 40. The 3 left over go one each to the first three
    // columns.
    for (const auto& c : t.Columns()) c->pendingChars = 8;
    t.ApplyPendingWidths();
    std::vector<int> widths;
    for (const auto& c : t.Columns()) {
        widths.push_back(c->GetWidthChars());
        // The wish is used up once it has been applied, so a later call does not apply it again.
        EXPECT_EQ(c->pendingChars, 0);
    }
    EXPECT_EQ(widths, (std::vector<int>{9, 9, 9, 8, 8}));
    t.DestroyWindow();
}

// Live refreshes write the texts of a few rows only: a shorter price in one of them, or no new
// text in a column, leaves every column where the full fill put it.
TEST_F(QuoteTableTest, ARefreshOfSomeRowsKeepsTheColumnWidthsOfTheFullFill) {
    PlainTable t;
    ASSERT_NO_FATAL_FAILURE(OpenTable(t, Host()));
    const int w = ZeroWidth(t);
    const auto widths = [&] {
        std::vector<int> out;
        for (const auto& c : t.Columns()) out.push_back(c->GetWidthChars());
        return out;
    };
    // One spare character for each of the first two columns, then room to share out evenly.
    for (int room : {42, 61}) {
        SCOPED_TRACE(room);
        t.MoveWindow(0, 0, room * w + w + w / 2 + 2, 200, true);
        // The third column gets a text of 8 characters and the others 7. These widths stand for
        // the full fill that later refreshes are compared with.
        for (int col = 0; col < 5; ++col) t.NoteTextWidth(col, 7 + (col == 2));  // "7014.63" and wider
        t.ApplyPendingWidths();
        const std::vector<int> full = widths();
        // A push with only a short price ("226.96") in the third column, then one in the last.
        t.NoteTextWidth(2, 6);
        t.ApplyPendingWidths();
        EXPECT_EQ(widths(), full);
        t.NoteTextWidth(4, 5);
        t.ApplyPendingWidths();
        EXPECT_EQ(widths(), full);
        // A wider text than before still widens its column.
        t.NoteTextWidth(1, room / 3);
        t.ApplyPendingWidths();
        EXPECT_GT(widths()[1], full[1]);
    }
    t.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(QuoteTableTest, LongListsShowThirtyRowsFirstAndTheCurrentInstrumentIsFocused) {
    auto table = std::make_unique<CQXGridTable>();
    table->m_bAutoDelete = false;
    ui::Rect rect;
    Host()->GetClientRect(&rect);
    ASSERT_NE(table->Create(rect, Host(), 0), 0);
    GridInitData init;
    table->InitTable(&init);
    StockSourceItem source;
    // The source names the current instrument, record 1, which the table looks for among its rows
    // after loading.
    source.code = records_[1].codeInfo;
    table->SetCurrentSource(source);
    table->AddStockRecords(records_.data(), 3);
    // Three instruments and the header entry at index 0, which is null so that indexes match the
    // grid's rows.
    ASSERT_EQ(table->RowStocks().size(), 4u);
    EXPECT_EQ(table->RowStocks()[0], nullptr);
    EXPECT_EQ(table->RowStocks()[2], &records_[1]);
    EXPECT_EQ(table->FocusRowAfterLoading(), 2);

    std::vector<StockUserInfo*> list;
    for (int i = 0; i < 39; ++i) list.push_back(&records_[size_t(i)]);
    table->AddStocks(list, 39);
    init.flags = kInitFirstPage;
    table->InitTable(&init);
    // The first fill stops at 30 rows, header included, and arms a timer for the rest, so a long
    // list shows quickly.
    EXPECT_EQ(table->GetRowCount(), 30);
    EXPECT_TRUE(table->FillTimerArmed());
    // Sending the timer message by hand completes the table without a wait: 39 instruments and the
    // header make 40 rows.
    table->SendMessage(ui::WM_TIMER, kFillTimer, 0);
    EXPECT_FALSE(table->FillTimerArmed());
    EXPECT_EQ(table->GetRowCount(), 40);
    EXPECT_EQ(table->GetItemText(39, table->FindColumnIndex(10047)), "合约38");

    list.resize(12);
    // The new list replaces the old one. Its 13 rows are below the limit of 30, so they are filled
    // at once and no timer is needed.
    table->AddStocks(list, 12);
    table->InitTable(&init);
    EXPECT_EQ(table->GetRowCount(), 13);
    EXPECT_FALSE(table->FillTimerArmed());
    table->DestroyWindow();
}

}  // namespace
