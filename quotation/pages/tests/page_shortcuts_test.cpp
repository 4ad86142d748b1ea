// The user pages' shortcuts in the formula library's keyboard wizard, with the built library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file.h"
#include "base/profile.h"
#include "common/app_directory.h"
#include "formula/shared_records.h"
#include "pages/page_settings.h"
#include "pages/page_shortcuts.h"
#include "pages_fixture.h"
#include "server_settings_fixture.h"
#include "shell/formula_binding.h"
#include "ui/controls.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

// The wizard belongs to the built library and is known only by its window handle, so the tests
// type into control 102 and read control 101 through messages.
class PageShortcuts : public pagestest::PagesTest {
  protected:
    // Types `typed` into the wizard's line; the list fills from the wizard's search thread.
    ui::HWND Type(const char* typed) {
        OpenExpressParam query(shell::kExpressShowWizard);
        const auto wizard = ui::HWND(shell::CallOpenExpress(ui::SW_SHOW, &query));
        EXPECT_NE(wizard, 0u);
        const ui::HWND edit = ui::GetDlgItem(wizard, 102);
        ui::SetWindowText(edit, "W");  // a text of its own first: the same text is not searched again
        ui::SetWindowText(edit, typed);
        // Returned at once, perhaps before the search thread has filled it, so callers have to
        // poll the rows.
        return ui::GetDlgItem(wizard, 101);
    }
    // A snapshot of the list at this moment. An error count of -1 simply gives no rows.
    static std::vector<std::string> Rows(ui::HWND list) {
        std::vector<std::string> rows;
        const int count = int(ui::SendMessage(list, ui::LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            ui::SendMessage(list, ui::LB_GETTEXT, ui::WPARAM(i), ui::PackPtr(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    static bool Lists(const std::vector<std::string>& rows, const std::string& part) {
        for (const std::string& row : rows)
            if (row.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(PageShortcuts, UserPagesOfferTheirShortcutsOnceAndLeaveWhenRemoved) {
    // Without the library's binding nothing is handed over.
    if (shell::GetApiCompile() == nullptr) {
        // Skipped when an earlier test in the same process has already created the binding.
        EXPECT_FALSE(RegisterPageShortcut({"WDHJ", "我的黄金"}, kWizardPageAdd));
    }
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(native_, "Zelcor"));
    shell::CreateApiCompile();
    shell::CApiCompile* binding = shell::GetApiCompile();
    ASSERT_EQ(binding->Bind(), 1);
    binding->TavOpenCompile(Host()->GetSafeHwnd(), nullptr, shell::kCompileStartupMode);

    base::MakePath(GetAppSubDirectory(kSubDirSelfDir));
    CQXPageInfoSetting store;
    base::ProfileFile file(store.GetFileName());
    file.WriteString("我的黄金", "页面ID", "26201");
    file.WriteString("我的黄金", "快键", "WDHJ");
    file.WriteString("我的白银", "页面ID", "26201");
    file.WriteString("我的白银", "快键", "WDBY");
    file.WriteString("无快键", "页面ID", "26201");
    // The third page has no shortcut; it is passed over without making the whole registration
    // fail.
    ASSERT_TRUE(RegisterPageShortcuts(store));
    // A second registration of the same page keeps one entry.
    PageInfoItem page;
    ASSERT_EQ(store.LoadEntry("我的黄金", &page), kPageUser);
    ASSERT_TRUE(RegisterPageShortcuts(store, &page));
    // "WD" begins both WDHJ and WDBY, so one search must bring up both pages.
    const ui::HWND list = Type("WD");
    ASSERT_TRUE(ui::test::PumpUntil(
        [&] { return Lists(Rows(list), "我的黄金") && Lists(Rows(list), "我的白银"); }, 2000));
    int listed = 0;
    // Counts the rows, since a check for mere presence would also pass with the page listed twice.
    for (const std::string& row : Rows(list)) listed += row.find("我的黄金") != std::string::npos;
    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(Lists(Rows(list), "无快键"));

    EXPECT_TRUE(RegisterPageShortcut({"WDHJ", "我的黄金"}, kWizardPageRemove));
    Type("WD");
    // The silver page must still be there, so a list that is empty in the middle of a search is
    // not taken for the removal.
    EXPECT_TRUE(ui::test::PumpUntil(
        [&] { return !Lists(Rows(list), "我的黄金") && Lists(Rows(list), "我的白银"); }, 2000));
    // A page without a shortcut cannot be offered, so adding it is refused even with the library
    // bound.
    EXPECT_FALSE(RegisterPageShortcut({"", "无快键"}, kWizardPageAdd));
    binding->TavCloseCompile(0);
}

}  // namespace
