// Block arithmetic, batch adding, the blocks of an instrument, the maintenance wizard and the
// common tab pages.
#include "dialogs/choice_list.h"
#include "block_dialogs_fixture.h"
#include "dialogs/block_batch_dialog.h"
#include "dialogs/block_calculation_dialog.h"
#include "dialogs/block_include_dialog.h"
#include "dialogs/block_manager.h"
#include "dialogs/block_wizard.h"
#include "dialogs/common_tabs_dialog.h"
#include "pages/report_tabs.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace blocktest {
namespace {

using BlockToolsTest = BlockDialogsTest;

TEST_F(BlockToolsTest, UnionDifferenceAndIntersectionFollowTheBlockFiles) {
    // The first block also holds a code the tables do not know: it takes no part in the lists
    // but still counts as a member.
    WriteBlock("组一", {Key(0), Key(1), Key(2), CodeInfo(0x5201, "XX01")});
    // Key(1) is the one member both blocks share, so it alone makes up the intersection and alone
    // drops out of the difference.
    WriteBlock("组二", {Key(1), Key(3)});
    struct Case {
        const char* first;
        const char* second;
        BlockOperation op;
        std::vector<int> result;
    };
    // Traced for the second row: {0, 1, 2} without {1, 3} leaves {0, 2}. A block combined with
    // itself gives nothing as a difference and each member once as a union. In the last row 无 has
    // no file and acts as an empty block, so the union is 组二 alone.
    const Case cases[] = {
        {"组一", "组二", BlockOperation::kUnion, {0, 1, 2, 3}},
        {"组一", "组二", BlockOperation::kDifference, {0, 2}},
        {"组一", "组二", BlockOperation::kIntersection, {1}},
        {"组一", "组一", BlockOperation::kDifference, {}},
        {"组一", "组一", BlockOperation::kUnion, {0, 1, 2}},
        {"组二", "无", BlockOperation::kUnion, {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<StockUserInfo*> expected;
        for (int i : c.result) expected.push_back(Stock(i));
        EXPECT_EQ(CombineBlocks(c.first, c.second, c.op), expected) << c.first << c.second << int(c.op);
    }
}

TEST_F(BlockToolsTest, TheArithmeticDialogCalculatesAndSavesOnlyMissingInstruments) {
    WriteBlock("组一", {Key(0), Key(1)});
    WriteBlock("组二", {Key(1), Key(4)});
    WriteBlock("目标", {Key(4)});
    CBlockCalDlg dialog(nullptr);
    // Taken from the front, one for each run of the block manager: first operand, second operand,
    // then the block to save into.
    std::deque<std::string> picks = {"组一", "组二", "目标"};
    std::vector<int> modes;
    // Stands in for the block manager: it passes the chosen name back by message, as a pointer to
    // a local string. That holds because SendMessage returns only after the dialog has handled the
    // message.
    dialog.runBlockManager = [&](CBlockCalDlg* self, int mode) {
        modes.push_back(mode);
        const std::string name = picks.front();
        picks.pop_front();
        self->SendMessage(CompileDataMessage(), kChosenBlockRequest, ui::PackPtr(&name));
        return ui::IDOK;
    };
    std::string status;
    int rows = 0;
    bool runAfter = true;
    RunWith(dialog, [&] {
        dialog.SendMessage(ui::WM_COMMAND, kIdCalcRun, 0);  // nothing chosen
        dialog.SendMessage(ui::WM_COMMAND, kIdCalcChooseFirst, 0);
        dialog.SendMessage(ui::WM_COMMAND, kIdCalcChooseSecond, 0);
        // No operation is picked, so this runs with the dialog's initial one. {0, 1} and {1, 4}
        // give the three rows {0, 1, 4}, which is a union.
        dialog.SendMessage(ui::WM_COMMAND, kIdCalcRun, 0);
        // These values are read while the dialog is open and checked after RunWith, when its
        // controls are no longer needed.
        status = dialog.GetDlgItemText(kIdCalcStatus);
        rows = dialog.Result().GetItemCount();
        runAfter = dialog.GetDlgItem(kIdCalcRun)->IsWindowEnabled();
        Picture(&dialog, "block_calculation");
        dialog.SendMessage(ui::WM_COMMAND, kIdCalcSave, 0);
        dialog.EndDialog(ui::IDCANCEL);
    });
    // Just the first press of the calculate button, made before any block was chosen, brings up a
    // box.
    EXPECT_EQ(boxes, std::vector<std::string>{"请选择两个股票组合!"});
    EXPECT_EQ(status, "计算结果:共    3 只股票");
    EXPECT_EQ(rows, 3);
    // The calculate button is disabled once the result is shown.
    EXPECT_FALSE(runAfter);
    EXPECT_EQ(modes, (std::vector<int>{kBlockModeChoose, kBlockModeChoose, kBlockModeSave}));
    // 目标 already held Key(4), which keeps its place. Key(0) and Key(1) are appended and Key(4) is
    // not written a second time.
    EXPECT_EQ(Members("目标"), (std::vector<CodeInfo>{Key(4), Key(0), Key(1)}));
}

TEST_F(BlockToolsTest, BatchAddsTheTickedRowsOnceAndTheButtonFollowsTheTicks) {
    host_->pageRows = {Stock(0), Stock(1), Stock(2)};
    CBlockBatch dialog(nullptr);
    int managerRuns = 0;
    dialog.runBlockManager = [&](CBlockBatch* self) {
        ++managerRuns;
        const std::string name = "批量";
        // The dialog answers 1 to show that it took the name.
        EXPECT_EQ(self->SendMessage(CompileDataMessage(), kChosenBlockRequest, ui::PackPtr(&name)), 1);
        return ui::IDOK;
    };
    std::vector<bool> enabled;
    RunWith(dialog, [&] {
        auto add = [&] { return dialog.GetDlgItem(kIdBatchAdd)->IsWindowEnabled(); };
        enabled.push_back(add());
        // Space on the marked row ticks it (the list tells the dialog).
        dialog.List().SetFocus();
        // The row is selected without a tick, so the change in the button's state comes from the
        // space key alone.
        dialog.List().SelectQuietly(1);
        dialog.List().SendMessage(ui::WM_KEYDOWN, ui::VK_SPACE, 0);
        enabled.push_back(add());
        Picture(&dialog, "block_batch");
        dialog.SendMessage(ui::WM_COMMAND, kIdBatchAdd, 0);
        // The same tick is added a second time. The manager runs again, yet the block ends up
        // holding Key(1) once.
        dialog.SendMessage(ui::WM_COMMAND, kIdBatchAdd, 0);
        dialog.SendMessage(ui::WM_COMMAND, kIdBatchUntickAll, 0);
        enabled.push_back(add());
        dialog.SendMessage(ui::WM_COMMAND, kIdBatchTickAll, 0);
        enabled.push_back(add());
        dialog.EndDialog(ui::IDCANCEL);
    });
    // In order: nothing ticked at the start, row 1 ticked, all ticks removed, all rows ticked. The
    // button is enabled exactly when some row is ticked.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(managerRuns, 2);
    EXPECT_EQ(Members("批量"), std::vector<CodeInfo>{Key(1)});
}

TEST_F(BlockToolsTest, TheBlocksOfAnInstrumentAreListedWithTheirCounts) {
    Frame();
    WriteBlock(kOwnBlockName, {Key(0)});
    // Three codes are written, but the list shows a count of 2, as the code the tables do not know
    // is left out.
    WriteBlock("金银", {Key(0), Key(1), CodeInfo(0x5201, "XX01")});
    // This block does not hold Key(0), so it must be missing from the first list. It becomes the
    // single row once the view instrument is Stock(3).
    WriteBlock("延期", {Key(3)});
    std::unique_ptr<BlockIncludeDialog> window = MakeBlockIncludeWindow(nullptr);
    ASSERT_NE(window, nullptr);
    window->SetStock(Stock(0));
    window->FindIncludingBlocks();
    auto* dialog = static_cast<CBlockIncludeDlg*>(window->GetWindow());
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < dialog->List().GetItemCount(); ++i)
        rows.emplace_back(dialog->List().GetItemText(i, 0), dialog->List().GetItemText(i, 1));
    EXPECT_EQ(dialog->GetWindowText(), "黄金现货(AU9999)所属板块");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{kOwnBlockName, "1"}));
    EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"金银", "2"}));
    Picture(dialog, "block_include");
    // Activating a row opens the table of its block, which the host records by name.
    dialog->ActivateRow(1);
    EXPECT_EQ(host_->blockTables, std::vector<std::string>{"金银"});
    // Closing hides the window; refreshing without a view instrument leaves the list.
    dialog->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    // The dialog is hidden and not destroyed, so the pointer taken above stays usable for the
    // refresh commands below.
    EXPECT_FALSE(dialog->IsWindowVisible());
    dialog->SendMessage(ui::WM_COMMAND, kIdIncludeRefresh, 0);
    EXPECT_EQ(dialog->List().GetItemCount(), 2);
    host_->viewStock = Stock(3);
    dialog->SendMessage(ui::WM_COMMAND, kIdIncludeRefresh, 0);
    EXPECT_EQ(dialog->List().GetItemCount(), 1);
}

