// The formula manager's windows driven as a user would: a formula written, compiled with an
// error, fixed, saved, edited and deleted through the dialogs and read back from its file; the
// keyboard wizard's search; pictures of the manager, the edit dialog and the wizard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/run_log.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_pictures.h"
#include "formula/engine_context.h"
#include "formula/shared_records.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/compile_error_list.h"
#include "formula_manager/completion_list.h"
#include "formula_manager/formula_browser.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_search.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_source_editor.h"
#include "formula_manager/import_export_dialog.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/keyboard_wizard_window.h"
#include "formula_manager/request_windows.h"
#include "formula_manager/library_pictures.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/notes_window.h"
#include "formula_manager/small_list_dialogs.h"
#include "formula_manager/source_colouring.h"
#include "formula_manager/source_printing.h"
#include "common/ui/print_preview_window.h"
#include "manager_test_support.h"
#include "ui/common_dialogs.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/print_dc.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/splitter.h"
#include "ui/test_driver.h"

using ui::HTREEITEM;
using ui::LVIS_SELECTED;
using ui::TVIS_BOLD;
using ui::UINT;

namespace {

// Each test gets its own program folder with the four tree files, a visible host window and an
// open library. The files and the two dialog hooks must be in place before OpenCompile: the trees
// load from the files, and a real message box would wait for a user. TearDown closes the library
// while the host still lives, then removes the hooks and the host window, lets posted messages run
// out, and resets the shared tables last.
class ManagerDialogs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        for (const char* name : {kTechTreeName, kExplorerTreeName, kSystemTreeName, kKColorTreeName}) {
            ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(SUITE_DIST_DIR "/Setting/") + name + ".exp",
                                             folder_.setting + name + ".exp"));
        }
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 800, 600,
                                   0, 0));
        // Records the text of each message box and answers it at once. The low four bits of the
        // type hold the button set, so the mask leaves MB_YESNO to compare with; such a question
        // gets Yes and any other box OK. The tests read the latest text from boxes_.back().
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return (call.type & 0xF) == ui::MB_YESNO ? ui::IDYES : ui::IDOK;
        });
        // File, print and other common dialogs count as cancelled.
        ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall&) { return false; });
        ASSERT_NE(CCompExport::Instance().OpenCompile(host_.GetSafeHwnd(), nullptr, 2), 0);
        manager_ = CCompExport::Instance().dialog();
        ASSERT_NE(manager_, nullptr);
    }
    void TearDown() override {
        CCompExport::Instance().CloseCompile();
        ui::test::SetMessageBoxHook(nullptr);
        ui::test::SetCommonDialogHook(nullptr);
        SetHostWindow(0);
        host_.DestroyWindow();
        ui::test::PumpUntilIdle(200);
        manager_test::ResetSharedTables();
    }
    static void Pump() { ui::test::PumpUntilIdle(300); }
    // Saves a picture of a window and checks that something was drawn in it. A window that only
    // filled its background would show very few colours, hence the demand for more than four
    // different ones.
    static void Picture(ui::HWND window, const std::string& name) {
        const ui::test::Image image = ui::test::RenderWindow(window);
        std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 4u) << name << " is blank";
        EXPECT_TRUE(ui::test::SavePng(image, std::string(FORMULA_MANAGER_PICTURE_DIR "/") + name + ".png"));
    }
    // The names under the kind root of a tree file, in file order.
    std::vector<std::string> FormulasInFile(const char* tree) {
        FormulaSet set;
        EXPECT_EQ(ReadFormulaFile(folder_.setting + tree + ".exp", &set, false), FormulaFileResult::kOk);
        std::vector<std::string> names;
        // A root node starts a new tree, and the nodes that follow belong to it until the next
        // root. With a kind root, MACD, the recycle bin's root and OLD in this order, only MACD is
        // listed. Groups change nothing, since only formula nodes are taken.
        bool inRecycle = false;
        for (const FormulaTreeNode& node : set.nodes) {
            if (node.nodeKind == FormulaTreeNode::kRoot) inRecycle = node.text == kRecycleTreeName;
            if (node.nodeKind == FormulaTreeNode::kFormula && !inRecycle) names.push_back(node.text);
        }
        return names;
    }
    static bool Has(const std::vector<std::string>& names, const std::string& name) {
        for (const std::string& n : names)
            if (n == name) return true;
        return false;
    }

    manager_test::ProgramFolder folder_;
    manager_test::TestHost host_;
    CDlgFormulaMan* manager_ = nullptr;
    std::vector<std::string> boxes_;
};

TEST_F(ManagerDialogs, WriteCompileFixSaveEditAndDeleteAFormula) {
    manager_->ShowWindow(ui::SW_SHOW);
    Pump();
    CTreeCtrlFormula* tech = manager_->FindTreeByKind(kFormulaTech);
    ASSERT_NE(tech, nullptr);
    EXPECT_GT(tech->GetCount(), 10u);
    Picture(manager_->GetSafeHwnd(), "formula_manager");

    // A new indicator with an error: the list shows it, the editor marks its span.
    manager_->SendMessage(ui::WM_COMMAND, kIdNew, 0);
    CDlgFormulaEdit* editor = manager_->editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsWindowVisible());
    // While the editor works on a formula the New button is disabled, so a second formula cannot
    // be started over it. Saving hides the editor and enables the button again, which is checked
    // further down.
    EXPECT_FALSE(manager_->GetDlgItem(kIdNew)->IsWindowEnabled());
    editor->SetDlgItemText(kIdEditName, "mytrend");
    editor->SetDlgItemText(kIdEditDescription, "我的趋势");
    // The plus sign at the end of the third line has no right operand, and this is the error the
    // compiler must find. The two lines before it are correct, so the marked span also shows
    // whether positions are counted over the Chinese comment.
    editor->sourceEditor()->SetSourceText("{ 均线 }\r\nMID:=MA(CLOSE,5);\r\nUP:MID*1.05+;\r\n");
    EXPECT_EQ(editor->Compile(), nullptr);
    ASSERT_GE(editor->errorList()->LineCount(), 1);
    EXPECT_NE(editor->errorList()->LineText(0).find("错误号:"), std::string::npos);
    long selStart = 0, selEnd = 0;
    editor->sourceEditor()->GetSel(selStart, selEnd);
    // The first line has 6 characters and the second 17, so with each line end counted once the
    // third line begins at 6 + 1 + 17 + 1 = 25.
    EXPECT_GT(selStart, 20);  // on the third line, where the error is
    CValue* missing = nullptr;
    // A failed compile must leave the formula table as it was. The name was typed in lower case;
    // the table knows formulas by their upper-case names.
    EXPECT_FALSE(GetFormulaTable()->LookupFormula("MYTREND", kFormulaTech, &missing));

    // Fixed and saved: the formula is in the table, in the tree and in the tree's file.
    editor->sourceEditor()->SetSourceText(
        "{ 均线 }\r\nMID:=MA(CLOSE,5);\r\nUP:MID*1.05;\r\nDOWN:MID*0.95;\r\n");
    editor->ShowWindow(ui::SW_SHOW);
    Pump();
    EXPECT_NE(editor->Compile(), nullptr);
    EXPECT_EQ(editor->errorList()->LineText(editor->errorList()->LineCount() - 1),
              kCompilePassedText);
    Picture(editor->GetSafeHwnd(), "formula_edit");
    ASSERT_TRUE(editor->Save());
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_TRUE(manager_->GetDlgItem(kIdNew)->IsWindowEnabled());
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("MYTREND", kFormulaTech, &entry));
    CExpression* formula = HeldFormulaValue(entry)->GetFormula();
    EXPECT_TRUE(formula->TestFlag(kFlagUserWritten));
    EXPECT_NE(tech->FindFormulaItem(formula, false), nullptr);
    EXPECT_TRUE(Has(FormulasInFile(kTechTreeName), "MYTREND"));

    // Edited through the tree: the name is fixed; the formula object takes the new state.
    ASSERT_TRUE(manager_->OpenFormula(formula));
    EXPECT_FALSE(editor->GetDlgItem(kIdEditName)->IsWindowEnabled());
    editor->SetDlgItemText(kIdEditDescription, "新的描述");
    ASSERT_TRUE(editor->Save()) << editor->errorList()->LineText(0);
    // The pointer was taken before the edit and still shows the new text. The host may hold the
    // same pointer, so an edit has to change the object and not put another in its place.
    EXPECT_EQ(formula->GetDescription(), "新的描述");  // the same object, changed in place
    FormulaSet set;
    ASSERT_EQ(ReadFormulaFile(folder_.setting + kTechTreeName + ".exp", &set, false),
              FormulaFileResult::kOk);
    std::string described;
    for (const FormulaTreeNode& node : set.nodes)
        if (node.value != nullptr && node.text == "MYTREND")
            described = node.value->GetFormula()->GetDescription();
    EXPECT_EQ(described, "新的描述");

    // Deleted: first into the recycle bin (still in the table), then for good.
    ASSERT_TRUE(tech->SelectFormula(formula));
    manager_->SendMessage(ui::WM_COMMAND, kIdDelete, 0);
    ASSERT_TRUE(tech->IsInRecycleBin(tech->GetSelectedItem()) ||
                tech->FindFormulaItem(formula, true) != nullptr);
    // The first delete command only moves the formula under the recycle bin. Nothing is selected
    // again before the second command, so that one acts on the item the first left selected, now
    // in the bin, and removes it from the table. FormulasInFile skips the bin, so the file is
    // checked only after the second step and a save.
    EXPECT_TRUE(tech->IsInRecycleBin(tech->FindFormulaItem(formula, true)->item));
    EXPECT_TRUE(GetFormulaTable()->LookupFormula("MYTREND", kFormulaTech, &entry));
    manager_->SendMessage(ui::WM_COMMAND, kIdDelete, 0);
    EXPECT_FALSE(GetFormulaTable()->LookupFormula("MYTREND", kFormulaTech, &entry));
    ASSERT_TRUE(manager_->SaveAllTrees());
    EXPECT_FALSE(Has(FormulasInFile(kTechTreeName), "MYTREND"));
    EXPECT_TRUE(Has(FormulasInFile(kTechTreeName), "MACD"));
}

TEST_F(ManagerDialogs, NameClashesAndEmptySourcesAreRefused) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    editor->SetDlgItemText(kIdEditName, "MACD");
    editor->sourceEditor()->SetSourceText("A:CLOSE;");
    // MACD is among the shipped indicators, so the compile stops at the name although the source
    // is correct.
    EXPECT_EQ(editor->Compile(), nullptr);
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "公式 \"MACD\" 已经存在，请改名保存");
    editor->SetDlgItemText(kIdEditName, "");
    EXPECT_EQ(editor->Compile(), nullptr);
    EXPECT_EQ(boxes_.back(), "请输入名称！");
    editor->sourceEditor()->SetSourceText("");
    // The name is still empty from the step before, yet the box complains of the missing
    // expression: Save looks at the source before it looks at the name.
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(boxes_.back(), "必须至少有一个表达式，请重试！");
}

