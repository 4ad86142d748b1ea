// Price, volume and time built-ins: the data references hand out the data source's own series;
// the time built-ins read the calendar parts of each bar's date number.
#include <algorithm>
#include <ctime>

#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/system_fun.h"

using namespace builtins;

// Hands out price and volume series straight from the data source and derives calendar values from
// its date numbers. The data built-ins go through DataReference, which lends the source's own
// cells to the result item or returns one value in single-bar mode. The time built-ins go through
// TimeBuiltin, which asks TimePartApplies whether the dates carry the part and has TimePartValue
// cut it out of each number. FormulaDateToTime tells three date layouts apart by digit count and
// size and gives a local time value, or -1 when the number is no date; the weekday is built on it.
int64_t FormulaDateToTime(int64_t date) {
    if (date < 0) return -1;
    int digits = 1;
    for (int64_t rest = date; rest >= 10; rest /= 10) ++digits;
    int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // More than 8 digits means years since 1990 followed by month, day, hour and minute:
    // 3401021530 is January 2, 2024, 15:30.
    if (digits > 8) {
        year = date / 100000000 + 1990;
        const int64_t mmdd = (date % 100000000) / 10000;
        month = mmdd / 100;
        day = mmdd % 100;
        hour = (date % 10000) / 100;
        minute = date % 100;
    } else if (date / 10000 >= 1900) {
        // A full date such as 20240102. A valid number without a year cannot land here, as its
        // month and day reach at most 1231 in the place tested.
        year = date / 10000;
        month = (date % 10000) / 100;
        day = date % 100;
    } else {
        // Month, day, hour and minute only: 1021530 is January 2, 15:30. The year comes from the
        // clock, so the same number gives another time value in another year.
        month = date / 1000000;
        day = (date / 10000) % 100;
        hour = (date % 10000) / 100;
        minute = date % 100;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        year = local.tm_year + 1900;
    }
    // mktime would carry a month 13 into the next year instead of failing, so the ranges are
    // checked first. Day 31 passes for every month; mktime turns 20240230 into March 1.
    if (day < 1 || day > 31 || month < 1 || month > 12 || hour > 23 || minute > 59) return -1;
    // Years beyond any calendar the platform converts are not dates.
    if (year > 99999) return -1;
    std::tm when{};
    when.tm_year = static_cast<int>(year - 1900);
    when.tm_mon = static_cast<int>(month - 1);
    when.tm_mday = static_cast<int>(day);
    when.tm_hour = static_cast<int>(hour);
    when.tm_min = static_cast<int>(minute);
    when.tm_sec = 0;
    // The fields are read as standard time, not left to the library to decide.
    when.tm_isdst = 0;
    const std::time_t t = std::mktime(&when);
    // mktime reports failure with -1 as well, so callers need only one test.
    return static_cast<int64_t>(t);
}

namespace {

// A data reference: the data source's own series, borrowed, in series mode; the cell at the
// item's index in single-bar mode.
TavDrawData DataReference(int16_t id, CExpression* formula, FormulaResultItem* item) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    TavDrawData* series = source->GetSeries(id);
    if (series == nullptr) return NoValue();
    // Never hand out more cells than the series holds.
    const int count = std::min(BarCount(source), source->GetSeriesCount(id));
    if (IsSingleBar(item)) {
        if (item->index < 0 || item->index >= count) return NoValue();
        return TavDrawData(series[item->index].value());
    }
    if (item == nullptr || count <= 0) return NoValue();
    // The release comes before the pointer is replaced: afterwards it would act on the data
    // source's series, and the item's old cells would be out of reach.
    item->ReleaseCells();
    item->cells = series;
    item->count = count;
    // Marks the cells as not belonging to the item. They are the source's live cells, so a write
    // through item->cells changes the source's data.
    item->AddStyle(FormulaResultItem::kBorrowedCells);
    return SeriesWritten();
}

enum class TimePart { kDate, kDay, kHour, kMinute, kMonth, kTime, kWeekday, kYear };

// Whether the data source's dates carry the part, and its value for one date number.
bool TimePartApplies(TimePart part, uint32_t options) {
    // Day parts need day dates, clock parts need minute dates, and only the month is found in
    // both. TimeBuiltin answers a refused part with 0, not with no value.
    const bool dayDates = (options & CQXDataSource::kDayDates) != 0;
    const bool minuteDates = (options & CQXDataSource::kMinuteDates) != 0;
    switch (part) {
        case TimePart::kDate:
        case TimePart::kDay:
        case TimePart::kYear:
        case TimePart::kWeekday:
            return dayDates;
        case TimePart::kHour:
        case TimePart::kMinute:
        case TimePart::kTime:
            return minuteDates;
        case TimePart::kMonth:
            return dayDates || minuteDates;
    }
    return false;
}

