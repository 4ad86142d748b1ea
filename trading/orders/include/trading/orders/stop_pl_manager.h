// The stop-loss and take-profit orders of new deferred positions: when a deal opens a position
// of an instrument the customer configured, a take-profit and a stop-loss order that would close
// it are made at once, as local records of the trigger list or as server-side conditional orders.
// Opening deals handled during the trading day are remembered in the customer's data file, so a
// deal pushed again never makes a second pair.
//
// Runs on the push thread; the settings page reloads it on the user-interface thread. The
// settings and the handled deals are guarded by one mutex; profile writes are atomic and
// serialised per file (base/profile.h).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "trading/orders/cond_order_list.h"
#include "trading/order_store.h"
#include "trading/positions.h"
#include "trading/session_services.h"
#include "trading/trans_records.h"

namespace trading::orders {

// One instrument's settings, in price ticks; 0 or less means none.
struct InstStopPL {
    int16_t stopProfit = 0;  // "StopProfitAjust"
    int16_t stopLoss = 0;    // "StopLossAjust"
    int16_t trailing = 0;    // "DysAjust"
};

// What the manager needs of the session and the shell.
class StopPLEnv {
  public:
    virtual ~StopPLEnv() = default;
    // "StopPL" and "PreOrder" on and the program folder writable.
    virtual bool Enabled() = 0;
    virtual std::string UserIni() = 0;
    virtual std::string UserDataIni() = 0;
    virtual std::string ExchDate() = 0;
    virtual std::optional<ProdCodeInfo> FindProd(const std::string& instrument) = 0;
    virtual bool FindDeferPosi(const std::string& instrument, DeferPosiInfo& out) = 0;
    // Transaction 4074; false with the server's text in `message` when it failed.
    virtual bool SendServerPreOrder(Req4074ServerPreOrder& request, std::string& message) = 0;
    // A failure text for the customer, shown on the user-interface thread.
    virtual void ShowLater(const std::string& text) = 0;
    // Message 2028 to the server conditional-order list.
    virtual void NotifyServerList() = 0;
    virtual void Log(const std::string& line) = 0;
};

// The stop-loss ticks of an instrument: the tighter of the fixed and the trailing stop.
int GetEffectiveStopTicks(int stopLoss, int trailing);
// The text form of the instrument settings ("InstSetting") and back.
std::string FormatInstSettings(const std::map<std::string, InstStopPL>& settings);
std::map<std::string, InstStopPL> ParseInstSettings(const std::string& text);

class CStopPLMgr : public StopPLService {
  public:
    CStopPLMgr(StopPLEnv& env, CondOrderList& list) : env_(env), list_(list) {}

    void LoadAll();
    void LoadSettings();
    void LoadHandledMatches();
    void HandleOpenPosiMatch(const DeferMatchInfo& match, bool isLong) override;

    int GetBasePriceKind() const;
    int GetOrderPriceKind() const;
    int GetOrderAdjustTicks() const;
    bool IsServerMode() const;
    std::map<std::string, InstStopPL> InstSettings() const;

  private:
    bool MarkHandled(const std::string& key);
    void MakeLocal(const DeferMatchInfo& match, bool isLong, double base, double tick,
                   const InstStopPL& inst, int priceKind, int adjust);
    void SendToServer(const DeferMatchInfo& match, bool isLong, double base,
                      const InstStopPL& inst, int priceKind, int adjust);

    StopPLEnv& env_;
    CondOrderList& list_;
    mutable std::mutex mutex_;
    int basePriceKind_ = 0;
    int orderPriceKind_ = 0;
    int16_t orderAdjust_ = 0;
    bool serverMode_ = false;
    std::map<std::string, InstStopPL> inst_;
    std::vector<std::string> handledOrder_;
    std::set<std::string> handled_;
};

}  // namespace trading::orders