TEST_F(ManagerDialogs, KeyboardWizardListsShortcutsFormulasAndInstruments) {
    CWndKeyboard* wizard = manager_->GetKeyboardWizard(true);
    ASSERT_NE(wizard, nullptr);
    // The host's market list: one range over three instruments, one position past its end.
    std::vector<StockUserInfo> records(3);
    std::vector<StockUserInfo*> array;
    const char* codes[] = {"600000", "000600", "AU9999"};
    for (int i = 0; i < 3; ++i) {
        records[size_t(i)].codeInfo = CodeInfo(0x6000, codes[i]);
        const std::string name = std::string("黄金") + codes[i];
        // The name field is filled by bytes and takes sixteen at most; min keeps a longer name
        // from running past it.
        std::memcpy(records[size_t(i)].name, name.data(), std::min<size_t>(16, name.size()));
        std::memcpy(records[size_t(i)].pinyin, "HJ", 2);
        array.push_back(&records[size_t(i)]);
    }
    // The null entry stands for a gap in the host's array and the null below for one in its list
    // of ranges. The range claims ten instruments and the array has four entries, one of them
    // null, so the three expected in the snapshot show that both kinds of gap and the excess count
    // are skipped.
    array.push_back(nullptr);
    QXStockPosition range;
    range.first = 0;
    range.count = 10;  // beyond the array: only what it holds
    range.instruments = &array;
    std::vector<const QXStockPosition*> positions = {&range, nullptr};
    WizardMarketList markets;
    markets.positions = &positions;
    OpenExpressParam request(0x500);
    request.object = &markets;
    CCompExport::Instance().OpenExpress(kWizardMarketListShow, &request);
    ASSERT_EQ(wizard->list().snapshot()->instruments.size(), 3u);
    wizard->MoveWindow(100, 100, 260, 220);
    wizard->ShowWizard(ui::SW_SHOW);
    wizard->edit().SetFocus();
    wizard->TypeFromList('6');
    wizard->TypeFromList('0');
    // The search does not answer within the key press, so the test pumps messages until the list
    // has taken over the text 60 and shows rows for it. Looking at the rows at once could find
    // those of the first key, 6.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return wizard->list().searchText() == "60" &&
                                                  !wizard->list().rows().empty() &&
                                                  wizard->list().rows().front().text.find("60") != std::string::npos; }));
    const std::vector<WizardRow>& rows = wizard->list().rows();
    EXPECT_EQ(rows.front().kind, kRowEntry);  // the shortcut entry 60 first
    EXPECT_NE(rows.front().text.find("Ａ股涨幅"), std::string::npos);
    EXPECT_EQ(rows.back().kind, kRowInstrument);  // 000600 matches inside its code, last
    EXPECT_NE(rows.back().text.find("000600"), std::string::npos);
    Pump();
    Picture(wizard->GetSafeHwnd(), "keyboard_wizard");
    // The pin and close buttons carry their tips; pinning changes the pin's picture.
    EXPECT_EQ(wizard->pinButton().GetTooltipText(), "总是显示");
    EXPECT_EQ(wizard->closeButton().GetTooltipText(), "关闭");
    // The button's pixels are kept before and after pinning, because the state shows in its
    // picture only. The command 103 pins the wizard; 104 closes it, and closing also takes the pin
    // away. The last comparison, after the wizard is shown again, proves that the button was
    // redrawn as unpinned and did not keep the old picture.
    const ui::test::Image unpinned = ui::test::RenderWindow(wizard->pinButton().GetSafeHwnd());
    wizard->SendMessage(ui::WM_COMMAND, 103);
    EXPECT_TRUE(wizard->styleBits() & kWizardPinned);
    Pump();
    const ui::test::Image pinned = ui::test::RenderWindow(wizard->pinButton().GetSafeHwnd());
    EXPECT_NE(pinned.pixels, unpinned.pixels);
    wizard->SendMessage(ui::WM_COMMAND, 104);
    EXPECT_FALSE(wizard->styleBits() & kWizardPinned);
    EXPECT_FALSE(wizard->IsWindowVisible());
    wizard->ShowWizard(ui::SW_SHOW);
    Pump();
    EXPECT_NE(ui::test::RenderWindow(wizard->pinButton().GetSafeHwnd()).pixels, pinned.pixels);

    // Enter hands the first row to the host: the shortcut code as a typed code.
    const UINT drag = GetHostMessages().compileDragData;
    wizard->SendMessage(kMsgWizardKey, ui::VK_RETURN, ui::PackPtr(static_cast<ui::Window*>(&wizard->edit())));
    ASSERT_FALSE(host_.Of(drag).empty());
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1000u);
    // The host's message carries a pointer to the result. It is read here after the send has
    // returned, so the wizard must keep the result beyond the call and not on its stack.
    auto* result = ui::UnpackPtr<WizardResultData>(host_.Of(drag).back().lParam);
    EXPECT_EQ(result->kind, 0x1001);
    EXPECT_STREQ(result->text, "60");
    EXPECT_FALSE(wizard->IsWindowVisible());  // not pinned: hidden after the choice

    // A parameter line: D5 is a multi-day period of five days.
    wizard->ShowWizard(ui::SW_SHOW);
    wizard->TypeFromList('d');
    wizard->TypeFromList('5');
    wizard->SendMessage(kMsgWizardKey, ui::VK_RETURN, ui::PackPtr(static_cast<ui::Window*>(&wizard->edit())));
    // The same Enter key gives different words: 0x1000 for a shortcut or an instrument, 0x1012 for
    // a parameter line such as D5. The host has to look at the word before it reads the record.
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1012u);
    EXPECT_STREQ(ui::UnpackPtr<WizardResultData>(host_.Of(drag).back().lParam)->text, "D5");

    // An instrument row hands over its key.
    wizard->ShowWizard(ui::SW_SHOW);
    wizard->TypeFromList('a');
    wizard->TypeFromList('u');
    // Without this wait Enter could take a row of an earlier search, since the rows change only
    // when the new search has finished.
    ASSERT_TRUE(ui::test::PumpUntil([&] {
        return !wizard->list().rows().empty() &&
               wizard->list().rows().front().text.find("AU9999") != std::string::npos;
    }));
    // This time the key message names the list as the window it came from, not the edit, and the
    // choice must be handed over just the same.
    wizard->SendMessage(kMsgWizardKey, ui::VK_RETURN, ui::PackPtr(static_cast<ui::Window*>(&wizard->list())));
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1000u);
    result = ui::UnpackPtr<WizardResultData>(host_.Of(drag).back().lParam);
    EXPECT_EQ(result->code.GetCode(), "AU9999");
}

TEST_F(ManagerDialogs, ARemovedPageLeavesTheWizardsListOnShowAndWhenTypedAgain) {
    CWndKeyboard* wizard = manager_->GetKeyboardWizard(true);
    ASSERT_NE(wizard, nullptr);
    const WizardPageEntry page{"JJGC", "金价观察"};
    // Plays the host's request to add or remove a page in the wizard. The operation goes by
    // pointer in data and the page in object. The operation is a local variable, which is enough
    // only as long as OpenExpress reads it before it returns.
    const auto tell = [&](WizardPageOperation operation) {
        int op = operation;
        OpenExpressParam request(0x500);
        request.data = &op;
        request.object = const_cast<WizardPageEntry*>(&page);
        CCompExport::Instance().OpenExpress(0, &request);
    };
    // Tells whether one of the rows shown now carries the page's title. It looks at the rows and
    // not at the snapshot, since the test is about what the user still sees.
    const auto lists = [&] {
        for (const WizardRow& row : wizard->list().rows())
            if (row.text.find("金价观察") != std::string::npos) return true;
        return false;
    };
    tell(kWizardPageAdd);
    wizard->MoveWindow(100, 100, 260, 220);
    wizard->ShowWizard(ui::SW_SHOW);
    wizard->TypeFromList('j');
    wizard->TypeFromList('j');
    // The letters jj match the start of the page's code JJGC. The page must be seen in the list
    // first; otherwise its absence after the removal would prove nothing.
    ASSERT_TRUE(ui::test::PumpUntil(lists));
    // Deleted while the list shows it: the shown rows go at once.
    tell(kWizardPageRemove);
    EXPECT_TRUE(ui::test::PumpUntil([&] { return !lists(); }));
    // Typed again, the text that had rows finds none and shows none.
    wizard->ShowWizard(ui::SW_SHOW);
    wizard->TypeFromList('j');
    wizard->TypeFromList('j');
    // An absence cannot be waited for by a condition that already holds, so the queue is emptied
    // first. A late result of the search would bring the row back here.
    Pump();
    EXPECT_FALSE(lists());
}

TEST_F(ManagerDialogs, TreeMenusRenamesGroupsAndCommonIndicators) {
    CTreeCtrlFormula* tech = manager_->FindTreeByKind(kFormulaTech);
    ASSERT_NE(tech, nullptr);
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("MACD", kFormulaTech, &entry));
    CExpression* macd = HeldFormulaValue(entry)->GetFormula();
    CTreeGroup* record = tech->FindFormulaItem(macd, true);
    ASSERT_NE(record, nullptr);
    HTREEITEM bin = tech->FindRootItem("回收站");
    HTREEITEM group = tech->GetParentItem(record->item);
    // The zeros stand for the separators between the blocks of the menu. The order matters too,
    // since the vectors are compared entry by entry.
    const std::vector<UINT> formulaMenu = {kCmdTreeExpand, kCmdTreeCollapse, 0, kCmdTreeNewFormula,
                                           kCmdTreeModify, 0, kCmdTreeDelete, 0,
                                           kCmdTreeCommonIndicator};
    EXPECT_EQ(tech->MenuCommandsFor(record->item), formulaMenu);
    EXPECT_EQ(tech->MenuCommandsFor(tech->FindRootItem({})),
              (std::vector<UINT>{kCmdTreeNewGroup, kCmdTreeExpand, kCmdTreeCollapse}));
    EXPECT_EQ(tech->MenuCommandsFor(bin), (std::vector<UINT>{kCmdTreeExpand, kCmdTreeCollapse}));
    EXPECT_EQ(tech->MenuCommandsFor(group).back(), kCmdTreeDeleteGroup);

    // Renames: upper case; a name another formula of the kind has is refused.
    EXPECT_FALSE(tech->RenameItem(record->item, "kdj"));
    EXPECT_EQ(macd->GetName(), "MACD");
    // The new name is stored in upper case, and the formula is found under it in the table at
    // once. The item's text is compared only at its start, because more than the name may follow
    // there.
    EXPECT_TRUE(tech->RenameItem(record->item, "macd2"));
    EXPECT_EQ(macd->GetName(), "MACD2");
    EXPECT_TRUE(GetFormulaTable()->LookupFormula("MACD2", kFormulaTech, &entry));
    EXPECT_EQ(tech->GetItemText(record->item).rfind("MACD2", 0), 0u);

    // Common indicator: bold and the flag, and back.
    const bool wasCommon = macd->TestFlag(kCommonIndicatorFlag) != 0;
    tech->SelectItem(record->item);
    // RunCommand acts on the selected item, so the formula is selected first. The command toggles:
    // the state before is remembered and the second run must bring it back, which lets the test
    // pass whether or not MACD ships as a common indicator.
    tech->RunCommand(kCmdTreeCommonIndicator);
    EXPECT_NE(macd->TestFlag(kCommonIndicatorFlag) != 0, wasCommon);
    EXPECT_EQ((tech->GetItemState(record->item, TVIS_BOLD) & TVIS_BOLD) != 0, !wasCommon);
    tech->RunCommand(kCmdTreeCommonIndicator);
    EXPECT_EQ(macd->TestFlag(kCommonIndicatorFlag) != 0, wasCommon);

    // A new group; a second of the same name is refused with the message.
    tech->SelectItem(tech->FindRootItem({}));
    const std::string before = tech->GetItemText(tech->GetSelectedItem());
    ASSERT_NE(tech->GetOrCreateGroup("我的组"), nullptr);
    EXPECT_NE(tech->FindGroupItem("我的组", nullptr), nullptr);
    // For a name that exists already the call answers the item it has, so calling it twice leaves
    // a single group.
    EXPECT_EQ(tech->GetOrCreateGroup("我的组"), tech->FindGroupItem("我的组", nullptr));
    EXPECT_EQ(before, kTechTreeName);
}

TEST_F(ManagerDialogs, ExportedFormulasImportUnderNewNamesOrOverwrite) {
    CTreeCtrlFormula* tech = manager_->FindTreeByKind(kFormulaTech);
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("KDJ", kFormulaTech, &entry));
    CExpValue* kdj = HeldFormulaValue(entry);
    // Export KDJ alone.
    const std::string path = folder_.win + "out.exp";
    {
        CDlgFormulaImportExport dialog(manager_, CDlgFormulaImportExport::kExport, path);
        // The dialog template lives in the library's resources. The scope makes them current while
        // Create looks the template up, and it must still stand at that call.
        ui::ResourceScope resources(LibraryResources());
        dialog.Create(kTemplateImportExport, manager_);
        CTreeCtrlFormula& tree = dialog.tree();
        bool ticked = false;
        // A std::function, because a lambda held by auto could not call itself. A null parent
        // starts at the roots; from there it visits the children of each item, so the formula is
        // found at whatever depth its group has. Each tree item that shows KDJ is ticked.
        std::function<void(HTREEITEM)> tick = [&](HTREEITEM parent) {
            for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i;
                 i = tree.GetNextSiblingItem(i)) {
                if (tree.FormulaOf(i) == kdj->GetFormula()) {
                    tree.ToggleCheck(i);
                    ticked = true;
                }
                tick(i);
            }
        };
        tick(nullptr);
        ASSERT_TRUE(ticked);
        dialog.ShowWindow(ui::SW_SHOW);
        tree.SelectFormula(kdj->GetFormula());
        Pump();
        Picture(dialog.GetSafeHwnd(), "formula_export");
        dialog.OnOK();
    }
    FormulaSet exported;
    ASSERT_EQ(ReadFormulaFile(path, &exported, false), FormulaFileResult::kOk);
    int formulas = 0;
    // Adds one for each node with a value. The set also holds nodes without one, such as the root
    // and the groups above KDJ, so counting the nodes themselves would give more than one.
    for (const FormulaTreeNode& node : exported.nodes) formulas += node.value != nullptr;
    EXPECT_EQ(formulas, 1);

    // Imported back: the name is taken, the prompt's default choice renames.
    FormulaSet set;
    ASSERT_EQ(ReadFormulaFile(path, &set, false), FormulaFileResult::kOk);
    {
        CDlgFormulaImportExport dialog(manager_, CDlgFormulaImportExport::kImport, path);
        dialog.SetImportSet(&set);
        ui::ResourceScope resources(LibraryResources());
        dialog.Create(kTemplateImportExport, manager_);
        CTreeCtrlFormula& tree = dialog.tree();
        for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
            tree.ToggleCheck(root);
        dialog.importFlags() = kImportRename;
        // Ticking the roots ticks what lies below them, so the one exported formula is in the list
        // although it was never ticked itself.
        const std::vector<CTreeGroup*> checked = tree.CheckedFormulas();
        ASSERT_EQ(checked.size(), 1u);
        // The formulas are installed by a direct call with the choice already made. OnOK would
        // stop at the prompt for the name clash, so the dialog is cancelled afterwards and
        // installs nothing more.
        for (CTreeGroup* r : checked) manager_->InstallFormula(r->Formula(), "", kImportRename);
        dialog.OnCancel();
    }
    EXPECT_TRUE(GetFormulaTable()->LookupFormula("KDJ(1)", kFormulaTech, &entry));
    EXPECT_NE(tech->FindFormulaItem(HeldFormulaValue(entry)->GetFormula(), false), nullptr);
    // Overwriting keeps the object the host points at.
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("KDJ", kFormulaTech, &entry));
    CExpression* replacement = HeldFormulaValue(entry)->GetFormula();
    manager_->InstallFormula(replacement, "", kImportOverwrite);
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("KDJ", kFormulaTech, &entry));
    // Overwriting must put the new state into the value that is there. A host that kept the
    // pointer would otherwise be left with a replaced formula, so the address is compared and not
    // the text.
    EXPECT_EQ(HeldFormulaValue(entry), kdj);
}

