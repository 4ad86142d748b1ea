// The header child window of a list view: answers the header messages for the view's
// columns (class "SysHeader32").
#include <QHeaderView>
#include <cstring>

#include "base/text.h"
#include "ctl_listview_internal.h"

namespace ui::ctl {
namespace {

// Answers header-control messages out of the owning list view's state, since the window keeps no
// column data itself. Each message looks up the parent's ListViewCtl afresh. Text and format are
// read from its column list, while widths, order and positions come from the live QHeaderView.
// Changes go back through LVM_SETCOLUMN, so the list view stays the one place that updates
// columns. Without a list view parent that has a view, messages get the default processing.
class HeaderWnd : public Window {
  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const HWND lv = ui::GetParent(m_hWnd);
        auto* c = dynamic_cast<ListViewCtl*>(ControlOf(lv));
        if (!c || !c->view_) return Window::WindowProc(message, wParam, lParam);
        QHeaderView* h = c->view_->header();
        switch (message) {
            case HDM_GETITEMCOUNT:
                return LRESULT(c->cols_.size());
            case HDM_GETITEM: {
                auto* hi = UnpackPtr<HDITEM>(lParam);
                const int at = int(wParam);
                if (!hi || at < 0 || at >= int(c->cols_.size())) return 0;
                const LvColumn& col = c->cols_[std::size_t(at)];
                if (hi->mask & HDI_WIDTH) hi->cxy = h->sectionSize(at);
                if (hi->mask & HDI_FORMAT) hi->fmt = (col.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
                // The item index is the logical column; iOrder is where that column currently
                // stands on screen, so the two differ once columns have been moved.
                if (hi->mask & HDI_ORDER) hi->iOrder = h->visualIndex(at);
                if ((hi->mask & HDI_TEXT) && hi->pszText && hi->cchTextMax > 0) {
                    // One byte of cchTextMax is kept for the terminator: a buffer of 8 takes at
                    // most 7 text bytes, cut back so that a double-byte character is not split.
                    const std::size_t n =
                        base::CharBoundary(col.text, std::size_t(hi->cchTextMax - 1));
                    std::memcpy(hi->pszText, col.text.data(), n);
                    hi->pszText[n] = 0;
                }
                return 1;
            }
            case HDM_SETITEM: {
                auto* hi = UnpackPtr<const HDITEM>(lParam);
                const int at = int(wParam);
                if (!hi || at < 0 || at >= int(c->cols_.size())) return 0;
                LVCOLUMN lc;
                if (hi->mask & HDI_WIDTH) {
                    lc.mask |= LVCF_WIDTH;
                    lc.cx = hi->cxy;
                }
                if ((hi->mask & HDI_TEXT) && hi->pszText) {
                    lc.mask |= LVCF_TEXT;
                    lc.pszText = hi->pszText;
                }
                // Width and text are the two fields passed on; other mask bits are dropped.
                return ui::SendMessage(lv, LVM_SETCOLUMN, WPARAM(at), PackPtr(&lc));
            }
            case HDM_GETITEMRECT: {
                auto* rc = UnpackPtr<Rect>(lParam);
                const int at = int(wParam);
                if (!rc || at < 0 || at >= int(c->cols_.size())) return 0;
                const int x = h->sectionViewportPosition(at);
                *rc = Rect(x, 0, x + h->sectionSize(at), h->isHidden() ? 0 : h->height());
                return 1;
            }
            case HDM_HITTEST: {
                auto* hit = UnpackPtr<HDHITTESTINFO>(lParam);
                if (!hit) return -1;
                // The column is found from x alone, so iItem can name a column while flags say
                // HHT_NOWHERE because y is outside.
                hit->iItem = h->logicalIndexAt(hit->pt.x);
                hit->flags = (hit->iItem >= 0 && hit->pt.y >= 0 && hit->pt.y < h->height())
                                 ? HHT_ONHEADER
                                 : HHT_NOWHERE;
                return hit->iItem;
            }
            default:
                return Window::WindowProc(message, wParam, lParam);
        }
    }
};

const bool kRegistered = [] {
    WindowClass header;
    header.name = WC_HEADER;
    header.factory = [] { return std::make_unique<HeaderWnd>(); };
    RegisterClass(header);
    return true;
}();

}  // namespace
}  // namespace ui::ctl
