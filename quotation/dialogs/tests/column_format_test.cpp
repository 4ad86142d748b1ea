// The column format dialog: the flag words read into the controls and written back, a column
// never set up storing only its decoration, all-fields mode changing only what was chosen, and
// a table's own columns listed with the source list disabled.
#include "dialogs/column_format_dialog.h"

#include "grid/column_dictionary.h"
#include "grid/column_setting_dialog.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

using namespace dialogs;

// Several words share bits, so combinations have to win over single bits: 0x8000000 alone is type
// 7, but with 0x2000000 it is type 5; 0x400 alone is decoration 2, but 0x600 is 4 and 0xC00 is 5.
// Alignment sits in the low two bits: 0x26 & 3 is 2, and 21 & 3 is 1. Writing it keeps the other
// bits, so 0x26 with alignment 0 becomes 0x24, and -1 leaves the word as it was.
TEST(ColumnFlags, TypeDecorationAndAlignmentWords) {
    EXPECT_EQ(TypeIndexOf(-1), -1);
    EXPECT_EQ(TypeIndexOf(0x40000 | 0x100), 2);
    EXPECT_EQ(TypeIndexOf(0x8000000), 7);
    EXPECT_EQ(TypeIndexOf(0x2000000 | 0x8000000), 5);
    EXPECT_EQ(TypeFlags(6), 0x4000000 | 0x8000000);
    EXPECT_EQ(DecorationIndexOf(-1), 0);
    EXPECT_EQ(DecorationIndexOf(0x600), 4);
    EXPECT_EQ(DecorationIndexOf(0xC00), 5);
    EXPECT_EQ(DecorationIndexOf(0x400), 2);
    EXPECT_EQ(AlignmentOf(0x26), 2);
    EXPECT_EQ(AlignmentOf(21), 1);
    EXPECT_EQ(WithAlignment(0x26, 0), 0x24);
    EXPECT_EQ(WithAlignment(0x24, 1), 0x25);
    EXPECT_EQ(WithAlignment(0x24, -1), 0x24);
}

class ColumnFormatTest : public SettingsTest {
  protected:
    static ui::HWND Item(ui::HWND box, int id) { return ui::GetDlgItem(box, id); }
    static int Sel(ui::HWND box, int id) { return int(ui::SendMessage(Item(box, id), ui::CB_GETCURSEL)); }
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand; without it the dialog would not update the controls that depend on the choice.
    static void Choose(ui::HWND box, int id, int index) {
        ui::SendMessage(Item(box, id), ui::CB_SETCURSEL, ui::WPARAM(index));
        ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(id, ui::CBN_SELCHANGE), ui::LPARAM(Item(box, id)));
    }
};

TEST_F(ColumnFormatTest, AColumnNeverSetUpShowsNoTypeAndStoresOnlyItsDecoration) {
    GridColumnDef* def = GetColumnDef(10049);
    ASSERT_NE(def, nullptr);
    // -1 is the word of a column never set up; the type list then shows no selection.
    def->columnFlags = -1;
    const std::string name = def->text;
    // Each starts at the opposite of what is expected below, so the test fails if the scripted
    // steps never run.
    int type = 0, decoration = -1;
    bool absoluteEnabled = false, sourceEnabled = true;
    // Registered before the dialog opens, because RunColumnFormat does not return until the dialog
    // closes.
    WhenUp(kFormatFieldsId, [&](ui::HWND box) {
        type = Sel(box, kFormatTypeId);
        decoration = Sel(box, kFormatDecorationId);
        absoluteEnabled = ui::IsWindowEnabled(Item(box, kFormatAbsoluteId));
        sourceEnabled = ui::IsWindowEnabled(Item(box, kFormatSourceId));
        Save(box, "column_format");
        Choose(box, kFormatTypeId, 0);  // 字符型: no absolute-value sort
        EXPECT_FALSE(ui::IsWindowEnabled(Item(box, kFormatAbsoluteId)));
        // Takes the type choice back, so that OK finds no type to store.
        Choose(box, kFormatTypeId, -1);
        Press(box, ui::IDOK);
    });
    ColumnFormatRequest request;
    request.columnId = 10049;
    request.groupName = GetColumnGroupName(10049);
    request.fieldName = "现价";
    request.tableColumns = {{"代码", 10058}, {"现价", 10049}};
    InstallColumnFormat();
    EXPECT_EQ(RunColumnFormat(request, nullptr), ui::IDOK);
    SetColumnFormatOpener(nullptr);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(decoration, 0);
    EXPECT_TRUE(absoluteEnabled);
    EXPECT_FALSE(sourceEnabled);
    // Decoration index 0 is stored as 0x100; no type or alignment bits join it, and the -1 is
    // gone.
    EXPECT_EQ(def->columnFlags, 0x100);
    EXPECT_EQ(def->text, name);
    std::string stored;
    base::ReadWholeFile(win_ + "Setting\\ColProperty.cfg", &stored);
    EXPECT_FALSE(stored.empty());
}

TEST_F(ColumnFormatTest, AllFieldsModeChangesOnlyWhatWasChosenOnEveryRow) {
    // The same columns in the same order as m_columns below; the final loop pairs ids with before
    // by index.
    const std::vector<uint16_t> ids{10058, 10047, 10049};
    std::vector<std::pair<std::string, int8_t>> before;
    for (uint16_t id : ids) before.emplace_back(GetColumnDef(id)->text, GetColumnDef(id)->widthChars);
    std::string okText;
    WhenUp(kFormatFieldsId, [&](ui::HWND box) {
        // CheckDlgButton only sets the check mark, so the click is sent separately to make the
        // dialog switch mode.
        ui::CheckDlgButton(box, kFormatAllFieldsId, 1);
        ui::SendMessage(box, ui::WM_COMMAND, ui::MAKEWPARAM(kFormatAllFieldsId, ui::BN_CLICKED),
                        ui::LPARAM(Item(box, kFormatAllFieldsId)));
        okText = ui::GetWindowText(Item(box, ui::IDOK));
        EXPECT_EQ(ui::GetWindowText(Item(box, kFormatNameId)), "");
        Choose(box, kFormatTypeId, 2);  // 浮点型
        Press(box, ui::IDOK);           // "保存": stays open
        EXPECT_TRUE(ui::IsWindowVisible(box));
        // The save has already happened, so the run ends with IDCANCEL and yet the new type must
        // be found in the columns.
        Press(box, ui::IDCANCEL);
    });
    dialogs::CDlgTableColSetting dialog;
    dialog.m_columns = {{"代码", 10058}, {"名称", 10047}, {"现价", 10049}};
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(okText, "保存");
    for (size_t i = 0; i < ids.size(); ++i) {
        const GridColumnDef* def = GetColumnDef(ids[i]);
        EXPECT_EQ(TypeIndexOf(def->columnFlags), 2) << ids[i];
        EXPECT_EQ(def->text, before[i].first);
        EXPECT_EQ(def->widthChars, before[i].second);
    }
}

}  // namespace
}  // namespace settingstest
