// Showing menus with the toolkit: pop-up tracking, the items of a toolkit menu made from the
// model (owner-drawn items measured and drawn by the owner through a device context), and the
// test hook that answers tracking by script.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>
#include <atomic>

#include "core.h"
#include "menu_internal.h"
#include "ui/app.h"
#include "ui/dc.h"
#include "ui/surface.h"

namespace ui {

using namespace core;

namespace {

// A count, since tracking can nest: a handler run during one pop-up may open another. NoteBarMenu
// adds open bar menus to the same count.
std::atomic<int> g_tracking{0};

struct TrackHook {
    std::mutex mu;
    std::function<UINT(const test::MenuTrackCall&)> hook;
};
TrackHook& Hook() {
    static TrackHook* h = new TrackHook;
    return *h;
}

struct TrackingScope {
    TrackingScope() { ++g_tracking; }
    ~TrackingScope() { --g_tracking; }
};

// A surface over an image of our own, for the DC that draws an owner-drawn item.
class ImageSurface : public Surface {
  public:
    // The image is borrowed and must outlive the surface; paintEvent keeps both as locals, the
    // image declared first.
    explicit ImageSurface(QImage* image) : image_(image) {}
    void* NativeImage() override { return image_; }
    Size GetSize() const override { return {image_->width(), image_->height()}; }
    void MarkDirty(const Rect&) override {}

  private:
    QImage* image_;
};

// An owner-drawn item: its size comes from WM_MEASUREITEM and its picture from WM_DRAWITEM,
// both sent to the owner (a menu object of the handle gets them when the owner leaves them).
class OwnerDrawWidget : public QWidget {
  public:
    // Asks for the size once, on construction. SendMessage returns after the owner has handled the
    // message, so a pointer to the local struct is enough. A height still 0 counts as no answer
    // and passes the question to the attached menu object.
    OwnerDrawWidget(QWidget* parent, QWidgetAction* action, HWND owner, HMENU menu,
                    const menu::Item& item)
        : QWidget(parent), action_(action), owner_(owner), menu_(menu), item_(item) {
        setMouseTracking(true);
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_MENU;
        mis.itemID = item.id;
        mis.itemData = item.data;
        if (owner_) SendMessage(owner_, WM_MEASUREITEM, 0, PackPtr(&mis));
        if (!mis.itemHeight) {
            if (Menu* m = Menu::FromHandlePermanent(menu_)) m->MeasureItem(&mis);
        }
        // Keeps an item visible when no usable size came back: 0 by 0 becomes 16 by 8.
        const int w = std::max<int>(int(mis.itemWidth), 16);
        const int h = std::max<int>(int(mis.itemHeight), 8);
        setFixedSize(w, h);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QImage img(size(), QImage::Format_RGB32);
        img.fill(QColor(0xF0, 0xF0, 0xF0));
        {
            ImageSurface surface(&img);
            DC dc;
            if (dc.CreateSurfaceDC(&surface)) {
                DRAWITEMSTRUCT dis;
                dis.CtlType = ODT_MENU;
                dis.itemID = item_.id;
                dis.itemAction = ODA_DRAWENTIRE;
                // The item is a copy made when the menu was filled, so a later change in the model
                // shows after the next filling; just the hover state is live.
                dis.itemState = (hover_ ? ODS_SELECTED : 0) |
                                ((item_.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                                ((item_.flags & MF_DISABLED) ? ODS_DISABLED : 0) |
                                ((item_.flags & MF_CHECKED) ? ODS_CHECKED : 0) |
                                ((item_.flags & MF_DEFAULT) ? ODS_DEFAULT : 0);
                dis.hwndItem = HWND(menu_);
                dis.hDC = &dc;
                dis.rcItem = Rect(0, 0, width(), height());
                dis.itemData = item_.data;
                LRESULT done = 0;
                if (owner_) done = SendMessage(owner_, WM_DRAWITEM, 0, PackPtr(&dis));
                if (!done) {
                    if (Menu* m = Menu::FromHandlePermanent(menu_)) m->DrawItem(&dis);
                }
                dc.DeleteDC();
            }
        }
        QPainter p(this);
        p.drawImage(0, 0, img);
    }
    void enterEvent(QEnterEvent*) override {
        hover_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !action_->isEnabled()) return;
        // Triggering comes before closing, so the chosen id is recorded before exec returns. The
        // widget takes the mouse release itself and the menu would stay open, so the loop closes
        // each QMenu up the parent chain, innermost first.
        action_->trigger();
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* m = qobject_cast<QMenu*>(w)) m->close();
        }
    }

