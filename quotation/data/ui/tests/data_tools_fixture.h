// The data tools' windows in the program as it is wired: message boxes and file dialogs answered
// by script, a page frame of the test's own that keeps what it is told, steps run inside modal
// loops, and pictures of the windows written beside the tests to look at.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/path.h"
#include "program_pages_fixture.h"
#include "shell/process_values.h"
#include "testing/timer_script.h"
#include "ui/common_dialogs.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace datatoolstest {

using Script = suitetest::TimerScript<30>;

class DataToolsTest : public pagestest::ProgramPagesTest {
  protected:
    void SetUp() override {
        ProgramPagesTest::SetUp();
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return boxAnswer;
        });
        ui::test::SetCommonDialogHook([this](ui::test::CommonDialogCall& call) {
            fileCalls.push_back(call);
            if (chosenPath.empty()) return false;
            call.paths = {chosenPath};
            return true;
        });
    }
    void TearDown() override {
        Script::Get().Clear();
        ui::test::SetMessageBoxHook(nullptr);
        ui::test::SetCommonDialogHook(nullptr);
        if (ownedFrame_) {
            shell::ForgetConstructedPageFrame(ownedFrame_.get());
            if (ownedFrame_->GetSafeHwnd()) ownedFrame_->DestroyWindow();
        }
        ProgramPagesTest::TearDown();
        ownedFrame_.reset();
    }
    // The frame becomes the active page frame: the program's own page frames go.
    template <typename Frame>
    Frame* UseFrame(std::unique_ptr<Frame> frame) {
        for (int i = 0; i < 20 && main_->MDIGetActive(); ++i) {
            main_->MDIGetActive()->DestroyWindow();
            Pump();
        }
        Frame* made = frame.get();
        const ui::Rect rect(0, 0, 400, 300);
        made->CreateFrame("行情报价", ui::WS_OVERLAPPEDWINDOW, &rect);
        shell::RecordConstructedPageFrame(made);
        ownedFrame_ = std::move(frame);
        return made;
    }
    static void Picture(ui::HWND window, const std::string& name) {
        Pump();
        base::MakePath(base::WinPath(QUOTATION_DIALOGS_PICTURE_DIR));
        EXPECT_TRUE(ui::test::SavePng(ui::test::RenderTopLevelWindow(window),
                                      std::string(QUOTATION_DIALOGS_PICTURE_DIR) + "/" + name + ".png"));
    }

    std::vector<std::string> boxes;
    int boxAnswer = ui::IDOK;
    std::vector<ui::test::CommonDialogCall> fileCalls;
    std::string chosenPath;  // the file dialogs' answer; empty: cancelled

  private:
    std::unique_ptr<ui::FrameWnd> ownedFrame_;
};

}  // namespace datatoolstest
