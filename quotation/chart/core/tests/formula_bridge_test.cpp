// The shared context, the formula notifications and the indicator map's order.
#include "chart/formula_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/app_profile.h"
#include "chart/public_data.h"
#include "chart_test_env.h"
#include "common/app_directory.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "ui/message_box.h"

namespace {

// Each test gets its own ini profile, a message box hook that counts calls, and an emptied global
// variable map. OnFormulaNotify is handed no settings object, yet its effect is read back through
// data_, so both work on one shared indicator map.
class FormulaBridgeTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        profile_ = base::MakeIniProfile(win_ + "profile.ini");
        SetApplicationProfile(profile_.get());
        // Returning 1 answers a message box without a user, and the count shows how often one was
        // raised.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall&) {
            ++boxes_;
            return 1;
        });
        FreeGlobalVariableMap();
    }
    // The map is emptied before values_, so it holds no entry for a formula that is already gone.
    // The hook captures this and the application keeps a raw profile pointer, so both are
    // withdrawn before what they point to is destroyed.
    void TearDown() override {
        FreeGlobalVariableMap();
        values_.clear();
        ui::test::SetMessageBoxHook(nullptr);
        SetApplicationProfile(nullptr);
        profile_.reset();
        ChartCoreTest::TearDown();
    }
    // The returned pointer stays valid while later calls grow values_, because the vector moves
    // the unique_ptrs and not the objects they hold.
    CExpValue* Formula(const char* name, int kind) {
        auto* formula = new CExpression(nullptr, nullptr, nullptr);
        formula->SetName(name);
        formula->SetKind(static_cast<uint8_t>(kind));
        values_.push_back(std::make_unique<CExpValue>(formula));
        return values_.back().get();
    }
    // Reads the map in index order until the first empty name, which is what an index past the end
    // gives. A formula with an empty name would therefore cut the list short.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int i = 0;; ++i) {
            std::string name = data_.GetIndicatorNameAt(i);
            if (name.empty()) break;
            names.push_back(name);
        }
        return names;
    }
    std::unique_ptr<base::AppProfile> profile_;
    std::vector<std::unique_ptr<CExpValue>> values_;
    CPublicData data_;  // owns the indicator map
    int boxes_ = 0;
};

TEST_F(FormulaBridgeTest, SharedContextIsBuiltOnce) {
    CPublicData data;
    int columns = 0, field = 0;
    // The result is 11 for these six pointers and again for the empty list below, so it does not
    // count the arguments. The first pointer passed lands in slot 7.
    EXPECT_EQ(data.BuildFormulaSharedContext({&columns, &field, &columns, &field, nullptr, &field}),
              11u);
    CMapVariabile* table = data.formulaTable.get();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(data.sharedContext[0], table);
    EXPECT_EQ(data.sharedContext[5], &data.indicatorColors);
    EXPECT_EQ(data.sharedContext[7], &columns);
    // A second call keeps the table made by the first and raises no further message box, so boxes_
    // ends at 1 and not 2.
    EXPECT_EQ(data.BuildFormulaSharedContext({}), 11u);
    EXPECT_EQ(data.formulaTable.get(), table);
    EXPECT_EQ(boxes_, 1);  // no picture strip in the test program
    EXPECT_EQ(data.FindExpValue("macd", 1), nullptr);
}

