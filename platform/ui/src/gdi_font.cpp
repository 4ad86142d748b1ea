// Fonts: the logical-font record, face substitution and the metrics derived for a device.
#include <QFontDatabase>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/text.h"
#include "gdi_internal.h"

namespace ui {

namespace detail {
namespace {

// The faces the system asks for, on the fonts we install. The CJK faces come with metrics
// taken from the ideographic em box (ascent 0.88 em, descent 0.12 em, no internal leading), as
// the Windows CJK faces have, so that rows laid out for them keep their look.
const QString kSans = QStringLiteral("Noto Sans CJK SC");
const QString kSerif = QStringLiteral("Noto Serif CJK SC");
const QString kMono = QStringLiteral("Noto Sans Mono CJK SC");

// When emBox is set, Realize derives ascent and descent from the em size alone; otherwise it takes
// them from the installed font's own metrics.
struct Face {
    QString family;
    bool emBox = true;
};

// Tries the substitution table, then an installed family of the same name, then the pitch and
// family bits, and ends at the sans face. The table goes first, so "Arial" gives kSans even where
// a real Arial is installed.
Face FaceFor(const LOGFONT& lf) {
    // The name field may be filled to its end without a terminator, hence the bounded length.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    struct Sub {
        const char* name;
        const QString* family;
    };
    static const Sub subs[] = {
        {"宋体", &kSans},           {"新宋体", &kSans},        {"楷体_GB2312", &kSerif},
        {"微软雅黑", &kSans},       {"GB321", &kSans},         {"Tahoma", &kSans},
        {"Arial", &kSans},          {"MS Sans Serif", &kSans}, {"MS Shell Dlg", &kSans},
        {"MS Shell Dlg 2", &kSans}, {"System", &kSans},        {"Courier New", &kMono},
        {"Courier", &kMono},        {"FixedSys", &kMono},      {"Terminal", &kMono},
    };
    for (const Sub& s : subs)
        if (base::EqualsNoCase(face, s.name)) return {*s.family, true};
    if (!face.empty() && HaveGuiApp()) {
        // Face names are kept in GBK, while the font database is asked in Unicode.
        QString name = QString::fromUtf8(base::Utf8FromGbk(face));
        if (QFontDatabase::hasFamily(name)) return {name, false};
    }
    // The low two bits hold the pitch and the high four the family; either one asking for fixed
    // width is enough.
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return {kMono, true};
    return {kSans, true};
}

int RoundDiv(long long a, long long b) {  // rounds half away from zero; b > 0
    // Integer division truncates toward zero, so a negative value is rounded by its magnitude and
    // negated again: -15 / 10 becomes -((15 + 5) / 10) = -2.
    return int(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b));
}

}  // namespace

RealFont::RealFont() {
    static std::atomic<std::uint64_t> serial{0};
    id = ++serial;
}

// The cache is keyed by code alone, so a code has to come with the same text each time. Once 4096
// widths are stored, further codes are measured on each call.
int RealFont::CharWidth(unsigned code, const QString& text) const {
    std::lock_guard<std::mutex> lock(widthsMutex);
    auto it = charWidths.find(code);
    if (it != charWidths.end()) return it->second;
    int w = fm ? fm->horizontalAdvance(text) : 0;
    if (charWidths.size() < 4096) charWidths.emplace(code, w);
    return w;
}

int RealFont::TextWidth(std::string_view gbk) const {
    // Without metrics each byte counts as half an em: at 12 pixels a two-byte Chinese character
    // gives 2 * 6 = 12, a full em.
    if (!fm) return int(gbk.size()) * aveCharWidth;
    if (gbk.size() > 256) return fm->horizontalAdvance(ToQString(gbk));
    {
        // The lock is dropped while measuring. Two threads may measure the same text at once, but
        // both store the same width.
        std::lock_guard<std::mutex> lock(widthsMutex);
        if (auto w = textWidths.Find(gbk)) return *w;
    }
    int w = fm->horizontalAdvance(ToQString(gbk));
    std::lock_guard<std::mutex> lock(widthsMutex);
    textWidths.Put(gbk, w);
    return w;
}

