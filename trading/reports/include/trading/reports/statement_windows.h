// The statements: the daily and monthly query dialogs (report definition 6005, statement data
// 6007), the statement window with its scrolling view drawn once into a canvas, the print
// preview, the workbook export and the confirmation of a daily statement (2201).
#pragma once

#include <memory>
#include <string>

#include "trading/reports/report_base.h"
#include "trading/shell/base_dialog.h"
#include "trading/reports/workbook.h"
#include "trading/trans_records.h"
#include "ui/ctl_datetime.h"
#include "ui/gdi.h"

namespace trading {
#define TRF_REQ6005(X) X(int, oper_flag) X(RecText, report_id) X(RecText, c_rdlc_ver)
#define TRF_RSP6005(X)                                                                        \
    X(RecText, report_id) X(RecText, report_name) X(int, cell_num) X(int, cell_inv_width)    \
    X(int, cell_inv_height) X(RecText, s_rdlc_ver) X(RecList, alm_data_source)               \
    X(RecList, alm_options)
TRADING_REQUEST(Req6005ReportDef, TRF_REQ6005)
TRADING_RESPONSE(Rsp6005ReportDef, TRF_RSP6005)
#define TRF_REQ6007(X) X(int, oper_flag) X(RecText, exch_date) X(RecList, alm_ds_list)
TRADING_REQUEST(Req6007ReportData, TRF_REQ6007)
#define TRF_REQ2201(X) X(int, oper_flag) X(RecText, acct_no) X(RecText, affirm_date)
#define TRF_RSP2201(X) X(RecText, affirm_date)
TRADING_REQUEST(Req2201StatementAffirm, TRF_REQ2201)
TRADING_RESPONSE(Rsp2201StatementAffirm, TRF_RSP2201)
}  // namespace trading

namespace trading::reports {

enum StatementControl : int {
    kStatementStatic = 1038,
    kStatementExport = 1039,
    kStatementPreview = 1000,
    kStatementConfirm = 1063,
    kStatementDate = 1049,
    kMonthBox = 1101,
    kMonthCalendarButton = 1102,
};
inline constexpr ui::UINT kMsgStatementClosed = 1026;
inline constexpr ui::UINT kMsgQueryStatement = 1076;

// "2010年05月20日" of YYYYMMDD, else the text; "%s年%s月" of YYYYMM (a one-digit month padded).
std::string FormatDayText(const std::string& date);
std::string FormatMonthText(const std::string& month);
// The month box "2010-5" as "201005".
std::string QueryMonthOf(const std::string& monthBox);
// Whether the confirmation button shows for a daily statement of `date`.
bool ConfirmButtonShown(const std::string& date, const std::string& exchDate,
                        const std::string& marketState, const std::string& affirmDate);

// The screen view of a statement: the whole statement drawn once into a white canvas, shown
// scrolled by its scroll bars and the wheel.
class CReportView : public ui::Dialog, public CReportBase {
  public:
    CReportView();
    ~CReportView() override;
    bool CreateReport(ui::Window* parent, const Rsp6007ReportData& reply,
                      const std::string& caption);
    int CanvasWidth() const { return canvasWidth_; }
    int CanvasHeight() const { return canvasHeight_; }
    ui::DC* Canvas() { return canvas_.get(); }
    void ExportToWorkbook();

    void OnVScroll(ui::UINT code, ui::UINT pos, ui::Window*) { Scroll(ui::SB_VERT, code, pos); }
    void OnHScroll(ui::UINT code, ui::UINT pos, ui::Window*) { Scroll(ui::SB_HORZ, code, pos); }
    bool OnMouseWheel(ui::UINT flags, short delta, ui::Point point);

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override { delete this; }
    void OnPaint();
    void OnSize(ui::UINT type, int cx, int cy);
    bool OnEraseBkgnd(ui::DC*) { return true; }
    void OnMouseMove(ui::UINT flags, ui::Point point);
    DECLARE_MESSAGE_MAP()

  private:
    void PrepareCanvas();
    void Scroll(int bar, ui::UINT code, ui::UINT pos);

    int canvasWidth_ = 0, canvasHeight_ = 0;
    std::unique_ptr<ui::DC> canvas_;
    ui::Bitmap bitmap_;
    ui::HGDIOBJ oldBitmap_ = 0;
};

class CReportDlg : public ui::Dialog {
  public:
    CReportDlg();
    bool CreateIn(ui::Window* parent);
    void SetOwnerDlg(ui::Window* owner) { owner_ = owner; }
    void ShowStatement(bool daily, const Rsp6007ReportData& reply, const std::string& date);
    std::string GetCaption() const;
    CReportView* View() const { return view_; }
    bool ConfirmShown() const;

    void OnConfirm();
    void OnPrintPreview();
    void OnExport();

  protected:
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override { delete this; }
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnSize(ui::UINT type, int cx, int cy);
    ui::LRESULT OnCtlColor(ui::WPARAM wParam, ui::LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    void CreateView();
    void UpdateConfirmButton();

    ui::Brush white_;
    bool daily_ = true;
    CReportView* view_ = nullptr;  // deletes itself with its window
    Rsp6007ReportData reply_;
    ui::Window* owner_ = nullptr;
    std::string date_;
};

// The application's main window; without one known to the layer, the last owner of `hwnd`.
ui::Window* ApplicationMainWindow(ui::HWND hwnd);

// Sends 6005 and 6007 for the date (YYYYMMDD or YYYYMM); true with the reply when it arrived
// and the server accepted it (the boxes shown otherwise).
bool QueryStatement(ui::HWND owner, bool daily, const std::string& date, Rsp6007ReportData& reply);

class CTradeForm_R15Dlg : public shell::CBaseDialog {
  public:
    CTradeForm_R15Dlg(bool queryAtOnce, ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void OnQuery();
    CReportDlg* Statement() const { return statement_; }
    ui::DateTimeCtrl& Picker() { return picker_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::DialogTemplate Template() const;
    ui::DateTimeCtrl picker_;
    CReportDlg* statement_ = nullptr;
    bool queryAtOnce_;
    bool modeless_ = false;
};

class CTradeForm_R16Dlg : public shell::CBaseDialog {
  public:
    explicit CTradeForm_R16Dlg(ui::Window* parent);
    bool CreateModeless(ui::Window* parent);
    void OnQuery();
    CReportDlg* Statement() const { return statement_; }
    shell::CMonthCalendarDlg& Calendar() { return calendar_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::DialogTemplate Template() const;
    shell::CMonthCalendarDlg calendar_;
    CReportDlg* statement_ = nullptr;
};

// The statement's workbook: the template's fixed labels and frame, then the values and grids.
Workbook StatementWorkbook(const CReportBase& report);

}  // namespace trading::reports
