/*
 * Writes the settings, results and notice of a backtest as coloured text, and shows an explanation
 * for the label under the mouse. The Write functions depend on the ReportSink interface alone, so
 * the same report can go to any sink; CRichEditCtrlResult passes itself as one. Numbers come from
 * the engine's sections and from the summary that CalcStatistics filled, so a run must have a
 * summary before its results can be written. For tips, the control turns a mouse position into a
 * byte column, ReportLabelAt cuts the label out of the line, and the label is the key into a
 * configuration file.
 */
#include "formula_tester/backtest_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/stock_user_info.h"
#include "common/ui/data_tip.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula_tester/backtest_engine.h"
#include "ui/commctrl.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

constexpr ui::COLORREF kLabel = kReportBlack;
constexpr ui::COLORREF kValue = kReportBlue;

// Serves as a divisor guard: a zero denominator becomes 1, so with no trades the average profit
// prints as the numerator itself instead of infinity or NaN.
double NonZero(double v) { return v == 0 ? 1.0 : v; }

std::string Money(double v) { return base::Format("%.2f元", v); }
std::string Percent(double v) { return base::Format("%.2f%%", v); }
std::string Times(double v) { return base::Format("%.2f次", v); }
std::string Number(double v) { return base::Format("%.2f", v); }

std::string FormulaName(const CExchCalcMain& engine) {
    return engine.GetExp().formula ? engine.GetExp().formula->GetName() : std::string();
}

int KindOfFormula(const CExchCalcMain& engine) {
    return engine.GetExp().formula ? engine.GetExp().formula->GetKind() : 0;
}

// The meaning of initialAmount depends on the mode: a percentage of cash, an amount in yuan or a
// number of shares. An unknown mode gives an empty text, which leaves the report line without its
// ending.
std::string InitialBuyText(const TExchBuy& buy) {
    switch (buy.initialMode) {
        case kBuyAllCash: return "使用全部资金买入";
        case kBuyCashPercent: return base::Format("使用%.f%%资金买入", double(buy.initialAmount));
        case kBuyFixedAmount: return base::Format("投入%.2f元购买", double(buy.initialAmount));
        case kBuyFixedShares: return base::Format("买入%.f股", double(buy.initialAmount));
        default: return std::string();
    }
}

// addPercent takes part in the two modes that shrink or grow the next purchase; the others print
// fixed text.
std::string AddBuyText(const TExchBuy& buy) {
    switch (buy.addMode) {
        case kAddNothing: return "不再买入";
        case kAddSame: return "与上一信号等同买入";
        case kAddLess: return base::Format("较前一信号减少%.2f%%买入", double(buy.addPercent));
        case kAddMore: return base::Format("较前一信号增加%.2f%%买入", double(buy.addPercent));
        default: return std::string();
    }
}

// The code characters of a record, or "共%d支" of a summary.
std::string InstrumentValue(const TCaclOneStockResult& record, bool isSummary) {
    // A summary covers several instruments and so shows how many records it has in place of a
    // code.
    if (isSummary) return base::Format("共%d支", int(record.list.size()));
    return record.GetCode();
}

void Blank(ReportSink& sink) { sink.AppendText("\r\n", kReportWhite); }

