// Loading the four formula trees into the shared formula table, and saving them.
#include "formula_manager/formula_trees.h"

#include <mutex>

#include "base/text.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

// Fills four formula trees from their settings files and writes them back, keeping one live value
// per formula in a table shared with the rest of the program. Load reads a tree's file and passes
// it to MergeFormulaSet, or lists the table's formulas of that kind when the file can't be read.
// Tree nodes only point at formula values, which the table owns, while condition values belong to
// the tree itself. The tree names serve both as root texts and as file names, so changing one also
// changes the path SettingsPath builds.
const char* const kTechTreeName = "技术指标";
const char* const kExplorerTreeName = "条件选股";
const char* const kSystemTreeName = "交易系统";
const char* const kKColorTreeName = "五彩Ｋ线";
const char* const kRecycleTreeName = "回收站";
const char* const kDefaultGroupName = "其它";

namespace {

// Holds the address of the name constant, and Load reads the text through it. Entry i describes
// trees_[i], so the order here fixes the order of the trees.
struct TreeOfKind {
    const char* const* name;
    int kind;
};
constexpr TreeOfKind kTreeKinds[4] = {
    {&kTechTreeName, kFormulaTech},
    {&kExplorerTreeName, kFormulaExplorer},
    {&kSystemTreeName, kFormulaSystem},
    {&kKColorTreeName, kFormulaKColor},
};

// Matches root nodes only, so a group or formula that happens to carry the same text doesn't
// count.
bool HasRoot(const FormulaTrees::Tree& tree, std::string_view name) {
    for (const FormulaTreeNode& node : tree.nodes) {
        if (node.nodeKind == FormulaTreeNode::kRoot && base::CompareNoCase(node.text, name) == 0) {
            return true;
        }
    }
    return false;
}

FormulaTreeNode RootNode(std::string_view name) {
    FormulaTreeNode root;
    root.nodeKind = FormulaTreeNode::kRoot;
    root.text = std::string(name);
    root.formulaKind = static_cast<uint8_t>(GetRootKind(name));
    return root;
}

}  // namespace

namespace {
// Owns retired values until FreeRetiredFormulaValues runs, so pointers to them that are still held
// elsewhere stay valid in the meantime.
std::vector<std::unique_ptr<CValue>>& Retired() {
    static std::vector<std::unique_ptr<CValue>> retired;
    return retired;
}
}  // namespace

// Takes ownership of the value, so the caller must have removed it from its table and must hand it
// in only once. Null is ignored.
void RetireFormulaValue(CValue* value) {
    if (value != nullptr) Retired().emplace_back(value);
}

void FreeRetiredFormulaValues() { Retired().clear(); }

// The downcast is made only for an entry that has an expression; a null entry or a plain variable
// gives null.
CExpValue* HeldFormulaValue(CValue* entry) {
    return entry != nullptr && entry->GetExpression() != nullptr ? static_cast<CExpValue*>(entry)
                                                                 : nullptr;
}

// Returns 0 for a text that is no known root. RootNode stores the result, and SaveAll passes it on
// to the records under that root.
int GetRootKind(std::string_view rootText) {
    struct Root {
        const char* text;
        int kind;
    };
    static const Root kRoots[] = {
        {kTechTreeName, 1},   {kExplorerTreeName, 2}, {kSystemTreeName, 4},
        {kKColorTreeName, 8}, {kRecycleTreeName, 16}, {"组合条件", 17},
    };
    for (const Root& root : kRoots) {
        if (base::CompareNoCase(rootText, root.text) == 0) return root.kind;
    }
    return 0;
}

// Moves the nodes out of the set, which is used up afterwards. Returns the number of formulas that
// reached the table; conditions, roots and groups are not counted. Load calls it with the table
// lock held, so the notice runs under that lock too.
int MergeFormulaSet(FormulaSet* set, CMapVariabile* table, FormulaTrees::Tree* tree,
                    const FormulaTrees::LoadedNotice& onCommonIndicator) {
    int merged = 0;
    for (FormulaTreeNode& node : set->nodes) {
        // Roots and groups have no value and are kept for the structure; a formula node without a
        // value is dropped.
        if (node.value == nullptr) {
            if (node.nodeKind == FormulaTreeNode::kRoot ||
                node.nodeKind == FormulaTreeNode::kGroup) {
                tree->nodes.push_back(std::move(node));
            }
            continue;
        }
        // From here the loop owns the value. Unless it is moved to the tree or released to the
        // table below, it is destroyed at the end of the pass.
        std::unique_ptr<CExpValue> loaded = set->Take(node.value);
        if (!loaded) continue;
        if (loaded->IsCondition()) {
            // The pointer must be read before the move, which leaves loaded empty.
            node.value = loaded.get();
            tree->conditions.push_back(std::move(loaded));
            tree->nodes.push_back(std::move(node));
            continue;
        }
        CExpression* formula = loaded->GetFormula();
        if (formula == nullptr || table == nullptr) continue;
        const std::string key = formula->GetKeyName();
        CValue* existing = nullptr;
        CExpValue* held = table->Lookup(key, &existing) ? HeldFormulaValue(existing) : nullptr;
        if (held != nullptr) {
            // Indicators of the host may point at the formula already in the table: it stays,
            // and takes the loaded state.
            held->Reset();
            held->CopyFormulaFrom(formula);
            node.value = held;
        } else {
            node.value = loaded.get();
            table->SetAt(key, loaded.release());
        }
        // The host hears of the value that stays in the table, never of one about to go.
        if (onCommonIndicator && node.value->GetFormula()->TestFlag(kCommonIndicatorFlag)) {
            onCommonIndicator(node.value);
        }
        tree->nodes.push_back(std::move(node));
        ++merged;
    }
    return merged;
}

