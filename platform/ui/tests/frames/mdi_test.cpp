// MDI: activation and its messages, next/previous, maximised children and the title, cascade
// and tile geometry, the window list, routing to the active child, child frames from the
// page resource.
#include "frames_test_util.h"
#include "ui/system.h"

namespace frtest {
namespace {

class TestMDIFrame : public MDIFrameWnd {
    BASE_RUNTIME_CLASS(TestMDIFrame, MDIFrameWnd, base::kNoSchema)
    void OnCmd(UINT = 0) { Log().push_back("main"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMDIFrame, MDIFrameWnd)
ON_COMMAND_RANGE(kCmdFrameUp, kCmdFrameUp, OnCmd)
ON_COMMAND(kCmdChild, OnCmd)
END_MESSAGE_MAP()

class TestChild : public MDIChildWnd {
    BASE_RUNTIME_CLASS(TestChild, MDIChildWnd, base::kNoSchema)
    struct Got {
        bool activate;
        HWND activated;
        HWND deactivated;
    };
    std::vector<Got> got;
    std::string name;
    void OnMDIActivate(bool activate, Window* a, Window* d) override {
        got.push_back({activate, a ? a->m_hWnd : 0, d ? d->m_hWnd : 0});
        Log().push_back(name + (activate ? "+" : "-"));
        MDIChildWnd::OnMDIActivate(activate, a, d);
    }
    void OnCmd() { Log().push_back("child " + name); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestChild, MDIChildWnd)
ON_COMMAND(kCmdChild, OnCmd)
END_MESSAGE_MAP()

class MDITest : public FramesTest {
  protected:
    void SetUp() override {
        FramesTest::SetUp();
        frame = new TestMDIFrame;
        Rect r(0, 0, 800, 600);
        HMENU bar = CreateMenu();
        HMENU window = CreatePopupMenu();
        AppendMenu(window, MF_STRING, ID_WINDOW_CASCADE, "&Cascade");
        AppendMenu(bar, MF_POPUP, window, "&Window");
        ASSERT_TRUE(frame->CreateFrame("Main", kFrameDefaultStyle | WS_VISIBLE, &r, nullptr, bar));
        app.m_pMainWnd = frame;
        ASSERT_NE(frame->m_hWndMDIClient, 0u);
        EXPECT_EQ(frame->m_hMenuWindow, window);
        EXPECT_EQ(GetClassName(frame->m_hWndMDIClient), "MDIClient");
        GetClientRect(frame->m_hWndMDIClient, &client);
    }
    void TearDown() override {
        if (IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        FramesTest::TearDown();
    }
    TestChild* Child(const std::string& name, const Rect* rect = nullptr) {
        auto* c = new TestChild;
        c->name = name;
        if (!c->CreateChild(name.c_str(), kFrameDefaultStyle, rect, frame)) return nullptr;
        c->ActivateFrame();
        return c;
    }
    std::vector<HWND> ZOrder() const {
        std::vector<HWND> out;
        for (HWND h : GetChildWindows(frame->m_hWndMDIClient)) out.push_back(h);
        return out;
    }
    HWND Active() const {
        MDIChildWnd* c = frame->MDIGetActive();
        return c ? c->m_hWnd : 0;
    }
    std::vector<std::string> WindowList() const {
        std::vector<std::string> out;
        const HMENU m = frame->m_hMenuWindow;
        for (int i = 0; i < GetMenuItemCount(m); ++i) {
            const UINT id = GetMenuItemID(m, i);
            if (id < AFX_IDM_FIRST_MDICHILD) continue;
            const bool checked = GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_CHECKED;
            out.push_back(GetMenuString(m, UINT(i), MF_BYPOSITION) + (checked ? "*" : ""));
        }
        return out;
    }

    TestApp app;
    TestMDIFrame* frame = nullptr;
    Rect client;
};

TEST_F(MDITest, ActivationTellsTheOldChildThenTheNewOne) {
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Active(), b->m_hWnd);
    ASSERT_EQ(a->got.size(), 2u);  // activated when made, deactivated for B
    EXPECT_FALSE(a->got[1].activate);
    EXPECT_EQ(a->got[1].activated, b->m_hWnd);
    EXPECT_EQ(a->got[1].deactivated, a->m_hWnd);
    TestChild* c = Child("C");
    Log().clear();
    frame->MDIActivate(a);
    EXPECT_EQ(Log(), (std::vector<std::string>{"C-", "A+"}));
    EXPECT_EQ(c->got.back().activated, a->m_hWnd);
    EXPECT_EQ(a->got.back().deactivated, c->m_hWnd);
    EXPECT_EQ(ZOrder().front(), a->m_hWnd);
    // Activating the active child again says nothing.
    Log().clear();
    frame->MDIActivate(a);
    EXPECT_TRUE(Log().empty());
    // The active one going activates the next in z-order.
    a->MDIDestroy();
    EXPECT_EQ(Active(), c->m_hWnd);
    EXPECT_EQ(Log(), (std::vector<std::string>{"A-", "C+"}));
    // WM_MDIDESTROY takes only children of the client.
    SendMessage(frame->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(frame->m_hWnd), 0);
    EXPECT_TRUE(frame->IsWindow());
}

TEST_F(MDITest, NextAndPreviousCycleThroughTheZOrder) {
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    TestChild* c = Child("C");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(ZOrder(), (std::vector<HWND>{c->m_hWnd, b->m_hWnd, a->m_hWnd}));
    // As the HTML page sends it: WM_MDINEXT (0, 0) to the client.
    SendMessage(frame->m_hWndMDIClient, WM_MDINEXT, 0, 0);
    EXPECT_EQ(Active(), b->m_hWnd);
    EXPECT_EQ(ZOrder(), (std::vector<HWND>{b->m_hWnd, a->m_hWnd, c->m_hWnd}));
    frame->MDINext();
    EXPECT_EQ(Active(), a->m_hWnd);
    EXPECT_EQ(ZOrder(), (std::vector<HWND>{a->m_hWnd, c->m_hWnd, b->m_hWnd}));
    frame->MDIPrev();
    EXPECT_EQ(Active(), b->m_hWnd);
    EXPECT_EQ(ZOrder().front(), b->m_hWnd);
    // A hidden child is skipped.
    c->ShowWindow(SW_HIDE);
    frame->MDINext();
    EXPECT_EQ(Active(), a->m_hWnd);
    frame->MDINext();
    EXPECT_EQ(Active(), b->m_hWnd);
}

TEST_F(MDITest, MaximisedChildFillsTheClientAndTitlesTheFrame) {
    // A maximised child's caption and borders lie outside the client: its client area fills it.
    auto clientAreaIn = [](HWND child, HWND parent) {
        Rect r;
        GetClientRect(child, &r);
        Point tl(r.left, r.top), br(r.right, r.bottom);
        MapWindowPoints(child, parent, &tl, 1);
        MapWindowPoints(child, parent, &br, 1);
        return Rect(tl.x, tl.y, br.x, br.y);
    };
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(frame->GetWindowText(), "Main");
    frame->MDIMaximize(b);
    bool maximised = false;
    EXPECT_EQ(frame->MDIGetActive(&maximised), b);
    EXPECT_TRUE(maximised);
    EXPECT_EQ(clientAreaIn(b->m_hWnd, frame->m_hWndMDIClient), client);
    EXPECT_LT(RectIn(b->m_hWnd, frame->m_hWndMDIClient).top, 0);
    EXPECT_EQ(frame->GetWindowText(), "Main - [B]");
    // The next active child takes the maximised state over.
    frame->MDIActivate(a);
    EXPECT_TRUE(a->IsZoomed());
    EXPECT_FALSE(b->IsZoomed());
    EXPECT_EQ(frame->GetWindowText(), "Main - [A]");
    a->SetWindowText("Gold");
    EXPECT_EQ(frame->GetWindowText(), "Main - [Gold]");
    // A new child opens maximised too.
    TestChild* c = Child("C");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsZoomed());
    EXPECT_FALSE(a->IsZoomed());
    frame->MDIRestore(c);
    EXPECT_FALSE(c->IsZoomed());
    EXPECT_EQ(frame->GetWindowText(), "Main");
    // The frame growing keeps a maximised child covering it.
    c->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(c->IsZoomed());
    frame->MoveWindow(0, 0, 900, 700);
    Rect grown;
    GetClientRect(frame->m_hWndMDIClient, &grown);
    EXPECT_EQ(clientAreaIn(c->m_hWnd, frame->m_hWndMDIClient), grown);
}

TEST_F(MDITest, CascadeAndTileGeometry) {
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    TestChild* c = Child("C");
    ASSERT_TRUE(a && b && c);
    frame->MDIMaximize(c);
    frame->SendMessage(WM_COMMAND, ID_WINDOW_CASCADE, 0);
    EXPECT_FALSE(c->IsZoomed());
    const int d = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int cx = client.Width() - 2 * d, cy = client.Height() - 2 * d;
    // The bottom child at the corner, the active one last and in front.
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), Rect(0, 0, cx, cy));
    EXPECT_EQ(RectIn(b->m_hWnd, frame->m_hWndMDIClient), Rect(d, d, d + cx, d + cy));
    EXPECT_EQ(RectIn(c->m_hWnd, frame->m_hWndMDIClient),
              Rect(2 * d, 2 * d, 2 * d + cx, 2 * d + cy));
    EXPECT_EQ(ZOrder().front(), c->m_hWnd);
    EXPECT_EQ(Active(), c->m_hWnd);

