/*
 * Runs the stop settings page without a real display and checks that saving writes the stored text
 * forms and makes the order entry's manager take them over. The fixture first brings the manager
 * to known settings and clears the file, then the test saves once without a change and once with a
 * new row, comparing file and manager.
 */
#include "trading/orders/stop_pl_settings.h"

#include <gtest/gtest.h>

#include "base/profile.h"
#include "shell_test_support.h"
#include "trading/orders/order_entry.h"
#include "trading/shell/app_settings.h"
#include "ui/test_driver.h"

namespace trading::orders {
namespace {

using namespace shell_test;

class StopPLSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        PrepareSettings();
        shell::AppSettings().SetUserIni(kUser);
        user_ = shell::AppSettings().GetUserIniPath();
        base::ProfileFile(user_).DeleteSection("PreOrder");
        base::ProfileFile(user_).WriteString("PreOrder", "StopPLSetting", "0^0^0^0^");
        // Resets the manager that TheOrderEntry hands out, so its settings don't depend on what
        // ran earlier.
        TheOrderEntry().StopPL().LoadSettings();
        // Cleared again once the manager has loaded, so that whatever Stored finds later was
        // written by the page.
        base::ProfileFile(user_).DeleteSection("PreOrder");
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "host", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 640, 420, 0, 0));
    }
    void TearDown() override { host_.DestroyWindow(); }
    std::string Stored(const char* key) { return base::ProfileFile(user_).GetString("PreOrder", key); }

    ui::Window host_;
    std::string user_;
};

TEST_F(StopPLSettingsTest, SavesTheStoredFormsAndTheManagerReloads) {
    // The flag is the fourth field, written as 1; it is the one that switches the manager to
    // server mode.
    EXPECT_EQ(FormatStopPLSetting(1, 0, "", true), "1^0^0^1^");
    auto* page = new CStopPLSettingDlg(&host_);
    ASSERT_TRUE(page->CreatePage(&host_));
    page->MoveWindow(0, 0, 600, 400);
    page->ShowWindow(ui::SW_SHOW);
    // Unchanged: nothing is written.
    page->SaveSettings();
    EXPECT_EQ(Stored("InstSetting"), "");
    // Cells follow the stored column order: instrument, stop loss, take profit, trailing.
    page->AddRow({"Au(T+D)", "30", "50", "0"});
    // SaveSettings skips an unmodified page, as the call above shows, so the flag is set before
    // saving.
    page->SetModified();
    page->SaveSettings();
    EXPECT_EQ(Stored("InstSetting"), "InsID｜StopLossAjust｜StopProfitAjust｜DysAjust｜∧Au(T+D)ˇ30ˇ50ˇ0ˇ｜∧");
    EXPECT_EQ(Stored("StopPLSetting"), "0^0^0^0^");
    // Asks the manager and not the file, which proves that saving also reloaded it.
    const auto inst = TheOrderEntry().StopPL().InstSettings();
    ASSERT_EQ(inst.count("Au(T+D)"), 1u);
    EXPECT_EQ(inst.at("Au(T+D)").stopProfit, 50);
    // The picture is written for looking at and compared with nothing; it needs the window, so it
    // comes before DestroyWindow.
    ui::test::SavePng(ui::test::RenderWindow(page->m_hWnd),
                      std::string(ORDERS_PICTURE_DIR) + "/stop_pl_settings.png");
    page->DestroyWindow();
}

}  // namespace
}  // namespace trading::orders