// No separator is added, so the directory has to end in one. Load and SaveAll both come here and
// so agree on the path.
std::string FormulaTrees::SettingsPath(std::string_view treeName) {
    return GetAppSubDirectory(kSubDirSetting) + std::string(treeName) + ".exp";
}

FormulaTrees::Tree* FormulaTrees::FindTree(int kind) {
    for (Tree& tree : trees_) {
        if (tree.kind == kind) return &tree;
    }
    return nullptr;
}

// Gives a flat list without groups: the root, then the table's formulas whose kind equals the
// tree's. The caller must hold the table lock during the walk.
void FormulaTrees::BuildFromTable(Tree* tree, CMapVariabile* table) {
    tree->nodes.push_back(RootNode(tree->name));
    table->ForEach([&](const std::string&, CValue* entry) {
        CExpValue* value = HeldFormulaValue(entry);
        CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
        if (formula == nullptr || formula->GetKind() != tree->kind) return;
        FormulaTreeNode node;
        node.value = value;
        node.formulaKind = static_cast<uint8_t>(tree->kind);
        node.text = formula->GetName();
        tree->nodes.push_back(std::move(node));
    });
}

std::vector<FormulaTreeLoad> FormulaTrees::Load(CMapVariabile* table,
                                                const LoadedNotice& onCommonIndicator) {
    std::vector<FormulaTreeLoad> loads;
    if (table == nullptr) return loads;
    // Held for all four trees, so no other holder of the lock sees the table half merged.
    std::unique_lock lock(GetFormulaTableLock());
    for (size_t i = 0; i < trees_.size(); ++i) {
        Tree& tree = trees_[i];
        tree = Tree{};
        tree.name = *kTreeKinds[i].name;
        tree.kind = kTreeKinds[i].kind;
        FormulaTreeLoad load{tree.name, SettingsPath(tree.name)};
        FormulaSet set;
        load.result = ReadFormulaFile(load.path, &set, false);
        if (load.result == FormulaFileResult::kOk) {
            load.formulas = MergeFormulaSet(&set, table, &tree, onCommonIndicator);
        } else {
            // Only a damaged file is logged; other failures, too, fall back to the table's
            // formulas.
            if (load.result == FormulaFileResult::kDamaged) {
                AppendRunLogLine("公式文件已损坏，未引入: " + load.path);
            }
            tree.nodes.clear();
            tree.conditions.clear();
            BuildFromTable(&tree, table);
        }
        // Guarantees both roots whatever the file held. A loaded tree is therefore never empty,
        // and SaveAll skips only trees that were not loaded or have been forgotten.
        if (!HasRoot(tree, tree.name)) tree.nodes.push_back(RootNode(tree.name));
        if (!HasRoot(tree, kRecycleTreeName)) tree.nodes.push_back(RootNode(kRecycleTreeName));
        loads.push_back(std::move(load));
    }
    return loads;
}

// Drops the nodes before the conditions they may point at. Names and kinds stay, so FindTree still
// works, and SaveAll then leaves the files alone.
void FormulaTrees::Forget() {
    for (Tree& tree : trees_) {
        tree.nodes.clear();
        tree.conditions.clear();
    }
}

// A failed write doesn't stop the others; the result is false if at least one tree could not be
// written.
bool FormulaTrees::SaveAll() const {
    bool saved = true;
    for (const Tree& tree : trees_) {
        if (tree.nodes.empty()) continue;  // an empty tree keeps its previous file
        FormulaSet set;
        set.name = tree.name;
        // Each record carries the kind of the root it lies under.
        uint8_t rootKind = 0;
        for (const FormulaTreeNode& node : tree.nodes) {
            FormulaTreeNode record;
            // Nodes are a flat list in which a root precedes its contents. A formula below a
            // recycle root of kind 16 is written with 16, whatever kind it had before.
            if (node.nodeKind == FormulaTreeNode::kRoot) rootKind = node.formulaKind;
            record.value = node.value;
            record.formulaKind = rootKind;
            record.text = node.text;
            record.nodeKind = node.nodeKind;
            record.image = node.image;
            record.selectedImage = node.selectedImage;
            set.nodes.push_back(std::move(record));
        }
        if (WriteFormulaFile(SettingsPath(tree.name), set) != FormulaFileResult::kOk) {
            saved = false;
        }
    }
    return saved;
}
