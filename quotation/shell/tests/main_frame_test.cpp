/*
 * Tests the main frame as a whole: the messages it passes to its pages, trading reports,
 * instrument codes from outside, page tabs, tool bar, full screen and command routing. Page
 * doubles answer with a number of their own, so a result tells which page got the message and with
 * which parameter. The fixture owns the pages and takes them down before the program. Most tests
 * send the frame a window message or a key press and then look at its state, with Pump in between
 * where queued work must finish first.
 */
#include "shell/main_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/registry.h"
#include "chart/chart_pictures.h"
#include "chart/public_data.h"
#include "common/ui/dialog_pictures.h"
#include "formula_manager/host_channel.h"
#include "shell/command_ids.h"
#include "shell/messages.h"
#include "shell/pellum_app.h"
#include "shell/process_values.h"
#include "shell/status_window.h"
#include "shell/trading_link.h"
#include "shell_fixture.h"
#include "ui/embedding.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace {

using shell::SuiteMessage;
using shell::SuiteMessageId;

// A page frame that answers each message with its own tag and logs what it got.
class PageFrame : public ui::MDIChildWnd {
  public:
    // The window must not delete its object when it is destroyed, because the fixture still holds
    // the pointer and deletes it in TearDown.
    explicit PageFrame(ui::LRESULT tag) : tag_(tag) { m_bDeleteOnDestroy = false; }
    std::vector<ui::UINT> got;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // Registered window messages start at 0xC000. They are logged and answered with tag plus
        // parameter: tag 2000 and parameter 5 give 2005. Lower ones keep their usual handling.
        if (m >= 0xC000) {
            got.push_back(m);
            return tag_ + ui::LRESULT(w);
        }
        return ui::MDIChildWnd::WindowProc(m, w, l);
    }

  private:
    ui::LRESULT tag_;
};

class MainFrameTest : public shelltest::AppTest {
  protected:
    // Each page is forgotten by the shell before it is deleted, so no pointer to it is left there.
    // The window check is needed because a test may have destroyed the window itself. The pages go
    // before the base TearDown, as they are children of the frame.
    void TearDown() override {
        for (PageFrame* p : pages_) {
            shell::ForgetConstructedPageFrame(p);
            if (p->IsWindow()) p->DestroyWindow();
            delete p;
        }
        AppTest::TearDown();
    }
    // Opens a page, makes it the active one and gives it a tab; the fixture keeps ownership.
    // EXPECT is used because a function that returns a value cannot hold an ASSERT.
    PageFrame* OpenPage(ui::LRESULT tag) {
        auto* page = new PageFrame(tag);
        pages_.push_back(page);
        EXPECT_TRUE(page->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, frame));
        page->ShowWindow(ui::SW_SHOW);
        frame->MDIActivate(page);
        frame->AddPage(page);
        Pump();
        return page;
    }
    ui::LRESULT Send(SuiteMessage m, ui::WPARAM w, ui::LPARAM l = 0) {
        return frame->SendMessage(SuiteMessageId(m), w, l);
    }
    ui::LRESULT Report(const std::string& text, std::uintptr_t tag = shell::kTradeReportTag) {
        ui::COPYDATASTRUCT record;
        record.dwData = tag;
        // The length leaves out the terminator, so the frame has to keep to it. The record may
        // live on the stack because SendMessage returns only after the frame has handled it.
        record.cbData = std::uint32_t(text.size());
        record.lpData = text.data();
        return frame->SendMessage(ui::WM_COPYDATA, 0, ui::PackPtr(&record));
    }

    std::vector<PageFrame*> pages_;
};

// The dialogs and charts of the program find their pictures in its resources: nothing pops up a
// "could not load the picture" box.
TEST_F(MainFrameTest, TheProgramsResourcesHoldTheSharedAndChartPictures) {
    ui::HINSTANCE module = ui::GetResourceModule("Quotation");
    EXPECT_NE(module->FindBitmap(kBmpHelpGlyph), nullptr);
    EXPECT_NE(module->FindBitmap(kBmpChartImageStrip), nullptr);
}

