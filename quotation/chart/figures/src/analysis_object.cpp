// Indicator objects: binding to a formula, line results, computing through the formula engine,
// value ranges, drawing, titles and hit tests.
#include "figures/analysis_object.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/text.h"
#include "chart/chart_object.h"
#include "chart/formula_outputs.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "figures/tech_kline.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

namespace {

// The title colour is the background colour with its 24 colour bits inverted, so a background of
// 0x102030 gives 0xEFDFCF. Without a background entry, the default colour of the caption is
// inverted instead.
IndicatorLineInfo ComplementedCaption() {
    IndicatorLineInfo caption;
    if (ColorProperty* bg = GetPublicData()->GetColorItem(kColorBackground)) caption.colour = *bg;
    caption.colour.colour ^= 0x00FFFFFF;
    return caption;
}

// Exactly one type bit must be set: 0 or a combination such as 3 is refused. The type shares the
// low four bits of the caption's flags, which is why 8 is the largest.
bool IsFormulaType(int type) { return type == 1 || type == 2 || type == 4 || type == 8; }

// The ordered outputs of a formula's local table (empty entries kept as null).
const std::vector<CValue*>* OutputsOf(CMapVariabile* table) {
    return table ? table->GetOrder() : nullptr;
}

// A null table counts as 0, so callers can test for "nothing to draw" without checking the table
// first.
int CountDrawnOutputs(CMapVariabile* table) {
    int drawn = 0;
    if (table) table->CountDrawn(&drawn);
    return drawn;
}

// The attribute values of an output (its comma list), in order; -1 where not given.
std::vector<double> AttributesOf(CValue* output) {
    std::vector<double> values;
    FormulaOutputAttributes(output, &values);
    return values;
}

std::vector<double> ParametersOf(CExpression* formula) {
    return FormulaParameters(formula, ParamTableOrder::kAny);
}

// A range starts with kEmptyMaxDouble as its high and kNoValueDouble as its low. A bound still
// equal to one of them has met no value and must not enter a minimum or maximum.
bool IsMarker(double v) { return v == kNoValueDouble || v == kEmptyMaxDouble; }

}  // namespace

// ---- construction ----

CTechAnalysisObj::CTechAnalysisObj()
    : caption_(ComplementedCaption()),
      random_(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())) {}

CTechAnalysisObj::~CTechAnalysisObj() { Release(); }

// The price chart names are matched without regard to case and select one class with different
// chart kinds. An empty name gives a plain indicator even with knownOnly; null comes back only for
// an unknown name when knownOnly is set.
std::unique_ptr<CTechAnalysisObj> CreateAnalysisObject(std::string_view name, bool knownOnly) {
    static const struct {
        const char* name;
        int kind;
    } kPriceCharts[] = {{"KLINE", kChartCandle},    {"BAR", kChartAmerican},
                        {"CLOSE", kChartCloseLine}, {"TWR", kChartTower},
                        {"XO", kChartPointFigure},  {"CNDEQV", kChartEquiVolume},
                        {"NEWPRICE", kChartNewPrice}};
    if (name.empty()) return std::make_unique<CTechAnalysisObj>();
    for (const auto& chart : kPriceCharts) {
        if (base::EqualsNoCase(name, chart.name)) {
            auto price = std::make_unique<CTechAnalysisKLine>();
            price->SetChartKind(chart.kind);
            return price;
        }
    }
    if (knownOnly) return nullptr;
    return std::make_unique<CTechAnalysisObj>();
}

// ---- binding ----

CExpression* CTechAnalysisObj::GetFormulaEntry() const {
    // The low four bits of the caption's flags hold the formula type that BindFormula stored
    // there, so name and type together identify the formula.
    return GetPublicData()->FindExpValue(caption_.name, caption_.flags & 0xF);
}

CMapVariabile* CTechAnalysisObj::FindFormulaOutputs() const {
    return GetPublicData()->FindExpression(caption_.name, caption_.flags & 0xF);
}

CQXLinear* CTechAnalysisObj::PaneScale() const { return owner_ ? owner_->Scale() : nullptr; }

