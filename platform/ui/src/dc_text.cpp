// Text output and measurement: TextOut with its alignment, ExtTextOut, DrawText with its
// formats, extents and metrics. Layout runs on GBK bytes (so a double-byte character is never
// split); Qt only measures and draws the pieces.
#include <cstring>
#include <optional>

#include "base/text.h"
#include "gdi_internal.h"

namespace ui {

using namespace detail;

namespace {

// Values are device pixels; callers that report to the application unscale them first.
struct Metrics {
    int height = 0;
    int ascent = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
};

// A recording context answers from its fixed numbers, which makes layouts independent of installed
// fonts. Its external leading stays 0, and without a font the whole record is zero.
Metrics MetricsOf(DcState& s) {
    Metrics m;
    if (s.fixed) {
        m.height = s.metrics.height;
        m.ascent = s.metrics.ascent;
        m.aveCharWidth = s.metrics.charWidth;
        return m;
    }
    if (const RealFont* f = s.Font()) {
        m.height = f->height;
        m.ascent = f->ascent;
        m.externalLeading = f->externalLeading;
        m.aveCharWidth = f->aveCharWidth;
    }
    return m;
}

// Width in device pixels of a GBK text.
int MeasureDevice(DcState& s, std::string_view text) {
    if (text.empty()) return 0;
    // The fixed width counts bytes, so a double-byte character takes two cells: with charWidth 6,
    // one letter and one double-byte character are 3 bytes, or 18 pixels.
    if (s.fixed) return int(text.size()) * s.metrics.charWidth;
    const RealFont* f = s.Font();
    return f ? f->TextWidth(text) : 0;
}

// Width of one GBK character (1 or 2 bytes), cached per font.
int CharWidthDevice(DcState& s, std::string_view ch) {
    if (s.fixed) return int(ch.size()) * s.metrics.charWidth;
    const RealFont* f = s.Font();
    if (!f) return 0;
    if (!f->fm) return int(ch.size()) * f->aveCharWidth;
    // The key is the lead byte in the high half and the trail byte in the low half, so bytes B0 A1
    // give 0xB0A1. Single bytes stay below 0x100 and cannot collide with a pair that has a nonzero
    // lead byte.
    unsigned code = ch.size() == 2 ? (unsigned(uint8_t(ch[0])) << 8) | uint8_t(ch[1])
                                   : unsigned(uint8_t(ch[0]));
    return f->CharWidth(code, ToQString(ch));
}

// Draws one run. (rx, ry) is the reference point in device pixels and (offX, offY) the offset
// of the reference point inside the text cell, both along the text's own direction (a rotated
// font turns the cell round the reference point). No recording.
void DrawRun(DcState& s, int rx, int ry, int offX, int offY, std::string_view text, int width,
             int height, int ascent, bool opaque) {
    if (!s.CanDraw() || text.empty()) return;
    const RealFont* f = s.fixed ? nullptr : s.Font();
    if (width < 0) {
        // unmeasured: a bound for the dirty area (no character is wider than the widest)
        width = int(text.size()) * (f ? f->maxCharWidth : s.metrics.charWidth);
        // The bound may reach well past the last glyph, and an opaque cell of that width would
        // paint background over pixels beside the text.
        opaque = false;
    }
    // Escapement is in tenths of a degree, counterclockwise, while QPainter rotates clockwise for
    // positive angles. Hence the negated angle below: 900 becomes rotate(-90), text running
    // upwards.
    const int esc = s.font ? s.font->lf.lfEscapement % 3600 : 0;
    const QBrush bk(QColor::fromRgb(s.DevColor(s.bkColor)));
    if (esc == 0) {
        QRect cell(rx - offX, ry - offY, width, height);
        // The cell is filled before the glyphs, and before the return for recording contexts, so
        // those still get the background and the touched area although no glyph is drawn.
        if (opaque) s.FillDeviceRect(cell, bk, QPainter::CompositionMode_Source);
        s.Touch(cell.adjusted(-2, 0, 2, 0));  // italic overhang
    }
    if (s.fixed || !f || !HaveGuiApp()) return;  // the recording context only logs text
    QPainter* p = s.Painter();
    if (!p) return;
    // The font is set again only when its id differs from the one last given to this painter. That
    // happens before the save() of the rotated branch, so restore() brings back a font that still
    // matches the stored id.
    if (s.PainterFontId() != f->id) {
        QFont font = f->font;
        if (s.bitmap && s.bitmap->mono) font.setStyleStrategy(QFont::NoAntialias);
        p->setFont(font);
        s.PainterFontId() = f->id;
    }
    p->setPen(QColor::fromRgb(s.DevColor(s.textColor)));
    if (esc == 0) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // QPainter places text by its baseline, while the cell is placed by its top, so the ascent
        // is added.
        const QPoint origin(rx - offX, ry - offY + ascent);
        // Shaped once and drawn from the glyph cache, on raster images with their plain
        // mapping; monochrome bitmaps draw without antialiasing, through drawText.
        const bool mono = s.bitmap && s.bitmap->mono;
        if (s.target && !mono && p->transform().type() == QTransform::TxNone) {
            if (auto shaped = f->Shape(text)) {
                shaped->Draw(p, origin);
                return;
            }
        }
        p->drawText(origin, ToQString(text));
        return;
    }
    // Moving to the reference point first and rotating second makes that point the pivot; the cell
    // is then given relative to it, with negative offsets.
    p->save();
    p->translate(rx, ry);
    p->rotate(-esc / 10.0);
    QRect cell(-offX, -offY, width, height);
    if (opaque) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(cell, bk);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawText(QPoint(-offX, -offY + ascent), ToQString(text));
    // The touched area is the bounding box of the turned cell. It must be computed before
    // restore(), which drops the transform that maps it.
    s.Touch(p->transform().mapRect(cell).adjusted(-2, -2, 2, 2));
    p->restore();
}

// The scoped intersection of the clip with a device rectangle (DrawText's box, ETO_CLIPPED).
struct ClipScope {
    DcState& s;
    bool active = false;
    bool hadClip;
    QRegion clip;
    ClipScope(DcState& st, const QRect& r) : s(st), hadClip(st.hasClip), clip(st.clip) {
        // A rectangle that covers the whole effective box cannot cut anything off, so the clip is
        // left alone and the destructor has nothing to undo.
        if (r.contains(s.effBox)) return;
        active = true;
        // Without a clip the region in s.clip is not in force, so the intersection starts from the
        // effective box instead.
        QRegion base = s.hasClip ? s.clip : QRegion(s.effBox);
        s.clip = base.intersected(r);
        s.hasClip = true;
        s.UpdateClip();
    }
    ~ClipScope() {
        if (!active) return;
        // The flag and region were copied in the initialiser list, before the constructor changed
        // them, so scopes that end in reverse order of creation each put back what they found.
        s.hasClip = hadClip;
        s.clip = clip;
        s.UpdateClip();
    }
};

std::string RectRecord(const char* name, const Rect& r) {
    return base::Format("%s %d %d %d %d", name, r.left, r.top, r.right, r.bottom);
}

}  // namespace

