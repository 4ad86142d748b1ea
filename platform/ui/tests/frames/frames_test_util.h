// Shared pieces of the frame tests: a document, view, template, frame and application that log
// which of them handled a command, the resources of the tests, and a fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_bars.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/win_app.h"
#include "window_test_util.h"

namespace frtest {

using namespace ui;

constexpr UINT kPageResource = 129;    // child frames of the tests, as the page templates
constexpr UINT kMainResource = 32001;  // an SDI frame with menu, accelerators and title
constexpr UINT kBareResource = 32002;  // no resources at all

// Commands: each is handled by the listed places only.
constexpr UINT kCmdAll = 1001;      // view, document, template, frame, application
constexpr UINT kCmdDocUp = 1002;    // document, template, frame, application
constexpr UINT kCmdTmplUp = 1003;   // template, frame, application
constexpr UINT kCmdFrameUp = 1004;  // frame, application
constexpr UINT kCmdApp = 1005;      // application
constexpr UINT kCmdNone = 1006;     // nobody
constexpr UINT kCmdUpdate = 1007;   // an update handler in the document only
constexpr UINT kCmdAccel = 1008;    // the frame; F5 in the resources
constexpr UINT kCmdChild = 1009;    // MDI: child frame and main frame
constexpr UINT kPromptId = 1010;    // a string "Prompt text\nTip"

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class TestDoc : public Document {
    BASE_RUNTIME_CLASS(TestDoc, Document, base::kNoSchema)
    void OnAll() { Log().push_back("doc"); }
    void OnDocUp() { Log().push_back("doc"); }
    void OnUpdateCmd(CmdUI* ui) {
        ui->Enable(false);
        ui->SetCheck(1);
        ui->SetText("Updated");
    }
    DECLARE_MESSAGE_MAP()
};

class TestView : public View {
    BASE_RUNTIME_CLASS(TestView, View, base::kNoSchema)
    struct Activation {
        bool activate;
        View* activated;
        View* deactivated;
    };
    std::vector<Activation> activations;
    int initialUpdates = 0;
    void OnDraw(DC*) override {}
    void OnInitialUpdate() override { ++initialUpdates; }
    void OnActivateView(bool activate, View* a, View* d) override {
        activations.push_back({activate, a, d});
        View::OnActivateView(activate, a, d);
    }
    void OnAll() { Log().push_back("view"); }
    DECLARE_MESSAGE_MAP()
};

class TestTemplate : public MultiDocTemplate {
  public:
    TestTemplate(UINT id, const base::RuntimeClass* doc, const base::RuntimeClass* frame,
                 const base::RuntimeClass* view)
        : MultiDocTemplate(id, doc, frame, view) {}
    void OnCmd(UINT = 0) { Log().push_back("template"); }
    DECLARE_MESSAGE_MAP()
};

class TestFrame : public FrameWnd {
    BASE_RUNTIME_CLASS(TestFrame, FrameWnd, base::kNoSchema)
    void OnCmd(UINT = 0) { Log().push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};

class TestApp : public WinApp {
  public:
    TestApp() : WinApp("FramesTest") {}
    void OnCmd(UINT = 0) { Log().push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

class FramesTest : public wintest::UiTest {
  protected:
    static void SetUpTestSuite() {
        wintest::UiTest::SetUpTestSuite();
        ResourceModule* m = GetResourceModule("FramesTests");
        SetResourceHandle(m);
        m->AddString(kMainResource, "Quotes\nQuote\nQuote\n\n\n");
        m->AddString(kPromptId, "Prompt text\nTip");
        AddMenuTemplate(m, MenuTemplate{kMainResource,
                                        {Popup("&File", {MenuItem("&Open", ID_FILE_OPEN),
                                                         MenuItem("E&xit", ID_APP_EXIT)})}});
        AddMenuTemplate(m,
                        MenuTemplate{kPageResource,
                                     {Popup("&File", {MenuItem("&Close", ID_FILE_CLOSE)}),
                                      Popup("&Window", {MenuItem("&Cascade", ID_WINDOW_CASCADE),
                                                        MenuItem("&Tile", ID_WINDOW_TILE_HORZ)})}});
        AddAcceleratorTemplate(
            m, AcceleratorTemplate{kMainResource, {{FVIRTKEY, 0x74 /*F5*/, kCmdAccel}}});
    }
    void SetUp() override {
        Log().clear();
        boxes.clear();
        test::SetMessageBoxHook([this](const test::MessageBoxCall& c) {
            boxes.push_back(c);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return IDNO;
        });
    }
    void TearDown() override {
        wintest::UiTest::TearDown();
        test::SetMessageBoxHook(nullptr);
    }

    // Routes a command through a frame as a menu click does and answers who took it.
    static std::string Route(FrameWnd* frame, UINT id) {
        Log().clear();
        frame->SendMessage(WM_COMMAND, id, 0);
        return Log().empty() ? std::string("-") : Log().front();
    }
    static Rect RectIn(HWND hwnd, HWND parent) {
        Rect r;
        GetWindowRect(hwnd, &r);
        Point tl(r.left, r.top), br(r.right, r.bottom);
        ScreenToClient(parent, &tl);
        ScreenToClient(parent, &br);
        return Rect(tl.x, tl.y, br.x, br.y);
    }

    std::vector<test::MessageBoxCall> boxes;
    std::vector<int> answers;  // message-box answers in order; IDNO after them
};

}  // namespace frtest
