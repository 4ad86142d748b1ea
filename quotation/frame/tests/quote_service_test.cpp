// The quote service's start: the initialisation request from the tables the client holds, the
// start off line on the local store, a server that appears later connected by the keepers and
// its initialisation answer built into the instrument tables, and packed answers expanded.
#include "frame/quote_service.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/file.h"
#include "base/profile.h"
#include "chart/base_dc.h"
#include "common/app_directory.h"
#include "formula/data_host.h"
#include "frame/index_bar_store.h"
#include "qdata/local_files.h"
#include "common/market_rules.h"
#include "chart/chart_object.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "common/comm_manager.h"
#include "common/init_file.h"
#include "common/stock_manager.h"
#include "frame/answer_expand.h"
#include "frame/answer_router.h"
#include "frame/quote_sender.h"
#include "frame/refresh_chain.h"
#include "frame_fixture.h"
#include "shell/status_window.h"
#include "page_frame_fixture.h"
#include "qdata/init_packet_worker.h"
#include "quote_server/quote_server.h"
#include "server_settings_fixture.h"

using frametest::FakeView;
using frametest::Packet;
using frametest::Received;

namespace {

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

std::vector<uint8_t> Pack(const std::vector<uint8_t>& payload) {
    uLongf packed = compressBound(payload.size());
    std::vector<uint8_t> out(12 + packed + 1, 0);
    EXPECT_EQ(compress(out.data() + 12, &packed, payload.data(), payload.size()), Z_OK);
    out.resize(12 + packed + 1);
    frametest::Put16(out, 0, kCompressedEnvelope);
    frametest::Put32(out, 4, uint32_t(packed));
    frametest::Put32(out, 8, uint32_t(payload.size()));
    return out;
}

class QuoteService : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        FreeAllBourses();
        SetConnectedStatus(-1, 0);  // no server is up from an earlier test
        page_->AddPageView(&view_);
    }
    void TearDown() override {
        StopRefreshChain();
        GetCommDataManager().CloseAllConnections();
        StopQuoteService();
        Pump();
        server_.Stop();
        FreeAllBourses();
        PageFrameWindow::TearDown();
    }
    // Builds the sample markets into the tables as a server's answer would.
    void BuildSampleTables() {
        const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
        ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()),
                                         answer.size(), nullptr),
                  0);
    }
    size_t Count(uint16_t type) const {
        return size_t(std::count(view_.answers.begin(), view_.answers.end(), type));
    }
    bool Wait(const std::function<bool()>& done, int ms = 5000) {
        return ui::test::PumpUntil(done, ms);
    }

    quote_server::QuoteServer server_;
    FakeView view_{1};
};

TEST_F(QuoteService, InitRequestListsTheFilledBoursesOfTheServersCategory) {
    CreateSpecialBourses();
    BuildSampleTables();
    const std::vector<uint8_t> all = BuildInitRequest(0);
    // Shanghai and the gold exchange; never the blocks or the former names.
    ASSERT_EQ(all.size(), 36u + 8 * 2);
    EXPECT_EQ(Get16(all, 0), 0x0101);
    EXPECT_EQ(Get16(all, 16), 4);
    EXPECT_EQ(Get16(all, 18), 2);
    std::set<uint16_t> markets{Get16(all, 20), Get16(all, 28)};
    EXPECT_EQ(markets, (std::set<uint16_t>{0x1100, 0x6100}));
    const size_t shanghai = Get16(all, 20) == 0x1100 ? 20 : 28;
    EXPECT_EQ(all[shanghai + 4] | (all[shanghai + 5] << 8), 0x5348);  // its table's check value

    // The quote server of the stock markets: only those.
    const std::vector<uint8_t> stocks = BuildInitRequest(258);
    ASSERT_EQ(stocks.size(), 36u + 8);
    EXPECT_EQ(Get16(stocks, 20), 0x1100);
    FreeAllBourses();
    EXPECT_EQ(BuildInitRequest(0).size(), 36u);
}

