/*
 * Runs the block manager and the new-block name dialog against real index and block files in the
 * test's temporary folder. The fixture writes a system index, a user index and three block files;
 * a test then opens a dialog in one of its modes and acts on it from inside the modal loop. Rows
 * and texts are captured there, while the controls exist, and compared after the loop has ended,
 * together with the files left on disk and the recorded boxes. Row numbers in the steps depend on
 * the fixture's index order and on the mode.
 */
#include "dialogs/block_manager.h"

#include "dialogs/choice_list.h"
#include "block_dialogs_fixture.h"
#include "dialogs/new_block_dialog.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/message_queue.h"

namespace blocktest {
namespace {

// Reads the first column from top to bottom. Call it while the dialog is open, since the list's
// window goes away with it.
std::vector<std::string> Rows(CChoiceListCtrl& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) rows.push_back(list.GetItemText(i, 0));
    return rows;
}

// A parent that records the block names the manager hands it, and answers `reply`.
class ChoiceParent : public ui::Window {
  public:
    std::vector<std::string> chosen;
    // In add mode 0 lets the manager go on to add the view's instrument, while 1 keeps it from
    // doing so.
    ui::LRESULT reply = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == CompileDataMessage() && w == kChosenBlockRequest) {
            // The name is copied during the message, so the record does not depend on how long the
            // sender's string lives.
            chosen.push_back(*ui::UnpackPtr<const std::string>(l));
            return reply;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

class BlockManagerTest : public BlockDialogsTest {
  protected:
    void SetUp() override {
        BlockDialogsTest::SetUp();
        // block.def holds the system categories and UsrDefblock.def the user's. 铂族 is indexed here
        // without a block file, which the rename test uses later.
        WriteIndex("block.def", "贵金属", {"金银", "铂族"});
        WriteIndex("block.def", "地区", {"上海"});
        WriteIndex("UsrDefblock.def", kUserCategory, {"我的金属"});
        WriteBlock(kOwnBlockName, {Key(0), Key(3)});
        // XX01 belongs to no registered exchange. It sits between two known codes, so a rewrite
        // that loses or moves it shows up in the member list.
        WriteBlock("我的金属", {Key(1), CodeInfo(0x5201, "XX01"), Key(2)});
        WriteBlock("金银", {Key(0), Key(1)});
    }
    // Selects the block row as the user does (the list reports the choice).
    static void ChooseBlock(CDlgBlockManager& dialog, int row) {
        dialog.BlockList().SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        // State and mark are both set before the report, so that whoever handles the choice finds
        // the new row already selected.
        dialog.BlockList().SetSelectionMark(row);
        dialog.BlockList().ReportChoice(row);
    }
    static void ChooseCategory(CDlgBlockManager& dialog, int row) {
        dialog.CategoryList().SetSelectionMark(row);
        dialog.CategoryList().SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        dialog.CategoryList().ReportChoice(row);
    }
};

TEST_F(BlockManagerTest, OpensOnTheUserCategoryWithTheOwnBlockFirstAndItsInstruments) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::vector<std::string> categories, blocks, instruments;
    std::string caption, title;
    RunWith(dialog, [&] {
        categories = Rows(dialog.CategoryList());
        blocks = Rows(dialog.BlockList());
        instruments = Rows(dialog.InstrumentList());
        caption = dialog.GetWindowText();
        title = dialog.GetDlgItemText(kIdBlockTitle);
        Picture(&dialog, "block_manager");
        dialog.EndDialog(ui::IDCANCEL);
    });
    // The user category comes first, followed by the system categories in block.def's order.
    EXPECT_EQ(categories, (std::vector<std::string>{kUserCategory, "贵金属", "地区"}));
    // The own block is listed although the user index does not name it.
    EXPECT_EQ(blocks, (std::vector<std::string>{kOwnBlockName, "我的金属"}));
    EXPECT_EQ(instruments, (std::vector<std::string>{"黄金现货", "黄金延期"}));
    EXPECT_EQ(caption, "自定义板块");
    // The count is padded with spaces on the left, so the spacing is part of the comparison. The
    // own block holds Key(0) and Key(3), hence 2.
    EXPECT_EQ(title, "自选板块 股票数:   2只");
}

TEST_F(BlockManagerTest, ChoosingACategoryAndABlockShowsTheirRows) {
    CDlgBlockManager dialog(kBlockModeView, nullptr);
    std::vector<std::string> viewBlocks, systemBlocks, instruments;
    RunWith(dialog, [&] {
        viewBlocks = Rows(dialog.BlockList());
        // Row 0 is the user category, so row 1 is 贵金属, the first one in block.def.
        ChooseCategory(dialog, 1);
        systemBlocks = Rows(dialog.BlockList());
        ChooseBlock(dialog, 1);  // sorted: 金银 after 铂族
        instruments = Rows(dialog.InstrumentList());
        Picture(&dialog, "block_manager_view");
        dialog.EndDialog(ui::IDCANCEL);
    });
    // Read-only mode lists no own block.
    EXPECT_EQ(viewBlocks, std::vector<std::string>{"我的金属"});
    // Both indexed names appear although 铂族 has no file: the rows come from the index, not from
    // the files present.
    EXPECT_EQ(systemBlocks.size(), 2u);
    EXPECT_EQ(instruments, (std::vector<std::string>{"黄金现货", "白银现货"}));
}

TEST_F(BlockManagerTest, RenameChecksTheNameAndAFailedMovePutsTheOldTextBack) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::vector<std::pair<std::string, bool>> results;
    std::string afterFailure;
    RunWith(dialog, [&] {
        // One byte over the limit; the rename at the end uses 32 bytes and is accepted, which
        // fixes the boundary from both sides.
        const std::string longName(33, 'a');
        // Refused in turn: the row's present name, an empty one, one too long, the own block's
        // name, a path separator, and an equals sign, which in an index file separates key from
        // value.
        for (const std::string& name : {std::string("我的金属"), std::string(""), longName, std::string(kOwnBlockName),
                                        std::string("a/b"), std::string("新名=1")})
            results.emplace_back(name, dialog.FinishRename(1, name.c_str()));
        // Another block file of that name exists (not listed here): the move fails.
        WriteBlock("铂族", {Key(2)});
        results.emplace_back("铂族", dialog.FinishRename(1, "铂族"));
        // Row 1 is the block being renamed; its text has to match the file that is still there.
        afterFailure = dialog.BlockList().GetItemText(1, 0);
        results.emplace_back(std::string(32, 'b'), dialog.FinishRename(1, std::string(32, 'b').c_str()));
        dialog.EndDialog(ui::IDCANCEL);
    });
    // The loop stops before the last entry, the one rename that is meant to succeed.
    for (size_t i = 0; i + 1 < results.size(); ++i) EXPECT_FALSE(results[i].second) << results[i].first;
    EXPECT_TRUE(results.back().second);
    EXPECT_EQ(afterFailure, "我的金属");
    // The three members include the unregistered XX01, so the rename carries the block's contents
    // over whole.
    EXPECT_EQ(Members(std::string(32, 'b')).size(), 3u);
    EXPECT_TRUE(base::ProfileFile(GetUserBlockDefPath()).Find(kUserCategory, std::string(32, 'b')));
    // The failed move must leave the file that already had the name untouched.
    EXPECT_EQ(Members("铂族"), std::vector<CodeInfo>{Key(2)});
    EXPECT_GE(host_->blocksChanged, 1);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "板块名重复，改名不起效，输入将被自动取消!"), boxes.end());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string(kBadBlockNameText)), boxes.end());
}

