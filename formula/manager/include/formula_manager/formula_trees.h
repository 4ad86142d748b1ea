// The formula manager's four formula trees as data: loaded from their settings files in
// "Setting" into the shared formula table at start-up, and saved back. The tree windows of the
// manager show and change these.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula_manager/formula_file.h"

class CExpValue;
class CMapVariabile;
class CValue;

// The root texts of the kind trees and the recycle bin, and the default group.
extern const char* const kTechTreeName;      // "技术指标"
extern const char* const kExplorerTreeName;  // "条件选股"
extern const char* const kSystemTreeName;    // "交易系统"
extern const char* const kKColorTreeName;    // "五彩Ｋ线"
extern const char* const kRecycleTreeName;   // "回收站"
extern const char* const kDefaultGroupName;  // "其它"

// The formula flag of the common indicators (shown bold; the host offers them first).
inline constexpr int32_t kCommonIndicatorFlag = 0x1;

// The root kind of a root text (compared without regard to case): 1, 2, 4, 8, 16 for the
// recycle bin, 17 for "组合条件", else 0.
int GetRootKind(std::string_view rootText);

// How one tree's start-up load went.
struct FormulaTreeLoad {
    std::string treeName;
    std::string path;
    FormulaFileResult result = FormulaFileResult::kOk;
    int formulas = 0;  // formulas taken into the formula table
};

class FormulaTrees {
  public:
    // One tree: its name, kind and items in pre-order (values point into the formula table).
    struct Tree {
        std::string name;
        int kind = 0;
        std::vector<FormulaTreeNode> nodes;
        std::vector<std::unique_ptr<CExpValue>> conditions;  // combined conditions of the tree
    };

    // The settings file of a tree: "Setting\<name>.exp" in the program folder.
    static std::string SettingsPath(std::string_view treeName);

    // Loads every tree from its settings file and merges its formulas into `table` (a formula
    // of the same kind and name already there is reset and takes the loaded one's state, so
    // that whoever points at it keeps a valid object). A tree whose file is missing or damaged
    // is built from the table's formulas of its kind; the other trees load all the same.
    // `onCommonIndicator` is told of every loaded common indicator (flag 1), with the value
    // that the table keeps.
    using LoadedNotice = std::function<void(CExpValue* value)>;
    std::vector<FormulaTreeLoad> Load(CMapVariabile* table,
                                      const LoadedNotice& onCommonIndicator = {});
    // Writes every tree with items to its settings file; false when one could not be written.
    bool SaveAll() const;
    // Drops every tree's items (they point into the formula table) before the table goes.
    void Forget();

    const std::array<Tree, 4>& trees() const { return trees_; }
    Tree* FindTree(int kind);

  private:
    void BuildFromTable(Tree* tree, CMapVariabile* table);

    std::array<Tree, 4> trees_;
};

// The formula value a formula table entry holds, or null, found through the entry's own virtual
// calls (the table may be the host's, whose classes are its own copies).
CExpValue* HeldFormulaValue(CValue* entry);

// Merges one read formula set into `table` and `tree`, as a load does: values with a formula
// move into the table (or update the formula already there); records without value that are
// not roots or groups are dropped. The number of formulas merged.
int MergeFormulaSet(FormulaSet* set, CMapVariabile* table, FormulaTrees::Tree* tree,
                    const FormulaTrees::LoadedNotice& onCommonIndicator = {});

// Keeps a formula value that left the formula table alive until the library closes: the host's
// indicators may still point at its formula.
void RetireFormulaValue(CValue* value);
void FreeRetiredFormulaValues();
