// A white memory canvas for the drawing tests, with helpers to read what was drawn.
#pragma once

#include <string>
#include <vector>

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/test_driver.h"

namespace drawtest {

using ui::COLORREF;

// Fonts need the toolkit's application object.
inline void EnsureGui() { ui::test::InitHeadless(); }

struct Canvas {
    ui::DC dc;
    ui::Bitmap bmp;
    ui::HGDIOBJ old = 0;
    ui::DC probe;  // reads the pixels whatever clip and mapping dc has
    ui::HGDIOBJ probeOld = 0;
    int w, h;

    Canvas(int width, int height, COLORREF bg = 0xFFFFFF) : w(width), h(height) {
        dc.CreateCompatibleDC(nullptr);
        bmp.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(bmp);
        dc.FillSolidRect(0, 0, w, h, bg);
        dc.SetBkColor(0xFFFFFF);
        probe.CreateCompatibleDC(nullptr);
        probeOld = probe.SelectObject(bmp);
    }
    ~Canvas() {
        probe.SelectObject(probeOld);
        dc.SelectObject(old);
    }

    COLORREF At(int x, int y) const { return probe.GetPixel(x, y); }

    std::vector<COLORREF> Snapshot() const {
        std::vector<COLORREF> v;
        v.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v.push_back(At(x, y));
        return v;
    }

    // '#' for `ink`, '.' for `bg`, 'o' for anything else; rows end with '\n'.
    std::string Art(COLORREF ink = 0, COLORREF bg = 0xFFFFFF) const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                COLORREF c = At(x, y);
                s += c == ink ? '#' : c == bg ? '.' : 'o';
            }
            s += '\n';
        }
        return s;
    }

    // Bounding box of the pixels that differ from bg (right and bottom exclusive).
    ui::Rect InkBox(COLORREF bg = 0xFFFFFF) const {
        ui::Rect r(w, h, -1, -1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(x, y) != bg) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r.right < 0 ? ui::Rect() : r;
    }

    int Count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += At(x, y) == c;
        return n;
    }
};

}  // namespace drawtest
