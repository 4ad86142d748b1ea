// The host channel in the library's own code: the handshake's tables and the change notices.
#include "formula_manager/host_channel.h"

#include <gtest/gtest.h>

#include "base/app_profile.h"
#include "common/app_directory.h"
#include "formula/expression.h"
#include "formula/sorted_records.h"
#include "formula/value.h"
#include "formula_manager/formula_library.h"
#include "manager_test_support.h"
#include "ui/test_driver.h"

namespace {

// The fixture's window plays the host and owns the tables it hands over in the handshake. TearDown
// disconnects and clears the host window before that window is destroyed, so the library no longer
// refers to either when they go.
class HostChannel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override { ASSERT_TRUE(host_.CreateMessageOnly()); }
    void TearDown() override {
        DisconnectHost();
        SetHostWindow(0);
        host_.DestroyWindow();
        manager_test::ResetSharedTables();
    }
    manager_test::TestHost host_;
};

TEST_F(HostChannel, NoticesFollowTheHostsFormulaTable) {
    const HostConnection& connection = ConnectHost(host_.GetSafeHwnd());
    ASSERT_FALSE(connection.ownTables);
    EXPECT_EQ(connection.formulas, &host_.formulas);
    EXPECT_GT(host_.functions.GetCount(), 100);
    // A second start does not ask again.
    ConnectHost(0);
    EXPECT_EQ(host_.requests.size(), 1u);

    auto inTable = manager_test::MakeFormula(1, "MA", "MA1:MA(CLOSE,5);");
    CExpValue* held = inTable.get();
    host_.formulas.SetAt("1MA", inTable.release());
    auto stranger = manager_test::MakeFormula(1, "NOTINTABLE", "A:CLOSE;");

    // The answer is 1 although no notice goes out; 0 is kept for a library without a host, as a
    // later test shows. Of the changes tried here only the addition requires the formula to be in
    // the table: the others reach the host even for a stranger or a null formula.
    EXPECT_EQ(NotifyHostFormulaChange(stranger.get(), '+'), 1);  // not in the table: no call
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_EQ(NotifyHostFormulaChange(held, '-'), 1);
    EXPECT_EQ(NotifyHostFormulaChange(stranger.get(), '&'), 1);
    EXPECT_EQ(NotifyHostFormulaChange(nullptr, 'd'), 1);
    ASSERT_EQ(host_.notices.size(), 3u);
    EXPECT_EQ(host_.notices[0], std::make_pair(static_cast<CValue*>(held), int{'-'}));
    EXPECT_EQ(host_.notices[1], std::make_pair(static_cast<CValue*>(stranger.get()), int{'&'}));
    EXPECT_EQ(host_.notices[2], std::make_pair(static_cast<CValue*>(nullptr), int{'d'}));
}

TEST_F(HostChannel, StatementFieldsResolveByTheHostsNames) {
    host_.fieldNames["每股收益"] = {50003, 0};
    host_.fieldNames["EPS"] = {50003, 0};
    EXPECT_EQ(GetStatementFieldId("eps"), -1);  // before the handshake only numbers resolve
    ConnectHost(host_.GetSafeHwnd());
    StatementFieldEntry entry;
    // Blanks around the name are dropped and the case is ignored, so " eps " meets the host's EPS.
    // A bare number needs no host: 12 answers 50012, that is 50000 + 12.
    EXPECT_EQ(GetStatementFieldId(" eps ", &entry), 50003);
    EXPECT_EQ(entry.id, 50003);
    EXPECT_EQ(GetStatementFieldId("每股收益"), 50003);
    EXPECT_EQ(GetStatementFieldId("12"), 50012);  // numbers still do
    EXPECT_EQ(GetStatementFieldId("NOSUCH"), -1);
    DisconnectHost();
    EXPECT_EQ(GetStatementFieldId("EPS"), -1);
}

TEST_F(HostChannel, WithoutAHostTheLibraryKeepsItsOwnTablesAndNoNotices) {
    host_.DestroyWindow();  // a host window that is gone answers nothing
    const HostConnection& connection = ConnectHost(0);
    EXPECT_TRUE(connection.ownTables);
    ASSERT_NE(connection.functions, nullptr);
    EXPECT_GT(connection.functions->GetCount(), 100);
    auto formula = manager_test::MakeFormula(1, "MA", "MA1:MA(CLOSE,5);");
    EXPECT_EQ(NotifyHostFormulaChange(formula.get(), '+'), 0);
}

TEST(LibraryProfile, SettingsGoToZelcorIniInTheSettingFolder) {
    manager_test::ProgramFolder folder;
    // Called for its effect: creating the export object installs the application profile that the
    // next line expects. The program folder must exist by then, because the settings file is
    // looked for in its Setting folder.
    CCompExport::Instance();
    ASSERT_NE(GetApplicationProfile(), nullptr);
    ASSERT_TRUE(GetApplicationProfile()->WriteProfileInt("选股-时间-股票范围-选项",
                                                         "选股之间间隔时间", 60000));
    EXPECT_NE(manager_test::ReadBytes(folder.setting + "Zelcor.INI").find("60000"),
              std::string::npos);
}

}  // namespace
