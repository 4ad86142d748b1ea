#include "frame/frame_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/comm_manager.h"
#include "frame/answer_check.h"
#include "frame/first_page_view.h"
#include "frame/quote_sender.h"
#include "qdata/qx_disk.h"
#include "quote_server/quote_server.h"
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
    ASSERT_EQ(page->PageViews().size(), 1u);  // the first page's view
    EXPECT_EQ(main->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kGetTavMain), 0, 0),
              ui::PackPtr(static_cast<CQXBaseMainFrame*>(page)));

    // Closed, the frame leaves the main frame's page list.
    page->DestroyWindow();
    Pump();
    EXPECT_TRUE(main->m_pageList.empty());
    EXPECT_TRUE(CQXChildFrame::AllPageFrames().empty());
}

TEST(FirstPage, AsksForTheQuotesOfTheGoldExchangeFirst) {
    FreeAllBourses();
    FirstPageView view(nullptr);
    StockUserInfo* first = nullptr;
    int16_t length = 0;
    EXPECT_EQ(view.MakeRequestPacket(&first, 0, &length, nullptr, nullptr, nullptr), nullptr);

    const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
    ASSERT_GT(ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(),
                                     nullptr),
              0);
    std::vector<StockUserInfo*> list;
    RequestPacket packet = view.MakeRequestPacket(&first, 0, &length, &list, nullptr, nullptr);
    ASSERT_NE(packet, nullptr);
    ASSERT_EQ(length, 20 + 2 * 8);
    QuoteAnswerHead head;
    std::memcpy(&head, packet.get(), sizeof head);
    EXPECT_EQ(head.type, 0x0201);
    EXPECT_EQ(head.key, view.RequesterKey());
    EXPECT_EQ(head.count, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCode(), "AU9999");
    EXPECT_EQ(list.size(), 1u);
    // Its answers are its own: the requester is alive for the gate of the answers.
    EXPECT_EQ(CheckAnswer(packet.get(), size_t(length)), AnswerFault::kNone);
    view.OnAnswer(CommData{packet.get(), length});
    EXPECT_EQ(view.AnswersReceived(), 1);
    FreeAllBourses();
}

// The last step of the close frees the instrument tables with the other shared stores; closing
// the local store before it leaves them (the formula library's close, between the two, writes
// alarms that point at instrument records). It ends the process-wide local store for good, so it
// runs in a process of its own.
TEST(FramePartsDeathTest, TheLastStepOfTheCloseFreesTheSharedStores) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto answer = quote_server::InitAnswer(quote_server::SampleMarkets());
            if (ProcessCodeTablePacket(reinterpret_cast<const char*>(answer.data()), answer.size(),
                                       nullptr) <= 0 ||
                !FindStockByCode("AU9999", 0, kFindByCode, false))
                std::_Exit(2);
            FrameShellParts parts;
            parts.CloseLocalStore();
            if (!FindStockByCode("AU9999", 0, kFindByCode, false)) std::_Exit(3);
            parts.FreeSharedStores();
            std::_Exit(FindStockByCode("AU9999", 0, kFindByCode, false) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
