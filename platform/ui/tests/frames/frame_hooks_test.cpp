// Hooks of the frames that the programs' own frames and views build on: a view's PreCreateWindow
// decides the edge of a view the frame makes; a print preview in an MDI frame keeps the pages'
// menus and accelerators off until it ends, whatever child becomes active meanwhile.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "frames_test_util.h"
#include "ui/loop.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"

namespace frtest {
namespace {

// Takes the border off before the view's own conversion runs.
class NoBorderView : public TestView {
    BASE_RUNTIME_CLASS(NoBorderView, TestView, base::kNoSchema)
    bool PreCreateWindow(CREATESTRUCT& cs) override {
        cs.style &= ~WS_BORDER;
        return TestView::PreCreateWindow(cs);
    }
};

// Clears the extended style after the view's conversion.
class NoExStyleView : public TestView {
    BASE_RUNTIME_CLASS(NoExStyleView, TestView, base::kNoSchema)
    bool PreCreateWindow(CREATESTRUCT& cs) override {
        if (!TestView::PreCreateWindow(cs)) return false;
        cs.dwExStyle = 0;
        return true;
    }
};

TEST_F(FramesTest, ViewsPreCreateWindowDecidesTheEdgeOfTheFramesView) {
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->CreateFrame("Hooks"));
    struct Case {
        const base::RuntimeClass* cls;
        bool edge;
    } cases[] = {{TestView::StaticClass(), true},
                 {NoBorderView::StaticClass(), false},
                 {NoExStyleView::StaticClass(), false}};
    UINT id = AFX_IDW_PANE_FIRST;
    for (const Case& c : cases) {
        CreateContext ctx;
        ctx.m_pNewViewClass = c.cls;
        Window* view = frame->CreateView(&ctx, id++);
        ASSERT_NE(view, nullptr) << c.cls->className;
        EXPECT_EQ((GetWindowExStyle(view->m_hWnd) & WS_EX_CLIENTEDGE) != 0, c.edge)
            << c.cls->className;
        // Never a plain border: a view shows the client edge or nothing.
        EXPECT_FALSE(GetWindowStyle(view->m_hWnd) & WS_BORDER) << c.cls->className;
    }
    frame->DestroyWindow();
}

TEST_F(FramesTest, PreviewInTheMDIFrameKeepsThePagesMenusOffUntilItEnds) {
    const PageSetup saved = GetPageSetup();
    PageSetup setup;
    setup.outputFile = ::testing::TempDir() + "frame_hooks_" + std::to_string(getpid()) + ".pdf";
    SetPageSetup(setup);
    TestApp app;
    auto* frame = new MDIFrameWnd;
    const Rect r(0, 0, 800, 600);
    HMENU own = CreateMenu();
    AppendMenu(own, MF_STRING, ID_APP_EXIT, "E&xit");
    ASSERT_TRUE(frame->CreateFrame("Main", kFrameDefaultStyle | WS_VISIBLE, &r, nullptr, own));
    app.m_pMainWnd = frame;
    // A page with a view to preview (resource 129: menu) and one with menu and F5 accelerator.
    auto* page = new MDIChildWnd;
    ASSERT_TRUE(page->LoadFrame(kPageResource, kFrameDefaultStyle, frame));
    auto* view = new TestView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 50), page,
                             AFX_IDW_PANE_FIRST));
    page->SetActiveView(view);
    auto* other = new MDIChildWnd;
    ASSERT_TRUE(other->LoadFrame(kMainResource, kFrameDefaultStyle, frame));
    ASSERT_NE(other->m_hAccelShared, 0u);
    frame->MDIActivate(page);
    ASSERT_EQ(GetMenu(frame->m_hWnd), page->m_hMenuShared);
    auto pressF5 = [&] {
        MSG msg{};
        msg.hwnd = view->m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = 0x74;
        return WalkPreTranslate(&msg);
    };

    ASSERT_TRUE(DoPrintPreview(view, AFX_IDD_PREVIEW_TOOLBAR, view, nullptr,
                               std::make_unique<PrintPreviewState>()));
    ASSERT_NE(GetFramePreview(frame), nullptr);
    EXPECT_EQ(GetMenu(frame->m_hWnd), 0);
    // A page activated behind the preview does not bring its menu or accelerators back.
    frame->MDIActivate(other);
    EXPECT_EQ(frame->MDIGetActive(), other);
    EXPECT_EQ(GetMenu(frame->m_hWnd), 0);
    EXPECT_FALSE(pressF5());

    frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(GetFramePreview(frame), nullptr);
    EXPECT_EQ(GetMenu(frame->m_hWnd), other->m_hMenuShared) << "the active page's menu";
    EXPECT_TRUE(pressF5()) << "the active page's accelerators";

    // Again, with the active page closed during the preview: the frame's own menu comes back.
    ASSERT_TRUE(DoPrintPreview(view, AFX_IDD_PREVIEW_TOOLBAR, view, nullptr,
                               std::make_unique<PrintPreviewState>()));
    EXPECT_EQ(GetMenu(frame->m_hWnd), 0);
    other->DestroyWindow();
    frame->MDIActivate(page);
    EXPECT_EQ(GetMenu(frame->m_hWnd), 0);
    page->MDIDestroy();
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    if (PreviewView* pv = GetFramePreview(frame)) pv->OnPreviewClose();
    EXPECT_EQ(GetFramePreview(frame), nullptr);
    EXPECT_EQ(GetMenu(frame->m_hWnd), own);
    frame->DestroyWindow();
    SetPageSetup(saved);
    std::remove(setup.outputFile.c_str());
}

}  // namespace
}  // namespace frtest