namespace {

// Characters whose drawing the painter's own text path treats apart: bidirectional text and
// its controls, separators, the string terminator horizontalAdvance stops at, soft hyphens and
// surrogates. Texts with them keep that path.
bool PlainLeftToRight(const QString& text) {
    for (QChar ch : text) {
        char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD) return false;
        if (c >= 0x0590 && c < 0x0900) return false;  // Hebrew, Arabic, Syriac, Thaana, NKo
        // Zero-width characters and direction marks, line and paragraph separators with the
        // embedding controls, and the invisible format characters.
        if ((c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
            (c >= 0x2060 && c <= 0x206F))
            return false;
        if (c >= 0xD800 && c < 0xE000) return false;
        // Hebrew and Arabic presentation forms and the byte order mark. Full-width forms start at
        // U+FF01, so they still pass.
        if ((c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00) || c == 0xFEFF)
            return false;
    }
    return true;
}

// Lays the text out as one line and keeps either the layout (decorated fonts) or bare glyph runs.
// It returns null when there is no valid line or a run goes right to left.
std::shared_ptr<const ShapedText> ShapeLine(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    const bool decorated = font.underline() || font.strikeOut() || font.overline();
    layout->setCacheEnabled(decorated);  // keeps the shaped glyphs for drawing
    layout->beginLayout();
    QTextLine line = layout->createLine();
    layout->endLayout();
    if (!line.isValid()) return nullptr;
    auto out = std::make_shared<ShapedText>();
    const qreal baseline = line.y() + line.ascent();
    if (decorated) {
        // Glyph runs draw decorations over the glyphs only; the layout draws them as drawText.
        for (const QGlyphRun& run : line.glyphRuns())
            if (run.isRightToLeft()) return nullptr;
        out->ascent = baseline;
        out->layout = std::move(layout);
        return out;
    }
    for (QGlyphRun run : line.glyphRuns()) {
        if (run.isRightToLeft()) return nullptr;
        QList<QPointF> positions = run.positions();
        // Glyph positions are moved so that y = 0 is the baseline, because Draw passes the
        // baseline point as the origin. With a baseline of 11, a glyph at y = 11 ends up at 0.
        for (QPointF& p : positions) p.ry() -= baseline;
        run.setPositions(positions);
        out->runs.push_back(std::move(run));
    }
    return out;
}

}  // namespace

void ShapedText::Draw(QPainter* p, QPoint baselineStart) const {
    if (layout) {
        // A layout is placed by its top, not its baseline: for a baseline at y = 20 and an ascent
        // of 11 it is drawn at y = 9.
        layout->draw(p, QPointF(baselineStart.x(), baselineStart.y() - ascent));
        return;
    }
    for (const QGlyphRun& run : runs) p->drawGlyphRun(baselineStart, run);
}

// Null means the text has no shaped form and must be drawn another way. Null results are cached
// too, so a refused text is not examined again while its entry lasts.
std::shared_ptr<const ShapedText> RealFont::Shape(std::string_view gbk) const {
    if (!shapeable || gbk.empty() || gbk.size() > 256) return nullptr;
    for (unsigned char c : gbk)
        if (c < 0x20 || c == 0x7F) return nullptr;
    {
        std::lock_guard<std::mutex> lock(widthsMutex);
        if (auto hit = shaped.Find(gbk)) return *hit;
    }
    QString text = ToQString(gbk);
    std::shared_ptr<const ShapedText> out =
        PlainLeftToRight(text) ? ShapeLine(text, font) : nullptr;
    std::lock_guard<std::mutex> lock(widthsMutex);
    shaped.Put(gbk, out);
    return out;
}

