// Sorting, paste and copy, the exports, printing, the grid-line setting, column moves and the
// sizes that row and column sizing store.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "common/stock_user_info.h"
#include "common/ui/in_place_edit.h"
#include "grid/grid_line_setting.h"
#include "grid_fixture.h"
#include "ui/clipboard.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/print_dc.h"

namespace {

using gridtest::GridTest;

class GridEditTest : public GridTest {
  protected:
    // One column of texts under a header with column object `id`.
    CQXGridCtrl* Column(int id, const std::vector<std::string>& texts) {
        // One row more than there are texts, for the header. Column 0 is the fixed one, so the
        // texts and the column object under test are in column 1.
        auto* grid = MakeGrid(int(texts.size()) + 1, 2, 1, 1);
        SetColumns(grid, {10047, id});
        for (std::size_t i = 0; i < texts.size(); ++i) grid->SetItemText(int(i) + 1, 1, texts[i].c_str());
        return grid;
    }
    // Starts at row 1 because the row count includes the header.
    std::vector<std::string> Texts(CQXGridCtrl* grid, int col) {
        std::vector<std::string> out;
        for (int r = 1; r < grid->GetRowCount(); ++r) out.push_back(grid->GetItemText(r, col));
        return out;
    }
};

TEST_F(GridEditTest, HeaderClicksSortNumbersUpThenDownAndTextsByBytes) {
    // Signs and the leading space must be read as parts of numbers: compared by bytes, " 2.00"
    // would come first and "+10.00" before "+3.50".
    auto* grid = Column(10049, {"+3.50", "-1.20", "+10.00", " 2.00"});
    grid->OnFixedRowClick(GridCellId(0, 1), -1);
    EXPECT_EQ(Texts(grid, 1), (std::vector<std::string>{"-1.20", " 2.00", "+3.50", "+10.00"}));
    grid->OnFixedRowClick(GridCellId(0, 1), -1);
    EXPECT_EQ(Texts(grid, 1), (std::vector<std::string>{"+10.00", "+3.50", " 2.00", "-1.20"}));

    auto* text = Column(10058, {"10", "2", "AU9999"});  // a code column: texts
    GridColumn(10058);
    // For texts the same arguments put the highest bytes first, the reverse of the number column:
    // A is 0x41, 2 is 0x32, 1 is 0x31.
    text->SortByColumn(1, true, true);
    EXPECT_EQ(Texts(text, 1), (std::vector<std::string>{"AU9999", "2", "10"}));
    text->SortByColumn(1, false, true);
    EXPECT_EQ(Texts(text, 1), (std::vector<std::string>{"10", "2", "AU9999"}));
}

TEST_F(GridEditTest, AbsoluteComparisonAndColumnsThatDoNotSort) {
    auto* grid = Column(10049, {"-5", "5"});
    *GetColumnFlagsPtr(10049) |= kColFlagAbsolute;
    grid->SetSortState(-1, false);
    grid->SortByColumn(1, true, true);
    EXPECT_EQ(Texts(grid, 1), (std::vector<std::string>{"-5", "5"}));
    auto* marker = Column(10075, {"b", "a"});
    EXPECT_FALSE(marker->CanHideColumn(0, 1));
    marker->OnLButtonUp(0, ui::Point(0, 0));
    EXPECT_EQ(marker->GetSortColumn(), -1);
}

TEST_F(GridEditTest, TheFocusRowKeepsItsCellAcrossASort) {
    auto* grid = Column(10049, {"+3", "+1", "+2"});
    // Taken before the sort, because sorting moves the cell objects themselves. The +3 goes from
    // row 1 to row 3, and both the focus and this pointer must follow it.
    CGridCell* focused = grid->GetCell(1, 1);
    grid->SetFocusCell(1, 1);
    grid->SortByColumn(1, true, true);
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    EXPECT_EQ(grid->GetCell(3, 1), focused);
}

TEST_F(GridEditTest, TheRecordSortOrdersByNameOrFinanceValueBehindTheFixedRows) {
    auto* grid = MakeGrid(4, 2, 1, 1);
    StockUserInfo a, b, c;
    std::strcpy(a.name, "白银");
    std::strcpy(b.name, "黄金");
    std::strcpy(c.name, "铂金");
    a.codeInfo = CodeInfo(0x5100, "AG");
    b.codeInfo = CodeInfo(0x5100, "AU");
    c.codeInfo = CodeInfo(0x5100, "PT");
    // The null entry stands for the single fixed row. Sorting starts behind it, so it stays at
    // index 0 and is never compared.
    std::vector<StockUserInfo*> records = {nullptr, &b, &c, &a};
    SortKeyCache& cache = grid->GetSortKeyCache();
    // With this column the records end up in the order of their codes: AG, AU, PT.
    cache.SortItems(&records, 10058, 1);
    EXPECT_EQ(records, (std::vector<StockUserInfo*>{nullptr, &a, &b, &c}));
    cache.SortItems(&records, 10058, 0);
    EXPECT_EQ(records, (std::vector<StockUserInfo*>{nullptr, &c, &b, &a}));

    int asked = 0;
    cache.financeValue = [&](const StockUserInfo* r, int, double* v) {
        ++asked;
        if (r == &c) return false;  // no finance data: counts as 0
        *v = r == &a ? 5.0 : -2.0;
        return true;
    };
    // The keys are -2 for b, 0 for c and 5 for a. Each record is asked for once, before comparing;
    // asking during comparisons would take more than three calls.
    cache.SortItems(&records, 11195, 1);
    EXPECT_EQ(records, (std::vector<StockUserInfo*>{nullptr, &b, &c, &a}));
    EXPECT_EQ(asked, 3);
    cache.SortItems(&records, 11195, 1);  // same column, rows and direction: nothing again
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(records, (std::vector<StockUserInfo*>{nullptr, &b, &c, &a}));
    EXPECT_DOUBLE_EQ(cache.GetKey(2, &a), 5.0);
}

TEST_F(GridEditTest, PasteFillsCellsFromTabAndCommaSeparatedLines) {
    auto* grid = MakeGrid(10, 6, 1, 1);
    grid->AddStyle(GRIDSTYLE_EDITABLE, false);
    // Cleared so that the check after the paste shows that the paste itself set it.
    grid->RemoveStyle(GRIDSTYLE_MODIFIED);
    // Tab and comma both move one column to the right, and each new line goes back to the starting
    // column: 3 lands in row 6, column 2.
    EXPECT_EQ(grid->PasteTextAt(5, 2, "1\t2\n3,4\n"), 1);
    EXPECT_EQ(grid->GetItemText(5, 2), "1");
    EXPECT_EQ(grid->GetItemText(5, 3), "2");
    EXPECT_EQ(grid->GetItemText(6, 2), "3");
    EXPECT_EQ(grid->GetItemText(6, 3), "4");
    EXPECT_EQ(grid->GetItemText(7, 2), "");  // the final line end adds no row
    EXPECT_TRUE(grid->HasStyle(GRIDSTYLE_MODIFIED));
    // The read-only cell is the only target of the next paste, so nothing is written and the
    // result is 0.
    grid->SetItemState(8, 1, GVIS_READONLY);
    EXPECT_EQ(grid->PasteTextAt(8, 1, "x"), 0);
}

// Supplies a focus instrument without a quote table behind it. The pointer leads into the grid and
// is valid as long as the grid is.
class RecordGrid : public CQXGridCtrl {
  public:
    StockUserInfo record;
    StockUserInfo* GetFocusRecord() override { return &record; }
};

TEST_F(GridEditTest, CopyPutsTheFocusInstrumentsKeyBesideItsCode) {
    auto* grid = MakeGrid<RecordGrid>(3, 2, 1, 1);
    grid->record.codeInfo = CodeInfo(0x5100, "AU9999");
    const std::string bytes = grid->CopySelectionToDataSource();
    // Two bytes for 0x5100, low byte first, and six for the code without a terminator.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(uint8_t(bytes[0]), 0x00);
    EXPECT_EQ(uint8_t(bytes[1]), 0x51);
    EXPECT_EQ(bytes.substr(2), "AU9999");
    grid->OnEditCopy();
    if (!ui::OpenClipboard(grid->m_hWnd)) GTEST_SKIP() << "no clipboard in this session";
    // The checks up to CloseClipboard are non-fatal, so a failure cannot leave the clipboard open.
    EXPECT_EQ(ui::GetClipboardData(CQXGridCtrl::GridClipboardFormat()).value_or(""), bytes);
    EXPECT_EQ(ui::GetClipboardText().value_or(""), "AU9999");
    ui::CloseClipboard();
}

// Notes the cells that the grid wants to edit and opens no edit window, so a test can send the end
// of an edit itself.
class EditingGrid : public CQXGridCtrl {
  public:
    std::vector<GridCellId> edits;
    void OnEditCell(int row, int col, ui::UINT) override { edits.emplace_back(row, col); }
};

TEST_F(GridEditTest, AnEditEndedWithTheDownKeyGoesOnInTheRowBelow) {
    auto* grid = MakeGrid<EditingGrid>(6, 3, 1, 1);
    grid->RemoveStyle(GRIDSTYLE_MODIFIED);
    grid->SetFocusCell(2, 1);
    // Built by hand in the form an in-place edit reports its end; lParam holds the key that ended
    // it.
    InPlaceEditResult result;
    result.hdr.hwndFrom = 0;
    result.hdr.idFrom = kInPlaceEditId;
    result.hdr.code = ui::UINT(kNotifyEndEdit);
    result.row = 2;
    result.column = 1;
    result.text = "新值";
    result.lParam = ui::VK_DOWN;
    // SendMessage returns only after the grid has handled the notification, so the local result
    // stays valid and its effects can be checked at once.
    grid->SendMessage(ui::WM_NOTIFY, kInPlaceEditId, ui::PackPtr(&result));
    EXPECT_EQ(grid->GetItemText(2, 1), "新值");
    EXPECT_TRUE(grid->HasStyle(GRIDSTYLE_MODIFIED));
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    ASSERT_EQ(grid->edits.size(), 1u);
    EXPECT_EQ(grid->edits[0], GridCellId(3, 1));
    // Escape keeps the grid unmodified.
    grid->RemoveStyle(GRIDSTYLE_MODIFIED);
    result.lParam = ui::VK_ESCAPE;
    // The text differs from the cell's, so it is the Escape key that keeps the modified style off.
    result.text = "别的";
    grid->SendMessage(ui::WM_NOTIFY, kInPlaceEditId, ui::PackPtr(&result));
    EXPECT_FALSE(grid->HasStyle(GRIDSTYLE_MODIFIED));
}

TEST_F(GridEditTest, TextExportsWriteTheColumnsAsTheFormatsSay) {
    auto* grid = MakeGrid(3, 3, 1, 1);
    grid->SetItemText(0, 1, "名称");
    grid->SetItemText(0, 2, "现价");
    grid->SetItemText(1, 0, "1");
    grid->SetItemText(1, 1, "黄金, 延期");
    grid->SetItemText(1, 2, "说\"明\"");
    grid->SetItemText(2, 1, "白银");
    grid->SetItemText(2, 2, "5.1");
    const std::string txt = win_ + "grid.txt";
    // Format 0 leaves out the fixed column, puts a tab after every cell including the last, and
    // quotes nothing.
    EXPECT_EQ(grid->SaveAsText(txt, 0), 1);
    EXPECT_EQ(ReadFile(txt), "名称\t现价\t\r\n黄金, 延期\t说\"明\"\t\r\n白银\t5.1\t\r\n");
    const std::string csv = win_ + "grid.csv";
    // The CSV keeps the fixed column, so the row of 白银 starts with an empty field. Fields with a
    // comma or a quote are quoted, and inner quotes are doubled.
    EXPECT_EQ(grid->SaveAsCsv(csv), 1);
    EXPECT_EQ(ReadFile(csv), ",名称,现价\r\n1,\"黄金, 延期\",\"说\"\"明\"\"\"\r\n,白银,5.1\r\n");
    // An existing file is kept unless the user agrees.
    std::vector<std::string> asked;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        asked.push_back(call.text);
        return ui::IDNO;
    });
    EXPECT_EQ(grid->SaveAsCsv(csv), 0);
    // The hook refers to a local vector, so it is removed before the fatal check below can leave
    // the test.
    ui::test::SetMessageBoxHook(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("已经存在"), std::string::npos);
    const std::string bmp = win_ + "grid.bmp";
    EXPECT_EQ(grid->SaveAsText(bmp, 2), 1);
    EXPECT_EQ(ReadFile(bmp).substr(0, 2), "BM");
}