// Common end of TextOut and ExtTextOut. With TA_UPDATECP the x and y passed in are ignored and the
// text starts at the current position; record is false when the caller has already logged the
// call.
bool DC::OutputText(int x, int y, UINT options, const Rect* rect, std::string_view text,
                    bool record) {
    DcState& s = S();
    const UINT align = s.textAlign;
    const bool updateCp = (align & TA_UPDATECP) != 0;
    Point ref = updateCp ? s.cur : Point(x, y);
    if (record && s.fixed) {
        std::string line = base::Format("TextOut %d %d ", ref.x, ref.y);
        line.append(text);
        s.Record(std::move(line));
    }
    Metrics m = MetricsOf(s);
    // The width is needed for alignment, the opaque cell and the current position only.
    const bool needWidth = (align & (TA_RIGHT | TA_CENTER)) || updateCp || s.bkMode == OPAQUE ||
                           (s.fixed && s.windowSurface);
    // A width of -1 tells DrawRun that nothing was measured. The alignment code below does not use
    // it then, because right and centre alignment are among the reasons to measure.
    int width = needWidth ? MeasureDevice(s, text) : -1;
    int rx = s.Xd(ref.x), ry = s.Yd(ref.y);
    int offX = 0, offY = 0;
    // TA_CENTER contains the TA_RIGHT bit, so the full value is compared first; testing TA_RIGHT
    // first would treat centred text as right-aligned. A centred width of 50 gives offX 25, and
    // the cell starts 25 pixels left of the reference point.
    if ((align & TA_CENTER) == TA_CENTER)
        offX = width / 2;
    else if (align & TA_RIGHT)
        offX = width;
    // The same overlap exists here: TA_BASELINE contains the TA_BOTTOM bit and must be tested
    // before it.
    if ((align & TA_BASELINE) == TA_BASELINE)
        offY = m.ascent;
    else if (align & TA_BOTTOM)
        offY = m.height;

    if (s.CanDraw()) {
        QRect box;
        if (rect) box = s.RectD(rect->left, rect->top, rect->right, rect->bottom);
        // This fill depends on the option and not on the background mode. It also happens for an
        // empty text, for which DrawRun returns at once.
        if ((options & ETO_OPAQUE) && rect)
            s.FillDeviceRect(box, QBrush(QColor::fromRgb(s.DevColor(s.bkColor))),
                             QPainter::CompositionMode_Source);
        if ((options & ETO_CLIPPED) && rect) {
            // The scope object must outlive the DrawRun call; its destructor restores the clip at
            // the end of this block.
            ClipScope clip(s, box);
            DrawRun(s, rx, ry, offX, offY, text, width, m.height, m.ascent, s.bkMode == OPAQUE);
        } else {
            DrawRun(s, rx, ry, offX, offY, text, width, m.height, m.ascent, s.bkMode == OPAQUE);
        }
    }
    // The position moves even if the context cannot draw, so the layout of following text stays
    // the same. It moves right for left-aligned text, left for right-aligned text, and not at all
    // for centred text.
    if (updateCp) {
        int lw = s.UnscaleW(std::max(width, 0));
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) {
            s.cur.x -= lw;
        } else {
            s.cur.x += lw;
        }
    }
    return true;
}

