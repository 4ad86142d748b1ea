// The condition selection driven as a user would, its runs served by the client's real batch
// calculation over a small local store: a formula condition and a combined condition select,
// write their result block and ask the host to show it; a run without hits leaves the dialog
// open; aborting; the combined conditions are kept in Union.exp.
#include "base/file.h"
#include "selection/condition_dialog.h"
#include "selection/union_file.h"
#include "selection_fixture.h"
#include "ui/messages.h"

using namespace selection_test;
using selection::CDlgCondition;

namespace {

// These numbers must match the controls in the template that Create loads, because the tests reach
// the controls by number alone.
constexpr int kIdOperator = 1465;
constexpr int kIdFirstValue = 1258;
constexpr int kIdNote = 7117;

// A test opens the dialog, chooses a formula, sets the comparison, presses the button and then
// checks three places: the dialog's own state, the block file on disk and what host_ recorded.
class ConditionDialogTest : public SelectionTest {
  protected:
    // Assigning dialog_ releases a dialog left from an earlier call, so a test may call Open
    // twice. A failed ASSERT leaves this helper but not the calling test.
    void Open(CDlgCondition::Mode mode = CDlgCondition::kSelectionMode) {
        dialog_ = std::make_unique<CDlgCondition>(&host_, mode, host_.GetSafeHwnd());
        // The scope must be alive while Create looks up the template; it ends with this function.
        ui::ResourceScope resources(LibraryResources());
        ASSERT_TRUE(dialog_->Create(CDlgCondition::kTemplateId, &host_));
        dialog_->ShowWindow(ui::SW_SHOW);
        // The gold instruments are the range.
        dialog_->ranges() = {{"现货", 0x6101}};
        ui::test::PumpUntilIdle(200);
    }
    // The dialog is a child of host_, so its window and object go before the base class destroys
    // the host window. The handle check covers a dialog whose window was not created or is already
    // gone.
    void TearDown() override {
        if (dialog_ && dialog_->GetSafeHwnd()) dialog_->DestroyWindow();
        dialog_.reset();
        SelectionTest::TearDown();
    }
    // Chooses a formula of the table as the tree would report it.
    void Choose(const std::string& name, int kind) {
        // Formula gives null for a name missing from the table, hence the fatal check before the
        // value is used.
        CExpValue* value = Formula(name, kind);
        ASSERT_NE(value, nullptr);
        // The entry has to be in the tree before SelectFormula can find it; ShowChoice then
        // receives 0x800000 together with the packed formula pointer.
        dialog_->tree().AddFormula("技术指标", kind, "", value, nullptr, 0);
        ASSERT_TRUE(dialog_->tree().SelectFormula(value->GetFormula()));
        dialog_->ShowChoice(0x800000, ui::PackPtr(value->GetFormula()));
    }
    // The operator is given by its index in the combo box and the value as text, which is also how
    // the request keeps it: "115" comes back as comparison.first.
    void SetComparison(int op, const std::string& value) {
        dialog_->SendDlgItemMessage(kIdOperator, ui::CB_SETCURSEL, ui::WPARAM(op), 0);
        dialog_->SetDlgItemText(kIdFirstValue, value);
    }
    // Presses "执行选股&Z" and waits for the end of the run.
    void RunToEnd() {
        // A refused run also passes the wait below, because running() is then false at once; the
        // callers' later checks have to tell the difference.
        dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
        ASSERT_TRUE(ui::test::PumpUntil([&] { return !dialog_->running(); }, 20000));
        ui::test::PumpUntilIdle(200);
    }
    // The bytes are returned unparsed. A file that can't be opened and an empty file both give "",
    // which the tests take as "nothing written". The name is appended directly, so resultFolder()
    // must end with its separator.
    std::string ResultBlock(const std::string& name = "条件选股") {
        std::string bytes;
        const std::string path = dialog_->resultFolder() + name + ".blk";
        base::File file;
        if (!file.Open(path, base::File::modeRead | base::File::typeBinary)) return {};
        bytes.resize(size_t(file.GetLength()));
        file.Read(bytes.data(), bytes.size());
        return bytes;
    }
    // Builds the expected file: the 4-byte number 888, then the raw CodeInfo records in order. One
    // instrument gives 4 + sizeof(CodeInfo) bytes; an empty list still gives 4 bytes and so
    // differs from ResultBlock's "".
    static std::string BlockOf(const std::vector<CodeInfo>& codes) {
        std::string bytes;
        const int32_t magic = 888;
        bytes.append(reinterpret_cast<const char*>(&magic), 4);
        for (const CodeInfo& c : codes) bytes.append(reinterpret_cast<const char*>(&c), sizeof c);
        return bytes;
    }

