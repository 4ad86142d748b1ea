// The scheme template store: colour, setting and font entries written from a settings list and
// applied back, the fields' splitting, the current-scheme key, column groups and the store's
// refusals.
#include "dialogs/scheme_templates.h"

#include "common/ui/owner_list_box.h"
#include "settings_fixture.h"

namespace settingstest {
namespace {

// Holds an owner-drawn list on a hidden host window. Its rows say which settings a scheme takes
// in, while the values come from the shared public data.
class SchemeTemplatesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", ui::WS_POPUP, 0, 0, 300, 300, 0, 0));
        ASSERT_TRUE(list.Create(ui::LBS_OWNERDRAWFIXED | ui::LBS_NOTIFY, ui::Rect(0, 0, 200, 200), &host, 1005));
    }
    void TearDown() override {
        // The rows' data is released while the list window still exists; destroying the host takes
        // the list with it.
        list.FreeItemData();
        host.DestroyWindow();
        SettingsTest::TearDown();
    }
    // Fills in just the kind and the id. SaveScheme looks up the colour, pen or option state
    // itself, so tests change the public data and not the row.
    void AddRow(ListDataType type, int id) {
        ListData row;
        row.m_cType = type;
        row.m_nID = id;
        list.AddItem(-1, row);
    }
    std::string ColourFile() {
        std::string bytes;
        base::ReadWholeFile(win_ + "Setting\\ColorTempl.cfg", &bytes);
        return bytes;
    }
    ui::Window host;
    CQXListBox list;
};

TEST_F(SchemeTemplatesTest, ColoursAndOptionBitsComeBackFromTheirScheme) {
    CPublicData* data = GetPublicData();
    ColorProperty* background = data->FindColorProperty(kColorBackground);
    ASSERT_NE(background, nullptr);
    // An option setting (kind 1) of the defaults.
    TavSettingProperty* option = nullptr;
    // There is no break, so the last option of the list is the one used.
    for (const auto& s : data->GetSettingList())
        if (s->kind == SettingKind::kOptionBit) option = s.get();
    ASSERT_NE(option, nullptr);
    // Going through uint32_t keeps a negative id from setting the upper 32 bits of the mask.
    const uint64_t bit = uint32_t(option->settingId);

    background->colour = 0x123456;
    background->penStyle = 2;
    background->penWidth = 3;
    data->chartOptions |= bit;
    AddRow(LIST_COLOUR, kColorBackground);
    AddRow(LIST_OPTION, option->listIndex);
    SaveScheme("深色", &list, kTemplateColours);

    const std::string file = ColourFile();
    EXPECT_NE(file.find("[深色]"), std::string::npos);
    // The entry reads 1 for a colour, the id 4, pen style 2, pen width 3 and the colour in
    // decimal: 0x123456 is written as 1193046.
    EXPECT_NE(file.find(base::Format("=1;4;2;3;%d", 0x123456)), std::string::npos);
    // An option entry starts with 8 and the list index, followed by 1 and the bit's number.
    EXPECT_NE(file.find(base::Format("=8;%d;1;%d", int(option->listIndex), int(bit))), std::string::npos);
    // The scheme became the style's colour template.
    std::string colour;
    data->ReadStyleTemplates(&colour, nullptr, nullptr);
    EXPECT_EQ(colour, "深色");

    // Wiping the values first means that the checks after loading can pass only if the file
    // brought them back.
    background->colour = 0;
    background->penStyle = background->penWidth = 0;
    data->chartOptions &= ~bit;
    EXPECT_EQ(LoadTemplateByName("深色", kTemplateColours), 0);
    EXPECT_EQ(background->colour, 0x123456u);
    EXPECT_EQ(background->penStyle, 2);
    EXPECT_EQ(background->penWidth, 3);
    EXPECT_NE(data->chartOptions & bit, 0u);

    // Saving again rewrites the whole section: a row no longer listed disappears.
    list.ResetContent();
    list.FreeItemData();
    AddRow(LIST_COLOUR, kColorRise);
    SaveScheme("深色", &list, kTemplateColours);
    EXPECT_EQ(ColourFile().find("=1;4;"), std::string::npos);
}

TEST_F(SchemeTemplatesTest, ValuesSplitWithoutEmptyFieldsAndAreCutAtTheLimit) {
    // Separators at either end or side by side yield no empty fields. A field left empty in the
    // middle therefore moves the later ones forward.
    EXPECT_EQ(SplitTemplateValue(";8;4001;2;;"), (std::vector<std::string>{"8", "4001", "2"}));
    EXPECT_EQ(SplitTemplateValue("8;4001;2;a;b"), (std::vector<std::string>{"8", "4001", "2", "a", "b"}));
    const std::string longValue(1500, 'x');
    EXPECT_EQ(SplitTemplateValue(longValue).front().size(), kTemplateValueLimit);

    // A setting entry with an empty value splits into three fields and leaves the setting alone;
    // a value holding ';' is cut there.
    CPublicData* data = GetPublicData();
    TavSettingProperty* edit = data->GetSetting(26165);
    ASSERT_NE(edit, nullptr);
    edit->value = "7";
    // The value would be the fourth field. The empty one is dropped, three fields remain, and the
    // setting keeps its "7".
    ApplyColourEntries(data, {SplitTemplateValue(base::Format("8;%d;2;", int(edit->listIndex)))});
    EXPECT_EQ(edit->value, "7");
    // Here the split gives five fields; the fourth, "9", becomes the value and the "x" is ignored.
    ApplyColourEntries(data, {SplitTemplateValue(base::Format("8;%d;2;9;x", int(edit->listIndex)))});
    EXPECT_EQ(edit->value, "9");
}

