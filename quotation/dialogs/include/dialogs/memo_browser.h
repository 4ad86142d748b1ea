// "备忘录": the memos of one instrument, one shown and edited at a time, with the list of the
// instrument's memos and a find box of the instruments that have memos. Modeless, one for the
// program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/ui/base_dialog.h"
#include "dialogs/memo_store.h"
#include "ui/ctl_listview.h"

inline constexpr ui::UINT kMemoBrowserDialogId = 10093;

enum MemoControl : int {
    kMemoList = 10158,
    kMemoDate = 10259,
    kMemoSave = 10241,
    kMemoMore = 10261,
    kMemoNewButton = 10191,
    kMemoDelete = 10190,
    kMemoFind = 10264,
    kMemoContent = 256,
    kMemoSubject = 512,
};
// The list's report of an activated row: wParam 515, lParam the row's record.
inline constexpr ui::UINT kMemoRowActivated = 0x0400 + 10;

class CMemoInfoDataBrowseDlg : public CTavBaseDialog {
  public:
    // Creates the window modeless over parent; `slot` (may be null) is cleared when the window
    // is gone, and the object deletes itself then.
    CMemoInfoDataBrowseDlg(ui::Window* parent, ui::Window** slot);

    // Shows the memos of the instrument (none: keeps the one shown).
    void SetInstrument(const CodeInfo* code);
    std::string ShownCode() const { return code_.GetCode(); }
    int RowCount() const;

    void OnCancel() override;

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void PostNcDestroy() override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;

  private:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnRowActivatedMessage(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnRowDoubleClick(ui::NMHDR*, ui::LRESULT* result);
    void OnNewMemo();
    void OnDeleteMemo();
    void OnSaveMemo() { SaveCurrent(false); }
    void OnMoreRecords();
    void OnEditChange();
    void OnFindSelChange();
    ui::LRESULT OnWizardResult(ui::WPARAM wParam, ui::LPARAM lParam);

    void ResetList();
    void LoadIndex();
    void WriteIndex();
    void ShowRecord(TavInfoIndex* record);
    void SaveCurrent(bool keepDate);
    void SaveMarkedIfChanged();
    int UpdateRow(TavInfoIndex* record);
    void UpdateButtons(const TavInfoIndex* record);
    TavInfoIndex* RecordOfRow(int row);
    TavInfoIndex* MarkedRecord();
    void MarkRow(int row);
    void FillFindList();
    int AddCodeToFindList(const std::string& code);
    void LayoutControls();
    int32_t PickerDay();
    void SetPickerDay(int32_t yyyymmdd);

    ui::Window** slot_ = nullptr;
    CodeInfo code_{0x1201, "000001"};
    std::vector<std::unique_ptr<TavInfoIndex>> records_;
    std::string loadedContent_;
    bool collapsed_ = false;
    ui::ListCtrl list_;
};