TEST_F(FormulaBridgeTest, NotificationsKeepOneEntryPerTechnicalFormula) {
    CExpValue* macd = Formula("MACD", 1);
    CExpValue* kdj = Formula("KDJ", 1);
    CExpValue* select = Formula("SEL", 2);
    // The '+' notifications answer 1 even when nothing is added: for the repeated MACD, the
    // formula of kind 2 and the null pointer. The return value therefore cannot tell whether the
    // map changed.
    EXPECT_EQ(OnFormulaNotify(macd, 0, nullptr, '+'), 1);
    EXPECT_EQ(OnFormulaNotify(macd, 0, nullptr, '+'), 1);
    EXPECT_EQ(OnFormulaNotify(select, 0, nullptr, '+'), 1);
    EXPECT_EQ(OnFormulaNotify(kdj, 0, nullptr, '+'), 1);
    EXPECT_EQ(OnFormulaNotify(nullptr, 0, nullptr, '+'), 1);
    // The order is that of insertion; sorted by name, KDJ would come first.
    EXPECT_EQ(Order(), (std::vector<std::string>{"MACD", "KDJ"}));
    EXPECT_TRUE(macd->GetFormula()->TestFlag(1));

    // Adding sets flag 1 and removing clears it, but removing a formula that was never listed must
    // leave its flags as they were.
    const int32_t flags = select->GetFormula()->GetFlags();
    EXPECT_EQ(OnFormulaNotify(select, 0, nullptr, '-'), 1);  // not in the map
    EXPECT_EQ(select->GetFormula()->GetFlags(), flags);
    EXPECT_EQ(OnFormulaNotify(macd, 0, nullptr, '-'), 1);
    EXPECT_FALSE(macd->GetFormula()->TestFlag(1));
    EXPECT_EQ(Order(), (std::vector<std::string>{"KDJ"}));
    // 'd' needs no formula and empties the map, here dropping the remaining KDJ.
    EXPECT_EQ(OnFormulaNotify(nullptr, 0, nullptr, 'd'), 1);
    EXPECT_TRUE(Order().empty());
}

TEST_F(FormulaBridgeTest, AdjacentIndicatorsWrap) {
    for (const char* name : {"A", "B", "C"}) OnFormulaNotify(Formula(name, 1), 0, nullptr, '+');
    const CPublicData& data = data_;
    // With A, B, C in the map, the step after C wraps to A and the step before A wraps to C. Names
    // match without regard to case, as "c" shows. An unknown name gives the last entry going
    // forward and the first going back.
    EXPECT_EQ(data.GetAdjacentIndicatorName("B", true), "C");
    EXPECT_EQ(data.GetAdjacentIndicatorName("c", true), "A");
    EXPECT_EQ(data.GetAdjacentIndicatorName("A", false), "C");
    EXPECT_EQ(data.GetAdjacentIndicatorName("X", true), "C");
    EXPECT_EQ(data.GetAdjacentIndicatorName("X", false), "A");
    // Three entries have the indexes 0 to 2, so -1 and 3 are just outside and give an empty name.
    EXPECT_EQ(data.GetIndicatorNameAt(-1), "");
    EXPECT_EQ(data.GetIndicatorNameAt(3), "");
}

TEST_F(FormulaBridgeTest, BottomIndicatorsMoveToTheEndOnce) {
    // '&' and '!' are given the CExpression, whereas '+' and '-' are given the CExpValue around
    // it. OnFormulaNotify accepts either pointer, so the compiler does not catch a mix-up.
    CExpValue* macd = Formula("macd", 1);
    EXPECT_EQ(OnFormulaNotify(nullptr, 0, nullptr, '&'), 0);
    // A missing list is an empty one.
    EXPECT_EQ(OnFormulaNotify(macd->GetFormula(), 0, nullptr, '&'), 1);
    EXPECT_EQ(profile_->GetProfileString(kDayChartSection, kBottomIndicatorsKey), "macd;");
    // The old entry is found without regard to case, taken out, and the formula's own spelling is
    // appended: "MACD;KDJ;" becomes "KDJ;macd;".
    profile_->WriteProfileString(kDayChartSection, kBottomIndicatorsKey, "MACD;KDJ;");
    EXPECT_EQ(OnFormulaNotify(macd->GetFormula(), 0, nullptr, '&'), 1);
    EXPECT_EQ(profile_->GetProfileString(kDayChartSection, kBottomIndicatorsKey), "KDJ;macd;");
    // '!' drops the whole list, KDJ included, so the read returns the fallback "none".
    EXPECT_EQ(OnFormulaNotify(macd->GetFormula(), 0, nullptr, '!'), 1);
    EXPECT_EQ(profile_->GetProfileString(kDayChartSection, kBottomIndicatorsKey, "none"), "none");
}

}  // namespace

// The shell makes the display settings first and fills the indicator map afterwards; at exit the
// settings object frees the map, which must still be there to be freed.
TEST(FormulaBridgeExit, SettingsMadeBeforeTheMapLeaveCleanly) {
    // The block runs in a child process, where std::exit runs the destructors of static objects; a
    // crash there ends in a signal and fails the exit code check. Statics are destroyed in reverse
    // order of construction, which makes this order of the two calls the delicate one.
    EXPECT_EXIT(
        {
            GetPublicData();
            GetGlobalVariableMap();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