    // Horizontal: three wide windows one above the other, the active one on top.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ, 0);
    const int h = client.Height();
    EXPECT_EQ(RectIn(c->m_hWnd, frame->m_hWndMDIClient), Rect(0, 0, client.Width(), h / 3));
    EXPECT_EQ(RectIn(b->m_hWnd, frame->m_hWndMDIClient), Rect(0, h / 3, client.Width(), 2 * h / 3));
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), Rect(0, 2 * h / 3, client.Width(), h));
    // Vertical: side by side.
    frame->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
    const int w = client.Width();
    EXPECT_EQ(RectIn(c->m_hWnd, frame->m_hWndMDIClient), Rect(0, 0, w / 3, h));
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), Rect(2 * w / 3, 0, w, h));
    // Four windows make two columns of two.
    TestChild* e = Child("E");
    ASSERT_NE(e, nullptr);
    frame->MDITile(MDITILE_HORIZONTAL);
    EXPECT_EQ(RectIn(e->m_hWnd, frame->m_hWndMDIClient), Rect(0, 0, w / 2, h / 2));
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), Rect(w / 2, h / 2, w, h));
    // A minimised child keeps its place out of the tiling.
    e->ShowWindow(SW_MINIMIZE);
    const Rect iconPlace = RectIn(e->m_hWnd, frame->m_hWndMDIClient);
    frame->MDITile(MDITILE_VERTICAL);
    EXPECT_EQ(RectIn(e->m_hWnd, frame->m_hWndMDIClient), iconPlace);
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient).Width(), w - 2 * w / 3);
}

