// The data box of a region title and the magnifier.
#include "figures/data_box.h"

#include <algorithm>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "figures/graphics.h"
#include "ui/dc.h"
#include "ui/message_queue.h"

namespace {

// Lays out a one-column table of alternating label and value rows chosen from a flag word, then
// fills in the values and fits the box to the widest one. SetValues relies on an earlier
// BuildLayout, because values are paired with the stored names by index. Once an external window
// is registered, the values go there as text and the box on the chart is left as it was. A second
// object owns a bitmap and stretches it over its rectangle inside an optional white frame. Both
// start with a visible byte of 0 and paint only while visible.
ui::HWND g_dataWindow = 0;

constexpr uint32_t kBoxStyle = 0x9F42;
constexpr uint32_t kMagnifierStyle = 0xF42;
constexpr uint32_t kFrameSides = kTableFrameLeft | kTableFrameRight | kTableFrameTop | kTableFrameBottom;
constexpr int16_t kBoxFont = 2026;
constexpr int16_t kColourCodeText = 7;
constexpr int16_t kColourVolumeRatio = 35;
constexpr uint64_t kOptionAxisRight = 0x100000;
constexpr int kBoxPadding = 8;
constexpr int kBoxTop = 20;

struct BoxItem {
    std::string name;
    int16_t colour = 0;  // 0: by the value's sign
    uint16_t valueFlags = kLineValue | kLineShare;
};

// The order of the items is the contract with SetValues: value i must belong to item i for the
// same flags. With f = 6 the list is 日期, 开盘, 最高, 最低, 收盘, 成交量, 金额, 涨幅, 换手, 振幅, 数值. Bits 4, 0x10 and
// 0x20 each select the price set and win over the later tests in the conditional chains.
std::vector<BoxItem> ItemsOf(uint32_t f) {
    const bool price = (f & 4) || (f & 0x30);
    std::vector<BoxItem> items;
    auto add = [&](const char* name, int16_t colour = 0) { items.push_back({name, colour}); };
    add("日期", kColourCodeText);
    if (!(f & 4)) add("时间", kColourCodeText);
    add(price ? "开盘" : (f & 0x80) ? "市值" : (f & 0x142) ? "最新" : "指数");
    add(price ? "最高" : (f & 0x80) ? "净值" : (f & 0x40) ? "涨跌    " : "涨跌");
    // The whole word is compared, so 4 together with another bit still marks the item added just
    // above. An add placed between the two lines would move the marker to the wrong row.
    if (f != 4) items.back().valueFlags |= kLineLeadMarker;
    if (price) {
        add("最低");
        add("收盘");
    } else if (f & 0x80) {
        add("成本");
    } else if ((f & 2) || (f & 0x900)) {
        add("均价");
    }
    if (!((f & 4) && (f & 0x40)))
        add((f & 4) && (f & 0x1902) ? "成交量" : (f & 0x80) ? "利率" : (f & 0x40) ? "跳动量" : (f & 1) ? "成交" : "手数",
            kColourCodeText);
    if ((f & 2) && (f & 0x100)) add("总持", kColourVolumeRatio);
    if (price && (f & 0x1902)) add((f & 0x100) ? "总持" : "金额");
    if (price) add("涨幅");
    if (price && (f & 2)) add("换手");
    if (price && (f & 0x10)) add("净值");
    if (price && (f & 0x20)) add("利率");
    if (price) {
        add("振幅");
        add("数值");
    }
    return items;
}

}  // namespace

void SetExternalDataWindow(ui::HWND window) { g_dataWindow = window; }
ui::HWND GetExternalDataWindow() { return g_dataWindow; }

// ---- the data box ----

CDrawBox::CDrawBox() : CDrawBox(ui::Rect()) {}

CDrawBox::CDrawBox(const ui::Rect& rect) : CDrawRTable(rect) {
    AddStyle(kBoxStyle);
    SetVisibleByte(0);
}

void CDrawBox::Draw(ui::DC* dc, const ui::Rect& clip) {
    if (IsVisible()) CDrawRTable::Draw(dc, clip);
}

// Item i takes two rows, its label at 2i and its value at 2i + 1; SetValues depends on this
// spacing.
void CDrawBox::BuildLayout(CQXView* view, uint32_t flags) {
    AddStyle(kBoxStyle);
    flags_ = flags;
    const ui::COLORREF* label = TableColour(kColourCodeText);
    CGridLineArray columns, rows;
    columns.Add(GridLine(0, "", kLineFill, 1, label, nullptr));
    names_.clear();
    for (const BoxItem& item : ItemsOf(flags)) {
        rows.Add(GridLine(0, item.name, kLineShare, 2, label, nullptr));
        rows.Add(GridLine(0, "", item.valueFlags, 2, label, item.colour ? TableColour(item.colour) : nullptr));
        names_.push_back(item.name);
    }
    ApplyStandardLayout(0xFFFF, 1, rows.GetSize(), 1, kBoxFont, columns, rows, view);
    rowsInUse_ = rows.GetSize();
    // The cell store only grows, so after a switch to fewer items rowsInUse_, not the size of
    // cells_, tells how many rows count.
    if (int(cells_.size()) < rowsInUse_) cells_.resize(size_t(rowsInUse_));
}