// A rule's percent: whole numbers as "%.f", others with their decimals (4.5 stays 4.5).
std::string RulePercent(double v) {
    std::string text = base::Format("%.2f", v);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // Zero removal stops at the decimal point, so "10.00" has become "10." here and loses the
    // point as well. "4.50" ended as "4.5" and is left alone.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// ---- sink ----

void ReportSink::AppendField(const std::string& label, const std::string& value,
                             ui::COLORREF labelColour, ui::COLORREF valueColour, bool lineEnd) {
    // Label right-aligned and value left-aligned in 18 columns make the fields meet in the middle.
    // The padding counts bytes, so in double-byte text a Chinese character uses two columns,
    // matching its width in a fixed-pitch font. Longer texts are not cut.
    AppendText(base::Format("%18s", label.c_str()), labelColour);
    AppendText(base::Format("%-18s", value.c_str()), valueColour);
    if (lineEnd) AppendText("\r\n", valueColour);
}

void ReportSink::AppendFieldPair(const std::string& label1, const std::string& value1,
                                 const std::string& label2, const std::string& value2,
                                 ui::COLORREF labelColour, ui::COLORREF valueColour, bool lineEnd) {
    // The first field is written without a line end, so both fields share one row; lineEnd applies
    // to the second.
    AppendField(label1, value1, labelColour, valueColour, false);
    AppendText("    ", kReportWhite);
    AppendField(label2, value2, labelColour, valueColour, lineEnd);
}

// ---- texts ----

std::string GetFormulaKindText(int kind) {
    // The kinds are single-bit values, but they are compared whole, so a combination of them gives
    // an empty text.
    switch (kind) {
        case 1: return "技术指标";
        case 2: return "条件选股";
        case 4: return "交易系统";
        case 8: return "五彩Ｋ线";
        default: return std::string();
    }
}

// Mode 0 shows the values of one run, or the formula's current values if that run is not found.
// Other modes show the current values with optimised parameters replaced by a dash: "(5,10,20)"
// with the second one selected becomes "(5,-,20)". When nothing is selected, the mode makes no
// difference.
std::string CExchCalcMain::GetMethodParamText(int mode, int64_t runIndex) const {
    if (optimize_.SelectedCount() == 0) return GetParamText();
    if (mode == 0) {
        const TExchCaclResult* run = FindRun(runIndex);
        return run ? run->GetLabel() : GetParamText();
    }
    std::string text = GetParamText();
    // The outer parentheses are removed so that splitting yields bare values; they are put back
    // after joining.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
    std::vector<std::string> parts;
    size_t start = 0;
    // The test includes start == size, so text after a final comma still counts as a part, even an
    // empty one. The loop ends at the break when no comma is left.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Part i is taken to be parameter i, which holds because the label is built from the same
        // ordered parameter list as the selection.
        if (!optimize_.IsSelected(int32_t(i))) continue;
        // A marker at either end brings its own parenthesis along. With the first of three
        // selected, the text becomes "(-,10,20" and the closing one is added below.
        parts[i] = i == 0 ? "(-" : (i + 1 == parts.size() ? "-)" : "-");
    }
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) joined += (i ? "," : "") + parts[i];
    while (!joined.empty() && joined.back() == ',') joined.pop_back();
    // The first and the last part keep their parentheses unless a marker replaced them.
    if (!parts.empty() && !optimize_.IsSelected(0)) joined = "(" + joined;
    if (!parts.empty() && !optimize_.IsSelected(int32_t(parts.size() - 1))) joined += ")";
    return joined;
}

// Describes the buy rule in words. A formula of kind 4 carries its own rule, so the stored
// condition is not consulted for it; otherwise the text names the chosen output line and how it is
// compared with the operands.
std::string GetBuyConditionText(const CExchCalcMain& engine) {
    const int kind = KindOfFormula(engine);
    const std::string head = GetFormulaKindText(kind) + "-" + FormulaName(engine) + engine.GetParamText();
    if (kind == 4) return head + " 公式定义的买入条件";
    const BuyCondition& c = engine.GetBuy().condition;
    // A range test over enumerators, so it depends on their order: a new operator placed between
    // kBuyCondition and kBuyColour would be reported as defined by the formula.
    if (c.op >= kBuyCondition && c.op <= kBuyColour) return "公式中定义的买入条件";
    std::string text = head + "指标线:" + engine.GetBuy().lineName;
    switch (c.op) {
        case kBuyAbove: return text + "大于" + c.operand1;
        case kBuyBelow: return text + "小于" + c.operand1;
        case kBuyEqual: return text + "等于" + c.operand1;
        case kBuyBetween: return text + "介于";
        case kBuyCrossUp: return text + "上穿" + c.operand1;
        case kBuyCrossDown: return text + "下破" + c.operand1;
        case kBuyStayThenUp: return text + "维持" + c.operand1 + "周期后上穿" + c.operand2;
        case kBuyStayThenDown: return text + "保持" + c.operand1 + "周期后下破" + c.operand2;
        default: return text;
    }
}