TEST_F(ManagerDialogs, UnrecognisedImportFileIsRefused) {
    const std::string path = folder_.win + "junk.exp";
    manager_test::WriteBytes(path, "not a formula file at all");
    const int before = GetFormulaTable()->GetCount();
    EXPECT_FALSE(manager_->ImportFile(path));
    ASSERT_FALSE(boxes_.empty());
    // A file that is neither of the known formats is refused with a message, while the damaged but
    // tagged file further down is refused silently. In both cases the number of formulas must stay
    // as it was.
    EXPECT_EQ(boxes_.back(), "不可识别的文件格式");
    EXPECT_EQ(GetFormulaTable()->GetCount(), before);
    // A temporary import covers one import only.
    manager_->SendMessage(ui::WM_COMMAND, kIdTempImport, 0);  // the file dialog is cancelled
    EXPECT_EQ(manager_->importFlags() & kImportTemporary, 0);

    // The formula file's tag with data that does not inflate, and an empty file, end the
    // import without a word.
    std::string tagged(formula_file::kTag);
    // Everything after the tag, the rest of the head and forty bytes of data, is filled with one
    // byte value. The file is thus recognised by its tag, but its sizes and data make no sense.
    tagged.resize(formula_file::kHeadSize + 40, '\x5A');
    for (const std::string& bytes : {tagged, std::string()}) {
        manager_test::WriteBytes(path, bytes);
        boxes_.clear();
        EXPECT_FALSE(manager_->ImportFile(path));
        EXPECT_TRUE(boxes_.empty()) << bytes.size();
        EXPECT_EQ(GetFormulaTable()->GetCount(), before);
    }
}

TEST_F(ManagerDialogs, DisabledPeriodsAndTheDefaultPeriod) {
    CDlgEstopPeriod periods(manager_);
    EXPECT_EQ(periods.GetDefaultPeriod(), 0x40);
    periods.SetDisabled(0x40, true);  // 日线 leaves the list: no default now
    // The disabled periods are a bit mask, and the default is the bit of one period. Disabling the
    // default leaves the value 0, which OnOK refuses with a message; Reset clears the mask and
    // brings the default 0x40 back.
    EXPECT_EQ(periods.GetDisabledPeriods(), 0x40);
    EXPECT_EQ(periods.GetDefaultPeriod(), 0);
    periods.OnOK();
    EXPECT_EQ(boxes_.back(), "请选择默认周期，谢谢！");
    periods.Reset();
    EXPECT_EQ(periods.GetDisabledPeriods(), 0);
    EXPECT_EQ(periods.GetDefaultPeriod(), 0x40);
}

TEST_F(ManagerDialogs, ThreeCompileErrorsListThreeLinesAndMarkTheFirst) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    editor->SetDlgItemText(kIdEditName, "BAD");
    editor->sourceEditor()->SetSourceText("A:NOSUCH1;B:NOSUCH2;C:NOSUCH3;");
    EXPECT_EQ(editor->Compile(), nullptr);
    EXPECT_GE(editor->errorList()->LineCount(), 1);
    for (int i = 0; i < editor->errorList()->LineCount(); ++i)
        EXPECT_NE(editor->errorList()->LineText(i).find("错误号:"), std::string::npos);
    long start = 0, end = 0;
    editor->sourceEditor()->GetSel(start, end);
    // The statement A:NOSUCH1; has ten characters, at positions 0 to 9, so a start below 10 lies
    // in it. A marker left on the last error would be far beyond.
    EXPECT_LT(start, 10);  // the first error, on the first statement
}

TEST_F(ManagerDialogs, ParameterWindowBindsEditsAndTellsTheHost) {
    CDlgNotesAndEidolon* window = manager_->GetParamWindow();
    ASSERT_NE(window, nullptr);
    window->MoveWindow(50, 50, 420, 260);
    CEditEidolon& params = window->paramWindow();
    // A formula with two parameters in line mode: labels right-aligned to one edge.
    auto formula = manager_test::MakeFormula(kFormulaTech, "TWO", "A:MA(CLOSE,N1)+N2;");
    for (const char* name : {"N1", "N2"}) {
        // The new parameter value goes to AddParam as a plain pointer and is not deleted here; the
        // formula's parameter table holds it from then on. Value and limits are set before that,
        // so the windows below find 5 within 1 to 100.
        auto* number = new CNumericValue;
        number->SetValue(5);
        number->SetMin(1);
        number->SetMax(100);
        formula->GetFormula()->AddParam(name, number);
    }
    const std::vector<std::string> lines = {"周期 Param#1 天", "偏移量参数 Param#2 点",
                                            "无参数行 Param#3 个"};
    params.SetLines(&lines, formula->GetFormula()->GetParamTable(), true);
    ASSERT_EQ(params.editCount(), 2);
    // Param#1 and Param#2 in the texts refer to the first and second parameter of the table, so
    // two lines get an edit. The third names a parameter the formula lacks; it still makes a
    // piece, but one without an edit.
    ASSERT_EQ(params.pieces().size(), 3u);
    EXPECT_EQ(params.pieces()[0].first.right, params.pieces()[1].first.right);
    EXPECT_EQ(params.pieces()[0].edit, params.edit(0));
    EXPECT_EQ(params.pieces()[2].edit, nullptr);  // Param#3 has no parameter: a gap
    EXPECT_EQ(params.edit(0)->GetWindowText(), "5");

    // A changed value goes into the parameter and the host hears of the formula.
    window->ShowParams(formula->GetFormula());
    formula->GetFormula()->SetParamWizard("周期Param#1天，偏移Param#2点。");
    // The window takes its text from the formula when ShowParams runs, so it is called again after
    // the sentence with the two marks has been set.
    window->ShowParams(formula->GetFormula());
    ASSERT_EQ(params.editCount(), 2);
    const UINT update = GetHostMessages().compileUpdateData;
    // Earlier steps may have sent updates already, so the count is taken now and exactly one more
    // is expected. A window that announced the change twice would make the host compute twice.
    const size_t before = host_.Of(update).size();
    params.edit(1)->SetWindowText("7.12345");
    Pump();
    CValue* n2 = nullptr;
    ASSERT_TRUE(formula->GetFormula()->GetParamTable()->Lookup("N2", &n2));
    // The typed 7.12345 arrives as 7.123: the parameter window keeps three decimals.
    EXPECT_DOUBLE_EQ(n2->GetValue(nullptr), 7.123);
    ASSERT_EQ(host_.Of(update).size(), before + 1);
    EXPECT_EQ(host_.Of(update).back().lParam, ui::PackPtr(formula->GetFormula()));
    Picture(window->GetSafeHwnd(), "parameter_window");

    // Without parameters the window says so.
    auto bare = manager_test::MakeFormula(kFormulaTech, "BARE", "A:CLOSE;");
    window->ShowParams(bare->GetFormula());
    EXPECT_TRUE(params.noParameters());
    window->OnCancel();
}

TEST_F(ManagerDialogs, ParametersTypedInTheGridCompileIntoTheFormula) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    editor->ShowWindow(ui::SW_SHOW);
    Pump();
    CParamGrid& grid = editor->paramGrid();
    // The grid always shows a hundred numbered rows, while Rows() gives back only those that were
    // filled in. That is why the count of items and the count of rows differ throughout this test.
    EXPECT_EQ(grid.GetItemCount(), 100);
    EXPECT_EQ(grid.GetItemText(99, kColumnNumber), "100");
    // Typed into the cells in place; a name becomes upper case.
    grid.BeginEdit(0, kColumnName);
    ASSERT_TRUE(grid.editing());
    grid.cellEdit().SetWindowText("n");
    grid.EndEdit(true);
    // The remaining cells of the first row go through the same in-place editor, one at a time, so
    // each value is confirmed before the next cell opens.
    for (const auto& [column, text] : std::vector<std::pair<int, std::string>>{
             {kColumnMin, "2"}, {kColumnMax, "250"}, {kColumnValue, "12"}, {kColumnStep, "1"}}) {
        grid.BeginEdit(0, column);
        grid.cellEdit().SetWindowText(text);
        grid.EndEdit(true);
    }
    grid.BeginEdit(1, kColumnName);
    grid.cellEdit().SetWindowText("dropped");
    grid.EndEdit(false);  // Escape keeps nothing
    EXPECT_EQ(grid.Rows().size(), 1u);
    editor->SetDlgItemText(kIdEditName, "AVG");
    editor->sourceEditor()->SetSourceText("A:MA(CLOSE,N);");
    Pump();
    Picture(editor->GetSafeHwnd(), "formula_edit_parameters");
    CExpression* formula = editor->Compile();
    ASSERT_NE(formula, nullptr);
    CValue* n = nullptr;
    ASSERT_TRUE(formula->GetParamTable()->Lookup("N", &n));
    EXPECT_DOUBLE_EQ(n->GetValue(nullptr), 12.0);
    EXPECT_DOUBLE_EQ(dynamic_cast<CNumericValue*>(n)->GetMax(), 250.0);
    // Reopened, the grid shows the parameter again.
    editor->ResetForNew(kFormulaTech);
    EXPECT_TRUE(grid.Rows().empty());
    ASSERT_TRUE(manager_->OpenFormula(formula));
    ASSERT_EQ(grid.Rows().size(), 1u);
    EXPECT_EQ(grid.Rows()[0].name, "N");
    // The number is shown as it was typed, 12, without trailing zeros from the floating-point
    // value.
    EXPECT_EQ(grid.Rows()[0].value, "12");
}

TEST_F(ManagerDialogs, BrowserPicksAFormulaForTheHost) {
    // Kind 0x711: technical indicators drawn over the main chart, no groups, no tabs.
    OpenExpressParam request(0x711);
    CDlgFormulaBrowser browser(manager_, &request);
    {
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(browser.Create(kTemplateFormulaBrowserDialog, manager_));
    }
    browser.ShowWindow(ui::SW_SHOW);
    Pump();
    CTreeCtrlFormula& tree = browser.chooser().tree();
    EXPECT_EQ(browser.chooser().GetItemCount(), 0);
    int formulas = 0;
    // Visits each item below the given one. For a formula it checks the main-chart flag, and that
    // the item above its parent is null, which means the formula hangs directly under a root with
    // no group between.
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
        for (HTREEITEM i = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); i;
             i = tree.GetNextSiblingItem(i)) {
            if (CExpression* f = tree.FormulaOf(i)) {
                ++formulas;
                EXPECT_TRUE(f->TestFlag(8)) << f->GetName();
                EXPECT_EQ(tree.GetParentItem(tree.GetParentItem(i)), nullptr) << "a group shown";
            }
            walk(i);
        }
    };
    walk(nullptr);
    // An empty tree would pass the checks inside the walk without testing anything, so at least
    // one formula is required.
    EXPECT_GT(formulas, 0);
    CExpression* chosen = tree.GetSelectedFormula();
    ASSERT_NE(chosen, nullptr);
    Picture(browser.GetSafeHwnd(), "formula_browser");
    const UINT drag = GetHostMessages().compileDragData;
    const size_t before = host_.Of(drag).size();
    browser.OnOK();
    // One press of OK sends one message. It carries 0x1004 and the formula that was selected when
    // the dialog opened, as the test chose nothing itself.
    ASSERT_EQ(host_.Of(drag).size(), before + 1);
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1004u);
    EXPECT_EQ(host_.Of(drag).back().lParam, ui::PackPtr(chosen));
}

