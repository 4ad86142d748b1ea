/*
 * Drives the parameter range dialog without a user and checks its rows, its count of runs and what
 * it writes back. Each test builds a TExchOptimize, hands it to the dialog through Open, changes
 * the controls by id and calls OnOK directly. Message boxes go to a hook that records them in
 * boxes_, so an empty list after OnOK means the settings were accepted. The dialog holds the
 * caller's target, so a target has to outlive the dialog's use of it.
 */
#include "formula_tester/exch_param_set_dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "formula_manager/formula_manager_dialog.h"
#include "formula_tester/tester_ids.h"
#include "ui/commctrl.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

using namespace param_set_ids;

struct Range {
    const char* name;
    double minimum, maximum, step;
    bool selected;
};

// An empty list gives back a default TExchOptimize with no allocation. Otherwise the storage and
// the count are both set before GetRange hands out the entries to fill.
TExchOptimize MakeRanges(const std::vector<Range>& ranges) {
    TExchOptimize o;
    if (ranges.empty()) return o;
    o.Allocate(int32_t(ranges.size()));
    o.SetCount(int32_t(ranges.size()));
    for (size_t i = 0; i < ranges.size(); ++i) {
        ParamRange* r = o.GetRange(int32_t(i));
        r->SetName(ranges[i].name);
        r->minimum = ranges[i].minimum;
        r->maximum = ranges[i].maximum;
        r->step = ranges[i].step;
        o.Select(int32_t(i), ranges[i].selected);
    }
    return o;
}

class ParamSetDialog : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    // The hook answers OK at once, so a refusal inside OnOK cannot block the test. Each box is
    // kept as "caption|text", the form the limit test compares with.
    void SetUp() override {
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.caption + "|" + call.text);
            return ui::IDOK;
        });
    }
    // The hook captures this fixture, so it is taken out before the fixture goes away. A window
    // that a test has already destroyed is left alone.
    void TearDown() override {
        if (dialog_ && dialog_->m_hWnd) dialog_->DestroyWindow();
        ui::test::SetMessageBoxHook(nullptr);
    }
    // The resource scope must be alive while Create looks up the template. A failed ASSERT here
    // leaves just this helper, not the test that called it.
    void Open(TExchOptimize* target) {
        dialog_ = std::make_unique<CDlgExchParamSet>(nullptr, target);
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog_->Create(kTemplateParamSet, nullptr));
        dialog_->ShowWindow(ui::SW_SHOW);
        ui::test::PumpUntilIdle(100);
    }
    std::string Text(int id) { return dialog_->GetDlgItemText(id); }
    bool Visible(int id) { return dialog_->GetDlgItem(id)->IsWindowVisible(); }
    // Edit ids run by row, with column 0 the minimum, 1 the maximum and 2 the step: row 1, column
    // 1 is kFirstEdit + kRowStep + 1.
    void SetEdit(int row, int column, const char* text) {
        dialog_->SetDlgItemText(kFirstEdit + kRowStep * row + column, text);
    }
    void Picture(const std::string& name) {
        const ui::test::Image image = ui::test::RenderTopLevelWindow(dialog_->m_hWnd);
        EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_TESTER_PICTURE_DIR "/") + name + ".png"));
    }

    std::unique_ptr<CDlgExchParamSet> dialog_;
    std::vector<std::string> boxes_;
};

TEST_F(ParamSetDialog, ShowsOneRowPerParameterWithTrimmedValues) {
    // SHORT has its own step, while LONG leaves it at 0 and so gets (41 - 1) / 20 = 2. LONG is
    // also unticked, which turns its edits off and keeps it out of the count.
    TExchOptimize target = MakeRanges({{"SHORT", 5, 20, 2.5, true}, {"LONG", 1, 41, 0, false}});
    Open(&target);
    Picture("param_set_two_rows");
    EXPECT_TRUE(Visible(kFirstCheck));
    EXPECT_TRUE(Visible(kFirstCheck + 1));
    EXPECT_FALSE(Visible(kFirstCheck + 2));
    EXPECT_FALSE(Visible(kFirstEdit + 3 * kRowStep));
    EXPECT_EQ(Text(kFirstCheck), "SHORT");
    EXPECT_EQ(Text(kFirstEdit), "5");
    EXPECT_EQ(Text(kFirstEdit + 2), "2.5");
    // A step of 0 shows a twentieth of the range.
    EXPECT_EQ(Text(kFirstEdit + kRowStep + 2), "2");
    EXPECT_EQ(dialog_->IsDlgButtonChecked(kFirstCheck), ui::BST_CHECKED);
    EXPECT_FALSE(dialog_->GetDlgItem(kFirstEdit + kRowStep)->IsWindowEnabled());
    // 5, 7.5, ... 20: seven runs; filling the edits counted as a change.
    EXPECT_EQ(Text(kCount), "总共要进行7次计算");
    EXPECT_TRUE(dialog_->changed());
}

