/*
 * Tests the hot key that hides and shows the program's windows, from its stored setting to the
 * effect of a press. A double takes the place of the window system: it keeps registrations and
 * notice texts in vectors the fixture owns, where the tests read them. The fixture installs it
 * before the program starts and removes it after the program is gone. Settings are written
 * straight into the public data, and presses are sent to the frame as WM_HOTKEY, so no real key is
 * involved.
 */
#include "shell/boss_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/public_data.h"
#include "common/ui/data_tip.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell_fixture.h"
#include "ui/hot_key.h"
#include "ui/keys.h"

namespace {

using shell::HotKeyCombination;

// The setting is one decimal number: the key code in the low part, and above it 0x10000 for Shift,
// 0x20000 for Ctrl and 0x40000 for Alt. So 131194 is 0x20000 + 122, Ctrl with F11, and 0x60000 is
// Ctrl with Alt. Text that is not wholly a number, a modifier without a key, and F11 alone give
// the default.
TEST(BossKeySetting, ReadsTheHotKeyControlsValueAndFallsBackToCtrlF11) {
    const HotKeyCombination ctrlF11{ui::MOD_CONTROL, ui::VK_F11};
    struct Case {
        // No value stands for a setting that is missing, which is a different case from an empty
        // one.
        std::optional<std::string> value;
        HotKeyCombination key;
    } cases[] = {
        {std::nullopt, ctrlF11},
        {"", ctrlF11},
        {"abc", ctrlF11},
        {"131194x", ctrlF11},
        {"131194", ctrlF11},                                // the default: Ctrl+F11
        {std::to_string(ui::VK_F11), ctrlF11},              // F11 alone
        {std::to_string(0x20000), ctrlF11},                 // Ctrl without a key
        {std::to_string(0x10000 | ui::VK_F11), {ui::MOD_SHIFT, ui::VK_F11}},
        {std::to_string(0x60000 | 'A'), {ui::MOD_CONTROL | ui::MOD_ALT, 'A'}},
        {std::to_string(0x50000 | ui::VK_F2), {ui::MOD_SHIFT | ui::MOD_ALT, ui::VK_F2}},
        {std::to_string(ui::VK_F9), {0, ui::VK_F9}},        // another key may stand alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::BossKeyFromSetting(c.value), c.key) << c.value.value_or("(missing)");
    }
    EXPECT_EQ(shell::HotKeyText(ctrlF11), "Ctrl+F11");
    // The text names the modifiers in the order Ctrl, Alt, Shift, with the key last.
    EXPECT_EQ(shell::HotKeyText({ui::MOD_CONTROL | ui::MOD_ALT | ui::MOD_SHIFT, 'Q'}),
              "Ctrl+Alt+Shift+Q");
}

// The window system's side as a double: registrations kept, the notice's texts recorded.
class HotKeyDouble : public shell::BossKeyPlatform {
  public:
    struct Registration {
        ui::HWND window;
        int id;
        HotKeyCombination key;
    };
    std::vector<Registration>* registered;
    std::vector<std::string>* notices;
    // Set to true, it plays a key that is already taken: registering fails and nothing is
    // recorded.
    bool refuse = false;
    HotKeyDouble(std::vector<Registration>* r, std::vector<std::string>* n) : registered(r), notices(n) {}
    bool RegisterHotKey(ui::HWND window, int id, const HotKeyCombination& key) override {
        if (refuse) return false;
        // Duplicates are not filtered out, so a key registered again without being given up first
        // shows as a second entry.
        registered->push_back({window, id, key});
        return true;
    }
    bool UnregisterHotKey(ui::HWND window, int id) override {
        // A registration is found by window and id together; the key does not matter.
        auto it = std::find_if(registered->begin(), registered->end(),
                               [&](const Registration& r) { return r.window == window && r.id == id; });
        if (it == registered->end()) return false;
        registered->erase(it);
        return true;
    }
    void ShowHiddenNotice(const std::string& text) override { notices->push_back(text); }
};

class BossKeyTest : public shelltest::AppTest {
  protected:
    void SetUp() override {
        // The double goes in before the base SetUp, so the registration made while the program
        // starts is recorded too.
        auto platform = std::make_unique<HotKeyDouble>(&registered, &notices);
        // Kept for switching refuse on later. The shell owns the double, so this pointer is good
        // only until TearDown takes the platform away.
        double_ = platform.get();
        shell::SetBossKeyPlatform(std::move(platform));
        savedLines_ = TipMaxLines;
        savedDelay_ = TipShowDelay;
        AppTest::SetUp();
        Pump();
    }
    void TearDown() override {
        // The display settings outlive the test's program.
        for (const auto& [id, value] : std::vector<std::pair<int, std::string>>{
                 {shell::kBossKeySetting, "131194"}, {shell::kTipMaxLinesSetting, "10"},
                 {shell::kTipDelaySetting, "800"}, {shell::kPageSwitchSetting, "1"},
                 {shell::kBossKeyNoticeSetting, "1"}})
            Set(id, value);
        AppTest::TearDown();
        // The double stays in place until the program is torn down. The tip globals come back
        // last, after the program can no longer change them.
        shell::SetBossKeyPlatform(nullptr);
        TipMaxLines = savedLines_;
        TipShowDelay = savedDelay_;
    }
    // Writes the value only. The key, the tip values and the page switch take effect with
    // ApplySystemParameters, while the notice setting already counts at the next press.
    void Set(int id, const std::string& value) { GetPublicData()->GetSetting(id)->value = value; }
    // The frame goes by the id: the key in the second parameter is the same for a foreign id,
    // which has to be ignored.
    void Press(ui::WPARAM id = shell::kBossKeyHotKeyId) {
        frame->SendMessage(ui::WM_HOTKEY, id, ui::MAKELPARAM(ui::MOD_CONTROL, ui::VK_F11));
        Pump();
    }

