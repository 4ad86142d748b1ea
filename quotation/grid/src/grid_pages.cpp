// Row pages and bands: a long row list cut into pages that fill the window (all bands together),
// the page table built, extended and shifted, one page shown at a time, the page keys with their
// follow-up timer and the scroll bars of paged layout.
#include <algorithm>

#include "grid/grid_ctrl.h"
#include "ui/keys.h"

// The count is held at 1 or more because BuildPages divides by it. The page table is not recut
// here; that takes a BuildPages call.
void CQXGridCtrl::SetBandCount(int n) {
    m_bandCount = int16_t(std::max(1, n));
    m_style &= ~kGridLineStyleMask;
    m_style |= GRIDSTYLE_NOLINES | GRIDSTYLE_FLATFIXED;
}

int CQXGridCtrl::GetFixedRowsHeight() const {
    const int h = GetFixedRowHeight();
    return h ? h : const_cast<CQXGridCtrl*>(this)->GetDefaultFixedRowHeight(-1);
}

// Takes the grid area below the fixed rows as the space for pages. While the grid has no area yet,
// the client area of its third ancestor stands in. The result is true only if the height changed,
// and a change of width alone leaves m_pageArea as it was.
bool CQXGridCtrl::UpdatePageArea() {
    ui::Rect area;
    GetGridArea(&area);
    if (area.IsRectEmpty()) {
        ui::Window* w = GetParent();
        for (int i = 0; i < 2 && w; ++i) w = w->GetParent();
        if (w) w->GetClientRect(&area);
    }
    area.top += GetFixedRowsHeight();
    if (area.Height() == m_pageArea.Height()) return false;
    m_pageArea = area;
    return true;
}

// Counts pages as if there were one band; BuildPages folds the result by the band count. With 101
// rows, 1 of them fixed, a 400 pixel area and 20 pixel rows, a band holds 20 rows and the 100 data
// rows give 5 pages.
int CQXGridCtrl::CountPages(int rowCount, int* rowsPerBand) {
    *rowsPerBand = 0;
    if (rowCount <= 0) return 0;
    UpdatePageArea();
    if (m_pageArea.IsRectEmpty()) return 0;
    const int rowHeight = m_nDefRowHeight < 1 ? 10 : m_nDefRowHeight;
    *rowsPerBand = m_pageArea.Height() / rowHeight;
    const int dataRows = std::max(0, rowCount - m_nFixedRows);
    // An area lower than one row would otherwise cause a division by zero below.
    if (*rowsPerBand == 0) return dataRows + 1;
    return (dataRows + *rowsPerBand - 1) / *rowsPerBand;
}

// Keeps m_pageCount equal to the size of m_pages and pulls the current page back into range, or to
// 0 when the table is empty.
void CQXGridCtrl::SetPageCount(int n) {
    m_pages.resize(std::size_t(std::max(0, n)));
    m_pageCount = int(m_pages.size());
    if (m_currentPage >= m_pageCount) m_currentPage = std::max(0, m_pageCount - 1);
}

// Cuts the rows after the fixed ones into consecutive pages of absolute row numbers; totalRows
// includes the fixed rows. With 101 rows, 1 fixed, 20 rows per band and 2 bands, the pages are
// 1-40, 41-80 and 81-100. Flag 0x1000000 leaves out the display, for a caller such as OnPageKey
// that shows the page itself.
int CQXGridCtrl::BuildPages(int totalRows, int rowToShow, uint32_t flags) {
    int rowsPerBand = 0;
    const int counted = CountPages(totalRows, &rowsPerBand);
    int pages = (counted + m_bandCount - 1) / m_bandCount;
    if (pages < 0) pages = 0;
    m_pagedRowTotal = totalRows;
    m_rowsPerBand = rowsPerBand;
    SetPageCount(pages);
    if (pages == 0) return 0;
    const int capacity = std::max(1, rowsPerBand * m_bandCount);
    int page = 0;
    m_pages[0].first = m_nFixedRows;
    int held = 0;
    for (int r = m_nFixedRows; r < totalRows && page < m_pageCount; ++r) {
        ++held;
        if (held == capacity || r == totalRows - 1) {
            m_pages[page].last = r;
            ++page;
            held = 0;
            if (page < m_pageCount) m_pages[page].first = r + 1;
        }
    }
    // The last page takes whatever rows remain, even if the loop ran out of pages first.
    m_pages[m_pageCount - 1].last = totalRows - 1;
    UpdatePageScrollBar();
    if (!(flags & 0x1000000)) ShowPage(rowToShow, true);
    return 1;
}

