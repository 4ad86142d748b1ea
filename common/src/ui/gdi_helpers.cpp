/*
 * Keeps one shared set of drawing resources (system colours, brushes, fonts and text heights) and
 * offers helpers that create fonts and load, save and draw bitmaps. The set is built at the first
 * GetGlobalGdiData call: colours first, then the brushes made from them, then the fonts, and last
 * the text heights measured with those fonts. Saving a window copies its client area into a
 * bitmap, packs that through BitmapToDIB and lets WriteDIBFile put the file header in front. PNG
 * resources are premultiplied on loading, the form that the per-pixel alpha in DrawBitmapBlend
 * expects.
 */
#include "common/gdi_helpers.h"

#include <base/file.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/bitmap_io.h"
#include "ui/system.h"
#include "ui/window.h"

namespace {

// The least length WriteDIBFile accepts, which also keeps its reads of bytes 0 to 3, 14 and 15
// inside the data.
constexpr size_t kInfoHeaderSize = 40;
constexpr uint32_t kBitFields = 3;

// The menu font of the system. The window layer has no non-client metrics, so the stock GUI
// font stands for it: a GB2312 font, as on the Chinese systems the suite is made for.
ui::LOGFONT MenuFontDescription() {
    ui::LOGFONT lf;
    ui::GetObject(ui::GetStockObject(ui::DEFAULT_GUI_FONT), &lf);
    return lf;
}

// Metrics belong to the font selected in the DC, so the font goes in for the measurement and the
// old one is put back after it. Without a font the result is just the margin of 2.
int CharacterHeight(ui::DC* dc, const ui::Font& font) {
    if (!font) return 2;
    const ui::HGDIOBJ old = dc->SelectObject(font.handle());
    ui::TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    dc->SelectObject(old);
    return tm.tmHeight + 2;
}

// Low byte first, as bitmap files store numbers: 0x4D42 becomes 0x42, 0x4D, the letters "BM".
void Put16(std::string* out, uint16_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>(v >> 8));
}

void Put32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads four bytes, low byte first, by starting at the highest one. The caller must make sure that
// at + 3 lies inside bytes.
uint32_t Get32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    // The cast to uint8_t keeps a char of 0x80 or above from being sign-extended over the higher
    // bytes.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// Premultiplies 32-bit B, G, R, A pixels: each colour times alpha / 255, the factor in single
// precision, the product cut toward zero.
void Premultiply(std::vector<uint8_t>* pixels) {
    // The bound i + 3 skips an incomplete pixel at the end instead of reading past it.
    for (size_t i = 0; i + 3 < pixels->size(); i += 4) {
        uint8_t* p = pixels->data() + i;
        const float factor = static_cast<float>(p[3]) / 255.0f;
        // With alpha 128 the factor is about 0.502, so 200 becomes 100.39 and is stored as 100.
        // Alpha 255 leaves the colours alone and alpha 0 makes them 0.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(static_cast<float>(p[c]) * factor);
    }
}

}  // namespace

void ResetSolidBrush(ui::Brush* brush, ui::COLORREF color) {
    if (brush != nullptr) brush->CreateSolidBrush(color);
}

// --- the set --------------------------------------------------------------------------------

