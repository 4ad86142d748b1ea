#include "pages/page_picture.h"

#include "common/gdi_helpers.h"
#include "pages/cut_page.h"
#include "pages/page_cells.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/system.h"
#include "ui/window.h"

namespace {

// The cell's rectangle in the picture: the top page's client coordinates less the picture's origin.
ui::Rect CellRect(ui::Window& cell, ui::Window& top, ui::Point origin) {
    ui::Rect r;
    cell.GetClientRect(&r);
    cell.ClientToScreen(&r);
    top.ScreenToClient(&r);
    r.OffsetRect(-origin.x, -origin.y);
    return r;
}

// What a window shows, at its place.
void BlitWindow(ui::DC& dc, ui::Window& window, ui::Window& top, ui::Point origin) {
    if (!window.m_hWnd) return;
    const ui::Rect r = CellRect(window, top, origin);
    ui::ClientDC source(window.m_hWnd);
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), &source, 0, 0, ui::SRCCOPY);
}

void DrawCell(ui::DC& dc, CViewCutPage& cell, CViewCutPage& top, ui::Point origin) {
    if (!cell.m_hWnd || !cell.IsWindowVisible()) return;
    if (ui::Window* splitter = cell.GetSplitter()) {
        // The bars and the mark of the active pane, as the splitter shows them.
        BlitWindow(dc, *splitter, top, origin);
        if (CViewCutPage* first = cell.GetFirstPane()) DrawCell(dc, *first, top, origin);
        if (CViewCutPage* second = cell.GetSecondPane()) DrawCell(dc, *second, top, origin);
        return;
    }
    const ui::Rect at = CellRect(cell, top, origin);
    if (PageTable* table = cell.GetTable()) {
        // A table window paints itself; its picture is what it shows.
        if (ui::Window* window = table->GetWindow()) BlitWindow(dc, *window, top, origin);
        return;
    }
    const ui::Point old = dc.SetViewportOrg(at.left, at.top);
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(0, 0, at.Width(), at.Height());
    cell.DrawContent(dc, ui::Rect(0, 0, at.Width(), at.Height()));
    dc.RestoreDC(saved);
    dc.SetViewportOrg(old);
}

}  // namespace

bool SavePagePicture(CViewCutPage& page, const std::string& path, const ui::Rect* area) {
    if (!page.m_hWnd) return false;
    ui::Rect whole;
    page.GetClientRect(&whole);
    ui::Rect picture = area ? *area : whole;
    picture.IntersectRect(picture, whole);
    if (picture.IsRectEmpty()) return false;
    const ui::Point origin(picture.left, picture.top);
    const ui::Rect client(0, 0, picture.Width(), picture.Height());
    ui::ClientDC screen(page.m_hWnd);
    ui::DC memory;
    ui::Bitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) ||
        !bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()))
        return false;
    const ui::HGDIOBJ old = memory.SelectObject(bitmap);
    // The splitter bars between the cells.
    memory.FillSolidRect(client, ui::GetSysColor(ui::COLOR_BTNFACE));
    DrawCell(memory, page, page, origin);
    memory.SelectObject(old);
    const std::string dib = BitmapToDIB(ui::HBITMAP(bitmap.GetSafeHandle()), 0, 0);
    return !dib.empty() && WriteDIBFile(path, dib);
}
