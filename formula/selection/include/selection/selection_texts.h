// Texts the selection dialogs show for conditions and groups, and the check of a result name.
#pragma once

#include <string>

class SingleSelCondition;
class UnionSelConditionSub;

namespace selection {

// The condition as a line: the kind's prefix ("技术指标", "条件选股", "交易系统", "五彩Ｋ线") and
// its text; a field condition (kind 18) without prefix, its field shown by its column name.
std::string ConditionText(SingleSelCondition& condition);
// The caption of a group: "下列条件同时成立" or "下列条件之一成立", with a day window
// "向前%i-%i天之间," before it.
std::string GroupCaption(const UnionSelConditionSub& group);
// A result name that may become a block file name: not empty, no separator, drive colon or "..".
bool IsSafeResultName(const std::string& name);

}  // namespace selection
