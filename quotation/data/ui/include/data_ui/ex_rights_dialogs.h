// The ex-rights events of an instrument, looked at and changed: "财务/除权数据" lists them, adds,
// changes and deletes them, switches single events on and off and imports ex-rights (*.PWR) and
// finance (*.FIN) files; "除权数据" edits one event. Every change is told to the active page
// frame with "Compile Update Data", and its charts draw again.
#pragma once

#include <memory>
#include <string>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "common/ui/base_dialog.h"
#include "common/ui/list_ctrl_base.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_listview.h"

class PageView;

inline constexpr ui::UINT kExRightDialogId = 195;
inline constexpr ui::UINT kFinanceDataDialogId = 229;
enum ExRightsControl : int {
    kExRightDate = 10084,
    kExRightBonus = 1211,
    kExRightRights = 1212,
    kExRightPrice = 1213,
    kExRightDividend = 1216,
    kExRightGuess = 3,
    kFinanceCodeText = 10082,
    kFinanceEventList = 1205,
    kFinanceStockList = 1037,
    kFinanceAdd = 1014,
    kFinanceModify = 1015,
    kFinanceDelete = 1016,
    kFinanceImportExRights = 1083,
    kFinanceImportFinance = 1562,
    kFinanceExportExRights = 1084,
    kFinanceImportF10 = 1611,
    kFinanceExportFinance = 1561,
};

// A value as the ex-rights texts show it: "%.3f" without trailing zeros and point, "" for 0.
std::string FormatExRightsNumber(double value);
// The factor (1 + bonus + rights, 1 when those are 0) and the cash term (rights x rights price
// - dividend) of an event from its per-share values.
void ComputeExRightsTerms(ChuQuanData* event);

// "除权数据": one event; the caller fills `event` before and reads it after the modal run.
class CDlgExRight : public CTavBaseDialog {
  public:
    enum Mode : int { kAdd = 1, kModify = 2 };
    CDlgExRight(ui::Window* parent, Mode mode);

    bool OnInitDialog() override;
    void OnOK() override;

    ChuQuanData event{};

  private:
    Mode mode_;
    ui::DateTimeCtrl picker_;
};

// "财务/除权数据".
class CDlgFinanceData : public CTavBaseDialog {
  public:
    enum Mode : int { kModeless = 0, kModalWithList = 1 };
    // slot: where the opener keeps the modeless window (cleared when it goes); null for modal.
    CDlgFinanceData(ui::Window* parent, CDlgFinanceData** slot, Mode mode, const CodeInfo& code);
    ~CDlgFinanceData() override;

    // The modeless window, made and shown.
    bool CreateModeless();
    // Shows the instrument's events (none: an empty list).
    void ShowInstrument(const CodeInfo* code);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnImportExRights();
    void OnImportFinance();

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }
    void PostNcDestroy() override;

    const CodeInfo& Shown() const { return code_; }
    ui::ListCtrl* Events() { return events_.GetSafeHwnd() ? &events_ : nullptr; }

  protected:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnStockListChanged(ui::NMHDR* nm, ui::LRESULT* result);

  private:
    void FillRow(int row, const ChuQuanData& event, bool insert);
    ChuQuanData* SelectedEvent(int* row);
    // "Compile Update Data" to the active page frame; false without one.
    static bool TellFrame(const void* what);

    CDlgFinanceData** slot_;
    Mode mode_;
    CodeInfo code_;
    bool hasCode_ = false;
    std::shared_ptr<ExRightsArray> shownEvents_;  // keeps the rows' events alive
    CTavListCtrlBase events_;
    ui::ListCtrl stocks_;
    ui::ImageList stockImages_;
};

// Every event of the instrument switched on (1) or off (0) in the map, and the view told with
// the code of "Compile Update Data" less one: 3 without a view, -1 without an instrument, -2 when
// it has no events, else 0.
int ApplyExRightsToView(PageView* view, const CodeInfo* code, int apply);

// Fills the pages' seam: the chart's "高级复权" opens the modeless list on its instrument (one
// window; asking again shows it with the new instrument).
void InstallExRightsDialogOpener();