// Other kinds have no sell signal of their own and leave a position through the exit rules, which
// GetExitRuleTexts lists.
std::string GetSellConditionText(const CExchCalcMain& engine) {
    return KindOfFormula(engine) == 4 ? "公式中定义的卖出条件" : "无卖出条件";
}

// Returns one text per rule that is switched on, in a fixed order. The list may be empty, and
// WriteSettingsText prints it two to a row.
std::vector<std::string> GetExitRuleTexts(const CExchCalcMain& engine) {
    const TExchSell& s = engine.GetSell();
    std::vector<std::string> texts;
    if (s.closeAfterOn) texts.push_back(base::Format("买入%.f周期平仓", double(s.periods)));
    if (s.profitTargetOn) texts.push_back("利润达到" + RulePercent(s.targetPercent) + "%止赢");
    if (s.lossStopOn) texts.push_back("亏损达到" + RulePercent(s.lossPercent) + "%止损");
    if (s.fallBackOn)
        texts.push_back(base::Format("%d周期内回落亏损达到%d%%平仓", int(s.fallBackBars), int(s.fallBackPercent)));
    if (s.sidewaysOn)
        texts.push_back(base::Format("%d周期内横盘，振幅低于%d%%平仓", int(s.sidewaysBars), int(s.sidewaysPercent)));
    return texts;
}

