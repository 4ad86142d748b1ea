// The distribution chart of one block statistics column: 100 value buckets over the group
// (green) and over the block's members (red).
#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/text.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "selection/block_statistics.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Counts how the values of one statistics column are spread and draws the result in a window of
// its own. ComputeBlockChart finds the value range of the whole group and sorts group and block
// members into buckets; the dialog does this once in OnInitDialog, and Paint draws from the stored
// counts. A double click on a member sends that stock to the host and marks its bucket. The dialog
// keeps pointers to the group and the lookup table, so both must outlive the window, which deletes
// itself when destroyed.
constexpr UINT kTemplateBlockChart = 7009;
enum ChartControl : int { kIdChartMembers = 7040, kIdChartPlot = 7054 };
constexpr int kBuckets = 100;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The list box sorts its entries, so a row number says nothing about the order of data_.lines;
// ChooseLine therefore goes by the text. The static only reserves the area that Paint draws in.
DialogTemplate ChartTemplate() {
    DialogTemplate t = DialogHead(kTemplateBlockChart, "...分析", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 330,
                                  200);
    t.items = {
        Control("", kIdChartMembers, WC_LISTBOX, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7,
                90, 138),
        Control("Static", kIdChartPlot, WC_STATIC, SS_LEFT, 103, 7, 220, 186, 0, WS_VISIBLE),
        GroupBox("注", IDC_STATIC, 7, 148, 90, 45),
        LText("  双击列表框某项可查看对应项在图中位置！", IDC_STATIC, 12, 160, 80, 30),
    };
    return t;
}

// "%.1f" without trailing zeros and point.
std::string TrimmedOne(double value) {
    std::string text = base::Format("%.1f", value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // The loop above stops at the point, so zeros before it are kept: \"10.0\" becomes \"10.\" and
    // then \"10\", while \"2.5\" stays.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string NameBefore(const std::string& line) {
    // Searches from the end because a name may itself contain a bracket: \"A (B) (1.000)\" gives
    // \"A (B)\".
    const size_t at = line.rfind(" (");
    return at == std::string::npos ? line : line.substr(0, at);
}

}  // namespace

// Returns the bucket from 0 to 99, or -1 for a value outside the range or a range without width.
// The upper end is open: a value equal to maximum would be bucket 100 and is refused, which is why
// ComputeBlockChart raises the maximum.
int BlockChartData::BucketOf(double value) const {
    const double step = (maximum - minimum) / kBuckets;
    if (!(step > 0.0)) return -1;
    const int bucket = int(std::floor((value - minimum) / step));
    return bucket >= 0 && bucket < kBuckets ? bucket : -1;
}

// Goes over the group twice, first for the range and then for the counts, since a bucket's width
// depends on the final range. The block's members are then counted in the same buckets, so both
// sets of bars share one value axis.
BlockChartData ComputeBlockChart(const BlockTypeInfo& group, const TabStockSortData& lookup, int block,
                                 int valueIndex) {
    BlockChartData data;
    // Reports false where an instrument has no row or the row is too short, so gaps in the data
    // are left out of the range. A negative valueIndex is refused as well.
    auto valueAt = [&](size_t instrument, double* out) {
        if (instrument >= group.values.size()) return false;
        const std::vector<double>& row = group.values[instrument];
        if (row.empty() || valueIndex < 0 || size_t(valueIndex) >= row.size()) return false;
        *out = row[size_t(valueIndex)];
        return true;
    };
    bool any = false;
    for (size_t i = 0; i < group.instruments.size(); ++i) {
        double v = 0;
        if (!valueAt(i, &v)) continue;
        // The first value found sets both ends; starting from 0 would pull 0 into every range.
        data.minimum = any ? std::min(data.minimum, v) : v;
        data.maximum = any ? std::max(data.maximum, v) : v;
        any = true;
    }
    if (!any) {
        data.minimum = 0;
        data.maximum = 0;
    }
    // A bit above the largest value, so that it lies inside the last bucket; a negative maximum
    // must be raised too.
    const double raise = std::fabs(data.maximum) / 100.0;
    // A maximum of 50 becomes 50.5 and one of -50 becomes -49.5. A maximum of 0 has no hundredth
    // to add and becomes 1, which also gives a group without values the range 0 to 1.
    data.maximum += raise != 0.0 ? raise : 1.0;
    for (size_t i = 0; i < group.instruments.size(); ++i) {
        double v = 0;
        if (!valueAt(i, &v)) continue;
        if (const int bucket = data.BucketOf(v); bucket >= 0) ++data.groupCounts[bucket];
    }
    if (block >= 0 && size_t(block) < group.blocks.size()) {
        for (const StockUserInfo* member : group.blocks[size_t(block)].members) {
            if (member == nullptr) continue;
            // The index found here is used for the rows of group.values, so the lookup table must
            // follow the order of group.instruments.
            const int at = lookup.Find(member->codeInfo);
            if (at < 0) continue;
            double v = 0;
            // A member without a value is still listed and counted as 0, whereas the group count
            // above leaves it out.
            if (!valueAt(size_t(at), &v)) v = 0;
            data.lines.push_back(base::Format("%s (%.3f)", member->GetName().c_str(), v));
            if (const int bucket = data.BucketOf(v); bucket >= 0) ++data.blockCounts[bucket];
        }
    }
    for (int j = 0; j < kBuckets; ++j) {
        data.highestBlock = std::max(data.highestBlock, data.blockCounts[j]);
        data.highestGroup = std::max(data.highestGroup, data.groupCounts[j]);
    }
    // Leaves room beyond the longest bar: 25 becomes 25 + 2 + 1 = 28. An empty chart gets 1, so
    // Paint never divides by 0.
    data.highestBlock += data.highestBlock / 10 + 1;
    data.highestGroup += data.highestGroup / 10 + 1;
    return data;
}

