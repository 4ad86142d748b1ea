// The alarm monitor's own calculation context and the local bars it reads.
#include "qdata/alarm_evaluation.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "base/text.h"
#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/market_vocabulary.h"
#include "common/stock_user_info.h"
#include "formula/data_host.h"
#include "formula/data_source.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "qdata/init_packet_worker.h"
#include "qdata/qx_disk.h"

namespace qdata {

namespace {

constexpr uint16_t kHistoryRequest = 0x0402;
constexpr int16_t kHistoryHeadCount = 3;
constexpr size_t kHeadSize = 20;
constexpr size_t kBodySize = 20;
// The day-date bit of the data source's options.
constexpr uint32_t kDayDates = 0x1;
// Operators of a comparison beyond the plain ones.
constexpr uint8_t kOpFormulaCondition = 8;
constexpr uint8_t kOpSystemSignals = 9;
constexpr uint8_t kOpFormulaCondition2 = 10;

template <typename T>
void Put(char* at, size_t offset, T value) {
    std::memcpy(at + offset, &value, sizeof value);
}

// A value text is a line of the formula when the table knows it, else a number.
CValue* LineOf(CMapVariabile* table, const std::string& name) {
    if (table == nullptr || name.empty()) return nullptr;
    CValue* value = nullptr;
    return table->Lookup(base::ToUpperText(name), &value) ? value : nullptr;
}

// The line's cells over the data source; null without cells.
struct Line {
    CLineProperty property;
    const TavDrawData* At(int i) const {
        return property.cells != nullptr && i >= 0 && i < property.count && property.cells[i].HasValue()
                   ? &property.cells[i]
                   : nullptr;
    }
};

bool Compute(CValue* value, CQXDataSource* source, Line* line) {
    if (value == nullptr) return false;
    line->property.dataSource = source;
    value->Calculate(&line->property, 0, 0, nullptr);
    return line->property.cells != nullptr;
}

}  // namespace

AlarmCalcContext::AlarmCalcContext() : source_(std::make_unique<CQXDataSource>()) {
    // No ex-rights lists or finance records on a fill.
    source_->RemoveOptions(source_->GetOptions());
}

AlarmCalcContext::~AlarmCalcContext() = default;

void AlarmCalcContext::Forget() { formulas_.clear(); }

CExpression* AlarmCalcContext::Formula(const std::string& name, int kind) {
    const auto key = std::make_pair(base::ToUpperText(name), kind);
    auto at = formulas_.find(key);
    if (at != formulas_.end()) return at->second.get();
    CMapVariabile* table = GetFormulaTable();
    CValue* entry = nullptr;
    std::unique_ptr<CExpression> copy;
    if (table != nullptr && table->LookupFormula(key.first, kind, &entry) && entry != nullptr) {
        if (CExpression* shared = entry->GetCompiledExpression()) {
            copy = std::make_unique<CExpression>(GetFormulaTable(), GetHostVariableTable(), GetFunctionTable());
            copy->CopyFrom(shared);
            FormulaTopLevelScope scope;
            if (copy->Compile() != 0) copy.reset();
        }
    }
    CExpression* made = copy.get();
    formulas_.emplace(key, std::move(copy));
    return made;
}

int AlarmCalcContext::Evaluate(const SingleSelCondition& condition, const StockUserInfo& stock,
                               const StoredStockDay* bars, int count, std::vector<AlarmCalcHit>* hits) {
    // Conditions on numbered data items read finance records, which the local store does not
    // keep for the markets the alarms watch.
    if (condition.kind == SingleSelCondition::kKindDataItem || bars == nullptr || count < 2) return 0;
    std::shared_lock lock(GetFormulaTableLock());
    CExpression* formula = Formula(condition.formulaName, condition.kind & 0xF);
    CMapVariabile* locals = formula != nullptr ? formula->GetLocalTable() : nullptr;
    const std::vector<CValue*>* outputs = locals != nullptr ? locals->GetOrder() : nullptr;
    if (outputs == nullptr || outputs->empty()) return 0;

    std::vector<StockDay> days(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) days[size_t(i)] = ToStockDay(bars[i]);
    QuoteRequest request;
    request.head.code = stock.codeInfo;
    request.code = stock.codeInfo;
    double priceUnit = 1;
    int decimals = 2;
    {
        std::lock_guard<std::mutex> guard(GetInitPacketMutex());
        const int unit = GetStockPriceUnit(&stock.codeInfo);
        priceUnit = unit > 0 ? unit : 1;
        decimals = GetStockDecimals(&stock.codeInfo);
    }
    source_->SetRequest(&request, condition.period);
    source_->Fill(days.data(), count, 0, 0, 0, priceUnit, decimals, 0, false);
    source_->RemoveOptions(kDayDates);
    source_->AddOptions(kDayDates);

    Line first, second, third;
    CValue* firstValue = condition.lineName.empty() ? outputs->back() : LineOf(locals, condition.lineName);
    if (!Compute(firstValue, source_.get(), &first)) return 0;
    CValue* secondValue = LineOf(locals, condition.comparison.first);
    CValue* thirdValue = LineOf(locals, condition.comparison.second);
    if (secondValue != nullptr && !Compute(secondValue, source_.get(), &second)) return 0;
    if (thirdValue != nullptr && !Compute(thirdValue, source_.get(), &third)) return 0;
    const double c1 = std::atof(condition.comparison.first.c_str());
    const double c2 = std::atof(condition.comparison.second.c_str());

    const int i = count - 1;
    const TavDrawData* v = first.At(i);
    auto reference = [&](const Line& line, CValue* named, double number, int at, double* out) {
        if (named == nullptr) {
            *out = number;
            return true;
        }
        const TavDrawData* cell = line.At(at);
        if (cell == nullptr) return false;
        *out = cell->value();
        return true;
    };
    bool hit = false;
    double a = 0, b = 0;
    switch (condition.comparison.op) {
        case kSelGreater:
        case kSelLess:
        case kSelEqual:
            if (v != nullptr && reference(second, secondValue, c1, i, &a)) {
                const double x = v->value();
                hit = condition.comparison.op == kSelGreater ? x > a : condition.comparison.op == kSelLess ? x < a : x == a;
            }
            break;
        case kSelBetween:
            if (v != nullptr && reference(second, secondValue, c1, i, &a) && reference(third, thirdValue, c2, i, &b)) {
                const double x = v->value();
                hit = (x > a && x < b) || (x < a && x > b);
            }
            break;
        case kSelCrossAbove:
        case kSelBreakBelow: {
            const TavDrawData* before = first.At(i - 1);
            double r0 = 0, r1 = 0;
            if (v != nullptr && before != nullptr && reference(second, secondValue, c1, i - 1, &r0) &&
                reference(second, secondValue, c1, i, &r1)) {
                hit = condition.comparison.op == kSelCrossAbove ? before->value() < r0 && v->value() > r1
                                                                : before->value() > r0 && v->value() < r1;
            }
            break;
        }
        case kOpFormulaCondition:
        case kOpSystemSignals:
        case kOpFormulaCondition2:
            hit = v != nullptr && v->value() != 0.0;
            break;
        default:
            break;
    }
    if (!hit) return 0;
    if (hits != nullptr) hits->push_back(AlarmCalcHit{int32_t(bars[i].date), i});
    return 1;
}

AlarmBarReader MakeStoreBarReader() {
    auto store = std::make_shared<CQXDisk>();
    return [store](const StockUserInfo& stock, int period) {
        int multiplier = 1;
        unsigned short kind = 0;
        if (!GetPeriodTypeInfo(period, &multiplier, &kind)) return std::vector<StoredStockDay>{};
        char request[kHeadSize + kBodySize] = {};
        Put<uint16_t>(request, 0, kHistoryRequest);
        std::memcpy(request + 8, &stock.codeInfo, sizeof(CodeInfo));
        Put<int16_t>(request, 16, kHistoryHeadCount);
        char* body = request + kHeadSize;
        Put<uint16_t>(body, 0, uint16_t(multiplier));
        Put<uint16_t>(body, 10, kind);
        std::memcpy(body + 12, &stock.codeInfo, sizeof(CodeInfo));
        return store->ReadBarFile(request, sizeof request, body, kBodySize, 1, 0);
    };
}

}  // namespace qdata