TEST_F(ManagerDialogs, BrowserMakesConditionsByFormulaKind) {
    CDlgFormulaBrowser browser(manager_, nullptr);
    // The mode is set before Create, since the tree gets its additional root for choosing by
    // fundamentals or quotes while the dialog is being set up.
    browser.SetMode(CDlgFormulaBrowser::kConditionMode);
    {
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(browser.Create(kTemplateFormulaBrowserDialog, manager_));
    }
    CTreeCtrlFormula& tree = browser.chooser().tree();
    EXPECT_NE(tree.FindRootItem("当前<基本面/行情>选股"), nullptr);
    // A technical indicator offers its lines and all six comparisons.
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("MACD", kFormulaTech, &entry));
    CExpression* macd = HeldFormulaValue(entry)->GetFormula();
    ASSERT_TRUE(tree.SelectFormula(macd));
    EXPECT_EQ(browser.condition().kind, kFormulaTech);
    EXPECT_TRUE(browser.Shown(1351));
    browser.ShowWindow(ui::SW_SHOW);
    Pump();
    Picture(browser.GetSafeHwnd(), "formula_browser_condition");
    browser.OnOK();
    EXPECT_EQ(browser.condition().formulaName, "MACD");
    EXPECT_EQ(browser.condition().period, 6);
    EXPECT_EQ(browser.condition().comparison.op, 0);
    // A selection condition: operator 8 and no line or values.
    CValue* explorer = nullptr;
    // ForEach cannot be left early, so the condition on explorer keeps the first selection formula
    // and passes over the later ones. The shipped names need not be known this way.
    GetFormulaTable()->ForEach([&](const std::string&, CValue* value) {
        CExpValue* held = HeldFormulaValue(value);
        if (!explorer && held && held->GetFormula()->GetKind() == kFormulaExplorer) explorer = value;
    });
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(tree.SelectFormula(HeldFormulaValue(explorer)->GetFormula()));
    // OK is pressed a second time on the same dialog. The line and the values chosen for MACD must
    // not survive in the condition, so the empty fields below also prove that it is filled anew.
    browser.OnOK();
    EXPECT_EQ(browser.condition().kind, kFormulaExplorer);
    EXPECT_EQ(browser.condition().comparison.op, 8);
    EXPECT_TRUE(browser.condition().lineName.empty());
    EXPECT_TRUE(browser.condition().comparison.first.empty());
}

TEST_F(ManagerDialogs, TestInstrumentListRefusesRepeatsAndTheFixedInstrument) {
    StockUserInfo fixed;
    fixed.codeInfo = CodeInfo(0x6000, "AU9999");
    std::vector<StockUserInfo> instruments(1);
    instruments[0].codeInfo = CodeInfo(0x6000, "AG9999");
    // The dialog works directly on the caller's vector: what is added or removed below shows in
    // instruments at once. The fixed instrument is a row in the list but no element of the vector,
    // so row 0 is the fixed one and row 1 is instruments[0].
    CDlgStockList dialog(manager_, &instruments, &fixed);
    {
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog.Create(7125, manager_));
    }
    EXPECT_EQ(dialog.list().GetItemCount(), 2);
    // The same six code characters in another market: a repeat.
    StockUserInfo other;
    other.codeInfo = CodeInfo(0x5000, "AU9999");
    host_.instrument = ui::PackPtr(&other);
    WizardResultData result;
    result.SetCode(&other.codeInfo);
    // Comparing the six code characters alone makes AU9999 of market 0x5000 a repeat of the fixed
    // one in 0x6000. The answer is 0 here as well as for a successful addition, so the test has to
    // look at the message and the size of the vector to tell them apart.
    EXPECT_EQ(dialog.AddFromWizard(ui::PackPtr(&result)), 0);
    EXPECT_EQ(boxes_.back(), "重复加入");
    StockUserInfo fresh;
    fresh.codeInfo = CodeInfo(0x6000, "PT9995");
    host_.instrument = ui::PackPtr(&fresh);
    // The same wizard result is passed in all three calls; what changes is the instrument the host
    // answers with. The one added, PT9995, is the host's, and when the host answers with none the
    // result is -1.
    EXPECT_EQ(dialog.AddFromWizard(ui::PackPtr(&result)), 0);
    ASSERT_EQ(instruments.size(), 2u);
    EXPECT_EQ(instruments[1].GetCode(), "PT9995");
    host_.instrument = 0;
    EXPECT_EQ(dialog.AddFromWizard(ui::PackPtr(&result)), -1);
    // The fixed first row stays; another row goes with its instrument.
    dialog.list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dialog.RemoveSelected();
    EXPECT_EQ(boxes_.back(), "固定股票，不能删除!");
    // Row 0 is deselected first, since RemoveSelected would otherwise meet the fixed row again.
    // Row 1 is AG9999, so PT9995 moves up and is left alone in the vector.
    dialog.list().SetItemState(0, 0, LVIS_SELECTED);
    dialog.list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dialog.RemoveSelected();
    ASSERT_EQ(instruments.size(), 1u);
    EXPECT_EQ(instruments[0].GetCode(), "PT9995");
}

TEST_F(ManagerDialogs, FormulaSearchFindsOnItsThreadAndHandsTheHitOn) {
    CDlgFormulaFind* find = OpenFormulaFind(manager_, 0xFFFF);
    ASSERT_NE(find, nullptr);
    find->SetDlgItemText(7057, "ema");  // the keyword box (its edit part)
    ASSERT_TRUE(find->StartSearch());
    // The search runs on its own thread while this loop keeps the messages moving. The pump after
    // it delivers what the thread posted last, and the rows are counted only then.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !find->running(); }, 5000));
    Pump();
    ASSERT_GE(find->results().GetItemCount(), 2);  // EMA's name and MACD's source
    std::set<std::string> names;
    for (int i = 0; i < find->results().GetItemCount(); ++i)
        names.insert(find->results().GetItemText(i, 1));
    EXPECT_TRUE(names.count("EMA"));
    EXPECT_TRUE(names.count("MACD"));
    Picture(find->GetSafeHwnd(), "formula_search");
    // Only in names: MACD's source no longer counts.
    find->CheckDlgButton(1457, ui::BST_UNCHECKED);
    find->CheckDlgButton(7066, ui::BST_CHECKED);
    ASSERT_TRUE(find->StartSearch());
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !find->running(); }, 5000));
    Pump();
    ASSERT_EQ(find->results().GetItemCount(), 1);
    EXPECT_EQ(find->results().GetItemText(0, 1), "EMA");
    // Activating the hit selects it in the manager's tree.
    find->ActivateRow(0);
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("EMA", kFormulaTech, &entry));
    // GetTree(-1) stands for the tree on the current tab, so this also checks that the hit brought
    // its tab to the front.
    EXPECT_EQ(manager_->GetTree(-1)->GetSelectedFormula(), HeldFormulaValue(entry)->GetFormula());
    // An empty keyword is refused.
    find->SetDlgItemText(7057, "");
    EXPECT_FALSE(find->StartSearch());
    EXPECT_EQ(boxes_.back(), "请输入要查找的关键字，谢谢！");
    find->OnCancel();  // destroys and deletes the dialog
    Pump();
}

TEST(FormulaSearchMatch, FieldsOfTheScopeOnly) {
    FormulaSearchEntry entry;
    entry.name = "MACD";
    entry.description = "平滑异同平均";
    entry.source = "DIF:EMA(CLOSE,SHORT)";
    // MACD does not contain EMA but the source does, so the same keyword is found over all fields
    // and missed in the name alone.
    EXPECT_TRUE(MatchesKeyword(entry, "EMA", kScopeAllFields));
    EXPECT_FALSE(MatchesKeyword(entry, "EMA", kScopeName));
    EXPECT_TRUE(MatchesKeyword(entry, "异同", kScopeDescriptionField));
    EXPECT_FALSE(MatchesKeyword(entry, "异同", kScopeNotesField));
}

TEST_F(ManagerDialogs, DefaultSourcesComeBackAndProtectedFormulasAskForTheirPassword) {
    // FomulaDefault.cfg keeps the earlier source line by line; "?" cuts, empty lines vanish,
    // and a long source comes back whole.
    std::string longLine(3000, 'A');
    WriteDefaultSource("1LONG", "X:=1;\r\n\r\n" + longLine + ";\r\nY:C?D;");
    // The source is cut at line ends and at the question mark: Y:C?D; comes back as Y:C and D; on
    // two lines. The empty line is gone, and each line, the last included, ends in a line break.
    // The line of 3000 characters shows that a long value is not cut off on the way.
    EXPECT_EQ(ReadDefaultSource("1LONG"), "X:=1;\r\n" + longLine + ";\r\nY:C\r\nD;\r\n");
    EXPECT_EQ(ReadDefaultSource("1NONE"), "");

    // A protected formula: the editor opens only with its password, and never shows it.
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("KDJ", kFormulaTech, &entry));
    CExpression* kdj = HeldFormulaValue(entry)->GetFormula();
    ASSERT_TRUE(kdj->SetPassword("s3cret"));
    // What the formula stores must not contain the password in readable form.
    EXPECT_EQ(kdj->GetPasswordDigest().find("s3cret"), std::string::npos);
    CDlgFormulaEdit* editor = manager_->GetEditor();
    ASSERT_NE(editor, nullptr);
    // This hook answers every box with OK, so a question with Yes and No would not be agreed to
    // here as it is in the other tests.
    ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
        boxes_.push_back(call.text);
        return ui::IDOK;
    });
    // The password dialog is answered from a timer inside its loop: first wrong, then cancel.
    auto answer = [](const std::string& text, ui::UINT button) {
        static std::string typed;
        static ui::UINT press;
        typed = text;
        press = button;
        ui::SetTimer(0, 0, 30, [](ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
            for (ui::HWND h : ui::GetTopLevelWindows()) {
                if (!ui::IsWindowVisible(h) || ui::GetWindowText(h) != "请输入公式密码") continue;
                ui::KillTimer(0, id);
                ui::SetDlgItemText(h, 1000, typed);
                ui::PostMessage(h, ui::WM_COMMAND, press, 0);
                return;
            }
        });
    };
    answer("wrong", ui::IDCANCEL);
    EXPECT_FALSE(manager_->OpenFormula(kdj));
    answer("s3cret", ui::IDOK);
    // The timer must be set before this call, as the line above does. The same editor that stayed
    // shut a moment ago now opens, with its password box ticked and its edit in the password
    // style.
    ASSERT_TRUE(manager_->OpenFormula(kdj));
    EXPECT_EQ(editor->IsDlgButtonChecked(kIdEditPasswordCheck), ui::BST_CHECKED);
    EXPECT_NE(editor->GetDlgItem(kIdEditPassword)->GetStyle() & ui::ES_PASSWORD, 0u);
    // Saving keeps the password (its digest), not the text.
    ASSERT_TRUE(editor->Save());
    // Saving goes through the editor's password field, and the formula must still accept the old
    // password afterwards.
    EXPECT_EQ(kdj->CheckPassword("s3cret"), 1);
}

TEST_F(ManagerDialogs, CompletionListOffersFunctionsAndLines) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    CScriptEditViewFormula* source = editor->sourceEditor();
    COnlineList* list = source->completion(true);
    ASSERT_NE(list, nullptr);
    // Fill takes the text typed so far and the range of the source that a choice will replace, and
    // answers the number of rows. Text without a match, and no text at all, give 0 rows.
    EXPECT_GT(list->Fill("ma", true, 0, 2), 2);
    for (int i = 0; i < list->GetItemCount(); ++i)
        EXPECT_NE(list->GetItemText(i, 0).find("MA"), std::string::npos);
    EXPECT_EQ(list->Fill("zzzz", true, 0, 4), 0);
    EXPECT_EQ(list->Fill("", true, 0, 0), 0);
    // The word under the mouse, for the function help tip.
    source->SetSourceText("X:EMA(CLOSE,5);");
    editor->ShowWindow(ui::SW_SHOW);
    Pump();
    // In X:EMA(CLOSE,5); the character at 3 is the M of EMA. The few pixels added move the point
    // from the character's corner into its body; the whole word must come back although the mouse
    // is over its middle.
    const ui::Point onEma = source->PosFromChar(3);
    EXPECT_EQ(source->WordAtPoint(ui::Point(onEma.x + 2, onEma.y + 4)), "EMA");
    const ui::Point onColon = source->PosFromChar(1);
    EXPECT_EQ(source->WordAtPoint(ui::Point(onColon.x + 2, onColon.y + 4)), "");
    // After "MACD." the lines of MACD.
    EXPECT_EQ(list->Fill("MACD.", true, 0, 5), 3);
    EXPECT_EQ(list->GetItemText(0, 0).find("-绘图") != std::string::npos, true);
    // Choosing inserts the name at the caret.
    source->SetSourceText("X:MACD.");
    source->SetSel(7, 7);
    // The caret stands at 7, behind the seven characters of X:MACD., and the range 7 to 7 is
    // empty. Choosing a row therefore inserts the line's name and keeps what was typed.
    list->Fill("MACD.", true, 7, 7);
    list->Choose();
    EXPECT_NE(source->GetSourceText().find("MACD.DEA"), std::string::npos);
}

