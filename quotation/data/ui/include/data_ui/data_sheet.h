// "数据管理": the build page writes history data of chosen markets and instruments into a data
// file for another analysis program, the install page installs such files into the local data
// tree. The pages only collect the choices: the request goes to the active page frame with
// "TAV_DOWNLOADDATA_MSG" (5 build, 4 install), whose worker runs it; then the sheet closes.
#pragma once

#include <string>
#include <vector>

#include "common/ui/list_ctrl_base.h"
#include "common/ui/property_sheet_base.h"
#include "qdata/data_jobs.h"
#include "ui/ctl_datetime.h"

inline constexpr ui::UINT kBuildPageId = 107;
inline constexpr ui::UINT kInstallPageId = 108;
enum DataSheetControl : int {
    kBuildRanges = 1002,
    kBuildAddInstrument = 10101,
    kBuildReset = 10301,
    kBuildDay = 1319,
    kBuildFiveMinute = 1320,
    kDataPath = 1006,
    kDataBrowse = 1010,
    kBuildRangeMode = 1021,
    kBuildDaysMode = 1022,
    kBuildStart = 10108,
    kBuildEnd = 10109,
    kBuildDays = 1019,
    kBuildDaysNote = 1218,
    kDataRun = 1007,
    kInstallFormat = 1005,
    kInstallNote = 10114,
};

class CDataBuildData : public CTavPropertyPage {
  public:
    CDataBuildData();
    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    void FillMarketList();
    void OnBuild();
    void OnBrowse();
    void OnRangeMode();
    void OnDaysMode();
    void OnReset();
    void SetDates(int start, int end);
    CTavListCtrlBase& Ranges() { return ranges_; }

  protected:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnCompileDragData(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnAddInstrument();

  private:
    bool RangeMode() const;
    CTavListCtrlBase ranges_;
    std::vector<CodeInfo> added_;  // the instruments of the wizard's rows, in row order
    ui::DateTimeCtrl start_, end_;
};

class CDataSetupData : public CTavPropertyPage {
  public:
    CDataSetupData();
    bool OnInitDialog() override;
    void OnFormatChanged();
    void OnInstall();
    void OnBrowse();

  protected:
    DECLARE_MESSAGE_MAP()
};

class CDownloadData : public CQXPropertySheetBase {
  public:
    CDownloadData(const std::string& caption, ui::Window* parent);
    // The build page, then the install page; no Apply button; the first page to start.
    void AddPages();
    bool OnInitDialog() override;

    CDataBuildData build;
    CDataSetupData install;
};

// The request sent to the active page frame with "TAV_DOWNLOADDATA_MSG" and the kind (5 build,
// 4 install); false without a page frame.
bool SendDataJob(int kind, DataJobRequest* request);

// The page frame's "数据管理": the sheet run modally over the parent.
int RunDataManagementSheet(ui::Window* parent);
