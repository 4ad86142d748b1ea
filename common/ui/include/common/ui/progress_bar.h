// A progress bar drawn by itself: a red-to-blue gradient up to a fractional position, with the
// percentage written over it (the calculation progress dialog's bar).
#pragma once

#include <cstdint>

#include "ui/dc.h"
#include "ui/window.h"

class CTavProgressCtrl : public ui::Window {
  public:
    // The bar is a window of its own class: the toolkit's progress bar never shows under it.
    static constexpr const char* kClassName = "TavProgressCtrl";

    CTavProgressCtrl();
    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT nID);

    // The position as a fraction from 0 to 1; the bar repaints.
    void SetPos(float fraction);
    float GetPos() const { return m_fPos; }
    void SetShowPercent(bool show) { m_bShowPercent = show; }

    // The whole picture for a client area of `client` (a memory context is drawn on).
    void DrawBar(ui::DC* dc, const ui::Rect& client);
    // Right edge of the coloured part: the gradient ends on the edge of the band that holds
    // the filled width.
    int FilledEdge(int width) const;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void DrawGradient(ui::DC* dc, const ui::Rect& client, int filled);

    float m_fPos = 0;
    ui::COLORREF m_clrStart = ui::RGB(255, 0, 0);
    ui::COLORREF m_clrEnd = ui::RGB(0, 0, 255);
    ui::COLORREF m_clrBack;
    ui::COLORREF m_clrText = ui::RGB(255, 255, 255);
    bool m_bShowPercent = true;
};
