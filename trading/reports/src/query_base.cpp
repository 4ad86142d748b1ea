/*
 * Runs paged server queries for report dialogs and shows each page in a grid. A dialog attaches
 * its controls and builds the columns first; this sets the chosen columns and the requested
 * fields, whose shared order ties grid columns to reply fields. Queries go through RunQuery, which
 * reads the page list, sends the request, shows the rows and rebuilds the page list from the
 * reply. The paging methods just move the selection and call it. The filter helpers fill combo
 * boxes and turn a choice back into a code, so each filling and reading pair has to agree on
 * positions or texts.
 */
#include "trading/reports/query_base.h"

#include <algorithm>
#include <cstdio>

#include "trading/reference_data.h"
#include "trading/reports/list_export.h"
#include "trading/reports/report_helpers.h"
#include "trading/session_context.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/options_dialog.h"
#include "trading/shell/shell_helpers.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "ui/message_box.h"

namespace trading::reports {

namespace {

struct PageSize {
    const char* text;
    int rows;
};
// The position here is also the position in the page size list, so RunQuery can look up the row
// count by selection.
constexpr PageSize kPageSizes[] = {
    {"每页10条记录", 10}, {"每页20条记录", 20}, {"每页50条记录", 50}, {"每页100条记录", 100}};

void OpenOptionsModal(ui::Window* parent, const std::string& page) {
    shell::COption options(page, parent);
    options.DoModal();
}

bool KeyIn(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == k) return true;
    return false;
}

}  // namespace

// The settings dialog is opened through this pointer so that it can be replaced.
// OpenColumnSettings does nothing while it is null.
void (*CHJQueryBase::openOptions)(ui::Window*, const std::string&) = OpenOptionsModal;

// The field name decides how a value is shown, and the first match wins: "bs" with "s" gives "卖".
// A field that matches nothing is shown as received.
std::string QueryCellText(const std::string& key, const std::string& value,
                          const std::string& queryId) {
    if (KeyIn(key, {"exch_date", "bk_plat_date", "stor_date"})) return shell::FormatDateText(value);
    if (key == "market_id") return CodeName("b_market_id", value);
    // This one code has a fixed text and does not go through the code list.
    if (key == "exch_code") return value == "4061" ? "撤单" : CodeName("exch_code", value);
    if (key == "offset_flag") return CodeName("b_offset_flag", value);
    if (key == "order_type")
        return CurrentSession().codeTables().GetCodeDesc("b_order_type", value);
    if (key == "deli_flag") return CodeName("b_deli_flag", value);
    if (key == "bs") return value == "s" ? "卖" : value == "b" ? "买" : value;
    if (key == "entr_stat") return CodeName("b_entr_stat", value);
    if (key == "cancel_flag") return CodeName("cancel_flag", value);
    if (key == "access_way") return CodeName("access_way", value);
    if (KeyIn(key, {"check_stat1", "check_stat2"})) return CodeName("check_stat", value);
    if (key == "in_account_flag") return value == "1" ? "是" : value;
    if (key == "long_short") return CodeName("b_longorshort", value);
    if (KeyIn(key, {"e_term_type", "c_term_type", "term_type", "o_term_type"}))
        return CodeName("term_type", value);
    if (KeyIn(key, {"accept_time", "e_exch_time", "c_exch_time", "exch_time", "stor_time"}))
        return shell::FormatTimeText(value);
    // The amount test comes last, so a field handled above is never formatted as money. It also
    // takes the query id, so the same field may be an amount in one query and not in another.
    if (shell::AppSettings().IsAmountField(key, queryId)) return shell::FormatMoney(value);
    return value;
}

// Code 1 is left and 3 is right; other values, 0 and 2 among them, are centred.
// ExportListToWorkbook maps codes by its own rule, in which 0 goes left.
int ColumnFormatOfAlign(int align) {
    if (align == 1) return ui::LVCFMT_LEFT;
    if (align == 3) return ui::LVCFMT_RIGHT;
    return ui::LVCFMT_CENTER;
}

