// The system settings sheet: the colour and font pages with their schemes, the parameter pages
// storing their controls into the named settings, and the pictures of every page.
#include "dialogs/system_settings_sheet.h"

#include "common/ui/owner_list_box.h"
#include "dialogs/colour_scheme_page.h"
#include "dialogs/common_indicators_page.h"
#include "dialogs/indicator_combination_page.h"
#include "dialogs/public_input_dialog.h"
#include "dialogs/scheme_templates.h"
#include "frame/frame_windows.h"
#include "settings_fixture.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/property_sheet.h"

namespace settingstest {
namespace {

// The frame's input dialog is the real one.
class InputWindows : public FrameWindowFactory {
  public:
    // The name prompt runs as a real modal dialog with its own message loop, so a step queued with
    // WhenUp can fire inside it and type the answer.
    int RunPublicInput(const PublicInputRequest& request, std::string* text) override {
        return RunPublicInputDialog(request, text);
    }
};

class SystemSettingsTest : public SettingsTest {
  protected:
    // The base comes first because it sets up the program folder and profile; the factory is added
    // on top, and TearDown undoes the two in the opposite order.
    void SetUp() override {
        SettingsTest::SetUp();
        SetFrameWindowFactory(std::make_unique<InputWindows>());
    }
    void TearDown() override {
        SetFrameWindowFactory(nullptr);
        SettingsTest::TearDown();
    }
    static ui::HWND Page(ui::HWND sheet) {
        return ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND));
    }
    // Takes the zero-based tab index: 0 colours, 1 fonts, 2 basic parameters, 3 advanced
    // parameters. The pump lets the page finish appearing before a test reads its controls or
    // takes its picture.
    static void ShowPage(ui::HWND sheet, int index) {
        ui::SendMessage(sheet, ui::PSM_SETCURSEL, ui::WPARAM(index));
        ui::test::PumpUntilIdle(300);
    }
    // Gives null when the handle has no permanent window object or when another page is current,
    // since the cast checks the real class.
    static CDlgColorSetting* ColourPage(ui::HWND page) {
        return dynamic_cast<CDlgColorSetting*>(ui::Window::FromHandlePermanent(page));
    }
    // CB_SETCURSEL moves the selection without telling the parent, so the CBN_SELCHANGE that a
    // user's choice would raise is sent by hand. Without it the page would not switch schemes.
    static void Choose(ui::HWND page, int index) {
        ui::SendMessage(ui::GetDlgItem(page, kSchemeComboId), ui::CB_SETCURSEL, ui::WPARAM(index));
        ui::SendMessage(page, ui::WM_COMMAND, ui::MAKEWPARAM(kSchemeComboId, ui::CBN_SELCHANGE),
                        ui::LPARAM(ui::GetDlgItem(page, kSchemeComboId)));
    }
    // Stores one colour under the scheme's name, with the COLORREF as a decimal number in the last
    // field: white gives "1;4;0;1;16777215".
    void WriteScheme(const std::string& name, ui::COLORREF background) {
        base::ProfileFile(GetTemplateFilePath(kTemplateColours))
            .WriteString(name, "背景-4", base::Format("1;4;0;1;%u", background));
    }
};

// The step edits the colour in memory, not through a control. Choosing the other scheme must first
// write that edit to the scheme being left and then load the new one over the same ColorProperty.
TEST_F(SystemSettingsTest, ChoosingASchemeKeepsTheEditsOfTheOneLeftAndAppliesTheNewOne) {
    WriteScheme("白底", ui::RGB(255, 255, 255));
    WriteScheme("黑底", ui::RGB(0, 0, 0));
    // Names "白底" as the current scheme before the sheet opens, so the edit made in the step
    // belongs to it.
    GetPublicData()->WriteStyleTemplates("白底", "", "");
    ColorProperty* background = GetPublicData()->FindColorProperty(kColorBackground);
    int colourRows = 0, optionRows = 0;
    std::string scheme;
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        CDlgColorSetting* colours = ColourPage(page);
        ASSERT_NE(colours, nullptr);
        for (int i = 0; i < colours->List().GetRecordCount(); ++i) {
            const ListData* row = colours->List().GetRecord(i);
            (row->m_cType == LIST_COLOUR ? colourRows : optionRows)++;
        }
        scheme = colours->SchemeName();
        Save(sheet, "system_settings_colours");
        // An edit of the shown scheme, then another scheme.
        background->colour = ui::RGB(1, 2, 3);
        // Entry 1 is "黑底", the second scheme written above.
        Choose(page, 1);
        EXPECT_EQ(background->colour, ui::RGB(0, 0, 0));
        EXPECT_EQ(colours->SchemeName(), "黑底");
        ShowPage(sheet, 1);
        Save(sheet, "system_settings_fonts");
        ShowPage(sheet, 2);
        Save(sheet, "system_settings_basic");
        ShowPage(sheet, 3);
        Save(sheet, "system_settings_advanced");
        Press(sheet, ui::IDCANCEL);
    });
    // Blocks until the step presses Cancel, so the locals the step captures by reference are still
    // alive while it runs and are filled in for the checks below.
    RunSystemSettingsSheet(nullptr, kColourSchemePageId);
    EXPECT_EQ(scheme, "白底");
    EXPECT_EQ(colourRows, int(GetPublicData()->GetColorPropertyList().size()));
    EXPECT_GT(optionRows, 0);
    // RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121. It is in the file although the sheet was
    // cancelled, because the change of scheme had already saved it.
    EXPECT_EQ(base::ProfileFile(GetTemplateFilePath(kTemplateColours)).GetString("白底", "背景-4"),
              base::Format("1;4;0;1;%u", ui::RGB(1, 2, 3)));
    // Cancel went back to the scheme chosen last.
    EXPECT_EQ(background->colour, ui::RGB(0, 0, 0));
    std::string colour;
    GetPublicData()->ReadStyleTemplates(&colour, nullptr, nullptr);
    EXPECT_EQ(colour, "黑底");
}

