// The shipped formula files and the start-up load of the four trees into the formula table.
#include "formula_manager/formula_trees.h"

#include <gtest/gtest.h>

#include <set>

#include "base/file.h"
#include "base/path.h"
#include "formula/engine_context.h"
#include "formula/errors.h"
#include "formula/expression.h"
#include "formula/value.h"
#include "formula_manager/default_formulas.h"
#include "manager_test_support.h"

namespace {

// The tables are reset before each test, and the folder member gives each one an empty place of
// its own. InstallShippedFiles copies the four distributed files to the paths FormulaTrees itself
// answers, so a following Load reads the copies and a save cannot touch the distribution.
class FormulaTreesTest : public ::testing::Test {
  protected:
    void SetUp() override { manager_test::ResetSharedTables(); }

    // The shipped files into the test's Setting folder.
    void InstallShippedFiles() {
        for (const char* name :
             {kTechTreeName, kExplorerTreeName, kSystemTreeName, kKColorTreeName}) {
            const std::string from = base::WinPath(SUITE_DIST_DIR "/Setting/") + name + ".exp";
            ASSERT_TRUE(base::AtomicCopyFile(from, FormulaTrees::SettingsPath(name))) << from;
        }
    }

    // Finds a formula by name and kind, null when the table has none. The cast relies on the
    // formula table holding CExpValue entries only.
    CExpression* Find(int kind, const std::string& name) {
        CValue* value = nullptr;
        if (!manager_test::Formulas()->LookupFormula(name, kind, &value)) return nullptr;
        return static_cast<CExpValue*>(value)->GetFormula();
    }

    manager_test::ProgramFolder folder_;
};

TEST_F(FormulaTreesTest, ShippedFilesAreTheDefaultFormulas) {
    // dist/Setting is written by make_default_formulas; the files must match the table in code.
    for (const FormulaSet& set : BuildDefaultFormulaSets()) {
        std::string shipped;
        ASSERT_TRUE(base::ReadWholeFile(
            base::WinPath(SUITE_DIST_DIR "/Setting/") + set.name + ".exp", &shipped))
            << set.name;
        std::string archive;
        // The archives are compared after unpacking, so a different compressed form of the same
        // formulas does not count as a difference.
        ASSERT_TRUE(UnpackFormulaFile(shipped, &archive));
        EXPECT_EQ(archive, EncodeFormulaSet(set)) << "regenerate dist/Setting: " << set.name;
    }
}

TEST_F(FormulaTreesTest, ShippedFormulasLoadAndCompile) {
    InstallShippedFiles();
    FormulaTrees trees;
    const std::vector<FormulaTreeLoad> loads = trees.Load(manager_test::Formulas());
    ASSERT_EQ(loads.size(), 4u);
    for (const FormulaTreeLoad& load : loads) {
        EXPECT_EQ(load.result, FormulaFileResult::kOk) << load.treeName;
        EXPECT_GE(load.formulas, 3) << load.treeName;
    }
    std::set<std::string> indicators;
    // The formulas are compiled only after all four trees are loaded, since one may refer to
    // another. Each gets its own top-level scope, and its errors are collected as code@start right
    // after its compile, before the next formula can replace them. A failed ASSERT in the lambda
    // leaves this one call only; the remaining formulas are still visited.
    manager_test::Formulas()->ForEach([&](const std::string& key, CValue* value) {
        CExpression* formula = static_cast<CExpValue*>(value)->GetFormula();
        ASSERT_NE(formula, nullptr) << key;
        FormulaTopLevelScope scope;
        const int errors = formula->Compile();
        std::string listed;
        for (int i = 0; i < GetErrorCount(); ++i) {
            listed += std::to_string(GetErrorAt(i)->code) + "@" +
                      std::to_string(GetErrorAt(i)->start) + " ";
        }
        EXPECT_EQ(errors, 0) << key << ": " << formula->GetSourceText() << " " << listed;
        if (formula->GetKind() == kFormulaTech) indicators.insert(formula->GetName());
    });
    for (const char* name : {"MA", "EMA", "MACD", "KDJ", "RSI", "BOLL", "VOL", "OBV", "DMI", "WR",
                             "CCI", "BIAS", "SAR"}) {
        EXPECT_TRUE(indicators.count(name)) << name;
    }
    // Each tree has its root and the recycle bin.
    for (const FormulaTrees::Tree& tree : trees.trees()) {
        EXPECT_EQ(tree.nodes.front().text, tree.name);
        EXPECT_EQ(tree.nodes.back().text, kRecycleTreeName);
    }
}

TEST_F(FormulaTreesTest, DamagedFileIsRefusedAndTheOthersLoad) {
    InstallShippedFiles();
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(FormulaTrees::SettingsPath(kTechTreeName), &bytes));
    // Half of the file keeps the head but cuts the data, which must be refused as a whole: MACD is
    // looked up below and must be missing.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(base::AtomicReplaceFile(FormulaTrees::SettingsPath(kTechTreeName), bytes));

    FormulaTrees trees;
    const std::vector<FormulaTreeLoad> loads = trees.Load(manager_test::Formulas());
    // The results come in the order of the trees, with the technical indicators first, so index 0
    // is the file that was cut.
    EXPECT_EQ(loads[0].result, FormulaFileResult::kDamaged);
    for (size_t i = 1; i < loads.size(); ++i) EXPECT_EQ(loads[i].result, FormulaFileResult::kOk);
    EXPECT_EQ(Find(kFormulaTech, "MACD"), nullptr);
    EXPECT_NE(Find(kFormulaSystem, "MA交易系统"), nullptr);
    // The damaged tree is built from the table: its root and the recycle bin.
    EXPECT_EQ(trees.trees()[0].nodes.size(), 2u);
}

TEST_F(FormulaTreesTest, LoadUpdatesAFormulaInPlaceAndSaveRoundTrips) {
    InstallShippedFiles();
    // A formula the host already computes with: the load must not replace the object.
    auto existing = manager_test::MakeFormula(kFormulaTech, "MACD", "OLD:CLOSE;");
    CExpValue* held = existing.get();
    // The key is the kind followed by the name, here 1 and MACD. release() gives the object to the
    // table, and the plain pointer stays behind to show later that the load kept this very object.
    manager_test::Formulas()->SetAt("1MACD", existing.release());

    FormulaTrees trees;
    trees.Load(manager_test::Formulas());
    EXPECT_EQ(Find(kFormulaTech, "MACD"), held->GetFormula());
    EXPECT_NE(held->GetFormula()->GetSourceText().find("DIF:"), std::string::npos);

    held->GetFormula()->SetSource("DIF:CLOSE;");
    ASSERT_TRUE(trees.SaveAll());
    // After the reset the changed source can only come from the saved files. The pointer taken
    // earlier is not used beyond this point, as the table it belonged to has been emptied.
    manager_test::ResetSharedTables();
    FormulaTrees again;
    again.Load(manager_test::Formulas());
    ASSERT_NE(Find(kFormulaTech, "MACD"), nullptr);
    EXPECT_EQ(Find(kFormulaTech, "MACD")->GetSourceText(), "DIF:CLOSE;");
}

}  // namespace
