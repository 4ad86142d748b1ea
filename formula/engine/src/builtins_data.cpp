// Quote, finance and index data built-ins: fields of the instrument's current quote, its
// tradable shares and finance record, the bars of the market index, and finance-statement
// series.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// Quote fields of ASKPRICE, ASKVOL, BIDPRICE and BIDVOL for n = 1, 2, 3.
constexpr int32_t kAskPriceFields[3] = {34, 35, 36};
constexpr int32_t kAskVolumeFields[3] = {31, 32, 33};
constexpr int32_t kBidPriceFields[3] = {28, 29, 30};
constexpr int32_t kBidVolumeFields[3] = {25, 26, 27};
constexpr int32_t kOuterVolumeField = 23;
constexpr int32_t kInnerVolumeField = 22;

// The whole number of the first argument, evaluated into an item of its own; false without an
// argument list (status 0), a data source or a first node.
bool FirstArgumentNumber(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                         int32_t* status, CQXDataSource** source, int64_t* n) {
    if (!HasArguments(arguments, status)) return false;
    *source = CSystemFun::GetDataSource(item, formula);
    nodElement* node = ArgumentAt(arguments, 0);
    // The source is stored through the pointer before this test, so after a false return it may
    // hold null; callers may use it and n only after true.
    if (*source == nullptr || node == nullptr) return false;
    EvaluatedArg argument;
    argument.Evaluate(formula, node, item);
    // The validity test comes before the truncation, so an argument without a value ends as no
    // value instead of becoming some whole number that picks a field.
    if (!IsValid(argument.Number())) return false;
    *n = Trunc64(argument.Number());
    return true;
}

// Turns level n into an index of the given table: BIDPRICE(2) reads fields[1], which is 29. The
// parameter is a reference to an array of exactly three, so a table of another length does not
// compile and the range test below stays in step with it.
TavDrawData QuoteLevel(const int32_t (&fields)[3], CExpression* formula, FormulaNodeList* arguments,
                       FormulaResultItem* item, int32_t* status) {
    CQXDataSource* source = nullptr;
    int64_t n = 0;
    if (!FirstArgumentNumber(formula, arguments, item, status, &source, &n)) return NoValue();
    // The fraction is already cut off here: 3.7 counts as level 3, while 0.9 has become 0 and is
    // refused. Without this test fields[n - 1] could read outside the table.
    if (n < 1 || n > 3) return NoValue();
    return TavDrawData(source->GetQuoteValue(fields[n - 1], 0));
}

// Serves the built-ins that take no level. It gets neither the argument list nor the status, so
// surplus arguments in a formula are not evaluated here and the status stays as it was.
TavDrawData QuoteField(int32_t field, CExpression* formula, FormulaResultItem* item) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    return TavDrawData(source->GetQuoteValue(field, 0));
}

// A series of the market index, aligned by date to the current bars.
TavDrawData IndexSeries(int16_t id, CExpression* formula, FormulaResultItem* item) {
    CQXDataSource* current = CSystemFun::GetDataSource(item, formula);
    if (current == nullptr) return NoValue();
    QuoteRequest request;
    request.head.type = kQuoteRequestBars;
    request.head.code = CodeInfo(0, "1A0001");
    request.code = CodeInfo(0, "1A0001");
    // This source belongs to the call and is destroyed on return. The series pointer taken from it
    // below must not outlive it, which is why values are copied into the item or the returned
    // number.
    auto index = std::make_unique<CQXDataSource>(&request);
    index->SetBaseSource(current);
    index->LoadOtherInstrument(std::string_view());
    const TavDrawData* series = index->GetSeries(id);
    // The smaller count bounds the reads below: with 500 bars and 480 values in the series, count
    // is 480. An empty series gives 0 and ends at the next test, as a null pointer does.
    const int count = std::min(BarCount(index.get()), index->GetSeriesCount(id));
    if (series == nullptr || count <= 0) return NoValue();
    // A single-bar evaluation wants one number. The position among the current bars can be used on
    // the index series because the two are aligned; a position outside 0 to count - 1 gives no
    // value and is not moved to the nearest bar.
    if (IsSingleBar(item)) {
        if (item->index < 0 || item->index >= count) return NoValue();
        return TavDrawData(series[item->index].value());
    }
    // The cells may be written only once BeginSeries has accepted the count; after a refusal the
    // item is left alone.
    if (!BeginSeries(item, count)) return NoValue();
    for (int i = 0; i < count; ++i) item->cells[i] = series[i].value();
    return SeriesWritten();
}

