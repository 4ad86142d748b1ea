// The page frame's parts for its pages: the right-hand tool bar in the frame's bar map, the
// targets of a combined request, the ticker's request a table adds, the quote box of a page and
// the history-review window.
#include <gtest/gtest.h>

#include <cstring>

#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "frame/frame_requests.h"
#include "frame/frame_toolbars.h"
#include "frame/frame_windows.h"
#include "frame/index_bar_store.h"
#include "frame/page_windows.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "quote_server/quote_server.h"
#include "shell/process_values.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace {

// A bar with a real child window, so that showing and hiding it can be tested, and a list of what
// it was told, in order.
class BarDouble : public FrameToolBar {
  public:
    explicit BarDouble(ui::Window* parent) {
        window_.CreateEx(0, nullptr, "", ui::WS_CHILD, 0, 0, 40, 200, parent->GetSafeHwnd(), 0);
    }
    ui::Window* GetWindow() override { return &window_; }
    int DockedExtent() const override { return extent; }
    void SetViewType(int type) override { told.push_back("view " + std::to_string(type)); }
    void SetMarket(uint16_t market) override { told.push_back("market " + std::to_string(market)); }
    int extent = 2;
    std::vector<std::string> told;

  private:
    ui::Window window_;
};

using PageParts = frametest::PageFrameWindow;

TEST_F(PageParts, TheRightToolBarIsFoundByItsTypeAndShownOnlyVisibleAndWiderThanOneRow) {
    EXPECT_EQ(FindFrameToolBar(page_->ToolBars(), kRightToolBarType), nullptr);
    EXPECT_FALSE(IsFrameToolBarShown(nullptr));
    EXPECT_FALSE(TellRightToolBar(page_->ToolBars(), 3, 0x6101));
    BarDouble bar(page_.get()), other(page_.get());
    // The map holds plain pointers to these local bars, which is why it is cleared at the end of
    // the test, before they are gone.
    page_->ToolBars()[kRightToolBarType] = &bar;
    page_->ToolBars()[1] = &other;
    ASSERT_EQ(FindFrameToolBar(page_->ToolBars(), kRightToolBarType), &bar);
    // Both conditions are needed: an extent of 1 or 0 is not shown even when the window is
    // visible, and an extent of 2 is not shown when it is hidden.
    struct Case {
        bool visible;
        int extent;
        bool shown;
    } cases[] = {{false, 2, false}, {true, 1, false}, {true, 0, false}, {true, 2, true}};
    for (const Case& c : cases) {
        bar.GetWindow()->ShowWindow(c.visible ? ui::SW_SHOW : ui::SW_HIDE);
        bar.extent = c.extent;
        EXPECT_EQ(IsFrameToolBarShown(&bar), c.shown) << c.visible << " " << c.extent;
    }
    EXPECT_TRUE(TellRightToolBar(page_->ToolBars(), 3, 0x6101));
    // 24833 is 0x6101 in decimal. The view type is told before the market, and the bar under type
    // 1 hears nothing.
    EXPECT_EQ(bar.told, (std::vector<std::string>{"view 3", "market 24833"}));
    EXPECT_TRUE(other.told.empty());
    page_->ToolBars().clear();
}

class Requests : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        FreeAllBourses();
        const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
        ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(), nullptr), 0);
    }
    // The ticker switch and the index bar's instruments outlast the fixture, so they are reset
    // here for the next test.
    void TearDown() override {
        shell::SetQuoteTickerOn(false);
        GetIndexBarStore().instruments.clear();
        PageFrameWindow::TearDown();
    }
    // Builds a request with a 20-byte head, the count at offset 16 and 8 bytes for each code. The
    // cut shortens only the reported length: two codes with a cut of 8 report 28 bytes, while the
    // count says 2 and the buffer holds all 36.
    static RequestPacket Request(const std::vector<CodeInfo>& codes, int16_t* length, int cut = 0) {
        *length = int16_t(20 + 8 * codes.size() - cut);
        RequestPacket p(new uint8_t[size_t(*length) + cut]());
        // The low byte comes first, so these two bytes make the type 0x0201.
        p[0] = 0x01;
        p[1] = 0x02;
        const uint16_t n = uint16_t(codes.size());
        std::memcpy(p.get() + 16, &n, 2);
        for (size_t i = 0; i < codes.size(); ++i) std::memcpy(p.get() + 20 + 8 * i, &codes[i], 8);
        return p;
    }
};

