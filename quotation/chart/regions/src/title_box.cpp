/*
 * Lays out and paints a box of labelled values, one under the other. A kind mask first gives rows
 * with labels and no values; a later fill replaces those rows, labels included. Both paths then
 * recompute the box's size from its rows, and drawing walks the rows with the same line count.
 * Size is therefore a result of the content, and moving the box changes only its corner.
 */
#include "regions/title_box.h"

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "figures/graphics.h"
#include "ui/dc.h"

namespace {

constexpr int16_t kTitleFont = 2013;
constexpr int16_t kColorBoxFrame = 21;

}  // namespace

// The order here is the order on screen. A kind without the bar rows flag gives no labels at all.
// One that passes only that first test gives seven, and the volume test adds two more.
std::vector<std::string> TitleRowLabels(uint32_t kind) {
    std::vector<std::string> labels;
    if (!(kind & kTitleBarRows)) return labels;
    labels = {"日期", "开盘", "最高", "最低", "收盘"};
    if (kind & kTitleVolumeKinds) {
        labels.push_back("成交量");
        labels.push_back("金额");
    }
    labels.push_back("涨幅");
    if (kind & kTitleAmountRow) labels.push_back("换手");
    // Two flags share one label, so setting both still gives a single row.
    if (kind & (kTitleNetValueRow | kTitleRateRow)) labels.push_back("净值");
    labels.push_back("振幅");
    return labels;
}

CDrawBox::CDrawBox(const ui::Rect& rect) : CQXDrawObj(rect) {}

void CDrawBox::BuildRows(uint32_t kind, CQXView* view) {
    if (view) SetView(view);
    rows_.clear();
    for (std::string& label : TitleRowLabels(kind)) rows_.push_back({std::move(label), {}, 0});
    FitToRows();
}

// The pointer must lead to a TitleBoxFill or be null. Null blanks the values but keeps labels and
// size.
void CDrawBox::Fill(const void* fill, int) {
    const auto* values = static_cast<const TitleBoxFill*>(fill);
    if (!values) {
        for (TitleBoxItem& row : rows_) row.text.clear();
        return;
    }
    rows_ = values->items;
    FitToRows();
    if (CQXView* view = GetOwnView()) view->InvalidateObject(this);
}

// The first row with the label wins. An empty result can mean an unknown label or a row without a
// value.
std::string CDrawBox::ValueOf(const std::string& label) const {
    for (const TitleBoxItem& row : rows_)
        if (row.label == label) return row.text;
    return std::string();
}

// A labelled row takes two lines, label above value, and an unlabelled one takes one: two labelled
// rows and one without make five lines. Draw must advance in the same way, or text would run past
// the frame.
void CDrawBox::FitToRows() {
    int lines = 0;
    for (const TitleBoxItem& row : rows_) lines += row.label.empty() ? 1 : 2;
    rect_.right = rect_.left + kWidth;
    rect_.bottom = rect_.top + 2 * kPadding + lines * kLineHeight;
}

// Uses only the left and top of the given rectangle, since width and height belong to the rows.
int CDrawBox::MoveRect(const ui::Rect& rect, CQXView*) {
    const int w = rect_.Width(), h = rect_.Height();
    rect_ = ui::Rect(rect.left, rect.top, rect.left + w, rect.top + h);
    return 1;
}

void CDrawBox::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc || !IsVisible() || rows_.empty()) return;
    CPublicData* data = GetPublicData();
    dc->FillSolidRect(rect_, data->GetColor(kColorBackground));
    const ui::COLORREF frame = data->GetColor(kColorBoxFrame);
    dc->Draw3dRect(rect_, frame, frame);
    ScopedSelect font(dc, data->GetFont(kTitleFont));
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldColour = dc->GetTextColor();
    const ui::COLORREF labelColour = data->GetColor(kColorFlat);
    int y = rect_.top + kPadding;
    for (const TitleBoxItem& row : rows_) {
        if (!row.label.empty()) {
            ui::Rect line(rect_.left + kPadding, y, rect_.right - kPadding, y + kLineHeight);
            dc->SetTextColor(labelColour);
            dc->DrawText(row.label, &line, ui::DT_LEFT | ui::DT_SINGLELINE | ui::DT_VCENTER);
            y += kLineHeight;
        }
        ui::Rect line(rect_.left + kPadding, y, rect_.right - kPadding, y + kLineHeight);
        dc->SetTextColor(row.colour);
        dc->DrawText(row.text, &line, ui::DT_RIGHT | ui::DT_SINGLELINE | ui::DT_VCENTER);
        y += kLineHeight;
    }
    // Colour and background mode are the caller's state in the DC and go back to what they were
    // before the rows were drawn.
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}
