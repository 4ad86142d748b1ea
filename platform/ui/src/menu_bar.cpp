// Menu bars: a toolkit menu bar in the band above a top-level window's client area, filled from
// the model; commands go to the window.
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cctype>
#include <unordered_map>
#include <vector>

#include "core.h"
#include "dlg_internal.h"
#include "gdi_internal.h"
#include "menu_internal.h"
#include "nonclient.h"
#include "ui/app.h"
#include "ui/loop.h"
#include "ui/system.h"

namespace ui {

using namespace core;

namespace menu {
// Mirrors a window's menu model in a QMenuBar and turns choices into messages for the window. A
// map guarded by one mutex ties each window to its menu, bar widget and maximised child. SetMenu
// reserves the band, builds the bar and records it; the top level is copied at that point, while
// each popup is filled when it opens. Alt+letter arrives through an input filter, and the
// maximised child's buttons sit in the bar's corner widget. Widgets are built and messages sent
// outside the mutex, since handlers may call back into these functions.
void NoteBarMenu(bool open);  // menu_track.cpp
}

namespace {

// Keeps the bar on the band when the window's widget changes size.
class BarPlacer : public QObject {
  public:
    BarPlacer(QObject* parent, HWND hwnd, QMenuBar* bar)
        : QObject(parent), hwnd_(hwnd), bar_(bar) {}
    // Only watches: the event always goes on to the widget.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) Place();
        return QObject::eventFilter(o, e);
    }
    void Place() {
        auto d = Find(hwnd_);
        if (!d || !bar_ || !d->widget) return;
        const Rect inner = InnerInsets(*d);
        // The band is the last ncExtra.top pixels above the inner area. With inner.top 50 and
        // ncExtra.top 20 the bar starts at 30 and is 20 high.
        const int top = inner.top - d->ncExtra.top;
        bar_->setGeometry(inner.left, top,
                          std::max(1, d->widget->width() - inner.left - inner.right),
                          std::max(1, d->ncExtra.top));
        bar_->raise();
    }

  private:
    HWND hwnd_;
    QPointer<QMenuBar> bar_;
};

// A maximised MDI child's caption button at the right end of its frame's bar, drawn like the
// buttons of our own captions; a release over it posts the child its system command.
class ChildButton : public QWidget {
  public:
    ChildButton(QWidget* parent, CaptionGlyph glyph, UINT command)
        : QWidget(parent), glyph_(glyph), command_(command) {
        // A menu height of 20 gives a button 16 high and 18 wide.
        const int h = std::max(1, GetSystemMetrics(SM_CYMENU) - 4);
        setFixedSize(h + 2, h);
    }
    // Set by SetMenuBarChildButtons. The window can go away while the button stays, so it is
    // checked at each click.
    HWND child = 0;
    UINT command() const { return command_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        DrawCaptionButton(p, Rect(0, 0, width(), height()), glyph_, pressed_);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        update();
        // Posted, not sent: the child may close or be restored in response, which can remove this
        // button, and that must not happen inside its own mouse handler.
        if (rect().contains(e->pos()) && IsWindow(child)) PostMessage(child, WM_SYSCOMMAND, command_, 0);
    }

