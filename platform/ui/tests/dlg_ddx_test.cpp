// Data exchange and validation: values into the controls and back, the parse rules, and a
// failure that reports, keeps the focus in the control and keeps the dialog open.
#include <gtest/gtest.h>

#include "dlg_test_util.h"
#include "ui/ddx.h"

namespace dlgtest {
namespace {

// Creates dialogs from one template and moves values both ways through DoDataExchange:
// UpdateData(false) fills the controls from the members, UpdateData(true) reads them back and
// validates. Creation already does the first load through OnInitDialog, so members that matter to
// it are set beforehand. Failures show up in the fixture's `boxes`, which a test clears before it
// provokes another one. The radio ids are consecutive because CheckRadioButton takes a first and a
// last id.
constexpr int kName = 1101, kCount = 1102, kRate = 1103, kFlag = 1104, kModeA = 1110, kModeB = 1111,
              kModeC = 1112, kKind = 1120, kAfter = 1130;

DialogTemplate DdxTemplate() {
    DialogTemplate t;
    t.caption = "数据交换";
    t.cx = 200;
    t.cy = 120;
    t.fontFace = "宋体";
    // B and C take plain WS_VISIBLE instead of V, so the radio group is a single tab stop.
    const std::uint32_t V = WS_VISIBLE | WS_TABSTOP;
    // WS_GROUP on A starts the radio group and WS_GROUP on the combo ends it, so the radio index
    // counts A, B and C as 0, 1 and 2.
    t.items = {
        Control("", kName, kTestEdit, V, 7, 7, 100, 12),
        Control("", kCount, kTestEdit, V, 7, 22, 100, 12),
        Control("", kRate, kTestEdit, V, 7, 37, 100, 12),
        Control("&Flag", kFlag, kTestButton, V | kBsAutoCheck, 7, 52, 60, 10),
        Control("A", kModeA, kTestButton, V | WS_GROUP | kBsAutoRadio, 7, 64, 30, 10),
        Control("B", kModeB, kTestButton, WS_VISIBLE | kBsAutoRadio, 40, 64, 30, 10),
        Control("C", kModeC, kTestButton, WS_VISIBLE | kBsAutoRadio, 73, 64, 30, 10),
        Control("", kKind, kTestCombo, V | WS_GROUP, 7, 78, 100, 60),
        Control("", kAfter, kTestEdit, V, 110, 7, 60, 12),
        Control("确定", IDOK, kTestButton, V | WS_GROUP | kBsDefPush, 90, 100, 50, 14),
        Control("取消", IDCANCEL, kTestButton, V | kBsPush, 144, 100, 50, 14),
    };
    return t;
}

// The limits are members, not constants, so that a test can move them between two UpdateData
// calls. The starting values pass their own checks, which lets creation load them without a
// report.
class DdxDialog : public Dialog {
  public:
    std::string name = "张三";
    int count = 12;
    double rate = 0.125;
    int flag = 1;
    int mode = 2;
    int kind = 1;
    std::string after = "x";
    int maxName = 16;
    int countMin = 1, countMax = 99;

  protected:
    bool OnInitDialog() override {
        // The list has to be filled before the base call, because that call runs the exchange that
        // selects by index. With kind 1 it then finds 白银.
        auto* combo = Ctl<TestCombo>(m_hWnd, kKind);
        combo->items = {"黄金", "白银", "铂金"};
        return Dialog::OnInitDialog();
    }
    // One function serves both directions. Each DDV call directly follows the DDX call of its
    // control, so a failure points at that control. kAfter comes last: if its member is unchanged
    // after a failure, the exchange stopped early.
    void DoDataExchange(DataExchange* pDX) override {
        DDX_Text(pDX, kName, name);
        DDV_MaxChars(pDX, name, maxName);
        DDX_Text(pDX, kCount, count);
        DDV_MinMaxInt(pDX, count, countMin, countMax);
        DDX_Text(pDX, kRate, rate);
        DDX_Check(pDX, kFlag, flag);
        DDX_Radio(pDX, kModeA, mode);
        DDX_CBIndex(pDX, kKind, kind);
        DDX_Text(pDX, kAfter, after);
    }
};

using DdxTest = DialogTest;

TEST_F(DdxTest, ValuesGoIntoTheControlsAndComeBack) {
    DdxDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(DdxTemplate()));  // OnInitDialog loads the controls
    const HWND h = dlg.m_hWnd;
    EXPECT_EQ(GetDlgItemText(h, kName), "张三");
    EXPECT_EQ(GetDlgItemText(h, kCount), "12");
    EXPECT_EQ(GetDlgItemText(h, kRate), "0.125");
    EXPECT_EQ(IsDlgButtonChecked(h, kFlag), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, kModeC), 1u);
    EXPECT_EQ(IsDlgButtonChecked(h, kModeA), 0u);
    EXPECT_EQ(GetDlgItemText(h, kKind), "白银");
    EXPECT_EQ(Ctl<TestEdit>(h, kName)->limit, 16);  // DDV_MaxChars limits the edit

