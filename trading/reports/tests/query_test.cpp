// The paged query windows against the test trading server: rows, pages, navigation, errors,
// the column file's bounds, the transfer records and the export.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "reports_fixture.h"
#include "trading/reports/query_forms.h"
#include "trading/reports/report_helpers.h"
#include "ui/messages.h"

using namespace trading::reports;
using reports_test::ReportsTest;

namespace {

// Runs the paged query windows by sending them the commands of their buttons and lists, then
// compares the grid, the page list and the logged 6002 requests. The test server holds 23 rows, so
// ten a page give three pages with three rows on the last. Further tests cover refused and dropped
// requests, column choices from the column file, the recording of credited transfers and the
// exported workbook. Command puts the notification code in the high word and the control's number
// in the low word, and its handler has finished when it returns.
void Command(ui::Window& w, int id, int code = 0) {
    w.SendMessage(ui::WM_COMMAND, ui::WPARAM(id | (code << 16)), 0);
}

// Splits a list parameter into its items, so that a test can compare the field names sent without
// handling the separators.
std::vector<std::string> Items(const std::string& list) {
    trading::ArrayListMsg l;
    l.Parse(list, 0);
    std::vector<std::string> out;
    for (size_t i = 0; i < l.size(); ++i) out.push_back(l.GetStringEx(i));
    return out;
}

}  // namespace

TEST(QueryPages, ThePageListIsBoundedWhateverTheReplySays) {
    // No pages, or a negative count, still gives one entry, so the page list is never empty.
    EXPECT_EQ(PageEntries(0), std::vector<std::string>{"第1页"});
    EXPECT_EQ(PageEntries(-5).size(), 1u);
    // The reply's page count comes from outside; without the cap this value would ask for about
    // two billion entries.
    const std::vector<std::string> most = PageEntries(INT32_MAX);
    ASSERT_EQ(most.size(), size_t(kMaxListedPages));
    EXPECT_EQ(most.back(), "第" + std::to_string(kMaxListedPages) + "页");
}

TEST_F(ReportsTest, EveryQueryFormShowsItsRowsAndPages) {
    ASSERT_TRUE(Login());
    // The loop runs over the table of forms, so a form added to it is tested without a change
    // here.
    for (const QueryFormDesc& desc : QueryFormDescs()) {
        // Names the form in each failure message, as all of them share the same checks.
        SCOPED_TRACE(desc.queryId);
        // The log is shared by all forms in the loop and must start empty for the count of one
        // request to hold.
        server_->ClearRequests();
        CQueryFormDlg form(desc, nullptr);
        ASSERT_TRUE(form.CreateModeless(nullptr));
        form.ShowWindow(ui::SW_SHOW);
        EXPECT_TRUE(server_->RequestsOf("6002").empty());  // opening asks nothing
        Command(form, kQueryButton);
        EXPECT_EQ(form.Grid().GetItemCount(), 10);
        ASSERT_EQ(form.PageList().GetCount(), 3);
        EXPECT_EQ(form.PageList().GetLBText(2), "第3页");
        EXPECT_EQ(form.PageList().GetCurSel(), 0);
        const auto sent = server_->RequestsOf("6002");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Param("query_id"), desc.queryId);
        EXPECT_EQ(sent[0].Param("paginal_num"), "10");
        EXPECT_EQ(sent[0].Param("curr_page"), "1");
        // One field name is asked for each shown column, whatever choice the column file holds.
        EXPECT_EQ(Items(sent[0].Param("alm_view_field")).size(), form.ViewFields().size());
        // Checks that the key is present and not its value, since an unfilled filter is sent too.
        for (const QueryFilter& f : desc.filters) EXPECT_TRUE(sent[0].Has(f.key)) << f.key;
        // The last page holds the three rows left.
        Command(form, kLastPageButton);
        EXPECT_EQ(form.Grid().GetItemCount(), 3);
        EXPECT_EQ(server_->RequestsOf("6002").back().Param("curr_page"), "3");
        form.DestroyWindow();
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ReportsTest, PagingStopsAtTheEndsAndThePageSizeStartsAgain) {
    ASSERT_TRUE(Login());
    CQueryFormDlg form(*FindQueryForm(1095), nullptr);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    // An empty grid: the paging buttons do nothing.
    Command(form, kNextPageButton);
    EXPECT_TRUE(server_->RequestsOf("6002").empty());
    EXPECT_TRUE(boxes.empty());
    Command(form, kQueryButton);
    // Page 1 is showing, so this brings a message and no request.
    Command(form, kPrevPageButton);
    EXPECT_EQ(boxes.back(), "已经是首页");
    Command(form, kNextPageButton);
    EXPECT_EQ(form.PageList().GetCurSel(), 1);
    EXPECT_EQ(form.Grid().GetItemText(0, 0), "O000011");  // the first row of page 2
    Command(form, kLastPageButton);
    Command(form, kNextPageButton);
    EXPECT_EQ(boxes.back(), "已经是末页");
    // The query, the step to page 2 and the jump to the last page make three; the two refused
    // steps sent nothing.
    EXPECT_EQ(server_->RequestsOf("6002").size(), 3u);
    // 50 rows a page: page 1 again, all 23 rows on it.
    form.PageSizeList().SetCurSel(2);
    Command(form, kPageSizeList, ui::CBN_SELCHANGE);
    EXPECT_EQ(server_->RequestsOf("6002").back().Param("curr_page"), "1");
    EXPECT_EQ(form.Grid().GetItemCount(), 23);
    EXPECT_EQ(form.PageList().GetCount(), 1);
    // Codes, times and money shown as texts.
    trading::shell::SessionManager().Refs().AddCodeEntry(trading::CodeListIndex("b_entr_stat"),
                                                         {"b_entr_stat", "c", "已成交"});
    // The code entry was added after the earlier queries, so the rows are fetched again to show
    // its text.
    Command(form, kQueryButton);
    // Positions of the columns in this form's grid, counted from zero.
    const int stat = 7, time = 8, price = 4;
    EXPECT_EQ(form.Grid().GetItemText(0, stat), "已成交");
    EXPECT_EQ(form.Grid().GetItemText(0, time), "09:30:00");
    EXPECT_EQ(form.Grid().GetItemText(0, price), "400.50");
    form.DestroyWindow();
}

