// The double buffer of the owner-drawn controls: a picture is composed in a memory bitmap of the
// window's client size and copied to the window with one block transfer, so no half-drawn state
// ever shows.
#pragma once

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/types.h"

class ClientCanvas {
  public:
    // Over `target` (a window's paint or client context) with a bitmap of `size`.
    ClientCanvas(ui::DC* target, ui::Size size);
    ~ClientCanvas();
    ClientCanvas(const ClientCanvas&) = delete;
    ClientCanvas& operator=(const ClientCanvas&) = delete;

    // False when no memory bitmap could be made; then nothing is drawn or copied.
    bool IsValid() const { return m_ok; }
    ui::DC& dc() { return m_mem; }
    ui::Rect Bounds() const { return ui::Rect(0, 0, m_size.cx, m_size.cy); }
    // One block transfer of the whole picture, or of `part` of it only.
    void Present(const ui::Rect* part = nullptr);

  private:
    ui::DC* m_target;
    ui::Size m_size;
    ui::DC m_mem;
    ui::Bitmap m_bitmap;
    ui::HGDIOBJ m_old = 0;
    bool m_ok = false;
};
