// Drawing helpers: the process-wide set of system colours, brushes and fonts that the shared
// controls and the formula library's dialogs draw with, two font factories, bitmap helpers
// (packed DIBs, ".bmp" files, window pictures, pictures with alpha) and two environment tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/resources.h"
#include "ui/types.h"

// Deletes the brush's object if it has one and makes it a solid brush of the colour.
void ResetSolidBrush(ui::Brush* brush, ui::COLORREF color);

class GlobalGdiData {
  public:
    struct ColourPair {
        ui::COLORREF background = 0;
        ui::COLORREF text = 0;
        int word = 0;
        ui::Brush brush;  // solid, of the background colour
    };

    GlobalGdiData();
    ~GlobalGdiData();
    GlobalGdiData(const GlobalGdiData&) = delete;
    GlobalGdiData& operator=(const GlobalGdiData&) = delete;

    // Re-reads the system colours and re-makes every brush from them.
    void UpdateSysColors();
    // The character heights (+ 2) of the regular and the vertical font.
    void UpdateTextMetrics();

    ui::Brush highlightBrush;
    ui::Brush shadowBrush;
    ui::COLORREF faceColor = 0;
    ui::COLORREF shadowColor = 0;
    ui::COLORREF highlightColor = 0;
    ui::COLORREF textColor = 0;
    ui::COLORREF frameColor = 0;
    ui::COLORREF darkShadowColor = 0;
    ui::COLORREF lightColor = 0;
    ui::COLORREF greyTextColor = 0;
    ui::COLORREF selectionColor = 0;
    ui::COLORREF selectionTextColor = 0;
    ui::COLORREF faceColor2 = 0;
    ui::COLORREF textColor2 = 0;
    ui::Brush faceBrush2;
    // Pair 0: button face and text; pairs 1-7: white and button text. The application shell
    // replaces them from its colour settings.
    ColourPair colourPairs[8];
    ui::Brush faceBrush;
    ui::Brush selectionBrush;
    ui::Brush halftoneBrush;
    ui::Brush darkShadowBrush;
    // Free slots for objects of the users; deleted with the set when filled.
    ui::HGDIOBJ extraHandles[4] = {};
    ui::Font regularFont;
    ui::Font boldFont;
    ui::Font underlineFont;
    ui::Font verticalFont;
    ui::Font verticalCaptionFont;
    bool oldNt = false;
    int bitsPerPixel = 0;
    int reserved = 0;
    int regularTextHeight = 0;
    int verticalTextHeight = 0;
};

// The one set of the process, made on first use (after the window layer is up) and kept until
// the process ends.
GlobalGdiData& GetGlobalGdiData();

// Style bits: 1 italic, 2 underline, 4 weight 700 (else 100), 8 strike-out; GB2312 character set,
// proof quality, pitch and family 6.
ui::HFONT CreateGbFont(int height, std::string_view face, int style);
// A font of `pointSize` pixels high (as a character height) owned by the caller, or none. Style
// bits: 2 weight 700 (else 400), 4 italic, 8 underline. An empty face gives "宋体" 16 with no
// style.
std::unique_ptr<ui::Font> CreateFontByName(std::string_view face, int pointSize, int style);

// A packed DIB of the bitmap: the 40-byte header (32 bits per pixel), one 4-byte colour slot and
// the bottom-up rows. Empty for no bitmap or a compression (bit fields are refused; this
// platform writes no compressed pixels). The palette is accepted and has no effect.
std::string BitmapToDIB(ui::HBITMAP bitmap, uint32_t compression, ui::HPALETTE palette);
// The 14-byte file header and the DIB, written through a temporary file.
bool WriteDIBFile(std::string_view path, std::string_view dib);
// The window's client area as a ".bmp" file; true when the picture was made and written.
bool SaveWindowImage(std::string_view path, ui::HWND window);

// Pictures as 32-bit bitmaps with premultiplied alpha: any format the toolkit reads, or a
// module's picture resource. 0 when there is none.
ui::HBITMAP LoadImageFileBitmap(std::string_view path);
ui::HBITMAP LoadPngResourceBitmap(ui::HINSTANCE module, ui::UINT id);

// False (output unchanged) for no bitmap.
bool GetBitmapDimensions(ui::HBITMAP bitmap, ui::Size* size);
// 32-bit bitmaps are alpha-blended (per-pixel alpha and the constant alpha 0-255); others are
// stretched with a plain copy.
void DrawBitmapBlend(ui::DC* dc, int x, int y, int width, int height, ui::HBITMAP bitmap, int srcX,
                     int srcY, int srcWidth, int srcHeight, int alpha);

// The primary screen is at most 800 pixels wide.
bool IsSmallScreen();
// Kind 0 asks for the NT family, 1 for Win32s, 2 for the 95 family; this platform is of the NT
// family.
bool IsWindowsPlatform(int kind);
