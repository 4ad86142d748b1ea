/*
 * Turns the outputs of a formula into grid columns and computes them stock by stock. LoadFormula
 * pairs each output with the CLineProperty at the same index, marks those that become columns with
 * kLineIsColumn and hands the lines to SetFormulaColumns. CalcStock calculates the outputs into
 * these lines and passes the marked ones to ApplyLine. Both share formula_, whose word holds the
 * kind in its low byte and load flags above it. A batch is framed by kCalcBegin and kCalcEnd,
 * while kCalcSingle does both in one call.
 */
#include "grid/formula_columns.h"

#include <cstdio>
#include <ctime>
#include <random>
#include <strings.h>

#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "formula/data_host.h"
#include "formula/data_source.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

namespace {

bool IsFormulaKind(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8; }

// A null formula, a missing table or a missing order all give an empty list; null entries are
// skipped, so later values move up.
std::vector<double> ParametersOf(CExpression* formula) {
    std::vector<double> values;
    CMapVariabile* table = formula ? formula->GetParamTable() : nullptr;
    const std::vector<CValue*>* order = table ? table->GetOrder() : nullptr;
    if (order)
        for (CValue* v : *order)
            if (v) values.push_back(v->GetValue(nullptr));
    return values;
}

// "(5,10)": each "%.3f" without trailing zeros and point; empty without parameters.
std::string ParamText(const std::vector<double>& params) {
    std::string text;
    for (size_t i = 0; i < params.size(); ++i) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.3f", params[i]);
        std::string v = buffer;
        while (!v.empty() && v.back() == '0') v.pop_back();
        // The point ends the stripping of zeros, which keeps whole tens intact: 10 goes "10.000",
        // "10.", "10", and 2.5 goes "2.500", "2.5".
        if (!v.empty() && v.back() == '.') v.pop_back();
        if (i) text += ",";
        text += v;
    }
    return text.empty() ? text : "(" + text + ")";
}

// The drawing parameters of an output, in order (-1 where one is not given); none when it has
// no list.
bool AttributesOf(CValue* output, std::vector<double>* values) {
    if (!output || !output->TestFlag(kValueFormula)) return false;
    // The cast relies on the kValueFormula test above. A false result means there is no list at
    // all, while an empty list returns true; LoadFormula drops the column only in the first case.
    CMapVariabile* attributes = static_cast<CExpValue*>(output)->GetAttributes();
    const std::vector<CValue*>* list = attributes ? attributes->GetOrder() : nullptr;
    if (!list) return false;
    for (CValue* v : *list) {
        FormulaResultItem item(0);
        values->push_back(v ? v->GetValue(&item) : -1.0);
    }
    return true;
}

}  // namespace

CFinancialCalc::CFinancialCalc()
    : dataSource_(std::make_unique<CQXDataSource>(nullptr, CQXDataSource::kDefaultOptions)) {}

CFinancialCalc::~CFinancialCalc() { DeleteLines(); }

CLineProperty* CFinancialCalc::GetLine(int index) const {
    return index >= 0 && index < int(lines_.size()) ? lines_[size_t(index)].get() : nullptr;
}

void CFinancialCalc::TrimLines(int count) {
    // Only shrinks: a negative or larger count leaves the lines as they are.
    if (count >= 0 && size_t(count) < lines_.size()) lines_.resize(size_t(count));
}

void CFinancialCalc::DeleteLines() { lines_.clear(); }