  private:
    CaptionGlyph glyph_;
    UINT command_;
    bool pressed_ = false;
};

// The caption buttons below a widget. ChildButton carries no meta-object of its own, so the
// toolkit's typed child search would hand back every widget; the type is checked here.
std::vector<ChildButton*> ChildButtonsOf(QWidget* parent) {
    std::vector<ChildButton*> buttons;
    for (QWidget* w : parent->findChildren<QWidget*>())
        if (auto* b = dynamic_cast<ChildButton*>(w)) buttons.push_back(b);
    return buttons;
}

// The bar pointer is null when no widget was made, and turns null by itself when Qt deletes the
// bar along with its parent widget.
struct Bar {
    HMENU menu = 0;
    QPointer<QMenuBar> bar;
    QPointer<BarPlacer> placer;
    HWND child = 0;  // the maximised child whose buttons the bar shows
};

struct Bars {
    std::mutex mu;
    std::unordered_map<HWND, Bar> of;
};
Bars& B() {
    static Bars* b = new Bars;
    return *b;
}

// The bar draws its items in the menu font of the system metrics, so that they fit the band.
QFont MenuFont() {
    // Made once, on the first call, and shared by all bars.
    static HFONT font = [] {
        LOGFONT lf;
        GetObject(GetStockObject(DEFAULT_GUI_FONT), &lf);
        return CreateFontIndirect(lf);
    }();
    if (auto f = detail::LookupFont(font)) return f->Realize(1000).font;
    return QFont();
}

void Build(HWND hwnd, QMenuBar* bar, HMENU menu) {
    for (QAction* a : bar->actions()) {
        // QMenuBar::clear removes the actions but leaves the menus that addMenu created, so
        // without this each rebuild would leave the old ones behind. Deletion is deferred because
        // one of them may still be on the call stack.
        if (QMenu* m = a->menu(); m && m->parent() == bar) m->deleteLater();
    }
    bar->clear();
    const std::vector<menu::Item> items = menu::Snapshot(menu);
    auto send = [hwnd](UINT id) {
        // Posted so that the command runs after Qt has finished with the menu.
        if (IsWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(std::uint16_t(id), 0), 0);
    };
    // The index counts separators although they get no action. In File, separator, Edit, the popup
    // message for Edit carries position 2 while its action is number 1 on the bar.
    for (int i = 0; i < int(items.size()); ++i) {
        const menu::Item& it = items[i];
        if (it.flags & MF_SEPARATOR) continue;
        const bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (it.flags & MF_POPUP) {
            QMenu* qm = bar->addMenu(ToQt(it.text));
            qm->setEnabled(enabled);
            const HMENU sub = it.sub;
            // The window gets the init messages first, as its handlers may enable, check or change
            // items, and the popup is filled from the model afterwards. This happens at every
            // opening, so popups do not go stale.
            QObject::connect(qm, &QMenu::aboutToShow, qm, [=] {
                menu::NoteBarMenu(true);
                if (IsWindow(hwnd)) {
                    SendMessage(hwnd, WM_INITMENU, WPARAM(menu), 0);
                    SendMessage(hwnd, WM_INITMENUPOPUP, WPARAM(sub),
                                MAKELPARAM(std::uint16_t(i), 0));
                }
                menu::FillQMenu(qm, sub, hwnd, true, send);
            });
            QObject::connect(qm, &QMenu::aboutToHide, qm, [] { menu::NoteBarMenu(false); });
            // A blank entry, so that the menu is not empty before its first opening.
            qm->addAction(QString());
        } else {
            QAction* a = bar->addAction(ToQt(it.text));
            a->setEnabled(enabled);
            const UINT id = it.id;
            QObject::connect(a, &QAction::triggered, bar, [=] { send(id); });
        }
    }
}

// True when a control of the dialog `top` answers the mnemonic (the dialog's keys come first).
bool DialogHasMnemonic(HWND top, int ch) {
    if (GetClassName(top) != kDialogClass) return false;
    std::vector<HWND> all = GetChildWindows(top, true);
    for (HWND h : all) {
        // Hidden or disabled controls do not claim a letter, which leaves it to the bar.
        if ((GetWindowStyle(h) & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE) continue;
        if (dlg::MnemonicOf(GetWindowText(h)) == ch) return true;
    }
    return false;
}

// Alt+letter opens the bar's menu with that mnemonic.
bool BarKeys(MSG* msg) {
    if (msg->message != WM_SYSCHAR) return false;
    const HWND top = GetAncestor(msg->hwnd, GA_ROOT);
    const HMENU menu = GetMenu(top);
    if (!menu) return false;
    const int ch = std::tolower(int(msg->wParam) & 0xFF);
    // Only ASCII letters and signs are looked up. False passes the key on, so a dialog control
    // with the same mnemonic gets it.
    if (!ch || ch >= 0x80 || DialogHasMnemonic(top, ch)) return false;
    QPointer<QMenuBar> bar;
    {
        std::lock_guard<std::mutex> lock(B().mu);
        auto it = B().of.find(top);
        if (it != B().of.end()) bar = it->second.bar;
    }
    if (!bar) return false;
    // Model items and bar actions are walked in step, which holds only while Build skips the same
    // items as this loop. The size check covers a model that has grown since the bar was last
    // built.
    const std::vector<menu::Item> items = menu::Snapshot(menu);
    const QList<QAction*> actions = bar->actions();
    int shown = 0;  // separators have no action on the bar
    for (const menu::Item& it : items) {
        if (it.flags & MF_SEPARATOR) continue;
        if (shown >= actions.size()) break;
        QAction* a = actions[shown++];
        // A disabled item does not end the search; a later one with the same letter can still
        // answer.
        if (dlg::MnemonicOf(it.text) != ch || !a->isEnabled()) continue;
        if (a->menu()) {
            bar->setActiveAction(a);
        } else {
            a->trigger();
        }
        return true;
    }
    return false;
}

// Registered during static initialisation, before any loop runs in main.
const int g_barKeys = AddInputFilter(BarKeys);

}  // namespace

// Replaces the window's bar, or removes it for a null menu. Child windows, message-only windows
// and handles that are not menus are refused before anything changes.
bool SetMenu(HWND hwnd, HMENU menu) {
    auto d = FindOwn(hwnd);
    if (!d || d->dead || (d->style & WS_CHILD) || d->messageOnly) return false;
    if (menu && !IsMenu(menu)) return false;
    Bar old;
    {
        std::lock_guard<std::mutex> lock(B().mu);
        // Entries of destroyed windows are swept out here, so the map does not keep growing.
        for (auto it = B().of.begin(); it != B().of.end();) {
            it = IsWindow(it->first) ? std::next(it) : B().of.erase(it);
        }
        auto it = B().of.find(hwnd);
        if (it != B().of.end()) {
            old = it->second;
            B().of.erase(it);
        }
    }
    if (old.bar) old.bar->deleteLater();  // its placer goes with it
    // Must come before the bar is built, as Place takes the bar's height from this inset.
    SetNonClientExtra(hwnd, menu ? Rect(0, GetSystemMetrics(SM_CYMENU), 0, 0) : Rect());
    if (!menu) return true;
    Bar b;
    b.menu = menu;
    const HWND child = old.child;  // a new bar keeps the maximised child's buttons
    // Without widgets the menu is still recorded, so GetMenu and accelerators work.
    if (HasWidgets()) {
        if (QWidget* w = EnsureWidget(*d)) {
            b.bar = new QMenuBar(w);
            b.bar->setNativeMenuBar(false);
            b.bar->setFont(MenuFont());
            // Items of the default style stand a few pixels taller than the band and would all
            // go behind the extension button.
            b.bar->setStyleSheet("QMenuBar { padding: 0px; } QMenuBar::item { padding: 0px 6px; }");
            // Owned by the bar and deleted with it, at which point Qt also drops it as an event
            // filter.
            b.placer = new BarPlacer(b.bar, hwnd, b.bar);
            w->installEventFilter(b.placer);
            Build(hwnd, b.bar, menu);
            b.placer->Place();
            b.bar->show();
        }
    }
    {
        std::lock_guard<std::mutex> lock(B().mu);
        B().of[hwnd] = b;
    }
    // The new record still has child 0. Copying the old value into it would make the call below
    // see no change and return before adding any buttons.
    if (child && IsWindow(child)) SetMenuBarChildButtons(hwnd, child);
    return true;
}

// Shows the buttons for a child, or removes them when child is 0. False means the window has no
// menu record or is gone.
bool SetMenuBarChildButtons(HWND hwnd, HWND child) {
    QPointer<QMenuBar> bar;
    {
        std::lock_guard<std::mutex> lock(B().mu);
        auto it = B().of.find(hwnd);
        if (it == B().of.end() || !IsWindow(hwnd)) return false;
        if (it->second.child == child) return true;
        it->second.child = child;
        bar = it->second.bar;
    }
    // The child is recorded even with no bar widget, so SetMenu can carry it over later.
    if (!bar) return true;
    QWidget* old = bar->cornerWidget(Qt::TopRightCorner);
    if (!child) {
        if (old) {
            bar->setCornerWidget(nullptr, Qt::TopRightCorner);
            old->deleteLater();
        }
        return true;
    }
    QWidget* box = old;
    if (!box) {
        box = new QWidget(bar);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 2, 0);
        row->setSpacing(2);
        row->addWidget(new ChildButton(box, CaptionGlyph::Restore, SC_RESTORE));
        row->addWidget(new ChildButton(box, CaptionGlyph::Close, SC_CLOSE));
        bar->setCornerWidget(box, Qt::TopRightCorner);
    }
    // An existing box is kept when another child is maximised; only the target of its buttons
    // changes.
    for (ChildButton* b : ChildButtonsOf(box)) b->child = child;
    box->show();
    return true;
}

