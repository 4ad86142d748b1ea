// The dial-up dialogs against a scripted remote-access service, and the connect path on this
// system, which has none: the settings that ask for dial-up are reported and the session goes
// out directly.
#include "comm/ui/dial_up_dialogs.h"

#include <ui/message_queue.h>

#include "comm_ui_fixture.h"
#include "common/run_log.h"

namespace commui {
namespace {

using namespace ui;

// Stands in for the remote-access service so that the dialogs can be tested without a modem. It
// answers each dial at once with a fixed handle or a chosen error, and records the parameters
// dialled and the handles hung up for the tests to compare.
class ScriptedDialService : public DialUpService {
  public:
    bool Available() const override { return true; }
    // The outcome follows startError: 0 hands out handle 7, any other code hands out handle 0 and
    // is returned. The 7 is the number the tests later look for in the caller's slot and in
    // hungUp.
    unsigned StartDial(const DialParams& params, DialConnection* connection) override {
        dialled = params;
        *connection = startError ? 0 : 7;
        return startError;
    }
    // Only records the handle, so an empty list proves that the dialog left the line up.
    void HangUp(DialConnection connection) override { hungUp.push_back(connection); }
    // The code is part of the text, so a dial failing with 633 must show a box reading "错误 633".
    std::string ErrorText(unsigned code) override { return "错误 " + std::to_string(code); }

    unsigned startError = 0;
    DialParams dialled;
    std::vector<DialConnection> hungUp;
};

class DialUpTest : public CommUiTest {
  protected:
    // The caption contains the entry name that Entry() sets. Change one without the other and the
    // waits below never find the dialog.
    static HWND Status() { return FindTopLevel("正在与 办公室 连接..."); }
    static DialParams Entry() {
        DialParams p;
        std::strcpy(p.entryName, "办公室");
        std::strcpy(p.userName, "zhang");
        return p;
    }
    // Runs the status dialog; `steps` run once it shows.
    DialConnection RunStatus(ScriptedDialService& service, std::function<void(HWND)> steps) {
        // The dialog writes the connection through this pointer; what is left here after DoModal
        // is what a caller would keep.
        DialConnection slot = 0;
        Script::Get().WaitFirst([] { return Status() != 0; });
        // The steps are queued before DoModal because it returns only once the dialog has closed.
        // Capturing by reference is sound for the same reason: the locals outlive the dialog.
        Script::Get().Then([&] { steps(Status()); });
        CDlgDialStatus dialog(&slot, Entry(), service, nullptr);
        dialog.DoModal();
        return slot;
    }
};

TEST_F(DialUpTest, TheParameterDialogKeepsAnEmptyNumberForThePlaceholder) {
    for (const char* typed : {"", "62001234"}) {
        DialParams params = Entry();
        std::string shown;
        Script::Get().WaitFirst([] { return FindTopLevel("连接到") != 0; });
        Script::Get().Then([&] {
            const HWND dlg = FindTopLevel("连接到");
            // Read before anything is typed, so both rounds must see the placeholder text.
            shown = GetDlgItemText(dlg, kIdDialPhone);
            // In the empty round the field is left alone, so OK finds the placeholder in it and
            // must still give back an empty phone number.
            if (*typed) SetItemText(dlg, kIdDialPhone, typed);
            SetItemText(dlg, kIdDialPassword, "secret");
            if (!*typed) SavePicture(dlg, "dial_param");
            ClickItem(dlg, IDOK);
        });
        CDlgDialParam dialog(&params, nullptr);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(shown, kDefaultNumberText);
        EXPECT_STREQ(params.phoneNumber, typed);
        EXPECT_STREQ(params.userName, "zhang");
        EXPECT_STREQ(params.password, "secret");
    }
}

TEST_F(DialUpTest, TheStatusDialogFollowsTheDialAndKeepsTheLineOnlyWhenItCameUp) {
    ScriptedDialService service;
    std::vector<std::string> texts;
    std::vector<int> frames;
    std::string caption;
    // Connected: the texts follow the states and the handle stays.
    DialConnection slot = RunStatus(service, [&](HWND dlg) {
        caption = Window::FromHandle(dlg)->GetWindowText();
        auto* status = dynamic_cast<CDlgDialStatus*>(Window::FromHandle(dlg));
        for (int i = 0; i < 7; ++i) {
            // The timer message is sent by hand, so the frames don't depend on the clock. The
            // picture number swings between 0 and 3: up to 3, back down to 0, then up again.
            SendMessage(dlg, WM_TIMER, kDialAnimationTimer);
            frames.push_back(status->frame());
        }
        for (DialState s : {DialState::kPortOpened, DialState::kAuthenticate, DialState::kLogonNetwork}) {
            SendMessage(dlg, kDialEventMessage, WPARAM(s), 0);
            texts.push_back(GetDlgItemText(dlg, kIdDialStatusText));
        }
        SavePicture(dlg, "dial_status");
        // Success arrives through the service's callback, which is given no window. No step clicks
        // a button in this run, so this event is what must close the dialog.
        DialEventCallback(kRemoteAccessDialEvent, int(DialState::kConnected), 0);
    });
    EXPECT_EQ(caption, "正在与 办公室 连接...");
    EXPECT_STREQ(service.dialled.userName, "zhang");
    // The first tick ran from the opening's own post before the seven sent here.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
    EXPECT_EQ(texts, (std::vector<std::string>{"正在拨号...", "检验用户名及口令...", "正在进行网络登录..."}));
    EXPECT_EQ(slot, 7u);
    EXPECT_TRUE(service.hungUp.empty());
    // Cancelled while dialling: hung up, no handle.
    slot = RunStatus(service, [&](HWND dlg) { ClickItem(dlg, IDCANCEL); });
    EXPECT_EQ(slot, 0u);
    // Exactly one hang-up, for the handle that StartDial gave out.
    EXPECT_EQ(service.hungUp, (std::vector<DialConnection>{7}));
    // A dial that fails at once: "正在断开...", the error box, no handle and no progress text.
    service.startError = 633;
    service.hungUp.clear();
    // The step does nothing: after the failed start the dialog has to close by itself, or DoModal
    // would not return.
    slot = RunStatus(service, [&](HWND) {});
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"错误 633"}));
}