TEST_F(MDITest, WindowMenuListsTheChildrenAndActivatesThem) {
    EXPECT_TRUE(WindowList().empty());
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    TestChild* c = Child("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 A", "&2 B", "&3 C*"}));
    // Separator between the menu's own items and the list.
    EXPECT_TRUE(GetMenuState(frame->m_hMenuWindow, 1, MF_BYPOSITION) & MF_SEPARATOR);
    frame->SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD, 0);
    EXPECT_EQ(Active(), a->m_hWnd);
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 A*", "&2 B", "&3 C"}));
    b->DestroyWindow();
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 A*", "&2 C"}));
    a->DestroyWindow();
    c->DestroyWindow();
    EXPECT_TRUE(WindowList().empty());
    EXPECT_EQ(GetMenuItemCount(frame->m_hMenuWindow), 1);  // the separator went too
    EXPECT_EQ(Active(), 0u);
    // Window commands are enabled only with a child.
    frame->SendMessage(WM_INITMENUPOPUP, WPARAM(frame->m_hMenuWindow), 0);
    EXPECT_TRUE(GetMenuState(frame->m_hMenuWindow, ID_WINDOW_CASCADE, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MDITest, CommandsGoToTheActiveChildFirst) {
    TestChild* a = Child("A");
    TestChild* b = Child("B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Route(frame, kCmdChild), "child B");
    frame->MDIActivate(a);
    EXPECT_EQ(Route(frame, kCmdChild), "child A");
    EXPECT_EQ(Route(frame, kCmdFrameUp), "main");
    EXPECT_EQ(Route(frame, kCmdApp), "app");
    // A command sent to a child itself still reaches the main frame and the application.
    EXPECT_EQ(Route(b, kCmdFrameUp), "main");
    EXPECT_EQ(Route(b, kCmdApp), "app");
    EXPECT_EQ(frame->GetActiveFrame(), a);
    a->DestroyWindow();
    b->DestroyWindow();
    EXPECT_EQ(frame->GetActiveFrame(), frame);
    EXPECT_EQ(Route(frame, kCmdChild), "main");
}

TEST_F(MDITest, ChildPlacementRoundTripsAndFocusFollowsActivation) {
    Rect r(30, 40, 330, 240);
    TestChild* a = Child("A", &r);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RectIn(a->m_hWnd, frame->m_hWndMDIClient), r);
    frame->MDIMaximize(a);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(a->GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition, r);
    // A page file's placement given to a new child: maximised, with the same normal place.
    TestChild* b = Child("B");
    ASSERT_NE(b, nullptr);
    frame->MDIRestore(b);
    a->ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(a->IsZoomed());
    ASSERT_TRUE(b->SetWindowPlacement(&wp));
    EXPECT_TRUE(b->IsZoomed());
    EXPECT_FALSE(a->IsZoomed());  // one maximised child at a time
    frame->MDIRestore(b);
    EXPECT_EQ(RectIn(b->m_hWnd, frame->m_hWndMDIClient), r);

    // The frame's focus goes to the active child.
    wintest::Probe inside;
    ASSERT_TRUE(wintest::MakeChild(inside, *b, Rect(0, 0, 50, 50), AFX_IDW_PANE_FIRST));
    frame->SetFocus();
    Window* focus = Window::GetFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->m_hWnd == b->m_hWnd || IsChild(b->m_hWnd, focus->m_hWnd));
    // Code that focuses a window of another child makes that child active by the next idle
    // update.
    wintest::Probe other;
    ASSERT_TRUE(wintest::MakeChild(other, *a, Rect(0, 0, 50, 50), AFX_IDW_PANE_FIRST));
    other.SetFocus();
    EXPECT_EQ(Active(), b->m_hWnd);
    app.OnIdle(0);
    EXPECT_EQ(Active(), a->m_hWnd);
    other.DestroyWindow();
    inside.DestroyWindow();
}