// The five steps run strictly in queue order, alternating between the sheet and the name prompt.
// Each timer is armed again before its step runs, so the prompt's step can fire while the sheet's
// step is still inside the Press that opened the prompt.
TEST_F(SystemSettingsTest, SaveAsRefusesANameInUseWhateverItsCaseAndDeleteAsksFirst) {
    WriteScheme("Dark", ui::RGB(0, 0, 0));
    std::vector<std::string> combo;
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        // Set before the press because the message box hook answers during it. No declines to
        // enter another name, which ends this attempt and brings control back to the sheet.
        boxAnswer = ui::IDNO;
        Press(page, kSchemeSaveAsId);
    });
    WhenUp(kPublicInputEditId, [&](ui::HWND input) {
        Save(input, "public_input_scheme_name");
        // Differs from the stored "Dark" in case only and must still count as taken.
        ui::SetWindowText(ui::GetDlgItem(input, kPublicInputEditId), "dark");
        Press(input, ui::IDOK);
    });
    // The sheet stays visible beneath the prompt, so its tab control alone does not show that the
    // prompt has gone; the previous step has to close it with OK first.
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        EXPECT_EQ(boxes, std::vector<std::string>{"命名为：\"dark\"的摸板已经存在，重新输入新的名字吗？"});
        Press(page, kSchemeSaveAsId);
    });
    WhenUp(kPublicInputEditId, [&](ui::HWND input) {
        ui::SetWindowText(ui::GetDlgItem(input, kPublicInputEditId), "Light");
        Press(input, ui::IDOK);
    });
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        ui::DlgItemRef<ui::ComboBox> box(ui::Window::FromHandle(page), kSchemeComboId);
        for (int i = 0; i < box->GetCount(); ++i) combo.push_back(box->GetLBText(i));
        // Drops the question about the name in use, leaving just the two delete questions to be
        // counted.
        boxes.clear();
        boxAnswer = ui::IDNO;
        Press(page, kSchemeDeleteId);  // "Light" is selected
        // The first press was answered No and must leave "Light" in place, so this second one asks
        // about the same scheme again and then removes it.
        boxAnswer = ui::IDYES;
        Press(page, kSchemeDeleteId);
        Press(sheet, ui::IDCANCEL);
    });
    RunSystemSettingsSheet(nullptr, kColourSchemePageId);
    EXPECT_EQ(combo, (std::vector<std::string>{"Dark", "Light"}));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "您确定删除命名为：\"Light\"的摸板吗？");
    // Reads the names back from the template store: the deletion holds even though the sheet was
    // cancelled.
    std::vector<std::string> names;
    ReadTemplateNames(&names, kTemplateColours);
    EXPECT_EQ(names, std::vector<std::string>{"Dark"});
}

