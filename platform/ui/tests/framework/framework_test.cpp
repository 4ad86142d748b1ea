// The framework end to end as the quotation client uses it: an application with an MDI main
// frame (tool bar, status bar, a docking bar), a page template whose child frame cuts its client
// into a 1 x 2 static splitter of two views of one document, File New through the application's
// routing, drawing, UpdateAllViews, the command route from the active pane to the application,
// idle updates of bar items, a page file that keeps the splitter sizes, printing to PDF, print
// preview in the main frame, a second process that reaches the main frame through the published
// main-window record, and the main frame's close ending the loop.
//
// The test binary starts itself again as the second process (FrameworkPeer.Run, only when
// FWTEST_PEER is set).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/archive.h"
#include "base/file.h"
#include "base/registry.h"
#include "ui/common_dialogs.h"
#include "ui/control_bars.h"
#include "ui/copydata.h"
#include "ui/dc.h"
#include "ui/doc_view.h"
#include "ui/embedding.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/splitter.h"
#include "ui/test_driver.h"
#include "ui/win_app.h"
#include "window_test_util.h"

extern char** environ;

namespace fwtest {
namespace {

using namespace ui;
using Clock = std::chrono::steady_clock;

constexpr UINT kMainResource = 128;
constexpr UINT kPageResource = 129;  // the page frames, as the page templates use it
constexpr UINT kCmdRoute = 32801;    // seen by every stop of the route; the application takes it
constexpr UINT kCmdBuy = 32802;      // a tool-bar button whose update handler is the document's
constexpr UINT kIndicatorPeriod = 32803;  // a status pane whose update handler is the view's
constexpr UINT kTradeBarId = 0xE830;      // the docking bar that holds the trading window
constexpr std::uintptr_t kHostCode = 12;  // dwData of the trading client's host codes

constexpr COLORREF kLeftColour = RGB(20, 60, 160);
constexpr COLORREF kRightColour = RGB(30, 150, 40);

std::vector<std::string>& Route() {
    static std::vector<std::string> route;
    return route;
}

// ---------------------------------------------------------------------------------------------
// The page document: an instrument code and a period, and in its file the splitter sizes of the
// page as size words (current | minimum << 16) with the ratio, columns first.

class FwPageDoc : public Document {
    BASE_RUNTIME_CLASS(FwPageDoc, Document, base::kNoSchema)
  public:
    std::string code = "AU9999";
    std::int32_t period = 5;
    float ratio = 0.5f;
    bool buyEnabled = true;
    bool loadOk = true;

    SplitterWnd* Splitter() const {
        if (m_viewList.empty()) return nullptr;
        Window* parent = m_viewList.front()->GetParent();
        return parent && parent->IsKindOf(SplitterWnd::StaticClass())
                   ? static_cast<SplitterWnd*>(parent)
                   : nullptr;
    }

    void DeleteContents() override {
        code.clear();
        period = 0;
    }
    bool OnNewDocument() override {
        if (!Document::OnNewDocument()) return false;
        code = "AU9999";
        period = 5;
        return true;
    }
    bool OnOpenDocument(const char* path) override {
        loadOk = true;
        return Document::OnOpenDocument(path) && loadOk;
    }
    void Serialize(base::Archive& ar) override {
        SplitterWnd* s = Splitter();
        if (ar.IsStoring()) {
            ar << std::int16_t(m_viewList.size()) << std::uint16_t(2);
            ar << code << period;
            int c0 = 0, m0 = 0, c1 = 0, m1 = 0, r0 = 0, rm0 = 0;
            if (s) {
                s->GetColumnInfo(0, c0, m0);
                s->GetColumnInfo(1, c1, m1);
                s->GetRowInfo(0, r0, rm0);
            }
            ar << MakeSplitterSizeWord(c0, m0) << ratio << MakeSplitterSizeWord(c1, m1)
               << MakeSplitterSizeWord(r0, rm0);
            return;
        }
        std::int16_t views = 0;
        std::uint16_t version = 0;
        ar >> views >> version;
        if (views != std::int16_t(m_viewList.size())) {
            loadOk = false;
            return;
        }
        ar >> code >> period;
        std::uint32_t w0 = 0, w2 = 0, w3 = 0;
        ar >> w0 >> ratio >> w2 >> w3;
        if (s) {
            s->SetColumnInfo(0, SplitterSizeWordSize(w0), SplitterSizeWordMin(w0));
            s->SetColumnInfo(1, SplitterSizeWordSize(w2), SplitterSizeWordMin(w2));
            s->SetRowInfo(0, SplitterSizeWordSize(w3), SplitterSizeWordMin(w3));
            s->RecalcLayout();
        }
    }

    bool OnRoute(UINT) {
        Route().push_back("doc");
        return false;
    }
    void OnUpdateBuy(CmdUI* ui) { ui->Enable(buyEnabled); }
    void OnBuy() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwPageDoc, Document)
ON_COMMAND_EX(kCmdRoute, OnRoute)
ON_COMMAND(kCmdBuy, OnBuy)
ON_UPDATE_COMMAND_UI(kCmdBuy, OnUpdateBuy)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
// The page view: fills itself in its pane's colour, prints two pages with a footer each.

class FwPageView : public View {
    BASE_RUNTIME_CLASS(FwPageView, View, base::kNoSchema)
  public:
    struct Update {
        View* sender;
        LPARAM hint;
    };
    std::vector<Update> updates;
    int draws = 0;
    int col = -1;  // the splitter column, known once the window exists

