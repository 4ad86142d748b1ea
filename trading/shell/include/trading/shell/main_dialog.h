// The trading client's main window: start mode and host link, the login, the notices of the
// session, the menu and its commands, the idle count and the screen lock, leaving and relogin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "trading/notice_popup.h"
#include "trading/notice_queue.h"
#include "trading/shell/account_strip.h"
#include "trading/shell/caption_buttons.h"
#include "trading/shell/host_link.h"
#include "trading/shell/option_pages.h"
#include "trading/shell/screen_lock.h"
#include "trading/shell/splitter.h"
#include "trading/shell/status_bars.h"
#include "trading/shell/trade_form.h"
#include "ui/dialog.h"

namespace trading::shell {

// Window messages of the main window.
enum MainMessage : ui::UINT {
    kMsgBourseBulletin = 1080,
    kMsgMemberBulletin = 1081,
    kMsgRiskNotice = 1082,
    kMsgNewTradingDay = 1083,
    kMsgViewStatement = 1084,
    kMsgUnreadBulletins = 1086,
    kMsgTradeTip = 1144,
    kMsgSound = 1145,
    kMsgDeferCloseEstimate = 1149,
    kMsgReloadWindVanes = 1153,
    kMsgMoreLogin = 1155,
    kMsgUnconfirmedStatements = 2025,
    kMsgForcedLogout = 2027,
};

// Menu commands.
enum MainCommand : ui::UINT {
    kCmdLockScreen = 1150,
    kCmdChangeLoginPassword = 1092,
    kCmdChangeFundPassword = 1093,
    kCmdResetFundPassword = 1161,
    kCmdQuit = 1109,
    kCmdRelogin = 1157,
    kCmdClearCache = 1110,
    kCmdOptions = 1117,
    kCmdShowCustInfo = 1154,
    kCmdHelp = 1139,
};

// The window kinds under which the main window takes the session's notices.
inline constexpr int kMainWindowKinds[] = {24, 25, 26, 27, 56};

// What leaving asks about.
struct QuitState {
    bool locked = false;
    bool preOrder = false;            // local conditional orders are offered
    bool pendingOpenOrder = false;    // an opening deferred order not yet filled
    bool stopOrdersOnServer = false;  // the stop-loss manager keeps its orders on the server
    bool unsentPreOrder = false;      // a local conditional order not yet sent
};
// The questions leaving asks in turn, each of which must be answered Yes: none while locked;
// with local conditional orders first the warning about the stop orders an open order's deal
// would no longer make, then the one about unsent pre-orders; else the plain question.
std::vector<std::string> QuitQuestions(const QuitState& state);

// The version notice is due when the new version is above the one shown last (part by part as
// numbers, so 10.0 is above 9.0), or none was shown yet.
bool VersionNoticeDue(const std::string& newVersion, const std::string& shown);

// The server's notice at TIPS_URL (verified HTTPS), downloaded into a temporary file of the
// folder that is removed again; empty without a URL or on any failure.
std::string FetchServerNotice(const std::string& url, const std::string& folder);

// Queues a trade notice and posts its index to the main window (1144); true.
bool PostTradeTip(const TradeTipInfo& tip);

// The idle count: one more second without input, or the lock when the time is up.
struct IdleStep {
    unsigned seconds;
    bool lock;
};
IdleStep NextIdleStep(unsigned idleSeconds, int screenTimeoutMinutes, bool locked);

inline constexpr int kAccountStripId = 1311;
inline constexpr int kStatusBarId = 1312;

class CMainDlg : public ui::Dialog, public CUnlockListener, public OptionEffects {
  public:
    CMainDlg();
    ~CMainDlg() override;
    // The main window once it is logged in and built, or null.
    static CMainDlg* Active();

    // The login of the window; a test may put its own in place (the dialog's modal run).
    virtual bool DoLogin();
    void NotifyHost(HostCode code);
    void LockScreen();
    void OnUnlock() override;
    void ConfirmQuit(bool relogin);
    void Quit(bool relogin);
    bool IsLocked() const;
    CUnlock* LockWindow() const { return lock_; }
    CZQTradeForm2Dlg& TradeForm() { return form_; }
    unsigned IdleSeconds() const { return idleSeconds_; }
    const std::string& LastInstrument() const { return lastInstrument_; }
    CTips2Dlg* TipsPopup() const { return tips_.get(); }
    ui::HWND HostWindow() const { return host_; }
    CCustomInfoEx* AccountStrip() const { return strip_; }
    CHJStatusBar* StatusBar() const { return status_; }

    // What storing the options asks of the main window.
    void SwapOrderPane() override;
    void RelayoutMainPanel(int uiStyle) override;
    void RelayoutUpperPanel() override;

    // The own caption's buttons moved to the window's right edge (stand-alone).
    void DrawCaption();
    CCaptionButton* CaptionButton(CaptionButtonKind kind) const {
        return captionButtons_[static_cast<int>(kind)].get();
    }
    // The help file, with the desktop's program, only when it is a file of the program folder.
    static bool OpenHelpFile();

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { ConfirmQuit(false); }
    bool PreTranslateMessage(ui::MSG* msg) override;
    void OnTimer(std::uintptr_t id);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnActivate(ui::UINT state, ui::Window* other, bool minimized);
    void OnPaint();
    void OnDestroy();
    void OnCommandId(ui::UINT id);
    void OnCaptionButton(ui::UINT id);
    void OnLButtonDown(ui::UINT flags, ui::Point point);
    void OnLButtonDblClk(ui::UINT flags, ui::Point point);
    // WM_HELP: the layer's help request carries the context id itself (lParam).
    ui::LRESULT OnHelpRequest(ui::WPARAM, ui::LPARAM contextId);
    ui::LRESULT OnCopyDataMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnNewTradingDay(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnUnconfirmed(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnSound(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnTradeTip(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnMoreLogin(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnForcedLogout(ui::WPARAM, ui::LPARAM);
    ui::LRESULT OnReloadWindVanes(ui::WPARAM, ui::LPARAM);

    void CreatePanels();
    void CreateAccountControls();
    void LayoutPanels(int cx, int cy);
    void LayoutWindVanes(int width, int top);
    void ShowWindVanes(bool show);
    void BuildMenu();
    void ShowVersionNotice();
    void ShowServerTips();

  private:
    // The quotation list's place above the trading form (the list is the order entry's).
    class QuotationArea : public ui::Window {
      protected:
        DECLARE_MESSAGE_MAP()
        void OnPaint();
    };

    ui::HWND host_ = 0;
    QuotationArea quotes_;
    std::unique_ptr<ui::Window> quoteList_;  // the order entry's, when it gives one
    CZQTradeForm2Dlg form_;
    CSSplitter splitter_;
    // The framework owns both windows (made from their registered classes).
    CCustomInfoEx* strip_ = nullptr;
    CHJStatusBar* status_ = nullptr;
    std::unique_ptr<CTips2Dlg> tips_;  // made on the first notice, reused
    CUnlock* lock_ = nullptr;
    // The own caption's buttons (stand-alone only).
    std::unique_ptr<CCaptionButton> captionButtons_[3];
    unsigned idleSeconds_ = 0;
    int inputFilter_ = 0;
    std::string lastInstrument_;
    bool registered_ = false;
    bool raising_ = false;  // bringing the host and itself up
};

// The main window's last notice shown to the customer (reminders, statement notices): the
// notice popups are the query windows' own; until they are in place the text is kept here.
const std::string& LastReminderText();

}  // namespace trading::shell