GlobalGdiData::GlobalGdiData() {
    UpdateSysColors();

    const ui::LOGFONT menu = MenuFontDescription();
    ui::LOGFONT lf;
    lf.lfCharSet = ui::DEFAULT_CHARSET;
    lf.lfHeight = menu.lfHeight;
    lf.lfWeight = menu.lfWeight;
    lf.lfItalic = menu.lfItalic;
    std::memcpy(lf.lfFaceName, menu.lfFaceName, sizeof lf.lfFaceName);
    // Western menu fonts give way to Tahoma, which the window layer always resolves (to its sans
    // face); on other character sets the menu font's face stays.
    if (menu.lfCharSet <= 2) ui::SetFaceName(&lf, "Tahoma");

    regularFont.CreateFontIndirect(lf);
    // One description serves three fonts in turn, so the underline has to be cleared again before
    // the bold font is made.
    lf.lfUnderline = 1;
    underlineFont.CreateFontIndirect(lf);
    lf.lfUnderline = 0;
    lf.lfWeight = ui::FW_BOLD;
    boldFont.CreateFontIndirect(lf);

    ui::LOGFONT vertical;
    if (ui::GetObject(ui::GetStockObject(ui::DEFAULT_GUI_FONT), &vertical)) {
        // Angles are in tenths of a degree: the text line of verticalFont runs at 270 degrees,
        // that of verticalCaptionFont at 90. If the stock font cannot be described, neither font
        // is made and verticalTextHeight comes out as 2.
        vertical.lfOrientation = 900;
        vertical.lfEscapement = 2700;
        vertical.lfHeight = menu.lfHeight;
        vertical.lfWeight = menu.lfWeight;
        vertical.lfItalic = menu.lfItalic;
        ui::SetFaceName(&vertical, "Arial");
        verticalFont.CreateFontIndirect(vertical);
        vertical.lfEscapement = 900;
        verticalCaptionFont.CreateFontIndirect(vertical);
    }

    // Has to follow the font creation, because CharacterHeight measures the finished fonts.
    UpdateTextMetrics();
    oldNt = false;  // an NT-family platform of a later version
    reserved = 0;
}

GlobalGdiData::~GlobalGdiData() {
    for (ui::HGDIOBJ& handle : extraHandles) {
        if (handle != 0) ui::DeleteObject(handle);
        handle = 0;
    }
}

// Reads all the colours before touching a brush, since the brushes, the colour pairs and the
// halftone mix are made from the fields set here.
void GlobalGdiData::UpdateSysColors() {
    faceColor = ui::GetSysColor(ui::COLOR_BTNFACE);
    shadowColor = ui::GetSysColor(ui::COLOR_BTNSHADOW);
    highlightColor = ui::GetSysColor(ui::COLOR_BTNHIGHLIGHT);
    textColor = ui::GetSysColor(ui::COLOR_BTNTEXT);
    frameColor = ui::GetSysColor(ui::COLOR_WINDOWFRAME);
    darkShadowColor = ui::GetSysColor(ui::COLOR_3DDKSHADOW);
    lightColor = ui::GetSysColor(ui::COLOR_3DLIGHT);
    greyTextColor = ui::GetSysColor(ui::COLOR_GRAYTEXT);
    selectionColor = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
    selectionTextColor = ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
    faceColor2 = faceColor;
    textColor2 = textColor;

    // Pair 0 gets the button face as its background and pairs 1 to 7 get white; the text colour is
    // the same for all eight.
    for (int i = 0; i < 8; ++i) {
        ColourPair& pair = colourPairs[i];
        pair.background = i == 0 ? faceColor : ui::RGB(255, 255, 255);
        pair.text = textColor;
        pair.word = 0;
        ResetSolidBrush(&pair.brush, pair.background);
    }
    ResetSolidBrush(&highlightBrush, highlightColor);
    ResetSolidBrush(&shadowBrush, shadowColor);
    ResetSolidBrush(&faceBrush2, faceColor2);
    ResetSolidBrush(&faceBrush, faceColor);
    ResetSolidBrush(&selectionBrush, selectionColor);
    ResetSolidBrush(&darkShadowBrush, darkShadowColor);

    ui::DC screen;
    screen.CreateCompatibleDC(nullptr);
    // A fresh memory context holds a monochrome bitmap; the screen's depth is that of a colour
    // bitmap.
    ui::Bitmap probe;
    probe.CreateCompatibleBitmap(nullptr, 1, 1);
    const ui::HGDIOBJ old = screen.SelectObject(probe.handle());
    bitsPerPixel = screen.GetDeviceCaps(ui::BITSPIXEL);
    // The probe is declared after the DC and so destroyed before it; it must be deselected by
    // then, as a bitmap still selected into a DC cannot be deleted.
    screen.SelectObject(old);

    if (bitsPerPixel <= 8) {
        // The checkerboard of face and highlight pixels.
        halftoneBrush.Attach(ui::CreateHalftoneBrush());
    } else {
        // Halfway from face to highlight for each channel: 192 and 255 give 192 + 63 / 2 = 223.
        // The difference is signed, so a highlight darker than the face works too.
        auto mid = [](int face, int highlight) { return face + (highlight - face) / 2; };
        ResetSolidBrush(&halftoneBrush,
                        ui::RGB(mid(ui::GetRValue(faceColor), ui::GetRValue(highlightColor)),
                                mid(ui::GetGValue(faceColor), ui::GetGValue(highlightColor)),
                                mid(ui::GetBValue(faceColor), ui::GetBValue(highlightColor))));
    }
}

