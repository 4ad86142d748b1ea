/*
 * Formats indicator values as text and handles small records of the formula client: colours, stock
 * source items and wizard results. A line's own format string is used only after a scan has shown
 * exactly one numeric conversion, because it is handed to snprintf with a single argument.
 * Fixed-size character fields are filled and read by length, as they may lack a terminating zero.
 */
#include "qdata/client_formula_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"

namespace qdata {

namespace {

constexpr uint32_t kDefaultColour = 0xFFFF00;
constexpr size_t kNameBytes = sizeof(StockSourceItem::name);
constexpr size_t kCodeChars = 6;

// The conversion letter of a format of exactly one numeric conversion, or 0.
char SingleConversion(std::string_view format) {
    // Two examples: "%.2f%%" gives 'f', since a doubled percent sign prints as text, and "%d/%d"
    // gives 0 because of its second conversion.
    char found = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        if (found) return 0;
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        if (j >= format.size() || !std::strchr("diIDfeEgG", format[j])) return 0;
        // Widths and precisions stay small: a formatted number fits the buffer.
        if (j - i > 6) return 0;
        found = format[j];
        i = j;
    }
    return found;
}

}  // namespace

void SetLineFormatText(CLineProperty* line, const char* text) {
    if (!line) return;
    // The old text is released before the pointer is overwritten. A null text leaves the line with
    // a newly allocated string that is not filled.
    line->ReleaseHostString();
    line->formatText = static_cast<std::string*>(SharedAlloc(0, kSharedEmptyText));
    if (line->formatText && text) *line->formatText = text;
}

bool IsSingleNumberFormat(std::string_view format) { return SingleConversion(format) != 0; }

// An attached text wins over the number, and a cell without a value gives an empty string. A
// format that is missing or fails the scan falls back to three decimals, so 1.5 becomes "1.500".
std::string FormatLineValue(const CLineProperty& line, const TavDrawData& cell) {
    if (const FormulaCellAttachment* attached = cell.attachment(); attached && attached->text)
        return *attached->text;
    if (!cell.HasValue()) return {};
    char text[128];
    const std::string format = line.formatText ? *line.formatText : std::string();
    const char conversion = format.find('%') != std::string::npos ? SingleConversion(format) : 0;
    if (conversion == 0) {
        std::snprintf(text, sizeof text, "%.3f", cell.value());
        return text;
    }
    // The format has been checked to hold one numeric conversion and nothing else to read.
    const std::string normal = [&] {
        std::string f = format;
        for (char& c : f)
            if (c == 'I') c = 'i';
            else if (c == 'D') c = 'd';
        return f;
    }();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // An integer conversion must get an int, as passing a double to it is undefined behaviour. The
    // cast drops the fraction: 12.9 prints as 12.
    if (conversion == 'd' || conversion == 'i' || conversion == 'D' || conversion == 'I')
        std::snprintf(text, sizeof text, normal.c_str(), int(cell.value()));
    else
        std::snprintf(text, sizeof text, normal.c_str(), cell.value());
#pragma GCC diagnostic pop
    return text;
}

// Cells without an attached text add nothing, and no separator is put between the texts.
std::string JoinOutputCellTexts(const FormulaResultItem& item) {
    std::string text;
    for (int32_t i = 0; item.cells && i < item.count; ++i)
        if (const FormulaCellAttachment* attached = item.cells[i].attachment(); attached && attached->text)
            text += *attached->text;
    return text;
}

void CopyColourOrDefault(ColorProperty* item, const ColorProperty* other) {
    if (!item) return;
    if (other) {
        *item = *other;
        return;
    }
    item->id = -1;
    item->colour = kDefaultColour;
    item->penStyle = 1;
    item->penWidth = 1;
}

// Flips the three colour bytes and clears the top one: 0xFFFF00 becomes 0x0000FF.
uint32_t GetInvertedColour(const ColorProperty& item) { return ~item.colour & 0x00FFFFFFu; }

void SetStockSourceName(StockSourceItem* item, std::string_view name) {
    if (!item) return;
    std::memset(item->name, 0, kNameBytes);
    // A longer name is cut at the field size, and one that fills the field has no terminating
    // zero.
    std::memcpy(item->name, name.data(), std::min(kNameBytes, name.size()));
}

// Both directions must keep the same field order. The markets are part of the data only for a
// pageFileVersion above 0, so reading needs the version that was used for writing.
void SerializeStockSource(StockSourceItem* item, base::Archive& ar, int16_t pageFileVersion) {
    if (ar.IsStoring()) {
        ar << item->word << item->kind << item->code.marketType << item->code.GetCode();
        for (char c : item->name) ar << c;
        if (pageFileVersion > 0)
            for (uint16_t m : item->markets) ar << m;
        return;
    }
    std::string code;
    ar >> item->word >> item->kind >> item->code.marketType >> code;
    // The field is cleared first so that a shorter code leaves nothing of the old one; at most
    // kCodeChars characters are taken.
    std::memset(item->code.code, 0, sizeof item->code.code);
    std::memcpy(item->code.code, code.data(), std::min(kCodeChars, code.size()));
    for (char& c : item->name) ar >> c;
    if (pageFileVersion > 0)
        for (uint16_t& m : item->markets) ar >> m;
}

std::string GetTextOrCode(const WizardResultData& result) {
    // strnlen stops at the end of the field, so a text that fills it is read correctly.
    const std::string text(result.text, strnlen(result.text, sizeof result.text));
    return text.empty() ? result.code.GetCode() : text;
}

}  // namespace qdata