// Each control used here has the same id as the setting it edits, so the number passed to
// GetDlgItem and to GetSetting is one and the same.
TEST_F(SystemSettingsTest, ParameterPagesStoreCheckedNumbersHotKeysAndListsIntoTheSettings) {
    CPublicData* data = GetPublicData();
    data->GetSetting(26189)->value = "9,没有";  // matches no entry
    data->GetSetting(26170)->value = "33";
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        EXPECT_EQ(ui::GetWindowText(ui::GetDlgItem(page, 26228)), "Ctrl + F11");
        EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(page, 26189), ui::CB_GETCURSEL), -1);
        EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(page, 26187), ui::CB_GETCURSEL), 4);  // "2*2"
        // Of the three numbers typed, 50 and 70000 are not accepted and come back as "800" and "1"
        // after OK, while 12 is stored as typed.
        ui::SetWindowText(ui::GetDlgItem(page, 26176), "50");
        ui::SetWindowText(ui::GetDlgItem(page, 26165), "70000");
        ui::SetWindowText(ui::GetDlgItem(page, 26175), "12");
        ui::CheckDlgButton(page, 26213, 0);
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(RunSystemSettingsSheet(nullptr, kBasicParameterPageId), ui::IDOK);
    EXPECT_EQ(data->GetSetting(26176)->value, "800");
    EXPECT_EQ(data->GetSetting(26165)->value, "1");
    EXPECT_EQ(data->GetSetting(26175)->value, "12");
    EXPECT_EQ(data->GetSetting(26213)->value, "0");
    // The untouched hot key is stored as one number: 131194 = 2 * 65536 + 122, where 122 is the
    // virtual key code of F11 and the 2 above it marks Ctrl.
    EXPECT_EQ(data->GetSetting(26228)->value, "131194");
    // With no entry selected, the list stores an empty text in place of the old value that matched
    // nothing.
    EXPECT_EQ(data->GetSetting(26189)->value, "");
    // The advanced page was never opened: its settings stay.
    EXPECT_EQ(data->GetSetting(26170)->value, "33");
    // The -1 is the fallback passed in, so OK has written no day count for the page that was not
    // opened.
    EXPECT_EQ(profile_->GetProfileInt("多日线天数", "多日线天数", -1), -1);

    // Opening straight on the advanced page creates its controls, so this time OK stores them, and
    // both values also reach the ini file.
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        ui::HWND page = Page(sheet);
        ui::SetWindowText(ui::GetDlgItem(page, 26170), "15");
        ui::SetWindowText(ui::GetDlgItem(page, 26178), "4");
        Press(sheet, ui::IDOK);
    });
    EXPECT_EQ(RunSystemSettingsSheet(nullptr, kAdvancedParameterPageId), ui::IDOK);
    EXPECT_EQ(profile_->GetProfileInt("多日线天数", "多日线天数", -1), 15);
    EXPECT_EQ(base::ProfileFile(win_ + "Setting\\ZephyStar.ini").GetInt("通讯测试时间", "自动连接测试最长等待时间", 0), 4);
}

TEST_F(SystemSettingsTest, RestoringTheDefaultsReloadsTheParameterPages) {
    CPublicData* data = GetPublicData();
    data->GetSetting(26165)->value = "30";
    data->chartOptions = 0;
    std::string before, after;
    WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
        // Shows the parameter page before the reset so that its controls already hold "30".
        // Reading "1" afterwards proves that the existing controls were reloaded, not just the
        // settings behind them.
        ShowPage(sheet, 2);
        before = ui::GetWindowText(ui::GetDlgItem(Page(sheet), 26165));
        ShowPage(sheet, 0);
        Press(Page(sheet), kSchemeDefaultsId);
        ui::test::PumpUntilIdle(300);
        ShowPage(sheet, 2);
        after = ui::GetWindowText(ui::GetDlgItem(Page(sheet), 26165));
        Press(sheet, ui::IDCANCEL);
    });
    RunSystemSettingsSheet(nullptr, 10020);  // no such page: the first
    EXPECT_EQ(before, "30");
    EXPECT_EQ(after, "1");
    // Cancel does not bring back the 0 set at the start; the reset has already taken effect.
    EXPECT_EQ(data->chartOptions, DefaultChartOptions());
}

// The indicator pages follow the four of the sheet, and a page id opens the sheet on its page.
TEST_F(SystemSettingsTest, TheIndicatorPagesJoinTheSheetAndItsPageIdOpensOnThem) {
    InstallSettingsSheetPages(ui::GetResourceModule("Quotation"));
    struct Case {
        int firstPage;
        int index;
        const char* picture;
    };
    for (const Case& c : {Case{kCommonIndicatorsPageId, 4, "system_settings_common_indicators"},
                          Case{kIndicatorCombinationsPageId, 5, "system_settings_indicator_combinations"}}) {
        SCOPED_TRACE(c.firstPage);
        // Starting values that fail the checks below if the step does not run.
        int pages = 0, shown = -1;
        bool common = false, combinations = false;
        WhenUp(ui::AFX_IDC_TAB_CONTROL, [&](ui::HWND sheet) {
            pages = int(ui::SendMessage(ui::GetDlgItem(sheet, ui::AFX_IDC_TAB_CONTROL), ui::TCM_GETITEMCOUNT));
            shown = int(ui::SendMessage(ui::GetDlgItem(sheet, ui::AFX_IDC_TAB_CONTROL), ui::TCM_GETCURSEL));
            // The tab index alone would not show which page was created, so the class is checked
            // too; in each case one cast must succeed and the other fail.
            ui::Window* page = ui::Window::FromHandlePermanent(Page(sheet));
            common = dynamic_cast<CCommonTechSetDlg*>(page) != nullptr;
            combinations = dynamic_cast<CTechUnionDlg*>(page) != nullptr;
            Save(sheet, c.picture);
            Press(sheet, ui::IDCANCEL);
        });
        RunSystemSettingsSheet(nullptr, c.firstPage);
        EXPECT_EQ(pages, 6);
        EXPECT_EQ(shown, c.index);
        EXPECT_EQ(common, c.firstPage == kCommonIndicatorsPageId);
        EXPECT_EQ(combinations, c.firstPage == kIndicatorCombinationsPageId);
    }
    // Clears both registrations so that the added pages do not carry over to sheets opened by
    // later tests in the same process.
    RegisterSystemSettingsPage(kCommonIndicatorsPageId, nullptr);
    RegisterSystemSettingsPage(kIndicatorCombinationsPageId, nullptr);
}

}  // namespace
}  // namespace settingstest