// k counts the default colours handed out, not the outputs, so lines that bring their own colour
// leave no gap in the sequence. Once the colour table has no entry for k, a random colour is used;
// the pen width then stays as it was.
void CTechAnalysisObj::NextDefaultColour(ColorProperty* colour, int* k) {
    if (ColorProperty* item = GetPublicData()->GetIndicatorLineColor(*k)) {
        *colour = *item;
    } else {
        colour->penStyle = 0;
        const uint32_t r1 = random_() & 0xFF, r2 = random_() & 0xFF, r3 = random_() & 0xFF;
        colour->colour = (r1 << 16) | (r2 << 8) | r3;
    }
    ++*k;
}

std::string CTechAnalysisObj::GetParamText(const std::vector<double>& params) {
    return FormulaParamText(params);
}

// Ties the object to a formula and rebuilds its lines from the formula's outputs. The result is 0
// for bad input, for an object already bound to something else and for a formula that draws
// nothing. It is 1 even when the outputs are not there yet; the pending flag then makes Compute
// bind again.
int CTechAnalysisObj::BindFormula(std::string_view name, int type) {
    computeAll_ = 0;
    if (name.empty() || !IsFormulaType(type)) return 0;
    // Once named, an object accepts only the same formula name and type, which makes binding
    // repeatable as a refresh. Another formula needs another object.
    if (!caption_.name.empty() &&
        !(base::EqualsNoCase(caption_.name, name) && (caption_.flags & type)))
        return 0;
    caption_.flags &= ~kCaptionBindPending;
    CPublicData* data = GetPublicData();
    CExpression* entry = data->FindExpValue(name, type);
    formulaType_ = type;
    // Only the type bits are replaced and the other flags survive: flags 0x30 with type 2 become
    // 0x32.
    caption_.flags = uint16_t((caption_.flags & ~0xF) | type);
    if (entry && entry->GetDisplayOptions() == 1) {
        caption_.description = entry->GetName();
        caption_.flags |= kCaptionHasDescription;
    }
    if (CQXLinear* scale = PaneScale()) scale->AddTick(0, true);
    CMapVariabile* table = data->FindExpression(name, type);
    const std::vector<CValue*>* outputs = OutputsOf(table);
    if (!table || !outputs || outputs->empty()) {
        // The name and type are still stored in this case, because the later attempt in Compute
        // has nothing else to look the formula up with.
        caption_.flags |= kCaptionBindPending;
    } else if (CountDrawnOutputs(table) < 1) {
        ReleaseLines();
        caption_.name = name;
        return 0;
    } else {
        // Line i belongs to output i, so surplus lines are dropped from the end only and the
        // remaining ones keep their objects and cells when binding is repeated.
        ReleaseLinesFrom(int(outputs->size()));
        int k = 0;
        for (size_t i = 0; i < outputs->size(); ++i) {
            CValue* output = (*outputs)[i];
            if (!output) continue;
            // The parameters belong to the whole formula, so they are read once, at the first
            // output. The title text gets parentheses only when it is not empty, and params_ keeps
            // whole numbers: 2.5 becomes 2.
            if (i == 0) {
                const std::string text = GetParamText(ParametersOf(entry));
                caption_.paramText = text.empty() ? std::string() : "(" + text + ")";
                params_.clear();
                for (double p : ParametersOf(entry)) params_.push_back(int(p));
            }
            while (lines_.size() <= i) lines_.push_back(std::make_unique<CLineProperty>());
            CLineProperty& line = *lines_[i];
            // The flag is what permits the downcast; for an output without it the pointer is null.
            line.value = static_cast<CExpValue*>(output->TestFlag(kValueFormula) ? output : nullptr);
            // An output that is not drawn keeps its line so that the indices still match, but it
            // takes no default colour.
            if (!output->TestFlag(kValueDrawnLine)) {
                line.style &= ~kLineDrawn;
                continue;
            }
            // Assigning rather than adding drops the style bits left by an earlier binding before
            // the attributes are applied again.
            line.style = kLineDrawn;
            line.name = output->TestFlag(kValueUnnamedLine) ? std::string() : table->KeyOf(output);
            const std::vector<double> attributes = AttributesOf(output);
            // REFLINE is never drawn as a curve. Its value and attributes become ticks of the
            // pane's scale, and CalcValueRange later starts the value range from those ticks.
            if (base::EqualsNoCase(line.name, "REFLINE")) {
                line.style &= ~kLineDrawn;
                if (!(entry && entry->TestFlag(8)) && PaneScale()) {
                    FormulaResultItem item(0);
                    PaneScale()->AddTick(output->GetValue(&item), false);
                    for (double a : attributes) PaneScale()->AddTick(a, false);
                }
                continue;
            }
            bool colourGiven = false;
            // The position in the list decides the meaning: style bits, colour, pen style, pen
            // width, line kind. Further attributes are ignored. Of the values not given, only the
            // colour needs a substitute; the others leave the line's field alone.
            for (size_t a = 0; a < attributes.size() && a < 5; ++a) {
                const double v = attributes[a];
                if (v == -1) {
                    if (a == 1) NextDefaultColour(&line.colour, &k), colourGiven = true;
                    continue;
                }
                switch (a) {
                    case 0: {
                        uint32_t bits = uint32_t(int64_t(v));
                        // This bit hides the line. The drawn bit must go from both the style and
                        // the new bits, or the OR below would switch it on again.
                        if (bits & 0x100000) {
                            line.style &= ~kLineDrawn;
                            bits &= ~kLineDrawn;
                        }
                        line.style |= bits;
                        break;
                    }
                    case 1: line.colour.colour = uint32_t(int64_t(v)); colourGiven = true; break;
                    // Pen styles above 5 and widths above 10 fall back to 0, so a style of 7 gives
                    // 0 while 3 stays 3.
                    case 2: line.colour.penStyle = v > 5 ? 0 : int(v); break;
                    case 3: line.colour.penWidth = v > 10 ? 0 : int(v); break;
                    case 4: line.kind = int16_t(int64_t(v)); break;
                    default: break;
                }
            }
            // An attribute list with fewer than two entries never reaches the colour case above.
            // The flag makes sure that each line takes at most one default colour.
            if (!colourGiven) NextDefaultColour(&line.colour, &k);
        }
    }
    caption_.name = name;
    // With this formula flag, Compute also accepts a call without records and with an empty range,
    // and it calculates lines that have no cells.
    if (entry) computeAll_ = entry->TestFlag(0x10000000) ? 1 : 0;
    return 1;
}

