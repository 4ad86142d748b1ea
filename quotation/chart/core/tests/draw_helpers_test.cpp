// Value texts with their sign column, aligned drawing with a decimals font, signed values in
// the rise and fall colours, small markers and a rendered sample of them.
#include "chart/draw_helpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "chart/public_data.h"
#include "chart/text_format.h"
#include "chart_test_env.h"
#include "testing/gbk_print.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/test_driver.h"

namespace {

// The first character is a sign column taken from comparing value with reference, not from the
// value's own sign: 12340 against 13000 gives "-12.34". It is a blank when both are equal or when
// a flag suppresses the sign, so the digits stay in line. The reference does not enter the digits:
// 250 with unit 100 prints 2.50 whatever it is compared with.
TEST(FormatValueTextTest, SignColumnDecimalsAndFlags) {
    struct Case {
        int32_t value, reference, unit;
        // Negative decimals ask for zero padding instead: -6 prints 1 as 000001.
        int16_t decimals;
        uint8_t flags;
        const char* expected;
    } cases[] = {
        {12340, 12000, 1000, 2, 0, "+12.34"},
        {12340, 12000, 1000, 2, kValueNoPlus, " 12.34"},
        {12340, 12340, 1000, 2, 0, " 12.34"},
        {12340, 13000, 1000, 2, 0, "-12.34"},
        {12340, 13000, 1000, 2, kValueNoMinus, " 12.34"},
        {0, 0, 1, 2, 0, " －"},
        {0, 0, 1, 2, kValueBlankEmpty, " "},
        {0, 0, 1, 2, kValuePercent, " －"},
        {500, 0, 1000, 0, kValuePercent, " －%"},
        {500, 0, 1000, 0, kValueBlankEmpty, " "},
        {1600, 0, 1000, 0, 0, "+2"},
        {1, 0, 1, -6, 0, "+000001"},
        {5, 0, -3, 2, 0, " －"},  // a unit below 1
        {5, 0, 0, 0, 0, "+5"},    // 0 counts as 1
        {250, 100, 100, 2, kValuePercent, "+2.50%"},
        {std::numeric_limits<int32_t>::min(), 0, 1, 0, 0, "-2147483648"},
    };
    // In the table, 1600/1000 rounds up to 2, while 500/1000 rounds to nothing and shows the dash,
    // or just the blank with kValueBlankEmpty. The smallest int32_t is there because its
    // magnitude, 2147483648, does not fit the type.
    for (const Case& c : cases)
        EXPECT_GBK_EQ(FormatValueText(c.value, c.reference, c.unit, c.decimals, c.flags),
                      c.expected)
            << c.value << "/" << c.unit;
}

TEST(FormatValueTextTest, FloatingValuesTruncateWithoutDecimals) {
    // The integer version gives +2 for the same numbers; here 1.6 is cut to 1.
    EXPECT_EQ(FormatValueTextF(1600.0, 0, 1000, 0, 0), "+1");
    // 0.5 is cut to 0 but keeps its plus, where the integer version shows the dash.
    EXPECT_EQ(FormatValueTextF(500.0, 0, 1000, 0, 0), "+0");
    EXPECT_EQ(FormatValueTextF(-1234.5, 0, 100, 1, 0), "-12.3");
    EXPECT_GBK_EQ(FormatValueTextF(0.0, 0, 1, 2, 0), " －");
}

TEST(TextNamesTest, WeekdaysAndContracts) {
    // Days count from 1 for Sunday to 7 for Saturday. Numbers outside that range give an empty
    // text.
    EXPECT_GBK_EQ(GetWeekdayText(1), "日");
    EXPECT_GBK_EQ(GetWeekdayText(7), "六");
    EXPECT_EQ(GetWeekdayText(0), "");
    EXPECT_EQ(GetWeekdayText(8), "");
    // The match is case-sensitive: "au9999" stays as it is, like a code that is not known.
    for (auto [code, shown] : {std::pair{"AU9999", "Au99.99"}, {"AUTD", "Au(T+D)"},
                               {"AG9999", "Ag99.99"}, {"au9999", "au9999"}, {"XYZ", "XYZ"}}) {
        std::string text = code;
        // Rewrites the string in place, so each pass works on a fresh copy.
        GetContractDisplayName(&text);
        EXPECT_EQ(text, shown);
    }
    std::vector<std::string> parts;
    // The result counts the pieces kept; the empty one between the two semicolons is dropped.
    EXPECT_EQ(SplitTextToArray("5;10;;20", ";", &parts), 3);
    EXPECT_EQ(parts, (std::vector<std::string>{"5", "10", "20"}));
}

// A memory context over a bitmap filled with the background.
class DrawTest : public ChartCoreTest {
  protected:
    void SetUp() override {
        ChartCoreTest::SetUp();
        data_ = std::make_unique<CPublicData>();
        // Must come before the first GetColor and GetFont, which the rest of the setup already
        // needs.
        data_->InitDefaultColorsAndFonts();
        ASSERT_TRUE(dc_.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bitmap_.CreateCompatibleBitmap(&dc_, kWidth, kHeight));
        // The fill below and the later pixel reads work on the selected bitmap, so it has to be in
        // place first.
        dc_.SelectObject(bitmap_.handle());
        dc_.FillSolidRect(ui::Rect(0, 0, kWidth, kHeight), data_->GetColor(kColorBackground));
        // Keeps text from painting a background box over pixels that the tests count.
        dc_.SetBkMode(ui::TRANSPARENT);
        dc_.SelectObject(data_->GetFont(2014));
    }
    void TearDown() override {
        // The context goes first, while the font it has selected from data_ still exists.
        dc_.DeleteDC();
        data_.reset();
        ChartCoreTest::TearDown();
    }
    // Pixels of `colour` inside the rectangle.
    int Count(const ui::Rect& r, ui::COLORREF colour) {
        // Only exact matches count, so edge pixels blended with the background are missed. The
        // tests therefore ask for more than zero or for none, not for an exact number.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += dc_.GetPixel(x, y) == colour;
        return n;
    }
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;
    std::unique_ptr<CPublicData> data_;
    ui::DC dc_;
    ui::Bitmap bitmap_;
};

TEST_F(DrawTest, AlignedTextDrawsDecimalsInTheirOwnFontWithoutThePoint) {
    ui::Font small;
    ui::LOGFONT lf;
    ASSERT_TRUE(ui::GetObject(data_->GetFont(2014), &lf));
    // Smaller than the row font, so that the decimals become measurably narrower.
    lf.lfHeight = -9;
    ASSERT_TRUE(small.CreateFontIndirect(lf));
    dc_.SetTextColor(0xFFFFFF);
    const ui::Rect rect(10, 10, 200, 30);
    // The result is the x at which the text starts. Drawn in one font it would start at 200 minus
    // the full width; here it has to lie to the right of that.
    const int single = DrawAlignedText(&dc_, "12.34%", -1, rect,
                                       ui::DT_RIGHT | ui::DT_SINGLELINE, small.handle(), true);
    const int whole = dc_.GetTextExtent("12.34%").cx;
    // The point is left out and the decimals are narrower, so the text starts further right.
    EXPECT_GT(single, rect.right - whole);
    EXPECT_GT(Count(rect, 0xFFFFFF), 0);
    // Without the single-line flag the whole text is drawn as it stands.
    const ui::Rect plain(10, 40, 200, 60);
    EXPECT_EQ(DrawAlignedText(&dc_, "12.34", -1, plain, ui::DT_RIGHT, small.handle(), false),
              plain.right - dc_.GetTextExtent("12.34").cx);
    // Centred text never starts left of the rectangle.
    EXPECT_EQ(DrawAlignedText(&dc_, "1234567890123456789012345", -1, ui::Rect(10, 70, 40, 90),
                              ui::DT_CENTER | ui::DT_SINGLELINE, 0, false),
              10);
}

TEST_F(DrawTest, SignedTextTakesTheColourOfItsSign) {
    SignedTextStyle style;
    style.marker = true;
    // The areas begin 10 pixels left of the text at x = 50, so they take in the marker too.
    const ui::Rect up(40, 10, 160, 30), down(40, 40, 160, 60), flat(40, 70, 160, 90);
    EXPECT_GT(DrawSignedText(*data_, &dc_, "+12.34", 50, 12, style), 0);
    DrawSignedText(*data_, &dc_, "-12.34", 50, 42, style);
    DrawSignedText(*data_, &dc_, " 12.34", 50, 72, style);
    EXPECT_GT(Count(up, data_->GetColor(kColorRise)), 0);
    EXPECT_EQ(Count(up, data_->GetColor(kColorFall)), 0);
    EXPECT_GT(Count(down, data_->GetColor(kColorFall)), 0);
    EXPECT_GT(Count(flat, data_->GetColor(kColorFlat)), 0);
    // The marker lies left of the text.
    EXPECT_GT(Count(ui::Rect(38, 10, 50, 30), data_->GetColor(kColorRise)), 0);
    // A blank sign column gets no marker, although the style still asks for one.
    EXPECT_EQ(Count(ui::Rect(38, 70, 50, 90), data_->GetColor(kColorFlat)), 0);
    EXPECT_EQ(DrawSignedText(*data_, &dc_, "", 50, 100, style), 0);
    // Right-aligned, measured only: the width of the text without its sign.
    style.draw = false;
    style.marker = false;
    style.rightAlign = true;
    // With rightAlign the x of 300 is the right edge. The sign is left out of the width because
    // keepSign is not set.
    EXPECT_EQ(DrawSignedText(*data_, &dc_, "+1.5", 300, 100, style),
              dc_.GetTextExtent("1.5").cx);
    // Measuring must leave no pixels behind.
    EXPECT_EQ(Count(ui::Rect(200, 95, 300, 130), data_->GetColor(kColorRise)), 0);
}

TEST_F(DrawTest, MarkersGradientsAndUnderlinedFont) {
    // The last argument packs the shape in its high 16 bits and the variant in the low ones: (0 <<
    // 16) | 1 is shape 0, variant 1.
    DrawSmallSymbol(&dc_, 10, 10, 0x00FF00, (0u << 16) | 1);
    EXPECT_EQ(dc_.GetPixel(14, 15), 0x00FF00u);  // inside the upward triangle
    EXPECT_NE(dc_.GetPixel(14, 8), 0x00FF00u);   // above its apex
    // Within the symbol's area but outside the triangle's slanted side.
    EXPECT_NE(dc_.GetPixel(11, 11), 0x00FF00u);
    DrawSmallSymbol(&dc_, 40, 10, 0x0000FF, (4u << 16) | 0);  // the box has no variant 0
    EXPECT_EQ(Count(ui::Rect(40, 10, 52, 22), 0x0000FF), 0);

    // The 128 is the total change over the height. On 50 rows that is 2.56 a row, so the last row,
    // 49 steps down, has changed by about 125: red falls from 255 to 130 and green rises from 0 to
    // 125.
    FillGradient(&dc_, ui::Rect(100, 10, 110, 60), 0, 128.0f, 0x0000FF);
    EXPECT_EQ(dc_.GetPixel(105, 10), 0x0000FFu);
    const ui::COLORREF last = dc_.GetPixel(105, 59);
    EXPECT_NEAR(static_cast<int>(last & 0xFF), 130, 4);
    EXPECT_NEAR(static_cast<int>((last >> 8) & 0xFF), 125, 4);

    FillGradientBands(&dc_, ui::Rect(120, 10, 220, 20), 0x000000, 0xFFFFFF, true);
    EXPECT_EQ(dc_.GetPixel(120, 15), 0x000000u);
    // Halfway across the 100 pixels: 255 * 50 / 100 is cut to 127, which is 0x7F in each channel.
    EXPECT_EQ(dc_.GetPixel(170, 15), 0x7F7F7Fu);

    ui::Font underline;
    // Returns the font passed in on success, and null when there is no source font.
    ASSERT_EQ(MakeUnderlineFont(&underline, data_->GetFont(2014)), &underline);
    ui::LOGFONT lf;
    ASSERT_TRUE(underline.GetLogFont(&lf));
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfHeight, -10);  // "Arial" 12 moved 2 towards 0
    EXPECT_EQ(MakeUnderlineFont(&underline, 0), nullptr);
}

