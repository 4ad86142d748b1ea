// The indicator and the intelligent selection driven as a user would, their runs served by the
// client's real batch calculation: the indicator request outlives its dialog in the host's copy;
// the intelligent batch covers every group's members and the picked selection's instruments are
// looked up and handed to the host, unknown keys dropped.
#include <ctime>

#include "base/profile.h"
#include "selection/indicator_dialog.h"
#include "selection/intelligent_dialog.h"
#include "selection/intelligent_files.h"
#include "selection_fixture.h"
#include "ui/messages.h"

using namespace selection_test;
using selection::CDlgIndicatorSelStock;
using selection::CDlgIntelligentSelStock;

namespace {

constexpr int kIdOperator = 1465;
constexpr int kIdFirstValue = 1258;
// The box that TheExRightsBoxSetsItsFlag ticks to get kJobExRightsOption into the request.
constexpr int kIdExRights = 7106;

// The run reports to the host instead of the dialog, so these tests look at host_.kept for the
// request, host_.indicatorHits for the instruments and host_.indicatorDone for the end.
class IndicatorSelectionTest : public SelectionTest {
  protected:
    void Open() {
        dialog_ = std::make_unique<CDlgIndicatorSelStock>(&host_, host_.GetSafeHwnd());
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog_->Create(CDlgIndicatorSelStock::kTemplateId, &host_));
        dialog_->ShowWindow(ui::SW_SHOW);
        // The host's Start compares this kind with an instrument's marketType, so 0x6101 limits
        // the run to instruments of that market. It is set after Create, so nothing done during
        // creation can replace it.
        dialog_->ranges() = {{"现货", 0x6101}};
        ui::test::PumpUntilIdle(200);
    }
    void Choose(const std::string& name, int kind) {
        CExpValue* value = Formula(name, kind);
        ASSERT_NE(value, nullptr);
        // Adding comes before selecting, and selecting before ShowChoice, so that the tree and the
        // dialog agree on the formula.
        dialog_->tree().AddFormula("技术指标", kind, "", value, nullptr, 0);
        ASSERT_TRUE(dialog_->tree().SelectFormula(value->GetFormula()));
        dialog_->ShowChoice(0x800000, ui::PackPtr(value->GetFormula()));
    }
    // Window first, then the object, then the base class, which destroys the parent host window.
    void TearDown() override {
        if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
        dialog_.reset();
        SelectionTest::TearDown();
    }
    std::unique_ptr<CDlgIndicatorSelStock> dialog_;
};

TEST_F(IndicatorSelectionTest, TheRequestRunsOnAfterTheDialogHasGone) {
    Open();
    Choose("CLOSEONLY", kFormulaTech);
    dialog_->SendDlgItemMessage(kIdOperator, ui::CB_SETCURSEL, 0, 0);
    dialog_->SetDlgItemText(kIdFirstValue, "115");
    Picture(dialog_->GetSafeHwnd(), "indicator_formula");
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    // Handed over and closed; what it pointed to is gone with it.
    dialog_->DestroyWindow();
    // From here any pointer into the dialog would dangle; the checks below read the host's copy
    // alone.
    dialog_.reset();
    ASSERT_NE(host_.kept, nullptr);
    const SelectCalcParam& sent = *host_.kept->get();
    // Four bits are looked at: the first two must be set, and the ex-rights and ranking bits must
    // be clear. Other flags are ignored.
    EXPECT_EQ(sent.flags & (kJobSingle | kJobCombined | kJobExRightsOption | kJobIndicatorRanking),
              kJobSingle | kJobCombined);
    EXPECT_NE(sent.endDate, 0);
    // The host sets indicatorDone on kCalcReplyDone, after the progress messages that filled
    // indicatorHits.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return host_.indicatorDone; }, 20000));
    ASSERT_EQ(host_.indicatorHits.size(), 1u);
    EXPECT_EQ(host_.indicatorHits[0]->codeInfo.GetCode(), "AU9999");
    // Reading the comparison after the run shows that the copy includes the condition behind the
    // pointer and not just the pointer.
    EXPECT_EQ(host_.kept->get()->single->comparison.first, "115");
}

