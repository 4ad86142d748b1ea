// The marks under and over the bars of a price chart: their tips, what a double click on them
// does, and the double click on the rest of the pane.
#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "common/finance_data.h"
#include "common/value_chain.h"
#include "figures/graphics.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "ui/message_queue.h"
#include "ui/messages.h"

namespace {

// Bands of the plot in which marks are drawn, in pixels from its bottom and top.
constexpr int kBottomBand = 17;
// Measured from the bottom like the band above it, whose 17 pixels are tested first. Memo marks
// therefore own the strip from 18 to 34 pixels above the bottom.
constexpr int kMemoBand = 34;
constexpr int kTopBand = 16;
// Reach to either side of the bar's centre: a bar at x = 100 answers from 92 to 108.
constexpr int kMarkReach = 8;

// The position in a record's chain tells what a node's value is: the chain's own value points to
// information titles, GetNth(1) points to ex-rights data and GetNth(2) holds a plain date. The
// casts have no other check, so whoever fills the chain must keep this order.
const ChuQuanData* ExRightsOf(const StockDay& d) {
    const ChainNode* node = d.chain ? d.chain->GetNth(1) : nullptr;
    return node ? reinterpret_cast<const ChuQuanData*>(node->value) : nullptr;
}

int SelectionDateOf(const StockDay& d) {
    const ChainNode* node = d.chain ? d.chain->GetNth(2) : nullptr;
    return node ? int(node->value) : 0;
}

const BarInformationTitles* InformationOf(const StockDay& d) {
    return d.chain ? reinterpret_cast<const BarInformationTitles*>(d.chain->value) : nullptr;
}

// Expects the date as one number of year, month and day: 20240627 becomes 2024年06月27日.
std::string DayText(int date) {
    return base::Format("%04d年%02d月%02d日", date / 10000, date / 100 % 100, date % 100);
}

std::string ExRightsText(const ChuQuanData& e) {
    std::string text = DayText(e.date) + "除权(每十股:";
    // An item with the value zero is left out entirely. The ratios and the dividend are kept per
    // share and shown per ten shares, so a bonus ratio of 0.3 reads as 3 shares.
    auto item = [&](const char* head, double value, const char* tail) {
        if (value != 0) text += head + CGraphics::FormatTrimmed(3, value) + tail;
    };
    item("送", double(e.bonusRatio) * 10, "股,");
    item("配", double(e.rightsRatio) * 10, "股,");
    item("配股价", double(e.rightsPrice), ",");
    item("红利", double(e.dividend) * 10, "元");
    // Each item except the dividend ends with a comma, so without a dividend the last one has to
    // go before the closing bracket.
    if (!text.empty() && text.back() == ',') text.pop_back();
    return text + ")";
}

}  // namespace

// One name is shared by all panes and can be changed through the reference. A selection tip
// therefore takes its date from the record but its name from whatever was stored here last.
std::string& LastSelectionName() {
    static std::string name;
    return name;
}

// A data holder takes precedence over the pane's own records. For the latter an index outside the
// data, such as the -1 of a missed hit test, gives null.
const StockDay* CDrawTechKLine::MarkRecord(int index) const {
    if (holder_) return holder_->At(index);
    return records_ && index >= 0 && index < dataCount_ ? records_ + index : nullptr;
}

int CDrawTechKLine::MarkRecordCount() const { return holder_ ? holder_->count : (records_ ? dataCount_ : 0); }

int CDrawTechKLine::FindMarkedRecord(int index, uint16_t marks) const {
    const StockDay* record = MarkRecord(index);
    if (!record) return -1;
    if (record->flags & marks) return index;
    // Marks may be wider than a bar, so neighbours from three to the left up to two to the right
    // count too. The lowest index wins, not the nearest: for index 10 with marks at 8 and 11 the
    // answer is 8.
    for (int i = std::max(0, index - 3); i <= std::min(MarkRecordCount() - 1, index + 2); ++i)
        if (MarkRecord(i)->flags & marks) return i;
    return -1;
}

