// The off-screen kit (CMemDC) and the recording context of layout tests.
#include "gdi_internal.h"

namespace ui {

using namespace detail;

// Drawing goes to a bitmap as large as the visible part of the box, and the destructor copies it
// back. When the target is printing, has no image, shows nothing of the box, or no bitmap can be
// made, the object attaches to the target and draws straight on it.
CMemDC::CMemDC(DC* target, const Rect* rect) : target_(target) {
    DcState* t = DcAccess::Of(target);
    if (!t) return;
    auto direct = [&] {
        direct_ = true;
        Attach(target);
    };
    if (t->printing || !t->image) {
        direct();
        return;
    }
    Rect r;
    if (rect)
        r = *rect;
    else
        target->GetClipBox(&r);
    r.NormalizeRect();
    rect_ = r;
    QRect d = t->RectD(r.left, r.top, r.right, r.bottom).intersected(t->image->rect());
    if (d.isEmpty()) {
        direct();
        return;
    }
    bitmap_ = CreateCompatibleBitmap(nullptr, d.width(), d.height());
    if (!bitmap_) {
        direct();
        return;
    }
    CreateCompatibleDC(target);
    oldBitmap_ = SelectObject(bitmap_);
    // The same mapping as the target, moved so that the box's device corner is (0, 0).
    SetMapMode(target->GetMapMode());
    SetWindowExt(target->GetWindowExt());
    SetViewportExt(target->GetViewportExt());
    SetWindowOrg(target->GetWindowOrg());
    Point vo = target->GetViewportOrg();
    // With a target origin of 5 and d.left() at 20 the origin becomes -15, so what the target maps
    // to device column 20 lands in column 0 here.
    SetViewportOrg(vo.x - d.left(), vo.y - d.top());
    // Start from what the target shows, so parts left unpainted keep their pixels.
    DcState& s = *DcAccess::Of(this);
    QPainter p(s.image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), t->image->copy(d));
    p.end();
    rect_ = FromQRect(d);  // device box from here on
}

CMemDC::~CMemDC() {
    if (direct_ || !bitmap_) return;
    DcState* t = DcAccess::Of(target_);
    DcState* s = DcAccess::Of(this);
    if (t && s && t->image && s->image) {
        // rect_ holds device pixels by now, so it serves unchanged as the place to copy to and as
        // the area to touch.
        if (QPainter* p = t->Painter()) {
            p->setCompositionMode(QPainter::CompositionMode_Source);
            p->setOpacity(1.0);
            p->drawImage(QPoint(rect_.left, rect_.top), *s->image);
            t->Touch(ToQRect(rect_));
        }
    }
    // The bitmap has to be deselected before it is deleted, since GDI does not delete a bitmap
    // still selected into a context.
    SelectObject(oldBitmap_);
    DeleteDC();
    DeleteObject(bitmap_);
}

RecordingDC::RecordingDC(int width, int height, int charWidth, int lineHeight, int ascent) {
    CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(nullptr, std::max(1, width), std::max(1, height));
    if (auto b = LookupBitmap(bitmap_)) b->image.fill(0xFFFFFFFFu);
    old_ = SelectObject(bitmap_);
    DcState& s = *DcAccess::Of(this);
    s.fixed = true;
    s.metrics.charWidth = std::max(1, charWidth);
    s.metrics.height = std::max(1, lineHeight);
    // Clamped after the height is set, so the descent, height minus ascent, cannot become
    // negative.
    s.metrics.ascent = std::clamp(ascent, 0, s.metrics.height);
}

RecordingDC::~RecordingDC() {
    SelectObject(old_);
    DeleteDC();
    DeleteObject(bitmap_);
}

// The reference is to the live log: later drawing extends it and ClearCalls empties it.
const std::vector<std::string>& RecordingDC::Calls() const { return DcAccess::Of(this)->log; }

void RecordingDC::ClearCalls() { DcAccess::Of(this)->log.clear(); }

}  // namespace ui
