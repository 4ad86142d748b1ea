// The order entry's process-wide objects: the trigger list with its auto-send thread and the
// stop-loss manager, over the shell's session manager; and the installation that lends them to
// the session and the shell and gives the trading form its order windows.
#pragma once

#include <functional>
#include <memory>

#include "trading/orders/cond_order_list.h"
#include "trading/orders/stop_pl_manager.h"

namespace trading::orders {

// The session-backed environments of the trigger list and the stop-loss manager.
class SessionCondOrderEnv : public CondOrderEnv {
  public:
    std::optional<QuotationInfo> Quotation(const std::string& instrument) override;
    std::string TradeState(const std::string& instrument) override;
    std::optional<ProdCodeInfo> FindProd(const std::string& instrument) override;
    std::string ExchCodeName(const std::string& code) override;
    int SendOrder(const std::string& instrument, const std::string& price, const std::string& lots,
                  const std::string& exchCode, const std::string& instruction) override;
    void NotifyListWindows(int32_t id, int event) override;
    bool PreOrderTipOn() override;
    void AddTradeTip(const std::string& title, const std::string& text) override;
    void Log(const std::string& line) override;
    std::function<void()> onChange;  // after every notice of the list
};

class SessionStopPLEnv : public StopPLEnv {
  public:
    bool Enabled() override;
    std::string UserIni() override;
    std::string UserDataIni() override;
    std::string ExchDate() override;
    std::optional<ProdCodeInfo> FindProd(const std::string& instrument) override;
    bool FindDeferPosi(const std::string& instrument, DeferPosiInfo& out) override;
    bool SendServerPreOrder(Req4074ServerPreOrder& request, std::string& message) override;
    void ShowLater(const std::string& text) override;
    void NotifyServerList() override;
    void Log(const std::string& line) override;
};

class OrderEntry {
  public:
    OrderEntry();
    ~OrderEntry();
    CondOrderList& List() { return list_; }
    CStopPLMgr& StopPL() { return stopPL_; }
    CAutoSendThread& AutoSend() { return autoSend_; }
    // Starts the auto-send thread (once); Stop waits for it.
    void StartAutoSend();
    void StopAutoSend() { autoSend_.Stop(); }
    // The records not yet sent are kept in the customer's data file for the trading day, so
    // that leaving the program loses none; a login of the same day brings them back.
    void SavePending();
    void RestorePending();

  private:
    SessionCondOrderEnv condEnv_;
    SessionStopPLEnv stopEnv_;
    CondOrderList list_;
    CStopPLMgr stopPL_;
    // Last: it stops before the list it reads goes.
    CAutoSendThread autoSend_;
};

// The one order entry of the program (made on first use).
OrderEntry& TheOrderEntry();

// Lends the order entry to the session and the shell and installs the trading form's makers of
// the order panel and the trade lists. Call before the session manager is first used.
void InstallOrderEntry();

// Shows a text posted from another thread in a topmost box on the user-interface thread, once
// EnsureUiPoster ran there (until then the text goes to the transaction log).
void PostUiMessageBox(const std::string& text);
void EnsureUiPoster();

}  // namespace trading::orders