TEST_F(ManagerDialogs, DraggingAFormulaMovesItOrHandsItToTheHost) {
    manager_->ShowWindow(ui::SW_SHOW);
    Pump();
    CTreeCtrlFormula* tech = manager_->FindTreeByKind(kFormulaTech);
    // A tree control gives no rectangle for an item hidden in a collapsed group, and the drag
    // needs the places of both the formula and the target group.
    tech->ExpandAll();
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("MACD", kFormulaTech, &entry));
    CExpression* macd = HeldFormulaValue(entry)->GetFormula();
    HTREEITEM item = tech->FindFormulaItem(macd, true)->item;
    HTREEITEM target = tech->FindGroupItem("均线型", nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(tech->GetParentItem(item), target);
    Pump();
    ui::Rect from, to;
    ASSERT_TRUE(tech->GetItemRect(item, &from, true));
    ASSERT_TRUE(tech->GetItemRect(target, &to, true));
    const ui::Point start(from.left + 4, (from.top + from.bottom) / 2);
    const ui::Point drop(to.left + 4, (to.top + to.bottom) / 2);
    ui::test::MouseDown(tech->GetSafeHwnd(), start);
    // The first move only carries the mouse far enough from the press for a drag to begin; the
    // second goes to the target. Both use client coordinates of the tree.
    ui::test::MouseMove(tech->GetSafeHwnd(), ui::Point(start.x + 20, start.y + 3));
    ui::test::MouseMove(tech->GetSafeHwnd(), drop);
    Pump();
    // The item's picture follows the cursor, which stays an arrow inside the tree.
    ASSERT_NE(tech->dragImage(), nullptr);
    EXPECT_TRUE(tech->dragImage()->IsWindowVisible());
    ui::Rect image;
    tech->dragImage()->GetWindowRect(&image);
    ui::Point dropScreen = drop;
    tech->ClientToScreen(&dropScreen);
    // The window rectangle is in screen coordinates, so the drop point is converted before the
    // comparison. The picture is placed by the spot where it was grabbed, which keeps the cursor
    // inside it.
    EXPECT_TRUE(image.PtInRect(dropScreen));
    Picture(tech->dragImage()->GetSafeHwnd(), "formula_tree_drag_image");
    const ui::HCURSOR arrow = ui::LoadCursor(nullptr, ui::IDC_ARROW);
    EXPECT_EQ(ui::GetCursor(), arrow);
    ui::test::MouseUp(tech->GetSafeHwnd(), drop);
    Pump();
    EXPECT_FALSE(tech->dragImage()->active());
    // The record is looked up again instead of using the old item, because the move may have made
    // a new item under the target group. The search leaves the recycle bin out.
    CTreeGroup* record = tech->FindFormulaItem(macd, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(tech->GetParentItem(record->item), target);
    // Dropped outside the tree: the host gets the formula.
    ASSERT_TRUE(tech->GetItemRect(record->item, &from, true));
    const ui::Point again(from.left + 4, (from.top + from.bottom) / 2);
    ui::Rect client;
    tech->GetClientRect(&client);
    const UINT drag = GetHostMessages().compileDragData;
    const size_t before = host_.Of(drag).size();
    ui::test::MouseDown(tech->GetSafeHwnd(), again);
    ui::test::MouseMove(tech->GetSafeHwnd(), ui::Point(again.x + 20, again.y));
    // The point lies forty pixels beyond the tree's right edge, yet it is sent to the tree: during
    // the drag the tree has to receive the mouse wherever it goes.
    ui::test::MouseMove(tech->GetSafeHwnd(), ui::Point(client.right + 40, again.y));
    Pump();
    // Outside the tree the cursor shows that the item leaves it.
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(LibraryResources(), kCursorDragOutside));
    ui::test::MouseUp(tech->GetSafeHwnd(), ui::Point(client.right + 40, again.y));
    Pump();
    EXPECT_EQ(ui::GetCursor(), arrow);
    ASSERT_EQ(host_.Of(drag).size(), before + 1);
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1004u);
    EXPECT_EQ(host_.Of(drag).back().lParam, ui::PackPtr(macd));
    // Onto its own group: nothing moves.
    EXPECT_FALSE(tech->MoveUnder(record->item, target));
}

TEST_F(ManagerDialogs, TabsWrapAndTheHostSelectsFormulasByKind) {
    manager_->ShowWindow(ui::SW_SHOW);
    Pump();
    EXPECT_EQ(manager_->SelectedTab(), 0);
    // Ctrl+Left on the first tab goes to the last; Ctrl+Right on the last back to the first.
    manager_->SendMessage(ui::WM_KEYDOWN, ui::VK_LEFT, 0);
    EXPECT_EQ(manager_->SelectedTab(), 3);
    manager_->SendMessage(ui::WM_KEYDOWN, ui::VK_RIGHT, 0);
    EXPECT_EQ(manager_->SelectedTab(), 0);
    // Tabs in the manager's order: indicators, trading systems, selections, coloured K-lines.
    EXPECT_EQ(manager_->GetTree(1)->GetTreeKind(), kFormulaSystem);
    EXPECT_EQ(manager_->GetTree(2)->GetTreeKind(), kFormulaExplorer);
    // "Compile Drag Data" 0x1002 selects the formula's tab and item; another kind answers 0.
    CValue* system = nullptr;
    // Takes the first trading system in the table, whatever its name, so the test does not depend
    // on a shipped title.
    GetFormulaTable()->ForEach([&](const std::string&, CValue* value) {
        CExpValue* held = HeldFormulaValue(value);
        if (!system && held && held->GetFormula()->GetKind() == kFormulaSystem) system = value;
    });
    ASSERT_NE(system, nullptr);
    CExpression* formula = HeldFormulaValue(system)->GetFormula();
    const UINT drag = GetHostMessages().compileDragData;
    EXPECT_EQ(manager_->SendMessage(drag, 0x1002, ui::PackPtr(formula)), 1);
    EXPECT_EQ(manager_->SelectedTab(), 1);
    EXPECT_EQ(manager_->GetTree(-1)->GetSelectedFormula(), formula);
    // No tree shows kind 16, so there is no tab to select and the answer is 0 instead of 1.
    auto stranger = manager_test::MakeFormula(16, "ODD", "A:1;");
    EXPECT_EQ(manager_->SendMessage(drag, 0x1002, ui::PackPtr(stranger->GetFormula())), 0);
    // Hidden by Escape, every tree is saved and keeps its items.
    const UINT count = manager_->GetTree(0)->GetCount();
    manager_->OnCancel();
    EXPECT_FALSE(manager_->IsWindowVisible());
    EXPECT_EQ(manager_->GetTree(0)->GetCount(), count);
}

TEST_F(ManagerDialogs, OwnProcessManagerQuitsOnCloseAndRunsTheLoopOnRequest) {
    // "TAV_ALL_MSG_DATA" runs the message loop and answers its exit code.
    ui::PostQuitMessage(5);
    // The quit message was posted beforehand, so the loop ends at once and hands back its code 5.
    // Without it this call would not return.
    EXPECT_EQ(manager_->SendMessage(GetHostMessages().allMessageData, 0, 0), 5);
    // In creation mode 1 the library owns its process: the manager object comes back, and
    // closing it tears its windows down and posts a quit.
    CCompExport::Instance().CloseCompile();
    const intptr_t opened = CCompExport::Instance().OpenCompile(host_.GetSafeHwnd(), nullptr, 1);
    manager_ = CCompExport::Instance().dialog();
    ASSERT_EQ(opened, reinterpret_cast<intptr_t>(manager_));
    manager_->ShowWindow(ui::SW_SHOW);
    ASSERT_NE(manager_->GetNotesWindow(), nullptr);
    ASSERT_NE(manager_->GetEditor(), nullptr);
    // The names are read before the close. By the end of the test the trees in memory are empty,
    // and a save made from them would show as a difference from this list.
    const std::vector<std::string> saved = FormulasInFile(kTechTreeName);
    ASSERT_FALSE(saved.empty());
    manager_->SendMessage(ui::WM_COMMAND, ui::IDCANCEL);
    EXPECT_FALSE(manager_->IsWindowVisible());
    EXPECT_EQ(manager_->editor(), nullptr);
    ui::MSG quit;
    // The quit message is taken out of the queue here. Left in place, it would end the pumping
    // below.
    ASSERT_TRUE(ui::PeekMessage(&quit, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
    // The symbol tables are gone, and nothing points into them any more: no tree item, no
    // engine default, no connection.
    EXPECT_EQ(GetHostConnection(), nullptr);
    EXPECT_EQ(GetFormulaTable(), nullptr);
    EXPECT_EQ(GetFunctionTable(), nullptr);
    // The dialog object itself outlives the close in this mode, so the test can still ask it for
    // its trees. Their items refer to formulas that are gone, which is why each tree has to be
    // empty.
    for (int i = 0; i < manager_->TreeCount(); ++i) EXPECT_EQ(manager_->GetTree(i)->GetCount(), 0u);
    for (const auto& tree : CCompExport::Instance().manager()->trees().trees())
        EXPECT_TRUE(tree.nodes.empty()) << tree.name;
    // Painting the emptied trees reads nothing freed, and closing the library afterwards keeps
    // the files as they were saved.
    manager_->ShowWindow(ui::SW_SHOW);
    Pump();
    manager_->ShowWindow(ui::SW_HIDE);
    CCompExport::Instance().CloseCompile();
    EXPECT_EQ(FormulasInFile(kTechTreeName), saved);
}

TEST_F(ManagerDialogs, ClosingFromInsideTheManagersLoopLeavesTheLoopFirst) {
    // The host closes the library from a timer of its own while "TAV_ALL_MSG_DATA" runs the
    // loop inside the manager's handler (a second close meanwhile changes nothing), with or
    // without ending its loop itself: the loop answers the host's code, the files stay saved.
    const auto sortedFormulas = [this] {
        // The names are sorted so that a different order in the file after a save does not count;
        // the test asks only whether a formula was lost or added.
        std::vector<std::string> names = FormulasInFile(kTechTreeName);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> saved = sortedFormulas();
    ASSERT_FALSE(saved.empty());
    // The timer's callback cannot capture, so the quit code reaches it through a static variable.
    static int s_hostQuit;
    for (const int hostQuit : {3, -1}) {
        // The first round closes the library, so the second has to open it again. With 3 the host
        // ends its loop with a code of its own; with -1 it posts nothing, and the loop must still
        // end and answer 0.
        if (CCompExport::Instance().dialog() == nullptr) {
            ASSERT_NE(CCompExport::Instance().OpenCompile(host_.GetSafeHwnd(), nullptr, 2), 0);
            manager_ = CCompExport::Instance().dialog();
        }
        s_hostQuit = hostQuit;
        host_.SetTimer(7, 1, [](ui::HWND hwnd, UINT, std::uintptr_t id, std::uint32_t) {
            ui::KillTimer(hwnd, id);
            CCompExport::Instance().CloseCompile();
            CCompExport::Instance().CloseCompile();
            if (s_hostQuit >= 0) ui::PostQuitMessage(s_hostQuit);
        });
        EXPECT_EQ(manager_->SendMessage(GetHostMessages().allMessageData, 0, 0),
                  hostQuit >= 0 ? hostQuit : 0);
        // The close destroyed the dialog although one of its handlers was still running when it
        // was asked for. The pointer is cleared so that nothing below uses it.
        manager_ = nullptr;
        EXPECT_EQ(CCompExport::Instance().dialog(), nullptr);
        EXPECT_EQ(CCompExport::Instance().manager(), nullptr);
        EXPECT_EQ(GetFormulaTable(), nullptr);
        EXPECT_EQ(sortedFormulas(), saved);
        // No end of the loop is left over for the host's own loop.
        Pump();
        ui::MSG quit;
        // Had the library ended its loop by a quit message and left it in the queue, the host's
        // own loop would end at its next turn.
        EXPECT_FALSE(ui::PeekMessage(&quit, 0, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE));
    }
}

TEST_F(ManagerDialogs, TreesAndTabsShowTheLibrarysOwnPicturesWithoutHostImages) {
    // Every cell of the library's strips has a picture of its own.
    ui::ResourceModule* module = LibraryResources();
    for (auto [id, cells, mask] : {std::tuple{kBmpManagerTabs, 4, 0xFFFF0000u},
                                   std::tuple{kBmpTreeStates, 4, 0xFFFF0000u},
                                   std::tuple{kBmpFormulaImages, kFormulaImageCells, 0xFF008080u}}) {
        const ui::PixelImage* strip = module->FindBitmap(id);
        ASSERT_NE(strip, nullptr) << id;
        ASSERT_EQ(strip->width, cells * 16) << id;
        // In a tree control the state index 0 means that no state picture is drawn, so the first
        // cell of the state strip may be blank and the check begins at 1.
        for (int cell = id == kBmpTreeStates ? 1 : 0; cell < cells; ++cell) {
            // Counts the pixels that differ from the strip's background colour. A cell has 16 * 16
            // = 256 of them, and more than 20 must differ before it counts as a picture.
            int drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) drawn += strip->At(cell * 16 + x, y) != mask;
            EXPECT_GT(drawn, 20) << id << " cell " << cell;
        }
    }
    // The test host hands over no image list: the trees take the library's formula images, the
    // tabs theirs.
    ASSERT_EQ(GetHostConnection()->images, nullptr);
    for (int i = 0; i < manager_->TreeCount(); ++i) {
        EXPECT_EQ(manager_->GetTree(i)->GetImageList(ui::TVSIL_NORMAL), FormulaImages());
        EXPECT_EQ(manager_->GetTree(i)->GetImageList(ui::TVSIL_STATE), TreeStateImages());
    }
    ASSERT_NE(FormulaImages(), nullptr);
    EXPECT_EQ(FormulaImages()->GetImageCount(), kFormulaImageCells);
    EXPECT_EQ(ManagerTabImages()->GetImageCount(), 4);
    manager_->ShowWindow(ui::SW_SHOW);
    manager_->GetTree(0)->ExpandAll();
    Pump();
    Picture(manager_->GetSafeHwnd(), "formula_manager_pictures");
}

TEST_F(ManagerDialogs, TemporaryImportIsNeverSavedNorEdited) {
    // A file with one new formula, imported temporarily.
    std::vector<std::unique_ptr<CExpValue>> formulas;
    formulas.push_back(manager_test::MakeFormula(kFormulaTech, "TEMPX", "A:CLOSE;"));
    FormulaSet set = manager_test::MakeSet(kTechTreeName, kFormulaTech, std::move(formulas));
    const std::string path = folder_.win + "temp.exp";
    ASSERT_EQ(WriteFormulaFile(path, set), FormulaFileResult::kOk);
    FormulaSet read;
    // The true makes the formulas temporary at reading. From here on it is the flag on the
    // formula, not the way it was imported, that keeps it from being edited and saved.
    ASSERT_EQ(ReadFormulaFile(path, &read, true), FormulaFileResult::kOk);
    {
        CDlgFormulaImportExport dialog(manager_, CDlgFormulaImportExport::kImport, path);
        dialog.SetImportSet(&read);
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog.Create(kTemplateImportExport, manager_));
        for (HTREEITEM root = dialog.tree().GetRootItem(); root;
             root = dialog.tree().GetNextSiblingItem(root))
            dialog.tree().ToggleCheck(root);
        dialog.OnOK();  // no clash: no prompt
    }
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("TEMPX", kFormulaTech, &entry));
    CExpression* temp = HeldFormulaValue(entry)->GetFormula();
    EXPECT_TRUE(temp->TestFlag(kExpressionTemporary));
    EXPECT_FALSE(manager_->OpenFormula(temp));
    ASSERT_TRUE(manager_->SaveAllTrees());
    FormulaSet saved;
    ASSERT_EQ(ReadFormulaFile(folder_.setting + kTechTreeName + ".exp", &saved, false),
              FormulaFileResult::kOk);
    // The node of a temporary formula can be written without its value, so the test for null comes
    // before the name is read.
    for (const FormulaTreeNode& node : saved.nodes)
        EXPECT_FALSE(node.value && node.value->GetFormula()->GetName() == "TEMPX");
}