// Builds the font for one scale, given in thousandths, on first use and keeps it in its slot. The
// mutex is held throughout, so concurrent callers never see a half-filled RealFont.
const RealFont& FontObj::Realize(int scale1000) {
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = real[scale1000];
    if (slot) return *slot;
    slot = std::make_unique<RealFont>();
    RealFont& rf = *slot;

    Face face = FaceFor(lf);
    // A negative height is a character height, a positive one a cell height, and 0 is taken as
    // -12.
    int h = lf.lfHeight == 0 ? -12 : lf.lfHeight;
    // At scale 1500 a height of -12 gives 18 pixels. The lower bound of 1 matters because Qt
    // refuses a pixel size of 0.
    int scaled = std::max(1, RoundDiv((long long)std::abs(h) * scale1000, 1000));
    QFont f(face.family);
    f.setPixelSize(scaled);
    f.setWeight(QFont::Weight(std::clamp(lf.lfWeight == 0 ? 400 : int(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false);  // GDI does not kern: widths of pieces add up
    if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    if (!HaveGuiApp()) {
        // Without a GUI application there is no font database: keep plausible metrics.
        rf.font = f;
        rf.height = scaled;
        // For 12 pixels this gives ascent 11, descent 1 and an average width of 6.
        rf.ascent = RoundDiv(scaled * 88LL, 100);
        rf.descent = scaled - rf.ascent;
        rf.aveCharWidth = (scaled + 1) / 2;
        rf.maxCharWidth = scaled;
        return rf;
    }
    if (h > 0 && !face.emBox) {
        // A cell height: find the character height whose ascent + descent gives it.
        QFontMetrics probe(f);
        int cell = probe.ascent() + probe.descent();
        // Assumes the cell grows in proportion to the size: if 20 pixels give a cell of 25, 20 *
        // 20 / 25 = 16 pixels give one of about 20. Em-box faces skip this, as their ascent and
        // descent already add up to the pixel size.
        if (cell > 0) f.setPixelSize(std::max(1, RoundDiv((long long)scaled * scaled, cell)));
    }
    rf.fm = std::make_unique<QFontMetrics>(f);
    if (lf.lfWidth > 0) {
        int natural = rf.fm->horizontalAdvance(QLatin1Char('x'));
        int want = std::max(1, RoundDiv((long long)lf.lfWidth * scale1000, 1000));
        if (natural > 0) {
            // The stretch is a percentage: a natural "x" of 6 and a wanted width of 9 give 150.
            // The metrics must then be rebuilt, since they describe the font as it was when they
            // were made.
            f.setStretch(std::clamp(want * 100 / natural, 1, 4000));
            rf.fm = std::make_unique<QFontMetrics>(f);
        }
    }
    rf.font = f;
    if (face.emBox) {
        int em = f.pixelSize();
        rf.ascent = RoundDiv(em * 88LL, 100);
        // Descent is the remainder, not rounded by itself, so the height is exactly the em: 16
        // splits into 14 and 2.
        rf.descent = em - rf.ascent;
        rf.internalLeading = 0;
        rf.externalLeading = 0;
        rf.maxCharWidth = std::max(em, rf.fm->horizontalAdvance(QLatin1Char('W')));
    } else {
        rf.ascent = rf.fm->ascent();
        rf.descent = rf.fm->descent();
        // The part of the cell beyond the character size, held at 0 for fonts whose ascent and
        // descent add up to less.
        rf.internalLeading = std::max(0, rf.ascent + rf.descent - f.pixelSize());
        rf.externalLeading = std::max(0, rf.fm->leading());
        rf.maxCharWidth = rf.fm->maxWidth();
    }
    rf.height = rf.ascent + rf.descent;
    rf.aveCharWidth = rf.fm->horizontalAdvance(QLatin1Char('x'));
    rf.underlinePos = std::max(1, rf.fm->underlinePos());
    // Larger fonts are drawn as outlines, where glyph runs and drawText take different paths.
    rf.shapeable = f.pixelSize() <= 48;
    return rf;
}

QString ToQString(std::string_view gbk) {
    bool ascii = true;
    for (unsigned char c : gbk) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII bytes mean the same in GBK and Latin-1, so plain text needs neither the conversion nor
    // the cache.
    if (ascii) return QString::fromLatin1(gbk.data(), qsizetype(gbk.size()));
    // The transparent hash lets the cache be searched with a string_view, without building a
    // std::string for each lookup.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    // One cache per thread, so no lock is needed. It is emptied as a whole at 2048 entries, and
    // strings are returned by value so that callers do not depend on an entry staying.
    thread_local std::unordered_map<std::string, QString, Hash, std::equal_to<>> cache;
    auto it = cache.find(gbk);
    if (it != cache.end()) return it->second;
    QString s = QString::fromUtf8(base::Utf8FromGbk(gbk));
    if (cache.size() >= 2048) cache.clear();
    cache.emplace(std::string(gbk), s);
    return s;
}

}  // namespace detail

using namespace detail;

std::vector<std::string> GetFontFamilies() {
    std::vector<std::string> out = {"宋体",  "新宋体", "楷体_GB2312",   "微软雅黑",
                                    "Arial", "Tahoma", "MS Sans Serif", "Courier New"};
    if (!HaveGuiApp()) return out;
    for (const QString& family : QFontDatabase::families()) {
        std::string gbk;
        // Families whose names cannot be written in GBK are left out.
        if (base::Utf8ToGbk(family.toStdString(), &gbk)) out.push_back(gbk);
    }
    return out;
}

// Only the logical record is stored here; the Qt font is made when Realize is called for a scale.
HFONT CreateFontIndirect(const LOGFONT& lf) {
    auto f = std::make_shared<FontObj>();
    f->lf = lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return RegisterObject(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 std::uint8_t italic, std::uint8_t underline, std::uint8_t strikeOut,
                 std::uint8_t charSet, std::uint8_t outPrecision, std::uint8_t clipPrecision,
                 std::uint8_t quality, std::uint8_t pitchAndFamily, std::string_view face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    SetFaceName(&lf, face);
    return CreateFontIndirect(lf);
}

// Here lfHeight is in tenths of a point, and 720 is 72 points per inch times ten: 90 at 96 dpi
// gives 90 * 96 / 720 = 12, stored as -12. The result is never positive, so it is read as a
// character height whatever the sign passed in.
HFONT CreatePointFontIndirect(const LOGFONT& lf, int logPixelsY) {
    LOGFONT copy = lf;
    long long tenths = lf.lfHeight;
    copy.lfHeight = -std::abs(RoundDiv(tenths * (logPixelsY > 0 ? logPixelsY : 96), 720));
    return CreateFontIndirect(copy);
}

HFONT CreatePointFont(int pointSizeTenths, std::string_view face, int logPixelsY) {
    LOGFONT lf;
    lf.lfHeight = pointSizeTenths;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(&lf, face);
    return CreatePointFontIndirect(lf, logPixelsY);
}

// Returns the logical record as it was stored, not the realized metrics; on failure the output is
// left untouched.
bool GetObject(HGDIOBJ obj, LOGFONT* out) {
    auto f = LookupFont(obj);
    if (!f || !out) return false;
    *out = f->lf;
    return true;
}

}  // namespace ui
