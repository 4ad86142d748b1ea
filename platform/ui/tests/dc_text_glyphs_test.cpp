// Text drawn from shaped glyph runs must give the pixels the painter's own drawText gives: the
// same fonts, texts and positions drawn both ways onto equal images compare equal.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "dc_test_util.h"
#include "gdi_internal.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

using namespace ui;

struct FontCase {
    const char* name;
    int height;
    int weight;
    int width;
    bool italic;
    bool underline;
    const char* face;
    bool strikeOut = false;
};

const FontCase kFonts[] = {
    {"plain", -12, FW_NORMAL, 0, false, false, "宋体"},
    {"bold", -14, FW_BOLD, 0, false, false, "宋体"},
    {"italic", -13, FW_NORMAL, 0, true, false, "宋体"},
    {"narrow", -12, FW_NORMAL, 5, false, false, "宋体"},
    {"mono", -12, FW_NORMAL, 0, false, false, "Courier New"},
    {"cell height", 16, FW_NORMAL, 0, false, false, "DejaVu Sans"},
    {"underlined", -12, FW_NORMAL, 0, false, true, "宋体"},
    {"underlined bold", -14, FW_BOLD, 0, false, true, "宋体"},
    {"struck out", -12, FW_NORMAL, 0, false, false, "宋体", true},
    {"large", -60, FW_NORMAL, 0, false, false, "宋体"},
};

const char* const kTexts[] = {
    "+1234.56", "-0.37%",  "黄金延期",     "白银(T+D) 成交 1,234", "  leading and trailing  ",
    "office fi", "Ag(T+D)", "中文English混排", "€¥§", "tab\there",
};

// What the painter draws for the text with the font the context realised.
QImage PainterPicture(const detail::RealFont& rf, std::string_view text, QPoint origin,
                      QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(rf.font);
    p.setPen(QColor(200, 30, 60));
    p.drawText(origin, detail::ToQString(text));
    return img;
}

TEST(DcTextGlyphs, ShapedTextDrawsThePixelsOfDrawText) {
    drawtest::EnsureGui();
    const QSize size(260, 90);
    for (const FontCase& fc : kFonts) {
        LOGFONT lf;
        lf.lfHeight = fc.height;
        lf.lfWidth = fc.width;
        lf.lfWeight = fc.weight;
        lf.lfItalic = fc.italic;
        lf.lfUnderline = fc.underline;
        lf.lfStrikeOut = fc.strikeOut;
        SetFaceName(&lf, fc.face);
        Font font;
        font.CreateFontIndirect(lf);
        const detail::RealFont& rf = detail::LookupFont(font.handle())->Realize(1000);
        for (const char* text : kTexts) {
            // Twice: the second call draws from the cached glyphs.
            for (int pass = 0; pass < 2; ++pass) {
                DC dc;
                dc.CreateCompatibleDC(nullptr);
                Bitmap bmp;
                bmp.CreateCompatibleBitmap(&dc, size.width(), size.height());
                HGDIOBJ oldBitmap = dc.SelectObject(bmp);
                HGDIOBJ oldFont = dc.SelectObject(font);
                dc.FillSolidRect(0, 0, size.width(), size.height(), 0xFFFFFF);
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextColor(RGB(200, 30, 60));
                dc.TextOut(3 + pass, 7, text);
                dc.SelectObject(oldFont);
                dc.SelectObject(oldBitmap);
                QImage drawn = detail::LookupBitmap(bmp.handle())->image;
                QImage want = PainterPicture(rf, text, QPoint(3 + pass, 7 + rf.ascent), size);
                EXPECT_TRUE(drawn == want) << fc.name << " / " << text << " / pass " << pass;
            }
        }
        // Fonts drawn from the glyph cache take the shaped path for plain texts; tabs and
        // outline-sized fonts keep drawText.
        const bool plainFont = std::abs(fc.height) <= 48;
        EXPECT_EQ(rf.Shape("+1234.56") != nullptr, plainFont) << fc.name;
        EXPECT_EQ(rf.Shape("tab\there"), nullptr) << fc.name;
    }
}

}  // namespace
