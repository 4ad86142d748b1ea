/*
 * Shows the bars of a chart as a table in a single popup window shared by the whole process. A
 * request comes in through the free function at the end, which creates the window when there is
 * none and then hands it the record; the window turns the bars into rows of text and fills its
 * list control. The holder owns the window object, and callers get a borrowed pointer. Once the
 * window handle is gone the next request replaces the object, so such a pointer must not be kept
 * across requests.
 */
#include "pages/bar_data_window.h"

#include <cstdio>
#include <cstring>

#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "regions/tech_view_messages.h"
#include "ui/commctrl.h"
#include "ui/input.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/system.h"

namespace {

constexpr char kWindowClass[] = "QuotationBarDataWindow";
constexpr char kTitle[] = "数据窗口";
constexpr ui::UINT kListId = 100;
constexpr int kWidth = 600;
constexpr int kHeight = 360;
// Packed minute dates are (year - 1990) x 10^8 + mmddhhmm; day dates stay below 10^8.
constexpr uint32_t kMinuteDateBase = 100000000;

struct Column {
    const char* heading;
    int width;
    int format;
};
constexpr Column kColumns[kBarDataColumns] = {
    {"时间", 120, ui::LVCFMT_LEFT},  {"开盘", 66, ui::LVCFMT_RIGHT},   {"最高", 66, ui::LVCFMT_RIGHT},
    {"最低", 66, ui::LVCFMT_RIGHT},  {"收盘", 66, ui::LVCFMT_RIGHT},   {"成交量", 76, ui::LVCFMT_RIGHT},
    {"成交额", 84, ui::LVCFMT_RIGHT},
};

// Tells the two date forms apart by size. 3403150930 is a minute date: 34 + 1990 gives 2024 and
// the rest, 3150930, splits into 03, 15, 09 and 30, so the text is "2024-03-15 09:30". 20240315 is
// below the base and becomes "2024-03-15".
std::string DateText(uint32_t date) {
    char text[32];
    if (date >= kMinuteDateBase) {
        const uint32_t rest = date % kMinuteDateBase;
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", date / kMinuteDateBase + 1990,
                      rest / 1000000, rest / 10000 % 100, rest / 100 % 100, rest % 100);
    } else {
        std::snprintf(text, sizeof text, "%04u-%02u-%02u", date / 10000, date / 100 % 100, date % 100);
    }
    return text;
}

std::string PriceText(int32_t value, int unit, int decimals) {
    char text[32];
    // The cast keeps the fraction: 1234 with unit 100 and two decimals gives "12.34", where
    // integer division would give 12.
    std::snprintf(text, sizeof text, "%.*f", decimals, double(value) / unit);
    return text;
}

std::unique_ptr<CBarDataWindow>& Window() {
    static std::unique_ptr<CBarDataWindow> window;
    return window;
}

}  // namespace

// The order of the texts must match kColumns, as ShowRecord places them by index. A unit below 1
// becomes 1, which rules out a division by zero, and negative decimals become 0.
std::array<std::string, kBarDataColumns> FormatBarDataRow(const StockDay& bar, int unit, int decimals) {
    if (unit < 1) unit = 1;
    if (decimals < 0) decimals = 0;
    return {DateText(bar.date),
            PriceText(bar.open, unit, decimals),
            PriceText(bar.high, unit, decimals),
            PriceText(bar.low, unit, decimals),
            PriceText(bar.close, unit, decimals),
            std::to_string(bar.volume),
            std::to_string(bar.amount)};
}

CBarDataWindow::CBarDataWindow() = default;

CBarDataWindow::~CBarDataWindow() {
    // Runs before the members are destroyed, so messages sent while the window goes down still
    // find list_ alive.
    if (m_hWnd) DestroyWindow();
}

