// Message maps: lookup in table order, derived class first; commands, id ranges, control
// notifications, WM_NOTIFY, update handlers, registered messages, reflection to the child, and
// default processing through the chain of objects of a subclassed window.
#include "ui/message_map.h"

#include "window_test_util.h"

namespace wintest {
namespace {

std::vector<std::string> g_calls;

const UINT kRegistered = RegisterWindowMessage("UiTest MapMessage");

class BaseView : public Window {
    DECLARE_MESSAGE_MAP()
  public:
    LRESULT OnOne(WPARAM, LPARAM) {
        g_calls.push_back("base:one");
        return 1;
    }
    LRESULT OnTwo(WPARAM w, LPARAM) {
        g_calls.push_back("base:two");
        return LRESULT(w) * 2;
    }
    void OnSave() { g_calls.push_back("base:save"); }
    void OnZoom(UINT id) { g_calls.push_back("base:zoom " + std::to_string(id)); }
    void OnUpdateSave(CmdUI* ui) { ui->Enable(false); }
};

BEGIN_MESSAGE_MAP(BaseView, Window)
ON_MESSAGE(WM_USER + 1, OnOne)
ON_MESSAGE(WM_USER + 2, OnTwo)
ON_COMMAND(57603, OnSave)
ON_COMMAND_RANGE(4096, 4352, OnZoom)
ON_UPDATE_COMMAND_UI(57603, OnUpdateSave)
END_MESSAGE_MAP()

class ChartView : public BaseView {
    DECLARE_MESSAGE_MAP()
  public:
    LRESULT OnOneFirst(WPARAM, LPARAM) {
        g_calls.push_back("chart:one");
        return -1;
    }
    LRESULT OnOneSecond(WPARAM, LPARAM) {
        g_calls.push_back("chart:never");
        return 0;
    }
    LRESULT OnRegistered(WPARAM, LPARAM l) {
        g_calls.push_back("chart:registered");
        return l;
    }
    void OnZoomIn() { g_calls.push_back("chart:zoom in"); }
    bool OnPeriod(UINT id) {
        g_calls.push_back("chart:period " + std::to_string(id));
        return id != 30001;  // 30001 goes on routing
    }
    void OnButtons(UINT id) { g_calls.push_back("chart:button " + std::to_string(id)); }
    void OnEditChange() { g_calls.push_back("chart:edit change"); }
    void OnGridNotify(UINT id, NMHDR* nm, LRESULT* result) {
        g_calls.push_back("chart:grid " + std::to_string(id) + " " + std::to_string(nm->code));
        *result = 55;
    }
    void OnUpdateRange(CmdUI* ui) { ui->SetCheck(ui->m_nID == 4100 ? 1 : 0); }
    void OnPaint() {
        g_calls.push_back("chart:paint");
        Window::OnPaint();  // the default still validates
    }
};

BEGIN_MESSAGE_MAP(ChartView, BaseView)
ON_MESSAGE(WM_USER + 1, OnOneFirst)
ON_MESSAGE(WM_USER + 1, OnOneSecond)
ON_REGISTERED_MESSAGE(kRegistered, OnRegistered)
ON_COMMAND(4097, OnZoomIn)
ON_COMMAND_EX_RANGE(30000, 30010, OnPeriod)
ON_CONTROL_RANGE(0, 1125, 1136, OnButtons)
ON_CONTROL(0x300, 1001, OnEditChange)
ON_NOTIFY_RANGE(-106, 100, 200, OnGridNotify)
ON_UPDATE_COMMAND_UI_RANGE(4096, 4352, OnUpdateRange)
ON_WM_PAINT()
END_MESSAGE_MAP()

class MessageMapTest : public UiTest {
  protected:
    void SetUp() override {
        g_calls.clear();
        ASSERT_TRUE(MakeTop(view));
    }
    LRESULT Command(UINT id, int code = 0, HWND control = 0) {
        return view.SendMessage(WM_COMMAND, MAKEWPARAM(std::uint16_t(id), std::uint16_t(code)),
                                LPARAM(control));
    }
    ChartView view;
};

TEST_F(MessageMapTest, DerivedTableFirstThenBaseInTableOrder) {
    EXPECT_EQ(view.SendMessage(WM_USER + 1), -1);  // pointer-sized answers pass unchanged
    EXPECT_EQ(view.SendMessage(WM_USER + 2, 21), 42);
    EXPECT_EQ(view.SendMessage(kRegistered, 0, LPARAM(-5)), -5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"chart:one", "base:two", "chart:registered"}));
    // Unmapped messages get the default processing.
    EXPECT_EQ(view.SendMessage(WM_USER + 3), 0);
    view.SetWindowText("abc");
    EXPECT_EQ(view.GetWindowText(), "abc");
    // A handler calling the base for the default: WM_PAINT validates.
    view.Invalidate();
    EXPECT_TRUE(GetUpdateRect(view.m_hWnd, nullptr, false));
    view.UpdateWindow();
    EXPECT_EQ(g_calls.back(), "chart:paint");
    EXPECT_FALSE(GetUpdateRect(view.m_hWnd, nullptr, false));
}

