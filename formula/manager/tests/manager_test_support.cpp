/*
 * Gives tests a throwaway program folder, shared formula tables, ready-made formulas and a window
 * that plays the host. ResetSharedTables installs the process-wide tables and MakeFormula binds
 * new expressions to the current ones, so the reset comes first. MakeSet wraps such formulas in a
 * tree. TestHost has separate tables of its own, which it hands over in answer to the handshake;
 * change notices come back through a static callback that finds the window in a global.
 */
#include "manager_test_support.h"

#include <stdlib.h>

#include "base/file.h"
#include "base/path.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "formula_manager/formula_trees.h"
#include "ui/message_queue.h"

namespace manager_test {

ProgramFolder::ProgramFolder() {
    saved_ = base::ProgramFolderNative();
    char pattern[] = "/tmp/zelcor_test_XXXXXX";
    if (mkdtemp(pattern) != nullptr) native = pattern;
    base::SetProgramFolder(native);
    win = base::ProgramFolder();
    setting = win + "Setting\\";
    base::MakeFolder(win + "Setting");
}

// The old folder is restored before the tree is deleted, so the program folder setting does not
// name a removed directory.
ProgramFolder::~ProgramFolder() {
    base::SetProgramFolder(saved_);
    base::DeleteTree(base::WinPath(native));
}

namespace {
struct Tables {
    CMapVariabile formulas, variables, functions;
    Tables() {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        RegisterSystemFunctions(&functions);
    }
};
Tables& TheTables() {
    // Built on first use and never deleted, so no table destructor runs at process exit.
    static Tables* tables = new Tables();
    return *tables;
}
}  // namespace

// Only formulas are emptied; variables and the functions registered once carry over from test to
// test.
void ResetSharedTables() {
    Tables& t = TheTables();
    t.formulas.FreeValues();
    SetSharedTables(&t.formulas, &t.variables, &t.functions);
}

CMapVariabile* Formulas() { return &TheTables().formulas; }

std::unique_ptr<CExpValue> MakeFormula(int kind, const std::string& name,
                                       const std::string& source) {
    auto* formula = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
    formula->SetKind(static_cast<uint8_t>(kind));
    formula->SetName(name);
    formula->SetSource(source);
    return std::make_unique<CExpValue>(formula);
}

FormulaSet MakeSet(const std::string& treeName, int kind,
                   std::vector<std::unique_ptr<CExpValue>> formulas) {
    FormulaSet set;
    set.name = treeName;
    FormulaTreeNode root;
    root.nodeKind = FormulaTreeNode::kRoot;
    root.text = treeName;
    root.formulaKind = static_cast<uint8_t>(kind);
    set.nodes.push_back(std::move(root));
    FormulaTreeNode group;
    group.nodeKind = FormulaTreeNode::kGroup;
    group.text = kDefaultGroupName;
    group.formulaKind = static_cast<uint8_t>(kind);
    set.nodes.push_back(std::move(group));
    for (auto& value : formulas) {
        FormulaTreeNode node;
        // The node borrows the pointer and set.loaded owns the object. Pointer and name must be
        // read before the move below empties value. Two formulas give four nodes, with nodes[2]
        // pointing at loaded[0].
        node.value = value.get();
        node.text = value->GetFormula()->GetName();
        node.formulaKind = static_cast<uint8_t>(kind);
        set.nodes.push_back(std::move(node));
        set.loaded.push_back(std::move(value));
    }
    return set;
}

namespace {
// The callback gets no host argument, so one TestHost at a time can receive notices; a second
// would take them over.
TestHost* g_host = nullptr;  // the host whose notice callback runs
}  // namespace

TestHost::TestHost() : compileData(ui::RegisterWindowMessage("Compile Data")) { g_host = this; }
TestHost::~TestHost() { g_host = nullptr; }

int TestHost::RecordNotice(CValue* value, int, void*, int operation) {
    if (g_host != nullptr) g_host->notices.emplace_back(value, operation);
    return 1;
}

std::vector<TestHost::Message> TestHost::Of(ui::UINT message) const {
    std::vector<Message> out;
    for (const Message& m : messages)
        if (m.message == message) out.push_back(m);
    return out;
}

ui::LRESULT TestHost::WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) {
    // Registered window messages start at 0xC000. They are recorded and still passed on to the
    // base class.
    if (m >= 0xC000 && m != compileData) messages.push_back({m, w, l});
    if (m != compileData) return ui::Window::WindowProc(m, w, l);
    requests.push_back(w);
    if (w == kRequestHandshake) {
        slots_[FormulaSharedContext::kFormulas] = &formulas;
        slots_[FormulaSharedContext::kVariables] = &variables;
        slots_[FormulaSharedContext::kFunctions] = &functions;
        slots_[FormulaSharedContext::kNotify] = reinterpret_cast<void*>(&RecordNotice);
        slots_[FormulaSharedContext::kDataNameMap] = &fieldNames;
        // Slots and context are members, so the returned pointer outlives this call. A slotCount
        // of 8 shortens only the announced count; the array is filled all the same.
        context_.slots = slots_;
        context_.count = slotCount;
        return ui::PackPtr(&context_);
    }
    if (w == kRequestPageInstruments) return pageInstruments;
    if (w == kRequestInstrument) return instrument;
    return 0;
}

std::string ReadBytes(const std::string& winPath) {
    std::string bytes;
    base::ReadWholeFile(winPath, &bytes);
    return bytes;
}

void WriteBytes(const std::string& winPath, const std::string& bytes) {
    base::AtomicReplaceFile(winPath, bytes);
}

}  // namespace manager_test
