// The two-list choosers: the star chart's axes (20 fields a side at most, each side kept in its
// profile section, an empty slot's key removed), the units a split page's unit is linked to, and
// the ranking menu items with their menu texts and command ids.
#include "dialogs/field_list_dialog.h"

#include <cstring>

#include "chart/window_styles.h"
#include "pages/ranking_menus.h"
#include "pages/unit_links.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

class FieldListTest : public SettingsTest {
  protected:
    // LB_SETCURSEL sends no LBN_SELCHANGE; that is enough for the add, remove and move buttons,
    // which act on the current row.
    static void Select(ui::HWND box, int list, int row) { ui::SendDlgItemMessage(box, list, ui::LB_SETCURSEL, ui::WPARAM(row)); }
    // CheckRadioButton moves the mark without a click, so BN_CLICKED is sent to make the dialog
    // change to the other axis.
    static void Check(ui::HWND box, int radio) {
        ui::CheckRadioButton(box, kAxisXId, kAxisYId, radio);
        ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(radio, ui::BN_CLICKED), ui::LPARAM(ui::GetDlgItem(box, radio)));
    }
};

TEST_F(FieldListTest, TheStarChartKeepsEachAxisInItsSectionAndStopsAtTwentyFields) {
    profile_->WriteProfileInt(kAxisXSection, "29190", 10049);  // 现价 on the X axis
    profile_->WriteProfileInt(kAxisXSection, "29195", 77);     // no such field: dropped
    std::vector<std::string> shownX, available, shownY;
    size_t total = 0;
    WhenUp(kFieldAvailableId, [&](ui::HWND box) {
        auto* dialog = dynamic_cast<CFieldListDialog*>(ui::Window::FromHandlePermanent(box));
        ASSERT_NE(dialog, nullptr);
        shownX = dialog->Texts(kFieldShownId);
        available = dialog->Texts(kFieldAvailableId);
        total = available.size();
        Save(box, "star_field_options");
        Check(box, kAxisYId);
        Press(box, kFieldAddAllId);  // stops at the limit
        shownY = dialog->Texts(kFieldShownId);
        // Takes one field off the Y side again, so a full list of 20 drops to 19 and its last slot
        // is empty when OK writes the keys.
        Select(box, kFieldShownId, 0);
        Press(box, kFieldRemoveId);
        // Going back to X must not lose the Y fields; OK stores both axes, not just the one on
        // view.
        Check(box, kAxisXId);
        Press(box, kFieldRemoveAllId);
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(RunStarFieldOptions(nullptr), ui::IDOK);
    ASSERT_EQ(shownX.size(), 1u);
    EXPECT_EQ(shownX[0], GetColumnName(10049));
    // The field already on the X axis stays in the available list and carries the mark.
    EXPECT_NE(std::find(available.begin(), available.end(), GetColumnName(10049) + kFieldMark), available.end());
    for (const std::string& text : available) EXPECT_NE(text, GetColumnName(10047));  // 名称 is no axis
    // The limit and its warning can be seen only if there are more fields than slots.
    if (total > size_t(kAxisSlots)) {
        EXPECT_EQ(shownY.size(), size_t(kAxisSlots));
        EXPECT_EQ(boxes, std::vector<std::string>{"已超过可设置选项的最大数目，建议您删除一些不常用的选项"});
    }
    // X emptied: its keys are gone; Y holds the 19 fields left, in order.
    EXPECT_EQ(profile_->GetProfileInt(kAxisXSection, "29190", -1), -1);
    // The dropped field's key goes as well: it is not shown in the dialog, so its slot counts as
    // empty on OK.
    EXPECT_EQ(profile_->GetProfileInt(kAxisXSection, "29195", -1), -1);
    EXPECT_GT(profile_->GetProfileInt(kAxisYSection, "29211", 0), 0);
    // The Y keys begin at 29211, so the twentieth is 29211 + 19 = 29230; with 19 fields left it
    // must be missing.
    if (total >= size_t(kAxisSlots)) {
        EXPECT_EQ(profile_->GetProfileInt(kAxisYSection, "29230", -1), -1);
    }
}

TEST_F(FieldListTest, AUnitIsLinkedToTheUnitsChosenInTheirOrder) {
    UnitLinkRequest request;
    request.title = "分析单元：1";
    // Unit 3 has no title and is left out of the list; the numbers shown run on without a gap, so
    // they are row numbers and not unit ids.
    request.available = {{2, "分时走势"}, {3, ""}, {4, "K线图"}, {5, "成交明细"}};
    request.linked = {5};
    std::vector<uint16_t> linked;
    InstallUnitLinkDialog();
    std::string caption;
    std::vector<std::string> available;
    WhenUp(kFieldAvailableId, [&](ui::HWND box) {
        caption = ui::GetWindowText(box);
        auto* dialog = dynamic_cast<CFieldListDialog*>(ui::Window::FromHandlePermanent(box));
        available = dialog->Texts(kFieldAvailableId);
        Save(box, "linked_pages");
        // Row 0 is unit 2. Adding it makes the linked list 5, 2, and moving row 1 up makes it 2,
        // 5.
        Select(box, kFieldAvailableId, 0);
        Press(box, kFieldAddId);
        Select(box, kFieldShownId, 1);
        Press(box, kFieldUpId);
        Press(box, ui::IDOK);
    });
    CFieldListDialog dialog(nullptr, &request);
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(caption, "请给\" 分析单元：1 \"设定关联页面");
    EXPECT_EQ(available, (std::vector<std::string>{"1、分时走势", "2、K线图", "3、成交明细*"}));
    // The result holds unit ids in the order shown, not row numbers.
    EXPECT_EQ(dialog.m_chosen, (std::vector<uint32_t>{2, 5}));
}

RankingMenuItem RankingRecord(int32_t column, const char* descending, const char* ascending) {
    RankingMenuItem item;
    item.columnId = column;
    // Stops one byte short of the field's size, so a long text cannot overwrite the last byte,
    // which is kept for the terminator. The command ids are left for the dialog to deal on OK.
    std::strncpy(item.firstText, descending, sizeof item.firstText - 1);
    std::strncpy(item.secondText, ascending, sizeof item.secondText - 1);
    return item;
}

class RankingItemsTest : public FieldListTest {
  protected:
    void TearDown() override {
        // Typed texts outlive the dialog, as the cancelled run below shows, so they are dropped
        // here to keep one test's texts out of the next.
        ForgetRankingTexts();
        FieldListTest::TearDown();
    }
    // The key is the column id in decimal and the value the record's raw bytes, so a change to the
    // record's layout changes what is stored.
    void Store(const RankingMenuItem& item) {
        profile_->WriteProfileBinary(kRankingSection, std::to_string(item.columnId), &item, sizeof item);
    }
    static void Type(ui::HWND box, int edit, const char* text) { ui::SetWindowText(ui::GetDlgItem(box, edit), text); }
    static std::string Shown(ui::HWND box, int edit) { return ui::GetWindowText(ui::GetDlgItem(box, edit)); }
    // The selection message is sent by hand because the dialog changes the two text boxes to the
    // picked column when it arrives.
    static void Pick(ui::HWND box, int row) {
        Select(box, kFieldShownId, row);
        ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(kFieldShownId, ui::LBN_SELCHANGE),
                        ui::LPARAM(ui::GetDlgItem(box, kFieldShownId)));
    }
    // The first available field that is not shown yet.
    static uint32_t AddFree(ui::HWND box) {
        auto* dialog = dynamic_cast<CFieldListDialog*>(ui::Window::FromHandlePermanent(box));
        const std::vector<std::string> available = dialog->Texts(kFieldAvailableId);
        for (size_t i = 0; i < available.size(); ++i) {
            // A trailing mark means the field is already shown, so adding it would give no new
            // row.
            if (available[i].back() == kFieldMark[0]) continue;
            Select(box, kFieldAvailableId, int(i));
            Press(box, kFieldAddId);
            // A new row goes to the end of the shown list, so the last entry is the column just
            // added.
            return dialog->ShownData().back();
        }
        // 0 means that no free field was left; the caller checks for it.
        return 0;
    }
};

// The texts belong to the column they were typed for; OK drops the columns that rank nothing,
// deals two command ids to each row and gives a row without texts its column's name.
TEST_F(RankingItemsTest, EachColumnKeepsItsOwnTextsAndOkDealsTwoCommandIdsARow) {
    Store(RankingRecord(10049, "现价从高到低", ""));
    Store(RankingRecord(10047, "名称", ""));  // a name ranks nothing
    Store(RankingRecord(77, "无此字段", ""));  // no such column
    std::vector<std::string> shown;
    std::string firstDescending, newDescending, backDescending, backAscending;
    uint32_t typed = 0, plain = 0;
    WhenUp(kRankingDescendingId, [&](ui::HWND box) {
        auto* dialog = dynamic_cast<CFieldListDialog*>(ui::Window::FromHandlePermanent(box));
        shown = dialog->Texts(kFieldShownId);
        firstDescending = Shown(box, kRankingDescendingId);
        // Belongs to column 10049, whose row is selected. The add that follows selects the new
        // row, so the text has to be kept before the boxes are emptied.
        Type(box, kRankingAscendingId, "现价从低到高");
        typed = AddFree(box);
        newDescending = Shown(box, kRankingDescendingId);
        Type(box, kRankingDescendingId, "自定降序");
        plain = AddFree(box);
        Save(box, "ranking_items");
        // Returns to the first row to show that both of its texts survived two adds.
        Pick(box, 0);
        backDescending = Shown(box, kRankingDescendingId);
        backAscending = Shown(box, kRankingAscendingId);
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(RunRankingItems(nullptr), ui::IDOK);
    // The unknown column 77 is dropped on reading, while the name column is still listed here and
    // goes only on OK.
    EXPECT_EQ(shown, (std::vector<std::string>{GetColumnName(10049), GetColumnName(10047)}));
    EXPECT_EQ(firstDescending, "现价从高到低");
    EXPECT_EQ(newDescending, "");
    EXPECT_EQ(backDescending, "现价从高到低");
    EXPECT_EQ(backAscending, "现价从低到高");
    ASSERT_NE(typed, 0u);
    ASSERT_NE(plain, 0u);
    const std::vector<RankingMenuItem> items = ReadRankingItems(GetPrivateProfilePath());
    ASSERT_EQ(items.size(), 3u);
    // Row i owns the ids 27221 + 2i and the one after it. A text left empty gets command 0 but its
    // id is not passed on, so the third row starts at 27225 and not at 27224.
    const struct {
        int32_t column, first, second;
        std::string descending, ascending;
    } expected[] = {
        {10049, 27221, 27222, "现价从高到低", "现价从低到高"},
        {int32_t(typed), 27223, 0, "自定降序", ""},
        {int32_t(plain), 27225, 0, GetColumnName(uint16_t(plain)), ""},
    };
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].columnId, expected[i].column);
        EXPECT_EQ(items[i].firstCommand, expected[i].first);
        EXPECT_EQ(items[i].secondCommand, expected[i].second);
        EXPECT_EQ(std::string(items[i].firstText), expected[i].descending);
        EXPECT_EQ(std::string(items[i].secondText), expected[i].ascending);
    }
}