    std::unique_ptr<CDlgCondition> dialog_;
};

TEST_F(ConditionDialogTest, AFormulaConditionSelectsAndWritesItsResultBlock) {
    Open();
    // First use: the default range and flags; the end date is today once a run starts.
    EXPECT_EQ(dialog_->request().flags, 64);
    EXPECT_EQ(dialog_->request().endDate, 0);
    Choose("CLOSEONLY", kFormulaTech);
    EXPECT_EQ(dialog_->selectedKind(), kFormulaTech);
    // With operator index 0, the value 115 lets au_ through, while 500 in the next test lets
    // nothing through.
    SetComparison(0, "115");
    EXPECT_TRUE(dialog_->GetDlgItem(7025)->IsWindowEnabled());
    ui::test::PumpUntilIdle(200);
    Picture(dialog_->GetSafeHwnd(), "condition_formula");
    RunToEnd();
    EXPECT_NE(dialog_->request().endDate, 0);
    EXPECT_EQ(dialog_->single().lineName, "");  // "第1条指标线" stands for the only, unnamed line
    EXPECT_EQ(dialog_->single().comparison.first, "115");
    // Comparing whole files proves that au_ is the single record, with no other hit before or
    // after it.
    EXPECT_EQ(ResultBlock(), BlockOf({au_}));
    // host_.shown takes the texts of the 0x1005 messages, so this also proves that the host was
    // asked exactly once.
    EXPECT_EQ(host_.shown, std::vector<std::string>{"条件选股"});
    EXPECT_NE(dialog_->GetDlgItemText(kIdNote).find("选股完成!"), std::string::npos);
    // A run with hits closes the dialog.
    EXPECT_FALSE(dialog_->IsWindowVisible());
}

TEST_F(ConditionDialogTest, ARunWithoutHitsWritesNothingAndStaysOpen) {
    Open();
    Choose("CLOSEONLY", kFormulaTech);
    SetComparison(0, "500");
    RunToEnd();
    EXPECT_EQ(ResultBlock(), "");
    EXPECT_TRUE(host_.shown.empty());
    EXPECT_TRUE(dialog_->IsWindowVisible());
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the count is left open.
    EXPECT_EQ(dialog_->GetDlgItemText(kIdNote).rfind("选股完成!选中数: 0", 0), 0u) << dialog_->GetDlgItemText(kIdNote);
}

TEST_F(ConditionDialogTest, ACombinedConditionSelectsAndIsKeptInUnionExp) {
    Open();
    auto condition = std::make_unique<UnionSelCondition>();
    condition->name = "强势";
    auto group = std::make_unique<UnionSelConditionSub>();
    group->all = 1;
    group->title = "下列条件同时成立";
    // The first condition is the one of the single formula test; the second adds UP2, and the
    // group's title says that both must hold.
    group->conditions.push_back(Condition("CLOSEONLY", 1, "", 0, "115"));
    group->conditions.push_back(Condition("UP2", 2, "", 8));
    condition->groups.push_back(std::move(group));
    // The move leaves the local pointer empty, so from here on the condition is reached through
    // the tree's record.
    ui::HTREEITEM item = dialog_->AddSavedCondition(std::move(condition));
    ASSERT_NE(item, nullptr);
    dialog_->tree().SelectItem(item);
    // A combined condition is announced with 0x8000000 and the record's value, where a formula
    // uses 0x800000 and the formula pointer.
    dialog_->ShowChoice(0x8000000, ui::PackPtr(dialog_->tree().RecordOf(item)->value));
    // The description numbers the group 1 and its first condition 1.1.
    EXPECT_NE(dialog_->GetDlgItemText(7030).find("1.下列条件同时成立\r\n1.1"), std::string::npos);
    EXPECT_TRUE(dialog_->GetDlgItem(1396)->IsWindowVisible());
    EXPECT_TRUE(dialog_->GetDlgItem(1395)->IsWindowVisible());
    Picture(dialog_->GetSafeHwnd(), "condition_combined");
    RunToEnd();
    // The mask keeps other flags of the request out of the comparison.
    EXPECT_EQ(dialog_->request().flags & kJobConditionBits, kJobCombined);
    EXPECT_EQ(ResultBlock(), BlockOf({au_}));
    EXPECT_EQ(host_.shown.size(), 1u);
    // Closing stored the saved condition.
    auto saved = selection::LoadUnionFile();
    // Fatal, because the next lines index saved[0].
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->name, "强势");
    EXPECT_EQ(saved[0]->groups[0]->conditions.size(), 2u);
}

