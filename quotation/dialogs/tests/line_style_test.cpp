// The line style editors: the sample lists' entries and their selection by value, the style
// page refusing to apply without a width, the level page's negative levels, the colour item's
// pen dialog, the drawings' property sheet and the drawn-line list of a figure.
#include "dialogs/line_style.h"

#include "chart/chart_view.h"
#include "chart/user_line_base.h"
#include "dialogs/draw_line_list.h"
#include "figures/figure_drawings.h"
#include "figures/minute_figure.h"
#include "tools/drawing_tools.h"
#include "settings_fixture.h"
#include "tools/draw_tool.h"
#include "ui/property_sheet.h"

namespace settingstest {
namespace {

using namespace dialogs;

class LineStyleTest : public SettingsTest {
  protected:
    // The combos and edits belong to the active page's window, so they are looked up there and not
    // in the sheet.
    static ui::HWND Page(ui::HWND sheet) { return ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND)); }
    // CB_GETCURSEL gives -1 when no entry is selected, which is how the tests recognise a value
    // missing from the list.
    static int Selection(ui::HWND page, int id) { return int(ui::SendMessage(ui::GetDlgItem(page, id), ui::CB_GETCURSEL)); }
};

TEST_F(LineStyleTest, TheStylePageSelectsItsValuesAndRefusesToApplyWithoutAWidth) {
    CQXPropertySheetBase sheet("属性");
    sheet.m_psh.dwFlags |= ui::PSH_NOAPPLYNOW;
    CLineStylePage page;
    page.m_width = 9;           // no such entry
    page.m_colour = 0x123456;   // not one of the sixteen
    page.m_penStyle = ui::PS_DASH;
    sheet.AddPage(&page);
    std::vector<int> styles;
    bool stayed = false;
    // Registered before DoModal, which blocks until the second OK below closes the sheet.
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND box) {
        ui::HWND p = Page(box);
        EXPECT_EQ(Selection(p, kWidthComboId), -1);
        EXPECT_EQ(Selection(p, kColourComboId), -1);
        // Entries are found by their value, not their position: the list runs 0, 2, 1, 3, 4, so
        // PS_DASH, whose value is 1, sits at index 2.
        EXPECT_EQ(Selection(p, kStyleComboId), 2);  // solid, dot, dash, ...
        auto* combo = dynamic_cast<CLineStyleComboBox*>(ui::Window::FromHandlePermanent(ui::GetDlgItem(p, kStyleComboId)));
        for (int i = 0; combo && i < combo->GetCount(); ++i) styles.push_back(combo->ItemAt(i)->value);
        // No width is selected yet, so this OK must leave the sheet open.
        Press(box, ui::IDOK);
        stayed = ui::IsWindowVisible(box);
        // Widths start at 1, so index 2 gives the width 3 expected below.
        ui::SendMessage(ui::GetDlgItem(p, kWidthComboId), ui::CB_SETCURSEL, 2);
        ui::SendMessage(ui::GetDlgItem(p, kColourComboId), ui::CB_SETCURSEL, 5);
        ui::SendMessage(ui::GetDlgItem(p, kWidthComboId), ui::CB_SHOWDROPDOWN, 0);
        Save(box, "line_style_page");
        ui::CheckDlgButton(p, kExtendRightId, 1);
        // CheckDlgButton changes only the box and sends no notification, so the click is sent
        // separately for the page to act on.
        ui::SendMessage(p, ui::WM_COMMAND, ui::MAKEWPARAM(kExtendRightId, ui::BN_CLICKED), ui::LPARAM(ui::GetDlgItem(p, kExtendRightId)));
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IDOK);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(styles, (std::vector<int>{0, 2, 1, 3, 4}));
    EXPECT_EQ(page.m_width, 3);
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(page.m_colour, 0x0000FFu);  // "红色"
    EXPECT_EQ(page.m_extendRight, 1);
}

TEST_F(LineStyleTest, LevelsAreShownWithSixDecimalsAndNegativeOnesTurnOff) {
    CQXPropertySheetBase sheet("属性");
    CLineStatPage page;
    // Only levels 0 and 3 get a value. A level that is not zero opens with its box checked, while
    // one at zero opens with its edit disabled.
    page.m_levels[0] = 0.618;
    page.m_levels[3] = 2;
    sheet.AddPage(&page);
    std::string first;
    bool fourthOn = false, secondEnabled = true;
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND box) {
        ui::HWND p = Page(box);
        first = ui::GetWindowText(ui::GetDlgItem(p, kLevelEditFirst));
        fourthOn = ui::IsDlgButtonChecked(p, kLevelCheckFirst + 3) != 0;
        secondEnabled = ui::IsWindowEnabled(ui::GetDlgItem(p, kLevelEditFirst + 1));
        Save(box, "line_levels_page");
        // The box stays checked, yet the negative text comes back as 0.0, which is the value of a
        // level that is off.
        ui::SetWindowText(ui::GetDlgItem(p, kLevelEditFirst + 3), "-5");
        // Level 6 starts at zero, so its box is checked and the click sent before the text is set.
        ui::CheckDlgButton(p, kLevelCheckFirst + 6, 1);
        ui::SendMessage(p, ui::WM_COMMAND, ui::MAKEWPARAM(kLevelCheckFirst + 6, ui::BN_CLICKED), ui::LPARAM(ui::GetDlgItem(p, kLevelCheckFirst + 6)));
        ui::SetWindowText(ui::GetDlgItem(p, kLevelEditFirst + 6), "1.5");
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IDOK);
    EXPECT_EQ(first, "0.618000");
    EXPECT_TRUE(fourthOn);
    EXPECT_FALSE(secondEnabled);
    EXPECT_EQ(page.m_levels[3], 0.0);
    // The levels in use move to the front in their order and zeros follow: 1.5 goes from slot 6 to
    // slot 1, because slots 1 to 5 are zero.
    const auto compact = CompactLevels(page.m_levels);
    EXPECT_EQ(compact[0], 0.618);
    EXPECT_EQ(compact[1], 1.5);
    EXPECT_EQ(compact[2], 0.0);
}

