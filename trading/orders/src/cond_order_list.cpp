/*
 * Keeps the conditional orders, finds those whose condition is met and sends them. A
 * CAutoSendThread calls CheckTriggers about every 50 ms and passes each returned id to SendById,
 * which marks the record, prices it and sends it. The records and the cached index are guarded by
 * lock_; changes that affect triggering drop the index, and the next user rebuilds it. Calls into
 * the environment are made after the lock is released. Text functions save, restore and describe
 * the orders.
 */
#include "trading/orders/cond_order_list.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <algorithm>
#include <map>

#include "trading/orders/cond_order_index.h"

namespace trading::orders {

namespace {

// The pause between two passes, not a fixed rate: the time a pass takes comes on top.
constexpr auto kCheckPeriod = std::chrono::milliseconds(50);
constexpr double kPriceUnit = 100.0;  // quotation prices are hundredths

// The format must hold exactly one conversion, for a double.
std::string Printf(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

}  // namespace

// The parameters are cloned, so each copy owns its own. UpdateTrailingStops changes them in place,
// and shared ones would alter copies already handed out.
CondOrder& CondOrder::operator=(const CondOrder& other) {
    if (this == &other) return *this;
    id = other.id;
    kind = other.kind;
    state = other.state;
    instrument = other.instrument;
    exchCode = other.exchCode;
    lots = other.lots;
    time = other.time;
    price = other.price;
    compare = other.compare;
    triggerPriceKind = other.triggerPriceKind;
    triggerPrice = other.triggerPrice;
    orderPriceKind = other.orderPriceKind;
    onServer = other.onServer;
    params = other.params ? other.params->Clone() : nullptr;
    return *this;
}

void CopyCondOrder(CondOrder& dst, const CondOrder& src) { dst = src; }

std::string GetCondOrderParamName(const CondOrder& record) {
    return record.params ? record.params->name : std::string();
}

std::string GetCondOrderDesc(const CondOrder& record) {
    return GetCondTriggerText(record.kind, record.triggerPriceKind, record.compare,
                              record.triggerPrice);
}

// A kind other than last or bid falls through to the ask price.
int32_t QuotePriceOfKind(const QuotationInfo& quotation, int kind) {
    if (kind == kPriceLast) return quotation.last;
    if (kind == kPriceBid1) return quotation.bid1;
    return quotation.ask1;
}

// Tells whether an automatic order may go out in the given trade state. Each family of trade codes
// has its own states; an unknown code never fires.
bool AutoOrderFires(const std::string& code, const std::string& state) {
    if (code == kSpotBuy || code == kSpotSell || code == kForwardBuy || code == kForwardSell)
        return state == "5";
    if (code == kOpenLong || code == kOpenShort || code == kCloseLong || code == kCloseShort)
        return state == "3" || state == "5" || state == "7";
    if (code == kDeliveryBuy || code == kDeliverySell) return state == "7";
    if (code == kMiddleBuy || code == kMiddleSell) return state == "9";
    return false;
}

// ---- kept records -----------------------------------------------------------------------------

namespace {
// The separators take several bytes in UTF-8, so the splitter steps on by their full length.
constexpr std::string_view kFieldEnd = "ˇ";
constexpr std::string_view kRecordEnd = "｜";
// Must equal the number of fields FormatCondOrders writes, or ParseCondOrders drops every record.
constexpr size_t kCondFields = 18;

// Splits text whose parts each carry an end mark. "aˇbˇc" gives a and b, and an empty part between
// two marks is kept, which holds the later fields in their places.
std::vector<std::string> SplitEnded(std::string_view text, std::string_view end) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < text.size()) {
        const size_t at = text.find(end, start);
        if (at == std::string_view::npos) break;  // an unended rest is dropped
        parts.emplace_back(text.substr(start, at - start));
        start = at + end.size();
    }
    return parts;
}

// There is no escaping in the format, so a text that contains a separator or line break cannot be
// stored.
bool Clean(const std::string& text) {
    return text.find(kFieldEnd) == std::string::npos && text.find(kRecordEnd) == std::string::npos &&
           text.find_first_of("\r\n") == std::string::npos;
}
}  // namespace

