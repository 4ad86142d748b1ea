/*
 * Builds the surroundings of a wizard page test and takes them down again. Setup copies the
 * formula trees into the test's folder and creates the host window before opening the formula
 * manager, which needs both, and then makes a new engine the current sheet's. During a test,
 * message boxes are recorded and answered at once, and requests for instruments are answered from
 * the host's own list. Teardown detaches the engine and closes the manager before the host window
 * goes.
 */
#include "wizard_test_fixture.h"

#include <cstring>
#include <set>

#include "base/file.h"
#include "base/path.h"
#include "common/code_info.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace wizard_test {

WizardHost::WizardHost() { fallback.codeInfo = CodeInfo(0x1101, "000001"); }

// Each instrument has its own allocation, so the addresses handed out by WindowProc stay valid
// when the vector grows. A name is cut to the size of its field.
void WizardHost::AddStock(uint16_t market, const char* code, const char* name) {
    auto s = std::make_unique<StockUserInfo>();
    s->codeInfo = CodeInfo(market, code);
    std::memcpy(s->name, name, strnlen(name, sizeof s->name));
    stocks.push_back(std::move(s));
}

// A null or unknown key gets the address of the fallback, not null, so the asker must compare
// codes to notice a miss.
ui::LRESULT WizardHost::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    if (m == compileData && w == kRequestInstrument) {
        requests.push_back(w);
        const auto* key = ui::UnpackPtr<const CodeInfo>(l);
        if (key != nullptr)
            for (auto& s : stocks)
                if (s->codeInfo == *key) return ui::PackPtr(s.get());
        return ui::PackPtr(&fallback);
    }
    if (m == compileData && w == 71) return ui::PackPtr(active);
    if (m == compileData && w == kRequestWizardKey) {
        ++wizardKeys;
        return 0;
    }
    return manager_test::TestHost::WindowProc(m, w, l);
}

void PagesTest::SetUpTestSuite() { ui::test::InitHeadless(); }

void PagesTest::SetUp() {
    // The host's heap for formula cells, as the quotation client hands it over.
    manager_test::ResetSharedTables();
    for (const char* name : {kTechTreeName, kExplorerTreeName, kSystemTreeName, kKColorTreeName})
        ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(SUITE_DIST_DIR "/Setting/") + name + ".exp",
                                         folder_.setting + name + ".exp"));
    ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 800, 600, 0, 0));
    // The hook captures this fixture, so TearDown has to remove it before the fixture goes.
    ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
        boxes_.push_back(call.caption + "|" + call.text);
        return ui::IDOK;
    });
    ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall&) { return false; });
    ASSERT_NE(CCompExport::Instance().OpenCompile(host_.GetSafeHwnd(), nullptr, 2), 0);
    // These values are shared by all tests in the process and would otherwise carry over.
    GetBacktestValues() = BacktestValues();
    engine_ = std::make_unique<CExchCalcMain>();
    SetCurrentSheetEngine(engine_.get());
}

void PagesTest::TearDown() {
    SetCurrentSheetEngine(nullptr);
    engine_.reset();
    CCompExport::Instance().CloseCompile();
    ui::test::SetMessageBoxHook(nullptr);
    ui::test::SetCommonDialogHook(nullptr);
    SetHostWindow(0);
    host_.DestroyWindow();
    ui::test::PumpUntilIdle(200);
    manager_test::ResetSharedTables();
}

// Returns null both when the name is unknown for that kind and when its entry holds no formula.
CExpression* PagesTest::Formula(const std::string& name, int kind) {
    CValue* entry = nullptr;
    if (!host_.formulas.LookupFormula(name, kind, &entry)) return nullptr;
    CExpValue* held = HeldFormulaValue(entry);
    return held != nullptr ? held->GetFormula() : nullptr;
}

void PagesTest::Pump() { ui::test::PumpUntilIdle(300); }

void PagesTest::Picture(ui::HWND window, const std::string& name) {
    Pump();
    const ui::test::Image image = ui::test::RenderTopLevelWindow(window);
    std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
    EXPECT_GT(colours.size(), 4u) << name << " is blank";
    EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_TESTER_PICTURE_DIR "/") + name + ".png"));
}

// The swap empties the record, so each call returns only the boxes shown since the last one.
std::vector<std::string> PagesTest::TakeBoxes() {
    std::vector<std::string> taken;
    taken.swap(boxes_);
    return taken;
}

}  // namespace wizard_test
