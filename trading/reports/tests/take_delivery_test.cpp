// The take-delivery window against the test trading server, its rules and its printed form.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/profile.h"
#include "reports_fixture.h"
#include "trading/reference_data.h"
#include "trading/reports/print_preview.h"
#include "trading/reports/take_delivery.h"
#include "ui/print_dc.h"

using namespace trading::reports;
using reports_test::ReportsTest;

// Two plain rules are checked first by value: the weight check and the window of take days. The
// dialog test then works through one application from end to end, and each step builds on the
// state the last one left. The fixture logs in and fills the reference data, the session and the
// ini file before the window opens, since the window's lists are built from them. The sheet
// applied for becomes the list's single row, and that row is then released and printed.
TEST(TakeDeliveryRules, WeightAndTakeDays) {
    struct Case {
        const char* weight;
        int min, step;
        // The text the check must return; an empty one means the weight is accepted.
        const char* error;
    } cases[] = {
        {"1000", 1000, 100, ""},
        {"1100", 1000, 100, ""},
        {"1099", 1000, 100, "输入提货重量不满足步长要求"},
        {"", 1000, 100, "输入提货重量小于最小提货重量"},
        {"999", 1000, 100, "输入提货重量小于最小提货重量"},
        {"1234", 1000, 0, ""},  // no step: only the minimum
        {"999999999999", 1000, 1, "输入提货重量不满足步长要求"},  // above 32 bits
    };
    // 1099 passes the minimum but leaves 99 over a step of 100. The last case divides evenly by
    // its step of 1, so its step error comes from the size of the number and not from a remainder.
    for (const Case& c : cases)
        EXPECT_EQ(CheckTakeWeight(c.weight, c.min, c.step), c.error) << c.weight;
    trading::ArrayListMsg days;
    // The window runs from the start day to five days later, both ends included: 20240107 is 2 + 5
    // and stays, 20240108 falls out. The day before the start and the entry that is no date are
    // dropped without an error.
    days.Parse(trade_server::ListText({{"20231230"}, {"x"}, {"20240102"}, {"20240107"}, {"20240108"}}), 0);
    EXPECT_EQ(TakeDaysInWindow(days, "20240102", 5),
              (std::vector<std::string>{"20240102", "20240107"}));
}

class TakeDeliveryTest : public ReportsTest {
  protected:
    // The base fixture goes first, because the login and everything after it work on what it sets
    // up.
    void SetUp() override {
        ReportsTest::SetUp();
        ASSERT_TRUE(Login());
        trading::CReferenceData& refs = trading::shell::SessionManager().Refs();
        // Cleared so that the variety added below is the only one and index 0 in the test can mean
        // nothing else.
        refs.ClearVarieties();
        trading::VarietyInfo v;
        v.variety_id = "Au99.99";
        v.name = "Au99.99";
        // With both values at 1000 the test can use 1500 as a weight above the minimum that still
        // fails the step, and 2000 as one that passes both.
        v.min_pickup = 1000;
        v.pickup_base = 1000;
        refs.AddVariety(v);
        const int certs = trading::CodeListIndex("cert_type");
        // A list that already has entries is left alone. Adding to it again would double the
        // entries, and the test counts exactly two certificate types.
        if (refs.CodeList(certs).empty()) {
            refs.AddCodeEntry(certs, {"cert_type", "1", "身份证"});
            refs.AddCodeEntry(certs, {"cert_type", "2", "护照"});
        }
        const int stats = trading::CodeListIndex("b_sheet_stat");
        if (refs.CodeList(stats).empty()) refs.AddCodeEntry(stats, {"b_sheet_stat", "1", "申请成功"});
        // The session values are copied out, changed and set back whole, so the other values of
        // the login survive.
        trading::SessionValues values = trading::shell::AppSettings().Session();
        values.takeMen.Parse(trade_server::ListText({{"张三", "1,2", "110101199001011234"}}), 0);
        trading::shell::AppSettings().SetSession(values);
        // Removed before the switch is written: a cached store list from an earlier run must not
        // answer for the server, and removing the file afterwards would take the switch with it.
        std::filesystem::remove(shell_test::Folder().dir + "ServerData.ini");
        base::WriteProfileString("info", "HJ.ShowTakeSheetDate", "1",
                                 trading::shell::AppSettings().GetServerDataIni());
    }
    // The file goes while the fixture still stands, so the cache this test leaves behind does not
    // reach the next one.
    void TearDown() override {
        std::filesystem::remove(shell_test::Folder().dir + "ServerData.ini");
        ReportsTest::TearDown();
    }
};

