// The pickers of the data import, export and download windows: the system's open/save dialog
// with the record size of the platform, and a folder picker on the folder tree.
#pragma once

#include <ui/common_dialogs.h>
#include <ui/ctl_treeview.h>
#include <ui/dialog.h>

#include <string>

class CTavFileDialogBase : public ui::FileDialog {
  public:
    // The open-file record is 76 bytes on the Windows 95 family and 88 otherwise.
    static constexpr std::uint32_t kRecordSize95 = 76;
    static constexpr std::uint32_t kRecordSizeNT = 88;

    CTavFileDialogBase(bool open, const char* defaultExt = nullptr, const char* fileName = nullptr,
                       std::uint32_t flags = ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                       const char* filter = nullptr, ui::Window* parent = nullptr);
};

enum : ui::UINT {
    kPathDialogTemplate = 26114,
    kPathTreeId = 26115,
    kPathEditId = 26116,
    kPathNewFolderId = 26117,
};
// Registers template 26114 ("浏览文件夹") in the module.
void RegisterPathDialogTemplate(ui::ResourceModule* module);

class CPathDialog : public ui::Dialog {
  public:
    // On OK the chosen folder is written to *result (when given).
    explicit CPathDialog(ui::Window* parent = nullptr, std::string* result = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* pResult) override;

    std::string m_strPath;
    ui::TreeCtrl m_tree;
    std::string* m_pResult;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnNewFolder();
};