class PrintTest : public GridTest {
  protected:
    // Returns the number of pages, or -2 when no printer context can be made, which the tests take
    // as a reason to skip.
    int Print(CQXGridCtrl* grid, const std::string& name) {
        ui::PageSetup setup = ui::GetPageSetup();
        setup.outputFile = native_ + "/" + name + ".pdf";
        setup.resolution = 72;
        ui::PrinterDC printer;
        if (!printer.CreatePrinterDC(setup)) return -2;
        return grid->PrintDocument(&printer);
    }
};

TEST_F(PrintTest, AGridWithoutRowsPrintsOnePage) {
    auto* grid = MakeGrid(1, 3, 1, 1);
    const int pages = Print(grid, "empty");
    if (pages == -2) GTEST_SKIP() << "no printer context";
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(grid->PrintPageCount(), 1);
}

TEST_F(PrintTest, ARowThatExactlyFillsTheBodyStaysOnThePage) {
    auto* grid = MakeGrid(3, 3, 1, 1);
    // This first print only measures: the body height is read from the grid after it.
    if (Print(grid, "measure") == -2) GTEST_SKIP() << "no printer context";
    EXPECT_EQ(grid->PrintPageCount(), 1);
    const int body = grid->PrintBodyHeight();
    ASSERT_GT(body, 40);
    // The two data rows add up to exactly the body height, (body - 20) + 20, so the header does
    // not count towards it. One pixel more, 21 instead of 20, starts a second page. The check
    // above keeps the first row taller than 20.
    grid->SetRowHeight(1, body - 20);
    grid->SetRowHeight(2, 20);
    EXPECT_EQ(Print(grid, "exact"), 1);
    grid->SetRowHeight(2, 21);
    EXPECT_EQ(Print(grid, "over"), 2);
    EXPECT_EQ(grid->PrintPageCount(), 2);
}

