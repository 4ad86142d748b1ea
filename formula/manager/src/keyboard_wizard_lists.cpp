// The keyboard wizard's entries, its search pass and its list with the search thread.
#include "formula_manager/keyboard_wizard_lists.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/stock_user_info.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/host_channel.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/dc.h"
#include "ui/system.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Posted by the search thread: lParam a heap PassResult.
constexpr UINT kMsgPassRows = WM_USER + 201;

// Carries one finished search from the search thread to the window thread. Ownership travels with
// the posted message: WindowProc takes it over, or Stop deletes it if the message was not
// delivered. The text tells ApplyRows which search the rows belong to.
struct PassResult {
    std::vector<WizardRow> rows;
    std::string text;
    bool found = false;
};

// The one result buffer. Choose clears and refills it, so a receiver that needs the data longer
// must copy it.
WizardResultData g_result;
HWND g_resultWindow = 0;

struct BuiltIn {
    const char* code;
    const char* text;
};
// The order here is the order in the list, since entries are appended and searched in sequence.
constexpr BuiltIn kBuiltIns[] = {
    {"1", "上Ａ报价"}, {"2", "上Ｂ报价"}, {"3", "深Ａ报价"}, {"4", "深Ｂ报价"},
    {"5", "上债报价"}, {"6", "深债报价"}, {"7", "ＬＯＦ报价"}, {"9", "中小盘报价"},
    {"01", "热键F1 成交明细"}, {"02", "热键F2 分价表"}, {"03", "热键F3 上证领先指数"},
    {"04", "热键F4 深证领先指数"}, {"05", "热键F5"}, {"06", "热键F6 自选板块"},
    {"07", "热键F7 周期逆切换"}, {"08", "热键F8 周期切换"}, {"09", "热键Ctrl+X 画线工具"},
    {"10", "热键F10 新闻资讯"}, {"15", "个股公告信息"}, {"60", "Ａ股涨幅"}, {"80", "Ａ股综和"},
    {"61", "上Ａ涨幅"}, {"62", "上Ｂ涨幅"}, {"63", "深Ａ涨幅"}, {"64", "深Ｂ涨幅"},
    {"65", "上债涨幅"}, {"66", "深债涨幅"}, {"67", "上金涨幅"}, {"68", "深金涨幅"},
    {"69", "中小盘涨幅"}, {"71", "上证信息"}, {"72", "深证信息"}, {"73", "券商信息1"},
    {"74", "券商信息2"}, {"75", "财经信息"}, {"76", "紧急公告"}, {"81", "上Ａ综和"},
    {"82", "上Ｂ综和"}, {"83", "深Ａ综和"}, {"84", "深Ｂ综和"}, {"85", "上债综和"},
    {"86", "深债综和"}, {"89", "中小盘综和"},
};
// Combined with kMinutes into 8 × 7 = 56 codes: "8", the market digit, then the minutes. Market
// "1" with "05" gives 8105, 上Ａ综和五分钟.
constexpr BuiltIn kMarkets[] = {{"0", "Ａ股"}, {"1", "上Ａ"}, {"2", "上Ｂ"}, {"3", "深Ａ"},
                                {"4", "深Ｂ"}, {"5", "上债"}, {"6", "深债"}, {"9", "中小盘"}};
constexpr BuiltIn kMinutes[] = {{"01", "一"}, {"02", "二"}, {"03", "三"}, {"04", "四"},
                                {"05", "五"}, {"10", "十"}, {"15", "十五"}};
// The codes must match the parameter prefixes set at the end of LoadShortcutEntries, which let
// Choose accept an entry such as D5.
constexpr BuiltIn kParameterLines[] = {
    {"D", "多日线(可带参数)"}, {"M", "多分钟线(可带参数)"}, {"S", "多秒线(可带参数)"}};