// Writes the orders that are still waiting or on their way. Neither id nor state is written: a
// restored order gets its id from Add. A record with an unstorable field is left out whole, so it
// cannot spoil its neighbours.
std::string FormatCondOrders(const std::vector<CondOrder>& records) {
    std::string out;
    for (const CondOrder& r : records) {
        if (r.state != kNotSent && r.state != kSending) continue;
        const PLParam* p = r.params.get();
        const LossParam* l = r.Loss();
        char numbers[256];
        std::snprintf(numbers, sizeof numbers, "%d|%d|%.6f|%d|%d|%.6f|%d", r.kind, r.lots, r.price,
                      r.compare, r.triggerPriceKind, r.triggerPrice, r.orderPriceKind);
        // Thirteen fields carry data and five empty ones fill up to kCondFields. Missing
        // parameters still leave their fields behind, because the reader goes by position.
        const std::vector<std::string> fields = {
            numbers, r.instrument, r.exchCode, r.time,
            p ? "1" : "0", p ? std::to_string(p->priceSource) : "", p ? std::to_string(p->adjustTicks) : "",
            p && p->isLong ? "1" : "0", p ? p->matchNo : "", p ? p->name : "",
            l ? std::to_string(l->referencePrice) : "", l ? std::to_string(l->fixedStopPrice) : "",
            l ? std::to_string(l->trailingStopPrice) : "", "", "", "", "", ""};
        bool ok = true;
        for (const std::string& f : fields) ok = ok && Clean(f);
        if (!ok) continue;
        for (const std::string& f : fields) out += f + std::string(kFieldEnd);
        out += kRecordEnd;
    }
    return out;
}

// Reverses FormatCondOrders. A record that fails a check is skipped and the others are still read.
std::vector<CondOrder> ParseCondOrders(const std::string& text) {
    std::vector<CondOrder> out;
    for (const std::string& record : SplitEnded(text, kRecordEnd)) {
        const std::vector<std::string> f = SplitEnded(record, kFieldEnd);
        if (f.size() != kCondFields) continue;
        CondOrder r;
        // All seven numbers must be read; fewer means a damaged field.
        if (std::sscanf(f[0].c_str(), "%d|%d|%lf|%d|%d|%lf|%d", &r.kind, &r.lots, &r.price,
                        &r.compare, &r.triggerPriceKind, &r.triggerPrice, &r.orderPriceKind) != 7)
            continue;
        // Checks what later code builds on: a known kind, a positive number of lots, an instrument
        // and a trade code of four characters.
        if (r.kind < kCondPrice || r.kind > kCondAuto || r.lots <= 0 || f[1].empty() ||
            f[2].size() != 4)
            continue;
        r.instrument = f[1];
        r.exchCode = f[2];
        r.time = f[3];
        if (f[4] == "1") {
            // Only a stop-loss order gets LossParam, so the cast below yields null for the other
            // kinds and their loss fields are ignored.
            std::unique_ptr<PLParam> p =
                r.kind == kCondStopLoss ? std::make_unique<LossParam>() : std::make_unique<PLParam>();
            p->priceSource = std::atoi(f[5].c_str());
            p->adjustTicks = std::atoi(f[6].c_str());
            p->isLong = f[7] == "1";
            p->matchNo = f[8];
            p->name = f[9];
            if (auto* l = dynamic_cast<LossParam*>(p.get())) {
                l->referencePrice = uint32_t(std::strtoul(f[10].c_str(), nullptr, 10));
                l->fixedStopPrice = uint32_t(std::strtoul(f[11].c_str(), nullptr, 10));
                l->trailingStopPrice = uint32_t(std::strtoul(f[12].c_str(), nullptr, 10));
            }
            r.params = std::move(p);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// ---- the list ---------------------------------------------------------------------------------

int32_t CondOrderList::Add(CondOrder& record, bool tip) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The id is written to the caller's record before the copy is stored, so both carry the
        // same one.
        record.id = nextId_++;
        // A time already present, as on a restored order, is kept.
        if (record.time.empty()) {
            const std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
            record.time = buf;
        }
        records_.push_back(record);
        index_.reset();
    }
    // The notice is made outside the lock: the description asks the session for a name.
    if (tip && env_.PreOrderTipOn()) env_.AddTradeTip("预埋单提醒", DescribeMultiLine(record));
    return record.id;
}

int CondOrderList::GetCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return int(records_.size());
}