// The bands are tested from the bottom up, so on a plot too low to hold them all the bottom ones
// win over the top one.
CDrawTechKLine::MarkBand CDrawTechKLine::MarkBandAt(int index, int x, int y) const {
    const CQXLinear* scale = Scale();
    if (!scale || !MarkRecord(index)) return MarkBand::None;
    if (std::abs(x - int(std::lround(GetBarX(index)))) > kMarkReach) return MarkBand::None;
    const ui::Rect plot = scale->GetScaleRect();
    if (y <= plot.bottom && y >= plot.bottom - kBottomBand) return MarkBand::Bottom;
    if (y < plot.bottom - kBottomBand && y >= plot.bottom - kMemoBand) return MarkBand::Memo;
    if (y >= plot.top && y <= plot.top + kTopBand) return MarkBand::Top;
    return MarkBand::None;
}

int CDrawTechKLine::GetMarkTipText(PointInfoText* tip, int index, int x, int y) const {
    if (!tip || !analysis_ || !analysis_->HoldsPrices()) return 0;
    switch (MarkBandAt(index, x, y)) {
        case MarkBand::Bottom: {
            const int at = FindMarkedRecord(index, kMarkExRights | kMarkSelection);
            if (at < 0) return 0;
            const StockDay& d = *MarkRecord(at);
            // The lookup accepts either mark, and a record carrying both shows the selection tip,
            // not the ex-rights one.
            if (d.flags & kMarkSelection) {
                tip->title = "选股提示";
                tip->body = DayText(SelectionDateOf(d)) + " " + LastSelectionName();
                return 1;
            }
            const ChuQuanData* e = ExRightsOf(d);
            if (!e) return 0;
            tip->title = "除权日提示";
            tip->body = ExRightsText(*e);
            return 1;
        }
        case MarkBand::Top: {
            const int at = FindMarkedRecord(index, kMarkInformation);
            const BarInformationTitles* titles = at < 0 ? nullptr : InformationOf(*MarkRecord(at));
            if (!titles || titles->empty()) return 0;
            tip->title.clear();
            tip->body.clear();
            for (size_t i = 0; i < titles->size(); ++i) {
                if (i) tip->body += "\r\n";
                tip->body += base::Format("%i、%s", int(i + 1), (*titles)[i].c_str());
            }
            return 1;
        }
        case MarkBand::Memo:
        case MarkBand::None:
            return 0;
    }
    return 0;
}

int CDrawTechKLine::OnPaneLButtonDblClk(int hitType, int x, int y, uint8_t* code) {
    CQXView* view = GetOwnView();
    // A pane without a data holder finds the record under the point itself (what its hit test
    // answers, without picking drawings again); a holder without a region has no current record.
    const bool hasRecord = !holder_ || holder_->region;
    if (analysis_ && analysis_->HoldsPrices() && hasRecord) {
        const int index = holder_ ? holder_->region->GetCurrentRecord() : HitTestValue(x, y, 1);
        switch (MarkBandAt(index, x, y)) {
            case MarkBand::Bottom: {
                const int at = FindMarkedRecord(index, kMarkExRights);
                if (at >= 0 && ExRightsOf(*MarkRecord(at)) && view) view->ViewHook74(kHookExRightsInfo, 0);
                // The bottom band uses up the double click even when no mark is found there,
                // whereas the memo and top bands let it go on to the area test below.
                return 1;
            }
            case MarkBand::Memo:
                // No null check is needed, since MarkBandAt names a band only for an index that
                // has a record.
                if (MarkRecord(index)->flags & kMarkMemo) {
                    CQXBaseMainFrame* frame = GetBaseMainFrame(view);
                    if (frame && frame->GetFrameHwnd())
                        ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, kCommandMemo, 0);
                    return 1;
                }
                break;
            case MarkBand::Top: {
                const int at = FindMarkedRecord(index, kMarkInformation);
                const BarInformationTitles* titles = at < 0 ? nullptr : InformationOf(*MarkRecord(at));
                if (titles && !titles->empty()) return 1;
                break;
            }
            case MarkBand::None:
                break;
        }
    }
    // The formula editor opens only when the click fell on one of the pane's areas. If editing is
    // refused, the click still goes on to the scroll below.
    if (HandleAreaClick(hitType, x, y, code) && analysis_ && analysis_->EditFormula()) return 1;
    if (view && view->PageObjectTestStyle(0x8000)) {
        // A drag without movement under command 7 makes DragScroll bring the figures grouped on
        // this scale to this pane's first visible record. Without a group it returns 0.
        const uint8_t scroll = 7;
        return DragScroll(0, x, y, x, y, &scroll);
    }
    return 0;
}
