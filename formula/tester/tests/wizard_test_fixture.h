// The backtest pages' fixture: a program folder with the shipped formula trees, a host that
// knows a few instruments, the formula manager over it, and an engine as the sheet's.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "formula_tester/backtest_engine.h"
#include "formula_tester/wizard_page_base.h"
#include "manager_test_support.h"

class CExpression;

namespace wizard_test {

// Answers request 19 from its instruments (the default instrument 0x1101 "000001" for a key it
// does not know, as the quotation client does), 71 with `active`, and counts the keyboard-wizard requests (23).
class WizardHost : public manager_test::TestHost {
  public:
    WizardHost();
    void AddStock(uint16_t market, const char* code, const char* name);
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override;

    std::vector<std::unique_ptr<StockUserInfo>> stocks;
    StockUserInfo fallback;
    StockUserInfo* active = nullptr;  // the instrument of the host's active page (request 71)
    int wizardKeys = 0;
};

class PagesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    CExpression* Formula(const std::string& name, int kind);
    static void Pump();
    // Saves a picture of a window and checks it is not blank.
    static void Picture(ui::HWND window, const std::string& name);
    std::vector<std::string> TakeBoxes();

    manager_test::ProgramFolder folder_;
    WizardHost host_;
    std::unique_ptr<CExchCalcMain> engine_;
    std::vector<std::string> boxes_;  // "title|text"
};

}  // namespace wizard_test