  private:
    QWidgetAction* action_;
    HWND owner_;
    HMENU menu_;
    menu::Item item_;
    bool hover_ = false;
};

class OwnerDrawAction : public QWidgetAction {
  public:
    OwnerDrawAction(QObject* parent, HWND owner, HMENU menu, const menu::Item& item)
        : QWidgetAction(parent), owner_(owner), menu_(menu), item_(item) {}

  protected:
    QWidget* createWidget(QWidget* parent) override {
        return new OwnerDrawWidget(parent, this, owner_, menu_, item_);
    }

  private:
    HWND owner_;
    HMENU menu_;
    menu::Item item_;
};

// Tests the owner on each send, as a handler of an earlier message may have destroyed it. The
// index is cut to 16 bits to fit the low word.
void NotifyPopup(HWND owner, HMENU sub, int index) {
    if (owner && IsWindow(owner))
        SendMessage(owner, WM_INITMENUPOPUP, WPARAM(sub), MAKELPARAM(std::uint16_t(index), 0));
}

// The item of `menu` with command id `id` is enabled.
bool ItemEnabled(HMENU menu, UINT id) {
    // A by-command search also matches a pop-up whose handle equals the id; testing MF_POPUP rules
    // that out.
    const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    return state != kMenuStateError && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP));
}

QWidget* OwnerWidget(HWND owner) {
    const HWND top = owner ? GetAncestor(owner, GA_ROOT) : 0;
    if (auto d = Find(top)) return d->widget.data();
    return nullptr;
}

}  // namespace