int CFinancialCalc::LoadFormula(const std::string& name, int kind) {
    // Withdraws the columns first, so each early return leaves none set; they are set again only
    // at the successful end.
    SetFormulaColumns(nullptr);
    if (name.empty() || !IsFormulaKind(kind)) return 0;
    formula_.word &= ~kFormulaLoadPending;
    CPublicData* data = GetPublicData();
    CExpression* entry = data->FindExpValue(name, kind);
    if (!entry) return 0;
    // Replaces the low byte and keeps the flags above it. The accepted kinds 1, 2, 4 and 8 all fit
    // in that byte.
    formula_.word = (formula_.word & ~0xFFu) | uint32_t(kind);
    if (entry->GetDisplayOptions() == 1) {
        formula_.description = entry->GetName();
        formula_.word |= kFormulaHasDescription;
    }
    CMapVariabile* table = data->FindExpression(name, kind);
    const std::vector<CValue*>* outputs = table ? table->GetOrder() : nullptr;
    if (!outputs) {
        // The formula is known but has no output list yet. The load still succeeds and records the
        // name, and CalcStock tries again at its next begin or single call.
        formula_.word |= kFormulaLoadPending;
    } else {
        int drawn = 0;
        table->CountDrawn(&drawn);
        if (drawn < 1) {
            DeleteLines();
            formula_.name = name;
            return 0;
        }
        // Surplus lines of an earlier formula go, while the remaining ones are reused and
        // overwritten below.
        TrimLines(int(outputs->size()));
        std::mt19937 random(uint32_t(std::time(nullptr)));
        int k = 0;
        auto nextColour = [&](ColorProperty* colour) {
            // k advances on each request, so successive lines take successive palette entries; a
            // random 24-bit colour is used once the palette returns null.
            if (ColorProperty* item = data->GetIndicatorLineColor(k++)) {
                *colour = *item;
            } else {
                colour->penStyle = 0;
                colour->colour = random() & 0xFFFFFF;
            }
        };
        for (size_t i = 0; i < outputs->size(); ++i) {
            CValue* output = (*outputs)[i];
            if (i == 0) formula_.paramText = ParamText(ParametersOf(entry));
            // Outputs that aren't drawn get a line too, which keeps line i matched to output i as
            // CalcStock expects.
            while (lines_.size() <= i) {
                lines_.push_back(std::make_unique<CLineProperty>());
                lines_.back()->dataSource = dataSource_.get();
            }
            CLineProperty& line = *lines_[i];
            line.ReleaseHostString();
            if (!output || !output->TestFlag(kValueDrawnLine)) {
                line.RemoveStyle(kLineIsColumn);
                continue;
            }
            line.AddStyle(kLineIsColumn);
            line.name = output->TestFlag(kValueUnnamedLine) ? std::string() : table->KeyOf(output);
            std::vector<double> attributes;
            if (!AttributesOf(output, &attributes)) {
                line.RemoveStyle(kLineIsColumn);
                continue;
            }
            // Reference lines never become columns.
            if (line.name.size() == 7 && strncasecmp(line.name.c_str(), "REFLINE", 7) == 0) {
                line.RemoveStyle(kLineIsColumn);
                continue;
            }
            // With fewer than two attributes the loop never reaches the colour at index 1, so it
            // is chosen here. {2} and {2, -1} both take a palette colour, while {2, 255} uses 255
            // and leaves the palette where it was.
            if (attributes.size() < 2) nextColour(&line.colour);
            for (size_t a = 0; a < attributes.size() && a < 5; ++a) {
                const double v = attributes[a];
                if (v == -1) {
                    if (a == 1) nextColour(&line.colour);
                    continue;
                }
                switch (a) {
                    // Going through int64_t makes a negative value wrap to 32 bits; converting a
                    // negative double straight to an unsigned type is undefined.
                    case 0: line.AddStyle(uint32_t(int64_t(v))); break;
                    case 1: line.colour.colour = uint32_t(int64_t(v)); break;
                    // Styles above 5 and, in the next case, widths above 10 fall back to 0: a
                    // style of 7 becomes 0, a width of 3 stays 3.
                    case 2: line.colour.penStyle = v > 5 ? 0 : int(v); break;
                    case 3: line.colour.penWidth = v > 10 ? 0 : int(v); break;
                    default: {
                        char buffer[48];
                        std::snprintf(buffer, sizeof buffer, "%g", v);
                        line.formatText = new std::string(buffer);
                        break;
                    }
                }
            }
        }
    }
    formula_.name = name;
    SetFormulaColumns(&lines_);
    return 1;
}

int CFinancialCalc::CalcStock(StockUserInfo* record, CalcParamBlock* block, uint32_t flags) {
    // Only a single calculation points the data source at the record; in a batch the request stays
    // as it was set before the call.
    if (record && (flags & kCalcSingle)) {
        QuoteRequest request;
        request.head.code = record->codeInfo;
        request.code = record->codeInfo;
        dataSource_->SetRequest(&request, dataSource_->GetPeriod());
    }
    const int kind = int(formula_.word & 0xFF);
    if (flags & (kCalcSingle | kCalcBegin)) {
        // A null line marks a begin or end notice rather than data. The begin notice goes out
        // before a pending formula is loaded again.
        ApplyLine(0, nullptr, block, nullptr, kCalcBegin);
        if (formula_.word & kFormulaLoadPending) LoadFormula(formula_.name, kind);
    }
    CMapVariabile* table = GetPublicData()->FindExpression(formula_.name, kind);
    const std::vector<CValue*>* outputs = table ? table->GetOrder() : nullptr;
    if (outputs) {
        int drawn = 0;
        table->CountDrawn(&drawn);
        if (drawn < 1) {
            DeleteLines();
            return 0;
        }
        int start = 0;
        // Counts column lines only: with outputs column, hidden, column, the ordinals are 0 and 1.
        // start is shared by the whole loop, so what ApplyLine leaves in it for one line is there
        // for the next.
        int ordinal = 0;
        for (size_t i = 0; i < outputs->size(); ++i) {
            CValue* output = (*outputs)[i];
            CLineProperty* line = GetLine(int(i));
            if (!output || !line) continue;
            line->ReleaseCells();
            line->context = block;
            line->dataSource = dataSource_.get();
            // Outputs that aren't columns are calculated as well; the style only decides whether
            // the result reaches ApplyLine.
            output->Calculate(line, 0, 0, nullptr);
            if (line->TestStyle(kLineIsColumn)) ApplyLine(ordinal++, line, block, &start, flags);
        }
    }
    if (flags & (kCalcSingle | kCalcEnd)) ApplyLine(0, nullptr, block, nullptr, kCalcEnd);
    return 1;
}
