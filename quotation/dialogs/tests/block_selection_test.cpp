// The instrument and block selection and the range selection with its instrument list.
#include "dialogs/choice_list.h"
#include "block_dialogs_fixture.h"
#include "dialogs/range_selection.h"
#include "dialogs/stock_selection_dialog.h"
#include "ui/commctrl.h"

namespace blocktest {
namespace {

std::vector<std::string> Rows(CChoiceListCtrl& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i, 0));
    return rows;
}

// Adds a page frame, one system block, one user block and an empty own block to the base fixture,
// which the selection and range dialogs of these tests draw their rows from.
class SelectionTest : public BlockDialogsTest {
  protected:
    void SetUp() override {
        BlockDialogsTest::SetUp();
        // The recording host returns no source stocks and refuses to show an instrument while it
        // has no frame.
        Frame();
        WriteIndex("block.def", "贵金属", {"金银"});
        WriteIndex("UsrDefblock.def", kUserCategory, {"我的金属"});
        WriteBlock("金银", {Key(0), Key(1)});
        WriteBlock("我的金属", {Key(3)});
        // An empty list still creates the file, so the own block exists with no members.
        WriteBlock(kOwnBlockName, {});
    }
};

TEST_F(SelectionTest, MarketClassesListTheirInstrumentsAndSeveralAreTakenOnOk) {
    std::vector<StockUserInfo*> chosen;
    CDlgSelStock dialog(nullptr);
    dialog.m_wMode = kSelectModeMultiple;
    // Receives the selection on OK, so the vector has to outlive the dialog.
    dialog.m_pResult = &chosen;
    std::vector<std::string> classes, instruments;
    std::string caption;
    const int result = RunWith(dialog, [&] {
        classes = Rows(dialog.ClassList());
        instruments = Rows(dialog.InstrumentList());
        caption = dialog.GetWindowText();
        // A double-click commits nothing in this mode.
        dialog.SendMessage(kListActivateMessage, 2, ui::LPARAM(Stock(0)));
        // Checked inside the loop, before OK fills the vector; afterwards the two causes could not
        // be told apart.
        EXPECT_TRUE(chosen.empty());
        // Rows 0 and 2 leave a gap, which shows that single rows are taken and not a span.
        for (int row : {0, 2})
            dialog.InstrumentList().SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        dialog.InstrumentList().SetSelectionMark(2);
        Picture(&dialog, "stock_selection");
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(caption, "选择股票");
    EXPECT_EQ(classes, (std::vector<std::string>{"现货", "延期"}));
    EXPECT_EQ(instruments, (std::vector<std::string>{"黄金现货", "白银现货", "铂金现货"}));
    // The result follows the order of the rows.
    EXPECT_EQ(chosen, (std::vector<StockUserInfo*>{Stock(0), Stock(2)}));
}

TEST_F(SelectionTest, TabsShowTheBlockTreeAndTheUserBlocks) {
    CDlgSelStock dialog(nullptr);
    dialog.m_wMode = kSelectModeSwitch;
    std::vector<std::string> treeBlock, userBlocks, userInstruments;
    int tabs = 0;
    RunWith(dialog, [&] {
        tabs = dialog.Tabs().GetItemCount();
        dialog.Tabs().SetCurSel(1);
        // Called by hand because a tab control sends no change notification for a selection made
        // from code.
        dialog.ChangeTab();
        // No tree node has been picked, yet the rows are the members of 金银: the tab opens with
        // that block's instruments.
        treeBlock = Rows(dialog.InstrumentList());
        Picture(&dialog, "stock_selection_tree");
        dialog.Tabs().SetCurSel(2);
        dialog.ChangeTab();
        userBlocks = Rows(dialog.ClassList());
        // Row 0 is the empty own block, row 1 is 我的金属 with its single member Key(3).
        dialog.ClassList().ReportChoice(1);
        userInstruments = Rows(dialog.InstrumentList());
        // A double-click switches the page and leaves the dialog open.
        dialog.SendMessage(kListActivateMessage, 2, ui::LPARAM(Stock(3)));
        dialog.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(tabs, 3);
    EXPECT_EQ(treeBlock, (std::vector<std::string>{"黄金现货", "白银现货"}));
    EXPECT_EQ(userBlocks, (std::vector<std::string>{kOwnBlockName, "我的金属"}));
    EXPECT_EQ(userInstruments, std::vector<std::string>{"黄金延期"});
    // One entry proves that just the double-click reached the host; changing tabs and choosing a
    // block did not switch the page.
    ASSERT_EQ(host_->shown.size(), 1u);
    EXPECT_EQ(host_->shown[0], Key(3));
}

TEST_F(SelectionTest, OneCodeAndSourceModesWriteTheSourceItem) {
    StockSourceItem one;
    CDlgSelStock pick(nullptr);
    pick.m_wMode = kSelectModeOneCode;
    pick.m_pSource = &one;
    // The double-click alone ends the dialog with OK in this mode, so no button is pressed.
    EXPECT_EQ(RunWith(pick, [&] { pick.SendMessage(kListActivateMessage, 2, ui::LPARAM(Stock(4))); }), ui::IDOK);
    EXPECT_EQ(one.code, Key(4));

    // A case gives the source's starting values and the number of rows the class list should then
    // have. Kind 0x100 lists the two market classes, and 0x300 the own block with 我的金属.
    struct Case {
        int32_t pageKind;
        int32_t sourceKind;
        size_t rows;
    };
    // The two index sub-types are no market classes here: none is registered, so only the
    // tab's content counts.
    for (const Case& c : {Case{130, 0x100, 2}, Case{130, 0x200, 1}, Case{130, 0x300, 2}, Case{130, 0x900, 5}}) {
        StockSourceItem source;
        source.word = c.pageKind;
        source.kind = c.sourceKind;
        CDlgSelStock dialog(nullptr);
        dialog.m_wMode = kSelectModeSource;
        dialog.m_pSource = &source;
        size_t rows = 0;
        bool instrumentsShown = true;
        const int result = RunWith(dialog, [&] {
            rows = size_t(dialog.ClassList().GetItemCount());
            instrumentsShown = dialog.InstrumentList().IsWindowVisible();
            // Picks the last row, so the list must not be empty. With two rows that is index 1: 延期
            // for 0x100, whose market 0x6102 is checked below, and 我的金属 for 0x300.
            dialog.ClassList().ReportChoice(int(rows) - 1);
            dialog.SendMessage(kListActivateMessage, kListDoubleClick, 10);
        });
        EXPECT_EQ(result, ui::IDOK);
        EXPECT_EQ(rows, c.rows) << std::hex << c.sourceKind;
        EXPECT_FALSE(instrumentsShown);
        if (c.sourceKind == 0x100) {
            EXPECT_EQ(source.code.marketType, 0x6102);
        }
        if (c.sourceKind == 0x300) {
            EXPECT_EQ(source.code.marketType, 0x1401);
            EXPECT_STREQ(source.name, "我的金属");
        }
    }
}

TEST_F(SelectionTest, TheOverlayTabListsTheIndexesOnlyForStocks) {
    CDlgSelStock futures(nullptr);
    futures.m_wMode = kSelectModeOverlay;
    // With this market as the filter the dialog has three tabs. The second dialog leaves the
    // filter alone and opens on index 3, a fourth tab.
    futures.m_wMarketFilter = 0x6101;
    int futuresTabs = 0;
    std::string caption;
    RunWith(futures, [&] {
        futuresTabs = futures.Tabs().GetItemCount();
        caption = futures.GetWindowText();
        futures.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(futuresTabs, 3);
    EXPECT_EQ(caption, "叠加合约");

    CDlgSelStock stocks(nullptr);
    stocks.m_wMode = kSelectModeOverlay;
    int current = -1;
    const int result = RunWith(stocks, [&] {
        current = stocks.Tabs().GetCurSel();
        // The row is put in by hand, with the instrument's pointer as its data, which is what OK
        // passes on to the host.
        stocks.InstrumentList().AppendRow("黄金现货", 0, reinterpret_cast<std::uintptr_t>(Stock(0)));
        stocks.InstrumentList().SelectQuietly(0);
        stocks.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(current, 3);
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(host_->overlaid, std::vector<StockUserInfo*>{Stock(0)});
}

// ---- ranges

StockAreaList Ranges(std::initializer_list<std::pair<const char*, int32_t>> list) {
    // Builds a range list from name and kind pairs, in the given order; other fields keep their
    // defaults.
    StockAreaList ranges;
    for (const auto& [name, kind] : list) {
        StockArea range;
        range.name = name;
        range.kind = kind;
        ranges.push_back(range);
    }
    return ranges;
}

TEST_F(SelectionTest, TheRangeListKeepsEachInstrumentOnceByItsWholeKey) {
    // A second market with the code AU9999 again: both instruments are kept.
    auto other = std::make_unique<CQXBourseInfo>(int16_t(0x5200));
    // A minimal exchange: one market, 0x5201, with one instrument whose code also exists in
    // 0x6101.
    other->image.typeCount = 1;
    other->image.types[0].marketType = 0x5201;
    other->image.types[0].stockCount = 1;
    std::strcpy(other->image.typeNames[0], "外盘");
    StockArray records;
    records.push_back(std::make_unique<StockUserInfo>());
    records.back()->codeInfo = CodeInfo(0x5201, "AU9999");
    other->ReplaceInstruments(std::move(records));
    // The code is entered in the lookup maps under index 0, the record's position, before the
    // exchange is registered. The FindStock below confirms that the whole key leads to it.
    other->PrepareMaps(1);
    other->AddToMaps("AU9999", "", "", 0);
    RegisterBourseInfo(other);
    const CodeInfo foreignKey(0x5201, "AU9999");
    StockUserInfo* foreign = FindStock(&foreignKey, false);
    ASSERT_NE(foreign, nullptr);

    // Key(0) is already brought in by the 现货 range, so the block tests both sides: a true
    // duplicate and a different instrument with the same code.
    WriteBlock("外盘金", {foreignKey, Key(0)});
    const std::vector<StockUserInfo*>& list =
        BuildRangeStockList(Ranges({{"现货", 0x6101}, {"外盘金", StockArea::kBlockByName}, {"AGTD", StockArea::kSingleCode},
                                    {"NONE", StockArea::kSingleCode}, {"", StockArea::kBlockByName}}),
                            nullptr);
    // 现货 brings stocks 0, 1 and 2. The block adds the foreign AU9999 and its Key(0) is dropped as
    // a repeat. AGTD adds stock 4; the unknown code NONE and the empty block name add nothing.
    EXPECT_EQ(list, (std::vector<StockUserInfo*>{Stock(0), Stock(1), Stock(2), foreign, Stock(4)}));
    // The returned reference is the shared list itself, not a copy, so a result has to be checked
    // before the next build.
    EXPECT_EQ(&RangeStockList(), &list);
    // Without a page frame market and block ranges bring nothing.
    host_->frame = nullptr;
    EXPECT_EQ(BuildRangeStockList(Ranges({{"现货", 0x6101}, {"AGTD", StockArea::kSingleCode}}), nullptr),
              std::vector<StockUserInfo*>{Stock(4)});
}

// A report grid that keeps its ranges and takes the chosen ones.
class RangeParent : public ui::Window {
  public:
    StockAreaList previous;
    std::vector<std::pair<std::string, int32_t>> chosen;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // Hands out a pointer to this window's own list, which must stay alive and unchanged while
        // the dialog reads it.
        if (m == CompileDataMessage() && w == kRangeAskPrevious) return ui::PackPtr(&previous);
        if (m == CompileDataMessage() && w == kRangeChosen) {
            // Names and kinds are copied during the message, while the sender's list is certain to
            // exist.
            for (const StockArea& r : *ui::UnpackPtr<const StockAreaList>(l)) chosen.emplace_back(r.name, r.kind);
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

TEST_F(SelectionTest, RangeRowsAreTickedFromThePreviousRangesAndOkHandsThemOver) {
    RangeParent parent;
    parent.CreateEx(0, nullptr, "grid", ui::WS_OVERLAPPEDWINDOW, ui::Rect(0, 0, 100, 100), nullptr, 0);
    parent.previous = Ranges({{"现货", 0x6101}, {"延期组合", 0x6102}, {"金银", 0x6101}});
    CDlgIncluedStock dialog(&parent);
    std::vector<std::pair<std::string, int>> rows;
    const int result = RunWith(dialog, [&] {
        // The image index is the tick: 1 for ticked, 0 for clear.
        for (int i = 0; i < dialog.List().GetItemCount(); ++i)
            rows.emplace_back(dialog.List().GetItemText(i, 0), dialog.List().GetItemImage(i));
        Picture(&dialog, "range_selection");
        // Nothing ticked: refused, the dialog stays.
        for (int i = 0; i < dialog.List().GetItemCount(); ++i) dialog.List().SetItemImage(i, 0);
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        // Rows 0 and 3 are 现货 and 金银, one market and one block, so both kinds of range are handed
        // over.
        dialog.List().SetItemImage(0, 1);
        dialog.List().SetItemImage(3, 1);
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    // The prefix 延期 of "延期组合" with the same market ticks 延期; 金银 has another value.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{
                        {"现货", 1}, {"延期", 1}, {kOwnBlockName, 0}, {"金银", 0}, {"我的金属", 0}}));
    EXPECT_EQ(boxes, std::vector<std::string>{"对不起，您还没有选取分类，请重新选择！"});
    // A market row goes over with its market number, a block row with -1.
    EXPECT_EQ(parent.chosen, (std::vector<std::pair<std::string, int32_t>>{{"现货", 0x6101}, {"金银", -1}}));
    // OK has also rebuilt the shared list. 金银 holds stocks 0 and 1, which 现货 already brought, so
    // three remain.
    EXPECT_EQ(RangeStockList(), (std::vector<StockUserInfo*>{Stock(0), Stock(1), Stock(2)}));
    parent.DestroyWindow();
}

TEST_F(SelectionTest, CommonBlocksModeRewritesTheSection) {
    // 旧的 has no row in the dialog, so it can neither be ticked nor cleared there.
    WriteIndex("UsrDefblock.def", "常用板块", {"金银", "旧的"});
    RangeParent parent;
    parent.CreateEx(0, nullptr, "frame", ui::WS_OVERLAPPEDWINDOW, ui::Rect(0, 0, 100, 100), nullptr, 0);
    CDlgIncluedStock dialog(&parent);
    // Set before DoModal. In this mode the list has three rows, the blocks without the market
    // classes.
    dialog.m_nMode = kRangeModeCommonBlocks;
    std::vector<int> ticks;
    RunWith(dialog, [&] {
        for (int i = 0; i < dialog.List().GetItemCount(); ++i) ticks.push_back(dialog.List().GetItemImage(i));
        // Row 1 is 金银, ticked from the section, and row 2 is 我的金属; the two swap their state.
        dialog.List().SetItemImage(1, 0);
        dialog.List().SetItemImage(2, 1);
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 0}));
    // The section is replaced by the ticked names, not merged with them, so 旧的 disappears along
    // with 金银.
    EXPECT_EQ(base::ProfileFile(GetUserBlockDefPath()).KeyNames("常用板块"), std::vector<std::string>{"我的金属"});
    parent.DestroyWindow();
}

}  // namespace
}  // namespace blocktest
