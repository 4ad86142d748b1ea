/*
 * Hosts one grid per side panel and passes the chosen instrument to it. Creating the panel window
 * triggers WM_CREATE, which calls the virtual CreateGrid; a tab command or ShowStock then reaches
 * SetStock, where the base stores the instrument and the derived panel fills its grid or sends
 * requests for it. The panel owns the grid through grid_, and its size, key and double-click
 * messages become grid layout, scrolling or messages to the parent. InstallRightPanels registers
 * the factories that build the panels by page.
 */
#include "panels/right_panels.h"

#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "regions/right_panels.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

constexpr ui::UINT kPlusKey = 107;
constexpr ui::UINT kMinusKey = 109;
constexpr uint32_t kGridStyle = ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::WS_TABSTOP;

}  // namespace

CDefRightBase::CDefRightBase() = default;

CDefRightBase::~CDefRightBase() {
    // The grid's window is closed while its parent window still exists, and grid_ is emptied
    // before the panel's own window goes, so messages sent during that close find no grid.
    DestroyGrid();
    if (m_hWnd) DestroyWindow();
}

bool CDefRightBase::Create(ui::Window* parent, int tabId) {
    tabId_ = tabId;
    if (!ui::Window::Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, ui::Rect(), parent, ui::UINT(tabId)))
        return false;
    return true;
}

template <class Grid>
Grid* CDefRightBase::MakeGrid(int controlId) {
    // An existing grid of another type gives null here, not a second grid.
    if (grid_) return dynamic_cast<Grid*>(grid_.get());
    auto grid = std::make_unique<Grid>();
    // grid_ will own the object, so the window must not delete it on closing; that would free it
    // twice.
    grid->m_bAutoDelete = false;
    // On failure grid_ stays empty, and the next SetStock tries again.
    if (!grid->Create(ui::Rect(), this, controlId, kGridStyle)) return nullptr;
    Grid* raw = grid.get();
    grid_ = std::move(grid);
    return raw;
}

void CDefRightBase::DestroyGrid() {
    if (grid_ && grid_->m_hWnd) grid_->DestroyWindow();
    grid_.reset();
}

void CDefRightBase::LayoutGrid(const ui::Rect& rect) {
    if (!grid_ || !grid_->m_hWnd) return;
    ui::Rect r = rect;
    r.top += 2;  // the strip above the grid stays unpainted
    grid_->MoveWindow(r, true);
}

void CDefRightBase::OnTabCommand(int code, StockUserInfo* stock) {
    if (code >= kFirstPanelTab && code <= kLastPanelTab && stock) SetStock(stock);
}

void CDefRightBase::SetStock(StockUserInfo* stock) {
    if (stock != stock_) stock_ = stock;
    // Normally WM_CREATE has made the grid already; this is the second chance if that failed. A
    // null stock is passed on too, and the derived panels then stop before filling or asking.
    if (!grid_) CreateGrid();
    if (grid_) grid_->SetPanelStock(stock_);
}

// A code that FindStock does not find, or a page outside the panel tabs, leaves the current
// instrument in place.
void CDefRightBase::ShowStock(int pageId, const CodeInfo& code) {
    if (StockUserInfo* stock = FindStock(&code, false)) OnTabCommand(pageId, stock);
}

void CDefRightBase::OnPanelKeyDown(ui::UINT key) {
    if (key == kPlusKey || key == kMinusKey) {
        if (ui::Window* parent = GetParent()) parent->SendMessage(ui::WM_KEYDOWN, key, 0);
        return;
    }
    if (!grid_ || !grid_->m_hWnd || !grid_->IsWindowVisible() || (key != ui::VK_UP && key != ui::VK_DOWN))
        return;
    CellRange visible;
    grid_->GetVisibleCellRange(&visible);
    // Up aims one row above the first visible one but not below row 0: a first row of 5 gives 4,
    // and 0 stays 0. Down starts from the last visible row, and the line scroll that follows moves
    // the view on.
    const int row = key == ui::VK_DOWN ? visible.maxRow : std::max(0, visible.minRow - 1);
    grid_->SetFocusCell(row, visible.minCol);
    grid_->EnsureVisible(row, visible.minCol);
    grid_->SendMessage(ui::WM_VSCROLL, key == ui::VK_DOWN ? ui::SB_LINEDOWN : ui::SB_LINEUP, 0);
    grid_->InvalidateGrid();
}

void CDefRightBase::OnPanelDoubleClick(ui::UINT flags, ui::Point pt) {
    ui::Window* parent = GetParent();
    if (!parent) return;
    // The parent expects its own client coordinates, so the point goes by way of the screen.
    ClientToScreen(&pt);
    parent->ScreenToClient(&pt);
    parent->SendMessage(ui::WM_LBUTTONDBLCLK, flags, ui::MAKELPARAM(pt.x, pt.y));
}

void CDefRightBase::SendPanelRequests(std::vector<RequestPacket>& packets, std::vector<int16_t>& lengths) {
    bool any = false;
    // One usable packet is enough to send the whole set, empty entries included. lengths must have
    // an entry for each packet, since both are read by the same index.
    for (size_t i = 0; i < packets.size(); ++i) any = any || (packets[i] && lengths[i] > 0);
    if (!any) return;
    SendDataRequests(NextRequestSequence(0), packets, lengths, {}, kPanelSendFlags);
}

