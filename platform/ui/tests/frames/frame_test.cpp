// Frames with documents and views: creation from a resource, routing and update handlers, the
// active view, title, status text, layout, accelerators; the application object and its loop.
#include <stdlib.h>

#include <memory>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "frames_test_util.h"
#include "ui/loop.h"

namespace frtest {
namespace {

// A document opened through the application (File New of the first template) in a TestFrame.
struct Opened {
    TestDoc* doc = nullptr;
    FrameWnd* frame = nullptr;
    TestView* view = nullptr;
};
Opened OpenThroughApp(TestApp& app, UINT resource = kMainResource) {
    app.AddDocTemplate(new TestTemplate(resource, TestDoc::StaticClass(), TestFrame::StaticClass(),
                                        TestView::StaticClass()));
    app.OnFileNew();
    Opened o;
    POSITION p = app.m_pDocManager->GetFirstDocTemplatePosition();
    DocTemplate* t = app.m_pDocManager->GetNextDocTemplate(p);
    POSITION dp = t->GetFirstDocPosition();
    if (!dp) return o;
    o.doc = static_cast<TestDoc*>(t->GetNextDoc(dp));
    POSITION vp = o.doc->GetFirstViewPosition();
    o.view = static_cast<TestView*>(o.doc->GetNextView(vp));
    o.frame = o.view ? o.view->GetParentFrame() : nullptr;
    return o;
}

TEST_F(FramesTest, RoutingGoesViewDocumentTemplateFrameApplication) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    ASSERT_EQ(o.frame->GetActiveView(), o.view);
    EXPECT_EQ(o.frame->GetActiveDocument(), o.doc);
    struct Case {
        UINT id;
        const char* who;
    } cases[] = {{kCmdAll, "view"},      {kCmdDocUp, "doc"}, {kCmdTmplUp, "template"},
                 {kCmdFrameUp, "frame"}, {kCmdApp, "app"},   {kCmdNone, "-"}};
    for (const Case& c : cases) EXPECT_EQ(Route(o.frame, c.id), c.who) << c.id;
    // Asked only, nothing runs; a command without any handler is refused.
    HandlerInfo info;
    Log().clear();
    EXPECT_TRUE(o.frame->OnCmdMsg(kCmdTmplUp, CN_COMMAND, nullptr, &info));
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(o.frame->OnCmdMsg(kCmdNone, CN_COMMAND, nullptr, nullptr));
}

TEST_F(FramesTest, MenuPopupUpdatesItemsThroughTheRoute) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    HMENU popup = CreatePopupMenu();
    AppendMenu(popup, MF_STRING, kCmdAll, "all");
    AppendMenu(popup, MF_STRING, kCmdApp, "app");
    AppendMenu(popup, MF_STRING, kCmdNone, "none");
    AppendMenu(popup, MF_STRING, kCmdUpdate, "update");
    AppendMenu(popup, MF_STRING, 0xF060, "system");
    auto disabled = [&](UINT id) {
        return (GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
    };
    o.frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
    EXPECT_FALSE(disabled(kCmdAll));
    EXPECT_FALSE(disabled(kCmdApp));  // the application is the last stop
    EXPECT_TRUE(disabled(kCmdNone));  // no handler anywhere
    EXPECT_TRUE(disabled(kCmdUpdate));
    EXPECT_TRUE(GetMenuState(popup, kCmdUpdate, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(GetMenuString(popup, kCmdUpdate, MF_BYCOMMAND), "Updated");
    EXPECT_FALSE(disabled(0xF060));  // system commands stay as they are

    // Without auto enabling, items without a handler are left enabled.
    EnableMenuItem(popup, kCmdNone, MF_BYCOMMAND | MF_ENABLED);
    o.frame->m_bAutoMenuEnable = false;
    o.frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
    EXPECT_FALSE(disabled(kCmdNone));
    DestroyMenu(popup);
}

TEST_F(FramesTest, LoadFrameTakesMenuAcceleratorsAndTitleFromTheResource) {
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainResource, 0x10CF8000));
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetStyle() & 0xCF8000u, 0xCF8000u);
    EXPECT_EQ(frame->GetTitle(), "Quotes");  // the part before the first '\n'
    EXPECT_EQ(frame->GetWindowText(), "Quotes");
    EXPECT_EQ(frame->m_nIDHelp, kMainResource);
    ASSERT_NE(frame->m_hMenuDefault, 0u);
    EXPECT_EQ(GetMenu(frame->m_hWnd), frame->m_hMenuDefault);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(frame->m_hMenuDefault, 0), 1), ID_APP_EXIT);

    // F5 of the resource's table, pressed in any window of the frame, is the command.
    Window child;
    ASSERT_TRUE(wintest::MakeChild(child, *frame, Rect(0, 0, 10, 10), AFX_IDW_PANE_FIRST));
    MSG msg;
    msg.hwnd = child.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = 0x74;
    Log().clear();
    EXPECT_TRUE(WalkPreTranslate(&msg));
    test::PumpUntilIdle();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "frame");

    // A resource id with nothing behind it still makes a frame.
    auto* bare = new TestFrame;
    ASSERT_TRUE(bare->LoadFrame(kBareResource));
    EXPECT_FALSE(bare->IsWindowVisible());
    EXPECT_EQ(bare->m_hMenuDefault, 0u);
    EXPECT_EQ(bare->GetWindowText(), "");
    frame->DestroyWindow();
    bare->DestroyWindow();
}