class LinedGrid : public CQXGridCtrl {
  public:
    int GetGridLineSettingId() override { return 26188; }
};

TEST_F(GridEditTest, AGridLineSettingChoosesTheLinesUnlessThereAreBands) {
    TavSettingProperty* setting = GetPublicData()->GetSetting(26188);
    ASSERT_NE(setting, nullptr);
    // The setting belongs to the whole program, so its old value is put back at the end of the
    // test.
    const std::string saved = setting->value;
    // Has to be set before the grid is made, because the window reads it on creation. The leading
    // number chooses the lines: 3 gives both directions, 1 horizontal ones.
    setting->value = "3,纵横表格线";
    auto* grid = MakeGrid<LinedGrid>(3, 2, 1, 1);
    EXPECT_EQ(grid->LoadGridLineSetting(), uint32_t(GRIDSTYLE_BOTHLINES));
    EXPECT_TRUE(grid->HasStyle(GRIDSTYLE_BOTHLINES));  // read when the window was made
    std::string key, value;
    SetGridLineSettingWriter([&](const std::string& k, const std::string& v) {
        key = k;
        value = v;
    });
    grid->SaveGridLineSetting("1,横向表格线");
    SetGridLineSettingWriter(nullptr);
    EXPECT_EQ(key, "报价分析表格线-4033");
    EXPECT_EQ(value, "8;4033;2;1,横向表格线");
    // The writer only recorded the strings, so the new lines show that saving also changes the
    // setting in memory.
    EXPECT_EQ(grid->LoadGridLineSetting(), uint32_t(GRIDSTYLE_HORZLINES));
    // Bands win over the setting, which still asks for horizontal lines.
    grid->SetBandCount(2);
    EXPECT_EQ(grid->LoadGridLineSetting(), uint32_t(GRIDSTYLE_NOLINES));
    setting->value = saved;
}

