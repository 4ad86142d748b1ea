// Drawing built-ins and style constants. The drawing built-ins return a series whose cells carry
// an attachment at the bars where something is to be drawn; the chart figures draw them.
//
// Attachment kinds: 0 text (STROUT, DATETOSTR), 1 icon, 2 line, 3 text at a price, 4 broken
// line, 5 stick.
#include <algorithm>
#include <ctime>
#include <string>

#include "common/calendar.h"
#include "formula/builtin_support.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/system_fun.h"

using namespace builtins;

namespace {

// These numbers are stored as they are in the attachment's kind byte, which the drawing side
// reads, so renumbering them would change what gets drawn.
enum AttachmentKind : uint8_t {
    kDrawText = 0,
    kDrawIcon = 1,
    kDrawLine = 2,
    kDrawTextAt = 3,
    kDrawPolyline = 4,
    kDrawStick = 5,
};

// Gives the cell a new zeroed attachment of `kind` (made by the host, type 3); its earlier one
// is released. Null when the host made none.
FormulaCellAttachment* Attach(TavDrawData* cell, uint8_t kind) {
    auto* attachment = static_cast<FormulaCellAttachment*>(
        static_cast<FormulaCellBuffer*>(SharedAlloc(0, kSharedCellBuffer)));
    // Set even when the allocation gave null, so that the cell does not keep an attachment from an
    // earlier evaluation.
    cell->SetAttachment(attachment);
    if (attachment != nullptr) attachment->kind = kind;
    return attachment;
}

// The low 8 bits of a number's whole part.
uint8_t ByteOf(double v) { return static_cast<uint8_t>(static_cast<uint32_t>(TruncInt(v)) & 0xFF); }

// Rule 1 and 2 of the drawing built-ins: at least `minimum` arguments (else status 0 and
// `early`), the first `nodes` argument nodes (else `early`), and a data source (else no value).
bool PrepareDrawing(CExpression* formula, FormulaNodeList* arguments, FormulaResultItem* item,
                    int32_t* status, int minimum, int nodes, double early, TavDrawData* result,
                    CQXDataSource** source) {
    // `minimum` and `nodes` differ on purpose of status: DRAWLINE passes 2 and 5, so one argument
    // sets status 0, while three arguments pass this test, fail the node loop and return `early`
    // with the status untouched.
    if (ArgumentCount(arguments) < minimum) {
        SetStatus(status, 0);
        *result = TavDrawData(early);
        return false;
    }
    for (int i = 0; i < nodes; ++i) {
        if (ArgumentAt(arguments, i) == nullptr) {
            *result = TavDrawData(early);
            return false;
        }
    }
    *source = CSystemFun::GetDataSource(item, formula);
    // Of the callers only POLYLINE reads from the source, for its bar count; the others just
    // require that there is one.
    if (*source == nullptr) {
        *result = NoValue();
        return false;
    }
    return true;
}

// Sizes the result for cells that go into the output line with their attachments.
bool BeginDrawing(FormulaResultItem* item, int count) {
    // STROUT and DATETOSTR call BeginSeries directly and so do without the style added here.
    if (!BeginSeries(item, count)) return false;
    item->AddStyle(FormulaResultItem::kPassToLine);
    return true;
}

// DRAWICON and DRAWTEXT: an attachment where the condition is met, at the price.
TavDrawData DrawAtPrice(uint8_t kind, CExpression* formula, FormulaNodeList* arguments,
                        FormulaResultItem* item, int32_t* status) {
    TavDrawData result;
    CQXDataSource* source = nullptr;
    if (!PrepareDrawing(formula, arguments, item, status, 2, 3, 0.0, &result, &source)) {
        return result;
    }
    EvaluatedArg condition, price, third;
    condition.Evaluate(formula, ArgumentAt(arguments, 0), item);
    price.Evaluate(formula, ArgumentAt(arguments, 1), item);
    third.Evaluate(formula, ArgumentAt(arguments, 2), item);
    // The length of the result comes from the condition and the price, so at least one of them
    // must be a series.
    if (!condition.IsSeries() && !price.IsSeries()) return NoValue();
    const int count = std::max(condition.Count(), price.Count());
    if (!BeginDrawing(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    std::string text;
    // The text is read from the argument's node, not from its evaluated value. If it is no literal
    // or is empty, the attachment is still made, only without text.
    const bool hasText =
        kind == kDrawTextAt && GetTextLiteral(ArgumentAt(arguments, 2), &text) && !text.empty();
    // Only the low byte is kept, so icon 300 becomes 44. For DRAWTEXT the byte stays 0.
    const uint8_t icon = kind == kDrawIcon ? ByteOf(third.Number()) : 0;
    // Called after the cell has its price. When no attachment can be made, the price stays and the
    // bar simply has no mark.
    auto draw = [&](int i) {
        FormulaCellAttachment* attachment = Attach(&out[i], kind);
        if (attachment == nullptr) return;
        attachment->a = icon;
        if (hasText) attachment->SetText(text);
    };
    // With two series every cell gets its price, met or not, and the condition decides only about
    // the attachment. With a single price, the next branch fills just the bars where the condition
    // is met.
    if (condition.IsSeries() && price.IsSeries()) {
        for (int i = 0; i < count; ++i) {
            out[i] = price.At(i);
            if (IsMet(condition.At(i))) draw(i);
        }
    } else if (condition.IsSeries()) {
        for (int i = 0; i < count; ++i) {
            if (!IsMet(condition.At(i))) continue;
            out[i] = price.Number();
            draw(i);
        }
    } else {
        // A single condition is decided once for the whole series. Prices are copied at every bar,
        // but a bar without a price gets no mark.
        const bool met = IsMet(condition.Number());
        for (int i = 0; i < count; ++i) {
            out[i] = price.At(i);
            if (met && IsValid(price.At(i))) draw(i);
        }
    }
    return SeriesWritten();
}

// A constant: its number, no attachment, status untouched.
TavDrawData Constant(double v) { return TavDrawData(v); }

}  // namespace

// ---- constants

TavDrawData CSystemFun::Fun_STICK(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    // The values from STICK to POINTDOT are 1, 2, 4, 8, 16, 32 and 64, one bit each, so they can
    // be combined without running into one another. A new style needs a bit of its own.
    return Constant(1);
}
TavDrawData CSystemFun::Fun_COLORSTICK(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(2);
}
TavDrawData CSystemFun::Fun_VOLSTICK(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(4);
}
TavDrawData CSystemFun::Fun_LINESTICK(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    return Constant(8);
}
TavDrawData CSystemFun::Fun_CROSSDOT(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(16);
}
TavDrawData CSystemFun::Fun_CIRCLEDOT(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    return Constant(32);
}
TavDrawData CSystemFun::Fun_POINTDOT(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(64);
}
TavDrawData CSystemFun::Fun_DRAW3D(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    // Zero sets no bit, so combining this or LINEDRAW3D with another style leaves that style
    // unchanged.
    return Constant(0);
}
TavDrawData CSystemFun::Fun_LINEDRAW3D(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(0);
}
TavDrawData CSystemFun::Fun_NOTDRAWLINE(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                        int32_t*) {
    return Constant(65536);
}
TavDrawData CSystemFun::Fun_NOTDRAWTEXT(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                        int32_t*) {
    return Constant(131072);
}
TavDrawData CSystemFun::Fun_NOTDRAWLINETEXT(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                            int32_t*) {
    // The sum of NOTDRAWLINE (65536) and NOTDRAWTEXT (131072), so both bits are set. If either
    // constant changes, this one must follow.
    return Constant(196608);
}
TavDrawData CSystemFun::Fun_NOTTABLE(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(524288);
}
TavDrawData CSystemFun::Fun_NOTDRAW(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(1048576);
}
TavDrawData CSystemFun::Fun_NOTMAXMIN(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    // Bit 30, the highest power of two that still fits a signed 32-bit integer.
    return Constant(1073741824);
}
TavDrawData CSystemFun::Fun_COLORRED(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    // Colours use the layout that Fun_RGB builds: red in the low byte, green times 256, blue times
    // 65536. Hence red is 255, green 255 * 256 = 65280 and blue 255 * 65536 = 16711680.
    return Constant(255);
}
TavDrawData CSystemFun::Fun_COLORGREEN(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(65280);
}
TavDrawData CSystemFun::Fun_COLORBLUE(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    return Constant(16711680);
}
TavDrawData CSystemFun::Fun_COLORBLACK(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(0);
}
TavDrawData CSystemFun::Fun_COLORWHITE(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(16777215);
}
TavDrawData CSystemFun::Fun_COLORGRAY(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    // 192 in each of the three bytes: 192 + 49152 + 12582912.
    return Constant(12632256);
}
TavDrawData CSystemFun::Fun_COLORYELLOW(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                        int32_t*) {
    return Constant(65535);
}
TavDrawData CSystemFun::Fun_COLORCYAN(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                      int32_t*) {
    // Red 0, green 128 and blue 192 (32768 + 12582912), not the full cyan, which would be
    // 16776960.
    return Constant(12615680);
}
TavDrawData CSystemFun::Fun_COLORMAGENTA(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                         int32_t*) {
    // Red 255, green 128 and blue 255, a lighter shade than full magenta, whose green is 0.
    return Constant(16744703);
}
TavDrawData CSystemFun::Fun_COLORBROWN(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(128);
}
TavDrawData CSystemFun::Fun_SOLID(CExpression* formula, FormulaNodeList* arguments,
                                  FormulaResultItem* item, int32_t* status) {
    // Borrows the 0 of COLORBLACK as the first line style, so a change to that colour would change
    // this style too.
    return Fun_COLORBLACK(formula, arguments, item, status);
}
TavDrawData CSystemFun::Fun_DASH(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    // Line styles count up from 0 to 4 and are not bits, so DASHDOT (3) is not DASH with DOT. DASH
    // also equals STICK, so the number alone does not tell which of the two was meant.
    return Constant(1);
}
TavDrawData CSystemFun::Fun_DOT(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(2);
}
TavDrawData CSystemFun::Fun_DASHDOT(CExpression*, FormulaNodeList*, FormulaResultItem*, int32_t*) {
    return Constant(3);
}
TavDrawData CSystemFun::Fun_DASHDOTDOT(CExpression*, FormulaNodeList*, FormulaResultItem*,
                                       int32_t*) {
    return Constant(4);
}

TavDrawData CSystemFun::Fun_RGB(CExpression* formula, FormulaNodeList* arguments,
                                FormulaResultItem* item, int32_t* status) {
    // One argument or none sets status 0. With exactly two the missing third node is caught below,
    // and the result is 0 with the status untouched.
    if (ArgumentCount(arguments) < 2) {
        SetStatus(status, 0);
        return TavDrawData(0.0);
    }
    nodElement* nodes[3] = {ArgumentAt(arguments, 0), ArgumentAt(arguments, 1),
                            ArgumentAt(arguments, 2)};
    if (nodes[0] == nullptr || nodes[1] == nullptr || nodes[2] == nullptr) {
        return TavDrawData(0.0);
    }
    uint32_t parts[3];
    for (int i = 0; i < 3; ++i) {
        // The mask confines each part to its byte, so that it cannot spill into the next colour:
        // 256 becomes 0 and -1 becomes 255.
        parts[i] =
            static_cast<uint32_t>(TruncInt(EvaluateInCaller(formula, nodes[i], item))) & 0xFF;
    }
    // RGB(255, 128, 0) gives 255 + 32768 + 0 = 33023. The largest sum is 16777215, well within 32
    // bits.
    return TavDrawData(static_cast<double>(parts[0] + parts[1] * 256 + parts[2] * 65536));
}

// ---- drawing

TavDrawData CSystemFun::Fun_DRAWICON(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    return DrawAtPrice(kDrawIcon, formula, arguments, item, status);
}

TavDrawData CSystemFun::Fun_DRAWTEXT(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    return DrawAtPrice(kDrawTextAt, formula, arguments, item, status);
}

TavDrawData CSystemFun::Fun_POLYLINE(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    TavDrawData result;
    CQXDataSource* source = nullptr;
    // Two argument nodes are needed, but only an empty list sets status 0. Unlike DRAWICON and
    // DRAWLINE, a failure here gives no value and not 0.
    if (!PrepareDrawing(formula, arguments, item, status, 1, 2, kFormulaNoValue, &result,
                        &source)) {
        return result;
    }
    if (BarCount(source) <= 0) return NoValue();
    EvaluatedArg condition, price;
    condition.Evaluate(formula, ArgumentAt(arguments, 0), item);
    price.Evaluate(formula, ArgumentAt(arguments, 1), item);
    if (!condition.IsSeries() && !price.IsSeries()) return NoValue();
    const int count = std::max(condition.Count(), price.Count());
    if (!BeginDrawing(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    for (int i = 0; i < count; ++i) {
        const double p = price.At(i);
        // A point needs both a met condition and a valid price. Other bars are skipped without an
        // attachment, so they add no corner to the line.
        if (!IsMet(condition.At(i)) || !IsValid(p)) continue;
        out[i] = p;
        Attach(&out[i], kDrawPolyline);
    }
    return SeriesWritten();
}

// Pairs starts with ends in one forward pass. With the first condition met at bars 2, 4 and 9 and
// the second at 6 and 12, lines run from 2 to 6 and from 9 to 12; the start at 4 falls inside the
// first line and is passed over. What is known of a line is stored at its starting bar.
TavDrawData CSystemFun::Fun_DRAWLINE(CExpression* formula, FormulaNodeList* arguments,
                                     FormulaResultItem* item, int32_t* status) {
    TavDrawData result;
    CQXDataSource* source = nullptr;
    if (!PrepareDrawing(formula, arguments, item, status, 2, 5, 0.0, &result, &source)) {
        return result;
    }
    EvaluatedArg cond1, price1, cond2, price2, expand;
    cond1.Evaluate(formula, ArgumentAt(arguments, 0), item);
    price1.Evaluate(formula, ArgumentAt(arguments, 1), item);
    cond2.Evaluate(formula, ArgumentAt(arguments, 2), item);
    price2.Evaluate(formula, ArgumentAt(arguments, 3), item);
    expand.Evaluate(formula, ArgumentAt(arguments, 4), item);
    // Both conditions and both prices must be series; only the fifth argument is used as a single
    // number.
    if (!cond1.IsSeries() || !price1.IsSeries() || !cond2.IsSeries() || !price2.IsSeries()) {
        return NoValue();
    }
    const int count = std::max(cond1.Count(), price1.Count());
    if (!BeginDrawing(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const uint8_t mode = ByteOf(expand.Number());
    int i = 0;
    while (i < count) {
        const double p = price1.At(i);
        if (!IsMet(cond1.At(i)) || !IsValid(p)) {
            ++i;
            continue;
        }
        out[i] = p;
        FormulaCellAttachment* attachment = Attach(&out[i], kDrawLine);
        // Set before the end is known, so a start that finds no end carries the mode as well.
        if (attachment != nullptr) attachment->c = mode;
        // The search begins one bar after the start, so a line covers at least one step even if
        // both conditions are met on the same bar.
        int end = i + 1;
        while (end < count && !IsMet(cond2.At(end))) ++end;
        // The second condition is not met on any later bar, so no later start could find an end
        // either and the pass can stop. This start keeps its price and attachment, with the
        // distance still zero.
        if (end >= count) break;
        const int distance = end - i;
        if (attachment != nullptr) {
            // For a distance of 300 this byte holds 44, while the cell below holds 300.
            attachment->a = static_cast<uint8_t>(distance & 0xFF);
            attachment->number = price2.At(end);
            // The byte keeps the low 8 bits only; the whole distance travels in the one cell
            // (DrawLineDistance), so that lines longer than 255 bars end where they should.
            auto* cells = static_cast<FormulaValueCell*>(SharedAlloc(1, kSharedCellArray));
            // Without the extra cell the attachment still has the byte and the end price, which is
            // enough for distances up to 255.
            if (cells != nullptr) {
                cells[0] = static_cast<double>(distance);
                attachment->cells = cells;
                attachment->count = 1;
            }
        }
        // The next start is looked for after the end bar, so a bar that ends one line does not
        // also begin another.
        i = end + 1;
    }
    return SeriesWritten();
}

// One end of each stick goes into the cell and the other into the attachment's number. Which price
// goes where depends on which of the two are series, so a reader must not expect the first price
// in the cell.
TavDrawData CSystemFun::Fun_STICKLINE(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    TavDrawData result;
    CQXDataSource* source = nullptr;
    if (!PrepareDrawing(formula, arguments, item, status, 2, 5, 0.0, &result, &source)) {
        return result;
    }
    EvaluatedArg condition, price1, price2, width, empty;
    condition.Evaluate(formula, ArgumentAt(arguments, 0), item);
    price1.Evaluate(formula, ArgumentAt(arguments, 1), item);
    price2.Evaluate(formula, ArgumentAt(arguments, 2), item);
    width.Evaluate(formula, ArgumentAt(arguments, 3), item);
    empty.Evaluate(formula, ArgumentAt(arguments, 4), item);
    if (!condition.IsSeries()) return NoValue();
    const int count = std::max(condition.Count(), price1.Count());
    if (!BeginDrawing(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    const uint8_t widthByte = ByteOf(width.Number());
    const uint8_t emptyByte = ByteOf(empty.Number());
    for (int i = 0; i < count; ++i) {
        if (!IsMet(condition.At(i))) continue;
        double value, other;
        if (price1.IsSeries() && price2.IsSeries()) {
            value = price1.At(i);
            other = price2.At(i);
            // Both ends vary by bar, so a bar lacking either price gets no stick.
            if (!IsValid(value) || !IsValid(other)) continue;
        } else if (price1.IsSeries() || price2.IsSeries()) {
            // A stick at a bar whose price has no value would be drawn at the marker.
            value = price1.IsSeries() ? price1.At(i) : price2.At(i);
            // The series price goes into the cell and the single price into the attachment,
            // whichever came first in the formula.
            other = price1.IsSeries() ? price2.Number() : price1.Number();
            if (!IsValid(value)) continue;
        } else if (i % 2 == 1) {
            // Two single prices swap places from bar to bar. With prices 10 and 12, bar 0 holds 12
            // in the cell and 10 in the attachment, and bar 1 the reverse, so sticks on
            // neighbouring bars put both ends among the cell values.
            value = price1.Number();
            other = price2.Number();
        } else {
            value = price2.Number();
            other = price1.Number();
        }
        out[i] = value;
        FormulaCellAttachment* attachment = Attach(&out[i], kDrawStick);
        // Without an attachment the cell keeps its price, but there is no stick and the other end
        // is not recorded.
        if (attachment == nullptr) continue;
        attachment->a = widthByte;
        attachment->b = emptyByte;
        attachment->number = other;
    }
    return SeriesWritten();
}

// The cells stand for arguments here, not for bars: cell i belongs to argument i, and three
// arguments give a series of three.
TavDrawData CSystemFun::Fun_STROUT(CExpression*, FormulaNodeList* arguments,
                                   FormulaResultItem* item, int32_t* status) {
    const int count = ArgumentCount(arguments);
    if (count < 1) {
        SetStatus(status, 0);
        return NoValue();
    }
    if (!BeginSeries(item, count)) return NoValue();
    for (int i = 0; i < count; ++i) {
        std::string text;
        // An argument that is no text literal, or an empty one, leaves its cell without an
        // attachment but keeps its place, so later texts do not move up.
        if (!GetTextLiteral(ArgumentAt(arguments, i), &text) || text.empty()) continue;
        FormulaCellAttachment* attachment = Attach(&item->cells[i], kDrawText);
        if (attachment != nullptr) attachment->SetText(text);
    }
    return SeriesWritten();
}

// Keeps the date number in each cell and attaches its formatted text. The first argument must be a
// series and the second a non-empty literal; otherwise there is no value.
TavDrawData CSystemFun::Fun_DATETOSTR(CExpression* formula, FormulaNodeList* arguments,
                                      FormulaResultItem* item, int32_t* status) {
    TavDrawData result;
    CQXDataSource* source = nullptr;
    if (!PrepareDrawing(formula, arguments, item, status, 1, 2, kFormulaNoValue, &result,
                        &source)) {
        return result;
    }
    std::string format;
    if (!GetTextLiteral(ArgumentAt(arguments, 1), &format) || format.empty()) return NoValue();
    EvaluatedArg date;
    date.Evaluate(formula, ArgumentAt(arguments, 0), item);
    if (!date.IsSeries()) return NoValue();
    const int count = date.Count();
    if (!BeginSeries(item, count)) return NoValue();
    TavDrawData* out = item->cells;
    // Bars before the first valid date are left as BeginSeries made them and get no attachment.
    for (int i = FirstValid(date.Cells(), count); i < count; ++i) {
        const double d = date.At(i);
        out[i] = d;
        FormulaCellAttachment* attachment = Attach(&out[i], kDrawText);
        // The limits make the conversion to uint32_t below well defined, as 4294967295 is its
        // largest value. A date that fails here keeps its number and an attachment without text.
        if (attachment == nullptr || !IsValid(d) || d < 0.0 || d > 4294967295.0) continue;
        const std::time_t when =
            static_cast<std::time_t>(LongToTime(static_cast<uint32_t>(Trunc64(d)), 0));
        if (when <= 0) continue;
        std::tm local{};
        // localtime_r fills the caller's own struct, not a shared static one, so concurrent
        // evaluations do not overwrite each other. The text is in the machine's local time zone.
        if (localtime_r(&when, &local) == nullptr) continue;
        // The format is the formula's text: strftime reads no arguments, and the text is
        // bounded to 127 characters.
        char text[128];
        const size_t length = std::strftime(text, sizeof text, format.c_str(), &local);
        // strftime returns 0 when the result does not fit with its terminator, and the buffer is
        // then unspecified. An overlong text is therefore left out, not cut short.
        if (length > 0) attachment->SetText(std::string(text, length));
    }
    return SeriesWritten();
}
