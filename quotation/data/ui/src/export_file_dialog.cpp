/*
 * Asks for the name and type of an export file and offers that dialog to the pages through the
 * export file chooser. The flags given to the constructor decide which type tabs appear, and
 * extensions_ holds the extension of each tab at the same index. Changing the tab proposes a fresh
 * name in the program folder, browsing replaces it with a picked path, and OK checks and completes
 * whatever stands in the edit. Code that needs the current type goes through tab_, and ValidTab
 * guards it before it is used as an index.
 */
#include "data_ui/export_file_dialog.h"

#include <base/path.h>

#include <cctype>

#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/ui/file_pickers.h"
#include "pages/export_file_chooser.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

constexpr char kNote[] = "将当前屏幕数据导出到一个格式化文本文件中，可以在其它排版软件或统计软件(如Excel)中进行处理。";
constexpr char kNoName[] = "请输入文件名";
constexpr char kBadName[] = "请输入合法文件名";
constexpr char kPrompt[] = "提示";
constexpr char kProposedStem[] = "QX";
constexpr int kTabChangeLine = 215;
constexpr int kBrowseLine = 248;
constexpr int kOkLine = 63;

// The order here is the order of the tabs. InstallExportFileChooser hands the tab index out as the
// format, so moving a row changes the meaning of that number for its callers.
const struct {
    int flag;
    const char* title;
    const char* extension;
} kTypes[] = {{kExportText, "文本文件", ".txt"}, {kExportSheet, "Excel文件", ".xls"}, {kExportPicture, "图形文件", ".bmp"}};

void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kExportDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kExportDialogId;
    t.caption = "导出文件";
    t.cx = 260;
    t.cy = 112;
    t.fontFace = "宋体";
    // The tab row alone: the controls below it stay uncovered.
    t.items.push_back(ui::Control("", kExportTabs, ui::WC_TABCONTROL, ui::WS_TABSTOP, 8, 6, 244, 15));
    t.items.push_back(ui::LText(kNote, kExportNote, 16, 24, 228, 22));
    t.items.push_back(ui::LText("输入文件名:", ui::IDC_STATIC, 16, 54, 48, 10));
    t.items.push_back(ui::EditText(kExportName, 66, 52, 128, 13, ui::ES_AUTOHSCROLL));
    t.items.push_back(ui::PushButton("浏览...", kExportBrowse, 198, 51, 46, 14));
    t.items.push_back(ui::DefPushButton("确定", ui::IDOK, 138, 90, 54, 14));
    t.items.push_back(ui::PushButton("取消", ui::IDCANCEL, 198, 90, 54, 14));
    ui::AddDialogTemplate(module, std::move(t));
}

void ReportTabError(int line) {
    AppendRunLogLine(std::string("模块：Pellum  文件：DataOutput 行：") + std::to_string(line) +
                     " \r\n\t\t\t描述：文件输出TAB选择出错");
}

const char* BrowseFilter(const std::string& extension) {
    if (extension == ".txt") return "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||";
    if (extension == ".xls") return "Excel Files(*.xls)|*.xls|All Files(*.*)|*.*||";
    return "Bitmap Files(*.bmp)|*.bmp|All Files(*.*)|*.*||";
}