TEST_F(IndicatorSelectionTest, NothingChosenIsRefusedAndTheDialogStays) {
    Open();
    dialog_->ShowChoice(7, 0);
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "请输入选股条件再执行,谢谢！");
    // The host fills kept as soon as an indicator request arrives, so null means that none was
    // sent.
    EXPECT_EQ(host_.kept, nullptr);
    EXPECT_TRUE(dialog_->IsWindowVisible());
}

TEST_F(IndicatorSelectionTest, TheExRightsBoxSetsItsFlag) {
    Open();
    Choose("CLOSEONLY", kFormulaTech);
    // Cleared first, so the bit found in the host's copy must come from the ticked box.
    dialog_->request().flags = 0;
    dialog_->CheckDlgButton(kIdExRights, ui::BST_CHECKED);
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    ASSERT_NE(host_.kept, nullptr);
    // The run isn't waited for; the base TearDown stops it and waits until the jobs are idle.
    EXPECT_TRUE(host_.kept->get()->flags & kJobExRightsOption);
}

// Summary is static and needs no window, so this is a plain test without the fixture.
TEST(IndicatorSummary, SaysThePeriodAndRanges) {
    SelectCalcParam request;
    // With no ranges given, the text falls back to the two A share markets.
    EXPECT_EQ(CDlgIndicatorSelStock::Summary(request, {}), "不使用历史时段选股!\r\n上海Ａ股,深圳Ａ股");
    request.flags = kJobHistory;
    // Dates are packed as year * 10000 + month * 100 + day; 20240315 is printed as 2024-3-15,
    // without leading zeros. With beginDate still 0 the text says that the trading days up to that
    // date are used.
    request.endDate = 20240315;
    // The range names are joined by commas in their given order; the kinds don't appear.
    EXPECT_EQ(CDlgIndicatorSelStock::Summary(request, {{"现货", 0x6101}, {"延期", 0x6102}}),
              "使用历史时段选股!\r\n选股时段为：所有 交易日 至 2024-3-15 止\r\n现货,延期");
    request.beginDate = 20240101;
    EXPECT_EQ(CDlgIndicatorSelStock::Summary(request, {}),
              "使用历史时段选股!\r\n选股时段为：2024-1-1 至 2024-3-15 止\r\n上海Ａ股,深圳Ａ股");
}

// These tests write the group file before Open, because the dialog takes its groups from there and
// starts its batch unasked.
class IntelligentSelectionTest : public SelectionTest {
  protected:
    // modeCreate empties an existing file, so no group of an earlier test remains.
    void WriteGroups(const std::string& text) {
        base::File file;
        ASSERT_TRUE(file.Open(selection::IntelligentGroupPath(), base::File::modeCreate | base::File::modeWrite));
        file.Write(text.data(), text.size());
        file.Close();
    }
    // Unlike the other fixtures this one doesn't call ShowWindow: the dialog appears by itself
    // when the batch has ended or was declined, and the tests wait for that.
    void Open() {
        dialog_ = std::make_unique<CDlgIntelligentSelStock>(&host_);
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog_->Create(CDlgIntelligentSelStock::kTemplateId, &host_));
    }
    void TearDown() override {
        if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
        dialog_.reset();
        SelectionTest::TearDown();
    }
    std::unique_ptr<CDlgIntelligentSelStock> dialog_;
};

