/*
 * Draws off screen so a client area changes in one copy: Present blits the memory DC to the
 * target, and the destructor puts the old bitmap back before the members are destroyed.
 */
#include "common/ui/client_canvas.h"

ClientCanvas::ClientCanvas(ui::DC* target, ui::Size size) : m_target(target), m_size(size) {
    if (!target || size.cx <= 0 || size.cy <= 0) return;
    if (!m_mem.CreateCompatibleDC(target)) return;
    if (!m_bitmap.CreateCompatibleBitmap(target, size.cx, size.cy)) return;
    m_old = m_mem.SelectObject(m_bitmap);
    m_ok = m_old != 0;
}

ClientCanvas::~ClientCanvas() {
    if (m_old) m_mem.SelectObject(m_old);
}

void ClientCanvas::Present(const ui::Rect* part) {
    if (!m_ok) return;
    const ui::Rect r = part ? *part : Bounds();
    m_target->BitBlt(r.left, r.top, r.Width(), r.Height(), &m_mem, r.left, r.top, ui::SRCCOPY);
}