TEST_F(BlockToolsTest, TheNameIsCutAtACharacterBoundary) {
    WriteBlock(kOwnBlockName, {});
    // Seven bytes of Latin letters then a double-byte character: eight bytes would split it.
    StockUserInfo* stock = Stock(0);
    // The memcpy brings 7 + 2 * 2 = 11 bytes and no terminator, so the field is cleared first to
    // leave nothing of the old name behind them.
    std::memset(stock->name, 0, sizeof stock->name);
    std::memcpy(stock->name, "ABCDEFG黄金", 11);
    CBlockIncludeDlg dialog(stock, nullptr);
    dialog.FindIncludingBlocks();
    EXPECT_EQ(dialog.GetWindowText(), "ABCDEFG(AU9999)所属板块");
}

TEST_F(BlockToolsTest, TheWizardComposesTheBlockAndKeepsUnknownCodes) {
    Frame();
    WriteIndex("UsrDefblock.def", kUserCategory, {"我的金属"});
    // One known and one unknown member: the unknown code cannot be shown as an instrument, so the
    // test follows whether it survives the save.
    WriteBlock("我的金属", {Key(1), CodeInfo(0x5201, "XX01")});
    ZORBlockWIZDlg wizard;
    wizard.m_strBlockName = "我的金属";
    wizard.m_strCategory = kUserCategory;
    std::vector<std::string> captions;
    std::string chosenBlock;
    std::vector<bool> buttons;
    int found = 0;
    const int result = RunWith(wizard, [&] {
        captions.push_back(wizard.GetWindowText());
        // The block named in m_strBlockName is already marked when the first page opens, so the
        // test can go on without choosing it.
        chosenBlock = wizard.BlockPage().BlockList().MarkedText();
        Picture(&wizard, "block_wizard_blocks");
        wizard.SendMessage(ui::WM_COMMAND, kIdWizardNext, 0);
        captions.push_back(wizard.GetWindowText());
        wizard.StockPage().SelectMarket(5);  // 黄金
        found = wizard.StockPage().Found().GetCount();
        // The first found instrument (AU9999) joins the block.
        wizard.StockPage().Found().SetCurSel(0);
        wizard.StockPage().SendMessage(ui::WM_COMMAND, kIdMoveOne, 0);
        // The cast gives the braced list a single type, which the range loop needs to deduce it.
        // On the second page Back and OK are enabled, while Next is disabled because no page
        // follows.
        for (int id : {kIdWizardBack, kIdWizardNext, int(ui::IDOK)})
            buttons.push_back(wizard.GetDlgItem(id)->IsWindowEnabled());
        Picture(&wizard, "block_wizard_stocks");
        // Goes back and forward once more before OK. The instrument moved on page 2 must survive
        // this round trip, as the saved members show.
        wizard.SendMessage(ui::WM_COMMAND, kIdWizardBack, 0);
        captions.push_back(wizard.GetWindowText());
        wizard.SendMessage(ui::WM_COMMAND, kIdWizardNext, 0);
        wizard.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(chosenBlock, "我的金属");
    // The caption follows the page: page 2 carries the block's name, and the first page reads
    // differently after Back than it did on opening.
    EXPECT_EQ(captions, (std::vector<std::string>{"板块向导", "我的金属维护", "选择板块"}));
    EXPECT_EQ(found, 5);
    EXPECT_EQ(buttons, (std::vector<bool>{true, false, true}));
    // Known members come first, the old Key(1) before the added Key(0), and the unknown code goes
    // to the end.
    EXPECT_EQ(Members("我的金属"), (std::vector<CodeInfo>{Key(1), Key(0), CodeInfo(0x5201, "XX01")}));
}

TEST_F(BlockToolsTest, ANewWizardBlockWithATakenNameIsWrittenOnlyAfterYes) {
    Frame();
    WriteIndex("block.def", "贵金属", {"铂族"});
    // The name is taken by a block file alone: the index written above lists only 铂族.
    WriteBlock("金银", {Key(1)});
    // No has to come first: it leaves the file at {Key(1)}, so the Yes round starts from the same
    // state.
    for (int answer : {ui::IDNO, ui::IDYES}) {
        ZORBlockWIZDlg wizard;
        wizard.m_strCategory = "贵金属";
        const int result = RunWith(wizard, [&] {
            wizard.BlockPage().SendMessage(ui::WM_COMMAND, kIdWizardNewBlock, 0);
            wizard.BlockPage().SetDlgItemText(kIdWizardBlockName, "金银");
            wizard.SendMessage(ui::WM_COMMAND, kIdWizardNext, 0);
            wizard.StockPage().SelectMarket(5);
            wizard.StockPage().Found().SetCurSel(4);
            wizard.StockPage().SendMessage(ui::WM_COMMAND, kIdMoveOne, 0);
            // The answer is set just before OK, so it goes to the question about overwriting that
            // OK raises.
            answers = {answer};
            wizard.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
            // After No the test closes the wizard itself, which gives IDCANCEL. After Yes, OK has
            // already ended it with IDOK.
            if (answer == ui::IDNO) wizard.EndDialog(ui::IDCANCEL);
        });
        EXPECT_EQ(result, answer == ui::IDNO ? ui::IDCANCEL : ui::IDOK);
        // The block's own members came onto page 2; Yes writes them with the one added.
        const std::vector<CodeInfo> expected =
            answer == ui::IDNO ? std::vector<CodeInfo>{Key(1)} : std::vector<CodeInfo>{Key(1), Key(4)};
        EXPECT_EQ(Members("金银"), expected);
    }
    // One question in each round, and no other message box on the way.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], " \"金银\" 已经存在，请确认是否覆盖？");
    // The new block joined the system category it was made in.
    EXPECT_TRUE(base::ProfileFile(GetBlockDefPath()).Find("贵金属", "金银"));
}

TEST_F(BlockToolsTest, CommonTabsAreChosenInOrderAndOnlyOkSavesThem) {
    base::ProfileFile tabs(GetReportTabPath());
    tabs.WriteString(kGoldGroupName, "现货", "82;8100;6101;黄金");
    tabs.WriteString(kGoldGroupName, "延期", "82;8100;6102;黄金");
    tabs.WriteString(kGoldGroupName, "上海黄金", "82;8100;6100;黄金");
    GetReportTabConfig().Load();
    // One of the three tabs is already chosen before the dialog opens, so adding all of them meets
    // a duplicate.
    GetReportTabConfig().SaveGoldTabs({"现货"});

    common_tabs::CZorTabManageSet dialog;
    std::vector<std::string> chosen;
    const int result = RunWith(dialog, [&] {
        ui::TreeCtrl& tree = dialog.Tree();
        ui::HTREEITEM group = tree.GetRootItem();
        dialog.AddItem(group);  // a group adds nothing
        // Walks the three tabs under the group. 现货 is in the chosen list already, so the list ends
        // at three entries with 现货 still in front.
        for (ui::HTREEITEM item = tree.GetChildItem(group); item; item = tree.GetNextSiblingItem(item))
            dialog.AddItem(item);
        dialog.AddItem(tree.GetChildItem(group));  // already chosen: only selected
        for (int i = 0; i < dialog.Chosen().GetCount(); ++i) chosen.push_back(dialog.Chosen().GetText(i));
        Picture(&dialog, "common_tabs");
        // Index 0 is 现货, the entry the later checks expect to be gone.
        dialog.Chosen().SetCurSel(0);
        dialog.RemoveSelected();
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen.front(), "现货");
    // Loading again drops the state in memory, so the checks below see what OK saved: 3 - 1 = 2
    // tabs.
    GetReportTabConfig().Load();
    EXPECT_FALSE(GetReportTabConfig().ContainsTitle("现货"));
    EXPECT_EQ(GetReportTabConfig().Query(true, "").size(), 2u);
}

}  // namespace
}  // namespace blocktest
