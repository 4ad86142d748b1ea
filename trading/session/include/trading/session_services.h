// What the session calls outside itself: the program settings of the shell, the delayed
// account refresh, the conditional-order trigger list and the stop-loss manager of the order
// entry, message boxes, and the small windows it opens. Each is a narrow interface: the module
// that owns the service implements it, tests give doubles.
#pragma once

#include <string>

#include "ui/types.h"

namespace trading {

struct DeferMatchInfo;

// The trade-notice options of the user's settings ("Order" section) that the session reads.
enum class NoticeOption { AskSus, AskFail, OrderMatch, CancelSus, CancelFail };

// The fields of the program settings object that the session reads and writes.
class TradeSettings {
  public:
    virtual ~TradeSettings() = default;
    // The logged-in customer's account id (sent as "acct_no") and user id.
    virtual std::string AccountId() const = 0;
    virtual std::string UserId() const = 0;
    // The public address of this computer, as the shell found it.
    virtual std::string PublicIp() const = 0;
    // Divisor from the integer hundredths of quotations to money (100 unless configured).
    virtual double PriceScale() const = 0;
    // Key "Print1" of section "Info" of Config.ini: pushes are written to the transaction log.
    virtual bool PushPrint() const = 0;
    // The notice switches and notice sounds of the user's options.
    virtual bool NoticeOn(NoticeOption option) const = 0;
    virtual std::string NoticeSound(NoticeOption option) const = 0;
    // Dates and the market state that the session pushes change.
    virtual void SetExchDate(const std::string& date) = 0;
    virtual void SetLastExchDate(const std::string& date) = 0;
    virtual void SetSysDate(const std::string& date) = 0;
    virtual void SetMarketState(const std::string& state) = 0;
    // Windows-form paths: ServerData.ini and Tips.ini of the program folder, and the column-set
    // file of the given name in the query-configuration folder.
    virtual std::string ServerDataIni() const = 0;
    virtual std::string TipsIni() const = 0;
    virtual std::string QueryConfigPath(const std::string& name) const = 0;
};

// The session manager's system-parameter lookup (transaction 9030 with a cache). It may send a
// request, so it is never called under a lock of the session's data.
class SystemParams {
  public:
    virtual ~SystemParams() = default;
    virtual std::string GetParaValue(const std::string& paraId, const std::string& def) = 0;
};

// The delayed request handler's refresh requests (merged customer-data queries).
class RefreshRequests {
  public:
    virtual ~RefreshRequests() = default;
    virtual void RequestAll() = 0;
    virtual void RequestFund() = 0;
    virtual void RequestAfterApplication() = 0;
    // Side code: 1 buy, 2 sell, 0 other.
    virtual void RequestAfterSpotOrder(int side) = 0;
    virtual void RequestAfterSpotCancel(int side) = 0;
    // Open/close code (OpenCloseFlagToCode).
    virtual void RequestAfterDeferOrder(int openClose) = 0;
    virtual void RequestAfterDeferCancel(int openClose) = 0;
    virtual void RequestAfterSpotMatch() = 0;
    virtual void RequestAfterDeferMatch() = 0;
};

// The conditional-order trigger list of the order entry (it takes its own lock).
class CondOrderTriggers {
  public:
    virtual ~CondOrderTriggers() = default;
    virtual void Clear() = 0;
    // The last price in integer hundredths.
    virtual void OnQuotation(const std::string& instID, int lastPrice) = 0;
};

// The stop-loss/take-profit manager of the order entry.
class StopPLService {
  public:
    virtual ~StopPLService() = default;
    // A deal that opened a deferred position; `isLong` for "4041", false for "4042".
    virtual void HandleOpenPosiMatch(const DeferMatchInfo& match, bool isLong) = 0;
};

// Message boxes of the trading client.
class UserPrompts {
  public:
    virtual ~UserPrompts() = default;
    // An information box with an OK button; `topmost` puts it above every window.
    virtual void ShowMessage(const std::string& text, bool topmost) = 0;
};

// The sentiment-indicator windows of the shell. A vane window frees itself when its window is
// destroyed, so its opener keeps only the handle.
class WindVaneWindows {
  public:
    virtual ~WindVaneWindows() = default;
    // Creates and shows a vane window of the instrument name as a child of `parent`; 0 when it
    // could not be made.
    virtual ui::HWND Open(const std::string& instrument, ui::HWND parent) = 0;
};

// The soft keyboard over a password box; it closes itself on its close keys or Escape.
class SoftKeyboards {
  public:
    virtual ~SoftKeyboards() = default;
    // Opens and shows a keyboard that types into control `controlId` of `dialog`; 0 on failure.
    virtual ui::HWND Open(ui::HWND dialog, int controlId) = 0;
};

}  // namespace trading