void CDrawBox::SetValues(const std::vector<std::string>& values, CQXView* view, ui::DC* dc) {
    values_ = values;
    if (ui::HWND window = GetExternalDataWindow()) {
        std::string text;
        // Stops at the shorter list, so a surplus value or name is left out. Two pairs read like
        // "|开盘=10.5|最高=11".
        for (size_t i = 0; i < std::min(values_.size(), names_.size()); ++i)
            text += base::Format("|%s=%s", names_[i].c_str(), values_[i].c_str());
        static const ui::UINT compileData = ui::RegisterWindowMessage("Compile Data");
        // SendMessage returns only after the receiver has handled the message, so the local string
        // outlives the use of its pointer. The length is in bytes and leaves out the terminator.
        if (!text.empty()) ui::SendMessage(window, compileData, ui::WPARAM(text.size()), ui::PackPtr(text.c_str()));
        return;
    }
    // Text can be measured only through a device context: the caller's if given, else one of the
    // view's window, else a memory one. Both fallbacks are declared out here so that they outlive
    // the measuring.
    std::unique_ptr<ui::ClientDC> client;
    ui::DC memory;
    ui::DC* measure = dc;
    if (!measure && view && view->GetSafeHwnd()) {
        client = std::make_unique<ui::ClientDC>(view->GetSafeHwnd());
        measure = client.get();
    }
    if (!measure) {
        memory.CreateCompatibleDC(nullptr);
        measure = &memory;
    }
    int widest = 0;
    {
        // The extents must come from the font the table is drawn with. The inner scope puts the
        // old font back before the context is used again or released.
        ScopedSelect font(measure, TableFont());
        for (size_t i = 0; i < values_.size(); ++i) {
            SetCellText(0, int(2 * i + 1), values_[i], nullptr);
            widest = std::max(widest, measure->GetTextExtent(values_[i]).cx);
        }
    }
    // Only the values set the width, not the labels: a widest value of 60 pixels gives a box of
    // 68. An equal width skips the whole move, the vertical one included.
    if (rect_.Width() != widest + kBoxPadding) {
        ui::Rect r = rect_;
        // Here the right edge stays put and the left one moves: right = 300 and a width of 68 give
        // left = 232. Otherwise the left edge is the fixed one.
        const bool anchoredRight = (flags_ & kBoxNoTime) && (GetPublicData()->chartOptions & kOptionAxisRight);
        if (anchoredRight)
            r.left = r.right - (widest + kBoxPadding);
        else
            r.right = r.left + widest + kBoxPadding;
        // The height is kept while the top goes to 20: 50..150 becomes 20..120. The bottom has to
        // be computed first, as it needs the old top.
        r.bottom = r.bottom - r.top + kBoxTop;
        r.top = kBoxTop;
        MoveRect(r, view);
    }
    if (dc)
        Draw(dc, rect_);
    else if (view) {
        invalid_ = rect_;
        view->InvalidateObject(this);
    }
}

// ---- the magnifier ----

CAmpliferBox::CAmpliferBox() : CAmpliferBox(ui::Rect()) {}

CAmpliferBox::CAmpliferBox(const ui::Rect& rect) : CQXDrawObj(rect) {
    AddStyle(kMagnifierStyle);
    SetVisibleByte(0);
}

CAmpliferBox::~CAmpliferBox() = default;

// The mode bits add up over calls. The box keeps ownership of the returned bitmap, and the next
// call frees it; the result is null if the bitmap can't be created. A side of zero or less is
// raised to 1 pixel.
ui::Bitmap* CAmpliferBox::CreateSnapshot(CQXView*, uint32_t modeBits) {
    mode_ |= modeBits;
    ui::DC screen;
    screen.CreateCompatibleDC(nullptr);
    bitmap_ = std::make_unique<ui::Bitmap>();
    if (!bitmap_->CreateCompatibleBitmap(&screen, std::max(1, rect_.Width()), std::max(1, rect_.Height())))
        bitmap_.reset();
    return bitmap_.get();
}

void CAmpliferBox::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc || !IsVisible() || !bitmap_) return;
    const ui::Size size = ui::GetBitmapDimension(bitmap_->handle());
    ui::DC source;
    source.CreateCompatibleDC(dc);
    {
        // The scope ends the selection before the source context goes away, so the bitmap is free
        // to be selected again at the next draw.
        ScopedSelect picture(&source, bitmap_->handle());
        dc->StretchBlt(rect_.left, rect_.top, rect_.Width() + 4, rect_.Height() + 4, &source, 0, 0, size.cx,
                       size.cy, ui::SRCCOPY);
    }
    if (!TestStyle(kFrameSides)) return;
    ui::Pen white(ui::PS_SOLID, 1, ui::RGB(255, 255, 255));
    ScopedSelect pen(dc, white.GetSafeHandle());
    const ui::Rect& r = rect_;
    if (TestStyle(kTableFrameLeft)) {
        dc->MoveTo(r.left, r.top);
        // LineTo leaves out its end point, so the last pixel set is at bottom + 1, right above the
        // bottom frame line at bottom + 2.
        dc->LineTo(r.left, r.bottom + 2);
    }
    if (TestStyle(kTableFrameRight)) {
        dc->MoveTo(r.right, r.top);
        dc->LineTo(r.right, r.bottom + 2);
    }
    if (TestStyle(kTableFrameTop)) {
        dc->MoveTo(r.left, r.top);
        dc->LineTo(r.right + 2, r.top);
    }
    if (TestStyle(kTableFrameBottom)) {
        dc->MoveTo(r.left - 1, r.bottom + 2);
        dc->LineTo(r.right + 3, r.bottom + 2);
    }
}

void CAmpliferBox::Refresh(CQXView* view, ui::DC* dc) {
    if (dc)
        Draw(dc, rect_);
    else if (view)
        view->InvalidateObject(nullptr);
}
