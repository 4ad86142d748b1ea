// Writes the seed corpora of the formula fuzz targets with the engine's own writers:
//   formula_fuzz_seeds <folder of the corpora>   (formula/engine/fuzz/corpus)
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/archive.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "fuzz_engine.h"

namespace {

namespace fs = std::filesystem;

fs::path gRoot;

// Replaces a file of the same name. Binary mode matters because the seeds hold zero bytes and
// newlines that must reach the disk unchanged.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(gRoot / target);
    std::ofstream(gRoot / target / name, std::ios::binary) << bytes;
}

// The only parameters used are N and M, the two that the formula_compiler target defines. main
// also picks entries 0, 2 and 4 by index for the record seeds, so a new formula belongs at the
// end.
const char* const kFormulas[] = {
    "MA(C,5);",
    "DIF:=EMA(C,12)-EMA(C,26);\nDEA:=EMA(DIF,9);\nMACD:(DIF-DEA)*2,COLORSTICK;",
    "RSV:=(C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100;\nK:SMA(RSV,M,1);\nD:SMA(K,M,1);\nJ:3*K-2*D;",
    "LC:=REF(C,1);\nRSI:SMA(MAX(C-LC,0),6,1)/SMA(ABS(C-LC),6,1)*100;",
    "MID:MA(C,20);\nUPPER:MID+2*STD(C,20);\nLOWER:MID-2*STD(C,20);",
    "{注释}X:=IF(C>O,1,-1);\nCOUNT(X>0,N);\nBARSLAST(CROSS(C,MA(C,M)));",
    "DRAWTEXT(CROSS(C,MA(C,5)),L,'买');\nSTICKLINE(C>O,O,C,2,0);",
    "收盘价>开盘价 AND VOL>MA(VOL,5) OR NOT(H=L);",
    "A:=SUM(C,0)/BARSCOUNT(C);\nB:HHVBARS(H,10)+LLVBARS(L,10);\nSAR(10,2,20);",
};

std::string FormulaRecord(const char* name, const char* source) {
    auto formula = std::make_unique<CExpression>();
    formula->SetName(name);
    formula->SetKind(kFormulaTech);
    formula->SetDescription("说明");
    formula->SetSource(source);
    auto* n = new CNumericValue();
    n->SetValue(9);
    n->SetMin(1);
    n->SetMax(100);
    n->SetStep(1);
    formula->AddParam("N", n);
    // release() gives up the pointer, so from here on the expression is reached through the value
    // alone.
    CExpValue value(formula.release());
    std::string bytes;
    base::Archive out(&bytes);
    value.Serialize(out);
    out.Close();
    return bytes;
}

// One group with two conditions, one on a formula's line and one on a data item, so that a single
// record covers both kinds.
std::unique_ptr<UnionSelCondition> Condition() {
    auto condition = std::make_unique<UnionSelCondition>();
    condition->name = "组合一";
    auto group = std::make_unique<UnionSelConditionSub>();
    group->title = "金叉";
    group->fromDay = 1;
    group->toDay = 5;
    group->all = 1;
    auto single = std::make_unique<SingleSelCondition>();
    single->formulaName = "MA";
    single->kind = 1;
    single->period = 6;
    single->lineName = "MA1";
    single->comparison.op = kSelBetween;
    single->comparison.first = "10";
    single->comparison.second = "20";
    group->conditions.push_back(std::move(single));
    auto item = std::make_unique<SingleSelCondition>();
    item->kind = SingleSelCondition::kKindDataItem;
    item->lineName = "7";
    item->comparison.op = kSelHoldAbove;
    item->comparison.first = "3";
    item->comparison.second = "10";
    group->conditions.push_back(std::move(item));
    condition->groups.push_back(std::move(group));
    return condition;
}

std::string Stored(UnionSelCondition& condition) {
    std::string bytes;
    base::Archive out(&bytes);
    condition.Serialize(out);
    out.Close();
    return bytes;
}

// Copies the bytes in the machine's own order: on a little-endian one, 9 becomes 09 00 00 00.
void PutI32(std::string& s, int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
void PutU16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }

// One foreign record in the layout formula_records reads after its odd first byte.
std::string ForeignRecord() {
    // Offsets count from the start of this string. The target takes them modulo the length of what
    // follows the offsets, which is this string, so each one stays as written. They are 16 bits
    // wide, which limits the body to 65,535 bytes.
    std::string body;
    auto text = [&](const std::string& t) {
        // Taken before the length is written, so the offset leads to the length prefix and not to
        // the characters.
        const auto at = static_cast<uint16_t>(body.size());
        PutI32(body, static_cast<int32_t>(t.size()));
        body += t;
        return at;
    };
    std::string head(30, '\0');
    const int32_t type = 3;
    memcpy(&head[4], &type, 4);
    head[26] = 2;
    body += head;
    auto param = [&](const char* name, float value) {
        const auto at = static_cast<uint16_t>(body.size());
        // Three floats fill bytes 0 to 11 and the name starts at byte 16. It is copied without its
        // terminator, so it may have at most 15 bytes if one of the entry's zeros is to end it.
        std::string entry(32, '\0');
        const float numbers[3] = {1, 100, value};
        memcpy(&entry[0], numbers, sizeof numbers);
        memcpy(&entry[16], name, strlen(name));
        body += entry;
        return at;
    };
    const uint16_t p1 = param("N", 12);
    const uint16_t p2 = param("M", 3);
    const uint16_t t1 = text("移动平均");
    const uint16_t t2 = text("MA1:MA(C,N);MA2:MA(C,M);");
    const uint16_t t3 = text("用法");
    const auto b4 = static_cast<uint16_t>(body.size());
    // The number and the five zero bytes take 9 bytes together, so the last text starts at b4 + 9.
    PutI32(body, 9);
    body += std::string(5, '\0');
    text("N 天数");
    std::string out;
    out += '\x01';  // the foreign form
    out += '\x02';  // two parameter entries
    // Ten offsets, in the order the target reads them: head, four parameter slots, three texts and
    // two blocks. With two entries only the first two slots are used; repeating p1 and p2 keeps
    // the others valid if the count grows. The last offset, 0, points back at the head. These 20
    // bytes follow the two above, so the body starts at byte 22.
    for (uint16_t offset : {uint16_t{0}, p1, p2, p1, p2, t1, t2, t3, b4, uint16_t{0}})
        PutU16(out, offset);
    return out + body;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    gRoot = argv[1];
    formula_fuzz::SetUpEngine();

    int i = 0;
    for (const char* source : kFormulas) {
        // The first byte chooses the bar count (its value modulo 41).
        const char bars[] = {0, 1, 5, 12, 40};
        // The counts repeat after five formulas, so the sixth is paired with 0 bars again. All are
        // below 41, so the modulo leaves them as they are.
        Write("formula_compiler", "formula" + std::to_string(i),
              std::string(1, bars[i % 5]) + source);
        ++i;
    }

    std::string head;
    {
        base::Archive out(&head);
        FormulaFileHead fileHead;
        fileHead.Serialize(out);
        out.Close();
    }
    auto condition = Condition();
    std::string conditionRecord = Stored(*condition);
    // The leading zero byte is even and so selects the formula set form. The byte 2 is the tag
    // that makes the reader treat the next record as a condition, and a zero tag, as at the end,
    // is skipped.
    std::string set = std::string(1, '\0') + head + FormulaRecord("MA", kFormulas[0]) +
                      FormulaRecord("KDJ", kFormulas[2]) + std::string(1, '\2') + conditionRecord +
                      std::string(1, '\0');
    Write("formula_records", "set", set);
    Write("formula_records", "one_formula",
          std::string(1, '\0') + head + FormulaRecord("BOLL", kFormulas[4]));
    Write("formula_records", "foreign", ForeignRecord());

    Write("formula_select_condition", "two_conditions", conditionRecord);
    // The first seed was stored before these changes, so it keeps the group with all set to 1;
    // this one clears it and adds a group without conditions.
    condition->groups[0]->all = 0;
    condition->groups.push_back(std::make_unique<UnionSelConditionSub>());
    Write("formula_select_condition", "empty_group", Stored(*condition));
    return 0;
}