TEST_F(SchemeTemplatesTest, FontsAreWrittenUnzoomedAndAppliedAtTheZoom) {
    const std::vector<std::string> entry =
        SplitTemplateValue("2;2014;-20;0;0;0;700;0;0;0;134;0;0;0;0;宋体");
    ui::LOGFONT lf;
    ASSERT_TRUE(ParseFontEntry(entry, 1.2f, &lf));
    // The stored height is the one without zoom: -20 times 1.2 gives -24. The sign stays negative.
    EXPECT_EQ(lf.lfHeight, -24);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfCharSet, 134);
    EXPECT_STREQ(lf.lfFaceName, "宋体");
    // Too few fields, or another entry kind: no font.
    EXPECT_FALSE(ParseFontEntry(SplitTemplateValue("2;2014;-20"), 1.0f, &lf));
    // All sixteen fields are present, but the leading 1 marks a colour entry, so the kind is
    // checked as well as the count.
    EXPECT_FALSE(ParseFontEntry(SplitTemplateValue("1;2014;-20;0;0;0;700;0;0;0;134;0;0;0;0;宋体"), 1.0f, &lf));
}

TEST_F(SchemeTemplatesTest, AFontSchemeLoadsByNameWithoutACurrentSchemeInTheProfile) {
    CPublicData* data = GetPublicData();
    FontProperty* item = data->FindFontProperty(kFontFigureText);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(FontOf(*item), nullptr);
    // Written straight into the template file. SaveScheme would also have made the scheme current,
    // and this test needs a profile that names none.
    base::ProfileFile(GetTemplateFilePath(kTemplateFonts))
        .WriteString("大字", "图元内文本-2014", "2;2014;-30;0;0;0;400;0;0;0;134;0;0;0;0;宋体");
    ASSERT_EQ(CurrentSchemeName(kTemplateFonts), "");
    EXPECT_EQ(LoadTemplateByName("大字", kTemplateFonts), 0);
    ui::LOGFONT lf;
    ASSERT_TRUE(FontOf(*item)->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, -30);
    // Nothing to go by at all: -1 and nothing changed.
    EXPECT_EQ(ApplyTemplate("", "", kTemplateColumnGroups), -1);
}

TEST_F(SchemeTemplatesTest, TheCurrentSchemeTakesSettingsAndAnEmptySaveForgetsIt) {
    TavSettingProperty* setting = GetPublicData()->GetSetting(26176);
    ASSERT_NE(setting, nullptr);
    // The setting changes even with no scheme to write to. The result tells whether an entry was
    // also stored: 0 for no, 1 for yes.
    EXPECT_EQ(SaveSettingToScheme(setting, kEntrySetting, "900"), 0);  // no current scheme
    EXPECT_EQ(setting->value, "900");
    profile_->WriteProfileString(kCurrentSchemeSection, "ColorTempl.cfg", "经典");
    EXPECT_EQ(SaveSettingToScheme(setting, kEntrySetting, "1000"), 1);
    // The key joins the setting's name and its list index. The third field is 2 for a setting with
    // a value, where an option bit has 1.
    EXPECT_EQ(base::ProfileFile(GetTemplateFilePath(kTemplateColours))
                  .GetString("经典", base::Format("%s-%d", setting->name.c_str(), int(setting->listIndex))),
              base::Format("8;%d;2;1000", int(setting->listIndex)));

    // No rows: the profile forgets the scheme it named and the run log says so.
    SaveScheme("经典", &list, kTemplateColours);
    EXPECT_EQ(CurrentSchemeName(kTemplateColours), "");
    std::string log;
    base::ReadWholeFile(win_ + "Setting\\runlog.dat", &log);
    EXPECT_NE(log.find("色彩出错喽"), std::string::npos);
    SaveScheme("", &list, kTemplateColours);  // no name: nothing
}

TEST_F(SchemeTemplatesTest, ColumnGroupsKeepRowPositionsOfKnownColumnsOnly) {
    ui::ListBox plain;
    ASSERT_TRUE(plain.Create(ui::LBS_NOTIFY, ui::Rect(0, 0, 100, 100), &host, 1006));
    // The column ids sit in the rows' item data. Id 1 is not a known column and stands in the
    // middle on purpose, to leave a gap in the positions.
    for (int id : {10058, 1, 10047}) plain.SetItemData(plain.AddString("x"), std::uintptr_t(id));
    SaveScheme("我的", &plain, kTemplateColumnGroups);
    TemplateEntries entries;
    // For column groups the result is the number of columns loaded, not the 0 of the colour and
    // font templates.
    EXPECT_EQ(LoadTemplateByName("我的", kTemplateColumnGroups, &entries), 2);
    EXPECT_EQ(entries, (TemplateEntries{{"10058"}, {"10047"}}));
    base::ProfileFile groups(GetTemplateFilePath(kTemplateColumnGroups));
    // Keys are row positions from the list as it was saved, so the skipped middle row leaves "0"
    // and "2" and the keys are not renumbered.
    EXPECT_EQ(groups.KeyNames("我的"), (std::vector<std::string>{"0", "2"}));
    std::vector<std::string> names{"已有"};
    // One name was in the vector and one scheme is in the file, which makes the 2.
    EXPECT_EQ(ReadTemplateNames(&names, kTemplateColumnGroups), 2);
    EXPECT_EQ(GetTemplateFileName(9), "ColorTempl.cfg");
    EXPECT_EQ(GetTemplateFileName(0x80), "外部程序");
    EXPECT_EQ(GetTemplateFileName(16), "TableColGroup.cfg");
    plain.DestroyWindow();
}

}  // namespace
}  // namespace settingstest
