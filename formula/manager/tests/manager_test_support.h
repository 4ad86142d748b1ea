// Shared fixture of the formula manager tests: a temporary program folder with a Setting folder,
// and the three shared tables with the built-in functions (the host's, in the product).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/symbol_table.h"
#include "formula_manager/formula_file.h"
#include "formula/sorted_records.h"
#include "formula_manager/host_channel.h"
#include "ui/window.h"

namespace manager_test {

class ProgramFolder {
  public:
    ProgramFolder();
    ~ProgramFolder();
    std::string native;   // native path, no trailing '/'
    std::string win;      // Windows form with its trailing '\'
    std::string setting;  // Windows form of Setting\ .

  private:
    std::string saved_;
};

// Installs the allocation hooks and process-wide tables (once) and empties the formula table.
void ResetSharedTables();
CMapVariabile* Formulas();

// A formula value of `kind` with `name` and `source`.
std::unique_ptr<CExpValue> MakeFormula(int kind, const std::string& name,
                                       const std::string& source);

// A set: root, one group, and the formulas given (held in `loaded`).
FormulaSet MakeSet(const std::string& treeName, int kind,
                   std::vector<std::unique_ptr<CExpValue>> formulas);

// A host window with its own three tables, handed over on "Compile Data" request 0 in an array
// of `slotCount` entries; it records the requests and the change notices it gets.
class TestHost : public ui::Window {
  public:
    TestHost();
    ~TestHost() override;
    ui::UINT compileData;
    CMapVariabile formulas, variables, functions;
    StatementFieldMap fieldNames;  // slot 10
    int slotCount = FormulaSharedContext::kSlotCount;
    ui::LRESULT pageInstruments = 0;  // the answer to request 32
    ui::LRESULT instrument = 0;       // the answer to request 19
    std::vector<ui::WPARAM> requests;
    std::vector<std::pair<CValue*, int>> notices;  // (object, operation)
    // Other registered messages of the library it got: (message, wParam, lParam).
    struct Message {
        ui::UINT message;
        ui::WPARAM wParam;
        ui::LPARAM lParam;
    };
    std::vector<Message> messages;
    std::vector<Message> Of(ui::UINT message) const;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override;

  private:
    static int RecordNotice(CValue* value, int lookedUp, void* reserved, int operation);
    void* slots_[FormulaSharedContext::kSlotCount] = {};
    FormulaSharedContext context_;
};

std::string ReadBytes(const std::string& winPath);
void WriteBytes(const std::string& winPath, const std::string& bytes);

}  // namespace manager_test
