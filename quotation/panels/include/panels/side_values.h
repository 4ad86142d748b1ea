// The named figures of the finance and values panels: the texts of the locally stored finance
// items, the values answer 0x0606 (kept as its first 68 bytes and advanced by the common push)
// and the limit prices of the answer 0x0207. Readers are bounded by the packet's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/code_info.h"

inline constexpr uint16_t kSideValuesType = 0x0606;
inline constexpr uint16_t kLimitPriceType = 0x0207;
inline constexpr size_t kSideValuesSize = 68;
inline constexpr size_t kLimitPriceSize = 36;
inline constexpr size_t kSideRequestSize = 28;
inline constexpr int kFinanceNameColumn = 11080;
inline constexpr int kFinanceValueColumn = 11081;

// The finance items of the finance panel, in row order.
const std::vector<int>& FinanceItemIds();
// The row name of an item ("总股本", "总资产", "每股公积金" for three of them, else the column name).
std::string FinanceItemName(int id);
// The value text of a finance item (empty for 0); the unit follows the magnitude.
std::string FinanceValueText(int id, double value);

// The kept values: offsets as in the answer, head included.
struct SideValues {
    int32_t minutes = 0;
    uint32_t volume = 0;
    float amount = 0;
    int32_t last = 0;
    int32_t deals = 0;
    int32_t means[3] = {};       // 10, 20, 50 days
    int32_t highsLows[4] = {};   // month high, month low, year high, year low
};
// Reads a 0x0606 answer; false when it is shorter than its 68 bytes or of another type.
bool DecodeSideValues(const uint8_t* packet, size_t length, SideValues* out);
// Reads a 0x0207 answer: its code and the two limit prices; false when short or of another type.
bool DecodeLimitPrices(const uint8_t* packet, size_t length, CodeInfo* code, float* up, float* down);

// What the value texts need of the instrument.
struct SideValueContext {
    int32_t unit = 1;
    int16_t decimals = 2;
    double earningsPerShare = 0;  // finance item 11195
    double shareBase = kInvalidShareBase;
    static constexpr double kInvalidShareBase = -2147483648.0;
};
// The sixteen rows after the limit prices: name and value.
std::vector<std::pair<std::string, std::string>> SideValueRows(const SideValues& v,
                                                               const SideValueContext& ctx);
// The two limit-price rows.
std::vector<std::pair<std::string, std::string>> LimitPriceRows(float up, float down,
                                                                int32_t prevClose,
                                                                const SideValueContext& ctx);
// The text of one ex-rights event: date, then its bonus, rights, rights price and dividend terms.
std::string ExRightsText(int32_t date, float bonus, float rights, float rightsPrice, float dividend);
