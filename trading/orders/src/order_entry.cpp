/*
 * Ties the order entry to the running session: one process-wide object holds the conditional order
 * list, the stop-loss manager and the automatic sender, while two environment classes forward
 * their needs to the session, settings and log. A change in the list comes back through onChange
 * and is saved to the user's data ini, from which RestorePending refills the list on the same
 * exchange date. InstallOrderEntry gives the shell closures over that object. Texts raised on
 * other threads go to a message-only window, which EnsureUiPoster has to create first.
 */
#include "trading/orders/order_entry.h"

#include "base/profile.h"
#include "trading/code_lookup.h"
#include "trading/log_writer.h"
#include "trading/orders/order_windows.h"
#include "trading/push_dispatch.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/main_dialog.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trade_form.h"
#include "trading/trade_messages.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace trading::orders {

namespace {

using shell::AppSettings;
using shell::SessionManager;

constexpr ui::UINT kMsgShowText = ui::WM_APP + 0x51;

// A message-only window of the user-interface thread that shows texts other threads post.
class UiPoster : public ui::Window {
  public:
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != kMsgShowText) return ui::Window::WindowProc(m, w, l);
        // The message owns the string, so it is taken over before the box opens and freed when the
        // handler returns.
        std::unique_ptr<std::string> text(ui::UnpackPtr<std::string>(l));
        ui::MessageBox(0, *text, "", ui::MB_OK | ui::MB_ICONINFORMATION | ui::MB_TOPMOST);
        return 0;
    }
};

UiPoster& Poster() {
    static UiPoster poster;
    return poster;
}

}  // namespace

void PostUiMessageBox(const std::string& text) {
    // Until the window exists there is nothing to post to, and the text goes to the log instead of
    // being lost.
    if (!Poster().m_hWnd) {
        TransactionLog().Write(text);
        return;
    }
    auto copy = std::make_unique<std::string>(text);
    // Ownership passes to the window only if the post succeeds. On failure the unique_ptr still
    // holds the copy and frees it here.
    if (ui::PostMessage(Poster().m_hWnd, kMsgShowText, 0, ui::PackPtr(copy.get()))) copy.release();
}

// ---- the trigger list's session ---------------------------------------------------------------

std::optional<QuotationInfo> SessionCondOrderEnv::Quotation(const std::string& instrument) {
    return SessionManager().Data().FindQuotation(instrument);
}

std::string SessionCondOrderEnv::TradeState(const std::string& instrument) {
    return GetInstTradeState(SessionManager().Data(), instrument);
}

std::optional<ProdCodeInfo> SessionCondOrderEnv::FindProd(const std::string& instrument) {
    return SessionManager().Refs().FindProd(instrument);
}

std::string SessionCondOrderEnv::ExchCodeName(const std::string& code) {
    return GetExchCodeName(SessionManager().Refs(), code);
}

int SessionCondOrderEnv::SendOrder(const std::string& instrument, const std::string& price,
                                   const std::string& lots, const std::string& exchCode,
                                   const std::string& instruction) {
    return SessionManager().Calls().SendOrder(instrument, price, lots, exchCode, instruction, true);
}

void SessionCondOrderEnv::NotifyListWindows(int32_t id, int event) {
    SessionManager().Windows().PostToWndList(wndkind::kCondOrderList, kMsgCondOrderList,
                                             ui::WPARAM(id), ui::LPARAM(event), true);
    // OrderEntry points onChange at SavePending, so an event reported here also rewrites the saved
    // records.
    if (onChange) onChange();
}

bool SessionCondOrderEnv::PreOrderTipOn() { return AppSettings().Options().CreatePreOrderTip; }

void SessionCondOrderEnv::AddTradeTip(const std::string& title, const std::string& text) {
    TradeTipInfo tip;
    tip.kind = kTipPreOrderMade;
    tip.message = title;
    tip.detail = text;
    shell::PostTradeTip(tip);
}

void SessionCondOrderEnv::Log(const std::string& line) { TransactionLog().Write(line); }

// ---- the stop-loss manager's session ----------------------------------------------------------

bool SessionStopPLEnv::Enabled() {
    return AppSettings().StopPL() && AppSettings().PreOrder() && AppSettings().Administrator();
}
std::string SessionStopPLEnv::UserIni() { return AppSettings().GetUserIniPath(); }
std::string SessionStopPLEnv::UserDataIni() { return AppSettings().GetUserDataIni(); }
std::string SessionStopPLEnv::ExchDate() { return AppSettings().Session().exchDate; }

std::optional<ProdCodeInfo> SessionStopPLEnv::FindProd(const std::string& instrument) {
    return SessionManager().Refs().FindProd(instrument);
}

