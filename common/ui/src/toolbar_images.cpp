/*
 * Draws equally sized images cut from one wide bitmap, the well, with one colour optionally left
 * transparent. A drawing pass is PrepareDraw, any number of Draw calls, then EndDraw; the pass
 * selects the well into a context shared by all sets, so the passes of two sets must not overlap.
 * The functions at the end keep one shared set for the small glyphs and load it on first use.
 */
#include "common/ui/toolbar_images.h"

#include "common/ui/control_pictures.h"
#include "ui/bitmap_io.h"
#include "ui/system.h"

using namespace ui;

namespace {

// Two contexts shared by every image set of the thread that draws them: one holds the well,
// one a 1-bit work bitmap.
struct SharedContexts {
    DC well;
    DC mono;
    SharedContexts() {
        well.CreateCompatibleDC(nullptr);
        mono.CreateCompatibleDC(nullptr);
    }
};
SharedContexts& Shared() {
    static SharedContexts s;
    return s;
}

}  // namespace

// Touching the shared contexts here makes them older than any image set, so they are destroyed
// after a static set, whose destructor still needs them in EndDraw.
CTavToolBarImages::CTavToolBarImages() { Shared(); }

CTavToolBarImages::~CTavToolBarImages() { EndDraw(); }

void CTavToolBarImages::UpdateCount() {
    const Size s = m_hbmImageWell ? GetBitmapDimension(m_hbmImageWell.handle()) : Size();
    // A remainder is ignored: a well 100 wide with images 9 wide counts 11. With no well or no
    // width the count is 0, and Draw refuses every index.
    m_nCount = m_sizeImage.cx > 0 ? s.cx / m_sizeImage.cx : 0;
}

bool CTavToolBarImages::Load(UINT resourceId, HINSTANCE module) {
    // The old well goes first, so a failed load leaves the set empty with a count of 0.
    m_hbmImageWell.DeleteObject();
    const HBITMAP bmp = LoadBitmap(module, resourceId, true);
    if (bmp) m_hbmImageWell.Attach(bmp);
    UpdateCount();
    return bmp != 0;
}

// Replaces four fixed colours by the user's system colours. Only exact matches change; other
// shades stay as they are.
void CTavToolBarImages::MapTo3dColors() {
    if (!m_hbmImageWell) return;
    std::string px;
    if (!GetBitmapPixels(m_hbmImageWell.handle(), &px)) return;
    const Size s = GetBitmapDimension(m_hbmImageWell.handle());
    const struct {
        COLORREF from;
        int to;
    } map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
               {RGB(128, 128, 128), COLOR_BTNSHADOW},
               {RGB(192, 192, 192), COLOR_BTNFACE},
               {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    // Each pixel takes four bytes in the order blue, green, red and one that is left alone.
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        auto* p = reinterpret_cast<unsigned char*>(&px[i]);
        const COLORREF c = RGB(p[2], p[1], p[0]);
        for (const auto& m : map) {
            if (c != m.from) continue;
            const COLORREF to = GetSysColor(m.to);
            p[0] = std::uint8_t(GetBValue(to));
            p[1] = std::uint8_t(GetGValue(to));
            p[2] = std::uint8_t(GetRValue(to));
            break;
        }
    }
    m_hbmImageWell.Attach(CreateBitmapFromPixels(s.cx, s.cy, px.data(), false, false));
    UpdateCount();
}

bool CTavToolBarImages::PrepareDraw() {
    if (!m_hbmImageWell) return false;
    SharedContexts& sc = Shared();
    // A non-zero m_oldWell also marks the pass as open; Draw checks it.
    m_oldWell = sc.well.SelectObject(m_hbmImageWell);
    if (!m_oldWell) return false;
    if (!m_bmpMono.CreateBitmap(m_sizeImage.cx + 2, m_sizeImage.cy + 2, 1, 1) ||
        !(m_oldMono = sc.mono.SelectObject(m_bmpMono))) {
        sc.well.SelectObject(m_oldWell);
        m_oldWell = 0;
        m_bmpMono.DeleteObject();
        return false;
    }
    if (m_clrTransparent != CLR_INVALID) {
        m_dcMem = std::make_unique<DC>();
        if (!m_dcMem->CreateCompatibleDC(nullptr) ||
            !m_bmpMem.CreateCompatibleBitmap(nullptr, m_sizeImage.cx + 2, m_sizeImage.cy + 2)) {
            // EndDraw takes back the two selections already made, so a failed start leaves nothing
            // in the shared contexts.
            EndDraw();
            return false;
        }
        m_oldMem = m_dcMem->SelectObject(m_bmpMem);
    }
    return true;
}