// For fixed arrays that may be filled to the end without a terminator.
std::string Field(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

// Right-aligns the code to six places, so "01" gets four blanks in front; longer codes are not
// cut. Choose later takes the code back out of this text, so the blank after the code has to stay.
// The result ends at 511 bytes.
std::string RowText(const std::string& code, const std::string& rest) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%6s %s", code.c_str(), rest.c_str());
    return buf;
}

}  // namespace

WizardResultData& GetWizardResult() { return g_result; }
// The window that receives the choice. When it is unset or gone, Choose turns to the host window.
void SetWizardResultWindow(HWND window) { g_resultWindow = window; }
HWND GetWizardResultWindow() { return g_resultWindow; }

// An entry is identified by code and text together, so the same code with another text is a second
// entry. Adding one that exists changes nothing, not even its kind, and removing one that is
// absent does nothing.
void AddOrRemoveEntry(WizardSnapshot* snapshot, const std::string& rawCode,
                      const std::string& rawText, bool remove, int kind) {
    const std::string code = base::ToUpperText(base::TrimText(rawCode));
    const std::string text = base::ToUpperText(base::TrimText(rawText));
    const int at = FindEntry(*snapshot, code, text);
    if (remove) {
        if (at >= 0) snapshot->entries.erase(snapshot->entries.begin() + at);
        return;
    }
    if (at < 0) snapshot->entries.push_back({code, text, kind, nullptr});
}

// Returns the position, or -1. Ignoring case matters for configured entries, which are stored as
// they stand in the file.
int FindEntry(const WizardSnapshot& snapshot, const std::string& code, const std::string& text) {
    for (size_t i = 0; i < snapshot.entries.size(); ++i) {
        const TavDefaultKeyInfo& e = snapshot.entries[i];
        if (base::CompareNoCase(e.code, code) == 0 && base::CompareNoCase(e.text, text) == 0)
            return int(i);
    }
    return -1;
}

void LoadShortcutEntries(WizardSnapshot* snapshot) {
    snapshot->entries.clear();
    snapshot->parameterPrefixes.clear();
    const std::string setting = GetAppSubDirectory(kSubDirSetting);
    std::string section;
    // The current window style names the section of the shortcut file to read.
    ReadConfigString("页面风格", "当前风格", &section, setting + "windowstyle.ini");
    const std::string shortcuts = setting + "KeyShortCut.ini";
    std::vector<std::string> keys;
    if (!section.empty() && ReadConfigKeys(section.c_str(), &keys, shortcuts)) {
        for (const std::string& key : keys) {
            std::string value;
            ReadConfigString(section, key, &value, shortcuts);
            std::vector<std::string> fields;
            // Empty fields are dropped before counting: "A;;1;2;3" gives the four fields A, 1, 2
            // and 3. Values with fewer than four are skipped.
            for (const std::string& f : base::SplitText(value, ';'))
                if (!f.empty()) fields.push_back(f);
            if (fields.size() < 4) continue;
            auto source = std::make_shared<StockSourceItem>();
            // atoi gives 0 for text that is no number, so such a field doesn't reject the entry.
            source->word = std::atoi(fields[1].c_str());
            source->kind = std::atoi(fields[2].c_str());
            source->code.marketType = uint16_t(std::atoi(fields[3].c_str()));
            snapshot->entries.push_back({key, fields[0], 0, source});
        }
    }
    // Configured shortcuts replace the built-in ones entirely. The parameter prefixes then stay
    // empty, and Choose doesn't treat entries such as D5 as parameters.
    if (!snapshot->entries.empty()) return;
    for (const BuiltIn& b : kBuiltIns) AddOrRemoveEntry(snapshot, b.code, b.text, false, 0);
    for (const BuiltIn& m : kMarkets)
        for (const BuiltIn& p : kMinutes)
            AddOrRemoveEntry(snapshot, std::string("8") + m.code + p.code,
                             std::string(m.text) + "综和" + p.text + "分钟", false, 0);
    for (const BuiltIn& b : kParameterLines) AddOrRemoveEntry(snapshot, b.code, b.text, false, 6);
    snapshot->parameterPrefixes = {"D", "M", "S"};
}

