// The record of one local conditional order (conditional, stop-loss, take-profit, manual or
// automatic pre-order) and the parameter records of stop-loss and take-profit orders. Records are
// values: the conditional-order list keeps one copy of each, every user works on a copy of its
// own, and each copy of a stop-loss or take-profit record owns its own parameter record.
#pragma once

#include <cstdint>
#include <string>

namespace trading::reports {

// The parameter record of a take-profit order (and the base of the stop-loss one).
class PLParam {
  public:
    PLParam() = default;
    PLParam(const PLParam&) = default;
    PLParam& operator=(const PLParam&) = default;
    virtual ~PLParam() = default;

    // The live market price the order price follows (the quotation record's; never freed here).
    const uint32_t* market_price = nullptr;
    int32_t tick_offset = 0;   // ticks added to the market price ("+%dT" / "-%dT")
    uint8_t long_short = 0;    // direction of the position
    std::string match_no;      // the deal that opened the position
};

// The parameter record of a stop-loss order.
class LossParam : public PLParam {
  public:
    uint32_t reference_price = 0;  // the opening price, later the last price that moved the stop
    uint8_t value = 0;
    uint32_t fixed_stop = 0;     // 0: none
    uint32_t trailing_stop = 0;  // 0: no trailing
};

enum class DelegateType : int32_t {
    kConditional = 0,
    kStopLoss = 1,
    kTakeProfit = 2,
    kManualPreOrder = 3,
    kAutoPreOrder = 4,
};

enum class SendState : int32_t { kNotSent = 0, kSent = 1, kFailed = 2 };

struct PreOrderItem {
    PreOrderItem() = default;
    PreOrderItem(const PreOrderItem& other);
    PreOrderItem& operator=(const PreOrderItem& other);
    ~PreOrderItem();

    int32_t item_id = -1;
    DelegateType delegate_type = DelegateType::kConditional;
    SendState send_state = SendState::kNotSent;
    std::string prod_code;
    std::string exch_type;
    int32_t entr_amount = 0;
    std::string make_time;  // "%02d:%02d:%02d"
    double entr_price = 0.0;
    int32_t trigger_condition = 0;   // 0 >=, 1 <=, 2 ==, 3 <, 4 >
    int32_t trigger_value_type = 0;  // 0 best bid, 1 best ask, 2 last
    double trigger_value = 0.0;
    int32_t entr_price_type = 0;
    bool is_server = false;
    // Owned for stop-loss (a LossParam) and take-profit (a PLParam) records; other types never
    // hold one that the system made, and a pointer they carry is not theirs to free.
    PLParam* pl_param = nullptr;

  private:
    void ReleaseParam();
};

// The texts lists show.
std::string DelegateTypeText(DelegateType type);
std::string SendStateText(SendState state);
std::string TriggerConditionText(int32_t condition);
std::string PriceTypeText(int32_t type);

}  // namespace trading::reports