TEST_F(FramesTest, RefusedCreationLeavesTheObjectToTheCaller) {
    // The client pane cannot be made (the "view" class is no window): WM_CREATE refuses.
    CreateContext ctx;
    ctx.m_pNewViewClass = TestDoc::StaticClass();
    auto* frame = new TestFrame;
    EXPECT_FALSE(frame->LoadFrame(kMainResource, 0x10CF8000, nullptr, &ctx));
    EXPECT_EQ(frame->m_hWnd, 0u);
    EXPECT_EQ(frame->m_hMenuDefault, 0u);
    delete frame;
    // Through a template: nothing is left behind and the failure is told.
    TestApp app;
    app.AddDocTemplate(new TestTemplate(kMainResource, TestDoc::StaticClass(),
                                        TestFrame::StaticClass(), TestDoc::StaticClass()));
    app.OnFileNew();
    EXPECT_EQ(app.GetOpenDocumentCount(), 0);
    EXPECT_TRUE(GetTopLevelWindows().empty());
}

TEST_F(FramesTest, MainFrameAcceleratorsServeWindowsOutsideIt) {
    TestApp app;
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainResource, 0x10CF8000));
    app.m_pMainWnd = frame;
    Window floating;  // a tool window of the frame (a floating bar)
    ASSERT_TRUE(floating.CreateEx(WS_EX_TOOLWINDOW, nullptr, "bar", WS_POPUP | WS_VISIBLE,
                                  Rect(0, 0, 50, 20), frame, 0));
    MSG msg;
    msg.hwnd = floating.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = 0x74;  // F5
    Log().clear();
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    test::PumpUntilIdle();
    EXPECT_EQ(Log(), std::vector<std::string>{"frame"});
    // While a modal window has the frame disabled, its keys are not taken.
    frame->EnableWindow(false);
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    frame->EnableWindow(true);
    floating.DestroyWindow();
    frame->DestroyWindow();
}

TEST_F(FramesTest, TitleAddsTheDocumentAndFollowsItsChanges) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    EXPECT_EQ(o.doc->GetTitle(), "Quote1");
    EXPECT_EQ(o.frame->GetWindowText(), "Quotes - Quote1");
    o.doc->SetTitle("Gold");
    EXPECT_EQ(o.frame->GetWindowText(), "Quotes - Gold");
    // FWS_PREFIXTITLE puts the document first; without FWS_ADDTOTITLE the caption stays.
    o.frame->ModifyStyle(0, FWS_PREFIXTITLE);
    o.frame->OnUpdateFrameTitle(true);
    EXPECT_EQ(o.frame->GetWindowText(), "Gold - Quotes");
    o.frame->ModifyStyle(FWS_ADDTOTITLE, 0);
    o.doc->SetTitle("Silver");
    EXPECT_EQ(o.frame->GetWindowText(), "Gold - Quotes");
}