int WriteSettingsText(ReportSink& sink, const CExchCalcMain* engine, int methodMode, int64_t runIndex,
                      const TExchOptimize* optimize) {
    // Returns before Clear, so the sink keeps its previous text when there is no engine.
    if (!engine) return -1;
    const CExchCalcMain& e = *engine;
    // The dates come from the shared values, not from the copy held for a run, so the text
    // reflects the current settings even after a run with other dates.
    const BacktestValues& values = GetBacktestValues();
    sink.Clear();
    sink.AppendLine("                           系统测试设定", kReportBlack);
    sink.AppendText("测试方法：", kLabel);
    sink.AppendLine(GetFormulaKindText(KindOfFormula(e)) + "-" + FormulaName(e) +
                        e.GetMethodParamText(methodMode, runIndex),
                    kValue);
    sink.AppendText("测试时间：", kLabel);
    sink.AppendLine(base::Format("%d-%d\t\t", values.beginDate, values.endDate) +
                        (e.GetBuy().excludeForcedClose ? "不计强制平仓" : "计强制平仓"),
                    kValue);
    sink.AppendText("测试周期：", kLabel);
    sink.AppendLine(GetPeriodName(e.GetExp().periodCode), kValue);
    sink.AppendText("测试股票：", kLabel);
    if (e.GetInstrumentCount() == 1 && e.GetInstrument(0)) {
        const StockUserInfo* s = e.GetInstrument(0);
        // The name sits in a fixed-size array that may be filled completely, without a terminator,
        // so the length is bounded explicitly.
        sink.AppendText(std::string(s->name, strnlen(s->name, sizeof s->name)) + "\t\t", kValue);
    } else {
        sink.AppendText(base::Format("共%d支\t\t", e.GetInstrumentCount()), kValue);
    }
    sink.AppendText("初始投入：", kLabel);
    sink.AppendLine(Money(e.GetModel().capital), kValue);
    sink.AppendText("买入条件：", kLabel);
    sink.AppendLine(GetBuyConditionText(e), kValue);
    sink.AppendText("\t", kReportWhite);
    sink.AppendText("  当条件满足时：", kLabel);
    sink.AppendLine("在本周期按照收盘价" + InitialBuyText(e.GetBuy()), kValue);
    sink.AppendText("\t", kReportWhite);
    sink.AppendText("出现连续信号时：", kLabel);
    std::string add = AddBuyText(e.GetBuy());
    // The ignore clause concerns repeated purchases, so it is left out when repeated signals don't
    // buy at all.
    if (e.GetBuy().addMode != kAddNothing && e.GetBuy().ignoreSignals)
        add += "," + base::Format("忽略%d周期内的连续信号", int(e.GetBuy().ignoreCount));
    sink.AppendLine(add, kValue);
    sink.AppendText("卖出条件：", kLabel);
    sink.AppendLine(GetSellConditionText(e), kValue);
    sink.AppendLine("平仓条件：(按照收盘价平仓)", kReportBlack);
    const std::vector<std::string> rules = GetExitRuleTexts(e);
    // Steps through the rules in pairs. With three rules the second row holds the third one and an
    // empty text.
    for (size_t i = 0; i < rules.size(); i += 2) {
        sink.AppendText("\t", kReportWhite);
        const std::string second = i + 1 < rules.size() ? rules[i + 1] : std::string();
        sink.AppendLine(base::Format("%-30s%-s", rules[i].c_str(), second.c_str()), kValue);
    }
    // These limits matter when several instruments compete for the same capital, so a
    // single-instrument test omits the block.
    if (!e.GetModel().IsSingleInstrument()) {
        sink.AppendText("\r\n", kReportWhite);
        sink.AppendLine("采用全市场模型测试", kReportRed);
        sink.AppendText("\t", kReportWhite);
        sink.AppendText("最大持有股票数：", kLabel);
        sink.AppendLine(base::Format("%d支", int(e.GetModel().maxHeld)), kValue);
        sink.AppendText("\t", kReportWhite);
        sink.AppendText("最大单次买入股票数：", kLabel);
        sink.AppendLine(e.GetModel().buyAll ? std::string("全部买入")
                                            : base::Format("%d支", int(e.GetModel().maxBuysPerBar)),
                        kValue);
    }
    // A caller can pass its own optimisation section, for example one still being edited. It
    // affects just this block; the method line above reads the engine's section.
    const TExchOptimize& o = optimize ? *optimize : e.GetOptimize();
    if (o.SelectedCount() > 0) {
        sink.AppendText("\r\n", kReportWhite);
        sink.AppendText("系统将对以下参数进行优化:( 优化次数", kReportRed);
        // The count is capped at the int64_t maximum, and the cast makes the argument type match
        // the format.
        sink.AppendText(base::Format("%lld", static_cast<long long>(o.CombinationCount())), kValue);
        sink.AppendLine(")", kReportRed);
        for (int32_t i = 0; i < o.GetCount(); ++i) {
            if (!o.IsSelected(i)) continue;
            // The dereference relies on IsSelected above, which accepts only indexes below the
            // count, and the count does not exceed the number of ranges.
            const ParamRange& r = *o.GetRange(i);
            sink.AppendText("\t", kReportWhite);
            sink.AppendLine(base::Format(" %s：范围( %.2f--%.2f )，步长：%.2f", r.GetName().c_str(),
                                         r.minimum, r.maximum, r.step),
                            kValue);
        }
    }
    return 1;
}