TEST_F(BlockManagerTest, DeletingStopsAtTheOwnBlockAndClearingEmptiesTheFile) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::vector<std::string> afterDelete;
    RunWith(dialog, [&] {
        ChooseBlock(dialog, 0);
        // Row 0 is the own block. Yes agrees to the deletion and OK is kept ready for the refusal.
        // Later assignments replace what is left over, so the next steps do not depend on how many
        // answers were used here.
        answers = {ui::IDYES, ui::IDOK};
        dialog.SendMessage(ui::WM_COMMAND, kIdDeleteBlock, 0);
        ChooseBlock(dialog, 1);
        answers = {ui::IDYES};
        dialog.SendMessage(ui::WM_COMMAND, kIdClearBlock, 0);
        answers = {ui::IDYES};
        // No new choice is made after clearing: row 1 is still the chosen block, so the deletion
        // acts on the same one.
        dialog.SendMessage(ui::WM_COMMAND, kIdDeleteBlock, 0);
        afterDelete = Rows(dialog.BlockList());
        dialog.EndDialog(ui::IDCANCEL);
    });
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "对不起,自选板块不能删除!"), boxes.end());
    EXPECT_TRUE(BlockFileExists(kOwnBlockName));
    EXPECT_FALSE(BlockFileExists("我的金属"));
    // Deleting takes away the index entry as well as the file.
    EXPECT_FALSE(base::ProfileFile(GetUserBlockDefPath()).Find(kUserCategory, "我的金属"));
    EXPECT_EQ(afterDelete, std::vector<std::string>{kOwnBlockName});
}