// Finds the power of ten that brings both ends down to 99 or less, so that the axis labels stay
// short. For 0 to 4500 it goes 1, 10, 100 and stops, as 45 fits.
double BlockChartScale(double minimum, double maximum) {
    double scale = 1.0;
    while (std::fabs(maximum) / scale > 99.0 || std::fabs(minimum) / scale > 99.0) scale *= 10.0;
    return scale;
}

// Expects the powers of ten made by BlockChartScale and names them by the largest fitting unit:
// 100 gives \"X1百\" and 100000 gives \"X10万\".
std::string BlockChartScaleText(double scale) {
    const long long s = (long long)scale;
    if (s >= 100000000) return base::Format("X%d亿", int(s / 100000000));
    if (s >= 1000000) return base::Format("X%d百万", int(s / 1000000));
    if (s >= 10000) return base::Format("X%d万", int(s / 10000));
    if (s >= 1000) return base::Format("X%d千", int(s / 1000));
    if (s >= 100) return base::Format("X%d百", int(s / 100));
    return base::Format("X%d", int(s));
}

// The value index is the column less two, so column 2 shows the first value of each row. A lower
// column gives a negative index, for which no values are found.
CDlgBlockPicAnalysis::CDlgBlockPicAnalysis(Window* owner, const BlockTypeInfo* group, const TabStockSortData* lookup,
                                           int block, int column)
    : CTavBaseDialog(kTemplateBlockChart, owner), group_(group), lookup_(lookup), block_(block),
      valueIndex_(column - 2) {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), ChartTemplate()); });
}

bool CDlgBlockPicAnalysis::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (block_ >= 0 && size_t(block_) < group_->blocks.size()) SetWindowText(group_->blocks[size_t(block_)].name);
    members_.SubclassDlgItem(kIdChartMembers, this);
    GetDlgItem(kIdChartPlot)->GetWindowRect(&plot_);
    // Paint works in client coordinates, so the rectangle is converted once here.
    ScreenToClient(&plot_);
    // The counts are a snapshot; later changes of the group do not reach an open chart.
    data_ = ComputeBlockChart(*group_, *lookup_, block_, valueIndex_);
    for (const std::string& line : data_.lines) members_.AddString((line).c_str());
    return true;
}

// Finds the stock by the name in the chosen line and takes the first instrument that bears it. The
// stock is sent to the host even if it has no value; in that case, or when the value lies outside
// the range, the earlier mark stays.
void CDlgBlockPicAnalysis::ChooseLine(int index) {
    if (index < 0 || index >= members_.GetCount()) return;
    std::string line;
    members_.GetText(index, line);
    const std::string name = NameBefore(line);
    for (size_t i = 0; i < group_->instruments.size(); ++i) {
        const StockUserInfo* stock = group_->instruments[i];
        if (stock == nullptr || stock->GetName() != name) continue;
        WizardResultData shown;
        shown.Reset();
        shown.SetCode(&stock->codeInfo);
        const UINT drag = GetHostMessages().compileDragData;
        SendHostMessage(drag, drag, PackPtr(&shown));
        if (i < group_->values.size() && valueIndex_ >= 0 && size_t(valueIndex_) < group_->values[i].size()) {
            const int bucket = data_.BucketOf(group_->values[i][size_t(valueIndex_)]);
            if (bucket >= 0) marked_ = bucket;
        }
        Invalidate();
        return;
    }
}

