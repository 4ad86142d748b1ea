/*
 * Keeps the trade notices in a locked list and turns one of them into the texts and sizes a popup
 * needs. A notice is appended and its index posted to the main window; the view is later built
 * from that index. Notices are not removed singly, so an index holds until Clear empties the list.
 * The kind of a notice selects its title, its body layout and the option that switches it off.
 */
#include "trading/notice_queue.h"

#include "base/text.h"
#include "trading/code_lookup.h"
#include "trading/trade_messages.h"
#include "trading/utility.h"
#include "ui/message_queue.h"

namespace trading {

int CTradeTipQueue::Add(const TradeTipInfo& tip) {
    CVornGuard guard(lock_);
    tips_.push_back(tip);
    // Taken under the same lock as the append, so another thread's notice cannot come between and
    // shift the index.
    return static_cast<int>(tips_.size()) - 1;
}

// Returns 0 for the notice asked for, 1 when the index is outside the list and the last notice is
// given instead, and -1 for an empty list, with out untouched. An index posted before a Clear can
// therefore still be handled.
int CTradeTipQueue::Get(TradeTipInfo& out, int index) const {
    CVornGuard guard(lock_);
    if (tips_.empty()) return -1;
    if (index < 0 || static_cast<size_t>(index) >= tips_.size()) {
        out = tips_.back();
        return 1;
    }
    out = tips_[static_cast<size_t>(index)];
    return 0;
}

int CTradeTipQueue::Count() const {
    CVornGuard guard(lock_);
    return static_cast<int>(tips_.size());
}

void CTradeTipQueue::Clear() {
    CVornGuard guard(lock_);
    tips_.clear();
}

// Posts an index, not a pointer, so the caller neither waits for the window nor has to keep the
// notice alive. Without a main window the notice still goes into the queue.
void NotifyMatch(CTradeTipQueue& queue, ui::HWND mainWnd, const std::string& instID, double price,
                 int lots, const std::string& exchCode, const std::string& orderNo) {
    TradeTipInfo tip;
    tip.kind = kTipOrderMatched;
    tip.instrument = instID;
    tip.exchCode = exchCode;
    tip.price = base::Format("%.2f", price);
    tip.lots = base::Format("%d", lots);
    tip.message = "挂单成交";
    tip.orderNo = orderNo;
    const int index = queue.Add(tip);
    if (mainWnd != 0) ui::PostMessage(mainWnd, kMsgTradeTip, static_cast<ui::WPARAM>(index), 0);
}

std::string TradeTipTitle(int kind) {
    switch (kind) {
        case kTipOrderSent:
            return "下单成功";
        case kTipOrderFailed:
            return "下单失败";
        case kTipOrderMatched:
            return "成交单通知";
        case kTipCancelled:
            return "撤单成功";
        case kTipCancelFailed:
            return "撤单失败";
        case kTipPreOrderMade:
            return "生成预埋单";
        case kTipOrderFailureReport:
            return "报单失败回报";
        default:
            return {};
    }
}

// Returns the number of lines, from which the popup's height follows. "AB\nCD" becomes "AB\n", 20
// blanks and "CD", and gives 2. Text without a line break is passed on unchanged as one line, even
// when empty.
int WrapTipMessage(const std::string& message, std::string& wrapped) {
    const std::string indent(20, ' ');
    const size_t last = message.rfind('\n');
    if (last == std::string::npos) {
        wrapped = message;
        return 1;
    }
    wrapped.clear();
    int lines = 0;
    size_t from = 0;
    // Up to last there is still a line break to find, so end is a real position in each round.
    while (from <= last) {
        const size_t end = message.find('\n', from);
        const std::string piece = message.substr(from, end - from);
        from = end + 1;
        // Drops empty lines and those holding a single byte, such as the "\r" of a blank line;
        // they do not count either.
        if (piece.size() < 2) continue;
        // The first line follows its label in the body and needs no indent. Later lines get one up
        // to 40 bytes; the size is in bytes, so Chinese text reaches the limit with fewer
        // characters.
        if (piece.size() < 41 && lines > 0) wrapped += indent;
        wrapped += piece;
        wrapped += '\n';
        ++lines;
    }
    // The rest after the last line break is indented whatever its length. A message that ends in a
    // line break has no rest and adds no line.
    const std::string tail = message.substr(last + 1);
    if (!tail.empty()) {
        wrapped += indent;
        wrapped += tail;
        ++lines;
    }
    return lines;
}

// An empty queue gives a view with valid unset, which the popup ignores. Otherwise the body and
// its line count are chosen together by kind: whoever changes the text must change the count, or
// the window no longer fits.
TradeTipView BuildTradeTipView(const CTradeTipQueue& queue, int index, const CReferenceData& refs) {
    TradeTipView view;
    TradeTipInfo tip;
    const int got = queue.Get(tip, index);
    if (got < 0) return view;
    const int count = queue.Count();
    view.valid = true;
    // An index outside the queue shows the last notice, and says so in the caption and paging.
    view.shownIndex = got == 1 ? count - 1 : index;
    view.kind = tip.kind;
    view.title = TradeTipTitle(tip.kind);
    view.caption = base::Format("(%d/%d)  %s", view.shownIndex + 1, count, view.title.c_str());
    view.checkText = "下次不再提醒" + view.title;

    const std::string type = GetExchCodeName(refs, tip.exchCode);
    std::string wrapped;
    switch (tip.kind) {
        case kTipOrderMatched:
            view.body = base::Format(
                "  报单号：%s\r\n 合约代码：%s\r\n 交易类型：%s\r\n         价格：%s\r\n"
                "         手数：%s\r\n 提示信息：%s\r\n",
                tip.orderNo.c_str(), tip.instrument.c_str(), type.c_str(), tip.price.c_str(),
                tip.lots.c_str(), "挂单成交");
            view.lines = 6;
            break;
        case kTipCancelled:
            view.body = base::Format("单号：%s\r\n 提示信息：%s", tip.orderNo.c_str(), "撤单成功");
            view.lines = 2;
            break;
        case kTipCancelFailed:
            if (!tip.orderNo.empty()) {
                view.body = base::Format("单号：%s\r\n 提示信息：%s", tip.orderNo.c_str(),
                                         tip.message.c_str());
                view.lines = 2;
            } else {
                view.body = "提示信息：撤单失败！";
                view.lines = 1;
            }
            break;
        case kTipPreOrderMade:
            view.body = tip.detail;
            // Just the count is wanted here; the body keeps the detail as it came and the wrapped
            // text is dropped.
            view.lines = WrapTipMessage(tip.detail, wrapped);
            break;
        case kTipOrderFailureReport: {
            const int n = WrapTipMessage(tip.message, wrapped);
            view.body = base::Format(
                "本地报单号：%s\r\n  合约代码：%s\r\n 交易类型：%s\r\n         价格：%s\r\n"
                "         手数：%s\r\n 提示信息：%s\r\n",
                tip.orderNo.c_str(), tip.instrument.c_str(), tip.exchCode.c_str(),
                tip.price.c_str(), tip.lots.c_str(), wrapped.c_str());
            // Five lines stand before the message: a message of 2 lines makes 7.
            view.lines = n + 5;
            break;
        }
        default: {
            const int n = WrapTipMessage(tip.message, wrapped);
            view.body = base::Format(
                " 合约代码：%s\r\n 交易类型：%s\r\n         价格：%s\r\n         手数：%s\r\n"
                " 提示信息：%s\r\n",
                tip.instrument.c_str(), type.c_str(), tip.price.c_str(), tip.lots.c_str(),
                wrapped.c_str());
            view.lines = n + 4;
            break;
        }
    }
    // A line is 13 high and the first already has its place, so one line means no growth. Six
    // lines give a growth of 65 and a window height of 160.
    view.bodyGrowth = 13 * view.lines - 13;
    view.windowHeight = 13 * view.lines + 82;
    if (count > 1) {
        // Of three notices the first offers just the next button, the last just the previous one,
        // and the middle one both.
        view.showPrev = view.shownIndex > 0;
        view.showNext = view.shownIndex < count - 1;
    }
    return view;
}

// The popup passes this key on when the customer ticks the box. A null pointer means that the kind
// has no option, as for the order failure report, and the popup then switches nothing off.
const char* TradeTipOptionKey(int kind) {
    switch (kind) {
        case kTipOrderSent:
            return "TipsAskSus";
        case kTipOrderFailed:
            return "TipsAskFail";
        case kTipOrderMatched:
            return "TipsOrderMatch";
        case kTipCancelled:
            return "TipsCancelSus";
        case kTipCancelFailed:
            return "TipsCancelFail";
        case kTipPreOrderMade:
            return "CreatePreOrderTip";
        default:
            return nullptr;
    }
}

}  // namespace trading
