// The cut page written into a file: the rows of its table window, its picture, or its chart
// region's data, after the user chose the file and said yes.
#include <cstdio>

#include "base/file.h"
#include "pages/cut_page.h"
#include "pages/page_picture.h"
#include "pages/table_window.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/message_box.h"

namespace {

constexpr int kPictureFormat = 2;

}  // namespace

int CViewCutPage::ExportToFile() {
    std::string path;
    int format = 0;
    if (!GetHost()->ChooseExportFile(this, &path, &format) || path.empty()) return 0;
    char question[700];
    std::snprintf(question, sizeof question,
                  base::File::Exists(path) ? "文件：%s已存在，确定要覆盖吗？" : "确定输出文件到：%s吗？",
                  path.c_str());
    if (ui::MessageBox(m_hWnd, question, "确认提示", ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
        return 0;
    if (CTableBaseWnd* window = GetHostedTableWindow()) return window->SaveAsText(path, format);
    if (table_) return table_->ExportToFile(path, format);
    if (!region_) return 0;
    if (format == kPictureFormat) return ExportPagePicture(path) ? 1 : 0;
    return region_->ExportToFile(path.c_str(), format, m_hWnd);
}

bool CViewCutPage::ExportPagePicture(const std::string& path) {
    // The picture of the page's contents as they show: cells, table windows and splitters.
    const ui::Rect content = ContentRect();
    return SavePagePicture(*this, path, &content);
}