// Takes only technical indicators without the tested flag. Name and description are copied for the
// search thread, but the formula is a plain pointer into the table, valid only while the table
// keeps it.
void SnapshotFormulas(WizardSnapshot* snapshot, CMapVariabile* formulas) {
    snapshot->formulas.clear();
    if (formulas == nullptr) return;
    formulas->ForEach([&](const std::string&, CValue* entry) {
        CExpValue* value = HeldFormulaValue(entry);
        CExpression* formula = value != nullptr ? value->GetFormula() : nullptr;
        if (formula == nullptr || formula->GetKind() != kFormulaTech ||
            formula->TestFlag(0x20000000)) {
            return;
        }
        snapshot->formulas.push_back(
            {base::ToUpperText(formula->GetName()), formula->GetDescription(), formula});
    });
}

// Copies the texts, so the result doesn't depend on the host's record afterwards.
WizardInstrument MakeWizardInstrument(const StockUserInfo& record) {
    return {record.codeInfo, record.GetCode(), Field(record.name, sizeof record.name),
            Field(record.pinyin, sizeof record.pinyin)};
}

// Returns 0 if a field starts with the text, 1 if one merely contains it and -1 otherwise. With
// code 600036, "600" gives 0 and "036" gives 1. A start in a later field beats a hit inside an
// earlier one. The comparison is exact, so SearchWizard passes upper-case text.
int MatchInstrument(const WizardInstrument& instrument, const std::string& text) {
    int best = -1;
    for (const std::string* field : {&instrument.code, &instrument.name, &instrument.pinyin}) {
        const size_t at = field->find(text);
        if (at == 0) return 0;
        if (at != std::string::npos) best = 1;
    }
    return best;
}

// Works only on its arguments, so the search thread can run it without a lock. Rows come in a
// fixed order: shortcuts, formulas, instruments that start with the text, then instruments that
// contain it.
std::vector<WizardRow> SearchWizard(const WizardSnapshot& snapshot, const std::string& typed,
                                    bool* found) {
    std::vector<WizardRow> rows;
    const std::string text = base::ToUpperText(typed);
    for (size_t i = 0; i < snapshot.entries.size(); ++i) {
        const TavDefaultKeyInfo& e = snapshot.entries[i];
        if (e.code.compare(0, text.size(), text) != 0) continue;
        // Keeps the position in this snapshot, which Choose uses to find the entry again. An entry
        // with a source gets its own row kind whatever kind it carries.
        rows.push_back({RowText(e.code, e.text), e.source ? kRowEntryWithSource : e.kind, i, nullptr});
    }
    for (const WizardSnapshot::Formula& f : snapshot.formulas) {
        if (f.upperName.compare(0, text.size(), text) != 0) continue;
        // The formula pointer is passed on without being read, so this thread doesn't touch the
        // formula itself.
        rows.push_back({RowText(f.upperName, f.description), kRowFormula, 0, f.formula});
    }
    // Weaker matches wait here, so that they come after all the instruments that start with the
    // text.
    std::vector<size_t> inside;
    for (size_t i = 0; i < snapshot.instruments.size(); ++i) {
        const WizardInstrument& s = snapshot.instruments[i];
        const int match = MatchInstrument(s, text);
        if (match == 0) {
            rows.push_back({RowText(s.code, s.name + " " + s.pinyin.substr(0, 8)), kRowInstrument,
                            i, nullptr});
        } else if (match > 0) {
            inside.push_back(i);
        }
    }
    for (size_t i : inside) {
        const WizardInstrument& s = snapshot.instruments[i];
        rows.push_back({RowText(s.code, s.name + " " + s.pinyin.substr(0, 8)), kRowInstrument, i,
                        nullptr});
    }
    // The caller may pass null if it needs only the rows.
    if (found) *found = !rows.empty();
    return rows;
}

// --- CKeyboardDataList ---

