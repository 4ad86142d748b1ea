// The column page of the options window: every column a grid can show, ticked when shown, in
// display order; moving, ticking all or none (mandatory columns stay), the default choice, and
// the choice saved as UserColumnIndexs of the grid's column file.
#pragma once

#include <string>
#include <vector>

#include "trading/shell/option_page_base.h"
#include "ui/ctl_listview.h"

namespace trading::reports {

enum ColumnChooserControl : int {
    kColumnList = 1045,
    kSaveColumns = 1063,
    kMoveUp = 1215,
    kMoveDown = 1216,
    kRestoreDefault = 1217,
    kSelectAll = 1218,
    kSelectNone = 1219,
};
// The wind-vane page may be saved with nothing ticked.
inline constexpr ui::UINT kWindVanePageMessage = 1153;

class CHJSetColumnDlg : public shell::CModelessBaseDlg {
  public:
    explicit CHJSetColumnDlg(ui::Window* parent) : shell::CModelessBaseDlg(147, parent) {}

    void SetSubject(const std::string& configName) override { configName_ = configName; }
    ui::DialogTemplate PageTemplate() const override;
    void SaveSettings() override { Save(); }
    bool Validate() override { return CheckSettings(); }
    bool IsUnchanged() override { return CurrentText() == savedText_; }

    void Save();
    bool CheckSettings();
    std::string CurrentText() const;
    ui::ListCtrl& List() { return list_; }

    void MoveUp();
    void MoveDown();
    void SelectAll();
    void SelectNone();
    void RestoreDefault();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void LoadColumns(bool defaults);
    void InsertEntry(int position, const std::string& title, int index, bool ticked);
    void SwapWithPrevious(int position);
    bool Mandatory(int index) const;
    std::string ColumnFile() const;
    int Selection() const;

    std::string configName_;
    ui::ListCtrl list_;
    std::vector<std::string> mandatory_;
    std::string savedText_;
    bool filling_ = false;
};

}  // namespace trading::reports