TEST_F(MessageMapTest, CommandsRangesAndControlNotifications) {
    struct Case {
        UINT id;
        int code;
        HWND control;
        const char* want;  // null: not handled
    };
    const Case cases[] = {
        {4097, 0, 0, "chart:zoom in"},   // exact entry of the derived class
        {4096, 0, 0, "base:zoom 4096"},  // the base class's range
        {4352, 1, 0, "base:zoom 4352"},  // an accelerator is a command too
        {4353, 0, 0, nullptr},           // just outside the range
        {57603, 0, 0, "base:save"},
        {1125, 0, 0x1234, "chart:button 1125"},  // BN_CLICKED over a range
        {1136, 0, 0x1234, "chart:button 1136"},
        {1137, 0, 0x1234, nullptr},
        {1001, 0x300, 0x1234, "chart:edit change"},
        {1001, 0x400, 0x1234, nullptr},  // another code of the same control
    };
    for (const Case& c : cases) {
        g_calls.clear();
        const LRESULT r = Command(c.id, c.code, c.control);
        SCOPED_TRACE(c.id);
        if (c.want) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(g_calls, std::vector<std::string>{c.want});
        } else {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(g_calls.empty());
        }
    }
    // An "_EX" handler decides whether routing stops.
    EXPECT_TRUE(view.OnCmdMsg(30002, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(view.OnCmdMsg(30001, CN_COMMAND, nullptr, nullptr));
    // Asking for a handler does not run it.
    g_calls.clear();
    HandlerInfo info;
    EXPECT_TRUE(view.OnCmdMsg(4200, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.target, &view);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MessageMapTest, NotificationsCarryTheHeaderAndTheAnswer) {
    NMHDR nm{0x777, 150, -106};
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, 150, ui::PackPtr(&nm)), 55);
    EXPECT_EQ(g_calls, std::vector<std::string>{"chart:grid 150 -106"});
    nm.idFrom = 201;
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, 201, ui::PackPtr(&nm)), 0);
    nm.idFrom = 150;
    nm.code = -105;
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, 150, ui::PackPtr(&nm)), 0);
}

TEST_F(MessageMapTest, UpdateHandlersAndItemsWithoutHandlers) {
    struct Case {
        UINT id;
        bool enabled;
        int check;
        bool ran;
    };
    const Case cases[] = {
        {57603, false, 0, true},  // its update handler disables it
        {4100, true, 1, true},    // the range handler of the derived class checks one id
        {4101, true, 0, true},
        {1125, true, 0, false},   // no update handler, but a command handler: stays enabled
        {9999, false, 0, false},  // neither: disabled
    };
    for (const Case& c : cases) {
        CmdUI ui;
        ui.m_nID = c.id;
        SCOPED_TRACE(c.id);
        EXPECT_EQ(ui.DoUpdate(&view, true), c.ran);
        EXPECT_EQ(ui.m_enabled, c.enabled);
        EXPECT_EQ(ui.m_check, c.check);
    }
}

// A control that answers some of its own notifications.
class ReflectingControl : public Window {
    DECLARE_MESSAGE_MAP()
  public:
    bool passOn = false;
    void OnClickReflect(NMHDR*, LRESULT* result) {
        g_calls.push_back("child:click");
        *result = 1;
    }
    bool OnDblClkReflect(NMHDR*, LRESULT*) {
        g_calls.push_back("child:dblclk");
        return !passOn;  // true: handled here
    }
    void OnChangeReflect() { g_calls.push_back("child:change"); }
    LRESULT OnCtlColor(WPARAM, LPARAM) {
        g_calls.push_back("child:ctlcolor");
        return 0x4455;
    }
};