CKeyboardDataList::CKeyboardDataList() {
    // No search thread exists yet, so the snapshot is stored without the lock. Its instruments are
    // empty until SetInstruments or UpdateFromHost brings them.
    auto snapshot = std::make_shared<WizardSnapshot>();
    LoadShortcutEntries(snapshot.get());
    SnapshotFormulas(snapshot.get(), GetFormulaTable());
    snapshot_ = std::move(snapshot);
}

CKeyboardDataList::~CKeyboardDataList() {
    // The thread must end before the window it posts to goes, and the font is deleted last, after
    // the window that uses it.
    Stop();
    if (GetSafeHwnd() != 0) DestroyWindow();
    if (font_) DeleteObject(font_);
}

bool CKeyboardDataList::Create(std::uint32_t style, const Rect& rect, Window* parent, UINT id) {
    if (!CreateEx(WS_EX_CLIENTEDGE, WC_LISTBOX, "", style, rect, parent, id)) return false;
    // The negative height asks for characters 14 units high, not for a cell of that height.
    font_ = CreateFont(-14, 0, 0, 0, FW_NORMAL, false, false, false, 134, 0, 0, 0, 0, "宋体");
    SendMessage(WM_SETFONT, WPARAM(font_), 0);
    return true;
}

// Can be called repeatedly, as the destructor and WM_DESTROY both do. SetSearchText starts a new
// thread when a later text needs one.
void CKeyboardDataList::Stop() {
    stop_ = true;
    wake_.notify_all();
    // The thread only posts to this window; joining never waits on this thread.
    if (worker_.joinable()) worker_.join();
    MSG pending;
    // Results posted but not yet handled would be lost with the window, so they are taken from the
    // queue and freed. This works only while the window handle is still valid.
    while (m_hWnd != 0 && ui::PeekMessage(&pending, m_hWnd, kMsgPassRows, kMsgPassRows, PM_REMOVE))
        delete UnpackPtr<PassResult>(pending.lParam);
}

// The returned pointer keeps that snapshot alive even if Replace installs a new one meanwhile.
std::shared_ptr<const WizardSnapshot> CKeyboardDataList::snapshot() const {
    std::lock_guard lock(mutex_);
    return snapshot_;
}

// A published snapshot is not changed again. Writers copy it, alter the copy and bring it here, so
// a running search keeps reading consistent lists.
void CKeyboardDataList::Replace(std::shared_ptr<const WizardSnapshot> snapshot) {
    std::lock_guard lock(mutex_);
    snapshot_ = std::move(snapshot);
}

// Stores the lists without starting a search; the next pass picks them up.
void CKeyboardDataList::SetInstruments(std::vector<WizardInstrument> instruments) {
    auto next = std::make_shared<WizardSnapshot>(*snapshot());
    next->instruments = std::move(instruments);
    Replace(std::move(next));
}

// The value of show decides how param->object is read: as a market list, or otherwise as a single
// page. With a null object the lists it would have supplied stay as they are.
void CKeyboardDataList::UpdateFromHost(int show, const OpenExpressParam* param) {
    if (param == nullptr) return;
    auto next = std::make_shared<WizardSnapshot>(*snapshot());
    if (show == kWizardMarketListShow) {
        // The search thread never reads the host's tables: it gets copies of the instruments.
        if (const auto* markets = static_cast<const WizardMarketList*>(param->object))
            next->instruments = CopyMarkets(*markets);
        SnapshotFormulas(next.get(), GetFormulaTable());
    } else if (const auto* page = static_cast<const WizardPageEntry*>(param->object)) {
        const auto* operation = static_cast<const int*>(param->data);
        // The "$" marks a page for Choose, which looks for it in the row's text. A missing
        // operation counts as adding.
        AddOrRemoveEntry(next.get(), page->shortcut, "$" + page->name,
                         operation != nullptr && *operation != kWizardPageAdd, 0);
    }
    // Must come before the new search is requested below, or that pass could still read the old
    // lists.
    Replace(std::move(next));
    // A list on show is searched again in the changed lists.
    if (!searchText_.empty() && worker_.joinable()) {
        std::lock_guard lock(mutex_);
        pending_ = searchText_;
        // The text is unchanged, so raising the generation is what makes the thread search again.
        ++generation_;
        wake_.notify_all();
    }
}

