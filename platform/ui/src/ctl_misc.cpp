// The smaller common controls: tab control, progress bar, slider, spin button (up-down), date
// and time picker, month calendar and animation.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "ctl_host.h"
#include "gdi_internal.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// ---------------------------------------------------------------------------------------------
// Tab control

struct TabItem {
    std::string text;
    // Any negative index means no picture; Icon() answers it with an empty icon.
    int image = -1;
    LPARAM param = 0;
    // Bits are merged under the sender's mask in FromItem and masked again when read by
    // TCM_GETITEM.
    std::uint32_t state = 0;
};

// Tab control made of a QTabBar and a frame. items_ holds the data and the bar holds what is
// shown, both under the same index, so an insertion or removal has to change both. Clicks and
// arrow keys are handled as window messages and go through UserSelect, not through the bar's
// signals.
class TabCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        auto* box = new QWidget;
        bar_ = new QTabBar(box);
        bar_->setDrawBase(false);
        bar_->setExpanding(false);
        bar_->setUsesScrollButtons(!(cs.style & TCS_MULTILINE));
        frame_ = new QFrame(box);
        frame_->setFrameShape(QFrame::StyledPanel);
        // The frame overlaps the bar by two pixels (see Layout), so it must lie below it or it
        // would cover the edge of the tabs.
        frame_->lower();
        return box;
    }
    void OnResized() override { Layout(); }
    // The row height comes from the bar's size hint, which depends on the font, so the layout is
    // redone after the base class has applied it.
    void ApplyFont(const QFont& f) override {
        Control::ApplyFont(f);
        Layout();
    }
    void OnFocus(bool gained) override { Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS); }

    // The 20 stands in until MakeWidget has created the bar.
    int RowHeight() const { return bar_ ? bar_->sizeHint().height() : 20; }

    void Layout() {
        if (!bar_) return;
        const QRect c = ClientQRect();
        // A bar without tabs may report hardly any height, so an empty control keeps a strip of at
        // least 20 pixels.
        const int h = items_.empty() ? std::max(RowHeight(), 20) : RowHeight();
        // The frame reaches 2 pixels under the bar so that no gap shows. With height 200 and row
        // height 24, tabs at the bottom give a bar at y 176 and a frame from 0 to 178; tabs at the
        // top give a frame from 22 to 200.
        if (Style() & TCS_BOTTOM) {
            bar_->setGeometry(0, c.height() - h, c.width(), h);
            frame_->setGeometry(0, 0, c.width(), c.height() - h + 2);
        } else {
            bar_->setGeometry(0, 0, c.width(), h);
            frame_->setGeometry(0, h - 2, c.width(), c.height() - h + 2);
        }
    }

    QIcon Icon(int image) const {
        if (!images_ || image < 0 || image >= images_->GetImageCount()) return {};
        // The extracted icon is a handle of its own: its picture is copied into a QImage and the
        // handle is destroyed straight away.
        HICON h = images_->ExtractIcon(image);
        const QImage img = detail::IconImage(h);
        DestroyIcon(h);
        return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    }

    // Copies one entry of items_ to the bar, so the entry must be up to date and the tab must
    // exist. QTabBar reads a single & as a shortcut mark; doubling it makes "R&D" appear as
    // written.
    void SyncTab(int i) {
        QSignalBlocker b(bar_);
        bar_->setTabText(i, core::ToQt(items_[std::size_t(i)].text).replace("&", "&&"));
        bar_->setTabIcon(i, Icon(items_[std::size_t(i)].image));
    }

    bool Valid(int i) const { return i >= 0 && i < int(items_.size()); }

    // A user's choice: TCN_SELCHANGING may refuse it.
    void UserSelect(int i) {
        // Choosing the current tab again sends nothing, and an index off either end is ignored,
        // which the arrow keys rely on.
        if (!Valid(i) || i == bar_->currentIndex()) return;
        if (Notify(TCN_SELCHANGING) != 0) return;
        // The TCN_SELCHANGING handler may have deleted tabs, so the index is checked a second
        // time.
        if (!Valid(i)) return;
        {
            QSignalBlocker b(bar_);
            bar_->setCurrentIndex(i);
        }
        // Sent after the bar has moved: a handler that asks TCM_GETCURSEL sees the new tab here,
        // and the old one during TCN_SELCHANGING.
        Notify(TCN_SELCHANGE);
    }

    // Takes over just the fields named in the mask, so TCM_SETITEM can change one and leave the
    // rest. A null text pointer leaves the old text.
    void FromItem(TabItem& t, const TCITEM& in) {
        if ((in.mask & TCIF_TEXT) && in.pszText) t.text = in.pszText;
        if (in.mask & TCIF_IMAGE) t.image = in.iImage;
        if (in.mask & TCIF_PARAM) t.param = in.lParam;
        // Bits outside dwStateMask survive. State 0101 with mask 0011 and new bits 0010 gives 0100
        // | 0010 = 0110.
        if (in.mask & TCIF_STATE)
            t.state = (t.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
    }

    // The bar reports positions relative to itself, so its own position is added. QRect's right
    // and bottom are the last pixels inside, while Rect's lie one past them: a tab at 0 of width
    // 60 has right() 59 and yields 60.
    Rect TabRect(int i) const {
        const QRect q = bar_->tabRect(i).translated(bar_->pos());
        return Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    }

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
                auto* in = reinterpret_cast<const TCITEM*>(lParam);
                if (!in) {
                    *r = -1;
                    return true;
                }
                // A position outside 0 to the item count appends the tab. The reply is the index
                // really used.
                int at = int(wParam);
                if (at < 0 || at > int(items_.size())) at = int(items_.size());
                TabItem t;
                FromItem(t, *in);
                items_.insert(items_.begin() + at, t);
                {
                    QSignalBlocker b(bar_);
                    // The same tab stays selected when one is put in front of it: with tab 2
                    // current, inserting at 1 makes it 3, inserting at 3 leaves it 2. The first
                    // tab of an empty control becomes current without a notification.
                    const int cur = bar_->currentIndex();
                    bar_->insertTab(at, QString());
                    if (items_.size() == 1)
                        bar_->setCurrentIndex(0);
                    else if (cur >= 0)
                        bar_->setCurrentIndex(cur >= at ? cur + 1 : cur);
                }
                // insertTab was given an empty text; the caption and icon come from the entry
                // already stored in items_.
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
                    // If the current tab goes, QTabBar picks the next one itself. With the signals
                    // blocked and no Notify call, the owner has to ask for the new selection.
                    QSignalBlocker b(bar_);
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
                auto* out = reinterpret_cast<TCITEM*>(lParam);
                const int i = int(wParam);
                if (!out || !Valid(i)) {
                    *r = 0;
                    return true;
                }
                const TabItem& t = items_[std::size_t(i)];
                if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
                    // cchTextMax counts the closing zero, so a buffer of 10 passes 9 as the limit
                    // for the text, and the zero is written right behind the bytes copied.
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
                auto* in = reinterpret_cast<const TCITEM*>(lParam);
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
            // Replies with the previous selection, or -1 for an index that does not exist, in
            // which case the selection stays. Unlike TCM_SETCURFOCUS it sends no notifications.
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
            // Takes the same path as a click, so the owner is notified and can refuse the change.
            case TCM_SETCURFOCUS:
                UserSelect(int(wParam));
                *r = 0;
                return true;
            case TCM_GETITEMRECT: {
                auto* rc = reinterpret_cast<Rect*>(lParam);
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
                auto* h = reinterpret_cast<TCHITTESTINFO*>(lParam);
                if (!h) {
                    *r = -1;
                    return true;
                }
                // The point is in control coordinates and tabAt wants the bar's, hence the
                // subtraction; with tabs at the bottom the bar starts far below zero. tabAt gives
                // -1 where there is no tab, which is also the reply.
                const int i = bar_->tabAt(QPoint(h->pt.x, h->pt.y) - bar_->pos());
                h->flags = i >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
                *r = i;
                return true;
            }
            // The two directions undo each other. With 24-pixel tabs on top, the window rectangle
            // (0, 0, 200, 100) shrinks to (2, 2, 198, 98) and its top then moves to 26; a nonzero
            // wParam leads from there back to the start.
            case TCM_ADJUSTRECT: {
                auto* rc = reinterpret_cast<Rect*>(lParam);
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
            // QTabBar lays its tabs out in a single row, also under TCS_MULTILINE.
            case TCM_GETROWCOUNT:
                *r = 1;
                return true;
            case TCM_SETIMAGELIST:
                *r = LRESULT(reinterpret_cast<std::intptr_t>(images_));
                // The control keeps the pointer and does not delete the list, so the list must
                // live as long as it is set. The bar holds copies of the icons, so all tabs are
                // refreshed, and the layout is redone because icons can change the row height.
                images_ = reinterpret_cast<ImageList*>(lParam);
                for (int i = 0; i < int(items_.size()); ++i) SyncTab(i);
                Layout();
                return true;
            case TCM_GETIMAGELIST:
                *r = LRESULT(reinterpret_cast<std::intptr_t>(images_));
                return true;
            case WM_LBUTTONDOWN: {
                // The focus moves before the selection, so the focus notification precedes the
                // TCN_ ones.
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
                // Returning false after the notification lets the message go on to its further
                // handling.
                return false;
            case WM_KEYDOWN: {
                // The receiver gets a pointer to the header and reads the key fields behind it, so
                // hdr must stay first and the order of the fields must not change.
                struct {
                    NMHDR hdr;
                    std::uint16_t wVKey;
                    UINT flags;
                } kd{{}, std::uint16_t(wParam), UINT(std::uint32_t(lParam) >> 16)};
                Notify(&kd.hdr, TCN_KEYDOWN);
                // Read after the notification, whose handler may have changed the selection. At
                // either end the new index is -1 or the tab count, which UserSelect ignores, so
                // the keys do not wrap round.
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
    std::vector<TabItem> items_;
    // Not owned; null means tabs without icons.
    ImageList* images_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Progress bar

class ProgressCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        bar_ = new QProgressBar;
        bar_->setTextVisible(false);
        bar_->setOrientation((cs.style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        // The bar must exist first: Sync returns at once without it.
        Sync();
        return bar_;
    }
    bool TakesFocusOnClick() const override { return false; }
    // Carries lo_, hi_ and pos_ over to the widget and is needed after a change to any of them.
    // For a marquee bar the range 0 to 0 is Qt's sign for a busy indicator; pos_ is still kept but
    // not shown.
    void Sync() {
        if (!bar_) return;
        if (Style() & PBS_MARQUEE) {
            bar_->setRange(0, 0);
            return;
        }
        bar_->setRange(lo_, std::max(lo_, hi_));
        bar_->setValue(std::clamp(pos_, lo_, std::max(lo_, hi_)));
    }
    // Returns the position before the change, which PBM_SETPOS and PBM_DELTAPOS hand on as their
    // reply. The ends are sorted because std::clamp needs its lower bound first and a sender may
    // give them reversed.
    int SetPos(int p) {
        const int old = pos_;
        pos_ = std::clamp(p, std::min(lo_, hi_), std::max(lo_, hi_));
        Sync();
        return old;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        switch (message) {
            // The reply packs the old range, so it is built before the fields are overwritten. An
            // lParam of 0x00640000 sets 0 as the low end and 100 as the high end.
            case PBM_SETRANGE: {
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(lo_), std::uint16_t(hi_))));
                // The 16-bit form: both ends are unsigned words.
                lo_ = LOWORD(std::uint32_t(lParam));
                hi_ = HIWORD(std::uint32_t(lParam));
                SetPos(pos_);
                return true;
            }
            case PBM_SETRANGE32:
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(lo_), std::uint16_t(hi_))));
                lo_ = int(std::intptr_t(wParam));
                hi_ = int(lParam);
                // Pulls the position into the new range: at 80, a new range of 0 to 50 leaves it
                // at 50.
                SetPos(pos_);
                return true;
            // The structure is optional; wParam picks which end is the reply, the low one when
            // nonzero.
            case PBM_GETRANGE: {
                if (auto* pr = reinterpret_cast<PBRANGE*>(lParam)) {
                    pr->iLow = lo_;
                    pr->iHigh = hi_;
                }
                *r = wParam ? lo_ : hi_;
                return true;
            }
            case PBM_SETPOS:
                *r = SetPos(int(std::intptr_t(wParam)));
                return true;
            // Stops at the ends of the range, whereas PBM_STEPIT starts again from the other end.
            case PBM_DELTAPOS:
                *r = SetPos(pos_ + int(std::intptr_t(wParam)));
                return true;
            case PBM_GETPOS:
                *r = pos_;
                return true;
            case PBM_SETSTEP:
                *r = step_;
                step_ = int(std::intptr_t(wParam));
                return true;
            case PBM_STEPIT: {
                *r = pos_;
                int p = pos_ + step_;
                // The excess is carried over. In 0 to 100 with step 10, 95 goes to 105 and then to
                // 5; with step -10, 5 goes to -5 and then to 95. A step longer than the range can
                // still land outside, and SetPos cuts that off: 250 becomes 150 and then 100.
                if (p > std::max(lo_, hi_)) p = std::min(lo_, hi_) + (p - std::max(lo_, hi_));
                if (p < std::min(lo_, hi_)) p = std::max(lo_, hi_) - (std::min(lo_, hi_) - p);
                SetPos(p);
                return true;
            }
            case PBM_SETBARCOLOR:
            case PBM_SETBKCOLOR: {
                COLORREF& c = message == PBM_SETBARCOLOR ? barColor_ : bkColor_;
                *r = LRESULT(c);
                c = COLORREF(lParam);
                // The palette is rebuilt from the base palette with both colours, so setting one
                // keeps the other and CLR_DEFAULT brings back the original colour.
                QPalette pal = basePalette_;
                if (barColor_ != CLR_DEFAULT) pal.setColor(QPalette::Highlight, ToColor(barColor_));
                if (bkColor_ != CLR_DEFAULT) {
                    pal.setColor(QPalette::Base, ToColor(bkColor_));
                    pal.setColor(QPalette::Window, ToColor(bkColor_));
                }
                if (bar_) bar_->setPalette(pal);
                return true;
            }
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QProgressBar* bar_ = nullptr;
    int lo_ = 0, hi_ = 100, pos_ = 0, step_ = 10;
    COLORREF barColor_ = CLR_DEFAULT, bkColor_ = CLR_DEFAULT;
};

