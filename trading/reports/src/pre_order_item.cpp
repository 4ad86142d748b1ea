/*
 * Copies and releases pre-order records and turns their type, state and trigger codes into display
 * text. The delegate type decides who owns the parameter record: stop-loss and take-profit orders
 * own theirs, the other types just point at one. The type and the pointer therefore belong
 * together, and an old parameter must be released before the type changes.
 */
#include "trading/reports/pre_order_item.h"

namespace trading::reports {

namespace {
bool OwnsParam(DelegateType type) {
    return type == DelegateType::kStopLoss || type == DelegateType::kTakeProfit;
}
}  // namespace

// Assignment first releases the target's old parameter, so pl_param has to start as null through
// its declaration.
PreOrderItem::PreOrderItem(const PreOrderItem& other) { *this = other; }

PreOrderItem::~PreOrderItem() { ReleaseParam(); }

// Deletes an owned parameter and merely forgets a shared one. Clearing the pointer makes a second
// call harmless.
void PreOrderItem::ReleaseParam() {
    if (!pl_param) return;
    if (OwnsParam(delegate_type)) delete pl_param;
    pl_param = nullptr;
}

PreOrderItem& PreOrderItem::operator=(const PreOrderItem& other) {
    // Releasing first would free the parameter record about to be copied.
    if (this == &other) return *this;
    // This has to run while delegate_type still holds the old type, which tells whether the old
    // parameter is deleted.
    ReleaseParam();
    item_id = other.item_id;
    delegate_type = other.delegate_type;
    send_state = other.send_state;
    prod_code = other.prod_code;
    exch_type = other.exch_type;
    entr_amount = other.entr_amount;
    make_time = other.make_time;
    entr_price = other.entr_price;
    trigger_condition = other.trigger_condition;
    trigger_value_type = other.trigger_value_type;
    trigger_value = other.trigger_value;
    entr_price_type = other.entr_price_type;
    is_server = other.is_server;
    if (!other.pl_param) {
        pl_param = nullptr;
    } else if (other.delegate_type == DelegateType::kTakeProfit) {
        pl_param = new PLParam(*other.pl_param);
    } else if (other.delegate_type == DelegateType::kStopLoss) {
        // If the source of a stop loss holds a plain PLParam, the copy still becomes a LossParam:
        // the common part is copied and the rest keeps its defaults.
        const auto* loss = dynamic_cast<const LossParam*>(other.pl_param);
        pl_param = loss ? new LossParam(*loss) : new LossParam();
        if (!loss) static_cast<PLParam&>(*pl_param) = *other.pl_param;
    } else {
        pl_param = other.pl_param;  // not owned by either record
    }
    return *this;
}

// A value outside the listed types gives empty text. Without a default case, compilers can warn
// when a new type is not handled.
std::string DelegateTypeText(DelegateType type) {
    switch (type) {
        case DelegateType::kConditional: return "条件单";
        case DelegateType::kStopLoss: return "止损单";
        case DelegateType::kTakeProfit: return "止盈单";
        case DelegateType::kManualPreOrder: return "手动预埋单";
        case DelegateType::kAutoPreOrder: return "自动预埋单";
    }
    return "";
}

std::string SendStateText(SendState state) {
    switch (state) {
        case SendState::kNotSent: return "未发送";
        case SendState::kSent: return "已发送";
        case SendState::kFailed: return "发送失败";
    }
    return "";
}

// The code is the index into the table, so the order of the texts matters: 0 gives "大于或等于" and 4
// gives "大于". Anything outside 0 to 4 gives empty text.
std::string TriggerConditionText(int32_t condition) {
    static const char* const kTexts[] = {"大于或等于", "小于或等于", "等于", "小于", "大于"};
    return condition >= 0 && condition < 5 ? kTexts[condition] : "";
}

std::string PriceTypeText(int32_t type) {
    static const char* const kTexts[] = {"买一价", "卖一价", "最新价"};
    return type >= 0 && type < 3 ? kTexts[type] : "";
}

}  // namespace trading::reports