TEST_F(ReportsTest, AServerErrorShowsTheServersTextAndAFailedSendKeepsTheFirstPage) {
    ASSERT_TRUE(Login());
    CQueryFormDlg form(*FindQueryForm(1096), nullptr);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    Command(form, kQueryButton);
    // Moving on to page 2 first gives the error something to reset: the page list must shrink from
    // three entries to one.
    Command(form, kNextPageButton);
    trade_server::FaultDesc refuse;
    refuse.fault = trade_server::Fault::kRefuse;
    refuse.rspMsg = "查询服务暂停";
    server_->InjectFault("6002", refuse);
    Command(form, kQueryButton);
    EXPECT_EQ(boxes.back(), "查询服务暂停");
    // Rows of the earlier query must not stay under an error message, where they could pass for
    // its result.
    EXPECT_EQ(form.Grid().GetItemCount(), 0);
    EXPECT_EQ(form.PageList().GetCount(), 1);
    trade_server::FaultDesc drop;
    drop.fault = trade_server::Fault::kCloseWithoutReply;
    drop.times = -1;
    server_->InjectFault("6002", drop);
    Command(form, kQueryButton);
    EXPECT_EQ(boxes.back(), "连接服务器失败！");
    EXPECT_EQ(form.PageList().GetCount(), 1);
    EXPECT_EQ(form.PageList().GetLBText(0), "第1页");
    form.DestroyWindow();
}

