// Price, volume and time built-ins: data references hand out the data source's own series, the
// time built-ins read each bar's date number by the data source's date form.
#include <ctime>

#include "builtins_test_support.h"
#include "formula/builtin_support.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class PriceTest : public BuiltinsTest {};

TEST_F(PriceTest, DataReferencesBorrowTheSeries) {
    std::vector<double> close(250);
    for (int i = 0; i < 250; ++i) close[i] = 10 + i;
    Use({{"C", close}, {"O", close}, {"V", close}});
    struct Reference {
        BuiltinCallback callback;
        int16_t id;
    };
    for (const Reference& r :
         {Reference{&CSystemFun::Fun_CLOSE, CQXDataSource::kSeriesClose},
          Reference{&CSystemFun::Fun_OPEN, CQXDataSource::kSeriesOpen},
          Reference{&CSystemFun::Fun_VOL, CQXDataSource::kSeriesVolume},
          Reference{&CSystemFun::Fun_NETVALUE, CQXDataSource::kSeriesNetValue}}) {
        {
            FormulaResultItem item;
            item.source = source();
            int32_t status = -1;
            EXPECT_EQ(r.callback(nullptr, nullptr, &item, &status).value(), kFormulaSeriesWritten);
            EXPECT_EQ(status, -1);
            EXPECT_EQ(item.cells, source()->GetSeries(r.id));
            EXPECT_EQ(item.count, 250);
            EXPECT_TRUE(item.TestStyle(FormulaResultItem::kBorrowedCells));
        }
        // The item is gone; the data source's series is intact.
        EXPECT_EQ(source()->GetSeries(r.id)[249].value(), r.id == 8 ? NV : 259.0);
    }
    // Single-bar mode: the cell at the index, nothing outside the bars.
    EXPECT_EQ(Eval("C", 5).number, 15);
    EXPECT_EQ(Eval("CLOSE", 250).number, NV);
    EXPECT_EQ(Eval("收盘价", 249).number, 259);
    FormulaResultItem item(FormulaResultItem::kSingleBar);
    item.source = source();
    item.index = -1;
    int32_t status = -1;
    EXPECT_EQ(CSystemFun::Fun_CLOSE(nullptr, nullptr, &item, &status).value(), NV);
    // Without a data source, no value.
    FormulaResultItem bare;
    EXPECT_EQ(CSystemFun::Fun_CLOSE(nullptr, nullptr, &bare, &status).value(), NV);
}

TEST_F(PriceTest, TimePartsOfDayDates) {
    Use({{"D", {20081215, 20081214, 20081332, NV}}}, CQXDataSource::kDayDates);
    EXPECT_CELLS(Eval("DATE"), ({20081215, 20081214, 20081332, NV}));
    EXPECT_CELLS(Eval("DAY"), ({15, 14, 32, NV}));
    EXPECT_CELLS(Eval("MONTH"), ({12, 12, 13, NV}));
    EXPECT_CELLS(Eval("YEAR"), ({2008, 2008, 2008, NV}));
    // 15 December 2008 was a Monday; month 13 is no date.
    EXPECT_CELLS(Eval("WEEKDAY"), ({1, 0, NV, NV}));
    // The minute parts need minute dates: 0 at every bar, also without a date.
    EXPECT_CELLS(Eval("HOUR"), ({0, 0, 0, 0}));
    EXPECT_CELLS(Eval("TIME"), ({0, 0, 0, 0}));
    // Single-bar mode.
    EXPECT_EQ(Eval("DAY", 0).number, 15);
    EXPECT_EQ(Eval("DAY", 3).number, NV);
    EXPECT_EQ(Eval("DAY", 4).number, NV);
    EXPECT_EQ(Eval("HOUR", 0).number, 0);
}

TEST_F(PriceTest, TimePartsOfMinuteDates) {
    // 15 December 2008 10:30, and 16 March 2015 09:45, which passes the signed 32-bit maximum.
    Use({{"D", {1812151030, 2503160945.0}}}, CQXDataSource::kMinuteDates);
    EXPECT_CELLS(Eval("MONTH"), ({12, 3}));
    EXPECT_CELLS(Eval("HOUR"), ({10, 9}));
    EXPECT_CELLS(Eval("MINUTE"), ({30, 45}));
    EXPECT_CELLS(Eval("TIME"), ({151030, 160945}));
    // The day-date parts are 0 for minute dates.
    EXPECT_CELLS(Eval("DAY"), ({0, 0}));
    EXPECT_CELLS(Eval("YEAR"), ({0, 0}));
}

TEST_F(PriceTest, NoDateFormGivesZeros) {
    Use({{"D", {20081215, NV}}});
    for (const char* name : {"DATE", "DAY", "MONTH", "YEAR", "WEEKDAY", "HOUR", "MINUTE", "TIME"}) {
        SCOPED_TRACE(name);
        EXPECT_CELLS(Eval(name), ({0, 0}));
    }
    Use({});
    EXPECT_EQ(Eval("DAY").number, NV);
}

std::time_t Local(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = 0;
    return std::mktime(&t);
}

TEST(DateToTime, Forms) {
    EXPECT_EQ(FormulaDateToTime(20081215), Local(2008, 12, 15, 0, 0));
    EXPECT_EQ(FormulaDateToTime(1812151030), Local(2008, 12, 15, 10, 30));
    EXPECT_EQ(FormulaDateToTime(2503160945LL), Local(2015, 3, 16, 9, 45));
    // Days past the end of a month roll into the next one.
    EXPECT_EQ(FormulaDateToTime(20070230), Local(2007, 3, 2, 0, 0));
    // mmddhhmm of the current year.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(FormulaDateToTime(12251430), Local(local.tm_year + 1900, 12, 25, 14, 30));
    for (int64_t bad : {int64_t{20081332}, int64_t{20081200}, int64_t{1812152430},
                        int64_t{1812151060}, int64_t{-20081215}, int64_t{0}}) {
        EXPECT_EQ(FormulaDateToTime(bad), -1) << bad;
    }
}

}  // namespace