TEST_F(MainFrameTest, ForwardsTheLibrariesMessagesToTheActivePageFrame) {
    // Without a page frame nobody answers.
    for (SuiteMessage m : {SuiteMessage::kCommData, SuiteMessage::kCompileDragData,
                           SuiteMessage::kGetTavMain, SuiteMessage::kCompileUpdateData})
        EXPECT_EQ(Send(m, 5), 0);
    // The parameter must not be 0 here: the frame answers that one itself, as the next test shows.
    EXPECT_EQ(Send(SuiteMessage::kCompileData, 7), 0);

    PageFrame* first = OpenPage(1000);
    PageFrame* second = OpenPage(2000);
    ASSERT_EQ(shell::GetActiveChildFrame(), second);
    // The active page, the second, answers with 2000 + 5; the first would have given 1005.
    EXPECT_EQ(Send(SuiteMessage::kCommData, 5), 2005);
    EXPECT_EQ(Send(SuiteMessage::kCompileDragData, 0x1000), 2000 + 0x1000);
    EXPECT_EQ(Send(SuiteMessage::kGetTavMain, 0), 2000);
    EXPECT_EQ(Send(SuiteMessage::kCompileData, 3), 2003);
    EXPECT_TRUE(first->got.empty());

    // "Compile Update Data" goes to every page frame in list order: the last one answers.
    first->got.clear();
    second->got.clear();
    // The list is turned round so that the last page is not the active one. The first page's 1000
    // + 1 then shows that the list order decides the answer, while the active page would have
    // given 2001.
    frame->m_pageList = {second, first};
    EXPECT_EQ(Send(SuiteMessage::kCompileUpdateData, 1), 1001);
    EXPECT_EQ(first->got.size(), 1u);
    EXPECT_EQ(second->got.size(), 1u);
}

TEST_F(MainFrameTest, CompileDataZeroAnswersTheSharedObjectsOfTheDisplaySettings) {
    auto& context = GetPublicData()->sharedContext;
    // The shared context belongs to the whole program, so it is saved here and put back at the
    // end, before the addresses of the two local numbers become stale.
    const auto saved = context;
    context.clear();
    // With no shared objects the answer is 0 and not a record of length 0.
    EXPECT_EQ(Send(SuiteMessage::kCompileData, 0), 0);
    int a = 0, b = 0;
    // Any two addresses will do; they are compared and not read.
    context = {&a, &b};
    // The library reads a record of the array and its length, never the bare array.
    const auto* record = ui::UnpackPtr<const FormulaSharedContext>(Send(SuiteMessage::kCompileData, 0));
    ASSERT_NE(record, nullptr);
    // The record points at the array itself, not at a copy of it.
    EXPECT_EQ(record->slots, context.data());
    EXPECT_EQ(record->count, 2);
    context = saved;
}

TEST_F(MainFrameTest, TheLastConstructedPageFrameStandsInWhileNoChildIsActive) {
    PageFrame* page = OpenPage(1000);
    // Constructing the double does not record it, so the test does that by hand.
    shell::RecordConstructedPageFrame(page);
    frame->MDIActivate(nullptr);
    ::ui::SendMessage(frame->m_hWndMDIClient, 0, 0, 0);
    EXPECT_NE(shell::GetActiveChildFrame(), nullptr);
    // The object lives on until TearDown, but once its window is gone it no longer stands in.
    page->DestroyWindow();
    EXPECT_EQ(shell::GetActiveChildFrame(), nullptr);
}