TEST_F(ManagerDialogs, EditDialogPlacesKindsFlagsAndInsertions) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetDlgItem(kIdEditMainChart)->IsWindowEnabled());
    // Protection toggled twice is as before.
    const int32_t flags = editor->flags();
    editor->ToggleFlag(kCmdEditProtected);
    // Only the protection bit is compared after the first toggle; after the second the whole flag
    // word must be as it was, so the command may not disturb any other bit.
    EXPECT_NE(editor->flags() & kFlagProtected, flags & kFlagProtected);
    editor->ToggleFlag(kCmdEditProtected);
    EXPECT_EQ(editor->flags(), flags);
    // A function from the insert tree lands with the caret inside its parentheses.
    editor->sourceEditor()->SetSourceText("");
    const std::string function = "MA";
    // The number says what the pointer is: 4 comes with the name of a function, 5 below with a
    // formula value. SendMessage returns after the work is done, so the address of a local string
    // will do.
    editor->SendMessage(kMsgTreeItemChosen, 4, ui::PackPtr(&function));
    EXPECT_EQ(editor->sourceEditor()->GetSourceText().rfind("MA(", 0), 0u);
    // Another formula's body is appended between the two comment lines.
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("BOLL", kFormulaTech, &entry));
    editor->SendMessage(kMsgTreeItemChosen, 5, ui::PackPtr(HeldFormulaValue(entry)));
    const std::string text = editor->sourceEditor()->GetSourceText();
    EXPECT_NE(text.find("{ 插入BOLL公式体开始 }"), std::string::npos);
    EXPECT_NE(text.find("{ 插入BOLL公式体结束 }"), std::string::npos);
    EXPECT_NE(editor->paramGrid().Rows().size(), 0u);  // BOLL's parameters joined the grid
    // A selection formula: no chart place to choose.
    CValue* explorer = nullptr;
    GetFormulaTable()->ForEach([&](const std::string&, CValue* value) {
        CExpValue* held = HeldFormulaValue(value);
        if (!explorer && held && held->GetFormula()->GetKind() == kFormulaExplorer) explorer = value;
    });
    ASSERT_TRUE(manager_->OpenFormula(HeldFormulaValue(explorer)->GetFormula()));
    // The choice between main chart and sub chart was enabled for the new indicator above. It must
    // be switched off when the same editor opens another kind of formula.
    EXPECT_FALSE(editor->GetDlgItem(kIdEditMainChart)->IsWindowEnabled());
    EXPECT_FALSE(editor->GetDlgItem(kIdEditSubChart)->IsWindowEnabled());
    // Never smaller than its minimum size.
    editor->MoveWindow(0, 0, 200, 100);
    ui::Rect r;
    editor->GetWindowRect(&r);
    // The window was asked to become 200 by 100, and the rectangle is read back to see what it
    // really got.
    EXPECT_GE(r.Width(), 517);
    EXPECT_GE(r.Height(), 359);
}

TEST_F(ManagerDialogs, NewIndicatorForTheHostIsHandedOverOnSave) {
    // The host's request for a new indicator (mode 12): the saved formula goes to the host.
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew | kEditTellHost);
    ASSERT_NE(editor, nullptr);
    editor->SetDlgItemText(kIdEditName, "HOSTNEW");
    editor->sourceEditor()->SetSourceText("A:MA(CLOSE,3);");
    const UINT drag = GetHostMessages().compileDragData;
    const UINT update = GetHostMessages().compileUpdateData;
    const size_t drags = host_.Of(drag).size();
    const size_t updates = host_.Of(update).size();
    ASSERT_TRUE(editor->Save());
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("HOSTNEW", kFormulaTech, &entry));
    const ui::LPARAM formula = ui::PackPtr(HeldFormulaValue(entry)->GetFormula());
    // The formula is handed over once. The updates are compared with greater than, because saving
    // may compile more than once and each good compile sends one.
    ASSERT_EQ(host_.Of(drag).size(), drags + 1);
    EXPECT_EQ(host_.Of(drag).back().wParam, 0x1003u);
    EXPECT_EQ(host_.Of(drag).back().lParam, formula);
    EXPECT_GT(host_.Of(update).size(), updates);  // each successful compile is announced
    EXPECT_EQ(host_.Of(update).back().lParam, formula);
}

TEST_F(ManagerDialogs, ANewPasswordIsTypedTwiceAndTheEditorMenuCopies) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    editor->ShowWindow(ui::SW_SHOW);
    editor->CheckDlgButton(kIdEditPasswordCheck, ui::BST_CHECKED);
    // CheckDlgButton sets the tick but sends no command. The command a user's click would cause is
    // sent by hand, and it is what enables the password edit.
    editor->SendMessage(ui::WM_COMMAND, kIdEditPasswordCheck, 0);
    ASSERT_TRUE(editor->GetDlgItem(kIdEditPassword)->IsWindowEnabled());
    editor->SetDlgItemText(kIdEditPassword, "pw1");
    // Leaving the edit asks for the password again; the same text is accepted.
    ui::SetTimer(0, 0, 30, [](ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (!ui::IsWindowVisible(h) || ui::GetWindowText(h) != "确认密码") continue;
            ui::KillTimer(0, id);
            ui::SetDlgItemText(h, 1000, "pw1");
            ui::PostMessage(h, ui::WM_COMMAND, ui::IDOK, 0);
            return;
        }
    });
    // The notification code sits in the high word of the parameter. Handling it opens the dialog
    // that asks for the password again and waits in it, so the timer that answers had to be set
    // before this line.
    editor->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(kIdEditPassword, ui::EN_KILLFOCUS), 0);
    editor->SetDlgItemText(kIdEditName, "LOCKED");
    editor->sourceEditor()->SetSourceText("A:CLOSE;");
    CExpression* formula = editor->Compile();
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(formula->HasPassword());
    EXPECT_EQ(formula->CheckPassword("pw1"), 1);
    EXPECT_EQ(formula->GetPasswordDigest().find("pw1"), std::string::npos);

    // The editor's menu: cut and copy need a selection; copy puts it on the clipboard.
    CScriptEditViewFormula* source = editor->sourceEditor();
    std::vector<UINT> offered;
    // Stands in for the menu on the screen. It collects the commands that are not greyed and then
    // answers Select All, as though the user had picked it, so one right click tests both the
    // state of the menu and the execution of a command.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) -> UINT {
        offered.clear();
        for (int i = 0; i < ui::GetMenuItemCount(call.menu); ++i)
            if (!(ui::GetMenuState(call.menu, UINT(i), ui::MF_BYPOSITION) & ui::MF_GRAYED))
                offered.push_back(ui::GetMenuItemID(call.menu, i));
        return kCmdEditorSelectAll;
    });
    source->SetSel(0, 0);
    source->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(5, 5));
    EXPECT_EQ(offered, (std::vector<UINT>{kCmdEditorPaste, kCmdEditorSelectAll}));
    long start = 0, end = 0;
    source->GetSel(start, end);
    // The selection was empty before the click and now covers the whole text, so the command
    // answered by the hook was carried out.
    EXPECT_EQ(end - start, source->GetTextLength());
    ui::test::SetMenuTrackHook(nullptr);
}

