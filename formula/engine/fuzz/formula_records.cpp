// A formula set file as the formula manager reads it: the file head, then tagged records of
// formulas and combined conditions until the end; each formula read is compiled and stored
// again. With the first byte odd, the bytes are instead one record of another vendor's formula
// file, located as the formula manager's importer locates it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/archive.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "fuzz/fuzz_input.h"
#include "fuzz_engine.h"

namespace {

void ReadFormulaSet(std::string_view bytes) {
    base::Archive in(bytes);
    FormulaFileHead head;
    head.Serialize(in);
    if (!head.IsValid()) return;
    while (in.BytesLeft() > 0) {
        uint8_t tag = 0;
        in >> tag;
        if (tag == 0) continue;
        auto value = std::make_unique<CExpValue>();
        if (tag == 2) value->SetFlags(kValueCondition);
        value->Serialize(in);
        if (CExpression* formula = value->GetFormula()) formula->Compile();
        std::string again;
        base::Archive out(&again);
        value->Serialize(out);
        out.Close();
    }
}

// The importer's view of a foreign record: a 30-byte head, parameter entries of 32 bytes and
// four length-prefixed texts, each at an offset the input chooses.
void ImportForeignRecord(fuzz::FuzzInput& input) {
    const size_t paramCount = input.TakeInRange<size_t>(0, 6);
    uint16_t offsets[10] = {};
    for (uint16_t& offset : offsets) offset = input.Take<uint16_t>();
    auto bytes = input.TakeRest();
    if (bytes.empty()) return;
    const uint8_t* base = bytes.data();
    auto at = [&](uint16_t offset) { return base + offset % bytes.size(); };
    VavExpress record;
    record.head = at(offsets[0]);
    for (size_t i = 0; i < paramCount; ++i) record.params.push_back(at(offsets[1 + i % 4]));
    record.text1 = at(offsets[5]);
    record.text2 = at(offsets[6]);
    record.text3 = at(offsets[7]);
    record.block4 = at(offsets[8]);
    record.block5 = at(offsets[9]);
    record.end = base + bytes.size();
    CExpValue value;
    value.ImportForeignFormula(&record);
    if (CExpression* formula = value.GetFormula()) formula->Compile();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    formula_fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    if (input.Take<uint8_t>() & 1) {
        ImportForeignRecord(input);
        return 0;
    }
    auto rest = input.TakeRest();
    try {
        ReadFormulaSet(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    } catch (const base::ArchiveException&) {
        // A short or damaged file: refused, as the formula manager refuses it.
    }
    return 0;
}
