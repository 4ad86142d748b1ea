/*
 * Defines the financial items and converts between raw packets and records. BuildFinanceRequest
 * produces the bytes to send, ParseFinanceAnswer checks a reply and copies out its records, and
 * ReduceToYearEnds keeps one record per year. Item codes run from 1 and serve both as table index
 * and as index into a record's values.
 */
#include "pages/finance_records.h"

#include <cstring>

#include "formula/data_host.h"

namespace {

// The order is fixed, because entry n holds code n + 1. Inserting or moving a row would attach
// names and divisors to the wrong values.
constexpr FinanceItemDef kItems[kFinanceItemCount] = {
    {"应收款", 1000, "千元"},       {"备用", 1000000, "百万"},     {"总股本", 10000, "万股"},
    {"国家股", 10000, "万股"},      {"发起人法人股", 10000, "万股"}, {"法人股", 10000, "万股"},
    {"B股", 10000, "万股"},         {"H股", 10000, "万股"},        {"流通A股", 10000, "万股"},
    {"职工股", 10000, "万股"},      {"A2转配股", 10000, "万股"},   {"总资产", 1000, "千元"},
    {"流动资产", 1000, "千元"},     {"固定资产", 1000, "千元"},    {"无形资产", 1000, "千元"},
    {"长期投资", 1000, "千元"},     {"流动负债", 1000, "千元"},    {"长期负债", 1000, "千元"},
    {"资本公积金", 1000, "千元"},   {"每股公积金", 1, "元"},       {"股东权益", 1000, "千元"},
    {"主营收入", 1000, "千元"},     {"主营利润", 1000, "千元"},    {"其他利润", 1000, "千元"},
    {"营业利润", 1000, "千元"},     {"投资收益", 1000, "千元"},    {"补贴收入", 1000, "千元"},
    {"营业外收支", 1000, "千元"},   {"上年损益调整", 1000, "千元"}, {"利润总额", 1000, "千元"},
    {"税后利润", 1000, "千元"},     {"净利润", 1000, "千元"},      {"未分配利润", 1000, "千元"},
    {"每股未分配", 1, "元"},        {"每股收益", 1, "元"},         {"每股净资产", 1, "元"},
    {"调整每股收益", 1, "元"},      {"股东权益比", 1, "％"},       {"资产收益率", 1, "％"},
};

constexpr uint32_t kColours[11] = {0x00008000, 0x00D46E3A, 0x0000C0C0, 0x00C00080,
                                   0x00808000, 0x00FF00FF, 0x00008080, 0x00808000,
                                   0x004080FF, 0x00090980, 0x00FFFF00};

}  // namespace

const FinanceItemDef* FinanceItem(int code) {
    return code >= 1 && code <= kFinanceItemCount ? &kItems[code - 1] : nullptr;
}

// Lists item codes in display order, so position 1 shows code 22, 主营收入.
const std::vector<int>& FinancePageItems() {
    static const std::vector<int> items = {1, 22, 30, 23, 31, 32, 12, 19, 20, 35,
                                           36, 37, 21, 26, 38, 39, 16, 17, 18};
    return items;
}

// Colours repeat after eleven positions. The second step keeps negative input in range: -1 becomes
// 10.
uint32_t FinanceFigureColour(int position) { return kColours[((position % 11) + 11) % 11]; }

std::vector<uint8_t> BuildFinanceRequest(const CodeInfo& code, uint8_t sequence, uint32_t key) {
    QuoteRequest request;
    request.head.type = kFinanceRequestType;
    request.head.index = sequence;
    request.head.key = key;
    request.head.code = code;
    request.head.count = 1;
    request.code = code;
    std::vector<uint8_t> bytes(sizeof request);
    // The structure is copied byte for byte, so its memory layout is the packet format.
    std::memcpy(bytes.data(), &request, sizeof request);
    return bytes;
}

std::optional<std::vector<FinanceAnswerRecord>> ParseFinanceAnswer(const uint8_t* data, size_t length,
                                                                   std::string* error) {
    if (!data || length < kFinanceAnswerHead) return std::nullopt;
    QuoteRequestHead head;
    std::memcpy(&head, data, sizeof head);
    if (head.type != kFinanceRequestType) return std::nullopt;
    // Read as signed, a count of 0x8000 or more turns negative and is rejected with zero.
    const int16_t count = int16_t(head.count);
    if (count <= 0) return std::nullopt;
    // Dividing the available bytes avoids an overflow that multiplying the count might cause.
    // Extra bytes after the last record are accepted.
    if ((length - kFinanceAnswerHead) / kFinanceRecordSize < size_t(count)) {
        if (error) *error = "财务数据应答长度不足";
        return std::nullopt;
    }
    std::vector<FinanceAnswerRecord> records(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        std::memcpy(&records[size_t(i)], data + kFinanceAnswerHead + kFinanceRecordSize * size_t(i),
                    kFinanceRecordSize);
    return records;
}

std::vector<FinanceAnswerRecord> ReduceToYearEnds(const std::vector<FinanceAnswerRecord>& records) {
    std::vector<FinanceAnswerRecord> out;
    size_t i = 0;
    while (i < records.size()) {
        // Dates are read as year, month, day digits. From 20220331, 20221231 and 20230630 the last
        // two are kept, the final record of each year. Records must run from oldest to newest,
        // since one with an earlier year is absorbed into the current group.
        const int year = records[i].date / 10000;
        size_t last = i;
        size_t next = i + 1;
        while (next < records.size() && records[next].date / 10000 <= year) last = next++;
        out.push_back(records[last]);
        i = next;
    }
    return out.empty() ? records : out;
}