// A picture of the helpers' output with Chinese texts, to look at.
TEST_F(DrawTest, RendersASampleTable) {
    dc_.SelectObject(data_->GetFont(2006));
    const char* labels[] = {"现价", "涨跌", "涨幅", "昨收", "成交额"};
    const int32_t values[] = {38512, 212, 0, 38300, 0};
    const int16_t decimals[] = {2, 2, 2, 2, 2};
    ui::Font small;
    ui::LOGFONT lf;
    ASSERT_TRUE(ui::GetObject(data_->GetFont(2006), &lf));
    lf.lfHeight = -12;
    small.CreateFontIndirect(lf);
    for (int i = 0; i < 5; ++i) {
        const int y = 10 + i * 24;
        dc_.SetTextColor(data_->GetColor(5));
        dc_.TextOut(10, y, labels[i]);
        // Row 2 takes 55 in place of the 0 in the table, and it alone uses unit 1 and the percent
        // flag.
        const int32_t value = i == 2 ? 55 : values[i];
        // Prices are in hundredths: 38512 against 38300 gives +385.12. The change is compared with
        // 0, so 212 gives +2.12, and the previous close against itself gets a blank sign.
        const std::string text = FormatValueText(value, i == 1 || i == 2 ? 0 : 38300, i == 2 ? 1 : 100,
                                                 decimals[i], i == 2 ? kValuePercent : 0);
        SignedTextStyle style;
        style.marker = true;
        style.keepSign = true;
        DrawSignedText(*data_, &dc_, text, 100, y, style);
        // DrawAlignedText takes no colour and uses the context's, so it is set again for each row.
        dc_.SetTextColor(data_->GetColor(kColorFlat));
        // Dropping the first character removes the sign column. It is a single byte, so a
        // double-byte character after it stays whole.
        DrawAlignedText(&dc_, text.substr(1), -1, ui::Rect(200, y, 340, y + 22),
                        ui::DT_RIGHT | ui::DT_SINGLELINE, small.handle(), true);
    }
    dc_.SetTextColor(data_->GetColor(kColorFall));
    // Variant 1 is drawn in the rise colour and variant 0 in the fall colour, to compare the pairs
    // by eye.
    DrawSmallSymbol(&dc_, 20, 140, data_->GetColor(kColorRise), (1u << 16) | 1);
    DrawSmallSymbol(&dc_, 40, 140, data_->GetColor(kColorFall), (1u << 16) | 0);
    DrawSmallSymbol(&dc_, 60, 140, 0xFFFFFF, (2u << 16));
    DrawSmallSymbol(&dc_, 80, 140, data_->GetColor(kColorRise), (3u << 16) | 1);
    DrawSmallSymbol(&dc_, 100, 140, data_->GetColor(kColorFall), (3u << 16) | 0);
    DrawSmallSymbol(&dc_, 120, 140, 0x00FFFF, (4u << 16) | 1);
    Draw3DColumn(&dc_, ui::Rect(160, 150, 190, 195), 1, 0x0000C0, 0);
    FillGradient(&dc_, ui::Rect(220, 150, 340, 195), 1, 40.0f, 0xC08000);

    ui::test::Image image;
    image.width = kWidth;
    image.height = kHeight;
    // Rows form the outer loop because the image stores its pixels row by row.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) image.pixels.push_back(dc_.GetPixel(x, y));
    // The test fails where this fixed path cannot be written.
    ASSERT_TRUE(ui::test::SavePng(image, "/tmp/chart_core_draw_helpers.png"));
    // The only check on the drawing itself. It stops at y = 130, above the symbols at 140, so that
    // their rise-coloured pixels cannot satisfy it.
    EXPECT_GT(Count(ui::Rect(0, 0, kWidth, 130), data_->GetColor(kColorRise)), 0);
}

}  // namespace