int CTechAnalysisObj::BindToEntry(const CExpression* entry) {
    if (!entry) return 0;
    return BindFormula(entry->GetName(), entry->GetKind());
}

// ---- line results ----

void CTechAnalysisObj::CreateLineResults(int count) {
    // Gives each output's line room for count points. BindFormula and this method both keep line i
    // for output i, so either may run first.
    CMapVariabile* table = FindFormulaOutputs();
    const std::vector<CValue*>* outputs = OutputsOf(table);
    if (table && outputs && !outputs->empty()) {
        if (CountDrawnOutputs(table) < 1) {
            ReleaseLines();
            pointCount_ = 0;
            return;
        }
        ReleaseLinesFrom(int(outputs->size()));
        for (size_t i = 0; i < outputs->size(); ++i) {
            if (!(*outputs)[i]) continue;
            while (lines_.size() <= i) lines_.push_back(std::make_unique<CLineProperty>());
            // Resize gets the old point count along with the new one, so pointCount_ may change
            // only after the loop.
            lines_[i]->Resize(count, pointCount_);
            lines_[i]->dataSource = &GetPublicData()->GetDataSource();
        }
    }
    pointCount_ = std::max(0, count);
}

CLineProperty* CTechAnalysisObj::GetLine(int index) const {
    return index >= 0 && size_t(index) < lines_.size() ? lines_[size_t(index)].get() : nullptr;
}

void CTechAnalysisObj::ReleaseLinesFrom(int first) {
    while (int(lines_.size()) > std::max(0, first)) lines_.pop_back();
}

void CTechAnalysisObj::ReleaseLines() { lines_.clear(); }

