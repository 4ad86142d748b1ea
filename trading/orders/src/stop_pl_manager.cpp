/*
 * Creates stop-loss and take-profit orders when an opening deal is matched, and keeps the settings
 * that govern them. LoadAll reads the general settings, the table of instruments and the deals
 * already handled; HandleOpenPosiMatch then marks a deal, picks its base price and passes it to
 * MakeLocal or SendToServer. The mutex guards the settings and the handled lists, which are copied
 * out before orders are made. Handled deals are stored with the trading date, so a restart on the
 * same day does not create their orders twice.
 */
#include "trading/orders/stop_pl_manager.h"

#include <cmath>
#include <cstdio>

#include "base/profile.h"
#include "trading/common_helpers.h"

namespace trading::orders {

namespace {

constexpr const char* kSettingsSection = "PreOrder";
constexpr const char* kDataSection = "Info";
constexpr const char* kHandledKey = "HandledMatchNo";
constexpr const char* kDateSeparator = "∧";

// Drops empty parts, so "1^0^2^1^" gives four values with nothing after the last caret. A blank in
// the middle would shift the later values, so writers must put a 0 there.
std::vector<std::string> SplitCaret(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('^', start);
        const std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        if (!part.empty()) parts.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Rounds to the nearest whole hundredth, because a product such as 249.95 * 100 can land just
// under 24995 in floating point and plain truncation would lose a unit.
int32_t Hundredths(double price) { return int32_t(std::floor(price * 100.0 + 0.5)); }

}  // namespace

// Zero or less means that a distance is not set. When both are set the nearer one wins: 10 and 5
// give 5, 10 and 0 give 10, 0 and 0 give 0.
int GetEffectiveStopTicks(int stopLoss, int trailing) {
    if (stopLoss > 0 && trailing <= 0) return stopLoss;
    if (stopLoss <= 0 && trailing > 0) return trailing;
    if (stopLoss > 0 && trailing > 0) return std::min(stopLoss, trailing);
    return 0;
}

// The stored table: a header of column names each ended by "｜", then "∧", then each row's
// values each ended by "ˇ" with the row ended by "｜", then a closing "∧".
namespace {
constexpr std::string_view kColumnEnd = "｜";
constexpr std::string_view kValueEnd = "ˇ";
constexpr std::string_view kTableEnd = "∧";
constexpr const char* kInstColumns[] = {"InsID", "StopLossAjust", "StopProfitAjust", "DysAjust"};

// Keeps empty parts, unlike SplitCaret, so that values stay lined up with their columns. Text
// after the last marker counts as a part, but a marker at the very end adds none.
std::vector<std::string> SplitEnded(std::string_view text, std::string_view end) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find(end, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            break;
        }
        parts.emplace_back(text.substr(start, at - start));
        // The markers are longer than one byte, so the step is the marker's size.
        start = at + end.size();
    }
    return parts;
}
}  // namespace

// An instrument "X" with 10, 20 and 5 becomes "Xˇ10ˇ20ˇ5ˇ｜" between the header and the closing
// mark. An empty map gives the header and a single "∧", which callers can append rows to.
std::string FormatInstSettings(const std::map<std::string, InstStopPL>& settings) {
    std::string out;
    for (const char* column : kInstColumns) out += std::string(column) + std::string(kColumnEnd);
    out += kTableEnd;
    if (settings.empty()) return out;
    for (const auto& [code, s] : settings) {
        for (const std::string& v : {code, std::to_string(s.stopLoss), std::to_string(s.stopProfit),
                                     std::to_string(s.trailing)})
            out += v + std::string(kValueEnd);
        out += kColumnEnd;
    }
    return out + std::string(kTableEnd);
}

// Finds values by header name, not by position, so reordered columns still load. Without the mark
// after the header the result is empty; without the closing mark the rest of the text is taken as
// rows.
std::map<std::string, InstStopPL> ParseInstSettings(const std::string& text) {
    std::map<std::string, InstStopPL> out;
    const size_t headerEnd = text.find(kTableEnd);
    if (headerEnd == std::string::npos) return out;
    const std::vector<std::string> header =
        SplitEnded(std::string_view(text).substr(0, headerEnd), kColumnEnd);
    std::string_view body = std::string_view(text).substr(headerEnd + kTableEnd.size());
    if (const size_t end = body.find(kTableEnd); end != std::string_view::npos)
        body = body.substr(0, end);
    for (const std::string& row : SplitEnded(body, kColumnEnd)) {
        const std::vector<std::string> values = SplitEnded(row, kValueEnd);
        std::map<std::string, std::string> cells;
        // Stops at the shorter of the two lists. A column that is missing reads as empty text
        // below and so becomes 0.
        for (size_t i = 0; i < header.size() && i < values.size(); ++i) cells[header[i]] = values[i];
        const std::string code = cells["InsID"];
        if (code.empty()) continue;
        InstStopPL s;
        s.stopLoss = int16_t(std::atoi(cells["StopLossAjust"].c_str()));
        s.stopProfit = int16_t(std::atoi(cells["StopProfitAjust"].c_str()));
        s.trailing = int16_t(std::atoi(cells["DysAjust"].c_str()));
        out[code] = s;  // a later row wins
    }
    return out;
}