// ---------------------------------------------------------------------------------------------
// Slider

class SliderCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        slider_ = new QSlider((cs.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        slider_->setRange(0, 100);
        slider_->setPageStep(20);
        slider_->setSingleStep(1);
        if (cs.style & TBS_NOTICKS) {
            slider_->setTickPosition(QSlider::NoTicks);
        } else if (cs.style & TBS_BOTH) {
            slider_->setTickPosition(QSlider::TicksBothSides);
        } else {
            slider_->setTickPosition((cs.style & TBS_TOP) ? QSlider::TicksAbove
                                                          : QSlider::TicksBelow);
        }
        // Qt emits actionTriggered before the new value takes effect. The kind of movement is
        // therefore noted in pending_, and the message goes out from valueChanged, when the owner
        // can already read the new position.
        QObject::connect(slider_, &QAbstractSlider::actionTriggered, slider_, [this](int a) {
            if (quiet_) return;
            switch (a) {
                case QAbstractSlider::SliderSingleStepSub:
                    pending_ = TB_LINEUP;
                    break;
                case QAbstractSlider::SliderSingleStepAdd:
                    pending_ = TB_LINEDOWN;
                    break;
                case QAbstractSlider::SliderPageStepSub:
                    pending_ = TB_PAGEUP;
                    break;
                case QAbstractSlider::SliderPageStepAdd:
                    pending_ = TB_PAGEDOWN;
                    break;
                case QAbstractSlider::SliderToMinimum:
                    pending_ = TB_TOP;
                    break;
                case QAbstractSlider::SliderToMaximum:
                    pending_ = TB_BOTTOM;
                    break;
                case QAbstractSlider::SliderMove:
                    pending_ = TB_THUMBTRACK;
                    break;
                default:
                    break;
            }
        });
        QObject::connect(slider_, &QAbstractSlider::valueChanged, slider_, [this](int v) {
            // Without a pending action the change did not come from the user, and under quiet_ it
            // was made by one of the TBM_ messages; the parent hears of neither.
            if (quiet_ || pending_ < 0) return;
            Scroll(pending_, v);
            pending_ = -1;
        });
        QObject::connect(slider_, &QAbstractSlider::sliderReleased, slider_, [this] {
            // End of a drag: the final position, then the end of tracking. Clearing moved_ keeps
            // WM_LBUTTONUP from sending TB_ENDTRACK a second time.
            Scroll(TB_THUMBPOSITION, slider_->value());
            Scroll(TB_ENDTRACK, slider_->value());
            moved_ = false;
        });
        return slider_;
    }
    void Scroll(int code, int pos) {
        const HWND p = ParentHwnd();
        if (!p) return;
        // Notes that a closing TB_ENDTRACK is still owed for this movement.
        if (code != TB_ENDTRACK) moved_ = true;
        // The position travels in the high word for the two thumb codes and is cut to 16 bits; for
        // the other codes that word is 0 and the parent has to ask with TBM_GETPOS.
        ui::SendMessage(
            p, (Style() & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
            MAKEWPARAM(std::uint16_t(code),
                       std::uint16_t(code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? pos : 0)),
            LPARAM(m_hWnd));
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!slider_) return false;
        // Raises quiet_ for the lifetime of the object, so it falls back on whichever return
        // leaves the block. Being a counter, it also survives nesting.
        struct Quiet {
            int& q;
            explicit Quiet(int& x) : q(x) { ++q; }
            ~Quiet() { --q; }
        };
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS;
                return true;
            case TBM_GETPOS:
                *r = slider_->value();
                return true;
            case TBM_SETPOS: {
                Quiet q(quiet_);
                slider_->setValue(int(lParam));
                *r = 0;
                return true;
            }
            case TBM_GETRANGEMIN:
                *r = slider_->minimum();
                return true;
            case TBM_GETRANGEMAX:
                *r = slider_->maximum();
                return true;
            // Both words are signed here, unlike the progress bar's 16-bit range: 0xFFF6 means
            // -10. A narrower range can push the value along, which raises valueChanged, hence the
            // guard.
            case TBM_SETRANGE: {
                Quiet q(quiet_);
                slider_->setRange(std::int16_t(LOWORD(std::uint32_t(lParam))),
                                  std::int16_t(HIWORD(std::uint32_t(lParam))));
                *r = 0;
                return true;
            }
            case TBM_SETRANGEMIN: {
                Quiet q(quiet_);
                slider_->setMinimum(int(lParam));
                *r = 0;
                return true;
            }
            case TBM_SETRANGEMAX: {
                Quiet q(quiet_);
                slider_->setMaximum(int(lParam));
                *r = 0;
                return true;
            }
            // The reply is the previous page size, so it is read before the new one is set.
            case TBM_SETPAGESIZE:
                *r = slider_->pageStep();
                slider_->setPageStep(int(lParam));
                return true;
            case TBM_GETPAGESIZE:
                *r = slider_->pageStep();
                return true;
            case TBM_SETLINESIZE:
                *r = slider_->singleStep();
                slider_->setSingleStep(int(lParam));
                return true;
            case TBM_GETLINESIZE:
                *r = slider_->singleStep();
                return true;
            case TBM_SETTICFREQ:
                slider_->setTickInterval(int(wParam));
                *r = 0;
                return true;
            // CommonProc runs first so that a drag can end through sliderReleased, which clears
            // moved_. A click in the groove does not hold the slider down and brings no such
            // signal, so its TB_ENDTRACK is sent from here.
            case WM_LBUTTONUP: {
                const LRESULT res = CommonProc(message, wParam, lParam);
                if (moved_ && !slider_->isSliderDown()) {
                    Scroll(TB_ENDTRACK, slider_->value());
                    moved_ = false;
                }
                *r = res;
                return true;
            }
            // A key held down sends a message for each step taken and a single TB_ENDTRACK on
            // release. A key that moved nothing leaves moved_ false and sends none.
            case WM_KEYUP:
                if (moved_) {
                    Scroll(TB_ENDTRACK, slider_->value());
                    moved_ = false;
                }
                *r = 0;
                return true;
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QSlider* slider_ = nullptr;
    // Above zero while a message handler changes the slider.
    int quiet_ = 0;
    // Scroll code waiting for valueChanged, or -1 when there is none.
    int pending_ = -1;
    bool moved_ = false;
};

// ---------------------------------------------------------------------------------------------
// Spin button

class Arrows : public QWidget {
  public:
    bool horizontal = false;
    // SpinCtl sets this while the button is held and calls update() itself.
    int pressed = 0;  // 1 up or right, -1 down or left

  protected:
    // The halves meet without overlapping, since QRect's bounds are inclusive: a width of 20 has
    // its centre at 9, giving 0 to 9 and 10 to 19.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect all = rect();
        QRect a = all, b = all;
        if (horizontal) {
            a.setRight(all.center().x());
            b.setLeft(all.center().x() + 1);
        } else {
            a.setBottom(all.center().y());
            b.setTop(all.center().y() + 1);
        }
        // a: up (or left), b: down (or right)
        auto draw = [&](const QRect& r, QStyle::PrimitiveElement arrow, bool down) {
            QStyleOptionButton o;
            o.initFrom(this);
            o.rect = r;
            o.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &o, &p, this);
            QStyleOption ao;
            ao.initFrom(this);
            ao.rect = r.adjusted(2, 1, -2, -1);
            style()->drawPrimitive(arrow, &ao, &p, this);
        };
        // The sign differs by direction: the first half is "up", +1, in a vertical control but
        // "left", -1, in a horizontal one.
        draw(a, horizontal ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowUp,
             pressed == (horizontal ? -1 : 1));
        draw(b, horizontal ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowDown,
             pressed == (horizontal ? 1 : -1));
    }
};

class SpinCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        arrows_ = new Arrows;
        arrows_->horizontal = (cs.style & UDS_HORZ) != 0;
        // The timer is a child of the arrows and is deleted with them.
        repeat_ = new QTimer(arrows_);
        QObject::connect(repeat_, &QTimer::timeout, repeat_, [this] {
            // WM_LBUTTONDOWN starts the timer with 400 ms; from the first repeat on it runs every
            // 50 ms.
            repeat_->setInterval(50);
            Step(dir_);
        });
        return arrows_;
    }
    bool TakesFocusOnClick() const override { return false; }

    bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }

    // Attaches the window whose number the arrows change; a null handle just detaches the old one.
    // With an alignment style the arrows take their width from the buddy's space.
    void SetBuddy(HWND b) {
        buddy_ = b;
        if (!b) return;
        const std::uint32_t style = Style();
        if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
            Rect br, mine;
            ui::GetWindowRect(b, &br);
            ui::GetWindowRect(m_hWnd, &mine);
            const HWND parent = ParentHwnd();
            Point tl = br.TopLeft();
            // GetWindowRect answers in screen coordinates, while MoveWindow expects those of the
            // parent.
            ui::ScreenToClient(parent, &tl);
            const int w = mine.Width();
            // A buddy at x 10, 100 wide, with arrows 18 wide: aligned right, the buddy shrinks to
            // 82 and the arrows go to 92; aligned left, the arrows go to 10 and the buddy to 28. A
            // buddy narrower than the arrows ends at width 0.
            const int bw = std::max(0, br.Width() - w);
            if (style & UDS_ALIGNRIGHT) {
                ui::MoveWindow(b, tl.x, tl.y, bw, br.Height(), true);
                ui::MoveWindow(m_hWnd, tl.x + bw, tl.y, w, br.Height(), true);
            } else {
                ui::MoveWindow(b, tl.x + w, tl.y, bw, br.Height(), true);
                ui::MoveWindow(m_hWnd, tl.x, tl.y, w, br.Height(), true);
            }
        }
        WriteBuddy();
    }

    // Shows pos_ in the buddy, which happens under UDS_SETBUDDYINT alone; otherwise the buddy's
    // text belongs to the program.
    void WriteBuddy() {
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) return;
        std::string t;
        if (base_ == 16) {
            t = base::Format("0x%X", unsigned(pos_));
        } else {
            t = base::Format("%d", pos_);
            if (!(Style() & UDS_NOTHOUSANDS)) {
                // The sign is set aside so that it does not count as a digit: "-123" would
                // otherwise become "-,123". Working from the right, 1234567 turns into 1234,567
                // and then 1,234,567.
                const bool neg = pos_ < 0;
                std::string digits = neg ? t.substr(1) : t;
                for (int i = int(digits.size()) - 3; i > 0; i -= 3)
                    digits.insert(std::size_t(i), ",");
                t = (neg ? "-" : "") + digits;
            }
        }
        ui::SetWindowText(buddy_, t);
    }

    // The buddy's number, as Windows reads it back; false when it is not one.
    bool ReadBuddy(int* v) const {
        // A buddy that does not show the number has nothing to read, so the stored position is the
        // answer and counts as success.
        if (!buddy_ || !(Style() & UDS_SETBUDDYINT)) {
            *v = pos_;
            return true;
        }
        std::string t = ui::GetWindowText(buddy_);
        // Drops the separators WriteBuddy put in; in base 16 strtol accepts its 0x prefix as well.
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        char* end = nullptr;
        const long n = std::strtol(t.c_str(), &end, base_ == 16 ? 16 : 10);
        // Empty text or anything left over after the number, as in "12a", fails, and *v keeps the
        // caller's value.
        if (t.empty() || (end && *end)) return false;
        *v = int(n);
        return true;
    }

    // The ends are sorted because min_ may exceed max_, as it does in the default range of 100 to
    // 0.
    int Clamp(int v) const { return std::clamp(v, std::min(min_, max_), std::max(min_, max_)); }

    // One step from a press, a repeat or an arrow key: read the buddy, ask the parent, limit the
    // result, write it back and report it.
    void Step(int dir) {
        // Starts from what the user may have typed into the buddy; text that is no number leaves
        // cur at the last position.
        int cur = pos_;
        ReadBuddy(&cur);
        // "Up" moves toward the maximum, whichever way the range runs.
        const int delta = (max_ >= min_) ? dir : -dir;
        // With the default range, minimum 100 and maximum 0, a step up from 50 offers a delta of
        // -1 and leads to 49. The handler may alter iDelta, so the sum below uses the value it
        // leaves behind.
        NMUPDOWN nm;
        nm.iPos = cur;
        nm.iDelta = delta;
        if (Notify(&nm.hdr, UDN_DELTAPOS) != 0) return;  // refused
        int next = cur + nm.iDelta;
        const int lo = std::min(min_, max_), hi = std::max(min_, max_);
        // In 0 to 10, a step up from 10 gives 11: with UDS_WRAP it goes on at 0, without it stays
        // at 10.
        if (next > hi || next < lo) {
            if (Style() & UDS_WRAP)
                next = next > hi ? lo : hi;
            else
                next = Clamp(next);
        }
        // Position and buddy are brought up to date before the parent is told, so its handler can
        // read the new value from either.
        pos_ = next;
        WriteBuddy();
        const HWND p = ParentHwnd();
        if (p)
            ui::SendMessage(p, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                            MAKEWPARAM(SB_THUMBPOSITION, std::uint16_t(pos_)), LPARAM(m_hWnd));
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!arrows_) return false;
        switch (message) {
            case WM_CREATE:
                if (Style() & UDS_AUTOBUDDY) {
                    // The previous window in z-order becomes the buddy, so it has to exist before
                    // this control is created.
                    const HWND prev = ui::GetWindow(m_hWnd, GW_HWNDPREV);
                    if (prev) SetBuddy(prev);
                }
                return false;
            // The low word is the maximum and the high word the minimum, both signed: 0x00000064
            // means 0 to 100. The position is pulled into the new range.
            case UDM_SETRANGE:
                max_ = std::int16_t(LOWORD(std::uint32_t(lParam)));
                min_ = std::int16_t(HIWORD(std::uint32_t(lParam)));
                pos_ = Clamp(pos_);
                *r = 0;
                return true;
            case UDM_GETRANGE:
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(max_), std::uint16_t(min_))));
                return true;
            case UDM_SETRANGE32:
                min_ = int(std::intptr_t(wParam));
                max_ = int(lParam);
                pos_ = Clamp(pos_);
                *r = 0;
                return true;
            // Either pointer may be null, and that end is then left out.
            case UDM_GETRANGE32:
                if (wParam) *reinterpret_cast<int*>(wParam) = min_;
                if (lParam) *reinterpret_cast<int*>(lParam) = max_;
                *r = 0;
                return true;
            // The short form reads a signed low word, the 32-bit form the whole lParam. Both limit
            // the value to the range and reply with the position before.
            case UDM_SETPOS:
            case UDM_SETPOS32: {
                const int old = pos_;
                pos_ =
                    Clamp(message == UDM_SETPOS ? int(std::int16_t(LOWORD(std::uint32_t(lParam))))
                                                : int(lParam));
                WriteBuddy();
                *r = old;
                return true;
            }
            // Takes over a number typed into the buddy, limited to the range. If the text is no
            // number, the old position is returned and the high word is 1: position 5 gives
            // 0x00010005.
            case UDM_GETPOS: {
                int v = pos_;
                const bool ok = ReadBuddy(&v);
                if (ok) pos_ = Clamp(v);
                *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(pos_), ok ? 0 : 1)));
                return true;
            }
            // Same as UDM_GETPOS, but the failure mark goes through the optional pointer because
            // the reply needs all its bits for the position.
            case UDM_GETPOS32: {
                int v = pos_;
                const bool ok = ReadBuddy(&v);
                if (ok) pos_ = Clamp(v);
                if (lParam) *reinterpret_cast<int*>(lParam) = ok ? 0 : 1;
                *r = pos_;
                return true;
            }
            // The reply is the former buddy, so it is taken before SetBuddy replaces the handle.
            case UDM_SETBUDDY: {
                *r = LRESULT(buddy_);
                SetBuddy(HWND(wParam));
                return true;
            }
            case UDM_GETBUDDY:
                *r = LRESULT(buddy_);
                return true;
            case UDM_SETBASE:
                *r = base_;
                // Other bases are ignored and leave the old one in force; the number is then
                // written again from pos_.
                if (wParam == 10 || wParam == 16) base_ = int(wParam);
                WriteBuddy();
                return true;
            case UDM_GETBASE:
                *r = base_;
                return true;
            case UDM_SETACCEL:
                *r = 1;
                return true;
            case UDM_GETACCEL:
                *r = 0;
                return true;
            // The class is registered with CS_DBLCLKS, so the second of two quick clicks arrives
            // as a double click. Without this case it would not count as a step.
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                const Rect c = [&] {
                    Rect rc;
                    ui::GetClientRect(m_hWnd, &rc);
                    return rc;
                }();
                const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
                // Right half or upper half is +1. The value is kept in dir_ for the repeats.
                dir_ = Horizontal() ? (x >= c.Width() / 2 ? 1 : -1) : (y < c.Height() / 2 ? 1 : -1);
                arrows_->pressed = dir_;
                arrows_->update();
                // With the capture, the release arrives here even when the mouse has left the
                // arrows; otherwise the timer would go on stepping.
                ui::SetCapture(m_hWnd);
                Step(dir_);
                repeat_->start(400);
                *r = 0;
                return true;
            }
            case WM_LBUTTONUP:
            case WM_CAPTURECHANGED:
                // pressed is cleared before ReleaseCapture, because giving up the capture brings
                // WM_CAPTURECHANGED to this same case. That second pass finds 0 and does nothing,
                // so SB_ENDSCROLL goes out once. Losing the capture in another way ends the repeat
                // just the same.
                if (arrows_->pressed) {
                    repeat_->stop();
                    arrows_->pressed = 0;
                    arrows_->update();
                    if (message == WM_LBUTTONUP) ui::ReleaseCapture();
                    if (const HWND p = ParentHwnd())
                        ui::SendMessage(p, Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                                        MAKEWPARAM(SB_ENDSCROLL, std::uint16_t(pos_)),
                                        LPARAM(m_hWnd));
                }
                *r = 0;
                return true;
            case WM_KEYDOWN:
                if (wParam == WPARAM(VK_UP) || wParam == WPARAM(VK_RIGHT)) Step(1);
                if (wParam == WPARAM(VK_DOWN) || wParam == WPARAM(VK_LEFT)) Step(-1);
                *r = 0;
                return true;
            case WM_MOUSEMOVE:
            case WM_KEYUP:
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

  private:
    Arrows* arrows_ = nullptr;
    QTimer* repeat_ = nullptr;
    // The default range runs backwards, so "up" lowers the number until a range is set. dir_ is
    // the direction the timer repeats.
    int min_ = 100, max_ = 0, pos_ = 0, base_ = 10, dir_ = 0;
    HWND buddy_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Date and time picker, month calendar