TEST_F(FramesTest, ActiveViewChangesTellBothViews) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    EXPECT_EQ(o.view->initialUpdates, 1);
    CreateContext ctx;
    ctx.m_pNewViewClass = TestView::StaticClass();
    ctx.m_pCurrentDoc = o.doc;
    auto* second = static_cast<TestView*>(o.frame->CreateView(&ctx, AFX_IDW_PANE_FIRST + 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDocument(), o.doc);
    EXPECT_TRUE(GetWindowExStyle(second->m_hWnd) & WS_EX_CLIENTEDGE);
    o.view->activations.clear();
    o.frame->SetActiveView(second);
    ASSERT_EQ(o.view->activations.size(), 1u);
    EXPECT_FALSE(o.view->activations[0].activate);
    EXPECT_EQ(o.view->activations[0].activated, second);
    EXPECT_EQ(o.view->activations[0].deactivated, o.view);
    ASSERT_EQ(second->activations.size(), 1u);
    EXPECT_TRUE(second->activations[0].activate);
    EXPECT_EQ(second->activations[0].deactivated, o.view);
    EXPECT_EQ(Route(o.frame, kCmdAll), "view");
    // A view whose window is gone is no longer the active one: without an active view the
    // frame comes first.
    second->DestroyWindow();
    EXPECT_EQ(o.frame->GetActiveView(), nullptr);
    EXPECT_EQ(Route(o.frame, kCmdAll), "frame");
    // A class that is no window makes no view.
    ctx.m_pNewViewClass = TestDoc::StaticClass();
    EXPECT_EQ(o.frame->CreateView(&ctx, AFX_IDW_PANE_FIRST + 2), nullptr);
}

TEST_F(FramesTest, LayoutGivesThePaneWhatTheBarsLeave) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    o.frame->MoveWindow(0, 0, 500, 400);
    Rect client;
    o.frame->GetClientRect(&client);
    Rect pane = RectIn(o.view->m_hWnd, o.frame->m_hWnd);
    EXPECT_EQ(pane, client);

    auto* bar = new StatusBar;
    bar->m_bAutoDelete = true;
    ASSERT_TRUE(bar->Create(o.frame));
    const UINT ids[] = {ID_SEPARATOR};
    bar->SetIndicators(ids, 1);
    o.frame->RecalcLayout();
    Rect barRect = RectIn(bar->m_hWnd, o.frame->m_hWnd);
    pane = RectIn(o.view->m_hWnd, o.frame->m_hWnd);
    EXPECT_GT(barRect.Height(), 0);
    EXPECT_EQ(barRect.bottom, client.bottom);
    EXPECT_EQ(pane.bottom, barRect.top);
    EXPECT_EQ(pane.top, client.top);

    // The status text goes to pane 0; an id shows its string up to '\n'.
    EXPECT_EQ(o.frame->GetMessageBar(), bar);
    o.frame->SetMessageText("行情已连接");
    EXPECT_EQ(bar->GetPaneText(0), "行情已连接");
    o.frame->SetMessageText(kPromptId);
    EXPECT_EQ(bar->GetPaneText(0), "Prompt text");
    EXPECT_EQ(o.frame->GetControlBar(AFX_IDW_STATUS_BAR), bar);
}

