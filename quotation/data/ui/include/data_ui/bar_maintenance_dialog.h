// "数据维护": the bars of the instrument a K-line region shows, edited one by one (replace,
// insert, delete), loaded from and saved to a bar file, the local bar file deleted, or the bars
// sent to the data server. Only one-minute, five-minute and day bars are edited; the other
// periods are made from these. Edits change the region's bars in memory only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "common/ui/base_dialog.h"

class CCutTechAnalysis;
struct AnalisysObjData;

inline constexpr ui::UINT kBarMaintenanceDialogId = 196;
enum BarMaintenanceControl : int {
    kBarDateEdit = 10132,
    kBarDateText = 10186,
    kBarOpenEdit = 1158,
    kBarHighEdit = 1159,
    kBarLowEdit = 1160,
    kBarCloseEdit = 1161,
    kBarVolumeEdit = 1162,
    kBarAmountEdit = 1163,
    kBarReplaceButton = 10070,
    kBarInsertButton = 10064,
    kBarDeleteButton = 1016,
    kBarDeleteFileButton = 10352,
    kBarLoadButton = 10066,
    kBarSaveButton = 10065,
    kBarUploadButton = 10067,
    kBarNoteText = 10353,
};

enum class BarEditMode : int { kReplace = 0, kInsert = 1, kDelete = 2 };

// The period kind and maintenance folder of a region's period type; false for the periods
// that are derived and cannot be edited.
struct MaintainedPeriod {
    uint16_t kind = 0;
    const char* folder = "";
};
bool LookupMaintainedPeriod(int periodType, MaintainedPeriod* out);

// The date of a bar in words: minute periods (1, 2) "2008年03月05日-10:30" from the minute date
// number, the day period (6) "2008年03月05日"; other periods nothing.
std::string FormatBarDate(int periodType, uint32_t date);

// Asks "向服务器 <address>:<port> 更新数据。" and on Yes sends the bars of the instrument and period
// kind to the data server; true when sent.
bool UploadBarsAfterQuestion(ui::HWND owner, const std::string& address, int port, const CodeInfo& code,
                             uint16_t kind, const std::vector<StockDay>& bars);

class CDayDataUpdate : public CTavBaseDialog {
  public:
    // Makes the window at once and shows it. *slot (may be null) is cleared when the window goes;
    // the object deletes itself then.
    CDayDataUpdate(CCutTechAnalysis* region, ui::Window* parent, CDayDataUpdate** slot);
    ~CDayDataUpdate() override;

    // Shows the bar of the index (-1: the region's cursor bar).
    void ShowBar(int index);
    // The shown bar replaced, a new bar inserted before it, or the shown bar deleted; true when
    // the region's bars changed.
    bool EditBars(BarEditMode mode);
    void DeleteBarFile();
    void LoadBarFile();
    void SaveBarFile();
    void UploadBars();

    int ShownIndex() const { return shown_; }
    bool IsModified() const { return modified_; }
    CCutTechAnalysis* Region() const { return region_; }

    void OnOK() override {}  // Enter does nothing
    void OnCancel() override;
    void PostNcDestroy() override;

  protected:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnValueChanged(ui::UINT id);
    void OnReplace() { EditBars(BarEditMode::kReplace); }
    void OnInsert() { EditBars(BarEditMode::kInsert); }
    void OnDelete() { EditBars(BarEditMode::kDelete); }

  private:
    // The region's first record with both bar arrays; null when it has none.
    AnalisysObjData* EditedRecord() const;
    // The period kind and folder of the region, or the refusal shown.
    bool MaintainedOrRefuse(MaintainedPeriod* period, const char* refusal);
    // The record's new bars into the region, which redraws.
    void GiveBars(AnalisysObjData* record, std::vector<StockDay> bars);
    StockDay BarOfEdits() const;
    void ClearFields();
    void EnableEditButtons(bool on);

    CCutTechAnalysis* region_;
    CDayDataUpdate** slot_;
    int shown_ = -1;
    const AnalisysObjData* shownRecord_ = nullptr;
    StockDay shownBar_;
    bool modified_ = false;
    bool filling_ = false;  // the dialog writes the edits itself: no change of the user's
};

// Fills the page's seam: the chart's data maintenance command opens the dialog on its region,
// or brings the open one to the front.
void InstallBarMaintenanceOpener();