// Measures in a memory DC, so no window is needed. Call it again after replacing regularFont or
// verticalFont, or the stored heights will describe the old fonts.
void GlobalGdiData::UpdateTextMetrics() {
    ui::DC screen;
    screen.CreateCompatibleDC(nullptr);
    regularTextHeight = CharacterHeight(&screen, regularFont);
    verticalTextHeight = CharacterHeight(&screen, verticalFont);
}

GlobalGdiData& GetGlobalGdiData() {
    static auto* data = new GlobalGdiData;  // never destroyed: the window layer may go first
    return *data;
}

// --- fonts ----------------------------------------------------------------------------------

ui::HFONT CreateGbFont(int height, std::string_view face, int style) {
    // Style bits here are 1 italic, 2 underline, 4 bold and 8 strikeout, so 5 means bold italic.
    // They differ from those of CreateFontByName, where 4 means italic. Without the bold bit the
    // weight is FW_THIN, not normal.
    return ui::CreateFont(height, 0, 0, 0, (style & 4) != 0 ? ui::FW_BOLD : ui::FW_THIN,
                          (style & 1) != 0, (style & 2) != 0, (style & 8) != 0, ui::GB2312_CHARSET,
                          ui::OUT_DEFAULT_PRECIS, ui::CLIP_DEFAULT_PRECIS, ui::PROOF_QUALITY, 6,
                          face);
}

std::unique_ptr<ui::Font> CreateFontByName(std::string_view face, int pointSize, int style) {
    // An empty face replaces the size and style as well, so the caller's values for those two are
    // dropped.
    if (face.empty()) {
        face = "宋体";
        pointSize = 16;
        style = 0;
    }
    ui::LOGFONT lf;
    // A negative height asks for the character height without internal leading. The number is used
    // as it stands, with no conversion from points to device units: 16 becomes -16.
    lf.lfHeight = -pointSize;
    // Style bits here are 2 bold, 4 italic and 8 underline, so 6 means bold italic.
    lf.lfWeight = (style & 2) != 0 ? ui::FW_BOLD : ui::FW_NORMAL;
    lf.lfItalic = (style & 4) != 0;
    lf.lfUnderline = (style & 8) != 0;
    lf.lfCharSet = ui::DEFAULT_CHARSET;
    ui::SetFaceName(&lf, face);
    auto font = std::make_unique<ui::Font>();
    if (!font->CreateFontIndirect(lf)) return nullptr;
    return font;
}

// --- bitmaps --------------------------------------------------------------------------------

std::string BitmapToDIB(ui::HBITMAP bitmap, uint32_t compression, ui::HPALETTE /*palette*/) {
    // Bit fields are refused; no other compression can be written here either.
    if (compression == kBitFields || compression != 0) return {};
    // The pixels are packed at 32 bits, whatever the depth of the bitmap, which is why the palette
    // parameter goes unused.
    return ui::PackDib(bitmap, 32);
}

// Expects a packed DIB, info header first, and puts the 14-byte file header in front of it.
// Anything shorter than an info header is refused before the file is touched.
bool WriteDIBFile(std::string_view path, std::string_view dib) {
    if (dib.size() < kInfoHeaderSize) return false;
    const uint32_t headerSize = Get32(dib, 0);
    // The bit count sits at offset 14 of the info header, after the size, width and height (4
    // bytes each) and the planes (2 bytes).
    const uint16_t bitCount =
        static_cast<uint16_t>(static_cast<uint8_t>(dib[14]) | (static_cast<uint8_t>(dib[15]) << 8));
    std::string file;
    file.reserve(14 + dib.size());
    Put16(&file, 0x4D42);
    // The size field counts the whole file, so the 14 header bytes are added to those of the DIB.
    Put32(&file, static_cast<uint32_t>(dib.size() + 14));
    Put16(&file, 0);
    Put16(&file, 0);
    Put32(&file, headerSize + 4u * (1u << (bitCount & 31)) + 14u);
    file.append(dib);
    return base::AtomicReplaceFile(path, file);
}

