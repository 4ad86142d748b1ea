// The settings list over the program's display settings: a check option flips its bit of the
// option word, a colour pick and a font change land in the settings' own items.
#include "pages/settings_list_service.h"

#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "common/ui/owner_list_box.h"
#include "ui/commctrl.h"
#include "ui/test_driver.h"

namespace {

class SettingsListServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::test::InitHeadless();
        data_.InitDefaultColorsAndFonts();
        service_ = MakeSettingsListService(&data_);
        // The installed services are global. The earlier pointer is kept so that TearDown can
        // restore it before service_ dies with the fixture.
        previous_ = GetSettingsListServices();
        SetSettingsListServices(service_.get());
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "设置", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 400,
                                   300, 0, 0));
        ASSERT_TRUE(list_.Create(ui::WS_VISIBLE | ui::WS_BORDER | ui::LBS_NOTIFY |
                                     ui::LBS_OWNERDRAWFIXED,
                                 ui::Rect(10, 10, 330, 250), &host_, 3001));
    }
    void TearDown() override {
        list_.DestroyWindow();
        host_.DestroyWindow();
        SetSettingsListServices(previous_);
    }
    // Appends a row and returns its list index, which the test later uses for clicking, selecting
    // and reading the record.
    int Add(std::int8_t type, std::int8_t sub, int id, int value, const char* text) {
        ListData d;
        d.m_cType = type;
        d.m_cSubType = sub;
        d.m_nID = id;
        d.m_nValue = value;
        d.m_strText = text;
        return list_.AddItem(list_.GetCount(), d);
    }
    // A point 5 pixels in from the row's left edge at mid-height, where a click toggles a check
    // row.
    ui::Point Swatch(int index) {
        ui::Rect r;
        list_.GetItemRect(index, &r);
        return ui::Point(r.left + 5, r.CenterPoint().y);
    }
    // Declared before service_, which was built with a pointer to it; members are destroyed in
    // reverse order, so the service goes first.
    CPublicData data_;
    std::unique_ptr<SettingsListServices> service_;
    SettingsListServices* previous_ = nullptr;
    ui::Window host_;
    CQXListBox list_;
};

TEST_F(SettingsListServiceTest, ListItemsEditTheDisplaySettings) {
    const TavSettingProperty* option = data_.FindSettingProperty(4000);
    ASSERT_NE(option, nullptr);
    // The setting id is itself the mask within the option word, not a bit number.
    const std::uint64_t bit = std::uint64_t(option->settingId);
    const int check = Add(LIST_OPTION, LIST_OPTION_CHECK, 4000, 0, option->name.c_str());
    const int colour = Add(LIST_COLOUR, 0, kColorBackground, int(data_.GetColor(kColorBackground)), "背景");
    ui::test::PumpUntilIdle(100);

    // Comparing by XOR makes the check hold whether the option starts on or off.
    const std::uint64_t before = data_.chartOptions;
    ui::test::Click(list_.m_hWnd, Swatch(check));
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(data_.chartOptions, before ^ bit);
    // Moves the selection away first, so the second click again lands on an unselected row. It
    // flips the same bit back and restores the word.
    list_.SetCurSel(colour);
    ui::test::Click(list_.m_hWnd, Swatch(check));
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(data_.chartOptions, before);

    // The colour message names no row and acts on the selected one. Both the settings and the
    // row's own value must take the new colour.
    list_.SetCurSel(colour);
    list_.SendMessage(WM_LISTITEM_SETCOLOR, ui::RGB(1, 2, 3), 0);
    EXPECT_EQ(data_.GetColor(kColorBackground), ui::RGB(1, 2, 3));
    EXPECT_EQ(list_.GetRecord(colour)->m_nValue, int(ui::RGB(1, 2, 3)));
    ui::test::SavePng(ui::test::RenderWindow(list_.m_hWnd),
                      ::testing::TempDir() + "settings_list_service.png");

    // Fonts: the setting's font object is replaced; an unknown id changes nothing.
    const FontProperty* font = data_.GetFontPropertyList().front();
    auto view = service_->FindFont(font->id);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->name, font->name);
    view->font.lfHeight = -20;
    ASSERT_TRUE(service_->ReplaceFont(font->id, view->font));
    ui::LOGFONT now;
    // The font is fetched again through the property, because the replacement put a new font
    // object in its place.
    ASSERT_TRUE(FontOf(*font)->GetLogFont(&now));
    EXPECT_EQ(now.lfHeight, -20);
    // No setting has the id -5, so replacing reports false and the option lookup comes back empty.
    EXPECT_FALSE(service_->ReplaceFont(-5, view->font));
    EXPECT_FALSE(service_->FindOption(-5).has_value());
}

}  // namespace