// Writes one record of a run, or the totals over its records when recordIndex is negative or past
// the end. The summary flag chooses the short form. Without an engine or a calculated summary it
// returns -1 before touching the sink.
int WriteResultText(ReportSink& sink, const CExchCalcMain* engine, int recordIndex, int64_t runIndex,
                    bool summary) {
    if (!engine) return -1;
    const TCaclOneStockResult* runSummary = engine->FindSummary(runIndex);
    if (!runSummary) return -1;
    const bool isSummary = recordIndex < 0 || size_t(recordIndex) >= runSummary->list.size();
    const TCaclOneStockResult& r = isSummary ? *runSummary : *runSummary->list[size_t(recordIndex)];
    auto label = [](const char* text) { return base::Format("%s:", text); };
    sink.Clear();
    if (summary) {
        sink.AppendLine("------------------------------系统测试摘要-----------------------------------", kReportRed);
        sink.AppendField(label("测试股票"), InstrumentValue(r, isSummary), kLabel, kValue, true);
        // Dates are numbers of the form yyyymmdd, so dividing by 10000 leaves the year: 20200101
        // to 20221231 gives 2. A test within one calendar year gives 0, which is replaced by 1
        // before dividing.
        const int years = engine->RunValues().endDate / 10000 - engine->RunValues().beginDate / 10000;
        sink.AppendFieldPair("年回报率:", Percent(r.annualReturn), "年均交易次数:", Times(r.tradesPerYear), kLabel, kValue, true);
        sink.AppendFieldPair("胜率:", Percent(r.winRate), "成功率:", Percent(r.successRate), kLabel, kValue, true);
        sink.AppendFieldPair("平均利润:", Money(r.netProfit / NonZero(r.trades)), "年均信号数量:",
                             Times(r.buySignals / (years == 0 ? 1 : years)), kLabel, kValue, true);
        sink.AppendFieldPair("最大单次盈利:", Money(r.largestProfit), "最大单次亏损:", Money(r.largestLoss), kLabel,
                             kValue, true);
        // The line is left open so that the share of winning trades can follow on the same row in
        // another colour.
        sink.AppendFieldPair(label("交易次数"), base::Format("%d次", r.trades), label("盈利交易次数"),
                             base::Format("%d次", r.winningTrades), kLabel, kValue, false);
        // Multiplying by 100.0 first moves the calculation into floating point: 3 of 4 trades
        // print as 75.00%.
        sink.AppendLine(base::Format("  (占%.2f%%)", r.winningTrades * 100.0 / NonZero(r.trades)), kReportRed);
        return 1;
    }
    sink.AppendLine("------------------------------系统测试详细结果-----------------------------------", kReportRed);
    sink.AppendField(label("测试股票"), InstrumentValue(r, isSummary), kLabel, kValue, true);
    // Fixes the colours and the line end, so the rows below consist of labels and values alone.
    auto pair = [&](const char* l1, const std::string& v1, const char* l2, const std::string& v2) {
        sink.AppendFieldPair(l1, v1, l2, v2, kLabel, kValue, true);
    };
    auto one = [&](const char* l, const std::string& v) { sink.AppendField(l, v, kLabel, kValue, true); };
    // Averages are taken over winning and losing trades separately; a side without trades divides
    // by 1.
    const double averageWin = r.grossProfit / NonZero(r.winningTrades);
    const double averageLoss = r.grossLoss / NonZero(r.losingTrades);
    const double p = r.grossProfit, l = r.grossLoss;
    // Gives the net share of total turnover in profit and loss, whichever sign the loss has. A
    // profit of 300 with a loss stored as 100 gives 200 / 400 = 0.5, and with -100 the other
    // branch gives 200 / 400 as well.
    const double factor = l > 0 ? (p - l) / NonZero(l + p) : (l + p) / NonZero(p - l);
    pair("净利润:", Money(r.netProfit), "净利润率:", Percent(r.netProfitRate));
    pair("总盈利:", Money(r.grossProfit), "总亏损:", Money(r.grossLoss));
    Blank(sink);
    pair("交易次数:", base::Format("%d次", r.trades), "胜率:", Percent(r.winRate));
    pair("年均交易次数:", Times(r.tradesPerYear), "盈利/亏损交易次数:",
         base::Format("%d/%d", r.winningTrades, r.losingTrades));
    Blank(sink);
    pair("最大单次盈利:", Money(r.largestProfit), "最大单次亏损:", Money(r.largestLoss));
    pair("平均盈利:", Money(averageWin), "平均亏损:", Money(averageLoss));
    // The absolute value keeps the ratio positive when losses are stored as negative amounts.
    pair("平均利润:", Money(r.netProfit / NonZero(r.trades)), "平均盈利/平均亏损:",
         Number(std::fabs(averageWin / NonZero(averageLoss))));
    Blank(sink);
    pair("最大连续盈利次数:", base::Format("%d次", r.mostWinsInRow), "最大连续亏损次数:",
         base::Format("%d次", r.mostLossesInRow));
    one("交易平均周期数:", Number(r.averageBars));
    pair("盈利交易平均周期:", Number(r.averageBarsWinners), "亏损交易平均周期:", Number(r.averageBarsLosers));
    one("盈利系数:", Number(factor));
    Blank(sink);
    pair("最大浮动盈利:", Money(r.bestFloating), "最大浮动亏损:", Money(r.worstFloating));
    // The distance between the best and the worst open result, so a worst value below zero widens
    // it.
    one("最大浮动盈亏差:", Number(r.bestFloating - r.worstFloating));
    Blank(sink);
    pair("总投入:", Money(r.capital), "有效投入:", Money(r.effectiveInvestment));
    pair("年回报率:", Percent(r.annualReturn), "年有效回报率:", Percent(r.effectiveAnnualReturn));
    pair("简单买入持有回报:", Percent(r.buyHoldReturn), "买入持有年回报率:", Percent(r.buyHoldAnnualReturn));
    Blank(sink);
    pair("总交易额:", Money(r.tradedAmount), "交易费:", Money(r.fees));
    one("交易费/利润:", Number(r.fees / NonZero(r.netProfit)));
    Blank(sink);
    pair("测试时间:", base::Format("%d-%d", r.beginDate, r.endDate), "测试周期数:", base::Format("%d", r.bars));
    pair("平均仓位:", Percent(r.averagePosition), "最大仓位:", Percent(r.largestPosition));
    pair("平均持仓量:", base::Format("%.2f股", r.averageShares), "最大持仓量:", base::Format("%.2f股", r.largestShares));
    Blank(sink);
    sink.AppendLine("------------------------------买入信号统计-----------------------------------", kReportRed);
    sink.AppendLine("(统计所有买入信号点情况，不考虑交易测试中资金及策略造成的信号删除问题)", kReportRed);
    // Years are derived here from the number of bars at 250 to a year, so 500 bars with 30 signals
    // give 15 a year. The short form counts calendar years instead, and the two figures can
    // differ.
    double years = r.bars / 250.0;
    // Without bars the quotient is zero, and 1 takes its place as the divisor.
    if (std::fabs(years) < 0.001) years = 1;
    one("成功率:", Percent(r.successRate));
    pair("信号数量:", base::Format("%.0f", r.buySignals), "年均信号数量:", base::Format("%.2f次/年", r.buySignals / years));
    pair("五日获利概率:", Percent(r.upAfter5), "十日获利概率:", Percent(r.upAfter10));
    pair("二十日获利概率:", Percent(r.upAfter20), "目标周期获利概率:", Percent(r.upAfterN));
    return 1;
}