bool SessionStopPLEnv::FindDeferPosi(const std::string& instrument, DeferPosiInfo& out) {
    return SessionManager().CustData().GetDeferPosi(out, instrument);
}

// Fails in two ways, each with its own message: a fixed text when the request gets no reply, and
// the server's text when it replies with another code than success. On success the message is left
// untouched.
bool SessionStopPLEnv::SendServerPreOrder(Req4074ServerPreOrder& request, std::string& message) {
    // Sent here without the session's box: this runs on the push thread.
    request.acct_no = AppSettings().AccountId();
    RspAlmResult response;
    if (SendRequest(SessionManager(), response, request, "4074") != 0) {
        message = "连接服务器失败！";
        return false;
    }
    if (response.rsp_code != kRspCodeSuccess) {
        message = response.rsp_msg;
        return false;
    }
    SessionManager().Data().serverPreOrderChanged.store(true);
    return true;
}

void SessionStopPLEnv::ShowLater(const std::string& text) { PostUiMessageBox(text); }

void SessionStopPLEnv::NotifyServerList() {
    SessionManager().Windows().PostToWndList(wndkind::kServerPreOrder, kMsgStopPLChanged, 0, 0,
                                             true);
}

void SessionStopPLEnv::Log(const std::string& line) { TransactionLog().Write(line); }

// ---- the order entry --------------------------------------------------------------------------

OrderEntry::OrderEntry() : list_(condEnv_), stopPL_(stopEnv_, list_) {
    autoSend_.SetList(&list_);
    // The callback keeps this, so the object must stay at one address; TheOrderEntry holds it in a
    // static.
    condEnv_.onChange = [this] { SavePending(); };
}

namespace {
constexpr const char* kPendingSection = "PreOrderList";
}

void OrderEntry::SavePending() {
    const std::string path = AppSettings().GetUserDataIni();
    // Without a login nothing is written, so the records saved last stay in the file.
    if (path.empty() || !SessionManager().IsLoggedIn()) return;
    base::ProfileFile file(path);
    // The date is stored beside the records because RestorePending accepts them only if it equals
    // the session's exchange date.
    file.WriteString(kPendingSection, "Date", AppSettings().Session().exchDate);
    file.WriteString(kPendingSection, "Records", FormatCondOrders(list_.Snapshot()));
}

void OrderEntry::RestorePending() {
    const std::string path = AppSettings().GetUserDataIni();
    if (path.empty()) return;
    base::ProfileFile file(path);
    if (file.GetString(kPendingSection, "Date") != AppSettings().Session().exchDate) {
        file.DeleteSection(kPendingSection);  // another trading day: its orders are void
        return;
    }
    // The records are parsed in full before the first Add, so a save set off inside the loop
    // cannot cut the restore short.
    for (CondOrder& r : ParseCondOrders(file.GetString(kPendingSection, "Records"))) {
        r.state = kNotSent;
        const int32_t id = list_.Add(r, false);
        list_.NotifyListWindows(id, kEventAdded);
    }
}

// The sender holds a pointer to list_, so it is stopped before the members are destroyed.
OrderEntry::~OrderEntry() { autoSend_.Stop(); }

void OrderEntry::StartAutoSend() { autoSend_.Start(); }

OrderEntry& TheOrderEntry() {
    static OrderEntry entry;
    return entry;
}

void EnsureUiPoster() {
    // A window belongs to the thread that creates it, so the first call must come from the
    // user-interface thread. Later calls find the handle and do nothing.
    if (!Poster().m_hWnd) Poster().CreateMessageOnly();
}

void InstallOrderEntry() {
    // The closures below capture this reference; it stays valid after the function returns because
    // the entry is a static.
    OrderEntry& entry = TheOrderEntry();
    shell::OrderEntryHooks hooks;
    hooks.triggers = &entry.List();
    hooks.stopPL = &entry.StopPL();
    hooks.startAutoSend = [&entry] { entry.StartAutoSend(); };
    hooks.reloadStopPL = [&entry] {
        entry.StopPL().LoadAll();
        // Restoring only into an empty list keeps a second reload from adding the same saved
        // orders twice.
        if (entry.List().GetCount() == 0) entry.RestorePending();
    };
    hooks.savePreOrders = [&entry] { entry.SavePending(); };
    hooks.hasUnsentPreOrders = [&entry] { return entry.List().HasUnsent(); };
    hooks.stopPLServerMode = [&entry] { return entry.StopPL().IsServerMode(); };
    shell::SetOrderEntryHooks(std::move(hooks));
    InstallOrderWindowMakers();
}

}  // namespace trading::orders