// Frees the results and returns the range to its empty markers. The caption with the formula's
// name and type stays, so the binding itself is not forgotten.
void CTechAnalysisObj::Release() {
    ReleaseLines();
    params_.clear();
    series_.clear();
    pointCount_ = 0;
    upper_ = kEmptyMaxDouble;
    lower_ = kNoValueDouble;
}

// The answer is 0 when there are no parameters or none is positive.
int CTechAnalysisObj::GetMaxPeriod() const {
    int largest = 0;
    for (int p : params_) largest = std::max(largest, p);
    return largest;
}

void CTechAnalysisObj::LoadParams(std::string_view setName) {
    std::vector<int> numbers;
    if (!GetPublicData()->ReadIniNumberList(paramSection_, setName, &numbers)) return;
    // Only positions present in both lists are overwritten, so the number of parameters never
    // changes: {5, 10, 20} loaded with {7, 14} becomes {7, 14, 20}. When reading fails, neither
    // the values nor the set name change.
    const size_t n = std::min(params_.size(), numbers.size());
    for (size_t i = 0; i < n; ++i) params_[i] = numbers[i];
    paramSetName_ = setName;
}

// ---- computing ----

int CTechAnalysisObj::Compute(const StockDay* records, int from, int to, int* status) {
    // There are two ways in: a formula flagged for full computing may be called without records
    // and with 0, 0; any other call needs a non-empty range within pointCount_. The records
    // themselves are not read here, as the formula engine works from the shared data source.
    if (computeAll_ && !records && from == 0 && to == 0) {
        countedLines_ = 0;
    } else if (!(from < to && from >= 0 && to <= pointCount_)) {
        return 0;
    }
    CMapVariabile* table = FindFormulaOutputs();
    // A binding that found no outputs earlier is repeated here, before outputs and lines are
    // paired by index.
    if (caption_.flags & kCaptionBindPending) BindFormula(caption_.name, caption_.flags & 0xF);
    const std::vector<CValue*>* outputs = OutputsOf(table);
    if (!table || !outputs || outputs->empty()) return 0;
    if (CountDrawnOutputs(table) < 1) {
        ReleaseLines();
        return 0;
    }
    CQXDataSource& source = GetPublicData()->GetDataSource();
    int state = 0;
    for (size_t i = 0; i < outputs->size() && i < lines_.size(); ++i) {
        CValue* output = (*outputs)[i];
        CLineProperty* line = lines_[i].get();
        if (!output || !line) continue;
        // Such a line depends on the visible part of the chart, so the data source must know the
        // pane's rectangle, visible range and cursor before the calculation. A caller that passes
        // status 1 has only these lines recomputed, for instance after scrolling; all others are
        // skipped.
        if (line->kind & 0x1) {
            if (owner_ && owner_->Scale()) {
                const ui::Rect r = owner_->Scale()->GetScaleRect();
                source.SetChartFrame(r.left, r.top, r.right, r.bottom, owner_->GetFirstVisible(),
                                     owner_->GetVisibleEnd(), owner_->GetCursorIndex());
                state = -1;
            }
        } else if (status && *status == 1) {
            continue;
        }
        if (!computeAll_ && !line->cells) continue;
        line->dataSource = &source;
        // Calculation runs from record 0 whatever from says; from only takes part in the range
        // check above.
        output->Calculate(line, 0, to, nullptr);
    }
    // The caller gets -1 when a line was computed against the chart frame, and 0 otherwise.
    if (status) *status = state;
    return 0;
}

// ---- value range ----

