// The tab control: tabs with texts, images and pointer-sized data, the selection with its
// notifications, and the display area its pages go in.
#include <QFrame>
#include <QTabBar>
#include <cstring>

#include "base/text.h"
#include "ctl_host.h"
#include "gdi_internal.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Runs the tab control on two parallel lists: a vector of item records and the tabs of a QTabBar,
// matched index for index. Texts, images and data are kept in the records and copied to the bar,
// while the bar alone knows which tab is selected. Changes asked for by messages run with the
// bar's signals blocked and send no selection notification, except TCM_SETCURFOCUS, which takes
// the same path as clicks and arrow keys: the owner is asked first and told afterwards. A frame
// beside the bar outlines the page area, and both are placed again when the size, the font or the
// tabs' content may have changed their room.
struct TabItem {
    std::string text;
    // Negative means no picture, as Icon answers an empty icon for it.
    int image = -1;
    LPARAM param = 0;
    // Stored and reported back through masks; the drawing here does not depend on it.
    std::uint32_t state = 0;
};

// An insertion or removal must touch items_ and bar_ together, or later indices would name
// different tabs in the two.
class TabCtl : public Control {
  protected:
    // The bar and the frame are children of the box, so Qt deletes them with it; the raw pointers
    // here own nothing.
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        auto* box = new QWidget;
        bar_ = new QTabBar(box);
        bar_->setDrawBase(false);
        bar_->setExpanding(false);
        bar_->setUsesScrollButtons(!(cs.style & TCS_MULTILINE));
        frame_ = new QFrame(box);
        frame_->setFrameShape(QFrame::StyledPanel);
        // The frame goes behind the bar because Layout lets the two overlap by two pixels.
        frame_->lower();
        return box;
    }
    void OnResized() override { Layout(); }
    // The row height comes from the bar's size hint, which follows the font, so the layout has to
    // come after the font is applied.
    void ApplyFont(const QFont& f) override {
        Control::ApplyFont(f);
        Layout();
    }
    void OnFocus(bool gained) override { Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS); }

    int RowHeight() const { return bar_ ? bar_->sizeHint().height() : 20; }

    // Gives the bar one row and the frame the rest plus a two-pixel overlap. With a client area of
    // 200 x 100 and a row of 24, tabs on top put the frame at y 22 with height 78; tabs at the
    // bottom put the bar at y 76 and the frame at 0 to 78.
    void Layout() {
        if (!bar_) return;
        const QRect c = ClientQRect();
        // A bar without tabs can report next to no height, so an empty control still reserves at
        // least 20 pixels.
        const int h = items_.empty() ? std::max(RowHeight(), 20) : RowHeight();
        if (Style() & TCS_BOTTOM) {
            bar_->setGeometry(0, c.height() - h, c.width(), h);
            frame_->setGeometry(0, 0, c.width(), c.height() - h + 2);
        } else {
            bar_->setGeometry(0, 0, c.width(), h);
            frame_->setGeometry(0, h - 2, c.width(), c.height() - h + 2);
        }
    }

    // A missing list or an index out of range gives an empty icon, which also clears a picture
    // shown before.
    QIcon Icon(int image) const {
        if (!images_ || image < 0 || image >= images_->GetImageCount()) return {};
        HICON h = images_->ExtractIcon(image);
        const QImage img = detail::IconImage(h);
        // The extracted handle is this method's to destroy, once the picture has been taken from
        // it.
        DestroyIcon(h);
        return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    }

    // Copies one record to its tab. The index must exist in both lists, so an insertion calls this
    // after both have grown.
    void SyncTab(int i) {
        QSignalBlocker b(bar_);
        // QTabBar reads a single & as a shortcut mark, so "A & B" is passed as "A && B" to show
        // the character itself.
        bar_->setTabText(i, core::ToQt(items_[std::size_t(i)].text).replace("&", "&&"));
        bar_->setTabIcon(i, Icon(items_[std::size_t(i)].image));
    }

    bool Valid(int i) const { return i >= 0 && i < int(items_.size()); }

    // A user's choice: TCN_SELCHANGING may refuse it.
    void UserSelect(int i) {
        // Arrow keys pass -1 or the tab count at the ends, and the range check drops them;
        // choosing the current tab again notifies nobody.
        if (!Valid(i) || i == bar_->currentIndex()) return;
        if (Notify(TCN_SELCHANGING) != 0) return;
        // The owner's handler may have deleted tabs while it was asked, so the index is checked
        // again.
        if (!Valid(i)) return;
        {
            QSignalBlocker b(bar_);
            bar_->setCurrentIndex(i);
        }
        // Sent after the bar has moved, so a handler asking TCM_GETCURSEL gets the new tab.
        Notify(TCN_SELCHANGE);
    }

    // Takes over just the fields named in the mask, which lets insertion and TCM_SETITEM share it;
    // a null text leaves the old one.
    void FromItem(TabItem& t, const TCITEM& in) {
        if ((in.mask & TCIF_TEXT) && in.pszText) t.text = in.pszText;
        if (in.mask & TCIF_IMAGE) t.image = in.iImage;
        if (in.mask & TCIF_PARAM) t.param = in.lParam;
        // Bits outside dwStateMask survive: state 5 with mask 3 and new bits 2 becomes 4 | 2 = 6.
        if (in.mask & TCIF_STATE)
            t.state = (t.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
    }

    // Moves the tab's rectangle from the bar's coordinates to the control's. QRect's right and
    // bottom are inclusive, so a tab at 10 with width 50 has right() 59 and gives 60 here.
    Rect TabRect(int i) const {
        const QRect q = bar_->tabRect(i).translated(bar_->pos());
        return Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    }

    // True means the message is answered through *r; false leaves it to the processing that
    // follows, even where something was done here first.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!bar_) return false;
        switch (message) {
            case WM_CREATE:
                Layout();
                return false;
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
                return true;
            case TCM_INSERTITEM: {
                auto* in = UnpackPtr<const TCITEM>(lParam);
                if (!in) {
                    *r = -1;
                    return true;
                }
                int at = int(wParam);
                // An index below zero or past the end appends the tab.
                if (at < 0 || at > int(items_.size())) at = int(items_.size());
                TabItem t;
                FromItem(t, *in);
                items_.insert(items_.begin() + at, t);
                {
                    QSignalBlocker b(bar_);
                    // The bar may shift its own selection on insertion, so the selected tab is
                    // remembered and set again. With tab 2 selected, an insertion at 1 makes it 3,
                    // and one at 3 leaves it 2.
                    const int cur = bar_->currentIndex();
                    bar_->insertTab(at, QString());
                    // The first tab becomes the selected one without a notification.
                    if (items_.size() == 1)
                        bar_->setCurrentIndex(0);
                    else if (cur >= 0)
                        bar_->setCurrentIndex(cur >= at ? cur + 1 : cur);
                }
                SyncTab(at);
                Layout();
                *r = at;
                return true;
            }
            case TCM_DELETEITEM: {
                const int i = int(wParam);
                if (!Valid(i)) {
                    *r = 0;
                    return true;
                }
                items_.erase(items_.begin() + i);
                {
                    QSignalBlocker b(bar_);
                    // If the selected tab goes, QTabBar picks another by itself; the blocker keeps
                    // that silent.
                    bar_->removeTab(i);
                }
                Layout();
                *r = 1;
                return true;
            }
            case TCM_DELETEALLITEMS: {
                items_.clear();
                QSignalBlocker b(bar_);
                while (bar_->count()) bar_->removeTab(0);
                *r = 1;
                return true;
            }
            case TCM_GETITEMCOUNT:
                *r = LRESULT(items_.size());
                return true;
            case TCM_GETITEM: {
                auto* out = UnpackPtr<TCITEM>(lParam);
                const int i = int(wParam);
                if (!out || !Valid(i)) {
                    *r = 0;
                    return true;
                }
                const TabItem& t = items_[std::size_t(i)];
                if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
                    // The limit is one less than the buffer to leave room for the zero: a buffer
                    // of 16 takes at most 15 bytes of text.
                    const std::size_t n =
                        base::CharBoundary(t.text, std::size_t(out->cchTextMax - 1));
                    std::memcpy(out->pszText, t.text.data(), n);
                    out->pszText[n] = 0;
                }
                if (out->mask & TCIF_IMAGE) out->iImage = t.image;
                if (out->mask & TCIF_PARAM) out->lParam = t.param;
                if (out->mask & TCIF_STATE) out->dwState = t.state & out->dwStateMask;
                *r = 1;
                return true;
            }
            case TCM_SETITEM: {
                auto* in = UnpackPtr<const TCITEM>(lParam);
                const int i = int(wParam);
                if (!in || !Valid(i)) {
                    *r = 0;
                    return true;
                }
                FromItem(items_[std::size_t(i)], *in);
                SyncTab(i);
                *r = 1;
                return true;
            }
            case TCM_GETCURSEL:
                *r = items_.empty() ? -1 : bar_->currentIndex();
                return true;
            // Selects without asking or telling the owner. The answer is the tab selected before,
            // or -1 when the index is invalid.
            case TCM_SETCURSEL: {
                const int i = int(std::intptr_t(wParam));
                *r = items_.empty() ? -1 : bar_->currentIndex();
                if (Valid(i)) {
                    QSignalBlocker b(bar_);
                    bar_->setCurrentIndex(i);
                } else {
                    *r = -1;
                }
                return true;
            }
            case TCM_GETCURFOCUS:
                *r = bar_->currentIndex();
                return true;
            // Unlike TCM_SETCURSEL this goes through UserSelect, so the owner can refuse it.
            case TCM_SETCURFOCUS:
                UserSelect(int(wParam));
                *r = 0;
                return true;
            case TCM_GETITEMRECT: {
                auto* rc = UnpackPtr<Rect>(lParam);
                const int i = int(wParam);
                if (!rc || !Valid(i)) {
                    *r = 0;
                    return true;
                }
                *rc = TabRect(i);
                *r = 1;
                return true;
            }
            case TCM_HITTEST: {
                auto* h = UnpackPtr<TCHITTESTINFO>(lParam);
                if (!h) {
                    *r = -1;
                    return true;
                }
                // tabAt expects the bar's own coordinates, and with TCS_BOTTOM the bar does not
                // start at the top.
                const int i = bar_->tabAt(QPoint(h->pt.x, h->pt.y) - bar_->pos());
                h->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
                *r = i;
                return true;
            }
            // Converts in place between the window rectangle and the page area, each way undoing
            // the other. With a row of 24 and tabs on top, (0, 0, 200, 100) shrinks to (2, 2, 198,
            // 98), then the top moves down to 26.
            case TCM_ADJUSTRECT: {
                auto* rc = UnpackPtr<Rect>(lParam);
                if (rc) {
                    const int h = RowHeight();
                    const bool bottom = Style() & TCS_BOTTOM;
                    if (wParam) {  // display area -> window rectangle
                        rc->InflateRect(2, 2);
                        (bottom ? rc->bottom : rc->top) += bottom ? h : -h;
                    } else {
                        rc->DeflateRect(2, 2);
                        (bottom ? rc->bottom : rc->top) += bottom ? -h : h;
                    }
                }
                *r = 0;
                return true;
            }
            case TCM_SETITEMSIZE:
                *r = MAKELONG(std::uint16_t(bar_->width()), std::uint16_t(RowHeight()));
                return true;
            case TCM_GETROWCOUNT:
                *r = 1;
                return true;
            // The list is borrowed: the old pointer goes back to the caller and neither is deleted
            // here. Tabs are laid out again as icons can change the row height.
            case TCM_SETIMAGELIST:
                *r = PackPtr<LRESULT>(images_);
                images_ = UnpackPtr<ImageList>(lParam);
                for (int i = 0; i < int(items_.size()); ++i) SyncTab(i);
                Layout();
                return true;
            case TCM_GETIMAGELIST:
                *r = PackPtr<LRESULT>(images_);
                return true;
            // The selection changes at the press; NM_CLICK follows at the release, wherever the
            // pointer is by then.
            case WM_LBUTTONDOWN: {
                if (!(Style() & TCS_FOCUSNEVER) && ui::GetFocus() != m_hWnd) ui::SetFocus(m_hWnd);
                const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
                const int i = bar_->tabAt(p - bar_->pos());
                if (i >= 0) UserSelect(i);
                *r = 0;
                return true;
            }
            case WM_LBUTTONUP:
                Notify(NM_CLICK);
                *r = 0;
                return true;
            case WM_RBUTTONUP:
                Notify(NM_RCLICK);
                return false;
            case WM_KEYDOWN: {
                // The header comes first, so the owner can reach the key fields from the header
                // pointer it receives. The flags are the upper 16 bits of lParam.
                struct {
                    NMHDR hdr;
                    std::uint16_t wVKey;
                    UINT flags;
                } kd{{}, std::uint16_t(wParam), UINT(std::uint32_t(lParam) >> 16)};
                Notify(&kd.hdr, TCN_KEYDOWN);
                // Read after the notification, since the owner may have changed the selection in
                // its handler.
                const int cur = bar_->currentIndex();
                if (wParam == WPARAM(VK_LEFT)) UserSelect(cur - 1);
                if (wParam == WPARAM(VK_RIGHT)) UserSelect(cur + 1);
                *r = 0;
                return true;
            }
            case WM_CHAR:
            case WM_KEYUP:
            case WM_MOUSEMOVE:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QTabBar* bar_ = nullptr;
    QFrame* frame_ = nullptr;
    // Entry i describes tab i of the bar.
    std::vector<TabItem> items_;
    // Not owned; null means tabs without pictures.
    ImageList* images_ = nullptr;
};

// Runs during static initialisation, which registers the class without a call from elsewhere; the
// constant itself carries no information.
const bool kRegistered = [] {
    RegisterControlClass(WC_TABCONTROL, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<TabCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