// The number of an optional argument (0 without it), evaluated into an item of its own.
double OptionalNumber(CExpression* formula, FormulaNodeList* arguments, int index,
                      const FormulaResultItem* item, double missing = 0.0) {
    nodElement* node = ArgumentAt(arguments, index);
    // The default stands in only for an absent argument. One that is present but evaluates to no
    // value passes that on, so callers must not take the result for a usable number.
    if (node == nullptr) return missing;
    EvaluatedArg argument;
    argument.Evaluate(formula, node, item);
    return argument.Number();
}

std::string TextArgument(FormulaNodeList* arguments, int index) {
    std::string text;
    // The success flag is ignored: the text starts out empty, and BLOCKCALC tests for emptiness to
    // decide whether to fall back to the context's name.
    GetTextLiteral(ArgumentAt(arguments, index), &text);
    return text;
}

// The name of a context record, at most 32 characters.
std::string ContextName(const FormulaCalcContext* context) {
    // strnlen stops at the first zero byte or at 32, so a name that fills its field without a
    // terminator is not read past the end.
    return std::string(context->name, strnlen(context->name, 32));
}

}  // namespace

TavDrawData CSystemFun::Fun_ASKPRICE(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    return QuoteLevel(kAskPriceFields, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_ASKVOL(CExpression* formula, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    return QuoteLevel(kAskVolumeFields, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_BIDPRICE(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    return QuoteLevel(kBidPriceFields, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_BIDVOL(CExpression* formula, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    return QuoteLevel(kBidVolumeFields, formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_BUYVOL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return QuoteField(kOuterVolumeField, formula, item);
}
TavDrawData CSystemFun::Fun_SELLVOL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                    int32_t*) {
    return QuoteField(kInnerVolumeField, formula, item);
}

TavDrawData CSystemFun::Fun_CAPITAL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                    int32_t*) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    return TavDrawData(source->GetCirculatingShares());
}

// The argument is the field number itself, without a table or a range of levels: DYNAINFO(34)
// reads the same field as ASKPRICE(1).
TavDrawData CSystemFun::Fun_DYNAINFO(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    CQXDataSource* source = nullptr;
    int64_t n = 0;
    if (!FirstArgumentNumber(formula, arguments, item, status, &source, &n)) return NoValue();
    // Clamping keeps a large number from wrapping into a real field: 4294967330 cut to 32 bits
    // would be 34, but here it becomes 2147483647.
    return TavDrawData(source->GetQuoteValue(
        static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX)), 0));
}

TavDrawData CSystemFun::Fun_FINANCE(CExpression* formula, FormulaNodeList* arguments,
                                    FormulaResultItem* item, int32_t* status) {
    CQXDataSource* source = nullptr;
    int64_t n = 0;
    if (!FirstArgumentNumber(formula, arguments, item, status, &source, &n)) return NoValue();
    // The limits follow from the record's size: n = -1 reads bytes 4 to 7 and n = 37 reads bytes
    // 156 to 159, the last ones, while 38 would start at 160. Out of range gives kInvalidNumber,
    // whereas a missing argument or source gives NoValue().
    if (n < -1 || n > 37) return TavDrawData(kInvalidNumber);
    // The fetch has to come first: GetFinanceRecord takes no code and returns the record held by
    // the source.
    source->FetchFinanceRecord(source->GetRequest().code);
    const HisFinanceData& record = source->GetFinanceRecord();
    // A record whose flag is 0 is treated as empty, so its bytes are not handed out as figures.
    if (record.flag == 0) return TavDrawData(kInvalidNumber);
    // Value n is the float at byte 8 + 4n of the 160-byte record.
    float value = 0.0f;
    // Copying the bytes avoids reading the record through a pointer to an unrelated type. n is
    // signed, so for -1 the offset is 8 - 4 = 4.
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + 8 + 4 * n, sizeof value);
    return TavDrawData(static_cast<double>(value));
}

// The six index built-ins differ only in the series id. Each call builds a source of its own and
// asks for the load again, so a formula using INDEXO and INDEXC does this twice.
TavDrawData CSystemFun::Fun_INDEXO(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesOpen, formula, item);
}
TavDrawData CSystemFun::Fun_INDEXH(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesHigh, formula, item);
}
TavDrawData CSystemFun::Fun_INDEXL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesLow, formula, item);
}
TavDrawData CSystemFun::Fun_INDEXC(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesClose, formula, item);
}
TavDrawData CSystemFun::Fun_INDEXV(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesVolume, formula, item);
}
TavDrawData CSystemFun::Fun_INDEXA(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return IndexSeries(CQXDataSource::kSeriesAmount, formula, item);
}

