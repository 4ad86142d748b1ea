// The two-list choosers: the star chart's axes (20 fields a side at most, each side kept in its
// profile section, an empty slot's key removed) and the units a split page's unit is linked to.
#include "dialogs/field_list_dialog.h"

#include "pages/unit_links.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

class FieldListTest : public SettingsTest {
  protected:
    static void Select(ui::HWND box, int list, int row) { ui::SendDlgItemMessage(box, list, ui::LB_SETCURSEL, ui::WPARAM(row)); }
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
        Select(box, kFieldShownId, 0);
        Press(box, kFieldRemoveId);
        Check(box, kAxisXId);
        Press(box, kFieldRemoveAllId);
        Press(box, ui::IDOK);
    });
    EXPECT_EQ(RunStarFieldOptions(nullptr), ui::IDOK);
    ASSERT_EQ(shownX.size(), 1u);
    EXPECT_EQ(shownX[0], GetColumnName(10049));
    EXPECT_NE(std::find(available.begin(), available.end(), GetColumnName(10049) + kFieldMark), available.end());
    for (const std::string& text : available) EXPECT_NE(text, GetColumnName(10047));  // 名称 is no axis
    if (total > size_t(kAxisSlots)) {
        EXPECT_EQ(shownY.size(), size_t(kAxisSlots));
        EXPECT_EQ(boxes, std::vector<std::string>{"已超过可设置选项的最大数目，建议您删除一些不常用的选项"});
    }
    // X emptied: its keys are gone; Y holds the 19 fields left, in order.
    EXPECT_EQ(profile_->GetProfileInt(kAxisXSection, "29190", -1), -1);
    EXPECT_EQ(profile_->GetProfileInt(kAxisXSection, "29195", -1), -1);
    EXPECT_GT(profile_->GetProfileInt(kAxisYSection, "29211", 0), 0);
    if (total >= size_t(kAxisSlots)) {
        EXPECT_EQ(profile_->GetProfileInt(kAxisYSection, "29230", -1), -1);
    }
}

TEST_F(FieldListTest, AUnitIsLinkedToTheUnitsChosenInTheirOrder) {
    UnitLinkRequest request;
    request.title = "分析单元：1";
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
    EXPECT_EQ(dialog.m_chosen, (std::vector<uint32_t>{2, 5}));
}

}  // namespace
}  // namespace settingstest
