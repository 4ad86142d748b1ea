// The print preview frame and view: the bar's margin and title fields in the module's record,
// a fresh title for each preview, printing and closing, and what the opener learns.
#include "common/ui/print_preview_window.h"

#include <ui/commctrl.h>
#include <ui/control_bars.h>
#include <ui/doc_view.h>
#include <ui/keys.h>
#include <ui/print_dc.h>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// One page: a title and a block.
class NewsView : public View {
  public:
    bool OnPreparePrinting(PrintInfo* info) override {
        info->SetMaxPage(1);
        return DoPreparePrinting(info);
    }
    void OnPrint(DC* dc, PrintInfo* info) override {
        const Rect& r = info->m_rectDraw;
        dc->FillSolidRect(Rect(r.Width() / 4, r.Height() / 4, r.Width() * 3 / 4, r.Height() / 2),
                          RGB(0, 0, 0));
    }
    void OnDraw(DC*) override {}
};

// Counts the print commands it gets as the main window.
class CountingPrintWnd : public CTavPrintWnd {
  public:
    CountingPrintWnd(HWND focus, int* flag, HWND notify, int* prints)
        : CTavPrintWnd(focus, flag, notify), prints_(prints) {}
    bool OnCmdMsg(UINT id, int code, void* extra, HandlerInfo* info) override {
        if (id == ID_FILE_PRINT && code == CN_COMMAND && !info) {
            ++*prints_;
            return true;
        }
        return CTavPrintWnd::OnCmdMsg(id, code, extra, info);
    }

  private:
    int* prints_;
};

class Notified : public Window {
  public:
    int done = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == GetPrintDoneMessage()) ++done;
        return Window::WindowProc(m, w, l);
    }
};

class PrintPreviewTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        RegisterPreviewBarTemplate(GetResourceHandle());
        saved_ = GetPageSetup();
        PageSetup setup;
        setup.outputFile = ::testing::TempDir() + "preview_test.pdf";
        SetPageSetup(setup);
        ASSERT_TRUE(notify.CreateEx(0, nullptr, "n", WS_POPUP, 0, 0, 10, 10, 0, 0));
        ASSERT_TRUE(focus.CreateEx(0, nullptr, "f", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0));
        *GetPrintOffsets() = PrintOffsets();
    }
    void TearDown() override {
        if (previous_) SwapMainWindow(previous_);
        SetPageSetup(saved_);
        DialogBaseTest::TearDown();
    }
    // A frame of its own standing in for the main window, previewing a view.
    CTavNewsPreView* Open() {
        frame = new CountingPrintWnd(focus.m_hWnd, &flag, notify.m_hWnd, &prints);
        const Rect rect(0, 0, 900, 560);
        EXPECT_TRUE(frame->CreateFrame("打印预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect));
        auto* view = new NewsView;
        EXPECT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 50), frame,
                                 AFX_IDW_PANE_FIRST));
        frame->SetActiveView(view);
        Window* was = SwapMainWindow(frame);
        if (!previous_) previous_ = was;
        EXPECT_TRUE(DoPrintPreview(view, 0, view, CTavNewsPreView::StaticClass(),
                                   std::make_unique<PrintPreviewState>()));
        return dynamic_cast<CTavNewsPreView*>(GetFramePreview(frame));
    }
    HWND Field(CTavNewsPreView* pv, int id) { return GetDlgItem(pv->m_pToolBar->m_hWnd, id); }

    PageSetup saved_;
    Window* previous_ = nullptr;
    Notified notify;
    Window focus;
    CountingPrintWnd* frame = nullptr;
    int flag = 1;
    int prints = 0;
};

TEST_F(PrintPreviewTest, FieldsWriteTheModulesRecord) {
    CTavNewsPreView* pv = Open();
    ASSERT_NE(pv, nullptr);
    ASSERT_NE(pv->m_pToolBar, nullptr);
    EXPECT_EQ(pv->m_pToolBar->GetDlgCtrlID(), int(AFX_IDW_PREVIEW_BAR));
    EXPECT_EQ(GetWindowText(Field(pv, kPreviewLeftEdit)), "0");
    EXPECT_FALSE(IsWindowEnabled(Field(pv, kPreviewLeftEdit)));  // the opener decides
    EXPECT_FALSE(IsWindowVisible(Field(pv, kPreviewRightEdit)));
    pv->SetEditable(true);
    EXPECT_TRUE(IsWindowEnabled(Field(pv, kPreviewTitleEdit)));
    SetWindowText(Field(pv, kPreviewLeftEdit), "25");
    EXPECT_EQ(GetPrintOffsets()->nLeft, 25);
    SetWindowText(Field(pv, kPreviewTopEdit), "abc");
    EXPECT_EQ(GetPrintOffsets()->nTop, 0);
    SetWindowText(Field(pv, kPreviewTitleEdit), "贵金属行情日报");
    EXPECT_EQ(GetPrintOffsets()->strTitle, "贵金属行情日报");
    SetWindowText(Field(pv, kPreviewBottomEdit), "12");
    EXPECT_EQ(GetPrintOffsets()->nBottom, 12);

    ui::test::PumpUntilIdle(300);
    const ui::test::Image image = ui::test::RenderWindow(frame->m_hWnd);
    SavePicture(image, "print_preview");
    EXPECT_GT(ColourCount(image), 4u);

    // Closing ends the preview and its frame, which tells the opener.
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    ASSERT_TRUE(Pump([&] { return flag == 0; }));
    EXPECT_EQ(notify.done, 1);
    EXPECT_EQ(GetFocus(), focus.m_hWnd);
    // The next preview starts with an empty title; the margins stay.
    flag = 1;
    CTavNewsPreView* again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetPrintOffsets()->strTitle, "");
    EXPECT_EQ(GetWindowText(Field(again, kPreviewLeftEdit)), "25");
    again->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);  // Esc in the preview closes it all
    ASSERT_TRUE(Pump([&] { return flag == 0; }));
}

TEST_F(PrintPreviewTest, PrintGoesToTheMainWindowThenThePreviewCloses) {
    CTavNewsPreView* pv = Open();
    ASSERT_NE(pv, nullptr);
    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
    EXPECT_EQ(prints, 1);
    ASSERT_TRUE(Pump([&] { return flag == 0; }));
}

TEST_F(PrintPreviewTest, ClosingWithTheNotifyWindowGoneSendsNothing) {
    CTavNewsPreView* pv = Open();
    ASSERT_NE(pv, nullptr);
    notify.DestroyWindow();
    // Closing a frame in preview ends the preview first; the next close ends the frame.
    frame->PostMessage(WM_CLOSE);
    ASSERT_TRUE(Pump([&] { return GetFramePreview(frame) == nullptr; }));
    EXPECT_EQ(flag, 1);
    frame->PostMessage(WM_CLOSE);
    ASSERT_TRUE(Pump([&] { return flag == 0; }));
    EXPECT_EQ(notify.done, 0);
}

}  // namespace
}  // namespace dlgbase
