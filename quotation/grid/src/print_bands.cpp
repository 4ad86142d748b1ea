// The header and footer bands of printed pages.
#include "grid/print_bands.h"

#include <cstdint>
#include <cstdio>

#include "chart/public_data.h"

namespace {

// The display settings' fonts are sized in pixels of the screen.
constexpr int kScreenLogPixels = 96;

}  // namespace

// Returns a new font that the caller owns and leaves the shared one unchanged. When the id has no
// font or its description cannot be read, the result is empty, so callers test GetSafeHandle.
ui::Font CopyPrintFont(int16_t id, bool bold, const ui::DC* dc) {
    ui::Font font;
    ui::LOGFONT lf;
    if (ui::HFONT source = GetPublicData()->GetFont(id); source && ui::GetObject(source, &lf)) {
        if (bold) lf.lfWeight = 700;
        // A height of -16 pixels becomes (16 * 720 + 48) / 96 = 120 tenths, that is 12 points; the
        // 48 rounds to the nearest. Without a context, or with height 0, the screen size is kept.
        if (dc && lf.lfHeight != 0) {
            // Screen pixels to tenths of a point, then to the context's units.
            lf.lfHeight = int((int64_t(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) * 720 +
                               kScreenLogPixels / 2) /
                              kScreenLogPixels);
            font.Attach(ui::CreatePointFontIndirect(lf, dc));
        } else {
            font.CreateFontIndirect(lf);
        }
    }
    return font;
}

void PrintHeaderBand(ui::DC& dc, const ui::Rect& band, const std::string& title,
                     const std::string& subTitle) {
    const int oldMode = dc.SetBkMode(ui::TRANSPARENT);
    const ui::Font font = CopyPrintFont(kPrintTitleFontId, false, &dc);
    // If the font is missing, the context's current one is used and 0 marks that there is nothing
    // to restore.
    const ui::HGDIOBJ old = font.GetSafeHandle() ? dc.SelectObject(font) : 0;
    const ui::UINT flags = ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX;
    ui::Rect r = band;
    dc.DrawText(title, &r, ui::DT_CENTER | flags);
    // Declared outside the block below so that it outlives its use: a font must not be destroyed
    // while it is selected.
    const ui::Font bold =
        subTitle.empty() ? ui::Font() : CopyPrintFont(kPrintTitleFontId, true, &dc);
    if (!subTitle.empty()) {
        if (bold.GetSafeHandle()) dc.SelectObject(bold);
        r = band;
        dc.DrawText(subTitle, &r, ui::DT_RIGHT | flags);
    }
    if (old) dc.SelectObject(old);
    dc.SetBkMode(oldMode);
    const ui::HGDIOBJ oldPen = dc.SelectStockObject(ui::BLACK_PEN);
    dc.MoveTo(band.left, band.bottom);
    dc.LineTo(band.right, band.bottom);
    dc.SelectObject(oldPen);
}

void PrintFooterBand(ui::DC& dc, const ui::Rect& band, int page, int pages, std::time_t now,
                     int charHeight) {
    dc.MoveTo(band.left, band.top);
    dc.LineTo(band.right, band.top);
    const ui::Font font = CopyPrintFont(kPrintFooterFontId, true, &dc);
    const ui::HGDIOBJ old = font.GetSafeHandle() ? dc.SelectObject(font) : 0;
    const int oldMode = dc.SetBkMode(ui::TRANSPARENT);
    ui::Rect r = band;
    // Lowers the text by half a character, away from the line. DT_NOCLIP lets it run past the
    // shifted rectangle.
    r.OffsetRect(0, charHeight / 2);
    char text[64];
    std::snprintf(text, sizeof text, "第 %d 页,共 %d 页", page, pages);
    const ui::UINT flags = ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOCLIP | ui::DT_NOPREFIX;
    ui::Rect left = r;
    dc.DrawText(text, &left, ui::DT_LEFT | flags);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so month 0 prints as 01.
    std::snprintf(text, sizeof text, "%04i/%02i/%02i-%02i:%02i:%02i", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    ui::Rect right = r;
    dc.DrawText(text, &right, ui::DT_RIGHT | flags);
    dc.SetBkMode(oldMode);
    if (old) dc.SelectObject(old);
}
