/*
 * Checks how a frame host turns a stock source into a list of instruments, and how the host in
 * charge is found. GetStockList reads the source's markets or its single code, fills the caller's
 * vector and reports count and position through pointers. GetBaseMainFrame takes the host from a
 * view, from the current host, or by asking the main window. The fixture's markets are shared
 * state and must be registered before a list is requested.
 */
#include "chart/frame_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/chart_view.h"
#include "common/stock_user_info.h"
#include "ui/message_map.h"
#include "ui/styles.h"
#include "ui/test_driver.h"
#include "ui/win_app.h"
#include "ui/window.h"
#include "test_markets.h"

namespace {

class FrameHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected counts and positions below rest on these codes and their order: three in
        // 0x1101, two in 0x1201.
        AddTestMarket(0x1100, 0x1101, {"600000", "600036", "600519"});
        AddTestMarket(0x1200, 0x1201, {"000002", "000651"});
    }
    void TearDown() override { FreeAllBourses(); }
};

TEST_F(FrameHostTest, MarketsOfASourceAreListedInOrderUpToTheFirstZero) {
    CQXBaseMainFrame host;
    StockSourceItem source;
    source.kind = 0x100;
    source.code = CodeInfo(0x1201, "000651");
    source.markets[0] = 0x1101;
    source.markets[1] = 0x1201;
    source.markets[2] = 0;
    source.markets[3] = 0x1101;  // after the 0: ignored
    std::vector<StockUserInfo*> list;
    // The odd start value shows that the count is overwritten and not added to.
    int count = -5;
    EXPECT_EQ(host.GetStockList(&source, &count, &list, nullptr), nullptr);
    // 3 + 2 = 5; reading past the 0 would add the first market again and give 8. Index 3 is the
    // first code of the second market.
    ASSERT_EQ(count, 5);
    EXPECT_EQ(list[0]->GetCode(), "600000");
    EXPECT_EQ(list[3]->GetCode(), "000002");
}

TEST_F(FrameHostTest, OneMarketWithThePositionOfTheSourcesCode) {
    CQXBaseMainFrame host;
    StockSourceItem source;
    source.code = CodeInfo(0x1101, "600519");
    std::vector<StockUserInfo*> list;
    int count = 0, position = -1;
    host.GetStockList(&source, &count, &list, &position);
    EXPECT_EQ(count, 3);
    // The position counts from 1: 600519 is at index 2 and gives 3.
    EXPECT_EQ(position, 3);
    int none = 9;
    EXPECT_EQ(host.GetStockList(nullptr, &none, &list, nullptr), nullptr);
    EXPECT_EQ(none, 0);
    // The same code gave three instruments above; with this kind the list is empty and the count
    // is reset to 0.
    source.kind = 0x700;
    EXPECT_EQ(host.GetStockList(&source, &count, &list, nullptr), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FrameHostTest, CurrentHostAndTheMainWindowsAnswer) {
    ui::test::InitHeadless();
    auto first = std::make_unique<CQXBaseMainFrame>();
    // Constructing a host is enough to make it the current one; no separate call registers it.
    EXPECT_EQ(CQXBaseMainFrame::GetCurrentHost(), first.get());
    EXPECT_EQ(GetBaseMainFrame(nullptr), first.get());
    CQXView view;
    view.SetFrame(first.get());
    EXPECT_EQ(GetBaseMainFrame(&view), first.get());

    // The main window names the active frame's host when asked.
    static CQXBaseMainFrame* named = nullptr;
    CQXBaseMainFrame other;
    named = &other;
    first.reset();
    // No host is current once the first is destroyed, although other is still alive. This forces
    // the next lookup to go through the main window.
    EXPECT_EQ(CQXBaseMainFrame::GetCurrentHost(), nullptr);
    // A local class cannot use automatic variables of the enclosing function, which is why named
    // is static.
    class MainWindow : public ui::Window {
      public:
        ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM w, ui::LPARAM l) override {
            if (message == GetTavMainMessage()) return ui::PackPtr(named);
            return Window::WindowProc(message, w, l);
        }
    } main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    // An application object is made here just when the test program has none yet.
    std::unique_ptr<ui::WinApp> own;
    if (!ui::GetApp()) own = std::make_unique<ui::WinApp>("ChartTests");
    ui::WinApp* app = ui::GetApp();
    ASSERT_NE(app, nullptr);
    ui::Window* saved = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    EXPECT_EQ(GetBaseMainFrame(nullptr), &other);
    // The old main window is put back before main goes out of scope, or the application would keep
    // a pointer to a dead local.
    app->m_pMainWnd = saved;
    main.DestroyWindow();
}

TEST(FrameHostServices, DiskStoreIsMadeOnce) {
    EXPECT_NE(GetDiskStore(), nullptr);
    EXPECT_EQ(GetDiskStore(), GetDiskStore());
    StockSourceItem source;
    source.word = 96;
    SetGlobalStockSource(source);
    EXPECT_EQ(GetGlobalStockSource().word, 96u);
    EXPECT_EQ(FindStockOrCurrent(nullptr, 0), nullptr);  // no current code yet
}

}  // namespace
