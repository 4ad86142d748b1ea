// A quote table in a page frame against the exchange simulator of the test quote server, over
// the built communication library and the page frame's one sender: the table shows the gold
// exchange's instruments with the simulator's quotes, takes its pushes, ranks on a header click
// by a 0x0203 request, and asks to open the chart page of the row on Enter. Its picture is
// written for looking at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/comm_manager.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "frame/quote_sender.h"
#include "frame/refresh_chain.h"
#include "grid/column_dictionary.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "page_frame_fixture.h"
#include "quote_server/exchange_simulator.h"
#include "quote_server/quote_server.h"
#include "server_settings_fixture.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace {

constexpr uint16_t kGoldBourse = 0x6100;

// A table that counts the pushes that reached it.
class CountingTable : public CQXGridTable {
  public:
    int pushes = 0;
    void UpdateFromPush(const uint8_t* packet, const uint8_t* items, int count, int length) override {
        ++pushes;
        CQXGridTable::UpdateFromPush(packet, items, count, length);
    }
};

// The page view that hosts the table, as the page views will: it names the rows on show as the
// page's instruments (for the push subscription) and lets the refresh chain ask the table.
class TableHostView : public PageView {
  public:
    explicit TableHostView(CQXGridTable** table) : table_(table) {}
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int, int16_t*,
                                    std::vector<StockUserInfo*>* list, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        if (instrument) *instrument = nullptr;
        if (*table_ && list) (*table_)->CollectRequestStocks(list, 2);
        return nullptr;
    }
    void RequestPageData() override {
        if (*table_) (*table_)->RequestRowData(0, kFirstFillRows, false);
    }
    void OnAnswer(const CommData&) override {}

  private:
    CQXGridTable** table_;
};

uint16_t TypeOf(const quote_server::Message& m) {
    return m.payload.size() >= 2 ? uint16_t(m.payload[0] | (m.payload[1] << 8)) : 0;
}

class QuoteTableRoad : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        BuildColumnDictionary();
        FreeAllBourses();
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Linvora"));

        quote_server::SimulatorSettings settings;
        settings.check.user = "user";
        settings.check.password = "abc123";
        settings.pushIntervalMs = 300;
        simulator_ = std::make_unique<quote_server::ExchangeSimulator>(settings);
        simulator_->Install(server_);
        ASSERT_TRUE(server_.Start());
        // The client's tables as the simulator's initialisation answer builds them.
        const auto init = quote_server::InitAnswer(simulator_->model().markets());
        ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(),
                                         nullptr),
                  0);

        shelltest::WriteQuoteServerSettings(dir_, server_.port());
        GetCommDataManager().CreateServerConnections(
            main_->m_hWnd, shell::SuiteMessageId(shell::SuiteMessage::kCommData), true, false,
            false, false, false, false, false, true, nullptr);
        keeper_ = GetCommDataManager().GetKeeper(kServerQuote);
        ASSERT_NE(keeper_, nullptr);
        SetQuoteServiceReady(true);
    }
    void TearDown() override {
        SetStockPageHost(nullptr);
        page_->RemovePageView(&hostView_);
        raw_ = nullptr;
        if (table_ && table_->IsWindow()) table_->DestroyWindow();
        table_.reset();
        SetQuoteServiceReady(false);
        StopRefreshChain();
        CancelPendingBatches();
        GetCommDataManager().CloseAllConnections();
        Pump();
        server_.Stop();
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
    bool Drive(const std::function<bool()>& done, int ticks = 100) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            CommThreadData::TimerProc(main_->m_hWnd, 0x113, reinterpret_cast<uintptr_t>(keeper_), 0);
            if (ui::test::PumpUntil(done, 50)) return true;
        }
        return done();
    }
    bool Online() {
        CommConnection* c = keeper_->connection();
        return c && c->HasHandle() && c->IsConnected();
    }
    std::vector<StockUserInfo*> GoldInstruments() {
        std::vector<StockUserInfo*> out;
        ForEachBourse([&](CQXBourseInfo& bourse) {
            if (uint16_t(bourse.bourseCode & 0xFF00) != kGoldBourse) return;
            for (int i = 0; i < bourse.GetStockCount(); ++i)
                if (StockUserInfo* s = bourse.GetStockAt(i)) out.push_back(s);
        });
        return out;
    }
    // The table over the page frame's client area, showing the gold exchange's instruments.
    void MakeTable() {
        table_ = std::make_unique<CountingTable>();
        table_->m_bAutoDelete = false;
        // A screen wide enough for every default column.
        main_->MoveWindow(0, 0, 1280, 720, true);
        main_->MDIMaximize(page_.get());
        Pump();
        ui::Rect rect;
        page_->GetClientRect(&rect);
        ASSERT_NE(table_->Create(rect, page_.get(), 0), 0);
        table_->AddStyle(GRIDSTYLE_LISTMODE | GRIDSTYLE_SORTONCLICK, false);
        StockSourceItem source;
        source.kind = StockSourceItem::kKindMarket;
        source.markets[0] = kGoldBourse;
        table_->SetCurrentSource(source);
        GridInitData init;
        table_->InitTable(&init);
        instruments_ = GoldInstruments();
        ASSERT_FALSE(instruments_.empty());
        table_->AddStocks(instruments_, int(instruments_.size()));
        init.flags = kInitFirstPage;
        table_->InitTable(&init);
        table_->ResetScrollBars();
        raw_ = table_.get();
        page_->AddPageView(&hostView_);
        Pump();
    }
    std::string Cell(int row, int id) { return table_->GetItemText(row, table_->FindColumnIndex(id)); }
    bool RowsFilled(int rows) {
        for (int r = 1; r <= rows; ++r)
            if (Cell(r, 10049).empty()) return false;
        return true;
    }
    // Requests of the type the server received, inside batches too.
    int ServerCount(uint16_t type) {
        int n = 0;
        for (size_t i = 0; i < server_.connectionCount(); ++i)
            for (const auto& m : server_.record(i).messages) {
                const auto& b = m.payload;
                if (TypeOf(m) != 0x8FFE || b.size() < 18) {
                    n += TypeOf(m) == type;
                    continue;
                }
                const size_t parts = b[16] | (b[17] << 8);
                size_t at = 18 + 2 * parts;
                for (size_t k = 0; k < parts && 19 + 2 * k < b.size(); ++k) {
                    const size_t len = b[18 + 2 * k] | (b[19 + 2 * k] << 8);
                    if (at + 2 <= b.size() && (b[at] | (b[at + 1] << 8)) == type) ++n;
                    at += len;
                }
            }
        return n;
    }

    quote_server::QuoteServer server_;
    std::unique_ptr<quote_server::ExchangeSimulator> simulator_;
    CommThreadData* keeper_ = nullptr;
    std::unique_ptr<CountingTable> table_;
    CQXGridTable* raw_ = nullptr;
    TableHostView hostView_{&raw_};
    std::vector<StockUserInfo*> instruments_;
};

