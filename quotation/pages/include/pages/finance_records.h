// The history finance figures of an instrument: the 0x0802 request and its answer (one 160-byte
// record per report: the date and 39 item values), the finance items the figure page shows, and
// the reduction of the reports to one per year.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/code_info.h"

inline constexpr uint16_t kFinanceRequestType = 0x0802;
inline constexpr size_t kFinanceRecordSize = 160;
inline constexpr size_t kFinanceAnswerHead = 20;
inline constexpr int kFinanceItemCount = 39;

#pragma pack(push, 1)
struct FinanceAnswerRecord {
    int32_t date = 0;  // yyyymmdd
    float values[kFinanceItemCount] = {};  // item code k at values[k - 1]
};
#pragma pack(pop)
static_assert(sizeof(FinanceAnswerRecord) == kFinanceRecordSize);

struct FinanceItemDef {
    const char* name;
    int32_t divisor;
    const char* unit;
};
// Item codes 1..39; null outside.
const FinanceItemDef* FinanceItem(int code);
// The item codes the page shows, in list order.
const std::vector<int>& FinancePageItems();
uint32_t FinanceFigureColour(int position);

// The 28-byte request: the head of type 0x0802 with the sequence, key and instrument, count 1,
// then the instrument once more.
std::vector<uint8_t> BuildFinanceRequest(const CodeInfo& code, uint8_t sequence, uint32_t key);
// The records of an answer of type 0x0802, oldest first; nothing when the head is short, the
// type differs or the count is not positive; an answer shorter than its count is refused
// (nothing is read beyond it) with *error set.
std::optional<std::vector<FinanceAnswerRecord>> ParseFinanceAnswer(const uint8_t* data, size_t length,
                                                                   std::string* error = nullptr);
// One report per year: the last of each run of reports up to a later year.
std::vector<FinanceAnswerRecord> ReduceToYearEnds(const std::vector<FinanceAnswerRecord>& records);