TEST_F(IntelligentSelectionTest, TheBatchRunsEveryMemberAndThePickShowsItsInstruments) {
    // Removed so that its existence after the run proves that the batch wrote it.
    base::File::Remove(selection::IntelligentSelectPath());
    // One group with a real member and a blank key, and one group without members.
    WriteGroups("[趋势]\r\nUP2=\r\n   =\r\n[空组]\r\n");
    Open();
    EXPECT_FALSE(dialog_->IsWindowVisible());
    ASSERT_TRUE(ui::test::PumpUntil([&] { return dialog_->IsWindowVisible(); }, 20000));
    EXPECT_EQ(dialog_->groups(), (std::vector<std::string>{"趋势", "空组"}));
    EXPECT_EQ(dialog_->request().flags, kJobIntelligent);
    EXPECT_EQ(dialog_->request().beginDate, 0);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: for 15 March 2024 they are 124 and 2, which
    // gives 20240315.
    EXPECT_EQ(dialog_->request().endDate, (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
    // The blank key made no condition and no item.
    ASSERT_EQ(dialog_->batch().groups.size(), 1u);
    // The file's groups aren't kept apart in the request; their members go into this one group.
    EXPECT_EQ(dialog_->batch().groups[0]->title, "批量选股");
    ASSERT_EQ(dialog_->batch().groups[0]->conditions.size(), 1u);
    EXPECT_EQ(dialog_->batch().groups[0]->conditions[0]->formulaName, "UP2");
    EXPECT_EQ(dialog_->list().GetItemCount(), 1);
    // The batch wrote its section; the pick reads it back. A key of this file names the market by
    // its first character, so hits of the exchange's markets are unknown keys and are dropped.
    base::ProfileFile select(selection::IntelligentSelectPath());
    EXPECT_TRUE(select.Exists());
    // The first byte is built separately because "\x01AU9999" would read the A as another
    // hexadecimal digit. The key names market 0x01, not the 0x6101 of the gold range.
    select.WriteString("UP2", std::string(1, char(0x01)) + "AU9999", "");
    select.WriteString("UP2", "1600000", "");
    dialog_->PickSelection("UP2");
    // The host answers an unknown key with its first instrument, so the dialog has to compare the
    // answer with the key before counting it.
    EXPECT_EQ(host_.resultsShownCount, 0u);
    EXPECT_EQ(dialog_->GetDlgItemText(7074), "共选中0支股票！");
    Picture(dialog_->GetSafeHwnd(), "intelligent");
}

TEST_F(IntelligentSelectionTest, AHostWithoutTheBatchStillShowsTheDialog) {
    WriteGroups("[形态]\r\nUP2=\r\n");
    // The host now answers request 48 with 0 and sends no replies, so the dialog must not wait for
    // an end message.
    host_.serveBatch = false;
    Open();
    ASSERT_TRUE(ui::test::PumpUntil([&] { return dialog_->IsWindowVisible(); }, 5000));
    EXPECT_EQ(dialog_->list().GetItemCount(), 1);
    // Notes and results take turns in the same place.
    dialog_->SendMessage(ui::WM_COMMAND, 10080, 0);
    // The first press puts 1200 in the place of 10078; the second press below hides it again.
    EXPECT_TRUE(dialog_->GetDlgItem(1200)->IsWindowVisible());
    EXPECT_FALSE(dialog_->GetDlgItem(10078)->IsWindowVisible());
    EXPECT_EQ(dialog_->GetDlgItemText(10080), "选出股票...");
    dialog_->SendMessage(ui::WM_COMMAND, 10080, 0);
    EXPECT_FALSE(dialog_->GetDlgItem(1200)->IsWindowVisible());
}

TEST(IntelligentFiles, AHitKeyNamesItsMarketByItsFirstCharacter) {
    CodeInfo code;
    ASSERT_TRUE(selection::ParseIntelligentHit("1600000", &code));
    // The character '1' is 0x31; the remaining "600000" is the code.
    EXPECT_EQ(code.marketType, 0x31);
    EXPECT_EQ(code.GetCode(), "600000");
    // Two literals, because A, B and C would otherwise be read as part of the hexadecimal escape.
    ASSERT_TRUE(selection::ParseIntelligentHit("\xE4" "ABC", &code));
    // The byte is sign-extended: 0xE4 is -28 as int8_t and becomes 0xFFE4 as uint16_t. Here the
    // byte also stays in the code, whereas the '1' above was taken off.
    EXPECT_EQ(code.marketType, uint16_t(int16_t(int8_t(0xE4))));
    EXPECT_EQ(code.GetCode(), "\xE4" "ABC");
    EXPECT_FALSE(selection::ParseIntelligentHit("", &code));
}

}  // namespace