TEST_F(ReportsTest, ChosenColumnsOutsideTheFileAreSkipped) {
    ASSERT_TRUE(Login());
    const std::string file = trading::shell::AppSettings().GetQueryConfigPath("AcctFundHis");
    // The literals are split because a hexadecimal escape takes in every hexadecimal digit after
    // it: "\xC40" would be read as one escape. Index 77 lies beyond the file's columns.
    base::WriteProfileString("Info", "UserColumnIndexs", "2\xA1\xC4" "0\xA1\xC4" "77\xA1\xC4",
                             file);
    CQueryFormDlg form(*FindQueryForm(1103), nullptr);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    // Index 77 is dropped and the other two keep the chosen order, so column 2 comes before column
    // 0.
    ASSERT_EQ(form.ViewFields().size(), 2u);
    EXPECT_EQ(form.ViewFields().GetStringEx(0), "curr_bal");
    EXPECT_EQ(form.ViewFields().GetStringEx(1), "exch_date");
    Command(form, kQueryButton);
    // curr_bal under the third column's title; money cut to two decimals.
    EXPECT_EQ(form.Grid().GetItemText(0, 0), "10,000.45");
    EXPECT_EQ(form.Grid().GetItemText(0, 1), "2024-01-01");
    EXPECT_EQ(Items(server_->RequestsOf("6002").back().Param("alm_view_field")),
              (std::vector<std::string>{"curr_bal", "exch_date"}));
    // A changed choice rebuilds the columns; the grid stays empty until the next query.
    base::WriteProfileString("Info", "UserColumnIndexs", "0\xA1\xC4", file);
    // The message is the one the column page sends after a save; the window reads the file again
    // when it arrives.
    form.SendMessage(kMsgColumnsChanged, 0, 0);
    EXPECT_EQ(form.Grid().GetItemCount(), 0);
    EXPECT_EQ(ListColumnCount(form.Grid()), 1);
    form.DestroyWindow();
}

TEST_F(ReportsTest, CreditedTransfersAreRecordedOncePerSerial) {
    trading::ArrayListMsg fields;
    fields.Parse("serial_no\xA1\xC4" "access_way\xA1\xC4" "exch_bal\xA1\xC4" "in_account_flag\xA1\xC4", 0);
    trading::ArrayListMsg rows;
    // S1 is money in and S2 money out, both credited; S3 has the flag 0 and is left out, so two
    // entries remain.
    rows.Parse(trade_server::ListText({{"S1", "1", "100", "1"}, {"S2", "2", "50", "1"},
                                       {"S3", "1", "70", "0"}}),
               0);
    const auto credited = CreditedTransfers(fields, rows);
    ASSERT_EQ(credited.size(), 2u);
    EXPECT_EQ(credited[0].serial, "S1");
    EXPECT_TRUE(credited[0].incoming);
    EXPECT_FALSE(credited[1].incoming);
    // Without the amount among the shown columns nothing is recorded.
    trading::ArrayListMsg noAmount;
    // The rows stay the same but the field list lacks exch_bal, so the amount has no known place
    // and the result is empty.
    noAmount.Parse("serial_no\xA1\xC4" "in_account_flag\xA1\xC4", 0);
    EXPECT_TRUE(CreditedTransfers(noAmount, rows).empty());

    ASSERT_TRUE(Login());
    CQueryFormDlg form(*FindQueryForm(1098), nullptr);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    Command(form, kQueryButton);
    // The second query lists the same serials again, which must not add a second record.
    Command(form, kQueryButton);
    const std::string records = trading::shell::SessionManager().FormatInOutRecords();
    // Checked before the comparison below, which would also hold if the serial were missing
    // altogether.
    EXPECT_NE(records.find("S00001"), std::string::npos);
    EXPECT_EQ(records.find("S00001"), records.rfind("S00001"));
    form.DestroyWindow();
}

TEST_F(ReportsTest, TheQueryWindowExportsItsListAndShows) {
    ASSERT_TRUE(Login());
    CQueryFormDlg form(*FindQueryForm(1095), nullptr);
    ASSERT_TRUE(form.CreateModeless(nullptr));
    form.ShowWindow(ui::SW_SHOW);
    Command(form, kQueryButton);
    Command(form, kExportButton);
    ASSERT_EQ(workbooks.size(), 1u);
    const Workbook& book = workbooks[0];
    EXPECT_EQ(book.SheetName(), "委托、申报查询");
    // Workbook rows and columns count from 1: the title is in row 1, the headings in row 2 and the
    // data from row 3, so row 12 is the tenth and last row of the page.
    EXPECT_EQ(book.Text(1, 1), "委托、申报查询");
    EXPECT_EQ(book.Text(2, 1), "报单号");
    EXPECT_EQ(book.Text(3, 1), "O000001");
    EXPECT_EQ(book.Text(12, 2), "Ag(T+D)");
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(form.m_hWnd), reports_test::PicturePath("query_form"));
    form.DestroyWindow();
}