// The value axis runs upwards, one step per bucket, and the bars run to the right. Block and group
// have separate count scales, the block's along the top and the group's along the bottom, so bar
// lengths of different colours cannot be compared as counts.
void CDlgBlockPicAnalysis::Paint() {
    PaintDC dc(m_hWnd);
    const int L = plot_.left, T = plot_.top, R = plot_.right, B = plot_.bottom;
    // The 40 pixels are the strips of 20 above and below the frame. A plot 240 high leaves 200, or
    // 2 pixels per bucket.
    const double perBucket = double(plot_.Height() - 40) / kBuckets;
    const double perPercent = double(plot_.Width() - 35) / 100.0;
    const Rect frame(L + 35, T + 20, R - 5, B - 20);
    dc.FillSolidRect(frame, kWhite);
    dc.DrawFocusRect(frame);
    // The background colour fills the gaps of the dotted lines as well as the ground behind the
    // labels.
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    Pen dotted(PS_DOT, 1, kBlack);
    HGDIOBJ old = dc.SelectObject(dotted);
    for (int m = 1; m <= 3; ++m) {
        const int x = L + 35 + int(m * 25 * perPercent);
        dc.MoveTo(x, B - 20);
        dc.LineTo(x, T + 20);
    }
    for (int k = 1; k <= 9; ++k) {
        const int y = T + 20 + int(k * 10 * perBucket);
        dc.MoveTo(L + 35, y);
        dc.LineTo(R - 5, y);
    }
    dc.SetTextAlign(TA_LEFT);
    for (int mark : {0, 2, 4}) {
        const int x = L + 35 + int(mark * 25 * perPercent);
        auto label = [&](int highest) {
            // Half of an odd count needs a decimal, as 5 gives 2.5; the ends of the scale are
            // whole numbers.
            return mark == 2 ? TrimmedOne(highest / 2.0) : base::Format("%.0f", mark * double(highest) / 4.0);
        };
        dc.SetTextColor(kRed);
        dc.TextOut(x, T, label(data_.highestBlock));
        dc.SetTextColor(kGreen);
        dc.TextOut(x, B - 18, label(data_.highestGroup));
    }
    const double scale = BlockChartScale(data_.minimum, data_.maximum);
    dc.SetTextColor(kBlack);
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    for (int k = 0; k <= 10; ++k) {
        // Screen y grows downwards, so the minimum stands at the bottom for k = 0 and the maximum
        // at the top for k = 10.
        const int y = B - 20 - int(k * 10 * perBucket);
        dc.TextOut(L + 33, y, base::Format("%.1f", (data_.minimum + k * (data_.maximum - data_.minimum) / 10) / scale));
    }
    dc.TextOut(L + 33, B, BlockChartScaleText(scale));
    auto bars = [&](const int* counts, int highest, COLORREF colour, int width) {
        Pen pen(PS_SOLID, width, colour);
        HGDIOBJ previous = dc.SelectObject(pen);
        for (int j = 0; j < kBuckets; ++j) {
            if (counts[j] == 0) continue;
            const int y = B - 20 - int(j * perBucket);
            dc.MoveTo(L + 35, y);
            // The length is the count's share of the raised maximum: 25 of 28 takes about 89
            // percent.
            dc.LineTo(L + 35 + int(counts[j] * (100.0 / highest) * perPercent), y);
        }
        // The pen must leave the device context before it is destroyed at the end of the lambda.
        dc.SelectObject(previous);
    };
    // The wider green bars come first, so that the thin red ones drawn over them do not hide them.
    bars(data_.groupCounts, data_.highestGroup, kGreen, 2);
    bars(data_.blockCounts, data_.highestBlock, kRed, 1);
    // Markers of the marked bucket: its height at the right, its counts above and below.
    dc.FillSolidRect(Rect(R - 5, T + 18, R, B - 20), kRed);
    const int markY = B - 20 - int(marked_ * perBucket);
    dc.FillSolidRect(Rect(R - 5, markY - 4, R, markY), kWhite);
    dc.FillSolidRect(Rect(L + 35, T + 15, R - 5, T + 20), kRed);
    // Uses the same formula as the bars, so the white marker sits where the marked bucket's bar
    // ends.
    const int blockX = L + 35 + int(data_.blockCounts[marked_] * (100.0 / data_.highestBlock) * perPercent);
    dc.FillSolidRect(Rect(blockX, T + 15, blockX + 4, T + 20), kWhite);
    dc.FillSolidRect(Rect(L + 35, B - 20, R - 5, B - 15), kRed);
    const int groupX = L + 35 + int(data_.groupCounts[marked_] * (100.0 / data_.highestGroup) * perPercent);
    dc.FillSolidRect(Rect(groupX, B - 20, groupX + 4, B - 15), kWhite);
    // Takes the dotted pen out of the device context before its destructor runs.
    dc.SelectObject(old);
}

// The window is destroyed directly instead of ending a modal loop.
void CDlgBlockPicAnalysis::OnCancel() { DestroyWindow(); }

// The object frees itself once its window is gone, so it must have been created with new and must
// not be used afterwards.
void CDlgBlockPicAnalysis::PostNcDestroy() { delete this; }

bool CDlgBlockPicAnalysis::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdChartMembers && HIWORD(wParam) == LBN_DBLCLK) {
        ChooseLine(members_.GetCurSel());
        return true;
    }
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgBlockPicAnalysis::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // PaintDC marks the area as drawn, so the message must not go on to the base class as well.
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
