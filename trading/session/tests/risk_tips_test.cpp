// Risk-degree tips, the wind-vane store and windows, and the soft-keyboard switch.
#include "trading/risk_tips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "base/profile.h"
#include "session_doubles.h"
#include "testing/gbk_print.h"
#include "trading/common_helpers.h"

namespace {

using namespace session_doubles;
using namespace trading;

TEST(RiskDegreeListTest, TipsByThresholdLargestFirst) {
    TempFolder dir;
    const std::string ini = dir.Win("Tips.ini");
    // Each entry ends with ∧ and each of its fields, threshold, caption and text, ends with ˇ. The
    // entries are deliberately out of order, so the lookup can't rely on the file's order.
    base::WriteProfileString("Info", "RiskDegree",
                             "80ˇ注意ˇ风险较高ˇ∧60ˇ提示ˇ风险上升ˇ∧100ˇ警告ˇ强平风险ˇ∧", ini);
    RiskDegreeList list;
    list.Load(ini);
    RiskDegreeTip tip;
    // The tip with the largest threshold not above the degree wins: 85 reaches 60 and 80 but not
    // 100, so it takes 80.
    ASSERT_TRUE(list.FindTip(85, tip));
    EXPECT_EQ(tip.threshold, 80);
    EXPECT_GBK_EQ(tip.caption, "注意");
    ASSERT_TRUE(list.FindTip(100, tip));
    EXPECT_GBK_EQ(tip.tipText, "强平风险");
    ASSERT_TRUE(list.FindTip(60, tip));  // a degree equal to a threshold takes its tip
    EXPECT_EQ(tip.threshold, 60);
    EXPECT_FALSE(list.FindTip(59, tip));

    // Loading replaces the earlier tips, so a missing file leaves an empty list instead of the
    // three old entries.
    list.Load(dir.Win("missing.ini"));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_FALSE(list.FindTip(100, tip));
}

// Vane windows made headless; the double records the instruments in creation order.
class HeadlessVanes : public WindVaneWindows {
  public:
    std::vector<std::string> opened;
    std::vector<std::unique_ptr<Probe>> windows;
    // The name is recorded before the window is made, so a failed creation still counts as an
    // attempt. The windows vector owns the Probe objects, and the caller gets only the handle, or
    // 0 on failure.
    ui::HWND Open(const std::string& instrument, ui::HWND) override {
        opened.push_back(instrument);
        auto w = std::make_unique<Probe>();
        if (!w->CreateEx(0, nullptr, "vane", ui::WS_POPUP, 0, 0, 120, 40, 0, 0)) return 0;
        const ui::HWND h = w->m_hWnd;
        windows.push_back(std::move(w));
        return h;
    }
};

class WindVaneTest : public UiTest {};

TEST_F(WindVaneTest, StoreAndWindows) {
    CWindVaneMgr vanes;
    WindVaneData d;
    // A record without prod_code has no key to be stored under and is refused.
    EXPECT_FALSE(vanes.Update(d));
    d.prod_code = "Au(T+D)";
    d.lookPer = "12";
    EXPECT_TRUE(vanes.Update(d));
    EXPECT_EQ(vanes.Get("Au(T+D)").lookPer, "12");
    EXPECT_EQ(vanes.Get("Ag(T+D)").prod_code, "");  // made empty

    TempFolder dir;
    const std::string file = dir.Win("WindVaneInfo.ini");
    base::WriteProfileString("Info", "AllColumnNames", "A∧B∧C∧D∧", file);
    // The indexes point into AllColumnNames from 0, so 0, 1 and 2 give A, B and C, while 9 is
    // skipped. Windows are opened from the last column to the first, hence C, B, A.
    base::WriteProfileString("Info", "UserColumnIndexs", "0∧1∧2∧9∧", file);  // 9: no column
    HeadlessVanes windows;
    EXPECT_TRUE(vanes.OpenWindows(windows, file));
    EXPECT_EQ(windows.opened, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(vanes.Windows().size(), 3u);
    EXPECT_EQ(vanes.FirstClientWidth(), 120);

    // Reopening closes the old ones first.
    const std::vector<ui::HWND> old = vanes.Windows();
    vanes.OpenWindows(windows, file);
    // The handles were copied before reopening because the manager's own list is replaced by the
    // new windows.
    for (ui::HWND h : old) EXPECT_FALSE(ui::IsWindow(h));
    vanes.CloseWindows();
    EXPECT_TRUE(vanes.Windows().empty());
}

class Keyboards : public SoftKeyboards {
  public:
    std::vector<std::unique_ptr<Probe>> made;
    // Keeps every keyboard ever opened, so the size of made counts the calls that opened one, even
    // after its window is closed.
    ui::HWND Open(ui::HWND, int) override {
        auto w = std::make_unique<Probe>();
        if (!w->Make()) return 0;
        const ui::HWND h = w->m_hWnd;
        made.push_back(std::move(w));
        return h;
    }
};

TEST_F(WindVaneTest, SoftKeyboardToggles) {
    CSoftKeyboardSwitch keyboard;
    Keyboards keyboards;
    keyboard.Close();  // none shown: nothing
    keyboard.Toggle(keyboards, 0, 1001);
    EXPECT_TRUE(keyboard.IsShown());
    keyboard.Toggle(keyboards, 0, 1001);
    EXPECT_FALSE(keyboard.IsShown());
    EXPECT_EQ(keyboards.made.size(), 1u);
    // A keyboard that closed itself is forgotten: the next toggle opens a new one.
    keyboard.Toggle(keyboards, 0, 1001);
    // Destroys the window without going through the switch, which must notice by itself that its
    // handle is dead. Otherwise the next toggle would try to close instead of opening.
    keyboards.made.back()->DestroyWindow();
    EXPECT_FALSE(keyboard.IsShown());
    keyboard.Toggle(keyboards, 0, 1001);
    EXPECT_TRUE(keyboard.IsShown());
    // Of the four toggles the second one closes, so three keyboards were made.
    EXPECT_EQ(keyboards.made.size(), 3u);

    std::map<std::string, std::string> cache{{"MaxEntrAmount", "100"}};
    CSoftKeyboardSwitch::ClearParamCache(cache);
    EXPECT_TRUE(cache.empty());
}

TEST(CommonHelpersTest, SplitAndNumberTexts) {
    std::vector<std::string> out;
    SplitStdStrings("a∧b", kListSeparator, out, false, false);
    EXPECT_EQ(out, (std::vector<std::string>{"a"}));  // the text after the last one is dropped
    out.clear();
    // With both flags set, the unclosed last part is kept and the empty part between the two
    // separators is dropped.
    SplitStdStrings("a∧∧b", kListSeparator, out, true, true);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(DoubleToString(0.004, true), "0.000000");
    // With true, 0.005 is added away from zero before printing: 1.234 gives 1.239 and -1.0 gives
    // -1.005. A value as small as 0.004 prints as plain zero and does not become 0.009.
    EXPECT_EQ(DoubleToString(1.234, true), "1.239000");
    EXPECT_EQ(DoubleToString(-1.0, true), "-1.005000");
}

TEST(CommonHelpersTest, ProfileListsReadWholeWithTheirDefault) {
    // The process id in the name keeps test processes running side by side from sharing the file.
    const std::string file = ::testing::TempDir() + "profile_list_" + std::to_string(::getpid()) + ".ini";
    std::string longList;
    // The text comes to 1490 bytes: 10 items of 6, 90 of 7 and 100 of 8, each with its separator.
    // A shortened read would lose item199.
    for (int i = 0; i < 200; ++i) longList += "item" + std::to_string(i) + "^";  // over 500 bytes
    base::WriteProfileString("Display", "Tabs", longList.c_str(), file);
    base::WriteProfileString("Display", "Short", "a^^b", file);
    std::vector<std::string> out;
    ReadProfileList(file, "Display", "Tabs", "^", out);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(out.back(), "item199");
    out.clear();
    ReadProfileList(file, "Display", "Short", "^", out);  // closed by a separator, empties dropped
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"}));
    out.clear();
    // The default is split by the same rules as a stored text, so its unclosed last part "y" is
    // kept too.
    ReadProfileList(file, "Display", "Missing", "^", out, "x^y");
    EXPECT_EQ(out, (std::vector<std::string>{"x", "y"}));
    std::remove(file.c_str());
}

}  // namespace