TEST_F(MDITest, PageTemplateChildrenFromResource129) {
    // A page opened through a template: child frame class, resource 129, style 0xCF8000.
    app.AddDocTemplate(new TestTemplate(kPageResource, TestDoc::StaticClass(),
                                        TestChild::StaticClass(), TestView::StaticClass()));
    const HMENU mainMenu = GetMenu(frame->m_hWnd);
    app.OnFileNew();
    MDIChildWnd* page = frame->MDIGetActive();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_nIDHelp, kPageResource);
    EXPECT_TRUE(page->GetStyle() & WS_CHILD);
    EXPECT_TRUE(page->GetStyle() & FWS_ADDTOTITLE);
    ASSERT_NE(page->m_hMenuShared, 0u);
    // The page's menu is the frame's bar while the page is active, with the window list.
    EXPECT_EQ(GetMenu(frame->m_hWnd), page->m_hMenuShared);
    EXPECT_EQ(frame->m_hMenuWindow, GetSubMenu(page->m_hMenuShared, 1));
    EXPECT_EQ(page->GetWindowText(), "无标题");
    EXPECT_EQ(frame->GetWindowText(), "Main - 无标题");
    EXPECT_EQ(WindowList(), (std::vector<std::string>{"&1 无标题*"}));
    // Routing reaches the page's view and document through the main frame.
    EXPECT_EQ(Route(frame, kCmdAll), "view");
    EXPECT_EQ(Route(frame, kCmdDocUp), "doc");
    // Closing the page (its document is not modified) gives the frame its own menu back.
    page->SendMessage(WM_CLOSE);
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    EXPECT_EQ(GetMenu(frame->m_hWnd), mainMenu);
    EXPECT_EQ(app.GetOpenDocumentCount(), 0);
    EXPECT_EQ(frame->GetWindowText(), "Main");
}

}  // namespace
}  // namespace frtest
