// Image lists (cells of one size cut from strips, with a mask colour) and icons made from
// pictures.
//
// Icon handles made here carry the tag bits 0x7E in their top byte, so they never meet the
// handles of resource icons (ui/resources.h); DrawIcon takes either kind.
#pragma once

#include <memory>

#include "ui/gdi.h"
#include "ui/types.h"

namespace ui {

class DC;

enum : UINT {
    ILC_MASK = 0x0001,
    ILC_COLOR = 0x0000,
    ILC_COLORDDB = 0x00FE,
    ILC_COLOR4 = 0x0004,
    ILC_COLOR8 = 0x0008,
    ILC_COLOR16 = 0x0010,
    ILC_COLOR24 = 0x0018,
    ILC_COLOR32 = 0x0020,
};

enum : UINT {
    ILD_NORMAL = 0x0000,
    ILD_TRANSPARENT = 0x0001,
    ILD_BLEND25 = 0x0002,
    ILD_FOCUS = 0x0002,
    ILD_BLEND50 = 0x0004,
    ILD_SELECTED = 0x0004,
    ILD_MASK = 0x0010,
};

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Icons from pictures: a 32-bit bitmap with alpha, or a colour bitmap and a monochrome mask
// (1 = transparent). 0 on failure.
HICON CreateIconFromBitmaps(HBITMAP color, HBITMAP mask);
HICON CopyIcon(HICON icon);
bool DestroyIcon(HICON icon);  // false for resource icons and unknown handles
Size GetIconSize(HICON icon);  // resource icons too

class ImageList {
  public:
    ImageList();
    ~ImageList();
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Cells of cx x cy; `flags` ILC_MASK for transparency; `grow` is accepted (storage grows
    // as needed).
    bool Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a strip bitmap resource of the current module, cut into cells cx wide.
    bool Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // A copy of another list.
    bool Create(const ImageList& other);
    bool DeleteImageList();
    bool IsCreated() const;

    // Adds every cell of a strip (width / cell width of them); the pixels of `mask` colour are
    // transparent. Answers the index of the first added image, -1 on failure.
    int Add(HBITMAP bitmap, COLORREF mask);
    // With a monochrome mask bitmap (1 bits transparent); 0 for no mask.
    int Add(HBITMAP bitmap, HBITMAP mask);
    int Add(HICON icon);
    bool Replace(int index, HBITMAP bitmap, HBITMAP mask);
    int Replace(int index, HICON icon);
    bool Remove(int index);  // -1 removes all
    int GetImageCount() const;
    bool SetImageCount(int count);
    bool GetIconSize(int* cx, int* cy) const;
    Size GetIconSize() const;
    COLORREF SetBkColor(COLORREF color);  // CLR_NONE: draw transparently
    COLORREF GetBkColor() const;

    // style ILD_NORMAL (transparent while the background colour is CLR_NONE) or
    // ILD_TRANSPARENT; other bits are ignored.
    bool Draw(DC* dc, int index, Point pt, UINT style) const;
    // Scaled to cx x cy (0 keeps the cell size).
    bool DrawEx(DC* dc, int index, Point pt, Size size, UINT style) const;
    // The greyed look of a disabled image: an embossed shadow of its opaque pixels.
    bool DrawDisabled(DC* dc, int index, Point pt) const;
    HICON ExtractIcon(int index) const;

    // Process-wide handles for passing a list between modules.
    ImageList* GetSafeHandle() { return this; }
    static ImageList* FromHandle(ImageList* h) { return h; }

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
using HIMAGELIST = ImageList*;

}  // namespace ui
