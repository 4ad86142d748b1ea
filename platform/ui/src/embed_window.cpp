// Another program's top-level window inside a window of ours: on X11 its native window goes
// into Qt's foreign-window container, which fills the client area of the site and follows its
// size; released, it goes back to the desktop as a top-level window.
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <map>
#include <set>
#include <vector>

#include "copydata_internal.h"
#include "core.h"
#include "ui/embedding.h"
#include "ui/window.h"

namespace ui {

namespace {

// Keeps the container over the site's client area when the site's widget changes size.
class SiteFilter : public QObject {
  public:
    SiteFilter(HWND site, QWidget* container) : site_(site), container_(container) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) Place();
        return QObject::eventFilter(watched, e);
    }
    void Place() {
        if (!container_) return;
        auto d = core::Find(site_);
        if (!d || d->dead) return;
        const Rect inset = core::InnerInsets(*d);
        const Rect client = core::ClientRectOf(*d);
        container_->setGeometry(inset.left, inset.top, std::max(1, client.Width()),
                                std::max(1, client.Height()));
    }

  private:
    HWND site_;
    QPointer<QWidget> container_;
};

struct Site {
    HWND foreign = 0;
    QPointer<QWidget> siteWidget;
    QPointer<QWidget> container;
    QPointer<QWindow> window;
    SiteFilter* filter = nullptr;  // owned by the site widget (its QObject child)
};

// Sites of the user-interface thread.
std::map<HWND, Site>& Sites() {
    static std::map<HWND, Site> sites;
    return sites;
}

// Wrappers of released windows (see ReleaseForeignWindow).
std::vector<QPointer<QWindow>>& Released() {
    static std::vector<QPointer<QWindow>> released;
    return released;
}

// Sites whose widget hook releases their window (handles are never reused).
std::set<HWND>& Hooked() {
    static std::set<HWND> hooked;
    return hooked;
}

// Forgets sites whose windows or widgets went.
void Prune() {
    auto& sites = Sites();
    for (auto it = sites.begin(); it != sites.end();) {
        if (!it->second.container || !IsWindow(it->first)) {
            if (it->second.window) it->second.window->setParent(nullptr);
            it = sites.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

bool CanEmbedForeignWindows() {
    if (!core::EnsureApplication()) return false;
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::uint64_t GetNativeWindowId(HWND hwnd, UINT timeoutMs) {
    if (!hwnd) return 0;
    if (core::IsForeignHandle(hwnd)) {
        std::uint64_t id = 0;
        return copydata::ForeignNativeWindowId(hwnd, timeoutMs, &id) ? id : 0;
    }
    auto d = core::Find(hwnd);
    if (!d || d->dead || d->messageOnly || d->parent) return 0;  // top-level windows only
    std::uint64_t id = 0;
    core::RunOnOwner(d, [&] {
        if (d->dead) return;
        QWidget* w = d->widget ? d->widget.data() : core::EnsureWidget(*d);
        if (w) id = std::uint64_t(w->winId());
    });
    return id;
}

EmbedStatus EmbedForeignWindow(HWND site, HWND foreign) {
    EmbedStatus st;
    Prune();
    auto sd = core::Find(site);
    if (!sd || sd->dead || sd->messageOnly || core::IsForeignHandle(site) ||
        sd->tid != GetCurrentThreadId()) {
        st.reason = "the site is not a window of this thread";
        return st;
    }
    if (!foreign || foreign == site || !IsWindow(foreign)) {
        st.reason = "no such window";
        return st;
    }
    if (!CanEmbedForeignWindows()) {
        st.result = EmbedResult::kTopLevelBeside;
        st.reason = "the window system (" + QGuiApplication::platformName().toStdString() +
                    ") cannot hold another program's window: it stays a top-level window";
        return st;
    }
    const std::uint64_t xid = GetNativeWindowId(foreign);
    if (!xid) {
        st.reason = "the window has no native window";
        return st;
    }
    QWidget* siteWidget = core::EnsureWidget(*sd);
    if (!siteWidget) {
        st.reason = "the site is not shown";
        return st;
    }
    ReleaseForeignWindow(site);
    // Qt's wrapper of a window released before is taken again (one wrapper per window).
    QWindow* window = nullptr;
    auto& released = Released();
    for (auto it = released.begin(); it != released.end();) {
        if (!*it) {
            it = released.erase(it);
        } else if (!window && std::uint64_t((*it)->winId()) == xid) {
            window = *it;
            it = released.erase(it);
        } else {
            ++it;
        }
    }
    if (!window) window = QWindow::fromWinId(WId(xid));
    if (!window) {
        st.reason = "the window system refused the native window";
        return st;
    }
    // A native container of its own, so that the other program's window becomes a child of
    // exactly this X window (and not of our top-level window).
    QWidget* container = QWidget::createWindowContainer(window);
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->setAttribute(Qt::WA_NativeWindow);
    container->setParent(siteWidget);
    container->setFocusPolicy(Qt::StrongFocus);
    auto* filter = new SiteFilter(site, container);
    filter->setParent(siteWidget);
    siteWidget->installEventFilter(filter);
    // When the site's widget goes (the site destroyed), the foreign window goes back to the
    // desktop first: on X11 a window dies with its parent.
    if (Hooked().insert(site).second) {
        auto prev = sd->widgetHook;
        sd->widgetHook = [prev, site](QWidget* w) {
            if (!w) ReleaseForeignWindow(site);
            if (prev) prev(w);
        };
    }
    Site s;
    s.foreign = foreign;
    s.siteWidget = siteWidget;
    s.container = container;
    s.window = window;
    s.filter = filter;
    Sites()[site] = s;
    filter->Place();
    container->show();
    window->setVisible(true);
    st.result = EmbedResult::kEmbedded;
    return st;
}

bool ReleaseForeignWindow(HWND site) {
    auto& sites = Sites();
    auto it = sites.find(site);
    if (it == sites.end()) return false;
    Site s = it->second;
    sites.erase(it);
    if (s.siteWidget && s.filter) {
        s.siteWidget->removeEventFilter(s.filter);
        delete s.filter;
    }
    // Back to the desktop first; the container then lets go of Qt's wrapper of the window, so
    // that deleting the container leaves the other program's window alone. The wrapper is
    // kept: destroying it would unmap the window.
    if (s.window) {
        const QPoint at = s.container ? s.container->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        s.window->setParent(nullptr);
        s.window->setPosition(at);
        s.window->setVisible(true);
        Released().push_back(s.window);
    }
    if (s.container) delete s.container.data();
    return true;
}

HWND GetEmbeddedWindow(HWND site) {
    auto& sites = Sites();
    auto it = sites.find(site);
    if (it == sites.end() || !it->second.container) return 0;
    return it->second.foreign;
}

std::uint64_t GetEmbedContainerNativeId(HWND site) {
    auto& sites = Sites();
    auto it = sites.find(site);
    if (it == sites.end() || !it->second.container) return 0;
    return std::uint64_t(it->second.container->winId());
}

}  // namespace ui
