// The flat controls of the trading dialogs: a button drawn in configurable colours with a hover
// colour, a flat owner-drawn button painted off screen, and a transparent label.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/gdi.h"

namespace trading::shell {

// Hover tracking of both buttons: on entering, repaint and poll the cursor every 10 ms until it
// has left.
inline constexpr std::uintptr_t kHoverTimer = 1;
inline constexpr ui::UINT kHoverPollMs = 10;

class CGuiColorButton : public ui::Button {
  public:
    void SetNormalColors(ui::COLORREF back, ui::COLORREF text) {
        normalBackColor = back;
        normalTextColor = text;
    }
    void SetPressedColors(ui::COLORREF back, ui::COLORREF text) {
        pressedBackColor = back;
        pressedTextColor = text;
    }
    void SetHoverColors(ui::COLORREF back, ui::COLORREF text) {
        hoverBackColor = back;
        hoverTextColor = text;
    }
    void SetBorderColor(ui::COLORREF c) { borderColor = c; }
    void SetTextFormat(ui::UINT flags) { textFormat = flags; }
    bool IsHovered() const { return hover; }
    // The face and text colours for the button's state now.
    ui::COLORREF FaceColour() const;
    ui::COLORREF TextColour() const;

    // Takes a push or radio style; the button is drawn by its owner-draw callback.
    bool Create(const char* caption, std::uint32_t style, const ui::Rect& rect, ui::Window* parent,
                ui::UINT id);
    void PreSubclassWindow() override;
    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    ui::COLORREF pressedTextColor = ui::RGB(113, 111, 100);
    ui::COLORREF normalTextColor = ui::RGB(113, 111, 100);
    ui::COLORREF pressedBackColor = ui::RGB(252, 252, 254);
    ui::COLORREF normalBackColor = ui::RGB(229, 229, 215);
    ui::COLORREF borderColor = ui::RGB(172, 168, 153);
    ui::COLORREF hoverTextColor = ui::RGB(255, 0, 0);
    ui::COLORREF hoverBackColor = ui::RGB(229, 229, 215);
    ui::UINT textFormat = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;

  private:
    static constexpr std::uint32_t kTypeMask = 0xF;
    void TakeStyle(std::uint32_t style);
    bool IsRadio() const;
    bool hover = false;
    bool radio_ = false;
    bool autoRadio_ = false;
    int check_ = 0;
};

class CGuiBitmapButton : public ui::Button {
  public:
    void PreSubclassWindow() override;
    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool IsHovered() const { return hover; }

    ui::COLORREF textColor = ui::RGB(0, 0, 0);
    ui::COLORREF borderColor = ui::RGB(0, 0, 0);
    ui::COLORREF faceColor;
    ui::COLORREF hoverColor;
    ui::COLORREF pressedColor;
    ui::UINT textFormat = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;

    CGuiBitmapButton();

  private:
    bool hover = false;
};

// A button showing a picture file (a second one under the mouse), sized to the picture, its
// caption drawn over it. Without the picture it keeps the flat face of CGuiBitmapButton.
class CImageButton : public CGuiBitmapButton {
  public:
    ~CImageButton() override;
    // An empty or unreadable `hot` uses the normal picture under the mouse too.
    void SetImages(const std::string& normal, const std::string& hot);
    bool HasImage() const { return normal_ != 0; }
    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;

  private:
    void FreeImages();
    ui::HBITMAP normal_ = 0;
    ui::HBITMAP hot_ = 0;
};

class CGuiLabel : public ui::Static {
  public:
    void SetTextFormat(ui::UINT flags);
    void SetTextColor(ui::COLORREF c) { textColor = c; }
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    ui::COLORREF textColor = ui::RGB(0, 0, 0);
    ui::UINT textFormat = ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE;
};

}  // namespace trading::shell