// Replaces the whole content of the sink with the notice, so it can't be combined with another
// report.
void WriteNoticeText(ReportSink& sink) {
    sink.Clear();
    sink.AppendLine(std::string(18, '-') + " 友情提示" + std::string(22, '-'), kReportBlue);
    sink.AppendText("\t", kReportWhite);
    sink.AppendLine("本测试结果仅供参考，风险自担！", kReportRed);
}

std::string ReportLabelAt(const std::string& line, size_t column) {
    // The characters of the line with their byte offsets.
    struct Char {
        size_t at, size;
    };
    // Splitting from the start of the line is necessary because the second byte of a double-byte
    // character can look like an ordinary letter; scanning backwards by bytes could cut a
    // character in half.
    std::vector<Char> chars;
    for (size_t i = 0; i < line.size();) {
        // A lead byte at the very end has no partner and is taken as a single byte, which keeps
        // the offsets inside the line.
        const size_t n = base::IsLeadByte(uint8_t(line[i])) && i + 1 < line.size() ? 2 : 1;
        chars.push_back({i, n});
        i += n;
    }
    auto isWord = [&](const Char& c) {
        // Double-byte characters count as part of a word without further distinction, so
        // full-width punctuation does too.
        if (c.size == 2) return true;
        // std::isalnum is undefined for negative values, hence the conversion to unsigned.
        const unsigned char b = uint8_t(line[c.at]);
        return std::isalnum(b) != 0;
    };
    // Finds the character that covers the byte column. In "  胜率:" at two bytes per Chinese
    // character, column 4 skips both blanks and 胜, which ends at 4, and stops at 率.
    size_t k = 0;
    while (k < chars.size() && chars[k].at + chars[k].size <= column) ++k;
    if (k >= chars.size()) return std::string();
    // Grows the range in both directions from that character, which turns the example into 胜率. A
    // slash is accepted to the right only, so a label such as 交易费/利润 is returned whole from its
    // left part. On the colon just behind a label, the leftward step still finds that label.
    size_t first = k, last = k;  // [first, last)
    while (first > 0 && isWord(chars[first - 1])) --first;
    while (last < chars.size() && (isWord(chars[last]) || line[chars[last].at] == '/')) ++last;
    // Neither the character itself nor the one before it belongs to a word, as between two fields.
    if (last == first) return std::string();
    return line.substr(chars[first].at, chars[last - 1].at + chars[last - 1].size - chars[first].at);
}

