// The right-side quote table: layout of rows and panels, cell places, value colours by sign,
// the cell under the mouse, and its picture.
#include "figures/quote_table.h"

#include <gtest/gtest.h>

#include "chart/chart_pictures.h"
#include "chart/text_format.h"
#include "formula/data_host.h"
#include <cstring>
#include "chart/frame_host.h"
#include "common/stock_user_info.h"
#include "figures_test_env.h"
#include "ui/input.h"
#include "ui/resources.h"

namespace figures_test {
namespace {

// Drives a CDrawRTable the way a page does: column and row lines go in through a TableLayout, then
// the rows in use and the cell texts, and after that the table is drawn, hit-tested or clicked.
// Cell rectangles are asked from the table itself, so mouse points and pixel checks follow its
// layout instead of fixed coordinates. Mouse actions reach the page through the frame attached to
// the shared view, and a test's own frame records them. The last test needs no layout, since a
// request depends only on the stock set in the table.
class QuoteTableTest : public FiguresTest {
  protected:
    const ui::COLORREF* Colour(int16_t id) { return &GetPublicData()->GetColorItem(id)->colour; }
    // The layout holds pointers to the caller's line arrays and to the fixture's view, so the
    // arrays must still exist when the layout is handed to SetTableLayout.
    TableLayout Layout(int columns, int panels, const CGridLineArray* cols, const CGridLineArray* rows) {
        TableLayout layout;
        layout.columns = columns;
        layout.panels = panels;
        layout.font = GetPublicData()->GetFontItem(2003);
        layout.hFrameColour = Colour(17);
        layout.vFrameColour = Colour(18);
        layout.columnLines = cols;
        layout.rowLines = rows;
        layout.view = &view_;
        return layout;
    }
    TestView view_;
};

TEST_F(QuoteTableTest, RowsPanelsAndCellPlaces) {
    CDrawRTable table(ui::Rect(0, 0, 200, 300));
    CGridLineArray cols, rows;
    cols.Add(GridLine(60, "", kLineValue | kLineFill, 2, nullptr, nullptr));
    for (int i = 0; i < 3; ++i) rows.Add(GridLine(20, "x", 0, 0, nullptr, nullptr));
    table.SetTableLayout(Layout(1, 2, &cols, &rows));
    // Three row lines over two panels round up: one panel takes 2 rows and the other the remaining
    // 1.
    EXPECT_EQ(table.GetRowsPerPanel(), 2);
    EXPECT_TRUE(table.TestStyle(kTableRowsGiven));

    // One row line and two panels of 11 rows: cell 16 stands beside cell 5.
    CDrawRTable list(ui::Rect(0, 0, 300, 11 * 20 + 5));
    CGridLineArray one;
    // A single row line is repeated down the table: 225 pixels of height hold 225 / 20 = 11 whole
    // rows, and the 5 pixels over make no twelfth.
    one.Add(GridLine(20, "", 0, 0, nullptr, nullptr));
    list.SetTableLayout(Layout(1, 2, &cols, &one));
    ASSERT_EQ(list.GetRowsPerPanel(), 11);
    ui::Rect a, b;
    ASSERT_EQ(list.GetCellRect(0, 5, &a), 1);
    // Row numbers run on through the panels, so 16 is row 16 - 11 = 5 of the second one.
    ASSERT_EQ(list.GetCellRect(0, 16, &b), 1);
    EXPECT_EQ(a.top, b.top);
    EXPECT_GT(b.left, a.right - 1);
    // Two panels of 11 rows end at index 21; 22 is the first without a cell, and the call reports
    // it by returning 0.
    EXPECT_EQ(list.GetCellRect(0, 22, &b), 0);  // beyond both panels
    // The fill column takes what is left, never less than its minimum.
    EXPECT_EQ(list.ColumnLines().At(0).size, 150 - 1);
}

TEST_F(QuoteTableTest, ValuesBySignAndTheCellUnderTheMouse) {
    CDrawRTable table(ui::Rect(10, 10, 210, 130));
    CGridLineArray cols, rows;
    cols.Add(GridLine(70, "", 0, 0, Colour(5), nullptr));
    cols.Add(GridLine(0, "", kLineValue | kLineFill, 2, nullptr, nullptr));
    for (const char* label : {"最新", "涨跌", "幅度", "总量", "昨收"})
        rows.Add(GridLine(20, label, 0, 0, Colour(5), nullptr));
    table.SetTableLayout(Layout(2, 1, &cols, &rows));
    table.SetRowsInUse(5);
    const int unit = 1000;
    // 452300 in units of 1000 is 452.30, above its reference 451.10, so the rise colour is
    // expected. The fixed texts below cover the other two cases: a leading minus for the fall
    // colour and a leading blank for the flat one.
    table.SetCellText(1, 0, FormatValueText(452300, 451100, unit, 2, 0), nullptr);
    table.SetCellText(1, 1, FormatValueText(1200, 0, unit, 2, 0), nullptr);
    table.SetCellText(1, 2, "-0.26%", nullptr);
    table.SetCellText(1, 3, " 81234", nullptr);
    MemoryCanvas canvas(220, 140);
    table.Draw(canvas.dc(), ui::Rect(0, 0, 220, 140));
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("quote_table.png")));
    ui::Rect rise, fall, flat;
    table.GetCellRect(1, 0, &rise);
    table.GetCellRect(1, 2, &fall);
    table.GetCellRect(1, 3, &flat);
    // Texts are smoothed: count the pixels nearest to each colour.
    auto near = [&](const ui::Rect& r, ui::COLORREF c) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const ui::COLORREF p = canvas.dc()->GetPixel(x, y);
                int d = 0;
                // Sums the differences of the three 8-bit channels. A pixel 29 off in each gives
                // 87 and counts, one 30 off gives 90 and does not.
                for (int s = 0; s < 24; s += 8) d += std::abs(int((p >> s) & 0xFF) - int((c >> s) & 0xFF));
                n += d < 90;
            }
        return n;
    };
    EXPECT_GT(near(rise, GetPublicData()->GetColor(kColorRise)), 5);
    EXPECT_GT(near(fall, GetPublicData()->GetColor(kColorFall)), 5);
    EXPECT_GT(near(flat, GetPublicData()->GetColor(kColorFlat)), 5);
    // An empty cell shows the no-value text and takes it.
    std::string text;
    // Row 4 is in use but was given no text above.
    table.GetCellTextAt(1, 4, &text);
    EXPECT_EQ(text, GetNoValueText());
    // The cell under a point over its text, with that text.
    int kind = -1;
    // Three pixels inside the right edge lies on the text, which this column places at its right
    // end.
    const int cell = table.HitTestCell(rise.right - 3, (rise.top + rise.bottom) / 2, &view_, &kind, &text);
    EXPECT_EQ(cell, table.ColRowToCellIndex(1, 0));
    EXPECT_EQ(text, FormatValueText(452300, 451100, unit, 2, 0));
    // Forty pixels left of the value cell is inside the 70 pixel label column, where no cell is
    // reported.
    EXPECT_EQ(table.HitTestCell(rise.left - 40, rise.top + 5, &view_, &kind, &text), -1);
    // Over a cell the table's own pointer shows; the page asks for the same one.
    ui::ResourceModule* module = ui::GetResourceModule("QuoteTablePictures");
    RegisterChartPictures(module);
    const ui::ResourceScope pictures(module);
    // Starts from the arrow, so that finding the table's pointer later proves OnMouseMove set it.
    ui::SetCursor(ui::LoadSystemCursor(ui::IDC_ARROW));
    EXPECT_EQ(table.OnMouseMove(0, rise.right - 3, (rise.top + rise.bottom) / 2, &view_), 1);
    EXPECT_EQ(table.GetHoverCell(), cell);
    const ui::HCURSOR pointer = ui::LoadCursor(module, kCursorTablePoint);
    // Without this check a cursor that failed to load could equal an unset one and the comparison
    // below would pass for nothing.
    ASSERT_NE(pointer, ui::HCURSOR{});
    EXPECT_EQ(ui::GetCursor(), pointer);
    EXPECT_EQ(table.GetHandleCursor(0), int(kCursorTablePoint));
    // Leaving the value cell returns 0 and also resets the hover cell.
    EXPECT_EQ(table.OnMouseMove(0, rise.left - 40, rise.top + 5, &view_), 0);
    EXPECT_EQ(table.GetHoverCell(), -1);
}