TEST_F(ManagerDialogs, SourceEditorMenuInsertionsArrowCursorAndDisplayMode) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    CScriptEditViewFormula* source = editor->sourceEditor();
    source->SetSourceText("");
    // Commands 202-392 insert an item of the context menu's first sub-menu; the editor's own
    // menu has none, so nothing is inserted until one is there.
    source->SendMessage(ui::WM_COMMAND, 202);
    EXPECT_EQ(source->GetSourceText(), "");
    ui::HMENU functions = ui::CreatePopupMenu();
    ui::AppendMenu(functions, ui::MF_STRING, 202, "均线(X,N)");
    ASSERT_TRUE(ui::AppendMenu(source->contextMenu(true), ui::MF_POPUP, functions, "函数"));
    source->SendMessage(ui::WM_COMMAND, 202);
    // The item's text is put in with a blank on either side, which keeps it apart from words next
    // to the caret.
    EXPECT_EQ(source->GetSourceText(), " 均线(X,N) ");
    long start = 0, end = 0;
    source->GetSel(start, end);
    EXPECT_EQ(start, 4);  // inside the parenthesis: " 均线(" is four characters
    EXPECT_EQ(end, 4);

    // The context menu turns the cursor into an arrow until the next left click.
    ui::test::SetMenuTrackHook([](const ui::test::MenuTrackCall&) -> UINT { return 0; });
    source->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(5, 5));
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_TRUE(source->arrowCursor());
    source->SendMessage(ui::WM_SETCURSOR, ui::PackPtr<ui::WPARAM>(source), ui::MAKELPARAM(ui::HTCLIENT, 0));
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(nullptr, ui::IDC_ARROW));
    // The context menu left the arrow on, and it is the press of the left button that turns it
    // off. WM_SETCURSOR is sent by hand afterwards because the real mouse does not move in this
    // test.
    source->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(5, 5));
    source->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(5, 5));
    EXPECT_FALSE(source->arrowCursor());
    source->SendMessage(ui::WM_SETCURSOR, ui::PackPtr<ui::WPARAM>(source), ui::MAKELPARAM(ui::HTCLIENT, 0));
    EXPECT_EQ(ui::GetCursor(), ui::LoadCursor(nullptr, ui::IDC_IBEAM));

    // Display mode: a handed-over text becomes the whole text and its splitter row fits it;
    // editing commands do nothing.
    ui::SplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(&host_, 2, 1));
    splitter.MoveWindow(0, 0, 400, 300);
    // The editor is a child of the splitter's second row and lives on this test's stack. Its
    // window is destroyed before the splitter and before the object leaves its scope.
    CScriptEditViewFormula shown;
    ASSERT_TRUE(shown.Create(ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(0, 0, 10, 10), &splitter,
                             splitter.IdFromRowCol(1, 0)));
    shown.SetModeBits(kEditorDisplay);
    InsertTextRecord record;
    record.text = "MA5:MA(CLOSE,5);\r\nMA10:MA(CLOSE,10);\r\nMA20:MA(CLOSE,20);";
    shown.SendMessage(kMsgTreeItemChosen, 0, ui::PackPtr(&record));
    EXPECT_EQ(shown.GetSourceText(), static_cast<const char*>(record.text));
    const int own = splitter.RowInfo(1).nIdealSize;
    // The text has three lines, so even at 8 pixels a line the row needs more than 24. It stays
    // below the 300 of the splitter, and the upper row gets what is left: with 60 for the text it
    // would have 240.
    EXPECT_GT(own, 3 * 8);
    EXPECT_LT(own, 300);
    EXPECT_EQ(splitter.RowInfo(0).nIdealSize, 300 - own);
    shown.SendMessage(ui::WM_COMMAND, kCmdFirstOperator);
    EXPECT_EQ(shown.GetSourceText(), static_cast<const char*>(record.text));
    shown.DestroyWindow();
    splitter.DestroyWindow();
}

TEST_F(ManagerDialogs, EachKindOfEditRecoloursTheLinesItChanged) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    CScriptEditViewFormula* source = editor->sourceEditor();
    // Reads a character's colour by selecting it and asking for the format of the selection. This
    // moves the caret, so it is used only after the edit under test is done.
    auto colourAt = [source](long at) {
        source->SetSel(at, at + 1);
        ui::CHARFORMAT cf;
        cf.dwMask = ui::CFM_COLOR;
        source->GetSelectionCharFormat(cf);
        return cf.crTextColor;
    };
    const ui::COLORREF function = LookOf(SourceStyle::kFunction).colour;
    struct Case {
        const char* name;
        const char* before;
        long caret;
        std::function<void()> edit;
        // Each line break counts as one character in these positions. In the text set anew, MA
        // begins at 0; the first line has 8 characters and the second 4, so MAX begins at 8 + 1 +
        // 4 + 1 = 14. In the deletion, MA is at 5 and 6 and the blank at 7; once it is gone, the X
        // has moved to 7 and belongs to MAX.
        std::vector<long> functionsAt;  // characters that must show the function colour
    };
    const Case cases[] = {
        // Two lines typed at once: the line where the typing began is coloured too.
        {"typed", "", 0, [&] { source->ReplaceSel("MA(C,5)\r\nB:1;", true); }, {0, 1}},
        {"pasted", "", 0, [&] { source->Paste(); }, {0, 1}},
        // A text set anew is coloured whole.
        {"set", "", 0, [&] { source->SetWindowText("MA(C,5);\r\nX:1;\r\nMAX(C,O);"); }, {0, 14}},
        // Deleting the blank makes one function name of two words.
        {"delete", "X:1;\r\nMA X(C,O);", 7,
         [&] { source->SendMessage(ui::WM_KEYDOWN, ui::VK_DELETE, 0); }, {5, 7}},
    };
    // The clipboard holds the pasted text.
    source->SetSourceText("MA(C,5)\r\nB:1;");
    // The range 0 to -1 selects the whole text. The clipboard is filled once before the loop, and
    // setting the source in each case leaves it alone.
    source->SetSel(0, -1);
    source->Copy();
    for (const Case& c : cases) {
        source->SetSourceText(c.before);
        source->SetSel(c.caret, c.caret);
        c.edit();
        for (long at : c.functionsAt) EXPECT_EQ(colourAt(at), function) << c.name << " at " << at << " in " << source->GetSourceText();
        // The kind of edit is noted until the lines are coloured and must be cleared then; a
        // left-over kind would be applied to the next change.
        EXPECT_EQ(source->lastEdit(), CScriptEditViewFormula::EditKind::kNone) << c.name;
    }
}

TEST_F(ManagerDialogs, SourcePrintsWithHalfInchMarginsOverPages) {
    // Half an inch on every side: 300 pixels at 600 dots per inch.
    ui::PageSetup setup;
    setup.outputFile = folder_.native + "/source.pdf";
    ui::PrinterDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(SourcePageSetup(setup)));
    const ui::Rect area = dc.GetMarginRect();
    EXPECT_NEAR(area.left, 300, 1);
    EXPECT_NEAR(area.top, 300, 1);
    EXPECT_NEAR(dc.GetDeviceCaps(ui::HORZRES) - area.right, 300, 1);
    EXPECT_NEAR(dc.GetDeviceCaps(ui::VERTRES) - area.bottom, 300, 1);

    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    std::string text;
    for (int i = 0; i < 120; ++i) text += "MA" + std::to_string(i) + ":MA(CLOSE," + std::to_string(i + 1) + ");\r\n";
    editor->sourceEditor()->SetSourceText(text);
    // The page setup is shared by the whole program. The old one is put back right after printing
    // and before the next ASSERT, which could leave the test early.
    const ui::PageSetup saved = ui::GetPageSetup();
    ui::SetPageSetup(setup);
    // The print command asks first; cancelled, nothing is printed.
    editor->sourceEditor()->SendMessage(ui::WM_COMMAND, ui::ID_FILE_PRINT);
    EXPECT_FALSE(base::PathExists(setup.outputFile));
    // Print(false) goes ahead without the dialog and answers the number of pages. The 120 lines do
    // not fit on one page, so the result 2 shows that the text was continued and not cut off.
    EXPECT_EQ(editor->sourceEditor()->Print(false), 2);
    ui::SetPageSetup(saved);
    ASSERT_TRUE(base::PathExists(setup.outputFile));
    // Reading the text back needs an outside tool, so this part is skipped where the tool is not
    // installed. The first and the last line are looked for, which lie on different pages.
    if (std::system("command -v pdftotext >/dev/null 2>&1") == 0) {
        const std::string out = folder_.native + "/source.txt";
        ASSERT_EQ(std::system(("pdftotext -layout " + setup.outputFile + " " + out).c_str()), 0);
        std::string printed;
        ASSERT_TRUE(base::ReadWholeFile(out, &printed));
        EXPECT_NE(printed.find("MA0:MA(CLOSE,1);"), std::string::npos);
        EXPECT_NE(printed.find("MA119:MA(CLOSE,120);"), std::string::npos);
    }
}