TEST_F(TakeDeliveryTest, AppliesListsAndPrintsTheTakeSheet) {
    CHJTakeGoodDlg dlg(nullptr);
    ASSERT_TRUE(dlg.CreateModeless(nullptr));
    // Cities without a store are dropped; the cache is kept for the next opening.
    ASSERT_EQ(dlg.Cities().size(), 2u);
    EXPECT_EQ(dlg.Cities()[1].city_name, "乙市");
    EXPECT_FALSE(base::ProfileFile(trading::shell::AppSettings().GetServerDataIni())
                     .GetString("Info", "store_code").empty());
    EXPECT_EQ(dlg.Combo(1270).GetCount(), 3);  // 2 to 7 January; 8 January is too late
    EXPECT_EQ(dlg.Combo(1080).GetCount(), 2);  // 身份证, 护照
    EXPECT_EQ(dlg.GetDlgItemText(1082), "110101199001011234");

    // The selection is set by code, so the handler is called by hand; it refills the store box,
    // which is why the store is chosen only afterwards.
    dlg.Combo(1071).SetCurSel(1);
    dlg.OnCityChange();
    ASSERT_EQ(dlg.Combo(1072).GetCount(), 1);  // 二号库 takes nothing out
    dlg.Combo(1072).SetCurSel(0);
    dlg.Combo(1081).SetCurSel(0);
    dlg.OnVarietyChange();
    EXPECT_EQ(dlg.GetDlgItemText(1084), "提货重量最小为1000克，且为1000的整数倍。");
    // Above the minimum of 1000 but 500 over the step, so the application must stop before any
    // request leaves.
    dlg.SetDlgItemText(1083, "1500");
    dlg.SetDlgItemText(1059, "123456");
    dlg.SetDlgItemText(1274, "123456");
    // The third of the three days, which the request below carries as 20240107.
    dlg.Combo(1270).SetCurSel(2);
    dlg.OnApply();
    EXPECT_EQ(boxes.back(), "输入提货重量不满足步长要求");
    EXPECT_TRUE(server_->RequestsOf("5101").empty());
    dlg.SetDlgItemText(1083, "2000");
    dlg.OnApply();
    ASSERT_FALSE(server_->RequestsOf("5101").empty());
    // The first request is taken by index and the total is left open, because a successful
    // application is followed by a query.
    const trade_server::Request apply = server_->RequestsOf("5101")[0];
    EXPECT_EQ(apply.Param("oper_flag"), "2");
    EXPECT_EQ(apply.Param("stor_id"), "S01");  // the first store of that name
    EXPECT_EQ(apply.Param("city_code"), "C02");
    EXPECT_EQ(apply.Param("app_amount"), "2000");
    EXPECT_EQ(apply.Param("cert_type_id"), "1");
    EXPECT_EQ(apply.Param("take_date"), "20240107");
    // The query that follows lists the application.
    ASSERT_EQ(dlg.List().GetItemCount(), 1);
    EXPECT_EQ(dlg.List().GetItemText(0, 5), "一号库");
    EXPECT_EQ(dlg.List().GetItemText(0, 7), "2024-01-02");
    EXPECT_EQ(dlg.List().GetItemText(0, 9), "1,234.56");
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), reports_test::PicturePath("take_delivery"));

    // The hidden release button: nothing without a selection, No sends nothing, Yes sends the
    // release of the selected sheet and asks the list no more.
    const size_t before = server_->RequestsOf("5101").size();
    dlg.List().SetSelectionMark(-1);
    dlg.SendMessage(ui::WM_COMMAND, 1304, 0);
    EXPECT_EQ(boxes.back(), "请先选中项");
    dlg.List().SetSelectionMark(0);
    // The button the confirmation box reports as pressed; the same command is sent again below
    // with Yes.
    answer = ui::IDNO;
    dlg.SendMessage(ui::WM_COMMAND, 1304, 0);
    EXPECT_EQ(boxes.back(), "确实要出库吗?");
    EXPECT_EQ(server_->RequestsOf("5101").size(), before);
    answer = ui::IDYES;
    dlg.SendMessage(ui::WM_COMMAND, 1304, 0);
    // Exactly one more request shows that the release went out and that no other 5101 request
    // followed it.
    ASSERT_EQ(server_->RequestsOf("5101").size(), before + 1);
    const trade_server::Request release = server_->RequestsOf("5101").back();
    EXPECT_EQ(release.Param("oper_flag"), "5");
    EXPECT_EQ(release.Param("local_sheet_no"), "L0001");
    EXPECT_EQ(release.Param("sheet_no"), "T0001");
    EXPECT_EQ(release.Param("take_man"), "张三");
    EXPECT_EQ(boxes.back(), "已向交易所发送出库申请，您可点击查询按钮重新查询提货申请列表");
    EXPECT_EQ(dlg.List().GetItemCount(), 1);

    // Printing the granted sheet opens the form in the preview.
    const std::string pdf = ::testing::TempDir() + "take-" + std::to_string(::getpid()) + ".pdf";
    // The page setup is shared by the whole process, so it is kept here and put back once the
    // preview is closed.
    const ui::PageSetup saved = ui::GetPageSetup();
    ui::PageSetup setup;
    setup.outputFile = pdf;
    ui::SetPageSetup(setup);
    ui::Window main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    // The preview takes the main window's place while it is open, so the test needs a main window
    // of its own to be replaced and given back.
    ui::Window* previous = ui::SwapMainWindow(&main);
    dlg.List().SetSelectionMark(0);
    dlg.OnPrint();
    auto* frame = dynamic_cast<CPrintFrame*>(ui::Window::FromHandle(ui::GetMainWindow()));
    ASSERT_NE(frame, nullptr);
    // Nineteen values fill the form; index 14, the fifteenth, is the certificate type in both
    // languages.
    EXPECT_EQ(frame->printView->formValues.size(), 19u);
    EXPECT_EQ(frame->printView->formValues[14], "身份证 ID card");
    EXPECT_EQ(frame->printView->formWeight, "12.35");
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(frame->m_hWnd), reports_test::PicturePath("take_form"));
    frame->SendMessage(ui::WM_CLOSE, 0, 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(ui::GetMainWindow(), main.m_hWnd);
    // The former main window is put back before the local one goes out of scope, otherwise the
    // process would keep a pointer to a dead window.
    ui::SwapMainWindow(previous);
    ui::SetPageSetup(saved);
    dlg.DestroyWindow();
}
