// Bulletins and notices: the member bulletin query and its detail window, the list of unread
// member bulletins shown after login, and the notice popup that slides in beside the task bar
// for exchange and member bulletins, risk notices and unconfirmed statements.
#pragma once

#include <string>

#include "trading/notices.h"
#include "trading/reports/report_helpers.h"
#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"
#include "trading/trans_records.h"

namespace trading {
#define TRF_REQ8031(X)                                                                  \
    X(int, oper_flag) X(RecText, bulletin_id) X(RecText, title) X(RecText, s_exch_date) \
        X(RecText, e_exch_date)
TRADING_REQUEST(Req8031Bulletin, TRF_REQ8031)
#define TRF_REQ8030(X)                                                                      \
    X(int, oper_flag) X(RecText, seq_no) X(RecText, title) X(RecText, s_exch_date)          \
        X(RecText, e_exch_date)
TRADING_REQUEST(Req8030BourseBulletin, TRF_REQ8030)
}  // namespace trading

namespace trading::reports {

// "%" with two hexadecimal digits is that byte ("%0A" the line break "\r\n"), "+" a blank, any
// other character itself; the bytes are UTF-8, the result GBK.
std::string DecodeBulletinText(const std::string& text);

class CHJHYGGCHXXXDlg : public shell::CBaseDialog {
  public:
    explicit CHJHYGGCHXXXDlg(ui::Window* parent);
    void SetTexts(const std::string& title, const std::string& time, const std::string& content);
    void SetTextsDecoded(const std::string& title, const std::string& time,
                         const std::string& content);
    const std::string& Content() const { return content_; }

  protected:
    bool OnInitDialog() override;

  private:
    std::string title_, time_, content_;
};

// The detail window of a bulletin, shown modally (tests look at the texts through the hook).
void ShowBulletinDetail(ui::Window* parent, const std::string& title, const std::string& time,
                        const std::string& content, bool decode);
using BulletinDetailHook = std::function<void(const std::string& title, const std::string& time,
                                              const std::string& content)>;
void SetBulletinDetailHook(BulletinDetailHook hook);

class CHJHYGGCHXDlg : public shell::CBaseDialog {
  public:
    explicit CHJHYGGCHXDlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void OnBulletinQuery();
    void OnDetail();
    shell::CGuiGridCtrl& List() { return list_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::DialogTemplate Template() const;
    shell::CGuiGridCtrl list_;
    ui::DateTimeCtrl start_, end_;
};

class CHJUnReadBulletins : public shell::CBaseDialog {
  public:
    explicit CHJUnReadBulletins(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void OnReadBulletin();
    shell::CGuiGridCtrl& List() { return list_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override { OnReadBulletin(); }
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    shell::CGuiGridCtrl list_;
};

// Where the popup starts and how it moves, from the screen and its work area.
struct SlidePlan {
    int direction = 4;  // 1 down, 2 right, 3 left, 4 up
    int step = 0;
    int openPeriod = 0, closePeriod = 0;
    int x0 = 0, y0 = 0;
};
SlidePlan PlanSlide(const ui::Rect& screen, const ui::Rect& work, int width, int height,
                    int openMs, int closeMs);

class CHJMessageDlg : public ui::Dialog {
  public:
    enum State { kCreated = 0, kOpening = 1, kStaying = 2, kClosing = 3, kHeld = 4, kClosed = -1 };

    CHJMessageDlg();
    bool CreatePopup(ui::Window* owner);
    void ShowNotice(const std::string& kind, const std::string& id, const std::string& text);
    void ShowRiskNotice(const RiskNotifyInfo& notice);
    void StartSlide(int openMs, int stayMs, int closeMs, int reserved, bool hold);
    // The work area the popup slides in (tests give their own; empty: the desktop's).
    void SetWorkArea(const ui::Rect& screen, const ui::Rect& work) {
        screen_ = screen;
        work_ = work;
    }
    void OnNoticeView();
    int State() const { return state_; }
    const std::string& Kind() const { return kind_; }

    ui::Window* owner = nullptr;

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

  private:
    void OnTimer(std::uintptr_t id);
    void OnClose();
    void Place();
    void OpenPosition();

    std::string text_, kind_, id_;
    RiskNotifyInfo risk_;
    int w_ = 0, h_ = 0;
    int openMs_ = 0, stayMs_ = 0, closeMs_ = 0;
    SlidePlan plan_;
    int x_ = 0, y_ = 0;
    bool hold_ = false;
    int state_ = kCreated;
    ui::Rect screen_, work_;
};

}  // namespace trading::reports