TEST_F(QuoteService, OffLineThePageIsAnsweredByTheLocalStore) {
    BuildSampleTables();
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    EXPECT_FALSE(InitQuoteServiceOnce(page_.get()));
    ASSERT_NE(LocalStoreHandle(), 0u);
    EXPECT_TRUE(IsQuoteServiceReady());
    // The shared objects the formula library will ask for are built: eleven slots.
    EXPECT_EQ(GetPublicData()->sharedContext.size(), 11u);
    // No server: the request goes to the local store, whose answer reaches the page.
    auto requester = std::make_unique<CQXBase>();
    auto request = Packet(0x0201, 28, requester->GetRequesterKey(), 1);
    std::memcpy(request.data() + 20, "\x01\x61" "AU9999", 8);
    EXPECT_GT(page_->SendQuotePacket(request.data(), int(request.size()), 0, 0), 0);
    EXPECT_TRUE(Wait([&] { return Count(0x0201) == 1; })) << "no local answer";

    // The first page closed, a later page is answered all the same.
    CQXChildFrame later;
    later.m_bDeleteOnDestroy = false;
    ASSERT_TRUE(later.CreateChild("页面", ui::kFrameDefaultStyle, nullptr, main_));
    FakeView laterView(2);
    later.AddPageView(&laterView);
    page_->RemovePageView(&view_);
    page_->DestroyWindow();
    main_->MDIActivate(&later);
    Pump();
    EXPECT_GT(later.SendQuotePacket(request.data(), int(request.size()), 0, 0), 0);
    EXPECT_TRUE(Wait([&] { return laterView.answers.size() == 1; })) << "no local answer later";
    later.DestroyWindow();
}

TEST_F(QuoteService, TheStartPublishesBlocksAndFormerNamesAndMakesThePrintObjects) {
    BuildSampleTables();
    base::ProfileFile(GetAppSubDirectory(kSubDirSetting) + "oldname.ini")
        .WriteString("股票曾用名", "600000", "浦东发展");
    GetCurrentIndexBarGroup(0x6000).slots[0].codeInfo = CodeInfo(0x6101, "AU9999");
    ASSERT_EQ(SaveIndexBarStore(), 1);
    GetIndexBarStore().Clear();
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    // The own block always stands as the block bourse's first instrument.
    CQXBourseInfo* blocks = GetBourseInfo(0x1400);
    ASSERT_NE(blocks, nullptr);
    ASSERT_GE(blocks->GetStockCount(), 1);
    EXPECT_EQ(blocks->GetStockAt(0)->GetName(), "自选板块");
    CQXBourseInfo* former = GetBourseInfo(int16_t(0xF000));
    ASSERT_NE(former, nullptr);
    ASSERT_EQ(former->GetStockCount(), 1);
    EXPECT_EQ(former->GetStockAt(0)->GetName(), "浦东发展");
    // The index strip's groups came from their file.
    CodeInfo gold(0x6101, "AU9999");
    GetIndexBarStore().currentClass = 0x6000;
    EXPECT_EQ(GetIndexBarStore().GetCodePosition(&gold), 0);
    EXPECT_NE(GetPrintBrush(), ui::HBRUSH(0));
    EXPECT_NE(GetPrintPen(), ui::HPEN(0));
    GetIndexBarStore().Clear();
}

TEST_F(QuoteService, FormulasReadTheClientsTablesAndLocalBarsWhileTheServiceRuns) {
    BuildSampleTables();
    EXPECT_EQ(GetFormulaDataHost(), nullptr);
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    FormulaDataHost* host = GetFormulaDataHost();
    ASSERT_NE(host, nullptr);
    const StockUserInfo* gold = host->FindStockByCode("AU9999");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->codeInfo.marketType & 0xFF00, 0x6100);
    EXPECT_EQ(host->FindStockByCode("NOSUCH"), nullptr);
    EXPECT_EQ(host->FindStockOrCurrent(gold->codeInfo), gold);
    EXPECT_EQ(host->GetPriceUnit(gold->codeInfo), GetStockPriceUnit(&gold->codeInfo));

    // The local day bars of the instrument, as the store keeps them.
    QuoteRequest request;
    request.head.type = kQuoteRequestBars;
    request.code = gold->codeInfo;
    EXPECT_EQ(host->GetBars(request).count, 0);
    std::string file;
    for (uint32_t day = 20260105; day < 20260108; ++day) {
        StoredStockDay bar{};
        bar.date = day;
        bar.open = bar.high = bar.low = bar.close = int32_t(45000 + day % 10);
        bar.volume = 100;
        file.append(reinterpret_cast<const char*>(&bar), sizeof bar);
    }
    const std::string path = BuildDataFilePath(&gold->codeInfo, kKindDayBars, 2, "", nullptr);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(base::AtomicReplaceFile(path, file));
    const HostBarRecord bars = host->GetBars(request);
    ASSERT_EQ(bars.count, 3);
    EXPECT_EQ(bars.bars[0].date, 20260105u);
    EXPECT_EQ(bars.bars[2].close, 45007);

    StopQuoteService();
    EXPECT_EQ(GetFormulaDataHost(), nullptr);
}

