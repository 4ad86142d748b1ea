// Shared drawing helpers of the charts and tables.
#include "chart/draw_helpers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "chart/public_data.h"
#include "common/ui/data_tip.h"
#include "ui/win_app.h"

namespace {

// The low four bits of the DT_ formats: centre 1, right 2, vertical centre 4 and bottom 8.
constexpr ui::UINT kAlignBits = 0xF;

// Selects a GDI object for the scope and puts the previous one back.
class SelectScope {
  public:
    // A null object selects nothing and leaves previous_ at 0, so the destructor does nothing
    // either. Callers use this to say "keep the current font".
    SelectScope(ui::DC* dc, ui::HGDIOBJ object) : dc_(dc), previous_(object ? dc->SelectObject(object) : 0) {}
    ~SelectScope() {
        if (previous_) dc_->SelectObject(previous_);
    }
    // A copy would put the old object back a second time, at the wrong moment.
    SelectScope(const SelectScope&) = delete;
    SelectScope& operator=(const SelectScope&) = delete;

  private:
    ui::DC* dc_;
    ui::HGDIOBJ previous_;
};

// Takes one byte of a colour: shift 0 is red, 8 green and 16 blue.
int Channel(ui::COLORREF colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

// Each channel is cut to its low byte, so a value out of range wraps instead of stopping: 256
// becomes 0.
ui::COLORREF MakeColour(int r, int g, int b) {
    return static_cast<ui::COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Measures text in another font and leaves the DC's own font selected afterwards.
ui::Size Measure(ui::DC* dc, std::string_view text, ui::HFONT font) {
    SelectScope scope(dc, font);
    return dc->GetTextExtent(text);
}

}  // namespace

// Draws text in a rectangle, with the digits after the decimal point in a font of their own if one
// is given, and returns the left edge computed for the text. A negative length, or one past the
// end, means the whole text.
int DrawAlignedText(ui::DC* dc, std::string_view whole, int length, const ui::Rect& rect,
                    ui::UINT format, ui::HFONT decimalsFont, bool textOut) {
    if (!dc) return rect.left;
    std::string_view text = whole;
    if (length >= 0 && static_cast<size_t>(length) < text.size()) text = text.substr(0, length);

    const ui::Size size = dc->GetTextExtent(text);
    int top = rect.top;
    if (format & ui::DT_BOTTOM)
        top = rect.bottom - size.cy;
    else if (format & ui::DT_VCENTER)
        top = rect.top + (rect.Height() - size.cy) / 2;
    // Text taller than the rectangle starts at its top edge instead of above it; the left edge is
    // limited in the same way.
    top = std::max(top, static_cast<int>(rect.top));
    int left = rect.left;
    if (format & ui::DT_RIGHT)
        left = rect.right - size.cx;
    else if (format & ui::DT_CENTER)
        left = rect.left + (rect.Width() - size.cx) / 2;
    left = std::max(left, static_cast<int>(rect.left));

    const size_t point = base::FindChar(text, '.');
    // Without a decimal point, a decimals font and the single-line flag, one DrawText call does
    // all the work, including the alignment.
    if (point == std::string_view::npos || !decimalsFont || !(format & ui::DT_SINGLELINE)) {
        ui::Rect r = rect;
        dc->DrawText(text, &r, format);
        return left;
    }

    const std::string_view integral = text.substr(0, point);
    // The point itself is left out; the change of font marks the place. "12.34%" is drawn as "12",
    // "34" and "%".
    std::string_view decimals = text.substr(point + 1);
    std::string_view percent;
    if (base::FindChar(decimals, '%') != std::string_view::npos) {
        // Removes the last character, so the percent sign is expected at the very end.
        decimals.remove_suffix(1);
        percent = "%";
    }
    const int w1 = dc->GetTextExtent(integral).cx;
    const int w2 = Measure(dc, decimals, decimalsFont).cx;
    const int w3 = percent.empty() ? 0 : dc->GetTextExtent(percent).cx;
    // The left edge is worked out again, because the pieces are not as wide as the text measured
    // in one font.
    const int total = w1 + w2 + w3;
    if (format & ui::DT_RIGHT)
        left = rect.right - total;
    else if (format & ui::DT_CENTER)
        left = rect.left + (rect.Width() - total) / 2;
    left = std::max(left, static_cast<int>(rect.left));
    // The position is already computed, so the alignment bits must go; otherwise DrawText would
    // align every piece again within the remaining rectangle.
    const ui::UINT pieceFormat = format & ~kAlignBits;

    ui::Rect r(left, top, rect.right, rect.bottom);
    // Draws one piece and moves r.left past it, so the pieces must be drawn from left to right.
    auto piece = [&](std::string_view s, ui::HFONT font, int width) {
        SelectScope scope(dc, font);
        if (textOut)
            dc->TextOut(r.left, top, s);
        else
            dc->DrawText(s, &r, pieceFormat);
        r.left += width;
    };
    piece(integral, 0, w1);
    piece(decimals, decimalsFont, w2);
    if (!percent.empty()) {
        // Gives the percent sign four more pixels on the right before DrawText clips it.
        r.right += 4;
        piece(percent, 0, w3);
    }
    return left;
}

// Draws a text whose first character is its sign and returns the width of the drawn part. A
// negative style.colour means the colour follows the sign: rise, fall, or flat for any other
// character.
int DrawSignedText(const CPublicData& data, ui::DC* dc, std::string_view text, int x, int y,
                   const SignedTextStyle& style) {
    if (text.empty() || !dc) return 0;
    const char sign = text[0];
    const bool signedText = sign == '+' || sign == '-';
    ui::COLORREF colour;
    if (style.colour >= 0)
        colour = static_cast<ui::COLORREF>(style.colour);
    else
        colour = data.GetColor(sign == '+' ? kColorRise : sign == '-' ? kColorFall : kColorFlat);
    // Removes the first character whatever it is, so without keepSign an unsigned text needs a
    // filler in front. The measurement below must come after this.
    if (!style.keepSign) text.remove_prefix(1);

    const ui::Size size = dc->GetTextExtent(text);
    // With rightAlign, x is the right edge of the text.
    const int start = style.rightAlign ? x - size.cx : x;
    const ui::COLORREF previous = dc->SetTextColor(colour);

    if (style.marker && signedText) {
        const int bandTop = y;
        const int bandHeight = style.bottom > 0 ? style.bottom - y : size.cy;
        // Centres the symbol, taken as 10 pixels high: y 100 and bottom 130 give 110.
        const int markerY = bandTop + (bandHeight - 10) / 2;
        // The marker stands in the 10 pixels left of the text, so the caller has to keep them
        // free. It is drawn even when style.draw is off; 1 points up and 0 down.
        DrawSmallSymbol(dc, start - 10, markerY, colour, sign == '+' ? 1u : 0u);
    }
    if (style.draw) {
        if (style.rectFormat != 0) {
            ui::Rect r(start, y, std::min(start + static_cast<int>(size.cx), style.rightLimit),
                       style.bottom);
            if (style.background >= 0 && !r.IsRectEmpty()) {
                // The background stays two pixels short of the top and bottom.
                ui::Rect band = r;
                band.top += 2;
                band.bottom -= 2;
                dc->FillSolidRect(band, static_cast<ui::COLORREF>(style.background));
            }
            dc->DrawText(text, &r, style.rectFormat);
        } else {
            dc->TextOut(start, y, text);
        }
    }
    dc->SetTextColor(previous);
    return size.cx;
}

// Draws a small filled symbol at x, y. The high word of style is the shape and a nonzero low word
// selects its variant: 0x10001 is shape 1 as an arrow pointing up. Unknown shapes draw nothing.
void DrawSmallSymbol(ui::DC* dc, int x, int y, ui::COLORREF colour, uint32_t style) {
    if (!dc) return;
    const int shape = static_cast<int>(style >> 16);
    const bool variant = (style & 0xFFFF) != 0;
    std::vector<ui::Point> points;
    bool outline = true;
    auto absolute = [&](std::initializer_list<ui::Point> pts) {
        for (ui::Point p : pts) points.emplace_back(x + p.x, y + p.y);
    };
    switch (shape) {
        case 0:
            if (variant)
                absolute({{0, 8}, {8, 8}, {4, 0}});
            else
                absolute({{0, 2}, {8, 2}, {4, 10}});
            break;
        case 1:
            outline = false;
            if (variant)
                absolute({{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}});
            else
                absolute({{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}});
            break;
        case 2:
            absolute({{0, 0}, {4, 4}, {0, 8}});
            break;
        case 3:
            outline = false;
            if (variant)
                absolute({{0, 6}, {3, 6}, {3, 12}, {9, 12}, {9, 6}, {12, 6}, {6, 0}});
            else
                absolute({{0, 6}, {6, 12}, {12, 6}, {9, 6}, {9, 0}, {3, 0}, {3, 6}});
            break;
        case 4:
            // Shape 4 exists only as a variant.
            if (!variant) return;
            absolute({{2, 2}, {2, 8}, {8, 8}, {8, 1}});
            break;
        default:
            return;
    }
    // Pen and brush are declared before the scopes, so the scopes end first and the DC no longer
    // holds them when they are destroyed.
    ui::Pen pen(ui::PS_SOLID, 1, colour);
    ui::Brush brush(colour);
    SelectScope penScope(dc, pen.handle());
    SelectScope brushScope(dc, brush.handle());
    const int n = static_cast<int>(points.size());
    // Polyline doesn't close the figure; Polygon below closes and fills it.
    if (outline) dc->Polyline(points.data(), n);
    dc->Polygon(points.data(), n);
}

// Fades line by line from colour to the grey whose three channels equal level, downwards for
// direction 0 and otherwise to the right.
void FillGradient(ui::DC* dc, const ui::Rect& rect, int direction, float level,
                  ui::COLORREF colour) {
    if (!dc) return;
    int span = direction == 0 ? rect.Height() : rect.Width();
    // Only prevents a division by zero; lines below stays 0, so an empty rectangle draws nothing.
    if (span == 0) span = 1;
    const float r = static_cast<float>(Channel(colour, 0));
    const float g = static_cast<float>(Channel(colour, 8));
    const float b = static_cast<float>(Channel(colour, 16));
    const float stepR = (r - level) / span;
    const float stepG = (g - level) / span;
    const float stepB = (b - level) / span;
    const int lines = direction == 0 ? rect.Height() : rect.Width();
    for (int k = 0; k < lines; ++k) {
        const ui::COLORREF c = MakeColour(static_cast<int>(r - k * stepR),
                                          static_cast<int>(g - k * stepG),
                                          static_cast<int>(b - k * stepB));
        ui::Pen pen(ui::PS_SOLID, 1, c);
        SelectScope scope(dc, pen.handle());
        if (direction == 0) {
            dc->MoveTo(rect.left, rect.top + k);
            dc->LineTo(rect.right, rect.top + k);
        } else {
            dc->MoveTo(rect.left + k, rect.top);
            dc->LineTo(rect.left + k, rect.bottom);
        }
    }
}

// Fades from start towards end in one-pixel strips. With vertical set the strips stand upright and
// the colour changes from left to right.
void FillGradientBands(ui::DC* dc, const ui::Rect& rect, ui::COLORREF start, ui::COLORREF end,
                       bool vertical) {
    if (!dc || rect.Width() <= 0 || rect.Height() <= 0) return;
    const int n = vertical ? rect.Width() : rect.Height();
    const ui::HGDIOBJ oldPen = dc->GetCurrentPen();
    const ui::HGDIOBJ oldBrush = dc->GetCurrentBrush();
    for (int k = 0; k < n; ++k) {
        auto mix = [&](int shift) {
            const int s = Channel(start, shift);
            // Multiplies before dividing to keep the integer precision: 0 to 255 at strip 50 of
            // 100 gives 127, whereas dividing first would always give 0.
            return s + (Channel(end, shift) - s) * k / n;
        };
        const ui::COLORREF c = MakeColour(mix(0), mix(8), mix(16));
        ui::Pen pen(ui::PS_SOLID, 1, c);
        ui::Brush brush(c);
        dc->SelectObject(pen.handle());
        dc->SelectObject(brush.handle());
        if (vertical)
            dc->Rectangle(rect.left + k, rect.top, rect.left + k + 1, rect.bottom);
        else
            dc->Rectangle(rect.left, rect.top + k, rect.right, rect.top + k + 1);
        // The old objects go back before pen and brush are destroyed at the end of each pass.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    }
}

// Style 1 draws a column with a top and a right side; any other style is a flat fade by
// FillGradient.
void Draw3DColumn(ui::DC* dc, const ui::Rect& rect, int style, float level, ui::COLORREF colour) {
    if (!dc) return;
    if (style != 1) {
        FillGradient(dc, rect, 0, level, colour);
        return;
    }
    // The depth is a quarter of the width: 20 pixels wide gives 5.
    const int d = std::abs((rect.right - rect.left) / 4);
    ui::Rect front = rect;
    front.NormalizeRect();
    // For style 1, level carries the face colour as a number, not a grey level.
    const ui::COLORREF faceColour = static_cast<ui::COLORREF>(static_cast<int64_t>(level));
    FillGradientBands(dc, front, faceColour, 0, true);
    // Clears the low four bits of each channel, which darkens the colour slightly: 0x3C3CFF
    // becomes 0x3030F0.
    const ui::COLORREF shade = faceColour & 0x00F0F0F0;
    ui::Pen pen(ui::PS_SOLID, 1, shade);
    ui::Brush brush(shade);
    SelectScope penScope(dc, pen.handle());
    SelectScope brushScope(dc, brush.handle());
    const ui::Point top[] = {{rect.right, rect.top},
                             {rect.right + d, rect.top - d},
                             {rect.left + d, rect.top - d},
                             {rect.left, rect.top}};
    dc->Polygon(top, 4);
    const ui::Point side[] = {{rect.right, rect.top},
                              {rect.right + d, rect.top - d},
                              {rect.right + d, rect.bottom - d},
                              {rect.right, rect.bottom}};
    dc->Polygon(side, 4);
}

// Draws an image, with a dotted frame around it when bit 0x4 of style is set. An empty frame
// rectangle stands for a default one of 11 by 13 pixels.
bool DrawIconItem(const CPublicData& data, const ui::ImageList* images, ui::DC* dc, int index,
                  int x, int y, ui::UINT style, const ui::Rect& frame) {
    if (!images || !dc) return false;
    if (style & 0x4) {
        ui::Rect r = frame.IsRectEmpty() ? ui::Rect(x - 1, y, x + 10, y + 13) : frame;
        ui::Pen pen(ui::PS_DOT, 1, ui::InvertColor(data.GetColor(kColorBackground)));
        SelectScope penScope(dc, pen.handle());
        // The null brush keeps Rectangle from filling the inside.
        SelectScope brushScope(dc, ui::GetStockObject(ui::NULL_BRUSH));
        dc->Rectangle(r);
        // The bit has been used up here and must not reach the image list as a drawing style.
        style &= ~0x4u;
    }
    return images->Draw(dc, index, ui::Point(x, y), style);
}

// Builds a slightly smaller, underlined copy of source in target. Returns target, or null if it is
// missing, the source can't be read or the font can't be created.
ui::Font* MakeUnderlineFont(ui::Font* target, ui::HFONT source) {
    if (!target) return nullptr;
    ui::LOGFONT lf;
    if (!ui::GetObject(source, &lf)) return nullptr;
    // Height 0 means "default" and can't be made smaller, so the whole description is taken from
    // the system font.
    if (lf.lfHeight == 0 && !ui::GetObject(ui::GetStockObject(ui::SYSTEM_FONT), &lf)) return nullptr;
    const std::string_view face(lf.lfFaceName);
    if (face.empty() || base::EqualsNoCase(face, "System")) {
        ui::SetFaceName(&lf, "宋体");
        lf.lfWidth = 0;
        lf.lfCharSet = 1;
        lf.lfHeight = -lf.lfHeight;
    }
    // Moves the height two units towards zero whatever its sign. A "System" font of 16 becomes -16
    // above and then -14.
    if (lf.lfHeight < 0)
        lf.lfHeight += 2;
    else if (lf.lfHeight > 0)
        lf.lfHeight -= 2;
    lf.lfUnderline = 1;
    if (!target->CreateFontIndirect(lf)) return nullptr;
    return target;
}

void ShowTipBox(ui::Point position, std::string_view title, std::string_view text,
                unsigned flags) {
    DataTipRequest request;
    request.x = position.x;
    request.y = position.y;
    request.title = std::string(title);
    request.text = std::string(text);
    request.flags = flags;
    ui::WinApp* app = ui::GetApp();
    // Without an application object the request carries a null window.
    request.window = app ? app->GetMainWnd() : nullptr;
    ShowDataTip(request);
}

void HideDataTip() {
    DataTipRequest request;
    request.hide = 1;
    ShowDataTip(request);
}

// Returns the same brush, or null if there is none or it can't be created, so the result can be
// tested directly.
ui::Brush* RecreateSolidBrush(ui::Brush* brush, ui::COLORREF colour) {
    if (!brush) return nullptr;
    return brush->CreateSolidBrush(colour) ? brush : nullptr;
}