// Cancel writes nothing but keeps what was typed for the next OK; a long text is cut to what
// the record holds; past the menu's ids the rows are left out after a warning.
TEST_F(RankingItemsTest, TextsOfACancelledRunAreWrittenByTheNextOkAndTheMenuIdsBoundTheRows) {
    Store(RankingRecord(10049, "", ""));
    WhenUp(kRankingDescendingId, [&](ui::HWND box) {
        Type(box, kRankingDescendingId, "一二三四五六七八九十一二三四五六七八九十");  // 40 bytes
        // Picking the row again makes the dialog take over the typed text before it is cancelled.
        Pick(box, 0);
        Press(box, ui::IDCANCEL);
    });
    EXPECT_EQ(RunRankingItems(nullptr), ui::IDCANCEL);
    std::string unchanged;
    profile_->GetProfileBinary(kRankingSection, "10049", &unchanged);
    // The stored record still has a zero at byte 12, as Store wrote it. If the record were
    // missing, substr would throw and the test would fail.
    EXPECT_EQ(unchanged.substr(12, 1), std::string(1, '\0'));

    size_t rows = 0;
    WhenUp(kRankingDescendingId, [&](ui::HWND box) {
        // Every field of every source.
        const int sources = int(ui::SendDlgItemMessage(box, kFieldSourceId, ui::CB_GETCOUNT));
        for (int i = 0; i < sources; ++i) {
            // Changing the source needs the notification too; without it each round would add the
            // first source's fields again.
            ui::SendDlgItemMessage(box, kFieldSourceId, ui::CB_SETCURSEL, ui::WPARAM(i));
            ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(kFieldSourceId, ui::CBN_SELCHANGE),
                            ui::LPARAM(ui::GetDlgItem(box, kFieldSourceId)));
            Press(box, kFieldAddAllId);
        }
        // Counted before OK, because the rows past the limit are left out only when the items are
        // written.
        rows = dynamic_cast<CFieldListDialog*>(ui::Window::FromHandlePermanent(box))->ShownData().size();
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(RunRankingItems(nullptr), ui::IDOK);
    const std::vector<RankingMenuItem> items = ReadRankingItems(GetPrivateProfilePath());
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].columnId, 10049);
    // This text was typed in the cancelled run; the second run never touches the text boxes.
    // Fifteen characters of two bytes make 30, and a sixteenth would need 32.
    EXPECT_EQ(std::string(items[0].firstText), "一二三四五六七八九十一二三四五");  // 30 of 31 bytes: whole characters
    for (const RankingMenuItem& item : items) {
        EXPECT_GE(item.firstCommand, kFirstRankingCommand);
        // The second command may be 0 for a row without an ascending text, so the upper bound is
        // tested on the larger of the two and the lower bound on the first alone.
        EXPECT_LE(std::max(item.firstCommand, item.secondCommand), kLastRankingCommand);
    }
    // Makes sure that the fields added really go past the limit; otherwise the warning and the cut
    // below would not be tested.
    ASSERT_GT(rows, size_t(kMostRankingItems) + 10);
    EXPECT_EQ(boxes, std::vector<std::string>{"自定义排名项目超过最大数(59项),超过的将自动删除"});
    // Two ids to a row, so the size of the id range halved is the number of rows that fit.
    EXPECT_EQ(items.size(), size_t(kLastRankingCommand - kFirstRankingCommand + 1) / 2);
}

}  // namespace
}  // namespace settingstest
