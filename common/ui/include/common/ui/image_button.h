// An owner-drawn button with an image (bitmap, icon or a glyph of the shared tool-bar image
// set), four frame styles, hover tracking and a tool tip. The data tip's lock and close buttons
// are of this class.
#pragma once

#include <ui/controls.h>
#include <ui/gdi.h>

#include <memory>
#include <string>

class CTavButtonTip;

class CTavButton : public ui::Button {
  public:
    CTavButton();
    ~CTavButton() override;

    enum FrameStyle {
        kFrameRaised = 0,     // raised 3-D frame
        kFrameFlat = 1,       // a frame only while hovered or pressed
        kFrameOuter = 2,      // outer frame always, inner frame while hovered
        kFrameNone = 3,
    };

    using ui::Button::Create;
    bool Create(const char* caption, std::uint32_t style, const ui::Rect& rect, ui::Window* parent,
                ui::UINT nID);

    virtual void FreeImages();
    virtual ui::Size SizeToContent(bool measureOnly);
    virtual void DrawFocus(ui::DC* dc, const ui::Rect& rect);
    virtual void DrawContent(ui::DC* dc, const ui::Rect& rect, ui::UINT itemState);

    // Takes the bitmap (and a hover one); `own` frees them with the button.
    void SetImage(ui::HBITMAP bitmap, bool own, ui::HBITMAP hoverBitmap = 0);
    // Bitmaps of the current resource module with the 3-D colours mapped; a missing first one
    // hides the button. False then.
    bool SetBitmaps(ui::UINT id, ui::UINT hoverId = 0);
    void SetIcon(ui::HICON icon, ui::HICON hoverIcon = 0);
    void SetImageIndex(int index, ui::Size size);
    // A null text deactivates the tip.
    void SetTooltipText(const char* text);
    const std::string& GetTooltipText() const { return m_tipText; }
    void SetBkColorPtr(const ui::COLORREF* color) { m_pBkColor = color; }

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    bool PreTranslateMessage(ui::MSG* msg) override;

    int m_nFrameStyle = kFrameRaised;
    bool m_bImageRight = false;
    ui::HFONT m_pFont = 0;
    bool m_bPressed = false;
    bool m_bHover = false;
    bool m_bCaptured = false;
    bool m_bPointerInside = false;
    int m_cxImage = 0;
    int m_cyImage = 0;
    ui::HICON m_hIcon = 0;
    ui::HBITMAP m_hBitmap = 0;
    ui::HICON m_hIconHover = 0;
    ui::HBITMAP m_hBitmapHover = 0;
    bool m_bOwnImages = false;
    int m_nImageIndex = -1;
    ui::HCURSOR m_hCursor = 0;
    int m_nPushOffsetX = 2;
    int m_nPushOffsetY = 2;
    const ui::COLORREF* m_pBkColor;
    const ui::COLORREF* m_pTextColor;

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnEraseBkgnd(ui::DC* dc);
    void OnCancelMode();
    void OnMouseMove(ui::UINT flags, ui::Point pt);
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnLButtonUp(ui::UINT flags, ui::Point pt);
    bool OnSetCursor(ui::Window* wnd, int hit, ui::UINT message);
    void PreSubclassWindow() override;

  private:
    bool TracksHover() const;
    void DrawImage(ui::DC* dc, const ui::Rect& rect, bool disabled);
    std::string m_tipText;
    std::unique_ptr<CTavButtonTip> m_toolTip;
};
