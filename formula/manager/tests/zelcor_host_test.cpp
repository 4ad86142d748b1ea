// libZelcor.so loaded by name from a program folder, driven by a small host window that speaks
// the host channel the way the quotation client does: the handshake, the formula table filled
// from the shipped files, the open requests and the host's messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/library.h"
#include "base/path.h"
#include "base/text.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_library.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "manager_test_support.h"
#include "ui/message_box.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

using TavOpenCompileFn = intptr_t (*)(ui::HWND, int**, int);
using TavCloseCompileFn = int (*)(int);
using TavOpenExpressFn = intptr_t (*)(int, OpenExpressParam*);
using TavOnMessageFn = int (*)(ui::UINT, ui::WPARAM, ui::LPARAM);
using FindExpressionFn = CExpression* (*)(const std::string*);

// Cancels the modal dialog with this title from a timer, inside the loop that runs it.
void CancelModalDialogSoon(const std::string& title) {
    static std::string wanted;
    wanted = title;
    ui::SetTimer(0, 0, 50, [](ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (ui::IsWindowVisible(h) && ui::GetWindowText(h) == wanted) {
                ui::KillTimer(0, id);
                ui::PostMessage(h, ui::WM_COMMAND, ui::IDCANCEL, 0);
                return;
            }
        }
    });
}

// The first window below `parent` (depth first) with this control id.
ui::HWND FindDescendant(ui::HWND parent, int id) {
    for (ui::HWND child = ui::GetWindow(parent, ui::GW_CHILD); child != 0;
         child = ui::GetWindow(child, ui::GW_HWNDNEXT)) {
        if (ui::GetDlgCtrlID(child) == id) return child;
        if (ui::HWND found = FindDescendant(child, id)) return found;
    }
    return 0;
}

ui::HWND FindTopLevel(const std::string& title) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::GetWindowText(h) == title) return h;
    return 0;
}

class ZelcorHost : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        const char* bin = std::getenv("SUITE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const std::string library = std::string(bin) + "/libZelcor.so";
        ASSERT_EQ(::symlink(library.c_str(), (folder_.native + "/libZelcor.so").c_str()), 0);
        for (const char* name :
             {kTechTreeName, kExplorerTreeName, kSystemTreeName, kKColorTreeName}) {
            ASSERT_TRUE(
                base::AtomicCopyFile(base::WinPath(SUITE_DIST_DIR "/Setting/") + name + ".exp",
                                     folder_.setting + name + ".exp"));
        }
        std::string error;
        ASSERT_TRUE(module_.Load("Zelcor")) << module_.error();
        ASSERT_TRUE(host_.CreateMessageOnly());
    }
    void TearDown() override {
        Entry<TavCloseCompileFn>("TavCloseCompile")(0);
        host_.DestroyWindow();
        module_.Free();
    }
    template <typename Fn>
    Fn Entry(const char* name) {
        Fn f = module_.Function<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    intptr_t Open(int mode) {
        return Entry<TavOpenCompileFn>("TavOpenCompile")(host_.GetSafeHwnd(), nullptr, mode);
    }
    CExpression* Find(const std::string& text) {
        return Entry<FindExpressionFn>("QXFindExpression")(&text);
    }
    intptr_t Express(uint32_t kind, void* object = nullptr) {
        OpenExpressParam param;
        param.kind = kind;
        param.object = object;
        return Entry<TavOpenExpressFn>("TavOpenExpress")(ui::SW_SHOW, &param);
    }

    manager_test::ProgramFolder folder_;
    base::LoadedModule module_;
    manager_test::TestHost host_;
};