// Lengthens the last page while the rows fit, and returns 1 when a new page had to be opened. With
// a capacity of 40, adding one row to page 41-79 gives 41-80; adding another opens page 81-81.
int CQXGridCtrl::AddRowsToPage(int n) {
    if (m_pages.empty()) {
        m_pages.push_back(GridPage{m_nFixedRows, m_nFixedRows});
        m_pageCount = 1;
    }
    const int capacity = m_rowsPerBand * m_bandCount;
    GridPage& last = m_pages.back();
    if (last.last - last.first + n < capacity) {
        last.last += n;
        m_pagedRowTotal = std::max(m_pagedRowTotal, last.last + 1);
        return 0;
    }
    // Read before the count changes: the view follows to the new page only if the last page was on
    // screen.
    const bool showingLast = m_currentPage == m_pageCount - 1;
    last.last = last.first + capacity - 1;
    // Taken before push_back, which may reallocate the vector and leave the reference last
    // dangling.
    const int next = last.last + 1;
    m_pages.push_back(GridPage{next, next});
    m_pageCount = int(m_pages.size());
    m_pagedRowTotal = std::max(m_pagedRowTotal, next + 1);
    if (showingLast) ShowPage(next, true);
    return 1;
}

// Slides the pages after the first by one row so that the list appears to scroll by a line. Going
// down at row 40 with pages 1-40, 41-80 and 81-100 moves the later two to 42-81 and 82-100, and
// page 2-41 is inserted to fill the gap. ShowPage(41) then puts the focus on the bottom line of
// that page.
int CQXGridCtrl::ShiftPages(bool up, int row) {
    const int total = m_pagedRowTotal;
    if (total < 1 || m_rowsPerBand < 1 || m_pages.size() <= 1) return 0;
    if (up && m_currentPage == 0) return 0;
    if (!up && m_currentPage == m_pageCount - 1 && row == total - 1) return 0;
    const int step = up ? 1 : -1;
    const int capacity = m_rowsPerBand * m_bandCount;
    for (std::size_t i = 1; i < m_pages.size(); ++i) {
        GridPage& p = m_pages[i];
        if (i + 1 < m_pages.size()) {
            p.first -= step;
            p.last = std::min(p.last - step, total - 1);
            continue;
        }
        p.first -= step;
        if (p.first >= total) {
            // A one-row last page can slide past the end. With 82 rows, page 81-81 would start at
            // 82; the page before it has just become 42-81 and covers the end, so the last one is
            // dropped.
            if (m_pages[i - 1].last == total - 1) {
                m_pages.pop_back();
                m_pageCount = int(m_pages.size());
            } else {
                p = GridPage{m_pages[i - 1].last + 1, total - 1};
            }
        } else if (p.last - p.first + 1 > capacity && p.last + 1 <= total) {
            p.last -= step;
            m_pages.push_back(GridPage{m_pages[i].last + 1, total - 1});
            m_pageCount = int(m_pages.size());
            break;
        }
    }
    if (up) {
        // The second page has slid back onto the start of the first, so the table is recut into
        // regular pages.
        if (m_pages.size() > 1 && m_pages[1].first == m_pages[0].first)
            BuildPages(total, GetFocusOffsetInPage(), 0);
    } else if (m_pages.size() > 1 && m_pages[0].last + 1 < m_pages[1].first) {
        GridPage inserted{m_pages[0].first + 1, std::min(m_pages[0].last + 1, total - 1)};
        m_pages.insert(m_pages.begin() + 1, inserted);
        m_pageCount = int(m_pages.size());
    }
    ShowPage(row - step, true);
    OnLayoutChanged();
    return 1;
}

