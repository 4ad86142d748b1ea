/*
 * Small helpers for the report windows: moving dates between pickers and eight-digit text, opening
 * dialogs and message boxes, turning codes into descriptions, and loading a query's column layout.
 * The code lookups go through the shell session's reference data and fall back quietly on an
 * unknown code type. A column layout is read whole first, and a list of chosen columns is then
 * filtered against it before use as positions.
 */
#include "trading/reports/report_helpers.h"

#include <cstdio>
#include <tuple>

#include "base/profile.h"
#include "trading/reference_data.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "ui/message_box.h"

namespace trading::reports {

// Returns an empty string when the picker holds no valid date; 5 March 2024 gives "20240305".
std::string DateCtrlToText(const ui::DateTimeCtrl& picker) {
    ui::SYSTEMTIME t;
    if (picker.GetTime(&t) != ui::GDT_VALID) return {};
    char text[16];
    // The remainders cap the fields at 4, 2 and 2 digits, so the text and its terminator always
    // fit the buffer.
    std::snprintf(text, sizeof text, "%04u%02u%02u", unsigned(t.wYear) % 10000u,
                  unsigned(t.wMonth) % 100u, unsigned(t.wDay) % 100u);
    return text;
}

// Takes the form DateCtrlToText produces. The checks come before std::stoi, which throws on text
// without a leading number, and a rejected date leaves the picker untouched.
bool SetPickerDate(ui::DateTimeCtrl& picker, const std::string& date) {
    if (date.size() != 8 || shell::DateTextToTime(date) == 0) return false;
    ui::SYSTEMTIME t;
    t.wYear = std::uint16_t(std::stoi(date.substr(0, 4)));
    t.wMonth = std::uint16_t(std::stoi(date.substr(4, 2)));
    t.wDay = std::uint16_t(std::stoi(date.substr(6, 2)));
    return picker.SetTime(&t);
}

// Compares year first and seconds last, so two pickers on the same day still differ if their times
// do.
int ComparePickers(const ui::DateTimeCtrl& a, const ui::DateTimeCtrl& b) {
    ui::SYSTEMTIME x, y;
    a.GetTime(&x);
    b.GetTime(&y);
    const auto key = [](const ui::SYSTEMTIME& t) {
        return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    };
    return key(x) < key(y) ? -1 : (key(y) < key(x) ? 1 : 0);
}

// The template is taken by value, so clearing the style bit does not reach the caller's copy.
bool CreateModelessFrom(ui::Dialog& dialog, ui::DialogTemplate t, ui::Window* parent) {
    t.style &= ~ui::DS_MODALFRAME;
    return dialog.CreateIndirect(t, parent);
}

int Box(ui::HWND owner, const std::string& text, ui::UINT type, const std::string& caption) {
    return ui::MessageBox(owner, text, caption, type);
}

bool AskYes(ui::HWND owner, const std::string& text) {
    return ui::MessageBox(owner, text, "提示", ui::MB_YESNO | ui::MB_ICONINFORMATION) == ui::IDYES;
}

// Falls back to the id itself both for an unknown code type and for an id without a description,
// so callers can show the result directly.
std::string CodeName(const std::string& codeType, const std::string& codeId) {
    const int list = CodeListIndex(codeType);
    if (list < 0) return codeId;
    return shell::SessionManager().Refs().FindCodeDesc(list, codeId).value_or(codeId);
}

std::vector<std::pair<std::string, std::string>> CodeEntries(const std::string& codeType) {
    std::vector<std::pair<std::string, std::string>> out;
    const int list = CodeListIndex(codeType);
    if (list < 0) return out;
    for (const CodeTableEntry& e : shell::SessionManager().Refs().CodeList(list))
        out.emplace_back(e.code_id, e.code_desc);
    return out;
}

// The match is on exact text: "1" or an empty id gives 3, not 1.
int MarketKindOfMarketId(const std::string& marketId) {
    if (marketId == "00") return 0;
    if (marketId == "01") return 1;
    if (marketId == "02") return 2;
    return 3;
}

bool IsDeferredContract(const std::string& prodCode) {
    return prodCode == "Au(T+D)" || prodCode == "Ag(T+D)" || prodCode == "Au(T+N1)" ||
           prodCode == "Au(T+N2)";
}

// The four AllColumn lists run in parallel by position. Their lengths are not compared here;
// BoundedChoice does that for each index.
QueryColumnFile ReadQueryColumnFile(const std::string& path) {
    const base::ProfileFile f(path);
    QueryColumnFile c;
    c.ids = shell::SplitListItems(f.GetString("Info", "AllColumnIDs"));
    c.names = shell::SplitListItems(f.GetString("Info", "AllColumnNames"));
    c.widths = shell::SplitListInts(f.GetString("Info", "AllColumnWidths"));
    c.aligns = shell::SplitListInts(f.GetString("Info", "AllColumnAligns"));
    c.userText = f.GetString("Info", "UserColumnIndexs");
    c.user = shell::SplitListInts(c.userText);
    c.defaults = shell::SplitListInts(f.GetString("Info", "DefaultColumnIndexs"));
    c.showFlags = shell::SplitListItems(f.GetString("Info", "ShowFlag"));
    return c;
}

// Keeps an index only if all four column lists reach it, preserving order and duplicates. With 5
// ids, names and aligns but 4 widths, {3, 4, -1, 3} becomes {3, 3}.
std::vector<int> BoundedChoice(const QueryColumnFile& file, const std::vector<int>& choice) {
    std::vector<int> out;
    for (int k : choice) {
        const size_t i = size_t(k);
        if (k < 0 || i >= file.ids.size() || i >= file.names.size() || i >= file.widths.size() ||
            i >= file.aligns.size())
            continue;
        out.push_back(k);
    }
    return out;
}

}  // namespace trading::reports