TavDrawData CSystemFun::Fun_PROFFIN(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                    int32_t* status) {
    SetStatus(status, 0);
    return NoValue();
}

// Gathers the field, two dates, an optional date series, a year shift and either a code or a list
// name, then lets the source write the series. The list name can come only from the context here;
// BLOCKCALC also accepts it as an argument.
TavDrawData CSystemFun::Fun_PROFFINON(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr || formula == nullptr || ArgumentAt(arguments, 0) == nullptr ||
        item == nullptr) {
        return NoValue();
    }
    const std::string field = TextArgument(arguments, 0);
    double firstDate = 0.0, secondDate = 0.0;
    std::string code, listName;
    // A context takes precedence as a whole: arguments 1, 2 and 5 are then not looked at, even if
    // the context's code or name is empty.
    if (item->context != nullptr) {
        firstDate = item->context->firstDate;
        secondDate = item->context->secondDate;
        code = item->context->code.GetCode();
        listName = ContextName(item->context);
    } else {
        firstDate = OptionalNumber(formula, arguments, 1, item);
        secondDate = OptionalNumber(formula, arguments, 2, item);
        code = TextArgument(arguments, 5);
    }
    // The holder stays in this scope because datesItem points at its item, which must exist until
    // the source call below has finished.
    EvaluatedArg dates;
    dates.Evaluate(formula, ArgumentAt(arguments, 3), item);
    // Only a series of dates is passed on; a single number in this argument counts as none.
    const FormulaResultItem* datesItem = dates.IsSeries() ? dates.Item() : nullptr;
    const int32_t yearShift = TruncInt(OptionalNumber(formula, arguments, 4, item));
    TavDrawData out(kFormulaNoValue);
    // A list name selects the block calculation and the code is then left unused. Without a name
    // the statement series of the code is asked for.
    if (!listName.empty()) {
        source->GetBlockStatementSeries(&out, field, listName, TruncInt(firstDate),
                                        TruncInt(secondDate), datesItem, yearShift, item, status,
                                        0);
    } else {
        source->GetStatementSeries(&out, field, TruncInt(firstDate), TruncInt(secondDate),
                                   datesItem, yearShift, code, item, status);
    }
    return TavDrawData(out.value());
}

// Works like PROFFINON, but the list name takes position 1, so the dates, date series and year
// shift each move up by one, to 2, 3, 4 and 5.
TavDrawData CSystemFun::Fun_BLOCKCALC(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    if (!HasArguments(arguments, status)) return NoValue();
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr || formula == nullptr || ArgumentAt(arguments, 0) == nullptr ||
        item == nullptr) {
        return NoValue();
    }
    const std::string field = TextArgument(arguments, 0);
    std::string listName = TextArgument(arguments, 1);
    // The name written in the formula wins over the context's, the reverse of the dates below,
    // where the context wins. With neither name there is no block to calculate.
    if (listName.empty() && item->context != nullptr) listName = ContextName(item->context);
    if (listName.empty()) return NoValue();
    double firstDate = 0.0, secondDate = 0.0;
    if (item->context != nullptr) {
        firstDate = item->context->firstDate;
        secondDate = item->context->secondDate;
    } else {
        firstDate = OptionalNumber(formula, arguments, 2, item);
        secondDate = OptionalNumber(formula, arguments, 3, item);
    }
    EvaluatedArg dates;
    dates.Evaluate(formula, ArgumentAt(arguments, 4), item);
    const FormulaResultItem* datesItem = dates.IsSeries() ? dates.Item() : nullptr;
    const int32_t yearShift = TruncInt(OptionalNumber(formula, arguments, 5, item));
    // Position 6 exists only here; PROFFINON passes 0 in its place.
    const int32_t extra = TruncInt(OptionalNumber(formula, arguments, 6, item));
    TavDrawData out(kFormulaNoValue);
    source->GetBlockStatementSeries(&out, field, listName, TruncInt(firstDate),
                                    TruncInt(secondDate), datesItem, yearShift, item, status,
                                    extra);
    return TavDrawData(out.value());
}