TEST_F(QuoteService, BlockOperationsTellTheActivePageFrameWhileTheServiceRuns) {
    // Before the start nobody is told.
    GetPublicData()->EditBlock("黄金组", BlockEdit::kCreate, {}, "", false);
    EXPECT_FALSE(page_->BlocksChanged());
    ASSERT_TRUE(InitQuoteServiceOnce(page_.get()));
    main_->MDIActivate(page_.get());
    Pump();
    GetPublicData()->EditBlock("白银组", BlockEdit::kCreate, {}, "", false);
    EXPECT_TRUE(page_->BlocksChanged());
    EXPECT_EQ(view_.blocksChanging, 1);
    // The page's instrument is what "add the current instrument" adds.
    StockUserInfo* stock = nullptr;
    ASSERT_NE(GetSettingsHost(), nullptr);
    EXPECT_TRUE(GetSettingsHost()->GetActivePageStock(&stock));
    StopQuoteService();
    EXPECT_EQ(GetSettingsHost(), nullptr);
}

TEST_F(QuoteService, AServerThatAppearsLaterIsConnectedAndItsTablesAreBuilt) {
    // A port where nothing listens yet.
    ASSERT_TRUE(server_.Start());
    const uint16_t port = server_.port();
    server_.Stop();
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Linvora"));
    shelltest::WriteQuoteServerSettings(dir_, port);

    StartConnectionOnce(page_.get());
    CommThreadData* keeper = GetCommDataManager().GetKeeper(kServerQuote);
    ASSERT_NE(keeper, nullptr);
    ui::test::PumpUntil([] { return false; }, 1500);
    EXPECT_FALSE(keeper->connection()->IsConnected());
    // The status bar says why instead of a bare "断开".
    const std::string offline = main_->StatusWindow()->GetPaneText(1);
    EXPECT_NE(offline, "行情-T：连接");
    EXPECT_EQ(offline.find("断开"), std::string::npos);
    EXPECT_FALSE(keeper->lastError.empty());

    // The server comes up on that port; it answers the initialisation request with its list.
    quote_server::Scenario scenario;
    scenario.check.user = "user";
    scenario.check.password = "abc123";
    scenario.initMarkets = quote_server::SampleMarkets();
    scenario.packAnswer = true;
    server_.SetScenario(scenario);
    ASSERT_TRUE(server_.Start(port));
    ASSERT_TRUE(Wait([&] { return FindStockByCode("AU9999", 0, kFindByCode, false) != nullptr; },
                     20000))
        << "the tables were not built";
    EXPECT_NE(FindStockByCode("600000", 0, kFindByCode, false), nullptr);
    EXPECT_EQ(main_->StatusWindow()->GetPaneText(1), "行情-T：连接");
    EXPECT_TRUE(keeper->lastError.empty());
    // The server got one initialisation request of the tables held before (none).
    bool asked = false;
    for (size_t i = 0; i < server_.connectionCount(); ++i)
        for (const auto& m : server_.record(i).messages)
            if (m.payload.size() >= 2 && Get16(m.payload, 0) == 0x0101) asked = true;
    EXPECT_TRUE(asked);
    // The tables went to the initialisation files, and the pages asked again.
    const int before = view_.refreshed;
    EXPECT_TRUE(Wait([&] { return view_.refreshed > before; }, 3000));
    ASSERT_TRUE(qdata::WaitForInitThreads(3000));
    EXPECT_TRUE(base::PathExists(dir_ + "InitDat\\24832.int"));
}

TEST_F(QuoteService, PackedAnswersAreExpandedBrokenOnesDropped) {
    std::vector<uint8_t> push = Packet(0x0A01, 400);
    for (size_t i = 20; i < push.size(); ++i) push[i] = uint8_t(i % 7);
    std::vector<uint8_t> out;
    const std::vector<uint8_t> packed = Pack(push);
    ASSERT_EQ(UncompressAnswer(packed.data(), packed.size(), &out), ExpandResult::kExpanded);
    EXPECT_EQ(out, push);
    EXPECT_EQ(UncompressAnswer(push.data(), push.size(), &out), ExpandResult::kPlain);

    CommNotifyData record = Received(packed);
    EXPECT_EQ(RouteReceivedRecord(&record), 1);
    EXPECT_EQ(Count(0x0A01), 1u);

    // Cut short, a wrong expanded length, a packed length beyond the data.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + 20);
    std::vector<uint8_t> longer = packed;
    frametest::Put32(longer, 8, uint32_t(push.size() + 1));
    std::vector<uint8_t> beyond = packed;
    frametest::Put32(beyond, 4, uint32_t(packed.size()));
    for (const auto* bad : {&cut, &longer, &beyond}) {
        EXPECT_EQ(UncompressAnswer(bad->data(), bad->size(), &out), ExpandResult::kBroken);
        CommNotifyData r = Received(*bad);
        EXPECT_EQ(RouteReceivedRecord(&r), 0);
    }
    EXPECT_EQ(Count(0x0A01), 1u);
}

}  // namespace
