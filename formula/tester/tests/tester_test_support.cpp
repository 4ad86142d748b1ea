/*
 * Supplies what the tester tests run on: a temporary program folder, process-wide formula tables,
 * compiled formulas and a host that answers from bars in memory. A test resets the tables, adds
 * formulas from source and registers instruments with their bars; the engine then asks FixtureHost
 * for lines, which it computes with ComputeBacktestLines. The tables live for the whole process
 * and are shared between tests, so formulas from one test remain until the next reset.
 */
#include "tester_test_support.h"

#include <stdlib.h>

#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/system_fun.h"
#include "formula/symbol_table.h"

namespace tester_test {

ProgramFolder::ProgramFolder() {
    // The old folder is read before it is replaced, as the destructor has to put it back.
    saved_ = base::ProgramFolderNative();
    char pattern[] = "/tmp/tester_test_XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array. If it fails, native stays empty.
    if (mkdtemp(pattern) != nullptr) native = pattern;
    base::SetProgramFolder(native);
    // Read back after the folder is set, which gives the Windows form of the same path with its
    // closing backslash; names can be appended directly.
    win = base::ProgramFolder();
    setting = win + "Setting\\";
    base::MakeFolder(win + "Setting");
}

ProgramFolder::~ProgramFolder() {
    // The old folder is restored before the tree is deleted, so the program folder never names a
    // directory that is gone.
    base::SetProgramFolder(saved_);
    base::DeleteTree(base::WinPath(native));
}

namespace {
struct Tables {
    CMapVariabile formulas, variables, functions;
    // The hooks go in first, so that whatever the registration allocates already passes through
    // them.
    Tables() {
        SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
        RegisterSystemFunctions(&functions);
    }
};
Tables& TheTables() {
    // Made on first use and kept until the process ends, so no static destructor can free the
    // tables while something still uses them.
    static Tables* tables = new Tables();
    return *tables;
}
}  // namespace

void ResetSharedTables() {
    Tables& t = TheTables();
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    // Just the formulas are emptied; variables and built-in functions stay. Formula pointers taken
    // before the reset must not be used after it.
    t.formulas.FreeValues();
    SetSharedTables(&t.formulas, &t.variables, &t.functions);
}

CMapVariabile* Formulas() { return &TheTables().formulas; }

CExpression* AddFormula(int kind, const std::string& name, const std::string& source,
                        const std::vector<ParamSpec>& params) {
    // Parameters are added before the source is compiled, because the source refers to them by
    // name. A step of 0 means none was given and leaves the default of CNumericValue. The finished
    // formula is entered under its name and kind, and the caller gets the same pointer the table
    // holds.
    auto* formula = new CExpression(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
    formula->SetKind(static_cast<uint8_t>(kind));
    formula->SetName(name);
    for (const ParamSpec& p : params) {
        auto* value = new CNumericValue();
        value->SetMin(p.minimum);
        value->SetMax(p.maximum);
        value->SetValue(p.value);
        if (p.step != 0) value->SetStep(p.step);
        formula->AddParam(p.name, value);
    }
    formula->SetSource(source);
    formula->AppendSourceEndMarks();
    formula->Compile();
    Formulas()->SetAt(MakeFormulaKey(name, kind), new CExpValue(formula));
    return formula;
}

StockUserInfo MakeStock(uint16_t market, const char* code, const char* name) {
    StockUserInfo s;
    s.codeInfo = CodeInfo(market, code);
    // The length is capped at the size of the field, so a longer name is cut, and one that fills
    // the field has no closing zero.
    std::memcpy(s.name, name, strnlen(name, sizeof s.name));
    return s;
}

std::string ReadBytes(const std::string& winPath) {
    std::string bytes;
    base::ReadWholeFile(winPath, &bytes);
    return bytes;
}

}  // namespace tester_test

#include <cmath>

#include "formula/backtest_request.h"

namespace tester_test {
namespace {
// Packs the first eight bytes of the key into an integer for the maps, so CodeInfo must be at
// least that large. Copying avoids any question of alignment.
uint64_t Word(const CodeInfo& key) {
    uint64_t w = 0;
    std::memcpy(&w, static_cast<const void*>(&key), sizeof w);
    return w;
}
}  // namespace

StockUserInfo* FixtureHost::LoadInstrument(const CodeInfo& key) {
    auto it = stocks_.find(Word(key));
    return it == stocks_.end() ? nullptr : it->second;
}

int FixtureHost::ComputeLines(TCaclTemp* request) {
    // Counted before the lookup, so requests that fail are included. A null request, a null key
    // and an unknown instrument all end in kBacktestNoBars.
    ++linesAsked;
    auto it = request && request->key ? bars_.find(Word(*request->key)) : bars_.end();
    if (it == bars_.end()) return kBacktestNoBars;
    return ComputeBacktestLines(request, it->second.data(), int32_t(it->second.size()), priceUnit);
}

int FixtureHost::PriceUnit(uint16_t marketType) {
    unitAsked.push_back(marketType);
    return priceUnit;
}

void FixtureHost::AddInstrument(StockUserInfo* stock, std::vector<StockDay> bars) {
    // Both maps use the same key, and adding an instrument again replaces its pointer and its bars
    // together.
    stocks_[Word(stock->codeInfo)] = stock;
    bars_[Word(stock->codeInfo)] = std::move(bars);
}

StockDay FixtureBar(int32_t date, double close, int signal, double spread) {
    StockDay bar;
    bar.date = uint32_t(date);
    // Rounding matters because 19.99 * 100 comes out just under 1999 in binary; a plain cast would
    // store 1998.
    bar.close = int32_t(std::lround(close * 100));
    bar.high = int32_t(std::lround((close + spread) * 100));
    bar.low = int32_t(std::lround((close - spread) * 100));
    // The signal takes the place of a real opening price: 1 is stored as 100 and reads as 1.0 at a
    // price unit of 100.
    bar.open = signal * 100;
    bar.volume = 1000;
    bar.amount = 1000;
    return bar;
}

CExpression* AddSignalSystem() {
    // Each window reaches half a unit to both sides of its code, so no exact comparison is needed:
    // 1 enters, 2 exits and 0 falls in neither.
    return AddFormula(4, "SIGNALS",
                      "ENTERLONG:OPEN>0.5 AND OPEN<1.5;EXITLONG:OPEN>1.5 AND OPEN<2.5;");
}

}  // namespace tester_test