bool SaveWindowImage(std::string_view path, ui::HWND window) {
    ui::Rect client;
    if (!ui::GetClientRect(window, &client)) return false;
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    ui::Bitmap picture;
    if (!picture.CreateCompatibleBitmap(nullptr, width, height)) return false;
    {
        // The inner scope deselects the picture and releases both DCs before BitmapToDIB reads it;
        // a bitmap should not be selected into a DC while its bits are fetched.
        ui::ClientDC source(window);
        ui::DC memory;
        memory.CreateCompatibleDC(&source);
        const ui::HGDIOBJ old = memory.SelectObject(picture.handle());
        memory.BitBlt(0, 0, width, height, &source, 0, 0, ui::SRCCOPY);
        memory.SelectObject(old);
    }
    const std::string dib = BitmapToDIB(picture.handle(), 0, 0);
    return !dib.empty() && WriteDIBFile(path, dib);
}

ui::HBITMAP LoadImageFileBitmap(std::string_view path) { return ui::LoadImageFile(path); }

ui::HBITMAP LoadPngResourceBitmap(ui::HINSTANCE module, ui::UINT id) {
    // A null module means the current resource module. If there is none either, or the image is
    // missing or invalid, the result is 0.
    if (module == nullptr) module = ui::GetResourceHandle();
    const ui::PixelImage* image = module != nullptr ? module->FindBitmap(id) : nullptr;
    if (image == nullptr || !image->IsValid()) return 0;
    std::vector<uint8_t> pixels(image->pixels.size() * 4);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        const uint32_t argb = image->pixels[i];
        // Writes the bytes in B, G, R, A order, as Premultiply expects: 0x80FF4020 becomes 20, 40,
        // FF, 80.
        pixels[4 * i] = static_cast<uint8_t>(argb);
        pixels[4 * i + 1] = static_cast<uint8_t>(argb >> 8);
        pixels[4 * i + 2] = static_cast<uint8_t>(argb >> 16);
        pixels[4 * i + 3] = static_cast<uint8_t>(argb >> 24);
    }
    Premultiply(&pixels);
    return ui::CreateBitmapFromPixels(image->width, image->height, pixels.data(), false, true);
}

// On failure size keeps its old contents, so check the result before using it.
bool GetBitmapDimensions(ui::HBITMAP bitmap, ui::Size* size) {
    ui::BITMAP info;
    if (bitmap == 0 || !ui::GetObject(bitmap, &info)) return false;
    size->cx = info.bmWidth;
    size->cy = info.bmHeight;
    return true;
}

// Only 32-bit bitmaps are blended, and their colours must already be premultiplied, as
// LoadPngResourceBitmap delivers them. For other depths alpha is ignored and the pixels are copied
// opaquely, stretched to the target size.
void DrawBitmapBlend(ui::DC* dc, int x, int y, int width, int height, ui::HBITMAP bitmap, int srcX,
                     int srcY, int srcWidth, int srcHeight, int alpha) {
    ui::BITMAP info;
    if (dc == nullptr || !ui::GetObject(bitmap, &info)) return;
    ui::DC source;
    source.CreateCompatibleDC(dc);
    const ui::HGDIOBJ old = source.SelectObject(bitmap);
    if (info.bmBitsPixel == 32) {
        ui::BLENDFUNCTION blend;
        blend.BlendOp = ui::AC_SRC_OVER;
        // Clamped before the cast, which would otherwise wrap: 256 would turn into 0 and make the
        // picture invisible.
        blend.SourceConstantAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
        blend.AlphaFormat = ui::AC_SRC_ALPHA;
        dc->AlphaBlend(x, y, width, height, &source, srcX, srcY, srcWidth, srcHeight, blend);
    } else {
        dc->StretchBlt(x, y, width, height, &source, srcX, srcY, srcWidth, srcHeight, ui::SRCCOPY);
    }
    // The bitmap belongs to the caller and must not stay selected in a DC that is about to go.
    source.SelectObject(old);
}

// --- environment ----------------------------------------------------------------------------

bool IsSmallScreen() { return ui::GetSystemMetrics(ui::SM_CXSCREEN) < 801; }

bool IsWindowsPlatform(int kind) { return kind == 0; }