namespace menu {

void FillQMenu(QMenu* qm, HMENU menu, HWND owner, bool notify,
               const std::function<void(UINT)>& chosen) {
    // The sub-menus of the last filling go with their actions.
    for (QAction* a : qm->actions()) {
        // clear() removes the actions but not the QMenu objects behind sub-menus, so those are
        // deleted here, from the event loop in case one is still in use. The parent test spares
        // menus that belong to something else.
        if (QMenu* sub = a->menu(); sub && sub->parent() == qm) sub->deleteLater();
    }
    qm->clear();
    const std::vector<Item> items = Snapshot(menu);
    for (int i = 0; i < int(items.size()); ++i) {
        const Item& it = items[i];
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (it.flags & MF_POPUP) {
            QMenu* sub = qm->addMenu(core::ToQt(it.text));
            sub->setEnabled(enabled);
            const HMENU subMenu = it.sub;
            // Runs at each opening. The owner hears first and may edit the sub-menu, and the
            // refill then shows the result. The lambda holds copies, since the call that connected
            // it has returned by then.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [=] {
                if (notify) NotifyPopup(owner, subMenu, i);
                FillQMenu(sub, subMenu, owner, notify, chosen);
            });
            // Until it opens the sub-menu needs an entry, or the toolkit shows it empty.
            sub->addAction(QString());
            continue;
        }
        QAction* a = nullptr;
        if (it.flags & MF_OWNERDRAW) {
            a = new OwnerDrawAction(qm, owner, menu, it);
            qm->addAction(a);
        } else {
            a = qm->addAction(core::ToQt(it.text));
        }
        a->setEnabled(enabled);
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (it.flags & MF_DEFAULT) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        const UINT id = it.id;
        QObject::connect(a, &QAction::triggered, qm, [=] { chosen(id); });
    }
}

}  // namespace menu

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const Rect*) {
    if (!IsMenu(menu)) return 0;
    TrackingScope tracking;
    const bool notify = !(flags & TPM_NONOTIFY);
    if (notify && owner && IsWindow(owner)) {
        SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
        SendMessage(owner, WM_INITMENU, WPARAM(menu), 0);
    }
    // Sent before the items are read, so that the owner's edits are shown.
    if (notify) NotifyPopup(owner, menu, 0);
    UINT id = 0;
    std::function<UINT(const test::MenuTrackCall&)> hook;
    {
        std::lock_guard<std::mutex> lock(Hook().mu);
        // Copied out so that the hook runs without the mutex and may itself call SetMenuTrackHook.
        hook = Hook().hook;
    }
    if (hook) {
        test::MenuTrackCall call;
        call.menu = menu;
        call.flags = flags;
        call.screen = Point(x, y);
        call.owner = owner;
        id = hook(call);
        if (id) {
            // The sub-menus on the way open as a user's would, and may change the item.
            std::vector<std::pair<HMENU, int>> path;
            if (!menu::PathTo(menu, id, &path)) {
                id = 0;
            } else {
                bool open = true;
                HMENU at = menu;
                for (auto& [sub, pos] : path) {
                    // The state is read from the parent just before a step and after the outer
                    // notifications, so an owner that grays a later pop-up in its handler stops
                    // the walk and the choice becomes 0.
                    const UINT st = GetMenuState(at, UINT(pos), MF_BYPOSITION);
                    if (st == kMenuStateError || (st & (MF_GRAYED | MF_DISABLED))) {
                        open = false;
                        break;
                    }
                    if (notify) NotifyPopup(owner, sub, pos);
                    at = sub;
                }
                // Checked in the innermost menu after the last notification, because that handler
                // may have disabled the command.
                if (!open || !ItemEnabled(at, id)) id = 0;
            }
        }
    } else if (HasWidgets()) {
        QMenu qm(OwnerWidget(owner));
        menu::FillQMenu(&qm, menu, owner, notify, [&](UINT chosen) { id = chosen; });
        QPoint at(x, y);
        const QSize sz = qm.sizeHint();
        // Shifts the corner by the menu's size: with x 300 and a width of 120, right alignment
        // gives 180 and centring 240.
        if (flags & TPM_RIGHTALIGN) at.rx() -= sz.width();
        if (flags & TPM_CENTERALIGN) at.rx() -= sz.width() / 2;
        if (flags & TPM_BOTTOMALIGN) at.ry() -= sz.height();
        if (flags & TPM_VCENTERALIGN) at.ry() -= sz.height() / 2;
        QPointer<QMenu> guard(&qm);
        // Blocks in a nested event loop until the menu closes. The id stays 0 when the user
        // dismisses the menu.
        qm.exec(at);
    }
    if (notify && owner && IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, 1, 0);
    // With TPM_RETURNCMD the id is the result and no WM_COMMAND goes out. Otherwise the command is
    // posted, not sent, so it is handled after this function has returned, and the result is just
    // 1 or 0.
    if (flags & TPM_RETURNCMD) return int(id);
    if (id && owner) PostMessage(owner, WM_COMMAND, MAKEWPARAM(std::uint16_t(id), 0), 0);
    return id ? 1 : 0;
}

bool IsMenuTracking() { return g_tracking.load() > 0; }

bool EndMenu() {
    // Closes the active pop-up widget of whatever kind, one per call.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    return false;
}

namespace menu {
// Menu bars count as tracking while one of their menus is open.
void NoteBarMenu(bool open) {
    // Calls must come in pairs; an unmatched close would take away the count of a running pop-up.
    if (open) {
        ++g_tracking;
    } else {
        --g_tracking;
    }
}
}  // namespace menu

namespace test {
void SetMenuTrackHook(std::function<UINT(const MenuTrackCall&)> hook) {
    std::lock_guard<std::mutex> lock(Hook().mu);
    // An empty function removes the hook, and tracking shows real menus again.
    Hook().hook = std::move(hook);
}
}  // namespace test

}  // namespace ui