    SetDlgItemText(h, kName, "李四");
    // Blanks around the number are accepted, so this reads as 42, which also lies inside 1..99.
    SetDlgItemText(h, kCount, " 42 ");
    SetDlgItemText(h, kRate, "1e-3");
    CheckDlgButton(h, kFlag, 0);
    // DDX_Radio stores the position within the group, not the id: A gives 0, and C gave 2 at the
    // start.
    CheckRadioButton(h, kModeA, kModeC, kModeA);
    SendDlgItemMessage(h, kKind, kCbSetCurSel, 2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.name, "李四");
    EXPECT_EQ(dlg.count, 42);
    EXPECT_DOUBLE_EQ(dlg.rate, 0.001);
    EXPECT_EQ(dlg.flag, 0);
    EXPECT_EQ(dlg.mode, 0);
    EXPECT_EQ(dlg.kind, 2);
    EXPECT_TRUE(boxes.empty());

    // No radio checked reads as -1.
    CheckRadioButton(h, kModeA, kModeC, 0);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.mode, -1);
}

TEST_F(DdxTest, ParseRulesOfTheNumberExchanges) {
    DdxDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(DdxTemplate()));
    // Opening the range to all of int leaves parsing as the only thing that can reject a count.
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so negating
    // it would not be an int constant.
    dlg.countMin = -2147483647 - 1;
    dlg.countMax = 2147483647;
    struct Case {
        const char* count;
        const char* rate;
        bool ok;
        const char* prompt;
    };
    // The rows sit at the edges: 2147483647 is the largest int and one more fails, hexadecimal and
    // trailing letters are refused, and 1e999 is beyond a double. Rows that test the rate use the
    // valid count 3, since a bad count would stop the exchange before the rate is read.
    const Case cases[] = {
        {"\t-7 ", "2.5", true, nullptr},
        {"2147483647", "-0.5", true, nullptr},
        {"2147483648", "1", false, ddx_text::kParseInt},
        {"12a", "1", false, ddx_text::kParseInt},
        {"", "1", false, ddx_text::kParseInt},
        {"0x10", "1", false, ddx_text::kParseInt},
        {"3", "1.5x", false, ddx_text::kParseReal},
        {"3", " ", false, ddx_text::kParseReal},
        {"3", "1e999", false, ddx_text::kParseReal},
    };
    for (const Case& c : cases) {
        boxes.clear();
        SetDlgItemText(dlg.m_hWnd, kCount, c.count);
        SetDlgItemText(dlg.m_hWnd, kRate, c.rate);
        EXPECT_EQ(dlg.UpdateData(true), c.ok) << c.count << " " << c.rate;
        if (c.ok) {
            EXPECT_TRUE(boxes.empty());
        } else {
            // An ASSERT, because boxes[0] is read next and must exist. A size of one also shows
            // that a single failure is reported once.
            ASSERT_EQ(boxes.size(), 1u) << c.count;
            EXPECT_EQ(boxes[0].text, c.prompt);
            EXPECT_EQ(boxes[0].owner, dlg.m_hWnd);
        }
    }
}

TEST_F(DdxTest, AFailedValidationReportsFocusesAndStops) {
    DdxDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(DdxTemplate()));
    const HWND h = dlg.m_hWnd;
    SetDlgItemText(h, kCount, "150");  // outside 1..99
    SetDlgItemText(h, kAfter, "changed");
    // The focus starts on another control so that its move to the count edit can be seen.
    SetFocus(GetDlgItem(h, kName));
    // A marker that no selection call would leave behind; finding 0 later proves that the failure
    // set the selection.
    Ctl<TestEdit>(h, kCount)->selStart = -2;
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "请输入 1 到 99 之间的数值。");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    // The focus is on the failing control with its text selected, and later fields are left.
    EXPECT_EQ(GetFocus(), GetDlgItem(h, kCount));
    EXPECT_EQ(Ctl<TestEdit>(h, kCount)->selStart, 0);
    // Start 0 with end -1 is the Win32 edit convention for selecting the whole text.
    EXPECT_EQ(Ctl<TestEdit>(h, kCount)->selEnd, -1);
    EXPECT_EQ(dlg.after, "x");

    // The limit counts GBK bytes: two Chinese characters are four.
    boxes.clear();
    SetDlgItemText(h, kCount, "5");
    dlg.maxName = 3;
    SetDlgItemText(h, kName, "中文");
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "输入的内容不能超过 3 个字节。");
    EXPECT_EQ(GetFocus(), GetDlgItem(h, kName));
}

