/*
 * Tests the day groups of the cost distribution first as plain lists, then through the dialog that
 * edits them. The list functions work on ten slots and a separate count, keeping the days
 * ascending. In the dialog test a frame factory double answers the day prompt, and the changes act
 * on the shared settings at once. Fixture setup and teardown put those settings and the chart
 * options back, since both are global.
 */
#include "dialogs/cost_distribution_dialog.h"

#include "calculators_fixture.h"
#include "frame/frame_windows.h"
#include "ui/controls.h"

namespace calctest {
namespace {

// Copies all ten slots whatever the count, so the unused ones, held as -1, are compared too.
std::vector<int32_t> Slots(const int32_t* slots) { return std::vector<int32_t>(slots, slots + 10); }

TEST(CostGroups, AddAndRemoveKeepTheListAscending) {
    MoveCostSettings s = MoveCostSettings::Defaults();
    // Ten groups already: 25 does not fit.
    EXPECT_EQ(AddCostGroup(s.before(), &s.beforeCount(), 25), -1);
    // Without the 30 days, 25 goes between 20 and 40.
    RemoveCostGroup(s.before(), &s.beforeCount(), 2);
    EXPECT_EQ(s.beforeCount(), 9);
    // The result is 1 when a group was added, 0 when the value changes nothing and -1 when the
    // list is full.
    EXPECT_EQ(AddCostGroup(s.before(), &s.beforeCount(), 25), 1);
    EXPECT_EQ(Slots(s.before()), (std::vector<int32_t>{10, 20, 25, 40, 50, 60, 70, 80, 90, 100}));
    // A day count already there, or not above 0, changes nothing.
    RemoveCostGroup(s.before(), &s.beforeCount(), 0);
    EXPECT_EQ(AddCostGroup(s.before(), &s.beforeCount(), 25), 0);
    EXPECT_EQ(AddCostGroup(s.before(), &s.beforeCount(), 0), 0);
    EXPECT_EQ(Slots(s.before()), (std::vector<int32_t>{20, 25, 40, 50, 60, 70, 80, 90, 100, -1}));
    // A count out of its range never reaches past the ten slots.
    int32_t damaged = 500;
    EXPECT_EQ(AddCostGroup(s.within(), &damaged, 7), -1);
    // The count of 500 is brought back to 10, which also makes the list full, hence the -1 above.
    EXPECT_EQ(damaged, 10);
}

class CostDialogTest : public CalculatorsTest {
  protected:
    void SetUp() override {
        CalculatorsTest::SetUp();
        GetMoveCostSettings() = MoveCostSettings::Defaults();
        options_ = GetPublicData()->chartOptions;
        // Leaves kCostOlderThan as the only one of the three group options set, so the dialog
        // opens on the list that before() holds.
        GetPublicData()->chartOptions = (options_ & ~(kCostPlain | kCostWithin)) | kCostOlderThan;
        struct Input : FrameWindowFactory {
            // Stands in for the input box: each prompt is answered with 25 and OK, so no second
            // modal window opens.
            int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
                asked.push_back(request.prompt);
                *text = "25";
                return ui::IDOK;
            }
            std::vector<std::string> asked;
        };
        auto input = std::make_unique<Input>();
        input_ = input.get();
        SetFrameWindowFactory(std::move(input));
    }
    void TearDown() override {
        // The double is removed and the globals restored before the base class tears down, the
        // reverse of the order in SetUp.
        SetFrameWindowFactory(nullptr);
        GetPublicData()->chartOptions = options_;
        GetMoveCostSettings() = MoveCostSettings::Defaults();
        CalculatorsTest::TearDown();
    }
    uint64_t options_ = 0;
    FrameWindowFactory* input_ = nullptr;
};

TEST_F(CostDialogTest, GroupsChangeLiveAndTheDayListsAreSaved) {
    GetMoveCostSettings().algorithm() = 3;  // anything but 1 shows as the average
    std::vector<std::string> first, after;
    bool average = false;
    CMoveCostDlg dialog;
    WhenShown(kCostGroups, [&](ui::HWND window) {
        auto* d = ui::Window::FromHandle(window);
        average = d->IsDlgButtonChecked(kCostAverage) == 1;
        first = dialog.GroupTexts();
        d->SendMessage(ui::WM_COMMAND, kCostAdd, 0);  // full: refused
        ui::DlgItemRef<ui::ListBox> list(d, kCostGroups);
        // Row 2 is the 30 days group. Deleting it makes room, and the next add puts 25 in the same
        // place, ahead of 40.
        list->SetCurSel(2);
        d->SendMessage(ui::WM_COMMAND, kCostDelete, 0);
        d->SendMessage(ui::WM_COMMAND, kCostAdd, 0);
        after = dialog.GroupTexts();
        d->SendMessage(ui::WM_COMMAND, kCostTriangle, 0);
        Picture(window, "cost_distribution_settings");
        // Closing with cancel undoes nothing: the new group and the algorithm are checked
        // afterwards.
        d->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    });
    dialog.DoModal();
    EXPECT_TRUE(average);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_EQ(first[0], "10天前成本分布");
    // A single warning, from the first add; the second one found a free slot.
    EXPECT_EQ(boxes, (std::vector<std::string>{"现在最多只能设置10组数据"}));
    ASSERT_EQ(after.size(), 10u);
    EXPECT_EQ(after[2], "25天前成本分布");
    EXPECT_EQ(after[3], "40天前成本分布");
    EXPECT_EQ(GetMoveCostSettings().algorithm(), 1);
    // The day list went to the profile; a stored block loads again.
    GetMoveCostSettings() = MoveCostSettings::Defaults();
    // The defaults hold 30 in slot 2, so the 25 read below can only come from the profile.
    ASSERT_EQ(LoadMoveCostSettings(), 1);
    EXPECT_EQ(GetMoveCostSettings().before()[2], 25);
}

}  // namespace
}  // namespace calctest