// Builds one entry per page, with the count held between 1 and kMaxListedPages. A count of 0 gives
// the single entry "第1页", so the list is never empty.
std::vector<std::string> PageEntries(int count) {
    std::vector<std::string> out;
    const int pages = std::clamp(count, 1, kMaxListedPages);
    out.reserve(size_t(pages));
    for (int i = 1; i <= pages; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "第%d页", i);
        out.push_back(text);
    }
    return out;
}

void CHJQueryBase::AttachQueryControls(ui::Window* dialog) {
    owner_ = dialog;
    // A control that already has a handle is left alone, so this can be called again without
    // attaching twice.
    if (!grid.m_hWnd) grid.SubclassDlgItem(kQueryGrid, dialog);
    if (!pageList.m_hWnd) pageList.SubclassDlgItem(kPageList, dialog);
    if (!pageSizeList.m_hWnd) pageSizeList.SubclassDlgItem(kPageSizeList, dialog);
}

std::string CHJQueryBase::ColumnFilePath() const {
    return shell::AppSettings().GetQueryConfigPath(GetQueryId());
}

// Adds columns without removing old ones, so a rebuild needs ClearGrid first. The positions index
// names, aligns and widths unchecked, which relies on BoundedChoice returning valid ones.
void CHJQueryBase::BuildColumns() {
    chosenColumns.clear();
    const QueryColumnFile file = ReadQueryColumnFile(ColumnFilePath());
    chosenColumns = BoundedChoice(file, file.user);
    int position = 0;
    for (int k : chosenColumns) {
        const size_t i = size_t(k);
        grid.InsertColumn(position++, file.names[i].c_str(), ColumnFormatOfAlign(file.aligns[i]),
                          file.widths[i]);
    }
    BuildViewFields();
}

// Collects the ids of the chosen columns in grid order, each followed by kItemEnd, and parses that
// text into the field list. It depends on chosenColumns being set, so BuildColumns calls it last.
void CHJQueryBase::BuildViewFields() {
    const QueryColumnFile file = ReadQueryColumnFile(ColumnFilePath());
    std::string text;
    for (int k : chosenColumns)
        if (size_t(k) < file.ids.size()) text += file.ids[size_t(k)] + std::string(kItemEnd);
    viewFields.clear();
    viewFields.Parse(text, 0);
}

void CHJQueryBase::FillPageList(int count, int current) {
    pageList.ResetContent();
    const std::vector<std::string> entries = PageEntries(count);
    for (size_t i = 0; i < entries.size(); ++i) pageList.InsertString(int(i), entries[i].c_str());
    // A page count of 0 would leave no page to ask for: the first page stays.
    pageList.SetCurSel(std::clamp(current, 1, int(entries.size())) - 1);
}

void CHJQueryBase::ResetPageList() { FillPageList(1, 1); }

void CHJQueryBase::FillPageSizeList() {
    pageSizeList.ResetContent();
    int i = 0;
    for (const PageSize& p : kPageSizes) pageSizeList.InsertString(i++, p.text);
    pageSizeList.SetCurSel(0);
}

// Runs the query for the selected page and size. The grid is emptied first, so a failure does not
// leave rows of an earlier page on screen.
void CHJQueryBase::RunQuery() {
    grid.DeleteAllItems();
    QueryConditions conditions;
    FillConditions(conditions);
    const int selected = pageList.GetCurSel();
    // The third page, at position 2, is sent as 3. With no selection the page sent is 0.
    const int page = selected < 0 ? 0 : selected + 1;
    // No selection counts as the first size, 10 rows, and the index is also held below the end of
    // the table.
    const int sizeIndex = std::max(pageSizeList.GetCurSel(), 0);
    const int rows = kPageSizes[std::min<size_t>(size_t(sizeIndex), std::size(kPageSizes) - 1)].rows;
    Req6002Query request;
    Rsp6002Query reply;
    reply.page_count = 1;
    reply.curr_page = 1;
    if (SendQuery(conditions, rows, page, request, reply)) ShowResult(request, reply);
    // This also runs after a failure. SendQuery has then set both numbers to 1, so the list
    // shrinks to one page.
    FillPageList(reply.page_count, reply.curr_page);
}