TEST_F(ParamSetDialog, RunCountsAndTheLimitOfOk) {
    struct Case {
        const char* secondMaximum;
        bool tickSecond;
        const char* count;
        bool accepted;
    };
    // Ticked ranges multiply: 1 to 100 in steps of 1 gives 100 values, so two of them make 10000,
    // which is refused, and 100 * 99 = 9900 passes. With B unticked just the 100 values of A
    // count.
    const Case cases[] = {
        {"100", true, "总共要进行10000次计算", false},
        {"99", true, "总共要进行9900次计算", true},
        {"100", false, "总共要进行100次计算", true},
    };
    for (const Case& c : cases) {
        TExchOptimize target = MakeRanges({{"A", 1, 100, 1, true}, {"B", 1, 100, 1, false}});
        Open(&target);
        SetEdit(1, 1, c.secondMaximum);
        // B starts unticked, so this click ticks it. The count then has to reflect both the new
        // maximum and the tick.
        if (c.tickSecond) dialog_->GetDlgItem(kFirstCheck + 1)->SendMessage(ui::BM_CLICK);
        EXPECT_EQ(Text(kCount), c.count) << c.secondMaximum;
        boxes_.clear();
        dialog_->OnOK();
        EXPECT_EQ(boxes_.empty(), c.accepted);
        // The tick reaches the target just when OnOK accepts. After a refusal B is still
        // unselected there and the dialog stays open.
        EXPECT_EQ(target.IsSelected(1), c.accepted && c.tickSecond);
        if (!c.accepted) {
            EXPECT_EQ(boxes_[0], "评测系统提示|优化计算次数不能大于10000次!\n请您重新设置!");
            EXPECT_TRUE(dialog_->IsWindowVisible());
        } else {
            EXPECT_DOUBLE_EQ(target.GetRange(1)->maximum, std::atof(c.secondMaximum));
        }
        // The target of this pass ends with the loop body, so the window working on it is closed
        // first.
        dialog_->DestroyWindow();
    }
}

TEST_F(ParamSetDialog, HugeRangesSaturateAndAreRefused) {
    // Each range has 2^31 values: the product does not wrap below the limit.
    TExchOptimize target = MakeRanges({{"A", 0, 2147483647, 1, true}, {"B", 0, 2147483647, 1, true},
                                       {"C", 0, 2147483647, 1, true}});
    Open(&target);
    // The product is 2^93. In 64 bits that would wrap to 0 and slip under the limit, so the count
    // has to saturate for this refusal to happen.
    dialog_->OnOK();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(target.GetRange(0)->maximum == 0);
}

TEST_F(ParamSetDialog, NoParametersNothingToSet) {
    TExchOptimize target;
    Open(&target);
    Picture("param_set_no_parameters");
    for (int r = 0; r < kRows; ++r) EXPECT_FALSE(Visible(kFirstCheck + r));
    EXPECT_EQ(Text(kCount), "无参数，无法进行优化设置!");
    EXPECT_FALSE(dialog_->changed());
    // With no parameters OnOK neither complains nor counts anything as changed.
    dialog_->OnOK();
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ParamSetDialog, NoneTickedCountsZeroAndIsAccepted) {
    TExchOptimize target = MakeRanges({{"N", 1, 10, 1, true}});
    Open(&target);
    // The row starts ticked, so the click clears it. No ticked row counts as 0 runs, not as the 1
    // an empty product would give, and OnOK still accepts it.
    dialog_->GetDlgItem(kFirstCheck)->SendMessage(ui::BM_CLICK);
    EXPECT_EQ(Text(kCount), "总共要进行0次计算");
    dialog_->OnOK();
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(target.IsSelected(0));
}

}  // namespace