void CTechAnalysisObj::CalcValueRange(CDrawTechKLine* pane, int from, int to, int mode) {
    // Mode 0 widens the range already held, while any other mode starts from the empty markers.
    // Without points the range is reset; an invalid record range leaves the old one in place.
    countedLines_ = 0;
    if (pointCount_ == 0) {
        upper_ = kEmptyMaxDouble;
        lower_ = kNoValueDouble;
        return;
    }
    if (!(from < to && from >= 0 && to <= pointCount_)) return;
    double upper = upper_.value(), lower = lower_.value();
    if (mode != 0) {
        upper = kEmptyMaxDouble;
        lower = kNoValueDouble;
    }
    // Objects without formula lines, such as MIKE, hold whole-number series, and the range comes
    // from those. The end is cut to each series' own length.
    if (lines_.empty()) {
        for (const auto& s : series_) {
            if (s.empty()) continue;
            const int end = std::min<int>(to, int(s.size()));
            upper = std::max<double>(upper, GetIntRangeFast(s.data(), from, end, int(upper), &lower));
        }
    } else {
        CQXLinear* scale = PaneScale();
        // Ticks on the scale restart the range in every mode, and the lines can then only widen
        // it: ticks 20 and 80 with a line running from 35 to 60 give 20 to 80.
        if (scale && !scale->GetTicks().empty()) {
            upper = kEmptyMaxDouble;
            lower = kNoValueDouble;
            for (double t : scale->GetTicks()) {
                upper = std::max(upper, t);
                lower = std::min(lower, t);
            }
        }
        for (const auto& line : lines_) {
            if (!line->cells || !(line->style & kLineDrawn) || (line->style & kLineOutOfRange))
                continue;
            ++countedLines_;
            double lineLow = kNoValueDouble;
            const int end = std::min(to, line->count);
            double lineHigh = GetCellRange(line->cells, from, end, kEmptyMaxDouble, &lineLow).value();
            // With only the first record in range, a single value would give a range without
            // height. So 5 becomes 0 to 5, 0 becomes -1 to 1, and -3 becomes -3 to 0.
            if (lineHigh == lineLow && lineHigh != kNoValueDouble && to == 1) {
                if (lineHigh > 0) {
                    lineLow = 0;
                } else if (lineHigh == 0) {
                    lineHigh = 1;
                    lineLow = -1;
                } else {
                    lineHigh = 0;
                }
            }
            line->upperBound = lineHigh;
            line->lowerBound = lineLow;
            // A line without values leaves the total alone, and a total that is still a marker is
            // replaced instead of compared.
            if (!IsMarker(lineLow)) lower = IsMarker(lower) ? lineLow : std::min(lower, lineLow);
            if (!IsMarker(lineHigh)) upper = IsMarker(upper) ? lineHigh : std::max(upper, lineHigh);
        }
    }
    upper_ = upper;
    lower_ = lower;
    // The preparation uses the pane's visible records, which may differ from the range just
    // measured.
    if (pane) PrepareData(pane, pane->GetFirstVisible(), pane->GetVisibleEnd());
}

// Finds the low for a scale shared by several panes. Prices are stored multiplied by the pane's
// price unit, so they are divided by it before the comparison and multiplied back for a price
// object. A price low of 12300 with unit 1000 is 12.3; against a formula low of 11.8 the price
// object gets 11800 and the formula 11.8.
FormulaValueCell CTechAnalysisObj::GetCombinedLow() const {
    CQXLinear* scale = PaneScale();
    CDragObjManager* group = scale ? scale->FindListObjectOf(owner_) : nullptr;
    if (group && group->MemberIds().size() > 1) {
        double low = kNoValueDouble;
        double unit = 1;
        for (size_t m = 0; m < group->MemberIds().size(); ++m) {
            auto* pane = dynamic_cast<CDrawTechKLine*>(group->GetMemberAt(int(m)));
            CTechAnalysisObj* o = pane ? pane->GetAnalysisObj() : nullptr;
            if (!o) continue;
            if (o->HoldsPrices()) {
                unit = pane->GetPriceUnit() ? pane->GetPriceUnit() : 1;
                if (!IsMarker(o->lower_.value())) low = std::min(low, o->lower_.value() / unit);
                continue;
            }
            CExpression* e = o->GetFormulaEntry();
            // Formula flag 8 marks indicators on the price scale. An object without the flag
            // answers with its own low, whatever the other members hold.
            if (o == this) {
                if (!e) continue;
                if (!e->TestFlag(8)) return lower_;
            }
            if (e && e->TestFlag(8) && !IsMarker(o->lower_.value())) low = std::min(low, o->lower_.value());
        }
        // A low that reaches the no-value mark after scaling by the last price unit seen is
        // answered as 0.
        if (int64_t(unit * low) >= kNoValueInt) return 0.0;
        return HoldsPrices() ? low * unit : low;
    }
    return lower_.value() == kNoValueDouble ? FormulaValueCell(0.0) : lower_;
}