std::vector<WizardInstrument> CKeyboardDataList::CopyMarkets(const WizardMarketList& markets) {
    std::vector<WizardInstrument> instruments;
    if (markets.positions == nullptr) return instruments;
    for (const QXStockPosition* range : *markets.positions) {
        if (range == nullptr || range->instruments == nullptr) continue;
        const int64_t size = int64_t(range->instruments->size());
        // The sum is formed in 64 bits and the range is clipped to the list at both ends. First 10
        // and count 5 in a list of 12 gives positions 10 and 11; first -2 and count 5 gives 0 to
        // 2.
        const int64_t end = std::min<int64_t>(int64_t(range->first) + range->count, size);
        for (int64_t at = std::max<int64_t>(0, range->first); at < end; ++at) {
            if (const StockUserInfo* record = (*range->instruments)[size_t(at)])
                instruments.push_back(MakeWizardInstrument(*record));
        }
    }
    return instruments;
}

bool CKeyboardDataList::SetSearchText(const std::string& text) {
    // The search ignores case, so a change of case alone would find the same rows. False tells the
    // caller that nothing was started.
    if (base::CompareNoCase(text, searchText_) == 0) return false;
    searchText_ = text;
    {
        std::lock_guard lock(mutex_);
        pending_ = text;
        // Raised before the thread starts, so the first wait in Run, which compares it with 0,
        // passes at once.
        ++generation_;
    }
    if (!worker_.joinable()) {
        stop_ = false;
        worker_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
    return true;
}

// The loop of the search thread. It takes the text and the snapshot together under the lock,
// searches unlocked and posts the rows, leaving the list box to the window thread.
void CKeyboardDataList::Run() {
    uint64_t done = 0;
    const HWND self = m_hWnd;
    for (;;) {
        std::string text;
        std::shared_ptr<const WizardSnapshot> snapshot;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != done; });
            if (stop_) return;
            // Takes the latest generation, so changes made during a search merge into one: if it
            // rises from 3 to 6 meanwhile, a single pass serves all three.
            done = generation_;
            text = pending_;
            snapshot = snapshot_;
        }
        // An empty text starts no search, and the rows on show stay.
        if (text.empty()) continue;
        auto result = std::make_unique<PassResult>();
        result->rows = SearchWizard(*snapshot, text, &result->found);
        result->text = text;
        {
            std::lock_guard lock(mutex_);
            if (generation_ != done) continue;  // the text changed meanwhile: a new pass
        }
        // Ownership passes to the message only if it was posted; otherwise the unique_ptr frees
        // the result.
        if (ui::PostMessage(self, kMsgPassRows, 0, PackPtr(result.get()))) (void)result.release();
    }
}

void CKeyboardDataList::ApplyRows(std::vector<WizardRow>* rows, const std::string& text,
                                  bool found) {
    // Drops rows for a text the user has since replaced. The last text with rows is let through
    // too, because the branch below may have asked for it again.
    if (base::CompareNoCase(text, searchText_) != 0 && text != lastFound_) return;
    if (!found && !lastFound_.empty() && base::CompareNoCase(lastFound_, text) == 0) {
        // The text that had rows has none since the lists changed (a page deleted): its old
        // rows would still offer what is gone.
        lastFound_.clear();
        rows_.clear();
        ResetContent();
        Invalidate();
        return;
    }
    if (!found) {
        // Nothing matches: the rows of the last text that had any stay.
        if (!lastFound_.empty() && base::CompareNoCase(lastFound_, text) != 0) {
            // If "600" had rows and "600X" has none, "600" is searched again, so the rows that
            // stay reflect the current lists.
            std::lock_guard lock(mutex_);
            pending_ = lastFound_;
            ++generation_;
            wake_.notify_all();
        }
        return;
    }
    lastFound_ = text;
    // DrawRow and Choose use list positions as indexes into rows_, so the strings must be added in
    // the same order.
    rows_ = std::move(*rows);
    // Redrawing is off while the list is refilled, which avoids flicker and a repaint for each
    // string.
    SendMessage(WM_SETREDRAW, 0);
    ResetContent();
    for (const WizardRow& row : rows_) AddString(row.text.c_str());
    if (!rows_.empty()) SetCurSel(0);
    SendMessage(WM_SETREDRAW, 1);
    Invalidate();
}

