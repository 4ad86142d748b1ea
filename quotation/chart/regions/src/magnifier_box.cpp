/*
 * Keeps a picture in a bitmap of its own: callers paint on the DC from BeginPaint, close it with
 * EndPaint, and Draw copies the result to the screen inside a frame.
 */
#include "regions/magnifier_box.h"

#include "chart/public_data.h"
#include "ui/dc.h"

namespace {

constexpr int16_t kColorFrame = 21;

}  // namespace

CAmpliferBox::CAmpliferBox(const ui::Rect& rect) : CQXDrawObj(rect) {}

CAmpliferBox::~CAmpliferBox() { EndPaint(); }

CQXBaseDC* CAmpliferBox::BeginPaint() {
    EndPaint();
    const ui::Size size(rect_.Width(), rect_.Height());
    if (size.cx <= 0 || size.cy <= 0) return nullptr;
    memory_ = std::make_unique<CQXBaseDC>();
    memory_->CreateCompatibleDC(nullptr);
    // The bitmap is replaced only when the size changes, so a repaint at the same size starts on
    // top of the earlier picture.
    if (!HasBitmap() || size_ != size) {
        bitmap_ = ui::Bitmap();
        bitmap_.CreateCompatibleBitmap(memory_.get(), size.cx, size.cy);
        size_ = size;
    }
    old_ = memory_->SelectObject(bitmap_.handle());
    return memory_.get();
}

void CAmpliferBox::EndPaint() {
    if (!memory_) return;
    // The DC's former object goes back first, as a bitmap still selected cannot be deleted or
    // selected into the DC that Draw uses.
    if (old_) memory_->SelectObject(old_);
    old_ = 0;
    memory_.reset();
}

void CAmpliferBox::Draw(ui::DC* dc, const ui::Rect&) {
    if (!dc || !IsVisible() || !HasBitmap()) return;
    CQXBaseDC source;
    source.CreateCompatibleDC(dc);
    const ui::HGDIOBJ old = source.SelectObject(bitmap_.handle());
    dc->BitBlt(rect_.left, rect_.top, size_.cx, size_.cy, &source, 0, 0, ui::SRCCOPY);
    source.SelectObject(old);
    const ui::COLORREF frame = GetPublicData()->GetColor(kColorFrame);
    dc->Draw3dRect(rect_, frame, frame);
}