// Sends one page request and returns true when the reply can be shown. On failure the user has
// already been told, so the caller adds no message.
bool CHJQueryBase::SendQuery(const QueryConditions& conditions, int rowsPerPage, int page,
                             Req6002Query& request, Rsp6002Query& reply) {
    CTraderCpMgr& mgr = shell::SessionManager();
    request.oper_flag = 1;
    request.login_branch_id = mgr.HeaderBranchId();
    request.login_teller_id = shell::AppSettings().UserId();
    request.paginal_num = rowsPerPage;
    request.curr_page = page;
    request.query_id = GetQueryId();
    // Names the wanted fields in grid order. ShowResult reads field j of each row as the value of
    // viewFields entry j.
    request.alm_view_field = viewFields;
    std::vector<std::pair<std::string, std::string>> extra;
    for (const QueryCondition& c : conditions) extra.emplace_back(c.key, c.value);
    tagRspHead head;
    if (mgr.SendQuery(mgr.Header(), request, head, reply, extra, kQueryWaitLimit) != 0) {
        Box(OwnerWindow(), kNoConnectionText);
        // The failed call may have changed the reply, so the page numbers are set again for the
        // caller.
        reply.page_count = 1;
        reply.curr_page = 1;
        return false;
    }
    // An error reply is the server's message, not an empty result.
    if (!mgr.CheckRspCode(reply.rsp_code, reply.rsp_msg, true)) {
        reply.page_count = 1;
        reply.curr_page = 1;
        return false;
    }
    return true;
}

// Turns each reply row into a grid row, converting a value by the name of its field. OnResultShown
// is called after all rows are in place, and not at all for an empty result.
void CHJQueryBase::ShowResult(const Req6002Query& request, const Rsp6002Query& reply) {
    if (reply.alm_result.size() == 0) {
        Box(OwnerWindow(), kEmptyResultText);
        return;
    }
    const std::string queryId = GetQueryId();
    const size_t fields = viewFields.size();
    for (size_t r = 0; r < reply.alm_result.size(); ++r) {
        const ArrayListMsg row = reply.alm_result.GetValue(r);
        for (size_t j = 0; j < fields; ++j) {
            const std::string text =
                QueryCellText(viewFields.GetStringEx(j), row.GetStringEx(j), queryId);
            if (j == 0)
                grid.InsertItem(int(r), text.c_str());
            else
                grid.SetItemText(int(r), int(j), text.c_str());
        }
    }
    OnResultShown(request, reply);
}

// Refuses a start date after the end date before anything is cleared, so the old rows stay. Equal
// dates pass and cover one day.
void CHJQueryBase::QueryWithDateCheck(const ui::DateTimeCtrl& start, const ui::DateTimeCtrl& end) {
    if (ComparePickers(start, end) > 0) {
        Box(OwnerWindow(), "查询的开始日期不能大于结束日期");
        return;
    }
    RunQuery();
}

void CHJQueryBase::FirstPage() {
    // An empty grid means there is no result to page through, so the button does nothing. The
    // other three paging methods begin with the same test.
    if (grid.GetItemCount() == 0) return;
    if (pageList.GetCurSel() != 0) {
        pageList.SetCurSel(0);
        RunQuery();
    } else {
        Box(OwnerWindow(), "已经是首页");
    }
}

void CHJQueryBase::PrevPage() {
    if (grid.GetItemCount() == 0) return;
    const int position = pageList.GetCurSel();
    // Position 0 is the first page. A missing selection, -1, also ends in the message.
    if (position > 0) {
        pageList.SetCurSel(position - 1);
        RunQuery();
    } else {
        Box(OwnerWindow(), "已经是首页");
    }
}