TEST_F(BlockManagerTest, DeletingInstrumentsRewritesTheBlockKeepingUnknownCodes) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::string title;
    RunWith(dialog, [&] {
        ChooseBlock(dialog, 1);
        // Row 0 shows Key(1), the block's first member.
        dialog.InstrumentList().SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        dialog.SendMessage(ui::WM_COMMAND, kIdDeleteInstruments, 0);
        title = dialog.GetDlgItemText(kIdBlockTitle);
        dialog.EndDialog(ui::IDCANCEL);
    });
    // The file held Key(1), XX01, Key(2). Without Key(1) the remaining listed instrument is
    // written first and the unknown code follows, so XX01 moves from second place to the end but
    // is not lost.
    EXPECT_EQ(Members("我的金属"), (std::vector<CodeInfo>{Key(2), CodeInfo(0x5201, "XX01")}));
    // The title counts the instruments that can be shown, 1, although the file still has two
    // members.
    EXPECT_EQ(title, "我的金属 股票数:   1只");
}

TEST_F(BlockManagerTest, NewBlocksAreNamedCheckedAndCountedAgainstTwenty) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::vector<std::string> rows;
    std::string title;
    // The name dialog answers by script: its name edit takes the text, then OK.
    auto name = [&](const std::string& text) {
        // The name dialog is created inside the manager's command handler, out of the test's
        // reach, so it is found as the visible top-level window that has the name edit.
        Script::Get().WaitFor([] {
            for (ui::HWND h : ui::GetTopLevelWindows())
                if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kIdNewName)) return true;
            return false;
        });
        // The text is captured by value because this step runs after name() has returned.
        Script::Get().Then([text] {
            for (ui::HWND h : ui::GetTopLevelWindows())
                if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kIdNewName)) {
                    ui::SetDlgItemText(h, kIdNewName, text);
                    ui::SendMessage(h, ui::WM_COMMAND, ui::IDOK, 0);
                    // Stops at once: OK may have destroyed the window, and the list of handles was
                    // taken before that.
                    return;
                }
        });
    };
    RunWith(dialog, [&] {
        // Each new block runs the name dialog modally; the steps after it answer that dialog.
        Script::Get().Then([&] { dialog.SendMessage(ui::WM_COMMAND, kIdNewBlock, 0); });
        // The blanks around the name are there to be trimmed; the row and the file are expected
        // without them.
        name(" 贵金属组合 ");
        Script::Get().Then([&] { dialog.SendMessage(ui::WM_COMMAND, kIdNewBlock, 0); });
        // The colon makes the name invalid, so this attempt adds a message box but no row.
        name("a:b");
        Script::Get().Then([&] {
            rows = Rows(dialog.BlockList());
            title = dialog.GetDlgItemText(kIdBlockTitle);
            Picture(&dialog, "block_manager_new_block");
            dialog.EndDialog(ui::IDCANCEL);
        });
    });
    EXPECT_EQ(rows, (std::vector<std::string>{kOwnBlockName, "我的金属", "贵金属组合"}));
    // The new block is also the chosen one: the title names it, with a count of 0.
    EXPECT_EQ(title, "贵金属组合 股票数:   0只");
    EXPECT_TRUE(BlockFileExists("贵金属组合"));
    EXPECT_TRUE(base::ProfileFile(GetUserBlockDefPath()).Find(kUserCategory, "贵金属组合"));
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string(kBadBlockNameText)), boxes.end());
}