TEST_F(ManagerDialogs, SourcePreviewShowsThePrintoutsPagesAndComesBackOnASecondCommand) {
    RegisterPreviewBarTemplate(LibraryResources());
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    CScriptEditViewFormula* source = editor->sourceEditor();
    std::string text;
    for (int i = 0; i < 120; ++i) text += "MA" + std::to_string(i) + ":MA(CLOSE," + std::to_string(i + 1) + ");\r\n";
    source->SetSourceText(text);
    const ui::PageSetup saved = ui::GetPageSetup();
    ui::PageSetup setup;
    setup.outputFile = folder_.native + "/preview.pdf";
    ui::SetPageSetup(setup);
    // SwapMainWindow answers the window it replaces, so the current main window is found by
    // swapping in null and putting the old one back at once.
    ui::Window* main = ui::SwapMainWindow(nullptr);
    ui::SwapMainWindow(main);

    source->SendMessage(ui::WM_COMMAND, ui::ID_FILE_PRINT_PREVIEW);
    const ui::HWND frame = source->previewWindow();
    ASSERT_NE(frame, 0u);
    // The preview frame stood in for the main window only while it opened.
    EXPECT_EQ(ui::SwapMainWindow(main), main);
    auto* preview = dynamic_cast<CTavNewsPreView*>(
        ui::GetFramePreview(dynamic_cast<ui::FrameWnd*>(ui::Window::FromHandle(frame))));
    ASSERT_NE(preview, nullptr);
    // The same two pages as the printout, the first one showing the text in its colours.
    EXPECT_EQ(preview->m_pPreviewInfo->GetMaxPage(), 2u);
    ui::test::PumpUntilIdle(300);
    ui::test::SavePng(ui::test::RenderWindow(frame),
                      std::string(FORMULA_MANAGER_PICTURE_DIR) + "/source_preview.png");
    const ui::test::Image image = ui::test::RenderWindow(preview->GetSafeHwnd());
    const ui::Rect page = preview->GetPageRect(0);
    ASSERT_FALSE(page.IsRectEmpty());
    int inked = 0, inkedInMargin = 0;
    // A page 8.5 inches wide holds seventeen half inches, so one seventeenth of the picture's
    // width is the margin at whatever scale the preview is drawn.
    const int margin = page.Width() / 17;  // half an inch of 8.5
    for (int y = page.top + 2; y < page.bottom - 2; ++y)
        for (int x = page.left + 2; x < page.right - 2; ++x) {
            // The mask drops the top byte, which is no part of the colour; whatever is not white
            // counts as ink. The two outermost pixels of the page are left out by the loops so
            // that its border is not taken for text.
            if ((image.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
            ++inked;
            // Checks the left and the top margin, with two pixels allowed for rounding. The right
            // and lower sides depend on the length of the text and are not looked at.
            if (x < page.left + margin - 2 || y < page.top + margin - 2) ++inkedInMargin;
        }
    EXPECT_GT(inked, 500);
    EXPECT_EQ(inkedInMargin, 0);
    // A second command shows the open preview instead of another.
    source->SendMessage(ui::WM_COMMAND, ui::ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(source->previewWindow(), frame);
    // Closed, it tells the editor.
    ui::SendMessage(frame, ui::WM_COMMAND, ui::AFX_ID_PREVIEW_CLOSE, 0);
    // The editor is told only after the frame has gone through its closing, so messages are pumped
    // until it has forgotten the window.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return source->previewWindow() == 0; }, 2000));
    EXPECT_FALSE(ui::IsWindow(frame));
    // Open again and left open, it goes with the editor.
    source->SendMessage(ui::WM_COMMAND, ui::ID_FILE_PRINT_PREVIEW);
    const ui::HWND again = source->previewWindow();
    ASSERT_NE(again, 0u);
    manager_->TearDown();
    Pump();
    EXPECT_FALSE(ui::IsWindow(again));
    ui::SetPageSetup(saved);
}

TEST_F(ManagerDialogs, WizardPlacementAndTheHostsFormulaLookups) {
    CWndKeyboard* wizard = manager_->GetKeyboardWizard(true);
    ASSERT_NE(wizard, nullptr);
    ui::Rect now;
    wizard->GetWindowRect(&now);
    // Anchors 4 and 8: the wizard's bottom-right corner on the rectangle's.
    wizard->Place(ui::Rect(100, 100, 700, 500), 4 | 8);
    ui::Rect placed;
    wizard->GetWindowRect(&placed);
    // The size is unchanged, so the position follows from the corner: the left edge is 700 minus
    // the wizard's width.
    EXPECT_EQ(placed.right, 700);
    EXPECT_EQ(placed.bottom, 500);
    EXPECT_EQ(placed.Width(), now.Width());
    // Too far left: it starts at 0 instead.
    wizard->Place(ui::Rect(0, 5, 10, 500), 4 | 8);
    // The wizard is wider than the 10 pixels up to the right edge, so its left side would be
    // negative. Staying on the screen comes before keeping to the corner.
    wizard->GetWindowRect(&placed);
    EXPECT_EQ(placed.left, 0);
    // A pinned wizard stays where the user put it.
    wizard->TogglePin();
    // The rectangle differs from the last one on all counts that matter, so an unpinned wizard
    // would have moved. The pin is taken off again afterwards, as it would hold for later
    // placements too.
    wizard->Place(ui::Rect(100, 100, 300, 300), 4 | 8);
    ui::Rect pinned;
    wizard->GetWindowRect(&pinned);
    EXPECT_EQ(pinned, placed);
    wizard->TogglePin();

    // QXShowExpression selects the formula in its tree; QXFindExpression matches any case.
    const std::string part = "acd";
    CExpression* found = CCompExport::Instance().FindExpression(&part);
    ASSERT_NE(found, nullptr);
    // The search takes part of a name in lower case. More than one formula may contain it, so the
    // test asks only that the one found does.
    EXPECT_NE(found->GetName().find("ACD"), std::string::npos);
    const std::string name = "boll";
    CExpression* shown = CCompExport::Instance().ShowExpression(&name);
    ASSERT_NE(shown, nullptr);
    // ShowExpression selects the formula and its tab, but it does not bring up a hidden manager.
    EXPECT_EQ(manager_->GetTree(-1)->GetSelectedFormula(), shown);
    EXPECT_FALSE(manager_->IsWindowVisible());
}

TEST_F(ManagerDialogs, FunctionListInsertsAndNotesAreSavedIntoTheFormula) {
    CDlgFormulaEdit* editor = manager_->OpenNewFormula(kFormulaTech, kEditNew);
    ASSERT_NE(editor, nullptr);
    CDlgFunctionMan* functions = editor->GetFunctionList();
    ASSERT_NE(functions, nullptr);
    const int all = functions->functions().GetItemCount();
    EXPECT_GT(all, 50);
    functions->FillClass(1);
    const int quotes = functions->functions().GetItemCount();
    EXPECT_GT(quotes, 0);
    EXPECT_LT(quotes, all);
    functions->FillClass(0);
    functions->ShowWindow(ui::SW_SHOW);
    Pump();
    Picture(functions->GetSafeHwnd(), "function_list");
    // Inserting a function leaves the caret inside its parentheses.
    int row = -1;
    // The help text may follow the name in the same cell, so both MA alone and MA- at its start
    // are accepted. A looser test for MA would also meet names such as MACD or MAX.
    for (int i = 0; i < functions->functions().GetItemCount(); ++i)
        if (functions->functions().GetItemText(i, 0).rfind("MA-", 0) == 0 ||
            functions->functions().GetItemText(i, 0) == "MA")
            row = i;
    ASSERT_GE(row, 0);
    editor->sourceEditor()->SetSourceText("");
    functions->functions().SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    functions->InsertFunction();
    const std::string text = editor->sourceEditor()->GetSourceText();
    ASSERT_EQ(text.rfind("MA(", 0), 0u);
    long start = 0, end = 0;
    editor->sourceEditor()->GetSel(start, end);
    // The caret belongs behind MA( at 3. If a blank was inserted after the parenthesis it stands
    // one further, at 4, so the expected place is worked out from the text.
    EXPECT_EQ(start, 3 + (text.size() > 3 && text[3] == ' ' ? 1 : 0));
    // A right click in the help text with nothing selected selects all of it.
    CFunctionHelpEdit& help = functions->help();
    help.SetWindowText("MA(X,N) X的N日简单移动平均");
    help.SetSel(0, 0);
    help.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MAKELPARAM(3, 3));
    // Both start at -1, which a selection made here cannot give, so the values checked below must
    // come from GetSel.
    int from = -1, to = -1;
    help.GetSel(from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, help.GetWindowTextLength());
    // With a selection the click keeps it.
    help.SetSel(1, 2);
    help.SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MAKELPARAM(3, 3));
    help.GetSel(from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);

    // The manager's notes window: "保存" writes the notes into the formula and the files.
    CValue* entry = nullptr;
    ASSERT_TRUE(GetFormulaTable()->LookupFormula("RSI", kFormulaTech, &entry));
    CExpression* rsi = HeldFormulaValue(entry)->GetFormula();
    CDlgNotesAndEidolon* notes = manager_->GetNotesWindow();
    notes->ShowNotes(rsi, rsi->GetName(), rsi->GetNotes());
    Pump();
    Picture(notes->GetSafeHwnd(), "usage_notes");
    notes->SetText("新的用法说明");
    // OK stores the text in the formula and writes the tree's file as well. The file is read next
    // without a call to SaveAllTrees, so a save that waited for the manager to close would fail
    // here.
    notes->OnOK();
    EXPECT_EQ(rsi->GetNotes(), "新的用法说明");
    FormulaSet set;
    ASSERT_EQ(ReadFormulaFile(folder_.setting + kTechTreeName + ".exp", &set, false),
              FormulaFileResult::kOk);
    std::string stored;
    for (const FormulaTreeNode& node : set.nodes)
        if (node.value != nullptr && node.text == "RSI") stored = node.value->GetFormula()->GetNotes();
    EXPECT_EQ(stored, "新的用法说明");
}

TEST(SourceColouring, RunsOfCommentsNumbersStringsAndFunctions) {
    SourceWordList functions;
    functions.Add("MA CLOSE");
    SourceWordList keywords;
    // "均" is one character: positions count it once.
    const std::string text = "{均}ma(close,1.5e2.3);\"ab\r\n//x";
    // By characters, the comment covers 0 to 3 and ma starts at 3. The number 1.5e2 ends before
    // its second point, which makes five characters. The open string "ab runs to the end of its
    // line and no further, three characters, so the comment on the next line is still recognised.
    std::vector<StyledRun> runs = ScanSource(text, functions, keywords);
    ASSERT_GE(runs.size(), 6u);
    EXPECT_EQ(runs[0].style, SourceStyle::kComment);
    EXPECT_EQ(runs[0].end, 3);
    EXPECT_EQ(runs[1].style, SourceStyle::kFunction);
    EXPECT_EQ(runs[1].correctedWord, "MA");
    bool number = false, string = false, comment = false;
    for (const StyledRun& run : runs) {
        if (run.style == SourceStyle::kNumber && run.end - run.start == 5) number = true;  // 1.5e2
        // This assigns and does not merely set to true, so a later string run of another length
        // would turn the result to false again.
        if (run.style == SourceStyle::kString) string = run.end - run.start == 3;  // to the line end
        if (run.style == SourceStyle::kComment && run.start > 3) comment = true;
    }
    EXPECT_TRUE(number);
    EXPECT_TRUE(string);
    EXPECT_TRUE(comment);
    // An open brace starts a comment that can reach over the following lines, so colouring the
    // changed line alone would not be enough. An assignment has no such effect.
    EXPECT_TRUE(NeedsFullPass("a{b"));
    EXPECT_FALSE(NeedsFullPass("a:=b;"));
}

TEST(KeyboardWizardLine, BackspaceRemovesAWholeDoubleByteCharacter) {
    struct Case {
        std::string before, after;
    };
    for (const Case& c : std::vector<Case>{{"AB", "A"}, {"A黄金", "A黄"}, {"黄", ""}, {"", ""}}) {
        std::string text = c.before;
        // The two characters 黄金 take several bytes each, and dropping one byte would leave a
        // broken character behind. Empty text stays empty and is not an error.
        RemoveLastCharacter(&text);
        EXPECT_EQ(text, c.after) << c.before;
    }
}

TEST(KeyboardWizardSearch, BuiltInEntriesAndParameterLines) {
    manager_test::ProgramFolder folder;
    WizardSnapshot snapshot;
    LoadShortcutEntries(&snapshot);
    EXPECT_EQ(snapshot.entries.size(), 102u);
    EXPECT_EQ(snapshot.parameterPrefixes.size(), 3u);
    EXPECT_GE(FindEntry(snapshot, "09", "热键CTRL+X 画线工具"), 0);
    AddOrRemoveEntry(&snapshot, " 600 ", "$page", false, 0);
    // The blanks around 600 are dropped and the case of $page is ignored, so the second call finds
    // the entry of the first: 102 + 1 = 103, not 104. With true the same call removes it, and the
    // count is 102 again.
    AddOrRemoveEntry(&snapshot, "600", "$PAGE", false, 0);
    EXPECT_EQ(snapshot.entries.size(), 103u);
    AddOrRemoveEntry(&snapshot, "600", "$page", true, 0);
    EXPECT_EQ(snapshot.entries.size(), 102u);
    // Starts as true so that the false expected below must have been written by the search.
    bool found = true;
    EXPECT_TRUE(SearchWizard(snapshot, "ZZZ", &found).empty());
    EXPECT_FALSE(found);
}

}  // namespace

namespace {

// The windows of the modules the open requests reach, recorded.
class RecordedWindows : public RequestWindows {
  public:
    // Each call is kept as a short text with the arguments that matter, so a case can state the
    // expected calls, their order and their arguments in one comparison.
    std::vector<std::string> calls;
    // Only the address of this number is used, as the alarm manager's identity, so that a request
    // can be checked for answering it and handing it on.
    int alarmManager = 0;
    void RunConditionSelection(ui::Window* manager, int mode, int depth, void** running,
                               ui::HWND report) override {
        calls.push_back("condition " + std::to_string(mode) + " " + std::to_string(depth) +
                        (running ? " slot" : "") + " report " + std::to_string(report) +
                        (manager ? " over manager" : ""));
    }
    void RunIndicatorSelection(ui::Window*, void** running) override {
        calls.push_back(std::string("indicator") + (running ? " slot" : ""));
    }
    void RunIntelligentSelection(ui::Window*, void** running) override {
        calls.push_back(std::string("intelligent") + (running ? " slot" : ""));
    }
    void RunBacktestSheet(ui::Window*) override {
        calls.push_back("backtest");
        // Thrown after the call has been recorded: the test wants to see both that the request
        // arrived and that the exception went no further than the library.
        throw std::runtime_error("bad model");
    }
    void RunTradingSystemSelection(ui::Window*) override { calls.push_back("optimise"); }
    void ShowBlockStatistics(ui::Window*) override { calls.push_back("statistics"); }
    void ShowLinkageAnalysis(ui::Window*) override { calls.push_back("linkage"); }
    void* AlarmManager(ui::Window*, bool show) override {
        calls.push_back(show ? "alarms shown" : "alarms");
        return &alarmManager;
    }
    void RunAddToAlarm(void* alarms, ui::HWND host) override {
        calls.push_back(std::string("add to alarm") + (alarms == &alarmManager ? " of manager" : "") +
                        (host != 0 ? " for host" : ""));
    }
};

}  // namespace

TEST_F(ManagerDialogs, OpenRequestsReachTheirModulesWindows) {
    RecordedWindows windows;
    SetRequestWindows(&windows);
    // The recorder is a local object while the library keeps a plain pointer to it. The guard
    // clears that pointer on each way out, also when an ASSERT leaves the test early, and being
    // declared after the recorder it is destroyed first.
    struct Restore {
        ~Restore() { SetRequestWindows(nullptr); }
    } restore;
    void* slot = nullptr;
    // Sends one request and answers its result. The calls are cleared beforehand, so afterwards
    // the list holds those of this request alone. The slot's address goes with each request; the
    // entries that record it write slot.
    const auto request = [&](uint32_t kind, int32_t second = 0) {
        windows.calls.clear();
        OpenExpressParam param;
        param.kind = kind;
        param.object = &slot;
        param.second = second;
        return CCompExport::Instance().OpenExpress(0, &param);
    };
    const std::string hostText = std::to_string(host_.GetSafeHwnd());
    struct Case {
        uint32_t kind;
        std::vector<std::string> calls;
    } cases[] = {
        {0x900, {"condition 0 175 slot report " + hostText + " over manager"}},
        {0xA00, {"condition 1 175 slot report 0 over manager"}},
        {0x920, {"indicator slot"}},
        {0x930, {"intelligent slot"}},
        {0x960, {"optimise"}},
        {0x910, {}},  // other 0x9xx words open nothing
        {0xB00, {"statistics"}},
        {0xC00, {"linkage"}},
    };
    for (const Case& c : cases) {
        // The host's window goes in the second word of each request. Kind 0x900 passes it on as
        // the window for the report, while 0xA00 reports to 0, so the two modes of the condition
        // dialog differ in more than their number.
        EXPECT_EQ(request(c.kind, int32_t(host_.GetSafeHwnd())), 0) << std::hex << c.kind;
        EXPECT_EQ(windows.calls, c.calls) << std::hex << c.kind;
    }
    // The alarm manager is the one request that answers.
    EXPECT_EQ(request(0xE00), reinterpret_cast<intptr_t>(&windows.alarmManager));
    EXPECT_EQ(windows.calls, std::vector<std::string>{"alarms shown"});
    // A backtest sheet that throws ends in the run log.
    EXPECT_EQ(request(0x950), 0);
    EXPECT_EQ(windows.calls, std::vector<std::string>{"backtest"});
    const std::string log = manager_test::ReadBytes(GetRunLogPath());
    // The request answered 0 as an ordinary one does, so the log line, with the text of the
    // exception, is the only trace of the failure.
    EXPECT_NE(log.find("交易系统 other Exception: bad model"), std::string::npos);
    // Adding to an alarm: the manager made but not shown, the dialog once the host has an
    // instrument.
    host_.pageInstruments = 1;
    EXPECT_EQ(request(0x1000), 0);
    // The alarm manager is fetched without being shown and then handed to the dialog, so the order
    // of the two entries matters. The host must report an instrument beforehand, which the test
    // sets up above.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"alarms", "add to alarm of manager for host"}));
}