TEST_F(Requests, TheTargetsAreTheKnownInstrumentsOfThePacketsOnceEachAndTheRequestsOwn) {
    const CodeInfo au(0x6101, "AU9999"), ag(0x6101, "AGTD"), autd(0x1101, "600000"),
        unknown(0x6101, "ZZ0000");
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths(3);
    packets.push_back(Request({au, unknown, ag}, &lengths[0]));
    // Its count says two, its length holds one: the second is not read.
    packets.push_back(Request({ag, autd}, &lengths[1], 8));
    packets.push_back(Request({autd}, &lengths[2]));
    std::vector<StockUserInfo*> targets;
    // The first packet gives AU9999 and AGTD, as ZZ0000 is not in the tables. The second repeats
    // AGTD and is cut before 600000. That code then comes from the last argument, which makes
    // three. The limit of 2 keeps the third packet out.
    EXPECT_EQ(PrepareRequestTargets(packets, lengths, 2, &targets, &autd), 3);
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0]->codeInfo.GetCode(), "AU9999");
    EXPECT_EQ(targets[1]->codeInfo.GetCode(), "AGTD");
    EXPECT_EQ(targets[2]->codeInfo.GetCode(), "600000") << "the request's own, not the third packet's";
    // More packets asked for than given, a null packet: read what there is.
    packets.emplace_back();
    lengths.push_back(40);
    targets.clear();
    // Without a code of its own, the request now gets 600000 from the third packet, so the result
    // is three again. The null packet is skipped although its length says 40.
    EXPECT_EQ(PrepareRequestTargets(packets, lengths, 9, &targets, nullptr), 3);
    EXPECT_EQ(PrepareRequestTargets(packets, lengths, 1, nullptr, nullptr), 0);
    EXPECT_EQ(LinkStockHook(targets[0], 34, nullptr, 0), 0);
}

TEST_F(Requests, TheTickersRequestIsAddedOnlyWhileTheTickerRunsWithInstruments) {
    std::vector<RequestPacket> packets(1);
    // One empty packet is already there, so the ticker's request must land at index 1 and leave
    // the first alone.
    std::vector<int16_t> lengths(1);
    EXPECT_EQ(AppendTickerRequest(&packets, &lengths), 0) << "ticker off";
    shell::SetQuoteTickerOn(true);
    EXPECT_EQ(AppendTickerRequest(&packets, &lengths), 0) << "no instruments";
    const CodeInfo au(0x6101, "AU9999"), ag(0x6101, "AGTD");
    // The null entry in the middle is passed over: the request counts 2 instruments, not 3.
    GetIndexBarStore().instruments = {FindStock(&au, false), nullptr, FindStock(&ag, false)};
    EXPECT_EQ(AppendTickerRequest(nullptr, &lengths), 0);
    EXPECT_EQ(packets.size(), 1u);
    ASSERT_EQ(AppendTickerRequest(&packets, &lengths), 2);
    ASSERT_EQ(lengths.size(), 2u);
    const uint8_t* p = packets[1].get();
    // A head of 20 bytes and two codes of 8 make 36.
    ASSERT_GE(lengths[1], 36);
    EXPECT_EQ(p[0] | (p[1] << 8), 0x0201);
    EXPECT_EQ(p[16] | (p[17] << 8), 2);
    // The entries start at 20 and 28, each with its two-byte market first, so the code texts are
    // at 22 and 30.
    EXPECT_EQ(std::memcmp(p + 22, "AU9999", 6), 0);
    EXPECT_EQ(std::memcmp(p + 30, "AGTD", 4), 0);
}