TEST_F(BlockManagerTest, ATwentyFirstBlockIsRefused) {
    std::vector<std::string> names;
    // These 19 names join 我的金属 from SetUp in the same section, which makes exactly 20.
    for (int i = 0; i < 19; ++i) names.push_back("块" + std::to_string(i));
    WriteIndex("UsrDefblock.def", kUserCategory, names);
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    RunWith(dialog, [&] {
        // No script step answers a name dialog, so the refusal has to come before one opens.
        dialog.SendMessage(ui::WM_COMMAND, kIdNewBlock, 0);
        dialog.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"对不起，自定义板块不能超过20个!"});
}

TEST_F(BlockManagerTest, OkHandsTheBlockToTheParentOrAddsTheViewsInstruments) {
    struct Case {
        int mode;
        ui::LRESULT reply;
        bool viewAdded;
    };
    // The display settings' add asks the settings host for the active page's instrument.
    struct ViewHost : SettingsHost {
        void SendCompileData(int, std::intptr_t) override {}
        // Offers Stock(4), which is not in the block, so that an add shows as growth from one
        // member to two.
        bool GetActivePageStock(StockUserInfo** out) override {
            *out = Stock(4);
            return true;
        }
    } settings;
    // The host is a local object, so the pointer has to be cleared again before the test returns.
    SetSettingsHost(&settings);
    for (const Case& c : {Case{kBlockModeAdd, 0, true}, Case{kBlockModeAdd, 1, false}, Case{kBlockModeChoose, 0, false}}) {
        // Rewritten in each round, because the first case adds a member that the next must not
        // start with.
        WriteBlock("我的金属", {Key(1)});
        ChoiceParent parent;
        parent.CreateEx(0, nullptr, "parent", ui::WS_OVERLAPPEDWINDOW, ui::Rect(0, 0, 100, 100), nullptr, 0);
        parent.reply = c.reply;
        CDlgBlockManager dialog(c.mode, &parent);
        const int result = RunWith(dialog, [&] {
            ChooseBlock(dialog, 1);
            dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        });
        EXPECT_EQ(result, ui::IDOK);
        // The parent gets the name once in all three cases; mode and reply decide just the extra
        // add.
        EXPECT_EQ(parent.chosen, std::vector<std::string>{"我的金属"});
        EXPECT_EQ(Members("我的金属").size(), c.viewAdded ? 2u : 1u) << c.mode << " " << c.reply;
        parent.DestroyWindow();
    }
    SetSettingsHost(nullptr);
}

TEST_F(BlockManagerTest, PickModeHidesTheInstrumentsAndADoubleClickActsAsOkInAddMode) {
    CDlgBlockManager pick(kBlockModePick, nullptr);
    // Both start as true, the opposite of what is expected, so the test fails if the steps do not
    // run.
    bool instrumentsShown = true, addShown = true;
    RunWith(pick, [&] {
        instrumentsShown = pick.InstrumentList().IsWindowVisible();
        addShown = pick.GetDlgItem(kIdDeleteInstruments)->IsWindowVisible();
        Picture(&pick, "block_manager_pick");
        pick.EndDialog(ui::IDCANCEL);
    });
    EXPECT_FALSE(instrumentsShown);
    EXPECT_FALSE(addShown);

    for (int mode : {kBlockModeAdd, kBlockModeOwn}) {
        CDlgBlockManager dialog(mode, nullptr);
        const int result = RunWith(dialog, [&] {
            dialog.SendMessage(kListActivateMessage, kListDoubleClick, 10);
            // In own mode the double-click does not close the dialog, so this follow-up step ends
            // it with Cancel. In add mode the same message has already ended the loop with IDOK.
            Script::Get().Then([&] {
                if (dialog.GetSafeHwnd() && dialog.IsWindowVisible()) dialog.EndDialog(ui::IDCANCEL);
            });
        });
        EXPECT_EQ(result, mode == kBlockModeAdd ? ui::IDOK : ui::IDCANCEL);
    }
}

