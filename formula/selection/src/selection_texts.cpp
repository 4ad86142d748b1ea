/*
 * Builds the display texts for selection conditions and their groups, and checks result names.
 * ConditionText passes a prefix for the condition's kind or, for a data item, swaps the numeric
 * field id for a column name from the host connection. GroupCaption words a group's rule and day
 * window.
 */
#include "selection/selection_texts.h"

#include <cstdio>
#include <cstdlib>

#include "formula/select_condition.h"
#include "formula_manager/host_channel.h"

namespace selection {

namespace {

const char* KindPrefix(int kind) {
    switch (kind) {
        case 1: return "技术指标";
        case 2: return "条件选股";
        case 4: return "交易系统";
        case 8: return "五彩Ｋ线";
        default: return nullptr;
    }
}

// The column name of a field id in the host's groups "股本数据" and "财务数据".
std::string ColumnName(int32_t id) {
    const HostConnection* host = GetHostConnection();
    if (!host || !host->columns) return {};
    // The first group that knows the id wins. An empty result stands for no host, no columns or no
    // match.
    for (const char* group : {"股本数据", "财务数据", "股票行情字段"}) {
        auto at = host->columns->find(group);
        if (at == host->columns->end()) continue;
        auto column = at->second.find(id);
        if (column != at->second.end()) return column->second;
    }
    return {};
}

}  // namespace

std::string ConditionText(SingleSelCondition& condition) {
    if (condition.kind == SingleSelCondition::kKindDataItem) {
        SingleSelCondition shown;
        // The name goes into a copy, so the condition itself keeps its numeric id for later
        // lookups.
        shown.Copy(&condition);
        const std::string name = ColumnName(std::atoi(condition.lineName.c_str()));
        if (!name.empty()) shown.lineName = name;
        return shown.GetText(nullptr);
    }
    return condition.GetText(KindPrefix(condition.kind));
}

std::string GroupCaption(const UnionSelConditionSub& group) {
    const char* base = group.all ? "下列条件同时成立" : "下列条件之一成立";
    // Both days at 0 mean no window. Days 5 and 10 with all set give "向前5-10天之间,下列条件同时成立".
    if (group.fromDay == 0 && group.toDay == 0) return base;
    char head[64];
    std::snprintf(head, sizeof head, "向前%i-%i天之间,", int(group.fromDay), int(group.toDay));
    return std::string(head) + base;
}

bool IsSafeResultName(const std::string& name) {
    if (name.empty()) return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
    return name.find("..") == std::string::npos;
}

}  // namespace selection