// A report is the window handle in decimal, one blank and a code. The steps build on one another:
// the trading window is docked, the frame disabled and enabled, the window forgotten, then docked
// again and let go.
TEST_F(MainFrameTest, TradingReportsMoveTheDockingAndTheFrameState) {
    // A window of "the trading client" (ours here: offscreen it stays a top level beside us).
    ui::Window trade;
    ASSERT_TRUE(trade.CreateEx(0, nullptr, "交易", ui::WS_POPUP, 0, 0, 300, 200, 0, 0));
    const std::string h = std::to_string(static_cast<unsigned long long>(trade.GetSafeHwnd()));
    ui::Window other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "别的", ui::WS_POPUP, 0, 0, 30, 20, 0, 0));
    const std::string o = std::to_string(static_cast<unsigned long long>(other.GetSafeHwnd()));

    EXPECT_EQ(Report(h + " 9997"), 1);
    EXPECT_EQ(frame->m_hTradeWnd, trade.GetSafeHwnd());
    // The bar shows only where windows of other programs can be embedded. The trading window
    // itself becomes visible either way, although it was created hidden.
    EXPECT_EQ(frame->TradeDockBar().IsWindowVisible(),
              ui::CanEmbedForeignWindows());
    EXPECT_TRUE(trade.IsWindowVisible());

    // This code disables the frame and the next one enables it again.
    EXPECT_EQ(Report(h + " 9992"), 1);
    EXPECT_FALSE(frame->IsWindowEnabled());
    EXPECT_EQ(Report(h + " 9993"), 1);
    EXPECT_TRUE(frame->IsWindowEnabled());

    // Another window cannot make us forget the trading window.
    EXPECT_EQ(Report(o + " 9996"), 1);
    EXPECT_EQ(frame->m_hTradeWnd, trade.GetSafeHwnd());
    EXPECT_EQ(Report(h + " 9994"), 1);
    EXPECT_FALSE(frame->TradeDockBar().IsWindowVisible());
    EXPECT_EQ(Report(h + " 9996"), 1);
    EXPECT_EQ(frame->m_hTradeWnd, 0);

    // Docked once more, because the last code has to forget the window and hide the bar in one
    // step.
    EXPECT_EQ(Report(h + " 9997"), 1);
    EXPECT_EQ(Report(h + " 9998"), 1);
    EXPECT_EQ(frame->m_hTradeWnd, 0);
    EXPECT_FALSE(frame->TradeDockBar().IsWindowVisible());

    // Other tags are not ours; malformed reports change nothing.
    EXPECT_EQ(Report(h + " 9997", 0), 0);
    EXPECT_EQ(frame->m_hTradeWnd, 0);
    // In turn: an unknown code, no blank, a third part, no handle, a handle that is no number, and
    // no code. No window is held at this point, so a report taken by mistake would show.
    for (const std::string& bad : std::vector<std::string>{h + " 9999", h + "9997", h + " 9997 1", std::string(" 9997"),
                                   std::string("x 9997"), h + " "})
        EXPECT_EQ(Report(bad), 1) << bad;
    EXPECT_EQ(frame->m_hTradeWnd, 0);
    trade.DestroyWindow();
    other.DestroyWindow();
}

