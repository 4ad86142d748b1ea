/*
 * Copies a list control into a workbook and hands it to an installed sink or, without one, saves
 * it to a new file and opens that on the desktop. The sheet layout is fixed: the merged title in
 * row 1, the column titles in row 2, data from row 3. The letter helpers translate between column
 * numbers and names for the cell ranges. The sink is one setting for the whole process, so it has
 * to be set before the export it should receive.
 */
#include "trading/reports/list_export.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/path.h"
#include "base/process.h"
#include "trading/shell/app_settings.h"
#include "ui/message_box.h"

namespace trading::reports {

// Asks for one column after another until a request fails. The short buffer may cut a title, which
// does not matter because just the success of the call counts.
int ListColumnCount(const ui::ListCtrl& list) {
    int n = 0;
    ui::LVCOLUMN c;
    c.mask = ui::LVCF_TEXT;
    char text[8];
    c.pszText = text;
    c.cchTextMax = sizeof text;
    while (list.GetColumn(n, &c)) ++n;
    return n;
}

std::string ListColumnTitle(const ui::ListCtrl& list, int column) {
    char text[256] = {};
    ui::LVCOLUMN c;
    c.mask = ui::LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = sizeof text;
    return list.GetColumn(column, &c) ? std::string(text) : std::string();
}

// Columns count from 1, and two letters reach up to 702, "ZZ". For 28, q is 1 and r is 1, which
// gives "AB"; for 26, q is 0 and r is 25, which gives "Z".
std::string ColumnNumberToLetters(int column) {
    const int q = (column - 1) / 26;
    const int r = (column - 1) % 26;
    char text[4];
    if (q == 0)
        std::snprintf(text, sizeof text, "%c", 'A' + r);
    else
        std::snprintf(text, sizeof text, "%c%c", 64 + q, 65 + r);
    return text;
}

// Reverses ColumnNumberToLetters for capital letters: "AB" gives 2 + 26 * 1 = 28. Empty text or
// more than two letters shows a message and gives -1.
int ColumnLettersToNumber(const std::string& letters) {
    if (letters.size() == 1) return letters[0] - 64;
    if (letters.size() == 2) return (letters[1] - 64) + 26 * (letters[0] - 64);
    ui::MessageBox(0, "暂时不支持，如果需要，则改进算法！", "", ui::MB_OK);
    return -1;
}

// Counts down with a borrow from the right: "BA" turns its A into Z and then B into A, giving
// "AZ". A leading A that must lend is dropped, so "AA" gives "Z" and "A" gives empty text.
std::string PreviousColumnLetters(const std::string& letters) {
    std::string s = letters;
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != 'A') {
            --s[i];
            break;
        }
        if (i == 0) {
            s.erase(0, 1);
            break;
        }
        s[i] = 'Z';
    }
    return s;
}

std::string CellName(const std::string& letters, int row) {
    return letters + std::to_string(row);
}

int LetterToColumn(char letter) { return letter - 64; }

namespace {

WorkbookSink& Sink() {
    static WorkbookSink sink;
    return sink;
}

std::string UniqueName(const std::string& name) {
    // Two exports in the same second would share a time stamp; the counter keeps their names apart
    // within one run.
    static std::atomic<unsigned> counter{0};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%u", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ++counter);
    return name + "-" + stamp + ".xlsx";
}

}  // namespace

void SetWorkbookSink(WorkbookSink sink) { Sink() = std::move(sink); }

std::string ExportFolder() {
    std::string account = shell::AppSettings().AccountId();
    // The account becomes a single folder name, so path separators, dots and colons are replaced:
    // "a/b.c" becomes "a_b_c".
    for (char& c : account)
        if (c == '\\' || c == '/' || c == '.' || c == ':') c = '_';
    std::string native;
    base::NativePath(shell::AppSettings().GetAppDir() + "Export\\" +
                         (account.empty() ? std::string("default") : account),
                     &native);
    std::error_code error;
    // With an error argument a failure to create the folder does not throw. It is not tested here;
    // DeliverWorkbook goes by the result of Save.
    std::filesystem::create_directories(native, error);
    return native;
}

bool DeliverWorkbook(const Workbook& book, const std::string& name) {
    // A sink replaces both saving and opening, and its result decides whether the caller reports a
    // failure.
    if (Sink()) return Sink()(book, name);
    const std::string path = ExportFolder() + "/" + UniqueName(name);
    if (!book.Save(path)) return false;
    base::OpenWithDesktop(base::WinPath(path));
    return true;
}

void ExportListToWorkbook(ui::ListCtrl& list, const std::string& sheetName,
                          const std::string& title, const std::vector<int>& aligns,
                          const std::string& /*templatePath*/, const std::string& /*templateSheet*/) {
    const int n = ListColumnCount(list);
    const int m = list.GetItemCount();
    Workbook book;
    book.SetSheetName(sheetName);
    // A list without columns still needs a valid range name, so at least column A is used.
    const std::string last = ColumnNumberToLetters(std::max(n, 1));
    CellRange range;
    Workbook::Range("a1", CellName(last, 1), &range);
    book.Merge(range);
    book.SetCellText(1, 1, title);
    book.SetHorizontalAlignment(range, HAlign::kCentre);
    book.SetFontSize(range, 24);
    book.SetBold(range, true);
    Workbook::Range("a2", CellName(last, 2), &range);
    book.SetColumnWidth(range, 15);
    book.SetHorizontalAlignment(range, HAlign::kCentre);
    for (int i = 0; i < n; ++i) book.SetCellText(2, i + 1, ListColumnTitle(list, i));
    for (int i = 1; i <= n; ++i) {
        // Code 2 centres and 3 aligns right; other codes go left, as do columns beyond the end of
        // aligns.
        const int code = size_t(i - 1) < aligns.size() ? aligns[size_t(i - 1)] : 0;
        const HAlign align = code == 2 ? HAlign::kCentre : code == 3 ? HAlign::kRight : HAlign::kLeft;
        // An empty list still names rows 3 to 2, which takes in the header cell too.
        book.SetHorizontalAlignment({std::min(3, m + 2), i, std::max(3, m + 2), i}, align);
    }
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) book.SetCellText(r + 3, c + 1, list.GetItemText(r, c));
    if (!DeliverWorkbook(book, "list")) ui::MessageBox(0, "创建Excel服务失败！", "", ui::MB_OK);
}

}  // namespace trading::reports