TEST_F(FramesTest, IdleUpdatesReachTheMainFrameAndItsDescendants) {
    TestApp app;
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainResource, 0x10CF8000));
    app.m_pMainWnd = frame;
    wintest::Probe pane;
    ASSERT_TRUE(wintest::MakeChild(pane, *frame, Rect(0, 0, 20, 20), AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(app.OnIdle(0));
    EXPECT_FALSE(app.OnIdle(1));
    ASSERT_EQ(pane.Count(WM_IDLEUPDATECMDUI), 1);
    EXPECT_EQ(pane.Of(WM_IDLEUPDATECMDUI)[0].wParam, 1u);  // items without handler disabled
    // A hidden main frame is left alone.
    frame->ShowWindow(SW_HIDE);
    app.OnIdle(0);
    EXPECT_EQ(pane.Count(WM_IDLEUPDATECMDUI), 1);
    pane.DestroyWindow();
    frame->DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST_F(FramesTest, IdleUpdateBringsBarPanesUpToDateThroughTheRoute) {
    TestApp app;
    Opened o = OpenThroughApp(app);
    ASSERT_NE(o.frame, nullptr);
    app.m_pMainWnd = o.frame;
    auto* bar = new StatusBar;
    bar->m_bAutoDelete = true;
    ASSERT_TRUE(bar->Create(o.frame));
    const UINT ids[] = {ID_SEPARATOR, kCmdUpdate};
    bar->SetIndicators(ids, 2);  // false: pane 1 has no string of its own
    app.OnIdle(0);
    // The document's update handler, reached from the bar through frame and view.
    EXPECT_EQ(bar->GetPaneText(1), "Updated");
}

// The main frame's close: modified documents are offered for saving (cancel keeps all
// running), then the documents close and the loop ends with the frame.
class ClosingApp : public TestApp {
  public:
    Opened opened;
    bool InitInstance() override {
        WinApp::InitInstance();
        opened = OpenThroughApp(*this);
        if (!opened.frame) return false;
        m_pMainWnd = opened.frame;
        opened.doc->SetModifiedFlag(true);
        return true;
    }
};

TEST_F(FramesTest, ClosingTheMainFrameAsksTheDocumentsAndEndsTheLoop) {
    ClosingApp app;
    ASSERT_TRUE(app.InitInstance());
    const HWND frame = app.opened.frame->m_hWnd;
    // A stuck loop ends after a while with 99, which fails the test instead of hanging it.
    const std::uintptr_t guard = SetTimer(
        0, 0, 5000, [](HWND, UINT, std::uintptr_t, std::uint32_t) { PostQuitMessage(99); });
    int closes = 0;
    // First Exit: the question is cancelled and nothing closes; second Exit: "No" closes.
    PostMessage(frame, WM_COMMAND, ID_APP_EXIT, 0);
    test::SetMessageBoxHook([&](const test::MessageBoxCall& c) {
        boxes.push_back(c);
        ++closes;
        if (closes == 1) {
            PostMessage(frame, WM_COMMAND, ID_APP_EXIT, 0);
            return IDCANCEL;
        }
        return IDNO;
    });
    const int code = app.Run();
    KillTimer(0, guard);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(app.GetOpenDocumentCount(), 0);
    EXPECT_FALSE(app.IsRunning());
}

TEST_F(FramesTest, FrameOfALibraryApplicationDoesNotEndTheLoop) {
    TestApp host;
    TestApp library;  // a module's own application object beside the program's
    EXPECT_EQ(GetApp(), &host);
    auto* frame = new TestFrame;
    ASSERT_TRUE(frame->CreateFrame("lib"));
    library.m_pMainWnd = frame;
    frame->DestroyWindow();
    EXPECT_EQ(library.m_pMainWnd, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FramesTest, ApplicationListProfileAndCommandLine) {
    auto first = std::make_unique<TestApp>();
    auto second = std::make_unique<TestApp>();
    EXPECT_EQ(GetApp(), first.get());
    first.reset();
    EXPECT_EQ(GetApp(), second.get());

    char a0[] = "/opt/suite/Korvane", a1[] = "4", a2[] = "123", a3[] = "with blank";
    char* argv[] = {a0, a1, a2, a3};
    second->SetCommandLine(4, argv);
    EXPECT_EQ(second->m_pszExeName, "Korvane");
    EXPECT_EQ(second->m_lpCmdLine, "4 123 \"with blank\"");

    char tmpl[] = "/tmp/frames-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    second->m_pszProfileName = dir + "/Test.INI";
    EXPECT_TRUE(second->WriteProfileString("页面", "缺省页面", "26201"));
    EXPECT_TRUE(second->WriteProfileInt("System", "Count", 7));
    EXPECT_EQ(second->GetProfileString("页面", "缺省页面"), "26201");
    EXPECT_EQ(second->GetProfileInt("System", "Count", 0), 7);
    EXPECT_TRUE(second->WriteProfileString("System", "Count", nullptr));
    EXPECT_EQ(second->GetProfileInt("System", "Count", -1), -1);
    std::string bytes;
    EXPECT_TRUE(base::ReadWholeFile(dir + "/Test.INI", &bytes));
    EXPECT_NE(bytes.find("26201"), std::string::npos);
    base::DeleteTree(dir);
}

TEST_F(FramesTest, RunWinAppEndsWithoutLoopWhenInitRefuses) {
    class Refusing : public TestApp {
      public:
        int exits = 0;
        bool InitInstance() override { return false; }
        int ExitInstance() override {
            ++exits;
            return 5;
        }
    } app;
    char a0[] = "prog";
    char* argv[] = {a0};
    EXPECT_EQ(RunWinApp(&app, 1, argv), 5);
    EXPECT_EQ(app.exits, 1);
    EXPECT_FALSE(app.IsRunning());
}

}  // namespace
}  // namespace frtest