bool DC::TextOut(int x, int y, std::string_view text) {
    return OutputText(x, y, 0, nullptr, text, true);
}

bool DC::TextOut(int x, int y, const char* text, int count) {
    // A negative count is refused here, unlike in DrawText, where it means a text ended by a zero
    // byte.
    if (!text || count < 0) return false;
    return TextOut(x, y, std::string_view(text, size_t(count)));
}

bool DC::ExtTextOut(int x, int y, UINT options, const Rect* rect, std::string_view text) {
    if (s_->fixed) {
        std::string line = base::Format("ExtTextOut %d %d %u ", x, y, options);
        line.append(text);
        s_->Record(std::move(line));
    }
    return OutputText(x, y, options, rect, text, false);
}

Size DC::GetTextExtent(std::string_view text) const {
    DcState& s = S();
    Metrics m = MetricsOf(s);
    // The height comes from the font and not from the text, so an empty string has width 0 but
    // still a full line height.
    return Size(s.UnscaleW(MeasureDevice(s, text)), s.UnscaleH(m.height));
}

Size DC::GetTextExtent(const char* text, int count) const {
    if (!text || count < 0) return Size();
    return GetTextExtent(std::string_view(text, size_t(count)));
}

bool DC::GetTextExtentPoint32(const char* text, int count, Size* size) const {
    if (!text || count < 0 || !size) return false;
    *size = GetTextExtent(text, count);
    return true;
}

