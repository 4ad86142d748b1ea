// The shipped formulas, written in the formula language.
#include "formula_manager/default_formulas.h"

#include <initializer_list>
#include <string>

#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_trees.h"

namespace {

// Holds the shipped formulas as tables of source text and turns them into the sets the formula
// trees are filled from. There is one table for each of four formula kinds, and
// BuildDefaultFormulaSets passes each through BuildSet, which creates the formula objects and a
// flat list of tree nodes. The nodes only point at the formula values, while the set's `loaded`
// list owns them, so the two must stay together. The order of a table's rows decides the order and
// grouping of its nodes.
struct Param {
    const char* name;
    double min, max, value;
};

// One table row. The parameter names must be spelt as in `source`, which refers to them by name.
// Rows of the same `group` must stand next to each other, because BuildSet opens a new group node
// whenever the name changes.
struct Formula {
    const char* group;
    const char* name;
    const char* description;
    std::initializer_list<Param> params;
    const char* source;
    const char* notes;
};

// Parameters read name, minimum, maximum, default: N1 of MA runs from 1 to 500 and starts at 5. In
// KDJ, a close of 11 within a range of 10 to 14 gives RSV = (11-10)/(14-10)*100 = 25, and K = 40
// with D = 30 gives J = 120 - 60 = 60. BuildSet looks for the names MA, EMA, BOLL and SAR, so
// renaming one of them changes where it is drawn.
const Formula kTech[] = {
    {"均线型",
     "MA",
     "均线",
     {{"N1", 1, 500, 5}, {"N2", 1, 500, 10}, {"N3", 1, 500, 20}, {"N4", 1, 500, 60}},
     "MA1:MA(CLOSE,N1);\r\nMA2:MA(CLOSE,N2);\r\nMA3:MA(CLOSE,N3);\r\nMA4:MA(CLOSE,N4);",
     "收盘价的N日简单移动平均。\r\n股价在均线之上为多头，之下为空头；短期均线上穿长期均线为买入信号"
     "。"},
    {"均线型",
     "EMA",
     "指数平均线",
     {{"N1", 1, 500, 12}, {"N2", 1, 500, 50}},
     "EMA1:EMA(CLOSE,N1);\r\nEMA2:EMA(CLOSE,N2);",
     "收盘价的N日指数移动平均，近日价格权重更大。"},
    {"路径型",
     "BOLL",
     "布林线",
     {{"N", 5, 300, 20}, {"P", 1, 10, 2}},
     "BOLL:MA(CLOSE,N);\r\nUB:BOLL+P*STD(CLOSE,N);\r\nLB:BOLL-P*STD(CLOSE,N);",
     "中轨为N日均线，上下轨为中轨加减P倍标准差。\r\n股价触及上轨偏强、触及下轨偏弱；轨道收窄预示变"
     "盘。"},
    {"趋势型",
     "MACD",
     "平滑异同平均",
     {{"SHORT", 2, 200, 12}, {"LONG", 2, 200, 26}, {"MID", 2, 200, 9}},
     "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIF,MID);\r\nMACD:(DIF-DEA)*2,COLORSTICK;",
     "DIF为快慢指数平均之差，DEA为DIF的平滑。\r\nDIF上穿DEA为买入信号，下穿为卖出信号；柱线由绿转红"
     "表示转强。"},
    {"趋势型",
     "DMI",
     "趋向指标",
     {{"N", 2, 100, 14}, {"MM", 1, 100, 6}},
     "MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);\r\n"
     "HD:=HIGH-REF(HIGH,1);\r\nLD:=REF(LOW,1)-LOW;\r\n"
     "DMP:=SUM(IF(HD>0 AND HD>LD,HD,0),N);\r\nDMM:=SUM(IF(LD>0 AND LD>HD,LD,0),N);\r\n"
     "PDI:DMP*100/MTR;\r\nMDI:DMM*100/MTR;\r\nADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,MM);\r\n"
     "ADXR:(ADX+REF(ADX,MM))/2;",
     "PDI上穿MDI为买入信号，下穿为卖出信号；ADX走高说明趋势加强。"},
    {"趋势型",
     "SAR",
     "抛物转向",
     {{"N", 1, 100, 10}, {"STEP", 1, 100, 2}, {"MAXP", 1, 100, 20}},
     "SAR1:SAR(N,STEP,MAXP),CIRCLEDOT;",
     "股价上穿SAR点为买入信号，下穿为卖出信号；SAR点随行情加速移动。"},
    {"超买超卖型",
     "KDJ",
     "随机指标",
     {{"N", 1, 100, 9}, {"M1", 2, 40, 3}, {"M2", 2, 40, 3}},
     "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\n"
     "K:SMA(RSV,M1,1);\r\nD:SMA(K,M2,1);\r\nJ:3*K-2*D;",
     "K、D在20以下为超卖，80以上为超买；K上穿D为买入信号，下穿为卖出信号。"},
    {"超买超卖型",
     "RSI",
     "相对强弱指标",
     {{"N1", 2, 120, 6}, {"N2", 2, 250, 12}, {"N3", 2, 500, 24}},
     "LC:=REF(CLOSE,1);\r\n"
     "RSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;\r\n"
     "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;\r\n"
     "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;",
     "RSI在20以下为超卖，80以上为超买；短期RSI上穿长期RSI为买入信号。"},
    {"超买超卖型",
     "WR",
     "威廉指标",
     {{"N", 2, 100, 10}, {"N1", 2, 100, 6}},
     "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));\r\n"
     "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));",
     "WR在80以上为超卖，20以下为超买。"},
    {"超买超卖型",
     "CCI",
     "商品路径指标",
     {{"N", 2, 100, 14}},
     "TYP:=(HIGH+LOW+CLOSE)/3;\r\nCCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));",
     "CCI高于100为超买，低于-100为超卖。"},
    {"超买超卖型",
     "BIAS",
     "乖离率",
     {{"N1", 2, 100, 6}, {"N2", 2, 100, 12}, {"N3", 2, 100, 24}},
     "BIAS1:(CLOSE-MA(CLOSE,N1))/MA(CLOSE,N1)*100;\r\n"
     "BIAS2:(CLOSE-MA(CLOSE,N2))/MA(CLOSE,N2)*100;\r\n"
     "BIAS3:(CLOSE-MA(CLOSE,N3))/MA(CLOSE,N3)*100;",
     "股价偏离均线的百分比；乖离过大时价格有向均线回归的倾向。"},
    {"成交量型",
     "VOL",
     "成交量",
     {{"M1", 1, 500, 5}, {"M2", 1, 500, 10}},
     "VOLUME:VOL,VOLSTICK;\r\nMAVOL1:MA(VOLUME,M1);\r\nMAVOL2:MA(VOLUME,M2);",
     "成交量柱线及其均线；价升量增为健康上涨。"},
    {"成交量型",
     "OBV",
     "累积能量线",
     {{"M", 2, 100, 30}},
     "VA:=IF(CLOSE>REF(CLOSE,1),VOL,IF(CLOSE<REF(CLOSE,1),-VOL,0));\r\n"
     "OBV:SUM(VA,0);\r\nMAOBV:MA(OBV,M);",
     "按涨跌累加成交量；OBV与股价背离时提示趋势可能反转。"},
};

// Each source ends in one unnamed condition, and helper values before it use ":=". For "放量上涨" with
// the defaults N = 5 and M = 2, an average volume of 1000 means the day's volume must exceed 2000
// and the close must be above the previous one.
const Formula kExplorer[] = {
    {"指标条件",
     "MA金叉",
     "均线金叉",
     {{"SHORT", 1, 100, 5}, {"LONG", 2, 250, 10}},
     "CROSS(MA(CLOSE,SHORT),MA(CLOSE,LONG));",
     "短期均线上穿长期均线的品种。"},
    {"指标条件",
     "MACD金叉",
     "MACD金叉",
     {{"SHORT", 2, 200, 12}, {"LONG", 2, 200, 26}, {"MID", 2, 200, 9}},
     "DIF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:=EMA(DIF,MID);\r\nCROSS(DIF,DEA);",
     "DIF上穿DEA的品种。"},
    {"指标条件",
     "KDJ超卖",
     "KDJ超卖金叉",
     {{"N", 1, 100, 9}, {"M1", 2, 40, 3}, {"M2", 2, 40, 3}},
     "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\n"
     "K:=SMA(RSV,M1,1);\r\nD:=SMA(K,M2,1);\r\nCROSS(K,D) AND K<20;",
     "K在20以下上穿D的品种。"},
    {"走势特征",
     "放量上涨",
     "放量上涨",
     {{"N", 2, 60, 5}, {"M", 1, 10, 2}},
     "CLOSE>REF(CLOSE,1) AND VOL>MA(VOL,N)*M;",
     "收盘上涨且成交量超过N日均量M倍的品种。"},
    {"走势特征",
     "创新高",
     "创N日新高",
     {{"N", 2, 250, 20}},
     "HIGH>=HHV(HIGH,N);",
     "最高价创N日新高的品种。"},
};

// Each system names its two signals ENTERLONG and EXITLONG, the exit being the same cross with its
// arguments swapped. The KDJ system adds limits: K crossing D upwards at 15 enters, downwards at
// 85 exits, and a cross at 50 does neither.
const Formula kSystem[] = {
    {"趋势系统",
     "MA交易系统",
     "均线交易系统",
     {{"SHORT", 1, 100, 5}, {"LONG", 2, 250, 20}},
     "ENTERLONG:CROSS(MA(CLOSE,SHORT),MA(CLOSE,LONG));\r\n"
     "EXITLONG:CROSS(MA(CLOSE,LONG),MA(CLOSE,SHORT));",
     "短期均线上穿长期均线买入，下穿卖出。"},
    {"趋势系统",
     "MACD交易系统",
     "MACD交易系统",
     {{"SHORT", 2, 200, 12}, {"LONG", 2, 200, 26}, {"MID", 2, 200, 9}},
     "DIF:=EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:=EMA(DIF,MID);\r\n"
     "ENTERLONG:CROSS(DIF,DEA);\r\nEXITLONG:CROSS(DEA,DIF);",
     "DIF上穿DEA买入，下穿卖出。"},
    {"摆动系统",
     "KDJ交易系统",
     "KDJ交易系统",
     {{"N", 1, 100, 9}, {"M1", 2, 40, 3}, {"M2", 2, 40, 3}},
     "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\n"
     "K:=SMA(RSV,M1,1);\r\nD:=SMA(K,M2,1);\r\n"
     "ENTERLONG:CROSS(K,D) AND K<20;\r\nEXITLONG:CROSS(D,K) AND K>80;",
     "超卖区K上穿D买入，超买区K下穿D卖出。"},
};

// Each source is a single condition on the current bar and, in some, the bars before it. In "十字星"
// a bar from 10.00 to 10.50 may have a body of at most 0.05; HIGH>LOW shuts out a bar without any
// range, for which 0<=0 would hold. In "早晨之星" a first bar falling from 10 to 9 needs a last close
// above the midpoint 9.5.
const Formula kKColor[] = {
    {"K线形态", "光头阳线", "光头阳线", {}, "CLOSE>OPEN AND CLOSE=HIGH;", "收盘价即最高价的阳线。"},
    {"K线形态",
     "十字星",
     "十字星",
     {},
     "ABS(CLOSE-OPEN)<=(HIGH-LOW)*0.1 AND HIGH>LOW;",
     "开盘价与收盘价几乎相同的K线。"},
    {"K线形态",
     "早晨之星",
     "早晨之星",
     {},
     "REF(CLOSE,2)<REF(OPEN,2) AND ABS(REF(CLOSE,1)-REF(OPEN,1))<=(REF(HIGH,1)-REF(LOW,1))*0.3 "
     "AND CLOSE>OPEN AND CLOSE>(REF(OPEN,2)+REF(CLOSE,2))/2;",
     "阴线、小实体K线、阳线的底部反转组合。"},
    {"K线形态",
     "三连阳",
     "三连阳",
     {},
     "CLOSE>OPEN AND REF(CLOSE,1)>REF(OPEN,1) AND REF(CLOSE,2)>REF(OPEN,2) "
     "AND CLOSE>REF(CLOSE,1) AND REF(CLOSE,1)>REF(CLOSE,2);",
     "连续三根收盘走高的阳线。"},
    {"K线形态",
     "均线多头",
     "均线多头排列",
     {{"N1", 1, 100, 5}, {"N2", 1, 100, 10}, {"N3", 1, 250, 20}},
     "MA(CLOSE,N1)>MA(CLOSE,N2) AND MA(CLOSE,N2)>MA(CLOSE,N3);",
     "短中长期均线自上而下排列。"},
};

// Root and group nodes leave `value` null. The pointer is not owned by the node.
FormulaTreeNode Node(uint8_t nodeKind, uint8_t kind, std::string text, CExpValue* value = nullptr) {
    FormulaTreeNode node;
    node.nodeKind = nodeKind;
    node.formulaKind = kind;
    node.text = std::move(text);
    node.value = value;
    return node;
}

// The nodes come out in display order: the root, each group followed by its formulas, then the
// recycle root. The system table, with 3 formulas in 2 groups, gives 1 + 2 + 3 + 1 = 7 nodes. N is
// deduced from the table, so a new row needs no count changed.
template <size_t N>
FormulaSet BuildSet(const char* treeName, uint8_t kind, const Formula (&formulas)[N],
                    int32_t flags) {
    FormulaSet set;
    set.name = treeName;
    set.nodes.push_back(Node(FormulaTreeNode::kRoot, kind, treeName));
    std::string group;
    for (const Formula& f : formulas) {
        // Compares text, not pointers, because `group` is a std::string. It starts empty, so the
        // first formula opens the first group.
        if (group != f.group) {
            group = f.group;
            set.nodes.push_back(Node(FormulaTreeNode::kGroup, kind, group));
        }
        auto* formula = new CExpression();
        formula->SetKind(kind);
        formula->SetName(f.name);
        formula->SetDescription(f.description);
        formula->SetSource(f.source);
        formula->SetNotes(f.notes);
        // Moving averages, bands and the stop-and-reverse line are drawn over the price chart;
        // the other indicators get a chart of their own.
        int32_t place = 0;
        if (kind == kFormulaTech) {
            // The copy into a std::string makes the comparisons below compare text; on the plain
            // pointers they would compare addresses.
            const std::string name = f.name;
            place = (name == "MA" || name == "EMA" || name == "BOLL" || name == "SAR") ? 0x8 : 0x10;
        }
        // For the other kinds `place` stays 0, so they get just the flags passed in.
        formula->SetFlags(flags | place);
        // Each formula gets number objects of its own, so changing N in one does not touch N in
        // another. A formula with an empty list, such as "三连阳", skips the loop.
        for (const Param& p : f.params) {
            auto* value = new CNumericValue();
            value->SetValue(p.value);
            value->SetMin(p.min);
            value->SetMax(p.max);
            formula->AddParam(p.name, value);
        }
        auto value = std::make_unique<CExpValue>(formula);
        // The node must take the raw pointer before the next line moves `value` away. The object
        // itself stays at its address, so the pointer holds for as long as `loaded` keeps it.
        set.nodes.push_back(Node(FormulaTreeNode::kFormula, kind, f.name, value.get()));
        set.loaded.push_back(std::move(value));
    }
    set.nodes.push_back(Node(FormulaTreeNode::kRoot, 16, kRecycleTreeName));
    return set;
}

}  // namespace

// Builds fresh formula objects on every call, so two results share nothing and can be edited
// apart. Only the technical set carries kCommonIndicatorFlag; the other three pass 0.
std::vector<FormulaSet> BuildDefaultFormulaSets() {
    std::vector<FormulaSet> sets;
    sets.push_back(BuildSet(kTechTreeName, kFormulaTech, kTech, kCommonIndicatorFlag));
    sets.push_back(BuildSet(kExplorerTreeName, kFormulaExplorer, kExplorer, 0));
    sets.push_back(BuildSet(kSystemTreeName, kFormulaSystem, kSystem, 0));
    sets.push_back(BuildSet(kKColorTreeName, kFormulaKColor, kKColor, 0));
    return sets;
}