ui::LRESULT CDefRightBase::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_CREATE: {
            // The grid exists before any instrument is known.
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            if (r == -1) return -1;
            // Called from here rather than from the constructor, CreateGrid reaches the derived
            // class, and the panel window it needs as parent exists.
            CreateGrid();
            return 0;
        }
        case ui::WM_SIZE: {
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            ui::Rect client;
            GetClientRect(&client);
            LayoutGrid(client);
            return r;
        }
        case ui::WM_ERASEBKGND:
            // Claims the background as erased, so the system does not paint it before the grid
            // draws.
            return 1;
        case ui::WM_KEYDOWN:
            OnPanelKeyDown(ui::UINT(wParam));
            break;
        case ui::WM_LBUTTONDBLCLK:
            OnPanelDoubleClick(ui::UINT(wParam), ui::Point(int16_t(ui::LOWORD(lParam)), int16_t(ui::HIWORD(lParam))));
            break;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

CGridRightBase* CDefBuySellOrder::CreateGrid() {
    if (grid_) return grid_.get();
    auto* grid = MakeGrid<CGridBuySellOrder>(kOrderBookGridId);
    if (!grid) return nullptr;
    grid->ApplyRightStyle(kOrderBookStyleBits);
    GridInitData init;
    init.rowCount = 0;
    init.columnCount = kOrderBookColumns;
    init.fixedRowCount = 0;
    grid->InitTable(&init);
    grid->HideHeaderRow();
    grid->SetFixedColumnCount(0);
    return grid;
}

void CDefBuySellOrder::SetStock(StockUserInfo* stock) {
    CDefRightBase::SetStock(stock);
    auto* grid = dynamic_cast<CGridBuySellOrder*>(grid_.get());
    if (!grid || !stock_) return;
    std::vector<RequestPacket> packets(1);
    std::vector<int16_t> lengths(1, 0);
    int length = 0;
    // The builder gives null and length 0 when the book is already held, and SendPanelRequests
    // then sends nothing.
    packets[0] = grid->BuildBookRequest(stock_, NextRequestSequence(0), &length);
    lengths[0] = int16_t(length);
    SendPanelRequests(packets, lengths);
}

namespace {

CGridFinance* MakeFinanceGrid(CGridFinance* grid) {
    if (!grid) return nullptr;
    grid->ApplyRightStyle(kRightGridStyleBits);
    GridInitData init;
    init.rowCount = 0;
    init.columnCount = 2;
    init.fixedRowCount = 0;
    grid->InitTable(&init);
    grid->HideHeaderRow();
    grid->SetFixedColumnCount(0);
    return grid;
}

}  // namespace

CGridRightBase* CDefFinance::CreateGrid() {
    if (grid_) return grid_.get();
    return MakeFinanceGrid(MakeGrid<CGridFinance>(kFinanceGridId));
}

void CDefFinance::SetStock(StockUserInfo* stock) {
    CDefRightBase::SetStock(stock);
    auto* grid = dynamic_cast<CGridFinance*>(grid_.get());
    if (!grid || !stock_) return;
    grid->WriteFinanceRows(&stock_->codeInfo);
    grid->ResetScrollBars();
    grid->RedrawVisibleCells();
}

CGridRightBase* CDefRightChartValue::CreateGrid() {
    if (grid_) return grid_.get();
    CGridFinance* grid = MakeFinanceGrid(MakeGrid<CGridFinance>(kFinanceGridId));
    if (!grid) return nullptr;
    grid->SetHelpKey("[个股-右小图值]");
    grid->SetShowsServerValues(true);
    grid->SetColumnWidthById(kFinanceNameColumn, 10, 0, false);
    return grid;
}

void CDefRightChartValue::SetStock(StockUserInfo* stock) {
    CDefRightBase::SetStock(stock);
    auto* grid = dynamic_cast<CGridFinance*>(grid_.get());
    if (!grid || !stock_) return;
    grid->ResetScrollBars();
    grid->RedrawVisibleCells();
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    int length = 0;
    RequestPacket values = grid->BuildValueRequests(stock_, NextRequestSequence(0), &length, &packets, &lengths);
    // The values request goes last, behind those the builder has added to packets, and its length
    // takes the same place in lengths.
    packets.push_back(std::move(values));
    lengths.push_back(int16_t(length));
    SendPanelRequests(packets, lengths);
}

CGridRightBase* CDefRightPlacing::CreateGrid() {
    if (grid_) return grid_.get();
    auto* grid = MakeGrid<CGridRightPlacing>(kPlacingGridId);
    if (!grid) return nullptr;
    grid->ApplyRightStyle(kRightGridStyleBits);
    GridInitData init;
    init.rowCount = 1;
    init.columnCount = 1;
    init.fixedRowCount = 0;
    grid->InitTable(&init);
    grid->HideHeaderRow();
    grid->SetFixedColumnCount(0);
    return grid;
}

void CDefRightPlacing::SetStock(StockUserInfo* stock) {
    CDefRightBase::SetStock(stock);
    if (auto* grid = dynamic_cast<CGridRightPlacing*>(grid_.get()); grid && stock_)
        grid->FillEvents(&stock_->codeInfo);
}

// Each factory only constructs the panel and hands over ownership; window and grid come with the
// later Create.
void InstallRightPanels() {
    RegisterRightPanel(kRightPageOrderBook, [](int) -> std::unique_ptr<ui::Window> {
        return std::make_unique<CDefBuySellOrder>();
    });
    RegisterRightPanel(kRightPageFinance, [](int) -> std::unique_ptr<ui::Window> {
        return std::make_unique<CDefFinance>();
    });
    RegisterRightPanel(kRightPageChartValue, [](int) -> std::unique_ptr<ui::Window> {
        return std::make_unique<CDefRightChartValue>();
    });
    RegisterRightPanel(kRightPagePlacing, [](int) -> std::unique_ptr<ui::Window> {
        return std::make_unique<CDefRightPlacing>();
    });
}