bool DC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (!tm) return false;
    DcState& s = S();
    *tm = TEXTMETRIC();
    const LOGFONT* lf = s.font ? &s.font->lf : nullptr;
    if (s.fixed) {
        tm->tmHeight = s.metrics.height;
        tm->tmAscent = s.metrics.ascent;
        tm->tmDescent = s.metrics.height - s.metrics.ascent;
        tm->tmAveCharWidth = s.metrics.charWidth;
        // Twice the average, because a double-byte character is measured as two cells in a
        // recording context.
        tm->tmMaxCharWidth = 2 * s.metrics.charWidth;
    } else if (const RealFont* f = s.Font()) {
        tm->tmHeight = s.UnscaleH(f->height);
        tm->tmAscent = s.UnscaleH(f->ascent);
        tm->tmDescent = s.UnscaleH(f->descent);
        tm->tmInternalLeading = s.UnscaleH(f->internalLeading);
        tm->tmExternalLeading = s.UnscaleH(f->externalLeading);
        tm->tmAveCharWidth = s.UnscaleW(f->aveCharWidth);
        tm->tmMaxCharWidth = s.UnscaleW(f->maxCharWidth);
    }
    if (lf) {
        // A weight of 0 in LOGFONT means "don't care", so the normal weight is reported for it.
        tm->tmWeight = lf->lfWeight == 0 ? FW_NORMAL : lf->lfWeight;
        tm->tmItalic = lf->lfItalic ? 1 : 0;
        tm->tmUnderlined = lf->lfUnderline ? 1 : 0;
        tm->tmStruckOut = lf->lfStrikeOut ? 1 : 0;
        tm->tmCharSet = lf->lfCharSet;
        // The low bit set means variable pitch in this record (sic, as GDI defines it).
        tm->tmPitchAndFamily = uint8_t((lf->lfPitchAndFamily & 0xF0) |
                                       ((lf->lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1));
    }
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = s.dpi;
    return true;
}

bool DC::GetCharWidth(UINT first, UINT last, int* widths) const {
    if (!widths || last < first) return false;
    DcState& s = S();
    // The caller's array needs last - first + 1 entries. Codes above 0xFF are taken as a lead and
    // a trail byte, the same order CharWidthDevice uses to build its cache key.
    for (UINT c = first; c <= last; ++c) {
        char buf[2];
        std::string_view ch;
        if (c > 0xFF) {
            buf[0] = char(c >> 8);
            buf[1] = char(c & 0xFF);
            ch = std::string_view(buf, 2);
        } else {
            buf[0] = char(c);
            ch = std::string_view(buf, 1);
        }
        widths[c - first] = s.UnscaleW(CharWidthDevice(s, ch));
    }
    return true;
}

// ---- DrawText ----

namespace {

struct Line {
    std::string text;
    int underline = -1;  // byte index of the prefixed character
    int width = 0;       // device pixels
};

// Removes the '&' prefixes: "&&" prints '&', "&x" underlines x.
std::string StripPrefix(std::string_view in, int* underline) {
    std::string out;
    out.reserve(in.size());
    *underline = -1;
    // The underline index counts bytes of the output, not of the input: "a&&b&c" becomes "a&bc"
    // with underline 3. A later prefix replaces an earlier one, and a lone '&' at the end vanishes
    // without underlining anything.
    for (size_t i = 0; i < in.size();) {
        size_t n = base::CharLength(in, i);
        if (n == 1 && in[i] == '&') {
            if (i + 1 < in.size() && in[i + 1] == '&') {
                out += '&';
                i += 2;
                continue;
            }
            if (i + 1 < in.size()) *underline = int(out.size());
            ++i;
            continue;
        }
        out.append(in.substr(i, n));
        i += n;
    }
    return out;
}

// Measures and breaks lines in device pixels for one DrawText call. It keeps a reference to the
// state, which must outlive it.
class Layout {
  public:
    Layout(DcState& s, UINT fmt, int boxWidth) : s_(s), fmt_(fmt), box_(boxWidth) {
        Metrics m = MetricsOf(s);
        // Tab stops lie eight average characters apart. The minimum of 1 prevents a division by
        // zero when there is no font and the average is 0.
        tabWidth_ = std::max(1, 8 * m.aveCharWidth);
    }