    FwPageDoc* Doc() const { return static_cast<FwPageDoc*>(GetDocument()); }
    std::string Name() const { return "view " + std::to_string(col); }

    static std::string Footer(const std::string& code, int col, UINT page) {
        return code + " pane " + std::to_string(col) + " page " + std::to_string(page) + " of 2";
    }

    void OnInitialUpdate() override {
        col = int(UINT(GetDlgCtrlID()) - kSplitterPaneFirst) % 16;
        View::OnInitialUpdate();
    }
    void OnDraw(DC* dc) override {
        ++draws;
        Rect r;
        GetClientRect(&r);
        dc->FillSolidRect(r, col == 0 ? kLeftColour : kRightColour);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        if (Doc()) dc->TextOut(8, 8, Doc()->code + " " + std::to_string(Doc()->period));
    }
    void OnUpdate(View* sender, LPARAM hint, base::Object* obj) override {
        updates.push_back({sender, hint});
        View::OnUpdate(sender, hint, obj);
    }

    bool OnPreparePrinting(PrintInfo* info) override {
        info->SetMaxPage(2);
        return DoPreparePrinting(info);
    }
    void OnPrint(DC* dc, PrintInfo* info) override {
        const Rect& r = info->m_rectDraw;
        HFONT font = CreatePointFont(120, "DejaVu Sans", dc);
        HGDIOBJ old = dc->SelectObject(font);
        dc->SetBkMode(TRANSPARENT);
        dc->TextOut(r.left + 300, r.top + 300, Doc() ? Doc()->code : std::string("-"));
        dc->TextOut(r.left + 300, r.bottom - 400,
                    Footer(Doc() ? Doc()->code : "-", col, info->m_nCurPage));
        dc->SelectObject(old);
        DeleteObject(font);
    }