class ContentDouble : public HistoryReviewContent {
  public:
    explicit ContentDouble(std::vector<std::string>* seen) : seen_(seen) {}
    bool Create(ui::Window* parent) override {
        return keys_.CreateEx(0, nullptr, "", ui::WS_CHILD, 0, 0, 10, 10, parent->GetSafeHwnd(), 0);
    }
    // Reads the record as text ending in zero, so the tests must pass such a string.
    void ShowRecord(const void* record) override { seen_->push_back(static_cast<const char*>(record)); }
    void Layout(const ui::Rect&) override {}
    ui::Window* KeyWindow() override { return &keys_; }

  private:
    // Notes key presses by their number and then hands the message on. The pointer stays null
    // until the factory sets it, hence the check.
    class Keys : public ui::Window {
      public:
        std::vector<std::string>* seen = nullptr;
        ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
            if (m == ui::WM_KEYDOWN && seen) seen->push_back("key " + std::to_string(w));
            return ui::Window::WindowProc(m, w, l);
        }
    };
    std::vector<std::string>* seen_;

  public:
    Keys keys_;
};

class HistoryFactory : public FrameWindowFactory {
  public:
    explicit HistoryFactory(std::vector<std::string>* seen) : seen_(seen) {}
    std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent() override {
        auto content = std::make_unique<ContentDouble>(seen_);
        // Keys and records go into the same list, so their order relative to each other can be
        // checked.
        content->keys_.seen = seen_;
        return content;
    }

  private:
    std::vector<std::string>* seen_;
};

TEST_F(PageParts, TheHistoryWindowIsOneMadeOnFirstUseTakesItsCommandAndEscOrTheFrameHideIt) {
    std::vector<std::string> seen;
    SetFrameWindowFactory(std::make_unique<HistoryFactory>(&seen));
    // Setting the factory makes no window; the first Ensure does, and a later one returns the same
    // window, still hidden.
    EXPECT_EQ(GetHistoryWindow(), nullptr);
    page_->HideHistoryWindow();  // none: nothing
    CHisMainWnd* window = CHisMainWnd::Ensure(page_.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CHisMainWnd::Ensure(page_.get()), window);
    EXPECT_FALSE(window->IsWindowVisible());
    const char record[] = "AU9999 20260105";
    // The record's address travels in lParam; the window passes it to its content and shows
    // itself.
    window->SendMessage(ui::WM_COMMAND, kCmdHistoryReview, ui::PackPtr(record));
    EXPECT_TRUE(window->IsWindowVisible());
    window->StepDay(false);
    window->StepDay(true);
    // A step is two key presses sent to the content's key window: left or right to move, then
    // return to open the day. StepDay(false) goes left, StepDay(true) right.
    EXPECT_EQ(seen, (std::vector<std::string>{"AU9999 20260105", "key " + std::to_string(ui::VK_LEFT),
                                              "key " + std::to_string(ui::VK_RETURN),
                                              "key " + std::to_string(ui::VK_RIGHT),
                                              "key " + std::to_string(ui::VK_RETURN)}));
    window->SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_FALSE(window->IsWindowVisible());
    // Shows the window again, so that the hiding that follows is the page's doing and not left
    // over from Escape.
    window->ShowRecord(record);
    page_->HideHistoryWindow();
    EXPECT_FALSE(window->IsWindowVisible());
    window->SendMessage(ui::WM_CLOSE, 0, 0);
    EXPECT_EQ(GetHistoryWindow(), window) << "closing hides the one window, it stays";
    // Destroyed by hand, since closing only hides it. The window's content and the factory both
    // point at the local seen, so both must go before the test returns.
    CHisMainWnd::Destroy();
    EXPECT_EQ(GetHistoryWindow(), nullptr);
    SetFrameWindowFactory(nullptr);
}

}  // namespace