TEST_F(GridEditTest, MovingAColumnKeepsTheSortOnTheSameColumn) {
    auto* grid = MakeGrid(3, 8, 1, 1);
    // Each cell holds its original column number, so the text tells where a column went.
    for (int c = 0; c < 8; ++c) grid->SetItemText(1, c, std::to_string(c).c_str());
    grid->SetSortState(4, true);
    // The second argument is the column to insert before, counted before the move: column 3 put
    // before 6 ends at 5, and the sorted column 4 slides to 3.
    EXPECT_EQ(grid->MoveColumn(3, 6), 1);
    EXPECT_EQ(grid->GetItemText(1, 5), "3");
    EXPECT_EQ(grid->GetSortColumn(), 3);
    grid->SetSortState(2, true);
    EXPECT_EQ(grid->MoveColumn(6, 3), 1);
    EXPECT_EQ(grid->GetSortColumn(), 2);
    grid->SetSortState(4, true);
    // Columns 3 to 5 shift right to make room, so the sort goes from 4 to 5; in the move before,
    // column 2 lay outside that range and stayed.
    EXPECT_EQ(grid->MoveColumn(6, 3), 1);
    EXPECT_EQ(grid->GetSortColumn(), 5);
    EXPECT_EQ(grid->MoveColumn(2, 3), 0);  // before the next column: no move
}