// Positions shift when a record is removed, so a caller counting up to GetCount must expect false.
// The record comes out as a copy.
bool CondOrderList::GetAt(int index, CondOrder& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= int(records_.size())) return false;
    out = records_[size_t(index)];
    return true;
}

bool CondOrderList::GetById(int32_t id, CondOrder& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const CondOrder& r : records_)
        if (r.id == id) {
            out = r;
            return true;
        }
    return false;
}

// Gives a copy that can be walked without holding the lock; later changes to the list do not show
// in it.
std::vector<CondOrder> CondOrderList::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_;
}

bool CondOrderList::SetState(int32_t id, int state) {
    std::lock_guard<std::mutex> guard(lock_);
    for (CondOrder& r : records_)
        if (r.id == id) {
            r.state = state;
            // The index holds only orders in kNotSent, so a new state can add or remove an entry.
            index_.reset();
            return true;
        }
    return false;
}

bool CondOrderList::RemoveById(int32_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    index_.reset();
    return std::erase_if(records_, [id](const CondOrder& r) { return r.id == id; }) > 0;
}

// Removes only kSent; orders that failed stay in the list.
bool CondOrderList::RemoveSent() {
    std::lock_guard<std::mutex> guard(lock_);
    index_.reset();
    return std::erase_if(records_, [](const CondOrder& r) { return r.state == kSent; }) > 0;
}

void CondOrderList::Clear() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        records_.clear();
        index_.reset();
    }
    // Called after the lock is released: std::mutex is not recursive, so a window that read the
    // list in response would block.
    env_.NotifyListWindows(0, kEventCleared);
}

// An order on its way counts as unsent, since its outcome is still open.
bool CondOrderList::HasUnsent() const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const CondOrder& r : records_)
        if (r.state == kNotSent || r.state == kSending) return true;
    return false;
}

// Returns the ids of the orders whose condition holds now, without sending or changing any. Ids
// are returned because positions can go stale once the lock is released.
std::vector<int32_t> CondOrderList::CheckTriggers() {
    // The quotations are read without the list's lock: the index is taken under it, and each
    // instrument's quotation is read once per pass.
    std::shared_ptr<const CondOrderIndex> index;
    {
        std::lock_guard<std::mutex> guard(lock_);
        index = Index();
    }
    std::vector<CondOrderIndex::Fired> fired;
    for (const CondOrderIndex::Instrument& instrument : index->instruments()) {
        // Such an instrument is indexed only for its trailing stops, so its quotation need not be
        // fetched.
        if (instrument.groups.empty()) continue;
        static const QuotationInfo kEmpty{};
        const std::optional<QuotationInfo> found = env_.Quotation(instrument.name);
        const QuotationInfo& q = found ? *found : kEmpty;
        for (const CondOrderIndex::Group& group : instrument.groups) {
            const int32_t price = QuotePriceOfKind(q, group.priceKind);
            // A price outside the day's limits, such as 0 for an empty side of the market, must
            // not fire anything: it would satisfy every "less than" condition.
            if (q.lowLimit <= 0 || price < q.lowLimit || price > q.highLimit) continue;
            CondOrderIndex::AppendFired(group, price / kPriceUnit, &fired);
        }
    }
    // Marks where the price orders end, so that the log below skips automatic orders, which have
    // no quote to show.
    const size_t priced = fired.size();
    for (const CondOrderIndex::AutoOrder& a : index->autoOrders())
        if (AutoOrderFires(a.exchCode, env_.TradeState(a.instrument)))
            fired.push_back({a.position, a.id, 0, 0});
    for (size_t i = 0; i < priced; ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "条件单%d满足条件，行情价格：%.2f 比较价格：%.2f",
                      fired[i].id, fired[i].quote, fired[i].triggerPrice);
        env_.Log(line);
    }
    // In the list's order, as the records stand.
    std::sort(fired.begin(), fired.end(),
              [](const CondOrderIndex::Fired& a, const CondOrderIndex::Fired& b) {
                  return a.position < b.position;
              });
    std::vector<int32_t> ids;
    ids.reserve(fired.size());
    for (const CondOrderIndex::Fired& f : fired) ids.push_back(f.id);
    return ids;
}