// ---- controls ----

bool CRichEditCtrlEx::Create(ui::Window* parent, ui::UINT id) {
    const uint32_t style = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::WS_VSCROLL |
                           ui::WS_HSCROLL | ui::ES_READONLY | ui::ES_MULTILINE;
    if (!RichEditCtrl::Create(style, ui::Rect(), parent, id)) return false;
    // Sent after creation, as the message needs an existing window.
    SendMessage(ui::WM_SETFONT, ui::WPARAM(ui::GetStockObject(ui::DEFAULT_GUI_FONT)), 0);
    return true;
}

void CRichEditCtrlEx::Clear() {
    // Read-only mode is lifted for the replacement and switched on again afterwards, so the user
    // can't type into the report.
    SetReadOnly(false);
    SetSel(0, -1);
    ReplaceSel("");
    SetReadOnly(true);
}

void CRichEditCtrlEx::AppendText(const std::string& text, ui::COLORREF colour) {
    // Text goes in at the selection, so it is moved first; a selection left by the user would
    // otherwise be replaced by the new text.
    SetSel(-1, -1);
    ui::CHARFORMAT cf;
    GetSelectionCharFormat(cf);
    // The mask restricts the change to colour and leaves font and size alone. The automatic-colour
    // effect has to be cleared too, because the control ignores crTextColor while it is set.
    cf.dwMask = ui::CFM_COLOR;
    cf.dwEffects &= ~ui::CFE_AUTOCOLOR;
    cf.crTextColor = colour;
    SetSelectionCharFormat(cf);
    ReplaceSel(text.c_str());
}

CRichEditCtrlResult::CRichEditCtrlResult() = default;

CRichEditCtrlResult::~CRichEditCtrlResult() {
    // The window is destroyed while the tip object still exists; the unique_ptr then frees the
    // object.
    if (tip_ && tip_->GetSafeHwnd()) tip_->DestroyWindow();
}

