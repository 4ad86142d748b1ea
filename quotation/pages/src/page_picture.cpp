#include "pages/page_picture.h"

#include "common/gdi_helpers.h"
#include "pages/cut_page.h"
#include "pages/page_cells.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/system.h"
#include "ui/window.h"

namespace {

// The cell's rectangle in the top page's client coordinates.
ui::Rect CellRect(ui::Window& cell, ui::Window& top) {
    ui::Rect r;
    cell.GetClientRect(&r);
    cell.ClientToScreen(&r);
    top.ScreenToClient(&r);
    return r;
}

// What a window shows, at its place.
void BlitWindow(ui::DC& dc, ui::Window& window, ui::Window& top) {
    if (!window.m_hWnd) return;
    const ui::Rect r = CellRect(window, top);
    ui::ClientDC source(window.m_hWnd);
    dc.BitBlt(r.left, r.top, r.Width(), r.Height(), &source, 0, 0, ui::SRCCOPY);
}

void DrawCell(ui::DC& dc, CViewCutPage& cell, CViewCutPage& top) {
    if (!cell.m_hWnd || !cell.IsWindowVisible()) return;
    if (ui::Window* splitter = cell.GetSplitter()) {
        // The bars and the mark of the active pane, as the splitter shows them.
        BlitWindow(dc, *splitter, top);
        if (CViewCutPage* first = cell.GetFirstPane()) DrawCell(dc, *first, top);
        if (CViewCutPage* second = cell.GetSecondPane()) DrawCell(dc, *second, top);
        return;
    }
    const ui::Rect at = CellRect(cell, top);
    if (PageTable* table = cell.GetTable()) {
        // A table window paints itself; its picture is what it shows.
        if (ui::Window* window = table->GetWindow()) BlitWindow(dc, *window, top);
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

bool SavePagePicture(CViewCutPage& page, const std::string& path) {
    if (!page.m_hWnd) return false;
    ui::Rect client;
    page.GetClientRect(&client);
    if (client.IsRectEmpty()) return false;
    ui::ClientDC screen(page.m_hWnd);
    ui::DC memory;
    ui::Bitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) ||
        !bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()))
        return false;
    const ui::HGDIOBJ old = memory.SelectObject(bitmap);
    // The splitter bars between the cells.
    memory.FillSolidRect(client, ui::GetSysColor(ui::COLOR_BTNFACE));
    DrawCell(memory, page, page);
    memory.SelectObject(old);
    const std::string dib = BitmapToDIB(ui::HBITMAP(bitmap.GetSafeHandle()), 0, 0);
    return !dib.empty() && WriteDIBFile(path, dib);
}