HWND GetMenuBarChildButtons(HWND hwnd) {
    std::lock_guard<std::mutex> lock(B().mu);
    auto it = B().of.find(hwnd);
    return it == B().of.end() ? 0 : it->second.child;
}

namespace menu {

QWidget* MenuBarWidget(HWND hwnd) {
    std::lock_guard<std::mutex> lock(B().mu);
    auto it = B().of.find(hwnd);
    return it == B().of.end() ? nullptr : it->second.bar.data();
}

// Finds the buttons through the bar because their box is among its descendants. One that is not
// visible counts as absent.
QWidget* MenuBarChildButton(HWND hwnd, UINT command) {
    QWidget* bar = MenuBarWidget(hwnd);
    if (!bar) return nullptr;
    for (ChildButton* b : ChildButtonsOf(bar)) {
        if (b->command() == command && b->isVisible()) return b;
    }
    return nullptr;
}

}  // namespace menu

HMENU GetMenu(HWND hwnd) {
    std::lock_guard<std::mutex> lock(B().mu);
    auto it = B().of.find(hwnd);
    if (it == B().of.end() || !IsWindow(hwnd)) return 0;
    // A menu destroyed while still attached reads as none, though its record stays until SetMenu
    // replaces it.
    return IsMenu(it->second.menu) ? it->second.menu : 0;
}

// Needed after a change to the top-level items. Popup contents need no call, as they are refilled
// on opening. True means that a record exists, even if there was no widget to rebuild.
bool DrawMenuBar(HWND hwnd) {
    Bar b;
    {
        std::lock_guard<std::mutex> lock(B().mu);
        auto it = B().of.find(hwnd);
        if (it == B().of.end()) return false;
        b = it->second;
    }
    if (b.bar && IsMenu(b.menu)) Build(hwnd, b.bar, b.menu);
    return true;
}

}  // namespace ui
