// Statements: the sections of a reply, the page flow that keeps every row, the statement window
// against the test trading server, its preview, its printout to PDF and its workbook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/text.h"
#include "reports_fixture.h"
#include "trading/reports/print_preview.h"
#include "trading/reports/statement_windows.h"
#include "ui/common_dialogs.h"
#include "ui/print_dc.h"
#include "xlsx_reader.h"

using namespace trading::reports;
using reports_test::ReportsTest;

namespace {

trading::HashtableMsg Table(const std::vector<trade_server::Row>& rows) {
    return trading::HashtableMsg(trade_server::TableText(rows));
}

Rsp6007ReportData Reply(int trades) {
    Rsp6007ReportData r;
    r.risk = Table({{{"acct_no", "C001"}, {"cust_abbr", "客户"}, {"need_bal", "12.345"}}});
    r.fund = Table({{{"last_bal", "1000"}, {"curr_bal", "2000.5"}, {"curr_can_use", "3"}}});
    r.fundDetail = Table({{{"in_bal", "-1000"}, {"out_bal", "-234.5"}}});
    r.storage = Table({{{"variety_id", "Au99.99"}, {"curr_amt", "1000"}}});
    std::vector<trade_server::Row> rows;
    for (int i = 0; i < trades; ++i)
        rows.push_back({{"match_no", "M" + std::to_string(100000 + i)}, {"match_bal", "1234567.891"}});
    r.matchFlow = Table(rows);
    return r;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace

TEST(StatementSections, FormatsAndOrdersTheReply) {
    CReportBase daily;
    daily.SetLayout(ScreenLayout());
    daily.organisation = "贵金属交易中心贵金属交易中心一二";  // 32 bytes
    daily.BuildStatement(Reply(2));
    ASSERT_EQ(daily.customerPairs.size(), 6u);
    EXPECT_EQ(daily.customerPairs[5].value, "12.34");  // cut, not rounded
    EXPECT_EQ(daily.customerValueWidths, (std::vector<int>{33, 17, 50}));
    ASSERT_EQ(daily.fundPairs.size(), 15u);
    EXPECT_EQ(daily.fundPairs[3].label, "本期余额");
    EXPECT_EQ(daily.fundPairs[3].value, "2,000.50");
    ASSERT_EQ(daily.fundDetailPairs.size(), 24u);
    EXPECT_EQ(daily.netAmount, "-1,234.50");
    EXPECT_EQ(daily.matchFlow.rows, 2);
    EXPECT_EQ(daily.matchFlow.cells[8 + 6], "1,234,567.89");
    EXPECT_EQ(daily.surplus.cells[1], "本期结算价");
    EXPECT_EQ(daily.defer.rows, 0);  // headings only: the grid is not drawn

    CReportBase monthly;
    monthly.kind = ReportKind::kMonthly;
    Rsp6007ReportData reply = Reply(0);
    reply.fund = trading::HashtableMsg();
    monthly.BuildStatement(reply);
    EXPECT_TRUE(monthly.fundPairs.empty());
    EXPECT_EQ(monthly.surplus.cells[1], "期末结算价");
    // Its workbook stops at the missing fund table: the rest of the frame blanked, no grids.
    monthly.title = "月结单";
    const Workbook book = StatementWorkbook(monthly);
    EXPECT_EQ(book.SheetName(), "月结单");
    EXPECT_EQ(book.Text(2, 2), "月结单");
    EXPECT_EQ(book.Text(7, 5), "C001");
    EXPECT_EQ(book.Text(10, 2), "");   // the fund heading cleared
    EXPECT_EQ(book.Text(26, 2), "轧差");  // row 26 lies below the blanked rows
    EXPECT_EQ(book.Text(29, 2), "");
}

TEST(StatementPages, EveryTradeLandsOnSomePage) {
    for (int trades : {0, 20, 150, 400}) {
        SCOPED_TRACE(trades);
        CReportBase report;
        report.SetLayout(PrintLayout());
        report.pagedOutput = true;
        report.xScale = report.yScale = 1.0f;  // a 600 dpi page
        report.BuildStatement(Reply(trades));
        ui::PrintInfo info;
        int height = 0;
        report.MeasureReport(&info, &height);
        int printed = 0;
        for (int page = 1; page <= report.PageCount(); ++page) {
            const int rows = report.RowsOnPage(3, page);
            printed += rows;
            // Each page holds no more than fits above its footer.
            EXPECT_LE(rows, (6650 - 100) / 160);
        }
        EXPECT_EQ(printed, trades);
        EXPECT_EQ(int(info.GetMaxPage()), report.PageCount());
        if (trades >= 150) {
            EXPECT_GT(report.PageCount(), 2);
        }
        if (trades == 0) {
            EXPECT_EQ(report.PageCount(), 1);
        }
    }
}

TEST_F(ReportsTest, TheDailyStatementShowsPrintsAndConfirms) {
    ASSERT_TRUE(Login());
    auto* dialog = new CTradeForm_R15Dlg(true, nullptr);
    ASSERT_TRUE(dialog->CreateModeless(nullptr));
    ASSERT_NE(dialog->Statement(), nullptr) << (boxes.empty() ? "" : boxes.back());
    CReportDlg* statement = dialog->Statement();
    const auto data = server_->RequestsOf("6007");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].Param("exch_date"), "20231229");  // the last trading day
    EXPECT_EQ(statement->GetCaption(), "2023年12月29日客户日结单");
    // Settled (exchange date later) and confirmed only up to 28 December.
    EXPECT_TRUE(statement->ConfirmShown());
    ASSERT_NE(statement->View(), nullptr);
    EXPECT_GT(statement->View()->CanvasHeight(), 600);
    // The canvas is taller than the window: the view scrolls, by its bar and by the wheel.
    int minPos = 0, maxPos = 0;
    statement->View()->GetScrollRange(ui::SB_VERT, &minPos, &maxPos);
    EXPECT_GT(maxPos, 0);
    statement->View()->OnVScroll(ui::SB_LINEDOWN, 0, nullptr);
    EXPECT_EQ(statement->View()->GetScrollPos(ui::SB_VERT), 5);
    statement->View()->OnMouseWheel(0, 120, ui::Point());
    EXPECT_EQ(statement->View()->GetScrollPos(ui::SB_VERT), 0);
    statement->View()->OnVScroll(ui::SB_BOTTOM, 0, nullptr);
    EXPECT_EQ(statement->View()->GetScrollPos(ui::SB_VERT), maxPos);
    statement->View()->OnMouseWheel(0, -120, ui::Point());
    EXPECT_EQ(statement->View()->GetScrollPos(ui::SB_VERT), maxPos);
    statement->View()->OnVScroll(ui::SB_TOP, 0, nullptr);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(statement->m_hWnd),
                      reports_test::PicturePath("statement_view"));

    // The workbook: the title, the customer values, a trade of the grid.
    statement->OnExport();
    ASSERT_EQ(workbooks.size(), 1u);
    const std::string file = ::testing::TempDir() + "statement-" + std::to_string(::getpid()) + ".xlsx";
    ASSERT_TRUE(workbooks[0].Save(file));
    const xlsx_test::Sheet sheet = xlsx_test::ReadFirstSheet(file);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.name, base::Utf8FromGbk("日结单"));
    EXPECT_EQ(sheet.cells.at("B2"), base::Utf8FromGbk("2023年12月29日客户日结单"));
    EXPECT_EQ(sheet.cells.at("E7"), "C001");
    EXPECT_EQ(sheet.cells.at("G26"), base::Utf8FromGbk("4,098.75"));
    bool tradeFound = false;
    for (const auto& [ref, text] : sheet.cells) tradeFound |= text == "M000012";
    EXPECT_TRUE(tradeFound);
    EXPECT_FALSE(sheet.merges.empty());
    std::remove(file.c_str());

    // Confirming closes the statement and its dialog.
    statement->OnConfirm();
    EXPECT_EQ(server_->RequestsOf("2201").back().Param("oper_flag"), "2");
    EXPECT_EQ(boxes.back(), "日结单确认成功！");
    ui::test::PumpUntilIdle(300);
    EXPECT_FALSE(ui::IsWindow(dialog->m_hWnd));
    delete dialog;
}