// The length given in the record decides, not the terminator. "123 9997" has 8 characters, so
// length 9 takes in the terminator and length 8 stops before "junk". A handle of 0, a second
// blank, a minus sign and a handle of twenty nines, too large for 64 bits, are all refused.
TEST(TradeReport, ParsesOnlyWellFormedReportsWithinTheirLength) {
    struct Case {
        const char* text;
        std::uint32_t length;  // 0: strlen
        bool ok;
        unsigned long window;
        int code;
    } const cases[] = {
        {"123 9997", 0, true, 123, 9997},
        {"123 9997\0", 9, true, 123, 9997},  // a terminator is tolerated
        {"123 9997junk", 8, true, 123, 9997}, // bytes past cbData are not read
        {"123 9991", 0, false, 0, 0},
        {"0 9997", 0, false, 0, 0},
        {"123  9997", 0, false, 0, 0},
        {"-5 9997", 0, false, 0, 0},
        {"99999999999999999999 9997", 0, false, 0, 0},
        {"", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        ui::COPYDATASTRUCT record;
        record.dwData = shell::kTradeReportTag;
        record.cbData = c.length ? c.length : std::uint32_t(std::strlen(c.text));
        record.lpData = c.text;
        const auto report = shell::ParseTradeReport(record);
        // ASSERT stops the test at the first case that comes out wrong.
        ASSERT_EQ(report.has_value(), c.ok) << c.text;
        if (report) {
            EXPECT_EQ(report->window, static_cast<ui::HWND>(c.window));
            EXPECT_EQ(int(report->code), c.code);
        }
    }
}

// A code may come by either of two messages, with the text as bytes. The answer is 1 when the page
// was opened.
TEST_F(MainFrameTest, AnInstrumentCodeFromAnotherProgramOpensItsPage) {
    ui::LRESULT answer = 0;
    ASSERT_TRUE(ui::SendBytePayload(frame->GetSafeHwnd(), ui::WM_CODE_MESSAGE, "AU9999", &answer));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(parts->openedCode, "AU9999");
    ASSERT_TRUE(ui::SendBytePayload(frame->GetSafeHwnd(),
                                    SuiteMessageId(SuiteMessage::kUserPlus6), "AG9999", &answer));
    // The opener was asked and did not know the code, so the text is recorded although the answer
    // is 0.
    EXPECT_EQ(answer, 0);  // unknown code
    EXPECT_EQ(parts->openedCode, "AG9999");
    // Emptied so that a code refused before it reaches the opener leaves it empty; the answer
    // alone would be 0 in both cases.
    parts->openedCode.clear();
    ASSERT_TRUE(ui::SendBytePayload(frame->GetSafeHwnd(), ui::WM_CODE_MESSAGE, "../x;rm", &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(parts->openedCode.empty());
}

}  // namespace

namespace {

// A tab takes the instrument code when there is one and the title otherwise. Tabs stand in the
// order in which the pages were added.
TEST_F(MainFrameTest, EveryPageHasATabNamedByItsInstrumentOrTitleAndATabActivatesIt) {
    PageFrame* first = OpenPage(1000);
    first->SetWindowText("报价");
    PageFrame* second = OpenPage(2000);
    shell::CPageTabBar& tabs = frame->PageTabBar();
    ASSERT_EQ(tabs.PageCount(), 2);
    frame->UpdatePageTab(first, "", "黄金报价");
    frame->UpdatePageTab(second, "AU9999", "技术分析");
    EXPECT_EQ(tabs.PageText(0), "黄金报价");
    EXPECT_EQ(tabs.PageText(1), "AU9999");

    // Choosing the first tab activates its page.
    ASSERT_EQ(frame->MDIGetActive(), second);
    // As in Win32, setting the selection from code sends no notification, so the test sends
    // TCN_SELCHANGE itself, as a click would cause it.
    tabs.Tabs().SetCurSel(0);
    ui::NMHDR nm;
    nm.hwndFrom = tabs.Tabs().GetSafeHwnd();
    nm.idFrom = 1;
    nm.code = ui::TCN_SELCHANGE;
    tabs.SendMessage(ui::WM_NOTIFY, 1, ui::PackPtr(&nm));
    EXPECT_EQ(frame->MDIGetActive(), first);
    Pump();
    ui::test::SavePng(ui::test::RenderWindow(frame->GetSafeHwnd()),
                      shelltest::PicturePath("main_frame_pages"));

    // The second page moves up to index 0. The removed page object stays with the fixture.
    frame->RemovePage(first);
    EXPECT_EQ(tabs.PageCount(), 1);
    EXPECT_EQ(tabs.PageText(0), "AU9999");
}

}  // namespace

namespace {

TEST_F(MainFrameTest, TheToolBarNamesItsButtonsAndKeepsItsTextOptionAcrossRuns) {
    shell::CToolBarEx& bar = frame->MainToolBar();
    // Three buttons and a separator, then the three indicator-menu buttons on their slots.
    ASSERT_EQ(bar.ButtonInfo().size(), 7u);
    for (ui::UINT command : {kXpTrendIndicators, kXpOscillatorIndicators, kXpVolumeIndicators}) {
        CButtonXP* button = frame->XpButton(command);
        ASSERT_NE(button, nullptr) << command;
        EXPECT_EQ(button->GetParent(), &bar);
    }
    // A command without such a button gives null.
    EXPECT_EQ(frame->XpButton(1), nullptr);
    EXPECT_EQ(bar.ButtonInfo()[0].name, "交易委托");
    EXPECT_EQ(bar.ButtonInfo()[1].command, 0u);  // separator
    EXPECT_EQ(bar.GetTextLabelMode(), shell::TextLabelMode::kNone);
    // Without text labels the drawn text is empty, while the name stays known.
    EXPECT_EQ(bar.GetButtonText(0), "");

    bar.SetTextLabelMode(shell::TextLabelMode::kSelectiveRight, true);
    EXPECT_EQ(bar.GetButtonText(0), "交易委托");
    // Index 2 is the second button, because the separator takes index 1.
    EXPECT_EQ(bar.GetButtonText(2), "层叠");
    // Large and back to small: the icons follow both ways before the layout is measured.
    bar.SetIconSizeMode(shell::IconSizeMode::kLarge, true);
    EXPECT_EQ(bar.GetBitmapSize().cx, 32);
    bar.SetIconSizeMode(shell::IconSizeMode::kSmall, true);
    Pump();
    // The menu buttons moved with the wider buttons and stay clear of them.
    ui::Rect last, slot;
    // Item 3 is the last plain button. The menu button's rectangle comes in screen coordinates and
    // is turned into the bar's own before the two are compared.
    bar.GetItemRect(3, &last);
    frame->XpButton(kXpTrendIndicators)->GetWindowRect(&slot);
    bar.ScreenToClient(&slot);
    EXPECT_GE(slot.left, last.right);
    ui::test::SavePng(ui::test::RenderWindow(frame->GetSafeHwnd()),
                      shelltest::PicturePath("main_frame_toolbar"));

    // Closing saves it; the next run's bar has it again. A damaged value keeps the default.
    frame->SendMessage(ui::WM_CLOSE, 0, 0);
    // Stands for the bar of the next run. It has the same title but another control id, so the
    // saved options do not hang on the id.
    shell::CToolBarEx again;
    ASSERT_TRUE(again.Create(frame, ui::kToolBarId + 7, "常用工具"));
    again.LoadOptions(shell::CMainFrame::BarStateKey());
    EXPECT_EQ(again.GetTextLabelMode(), shell::TextLabelMode::kSelectiveRight);
    base::RegistryKey(base::RegistryRoot::kCurrentUser, shell::CMainFrame::BarStateKey())
        .SetDword("常用工具 文字", 9);
    // The mode is set away from the saved one first. It staying at kNone then shows that the
    // stored 9 was not taken.
    again.SetTextLabelMode(shell::TextLabelMode::kNone, false);
    again.LoadOptions(shell::CMainFrame::BarStateKey());
    EXPECT_EQ(again.GetTextLabelMode(), shell::TextLabelMode::kNone);
    again.ResetOptions();
    EXPECT_EQ(again.GetIconSizeMode(), shell::IconSizeMode::kSmall);
    again.DestroyWindow();
}

}  // namespace

namespace {

// Alt+Enter takes the frame to full screen without caption, menu and bars, and back to the
// maximised frame it was, bars, menu and caption as they were; closing leaves full screen first.
TEST_F(MainFrameTest, FullScreenCoversTheScreenAndComesBackAsItWas) {
    frame->ShowWindow(ui::SW_SHOWMAXIMIZED);
    Pump();
    const ui::HWND hwnd = frame->GetSafeHwnd();
    // Style, menu and rectangle are noted now, to compare with them after the return from full
    // screen.
    const std::uintptr_t style = std::uintptr_t(ui::GetWindowLongPtr(hwnd, ui::GWL_STYLE));
    const ui::HMENU menu = ui::GetMenu(hwnd);
    ui::Rect before;
    frame->GetWindowRect(&before);
    ASSERT_NE(menu, 0u);
    ASSERT_TRUE(frame->MainToolBar().IsWindowVisible());
    ASSERT_TRUE(frame->PageTabBar().IsWindowVisible());
    // Noted rather than assumed, as whether the dock bar is shown depends on the state the frame
    // starts in.
    const bool dockShown = frame->TradeDockBar().IsWindowVisible();
    // Alt has to be down while Return is pressed, and the focus must be on the frame for the keys
    // to reach it.
    auto altEnter = [&] {
        frame->SetFocus();
        ui::test::KeyDown(ui::VK_MENU);
        ui::test::KeyPress(ui::VK_RETURN);
        ui::test::KeyUp(ui::VK_MENU);
        Pump();
    };

    altEnter();
    ASSERT_TRUE(frame->IsFullScreen());
    ui::Rect full;
    frame->GetWindowRect(&full);
    EXPECT_EQ(full, ui::Rect(0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN), ui::GetSystemMetrics(ui::SM_CYSCREEN)));
    EXPECT_EQ(ui::GetWindowLongPtr(hwnd, ui::GWL_STYLE) & ui::WS_CAPTION, 0);
    // The menu is only taken off the window, not destroyed: the same handle is back after the
    // return.
    EXPECT_EQ(ui::GetMenu(hwnd), 0u);
    EXPECT_FALSE(frame->MainToolBar().IsWindowVisible());
    EXPECT_FALSE(frame->PageTabBar().IsWindowVisible());
    EXPECT_FALSE(frame->StatusWindow()->IsWindowVisible());
    ui::Rect client;
    frame->GetClientRect(&client);
    EXPECT_EQ(client.GetSize(), full.GetSize()) << "no band is left around the pages";
    ui::test::SavePng(ui::test::RenderWindow(hwnd), shelltest::PicturePath("main_frame_full_screen"));

    altEnter();
    EXPECT_FALSE(frame->IsFullScreen());
    // The visible bit is left out on both sides; all other style bits must match exactly.
    EXPECT_EQ(std::uintptr_t(ui::GetWindowLongPtr(hwnd, ui::GWL_STYLE)) & ~std::uintptr_t(ui::WS_VISIBLE),
              style & ~std::uintptr_t(ui::WS_VISIBLE));
    EXPECT_TRUE(frame->IsZoomed());
    ui::Rect after;
    frame->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(ui::GetMenu(hwnd), menu);
    EXPECT_TRUE(frame->MainToolBar().IsWindowVisible());
    EXPECT_TRUE(frame->PageTabBar().IsWindowVisible());
    EXPECT_TRUE(frame->StatusWindow()->IsWindowVisible());
    EXPECT_EQ(frame->TradeDockBar().IsWindowVisible(), dockShown) << "a hidden bar stays hidden";

    // Closing while full screen saves the bars shown, as the user left them.
    frame->SendMessage(ui::WM_COMMAND, shell::kCmdFullScreen, 0);
    ASSERT_TRUE(frame->IsFullScreen());
    frame->SendMessage(ui::WM_CLOSE, 0, 0);
    EXPECT_FALSE(frame->IsFullScreen());
}

}  // namespace

namespace {

// A page frame that takes the finance figures while its instrument allows them.
class FiguresPage : public PageFrame {
  public:
    FiguresPage() : PageFrame(0) {}
    bool allowed = false;
    int run = 0;
    bool OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) override {
        if (id != shell::kCmdFinanceFigures) return PageFrame::OnCmdMsg(id, code, extra, info);
        if (code == ui::CN_UPDATE_COMMAND_UI) static_cast<ui::CmdUI*>(extra)->Enable(allowed);
        // As in MFC, a call with handler info only asks whether there is a handler, so it is not
        // counted as a run.
        if (code == ui::CN_COMMAND && !info) ++run;
        // True for the question and the command alike, so the search for a handler ends at this
        // page.
        return true;
    }
};

// The system menu offers the finance figures; Ctrl+F5 runs them on the active page, and not
// while the page has them disabled.
TEST_F(MainFrameTest, CtrlF5RunsTheFinanceFiguresOfTheActivePageWhenItAllowsThem) {
    const ui::HMENU menu = ui::GetMenu(frame->GetSafeHwnd());
    ASSERT_NE(menu, 0u);
    // The second menu of the bar, counted from 0.
    const ui::HMENU functions = ui::GetSubMenu(menu, 1);
    EXPECT_EQ(ui::GetMenuString(functions, shell::kCmdFinanceFigures, ui::MF_BYCOMMAND), "财务图示\tCtrl+F5");

    auto* page = new FiguresPage;
    // Handed to the fixture at once, so it is deleted even if the next line ends the test. It is
    // not added to the page list: the command finds it as the active page.
    pages_.push_back(page);
    ASSERT_TRUE(page->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, frame));
    page->ShowWindow(ui::SW_SHOW);
    frame->MDIActivate(page);
    Pump();
    auto ctrlF5 = [&] {
        page->SetFocus();
        ui::test::KeyDown(ui::VK_CONTROL);
        ui::test::KeyPress(ui::VK_F5);
        ui::test::KeyUp(ui::VK_CONTROL);
        Pump();
    };
    // The command is not run at all while the page answers that it is disabled.
    ctrlF5();
    EXPECT_EQ(page->run, 0) << "disabled for this instrument";
    page->allowed = true;
    ctrlF5();
    EXPECT_EQ(page->run, 1);
}

}  // namespace