// The mirror of GetCombinedLow, with the same unit conversion and flag 8 rule. A change to one
// must be made in the other, or the two ends of the scale no longer fit together.
FormulaValueCell CTechAnalysisObj::GetCombinedHigh() const {
    CQXLinear* scale = PaneScale();
    CDragObjManager* group = scale ? scale->FindListObjectOf(owner_) : nullptr;
    if (group && group->MemberIds().size() > 1) {
        double high = kEmptyMaxDouble;
        double unit = 1;
        for (size_t m = 0; m < group->MemberIds().size(); ++m) {
            auto* pane = dynamic_cast<CDrawTechKLine*>(group->GetMemberAt(int(m)));
            CTechAnalysisObj* o = pane ? pane->GetAnalysisObj() : nullptr;
            if (!o) continue;
            if (o->HoldsPrices()) {
                unit = pane->GetPriceUnit() ? pane->GetPriceUnit() : 1;
                if (!IsMarker(o->upper_.value())) high = std::max(high, o->upper_.value() / unit);
                continue;
            }
            CExpression* e = o->GetFormulaEntry();
            if (o == this) {
                if (!e) continue;
                if (!e->TestFlag(8)) return upper_;
            }
            if (e && e->TestFlag(8) && !IsMarker(o->upper_.value())) high = std::max(high, o->upper_.value());
        }
        if (int64_t(unit * high) <= kEmptyMaxInt) return 0.0;
        return HoldsPrices() ? high * unit : high;
    }
    return upper_.value() == kEmptyMaxDouble ? FormulaValueCell(0.0) : upper_;
}

// Turns a percentage into a value around the reference price: 20000 with -10 gives 18000 for a
// price object, and 18 for an indicator when the unit is 1000. Scales with plain labels, and panes
// without a reference price, use the combined low.
FormulaValueCell CTechAnalysisObj::GetPercentLow(CDrawTechKLine* pane, double percent) const {
    CQXLinear* scale = pane ? pane->Scale() : nullptr;
    if (scale && !(scale->GetStyle() & kScalePlainLabels)) {
        double ref = pane->GetReferencePrice();
        if (ref != kNoValueDouble) {
            if (!HoldsPrices()) ref /= pane->GetPriceUnit() ? pane->GetPriceUnit() : 1000;
            return ref * (percent / 100 + 1);
        }
    }
    return GetCombinedLow();
}

FormulaValueCell CTechAnalysisObj::GetPercentHigh(CDrawTechKLine* pane, double percent) const {
    CQXLinear* scale = pane ? pane->Scale() : nullptr;
    // Unlike the low, the percentage high also requires the owner to be in the scale's first
    // object.
    if (scale && !(scale->GetStyle() & kScalePlainLabels) && scale->IsOwnerInFirstObject()) {
        double ref = pane->GetReferencePrice();
        if (ref != kNoValueDouble) {
            if (!HoldsPrices()) ref /= pane->GetPriceUnit() ? pane->GetPriceUnit() : 1000;
            return ref * (percent / 100 + 1);
        }
    }
    return GetCombinedHigh();
}

// ---- drawing ----

void CTechAnalysisObj::Draw(ui::DC* dc, const ui::Rect&, CDrawTechKLine* pane, int first,
                            int count) {
    // Formulas of types 2, 4 and 8 have no curves to draw here. The next check refuses a count of
    // 0 or less as well as records beyond pointCount_.
    if (!pane || (formulaType_ & (2 | 4 | 8))) return;
    if (!(first < first + count && first >= 0 && first + count <= pointCount_)) return;
    int n = 0;
    for (const auto& line : lines_) {
        if (!line->cells || !(line->style & kLineDrawn)) continue;
        pane->DrawBodyLines(dc, *line, line->colour, first, count, n++);
    }
}