TEST_F(BlockManagerTest, MovingAndDroppingBlocksRewritesOnlyTheUserIndex) {
    // Keeps the system index's bytes from before the dialog opens, to be compared unchanged at the
    // end.
    const std::string systemBefore = [] {
        std::string bytes;
        base::ReadWholeFile(GetBlockDefPath(), &bytes);
        return bytes;
    }();
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    // Starts at -1 so that the 0 checked later is known to come from the drop call.
    ui::LRESULT ontoSystem = -1;
    RunWith(dialog, [&] {
        ChooseBlock(dialog, 1);
        // Move into the second category of the menu (block.def's "地区").
        dialog.SendMessage(ui::WM_COMMAND, kMoveMenuFirstCategory + 1, 0);
        // Dropping onto a system category does nothing.
        ChooseBlock(dialog, 0);
        ui::Rect row;
        dialog.CategoryList().GetItemRect(1, &row, ui::LVIR_BOUNDS);
        // Two pixels inside the row of 贵金属, then converted, because the drop point is passed in
        // screen coordinates.
        ui::Point point(row.left + 2, row.top + 2);
        dialog.CategoryList().ClientToScreen(&point);
        ontoSystem = dialog.OnDragBlocks(1, point);
        dialog.EndDialog(ui::IDCANCEL);
    });
    base::ProfileFile user(GetUserBlockDefPath());
    // The user index gets a section with the system category's name, so a user block can sit under
    // 地区 without block.def being written.
    EXPECT_TRUE(user.Find("地区", "我的金属"));
    EXPECT_FALSE(user.Find(kUserCategory, "我的金属"));
    EXPECT_EQ(ontoSystem, 0);
    std::string systemAfter;
    base::ReadWholeFile(GetBlockDefPath(), &systemAfter);
    EXPECT_EQ(systemAfter, systemBefore);
}

TEST_F(BlockManagerTest, DeletingTheUserCategoryRemovesItsSectionAndListsItAgain) {
    CDlgBlockManager dialog(kBlockModeOwn, nullptr);
    std::vector<std::string> categories;
    RunWith(dialog, [&] {
        ChooseCategory(dialog, 1);
        dialog.SendMessage(ui::WM_COMMAND, kIdDeleteCategory, 0);  // a system category: refused
        ChooseCategory(dialog, 0);
        // Set after the refusal above, whose box took the default OK, so that this Yes goes to the
        // user category's question.
        answers = {ui::IDYES};
        dialog.SendMessage(ui::WM_COMMAND, kIdDeleteCategory, 0);
        categories = Rows(dialog.CategoryList());
        dialog.EndDialog(ui::IDCANCEL);
    });
    EXPECT_EQ(boxes.front(), "对不起，\"贵金属\"分类不能删除！");
    // The index section loses its entries but the block files stay, so deleting a category does
    // not delete its blocks. The category itself is listed again, with or without entries.
    EXPECT_TRUE(base::ProfileFile(GetUserBlockDefPath()).KeyNames(kUserCategory).empty());
    EXPECT_TRUE(BlockFileExists("我的金属"));
    EXPECT_EQ(categories, (std::vector<std::string>{kUserCategory, "贵金属", "地区"}));
}

TEST_F(BlockManagerTest, TheNameDialogKeepsTheOwnPrefixRuleAndAsksBeforeOverwriting) {
    CDlgNewBlock dialog(nullptr);
    std::vector<std::string> texts;
    const int result = RunWith(dialog, [&] {
        texts.push_back(dialog.GetWindowText());
        texts.push_back(dialog.GetDlgItemText(kIdNewName));
        Picture(&dialog, "new_block_name");
        // The own kind without its prefix gets it put in front and stays open.
        dialog.CheckRadioButton(kIdNewOwnKind, kIdNewPlainKind, kIdNewOwnKind);
        dialog.SetDlgItemText(kIdNewName, "ABC");
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        texts.push_back(dialog.GetDlgItemText(kIdNewName));
        // The name exists: No keeps the dialog open, Yes closes it.
        dialog.SetDlgItemText(kIdNewName, kOwnBlockName);
        answers = {ui::IDNO};
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        answers = {ui::IDYES};
        dialog.SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(texts, (std::vector<std::string>{"新建板块", "板块", "自选ABC"}));
    EXPECT_EQ(dialog.m_strName, kOwnBlockName);
    // Three presses of OK raise three boxes in all.
    EXPECT_EQ(boxes.size(), 3u);
}

}  // namespace
}  // namespace blocktest