    bool OnRoute(UINT) {
        Route().push_back(Name());
        return false;
    }
    void OnUpdatePeriod(CmdUI* ui) {
        ui->Enable(true);
        ui->SetText("周期 " + std::to_string(Doc() ? Doc()->period : 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwPageView, View)
ON_COMMAND_EX(kCmdRoute, OnRoute)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
ON_UPDATE_COMMAND_UI(kIndicatorPeriod, OnUpdatePeriod)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
// The page frame: a 1 x 2 static splitter with the page look (one-pixel bars, no borders).

class FwPageFrame : public MDIChildWnd {
    BASE_RUNTIME_CLASS(FwPageFrame, MDIChildWnd, base::kNoSchema)
  public:
    SplitterWnd split;

    bool OnCreateClient(CREATESTRUCT*, CreateContext* ctx) override {
        if (!split.CreateStatic(this, 1, 2)) return false;
        split.m_cxSplitter = split.m_cySplitter = 1;
        split.m_cxBorderShare = split.m_cyBorderShare = 0;
        split.m_cxSplitterGap = split.m_cySplitterGap = 1;
        split.m_cxBorder = split.m_cyBorder = 0;
        return split.CreateView(0, 0, FwPageView::StaticClass(), Size(220, 100), ctx) &&
               split.CreateView(0, 1, FwPageView::StaticClass(), Size(0, 0), ctx);
    }
    FwPageView* Pane(int col) const { return static_cast<FwPageView*>(split.GetPane(0, col)); }

    bool OnRoute(UINT) {
        Route().push_back("page frame");
        return false;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwPageFrame, MDIChildWnd)
ON_COMMAND_EX(kCmdRoute, OnRoute)
END_MESSAGE_MAP()

class FwPageTemplate : public MultiDocTemplate {
  public:
    FwPageTemplate()
        : MultiDocTemplate(kPageResource, FwPageDoc::StaticClass(), FwPageFrame::StaticClass(),
                           FwPageView::StaticClass()) {}
    bool OnRoute(UINT) {
        Route().push_back("template");
        return false;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwPageTemplate, MultiDocTemplate)
ON_COMMAND_EX(kCmdRoute, OnRoute)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
// The main frame: tool bar, status bar, the trading client's docking bar; host codes and
// instrument codes from other programs.

UINT g_codeByName = 0;  // our number of "WM_USER+6"

class FwMainFrame : public MDIFrameWnd {
    BASE_RUNTIME_CLASS(FwMainFrame, MDIFrameWnd, base::kNoSchema)
  public:
    struct Copy {
        std::uintptr_t dwData;
        std::string text;
    };
    ToolBar tools;
    StatusBar status;
    DockingBar trade;
    Window tradeWindow;  // stands in for the trading client's window
    std::vector<Copy> copies;
    std::vector<std::string> codes;       // 0x406
    std::vector<std::string> namedCodes;  // "WM_USER+6"

    bool OnRoute(UINT) {
        Route().push_back("main frame");
        return false;
    }

  protected:
    int OnCreate(CREATESTRUCT* cs) {
        if (FrameWnd::OnCreate(cs) == -1) return -1;
        if (!tools.CreateEx(this, TBSTYLE_FLAT,
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS))
            return -1;
        const UINT buttons[] = {ID_FILE_NEW, 0, kCmdBuy, ID_FILE_PRINT};
        tools.SetButtons(buttons, 4);
        tools.SetButtonText(0, "新建");
        tools.SetButtonText(2, "买入");
        tools.SetButtonText(3, "打印");
        if (!status.Create(this)) return -1;
        const UINT indicators[] = {ID_SEPARATOR, kIndicatorPeriod};
        status.SetIndicators(indicators, 2);
        if (!trade.Create(this, "交易", kTradeBarId, WS_CHILD | WS_VISIBLE | CBRS_RIGHT,
                          Size(160, 120)))
            return -1;
        if (!tradeWindow.CreateEx(0, nullptr, "trade", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
                                  1))
            return -1;
        trade.SetChild(&tradeWindow);
        EnableDocking(CBRS_ALIGN_ANY);
        tools.EnableDocking(CBRS_ALIGN_ANY);
        trade.EnableDocking(CBRS_ALIGN_ANY);
        return 0;
    }
    bool OnCopyData(Window*, COPYDATASTRUCT* cds) {
        if (!cds) return false;
        const char* bytes = static_cast<const char*>(cds->lpData);
        copies.push_back({cds->dwData, bytes ? std::string(bytes, cds->cbData) : std::string()});
        return cds->dwData == kHostCode;
    }
    LRESULT OnCode(WPARAM count, LPARAM bytes) {
        codes.emplace_back(reinterpret_cast<const char*>(bytes), count);
        return 100 + LRESULT(count);
    }
    LRESULT OnCodeByName(WPARAM count, LPARAM bytes) {
        namedCodes.emplace_back(reinterpret_cast<const char*>(bytes), count);
        return 200 + LRESULT(count);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwMainFrame, MDIFrameWnd)
ON_WM_CREATE()
ON_WM_COPYDATA()
ON_MESSAGE(WM_CODE_MESSAGE, OnCode)
ON_REGISTERED_MESSAGE(g_codeByName, OnCodeByName)
ON_COMMAND_EX(kCmdRoute, OnRoute)
END_MESSAGE_MAP()

class FwApp : public WinApp {
  public:
    FwApp() : WinApp("Quotation") {}
    FwMainFrame* main = nullptr;
    FwPageTemplate* pages = nullptr;

    bool InitInstance() override {
        WinApp::InitInstance();
        main = new FwMainFrame;
        if (!main->LoadFrame(kMainResource, kFrameDefaultStyle | WS_VISIBLE)) {
            delete main;
            main = nullptr;
            return false;
        }
        m_pMainWnd = main;
        main->MoveWindow(0, 0, 960, 680);
        pages = new FwPageTemplate;
        AddDocTemplate(pages);
        return true;
    }
    bool OnRoute(UINT) {
        Route().push_back("app");
        return true;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FwApp, WinApp)
ON_COMMAND_EX(kCmdRoute, OnRoute)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
// Helpers

std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
    return out;
}

bool HavePoppler() {
    return std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null") ==
           0;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Rect RectIn(HWND hwnd, HWND parent) {
    Rect r;
    GetWindowRect(hwnd, &r);
    Point tl(r.left, r.top), br(r.right, r.bottom);
    ScreenToClient(parent, &tl);
    ScreenToClient(parent, &br);
    return Rect(tl.x, tl.y, br.x, br.y);
}

struct Sizes {
    int c0, m0, c1, m1, r0, rm0;
    bool operator==(const Sizes&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sizes& s) {
    return os << "col0 " << s.c0 << "/" << s.m0 << " col1 " << s.c1 << "/" << s.m1 << " row0 "
              << s.r0 << "/" << s.rm0;
}
Sizes SizesOf(const SplitterWnd& s) {
    Sizes z{};
    s.GetColumnInfo(0, z.c0, z.m0);
    s.GetColumnInfo(1, z.c1, z.m1);
    s.GetRowInfo(0, z.r0, z.rm0);
    return z;
}

// A child process of this binary, always reaped.
struct Child {
    pid_t pid = -1;
    void Kill() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Child() { Kill(); }
};

// ---------------------------------------------------------------------------------------------
// The fixture: the application started as the program does, with scripted boxes and dialogs,
// a registry store and a page folder of its own.

class FrameworkTest : public wintest::UiTest {
  protected:
    static void SetUpTestSuite() {
        wintest::UiTest::SetUpTestSuite();
        ResourceModule* m = GetResourceModule("FrameworkTests");
        SetResourceHandle(m);
        m->AddString(kMainResource, "行情\n\n\n\n\n");
        m->AddString(kIndicatorPeriod, "周期 0000");
        m->AddString(kCmdBuy, "买入\n买入");
        AddMenuTemplate(m, MenuTemplate{kMainResource,
                                        {Popup("文件(&F)", {MenuItem("新建(&N)", ID_FILE_NEW),
                                                            MenuItem("退出(&X)", ID_APP_EXIT)})}});
        AddMenuTemplate(
            m, MenuTemplate{kPageResource,
                            {Popup("文件(&F)", {MenuItem("关闭(&C)", ID_FILE_CLOSE),
                                                MenuItem("保存(&S)", ID_FILE_SAVE),
                                                MenuItem("打印(&P)", ID_FILE_PRINT)}),
                             Popup("窗口(&W)", {MenuItem("层叠(&C)", ID_WINDOW_CASCADE),
                                                MenuItem("平铺(&T)", ID_WINDOW_TILE_VERT)})}});
        g_codeByName = RegisterWindowMessage(kCodeMessageName);
    }

    void SetUp() override {
        dir_ = ::testing::TempDir() + "framework_" + std::to_string(getpid());
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
        // The main-window record goes into a store of this test, not the shared one.
        savedStore_ = base::RegistryStorePath();
        base::SetRegistryStorePath(dir_ + "/registry.dat");
        savedSetup_ = GetPageSetup();
        PageSetup setup;
        setup.outputFile = Path("page.pdf");
        SetPageSetup(setup);
        Route().clear();
        test::SetMessageBoxHook([this](const test::MessageBoxCall& c) {
            boxes_.push_back(c);
            mainAliveAtBox_.push_back(app_.main && IsWindow(mainHwnd_));
            if (answers_.empty()) return IDNO;
            const int a = answers_.front();
            answers_.erase(answers_.begin());
            return a;
        });
        test::SetCommonDialogHook([this](test::CommonDialogCall& c) {
            if (c.kind == test::CommonDialogCall::Kind::Print) {
                ++printDialogs_;
                return true;
            }
            return false;
        });
        ASSERT_TRUE(app_.InitInstance());
        mainHwnd_ = app_.main->m_hWnd;
        ui::test::PumpUntilIdle();
    }
    void TearDown() override {
        wintest::UiTest::TearDown();
        StopCopyDataChannel();
        test::SetMessageBoxHook(nullptr);
        test::SetCommonDialogHook(nullptr);
        SetPageSetup(savedSetup_);
        base::SetRegistryStorePath(savedStore_);
        if (!std::getenv("KEEP_FRAMEWORK_FILES")) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    FwMainFrame* Main() { return app_.main; }

    // File New as the menu sends it; the new page frame.
    FwPageFrame* NewPage() {
        Main()->SendMessage(WM_COMMAND, ID_FILE_NEW, 0);
        ui::test::PumpUntilIdle();
        MDIChildWnd* c = Main()->MDIGetActive();
        return c && c->IsKindOf(FwPageFrame::StaticClass()) ? static_cast<FwPageFrame*>(c)
                                                            : nullptr;
    }
    // The route a command takes from the main frame, as a menu click sends it.
    std::vector<std::string> RouteOf(UINT id) {
        Route().clear();
        Main()->SendMessage(WM_COMMAND, id, 0);
        return Route();
    }

    FwApp app_;
    HWND mainHwnd_ = 0;
    std::string dir_;
    std::string savedStore_;
    PageSetup savedSetup_;
    std::vector<test::MessageBoxCall> boxes_;
    std::vector<bool> mainAliveAtBox_;
    std::vector<int> answers_;  // IDNO after them
    int printDialogs_ = 0;
};

// ---- 1: the application, its main frame, a page of two panes, routing and idle updates

TEST_F(FrameworkTest, FileNewMakesAPageOfTwoPanesAndCommandsRouteFromTheActivePane) {
    FwMainFrame* main = Main();
    ASSERT_NE(main->m_hWndMDIClient, 0u);
    EXPECT_EQ(main->GetWindowText(), "行情");
    EXPECT_EQ(main->GetControlBar(AFX_IDW_TOOLBAR), &main->tools);
    EXPECT_EQ(main->GetMessageBar(), &main->status);
    EXPECT_EQ(main->GetControlBar(kTradeBarId), &main->trade);
    EXPECT_EQ(main->trade.GetChild(), &main->tradeWindow);

    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app_.GetOpenDocumentCount(), 1);
    EXPECT_EQ(page->GetWindowText(), "无标题");
    EXPECT_EQ(main->GetWindowText(), "行情 - 无标题");

    // The chrome: tool bar on top, status bar at the bottom, the docking bar on the right, the
    // MDI client in what is left.
    Rect client;
    main->GetClientRect(&client);
    const Rect tb = RectIn(main->tools.m_hWnd, main->m_hWnd);
    const Rect sb = RectIn(main->status.m_hWnd, main->m_hWnd);
    const Rect dock = RectIn(main->trade.m_hWnd, main->m_hWnd);
    const Rect mdi = RectIn(main->m_hWndMDIClient, main->m_hWnd);
    EXPECT_EQ(tb.top, 0);
    EXPECT_EQ(sb.bottom, client.bottom);
    EXPECT_EQ(dock.right, client.right);
    EXPECT_EQ(mdi, Rect(0, tb.bottom, dock.left, sb.top));

    // One document, two panes of it in the splitter that fills the page frame.
    ASSERT_EQ(page->split.GetColumnCount(), 2);
    FwPageView* left = page->Pane(0);
    FwPageView* right = page->Pane(1);
    ASSERT_TRUE(left && right);
    auto* doc = static_cast<FwPageDoc*>(left->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(right->GetDocument(), doc);
    EXPECT_EQ(doc->GetViews(), (std::vector<View*>{left, right}));
    EXPECT_EQ(doc->GetDocTemplate(), app_.pages);
    EXPECT_EQ(page->GetActiveView(), left) << "the first pane is active after the initial update";
    EXPECT_EQ(main->GetActiveDocument(), doc);
    Rect inside;
    page->GetClientRect(&inside);
    EXPECT_EQ(RectIn(page->split.m_hWnd, page->m_hWnd), inside);
    EXPECT_EQ(RectIn(left->m_hWnd, page->split.m_hWnd), Rect(0, 0, 220, inside.bottom));
    EXPECT_EQ(RectIn(right->m_hWnd, page->split.m_hWnd), Rect(221, 0, inside.right, inside.bottom));

    // Both views drew, each in its pane.
    EXPECT_GT(left->draws, 0);
    EXPECT_GT(right->draws, 0);
    EXPECT_EQ(ui::test::RenderWindow(left->m_hWnd).Pixel(100, 60), kLeftColour);
    EXPECT_EQ(ui::test::RenderWindow(right->m_hWnd).Pixel(100, 60), kRightColour);

    // A change in one pane reaches the other one (the sender is not told) and redraws it.
    left->updates.clear();
    right->updates.clear();
    const int rightDraws = right->draws;
    doc->period = 15;
    doc->UpdateAllViews(left, 7);
    EXPECT_TRUE(left->updates.empty());
    ASSERT_EQ(right->updates.size(), 1u);
    EXPECT_EQ(right->updates[0].sender, left);
    EXPECT_EQ(right->updates[0].hint, 7);
    ui::test::PumpUntilIdle();
    EXPECT_GT(right->draws, rightDraws);

    // The route: the active pane's view, its document, the template, the page frame, the main
    // frame, the application.
    const std::vector<std::string> tail{"doc", "template", "page frame", "main frame", "app"};
    auto routeFrom = [&](const std::string& view) {
        std::vector<std::string> r{view};
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    EXPECT_EQ(RouteOf(kCmdRoute), routeFrom("view 0"));
    // A click into the right pane makes it the active one.
    ui::test::Click(right->m_hWnd, Point(30, 30));
    ui::test::PumpUntilIdle();
    EXPECT_EQ(page->GetActiveView(), right);
    EXPECT_EQ(RouteOf(kCmdRoute), routeFrom("view 1"));
    page->split.SetActivePane(0, 0);
    EXPECT_EQ(RouteOf(kCmdRoute), routeFrom("view 0"));

    // Idle: the tool bar's button follows the active page's document, the status pane the
    // active view.
    FwPageFrame* second = NewPage();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, page);
    auto* doc2 = static_cast<FwPageDoc*>(second->GetActiveDocument());
    ASSERT_NE(doc2, nullptr);
    EXPECT_NE(doc2, doc);
    doc->buyEnabled = false;
    doc2->period = 60;
    app_.OnIdle(0);
    EXPECT_TRUE(main->tools.IsButtonEnabled(kCmdBuy));
    EXPECT_EQ(main->status.GetPaneText(1), "周期 60");
    main->MDIActivate(page);
    Window* focus = Window::GetFocus();
    EXPECT_TRUE(focus && focus->m_hWnd == left->m_hWnd) << "the keyboard goes to the active pane";
    app_.OnIdle(0);
    EXPECT_FALSE(main->tools.IsButtonEnabled(kCmdBuy));
    EXPECT_EQ(main->status.GetPaneText(1), "周期 15");
    EXPECT_TRUE(main->tools.IsButtonEnabled(ID_FILE_NEW)) << "the application's command";
    EXPECT_TRUE(main->tools.IsButtonEnabled(ID_FILE_PRINT)) << "the active pane's command";
}

// ---- 2: the page file keeps the document's fields and the splitter sizes

TEST_F(FrameworkTest, SavedPageOpensAgainWithItsFieldsAndSplitterSizes) {
    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    auto* doc = static_cast<FwPageDoc*>(page->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->code = "AG(T+D)";
    doc->period = 30;
    doc->ratio = 0.375f;
    // The left column keeps a minimum; the user drags the bar from 220 to 263.
    page->split.SetColumnInfo(0, 220, 40);
    page->split.RecalcLayout();
    ui::test::PumpUntilIdle();
    const HWND split = page->split.m_hWnd;
    ui::test::MouseMove(split, Point(220, 100));
    ui::test::MouseDown(split, Point(220, 100));
    ui::test::MouseMove(split, Point(240, 100));
    ui::test::MouseMove(split, Point(263, 100));
    ui::test::MouseUp(split, Point(263, 100));
    ui::test::PumpUntilIdle();
    const Sizes before = SizesOf(page->split);
    ASSERT_EQ(before.c0, 263);
    ASSERT_EQ(before.m0, 40);
    Rect pageRect = RectIn(page->m_hWnd, Main()->m_hWndMDIClient);
    doc->SetModifiedFlag();

    const std::string path = Path("gold.qte");
    Main()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);  // no path yet: Save As asks
    // The save dialog was not answered (the hook declines): nothing written, still modified.
    EXPECT_FALSE(base::File::Exists(path));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(page->GetWindowText(), "gold.qte");

    // The file: view count 2, version 2, the fields, the size words.
    {
        const std::string bytes = ReadAll(path);
        base::Archive ar{std::string_view(bytes)};
        std::int16_t views = 0;
        std::uint16_t version = 0;
        std::string code;
        std::int32_t period = 0;
        std::uint32_t w0 = 0, w2 = 0, w3 = 0;
        float ratio = 0;
        ar >> views >> version >> code >> period >> w0 >> ratio >> w2 >> w3;
        EXPECT_EQ(views, 2);
        EXPECT_EQ(version, 2);
        EXPECT_EQ(code, "AG(T+D)");
        EXPECT_EQ(period, 30);
        EXPECT_EQ(w0, MakeSplitterSizeWord(263, 40));
        EXPECT_EQ(w2, MakeSplitterSizeWord(before.c1, before.m1));
        EXPECT_EQ(w3, MakeSplitterSizeWord(before.r0, before.rm0));
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }

    // Closed, then opened again through the application: a new page frame of the same size.
    page->SendMessage(WM_CLOSE);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(app_.GetOpenDocumentCount(), 0);
    EXPECT_TRUE(boxes_.empty()) << "a saved page closes without a question";
    auto* again = static_cast<FwPageDoc*>(app_.OpenDocumentFile(path.c_str()));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetViews().size(), 2u);
    auto* reopened = static_cast<FwPageFrame*>(again->GetViews()[0]->GetParentFrame());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(Main()->MDIGetActive(), reopened);
    reopened->MoveWindow(pageRect);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(again->code, "AG(T+D)");
    EXPECT_EQ(again->period, 30);
    EXPECT_EQ(again->ratio, 0.375f);
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(again->GetPathName(), path);
    EXPECT_EQ(SizesOf(reopened->split), before);
    EXPECT_EQ(RectIn(reopened->Pane(0)->m_hWnd, reopened->split.m_hWnd).Width(), 263);

    // A file of another page shape (one view) is refused and leaves no frame behind.
    {
        std::string bytes;
        base::Archive ar(&bytes);
        ar << std::int16_t(1) << std::uint16_t(2) << std::string("AU9999") << std::int32_t(5);
        ar.Close();
        ASSERT_TRUE(base::AtomicReplaceFile(Path("one.qte"), bytes));
    }
    EXPECT_EQ(app_.OpenDocumentFile(Path("one.qte").c_str()), nullptr);
    EXPECT_EQ(app_.GetOpenDocumentCount(), 1);
    EXPECT_EQ(Main()->MDIGetActive(), reopened);
}

// ---- 3: printing the active pane to PDF, and print preview in the main frame

TEST_F(FrameworkTest, ActivePanePrintsTwoPagesAndPreviewReturnsToIt) {
    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    FwPageView* right = page->Pane(1);
    page->split.SetActivePane(0, 1);
    ASSERT_EQ(page->GetActiveView(), right);

    if (HavePoppler()) {
        Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        EXPECT_EQ(printDialogs_, 1);
        EXPECT_TRUE(boxes_.empty());
        const std::string pdf = Path("page.pdf");
        const std::string info = Output("pdfinfo '" + pdf + "' 2>/dev/null");
        const auto at = info.find("Pages:");
        ASSERT_NE(at, std::string::npos) << "no PDF written";
        EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2);
        const std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
        std::vector<std::string> pages;
        for (std::size_t start = 0, ff; (ff = text.find('\f', start)) != std::string::npos;
             start = ff + 1)
            pages.push_back(text.substr(start, ff - start));
        ASSERT_EQ(pages.size(), 2u);
        for (UINT p = 1; p <= 2; ++p) {
            EXPECT_NE(pages[p - 1].find(FwPageView::Footer("AU9999", 1, p)), std::string::npos)
                << pages[p - 1];
            EXPECT_EQ(pages[p - 1].find(FwPageView::Footer("AU9999", 1, 3 - p)), std::string::npos);
        }
    } else {
        std::printf("poppler-utils missing: the PDF is not checked\n");
    }

    // Preview covers the main frame's client (bars but the status bar hidden) and takes the
    // commands; closing it gives the page and its active pane back.
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    PreviewView* pv = GetFramePreview(Main());
    ASSERT_NE(pv, nullptr);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(pv->m_pPrintView, right);
    EXPECT_FALSE(IsWindowVisible(Main()->m_hWndMDIClient));
    EXPECT_FALSE(Main()->tools.IsWindowVisible());
    EXPECT_TRUE(Main()->status.IsWindowVisible());
    EXPECT_EQ(Main()->status.GetPaneText(0), "第 1 页 ");
    Main()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NEXT, 0);
    EXPECT_EQ(pv->GetCurrentPage(), 2u);
    Main()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    ui::test::PumpUntilIdle();
    EXPECT_EQ(GetFramePreview(Main()), nullptr);
    EXPECT_TRUE(IsWindowVisible(Main()->m_hWndMDIClient));
    EXPECT_EQ(GetDlgCtrlID(Main()->m_hWndMDIClient), int(AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(Main()->tools.IsWindowVisible());
    EXPECT_EQ(Main()->MDIGetActive(), page);
    EXPECT_EQ(page->GetActiveView(), right);
    EXPECT_EQ(RouteOf(kCmdRoute).front(), "view 1");
    // The keyboard goes back to the pane that was printed.
    Window* focus = Window::GetFocus();
    EXPECT_TRUE(focus && focus->m_hWnd == right->m_hWnd)
        << "focus on " << (focus ? GetClassName(focus->m_hWnd) : std::string("nothing"));

    // Print from the preview's bar: the preview ends and the same pane prints.
    if (HavePoppler()) {
        std::remove(Path("page.pdf").c_str());
        Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        ASSERT_NE(GetFramePreview(Main()), nullptr);
        Main()->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_PRINT, 0);
        ui::test::PumpUntilIdle();
        EXPECT_EQ(GetFramePreview(Main()), nullptr);
        EXPECT_EQ(printDialogs_, 2);
        const std::string text = Output("pdftotext -layout '" + Path("page.pdf") + "' - 2>&1");
        EXPECT_NE(text.find(FwPageView::Footer("AU9999", 1, 2)), std::string::npos) << text;
        EXPECT_EQ(page->GetActiveView(), right);
    }

    // Closing the main frame while it previews ends the preview only.
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    ASSERT_NE(GetFramePreview(Main()), nullptr);
    Main()->SendMessage(WM_CLOSE);
    ui::test::PumpUntilIdle();
    ASSERT_TRUE(IsWindow(mainHwnd_));
    EXPECT_EQ(GetFramePreview(Main()), nullptr);
    EXPECT_TRUE(IsWindowVisible(Main()->m_hWndMDIClient));
    EXPECT_EQ(Main()->MDIGetActive(), page);
    EXPECT_TRUE(boxes_.empty());
}

// The page's menu stays on the main frame's bar while the preview covers the client, so its
// File Close can still be chosen. The page that closes must take only itself with it: the
// preview of its pane ends, the main frame and the other pages stay, and the next page becomes
// the active one.
TEST_F(FrameworkTest, PageClosedDuringItsPreviewLeavesTheMainFrameAndTheOtherPages) {
    FwPageFrame* other = NewPage();
    ASSERT_NE(other, nullptr);
    static_cast<FwPageDoc*>(other->GetActiveDocument())->SetModifiedFlag();
    const HWND otherHwnd = other->m_hWnd;
    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    ASSERT_NE(GetFramePreview(Main()), nullptr);
    EXPECT_EQ(GetMenu(mainHwnd_), 0) << "the page's menu is off while the preview shows";
    Main()->SendMessage(WM_COMMAND, ID_FILE_CLOSE, 0);
    ASSERT_TRUE(IsWindow(mainHwnd_)) << "closing one page destroyed the main frame";
    ui::test::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(otherHwnd));
    EXPECT_TRUE(boxes_.empty()) << "nothing but the unmodified page closed";
    EXPECT_EQ(app_.GetOpenDocumentCount(), 1);
    EXPECT_EQ(GetFramePreview(Main()), nullptr) << "the preview of the closed pane ended";
    EXPECT_TRUE(IsWindowVisible(Main()->m_hWndMDIClient));
    EXPECT_EQ(Main()->MDIGetActive(), other);
    EXPECT_EQ(GetMenu(mainHwnd_), other->m_hMenuShared) << "the remaining page's menu is back";
}

// A modified page whose frame closes during the preview of its pane (the frame's system close,
// or code) is asked about like any other last frame of its document.
TEST_F(FrameworkTest, ModifiedPageClosedDuringItsPreviewIsAskedAbout) {
    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    const HWND pageHwnd = page->m_hWnd;
    static_cast<FwPageDoc*>(page->GetActiveDocument())->SetModifiedFlag();
    Main()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
    ASSERT_NE(GetFramePreview(Main()), nullptr);
    answers_ = {IDCANCEL, IDNO};
    page->SendMessage(WM_CLOSE);
    ASSERT_EQ(boxes_.size(), 1u) << "the modified page closed without a question";
    ASSERT_TRUE(IsWindow(pageHwnd));
    EXPECT_EQ(app_.GetOpenDocumentCount(), 1);
    EXPECT_NE(GetFramePreview(Main()), nullptr) << "a cancelled close changes nothing";
    page->SendMessage(WM_CLOSE);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_FALSE(IsWindow(pageHwnd));
    ASSERT_TRUE(IsWindow(mainHwnd_));
    ui::test::PumpUntilIdle();
    EXPECT_EQ(app_.GetOpenDocumentCount(), 0);
    EXPECT_EQ(GetFramePreview(Main()), nullptr);
    EXPECT_TRUE(IsWindowVisible(Main()->m_hWndMDIClient));
}

// ---- 4: a second program finds the main frame and sends it host codes and instrument codes

TEST(FrameworkPeer, Run) {
    const char* out = std::getenv("FWTEST_PEER");
    const char* store = std::getenv("FWTEST_REGISTRY");
    if (!out || !store) GTEST_SKIP() << "only as the second process of the framework tests";
    base::SetRegistryStorePath(store);
    ui::test::InitHeadless();
    ASSERT_TRUE(StartCopyDataChannel());
    std::optional<SuiteWindowRecord> rec;
    for (auto until = Clock::now() + std::chrono::seconds(5); !rec && Clock::now() < until;) {
        rec = FindSuiteMainWindow();
        if (!rec) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ostringstream results;
    if (rec) {
        Window trading;  // the trading client's window that the host codes name
        EXPECT_TRUE(wintest::MakeTop(trading, 0, 0, 80, 60, WS_POPUP));
        auto send = [&](std::uintptr_t dwData, const std::string& text) {
            COPYDATASTRUCT cds;
            cds.dwData = dwData;
            cds.cbData = std::uint32_t(text.size());  // no terminator
            cds.lpData = text.data();
            LRESULT r = -1;
            if (!SendMessageTimeout(rec->hwnd, WM_COPYDATA, 0, PackPtr(&cds), SMTO_NORMAL, 3000,
                                    &r))
                return LRESULT(-2);
            return r;
        };
        char text[64];
        std::snprintf(text, sizeof text, "%d %d", int(trading.m_hWnd), 9997);
        results << rec->name << ' ' << send(kHostCode, text) << ' ' << send(3, "other");
        LRESULT r1 = -1, r2 = -1;
        const bool ok1 = SendCodeToMainFrame(rec->hwnd, "AU9999", false, &r1);
        const bool ok2 = SendCodeToMainFrame(rec->hwnd, "Ag(T+D)", true, &r2);
        results << ' ' << (ok1 ? r1 : -2) << ' ' << (ok2 ? r2 : -2) << ' ' << trading.m_hWnd;
    } else {
        results << "no-record";
    }
    {
        const std::string tmp = std::string(out) + ".tmp";
        std::ofstream(tmp) << results.str();
        std::rename(tmp.c_str(), out);
    }
    StopCopyDataChannel();
}

TEST_F(FrameworkTest, SecondProcessFindsTheMainFrameAndItsHandlersGetTheCodes) {
    ASSERT_TRUE(StartCopyDataChannel());
    ASSERT_TRUE(PublishMainWindow(Main()->m_hWnd, "Quotation", "行情"));
    const std::string out = Path("peer.txt");
    const std::string log = Path("peer.log");
    Child child;
    {
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=FrameworkPeer.Run";
        char* argv[] = {self.data(), filter.data(), nullptr};
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string s = *e;
            if (s.rfind("FWTEST_", 0) != 0) envs.push_back(s);
        }
        envs.push_back("FWTEST_PEER=" + out);
        envs.push_back("FWTEST_REGISTRY=" + dir_ + "/registry.dat");
        std::vector<char*> envp;
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int rc = posix_spawn(&child.pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&fa);
        ASSERT_EQ(rc, 0);
    }
    // Serve the peer's sends until it ends (at most 20 s).
    int status = -1;
    for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
        ui::test::PumpUntilIdle(20);
        int st = 0;
        if (waitpid(child.pid, &st, WNOHANG) == child.pid) {
            child.pid = -1;
            status = st;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(status, -1) << "the peer did not end in time";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(log);

    std::istringstream results(ReadAll(out));
    std::string name;
    LRESULT host = 0, other = 0, code = 0, named = 0;
    HWND trading = 0;
    ASSERT_TRUE(results >> name >> host >> other >> code >> named >> trading) << ReadAll(out);
    EXPECT_EQ(name, "Quotation");
    EXPECT_EQ(host, 1) << "host codes are answered TRUE";
    EXPECT_EQ(other, 0);
    EXPECT_EQ(code, 106);
    EXPECT_EQ(named, 207);
    FwMainFrame* main = Main();
    ASSERT_EQ(main->copies.size(), 2u);
    EXPECT_EQ(main->copies[0].dwData, kHostCode);
    EXPECT_EQ(main->copies[0].text, std::to_string(int(trading)) + " 9997");
    EXPECT_EQ(main->copies[1].dwData, 3u);
    EXPECT_EQ(main->copies[1].text, "other");
    EXPECT_EQ(main->codes, std::vector<std::string>{"AU9999"});
    EXPECT_EQ(main->namedCodes, std::vector<std::string>{"Ag(T+D)"});
    WithdrawMainWindow(main->m_hWnd);
    EXPECT_FALSE(FindSuiteMainWindow());
}

// ---- 5: closing the main frame asks about the modified page, then the loop ends

bool g_watchdogFired = false;
void Watchdog(HWND, UINT, std::uintptr_t, std::uint32_t) {
    g_watchdogFired = true;
    PostQuitMessage(3);
}

TEST_F(FrameworkTest, MainFrameCloseAsksAboutTheModifiedPageAndRunReturns) {
    FwPageFrame* page = NewPage();
    ASSERT_NE(page, nullptr);
    auto* doc = static_cast<FwPageDoc*>(page->GetActiveDocument());
    const std::string path = Path("silver.qte");
    ASSERT_TRUE(doc->DoSave(path.c_str()));
    doc->period = 240;
    doc->SetModifiedFlag();

    // The first close is cancelled at the question; the second, File Exit through the route to
    // the application, saves and ends the loop.
    answers_ = {IDCANCEL, IDYES};
    ASSERT_TRUE(PostMessage(mainHwnd_, WM_CLOSE, 0, 0));
    ASSERT_TRUE(PostMessage(mainHwnd_, WM_COMMAND, ID_APP_EXIT, 0));
    g_watchdogFired = false;
    const std::uintptr_t watchdog = SetTimer(0, 0, 15000, Watchdog);
    ASSERT_NE(watchdog, 0u);
    const int code = app_.Run();
    KillTimer(0, watchdog);
    EXPECT_FALSE(g_watchdogFired) << "Run did not return by itself";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(mainHwnd_));
    EXPECT_EQ(app_.m_pMainWnd, nullptr);
    EXPECT_FALSE(app_.IsRunning());
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_NE(boxes_[0].text.find("silver.qte"), std::string::npos) << boxes_[0].text;
    EXPECT_EQ(mainAliveAtBox_, (std::vector<bool>{true, true}))
        << "the cancelled close kept the main frame";
    // The answer "yes" saved the page before it closed.
    const std::string bytes = ReadAll(path);
    base::Archive ar{std::string_view(bytes)};
    std::int16_t views = 0;
    std::uint16_t version = 0;
    std::string savedCode;
    std::int32_t period = 0;
    ar >> views >> version >> savedCode >> period;
    EXPECT_EQ(savedCode, "AU9999");
    EXPECT_EQ(period, 240);
    app_.main = nullptr;
}

// ---- a picture of the main frame (not a check): FRAMEWORK_RENDER_PNG=<path>

TEST_F(FrameworkTest, RenderPicture) {
    const char* png = std::getenv("FRAMEWORK_RENDER_PNG");
    if (!png) GTEST_SKIP() << "set FRAMEWORK_RENDER_PNG to write the picture";
    ASSERT_NE(NewPage(), nullptr);
    FwPageFrame* second = NewPage();
    ASSERT_NE(second, nullptr);
    auto* doc = static_cast<FwPageDoc*>(second->GetActiveDocument());
    doc->code = "AG(T+D)";
    doc->UpdateAllViews(nullptr);
    second->split.SetColumnInfo(0, 120, 0);
    second->split.RecalcLayout();
    Main()->SendMessage(WM_COMMAND, ID_WINDOW_TILE_VERT, 0);
    Main()->status.SetPaneText(0, "就绪");
    app_.OnIdle(0);
    ui::test::PumpUntilIdle();
    const ui::test::Image img = ui::test::RenderWindow(Main()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(img, png));
}

}  // namespace
}  // namespace fwtest