TEST_F(DialUpTest, TheHangUpQuestionDefaultsToNo) {
    int result = -1;
    Script::Get().WaitFirst([] { return FindTopLevel(kDialUpCaption) != 0; });
    Script::Get().Then([&] {
        const HWND dlg = FindTopLevel(kDialUpCaption);
        SavePicture(dlg, "dial_close");
        // Enter is pressed instead of clicking a button, so the result shows which button is the
        // default.
        test::KeyPress(VK_RETURN);
    });
    CDlgDialClose dialog(nullptr);
    result = dialog.DoModal();
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(DialUpTest, ConnectingWithDialUpOnThisSystemSaysSoAndConnectsDirectly) {
    quote_server::QuoteServer server;
    StartQuoteServer(server, quote_server::LoginReply::kAccept);
    Window notify;
    ASSERT_TRUE(notify.CreateMessageOnly());
    CQXCommunication& comm = CQXCommunication::Instance();
    // The round without dial-up comes second, so it also shows that the message of the first round
    // does not linger in GetLastError.
    for (const bool dialUp : {true, false}) {
        CommSite().useDialUp = dialUp ? 1 : 0;
        std::strcpy(CommSite().dialEntry, "办公室");
        WriteCommSite();
        tagConnectParam record = ServerRecord("行情-测试", "127.0.0.1", server.port());
        record.notifyWindow = notify.m_hWnd;
        record.serverKind = 0x0102;
        TavHandle h = 0;
        // Connect must succeed in both rounds: the missing dial-up is reported as text, not as a
        // failure.
        ASSERT_EQ(comm.Connect(&record, false, nullptr, nullptr, 0, &h), 1);
        char text[128] = {};
        comm.GetLastError(text, sizeof text);
        EXPECT_EQ(std::string(text), dialUp ? kDialUpNotAvailableText : "") << dialUp;
        // The session comes up only while messages are pumped, so the test waits up to five
        // seconds for it.
        EXPECT_TRUE(test::PumpUntil([&] { return comm.IsConnect(h) == 1; }, 5000)) << dialUp;
        comm.Disconnect(h);
    }
    EXPECT_TRUE(boxes.empty());  // no window stands in the way of a reconnecting keeper
    std::string log;
    base::ReadWholeFile(GetRunLogPath(), &log);
    EXPECT_NE(log.find(kDialUpNotAvailableText), std::string::npos);
    server.Stop();
}

}  // namespace
}  // namespace commui