QDateTime FromSystemTime(const SYSTEMTIME& st) {
    // Fields that form no date or time, such as 30 February, give an invalid QDateTime, which is
    // what ValidTime tests.
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& t) {
    SYSTEMTIME st;
    const QDate d = t.date();
    const QTime c = t.time();
    st.wYear = std::uint16_t(d.year());
    st.wMonth = std::uint16_t(d.month());
    st.wDay = std::uint16_t(d.day());
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns 7 into 0 and leaves the others
    // alone.
    st.wDayOfWeek = std::uint16_t(d.dayOfWeek() % 7);  // Sunday 0
    st.wHour = std::uint16_t(c.hour());
    st.wMinute = std::uint16_t(c.minute());
    st.wSecond = std::uint16_t(c.second());
    st.wMilliseconds = std::uint16_t(c.msec());
    return st;
}

bool ValidTime(const SYSTEMTIME& st) { return FromSystemTime(st).isValid(); }

const QLocale& ChineseLocale() {
    static const QLocale l(QLocale::Chinese, QLocale::China);
    return l;
}

class DateTimeCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        edit_ = new QDateTimeEdit(QDateTime::currentDateTime());
        edit_->setLocale(ChineseLocale());
        edit_->setFrame(false);
        // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole value
        // is compared. A plain bit test would take a date picker with arrows for a time picker.
        const bool time = (cs.style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
        edit_->setCalendarPopup(!(cs.style & DTS_UPDOWN) && !time);
        edit_->setButtonSymbols((cs.style & DTS_UPDOWN) || time ? QAbstractSpinBox::UpDownArrows
                                                                : QAbstractSpinBox::NoButtons);
        edit_->setDisplayFormat(time                              ? "H:mm:ss"
                                : (cs.style & DTS_LONGDATEFORMAT) ? "yyyy'年'M'月'd'日'"
                                                                  : "yyyy-MM-dd");
        // These limits hold until DTM_SETRANGE replaces them; DTM_SETSYSTEMTIME refuses times
        // outside them.
        edit_->setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
        edit_->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
        QObject::connect(edit_, &QDateTimeEdit::dateTimeChanged, edit_, [this] {
            // Changes made through the DTM_ messages are not reported, just those of the user.
            if (quiet_) return;
            NMDATETIMECHANGE nm;
            nm.dwFlags = std::uint32_t(GDT_VALID);
            nm.st = ToSystemTime(edit_->dateTime());
            Notify(&nm.nmhdr, DTN_DATETIMECHANGE);
        });
        // QDateTimeEdit has a calendar widget just when its popup is switched on. The popup
        // appears and vanishes inside Qt, so its show and hide events are watched to tell the
        // owner.
        if (edit_->calendarPopup()) {
            QCalendarWidget* cal = edit_->calendarWidget();
            cal->setLocale(ChineseLocale());
            cal->installEventFilter(&popupWatch_);
            popupWatch_.onShow = [this] { Notify(DTN_DROPDOWN); };
            popupWatch_.onHide = [this] { Notify(DTN_CLOSEUP); };
        }
        return edit_;
    }
    UINT CtlColorMessage() const override { return WM_CTLCOLOREDIT; }
    void OnFocus(bool gained) override { Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS); }

    struct PopupWatch : QObject {
        std::function<void()> onShow, onHide;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show && onShow) onShow();
            if (e->type() == QEvent::Hide && onHide) onHide();
            // False lets the calendar handle the event as well; the filter merely listens.
            return false;
        }
    };

    // Windows pictures ("yyyy-MM-dd dddd", 'quoted' text) to the toolkit's: the letters mean the
    // same; what is neither a picture letter nor quoted is literal.
    static QString ToQtFormat(const std::string& gbk) {
        const QString f = core::ToQt(gbk);
        QString out;
        QString literal;
        // Literal characters are gathered and written as one quoted piece before the next picture
        // letter and at the end. "yyyy-MM-dd" becomes yyyy'-'MM'-'dd, so no literal letter can be
        // taken for a field.
        auto flush = [&] {
            if (!literal.isEmpty()) {
                out += '\'' + QString(literal).replace("'", "''") + '\'';
                literal.clear();
            }
        };
        for (int i = 0; i < f.size(); ++i) {
            const QChar c = f[i];
            if (c == '\'') {
                int j = i + 1;
                while (j < f.size() && f[j] != '\'') literal += f[j++];
                // Leaves i on the closing quote, which the loop then steps over. A quote that is
                // not closed runs to the end of the text.
                i = j;
                continue;
            }
            if (QString("yMdHhmstg").contains(c)) {
                flush();
                if (c == 't') {
                    out += 'A';  // AM/PM marker
                } else if (c == 'g') {
                    // era: not shown
                } else {
                    out += c;
                }
            } else {
                literal += c;
            }
        }
        flush();
        return out;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!edit_) return false;
        struct Quiet {
            int& q;
            explicit Quiet(int& x) : q(x) { ++q; }
            ~Quiet() { --q; }
        };
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
                return true;
            case DTM_GETSYSTEMTIME: {
                auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
                if (!st) {
                    *r = GDT_ERROR;
                    return true;
                }
                // The caller's structure stays untouched when no date is chosen; the reply alone
                // says so.
                if (none_) {
                    *r = GDT_NONE;
                    return true;
                }
                *st = ToSystemTime(edit_->dateTime());
                *r = GDT_VALID;
                return true;
            }
            case DTM_SETSYSTEMTIME: {
                if (LRESULT(wParam) == GDT_NONE) {
                    // "No date" is accepted under DTS_SHOWNONE alone; without that style the reply
                    // is 0.
                    none_ = (Style() & DTS_SHOWNONE) != 0;
                    *r = none_ ? 1 : 0;
                    return true;
                }
                auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
                if (!st || !ValidTime(*st)) {
                    *r = 0;
                    return true;
                }
                const QDateTime t = FromSystemTime(*st);
                // The edit would move such a time to the nearest limit by itself; checking first
                // leaves the display as it was and reports failure.
                if (t < edit_->minimumDateTime() || t > edit_->maximumDateTime()) {
                    *r = 0;
                    return true;
                }
                Quiet q(quiet_);
                none_ = false;
                edit_->setDateTime(t);
                *r = 1;
                return true;
            }
            // lParam points to two times, minimum first, and an entry is used if its flag is set
            // and it is a valid time. New limits can shift the date shown, which must not be
            // reported as the user's change.
            case DTM_SETRANGE: {
                auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
                if (!st) {
                    *r = 0;
                    return true;
                }
                Quiet q(quiet_);
                if ((wParam & GDTR_MIN) && ValidTime(st[0])) {
                    edit_->setMinimumDateTime(FromSystemTime(st[0]));
                    rangeFlags_ |= GDTR_MIN;
                }
                if ((wParam & GDTR_MAX) && ValidTime(st[1])) {
                    edit_->setMaximumDateTime(FromSystemTime(st[1]));
                    rangeFlags_ |= GDTR_MAX;
                }
                // The popup calendar is given the same range, so it does not offer days the edit
                // would refuse.
                if (edit_->calendarPopup())
                    edit_->calendarWidget()->setDateRange(edit_->minimumDate(),
                                                          edit_->maximumDate());
                *r = 1;
                return true;
            }
            case DTM_GETRANGE: {
                auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
                if (st) {
                    st[0] = ToSystemTime(edit_->minimumDateTime());
                    st[1] = ToSystemTime(edit_->maximumDateTime());
                }
                *r = rangeFlags_;
                return true;
            }
            case DTM_SETFORMAT: {
                const char* f = reinterpret_cast<const char*>(lParam);
                const std::uint32_t style = Style();
                const bool time = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
                Quiet q(quiet_);
                // A null or empty format brings back the standard picture of the window's style,
                // the same choice MakeWidget makes.
                if (f && *f) {
                    edit_->setDisplayFormat(ToQtFormat(f));
                } else {
                    edit_->setDisplayFormat(time                           ? "H:mm:ss"
                                            : (style & DTS_LONGDATEFORMAT) ? "yyyy'年'M'月'd'日'"
                                                                           : "yyyy-MM-dd");
                }
                *r = 1;
                return true;
            }
            case DTM_GETMONTHCAL:
                *r = 0;
                return true;
            case DTM_SETMCCOLOR:
            case DTM_GETMCCOLOR:
                *r = 0;
                return true;
            case WM_GETTEXT:
            case WM_GETTEXTLENGTH: {
                // The length is counted in bytes of the converted text, not in characters, so the
                // size reported by WM_GETTEXTLENGTH and the copy below agree.
                const std::string t = core::FromQt(edit_->text());
                if (message == WM_GETTEXTLENGTH) {
                    *r = LRESULT(t.size());
                    return true;
                }
                char* buf = reinterpret_cast<char*>(lParam);
                if (!buf || wParam == 0) {
                    *r = 0;
                    return true;
                }
                // wParam is the buffer size with the closing zero, so one byte is held back; the
                // reply leaves that zero out.
                const std::size_t n = base::CharBoundary(t, std::size_t(wParam) - 1);
                std::memcpy(buf, t.data(), n);
                buf[n] = 0;
                *r = LRESULT(n);
                return true;
            }
            case WM_CHAR: {
                const QString t = TakeChar(wParam);
                // Digits are replayed to the edit as key presses; other characters end here
                // without effect.
                if (!t.isEmpty() && t[0].isDigit())
                    ReplayKey(WM_KEYDOWN, WPARAM('0' + (t[0].unicode() - '0')), 0, t);
                *r = 0;
                return true;
            }
            case WM_KEYDOWN:
                // Tab, Enter and Escape are taken here so that the edit does not act on them;
                // other keys go on.
                if (wParam == WPARAM(VK_TAB) || wParam == WPARAM(VK_RETURN) ||
                    wParam == WPARAM(VK_ESCAPE)) {
                    *r = 0;
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    QDateTimeEdit* edit_ = nullptr;
    PopupWatch popupWatch_;
    int quiet_ = 0;
    // Set when the owner has chosen "no date"; the edit itself still holds one.
    bool none_ = false;
    LRESULT rangeFlags_ = 0;
};

class MonthCalCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT&) override {
        cal_ = new QCalendarWidget;
        cal_->setLocale(ChineseLocale());
        cal_->setGridVisible(false);
        cal_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // A new selection sends MCN_SELCHANGE, however it came about, and a click sends
        // MCN_SELECT. A click on another day thus gives both, while moving by keyboard gives the
        // first alone.
        QObject::connect(cal_, &QCalendarWidget::selectionChanged, cal_, [this] {
            if (quiet_) return;
            NMSELCHANGE nm;
            // One day can be selected, so start and end are the same. An empty QTime next to a
            // valid date counts as midnight, so the time fields are 0.
            nm.stSelStart = nm.stSelEnd = ToSystemTime(QDateTime(cal_->selectedDate(), QTime()));
            Notify(&nm.nmhdr, MCN_SELCHANGE);
        });
        QObject::connect(cal_, &QCalendarWidget::clicked, cal_, [this](QDate d) {
            if (quiet_) return;
            NMSELCHANGE nm;
            nm.stSelStart = nm.stSelEnd = ToSystemTime(QDateTime(d, QTime()));
            Notify(&nm.nmhdr, MCN_SELECT);
        });
        return cal_;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!cal_) return false;
        struct Quiet {
            int& q;
            explicit Quiet(int& x) : q(x) { ++q; }
            ~Quiet() { --q; }
        };
        switch (message) {
            case WM_GETDLGCODE:
                *r = DLGC_WANTARROWS;
                return true;
            case MCM_GETCURSEL: {
                auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
                if (st) *st = ToSystemTime(QDateTime(cal_->selectedDate(), QTime()));
                *r = st ? 1 : 0;
                return true;
            }
            case MCM_SETCURSEL: {
                auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
                // Just the date part is checked, since the calendar has no use for the time.
                if (!st || !QDate(st->wYear, st->wMonth, st->wDay).isValid()) {
                    *r = 0;
                    return true;
                }
                Quiet q(quiet_);
                cal_->setSelectedDate(QDate(st->wYear, st->wMonth, st->wDay));
                *r = 1;
                return true;
            }
            case MCM_SETRANGE: {
                auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
                if (!st) {
                    *r = 0;
                    return true;
                }
                // The calendar moves a selection that falls outside the new limits, and this must
                // not reach the owner as a choice by the user.
                Quiet q(quiet_);
                if (wParam & GDTR_MIN)
                    cal_->setMinimumDate(QDate(st[0].wYear, st[0].wMonth, st[0].wDay));
                if (wParam & GDTR_MAX)
                    cal_->setMaximumDate(QDate(st[1].wYear, st[1].wMonth, st[1].wDay));
                *r = 1;
                return true;
            }
            // A QCalendarWidget has both limits at all times, so both flags are reported whether
            // or not a range was set.
            case MCM_GETRANGE: {
                auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
                if (st) {
                    st[0] = ToSystemTime(QDateTime(cal_->minimumDate(), QTime()));
                    st[1] = ToSystemTime(QDateTime(cal_->maximumDate(), QTime()));
                }
                *r = GDTR_MIN | GDTR_MAX;
                return true;
            }
            case MCM_GETTODAY: {
                auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
                if (st) *st = ToSystemTime(QDateTime(QDate::currentDate(), QTime()));
                *r = st ? 1 : 0;
                return true;
            }
            case MCM_SETTODAY:
                *r = 0;
                return true;
            // The size comes from the widget's size hint and is placed at the origin; the caller
            // moves the rectangle where it wants it.
            case MCM_GETMINREQRECT: {
                auto* rc = reinterpret_cast<Rect*>(lParam);
                const QSize s = cal_->sizeHint();
                if (rc) *rc = Rect(0, 0, s.width(), s.height());
                *r = rc ? 1 : 0;
                return true;
            }
            default:
                return false;
        }
    }

  private:
    QCalendarWidget* cal_ = nullptr;
    int quiet_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Animation: a picture file the toolkit can animate (GIF), or a busy indicator for the videos