TEST_F(QuoteTableRoad, ShowsTheSimulatorsQuotesTakesPushesRanksAndOpensACharts) {
    ASSERT_TRUE(Drive([&] { return Online(); })) << "no session";
    MakeTable();
    const int rows = std::min<int>(int(instruments_.size()), table_->GetVisibleRowCount() - 1);
    ASSERT_GT(rows, 3);

    table_->RequestRowData(0, kFirstFillRows, false);
    ASSERT_TRUE(Drive([&] { return RowsFilled(rows); })) << "the rows were not filled";
    for (int r = 1; r <= rows; ++r) {
        StockUserInfo* s = instruments_[size_t(r - 1)];
        EXPECT_EQ(Cell(r, 10047), s->GetName());
        const std::string last = Cell(r, 10049);
        // Signed against the previous close, with the market's decimals.
        ASSERT_FALSE(last.empty());
        EXPECT_TRUE(last[0] == '+' || last[0] == '-' || last[0] == ' ') << last;
        const int decimals = GetStockDecimals(&s->codeInfo);
        if (decimals > 0) {
            EXPECT_NE(last.find('.'), std::string::npos) << last;
        }
    }
    // The market's trading times are known from the initialisation tables.
    int firstLength = 0, firstStart = 0, secondStart = 0;
    EXPECT_EQ(CQXGridTable::GetTradeTimeBounds(instruments_.front(), &firstLength, &firstStart,
                                               &secondStart, nullptr, nullptr),
              1);
    EXPECT_GT(firstLength, 0);
    EXPECT_GT(secondStart, firstStart);
    // The subscription of the rows' instruments brings pushes.
    ASSERT_TRUE(Drive([&] { return table_->pushes > 0; })) << "no push reached the table";

    // A click on the header of 涨幅% asks the server to rank the market, ascending first.
    const int before = ServerCount(kRankingRequestType);
    ui::Rect header;
    ASSERT_TRUE(table_->GetCellRect(0, table_->FindColumnIndex(10057), &header));
    ui::test::Click(table_->m_hWnd, header.CenterPoint());
    ASSERT_TRUE(Drive([&] { return ServerCount(kRankingRequestType) > before; }))
        << "no ranking request";
    auto ranked = [&] {
        double previous = -1e300;
        for (int r = 1; r <= rows; ++r) {
            std::string text = Cell(r, 10057);
            if (text.empty()) return false;
            if (text == GetNoValueText()) continue;
            const double v = std::atof(text.c_str() + 1) * (text[0] == '-' ? -1 : 1);
            if (v < previous - 1e-9) return false;
            previous = v;
        }
        return true;
    };
    EXPECT_TRUE(Drive(ranked)) << "the rows are not in the ranking's order";

    // Enter on the third row asks to open its chart page.
    struct OpenedPages : StockPageHost {
        ui::Window* OpenStockFrame(StockUserInfo* record) override {
            opened = record;
            return nullptr;
        }
        ui::Window* ActiveFrame() override { return nullptr; }
        bool ShowStock(ui::Window*, StockUserInfo*, int, const std::vector<StockUserInfo*>&) override {
            return false;
        }
        StockUserInfo* opened = nullptr;
    } pages;
    SetStockPageHost(&pages);
    table_->SetFocusCell(3, 3);
    StockUserInfo* third = table_->GetRowStock(3);
    ASSERT_NE(third, nullptr);
    table_->SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    EXPECT_EQ(pages.opened, third);
    SetStockPageHost(nullptr);

    table_->InvalidateGrid();
    Pump();
    const ui::test::Image image = ui::test::RenderWindow(main_->m_hWnd);
    const std::string dir = QUOTE_TABLE_PICTURE_DIR;
    base::MakePath(base::WinPath(dir));
    ASSERT_TRUE(ui::test::SavePng(image, dir + "/quote_table_simulator.png"));
}

}  // namespace