void CStopPLMgr::LoadAll() {
    LoadSettings();
    LoadHandledMatches();
}

void CStopPLMgr::LoadSettings() {
    // Values are read whole: a cut list would forget instruments.
    base::ProfileFile file(env_.UserIni());
    // The file is read and parsed before the lock is taken, so readers wait only while the values
    // are swapped in.
    std::vector<int> values;
    for (const std::string& part : SplitCaret(file.GetString(kSettingsSection, "StopPLSetting")))
        values.push_back(std::atoi(part.c_str()));
    auto inst = ParseInstSettings(file.GetString(kSettingsSection, "InstSetting"));
    std::lock_guard<std::mutex> guard(mutex_);
    inst_ = std::move(inst);
    // With fewer than four values the current general settings stay, while the instrument table
    // has already been replaced. "1^0^2^1^" sets base price kind 1, order price kind 0, an
    // adjustment of 2 ticks and server mode.
    if (values.size() >= 4) {
        basePriceKind_ = values[0];
        orderPriceKind_ = values[1];
        orderAdjust_ = int16_t(values[2]);
        serverMode_ = values[3] != 0;
    }
}

// The stored value is the date, "∧", then keys each ended by a caret. The exchange date must be
// known before this runs, because a mismatch erases the stored list.
void CStopPLMgr::LoadHandledMatches() {
    const std::string path = env_.UserDataIni();
    base::ProfileFile file(path);
    const std::string value = path.empty() ? "" : file.GetString(kDataSection, kHandledKey);
    std::lock_guard<std::mutex> guard(mutex_);
    handled_.clear();
    handledOrder_.clear();
    const size_t sep = value.find(kDateSeparator);
    if (sep == std::string::npos) return;
    if (value.substr(0, sep) != env_.ExchDate()) {
        // A new trading day forgets yesterday's deals.
        file.WriteString(kDataSection, kHandledKey, "");
        return;
    }
    // The set answers whether a key is known and the vector keeps the order of arrival. A repeated
    // key enters neither twice.
    for (const std::string& key : SplitCaret(value.substr(sep + std::string(kDateSeparator).size())))
        if (handled_.insert(key).second) handledOrder_.push_back(key);
}

// Returns true only for the first call with a key. The full list is rewritten with today's date on
// each new key; the text is built under the lock and the file written after it is released.
bool CStopPLMgr::MarkHandled(const std::string& key) {
    std::string value;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!handled_.insert(key).second) return false;
        handledOrder_.push_back(key);
        value = env_.ExchDate() + kDateSeparator;
        for (const std::string& k : handledOrder_) value += k + "^";
    }
    const std::string path = env_.UserDataIni();
    if (!path.empty()) base::ProfileFile(path).WriteString(kDataSection, kHandledKey, value);
    return true;
}

void CStopPLMgr::HandleOpenPosiMatch(const DeferMatchInfo& match, bool isLong) {
    if (!env_.Enabled()) return;
    // Marked before the lookups, so a deal that returns early below is not taken up again when its
    // settings change later. The suffix keeps long and short apart: deal "123" gives "1231" for
    // long and "1230" for short.
    if (!MarkHandled(match.matchNo + (isLong ? "1" : "0"))) return;
    InstStopPL inst;
    int baseKind, priceKind, adjustTicks;
    bool server;
    {
        // Takes one consistent copy of the settings, so a reload in the middle cannot mix old and
        // new values within a deal.
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = inst_.find(match.instID);
        if (it == inst_.end()) return;
        inst = it->second;
        baseKind = basePriceKind_;
        priceKind = orderPriceKind_;
        adjustTicks = orderAdjust_;
        server = serverMode_;
    }
    const auto prod = env_.FindProd(match.instID);
    if (!prod) return;
    double base = match.price;
    // Kind 1 measures from the average price of the whole position on that side instead of this
    // deal's price.
    if (baseKind == 1) {
        DeferPosiInfo position;
        if (!env_.FindDeferPosi(match.instID, position)) return;
        base = isLong ? position.longSide.posi_avg_price : position.shortSide.posi_avg_price;
    }
    // Closing a long sells at the first bid and closing a short buys at the first ask, unless the
    // last price was chosen.
    const int orderPriceKind = priceKind == 0 ? kPriceLast : (isLong ? kPriceBid1 : kPriceAsk1);
    // Moves the order price toward a quicker fill: a setting of 2 is -2 ticks for the sale that
    // closes a long and +2 for the purchase that closes a short.
    const int adjust = isLong ? -adjustTicks : adjustTicks;
    if (server)
        SendToServer(match, isLong, base, inst, orderPriceKind, adjust);
    else
        MakeLocal(match, isLong, base, prod->tick, inst, orderPriceKind, adjust);
}

