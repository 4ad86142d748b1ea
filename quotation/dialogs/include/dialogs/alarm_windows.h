// The quote alarm's windows: the alarm list window that owns the settings, runs the alarm on
// the answers and pushes the page frame hands it and lists the hits; the break-price dialog;
// and the settings sheet with its conditions and instruments pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "common/ui/property_sheet_base.h"
#include "dialogs/alarm_settings.h"
#include "ui/ctl_listview.h"
#include "ui/image_list.h"

// Templates and controls.
inline constexpr ui::UINT kAlarmListDialogId = 10064;
inline constexpr ui::UINT kAlarmParamDialogId = 10066;
inline constexpr ui::UINT kAlarmConditionsPageId = 10072;
inline constexpr ui::UINT kAlarmStocksPageId = 10073;
inline constexpr ui::UINT kAlarmImagesBitmapId = 7107;
inline constexpr int kAlarmList = 10158;
inline constexpr int kAlarmSetButton = 10167;
inline constexpr int kAlarmClearButton = 7;
inline constexpr int kAlarmNoteText = 10186;
inline constexpr int kAlarmParamInstrument = 10168;
inline constexpr int kAlarmParamUpper = 10169;
inline constexpr int kAlarmParamLower = 10170;
inline constexpr int kAlarmDefaultsButton = 8;
inline constexpr int kAlarmPopupCheck = 10177;
inline constexpr int kAlarmAddButton = 4;
inline constexpr int kAlarmDeleteButton = 5;
inline constexpr int kAlarmModifyButton = 6;
inline constexpr int kAlarmClearStocksButton = 7;

// The "Compile Data" requests the alarm list window answers.
enum AlarmListRequest : ui::WPARAM {
    kAlarmRequestNothing = 0,
    kAlarmRequestStart = 3,
    kAlarmRequestStop = 4,
    kAlarmRequestState = 5,
    kAlarmRequestSetState = 6,
    kAlarmRequestStocks = 7,  // lParam: std::vector<const CodeInfo*>*
};

// Puts the alarm windows' templates and pictures into the current resource module (once).
void RegisterAlarmDialogResources();

// "修改绝对预警条件": the break prices of one alarm instrument.
class CDlgHQAlarmParam : public CTavBaseDialog {
  public:
    explicit CDlgHQAlarmParam(HqAlarmStockPriData* stock, ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    double upper = 0;
    double lower = 0;

  private:
    HqAlarmStockPriData* stock_;
};

// "预警列表": one modeless window per program, hidden when closed.
class CDlgHQAlarmList : public CTavBaseDialog {
  public:
    // Loads the settings from `alarmFile` (the program's when empty), then makes the window,
    // hidden. *slot is cleared when the window goes; the object deletes itself then.
    CDlgHQAlarmList(ui::Window* parent, ui::Window** slot, std::string alarmFile = {});
    ~CDlgHQAlarmList() override;

    HqAlarmSetting& Settings() { return *settings_; }
    bool OnInitDialog() override;
    void OnCancel() override;  // "关闭": hidden, the alarm goes on
    void PostNcDestroy() override;

    // Full: every record shown as old. Incremental: the rows shown before stay old, the rest
    // are marked new and the first new one is selected.
    void FillList(bool incremental);
    void ClearRecords(bool ask = true);
    // The alarm records as the list shows them.
    ui::ListCtrl* List();

    ui::LRESULT OnCompileData(ui::WPARAM request, ui::LPARAM lParam);
    ui::LRESULT OnCommData(ui::WPARAM wParam, ui::LPARAM lParam);

  protected:
    DECLARE_MESSAGE_MAP()
    void OnSetButton();
    void OnClearButton() { ClearRecords(); }
    void OnShowWindow(bool show, ui::UINT status);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnDblClkList(ui::NMHDR* header, ui::LRESULT* result);
    void OnDestroy();

  private:
    ui::LRESULT ChangeState(int state, bool renewSubscription);
    void Layout();
    void UpdateClearButton();

    std::unique_ptr<HqAlarmSetting> settings_;
    ui::Window** slot_;
    ui::ListCtrl list_;
    ui::ImageList images_;
};

// "预警条件": the kinds and their thresholds.
class CHQAlarmSetPageCon : public CTavPropertyPage {
  public:
    explicit CHQAlarmSetPageCon(HqAlarmSetting* settings);
    bool OnInitDialog() override;
    // Fills the controls from the settings.
    void ShowSettings();
    // "系统默认设置": the controls only.
    void ShowDefaults();
    // The mask and the ticked kinds' thresholds into the settings; false (with a message) at
    // the first text that is not a number.
    bool CollectSettings();

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    HqAlarmSetting* settings_;
};

// "指定品种": the alarm instruments and the popup flag, edited on copies until OK.
class CHQAlarmSetPageStock : public CTavPropertyPage {
  public:
    explicit CHQAlarmSetPageStock(HqAlarmSetting* settings);
    bool OnInitDialog() override;
    bool OnApply() override;
    // The page's copies into the settings (the sheet's OK does it before it saves).
    void ApplyToSettings();

    // What the buttons do.
    bool AddStock(const CodeInfo& code);
    void DeleteSelected();
    void ModifySelected();
    void ClearStocks(bool ask = true);
    void FillList();

    const std::vector<std::unique_ptr<HqAlarmStockPriData>>& Stocks() const { return stocks_; }
    int popupFlag = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnAddButton();
    void OnPopupCheck();
    void OnDblClkList(ui::NMHDR* header, ui::LRESULT* result);
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    bool PreTranslateMessage(ui::MSG* msg) override;

  private:
    int SelectedRow();
    ui::ListCtrl* List() { return list_.GetSafeHwnd() ? &list_ : nullptr; }
    void UpdateButtons();
    bool AskWizard(const ui::MSG& message);

    HqAlarmSetting* settings_;
    std::vector<std::unique_ptr<HqAlarmStockPriData>> stocks_;
    ui::ListCtrl list_;
    ui::ImageList images_;
};

// "预警设置": the two pages over one settings object. OK applies the instruments page, takes
// the conditions, saves the file, then asks the page frame to renew the alarm's subscription.
class CHQAlarmSetSheet : public CQXPropertySheetBase {
  public:
    CHQAlarmSetSheet(const std::string& caption, ui::Window* parent, ui::UINT firstPage, HqAlarmSetting* settings);
    bool OnInitDialog() override;

    CHQAlarmSetPageCon conditions;
    CHQAlarmSetPageStock stocks;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnSheetOK();

  private:
    HqAlarmSetting* settings_;
};