// Searches from the end because shifted pages can overlap: row 30 lies in both 1-40 and 2-41, and
// the later page wins. A row in no page leaves the current page unchanged.
void CQXGridCtrl::FindPageOfRow(int row) {
    for (int i = m_pageCount - 1; i >= 0; --i)
        if (row >= m_pages[i].first && row <= m_pages[i].last) {
            m_currentPage = i;
            return;
        }
}

// Row -1 means no particular row: a pending row is then used once, and otherwise find selects the
// first page. Returns null when there is no current page.
GridPage* CQXGridCtrl::ShowPage(int row, bool find) {
    if (m_pendingRow != -1 && row == -1) {
        row = m_pendingRow;
        m_pendingRow = -1;
    }
    if (find) {
        if (row == -1)
            m_currentPage = 0;
        else
            FindPageOfRow(row);
    }
    GridPage* page = GetCurrentPage();
    if (!page) return nullptr;
    if (row != -1) {
        // Converts an absolute row to a grid row: row 57 on page 41-80 with one fixed row becomes
        // grid row 17. The focus column restarts at the first scrolling column.
        m_focus = GridCellId(row - page->first + m_nFixedRows, m_nFixedCols);
        if (find) SetScrollPos32(ui::SB_VERT, m_currentPage, true);
    }
    ShowRowRange(page);
    return page;
}

void CQXGridCtrl::RebuildPages(int page) {
    if (page == 0 && m_pageCount > 1) BuildPages(m_pagedRowTotal, GetFocusOffsetInPage(), 0);
    ShowPage(-1, false);
}

GridPage* CQXGridCtrl::GetCurrentPage() {
    return m_currentPage >= 0 && m_currentPage < m_pageCount ? &m_pages[m_currentPage] : nullptr;
}

// Gives the absolute row of the focus, the reverse of the conversion in ShowPage: grid row 17 on
// page 41-80 with one fixed row is row 57. BuildPages takes this value as the row to show.
int CQXGridCtrl::GetFocusOffsetInPage() const {
    const int first = m_currentPage >= 0 && m_currentPage < m_pageCount ? m_pages[m_currentPage].first : -1;
    return first + m_focus.row - m_nFixedRows;
}

// Changes the page with wrap-around at both ends and shows it at once. The timer is restarted on
// each call, so its delay runs from the latest key press.
std::uintptr_t CQXGridCtrl::OnPageKey(ui::UINT key) {
    bool atLast = false;
    const int last = m_pageCount - 1;
    switch (int(key)) {
        case ui::VK_PRIOR:
            m_currentPage = m_currentPage > 0 ? m_currentPage - 1 : last;
            atLast = m_currentPage == last;
            break;
        case ui::VK_NEXT:
            m_currentPage = m_currentPage < last ? m_currentPage + 1 : 0;
            atLast = m_currentPage == last;
            break;
        case ui::VK_HOME: m_currentPage = 0; break;
        case ui::VK_END:
            m_currentPage = last;
            atLast = true;
            break;
        default: break;
    }
    // An empty table makes last equal to -1, which must not stay as the current page.
    if (m_currentPage < 0) m_currentPage = 0;
    if (m_currentPage == 0 && m_pageCount > 1) {
        // Returning to the first page recuts the table, which drops the overlaps that ShiftPages
        // may have left.
        BuildPages(m_pagedRowTotal, GetFocusOffsetInPage(), 0x1000000);
        m_currentPage = 0;
    }
    ShowRowRange(GetCurrentPage());
    SetScrollPos32(ui::SB_VERT, atLast ? m_pageCount : m_currentPage, true);
    if (!IsWindow()) return 0;
    if (m_bandTimer) KillTimer(m_bandTimer);
    m_bandTimer = SetTimer(reinterpret_cast<std::uintptr_t>(this) + 1, kBandTimerMs);
    return m_bandTimer;
}

int CQXGridCtrl::GetTopRowIndex() { return GetTopLeftNonFixedCell().row - 1; }