COLORREF CKeyboardDataList::ColourOfKind(int kind) {
    switch (kind) {
        case kRowEntry: return RGB(255, 0, 0);
        case kRowInstrument: return RGB(0, 0, 255);
        case kRowFormula: return RGB(64, 128, 128);
        default: return RGB(0, 0, 0);
    }
}

// The font may still be missing when the list asks for its row height during creation; the DC's
// current font is measured then.
void CKeyboardDataList::MeasureRow(MEASUREITEMSTRUCT* item) {
    DC* dc = GetDC();
    HGDIOBJ old = font_ ? dc->SelectObject(font_) : HGDIOBJ(0);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
    item->itemHeight = UINT(tm.tmHeight + tm.tmExternalLeading);
}

void CKeyboardDataList::DrawRow(const DRAWITEMSTRUCT* item) {
    // An empty list box can ask for item -1, which as an unsigned number lies beyond the rows and
    // is caught here.
    if (rows_.empty() || item->itemID >= rows_.size()) return;
    DC* dc = item->hDC;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        dc->FillSolidRect(item->rcItem, GetSysColor(COLOR_HIGHLIGHT));
    else
        dc->FillSolidRect(item->rcItem, RGB(255, 255, 255));
    const WizardRow& row = rows_[item->itemID];
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ColourOfKind(row.kind));
    HGDIOBJ old = font_ ? dc->SelectObject(font_) : HGDIOBJ(0);
    Rect text = item->rcItem;
    text.left += 1;
    // DT_NOPREFIX draws an "&" in a name as it is, not as an underline.
    dc->DrawText(row.text, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (old) dc->SelectObject(old);
}

// An instrument row at its longest: a six-character code, a 16-byte name and eight bytes of
// its pinyin key with their blanks, so that no name is cut off.
constexpr int kRowWidthChars = 6 + 1 + 16 + 1 + 8;

// The width is 32 average characters plus borders, scroll bar and a margin; the height is ten text
// lines. With an average width of 7, the text part takes 224 pixels.
Size CKeyboardDataList::GetPreferredSize() {
    DC* dc = GetDC();
    HGDIOBJ old = font_ ? dc->SelectObject(font_) : HGDIOBJ(0);
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    if (old) dc->SelectObject(old);
    ReleaseDC(dc);
    return Size(kRowWidthChars * tm.tmAveCharWidth + 4 * GetSystemMetrics(SM_CYEDGE) +
                    GetSystemMetrics(SM_CYVSCROLL) + 26,
                10 * tm.tmHeight);
}