    // Width of a line, with tabs expanded when asked.
    int Width(std::string_view text) const {
        if (!(fmt_ & DT_EXPANDTABS) || text.find('\t') == std::string_view::npos)
            return MeasureDevice(s_, text);
        int x = 0;
        size_t start = 0;
        while (true) {
            size_t tab = text.find('\t', start);
            x += MeasureDevice(
                s_, text.substr(start, tab == std::string_view::npos ? std::string_view::npos
                                                                     : tab - start));
            if (tab == std::string_view::npos) break;
            // A tab moves to the next stop strictly to the right: with stops every 48 pixels, both
            // 48 and 50 go on to 96.
            x = (x / tabWidth_ + 1) * tabWidth_;
            start = tab + 1;
        }
        return x;
    }

    // Breaks a paragraph at blanks and between double-byte characters so that the lines fit;
    // a word wider than the box stays whole on its own line.
    void Break(std::string_view para, std::vector<std::string>* out) const {
        const size_t npos = std::string_view::npos;
        size_t pos = 0;
        while (true) {
            int x = 0;
            // The current line ends at end and the following one begins at next; they differ when
            // a blank between them is dropped. If next is still npos after the scan, the rest of
            // the paragraph fits.
            size_t i = pos, next = npos, end = npos;
            size_t lastNext = npos, lastEnd = npos;  // where the last break could be made
            while (i < para.size()) {
                size_t n = base::CharLength(para, i);
                int w = para[i] == '\t' && (fmt_ & DT_EXPANDTABS)
                            ? ((x / tabWidth_ + 1) * tabWidth_ - x)
                            : CharWidthDevice(s_, para.substr(i, n));
                // The test i > pos lets the first character stay even if it is wider than the box,
                // so each pass consumes something and the loop ends. With 10-pixel characters and
                // a box of 50, "ab cde" overflows at 'e' and breaks back at the blank into "ab"
                // and "cde".
                if (x + w > box_ && i > pos) {
                    if (para[i] == ' ') {
                        end = i;
                        next = i;
                    } else if (lastNext != npos) {
                        end = lastEnd;
                        next = lastNext;
                    } else {
                        // No break was possible so far, so the word runs on past the box until a
                        // blank or a double-byte character.
                        size_t j = i;
                        while (j < para.size() && para[j] != ' ' && base::CharLength(para, j) == 1)
                            ++j;
                        end = next = j;
                    }
                    break;
                }
                x += w;
                size_t after = i + n;
                if (para[i] == ' ') {
                    lastNext = after;
                    lastEnd = i;
                } else if (n == 2 || (after < para.size() && base::CharLength(para, after) == 2)) {
                    // Next to a double-byte character nothing is dropped, so the line ends exactly
                    // where the following one starts.
                    lastNext = lastEnd = after;
                }
                i = after;
            }
            if (next == npos) {
                out->emplace_back(para.substr(pos));
                return;
            }
            std::string_view piece = para.substr(pos, end - pos);
            while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
            out->emplace_back(piece);
            pos = next;
            while (pos < para.size() && para[pos] == ' ') ++pos;
            // Blanks at the end of a paragraph were skipped just above, so they do not produce an
            // extra empty line.
            if (pos >= para.size()) return;
        }
    }

    // Cuts the line so that it and "..." fit the box.
    void Ellipsis(Line* line) const {
        if (line->width <= box_) return;
        int dots = MeasureDevice(s_, "...");
        std::string_view t = line->text;
        size_t n = 0;
        int x = 0;
        // Whole characters are taken while they and the dots still fit. With 10-pixel characters
        // and a box of 60, "abcdefgh" keeps three and becomes "abc...". In a box narrower than the
        // dots, the dots alone remain.
        while (n < t.size()) {
            size_t len = base::CharLength(t, n);
            int w = CharWidthDevice(s_, t.substr(n, len));
            if (x + w + dots > box_) break;
            x += w;
            n += len;
        }
        line->text = std::string(t.substr(0, n)) + "...";
        // The underlined character was cut away, and its index would now point into the dots or
        // past the end.
        if (line->underline >= int(n)) line->underline = -1;
        line->width = Width(line->text);
    }

