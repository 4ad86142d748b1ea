// The built-in functions: their registry, the one calling convention every callback follows and
// the small routines they share. RegisterSystemFunctions fills the function table once the
// formula library has connected to its host; from then on both the library and the quotation
// client find built-ins by name in that table and call them through CFunExpresion::Call.
//
// Calling convention (BuiltinCallback): the callback gets the formula whose tree is being
// evaluated, the call's argument list, the result item and the status (preset to -1). A
// callback that finds no argument list, or an empty one, sets the status to 0 and answers with
// no value. It answers with a number (the value at the item's index in single-bar mode, style
// bit 4, or a constant), kFormulaNoValue, or kFormulaSeriesWritten when it has given the result
// item a series holding the result for every bar. The node evaluator uses the number when the
// status is below 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/runtime_class.h"
#include "formula/value.h"

class CExpression;
class CMapVariabile;
class CQXDataSource;
class FormulaNodeList;
class FormulaResultItem;
class TavDrawData;

// One row of the registry: aliases are rows of their own with the same id, count and callback.
struct SystemFunctionRow {
    uint16_t id;
    const char* name;
    int32_t argCount;
    BuiltinCallback callback;
};

// The built-ins that take a variable number of arguments (at least the registered count).
bool IsVariableArgFunction(std::string_view name);

// Adds one CFunExpresion per row to the table under its name, in order; an entry already held
// under that name is removed from the ordered array and deleted first.
void RegisterFunctionRows(CMapVariabile* table, const SystemFunctionRow* rows, size_t count);
// The registry of every built-in, in registration order (182 rows).
const SystemFunctionRow* GetSystemFunctionRows(size_t* count);
// Registers the whole registry into the function table.
void RegisterSystemFunctions(CMapVariabile* table);

#define FORMULA_BUILTIN(name)                                                 \
    static TavDrawData name(CExpression* formula, FormulaNodeList* arguments, \
                            FormulaResultItem* item, int32_t* status)

class CSystemFun : public base::Object {
    BASE_RUNTIME_CLASS(CSystemFun, base::Object, base::kNoSchema)

  public:
    // The data source a built-in computes on: the item's source when set, else the formula's
    // substitute source, else the host's current data source; null when there is none.
    static CQXDataSource* GetDataSource(FormulaResultItem* item, CExpression* formula);
    // The index of the first cell holding a value; `count` when none does; 0 without cells.
    static int FirstValidIndex(const TavDrawData* cells, int count);
    // A bar's date number (yyyymmdd, (year - 1990) x 10^8 + MMDDhhmm, or MMDDhhmm of the
    // current year) as calendar seconds; -1 when it is not a valid date.
    static int64_t DateToTime(int64_t date);

