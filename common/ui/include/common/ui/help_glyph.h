// The help glyph of dialogs and sheets. Captions belong to the window manager here, so the
// glyph that a dialog would paint into its caption (or the caption's help button) is a small
// button at the top right of the client area; a click on it reaches the window as the help
// click of its caption: WM_NCLBUTTONDOWN with HTHELP and the screen point.
#pragma once

#include <ui/image_list.h>
#include <ui/window.h>

class CHelpGlyph : public ui::Window {
  public:
    static constexpr int kSize = 16;

    // Shows the glyph in `owner` when its styles ask for help (WS_EX_CONTEXTHELP with a
    // system menu) and keeps it at the client area's top right; hides it otherwise.
    void Update(ui::Window* owner);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

// Whether a window's styles ask for the help glyph.
bool WantsHelpGlyph(ui::HWND hwnd);
// The module's image list of the glyph (bitmap 28637, 16-pixel images, mask 0x808000), made on
// first use; null when the module has no such bitmap.
ui::ImageList* GetHelpGlyphImages();