TEST_F(ZelcorHost, OnlyTheSevenEntriesAreExported) {
    for (const char* name : {"TavOpenCompile", "TavCloseCompile", "TavOpenExpress", "TavOnMessage",
                             "QXShowExpression", "QXFindExpression", "SetControlColor"}) {
        EXPECT_NE(base::ModuleExport(module_.get(), name), nullptr) << name;
    }
    // The library's own copies of the engine and the foundation stay hidden.
    EXPECT_EQ(base::ModuleExport(module_.get(), "_Z15GetFormulaTablev"), nullptr);
    EXPECT_EQ(base::ModuleExport(module_.get(), "_Z11ConnectHostj"), nullptr);
}

TEST_F(ZelcorHost, HandshakeBindsTheHostTablesAndLoadsTheShippedFormulas) {
    // The start-up call makes the hidden manager window and answers its handle.
    const intptr_t window = Open(static_cast<int>(CompileOpenMode::kStartup));
    EXPECT_NE(window, 0);
    EXPECT_TRUE(ui::IsWindow(ui::HWND(window)));
    EXPECT_FALSE(ui::IsWindowVisible(ui::HWND(window)));
    ASSERT_EQ(host_.requests.size(), 1u);
    EXPECT_EQ(host_.requests[0], kRequestHandshake);
    CValue* value = nullptr;
    EXPECT_TRUE(host_.functions.Lookup("MA", &value));  // the built-ins, in the host's table
    ASSERT_TRUE(host_.formulas.LookupFormula("MACD", kFormulaTech, &value));
    CExpression* macd = static_cast<CExpValue*>(value)->GetFormula();
    EXPECT_TRUE(host_.formulas.LookupFormula("MA交易系统", kFormulaSystem, &value));
    // The host heard of every common indicator, with the value its table keeps.
    ASSERT_EQ(host_.notices.size(), 13u);
    for (const auto& [notice, operation] : host_.notices) {
        EXPECT_EQ(operation, '+');
        auto* held = static_cast<CExpValue*>(notice);
        CValue* entry = nullptr;
        ASSERT_TRUE(
            host_.formulas.LookupFormula(held->GetFormula()->GetName(), kFormulaTech, &entry));
        EXPECT_EQ(entry, notice);
    }

    // A second call only reaches the existing manager; mode 1 hands out the object.
    EXPECT_NE(Open(static_cast<int>(CompileOpenMode::kOwnProcess)), 0);
    EXPECT_EQ(host_.requests.size(), 1u);

    CExpression* found = Find("macd");
    ASSERT_NE(found, nullptr);
    EXPECT_NE(base::ToUpperText(found->GetName()).find("MACD"), std::string::npos);
    EXPECT_EQ(Find("NO SUCH FORMULA"), nullptr);

    // New source from the host: refused when it does not compile, else taken into the same
    // object that the host's indicators point at.
    auto onMessage = Entry<TavOnMessageFn>("TavOnMessage");
    const ui::UINT drag = ui::RegisterWindowMessage("Compile Drag Data");
    const std::string bad = "DIF:EMA(CLOSE,;";
    EXPECT_EQ(onMessage(drag, ui::PackPtr<ui::WPARAM>(&bad), ui::PackPtr(macd)), 0);
    EXPECT_NE(macd->GetSourceText().find("DEA"), std::string::npos);
    const std::string good = "DIF:EMA(CLOSE,5)-EMA(CLOSE,10);";
    EXPECT_EQ(onMessage(drag, ui::PackPtr<ui::WPARAM>(&good), ui::PackPtr(macd)), 1);
    ASSERT_TRUE(host_.formulas.LookupFormula("MACD", kFormulaTech, &value));
    EXPECT_EQ(static_cast<CExpValue*>(value)->GetFormula(), macd);
    EXPECT_EQ(macd->GetSourceText(), good);
    EXPECT_EQ(onMessage(drag, kDragRefreshMark, ui::PackPtr(macd)), 0);

    // Saving every tree writes the changed formula to its tree's file.
    EXPECT_EQ(Express(kOpenSaveAll), 0);
    FormulaSet saved;
    ASSERT_EQ(ReadFormulaFile(folder_.setting + kTechTreeName + ".exp", &saved, false),
              FormulaFileResult::kOk);
    bool savedGood = false;
    for (const FormulaTreeNode& node : saved.nodes) {
        if (node.value != nullptr && node.value->GetFormula()->GetName() == "MACD") {
            savedGood = node.value->GetFormula()->GetSourceText() == good;
        }
    }
    EXPECT_TRUE(savedGood);
}