// The caller must hold lock_. CheckTriggers copies the pointer, so its index lives on even if
// another thread resets the member meanwhile.
const std::shared_ptr<const CondOrderIndex>& CondOrderList::Index() {
    if (!index_) index_ = CondOrderIndex::Build(records_);
    return index_;
}

// Sends one order and returns the send result or a kSend code. Marking and copying happen under
// one lock, so of two callers with the same id only one gets past the check. Pricing and sending
// work on the copy without the lock.
int CondOrderList::SendById(int32_t id) {
    CondOrder record;
    {
        // Only a record not yet sent goes out, and it is marked while it is on its way.
        std::lock_guard<std::mutex> guard(lock_);
        CondOrder* found = nullptr;
        for (CondOrder& r : records_)
            if (r.id == id) {
                found = &r;
                break;
            }
        if (!found || found->state != kNotSent) return kSendNoRecord;
        found->state = kSending;
        index_.reset();
        record = *found;
    }
    std::string priceText;
    if (record.kind == kCondStopLoss || record.kind == kCondTakeProfit) {
        const auto prod = env_.FindProd(record.instrument);
        const QuotationInfo q = env_.Quotation(record.instrument).value_or(QuotationInfo{});
        // Stop-loss and take-profit orders are priced from the market at the moment of sending;
        // other kinds use their stored price.
        const int source = record.params ? record.params->priceSource : record.orderPriceKind;
        const int32_t price = QuotePriceOfKind(q, source);
        if (!prod || price == 0) {
            SetState(id, kNotSent);  // waits for the next pass
            return prod ? kSendNoPrice : kSendNoRecord;
        }
        const int ticks = record.params ? record.params->adjustTicks : 0;
        // A quotation of 45012 with -2 ticks of 0.01 gives 450.12 - 0.02, sent as "450.10".
        priceText = Printf("%.2f", price / kPriceUnit + ticks * prod->tick);
    } else {
        priceText = Printf("%.2f", record.price);
    }
    const int result = env_.SendOrder(record.instrument, priceText, std::to_string(record.lots),
                                      record.exchCode, "");
    SetState(id, result != 0 ? kSendFailed : kSent);
    env_.NotifyListWindows(id, kEventState);
    if (record.kind == kCondStopLoss || record.kind == kCondTakeProfit) RemovePartner(record);
    return result;
}

// A stop-loss and a take-profit order on the same matched trade belong together. This removes the
// first other record of either kind with the same matchNo and trade code; without parameters there
// is no matchNo to compare.
void CondOrderList::RemovePartner(const CondOrder& record) {
    if (!record.params) return;
    int32_t removed = -1;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = records_.begin(); it != records_.end(); ++it) {
            if (it->id == record.id || (it->kind != kCondStopLoss && it->kind != kCondTakeProfit))
                continue;
            if (!it->params || it->params->matchNo != record.params->matchNo ||
                it->exchCode != record.exchCode)
                continue;
            removed = it->id;
            records_.erase(it);
            index_.reset();
            // The erase invalidates the iterator, so the loop must end here; at most one partner
            // is removed.
            break;
        }
    }
    if (removed >= 0) env_.NotifyListWindows(removed, kEventRemoved);
}

// Moves trailing stops along with a favourable price. Long, with reference 50000 and stop 49000: a
// last price of 50500 raises the stop to 49500 and the reference to 50500, so the distance of 1000
// is kept.
void CondOrderList::UpdateTrailingStops(const std::string& instrument, uint32_t last) {
    std::vector<int32_t> moved;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Only the instrument's trailing stops are visited; the index stands for the records
        // while it is held under the lock.
        const CondOrderIndex::Instrument* indexed = Index()->Find(instrument);
        if (!indexed) return;
        for (int32_t position : indexed->trailingStops) {
            CondOrder& r = records_[size_t(position)];
            LossParam* loss = r.Loss();
            if (!loss || r.state != kNotSent || loss->trailingStopPrice == 0) continue;
            // A long stop moves only on a new high and a short one only on a new low; otherwise
            // the stop would retreat with the price.
            if (loss->isLong ? last <= loss->referencePrice : last >= loss->referencePrice)
                continue;
            // Computed in 64 bits with sign, because the difference is negative for a short
            // position.
            loss->trailingStopPrice =
                uint32_t(int64_t(loss->trailingStopPrice) + int64_t(last) -
                         int64_t(loss->referencePrice));
            loss->referencePrice = last;
            const bool tighter = loss->isLong ? loss->trailingStopPrice > loss->fixedStopPrice
                                              : loss->trailingStopPrice < loss->fixedStopPrice;
            // The order triggers at the tighter of the two stops. With a long fixed stop of 49600,
            // a trailing stop of 49500 leaves the trigger price alone.
            if (loss->fixedStopPrice == 0 || tighter) {
                r.triggerPrice = loss->trailingStopPrice / kPriceUnit;
                moved.push_back(r.id);
            }
        }
        // A moved trigger price takes its order to another place of its list.
        if (!moved.empty()) index_.reset();
    }
    // Windows are told once the lock is free, and only about orders whose trigger price changed.
    for (int32_t id : moved) env_.NotifyListWindows(id, kEventTrigger);
}

