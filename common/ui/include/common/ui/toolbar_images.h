// An image list kept in one bitmap, the image well: images side by side, 3-D colour mapping and
// drawing with a transparent colour. One process-wide set holds the 9 x 9 glyphs that the image
// buttons draw on their faces.
#pragma once

#include <memory>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/resources.h"

class CTavToolBarImages {
  public:
    CTavToolBarImages();
    ~CTavToolBarImages();
    CTavToolBarImages(const CTavToolBarImages&) = delete;
    CTavToolBarImages& operator=(const CTavToolBarImages&) = delete;

    void SetImageSize(ui::Size s) { m_sizeImage = s; }
    ui::Size GetImageSize() const { return m_sizeImage; }
    int GetCount() const { return m_nCount; }
    void SetTransparentColor(ui::COLORREF c) { m_clrTransparent = c; }
    ui::COLORREF GetTransparentColor() const { return m_clrTransparent; }
    ui::HBITMAP GetImageWell() const { return m_hbmImageWell.handle(); }

    // From a bitmap resource of the module (the current one when null), with the greys mapped
    // to the 3-D colours. False when it cannot be loaded.
    bool Load(ui::UINT resourceId, ui::HINSTANCE module = nullptr);
    // Black, 128-grey, 192-grey and white become the button text, shadow, face and highlight.
    void MapTo3dColors();

    bool PrepareDraw();
    bool Draw(ui::DC* dc, int x, int y, int index);
    void EndDraw();

    // Copies the source area except the pixels of the transparent colour, through a mask.
    static void TransparentBlt(ui::DC* dest, int x, int y, int width, int height, ui::DC* src,
                               int xSrc, int ySrc, ui::COLORREF transparent);

  private:
    void UpdateCount();

    ui::Size m_sizeImage{16, 15};
    ui::Bitmap m_hbmImageWell;
    int m_nCount = 0;
    ui::COLORREF m_clrTransparent = ui::CLR_INVALID;
    // The intermediate surface of a transparent draw.
    std::unique_ptr<ui::DC> m_dcMem;
    ui::Bitmap m_bmpMem;
    ui::HGDIOBJ m_oldMem = 0;
    // While drawing: what the shared contexts held before.
    ui::HGDIOBJ m_oldWell = 0;
    ui::HGDIOBJ m_oldMono = 0;
    ui::Bitmap m_bmpMono;
};

// The shared set of 9 x 9 glyphs (bitmap 16129 on magenta), loaded on first use.
CTavToolBarImages& SharedToolBarImages();
bool EnsureGlyphImages();
// Draws one glyph at the rectangle's top left; nothing when the glyphs cannot be loaded.
void DrawGlyph(ui::DC* dc, int index, const ui::Rect& rect);