  private:
    DcState& s_;
    UINT fmt_;
    int box_;
    int tabWidth_;
};

// Splits a text into the lines DrawText draws: paragraphs, prefixes, word breaks, ellipsis.
void LayOut(std::string_view text, UINT format, bool single, int boxWidth, const Layout& layout,
            std::vector<Line>* out) {
    std::vector<Line>& lines = *out;
    // paragraphs
    std::vector<std::string> paras;
    if (single) {
        std::string t;
        // Line breaks are removed without a blank in their place, so "a\r\nb" becomes "ab".
        for (char c : text)
            if (c != '\r' && c != '\n') t += c;
        paras.push_back(std::move(t));
    } else {
        size_t start = 0;
        // The loop also runs at i == text.size() to store the last paragraph, which may be empty:
        // "a\n" gives "a" and "". A "\r\n" pair counts as one break, and a lone '\r' or '\n' also
        // ends a paragraph.
        for (size_t i = 0; i <= text.size();) {
            if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
                paras.emplace_back(text.substr(start, i - start));
                if (i == text.size()) break;
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                start = ++i;
                continue;
            }
            i += base::CharLength(text, i);
        }
    }

    for (const std::string& para : paras) {
        int underline = -1;
        std::string plain = (format & DT_NOPREFIX) ? para : StripPrefix(para, &underline);
        std::vector<std::string> pieces;
        // When measuring with DT_CALCRECT and a box without width, there is nothing to wrap to, so
        // the paragraph stays whole and reports its natural width.
        if ((format & DT_WORDBREAK) && !single && !(format & DT_CALCRECT && boxWidth <= 0))
            layout.Break(plain, &pieces);
        else
            pieces.push_back(plain);
        size_t offset = 0;
        for (std::string& piece : pieces) {
            Line l;
            // Break drops blanks between pieces, so a piece's position is searched for and not
            // summed from lengths. In "ab cd" the second piece is found at 3, which turns an
            // underline at 3 into 0 within that piece.
            size_t at = plain.find(piece, offset);
            if (at == std::string::npos) at = offset;
            if (underline >= int(at) && underline < int(at + piece.size()))
                l.underline = underline - int(at);
            // Must come before the move below, which leaves piece without a dependable size.
            offset = at + piece.size();
            l.text = std::move(piece);
            l.width = layout.Width(l.text);
            if (format & DT_END_ELLIPSIS) layout.Ellipsis(&l);
            lines.push_back(std::move(l));
        }
    }
    // An empty text still yields one empty paragraph above; without this it would count as one
    // line of height.
    if (text.empty()) lines.clear();
}

// A single line without line breaks, prefixes to strip, tabs to expand or ellipsis.
bool PlainSingleLine(std::string_view text, UINT format) {
    // Each test here rules out something LayOut would change in the text. A new format that alters
    // a single line must be refused here too, or DrawText would skip its handling.
    if (!(format & DT_SINGLELINE) || (format & DT_END_ELLIPSIS)) return false;
    if (text.find_first_of("\r\n") != std::string_view::npos) return false;
    if (!(format & DT_NOPREFIX) && text.find('&') != std::string_view::npos) return false;
    return !(format & DT_EXPANDTABS) || text.find('\t') == std::string_view::npos;
}

}  // namespace

int DC::DrawText(const char* text, int count, Rect* rect, UINT format) {
    if (!text) return 0;
    size_t n = count < 0 ? std::strlen(text) : size_t(count);
    return DrawText(std::string_view(text, n), rect, format);
}