int CTechAnalysisObj::DrawTitle(ui::DC* dc, CDrawTechKLine* pane, int cursor, int priceUnit,
                                int, int, int highlighted, int extra) {
    if (!pane || !pane->Scale()) return 0;
    CQXLinear* scale = pane->Scale();
    // The scale draws on this device context only until EndDraw below, so the two calls must stay
    // paired.
    scale->BeginDraw(dc);
    if (highlighted)
        caption_.flags |= kCaptionHighlighted;
    else
        caption_.flags &= ~kCaptionHighlighted;
    TitleRequest request;
    request.figure = pane;
    request.indicator = &caption_;
    // Without the line list, the title of types 2, 4 and 8 consists of the caption alone.
    request.lines = (formulaType_ & (2 | 4 | 8)) ? nullptr : &lines_;
    request.recordIndex = cursor;
    request.spare = priceUnit;
    request.decimals = 3;
    request.frameFlags = uint32_t(IsLineSelectedStyle());
    request.iconFlags = formulaType_;
    request.xOffset = extra;
    const int end = scale->DrawIndicatorTitle(request);
    scale->EndDraw();
    return end;
}

int CTechAnalysisObj::HitTestLine(CDrawTechKLine* pane, int x, int y, int first, int count,
                                  uint32_t flags, uint32_t extra) {
    if (!pane || !(first < first + count && first >= 0 && first + count <= pointCount_)) return -1;
    // A range without height gives no vertical position to test against.
    if (upper_.value() == lower_.value()) return -1;
    if (formulaType_ & (2 | 4 | 8)) flags |= 0x40000;
    // Lines are numbered as Draw numbers them, so that a hit line is the one drawn selected.
    int n = 0;
    for (const auto& line : lines_) {
        if (!line->cells || !(line->style & kLineDrawn)) continue;
        // The first line that reports a hit wins, so earlier lines take precedence where curves
        // cross.
        const int answer = pane->HitTestBarValues(*line, x, y, line->style | extra | flags, n++);
        if (answer != -1) return answer;
    }
    return -1;
}

int CTechAnalysisObj::EditFormula() {
    CQXBaseMainFrame* host = GetBaseMainFrame(nullptr);
    if (!host || !host->GetFrameWnd()) return 0;
    // The host receives the caption's address as a plain integer, so it must read it as an
    // IndicatorLineInfo, and this object must stay alive during the call.
    return int(host->OnFrameCommand(int(kCommandAdjustParams), reinterpret_cast<intptr_t>(&caption_)));
}

int CTechAnalysisObj::OnCommand(unsigned command, CQXView* view) {
    CQXBaseMainFrame* host = GetBaseMainFrame(nullptr);
    if (!host || !host->GetFrameWnd()) return 0;
    // Only copying is handled here; other commands go to the host together with the caption. Both
    // need a frame window, since that is checked first.
    if (command == kCommandCopyData) return ExportDataText(command, view);
    return int(host->OnFrameCommand(int(command), reinterpret_cast<intptr_t>(&caption_)));
}

// ---- the price chart ----

CTechAnalysisKLine::CTechAnalysisKLine() {
    caption_.name = "KLINE";
    kind_ = 3;
}

void CTechAnalysisKLine::CalcValueRange(CDrawTechKLine* pane, int from, int to, int mode) {
    if (pointCount_ == 0) {
        upper_ = kEmptyMaxDouble;
        lower_ = kNoValueDouble;
        return;
    }
    if (!pane || !(from < to && from >= 0 && to <= pointCount_)) return;
    double low = 0;
    double upper = pane->GetVisibleHighLow(from, to, &low);
    double lower = low;
    // A high and low of 0 mean that the pane found no prices, so the range becomes empty instead
    // of a flat line at 0.
    if (upper == 0 && lower == 0) {
        upper = kEmptyMaxDouble;
        lower = kNoValueDouble;
    }
    // The upper bound is raised first and the lower margin is taken from the enlarged range: 100
    // to 110 with a margin of 0.1 becomes 98.9 to 111. Swapping the two lines would change both
    // bounds.
    if (upper != kEmptyMaxDouble) upper += (upper - lower) * state_.margin;
    if (lower != kNoValueDouble) lower -= (upper - lower) * state_.margin;
    upper_ = upper;
    lower_ = lower;
    if (mode == 2)
        PrepareData(pane, from, to);
    else
        PrepareData(pane, pane->GetFirstVisible(), pane->GetVisibleEnd());
}

