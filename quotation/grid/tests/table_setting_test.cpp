// The column-set file and the table settings dialog: sets are stored in order with only the
// columns the dictionary knows and never left empty on disk while rewritten; the dialog edits
// the table's set (add with the marker, move, remove all of a user set, save as with the leading
// code and name columns) and the table shows the saved set; a system set may not be emptied.
#include <gtest/gtest.h>

#include <functional>

#include "base/profile.h"
#include "grid/column_dictionary.h"
#include "grid/column_sets.h"
#include "grid/quote_table.h"
#include "grid/table_setting_dialog.h"
#include "grid_fixture.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"

namespace {

using gridtest::GridTest;

class TableSettingTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        InstallColumnSetFile();
    }
    void TearDown() override {
        SetColumnSetTemplates({});
        SetColumnSetLookup(nullptr);
        table_.reset();
        GridTest::TearDown();
    }
    CQXGridTable* Table() {
        table_ = std::make_unique<CQXGridTable>();
        table_->m_bAutoDelete = false;
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        EXPECT_NE(table_->Create(rect, Host(), 0), 0);
        GridInitData init;
        table_->InitTable(&init);
        return table_.get();
    }
    static std::vector<int> ColumnIds(CQXGridTable* t) {
        std::vector<int> ids;
        for (int c = 0; c < t->GetColumnCount(); ++c)
            if (GridColumn* column = t->GetColumnObject(c)) ids.push_back(column->id);
        return ids;
    }
    std::unique_ptr<CQXGridTable> table_;
};

TEST_F(TableSettingTest, SetsKeepTheirOrderAndKnownColumnsAndShrinkWithoutStaleEntries) {
    ASSERT_TRUE(SaveColumnSet("我的", {10058, 10047, 60001, 10049, 10050}));
    EXPECT_EQ(LoadColumnSetIds("我的"), (std::vector<uint16_t>{10058, 10047, 10049, 10050}));
    base::ProfileFile file(ColumnSetFilePath());
    EXPECT_EQ(file.KeyNames("我的"), (std::vector<std::string>{"0", "1", "2", "3"}));
    // A shorter set: the keys beyond its end go.
    ASSERT_TRUE(SaveColumnSet("我的", {10049, 10058}));
    EXPECT_EQ(file.KeyNames("我的"), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(LoadColumnSetIds("我的"), (std::vector<uint16_t>{10049, 10058}));
    // Values with pieces and a column the dictionary lacks; the menus see the file.
    ASSERT_TRUE(file.WriteString("期货", "0", "10047;;x"));
    ASSERT_TRUE(file.WriteString("期货", "1", "99999"));
    EXPECT_EQ(LoadColumnSet("期货"), (std::vector<std::vector<std::string>>{{"10047", "x"}, {"99999"}}));
    EXPECT_EQ(ColumnSetIds("期货"), (std::vector<int>{10047}));
    EXPECT_EQ(ReadColumnSetNames(), (std::vector<std::string>{"我的", "期货"}));
    EXPECT_TRUE(RemoveColumnSet("我的"));
    EXPECT_EQ(ReadColumnSetNames(), (std::vector<std::string>{"期货"}));
    EXPECT_TRUE(IsSystemColumnSet("期货"));
    EXPECT_FALSE(IsSystemColumnSet("我的"));
}

// Runs the step on the table settings dialog once it shows (polled by the host's timer).
std::function<void(CDlgTableSetting*)> g_onDialog;
void PollDialog(ui::HWND host, ui::UINT, std::uintptr_t id, uint32_t) {
    for (ui::HWND h : ui::GetTopLevelWindows()) {
        if (!ui::GetDlgItem(h, kTableSettingShown) || !ui::IsWindowVisible(h)) continue;
        ui::KillTimer(host, id);
        g_onDialog(dynamic_cast<CDlgTableSetting*>(ui::Window::FromHandle(h)));
        return;
    }
}

void Select(CDlgTableSetting* d, int list, int row) {
    d->SendDlgItemMessage(list, ui::LB_SETCURSEL, ui::WPARAM(row));
}
int RowOf(const std::vector<std::string>& texts, const std::string& text) {
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text) return int(i);
    return -1;
}
void Press(CDlgTableSetting* d, int id) { d->SendMessage(ui::WM_COMMAND, ui::WPARAM(id), 0); }