std::string Lower(std::string s) {
    // The cast matters for Chinese names: their bytes can be negative as plain char, and tolower
    // is undefined for negative values other than EOF.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDataOutput, CTavBaseDialog)
ON_NOTIFY(ui::TCN_SELCHANGE, kExportTabs, OnTabChange)
ON_COMMAND(kExportBrowse, OnBrowse)
END_MESSAGE_MAP()

CDataOutput::CDataOutput(ui::Window* parent, int typeFlags)
    : CTavBaseDialog((RegisterTemplate(), kExportDialogId), parent), flags_(typeFlags) {}

// The parts are joined as they are, so the directory has to end with its separator.
std::string CDataOutput::DefaultName(const std::string& extension) {
    return GetAppDirectory() + kProposedStem + extension;
}

bool CDataOutput::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    tabs_.SubclassDlgItem(kExportTabs, this);
    extensions_.clear();
    for (const auto& type : kTypes) {
        // Types that were not asked for leave no gap: with only kExportSheet and kExportPicture
        // set, tab 0 is .xls and tab 1 is .bmp. Tab and extension must therefore be added
        // together.
        if (!(flags_ & type.flag)) continue;
        tabs_.InsertItem(int(extensions_.size()), type.title);
        extensions_.push_back(type.extension);
    }
    // The flags are tested in the order of kTypes, so the proposed name fits the first tab.
    const char* first = (flags_ & kExportText) ? ".txt" : (flags_ & kExportSheet) ? ".xls" : ".bmp";
    SetDlgItemText(kExportName, DefaultName(first));
    return true;
}

// A tab control sends no TCN_SELCHANGE when its selection is set by code, so the handler is called
// by hand to refresh tab_ and the proposed name.
void CDataOutput::SelectTab(int index) {
    tabs_.SetCurSel(index);
    ui::LRESULT result = 0;
    OnTabChange(nullptr, &result);
}

void CDataOutput::OnTabChange(ui::NMHDR*, ui::LRESULT* result) {
    tab_ = tabs_.GetCurSel();
    if (!ValidTab()) {
        ReportTabError(kTabChangeLine);
        return;
    }
    // A name the user typed or browsed for is overwritten on each valid tab change.
    SetDlgItemText(kExportName, DefaultName(extensions_[size_t(tab_)]));
    if (result) *result = 0;
}

void CDataOutput::OnBrowse() {
    if (!ValidTab()) {
        ReportTabError(kBrowseLine);
        return;
    }
    const std::string& extension = extensions_[size_t(tab_)];
    CTavFileDialogBase dialog(false, extension.c_str(), kProposedStem, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                              BrowseFilter(extension), this);
    // On cancel both fileName_ and the edit keep their contents.
    if (dialog.DoModal() != ui::IDOK) return;
    fileName_ = dialog.GetPathName();
    SetDlgItemText(kExportName, fileName_);
}

void CDataOutput::OnOK() {
    fileName_ = GetDlgItemText(kExportName);
    if (fileName_.empty()) {
        ui::MessageBox(GetSafeHwnd(), kNoName, kPrompt, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // The last dot decides: "report" has none and is replaced by the tab's proposal, while
    // "report.TXT" passes because its ending is compared in lower case. An ending that is not one
    // of the three keeps the dialog open.
    const size_t dot = fileName_.find_last_of('.');
    if (dot == std::string::npos) {
        if (!ValidTab()) {
            ReportTabError(kOkLine);
            return;
        }
        // A bare name gives way to the proposed one of the tab.
        fileName_ = DefaultName(extensions_[size_t(tab_)]);
    } else {
        const std::string ending = Lower(fileName_.substr(dot + 1));
        if (ending != "txt" && ending != "xls" && ending != "bmp") {
            ui::MessageBox(GetSafeHwnd(), kBadName, kPrompt, ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
    }
    // A name without a drive or root is taken in the program folder.
    if (fileName_.find(':') == std::string::npos && !base::IsAbsolutePath(fileName_))
        fileName_ = GetAppDirectory() + fileName_;
    // FileName() is complete by now, and the chooser reads it after DoModal returns.
    EndDialog(ui::IDOK);
}

// With all three flags set the tab index matches the row in kTypes: 0 text, 1 sheet, 2 picture.
// The path and format outputs are written only after OK; on cancel the caller's values stay.
void InstallExportFileChooser() {
    SetExportFileChooser([](ui::Window* parent, std::string* path, int* format) {
        CDataOutput dialog(parent, kExportText | kExportSheet | kExportPicture);
        if (dialog.DoModal() != ui::IDOK) return false;
        *path = dialog.FileName();
        *format = dialog.TabIndex();
        return true;
    });
}