BEGIN_MESSAGE_MAP(ReflectingControl, Window)
ON_NOTIFY_REFLECT(NM_CLICK, OnClickReflect)
ON_NOTIFY_REFLECT_EX(NM_DBLCLK, OnDblClkReflect)
ON_CONTROL_REFLECT(0x300, OnChangeReflect)
ON_MESSAGE_REFLECT(WM_CTLCOLORSTATIC, OnCtlColor)
END_MESSAGE_MAP()

class Host : public Window {
    DECLARE_MESSAGE_MAP()
  public:
    void OnClick(NMHDR*, LRESULT*) { g_calls.push_back("host:click"); }
    void OnDblClk(NMHDR*, LRESULT* r) {
        g_calls.push_back("host:dblclk");
        *r = 9;
    }
    void OnChange() { g_calls.push_back("host:change"); }
};

BEGIN_MESSAGE_MAP(Host, Window)
ON_NOTIFY(NM_CLICK, 7, OnClick)
ON_NOTIFY(NM_DBLCLK, 7, OnDblClk)
ON_CONTROL(0x300, 7, OnChange)
END_MESSAGE_MAP()

TEST_F(MessageMapTest, NotificationsGoToTheCausingChildFirst) {
    Host host;
    ReflectingControl child;
    ASSERT_TRUE(MakeTop(host));
    ASSERT_TRUE(MakeChild(child, host, Rect(0, 0, 10, 10), 7));
    NMHDR nm{child.m_hWnd, 7, NM_CLICK};
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 7, ui::PackPtr(&nm)), 1);
    EXPECT_EQ(g_calls, std::vector<std::string>{"child:click"});  // handled there: stops

    g_calls.clear();
    nm.code = NM_DBLCLK;
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 7, ui::PackPtr(&nm)), 0);
    child.passOn = true;  // the "_EX" form answering false lets the parent run
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 7, ui::PackPtr(&nm)), 9);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child:dblclk", "child:dblclk", "host:dblclk"}));

    g_calls.clear();
    host.SendMessage(WM_COMMAND, MAKEWPARAM(7, 0x300), LPARAM(child.m_hWnd));
    EXPECT_EQ(host.SendMessage(WM_CTLCOLORSTATIC, 0, LPARAM(child.m_hWnd)), 0x4455);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child:change", "child:ctlcolor"}));
}

// The behaviour of a class (a control's own), made by the class for every window of it.
class Behaviour : public Window {
  public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_USER + 10) return 100 + LRESULT(w);
        if (m == WM_USER + 11) return 11;
        return Window::WindowProc(m, w, l);
    }
};

// A system class that subclasses it and falls back to it.
class Subclasser : public Window {
  public:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_USER + 10) return DefWindowProc(m, w + 1, l) * 2;
        return Window::WindowProc(m, w, l);
    }
};

TEST_F(MessageMapTest, SubclassingFallsBackToTheClassBehaviour) {
    WindowClass wc;
    wc.name = "UiTestBehaviour";
    wc.factory = [] { return std::make_unique<Behaviour>(); };
    ASSERT_TRUE(RegisterClass(wc));
    HWND h = CreateWindowEx(0, "UiTestBehaviour", "", WS_CHILD, 0, 0, 5, 5, view.m_hWnd, 42);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(SendMessage(h, WM_USER + 10, 1, 0), 101);
    Subclasser sub;
    ASSERT_TRUE(sub.SubclassDlgItem(42, &view));
    EXPECT_EQ(Window::FromHandle(h), &sub);
    EXPECT_EQ(SendMessage(h, WM_USER + 10, 1, 0), 204);
    EXPECT_EQ(SendMessage(h, WM_USER + 11, 0, 0), 11);
    EXPECT_EQ(sub.UnsubclassWindow(), h);
    EXPECT_EQ(SendMessage(h, WM_USER + 10, 1, 0), 101);
    // A window without an object still gets a wrapper.
    HWND plain = CreateWindowEx(0, nullptr, "", WS_CHILD, 0, 0, 5, 5, view.m_hWnd, 43);
    Window* wrapper = Window::FromHandle(plain);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->m_hWnd, plain);
    EXPECT_EQ(Window::FromHandlePermanent(plain), nullptr);
}

}  // namespace
}  // namespace wintest
