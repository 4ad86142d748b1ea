// Cell addresses of the exports and the list workbook's frame, read back from the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include "base/text.h"
#include "reports_fixture.h"
#include "trading/reports/bank_transfer.h"
#include "trading/reports/list_export.h"
#include "xlsx_reader.h"

using namespace trading::reports;
using reports_test::ReportsTest;

// Column numbers and letters are converted both ways, a list control is exported and its saved
// file read back, and a branch name is looked up twice to tell the cache from the server. The
// message boxes and workbooks the code produces are collected by the fixture, so the tests inspect
// them afterwards.
TEST_F(ReportsTest, CellAddressesOfTheExports) {
    // The pairs sit on the carries: 27 is 1 * 26 + 1, so AA, and 702 is 26 * 26 + 26, so ZZ, the
    // last name with two letters.
    const std::pair<int, const char*> columns[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"},
                                                   {53, "BA"}, {702, "ZZ"}};
    for (const auto& [n, letters] : columns) {
        EXPECT_EQ(ColumnNumberToLetters(n), letters);
        EXPECT_EQ(ColumnLettersToNumber(letters), n);
    }
    // Three letters are out of range: the result is -1 and the user gets a message box.
    EXPECT_EQ(ColumnLettersToNumber("ABC"), -1);
    EXPECT_EQ(boxes.back(), "暂时不支持，如果需要，则改进算法！");
    // Stepping back from BA turns the A into Z and lowers the B to A; from AA the first letter
    // disappears.
    const std::pair<const char*, const char*> previous[] = {
        {"B", "A"}, {"AB", "AA"}, {"AA", "Z"}, {"BA", "AZ"}};
    for (const auto& [from, to] : previous) EXPECT_EQ(PreviousColumnLetters(from), to);
    EXPECT_EQ(CellName("A", 17), "A17");
}

TEST_F(ReportsTest, AListWorkbookHasItsTitleHeaderAndRowsInTheFile) {
    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "", ui::WS_POPUP, 0, 0, 300, 200, 0, 0));
    ui::ListCtrl list;
    ASSERT_TRUE(list.Create(ui::WS_CHILD | ui::LVS_REPORT, ui::Rect(0, 0, 300, 200), &host, 1));
    // Thirty columns push the export past Z: column 30 is 1 * 26 + 4, so AD.
    for (int c = 0; c < 30; ++c) list.InsertColumn(c, ("列" + std::to_string(c + 1)).c_str());
    list.InsertItem(0, "甲");
    list.SetItemText(0, 29, "末列");
    ExportListToWorkbook(list, "成交查询", "成交查询", std::vector<int>(30, 3), "", "sheet1");
    ASSERT_EQ(workbooks.size(), 1u);
    const std::string file = ::testing::TempDir() + "list-" + std::to_string(::getpid()) + ".xlsx";
    ASSERT_TRUE(workbooks[0].Save(file));
    const xlsx_test::Sheet sheet = xlsx_test::ReadFirstSheet(file);
    ASSERT_TRUE(sheet.ok);
    EXPECT_EQ(sheet.name, base::Utf8FromGbk("成交查询"));
    EXPECT_EQ(sheet.cells.at("A1"), base::Utf8FromGbk("成交查询"));
    // The title takes row 1 and the headings row 2, so list item 0 lands in row 3.
    EXPECT_EQ(sheet.cells.at("AD2"), base::Utf8FromGbk("列30"));
    EXPECT_EQ(sheet.cells.at("A3"), base::Utf8FromGbk("甲"));
    EXPECT_EQ(sheet.cells.at("AD3"), base::Utf8FromGbk("末列"));
    EXPECT_NE(std::find(sheet.merges.begin(), sheet.merges.end(), "A1:AD1"), sheet.merges.end());
    std::remove(file.c_str());
    list.DestroyWindow();
}

TEST_F(ReportsTest, TheBranchNameComesFromTheCacheElseTheServer) {
    ASSERT_TRUE(Login());
    // Without the cache file the first lookup has to ask the server.
    std::filesystem::remove(shell_test::Folder().dir + "ServerData.ini");
    EXPECT_EQ(GetBranchName("B0001", "默认机构"), "测试营业部");
    EXPECT_EQ(server_->RequestsOf("9010").size(), 1u);
    EXPECT_EQ(GetBranchName("B0001", "默认机构"), "测试营业部");  // from the cache now
    // Still one request, so the second answer did not come from the server.
    EXPECT_EQ(server_->RequestsOf("9010").size(), 1u);
    // An unknown branch gives back the caller's default name.
    EXPECT_EQ(GetBranchName("B9999", "默认机构"), "默认机构");
    std::filesystem::remove(shell_test::Folder().dir + "ServerData.ini");
}