TEST_F(GridEditTest, ADraggedRowHeightIsAtLeastTwentyAndTheHeaderHeightReadsBackAsDragged) {
    auto* grid = MakeGrid(6, 3, 1, 1);
    grid->AddStyle(GRIDSTYLE_ROWRESIZE, false);
    const ui::HWND h = grid->m_hWnd;
    // The header's bottom border (27), taken from just below it in the fixed column.
    ui::test::MouseMove(h, ui::Point(5, 28));
    ui::test::PumpUntilIdle(300);
    // The grid must have recognised the border before the button goes down, or the drag would not
    // size the row and the heights below would mean nothing.
    ASSERT_EQ(grid->GetMouseMode(), 6);
    ui::test::MouseDown(h, ui::Point(5, 28));
    ui::test::MouseMove(h, ui::Point(5, 40));
    ui::test::MouseUp(h, ui::Point(5, 40));
    ui::test::PumpUntilIdle(500);
    // The border goes to the pointer itself: adding the distance dragged, 40 - 28 = 12, to the old
    // 27 would give 39.
    EXPECT_EQ(grid->GetRowHeight(0), 40);
    auto* next = MakeGrid(2, 2, 1, 1);
    EXPECT_EQ(next->GetHeaderRowHeightSetting(), 40);  // not 44: no growth at every start
    // A data row dragged to 12 pixels is stored as 20.
    const int top = grid->GetRowHeight(0);
    // Row 1 starts at y = 40, so its lower border is grabbed at 58 and dropped at 52, 12 pixels
    // below its top.
    ui::test::MouseMove(h, ui::Point(5, top + 18));
    ui::test::PumpUntilIdle(300);
    ASSERT_EQ(grid->GetMouseMode(), 6);
    ui::test::MouseDown(h, ui::Point(5, top + 18));
    ui::test::MouseMove(h, ui::Point(5, top + 12));
    ui::test::MouseUp(h, ui::Point(5, top + 12));
    ui::test::PumpUntilIdle(500);
    EXPECT_EQ(grid->GetRowHeight(1), 20);
    EXPECT_EQ(profile_->GetProfileInt("system", "表格行高度", 0), 20);
}

TEST_F(GridEditTest, AColumnWidthInPixelsBecomesWholeCharacters) {
    auto* grid = MakeGrid(3, 3, 1, 1);
    SetColumns(grid, {10047, 10049, 10051});
    grid->ResetColumnWidths();
    // Column 10049 is 8 characters wide by default, so an eighth of its width is the width of one
    // character.
    const int digit = grid->GetColumnWidth(1) / 8;
    ASSERT_GT(digit, 0);
    // One pixel over ten characters is rounded up to eleven. The definition stores characters, so
    // the reset below widens the column to 11 whole ones.
    grid->SetColumnWidth(1, 10 * digit + 1);
    EXPECT_EQ(GetColumnDef(10049)->widthChars, 11);
    grid->ResetColumnWidths();
    EXPECT_EQ(grid->GetColumnWidth(1), 11 * digit);
}

}  // namespace
