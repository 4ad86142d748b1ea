/*
 * Checks a futures profit calculator in three layers: the arithmetic, the settings file with its
 * items, and the dialogs on top. The arithmetic tests call ComputeFuturesResults directly and
 * compare with sums done by hand. The fixture's tests work on one INI file below the program
 * folder, some writing it first, and then read back what the code saved. Dialog steps are
 * registered with WhenShown before DoModal and have to end by closing the dialog, or DoModal would
 * not return. Refused input is seen through the texts collected in boxes.
 */
#include "dialogs/futures_calculator.h"

#include "base/file.h"
#include "base/profile.h"
#include "calculators_fixture.h"
#include "common/run_log.h"
#include "ui/controls.h"
#include "ui/test_driver.h"

namespace calctest {
namespace {

// With fee kind 0 the fee is per mille of the opening and closing amounts; with kind 1 it is yuan
// per lot, charged once for each side.
CFSItem Item(float margin, float fee, float lotSize, uint8_t feeKind) {
    CFSItem item;
    item.name = "沪金";
    item.margin = margin;
    item.fee = fee;
    item.lotSize = lotSize;
    item.feeKind = feeKind;
    return item;
}

TEST(FuturesResults, MatchHandComputations) {
    // Margin 10 %, fee 2 per mille, 1000 tons a lot; long 1 lot from 200 to 210:
    // A = 200 * 1 * 1000 = 200000, B = 210000, margins 20000 and 21000,
    // F = 410000 * 2 / 1000 = 820, profit 10000 - 820 = 9180, rate 9180 / 41820 * 100 = 21.951,
    // break-even 200 + 820 / (1 * 1000) = 200.82.
    {
        // The first argument holds opening price, closing price, lots, whether the position is
        // short, then the minimum profit and maximum loss in per cent.
        const FuturesResults r = ComputeFuturesResults({200, 210, 1, false, 0, 0}, Item(10, 2, 1000, 0));
        EXPECT_FLOAT_EQ(r.openAmount, 200000);
        EXPECT_FLOAT_EQ(r.closeAmount, 210000);
        EXPECT_FLOAT_EQ(r.openMargin, 20000);
        EXPECT_FLOAT_EQ(r.closeMargin, 21000);
        EXPECT_FLOAT_EQ(r.fee, 820);
        EXPECT_FLOAT_EQ(r.netProfit, 9180);
        // Rate and prices are optional values, so the test stops here rather than read one that is
        // missing.
        ASSERT_TRUE(r.profitRate && r.breakEven);
        // The capital used is both margins plus the fee: 20000 + 21000 + 820 = 41820.
        EXPECT_NEAR(*r.profitRate, 21.951, 0.001);
        EXPECT_NEAR(*r.breakEven, 200.82, 0.0001);
    }
    // The same with 50 yuan per lot and side: F = 1 * 50 * 2 = 100, profit 9900,
    // break-even 200 + 100 / 1000 = 200.1.
    {
        const FuturesResults r = ComputeFuturesResults({200, 210, 1, false, 0, 0}, Item(10, 50, 1000, 1));
        EXPECT_FLOAT_EQ(r.fee, 100);
        EXPECT_FLOAT_EQ(r.netProfit, 9900);
        EXPECT_NEAR(*r.breakEven, 200.1, 0.0001);
    }
    // Short 1 lot of 1 ton at 100, fee 0.5 yuan per lot and side: F = 1, break-even 100 - 1 = 99;
    // minimum profit 5 %: 99 - 5 = 94; stop-loss 3 %: 99 + 3 = 102; closed at 98: 100 - 98 - 1.
    {
        const FuturesResults r = ComputeFuturesResults({100, 98, 1, true, 5, 3}, Item(10, 0.5f, 1, 1));
        EXPECT_FLOAT_EQ(*r.breakEven, 99);
        EXPECT_FLOAT_EQ(*r.minimumProfitPrice, 94);
        EXPECT_FLOAT_EQ(*r.maximumLossPrice, 102);
        EXPECT_FLOAT_EQ(r.netProfit, 1);
    }
}

TEST(FuturesResults, WithoutLotsOrLotSizeThePricesAndTheRateHaveNoValue) {
    // The break-even price divides the fee by lots * lot size, here 0 * 1000 = 0, so it has no
    // value. The two prices derived from it go with it.
    const FuturesResults noLots = ComputeFuturesResults({200, 210, 0, false, 5, 3}, Item(10, 2, 1000, 0));
    EXPECT_FALSE(noLots.breakEven || noLots.minimumProfitPrice || noLots.maximumLossPrice);
    EXPECT_FALSE(noLots.profitRate);  // nothing used: margins and fee are 0
    // Without a lot size the amounts and margins are 0, but the fee is still 2 lots * 50 * 2 sides
    // = 200. The net profit is then -200 and the rate -200 / 200 * 100 = -100.
    const FuturesResults noSize = ComputeFuturesResults({200, 210, 2, false, 5, 3}, Item(10, 50, 0, 1));
    EXPECT_FALSE(noSize.breakEven);
    ASSERT_TRUE(noSize.profitRate);  // the fee alone is capital used
    EXPECT_FLOAT_EQ(*noSize.profitRate, -100);
}

TEST(FeeNumbers, TextRulesOfTheSettingsDialogs) {
    EXPECT_TRUE(IsPlainNumberText(" 5.5 "));
    // An empty field counts as a plain number, which lets the dialogs accept a blank percentage.
    EXPECT_TRUE(IsPlainNumberText(""));
    EXPECT_FALSE(IsPlainNumberText("5%"));
    EXPECT_FALSE(IsPlainNumberText("-1"));
    EXPECT_EQ(ShortNumberText(5), "5");
    EXPECT_EQ(ShortNumberText(2.5f), "2.5");
    // Zeros are dropped only behind the decimal point: "1000.00" becomes "1000" and keeps its own
    // zeros.
    EXPECT_EQ(ShortNumberText(1000, "%.2f"), "1000");
    EXPECT_TRUE(IsValidFeeItemName("沪金"));
    // An item's name becomes the key of its line in the settings file, so characters with a
    // meaning there are refused, as are blank names.
    for (const char* bad : {"", "  ", "a=b", "[x]", "a;b", "a\nb"}) EXPECT_FALSE(IsValidFeeItemName(bad)) << bad;
}

class FuturesCalculatorTest : public CalculatorsTest {
  protected:
    std::string SettingsPath() { return base::ProgramFolder() + "Setting\\FuturesCalc.ini"; }
    // ASSERT_TRUE needs a function returning void, and a failure leaves this helper, not the test
    // that called it.
    void WriteSettings(const std::string& text) { ASSERT_TRUE(base::AtomicReplaceFile(SettingsPath(), text)); }
};

TEST_F(FuturesCalculatorTest, SettingsSkipMalformedItemsAndComeBackAsWritten) {
    WriteSettings(
        "[futures]\r\n沪金=10.000;2.000;1000.000000;0;0.000;0\r\n坏=1;2\r\n"
        "沪铜=5;50;5;1;1.5;1;extra\r\n[system]\r\nLoss=3\r\nminprofit=5\r\nType=1\r\nMarket=1\r\nT0=0\r\n");
    CFSItemArray settings(SettingsPath());
    // "1;2" has two of the six fields, so that item is skipped and the one after it moves up to
    // index 1. The seventh field, "extra", does no harm.
    ASSERT_EQ(settings.GetSize(), 2);
    EXPECT_EQ(settings.GetItem(0)->name, "沪金");
    EXPECT_EQ(settings.GetItem(1)->name, "沪铜");
    EXPECT_EQ(settings.GetItem(1)->feeKind, 1);
    EXPECT_FLOAT_EQ(settings.GetItem(1)->t0Fee, 1.5f);
    EXPECT_FLOAT_EQ(settings.maximumLoss, 3);
    EXPECT_EQ(settings.direction, 1);
    EXPECT_EQ(settings.selection, 1);
    // The malformed value is reported in the run log.
    std::string log;
    base::ReadWholeFile(GetRunLogPath(), &log);
    EXPECT_NE(log.find("DlgFuturesSetting"), std::string::npos);
    EXPECT_NE(log.find("1;2"), std::string::npos);
    ASSERT_TRUE(settings.Save());
    const base::ProfileFile file(SettingsPath());
    // Saving gives every number its fixed form: three decimals for margin, fee and the fifth
    // field, six for the lot size, none for the two flags. The extra field is gone.
    EXPECT_EQ(file.GetString("futures", "沪铜", ""), "5.000;50.000;5.000000;1;1.500;1");
    EXPECT_EQ(file.GetString("system", "minprofit", ""), "5.000");
    // The skipped item is not written back, so saving leaves two keys out of three.
    EXPECT_EQ(file.KeyNames("futures").size(), 2u);
}

TEST_F(FuturesCalculatorTest, CalculatesTheChosenItemAndDeletingTheLastSelectsTheNewLast) {
    WriteSettings(
        "[futures]\r\nA=10;2;1000;0;0;0\r\nB=10;50;1000;1;0;0\r\nC=5;1;10;0;0;0\r\n[system]\r\nMarket=2\r\n");
    std::vector<std::string> results;
    std::vector<std::string> afterDelete;
    {
        CDlgFuturesCalc calculator(nullptr, SettingsPath());
        WhenShown(kFuturesItems, [&](ui::HWND window) {
            auto* dialog = ui::Window::FromHandle(window);
            ui::DlgItemRef<ui::ComboBox> list(dialog, kFuturesItems);
            // Market=2 in the file is the zero-based index of the item chosen at the start, here
            // the third.
            EXPECT_EQ(list->GetCurSel(), 2);
            // The test sends no selection message after this, so OK has to calculate with the item
            // the list shows at that moment, A.
            list->SetCurSel(0);
            dialog->SetDlgItemText(kFuturesOpenPrice, "200");
            dialog->SetDlgItemText(kFuturesClosePrice, "210");
            dialog->SetDlgItemText(kFuturesQuantity, "1");
            dialog->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
            for (int id : {kFuturesFee, kFuturesNetProfit, kFuturesBreakEven, kFuturesProfitRate})
                results.push_back(dialog->GetDlgItemText(id));
            Picture(window, "futures_calculator");
            // "删除" on the last item, answered Yes.
            answer = ui::IDYES;
            // Deleting index 2 of three items leaves two, and the selection moves to index 1
            // instead of pointing past the end.
            list->SetCurSel(2);
            dialog->SendMessage(ui::WM_COMMAND, kFuturesDelete, 0);
            afterDelete.push_back(std::to_string(list->GetCount()));
            afterDelete.push_back(std::to_string(list->GetCurSel()));
            dialog->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
        calculator.DoModal();
    }
    EXPECT_EQ(results, (std::vector<std::string>{"820", "9180", "200.82", "21.9512"}));
    EXPECT_EQ(afterDelete, (std::vector<std::string>{"2", "1"}));
    // The settings went to the file when the calculator closed.
    const base::ProfileFile file(SettingsPath());
    EXPECT_EQ(file.KeyNames("futures"), (std::vector<std::string>{"A", "B"}));
    // The default of -5 cannot be mistaken for a saved index, so a missing entry would show up
    // here.
    EXPECT_EQ(file.GetInt("system", "Market", -5), 1);
}

TEST_F(FuturesCalculatorTest, TheSettingsDialogRefusesBadNumbersAndNamesAndAddsAtTheEnd) {
    CFSItemArray settings(SettingsPath());
    // No file was written for this test, so the list starts empty and the item added by the dialog
    // must end up at index 0.
    CDlgFuturesSetting dialog(&settings, true, 0);
    WhenShown(kFeeLotSize, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        d->SetDlgItemText(kFeeItemName, "沪银");
        // Three tries follow. The first fails on the margin, the second has a good margin but a
        // "=" in the name, and the third passes. The dialog stays open after each refusal.
        d->SetDlgItemText(kFeeMargin, "8%");
        d->SetDlgItemText(kFeeRate, "1.5");
        d->SetDlgItemText(kFeeLotSize, " 15 ");
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        d->SetDlgItemText(kFeeMargin, "8");
        d->SetDlgItemText(kFeeItemName, "沪=银");
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        d->SetDlgItemText(kFeeItemName, "沪银");
        Picture(window, "futures_fee_setting");
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(boxes, (std::vector<std::string>{"不合法的保证金比例!", "不合法的合约品种!"}));
    // One item shows that the two refused tries added nothing.
    ASSERT_EQ(settings.GetSize(), 1);
    EXPECT_EQ(settings.GetItem(0)->name, "沪银");
    EXPECT_FLOAT_EQ(settings.GetItem(0)->lotSize, 15);
    EXPECT_EQ(settings.GetItem(0)->feeKind, 1);  // "元/手" is checked when adding
}

TEST_F(FuturesCalculatorTest, ProfitAndLossPercentagesAcceptBlanksAndRefuseSigns) {
    // This dialog shares control ids with the fee settings: kFeeMargin holds the minimum profit
    // here and kFeeRate the maximum loss.
    CDlg25 dialog;
    dialog.minimumProfit = "5";
    dialog.maximumLoss = "2.5";
    WhenShown(kFeeRate, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        EXPECT_EQ(d->GetDlgItemText(kFeeMargin), "5");
        d->SetDlgItemText(kFeeMargin, " 5.5 ");
        d->SetDlgItemText(kFeeRate, "3%");
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        Picture(window, "futures_profit_loss");
        // A blank field is accepted and comes back as an empty string, while " 5.5 " loses its
        // spaces.
        d->SetDlgItemText(kFeeRate, "");
        d->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(boxes, (std::vector<std::string>{"不合法的最大止损!"}));
    EXPECT_EQ(dialog.minimumProfit, "5.5");
    EXPECT_EQ(dialog.maximumLoss, "");
}

}  // namespace
}  // namespace calctest
