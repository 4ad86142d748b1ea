// The window layer headless with the dialogs' resources, a page frame that records what the
// dialogs ask of it and send through it, message boxes answered by script, steps run inside
// modal loops, and pictures of the windows written beside the tests to look at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "alarm_fixture.h"
#include "base/path.h"
#include "chart/frame_host.h"
#include "common/ui/dialog_pictures.h"
#include "formula/shared_records.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "testing/timer_script.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace dialogtest {

using Script = suitetest::TimerScript<30>;

// A page frame as the dialogs see it: "Compile Data" requests and the packets sent.
class FrameDouble : public ui::FrameWnd, public CQXBaseMainFrame {
  public:
    struct Sent {
        std::vector<uint8_t> packet;
        uint32_t flags;
        int serverKind;
    };
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> requests;
    std::vector<ui::WPARAM> dragKinds;
    std::vector<CodeInfo> dragCodes;
    std::vector<Sent> sent;
    std::function<ui::LRESULT(ui::WPARAM, ui::LPARAM)> onRequest;

    int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int serverKind) override {
        sent.push_back({std::vector<uint8_t>(data, data + length), flags, serverKind});
        return 1;
    }
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override;
    void PostNcDestroy() override {}
};

class DialogTest : public alarmtest::AlarmTest {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::SetResourceHandle(ui::GetResourceModule("Quotation"));
        RegisterDialogPictures(ui::GetResourceHandle());
    }
    void SetUp() override {
        AlarmTest::SetUp();
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            boxCaptions.push_back(call.caption);
            return boxAnswer;
        });
    }
    void TearDown() override {
        Script::Get().Clear();
        ui::test::SetMessageBoxHook(nullptr);
        if (frame_) {
            shell::ForgetConstructedPageFrame(frame_.get());
            if (frame_->GetSafeHwnd()) frame_->DestroyWindow();
            frame_.reset();
        }
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        ui::test::PumpUntilIdle(300);
        AlarmTest::TearDown();
    }
    // The page frame the dialogs find active.
    FrameDouble* Frame() {
        if (!frame_) {
            frame_ = std::make_unique<FrameDouble>();
            const ui::Rect rect(0, 0, 400, 300);
            frame_->CreateFrame("行情报价", ui::WS_OVERLAPPEDWINDOW, &rect);
            shell::RecordConstructedPageFrame(frame_.get());
        }
        return frame_.get();
    }
    static void Pump() { ui::test::PumpUntilIdle(300); }
    // A picture of a top-level window, to look at.
    static void Picture(ui::HWND window, const std::string& name) {
        Pump();
        base::MakePath(base::WinPath(QUOTATION_DIALOGS_PICTURE_DIR));
        EXPECT_TRUE(ui::test::SavePng(ui::test::RenderTopLevelWindow(window),
                                      std::string(QUOTATION_DIALOGS_PICTURE_DIR) + "/" + name + ".png"));
    }
    // The visible top-level window that holds the control, or 0.
    static ui::HWND DialogWith(int control) {
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, control)) return h;
        return 0;
    }
    // Runs the steps once a window with the control shows (inside the modal loop that follows).
    static void WhenUp(int control, std::function<void(ui::HWND)> step) {
        Script::Get().WaitFirst([control] { return DialogWith(control) != 0; });
        Script::Get().Then([control, step] { step(DialogWith(control)); });
    }
    static void Command(ui::HWND dialog, int id) { ui::SendMessage(dialog, ui::WM_COMMAND, ui::WPARAM(id), 0); }

    std::vector<std::string> boxes;
    std::vector<std::string> boxCaptions;
    int boxAnswer = ui::IDOK;

  private:
    std::unique_ptr<FrameDouble> frame_;
};

inline ui::LRESULT FrameDouble::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileData)) {
        requests.push_back({w, l});
        return onRequest ? onRequest(w, l) : 0;
    }
    if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData)) {
        dragKinds.push_back(w);
        if (const auto* choice = ui::UnpackPtr<const WizardResultData>(l)) dragCodes.push_back(choice->code);
        return 1;
    }
    return ui::FrameWnd::WindowProc(m, w, l);
}

}  // namespace dialogtest