void CTechAnalysisKLine::PrepareData(CDrawTechKLine* pane, int from, int to) {
    // The old marks are cleared before the check, so an empty chart keeps no high or low from
    // earlier data.
    highest_ = lowest_ = CDoublePoint{};
    highMark_ = lowMark_ = HighLowMark{};
    if (pointCount_ == 0 || !pane) return;
    HighLowMark lo, hi;
    pane->GetRangeExtremes(from, to, &lo, &hi);
    highest_ = CDoublePoint{double(hi.index), hi.value};
    lowest_ = CDoublePoint{double(lo.index), lo.value};
    highMark_ = hi;
    lowMark_ = lo;
}

void CTechAnalysisKLine::Draw(ui::DC* dc, const ui::Rect&, CDrawTechKLine* pane, int first, int count) {
    if (pane) pane->DrawBars(dc, state_.chartKind, 0, first + count);
}

int CTechAnalysisKLine::HitTestLine(CDrawTechKLine* pane, int x, int y, int first, int count,
                                    uint32_t flags, uint32_t extra) {
    // Bar shapes are tried first, and the curves only when no bar is hit or the pane uses the wide
    // zoom table.
    if (pane && !pane->UsesWideZoomTable()) {
        const int hit = pane->HitTestBarShapes(flags, x, y, first);
        if (hit != -1) return hit;
    }
    return CTechAnalysisObj::HitTestLine(pane, x, y, first, count, flags, extra);
}

// ---- MIKE ----

CTechAnalysisMIKE::CTechAnalysisMIKE() {
    caption_.name = "MIKE";
    kind_ = 5;
    params_ = {25};
    // Compute writes series 0 to 6, so kSeriesCount must not fall below 7.
    series_.resize(kSeriesCount);
}

void CTechAnalysisMIKE::SetPointCount(int count) {
    // Must run before Compute, which accepts no record beyond pointCount_. Values computed earlier
    // are replaced by zeros.
    pointCount_ = std::max(0, count);
    for (auto& s : series_) s.assign(size_t(pointCount_), 0);
}

int CTechAnalysisMIKE::Compute(const StockDay* records, int from, int to, int*) {
    if (!records || !(to > from && from >= 0 && to <= pointCount_)) return 0;
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i] < 1) return int(i);
    const int n = params_[0];
    for (int t = from; t < to; ++t) {
        // The first n records have no full window before them and stay 0. With the period 25,
        // record 25 is the first with values, taken from records 0 to 24.
        if (t < n) {
            for (auto& s : series_) s[size_t(t)] = 0;
            continue;
        }
        // The window ends just before record t, so the bands do not depend on the current bar. The
        // sums are kept in 64 bits because the products below can exceed 32.
        int64_t hh = records[t - n].high, ll = records[t - n].low, sum = 0;
        for (int j = t - n; j < t; ++j) {
            hh = std::max<int64_t>(hh, records[j].high);
            ll = std::min<int64_t>(ll, records[j].low);
            sum += (int64_t(records[j].high) + records[j].close + records[j].low) / 3;
        }
        // Series 0 to 2 are the upper bands and 3 to 5 the lower ones. With n 2, sum 22, a high of
        // 12 and a low of 10, they become 12, 13, 14 and 10, 9, 8. Dividing by n last keeps the
        // remainder of the sum until the end.
        series_[0][size_t(t)] = int32_t((2 * sum - ll * n) / n);
        series_[1][size_t(t)] = int32_t((sum + (hh - ll) * n) / n);
        series_[2][size_t(t)] = int32_t((2 * hh - ll) * n / n);
        series_[3][size_t(t)] = int32_t((2 * sum - hh * n) / n);
        series_[4][size_t(t)] = int32_t((sum + (ll - hh) * n) / n);
        series_[5][size_t(t)] = int32_t((2 * ll - hh) * n / n);
        series_[6][size_t(t)] = records[t].close;
    }
    return 0;
}