TEST_F(DdxTest, OkWithABadValueKeepsTheModalDialogOpen) {
    DdxDialog dlg;
    // This only stores the template; the window is made inside DoModal, so the script must not
    // touch controls before it is visible.
    dlg.InitModalIndirect(DdxTemplate());
    Script s;
    s.WaitFor([&] { return dlg.IsWindowVisible(); })
        .Then([&] {
            SetDlgItemText(dlg.m_hWnd, kCount, "abc");
            Key(VK_RETURN);
        })
        .Then([&] {
            EXPECT_TRUE(dlg.IsWindow());
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kCount));
            SetDlgItemText(dlg.m_hWnd, kCount, "7");
            Key(VK_RETURN);
        });
    // Start comes before DoModal, which does not return until the dialog ends; the steps run from
    // within its message loop.
    s.Start();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.count, 7);
    // Still the one box from "abc": the second Enter passed validation and closed the dialog
    // without a report.
    EXPECT_EQ(boxes.size(), 1u);
}

// The attached window is a member, so it outlives the exchange that attaches it. A nonzero
// `missing` adds a second attach for an id the template lacks.
class AttachDialog : public Dialog {
  public:
    Window name;
    int missing = 0;

  protected:
    void DoDataExchange(DataExchange* pDX) override {
        DDX_Control(pDX, kName, name);
        if (missing) {
            Window other;
            DDX_Control(pDX, missing, other);
        }
    }
};

TEST_F(DdxTest, ControlAttachSubclassesTheItemAndRefusesAMissingOne) {
    AttachDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(DdxTemplate()));
    EXPECT_EQ(dlg.name.m_hWnd, GetDlgItem(dlg.m_hWnd, kName));
    EXPECT_EQ(Window::FromHandlePermanent(dlg.name.m_hWnd), &dlg.name);
    // The control's own behaviour stays below the attached object.
    dlg.name.SendMessage(WM_CHAR, 'q');
    EXPECT_EQ(dlg.name.GetWindowText(), "q");
    // Creation has already attached `name`, so this exchange meets a window that holds its handle
    // and must still succeed.
    ASSERT_TRUE(dlg.UpdateData(true));  // attached once
    dlg.missing = 4321;
    EXPECT_FALSE(dlg.UpdateData(true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ddx_text::kInternalError);
}

TEST_F(DdxTest, ComboStringsMatchByPrefixOrExactly) {
    // The flag picks the matching rule at each exchange, so one open dialog can test both. The
    // items are again added before the base call, which does the first lookup.
    class StringDialog : public Dialog {
      public:
        std::string text;
        bool exact = false;

      protected:
        bool OnInitDialog() override {
            Ctl<TestCombo>(m_hWnd, kKind)->items = {"黄金T+D", "白银T+D", "黄金9999"};
            return Dialog::OnInitDialog();
        }
        void DoDataExchange(DataExchange* pDX) override {
            if (exact) {
                DDX_CBStringExact(pDX, kKind, text);
            } else {
                DDX_CBString(pDX, kKind, text);
            }
        }
    };
    StringDialog dlg;
    dlg.text = "白银";
    ASSERT_TRUE(dlg.CreateIndirect(DdxTemplate()));
    EXPECT_EQ(Ctl<TestCombo>(dlg.m_hWnd, kKind)->sel, 1);  // prefix match selects
    dlg.exact = true;
    // This is the beginning of items 0 and 2 but equals neither, so the exact rule must not pick
    // one of them.
    dlg.text = "黄金";
    ASSERT_TRUE(dlg.UpdateData(false));
    // No exact match: an editable combo shows the text itself.
    EXPECT_EQ(GetDlgItemText(dlg.m_hWnd, kKind), "黄金");
    dlg.text = "黄金9999";
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(Ctl<TestCombo>(dlg.m_hWnd, kKind)->sel, 2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.text, "黄金9999");
}

}  // namespace
}  // namespace dlgtest