int DC::DrawText(std::string_view text, Rect* rect, UINT format) {
    if (!rect) return 0;
    DcState& s = S();
    // Logged before DT_CALCRECT can change the rectangle, so the record shows the box as the
    // caller passed it.
    if (s.fixed) {
        std::string line = RectRecord("DrawText", *rect) + base::Format(" 0x%X ", format);
        line.append(text);
        s.Record(std::move(line));
    }
    Metrics m = MetricsOf(s);
    int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    QRect box = s.RectD(rect->left, rect->top, rect->right, rect->bottom);
    bool single = (format & DT_SINGLELINE) != 0;
    Layout layout(s, format, box.width());

    std::vector<Line> lines;
    if (PlainSingleLine(text, format)) {
        // One line as given: nothing to split, strip or expand.
        if (!text.empty()) lines.push_back(Line{std::string(text), -1, MeasureDevice(s, text)});
    } else {
        LayOut(text, format, single, box.width(), layout, &lines);
    }

    int total = int(lines.size()) * lineHeight;
    int maxWidth = 0;
    for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);

    // Measuring keeps the left and top edges, sets the other two and draws nothing. In a recording
    // context it therefore leaves the DrawText entry but no Text entries.
    if (format & DT_CALCRECT) {
        Size sz(s.UnscaleW(maxWidth), s.UnscaleH(total));
        rect->right = rect->left + sz.cx;
        rect->bottom = rect->top + sz.cy;
        return sz.cy;
    }

    int top = box.top();
    // Vertical alignment applies to single lines alone. A 16-pixel line in a 30-pixel box starts 7
    // below the top; in a 10-pixel box it starts 3 above, and the clip cuts it unless DT_NOCLIP is
    // set.
    if (single && (format & DT_VCENTER))
        top = box.top() + (box.height() - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = box.top() + box.height() - lineHeight;

    // Held in an optional because the clip is conditional but must last until the function
    // returns, past the final line and its underline.
    std::optional<ClipScope> clip;
    if (!(format & DT_NOCLIP) && s.CanDraw()) clip.emplace(s, box);
    bool opaque = s.bkMode == OPAQUE;
    int y = top;
    for (const Line& l : lines) {
        int x = box.left();
        if (format & DT_CENTER)
            x = box.left() + (box.width() - l.width) / 2;
        else if (format & DT_RIGHT)
            x = box.left() + box.width() - l.width;
        // Positions are mapped back to logical units, and the text is the laid-out one, after
        // prefixes, breaks and ellipsis.
        if (s.fixed) s.Record(base::Format("Text %d %d ", s.UnmapX(x), s.UnmapY(y)) + l.text);
        if ((format & DT_EXPANDTABS) && l.text.find('\t') != std::string::npos) {
            int cx = x;
            size_t start = 0;
            while (true) {
                size_t tab = l.text.find('\t', start);
                std::string_view seg = std::string_view(l.text).substr(
                    start, tab == std::string::npos ? std::string::npos : tab - start);
                int w = MeasureDevice(s, seg);
                DrawRun(s, cx, y, 0, 0, seg, w, lineHeight, m.ascent, opaque);
                cx += w;
                if (tab == std::string::npos) break;
                // These stops must match the ones in Layout, or the line would end elsewhere than
                // the width used to align it. They are counted from the line's own start x, so a
                // centred line carries its stops with it.
                int tw = std::max(1, 8 * m.aveCharWidth);
                cx = x + ((cx - x) / tw + 1) * tw;
                start = tab + 1;
            }
        } else {
            // The zero offsets mean that the context's text alignment has no effect here; the
            // format flags have already placed x and y.
            DrawRun(s, x, y, 0, 0, l.text, l.width, lineHeight, m.ascent, opaque);
        }
        if (l.underline >= 0 && s.CanDraw() && !s.fixed) {
            std::string_view t = l.text;
            // The text before the marked character is measured as one run to find where the
            // underline starts; its length is the width of that single character.
            int ux = x + MeasureDevice(s, t.substr(0, size_t(l.underline)));
            int uw = CharWidthDevice(
                s, t.substr(size_t(l.underline), base::CharLength(t, size_t(l.underline))));
            const RealFont* f = s.Font();
            int uy = y + m.ascent + (f ? f->underlinePos : 1);
            s.RasterLine(ux, uy, ux + uw, uy, s.DevColor(s.textColor), R2_COPYPEN, 0, false);
        }
        y += lineHeight;
    }
    // The result is the height of the lines in logical units. For a centred or bottom line it is
    // the distance from the top of the box to the bottom of the text: 7 + 16 = 23 for a 16-pixel
    // line centred in 30, before unscaling.
    int result = s.UnscaleH(total);
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        result = s.UnscaleH(top - box.top() + lineHeight);
    return result;
}

}  // namespace ui