int CQXGridCtrl::GetVisibleRowCount() {
    CellRange range;
    GetVisibleCellRange(&range);
    // The top index is one less than the top row, so the count includes both ends: rows 21 to 40
    // give 40 - 20 = 20.
    return range.maxRow - GetTopRowIndex();
}

void CQXGridCtrl::UpdateHorzScrollBar() {
    if (!CanDraw() || !IsWindow() || IsHeaderHidden() || !HasVerticalScrollBar() || m_nCols < 1) return;
    ui::Rect area;
    GetGridArea(&area);
    area.left += GetFixedColumnWidth();
    area.top += GetFixedRowHeight();
    if (area.IsRectEmpty()) return;
    // The range starts at 0, hence the minus one: a virtual width of 1000 with 200 pixels of fixed
    // columns gives 799.
    m_nHScrollMax = GetVirtualWidth() - GetFixedColumnWidth() - 1;
    ui::SCROLLINFO si;
    si.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
    si.nMax = 2 * m_nHScrollMax;
    si.nPage = ui::UINT(std::max(0, area.Width()));
    if (HasHorizontalScrollBar()) SetScrollInfo(ui::SB_HORZ, &si, true);
}

void CQXGridCtrl::UpdatePageScrollBar() {
    if (!CanDraw() || !IsWindow() || IsHeaderHidden() || !HasVerticalScrollBar() || m_nCols < 1) return;
    ui::Rect area;
    GetGridArea(&area);
    const int fixedW = GetFixedColumnWidth();
    m_nHScrollMax = GetVirtualWidth() - fixedW - 1;
    ui::SCROLLINFO si;
    si.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
    si.nMax = m_nHScrollMax;
    si.nPage = ui::UINT(std::max(0, area.Width() - fixedW));
    if (HasHorizontalScrollBar()) SetScrollInfo(ui::SB_HORZ, &si, true);
    ui::SCROLLINFO vi;
    vi.fMask = ui::SIF_RANGE | ui::SIF_PAGE;
    // The vertical bar counts pages, not rows. The highest thumb position is nMax - nPage + 1, so
    // 3 pages give 3 - 2 + 1 = 2, the index of the last page.
    vi.nMax = m_pageCount;
    vi.nPage = 2;
    SetScrollInfo(ui::SB_VERT, &vi, true);
}

// Line steps act as the arrow keys and return at once, because OnKeyDown does the rest of the
// work. The cases that break end in OnLayoutChanged.
void CQXGridCtrl::OnVScrollPaged(ui::UINT code, ui::UINT) {
    switch (int(code)) {
        case ui::SB_LINEUP: OnKeyDown(ui::VK_UP, 1, 0); return;
        case ui::SB_LINEDOWN: OnKeyDown(ui::VK_DOWN, 1, 0); return;
        case ui::SB_PAGEUP:
            if (m_currentPage > 0) {
                --m_currentPage;
                SetScrollPos32(ui::SB_VERT, m_currentPage, true);
                RebuildPages(m_currentPage);
            }
            break;
        case ui::SB_PAGEDOWN:
            if (m_currentPage < m_pageCount - 1) {
                ++m_currentPage;
                SetScrollPos32(ui::SB_VERT,
                               m_currentPage == m_pageCount - 1 ? m_pageCount : m_currentPage, true);
                RebuildPages(m_currentPage);
            }
            break;
        case ui::SB_THUMBPOSITION: {
            // The inner max keeps the upper bound from falling below 0 with no pages, since
            // std::clamp needs ordered bounds.
            const int page = std::clamp(GetScrollPos32(ui::SB_VERT, true), 0, std::max(0, m_pageCount - 1));
            m_currentPage = page;
            SetScrollPos32(ui::SB_VERT, page, true);
            RebuildPages(page);
            break;
        }
        case ui::SB_TOP:
            if (m_currentPage > 0) {
                SetScrollPos32(ui::SB_VERT, 0, true);
                RebuildPages(0);
                break;
            }
            return;
        case ui::SB_BOTTOM:
            if (m_currentPage < m_pageCount) {
                SetScrollPos32(ui::SB_VERT, m_pageCount, true);
                ShowPage(-1, false);
            }
            return;
        default: return;
    }
    OnLayoutChanged();
}
