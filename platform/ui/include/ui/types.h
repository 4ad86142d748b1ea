// Basic values of the window layer: handles, message parameters, colours and the integer
// geometry (points, sizes, rectangles) that windows and device contexts share.
//
// Rect keeps the 32-bit left/top/right/bottom layout because page files and records store it.
// Right and bottom are exclusive, as everywhere in the layer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace ui {

// A window handle: 32-bit, positive, unique across the processes of the suite; 0 is none.
using HWND = std::uint32_t;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

class DC;  // device context (ui/dc.h); an HDC in a message parameter is a DC*
using HDC = DC*;
using HFONT = std::uintptr_t;    // font handle slot of a window (WM_SETFONT / WM_GETFONT)
using HCURSOR = std::uintptr_t;  // cursor handle (ui/cursor.h); 0 is none
using HICON = std::uintptr_t;

constexpr COLORREF RGB(int r, int g, int b) {
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Parameter packing helpers.
constexpr std::uint16_t LOWORD(std::uintptr_t v) { return std::uint16_t(v & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t v) { return std::uint16_t((v >> 16) & 0xFFFF); }
constexpr std::int32_t MAKELONG(std::uint16_t lo, std::uint16_t hi) {
    return std::int32_t(std::uint32_t(lo) | (std::uint32_t(hi) << 16));
}
constexpr WPARAM MAKEWPARAM(std::uint16_t lo, std::uint16_t hi) {
    return WPARAM(std::uint32_t(MAKELONG(lo, hi)));
}
constexpr LPARAM MAKELPARAM(std::uint16_t lo, std::uint16_t hi) {
    return LPARAM(std::uint32_t(MAKELONG(lo, hi)));
}
// A pointer carried in a message parameter or result (WPARAM, LPARAM, LRESULT), and back:
//   SendMessage(list, LVM_INSERTITEM, 0, PackPtr(&item));
//   const auto* item = UnpackPtr<const LVITEM>(lParam);
template <class Param = LPARAM, class T>
Param PackPtr(T* p) {
    static_assert(std::is_integral_v<Param> && sizeof(Param) == sizeof(void*));
    return Param(reinterpret_cast<std::uintptr_t>(p));
}
template <class T, class Param>
T* UnpackPtr(Param v) {
    static_assert(std::is_integral_v<Param> && sizeof(Param) == sizeof(void*));
    return reinterpret_cast<T*>(std::uintptr_t(v));
}
// Signed coordinates out of a mouse lParam.
constexpr int GET_X_LPARAM(LPARAM lp) { return int(std::int16_t(lp & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return int(std::int16_t((lp >> 16) & 0xFFFF)); }

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr Point() = default;
    constexpr Point(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    constexpr Size() = default;
    constexpr Size(std::int32_t cx_, std::int32_t cy_) : cx(cx_), cy(cy_) {}
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : left(l), top(t), right(r), bottom(b) {}
    constexpr Rect(Point p, Size s) : left(p.x), top(p.y), right(p.x + s.cx), bottom(p.y + s.cy) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Point BottomRight() const { return {right, bottom}; }
    constexpr Point CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return !left && !top && !right && !bottom; }
    // Left and top inside, right and bottom outside.
    constexpr bool PtInRect(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) { *this = Rect(l, t, r, b); }
    void SetRectEmpty() { *this = Rect(); }
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(Point p) { OffsetRect(p.x, p.y); }
    // Both return false and leave an empty rectangle when the result is empty.
    bool IntersectRect(const Rect& a, const Rect& b) {
        Rect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }
    bool UnionRect(const Rect& a, const Rect& b) {
        if (a.IsRectEmpty()) {
            *this = b;
        } else if (b.IsRectEmpty()) {
            *this = a;
        } else {
            *this = Rect(std::min(a.left, b.left), std::min(a.top, b.top),
                         std::max(a.right, b.right), std::max(a.bottom, b.bottom));
        }
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};
static_assert(sizeof(Rect) == 16, "RECT layout");

}  // namespace ui
