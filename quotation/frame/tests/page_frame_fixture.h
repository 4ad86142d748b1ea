// The program's main window with one page frame as its active child, in a program folder of its
// own.
#pragma once

#include <memory>

#include "frame/child_frame.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/pellum_app.h"
#include "shell_fixture.h"

namespace frametest {

class PageFrameWindow : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The application comes first because its main window is the page's parent.
        app_ = std::make_unique<shell::CPellumApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = app_->MainFrame();
        page_ = std::make_unique<CQXChildFrame>();
        // The unique_ptr owns the page; if the window deleted itself on destruction, the page
        // would be freed twice.
        page_->m_bDeleteOnDestroy = false;
        ASSERT_TRUE(page_->CreateChild("页面", ui::kFrameDefaultStyle, nullptr, main_));
        page_->ShowWindow(ui::SW_SHOW);
        main_->MDIActivate(page_.get());
        Pump();
    }
    // The page goes before the application that owns its parent window. A test may already have
    // destroyed the window, hence the check.
    void TearDown() override {
        if (page_->IsWindow()) page_->DestroyWindow();
        page_.reset();
        ShellTest::TearDown();
        app_.reset();
    }
    ui::LRESULT Send(shell::SuiteMessage m, ui::WPARAM w, ui::LPARAM l) {
        return main_->SendMessage(shell::SuiteMessageId(m), w, l);
    }
    std::unique_ptr<shell::CPellumApp> app_;
    // Borrowed from app_ and valid only as long as it lives.
    shell::CMainFrame* main_ = nullptr;
    std::unique_ptr<CQXChildFrame> page_;
};

}  // namespace frametest