    std::vector<HotKeyDouble::Registration> registered;
    std::vector<std::string> notices;
    HotKeyDouble* double_ = nullptr;
    int savedLines_ = 0, savedDelay_ = 0;
};

TEST_F(BossKeyTest, TheFrameHoldsItsKeyFromTheStartAndTakesTheSettingsAgainAfterTheParameterPage) {
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].window, frame->GetSafeHwnd());
    EXPECT_EQ(registered[0].id, shell::kBossKeyHotKeyId);
    EXPECT_EQ(registered[0].key, (HotKeyCombination{ui::MOD_CONTROL, ui::VK_F11}));

    Set(shell::kBossKeySetting, std::to_string(0x60000 | 'A'));
    Set(shell::kTipMaxLinesSetting, "15");
    Set(shell::kTipDelaySetting, "0");
    Set(shell::kPageSwitchSetting, "0");
    // A value no setting here holds, so it is plain afterwards whether the delay was left alone.
    TipShowDelay = 444;
    // Emptied so that the search below sees only what ApplySystemParameters calls.
    calls.clear();
    EXPECT_TRUE(shell::ApplySystemParameters());
    ASSERT_EQ(registered.size(), 1u) << "the old key goes before the new one comes";
    EXPECT_EQ(registered[0].key, (HotKeyCombination{ui::MOD_CONTROL | ui::MOD_ALT, 'A'}));
    EXPECT_EQ(TipMaxLines, 15);
    EXPECT_EQ(TipShowDelay, 444) << "a delay of 0 keeps the tip's own";
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "restart-page-switch") == calls.end());

    Set(shell::kTipDelaySetting, "300");
    Set(shell::kPageSwitchSetting, "5");
    EXPECT_TRUE(shell::ApplySystemParameters());
    EXPECT_EQ(TipShowDelay, 300);
    // The list was not emptied in between, but the check above found no such entry, so this one
    // comes from the second call.
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "restart-page-switch") != calls.end());

    // A key another program holds: the frame goes on without one.
    double_->refuse = true;
    // The old registration is given up before the new one is tried. A refusal therefore leaves no
    // key at all rather than the old one.
    EXPECT_FALSE(frame->RegisterBossKey());
    EXPECT_TRUE(registered.empty());
    EXPECT_FALSE(frame->GetBossKey().IsRegistered());
}

TEST_F(BossKeyTest, ThePressHidesTheProgramsWindowsWithANoticeAndTheNextShowsThemAgain) {
    ASSERT_TRUE(frame->IsZoomed());
    // Two popups beside the frame, one visible and one not, to tell whether the second press shows
    // just what the first one hid.
    ui::Window floating, hidden;
    ASSERT_TRUE(floating.CreateEx(0, nullptr, "浮动", ui::WS_POPUP | ui::WS_VISIBLE, 50, 50, 120, 80, 0, 0));
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, "隐藏", ui::WS_POPUP, 60, 60, 120, 80, 0, 0));
    Pump();

    Press(shell::kBossKeyHotKeyId + 1);  // not ours
    EXPECT_TRUE(frame->IsWindowVisible());

    Press();
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(floating.IsWindowVisible());
    ASSERT_EQ(notices.size(), 1u);
    // The notice has to name the key, as the user needs it to get the windows back.
    EXPECT_NE(notices[0].find("Ctrl+F11"), std::string::npos) << notices[0];

    Press();
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(frame->IsZoomed()) << "the frame comes back as it was";
    EXPECT_TRUE(floating.IsWindowVisible());
    EXPECT_FALSE(hidden.IsWindowVisible()) << "a window hidden before stays hidden";
    // Showing the windows again gives no notice, so the count stays at one.
    EXPECT_EQ(notices.size(), 1u);

    // Without the notice setting the windows just go.
    Set(shell::kBossKeyNoticeSetting, "0");
    Press();
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(notices.size(), 1u);
    Press();
    EXPECT_TRUE(frame->IsWindowVisible());
    floating.DestroyWindow();
    hidden.DestroyWindow();
}

}  // namespace
