/*
 * Runs the quotation board, a grid with one row per instrument whose cells flash when a value
 * rises or falls. RefillRows decides the columns and rows and writes the first values. After that,
 * quotation messages drive OnQuotation, which compares the new record with the copy kept in shown_
 * and rewrites only the cells that differ. Changed cells are listed in flashing_ until the timer
 * returns them to yellow. Numeric column indexes tie the saved column sets, the field tables and
 * the formatting together, so they must agree throughout.
 */
#include "trading/orders/quotation_list.h"

#include <cmath>
#include <cstdio>

#include "base/clock.h"
#include "base/profile.h"
#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/orders/order_panel.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/shell/app_settings.h"
#include "trading/shell/list_grid.h"
#include "trading/shell/shell_session.h"
#include "trading/shell/trading_utilities.h"
#include "trading/trade_messages.h"
#include "ui/commctrl.h"

namespace trading::orders {

namespace {

using shell::AppSettings;
using shell::SessionManager;

constexpr ui::UINT kFadeTimer = 1;
// A cell is restored once it is more than this old, but the check runs on a one-second timer, so a
// flash lasts between one and about two seconds.
constexpr uint64_t kFlashMs = 1000;
constexpr ui::COLORREF kYellow = ui::RGB(255, 255, 0);
constexpr ui::COLORREF kRise = ui::RGB(255, 0, 0);
constexpr ui::COLORREF kFall = ui::RGB(0, 255, 0);
constexpr ui::UINT kMsgQuoteColumnsSaved = 1127;
// The same array is used to register and to unregister the window, so a kind added here is covered
// on both sides.
constexpr int kKinds[] = {wndkind::kSpotQuotation,    wndkind::kForwardQuotation,
                          wndkind::kDeferQuotation,   wndkind::kDeliveryQuotation,
                          wndkind::kSpotInstState,    wndkind::kForwardInstState,
                          wndkind::kDeferInstState,   wndkind::kColumnChooser};

using Q = QuotationInfo;
// Ties a column id to an int32_t member of the quotation, so that filling and comparing can loop
// over tables instead of naming each field.
struct Field {
    const char* id;
    int32_t Q::*member;
    bool price;  // else lots / counts
};
// Levels 2 to 10 of each side, then the other fields with a column of their own.
const Field kLevelFields[] = {
    {"bid2", &Q::bid2, true},     {"bidLot2", &Q::bidLot2, false}, {"bid3", &Q::bid3, true},
    {"bidLot3", &Q::bidLot3, false}, {"bid4", &Q::bid4, true},  {"bidLot4", &Q::bidLot4, false},
    {"bid5", &Q::bid5, true},     {"bidLot5", &Q::bidLot5, false}, {"ask2", &Q::ask2, true},
    {"askLot2", &Q::askLot2, false}, {"ask3", &Q::ask3, true},  {"askLot3", &Q::askLot3, false},
    {"ask4", &Q::ask4, true},     {"askLot4", &Q::askLot4, false}, {"ask5", &Q::ask5, true},
    {"askLot5", &Q::askLot5, false}, {"bid6", &Q::bid6, true},  {"bidLot6", &Q::bidLot6, false},
    {"bid7", &Q::bid7, true},     {"bidLot7", &Q::bidLot7, false}, {"bid8", &Q::bid8, true},
    {"bidLot8", &Q::bidLot8, false}, {"bid9", &Q::bid9, true},  {"bidLot9", &Q::bidLot9, false},
    {"bid10", &Q::bid10, true},   {"bidLot10", &Q::bidLot10, false}, {"ask6", &Q::ask6, true},
    {"askLot6", &Q::askLot6, false}, {"ask7", &Q::ask7, true},  {"askLot7", &Q::askLot7, false},
    {"ask8", &Q::ask8, true},     {"askLot8", &Q::askLot8, false}, {"ask9", &Q::ask9, true},
    {"askLot9", &Q::askLot9, false}, {"ask10", &Q::ask10, true}, {"askLot10", &Q::askLot10, false},
};
// Indexes 3 to 23 with an int field (4, 5, 17 and 23 are formatted apart).
const std::map<int, Field> kSimple = {
    {3, {"last", &Q::last, true}},          {6, {"bid1", &Q::bid1, true}},
    {7, {"bidLot1", &Q::bidLot1, false}},   {8, {"ask1", &Q::ask1, true}},
    {9, {"askLot1", &Q::askLot1, false}},   {10, {"lastSettle", &Q::lastSettle, true}},
    {11, {"lastClose", &Q::lastClose, true}}, {12, {"open", &Q::open, true}},
    {13, {"high", &Q::high, true}},         {14, {"low", &Q::low, true}},
    {15, {"volume", &Q::volume, false}},    {16, {"weight", &Q::weight, true}},
    {18, {"average", &Q::average, true}},   {19, {"highLimit", &Q::highLimit, true}},
    {20, {"lowLimit", &Q::lowLimit, true}}, {21, {"close", &Q::close, true}},
    {22, {"settle", &Q::settle, true}},     {60, {"Posi", &Q::Posi, false}},
    {61, {"sequenceNo", &Q::sequenceNo, false}},
};

// Finds the table entry for a column index. Indexes 24 to 59 map by position onto the 36 entries
// of kLevelFields: 24 is bid2, 32 is ask2 and 59 is askLot10. Inserting or moving an entry in that
// table would change the meaning of saved column sets. Null means the column has no plain int
// field and is handled by a switch in the caller.
const Field* FieldOf(int index) {
    if (auto it = kSimple.find(index); it != kSimple.end()) return &it->second;
    if (index >= 24 && index <= 59) return &kLevelFields[index - 24];
    return nullptr;
}

// Prices are read as unsigned hundredths and lots as signed whole numbers.
std::string FieldText(const Field& f, const Q& q) {
    const int32_t v = q.*f.member;
    return f.price ? FormatQuotePrice(uint32_t(v)) : std::to_string(v);
}

// Does nothing when no window is found or when the one found is not a CTradeDlg, so a click on the
// board is harmless without an order panel.
void SelectInOrderPanel(const std::string& code) {
    if (const ui::HWND panel = SessionManager().Windows().FindWnd(0))
        if (auto* p = dynamic_cast<CTradeDlg*>(ui::Window::FromHandlePermanent(panel)))
            p->SelectInstrument(code);
}

}  // namespace

// Row clicks go through this replaceable pointer. OnRowClick calls it without a check, so it must
// always point to a function.
void (*CQuotationDlg::selectInstrument)(const std::string&) = SelectInOrderPanel;

// The input is in hundredths: 45012 becomes 450.12 before the money formatting is applied.
std::string FormatQuotePrice(int64_t hundredths) {
    return shell::FormatMoney(DoubleToString(double(hundredths) / 100.0, true));
}

// The time is packed as decimal digits: 93005 gives 93005 / 10000 = 9, 93005 / 100 % 100 = 30 and
// 93005 % 100 = 5, shown as 09:30:05.
std::string FormatHhmmss(int32_t t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
    return buf;
}

// The switch covers the columns that FieldOf has no entry for. Indexes 0, 1 and 2 give an empty id
// here, and RefillRows names those itself.
std::string QuoteColumnId(int index) {
    if (const Field* f = FieldOf(index)) return f->id;
    switch (index) {
        case 4: return "upDown";
        case 5: return "upDownRate";
        case 17: return "turnOver";
        case 23: return "quoteTime";
        case 62: return "name";
        default: return {};
    }
}

// Both the first fill and the later flashes take their text from the same formatting, so a cell
// does not change style when it updates. The name is passed in because the quotation record does
// not hold it. Unknown indexes give an empty cell.
std::string FormatCell(int index, const QuotationInfo& q, const std::string& name) {
    if (const Field* f = FieldOf(index)) return FieldText(*f, q);
    char buf[32];
    switch (index) {
        case 4:
            return FormatQuotePrice(q.upDown);
        case 5:
            std::snprintf(buf, sizeof buf, "%.2f", q.upDownRate);
            return buf;
        case 17:
            return shell::FormatMoney(DoubleToString(double(q.turnOver) / 100.0, true));
        case 23:
            return FormatHhmmss(q.quoteTime);
        case 62:
            return name;
        default:
            return {};
    }
}

CQuotationDlg::CQuotationDlg() : shell::CListBaseDlg(nullptr) {
    columnSetName = "Quotation";
    optionsPageName = "行情设置列";
}

bool CQuotationDlg::CreateList(ui::Window* parent) {
    if (!shell::CListBaseDlg::CreateList(parent)) return false;
    ShowWindow(ui::SW_SHOW);
    return true;
}

bool CQuotationDlg::OnInitDialog() {
    shell::CListBaseDlg::OnInitDialog();
    for (int kind : kKinds) SessionManager().Windows().RegisterWnd(kind, m_hWnd);
    // Lets WM_DESTROY skip unregistering for a window that never got this far.
    registered_ = true;
    grid.SetRowHeight(21);
    grid.SetBorderColor(ui::RGB(255, 255, 255));
    grid.SetOddRowColor(ui::RGB(0, 0, 0));
    grid.SetEvenRowColor(ui::RGB(0, 0, 0));
    grid.SetSelectedRowColor(ui::RGB(0, 0, 255));
    grid.SetInactiveFocusColor(true, ui::RGB(0, 0, 255));
    grid.SetTextColor(kYellow);
    grid.SetTextBkColor(ui::RGB(0, 0, 0));
    grid.SetBkColor(ui::RGB(0, 0, 0));
    grid.Header().SetTextColor(ui::RGB(0, 0, 0));
    grid.Header().SetBackColor(ui::RGB(240, 243, 245));
    grid.Header().SetBorderColor(ui::RGB(169, 169, 169));
    ReloadColumns(columnSetName);
    SetTimer(kFadeTimer, 1000);
    return true;
}

// Rebuilds the whole board from the saved settings. Columns come from the customer's file if it
// has any, otherwise from kDefaults; rows come from the saved instruments, otherwise from all
// known product codes. columnIndexes_ must end up parallel to the grid's columns, since
// FillRowCells uses a position in it as the grid column number.
void CQuotationDlg::RefillRows() {
    columnIndexes_.clear();
    const std::string file = AppSettings().GetQueryConfigPath("Quotation");
    if (shell::ReadColumnSet(file).ids.empty()) {
        // Without the customer's column set the board shows the common fields.
        static const std::pair<int, const char*> kDefaults[] = {
            {0, "序号"},   {1, "合约"},   {62, "名称"},   {2, "交易状态"}, {3, "最新价"},
            {4, "涨跌"},   {5, "涨跌幅"}, {6, "买价"},    {7, "买量"},     {8, "卖价"},
            {9, "卖量"},   {15, "成交量"}, {18, "均价"},  {19, "涨停价"},  {20, "跌停价"},
            {23, "时间"}};
        std::string ids, names, widths, aligns;
        for (const auto& [index, title] : kDefaults) {
            // These three columns are not quotation fields, so their ids are spelled out here;
            // they must match the ids used to fill the rows below.
            const std::string id = index == 0 ? "pos" : index == 1 ? "instID"
                                   : index == 2 ? "tradestate" : QuoteColumnId(index);
            ids += id + "∧";
            names += std::string(title) + "∧";
            // Instrument and name get a width of 80, the row number 40 and the rest 70. Each list
            // ends every entry with the same separator, so all four keep one entry per column.
            widths += std::string(index == 62 || index == 1 ? "80" : index == 0 ? "40" : "70") + "∧";
            aligns += std::string(index <= 2 || index == 62 ? "0" : "1") + "∧";
            // Pushed in the same pass that builds the ids, which keeps the index list and the
            // grid's columns in step.
            columnIndexes_.push_back(index);
        }
        grid.Clear();
        grid.LoadColumnsWithDefaults(file, int(std::size(kDefaults)), ids, names, widths, aligns);
    } else {
        // The saved indexes are read from the same file as the column set, so both describe the
        // same columns in the same order.
        columnIndexes_ =
            shell::SplitListInts(base::ProfileFile(file).GetString("Info", "UserColumnIndexs"));
    }
    std::vector<std::string> codes;
    ReadUserColumns(AppSettings().GetQueryConfigPath("InsID"), "UserColumnIndexs", true, codes);
    if (codes.empty())
        for (const ProdCodeInfo& p : SessionManager().Refs().ProdCodes()) codes.push_back(p.prod_code);
    grid.DeleteAllItems();
    const CReferenceData& refs = SessionManager().Refs();
    for (size_t r = 0; r < codes.size(); ++r) {
        const int row = grid.InsertItem(int(r), "");
        const std::string& code = codes[r];
        // Row numbers shown to the user start at 1 while grid rows start at 0.
        grid.SetItemTextById(row, "pos", std::to_string(r + 1));
        grid.SetItemTextById(row, "instID", code);
        grid.SetItemTextById(row, "tradestate",
                             GetInstStatName(refs, GetInstTradeState(SessionManager().Data(), code)));
        grid.SetItemTextById(row, "name", GetProdName(refs, code));
        FillRowCells(row, SessionManager().Data().QuotationOrEmpty(code));
    }
}

// Writes the quotation cells of one row. Indexes 0 to 2 are skipped because the row number,
// instrument and trading state do not come from the quotation; RefillRows writes them, and
// OnTradeState updates the last.
void CQuotationDlg::FillRowCells(int row, const QuotationInfo& q) {
    const std::string name = GetProdName(SessionManager().Refs(), q.instID);
    for (size_t i = 0; i < columnIndexes_.size(); ++i)
        if (columnIndexes_[i] > 2)
            grid.SetItemText(row, int(i), FormatCell(columnIndexes_[i], q, name).c_str());
}

void CQuotationDlg::FlashCell(int row, const std::string& id, const std::string& text, bool rising) {
    const int column = grid.GetColumnIndex(id);
    // A column the user has not chosen is not in the grid, so its change is dropped here and
    // callers need not check.
    if (column < 0) return;
    grid.SetItemText(row, column, text.c_str());
    const uint64_t now = base::TickCount64();
    bool found = false;
    for (Flash& f : flashing_)
        if (f.row == row && f.column == column) {
            // A second change during a flash restarts its time instead of adding another entry.
            // Two entries for one cell would let the older one end the colour too early.
            f.tick = now;
            found = true;
        }
    if (!found) flashing_.push_back({row, column, now});
    grid.SetCellColor(row, column, rising ? kRise : kFall);
}

// Brings one row up to date with the session's latest record. The comparison is against shown_,
// not the cell text, and the first quotation of a code is compared with a default record, so its
// differing fields flash as well.
void CQuotationDlg::OnQuotation(const std::string& code) {
    const QuotationInfo now = SessionManager().Data().QuotationOrEmpty(code);
    QuotationInfo& old = shown_[code];
    const int row = grid.FindRowById("instID", code);
    if (row >= 0) {
        // The sequence number and the time are written without a flash, as they move with nearly
        // any update and their direction says nothing to the user.
        if (now.sequenceNo != old.sequenceNo)
            grid.SetItemTextById(row, "sequenceNo", std::to_string(now.sequenceNo));
        if (now.quoteTime != old.quoteTime)
            grid.SetItemTextById(row, "quoteTime", FormatHhmmss(now.quoteTime));
        auto check = [&](const Field& f) {
            // Compared as unsigned, which matches the way FieldText prints prices.
            const uint32_t a = uint32_t(old.*f.member), b = uint32_t(now.*f.member);
            if (a != b) FlashCell(row, f.id, FieldText(f, now), a < b);
        };
        // Index 61 is the sequence number, already written above; checking it here would make it
        // flash.
        for (const auto& [index, f] : kSimple)
            if (index != 61) check(f);
        for (const Field& f : kLevelFields) check(f);
        if (now.turnOver != old.turnOver)
            FlashCell(row, "turnOver", FormatCell(17, now, ""), uint64_t(old.turnOver) < uint64_t(now.turnOver));
        // The change against the previous price can be negative, so it is compared without the
        // unsigned cast: going from -50 to -20 counts as a rise.
        if (now.upDown != old.upDown)
            FlashCell(row, "upDown", FormatQuotePrice(now.upDown), old.upDown < now.upDown);
        // The rate is a floating-point value, so differences up to 0.001 are treated as no change.
        if (std::fabs(now.upDownRate - old.upDownRate) > 0.001)
            FlashCell(row, "upDownRate", FormatCell(5, now, ""), now.upDownRate - old.upDownRate > 0.001);
    }
    // Stored even when the instrument has no row, so the copy always reflects the last quotation
    // handled. old is a reference into shown_, and the checks above need the previous values until
    // this point.
    old = now;
}

// The predicate also restores the colour of each entry it drops, so a cell leaves the list and
// turns yellow in the same step. An entry exactly 1000 ms old stays until the next tick.
void CQuotationDlg::FadeFlashes(uint64_t now) {
    std::erase_if(flashing_, [&](const Flash& f) {
        if (now - f.tick <= kFlashMs) return false;
        grid.SetCellColor(f.row, f.column, kYellow);
        return true;
    });
    grid.Invalidate();
}

ui::COLORREF CQuotationDlg::CellColour(int row, const std::string& id) const {
    return grid.CellTextColour(row, grid.GetColumnIndex(id), kYellow);
}

// The message carries a position in the session's state list, not an instrument code. The position
// is checked against the copy taken here, and an instrument without a row is ignored.
void CQuotationDlg::OnTradeState(int index) {
    const std::vector<InstStateInfo> states = SessionManager().Data().InstStates();
    if (index < 0 || index >= int(states.size())) return;
    const int row = grid.FindRowById("instID", states[size_t(index)].instID);
    if (row >= 0)
        grid.SetItemTextById(row, "tradestate",
                             GetInstStatName(SessionManager().Refs(), states[size_t(index)].tradeState));
}

void CQuotationDlg::OnRowClick(int row) {
    if (row < 0) return;
    selectInstrument(grid.GetItemTextById(row, "instID"));
}

bool CQuotationDlg::OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) {
    const auto* hdr = reinterpret_cast<const ui::NMHDR*>(lParam);
    if (hdr && int(hdr->idFrom) == shell::kListGridId && int(hdr->code) == ui::NM_CLICK) {
        OnRowClick(grid.GetNextItem(-1, ui::LVNI_SELECTED));
        return true;
    }
    return shell::CListBaseDlg::OnNotify(wParam, lParam, result);
}

// Quotation and state messages, the reload request and timers are finished here. WM_DESTROY
// unregisters the window first and then still goes on to the base class.
ui::LRESULT CQuotationDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case kMsgQuotation:
            // Only the instrument code is taken from the packed record; OnQuotation reads the
            // values from the session data. The pointer has to stay valid until this message is
            // handled.
            OnQuotation(ui::UnpackPtr<QuotationInfo>(wParam)->instID);
            return 0;
        case kMsgInstState:
            OnTradeState(int(wParam));
            return 0;
        case kMsgQuoteColumnsSaved:
            ReloadColumns(columnSetName);
            return 0;
        case ui::WM_TIMER:
            if (wParam == kFadeTimer) FadeFlashes(base::TickCount64());
            return 0;
        case ui::WM_DESTROY:
            if (registered_)
                for (int kind : kKinds) SessionManager().Windows().UnregisterWnd(kind, m_hWnd);
            registered_ = false;
            break;
        default:
            break;
    }
    return shell::CListBaseDlg::WindowProc(message, wParam, lParam);
}

}  // namespace trading::orders
