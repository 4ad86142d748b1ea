// Runs of one-pixel columns drawn together give the picture, pen and position of drawing them
// one by one, under every raster operation, clip and mapping the stores must respect.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dc_test_util.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

using drawtest::Canvas;
using namespace ui;

enum class Clip { kNone, kRect, kTwoRects };
enum class Mapping { kText, kShifted, kFlipped };

struct RunsCase {
    const char* name;
    int rop;
    Clip clip;
    Mapping mapping;
    int penStyle;  // of the second pen; the first is solid
    int penWidth;
};
void PrintTo(const RunsCase& c, std::ostream* os) { *os << c.name; }

class ColumnRuns : public ::testing::TestWithParam<RunsCase> {};

// A background of stripes, so that raster operations reading the target show.
void Stripes(Canvas& c) {
    for (int y = 0; y < c.h; ++y) c.dc.FillSolidRect(0, y, c.w, 1, y % 3 ? RGB(40 * (y % 7), 200, 90) : 0xFFFFFF);
}

void Prepare(Canvas& c, const RunsCase& k) {
    Stripes(c);
    c.dc.SetROP2(k.rop);
    if (k.clip == Clip::kRect) c.dc.IntersectClipRect(7, 5, 61, 40);
    if (k.clip == Clip::kTwoRects) {
        HRGN a = CreateRectRgn(3, 2, 30, 45), b = CreateRectRgn(20, 10, 70, 30);
        CombineRgn(a, a, b, RGN_OR);
        c.dc.SelectClipRgn(a);
        DeleteObject(a);
        DeleteObject(b);
    }
    if (k.mapping == Mapping::kShifted) c.dc.SetViewportOrg(-4, 3);
    if (k.mapping == Mapping::kFlipped) {
        c.dc.SetMapMode(MM_ANISOTROPIC);
        c.dc.SetWindowExt(1, 1);
        c.dc.SetViewportExt(1, -1);
        c.dc.SetViewportOrg(0, c.h - 1);
    }
}

TEST_P(ColumnRuns, SameAsOneByOne) {
    const RunsCase& k = GetParam();
    // More pens than the stores keep colours of, the case's own among them.
    Pen first(PS_SOLID, 0, RGB(200, 30, 30)), second(k.penStyle, k.penWidth, RGB(20, 60, 220));
    Pen others[] = {Pen(PS_SOLID, 1, RGB(250, 250, 0)), Pen(PS_SOLID, 0, RGB(0, 0, 0)),
                    Pen(PS_SOLID, 1, RGB(90, 0, 160)), Pen(PS_SOLID, 1, RGB(0, 140, 140))};
    const HPEN pens[] = {first.handle(), second.handle(), others[0].handle(),
                         others[1].handle(), others[2].handle(), others[3].handle()};
    // Runs of several columns, some out of the canvas, some drawn upward, some empty, none
    // sharing a pixel; columns of one or more runs, neighbouring or not.
    std::mt19937 random(7);
    std::vector<DC::ColumnRun> runs;
    for (int x = -3; x < 75; x += 1 + int(random() % 3)) {
        int y = -6 + int(random() % 8);
        const int pieces = 1 + int(random() % 4);
        for (int p = 0; p < pieces && y < 55; ++p) {
            const int length = int(random() % 18);
            const HPEN pen = pens[random() % 6];
            // Upward runs cover rows y + 1 .. y + length, downward ones y .. y + length - 1.
            if (random() % 3 == 0)
                runs.push_back({x, y + length, y, pen});
            else
                runs.push_back({x, y, y + length, pen});
            y += length + 1 + int(random() % 4);
        }
    }

    Canvas together(72, 50), single(72, 50);
    Prepare(together, k);
    Prepare(single, k);
    together.dc.SelectObject(first.handle());
    single.dc.SelectObject(first.handle());
    ASSERT_TRUE(together.dc.DrawColumnRuns(runs.data(), runs.size()));
    for (const DC::ColumnRun& r : runs) {
        single.dc.SelectObject(r.pen);
        single.dc.MoveTo(r.x, r.top);
        single.dc.LineTo(r.x, r.bottom);
    }
    EXPECT_EQ(together.Snapshot(), single.Snapshot());
    EXPECT_EQ(together.dc.GetCurrentPen(), single.dc.GetCurrentPen());
    EXPECT_EQ(together.dc.GetCurrentPosition(), single.dc.GetCurrentPosition());
}

INSTANTIATE_TEST_SUITE_P(
    RopsClipsMappingsPens, ColumnRuns,
    ::testing::Values(RunsCase{"copy", R2_COPYPEN, Clip::kNone, Mapping::kText, PS_SOLID, 1},
                      RunsCase{"xor_clipped", R2_XORPEN, Clip::kRect, Mapping::kText, PS_SOLID, 0},
                      RunsCase{"merge_shifted", R2_MERGEPEN, Clip::kRect, Mapping::kShifted, PS_SOLID, 1},
                      RunsCase{"not_flipped", R2_NOT, Clip::kNone, Mapping::kFlipped, PS_SOLID, 1},
                      RunsCase{"copy_region", R2_COPYPEN, Clip::kTwoRects, Mapping::kText, PS_SOLID, 1},
                      RunsCase{"xor_dotted", R2_XORPEN, Clip::kNone, Mapping::kText, PS_DOT, 1},
                      RunsCase{"copy_wide", R2_COPYPEN, Clip::kRect, Mapping::kShifted, PS_SOLID, 3},
                      RunsCase{"nop", R2_NOP, Clip::kNone, Mapping::kText, PS_SOLID, 1}),
    [](const ::testing::TestParamInfo<RunsCase>& info) { return std::string(info.param.name); });

// Nothing to draw leaves the context as it was.
TEST(ColumnRunsEmpty, DrawsNothing) {
    Canvas c(8, 8);
    const std::vector<COLORREF> before = c.Snapshot();
    EXPECT_TRUE(c.dc.DrawColumnRuns(nullptr, 0));
    EXPECT_EQ(c.Snapshot(), before);
    EXPECT_EQ(c.dc.GetCurrentPosition(), Point(0, 0));
}

}  // namespace
