// Painting of the list view's rows: custom draw, owner-drawn rows, grid lines, icons.
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include "ctl_listview_internal.h"
#include "gdi_internal.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {

// PaintRow reads the reply stored by PaintStart, so PaintStart runs before the rows are drawn. Its
// painter ends with the inner block, because a second painter cannot be active on the viewport
// while the base class paints.
void LvView::paintEvent(QPaintEvent* e) {
    if (c_) {
        QPainter p(viewport());
        c_->PaintStart(&p);
    }
    QTreeView::paintEvent(e);
}

void LvView::drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    if (!c_) {
        QTreeView::drawRow(p, o, i);
        return;
    }
    c_->PaintRow(p, o, i);
}

void ListViewCtl::PaintStart(QPainter* p) {
    NMLVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.rc = ToClient(view_->viewport()->rect());
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    cd.nmcd.hdc = &dc;
    // The reply is kept for the whole paint pass; PaintRow asks about single rows when it holds
    // CDRF_NOTIFYITEMDRAW.
    cdStage_ = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    (void)p;
}

void ListViewCtl::PaintRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
    const int row = i.row();
    if (!ValidRow(row)) return;
    const LvRow& r = rows_[std::size_t(row)];
    const QRect rect = RowRect(row);
    const bool focusIn = ui::GetFocus() == m_hWnd;
    // Owner-drawn rows leave here, so they get neither custom draw nor grid lines.
    if (Style() & LVS_OWNERDRAWFIXED) {
        UINT state = 0;
        if (r.state & LVIS_SELECTED) state |= ODS_SELECTED;
        if ((r.state & LVIS_FOCUSED) && focusIn) state |= ODS_FOCUS;
        if (!ui::IsWindowEnabled(m_hWnd)) state |= ODS_DISABLED;
        OwnerDraw(*p, rect, ViewportToClient(), o.palette.color(QPalette::Base), ODT_LISTVIEW,
                  UINT(row), ODA_DRAWENTIRE, state, std::uintptr_t(r.param));
        return;
    }
    cdRow_ = -1;
    cdSub_.clear();
    bool skip = false;
    if (cdStage_ & CDRF_NOTIFYITEMDRAW) {
        HBITMAP bmp =
            CreateCompatibleBitmap(nullptr, std::max(1, rect.width()), std::max(1, rect.height()));
        DC dc;
        dc.CreateCompatibleDC(nullptr);
        const HGDIOBJ old = dc.SelectObject(bmp);
        const Rect rc = ToClient(rect);
        // The handler draws in client coordinates; moving the origin puts the row's top-left
        // corner at pixel (0, 0) of the row-sized bitmap.
        dc.SetWindowOrg(rc.left, rc.top);
        NMLVCUSTOMDRAW cd;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = &dc;
        cd.nmcd.rc = rc;
        cd.nmcd.dwItemDesc = std::uintptr_t(row);
        if (r.state & LVIS_SELECTED) cd.nmcd.uItemState |= CDIS_SELECTED;
        if (r.state & LVIS_FOCUSED) cd.nmcd.uItemState |= CDIS_FOCUS;
        if (row == hot_) cd.nmcd.uItemState |= CDIS_HOT;
        cd.nmcd.lItemlParam = r.param;
        cd.clrText = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
        cd.clrTextBk = textBk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : textBk_;
        // Colours still equal to these after the handler returns are stored as CLR_DEFAULT,
        // meaning no override.
        const COLORREF t0 = cd.clrText, b0 = cd.clrTextBk;
        const LRESULT res = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        // The handler may have changed the list, so the row is checked again before its answer is
        // used.
        if (ValidRow(row)) {
            cdRow_ = row;
            cdText_ = cd.clrText != t0 ? cd.clrText : CLR_DEFAULT;
            cdBack_ = cd.clrTextBk != b0 ? cd.clrTextBk : CLR_DEFAULT;
            if (res & CDRF_NOTIFYSUBITEMDRAW) {
                for (int c = 0; c < int(cols_.size()); ++c) {
                    // Colours carry over from the item and from sub-item to sub-item, as
                    // they do on the Windows control's context.
                    NMLVCUSTOMDRAW sc = cd;
                    sc.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    sc.iSubItem = cols_[std::size_t(c)].subItem;
                    Notify(&sc.nmcd.hdr, NM_CUSTOMDRAW);
                    cd.clrText = sc.clrText;
                    cd.clrTextBk = sc.clrTextBk;
                    cdSub_[sc.iSubItem] = {sc.clrText != t0 ? sc.clrText : CLR_DEFAULT,
                                           sc.clrTextBk != b0 ? sc.clrTextBk : CLR_DEFAULT};
                }
            }
            // With CDRF_SKIPDEFAULT the handler's bitmap becomes the row. Otherwise what it drew
            // is dropped and just its colours count. The copy must come before the bitmap is
            // deleted below.
            if (res & CDRF_SKIPDEFAULT) {
                skip = true;
                if (auto bo = detail::LookupBitmap(bmp)) p->drawImage(rect.topLeft(), bo->image);
            }
        }
        dc.SelectObject(old);
        dc.DeleteDC();
        DeleteObject(bmp);
    }
    // The overrides in cdRow_, cdText_, cdBack_ and cdSub_ are set at this point; the row and
    // sub-item entries are reset at the end so that they cannot leak into another row.
    if (!skip) view_->Row(p, o, i);
    if (ex_ & LVS_EX_GRIDLINES) {
        p->save();
        p->setPen(ToColor(GetSysColor(COLOR_3DLIGHT)));
        p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        // Lines follow the visual column order. Scrolled by 30 with widths 100 and 50, x becomes
        // 70 and then 120, so the lines stand at 69 and 119.
        int x = -view_->horizontalScrollBar()->value();
        for (int c = 0; c < int(cols_.size()); ++c) {
            x += view_->header()->sectionSize(view_->header()->logicalIndex(c));
            p->drawLine(x - 1, rect.top(), x - 1, rect.bottom());
        }
        p->restore();
    }
    cdRow_ = -1;
    cdSub_.clear();
}

// Icons are cached by index alone, empty ones too, so an entry holds good just as long as small_
// keeps the same pictures. An index outside the list gives an empty icon and is not cached.
QIcon ListViewCtl::IconOf(int image) const {
    if (!small_ || image < 0 || image >= small_->GetImageCount()) return {};
    auto it = icons_.find(image);
    if (it != icons_.end()) return it->second;
    HICON h = small_->ExtractIcon(image);
    const QImage img = detail::IconImage(h);
    DestroyIcon(h);
    QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    icons_[image] = icon;
    return icon;
}

// Text height plus 4, raised to the icon height if that is larger; a set ownerHeight_ replaces
// both. Text 15 gives 19, a 32-pixel icon makes it 32, and an ownerHeight_ of 24 makes it 24.
int ListViewCtl::RowHeight() const {
    int h = QFontMetrics(FontOf(font())).height() + 4;
    if (small_) h = std::max(h, small_->GetIconSize().cy);
    if (ownerHeight_ > 0) h = ownerHeight_;
    return h;
}

}  // namespace ui::ctl