// A frame that keeps the cell-action records it is sent.
class ActionFrame : public CQXBaseMainFrame {
  public:
    // The argument is a packed pointer to kCellActionSize bytes. They are copied, so a test can
    // read them after the call whatever becomes of the sender's buffer.
    intptr_t OnFrameCommand(int command, intptr_t argument) override {
        if (command == kCommandCellAction) {
            const auto* p = ui::UnpackPtr<uint8_t>(argument);
            records.emplace_back(p, p + kCellActionSize);
        }
        return 0;
    }
    std::vector<std::vector<uint8_t>> records;
};

TEST_F(QuoteTableTest, ADoubleClickOnAValueActsOnItsPrice) {
    CDrawRTable table(ui::Rect(10, 10, 210, 70));
    CGridLineArray cols, rows;
    cols.Add(GridLine(70, "", 0, 0, Colour(5), nullptr));
    cols.Add(GridLine(0, "", kLineValue | kLineFill, 2, nullptr, nullptr));
    rows.Add(GridLine(20, "卖一", 0, 0, Colour(5), nullptr));
    rows.Add(GridLine(20, "买一", 0, 0, Colour(5), nullptr));
    table.SetTableLayout(Layout(2, 1, &cols, &rows));
    StockUserInfo au;
    au.codeInfo.marketType = 0x6101;
    std::memcpy(au.codeInfo.code, "AU9999", 6);
    table.SetStocks(&au, 1, &view_);
    table.SetRowsInUse(2);
    // The sign in front only marks the direction; the prices expected below are the plain 452.30
    // and 451.90.
    table.SetCellText(1, 0, "-452.30", nullptr);
    table.SetCellText(1, 1, "+451.90", nullptr);
    ui::Rect ask, bid;
    table.GetCellRect(1, 0, &ask);
    table.GetCellRect(1, 1, &bid);
    const ui::Point onAsk(ask.right - 3, (ask.top + ask.bottom) / 2), onBid(bid.right - 3, (bid.top + bid.bottom) / 2);

    // Without a page frame nothing is sent.
    EXPECT_EQ(table.OnLButtonDblClk(1, onAsk.x, onAsk.y, &view_), 0);
    ActionFrame frame;
    view_.SetFrame(&frame);
    EXPECT_EQ(table.OnLButtonDblClk(1, onAsk.x, onAsk.y, &view_), 1);
    // Kinds 2 to 5 take the point of the last right click.
    ASSERT_EQ(table.OnRButtonUp(0, onBid.x, onBid.y, &view_), 1);
    // The point (0, 0) is outside the table, so this succeeds only through the bid point kept by
    // the right click.
    EXPECT_EQ(table.OnLButtonDblClk(3, 0, 0, &view_), 1);
    EXPECT_EQ(table.OnLButtonDblClk(1, ask.left - 60, ask.top + 5, &view_), 0);
    // The double click on the label column returned 0 and must not have added a third record.
    ASSERT_EQ(frame.records.size(), 2u);
    struct Expect {
        uint8_t action;
        float price;
    };
    const Expect expected[] = {{5, 452.30f}, {1, 451.90f}};
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<uint8_t>& r = frame.records[i];
        EXPECT_EQ(r[0], expected[i].action);
        EXPECT_EQ(std::memcmp(r.data() + 1 + 6, "AU9999", 6), 0);  // the stored record's code
        float price = 0;
        int32_t zero = -1;
        // The price at byte 57 and the integer at byte 61 are not aligned for their types, hence
        // memcpy instead of a cast.
        std::memcpy(&price, r.data() + 57, 4);
        std::memcpy(&zero, r.data() + 61, 4);
        EXPECT_FLOAT_EQ(price, expected[i].price);
        EXPECT_EQ(zero, 0);
    }
    // Tables of a past day ignore the mouse.
    table.AddStyle(kTableHistoryDay);
    // The same click returned 1 earlier and the frame is still attached, so only the added style
    // can make it 0.
    EXPECT_EQ(table.OnLButtonDblClk(1, onAsk.x, onAsk.y, &view_), 0);
    // The frame is a local and dies before the fixture's view, which must not keep a pointer to
    // it.
    view_.SetFrame(nullptr);
}

TEST_F(QuoteTableTest, RequestForTheInstrument) {
    CDrawRTable table;
    // No stock has been set yet, so there is nothing to ask for and no packet is made.
    EXPECT_EQ(table.MakeRequestPacket(nullptr, 3, nullptr, 0, nullptr, nullptr, nullptr), nullptr);
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x4000, "AU9999");
    table.SetStocks(&gold, 1, &view_);
    EXPECT_TRUE(table.IsShowingStock(&gold.codeInfo));
    int16_t length = 0;
    StockUserInfo* asked = nullptr;
    RequestPacket packet = table.MakeRequestPacket(&asked, 3, &length, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(length, 28);
    // The instrument handed back is the table's own record, not the local one passed to SetStocks.
    EXPECT_EQ(asked, table.GetStock());
    QuoteRequest request;
    std::memcpy(&request, packet.get(), sizeof request);
    EXPECT_EQ(request.head.type, 0x0201);
    EXPECT_EQ(request.head.key, table.GetRequesterKey());
    EXPECT_EQ(request.code.GetCode(), "AU9999");
}

}  // namespace
}  // namespace figures_test
