// The drop-down colour palette of the settings lists: 48 fixed colours in 8 columns and 6 rows,
// the current colour marked, and a button row with "更多颜色..." and, for colours that carry a
// line style, "设置线条风格...". Every result is posted to the palette's owner.
#pragma once

#include <memory>
#include <string>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/window.h"

// Results, wParam = the colour, lParam 0: posted by the palette to its host window and by the
// host to its owner.
constexpr ui::UINT WM_PALETTE_PICK = 1244;        // a colour was chosen
constexpr ui::UINT WM_PALETTE_CANCEL = 1245;      // closed without a choice (the current colour)
constexpr ui::UINT WM_PALETTE_MORECOLORS = 1246;  // "更多颜色..." (the current colour)
constexpr ui::UINT WM_PALETTE_LINESTYLE = 1248;   // "设置线条风格..." (the current colour)

// The palette's colours, row-major: columns are colour families, rows go from light to dark.
constexpr int kPaletteRows = 6;
constexpr int kPaletteColumns = 8;
extern const ui::COLORREF PaletteColors[kPaletteRows][kPaletteColumns];

// One colour cell.
class CFOColorCellObj {
  public:
    CFOColorCellObj() = default;
    virtual ~CFOColorCellObj() = default;

    virtual bool HitTest(int x, int y) const;
    virtual void PrepareDC(ui::DC* dc);
    virtual void Draw(ui::DC* dc);
    virtual void DrawSelected(ui::DC* dc);
    virtual void RestoreDC(ui::DC* dc);

    void SetRect(const ui::Rect& r) { m_rect = r; }
    const ui::Rect& GetRect() const { return m_rect; }
    void SetColor(ui::COLORREF c);
    ui::COLORREF GetColor() const { return m_color; }

  private:
    ui::Rect m_rect;
    ui::COLORREF m_color = ui::RGB(255, 255, 255);
    ui::Brush m_brush;  // made from the colour on first use
    int m_nFrameWidth = 1;
    int m_savedDC = 0;
};

// The palette: layout, drawing, mouse and keys; it draws into the window that hosts it and
// posts its results to that window.
class CFODropColorPaletteControl {
  public:
    CFODropColorPaletteControl();
    virtual ~CFODropColorPaletteControl() = default;

    virtual bool Create(ui::Window* host, ui::COLORREF colour, const ui::Rect& rect, bool popup);
    virtual void RecalcLayout();
    virtual void LayoutCells(const ui::Rect& grid);
    virtual void InitCellColors();
    virtual void Draw(ui::DC* dc);
    // The first cell that holds the point becomes the current colour; false when none does.
    virtual bool HitTestCell(int x, int y, ui::COLORREF* colour = nullptr);
    virtual void SelectColor(ui::COLORREF colour, ui::LPARAM lParam = 0);
    virtual void CancelSelection(ui::COLORREF colour, ui::LPARAM lParam = 0);
    virtual void DrawBorder(ui::DC* dc, const ui::Rect& r, int style);
    virtual void DrawButtonRow(ui::DC* dc, bool withSwatch);
    virtual void DrawPressedFrame(ui::DC* dc, const ui::Rect& r);

    void SetControlRect(const ui::Rect& r) { m_rcControl = r; }
    void SetCurrentColor(ui::COLORREF c);
    ui::COLORREF GetCurrentColor() const { return m_crCurrent; }
    void SetLineStyleEnabled(bool enabled, bool redraw);
    bool IsLineStyleEnabled() const { return m_bLineStyle; }
    bool IsPopup() const { return m_bPopup; }
    // A result went out: a pop-up that loses activation afterwards reports nothing more.
    bool HasReported() const { return m_bReported; }

    // Mouse and keys, as the host receives them.
    void OnMouseTrack(ui::Point pt);
    void OnButtonUp(ui::Point pt);
    void OnKeyDown(ui::UINT vk);

    // Geometry, for the host and for tests.
    const ui::Rect& GetCellRect(int index) const { return m_cells[index].GetRect(); }
    const ui::Rect& GetButtonRowRect() const { return m_rcButtons; }
    ui::Rect GetLineStyleRect() const;  // empty without line style
    ui::Rect GetMoreColorsRect() const;
    int FindCell(ui::COLORREF c) const;  // -1 when no cell holds it

  private:
    void Post(ui::UINT message, ui::COLORREF colour);
    void HidePopupHost();
    void InvalidateCell(int index);
    void InvalidateButtons();

    CFOColorCellObj m_cells[kPaletteRows * kPaletteColumns];
    ui::Rect m_rcGrid, m_rcControl, m_rcSeparator, m_rcButtons;
    ui::COLORREF m_crCurrent = 0;
    ui::Window* m_pHost = nullptr;
    bool m_bPopup = false;
    bool m_bMorePressed = false;
    bool m_bLinePressed = false;
    std::string m_strButtonText = "更多颜色...";
    int m_nRows = kPaletteRows;
    int m_nColumns = kPaletteColumns;
    bool m_bHasButtons = true;
    int m_nMargin = 2;
    int m_nBorderStyle = 2;
    ui::Font m_font;
    bool m_bLineStyle = true;
    bool m_bReported = false;
};

// The window that hosts a palette and hands its results to an owner.
class CFODropColorPaletteWnd : public ui::Window {
  public:
    CFODropColorPaletteWnd();
    ~CFODropColorPaletteWnd() override;

    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* owner, ui::COLORREF colour,
                bool popup);
    CFODropColorPaletteControl* GetControl() const { return m_control.get(); }
    ui::Window* GetOwnerWindow() const { return m_pOwnerWnd; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::unique_ptr<CFODropColorPaletteControl> m_control;
    ui::Window* m_pOwnerWnd = nullptr;
};

// The pop-up form: placed next to an anchor, commits the current colour when it loses
// activation.
class CFOPopupColorPaletteWnd : public CFODropColorPaletteWnd {
  public:
    // The lowest style bit asks for placement under the anchor (screen coordinates).
    static constexpr std::uint32_t kPlaceUnderAnchor = 0x1;

    bool Create(std::uint32_t style, const ui::Rect& anchor, ui::Window* owner,
                ui::COLORREF colour, int width, int height);
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};