TEST_F(TableSettingTest, TheDialogEditsTheTablesSetAndTheTableShowsItAfterOk) {
    ASSERT_TRUE(SaveColumnSet("我的", {10058, 10047, 10049}));
    ASSERT_TRUE(SaveColumnSet("股票", {10058, 10047}));
    CQXGridTable* t = Table();
    t->SetTabKey("自选");
    ASSERT_EQ(t->SetTabTitle("我的"), 1);
    ASSERT_EQ(ColumnIds(t), (std::vector<int>{10058, 10047, 10049}));

    const std::string last = GetColumnName(10049), open = GetColumnName(10050);
    g_onDialog = [&](CDlgTableSetting* d) {
        ASSERT_NE(d, nullptr);
        ui::test::PumpUntilIdle(200);
        ui::test::SavePng(ui::test::RenderWindow(d->m_hWnd), gridtest::PicturePath("table_setting_dialog"));
        // The table's set is chosen; its columns are shown and marked among the available.
        EXPECT_EQ(d->SelectedGroup(), "我的");
        EXPECT_EQ(d->ShownIds(), (std::vector<uint16_t>{10058, 10047, 10049}));
        std::vector<std::string> available = d->AvailableTexts();
        EXPECT_GE(RowOf(available, last + kFieldMarker), 0);
        const int openRow = RowOf(available, open);
        ASSERT_GE(openRow, 0);
        // Add 今开, move it above 现价.
        Select(d, kTableSettingAvailable, openRow);
        Press(d, kTableSettingAdd);
        EXPECT_EQ(d->AvailableTexts()[size_t(openRow)], open + kFieldMarker);
        Press(d, kTableSettingUp);
        EXPECT_EQ(d->ShownIds(), (std::vector<uint16_t>{10058, 10047, 10050, 10049}));
        // Removing 现价 takes its marker away.
        Select(d, kTableSettingShown, 3);
        Press(d, kTableSettingRemove);
        EXPECT_EQ(RowOf(d->AvailableTexts(), last + kFieldMarker), -1);
        Press(d, ui::IDOK);
    };
    ui::SetTimer(Host()->m_hWnd, 78, 50, &PollDialog);
    t->SendMessage(ui::WM_COMMAND, kCmdTableSettings, 0);
    EXPECT_EQ(LoadColumnSetIds("我的"), (std::vector<uint16_t>{10058, 10047, 10050}));
    EXPECT_EQ(ColumnIds(t), (std::vector<int>{10058, 10047, 10050}));

    // "Remove all" on a user set only empties the list: the file keeps the set until OK or save;
    // save as puts code and name first; a system set cannot be emptied.
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    g_onDialog = [&](CDlgTableSetting* d) {
        Press(d, kTableSettingRemoveAll);
        EXPECT_TRUE(d->ShownIds().empty());
        EXPECT_EQ(LoadColumnSetIds("我的"), (std::vector<uint16_t>{10058, 10047, 10050}));
        Select(d, kTableSettingAvailable, RowOf(d->AvailableTexts(), open));
        Press(d, kTableSettingAdd);
        EXPECT_TRUE(d->SaveGroupAs("新组"));
        EXPECT_EQ(d->SelectedGroup(), "新组");
        EXPECT_EQ(LoadColumnSetIds("新组"), (std::vector<uint16_t>{10058, 10047, 10050}));
        ui::DlgItemRef<ui::ComboBox> groups(d, kTableSettingGroups);
        groups->SelectString(-1, "股票");
        d->OnGroupChange();
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(d->m_hWnd, kTableSettingDeleteGroup)));
        Press(d, kTableSettingRemoveAll);
        Press(d, ui::IDOK);
        EXPECT_TRUE(ui::IsWindow(d->m_hWnd));  // refused: a system set is never empty
        EXPECT_EQ(LoadColumnSetIds("股票"), (std::vector<uint16_t>{10058, 10047}));
        Press(d, ui::IDCANCEL);
    };
    ui::SetTimer(Host()->m_hWnd, 78, 50, &PollDialog);
    t->SendMessage(ui::WM_COMMAND, kCmdTableSettings, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "系统字段分组不允许为空！");
    EXPECT_EQ(ReadColumnSetNames(), (std::vector<std::string>{"我的", "股票", "新组"}));

    // Emptied and confirmed: the user's set goes.
    g_onDialog = [&](CDlgTableSetting* d) {
        ui::DlgItemRef<ui::ComboBox> groups(d, kTableSettingGroups);
        groups->SelectString(-1, "我的");
        d->OnGroupChange();
        Press(d, kTableSettingRemoveAll);
        Press(d, ui::IDOK);
    };
    ui::SetTimer(Host()->m_hWnd, 78, 50, &PollDialog);
    t->SendMessage(ui::WM_COMMAND, kCmdTableSettings, 0);
    EXPECT_EQ(ReadColumnSetNames(), (std::vector<std::string>{"股票", "新组"}));
    g_onDialog = nullptr;
    ui::test::SetMessageBoxHook(nullptr);
}

}  // namespace
