/*
 * Drives the common indicators page inside a real property sheet and compares the page's lists
 * with the global variable map before and after closing. Choose seeds the map through the formula
 * notification, RunPage opens the sheet and works the page from within its modal loop, and
 * CommonNames reads the resulting order back. The three test indicators are registered once for
 * the suite, so their state has to be reset before each test.
 */
#include "dialogs/common_indicators_page.h"

#include "calculators_fixture.h"
#include "chart/formula_bridge.h"
#include "common/ui/property_sheet_base.h"
#include "indicator_formulas.h"

namespace calctest {
namespace {

class CommonIndicatorsPageTest : public CalculatorsTest {
  protected:
    static void SetUpTestSuite() {
        CalculatorsTest::SetUpTestSuite();
        AddTestIndicators({"VOL", "MACD", "KDJ"});
        RegisterCommonTechPage(ui::GetResourceModule("Quotation"));
    }
    void SetUp() override {
        CalculatorsTest::SetUp();
        OnFormulaNotify(nullptr, 0, nullptr, 'd');
        // Flag 1 marks an indicator as common; it would otherwise carry over from the test before,
        // since the indicators outlive a single test.
        for (const char* name : {"VOL", "MACD", "KDJ"}) GetPublicData()->FindExpValue(name, 1)->RemoveFlag(1);
    }
    void Choose(const char* name) {
        CValue* entry = nullptr;
        // A failed ASSERT leaves only this helper; the test itself goes on.
        ASSERT_TRUE(GetPublicData()->formulaTable->LookupFormula(name, 1, &entry));
        OnFormulaNotify(entry, 0, nullptr, '+');
    }
    // Gives the names in map order. A missing map or order gives an empty list, and entries whose
    // expression is not a CExpression are skipped.
    std::vector<std::string> CommonNames() {
        std::vector<std::string> names;
        if (CMapVariabile* map = GetGlobalVariableMap(); map && map->GetOrder())
            for (CValue* entry : *map->GetOrder())
                if (auto* f = dynamic_cast<CExpression*>(entry->GetExpression())) names.push_back(f->GetName());
        return names;
    }
    void RunPage(std::function<void(CCommonTechSetDlg&)> step, int button) {
        CQXPropertySheetBase sheet("系统设置");
        CCommonTechSetDlg page;
        sheet.AddPage(&page);
        // The step captures the page by reference, which holds because DoModal returns before the
        // locals go. The button goes to the sheet's window, not to the page.
        WhenShown(ui::IDCANCEL, [&, button](ui::HWND window) {
            step(page);
            Picture(window, "common_indicators_page");
            ui::Window::FromHandle(window)->SendMessage(ui::WM_COMMAND, ui::WPARAM(button), 0);
        });
        sheet.DoModal();
    }
};

TEST_F(CommonIndicatorsPageTest, TheChosenOrderBecomesTheCommonIndicatorsOnOk) {
    Choose("VOL");
    std::vector<std::string> all, chosen;
    RunPage(
        [&](CCommonTechSetDlg& page) {
            all = page.AllLines();
            // KDJ and MACD added (the second add of MACD selects it), VOL taken out, MACD moved up.
            ui::DlgItemRef<ui::ListBox> left(&page, kCommonAll), right(&page, kCommonChosen);
            // The chosen list goes from VOL to VOL, KDJ, MACD; the repeated add makes no
            // duplicate. Removing VOL leaves KDJ, MACD, and moving row 1 up gives MACD, KDJ.
            left->SetCurSel(0);  // KDJ
            page.SendMessage(ui::WM_COMMAND, kCommonAdd, 0);
            left->SetCurSel(1);  // MACD
            page.SendMessage(ui::WM_COMMAND, kCommonAdd, 0);
            left->SetCurSel(1);
            page.SendMessage(ui::WM_COMMAND, kCommonAdd, 0);
            right->SetCurSel(0);  // VOL
            page.SendMessage(ui::WM_COMMAND, kCommonRemove, 0);
            right->SetCurSel(1);  // MACD
            page.SendMessage(ui::WM_COMMAND, kCommonUp, 0);
            chosen = page.ChosenLines();
        },
        ui::IDOK);
    // The star marks an indicator that was already chosen when the page opened.
    EXPECT_EQ(all, (std::vector<std::string>{"KDJ", "MACD", "VOL*"}));
    EXPECT_EQ(chosen, (std::vector<std::string>{"MACD", "KDJ"}));
    EXPECT_EQ(CommonNames(), (std::vector<std::string>{"MACD", "KDJ"}));
    EXPECT_FALSE(GetPublicData()->FindExpValue("VOL", 1)->GetFlags() & 1);
    EXPECT_TRUE(GetPublicData()->FindExpValue("KDJ", 1)->GetFlags() & 1);
}

TEST_F(CommonIndicatorsPageTest, CancelChangesNothing) {
    Choose("KDJ");
    // The page's own list is emptied, but without OK the map keeps KDJ.
    RunPage(
        [&](CCommonTechSetDlg& page) { page.SendMessage(ui::WM_COMMAND, kCommonRemoveAll, 0); }, ui::IDCANCEL);
    EXPECT_EQ(CommonNames(), (std::vector<std::string>{"KDJ"}));
}

}  // namespace
}  // namespace calctest