// Relies on TimePartApplies having accepted the part, since the layout is not tested again for
// most cases: the last two digits are the day in 20240102 but the minute in 3401021530.
double TimePartValue(TimePart part, uint32_t options, double dateNumber) {
    // Minute dates pass the signed 32-bit maximum: 64-bit arithmetic throughout.
    const int64_t d = Trunc64(dateNumber);
    switch (part) {
        case TimePart::kDate:
            return dateNumber;
        case TimePart::kDay:
            return static_cast<double>(d % 100);
        case TimePart::kHour:
            return static_cast<double>((d / 100) % 100);
        case TimePart::kMinute:
            return static_cast<double>(d % 100);
        case TimePart::kMonth:
            // The month sits four digits further left in a minute date: 3401021530 / 1000000 is
            // 3401, whose last two digits give 1, as do those of 20240102 / 100 = 202401.
            if (options & CQXDataSource::kMinuteDates) {
                return static_cast<double>((d / 1000000) % 100);
            }
            return static_cast<double>((d / 100) % 100);
        case TimePart::kTime:
            // Six digits keep the day in front of hour and minute: 3401021530 gives 21530.
            return static_cast<double>(d % 1000000);
        case TimePart::kYear:
            return static_cast<double>(d / 10000);
        case TimePart::kWeekday: {
            // The time value is made and split again in local time, so the weekday is that of the
            // written date. Sunday is 0; 20240102 gives 2, a Tuesday.
            const int64_t t = FormulaDateToTime(d);
            if (t == -1) return kFormulaNoValue;
            const std::time_t when = static_cast<std::time_t>(t);
            std::tm local{};
            if (localtime_r(&when, &local) == nullptr) return kFormulaNoValue;
            return local.tm_wday;
        }
    }
    return kFormulaNoValue;
}

TavDrawData TimeBuiltin(TimePart part, CExpression* formula, FormulaResultItem* item) {
    CQXDataSource* source = CSystemFun::GetDataSource(item, formula);
    if (source == nullptr) return NoValue();
    const TavDrawData* dates = source->GetSeries(CQXDataSource::kSeriesDate);
    const int count =
        std::min(BarCount(source), source->GetSeriesCount(CQXDataSource::kSeriesDate));
    if (dates == nullptr || count <= 0) return NoValue();
    const uint32_t options = source->GetOptions();
    const bool applies = TimePartApplies(part, options);
    if (IsSingleBar(item)) {
        if (item->index < 0 || item->index >= count) return NoValue();
        const double date = dates[item->index].value();
        // The date is tested before applies here but after it in the series loop, where a part
        // that does not apply fills every cell with 0, valid date or not.
        if (!IsValid(date)) return NoValue();
        if (!applies) return TavDrawData(0.0);
        return TavDrawData(TimePartValue(part, options, date));
    }
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        if (!applies) {
            out[i] = 0.0;
            continue;
        }
        const double date = dates[i].value();
        // A bar with an invalid date keeps what its cell held after BeginSeries.
        if (IsValid(date)) out[i] = TimePartValue(part, options, date);
    }
    return SeriesWritten();
}

}  // namespace

TavDrawData CSystemFun::Fun_OPEN(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return DataReference(CQXDataSource::kSeriesOpen, formula, item);
}
TavDrawData CSystemFun::Fun_HIGH(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return DataReference(CQXDataSource::kSeriesHigh, formula, item);
}
TavDrawData CSystemFun::Fun_LOW(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                int32_t*) {
    return DataReference(CQXDataSource::kSeriesLow, formula, item);
}
TavDrawData CSystemFun::Fun_CLOSE(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                  int32_t*) {
    return DataReference(CQXDataSource::kSeriesClose, formula, item);
}
TavDrawData CSystemFun::Fun_VOL(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                int32_t*) {
    return DataReference(CQXDataSource::kSeriesVolume, formula, item);
}
TavDrawData CSystemFun::Fun_AMOUNT(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return DataReference(CQXDataSource::kSeriesAmount, formula, item);
}
TavDrawData CSystemFun::Fun_NETVALUE(CExpression* formula, FormulaNodeList*,
                                     FormulaResultItem* item, int32_t*) {
    return DataReference(CQXDataSource::kSeriesNetValue, formula, item);
}

// Goes through TimeBuiltin although the number itself is passed on unchanged: the date series is
// not lent out, and a source without day dates gives 0.
TavDrawData CSystemFun::Fun_DATE(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return TimeBuiltin(TimePart::kDate, formula, item);
}
TavDrawData CSystemFun::Fun_DAY(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                int32_t*) {
    return TimeBuiltin(TimePart::kDay, formula, item);
}
TavDrawData CSystemFun::Fun_HOUR(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return TimeBuiltin(TimePart::kHour, formula, item);
}
TavDrawData CSystemFun::Fun_MINUTE(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                   int32_t*) {
    return TimeBuiltin(TimePart::kMinute, formula, item);
}
TavDrawData CSystemFun::Fun_MONTH(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                  int32_t*) {
    return TimeBuiltin(TimePart::kMonth, formula, item);
}
TavDrawData CSystemFun::Fun_TIME(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return TimeBuiltin(TimePart::kTime, formula, item);
}
TavDrawData CSystemFun::Fun_WEEKDAY(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                    int32_t*) {
    return TimeBuiltin(TimePart::kWeekday, formula, item);
}
TavDrawData CSystemFun::Fun_YEAR(CExpression* formula, FormulaNodeList*, FormulaResultItem* item,
                                 int32_t*) {
    return TimeBuiltin(TimePart::kYear, formula, item);
}
