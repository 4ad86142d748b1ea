#include "frame/frame_parts.h"

#include <gtest/gtest.h>

#include "common/comm_manager.h"
#include "frame/quote_sender.h"
#include "frame/quote_service.h"
#include "page_frame_fixture.h"

namespace {

class FirstPages : public shelltest::ShellTest {
  protected:
    void TearDown() override {
        GetCommDataManager().CloseAllConnections();
        StopQuoteService();
        ShellTest::TearDown();
        app_.reset();
    }
    std::unique_ptr<shell::CPellumApp> app_;
};

TEST_F(FirstPages, StartOpensAPageFrameInTheMainFrame) {
    app_ = std::make_unique<shell::CPellumApp>();
    ASSERT_TRUE(app_->InitInstance());
    shell::CMainFrame* main = app_->MainFrame();
    ASSERT_TRUE(main->m_pageList.empty());

    FrameShellParts().OpenFirstPages(*app_);
    Pump();
    ASSERT_EQ(main->m_pageList.size(), 1u);
    auto* page = dynamic_cast<CQXChildFrame*>(shell::GetActiveChildFrame());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main->m_pageList.front(), page);
    EXPECT_TRUE(IsQuoteServiceReady());
    EXPECT_EQ(main->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kGetTavMain), 0, 0),
              ui::PackPtr(static_cast<CQXBaseMainFrame*>(page)));

    // Closed, the frame leaves the main frame's page list.
    page->DestroyWindow();
    Pump();
    EXPECT_TRUE(main->m_pageList.empty());
    EXPECT_TRUE(CQXChildFrame::AllPageFrames().empty());
}

}  // namespace