bool CBarDataWindow::Create(ui::Window* owner) {
    // The static initialiser registers the window class on the first call and is skipped on later
    // ones.
    static const bool registered = [] {
        ui::WindowClass wc;
        wc.name = kWindowClass;
        // A class brush given as a system colour is the colour index plus one.
        wc.brushIndex = ui::COLOR_3DFACE + 1;
        wc.cursor = ui::LoadSystemCursor(ui::IDC_ARROW);
        return ui::RegisterClass(wc);
    }();
    (void)registered;
    ui::Rect at(0, 0, kWidth, kHeight);
    if (owner && owner->m_hWnd) {
        ui::Rect r;
        owner->GetWindowRect(&r);
        // Opens 40 pixels right of and below the owner's corner; without an owner window it stays
        // at the origin.
        at.OffsetRect(r.left + 40, r.top + 40);
    }
    if (!CreateEx(ui::WS_EX_TOOLWINDOW, kWindowClass, kTitle,
                  ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_THICKFRAME, at, owner, 0))
        return false;
    ui::Rect client;
    GetClientRect(&client);
    if (!list_.Create(ui::WS_VISIBLE | ui::WS_TABSTOP | ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::LVS_SHOWSELALWAYS,
                      client, this, kListId))
        return false;
    list_.SetExtendedStyle(ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_GRIDLINES);
    for (int i = 0; i < kBarDataColumns; ++i)
        list_.InsertColumn(i, kColumns[i].heading, kColumns[i].format, kColumns[i].width);
    return true;
}

// Replaces the whole content of the list. Returns false, with the old rows untouched, when there
// is no window or no bar to show.
bool CBarDataWindow::ShowRecord(const DataWindowRecord& record) {
    if (!m_hWnd || !record.bars || record.count <= 0) return false;
    // Without an instrument, prices are shown undivided with two decimals.
    int unit = 1;
    int decimals = 2;
    std::string title = kTitle;
    if (record.instrument) {
        unit = GetStockPriceUnit(&record.instrument->codeInfo);
        decimals = GetStockDecimals(&record.instrument->codeInfo);
        // The length is bounded by the field size, because a name that fills the field has no
        // terminating zero. An empty name is replaced by the code in the title.
        const std::string name(record.instrument->name, ::strnlen(record.instrument->name, sizeof record.instrument->name));
        title += " - " + (name.empty() ? record.instrument->GetCode() : name);
    }
    SetWindowText(title.c_str());
    // Redrawing is off while the rows are replaced, so the list is not repainted for each cell.
    list_.SetRedraw(false);
    list_.DeleteAllItems();
    for (int row = 0; row < record.count; ++row) {
        const auto texts = FormatBarDataRow(record.bars[row], unit, decimals);
        // InsertItem makes the row and sets column 0; the loop below can then fill the other
        // columns from 1 on.
        list_.InsertItem(row, texts[0].c_str());
        for (int column = 1; column < kBarDataColumns; ++column)
            list_.SetItemText(row, column, texts[size_t(column)].c_str());
    }
    list_.SetRedraw(true);
    // The newest bar is the one a user looks for first.
    const int last = record.count - 1;
    list_.SetItemState(last, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list_.EnsureVisible(last, false);
    ShowWindow(ui::SW_SHOW);
    return true;
}

int CBarDataWindow::GetRowCount() const { return list_.m_hWnd ? list_.GetItemCount() : 0; }

std::string CBarDataWindow::GetCellText(int row, int column) const {
    return list_.m_hWnd ? list_.GetItemText(row, column) : std::string();
}

void CBarDataWindow::LayoutList() {
    // WM_SIZE can arrive while the window is being created, before the list exists.
    if (!list_.m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    list_.MoveWindow(client, true);
}

ui::LRESULT CBarDataWindow::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == ui::WM_SIZE) LayoutList();
    return ui::Window::WindowProc(message, wParam, lParam);
}

CBarDataWindow* ShowBarDataWindow(const DataWindowRecord& record, ui::Window* owner) {
    // Checked before the window is made, so an empty record does not leave an empty window behind.
    if (!record.bars || record.count <= 0) return nullptr;
    std::unique_ptr<CBarDataWindow>& window = Window();
    // A window that was closed leaves its object in the holder with no handle, and a new object
    // takes its place. The owner counts at creation alone: a window that is still open keeps its
    // first owner.
    if (!window || !window->m_hWnd) {
        window = std::make_unique<CBarDataWindow>();
        ui::Window* top = owner ? owner->GetTopLevelParent() : nullptr;
        if (!window->Create(top ? top : owner)) {
            // Create can fail after the frame exists, when the list cannot be made; the reset then
            // destroys the frame through the destructor.
            window.reset();
            return nullptr;
        }
    }
    return window->ShowRecord(record) ? window.get() : nullptr;
}

CBarDataWindow* GetBarDataWindow() {
    const std::unique_ptr<CBarDataWindow>& window = Window();
    return window && window->m_hWnd ? window.get() : nullptr;
}

void DestroyBarDataWindow() { Window().reset(); }
