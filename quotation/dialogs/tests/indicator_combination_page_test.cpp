/*
 * Tests a settings page that edits named combinations of indicators, each stored as a text of
 * names joined by semicolons. RunPage puts the page into a sheet, runs the test's step on it and
 * then cancels the sheet, so DoModal returns. The tests prepare combinations with WriteTechUnion
 * beforehand and read the result with ReadTechUnion afterwards.
 */
#include "dialogs/indicator_combination_page.h"

#include "calculators_fixture.h"
#include "common/ui/property_sheet_base.h"
#include "dialogs/indicator_combinations.h"
#include "indicator_formulas.h"
#include "pages/indicator_lists.h"
#include "ui/controls.h"

namespace calctest {
namespace {

class TechUnionPageTest : public CalculatorsTest {
  protected:
    // The indicators have to be known before a page opens, since names missing from their list are
    // dropped from the lines shown.
    static void SetUpTestSuite() {
        CalculatorsTest::SetUpTestSuite();
        AddTestIndicators({"VOL", "MACD", "KDJ"});
        RegisterTechUnionPage(ui::GetResourceModule("Quotation"));
    }
    // Runs the page in a sheet; `step` acts on the page.
    void RunPage(std::function<void(CTechUnionDlg&, ui::Window*)> step) {
        CQXPropertySheetBase sheet("系统设置");
        CTechUnionDlg page;
        sheet.AddPage(&page);
        // The sheet holds the page: its own Cancel button is what shows first.
        WhenShown(ui::IDCANCEL, [&](ui::HWND window) {
            step(page, ui::Window::FromHandle(window));
            ui::Window::FromHandle(window)->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        sheet.DoModal();
    }
};

TEST_F(TechUnionPageTest, TheDefaultIsWrittenShownAndNeitherEditedNorDeleted) {
    std::vector<std::string> lines;
    bool saveEnabled = true;
    RunPage([&](CTechUnionDlg& page, ui::Window* sheet) {
        lines = page.Lines();
        saveEnabled = page.GetDlgItem(kUnionSave)->IsWindowEnabled();
        Picture(sheet->m_hWnd, "indicator_combination_page");
        page.SendMessage(ui::WM_COMMAND, kUnionDelete, 0);
    });
    // Nothing was stored beforehand, so this text was written by the page itself.
    EXPECT_EQ(ReadTechUnion("缺省"), "VOL;MACD");
    EXPECT_EQ(lines, (std::vector<std::string>{"VOL", "MACD"}));
    EXPECT_FALSE(saveEnabled);
    EXPECT_EQ(boxes, (std::vector<std::string>{"“缺省”组合图不能删除!"}));
}

TEST_F(TechUnionPageTest, MovedAndRemovedLinesAreWrittenBySaveAndUnknownPanesDropOut) {
    WriteTechUnion("缺省", "VOL;MACD");
    // "NOSUCH" is no known indicator and "MA,VOL" is not a single known name, so three of the five
    // entries remain.
    WriteTechUnion("趋势", "KDJ;NOSUCH;VOL;MA,VOL;MACD");
    std::vector<std::string> shown;
    RunPage([&](CTechUnionDlg& page, ui::Window*) {
        ui::DlgItemRef<ui::ComboBox> names(&page, kUnionNames);
        names->SetCurSel(1);
        // Setting the selection from code does not notify the page, so the change message is sent
        // by hand to load the chosen combination.
        page.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kUnionNames, ui::CBN_SELCHANGE), ui::LPARAM(names->m_hWnd));
        shown = page.Lines();
        ui::DlgItemRef<ui::ListBox> lines(&page, kUnionLines);
        // KDJ, VOL, MACD becomes KDJ, MACD, VOL after moving index 2 up. Removing index 0 then
        // leaves MACD, VOL, which Save writes.
        lines->SetCurSel(2);
        page.SendMessage(ui::WM_COMMAND, kUnionUp, 0);  // MACD above VOL
        lines->SetCurSel(0);
        page.SendMessage(ui::WM_COMMAND, kUnionRemoveLine, 0);
        page.SendMessage(ui::WM_COMMAND, kUnionSave, 0);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"KDJ", "VOL", "MACD"}));
    EXPECT_EQ(ReadTechUnion("趋势"), "MACD;VOL");
}

}  // namespace
}  // namespace calctest