TEST_F(ZelcorHost, ShortHandshakeReplyLeavesTheLibraryUnbound) {
    for (const int count : {8, 9, 10}) {
        host_.slotCount = count;
        Open(static_cast<int>(CompileOpenMode::kStartup));
        // Nothing of the host's was taken: its tables stay empty.
        EXPECT_EQ(host_.functions.GetCount(), 0) << count;
        EXPECT_EQ(host_.formulas.GetCount(), 0) << count;
        // The library works on its own tables, with the shipped formulas.
        EXPECT_NE(Find("KDJ"), nullptr) << count;
        Entry<TavCloseCompileFn>("TavCloseCompile")(0);
    }
}

TEST_F(ZelcorHost, OpenRequestsOpenTheLibraryWindows) {
    EXPECT_EQ(Entry<TavOpenExpressFn>("TavOpenExpress")(ui::SW_SHOW, nullptr), 0);
    // Before TavOpenCompile the manager is made without a host: the library's own tables.
    EXPECT_EQ(Express(kOpenNothing), 0);
    EXPECT_TRUE(host_.requests.empty());
    EXPECT_NE(Find("RSI"), nullptr);
    Entry<TavCloseCompileFn>("TavCloseCompile")(0);

    Open(static_cast<int>(CompileOpenMode::kStartup));
    CExpression* formula = Find("MA");
    // Windows of this build: the notes and parameter windows answer 1, the wizard its window,
    // a new formula the edit dialog; the others answer as for a window that does not exist.
    EXPECT_EQ(Express(0x200u, formula), 1);
    EXPECT_EQ(Express(0x300u, formula), 1);
    EXPECT_EQ(Express(0x200u, nullptr), 0);
    EXPECT_EQ(Express(0x500u, nullptr), 0);
    OpenExpressParam show(0x600);
    const intptr_t wizard = Entry<TavOpenExpressFn>("TavOpenExpress")(ui::SW_HIDE, &show);
    EXPECT_NE(wizard, 0);
    EXPECT_TRUE(ui::IsWindow(ui::HWND(wizard)));
    EXPECT_NE(Express(0xF00u), 0);
    // A formula tree inside a host window: the technical indicators, refilled after changes.
    ui::Window page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", ui::WS_POPUP, 0, 0, 200, 300, 0, 0));
    const intptr_t tree = Express(0x401u, &page);
    ASSERT_NE(tree, 0);
    EXPECT_NE(ui::GetWindow(page.GetSafeHwnd(), ui::GW_CHILD), 0u);
    page.DestroyWindow();
    for (const uint32_t kind : {0x100u, 0x1100u, 0xD00u, 0x910u}) {
        EXPECT_EQ(Express(kind, formula), 0) << std::hex << kind;
    }
    // The condition selection (0x900, 0xA00) runs modally; its own tests drive it.
    // The alarm manager answers itself; the block statistics and the linkage analysis open
    // their modeless windows.
    EXPECT_NE(Express(0xE00u), 0);
    EXPECT_EQ(Express(0xB00u), 0);
    std::vector<std::string> linkageBoxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        linkageBoxes.push_back(call.text);
        return ui::IDOK;
    });
    EXPECT_EQ(Express(0xC00u), 0);
    ui::test::SetMessageBoxHook(nullptr);
    ASSERT_EQ(linkageBoxes.size(), 1u) << "no group file";
    for (const char* caption : {"板块分析 ", "联动分析"}) {
        const ui::HWND window = FindTopLevel(caption);
        ASSERT_NE(window, 0u) << caption;
        ui::SendMessage(window, ui::WM_COMMAND, ui::IDCANCEL, 0);
    }
    // The backtest sheet and the trading-system selection run modally inside the call.
    CancelModalDialogSoon("系统评测-选择方法");
    EXPECT_EQ(Express(0x950u, formula), 0);
    CancelModalDialogSoon("交易优选");
    EXPECT_EQ(Express(0x960u, formula), 0);
    // The browser runs modally inside the call; cancelled, it answers 0 and the host hears of
    // the cancel for the kinds that ask for it.
    for (const uint32_t kind : {0x701u, 0x721u, 0x801u}) {
        CancelModalDialogSoon("公式选择");
        EXPECT_EQ(Express(kind, formula), 0) << std::hex << kind;
    }
    EXPECT_NE(std::find(host_.requests.begin(), host_.requests.end(), ui::WPARAM(29881)),
              host_.requests.end());
    // Adding to an alarm asks the host for its page's instruments; with none the user is told.
    std::vector<std::string> boxes;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        boxes.push_back(call.text);
        return ui::IDOK;
    });
    host_.pageInstruments = 0;
    EXPECT_EQ(Express(kOpenAddToAlarm), 0);
    ui::test::SetMessageBoxHook(nullptr);
    EXPECT_EQ(host_.requests.back(), kRequestPageInstruments);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "没有加入！");
}

