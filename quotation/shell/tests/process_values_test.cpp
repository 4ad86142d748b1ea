/*
 * Checks values that exist once per process: the HK delay taken from a login answer, the request
 * switch and server flags, the last page frame and the list of open dialogs. The delay is worked
 * out from its arguments alone. The other tests change shared state and leave the switch on, the
 * flags at 0 and the records empty for whatever runs next.
 */
#include "shell/process_values.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/messages.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

TEST(ProcessValues, HkDelayComesFromTheLoginAnswerOnlyWhenItsFlagIsSet) {
    // The extra bit 0x4000 in the last case does not disturb the result, and 127, the largest
    // value of the signed byte, gives 1270.
    struct Case {
        std::uint16_t flags;
        std::int8_t byte;
        int delay;
    } const cases[] = {
        {0x0000, 5, 0},                                 // no delay flag: real-time HK quotes
        {shell::kServerFlagHkDelay, 5, 50},             // 10 x the byte
        {shell::kServerFlagHkDelay, 0, 1},              // flagged: at least 1
        {shell::kServerFlagHkDelay, -3, 1},             // a negative byte is no delay to undo
        {shell::kServerFlagHkDelay | 0x4000, 127, 1270},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::HkDelayFromLoginAnswer(c.flags, c.byte), c.delay)
            << std::hex << c.flags << " " << int(c.byte);
}

TEST(ProcessValues, SwitchesStartAsTheFramesExpect) {
    EXPECT_TRUE(shell::IsRequestSendingEnabled());
    shell::EnableRequestSending(false);
    EXPECT_FALSE(shell::IsRequestSendingEnabled());
    shell::EnableRequestSending(true);

    // A word that is not zero is not enough: with the heartbeat flag alone the answer stays false.
    shell::SetServerFlagsWord(shell::kServerFlagHeartbeat);
    EXPECT_FALSE(shell::ServerHasStandardPeriods());
    shell::SetServerFlagsWord(shell::kServerFlagStandardPeriod | shell::kServerFlagHeartbeat);
    EXPECT_TRUE(shell::ServerHasStandardPeriods());
    shell::SetServerFlagsWord(0);
}

TEST(ProcessValues, AnOlderFrameEndingKeepsTheLaterFramesRecord) {
    // Made-up addresses will do, because the record only stores and compares the pointers.
    ui::FrameWnd* const first = reinterpret_cast<ui::FrameWnd*>(0x1000);
    ui::FrameWnd* const second = reinterpret_cast<ui::FrameWnd*>(0x2000);
    shell::RecordConstructedPageFrame(first);
    shell::RecordConstructedPageFrame(second);
    shell::ForgetConstructedPageFrame(first);
    EXPECT_EQ(shell::LastConstructedPageFrame(), second);
    shell::ForgetConstructedPageFrame(second);
    EXPECT_EQ(shell::LastConstructedPageFrame(), nullptr);
}

constexpr ui::UINT kNotice = ui::WM_USER + 77;

// Shared by all listeners, since their own counters cannot show who was told first.
std::vector<const ui::Window*> g_toldOrder;

class Listener : public ui::Window {
  public:
    int told = 0;
    bool removeSelf = false;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == kNotice) {
            ++told;
            g_toldOrder.push_back(this);
            // Changes the list from inside the broadcast that is walking it.
            if (removeSelf) shell::RemoveOpenDialog(this);
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

TEST(ProcessValues, OpenDialogsAreToldLastFirstSkippingTheGoneAndTheRemoved) {
    ui::test::InitHeadless();
    Listener a, b, c, gone;
    for (Listener* l : {&a, &b, &c, &gone})
        ASSERT_TRUE(l->CreateEx(0, nullptr, "对话框", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    shell::AddOpenDialog(&a);
    shell::AddOpenDialog(&a);  // no duplicate check: told twice
    shell::AddOpenDialog(&b);
    shell::AddOpenDialog(&gone);
    shell::AddOpenDialog(&c);
    gone.DestroyWindow();
    a.removeSelf = true;  // drops both of its entries while it is told the first time

    // The list is a, a, b, gone, c and is walked from the end: c is told, gone is skipped as its
    // window no longer exists, b is told, then the second a. That one removes both a entries, so
    // the first is never reached.
    shell::BroadcastToOpenDialogs(kNotice, 1, 2);
    EXPECT_EQ(g_toldOrder, (std::vector<const ui::Window*>{&c, &b, &a}));
    EXPECT_EQ(a.told, 1);
    EXPECT_EQ(b.told, 1);
    EXPECT_EQ(gone.told, 0);
    EXPECT_EQ(c.told, 1);
    // Being skipped does not remove an entry: gone is still listed.
    EXPECT_EQ(shell::OpenDialogs(), (std::vector<ui::Window*>{&b, &gone, &c}));

    // The list holds plain pointers to local objects, so they must be taken out before the test
    // returns.
    for (Listener* l : {&b, &gone, &c}) shell::RemoveOpenDialog(l);
    EXPECT_TRUE(shell::OpenDialogs().empty());
    for (Listener* l : {&a, &b, &c}) l->DestroyWindow();
}

}  // namespace