void CHJQueryBase::NextPage() {
    if (grid.GetItemCount() == 0) return;
    const int position = pageList.GetCurSel();
    // Positions start at 0, so with 5 pages the last is position 4, and 4 + 1 equals the count.
    if (position + 1 != pageList.GetCount()) {
        pageList.SetCurSel(position + 1);
        RunQuery();
    } else {
        Box(OwnerWindow(), "已经是末页");
    }
}

// Goes to the last listed page. PageEntries stops at kMaxListedPages, so with more pages than that
// this is not the server's last one.
void CHJQueryBase::LastPage() {
    if (grid.GetItemCount() == 0) return;
    const int position = pageList.GetCurSel();
    if (position + 1 != pageList.GetCount()) {
        pageList.SetCurSel(pageList.GetCount() - 1);
        RunQuery();
    } else {
        Box(OwnerWindow(), "已经是末页");
    }
}

// A new page size moves rows to other pages, so the old page number would show different rows. The
// query starts again at the first page.
void CHJQueryBase::OnPageSizeChanged() {
    pageList.SetCurSel(0);
    RunQuery();
}

// Returns the alignment codes in the order of the grid columns, as the export expects them. A
// column without a code in the file gets 0.
std::vector<int> CHJQueryBase::GetShownAligns() const {
    const QueryColumnFile file = ReadQueryColumnFile(ColumnFilePath());
    std::vector<int> out;
    for (int k : chosenColumns)
        out.push_back(size_t(k) < file.aligns.size() ? file.aligns[size_t(k)] : 0);
    return out;
}

void CHJQueryBase::ExportGrid(const std::string& title) {
    const std::string path = shell::AppSettings().GetAppDir() + "Trade\\报表.xlsx";
    ExportListToWorkbook(grid, title, title, GetShownAligns(), path, "sheet1");
}

void CHJQueryBase::OpenColumnSettings(const std::string& pageName) {
    if (openOptions) openOptions(owner_, pageName);
}

void CHJQueryBase::ClearGrid() {
    grid.DeleteAllItems();
    const int columns = ListColumnCount(grid);
    // Column 0 is deleted each time because the remaining columns move down. Deleting by i would
    // skip every second one, and the count must be taken before the loop.
    for (int i = 0; i < columns; ++i) grid.DeleteColumn(0);
}

// ---- filter lists ---------------------------------------------------------------------------

namespace {
// The blank entry at position 0 means no filter. The reading helpers rely on it, either by
// treating positions up to 0 as no choice or by finding empty text.
void StartList(ui::ComboBox& combo) {
    combo.ResetContent();
    combo.InsertString(0, "");
}
}  // namespace

// Offers active instruments of one market, or of all markets when marketId is empty.
void CHJQueryBase::FillInstrumentCombo(ui::ComboBox& combo, const std::string& marketId) {
    StartList(combo);
    for (const ProdCodeInfo& p : shell::SessionManager().Refs().ProdCodes()) {
        if (p.active_flag != "1") continue;
        if (!marketId.empty() && p.market_id != marketId) continue;
        combo.AddString(p.prod_code.c_str());
    }
}

std::string CHJQueryBase::GetComboText(const ui::ComboBox& combo) {
    const int sel = combo.GetCurSel();
    return sel < 0 ? std::string() : combo.GetLBText(sel);
}

// Two codes are left out, so list positions no longer match those of the code list. GetExchCode
// therefore has to search by text.
void CHJQueryBase::FillExchCodeCombo(ui::ComboBox& combo) {
    StartList(combo);
    int position = 1;
    for (const auto& [id, desc] : CodeEntries("exch_code")) {
        if (id == "4021" || id == "4022") continue;
        combo.InsertString(position++, desc.c_str());
    }
}

std::string CHJQueryBase::GetExchCode(const ui::ComboBox& combo) {
    const int sel = combo.GetCurSel();
    if (sel <= 0) return {};
    const std::string text = combo.GetLBText(sel);
    // The first code with this description wins, so descriptions need to be unique for the choice
    // to come back exactly.
    for (const auto& [id, desc] : CodeEntries("exch_code"))
        if (desc == text) return id;
    return {};
}

