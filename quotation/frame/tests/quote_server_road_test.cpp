// The whole road of a request and its answer: the page frame's sender on the quote keeper's
// session (the built libLinvora.so) to the test quote server, which echoes it; the answer comes
// back as "TAV Comm Data" to the main window and reaches the page's view only while its
// requester lives. A push whose length does not fit its head is dropped on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/file.h"
#include "chart/chart_object.h"
#include "common/comm_manager.h"
#include "common/config_store.h"
#include "frame/child_frame.h"
#include "frame/quote_sender.h"
#include "frame/refresh_chain.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "server_settings_fixture.h"
#include "quote_server/quote_server.h"

using frametest::FakeView;
using frametest::Packet;

namespace {

class QuoteServerRoad : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Linvora"));

        quote_server::Scenario scenario;
        scenario.check.user = "user";
        scenario.check.password = "abc123";
        // Right after the login: a tick push cut short, then a sound push.
        auto cut = Packet(0x0601, 30, 0, 4);
        auto push = Packet(0x0A01, 40);
        for (const auto* p : {&cut, &push}) {
            quote_server::Push frame;
            frame.wire = quote_server::Frame(*p);
            scenario.pushes.push_back(frame);
        }
        server_.SetScenario(scenario);
        ASSERT_TRUE(server_.Start());

        page_->AddPageView(&view_);

        shelltest::WriteQuoteServerSettings(dir_, server_.port());
        GetCommDataManager().CreateServerConnections(
            main_->m_hWnd, shell::SuiteMessageId(shell::SuiteMessage::kCommData), true, false,
            false, false, false, false, false, true, nullptr);
        keeper_ = GetCommDataManager().GetKeeper(kServerQuote);
        ASSERT_NE(keeper_, nullptr);
        SetQuoteServiceReady(true);
    }
    void TearDown() override {
        SetQuoteServiceReady(false);
        StopRefreshChain();
        GetCommDataManager().CloseAllConnections();
        Pump();
        server_.Stop();
        PageFrameWindow::TearDown();
    }
    bool Drive(const std::function<bool()>& done, int ticks = 80) {
        for (int i = 0; i < ticks; ++i) {
            if (done()) return true;
            CommThreadData::TimerProc(main_->m_hWnd, 0x113, reinterpret_cast<uintptr_t>(keeper_),
                                      0);
            if (ui::test::PumpUntil(done, 40)) return true;
        }
        return done();
    }
    bool Online() {
        CommConnection* c = keeper_->connection();
        return c && c->HasHandle() && c->IsConnected();
    }
    size_t Count(uint16_t type) const {
        return size_t(std::count(view_.answers.begin(), view_.answers.end(), type));
    }

    quote_server::QuoteServer server_;
    FakeView view_{1};
    CommThreadData* keeper_ = nullptr;
};

TEST_F(QuoteServerRoad, AnswersOfLiveRequestersComeBackBadPushesDoNot) {
    ASSERT_TRUE(Drive([&] { return Online(); })) << "no session";
    // The login answer started the refresh of the pages.
    ASSERT_TRUE(Drive([&] { return view_.refreshed > 0; })) << "no refresh after the login";
    EXPECT_EQ(ArmedRefreshFrame(), page_.get());  // the only page: it arms itself again
    ASSERT_TRUE(Drive([&] { return Count(0x0A01) == 1; })) << "the sound push did not arrive";
    EXPECT_EQ(Count(0x0601), 0u);

    auto requester = std::make_unique<CQXBase>();
    auto request = Packet(0x0402, 28, requester->GetRequesterKey(), 1);
    ASSERT_GT(page_->SendQuotePacket(request.data(), int(request.size()), 0, 0), 0);
    ASSERT_TRUE(Drive([&] { return Count(0x0402) == 1; })) << "the echoed answer did not arrive";

    // The requester is gone before its answer comes back: dropped.
    const uint32_t key = requester->GetRequesterKey();
    requester.reset();
    auto late = Packet(0x0402, 28, key, 1);
    ASSERT_GT(page_->SendQuotePacket(late.data(), int(late.size()), 0, 0), 0);
    auto probe = Packet(0x0A01, 28);
    ASSERT_GT(page_->SendQuotePacket(probe.data(), int(probe.size()), 0, 0), 0);
    ASSERT_TRUE(Drive([&] { return Count(0x0A01) == 2; }));
    EXPECT_EQ(Count(0x0402), 1u);
}

}  // namespace