TEST_F(LineStyleTest, AColourItemsPenAndADrawingsPropertiesComeBackOnOk) {
    // This points at the item in the shared public data, and the dialog writes its choice into
    // that same item on OK.
    ColorProperty* item = GetPublicData()->FindColorProperty(kColorRise);
    ASSERT_NE(item, nullptr);
    item->penWidth = 2;
    item->penStyle = ui::PS_SOLID;
    WhenUp(kStyleComboId, [&](ui::HWND box) {
        // Width 2 stands at index 1; likewise index 4 chosen below becomes width 5.
        EXPECT_EQ(int(ui::SendMessage(ui::GetDlgItem(box, kWidthComboId), ui::CB_GETCURSEL)), 1);
        Save(box, "set_line_style");
        ui::SendMessage(ui::GetDlgItem(box, kStyleComboId), ui::CB_SETCURSEL, 1);  // dot
        ui::SendMessage(ui::GetDlgItem(box, kWidthComboId), ui::CB_SETCURSEL, 4);
        Press(box, ui::IDOK);
    });
    CDlgSetLineStyle dialog(item);
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(item->penStyle, ui::PS_DOT);
    EXPECT_EQ(item->penWidth, 5);

    // Editing goes through the sheet registered with chart_tools, so it must be installed before
    // GetLinePropertySheet is asked for it.
    InstallLinePropertySheet();
    chart_tools::LineProperties pen{ui::PS_SOLID, 1, 0x00FF00};
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND box) {
        ui::HWND p = Page(box);
        // For a drawing edited through LineProperties the extension box is disabled.
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(p, kExtendLeftId)));
        ui::SendMessage(ui::GetDlgItem(p, kWidthComboId), ui::CB_SETCURSEL, 3);
        Press(box, ui::IDOK);
    });
    ASSERT_NE(chart_tools::GetLinePropertySheet(), nullptr);
    EXPECT_TRUE(chart_tools::GetLinePropertySheet()->Edit("线段", &pen));
    EXPECT_EQ(pen.penWidth, 4);
    // The colour was not touched in the dialog and must come back as it went in.
    EXPECT_EQ(pen.colour, 0x00FF00u);
    // The registration outlives this test's scope, so it is taken back here.
    chart_tools::SetLinePropertySheet(nullptr);
}

// Ignores requests to redraw an object, so the list dialog can be given a view that does no
// painting for it.
class CountingView : public CQXView {
  public:
    void InvalidateObject(CQXBase*) override {}
};

TEST_F(LineStyleTest, TheLineListDeletesRowAndLineTogether) {
    CQXMinuteFigure figure;
    CountingView view;
    const char* names[] = {"线段", "射线", "平行线"};
    const ui::COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    // The tools are installed before CreateDrawLine is asked for a line by its command.
    chart_tools::InstallDrawingTools();
    for (int i = 0; i < 3; ++i) {
        auto line = CreateDrawLine(chart_tools::kCmdTrendLine, ui::Rect(10 * i, 10, 50, 60), &figure);
        ASSERT_NE(line, nullptr);
        std::snprintf(line->toolText, sizeof line->toolText, "%s", names[i]);
        line->colour = colours[i];
        // The line moves into the figure, which owns it from here on; the local pointer is empty
        // afterwards.
        figure.AppendDrawLine(std::move(line));
    }
    // Remembers the third line by address. Deleting the second shifts the owning pointers but not
    // the objects, so the same address must turn up at index 1.
    const CDrawLine* last = figure.GetDrawLines()[2].get();
    int rowsAfterDelete = 0;
    WhenUp(kDrawLineListBoxId, [&](ui::HWND box) {
        Save(box, "draw_line_list");
        ui::SendMessage(ui::GetDlgItem(box, kDrawLineListBoxId), ui::LB_SETCURSEL, 1);
        Press(box, kDrawLineDeleteId);
        // Counted while the box is still open, since the row has to go at the moment of deletion
        // and not on closing.
        rowsAfterDelete = int(ui::SendMessage(ui::GetDlgItem(box, kDrawLineListBoxId), ui::LB_GETCOUNT));
        Press(box, ui::IDCANCEL);
    });
    CDlgDrawObjList dialog(&figure, &view, nullptr);
    dialog.DoModal();
    EXPECT_EQ(rowsAfterDelete, 2);
    ASSERT_EQ(figure.GetDrawLines().size(), 2u);
    EXPECT_EQ(figure.GetDrawLines()[1].get(), last);

    WhenUp(kDrawLineListBoxId, [&](ui::HWND box) {
        Press(box, kDrawLineDeleteAllId);
        Press(box, kDrawLineDeleteAllId);  // nothing left: nothing happens
        Press(box, ui::IDCANCEL);
    });
    // The figure still holds the two lines left by the first dialog.
    CDlgDrawObjList again(&figure, &view, nullptr);
    again.DoModal();
    EXPECT_TRUE(figure.GetDrawLines().empty());

    // Without a figure the buttons do nothing.
    WhenUp(kDrawLineListBoxId, [&](ui::HWND box) {
        Press(box, kDrawLineDeleteId);
        Press(box, kDrawLinePropertiesId);
        Press(box, ui::IDCANCEL);
    });
    CDlgDrawObjList none(nullptr, &view, nullptr);
    none.DoModal();
    EXPECT_EQ(none.RowCount(), 0);
}

}  // namespace
}  // namespace settingstest
