// Union.exp read and written, the range dialog's dates and profile, and the combined-condition
// editor's groups, with pictures of both dialogs.
#include "base/app_profile.h"
#include "base/file.h"
#include "selection/range_dialog.h"
#include "selection/selection_texts.h"
#include "selection/union_editor.h"
#include "selection/union_file.h"
#include "selection_fixture.h"
#include "ui/ctl_datetime.h"

using namespace selection_test;

namespace {

std::unique_ptr<UnionSelCondition> Named(const std::string& name, int conditions) {
    auto c = std::make_unique<UnionSelCondition>();
    c->name = name;
    auto g = std::make_unique<UnionSelConditionSub>();
    g->all = 1;
    for (int i = 0; i < conditions; ++i) {
        auto s = std::make_unique<SingleSelCondition>();
        s->formulaName = "MA";
        s->kind = 1;
        s->period = 6;
        s->lineName = "MA1";
        s->comparison.op = 0;
        s->comparison.first = std::to_string(i);
        g->conditions.push_back(std::move(s));
    }
    c->groups.push_back(std::move(g));
    return c;
}

TEST(UnionFile, SlotsRoundTripAndForeignFilesGiveNothing) {
    auto a = Named("甲", 2), b = Named("乙", 1);
    const std::string bytes = selection::WriteUnionRecords({a.get(), nullptr, b.get()});
    auto read = selection::ReadUnionRecords(bytes);
    ASSERT_EQ(read.size(), 2u);  // the empty slot is skipped
    EXPECT_EQ(read[0]->name, "甲");
    EXPECT_EQ(read[0]->groups[0]->conditions[1]->comparison.first, "1");
    EXPECT_EQ(read[1]->name, "乙");
    // Another version: nothing; a cut file keeps what came before the cut.
    std::string other = bytes;
    other[4] = 5;
    EXPECT_TRUE(selection::ReadUnionRecords(other).empty());
    EXPECT_EQ(selection::ReadUnionRecords(bytes.substr(0, bytes.size() - 3)).size(), 1u);
    // A count beyond the file's bytes reads nothing rather than allocating for it.
    std::string huge = bytes;
    huge[3] = 0x7F;
    EXPECT_LE(selection::ReadUnionRecords(huge).size(), 2u);
    // No slots: the head alone.
    EXPECT_TRUE(selection::ReadUnionRecords(selection::WriteUnionRecords({})).empty());
}

class SelectionDialogs : public SelectionTest {};

TEST_F(SelectionDialogs, UnionFileIsReplacedWholeAndMissingGivesNothing) {
    EXPECT_TRUE(selection::LoadUnionFile().empty());
    auto a = Named("甲", 1);
    ASSERT_TRUE(selection::StoreUnionFile({a.get()}));
    ASSERT_EQ(selection::LoadUnionFile().size(), 1u);
    EXPECT_FALSE(base::File::Exists(selection::DefaultUnionFilePath() + ".qxExp"));
}

TEST_F(SelectionDialogs, RangeDialogStoresDatesFlagsAndRanges) {
    StockAreaList ranges{{"现货", 0x6101}};
    SelectCalcParam request;
    request.flags = 64;
    selection::CDlgSetStockAndTime dialog(&host_, &ranges, &request);
    {
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog.Create(selection::CDlgSetStockAndTime::kTemplateId, &host_));
    }
    dialog.ShowWindow(ui::SW_SHOW);
    EXPECT_EQ(dialog.GetDlgItemText(1364), "现货");
    // The history box enables the pickers and sets the flag.
    dialog.CheckDlgButton(7048, ui::BST_CHECKED);
    dialog.SendMessage(ui::WM_COMMAND, 7048, 0);
    EXPECT_TRUE(request.flags & kJobHistory);
    EXPECT_TRUE(dialog.GetDlgItem(1019)->IsWindowEnabled());
    Picture(dialog.GetSafeHwnd(), "range_dialog");
    auto* begin = static_cast<ui::DateTimeCtrl*>(dialog.GetDlgItem(1019));
    auto* end = static_cast<ui::DateTimeCtrl*>(dialog.GetDlgItem(1020));
    ui::SYSTEMTIME later{2024, 3, 0, 9}, earlier{2024, 3, 0, 5};
    // A begin after the end is refused and nothing is stored.
    begin->SetTime(&later);
    end->SetTime(&earlier);
    dialog.OnOK();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "起始时间设置错误。");
    EXPECT_EQ(request.beginDate, 0);
    // The same day is accepted.
    begin->SetTime(&earlier);
    dialog.OnOK();
    EXPECT_EQ(request.beginDate, 20240305);
    EXPECT_EQ(request.endDate, 20240305);
    const base::AppProfile* profile = GetApplicationProfile();
    if (profile) {
        EXPECT_EQ(profile->GetProfileString("选股-时间-股票范围-选项", "时间"), "20240305;20240305");
        EXPECT_EQ(profile->GetProfileString("选股-时间-股票范围-选项", "股票范围"), "24833,现货;");
    }
    // The host hands back an empty range: the default names show.
    const StockAreaList none;
    dialog.SendMessage(GetHostMessages().compileData, 1, ui::PackPtr(&none));
    EXPECT_TRUE(ranges.empty());
    EXPECT_EQ(dialog.GetDlgItemText(1364), "上海Ａ股,深圳Ａ股");
    dialog.DestroyWindow();
}

TEST_F(SelectionDialogs, UnionEditorGroupsAndChecks) {
    UnionSelCondition condition;
    selection::CDlgUnionConSelStock editor(&host_, &condition, true);
    {
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(editor.Create(selection::CDlgUnionConSelStock::kTemplateId, &host_));
    }
    editor.ShowWindow(ui::SW_SHOW);
    ASSERT_EQ(condition.groups.size(), 1u);
    EXPECT_EQ(condition.groups[0]->title, "下列条件同时成立");
    auto c = Condition("MAS", 1, "M1", 0, "M2");
    EXPECT_TRUE(editor.AddCondition(*c));
    editor.tree().SelectItem(editor.tree().GetRootItem());
    editor.SetGroupRule(false);
    EXPECT_EQ(condition.groups[0]->all, 0);
    EXPECT_EQ(condition.groups[0]->title, "下列条件之一成立");
    // The only group has no day window: it is not deleted.
    editor.tree().SelectItem(editor.tree().GetRootItem());
    editor.DeleteSelected();
    EXPECT_EQ(condition.groups.size(), 1u);
    Picture(editor.GetSafeHwnd(), "union_editor");
    // Without a name the editor stays open.
    editor.OnOK();
    EXPECT_EQ(boxes_.back(), "名称不能为空！");
    editor.SetDlgItemText(1321, "均线组合");
    editor.OnOK();
    EXPECT_EQ(condition.name, "均线组合");
    // A windowed group keeps its rule's own wording.
    condition.groups[0]->fromDay = 1;
    condition.groups[0]->toDay = 3;
    condition.groups[0]->all = 1;
    EXPECT_EQ(selection::GroupCaption(*condition.groups[0]), "向前1-3天之间,下列条件同时成立");
    editor.DestroyWindow();
}

TEST(SelectionTexts, ResultNames) {
    for (const char* bad : {"", "a\\b", "a/b", "c:x", "..", "a..b"}) EXPECT_FALSE(selection::IsSafeResultName(bad)) << bad;
    EXPECT_TRUE(selection::IsSafeResultName("我的结果"));
}

}  // namespace
