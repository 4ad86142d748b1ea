// The operations the quotation client adds to the records it shares with the formula library:
// the value text of an output line, colour items, the text of a string-valued output, the
// instrument-source record's name and archive form, and the keyboard-wizard result's text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/archive.h"
#include "formula/shared_records.h"

namespace qdata {

// Replaces the line's format text (a host text, type 5); null leaves it empty.
void SetLineFormatText(CLineProperty* line, const char* text);
// The cell as the line shows it: its attached text; else, with a value and a format of exactly
// one numeric conversion (d, i as the truncated integer; f, e, g as the number; flags, width
// and precision allowed, "%%" as text around it), the formatted value; else "%.3f" of the value;
// the empty text without a value.
std::string FormatLineValue(const CLineProperty& line, const TavDrawData& cell);
// True for a format the line may hand to the formatter (see FormatLineValue).
bool IsSingleNumberFormat(std::string_view format);

// The texts attached to the item's cells, in cell order, without separator.
std::string JoinOutputCellTexts(const FormulaResultItem& item);

// `other`'s fields; without one id -1, colour 0xFFFF00, pen style 1 and width 1 (the name stays).
void CopyColourOrDefault(ColorProperty* item, const ColorProperty* other);
// The colour with each of its three colour bytes inverted and the high byte 0.
uint32_t GetInvertedColour(const ColorProperty& item);

// At most 32 bytes of the text into the 32-byte name (a 32-byte name keeps no terminator).
void SetStockSourceName(StockSourceItem* item, std::string_view name);
// The record's archive form; the twelve market words only when `pageFileVersion` is above 0.
void SerializeStockSource(StockSourceItem* item, base::Archive& ar, int16_t pageFileVersion);

// The result's text, or its instrument's code when the text is empty.
std::string GetTextOrCode(const WizardResultData& result);

}  // namespace qdata