void CStopPLMgr::MakeLocal(const DeferMatchInfo& match, bool isLong, double base, double tick,
                           const InstStopPL& inst, int priceKind, int adjust) {
    // Takes both objects by reference and must run before the parameters are moved into the order.
    auto fill = [&](CondOrder& r, PLParam& p) {
        r.instrument = match.instID;
        r.exchCode = isLong ? kCloseLong : kCloseShort;
        r.lots = match.volume;
        r.orderPriceKind = priceKind;
        r.triggerPriceKind = kPriceLast;
        p.priceSource = priceKind;
        p.adjustTicks = adjust;
        p.isLong = isLong;
        p.matchNo = match.matchNo;
    };
    auto add = [&](CondOrder& r) {
        const int32_t id = list_.Add(r);
        list_.NotifyListWindows(id, kEventAdded);
        env_.Log("生成止盈止损单，" + list_.DescribeOneLine(r));
    };
    // Mirrors the arithmetic for shorts. From a base of 250.00 with a tick of 0.01, a profit of 20
    // ticks triggers at 250.20 for a long and at 249.80 for a short.
    const int sign = isLong ? 1 : -1;
    if (inst.stopProfit >= 1) {
        CondOrder r;
        auto p = std::make_unique<PLParam>();
        fill(r, *p);
        r.kind = kCondTakeProfit;
        r.triggerPrice = base + sign * inst.stopProfit * tick;
        r.compare = isLong ? kCmpGreaterEqual : kCmpLessEqual;
        r.params = std::move(p);
        add(r);
    }
    const int stop = GetEffectiveStopTicks(inst.stopLoss, inst.trailing);
    if (stop != 0) {
        CondOrder r;
        auto p = std::make_unique<LossParam>();
        fill(r, *p);
        r.kind = kCondStopLoss;
        // The nearer distance sets the trigger. For a long from 250.00 with a tick of 0.01, a stop
        // of 10 and a trailing of 5 trigger at 249.95.
        r.triggerPrice = base - sign * stop * tick;
        r.compare = isLong ? kCmpLessEqual : kCmpGreaterEqual;
        p->referencePrice = uint32_t(Hundredths(base));
        // Both stops are also stored separately in hundredths, with 0 for one that is not set. The
        // same example stores 24995 here and 24990 as the fixed stop.
        p->trailingStopPrice =
            inst.trailing > 0 ? uint32_t(Hundredths(base - sign * inst.trailing * tick)) : 0;
        p->fixedStopPrice =
            inst.stopLoss > 0 ? uint32_t(Hundredths(base - sign * inst.stopLoss * tick)) : 0;
        r.params = std::move(p);
        add(r);
    }
}

void CStopPLMgr::SendToServer(const DeferMatchInfo& match, bool isLong, double base,
                              const InstStopPL& inst, int priceKind, int adjust) {
    // Trailing distances are not sent, so an instrument with a trailing stop alone produces no
    // server order.
    if (inst.stopProfit <= 0 && inst.stopLoss <= 0) return;
    Req4074ServerPreOrder request;
    request.oper_flag = 2;
    request.exch_type = isLong ? kCloseLong : kCloseShort;
    request.prod_code = match.instID;
    request.entr_price_type = std::to_string(priceKind);
    request.entr_amount = match.volume;
    request.entr_adjust_step = adjust;
    request.src_match_no = match.matchNo;
    request.trigger_value = DoubleToString(base, false);
    request.trigger_value_type = "2";
    bool any = false;
    // Sends a copy of the shared request, so the two orders cannot disturb each other's fields. A
    // failure shows its message and does not hold back the other order.
    auto send = [&](const char* delegate, const char* condition, int step) {
        Req4074ServerPreOrder r = request;
        r.delegate_type = delegate;
        r.trigger_condition = condition;
        r.base_adjust_step = step;
        std::string message;
        if (env_.SendServerPreOrder(r, message))
            any = true;
        else
            env_.ShowLater(message);
    };
    // The base price goes out unchanged with a signed step in ticks. Condition "0" goes with a
    // trigger above the base and "1" with one below, so a long with a profit of 20 sends "0" and
    // +20.
    if (inst.stopProfit >= 1)
        send("2", isLong ? "0" : "1", isLong ? inst.stopProfit : -inst.stopProfit);
    if (inst.stopLoss >= 1) send("1", isLong ? "1" : "0", isLong ? -inst.stopLoss : inst.stopLoss);
    if (any) env_.NotifyServerList();
}

int CStopPLMgr::GetBasePriceKind() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return basePriceKind_;
}
int CStopPLMgr::GetOrderPriceKind() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return orderPriceKind_;
}
int CStopPLMgr::GetOrderAdjustTicks() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return orderAdjust_;
}
bool CStopPLMgr::IsServerMode() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return serverMode_;
}
// Returns a copy, so the caller can loop over it without holding the lock.
std::map<std::string, InstStopPL> CStopPLMgr::InstSettings() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return inst_;
}

}  // namespace trading::orders