// of the original that we do not have.

class Busy : public QWidget {
  public:
    Busy() {
        // Twelve steps of 80 ms make one turn in 960 ms.
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }
    void Start() { timer_.start(); }
    void Stop() {
        timer_.stop();
        // Repaints once more, and paintEvent draws nothing while the timer is off, so the dots
        // disappear.
        update();
    }
    bool Running() const { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!timer_.isActive()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int d = std::min(width(), height());
        const QPointF c(width() / 2.0, height() / 2.0);
        // Circle and dots scale with the shorter side: for 100 pixels the radius is 35 and the
        // dots are 7, reaching 42 of the 50 available.
        const double rad = d * 0.35, dot = std::max(1.5, d * 0.07);
        for (int i = 0; i < 12; ++i) {
            const double a = (i * 30.0) * 3.14159265 / 180.0;
            QColor col = palette().color(QPalette::WindowText);
            // The dot at step_ is fully transparent and the ones after it grow stronger. With
            // step_ 3, dot 3 has 0, dot 4 has 1/12 and dot 2 has 11/12. Adding 12 keeps the
            // remainder from being negative.
            col.setAlphaF(((i - step_ + 12) % 12) / 12.0);
            p.setBrush(col);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c + QPointF(std::cos(a) * rad, std::sin(a) * rad), dot, dot);
        }
    }

  private:
    QTimer timer_;
    int step_ = 0;
};

class AnimateCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT&) override {
        // The label shows a movie and the busy indicator stands in when there is none. Both fill
        // the box and both start hidden until ACM_OPEN.
        auto* box = new QWidget;
        label_ = new QLabel(box);
        label_->setAlignment(Qt::AlignCenter);
        busy_ = new Busy;
        busy_->setParent(box);
        label_->hide();
        busy_->hide();
        return box;
    }
    bool TakesFocusOnClick() const override { return false; }
    void OnResized() override {
        const QRect c = ClientQRect();
        if (label_) label_->setGeometry(c);
        if (busy_) busy_->setGeometry(c);
    }
    bool Playing() const {
        return (movie_ && movie_->state() == QMovie::Running) || (busy_ && busy_->Running());
    }
    // Starts the movie if one is loaded, otherwise the busy indicator. The state is compared
    // before and after, so ACN_START is sent just when playing really begins and not for a
    // repeated ACM_PLAY.
    void Play() {
        const bool was = Playing();
        if (movie_) {
            movie_->start();
        } else if (busy_) {
            busy_->show();
            busy_->Start();
        }
        if (!was && Playing()) Command(ACN_START);
    }
    void Stop() {
        const bool was = Playing();
        // Pausing keeps the current frame on show, and a later start() continues from there.
        if (movie_) movie_->setPaused(true);
        if (busy_) busy_->Stop();
        if (was) Command(ACN_STOP);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!label_) return false;
        switch (message) {
            case WM_CREATE:
                OnResized();
                return false;
            case ACM_OPEN: {
                // Done while the old movie still exists, so that its owner gets ACN_STOP if it was
                // playing.
                Stop();
                if (movie_) {
                    // The label lets go of the movie before it is deleted.
                    label_->setMovie(nullptr);
                    delete movie_;
                    movie_ = nullptr;
                }
                label_->hide();
                busy_->hide();
                opened_ = lParam != 0;
                if (!opened_) {
                    *r = 1;  // closed
                    return true;
                }
                // Values up to 0xFFFF are resource numbers by Windows convention, not pointers,
                // and must not be read as a path. They leave movie_ null and so get the busy
                // indicator.
                if (std::uintptr_t(lParam) > 0xFFFF) {
                    std::string path;
                    if (!base::NativePath(reinterpret_cast<const char*>(lParam), &path))
                        path.clear();
                    auto* m = new QMovie(QString::fromStdString(path));
                    if (m->isValid()) {
                        movie_ = m;
                        label_->setMovie(m);
                        label_->show();
                    } else {
                        delete m;
                    }
                }
                // Reached for a resource number and for a file QMovie cannot play. The reply is
                // still 1, so the caller goes on as if its clip were open.
                if (!movie_) busy_->show();
                if (Style() & ACS_AUTOPLAY) Play();
                *r = 1;
                return true;
            }
            case ACM_PLAY:
                if (opened_) Play();
                (void)wParam;
                *r = opened_ ? 1 : 0;
                return true;
            case ACM_STOP:
                Stop();
                *r = 1;
                return true;
            case ACM_ISPLAYING:
                *r = Playing() ? 1 : 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QLabel* label_ = nullptr;
    Busy* busy_ = nullptr;
    QMovie* movie_ = nullptr;
    // Also true while the busy indicator stands in for a clip; ACM_PLAY does nothing without it.
    bool opened_ = false;
};

// Evaluated during static initialisation, so the classes are known before main runs; what counts
// is the calls, not the value. Each factory makes a new control object, so windows of one class
// share no state. The colours carry + 1 by the Windows rule for class backgrounds, where 0 means
// no brush.
const bool kRegistered = [] {
    RegisterControlClass(WC_TABCONTROL, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<TabCtl>(); });
    RegisterControlClass(PROGRESS_CLASS, CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<ProgressCtl>(); });
    RegisterControlClass(TRACKBAR_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<SliderCtl>(); });
    RegisterControlClass(UPDOWN_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<SpinCtl>(); });
    RegisterControlClass(DATETIMEPICK_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<DateTimeCtl>(); });
    RegisterControlClass(MONTHCAL_CLASS, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<MonthCalCtl>(); });
    RegisterControlClass(ANIMATE_CLASS, CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<AnimateCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