bool CTavToolBarImages::Draw(DC* dc, int x, int y, int index) {
    if (index < 0 || index >= m_nCount || !m_oldWell) return false;
    SharedContexts& sc = Shared();
    const int w = m_sizeImage.cx, h = m_sizeImage.cy;
    if (m_clrTransparent != CLR_INVALID && m_dcMem) {
        m_dcMem->FillSolidRect(Rect(0, 0, w, h), GetSysColor(COLOR_BTNFACE));
        // Image 3 of a set 9 wide starts at column 27. It goes through the set's own context, so
        // the colour changes in TransparentBlt do not touch the shared one.
        m_dcMem->BitBlt(0, 0, w, h, &sc.well, index * w, 0, SRCCOPY);
        TransparentBlt(dc, x, y, w, h, m_dcMem.get(), 0, 0, m_clrTransparent);
    } else {
        dc->BitBlt(x, y, w, h, &sc.well, index * w, 0, SRCCOPY);
    }
    return true;
}

// Puts the former bitmaps back before deleting its own, because GDI does not delete a bitmap that
// is still selected. The handles are zeroed, so a second call or one without a pass does no harm.
void CTavToolBarImages::EndDraw() {
    SharedContexts& sc = Shared();
    if (m_oldMono) sc.mono.SelectObject(m_oldMono);
    m_oldMono = 0;
    m_bmpMono.DeleteObject();
    if (m_oldWell) sc.well.SelectObject(m_oldWell);
    m_oldWell = 0;
    if (m_dcMem) {
        if (m_oldMem) m_dcMem->SelectObject(m_oldMem);
        m_oldMem = 0;
        m_dcMem.reset();
        m_bmpMem.DeleteObject();
    }
}

void CTavToolBarImages::TransparentBlt(DC* dest, int x, int y, int width, int height, DC* src,
                                       int xSrc, int ySrc, COLORREF transparent) {
    // A colour copy of the source.
    DC copy;
    copy.CreateCompatibleDC(nullptr);
    Bitmap copyBmp;
    copyBmp.CreateCompatibleBitmap(nullptr, width, height);
    const HGDIOBJ oldCopy = copy.SelectObject(copyBmp);
    copy.BitBlt(0, 0, width, height, src, xSrc, ySrc, SRCCOPY);
    // The mask: transparent pixels 1.
    DC mask;
    mask.CreateCompatibleDC(nullptr);
    Bitmap maskBmp;
    maskBmp.CreateBitmap(width, height, 1, 1);
    const HGDIOBJ oldMask = mask.SelectObject(maskBmp);
    // A copy from colour to 1-bit sets the pixels that equal the source's background colour to 1
    // and all others to 0.
    const COLORREF oldBk = src->SetBkColor(transparent);
    mask.BitBlt(0, 0, width, height, src, xSrc, ySrc, SRCCOPY);
    src->SetBkColor(oldBk);
    // Transparent pixels of the copy become black.
    copy.SetBkColor(RGB(0, 0, 0));
    // A copy from 1-bit to colour paints 1 in the background colour and 0 in the text colour. Here
    // 1 is black and clears the pixel, while 0 is white and keeps it.
    copy.SetTextColor(RGB(255, 255, 255));
    copy.BitBlt(0, 0, width, height, &mask, 0, 0, SRCAND);
    // The destination keeps its pixels under the transparent ones and gets the rest.
    const COLORREF destBk = dest->SetBkColor(RGB(255, 255, 255));
    // The colours are the other way round for the destination: an opaque pixel is first cleared to
    // black and then takes the copy's colour, while a transparent one is kept and combined with
    // black, which changes nothing.
    const COLORREF destText = dest->SetTextColor(RGB(0, 0, 0));
    dest->BitBlt(x, y, width, height, &mask, 0, 0, SRCAND);
    dest->BitBlt(x, y, width, height, &copy, 0, 0, SRCPAINT);
    dest->SetBkColor(destBk);
    dest->SetTextColor(destText);
    // The bitmaps are destroyed before their contexts at the end of the function, so they must be
    // deselected first.
    mask.SelectObject(oldMask);
    copy.SelectObject(oldCopy);
}

CTavToolBarImages& SharedToolBarImages() {
    static CTavToolBarImages images;
    return images;
}

bool EnsureGlyphImages() {
    CTavToolBarImages& set = SharedToolBarImages();
    if (set.GetImageWell()) return true;
    // The size must be known before Load, which divides the well's width by it.
    set.SetImageSize(Size(9, 9));
    if (!set.Load(kGlyphBitmapId)) return false;
    set.SetTransparentColor(RGB(255, 0, 255));
    set.MapTo3dColors();
    return true;
}

void DrawGlyph(DC* dc, int index, const Rect& rect) {
    if (!EnsureGlyphImages()) return;
    CTavToolBarImages& set = SharedToolBarImages();
    if (!set.PrepareDraw()) return;
    // Only the top left corner of rect counts; the glyph is neither scaled nor centred.
    set.Draw(dc, rect.left, rect.top, index);
    set.EndDraw();
}
