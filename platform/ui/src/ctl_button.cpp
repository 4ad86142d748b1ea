// The button class: push buttons (default or not), check boxes (two or three states, automatic
// or not), radio buttons (automatic groups or not), group boxes and owner-drawn buttons.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>

#include "ctl_host.h"
#include "gdi_internal.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// Maps the Windows button types onto Qt widgets while keeping the check state, the pressed state
// and the notifications under Windows rules. Build picks a check box, radio button, group box or
// push button from the style, and a later style change either adjusts that widget or builds
// another. check_ holds the true check state, and SyncCheck copies it to Qt after each click or
// BM_SETCHECK. Types the owner paints hide their Qt widget and follow mouse and keyboard here
// through tracking_ and pushed_. A group box lets its inside show through and passes mouse
// messages to the parent.
UINT TypeOf(std::uint32_t style) { return style & BS_TYPEMASK; }
bool IsPush(UINT t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX; }
bool IsCheck(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// What a button's picture shows: the text without its mnemonic marks when Qt would turn them into
// shortcuts of its own (the dialog handles mnemonics).
QString PlainMnemonic(const std::string& gbk) {
    QString t = core::ToQt(gbk);
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            // A doubled mark stands for one real '&', and a single one is dropped: "Save && &Exit"
            // becomes "Save & Exit". A lone mark at the end of the text is dropped too.
            if (i + 1 < t.size() && t[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += t[i];
    }
    return out;
}

class ButtonCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override { return Build(cs.style); }

    // Makes the Qt widget for a style and sets kind_ and button_ to match. It serves both creation
    // and OnStyleChanged, so button_ is cleared first: a group box must not keep a pointer to the
    // button it replaces.
    QWidget* Build(std::uint32_t style) {
        kind_ = TypeOf(style);
        QWidget* w = nullptr;
        button_ = nullptr;
        if (IsCheck(kind_)) {
            auto* b = new QCheckBox;
            b->setTristate(kind_ == BS_3STATE || kind_ == BS_AUTO3STATE);
            button_ = b;
        } else if (IsRadio(kind_)) {
            auto* b = new QRadioButton;
            // Qt would otherwise uncheck radio buttons that share a parent widget. Groups here are
            // bounded by WS_GROUP and handled in UncheckGroup.
            b->setAutoExclusive(false);
            button_ = b;
        } else if (kind_ == BS_GROUPBOX) {
            w = new QGroupBox;
        } else {
            auto* b = new QPushButton;
            // With autoDefault on, Qt could make the button the default by itself. Here the style
            // alone decides that.
            b->setAutoDefault(false);
            b->setDefault(kind_ == BS_DEFPUSHBUTTON);
            if (style & BS_FLAT) b->setFlat(true);
            button_ = b;
        }
        if (button_) {
            w = button_;
            button_->setCheckable(IsCheck(kind_) || IsRadio(kind_) || (style & BS_PUSHLIKE));
            // Uses clicked and not toggled, because clicked does not fire when SyncCheck sets the
            // state from code. With button_ as the context object, the connection ends when the
            // widget is destroyed.
            QObject::connect(button_, &QAbstractButton::clicked, button_, [this] { Clicked(); });
        }
        // Owner-drawn and user buttons are painted in WM_PAINT, so their Qt widget stays hidden.
        ShowWidget(kind_ != BS_OWNERDRAW && kind_ != BS_USERBUTTON);
        return w;
    }

    void SyncText() {
        if (!qt_) return;
        const std::string text = ui::GetWindowText(m_hWnd);
        if (button_) {
            // The '&' marks stay in the text so that Qt can treat them as mnemonics when drawing.
            // Its setText also derives a shortcut from them, which is why the shortcut is cleared
            // afterwards and not before.
            button_->setText(core::ToQt(text));
            button_->setShortcut(QKeySequence());  // mnemonics are the dialog's
        } else if (auto* g = qobject_cast<QGroupBox*>(qt_)) {
            g->setTitle(PlainMnemonic(text));
        }
    }

    // Copies check_ to the Qt button, with its signals blocked so that the copy is not taken for a
    // new change. A check box goes through its three-state call, since setChecked cannot express
    // the indeterminate state.
    void SyncCheck() {
        if (!button_) return;
        QSignalBlocker block(button_);
        if (auto* c = qobject_cast<QCheckBox*>(button_)) {
            c->setCheckState(check_ == BST_CHECKED         ? Qt::Checked
                             : check_ == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
        } else if (button_->isCheckable()) {
            button_->setChecked(check_ != 0);
        }
    }

    // The group box's window takes only its frame band, so that what lies inside stays visible
    // and takes the mouse.
    void SyncMask() {
        auto d = core::Find(m_hWnd);
        if (!d || !d->widget) return;
        if (kind_ != BS_GROUPBOX) {
            d->widget->clearMask();
            return;
        }
        const QRect all = d->widget->rect();
        // The top band must hold the title, so it follows the font height. For a 200 x 100 box and
        // a font 14 high, top is 16 and the hole starts at (3, 16) and measures 194 x 81.
        const int top = qt_ ? qt_->fontMetrics().height() + 2 : 16;
        QRegion ring(all);
        ring -= QRegion(all.adjusted(3, top, -3, -3));
        d->widget->setMask(ring);
    }

    void OnResized() override { SyncMask(); }

    void Clicked() {
        // Qt toggled the check itself; the Windows rules decide what the state becomes.
        if (IsCheck(kind_) || IsRadio(kind_) || (Style() & BS_PUSHLIKE)) {
            const int before = check_;
            // For types that are not automatic this leaves check_ alone, and its SyncCheck takes
            // back the toggle Qt has just made. The owner then answers BN_CLICKED with BM_SETCHECK
            // if it wants a change.
            ApplyClickState();
            if (check_ == before) SyncCheck();
        }
        Command(BN_CLICKED);
    }

    void ApplyClickState() {
        switch (kind_) {
            case BS_AUTOCHECKBOX:
                check_ = check_ ? BST_UNCHECKED : BST_CHECKED;
                break;
            case BS_AUTO3STATE:
                // Goes round unchecked (0), checked (1), indeterminate (2) and back to unchecked.
                check_ = (check_ + 1) % 3;
                break;
            case BS_AUTORADIOBUTTON:
                check_ = BST_CHECKED;
                UncheckGroup();
                break;
            default:
                break;  // the owner decides
        }
        SyncCheck();
    }

    // Other automatic radio buttons of the same group lose their check.
    void UncheckGroup() {
        const HWND parent = ParentHwnd();
        if (!parent) return;
        const std::vector<HWND> kids = GetChildWindows(parent, false);
        auto me = std::find(kids.begin(), kids.end(), m_hWnd);
        if (me == kids.end()) return;
        auto first = me;
        while (first != kids.begin() && !(GetWindowStyle(*first) & WS_GROUP)) --first;
        // The group runs from the nearest WS_GROUP child at or before this one, or from the first
        // child if there is none, up to the next WS_GROUP child. With A (WS_GROUP), B, C and D
        // (WS_GROUP), a click on C looks at A and B and stops at D.
        for (auto it = first; it != kids.end(); ++it) {
            if (it != first && (GetWindowStyle(*it) & WS_GROUP)) break;
            if (*it == m_hWnd) continue;
            if (ui::GetClassName(*it) == WC_BUTTON &&
                TypeOf(GetWindowStyle(*it)) == BS_AUTORADIOBUTTON &&
                ui::SendMessage(*it, BM_GETCHECK, 0, 0)) {
                // BM_SETCHECK neither sends BN_CLICKED nor calls UncheckGroup, so clearing a
                // sibling does not set off another round.
                ui::SendMessage(*it, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }

    void PaintOwnerDrawn() {
        PaintDC dc(m_hWnd);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(CtrlId());
        dis.itemID = 0;
        dis.itemAction = ODA_DRAWENTIRE;
        if (pushed_) dis.itemState |= ODS_SELECTED;
        if (ui::GetFocus() == m_hWnd) dis.itemState |= ODS_FOCUS;
        if (!ui::IsWindowEnabled(m_hWnd)) dis.itemState |= ODS_DISABLED;
        if (check_) dis.itemState |= ODS_CHECKED;
        dis.hwndItem = m_hWnd;
        // Both dis and dc live on this stack frame, so the owner may use them only while it
        // handles WM_DRAWITEM. SendMessage returns before they go away.
        dis.hDC = &dc;
        ui::GetClientRect(m_hWnd, &dis.rcItem);
        if (kind_ == BS_OWNERDRAW && ParentHwnd()) {
            ui::SendMessage(ParentHwnd(), WM_DRAWITEM, WPARAM(CtrlId()), PackPtr(&dis));
        } else {
            // A user button, or an owner-drawn one without a parent, has nobody to draw it and
            // gets the plain face colour. A colour index plus one is the Windows way to name a
            // system colour as a brush.
            dc.FillRect(dis.rcItem, HBRUSH(COLOR_3DFACE + 1));
        }
    }

    // The one place that changes pushed_. The early return matters while the mouse is tracked:
    // WM_MOUSEMOVE calls this for every move, yet repaints and BN_HILITE or BN_UNHILITE happen
    // only when the pointer crosses the edge.
    void SetPushed(bool on) {
        if (pushed_ == on) return;
        pushed_ = on;
        if (kind_ == BS_OWNERDRAW) {
            ui::InvalidateRect(m_hWnd, nullptr, false);
        } else if (button_) {
            button_->setDown(on);
        }
        if (Style() & BS_NOTIFY) Command(on ? BN_HILITE : BN_UNHILITE);
    }

    bool Inside(LPARAM lParam) const {
        Rect c;
        ui::GetClientRect(m_hWnd, &c);
        // The signed macros are needed because, with the mouse captured, the pointer can be left
        // of or above the window and its coordinates negative.
        return c.PtInRect(Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    }

    UINT CtlColorMessage() const override {
        return IsPush(kind_) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    bool TakesFocusOnClick() const override { return kind_ != BS_GROUPBOX; }

    void OnFocus(bool gained) override {
        if (!gained && kind_ == BS_OWNERDRAW) {
            // Losing the focus cancels a press in progress, so a space key released afterwards
            // finds pushed_ false and does not click.
            SetPushed(false);
            ui::InvalidateRect(m_hWnd, nullptr, false);
        } else if (kind_ == BS_OWNERDRAW) {
            ui::InvalidateRect(m_hWnd, nullptr, false);
        }
        if (Style() & BS_NOTIFY) Command(gained ? BN_SETFOCUS : BN_KILLFOCUS);
    }

    void OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) override {
        const UINT was = TypeOf(oldStyle), now = TypeOf(newStyle);
        if (was == now && ((oldStyle ^ newStyle) & (BS_PUSHLIKE | BS_FLAT)) == 0) return;
        // Push, owner-drawn and user buttons all use a QPushButton, so moving between them, as a
        // dialog does when the default button changes, keeps the widget. A change of BS_PUSHLIKE
        // rules this out, because checkability is set only in Build.
        const bool sameWidget = (IsPush(was) || was == BS_OWNERDRAW || was == BS_USERBUTTON) &&
                                (IsPush(now) || now == BS_OWNERDRAW || now == BS_USERBUTTON) &&
                                !((oldStyle ^ newStyle) & BS_PUSHLIKE);
        if (sameWidget && button_) {
            kind_ = now;
            if (auto* p = qobject_cast<QPushButton*>(button_)) {
                p->setDefault(now == BS_DEFPUSHBUTTON);
                p->setFlat((newStyle & BS_FLAT) != 0);
            }
            ShowWidget(now != BS_OWNERDRAW && now != BS_USERBUTTON);
        } else {
            SetWidget(Build(newStyle));
            // The new widget starts without text or check, so both are copied again from the
            // window text and check_.
            SyncText();
            SyncCheck();
        }
        SyncMask();
        ui::InvalidateRect(m_hWnd, nullptr, true);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        switch (message) {
            case WM_CREATE:
                SyncText();
                SyncMask();
                return false;
            case WM_SETTEXT:
                *r = CommonProc(message, wParam, lParam);
                // Must follow CommonProc: SyncText does not take the text from the message but
                // reads it back from the window.
                SyncText();
                if (kind_ == BS_GROUPBOX) SyncMask();
                return true;
            case WM_SETFONT:
                *r = CommonProc(message, wParam, lParam);
                // The title band of a group box is as high as its font, so a new font needs a new
                // mask.
                SyncMask();
                return true;
            case WM_GETDLGCODE:
                switch (kind_) {
                    case BS_DEFPUSHBUTTON:
                        *r = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
                        break;
                    case BS_PUSHBUTTON:
                    case BS_PUSHBOX:
                        *r = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                        break;
                    case BS_RADIOBUTTON:
                    case BS_AUTORADIOBUTTON:
                        *r = DLGC_BUTTON | DLGC_RADIOBUTTON;
                        break;
                    case BS_GROUPBOX:
                        *r = DLGC_STATIC;
                        break;
                    case BS_OWNERDRAW:
                        *r = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
                        break;
                    default:
                        *r = DLGC_BUTTON;
                        break;
                }
                return true;
            case WM_NCHITTEST:
                *r = kind_ == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
                return true;
            case BM_GETCHECK:
                *r = (IsCheck(kind_) || IsRadio(kind_) || (Style() & BS_PUSHLIKE)) ? check_ : 0;
                return true;
            case BM_SETCHECK: {
                int v = int(wParam);
                // Unknown values count as unchecked, and indeterminate falls back to checked on a
                // type without a third state. So 7 gives unchecked, and 2 on a BS_AUTOCHECKBOX
                // gives checked.
                if (v != BST_CHECKED && v != BST_INDETERMINATE) v = BST_UNCHECKED;
                if (v == BST_INDETERMINATE && kind_ != BS_3STATE && kind_ != BS_AUTO3STATE)
                    v = BST_CHECKED;
                check_ = v;
                SyncCheck();
                if (kind_ == BS_OWNERDRAW) ui::InvalidateRect(m_hWnd, nullptr, false);
                *r = 0;
                return true;
            }
            case BM_GETSTATE: {
                LRESULT s = check_;
                // When Qt handles the mouse itself, pushed_ is not set, so the widget's own down
                // state is asked as well.
                if (pushed_ || (button_ && button_->isDown())) s |= BST_PUSHED;
                if (ui::GetFocus() == m_hWnd) s |= BST_FOCUS;
                *r = s;
                return true;
            }
            case BM_SETSTATE:
                SetPushed(wParam != 0);
                *r = 0;
                return true;
            case BM_SETSTYLE:
                // Button styles occupy the low 16 bits. The mask keeps the WS_ bits in the high
                // half as they are.
                ModifyStyle(0xFFFF, std::uint32_t(wParam) & 0xFFFF, 0);
                if (LOWORD(std::uint32_t(lParam))) ui::InvalidateRect(m_hWnd, nullptr, true);
                *r = 0;
                return true;
            case BM_CLICK:
                if (!ui::IsWindowEnabled(m_hWnd)) {
                    *r = 0;
                    return true;
                }
                // Does the work of a click without calling Qt's click(), so Clicked does not run
                // as well and the owner gets one BN_CLICKED.
                if (IsCheck(kind_) || IsRadio(kind_) || (Style() & BS_PUSHLIKE)) ApplyClickState();
                Command(BN_CLICKED);
                *r = 0;
                return true;
            case BM_SETIMAGE: {
                LRESULT old = 0;
                if (wParam == WPARAM(IMAGE_ICON)) {
                    // The previous handle goes back to the caller as the result. This code only
                    // remembers handles and does not free them.
                    old = LRESULT(icon_);
                    icon_ = HICON(lParam);
                    if (button_) {
                        const QImage img = detail::IconImage(icon_);
                        button_->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
                        button_->setIconSize(img.size());
                    }
                } else if (wParam == WPARAM(IMAGE_BITMAP)) {
                    old = LRESULT(bitmap_);
                    bitmap_ = std::uintptr_t(lParam);
                    if (button_) {
                        auto bo = detail::LookupBitmap(bitmap_);
                        // A handle that is not found, zero included, clears the picture. Otherwise
                        // the icon size is set to the picture's own, so that Qt does not shrink it
                        // to its default size.
                        button_->setIcon(bo ? QIcon(QPixmap::fromImage(bo->image)) : QIcon());
                        if (bo) button_->setIconSize(bo->image.size());
                    }
                }
                *r = old;
                return true;
            }
            case BM_GETIMAGE:
                *r = wParam == WPARAM(IMAGE_ICON) ? LRESULT(icon_) : LRESULT(bitmap_);
                return true;
            case WM_PAINT:
                if (kind_ == BS_OWNERDRAW || kind_ == BS_USERBUTTON) {
                    PaintOwnerDrawn();
                    *r = 0;
                    return true;
                }
                return false;
            case WM_ERASEBKGND:
                if (kind_ == BS_OWNERDRAW) {
                    *r = 1;  // the owner's drawing covers everything
                    return true;
                }
                return false;
            case WM_LBUTTONDBLCLK:
                // On an owner-drawn button the second press of a double click ends here. It does
                // not start tracking, so its release is not handled as another click.
                if (IsRadio(kind_) || kind_ == BS_OWNERDRAW || (Style() & BS_NOTIFY))
                    Command(BN_DOUBLECLICKED);
                if (kind_ == BS_OWNERDRAW) {
                    *r = 0;
                    return true;
                }
                return false;
            case WM_LBUTTONDOWN:
                if (kind_ == BS_GROUPBOX) {
                    *r = ForwardToParent(message, wParam, lParam);
                    return true;
                }
                if (kind_ == BS_OWNERDRAW || kind_ == BS_USERBUTTON) {
                    if (ui::GetFocus() != m_hWnd) ui::SetFocus(m_hWnd);
                    // With the capture held, moves and the release arrive here even when the
                    // pointer has left the button.
                    ui::SetCapture(m_hWnd);
                    tracking_ = true;
                    SetPushed(true);
                    *r = 0;
                    return true;
                }
                return false;
            case WM_MOUSEMOVE:
                if (tracking_) {
                    // Dragging off the button lifts it and dragging back presses it again, as long
                    // as the mouse button is held.
                    SetPushed(Inside(lParam));
                    *r = 0;
                    return true;
                }
                if (kind_ == BS_GROUPBOX) {
                    *r = ForwardToParent(message, wParam, lParam);
                    return true;
                }
                return false;
            case WM_LBUTTONUP:
                if (tracking_) {
                    // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes finds
                    // no tracking to cancel. The button is also lifted before BN_CLICKED goes out,
                    // since the owner's handler may do anything, such as closing the dialog.
                    tracking_ = false;
                    const bool inside = Inside(lParam);
                    ui::ReleaseCapture();
                    SetPushed(false);
                    if (inside) Command(BN_CLICKED);
                    *r = 0;
                    return true;
                }
                if (kind_ == BS_GROUPBOX) {
                    *r = ForwardToParent(message, wParam, lParam);
                    return true;
                }
                return false;
            case WM_CAPTURECHANGED:
                // The capture was taken away in the middle of a press: the button comes up and no
                // click is sent.
                if (tracking_) {
                    tracking_ = false;
                    SetPushed(false);
                }
                return false;
            case WM_KEYDOWN:
            case WM_KEYUP:
                // Space is the one key that works a button. Other keys are answered here and do
                // not reach the Qt widget.
                if (wParam != WPARAM(VK_SPACE) || kind_ == BS_GROUPBOX) {
                    *r = 0;
                    return true;
                }
                if (kind_ == BS_OWNERDRAW || kind_ == BS_USERBUTTON) {
                    if (message == WM_KEYDOWN) {
                        // Space presses on the way down and clicks on the way up, provided the
                        // press was not cancelled in between.
                        SetPushed(true);
                    } else if (pushed_) {
                        SetPushed(false);
                        Command(BN_CLICKED);
                    }
                    *r = 0;
                    return true;
                }
                return false;
            case WM_CHAR:
                *r = 0;
                return true;
            default:
                return false;
        }
    }

    // Passes a mouse message on in the parent's coordinates. The casts to 16 bits keep negative
    // values intact for a receiver that reads them as signed: -3 travels as 0xFFFD and comes back
    // as -3.
    LRESULT ForwardToParent(UINT message, WPARAM wParam, LPARAM lParam) {
        const HWND parent = ParentHwnd();
        if (!parent) return 0;
        Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        MapWindowPoints(m_hWnd, parent, &p, 1);
        return ui::SendMessage(parent, message, wParam,
                               MAKELPARAM(std::uint16_t(p.x), std::uint16_t(p.y)));
    }

  private:
    // Always the type the present widget was built or adjusted for. Message handling reads this
    // and not the style.
    UINT kind_ = BS_PUSHBUTTON;
    // Null for a group box, which is not a QAbstractButton. Code that touches it checks first.
    QAbstractButton* button_ = nullptr;
    // The check state that counts; the Qt widget shows a copy of it.
    int check_ = BST_UNCHECKED;
    bool pushed_ = false;
    // True from a mouse press on an owner-drawn or user button until its release or the loss of
    // the capture. A press by the space key sets pushed_ alone.
    bool tracking_ = false;
    HICON icon_ = 0;
    std::uintptr_t bitmap_ = 0;
};

const bool kRegistered = [] {
    // CS_DBLCLKS is what makes Windows-style double clicks arrive as WM_LBUTTONDBLCLK.
    RegisterControlClass(WC_BUTTON, CS_DBLCLKS | CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<ButtonCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