// Turns the typed text or the selected row into a message for the result window. Two numbers go
// out: messageKind with the message and result.kind inside the buffer, and they are not the same
// in all cases.
void CKeyboardDataList::Choose(const std::string& entered) {
    WizardResultData& result = g_result;
    result.Clear();
    UINT messageKind = 0;
    const void* payload = &result;
    std::shared_ptr<const WizardSnapshot> data = snapshot();
    bool parameter = false;
    // A digit must follow the prefix letter: D5 is sent as a parameter, while DA is treated as a
    // search whose selected row counts.
    if (entered.size() >= 2 && std::isdigit(static_cast<unsigned char>(entered[1]))) {
        for (const std::string& prefix : data->parameterPrefixes)
            parameter |= !prefix.empty() && prefix[0] == entered[0];
    }
    if (parameter) {
        result.kind = 0x1012;
        messageKind = 0x1012;
        result.SetText(entered.substr(0, 255));
    } else {
        if (rows_.empty()) return;
        int row = GetCurSel();
        // With no selection the first row is taken, so Return works without picking one.
        if (row < 0 || row >= int(rows_.size())) row = 0;
        const WizardRow& chosen = rows_[size_t(row)];
        switch (chosen.kind) {
            case kRowInstrument:
                // The rows may stem from an older snapshot than the one held now, so the position
                // is checked before use.
                if (chosen.index >= data->instruments.size()) return;
                result.SetCode(&data->instruments[chosen.index].key);
                result.kind = 0x1000;
                messageKind = 0x1000;
                break;
            case kRowFormula:
                result.kind = 0x1002;
                messageKind = 0x1002;
                // Here the formula itself is sent, and the shared result carries only the kind.
                payload = chosen.formula;
                break;
            case kRowEntryWithSource:
                if (chosen.index >= data->entries.size()) return;
                result.SetItem(data->entries[chosen.index].source.get());
                result.kind = 0x1011;
                messageKind = 0x1011;
                break;
            case kRowParameter:
                // A parameter row chosen without a number has nothing to send.
                return;
            default: {
                // Works from the displayed text. "    01 热键F2 分价表" gives the code 01, and a text
                // with "$" gives the page name after it.
                const std::string text = base::TrimText(chosen.text);
                const size_t blank = text.find(' ');
                const size_t dollar = text.find('$');
                if (blank != std::string::npos && dollar != std::string::npos) {
                    result.SetText(text.substr(dollar + 1));
                    result.kind = 0x1008;
                    messageKind = 0x1008;
                } else {
                    result.SetText(blank != std::string::npos ? text.substr(0, blank) : text);
                    result.kind = 0x1001;
                    // The same message kind as for an instrument; the receiver tells the two apart
                    // by result.kind, 0x1001 here and 0x1000 there.
                    messageKind = 0x1000;
                }
                break;
            }
        }
    }
    HWND target = g_resultWindow != 0 && ui::IsWindow(g_resultWindow) ? g_resultWindow : GetHostWindow();
    if (target == 0 || !ui::IsWindow(target)) return;
    // SendMessage returns only after the receiver is done, and data holds the snapshot until then,
    // so the entries behind the result stay alive during the call.
    ui::SendMessage(target, GetHostMessages().compileDragData, messageKind,
                    PackPtr(const_cast<void*>(payload)));
}

LRESULT CKeyboardDataList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kMsgPassRows: {
            // Takes over the heap result, so it is freed even when ApplyRows discards the rows.
            std::unique_ptr<PassResult> result(UnpackPtr<PassResult>(lParam));
            if (result) ApplyRows(&result->rows, result->text, result->found);
            return 0;
        }
        case WM_CHAR:
            // The parent gets the character first, and a non-zero answer means it has used it.
            // Otherwise the list box handles it.
            if (Window* wizard = GetParent();
                wizard != nullptr && wizard->SendMessage(kMsgWizardKey, wParam, PackPtr(this)) != 0) {
                return 0;
            }
            break;
        case WM_KEYDOWN:
            // Only these three keys go to the parent; the others, such as up and down, move the
            // selection in the list box as usual.
            if (wParam == VK_RETURN || wParam == VK_LEFT || wParam == VK_RIGHT) {
                if (Window* wizard = GetParent();
                    wizard != nullptr &&
                    wizard->SendMessage(kMsgWizardKey, wParam, PackPtr(this)) != 0) {
                    return 0;
                }
            }
            break;
        case WM_LBUTTONDBLCLK:
            // A double click acts like Return, so the parent handles both in one place.
            if (Window* wizard = GetParent()) wizard->SendMessage(kMsgWizardKey, VK_RETURN, PackPtr(this));
            return 0;
        case WM_DESTROY:
            // The window handle is still valid here, which Stop needs to collect the results still
            // in the queue.
            Stop();
            break;
        default:
            break;
    }
    return ListBox::WindowProc(message, wParam, lParam);
}