    // The callbacks, by group.
    // Price, volume and time
    FORMULA_BUILTIN(Fun_NETVALUE);
    FORMULA_BUILTIN(Fun_AMOUNT);
    FORMULA_BUILTIN(Fun_CLOSE);
    FORMULA_BUILTIN(Fun_HIGH);
    FORMULA_BUILTIN(Fun_LOW);
    FORMULA_BUILTIN(Fun_OPEN);
    FORMULA_BUILTIN(Fun_VOL);
    FORMULA_BUILTIN(Fun_DATE);
    FORMULA_BUILTIN(Fun_DAY);
    FORMULA_BUILTIN(Fun_HOUR);
    FORMULA_BUILTIN(Fun_MINUTE);
    FORMULA_BUILTIN(Fun_MONTH);
    FORMULA_BUILTIN(Fun_TIME);
    FORMULA_BUILTIN(Fun_WEEKDAY);
    FORMULA_BUILTIN(Fun_YEAR);
    // Counting, summing and reference
    FORMULA_BUILTIN(Fun_BACKSET);
    FORMULA_BUILTIN(Fun_BARSCOUNT);
    FORMULA_BUILTIN(Fun_BARSLAST);
    FORMULA_BUILTIN(Fun_BARSSINCE);
    FORMULA_BUILTIN(Fun_COUNT);
    FORMULA_BUILTIN(Fun_REF);
    FORMULA_BUILTIN(Fun_SUM);
    FORMULA_BUILTIN(Fun_SUMBARS);
    // Moving averages
    FORMULA_BUILTIN(Fun_DMA);
    FORMULA_BUILTIN(Fun_EMA);
    FORMULA_BUILTIN(Fun_MA);
    FORMULA_BUILTIN(Fun_SMA);
    // Conditions, comparisons and arithmetic
    FORMULA_BUILTIN(Fun_IF);
    FORMULA_BUILTIN(Fun_ISDOWN);
    FORMULA_BUILTIN(Fun_ISEQUAL);
    FORMULA_BUILTIN(Fun_ISUP);
    FORMULA_BUILTIN(Fun_ABS);
    FORMULA_BUILTIN(Fun_MAX);
    FORMULA_BUILTIN(Fun_MIN);
    // Window statistics
    FORMULA_BUILTIN(Fun_AVEDEV);
    FORMULA_BUILTIN(Fun_DEVSQ);
    FORMULA_BUILTIN(Fun_STD);
    FORMULA_BUILTIN(Fun_STDP);
    FORMULA_BUILTIN(Fun_VAR);
    // Highest and lowest values
    FORMULA_BUILTIN(Fun_HHV);
    FORMULA_BUILTIN(Fun_HHVBARS);
    FORMULA_BUILTIN(Fun_LLV);
    FORMULA_BUILTIN(Fun_LLVBARS);
    // Cross, logic and further arithmetic
    FORMULA_BUILTIN(Fun_CROSS);
    FORMULA_BUILTIN(Fun_MOD);
    FORMULA_BUILTIN(Fun_NOT);
    FORMULA_BUILTIN(Fun_REVERSE);
    FORMULA_BUILTIN(Fun_SGN);
    FORMULA_BUILTIN(Fun_LN);
    FORMULA_BUILTIN(Fun_LOG);
    FORMULA_BUILTIN(Fun_POW);
    FORMULA_BUILTIN(Fun_FILTER);
    FORMULA_BUILTIN(Fun_REFX);
    // Variance and linear regression
    FORMULA_BUILTIN(Fun_FORCAST);
    FORMULA_BUILTIN(Fun_SLOPE);
    FORMULA_BUILTIN(Fun_VARP);
    // Turning points and stop-and-reverse
    FORMULA_BUILTIN(Fun_PEAKBARS);
    FORMULA_BUILTIN(Fun_SAR);
    FORMULA_BUILTIN(Fun_SARTURN);
    // Chip distribution
    FORMULA_BUILTIN(Fun_WINNER);
    // Drawing and style constants
    FORMULA_BUILTIN(Fun_STROUT);
    FORMULA_BUILTIN(Fun_DATETOSTR);
    FORMULA_BUILTIN(Fun_STICK);
    FORMULA_BUILTIN(Fun_COLORSTICK);
    FORMULA_BUILTIN(Fun_VOLSTICK);
    FORMULA_BUILTIN(Fun_LINESTICK);
    FORMULA_BUILTIN(Fun_CROSSDOT);
    FORMULA_BUILTIN(Fun_CIRCLEDOT);
    FORMULA_BUILTIN(Fun_POINTDOT);
    FORMULA_BUILTIN(Fun_DRAW3D);
    FORMULA_BUILTIN(Fun_LINEDRAW3D);
    FORMULA_BUILTIN(Fun_NOTDRAWLINE);
    FORMULA_BUILTIN(Fun_NOTDRAWTEXT);
    FORMULA_BUILTIN(Fun_NOTDRAWLINETEXT);
    FORMULA_BUILTIN(Fun_NOTDRAW);
    FORMULA_BUILTIN(Fun_NOTTABLE);
    FORMULA_BUILTIN(Fun_NOTMAXMIN);
    FORMULA_BUILTIN(Fun_COLORRED);
    FORMULA_BUILTIN(Fun_COLORGREEN);
    FORMULA_BUILTIN(Fun_COLORBLUE);
    FORMULA_BUILTIN(Fun_COLORBLACK);
    FORMULA_BUILTIN(Fun_COLORWHITE);
    FORMULA_BUILTIN(Fun_COLORGRAY);
    FORMULA_BUILTIN(Fun_COLORYELLOW);
    FORMULA_BUILTIN(Fun_COLORCYAN);
    FORMULA_BUILTIN(Fun_COLORMAGENTA);
    FORMULA_BUILTIN(Fun_COLORBROWN);
    FORMULA_BUILTIN(Fun_RGB);
    FORMULA_BUILTIN(Fun_SOLID);
    FORMULA_BUILTIN(Fun_DASH);
    FORMULA_BUILTIN(Fun_DOT);
    FORMULA_BUILTIN(Fun_DASHDOT);
    FORMULA_BUILTIN(Fun_DASHDOTDOT);
    FORMULA_BUILTIN(Fun_DRAWICON);
    FORMULA_BUILTIN(Fun_DRAWLINE);
    FORMULA_BUILTIN(Fun_DRAWTEXT);
    FORMULA_BUILTIN(Fun_POLYLINE);
    FORMULA_BUILTIN(Fun_STICKLINE);
    // Quote, finance and index data
    FORMULA_BUILTIN(Fun_ASKPRICE);
    FORMULA_BUILTIN(Fun_ASKVOL);
    FORMULA_BUILTIN(Fun_BIDPRICE);
    FORMULA_BUILTIN(Fun_BIDVOL);
    FORMULA_BUILTIN(Fun_BUYVOL);
    FORMULA_BUILTIN(Fun_SELLVOL);
    FORMULA_BUILTIN(Fun_INDEXA);
    FORMULA_BUILTIN(Fun_INDEXC);
    FORMULA_BUILTIN(Fun_INDEXH);
    FORMULA_BUILTIN(Fun_INDEXL);
    FORMULA_BUILTIN(Fun_INDEXO);
    FORMULA_BUILTIN(Fun_INDEXV);
    FORMULA_BUILTIN(Fun_CAPITAL);
    FORMULA_BUILTIN(Fun_DYNAINFO);
    FORMULA_BUILTIN(Fun_FINANCE);
    FORMULA_BUILTIN(Fun_PROFFIN);
    FORMULA_BUILTIN(Fun_PROFFINON);
    FORMULA_BUILTIN(Fun_BLOCKCALC);
    // Interval statistics
    FORMULA_BUILTIN(Fun_QIANGDU);
    FORMULA_BUILTIN(Fun_ZHANGDIEFUDU);
    FORMULA_BUILTIN(Fun_HUANSHOULV);
    FORMULA_BUILTIN(Fun_LIANGBIFUDU);
    FORMULA_BUILTIN(Fun_ZHENGDANGFUDU);
    FORMULA_BUILTIN(Fun_BETWEENSHICHANGBILI);
    FORMULA_BUILTIN(Fun_BETWEENOPEN);
    FORMULA_BUILTIN(Fun_BETWEENCLOSE);
    FORMULA_BUILTIN(Fun_BETWEENHIGH);
    FORMULA_BUILTIN(Fun_BETWEENLOW);
    FORMULA_BUILTIN(Fun_BETWEENVOL);
    FORMULA_BUILTIN(Fun_BETWEENAMOUNT);
    FORMULA_BUILTIN(Fun_CENTERPRICE);
    FORMULA_BUILTIN(Fun_BETWEENBEGINDATE);
    FORMULA_BUILTIN(Fun_BETWEENENDDATE);
    // Block statistics
    FORMULA_BUILTIN(Fun_BK_ZHANGDIEFUDU);
    FORMULA_BUILTIN(Fun_BK_Q_ZHANGDIEFUDU);
    FORMULA_BUILTIN(Fun_BK_VOL);
    FORMULA_BUILTIN(Fun_BK_AMOUNT);
    FORMULA_BUILTIN(Fun_BK_DEAL);
    FORMULA_BUILTIN(Fun_BK_HUANSHOULV);
    FORMULA_BUILTIN(Fun_BK_SHIYING);
    FORMULA_BUILTIN(Fun_BK_LINGZHANG);
    FORMULA_BUILTIN(Fun_BK_LINGDIE);
    FORMULA_BUILTIN(Fun_BK_NUM);
    // Fixed results (names known to the parser and the help only)
    FORMULA_BUILTIN(Fun_ZeroResult);
    FORMULA_BUILTIN(Fun_NoValueResult);
    FORMULA_BUILTIN(Fun_SeriesWrittenResult);
};

#undef FORMULA_BUILTIN

// Sets the number of each of the n cells to the value's number (attachments stay); the value's
// own attachment is released afterwards.
void FillValueCells(TavDrawData* cells, int n, TavDrawData& value);