TEST_F(ReportsTest, TheMonthlyStatementPrintsEveryTradeToPdfAndPreviews) {
    ASSERT_TRUE(Login());
    CTradeForm_R16Dlg dialog(nullptr);
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    EXPECT_EQ(dialog.GetDlgItemText(kMonthBox), "2023-12");
    dialog.SendMessage(trading::shell::kMonthPickedMessage, 2023, 11);
    EXPECT_EQ(dialog.GetDlgItemText(kMonthBox), "2023-11");
    dialog.OnQuery();
    ASSERT_NE(dialog.Statement(), nullptr);
    EXPECT_EQ(server_->RequestsOf("6007").back().Param("exch_date"), "202311");
    CReportDlg* statement = dialog.Statement();
    EXPECT_EQ(statement->GetCaption(), "2023年11月客户月结单");
    EXPECT_FALSE(statement->ConfirmShown());
    dialog.OnQuery();
    EXPECT_EQ(boxes.back(), "报表窗口已经打开！");

    // The preview stands in for the main window while it is open.
    ui::Window main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "主窗口", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 300, 200,
                              0, 0));
    ui::Window* previous = ui::SwapMainWindow(&main);
    // The preview measures on the printer: here a PDF file.
    const std::string pdf = ::testing::TempDir() + "month-" + std::to_string(::getpid()) + ".pdf";
    const ui::PageSetup saved = ui::GetPageSetup();
    ui::PageSetup setup;
    setup.outputFile = pdf;
    ui::SetPageSetup(setup);
    statement->OnPrintPreview();
    auto* frame = dynamic_cast<CPrintFrame*>(ui::Window::FromHandle(ui::GetMainWindow()));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(main.IsWindowVisible());
    ui::PreviewView* preview = ui::GetFramePreview(frame);
    ASSERT_NE(preview, nullptr);
    EXPECT_GT(frame->printView->PageCount(), 2);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(frame->m_hWnd),
                      reports_test::PicturePath("statement_preview"));

    // Printing from the preview: every trade of the month on some page of the PDF.
    ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall&) { return true; });
    frame->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_PRINT, 0);
    ui::test::SetCommonDialogHook(nullptr);
    ui::SetPageSetup(saved);
    EXPECT_EQ(ui::Window::FromHandle(ui::GetMainWindow()), frame);  // the preview stays
    const std::string info = Output("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    const std::string text = Output("pdftotext -layout '" + pdf + "' - 2>/dev/null");
    // Each trade's amount is its own ("400,000.00" on); the text layer keeps digit runs whole.
    for (int i = 0; i < 100; ++i) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%d,000.00", 400 + i);
        EXPECT_NE(text.find(amount), std::string::npos) << amount;
    }
    // Every page's footer names the page count.
    const std::string of = base::Utf8FromGbk("共") + std::to_string(frame->printView->PageCount());
    size_t footers = 0;
    for (size_t p = text.find(of); p != std::string::npos; p = text.find(of, p + 1)) ++footers;
    EXPECT_EQ(int(footers), frame->printView->PageCount());
    if (!std::getenv("KEEP_PDF")) std::remove(pdf.c_str());

    // Closing the preview gives the main window back.
    frame->SendMessage(ui::WM_COMMAND, ui::AFX_ID_PREVIEW_CLOSE, 0);
    ui::test::PumpUntilIdle(300);
    EXPECT_EQ(ui::GetMainWindow(), main.m_hWnd);
    EXPECT_TRUE(main.IsWindowVisible());
    ui::SwapMainWindow(previous);
    statement->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(dialog.Statement(), nullptr);
    EXPECT_TRUE(ui::IsWindow(dialog.m_hWnd));  // the monthly dialog stays
}