// Tips stay off until this is called, since WindowProc tests tip_. Further calls reuse the
// existing tip window.
void CRichEditCtrlResult::EnableTips() {
    if (!tip_) {
        tip_ = std::make_unique<CQXDataTip>();
        tip_->Create(this, 0);
        tip_->m_nOffsetX = 30;
        tip_->m_nOffsetY = 5;
    }
    TipShowDelay = 50;
}

int CRichEditCtrlResult::ShowSettings(const CExchCalcMain* engine, int methodMode, int64_t runIndex,
                                      const TExchOptimize* optimize) {
    return WriteSettingsText(*this, engine, methodMode, runIndex, optimize);
}

int CRichEditCtrlResult::ShowResult(const CExchCalcMain* engine, int recordIndex, int64_t runIndex,
                                    bool summary) {
    const int r = WriteResultText(*this, engine, recordIndex, runIndex, summary);
    if (r == 1) {
        // Appending leaves the view at the end, so the caret goes to the start and the view
        // scrolls back by the full number of lines. After a failure the old text and its position
        // remain.
        SetSel(0, 0);
        LineScroll(-GetLineCount());
    }
    return r;
}

void CRichEditCtrlResult::ShowNotice() { WriteNoticeText(*this); }

// Returns the label under a client position together with its explanation, or two empty strings
// when there is no character, no label or no entry for it.
std::pair<std::string, std::string> CRichEditCtrlResult::TipAt(ui::Point pt) const {
    const int cp = CharFromPos(pt);
    if (cp < 0) return {};
    const int line = LineFromChar(cp);
    const int start = LineIndex(line);
    const std::string text = GetLine(line, 1024);
    // The length of this text is the byte column ReportLabelAt expects. The difference cp - start
    // would not do, as the control may count a two-byte character as one position.
    const std::string before = GetTextRange(start, cp);
    const std::string label = ReportLabelAt(text, before.size());
    if (label.empty()) return {};
    std::string tip;
    const std::string file = GetAppSubDirectory(kSubDirSetting) + "EXCHTIP.INI";
    // The label is the key as it stands in the report, so rewording a label there also requires
    // changing the key in the tip file.
    if (!ReadConfigString("设置", label, &tip, file) || tip.empty()) return {};
    return {label, tip};
}

ui::LRESULT CRichEditCtrlResult::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_CREATE) {
        // The base class handles creation first; the options are adjusted once it has done its
        // part.
        const ui::LRESULT r = CRichEditCtrlEx::WindowProc(message, wParam, lParam);
        const uint32_t options = uint32_t(SendMessage(ui::EM_GETOPTIONS));
        // ECOOP_SET replaces the whole set of options, which is why the current ones are read
        // first and written back with a single bit cleared.
        SendMessage(ui::EM_SETOPTIONS, ui::ECOOP_SET, ui::LPARAM(options & ~uint32_t(ui::ECO_AUTOHSCROLL)));
        return r;
    }
    // Moves with a button held are skipped, so a tip doesn't get in the way while text is being
    // selected.
    if (message == ui::WM_MOUSEMOVE && (wParam & (ui::MK_LBUTTON | ui::MK_RBUTTON | ui::MK_MBUTTON)) == 0 &&
        tip_) {
        // The casts to int16_t preserve the sign, as coordinates are negative when the pointer is
        // left of or above the client area.
        const ui::Point pt(int16_t(ui::LOWORD(lParam)), int16_t(ui::HIWORD(lParam)));
        const auto [label, tip] = TipAt(pt);
        if (!label.empty()) {
            // The lookup works in client coordinates and the tip window is placed in screen
            // coordinates, so a copy is converted.
            ui::Point screen = pt;
            ClientToScreen(&screen);
            tip_->ShowTip(screen.x, screen.y, label, tip, nullptr, 0);
        }
    }
    // Mouse moves are passed on even after a tip was shown, so the control's own handling
    // continues to work.
    return CRichEditCtrlEx::WindowProc(message, wParam, lParam);
}
