// The trade notice queue: order, cancel, deal, conditional-order and failure notices that the
// main window shows in its notice popup, and what the popup shows for a notice. The popup window
// itself belongs to the shell; it takes its texts, size and paging from TradeTipView.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "trading/utility.h"
#include "ui/types.h"

namespace trading {

class CReferenceData;

// Kinds of notices.
enum TradeTipKind : int {
    kTipOrderSent = 0,
    kTipOrderFailed = 1,
    kTipOrderMatched = 2,
    kTipCancelled = 3,
    kTipCancelFailed = 4,
    kTipPreOrderMade = 5,
    kTipOrderFailureReport = 6,
};

struct TradeTipInfo {
    int kind = 0;
    std::string instrument;
    std::string exchCode;  // transaction code of the order
    std::string price;
    std::string lots;
    std::string message;  // the server's message, or "挂单成交" for deals
    std::string orderNo;  // local order number for kind 6
    std::string detail;   // kind 5: the whole text to show
};

class CTradeTipQueue {
  public:
    // Appends a copy; its index.
    int Add(const TradeTipInfo& tip);
    // -1 when empty; 1 with the last notice for an index outside the queue; 0 with the notice.
    int Get(TradeTipInfo& out, int index) const;
    int Count() const;
    void Clear();

  private:
    mutable CVornMutex lock_;
    std::vector<TradeTipInfo> tips_;
};

// Queues a deal notice (kind 2: price "%.2f", lots "%d", "挂单成交", the order number) and posts
// its index with message 1144 to the main window.
void NotifyMatch(CTradeTipQueue& queue, ui::HWND mainWnd, const std::string& instID, double price,
                 int lots, const std::string& exchCode, const std::string& orderNo);

// What the notice popup shows.
struct TradeTipView {
    bool valid = false;  // false for an empty queue: the popup changes nothing
    int shownIndex = -1;
    int kind = 0;
    std::string title;
    std::string caption;    // "(%d/%d)  %s"
    std::string checkText;  // "下次不再提醒" + title
    std::string body;
    int lines = 0;
    int bodyGrowth = 0;    // pixels the body text grows and the buttons move down: 13 * lines - 13
    int windowHeight = 0;  // 13 * lines + 82 pixels
    bool showPrev = false;
    bool showNext = false;
};

// The title of a notice kind ("下单成功" ...).
std::string TradeTipTitle(int kind);
// Wraps a message for the popup; the number of lines it takes.
int WrapTipMessage(const std::string& message, std::string& wrapped);
// The view of the notice at `index` (an index outside the queue shows the last notice).
TradeTipView BuildTradeTipView(const CTradeTipQueue& queue, int index, const CReferenceData& refs);
// The option that "下次不再提醒" switches off for a kind ("TipsAskSus" ... "CreatePreOrderTip");
// null for a kind without one.
const char* TradeTipOptionKey(int kind);

}  // namespace trading