// Delivery orders show no price. Stop-loss and take-profit orders show their price kind and tick
// offset, such as "+2T" or "-3T", since the amount is known only on sending.
std::string CondOrderList::PriceText(const CondOrder& r) const {
    if (IsDeliveryExchCode(r.exchCode)) return {};
    if (r.kind == kCondStopLoss || r.kind == kCondTakeProfit) {
        const int source = r.params ? r.params->priceSource : r.orderPriceKind;
        std::string text = GetCondPriceKindName(source);
        const int ticks = r.params ? r.params->adjustTicks : 0;
        if (ticks > 0) text += "+" + std::to_string(ticks) + "T";
        if (ticks < 0) text += "-" + std::to_string(-ticks) + "T";
        return text;
    }
    return Printf("%.2f", r.price);
}

// The format must contain exactly seven %s in this order. Text beyond the buffer is cut off.
std::string CondOrderList::Describe(const CondOrder& r, const char* format) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, format, GetCondOrderKindName(r.kind, r.onServer, true).c_str(),
                  r.instrument.c_str(), env_.ExchCodeName(r.exchCode).c_str(),
                  PriceText(r).c_str(), std::to_string(r.lots).c_str(),
                  GetCondOrderDesc(r).c_str(), r.params ? r.params->matchNo.c_str() : "");
    return buf;
}

std::string CondOrderList::DescribeMultiLine(const CondOrder& r) {
    return Describe(r,
                    "预埋单类型：%s\r\n合约代码：%s\r\n交易类型：%s\r\n价格：%s\r\n手数：%s\r\n"
                    "触发条件：%s\r\n关联成交单号：%s\r\n");
}

std::string CondOrderList::DescribeOneLine(const CondOrder& r) {
    return Describe(r,
                    "预埋单类型：%s 合约代码：%s 交易类型：%s 价格：%s 手数：%s 触发条件：%s "
                    "关联成交单号：%s");
}

// ---- threads ----------------------------------------------------------------------------------

CTaskThread::~CTaskThread() { Stop(); }

// A second call while thread_ is joinable starts nothing and still returns true. stop_ is cleared
// first, so the thread can be started again after Stop.
bool CTaskThread::Start() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (thread_.joinable()) return true;
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
    return true;
}

// Waits for a running pass to finish. It must be called from another thread, since a thread cannot
// join itself.
void CTaskThread::Stop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!thread_.joinable()) return;
        stop_ = true;
    }
    wake_.notify_all();
    // Joined without the mutex, because Loop has to take it again before it can see stop_ and
    // leave.
    thread_.join();
}

// Waits before each pass, the first included. The mutex is free while Run works, so Stop can set
// its flag meanwhile, and a nonzero result from Run ends the loop.
void CTaskThread::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (wake_.wait_for(lock, kCheckPeriod, [this] { return stop_; })) break;
        lock.unlock();
        const int result = Run();
        lock.lock();
        if (result != 0) break;
    }
}

// Returns 0 even without a list, so the loop goes on.
int CAutoSendThread::Run() {
    if (!list_) return 0;
    // An order that was removed or sent since the check is refused by SendById, and one left
    // without a price is tried again on a later pass, so the results are not needed here.
    for (int32_t id : list_->CheckTriggers()) list_->SendById(id);
    return 0;
}

}  // namespace trading::orders