// Keeps every entry in code list order, because GetCodeByPosition works from the position alone.
// Leaving one out or sorting the list would make it return the wrong code.
void CHJQueryBase::FillCodeCombo(ui::ComboBox& combo, const std::string& codeType) {
    StartList(combo);
    int position = 1;
    for (const auto& entry : CodeEntries(codeType))
        combo.InsertString(position++, entry.second.c_str());
}

std::string CHJQueryBase::GetCodeByPosition(const ui::ComboBox& combo,
                                            const std::string& codeType) {
    const int sel = combo.GetCurSel();
    if (sel <= 0) return {};
    const auto entries = CodeEntries(codeType);
    // The blank entry shifts the list by one, so position 1 is entries[0]. The size test covers a
    // code list that is now shorter than the combo box.
    return size_t(sel - 1) < entries.size() ? entries[size_t(sel - 1)].first : std::string();
}

// One variety is left out, so GetVarietyId looks the choice up by name and not by position.
void CHJQueryBase::FillVarietyCombo(ui::ComboBox& combo) {
    StartList(combo);
    int position = 1;
    for (const VarietyInfo& v : shell::SessionManager().Refs().Varieties()) {
        if (v.name == "Ag99.9") continue;
        combo.InsertString(position++, v.name.c_str());
    }
}

std::string CHJQueryBase::GetVarietyId(const ui::ComboBox& combo) {
    const std::string text = GetComboText(combo);
    if (text.empty()) return {};
    for (const VarietyInfo& v : shell::SessionManager().Refs().Varieties())
        if (v.name == text) return v.variety_id;
    return {};
}

// Offers the sub fees whose first two characters match the chosen fee: "02" takes "0201" but not
// "0301". The fee list must have been filled by FillCodeCombo with "fee_code", since the choice is
// read by position.
void CHJQueryBase::FillSubFeeCodeCombo(ui::ComboBox& subFees, const ui::ComboBox& fees) {
    subFees.ResetContent();
    const int sel = fees.GetCurSel();
    if (sel <= 0) return;
    const std::string fee = GetCodeByPosition(fees, "fee_code");
    // For these fees the list stays empty, without even the blank entry, and GetSubFeeCode then
    // returns empty text.
    if (fee.empty() || fee == "06") return;
    subFees.InsertString(0, "");
    for (const auto& [id, desc] : CodeEntries("sub_fee_code"))
        if (id.size() >= 2 && fee.size() >= 2 && id.compare(0, 2, fee, 0, 2) == 0)
            subFees.AddString(desc.c_str());
}

std::string CHJQueryBase::GetSubFeeCode(const ui::ComboBox& combo) {
    const std::string text = GetComboText(combo);
    if (text.empty()) return {};
    // Searches all sub fee codes, not just those of the chosen fee, so the same description under
    // two fees gives the first code.
    for (const auto& [id, desc] : CodeEntries("sub_fee_code"))
        if (desc == text) return id;
    return {};
}

void CHJQueryBase::FillTradeTypesOfInstrument(ui::ComboBox& types,
                                              const ui::ComboBox& instruments) {
    types.ResetContent();
    // This kind applies when no instrument is chosen or the chosen one is unknown. Otherwise the
    // instrument's market decides which trade types are offered.
    int kind = 3;
    const std::string code = GetComboText(instruments);
    if (!code.empty()) {
        if (auto prod = shell::SessionManager().Refs().FindProd(code))
            kind = MarketKindOfMarketId(prod->market_id);
    }
    types.InsertString(0, "");
    std::vector<std::pair<std::string, std::string>> codes;
    CurrentSession().codeTables().GetExchCodes(codes, kind);
    int position = 1;
    for (const auto& entry : codes) types.InsertString(position++, entry.second.c_str());
}

}  // namespace trading::reports