TEST_F(ZelcorHost, ANewIndicatorIsWrittenFixedSavedAndFoundAfterARestart) {
    ASSERT_NE(Open(static_cast<int>(CompileOpenMode::kStartup)), 0);
    // The host asks for a new indicator: the edit dialog opens over the hidden manager.
    ASSERT_NE(Express(0xF00u), 0);
    const ui::HWND editor = FindTopLevel("技术指标-新建");
    ASSERT_NE(editor, 0u);
    ASSERT_TRUE(ui::IsWindowVisible(editor));
    ui::SetDlgItemText(editor, 1074, "hosttrend");
    const ui::HWND source = FindDescendant(editor, 1026);
    ASSERT_NE(source, 0u);
    // With an error the compile lists it at its place.
    ui::SetWindowText(source, "MID:=MA(CLOSE,5);\r\nUP:MID*+;");
    ui::SendMessage(editor, ui::WM_COMMAND, 1006, 0);
    const ui::HWND errors = FindDescendant(editor, 1104);
    ASSERT_NE(errors, 0u);
    ASSERT_GE(ui::SendMessage(errors, ui::LVM_GETITEMCOUNT, 0, 0), 1);
    CValue* value = nullptr;
    EXPECT_FALSE(host_.formulas.LookupFormula("HOSTTREND", kFormulaTech, &value));
    // Fixed and saved: the formula is in the host's table and in the tree's file.
    ui::SetWindowText(source, "MID:=MA(CLOSE,5);\r\nUP:MID*1.02;");
    ui::SendMessage(editor, ui::WM_COMMAND, 7056, 0);
    EXPECT_FALSE(ui::IsWindowVisible(editor));
    ASSERT_TRUE(host_.formulas.LookupFormula("HOSTTREND", kFormulaTech, &value));
    FormulaSet set;
    ASSERT_EQ(ReadFormulaFile(folder_.setting + kTechTreeName + ".exp", &set, false),
              FormulaFileResult::kOk);
    bool inFile = false;
    for (const FormulaTreeNode& node : set.nodes) inFile |= node.text == "HOSTTREND";
    EXPECT_TRUE(inFile);
    // After a restart of the library the formula is loaded again.
    Entry<TavCloseCompileFn>("TavCloseCompile")(0);
    host_.formulas.FreeValues();
    ASSERT_NE(Open(static_cast<int>(CompileOpenMode::kStartup)), 0);
    EXPECT_NE(Find("HOSTTREND"), nullptr);
}

}  // namespace
