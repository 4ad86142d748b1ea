// Property page and sheet bases: shaded push buttons on pages and sheets, and the sheet's help
// key of its caption and the active page's.
#include "common/ui/property_sheet_base.h"

#include <ui/commctrl.h>

#include "common/ui/context_help.h"
#include "common/ui/help_glyph.h"
#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Builds a two-page property sheet from templates held in memory and checks which buttons get
// shading and which help key the sheet answers. The fixture registers the templates, the pages
// pick them by id, and the key joins the sheet's caption with the active page's. Help clicks then
// look that key up in the HelpID.cfg setting.
constexpr UINT kPageA = 26010, kPageB = 26011;

DialogTemplate Page(UINT id, const std::string& caption) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = kChildDialogStyle;
    t.cx = 180;
    t.cy = 90;
    t.fontFace = "宋体";
    // One button of each kind, so a test can tell push buttons from check boxes and radio buttons,
    // which are button controls too.
    t.items = {PushButton("恢复默认", 1101, 8, 8, 60, 14), AutoCheckBox("显示网格", 1102, 8, 30, 80, 10),
               AutoRadioButton("日线", 1103, 8, 46, 80, 10)};
    return t;
}

class PropertySheetBaseTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        AddDialogTemplate(GetResourceHandle(), Page(kPageA, "颜色"));
        AddDialogTemplate(GetResourceHandle(), Page(kPageB, "字体"));
    }
};

TEST_F(PropertySheetBaseTest, PagesAndSheetShadeOnlyPushButtonsAndHelpUsesTheActivePage) {
    // The pages are declared before the sheet, which is given pointers to them, so they are
    // destroyed after it.
    CTavPropertyPage a(kPageA), b(kPageB);
    CQXPropertySheetBase sheet("系统设置");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    ui::test::PumpUntilIdle(300);
    // The page's push button is shaded; its check box and radio button are not.
    EXPECT_NE(a.m_ctrlManager.Find(GetDlgItem(a.m_hWnd, 1101)), nullptr);
    EXPECT_EQ(a.m_ctrlManager.Find(GetDlgItem(a.m_hWnd, 1102)), nullptr);
    EXPECT_EQ(a.m_ctrlManager.Find(GetDlgItem(a.m_hWnd, 1103)), nullptr);
    // The sheet's own OK and Cancel are.
    EXPECT_NE(sheet.m_ctrlManager.Find(GetDlgItem(sheet.m_hWnd, IDOK)), nullptr);
    EXPECT_NE(sheet.m_ctrlManager.Find(GetDlgItem(sheet.m_hWnd, IDCANCEL)), nullptr);
    EXPECT_TRUE(sheet.GetExStyle() & WS_EX_CONTEXTHELP);
    EXPECT_TRUE(WantsHelpGlyph(sheet.m_hWnd));

    EXPECT_EQ(sheet.GetHelpKey(), "[系统设置-颜色]");
    // Starts from an empty setting because the text is compared whole below: a key not found is
    // appended as an empty section.
    WriteSetting("HelpID.cfg", "");
    Rect w;
    sheet.GetWindowRect(&w);
    SendMessage(sheet.m_hWnd, WM_NCLBUTTONDOWN, HTHELP,
                MAKELPARAM(std::uint16_t(w.left + 10), std::uint16_t(w.top + 10)));
    ASSERT_NE(GetActiveDataTip(), nullptr);
    EXPECT_EQ(GetActiveDataTip()->m_strText, kNoHelpText);
    EXPECT_EQ(ReadSetting("HelpID.cfg"), "\r\n[系统设置-颜色]\r\n");
    GetActiveDataTip()->Hide();

    // Page indexes start at 0, so this activates b.
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetHelpKey(), "[系统设置-字体]");
    WriteSetting("HelpID.cfg", "[系统设置-字体]\r\n选择各处显示的字体。");
    // Here the hit code is plain caption, so the point, 66 px in from the right edge, has to
    // select help.
    SendMessage(sheet.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION,
                MAKELPARAM(std::uint16_t(w.right - 66), std::uint16_t(w.top + 10)));
    ASSERT_NE(GetActiveDataTip(), nullptr);
    EXPECT_EQ(GetActiveDataTip()->m_strText, "选择各处显示的字体。");
    sheet.DestroyWindow();
}

TEST_F(PropertySheetBaseTest, SheetWithoutCaptionAnswersNoKey) {
    // No page and no window: the key is empty, not a pair of brackets.
    CQXPropertySheetBase sheet("");
    EXPECT_EQ(sheet.GetHelpKey(), "");
}

}  // namespace
}  // namespace dlgbase