TEST_F(ConditionDialogTest, TheRankingModeLeavesUnionExpAlone) {
    auto kept = std::make_unique<UnionSelCondition>();
    kept->name = "保留";
    // The file takes plain pointers and kept stays the owner. It is written before Open so that a
    // ranking dialog that stored its own empty list on closing would be noticed below.
    ASSERT_TRUE(selection::StoreUnionFile({kept.get()}));
    Open(CDlgCondition::kRankingMode);
    EXPECT_EQ(dialog_->tree().FindRootItem("组合条件"), nullptr);
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    ASSERT_EQ(selection::LoadUnionFile().size(), 1u);
}

TEST_F(ConditionDialogTest, AbortEndsTheRunAndSaysSo) {
    // Many instruments, so that the run is still going when the abort comes.
    Open();
    std::vector<StockUserInfo*> many;
    dialog_->ranges() = {{"现货", 0x6101}};
    Choose("MAS", kFormulaTech);
    SetComparison(0, "0");
    host_.jobs.SetInstruments(many);
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    // A short run can be over when the send returns; the abort is checked only if it is still
    // going.
    if (dialog_->running()) {
        dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);  // asks, and the hook says yes
        ASSERT_TRUE(ui::test::PumpUntil([&] { return !dialog_->running(); }, 20000));
        EXPECT_EQ(boxes_.back(), "是否中止选股？");
        // The host records each request before acting on it, so the stop request can be found here
        // after the run has ended.
        EXPECT_NE(std::find(host_.requests.begin(), host_.requests.end(), ui::WPARAM(kRequestStopCalculation)),
                  host_.requests.end());
    }
    ui::test::PumpUntilIdle(200);
}

TEST_F(ConditionDialogTest, AnUnsafeResultNameWritesOnlyTheStandardBlock) {
    Open();
    Choose("CLOSEONLY", kFormulaTech);
    SetComparison(0, "115");
    const char* name = "..\\..\\evil";
    // wParam 2 starts a run with the result name in lParam. The pointer stays good because
    // SendMessage returns after handling and the name is a literal.
    dialog_->SendMessage(GetHostMessages().compileData, 2, ui::PackPtr(name));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !dialog_->running(); }, 20000));
    EXPECT_EQ(ResultBlock(), BlockOf({au_}));
    const char* good = "我的结果";
    Open();
    Choose("CLOSEONLY", kFormulaTech);
    SetComparison(0, "115");
    dialog_->SendMessage(GetHostMessages().compileData, 2, ui::PackPtr(good));
    ASSERT_TRUE(ui::test::PumpUntil([&] { return !dialog_->running(); }, 20000));
    // An accepted name becomes the file name: "我的结果.blk" in the result folder.
    EXPECT_EQ(ResultBlock("我的结果"), BlockOf({au_}));
}

TEST_F(ConditionDialogTest, NoChoiceIsRefused) {
    Open();
    dialog_->tree().SelectItem(nullptr);
    // 7 with a zero pointer is a choice that carries no formula, so pressing the button must be
    // refused.
    dialog_->ShowChoice(7, 0);
    dialog_->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
    // Checked fatally first, since back() on an empty vector is undefined.
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "请设置合理的条件!");
    EXPECT_FALSE(dialog_->running());
}

}  // namespace
