// "导出文件": the name and type of the file a page or a figure exports what it shows into. Up to
// three types on a tab row (text, spreadsheet, picture); a name is proposed in the program
// folder and what the user types is checked. The caller writes the file.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/ctl_tab.h"

inline constexpr ui::UINT kExportDialogId = 464;
enum ExportControl : int {
    kExportTabs = 1100,
    kExportNote = 1034,
    kExportName = 1379,
    kExportBrowse = 1603,
};
// The types the caller offers.
enum ExportTypeFlag : int { kExportText = 1, kExportSheet = 2, kExportPicture = 4 };

class CDataOutput : public CTavBaseDialog {
  public:
    CDataOutput(ui::Window* parent, int typeFlags);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    // The tab at the index becomes the chosen one, as a click on it does.
    void SelectTab(int index);

    // The results of a run that ended with OK.
    const std::string& FileName() const { return fileName_; }
    // The index among the tabs that were added (flags 6: the spreadsheet tab is 0).
    int TabIndex() const { return tab_; }
    const std::vector<std::string>& Extensions() const { return extensions_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTabChange(ui::NMHDR* nm, ui::LRESULT* result);

  private:
    bool ValidTab() const { return tab_ >= 0 && size_t(tab_) < extensions_.size(); }
    static std::string DefaultName(const std::string& extension);

    int flags_;
    std::string fileName_;
    int tab_ = 0;
    std::vector<std::string> extensions_;
    ui::TabCtrl tabs_;
};

// Fills the pages' seam: a page's export asks the dialog with all three types.
void InstallExportFileChooser();
