// The HTML view on the toolkit's text browser, put into the window's widget over the client area.
// The browser follows no link itself: every click comes here, is checked (local files below the
// program folder, web links to the desktop's opener) and goes to the hook. Resources a page names
// load only from below the program folder.
#include "ui/html_view.h"

#include <limits.h>
#include <stdlib.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QUrl>

#include "base/path.h"
#include "base/process.h"
#include "base/text.h"
#include "core.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace ui {
namespace {

// Symbolic links and ".." are resolved by realpath, which fails for a path that does not exist.
// The empty string then tells LocalPage to refuse it.
std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// The real path of a local file below the program folder, or empty.
std::string LocalPage(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    std::string real = RealPath(url.toLocalFile().toStdString());
    // Both paths are resolved before they are compared, so a link inside the folder counts by its
    // target, and a program folder reached through a link still matches.
    std::string root = RealPath(base::ProgramFolderNative());
    if (real.empty() || root.empty()) return {};
    if (root.back() != '/') root += '/';
    if (real.compare(0, root.size(), root) != 0) return {};
    return real;
}

QUrl ProgramFolderUrl() {
    std::string root = base::ProgramFolderNative();
    // URL resolution needs the closing slash: a.html against /opt/app/ gives /opt/app/a.html, but
    // against /opt/app it gives /opt/a.html.
    if (root.empty() || root.back() != '/') root += '/';
    return QUrl::fromLocalFile(QString::fromStdString(root));
}

// Our pages are UTF-8 or GBK.
QString DecodePage(const QByteArray& bytes) {
    // UTF-8 goes first because a wrong guess shows up as a decoding error; the bytes are then
    // decoded again from the start by core::ToQt.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return core::ToQt(std::string(bytes.constData(), std::size_t(bytes.size())));
}

class Browser : public QTextBrowser {
  public:
    // HTML text is shown as the page of the program folder itself, so that the browser resolves
    // its links against that folder.
    QString text;
    bool IsTextPage() const { return source().isEmpty() || source() == ProgramFolderUrl(); }
    // Before the first page the source is empty, and relative links still need a folder to resolve
    // against.
    QUrl Base() const { return source().isEmpty() ? ProgramFolderUrl() : source(); }
    QVariant loadResource(int type, const QUrl& name) override {
        QUrl url = Base().resolved(name);
        // This test must come before LocalPage, which refuses the folder itself. The URL stands
        // for the text SetHtml stored.
        if (type == QTextDocument::HtmlResource && url == ProgramFolderUrl()) return text;
        std::string local = LocalPage(url);
        if (local.empty()) return {};
        QFile f(QString::fromStdString(local));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArray bytes = f.readAll();
        // Pages and style sheets are handed over as decoded text; other resources, such as
        // pictures, stay raw bytes for the document to decode.
        if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
            return DecodePage(bytes);
        return bytes;
    }
};

}  // namespace

struct HtmlView::Impl {
    // Becomes null by itself when Qt deletes the browser, for instance with its parent widget, so
    // the methods test it before use.
    QPointer<Browser> browser;
    QPointer<QWidget> host;
};

HtmlView::HtmlView() : impl_(std::make_unique<Impl>()) {}

HtmlView::~HtmlView() {
    // The window goes while this object is still an HtmlView: after this body its WindowProc
    // override and impl_ are gone.
    if (m_hWnd) DestroyWindow();
    delete impl_->browser.data();
}

bool HtmlView::Create(HWND parent, const Rect& r, UINT id, std::uint32_t style) {
    if (!core::EnsureApplication()) return false;
    auto* b = new Browser;
    b->setOpenLinks(false);
    b->setOpenExternalLinks(false);
    b->setReadOnly(true);
    b->hide();
    // Stored before CreateEx, because the hook that WM_CREATE installs reads it.
    impl_->browser = b;
    // The connection has no context object and holds this, so the browser must not outlive the
    // view; the destructor deletes it.
    QObject::connect(b, &QTextBrowser::anchorClicked, [this](const QUrl& link) {
        Browser* br = impl_->browser;
        if (!br) return;
        // Navigate takes a bare path for a program path, so a relative link is made absolute here
        // first.
        Navigate(core::FromQt(br->Base().resolved(link).toString()));
    });
    QObject::connect(b, &QTextBrowser::highlighted, [this](const QUrl& link) {
        if (statusText) statusText(link.isEmpty() ? std::string() : core::FromQt(link.toString()));
    });
    if (!CreateEx(0, nullptr, "", style | WS_CHILD, r.left, r.top, r.Width(), r.Height(), parent,
                  id)) {
        delete b;
        return false;
    }
    return true;
}

namespace {
void SyncBrowser(HWND hwnd, QWidget* b) {
    auto d = core::Find(hwnd);
    if (!d || !b) return;
    // The browser is a child of the window's widget, so it starts at the insets, not at 0,0. A
    // client area of negative size counts as empty.
    const Rect inner = core::InnerInsets(*d);
    const Rect client = core::ClientRectOf(*d);
    QRect g(inner.left, inner.top, std::max(0, client.Width()), std::max(0, client.Height()));
    if (b->geometry() != g) b->setGeometry(g);
}
}  // namespace

LRESULT HtmlView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (auto d = core::Find(m_hWnd)) {
                HWND self = m_hWnd;
                // Called with a widget, the hook puts the browser inside it; called with null, it
                // takes the browser out, since Qt deletes children with their parent.
                d->widgetHook = [this, self](QWidget* w) {
                    Browser* b = impl_->browser;
                    if (!b) return;
                    if (w) {
                        b->setParent(w);
                        SyncBrowser(self, b);
                        // setParent hides a widget, so it has to be shown again.
                        b->show();
                    } else {
                        b->hide();
                        b->setParent(nullptr);
                    }
                };
                // When the widget exists already, the hook is run by hand.
                if (d->widget) d->widgetHook(d->widget);
            }
            break;
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED: {
            LRESULT r = Window::WindowProc(message, wParam, lParam);
            SyncBrowser(m_hWnd, impl_->browser);
            return r;
        }
        case WM_KEYDOWN:
            // Tab and Shift+Tab move between the links, Enter follows the one selected.
            if (Browser* b = impl_->browser; b && (wParam == VK_TAB || wParam == VK_RETURN)) {
                bool back = wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000);
                // Qt has a key of its own for Shift+Tab, Key_Backtab. sendEvent returns after the
                // event is handled, so the event may live on the stack.
                QKeyEvent ev(QEvent::KeyPress,
                             wParam == VK_RETURN ? Qt::Key_Return
                             : back              ? Qt::Key_Backtab
                                                 : Qt::Key_Tab,
                             back ? Qt::ShiftModifier : Qt::NoModifier);
                QCoreApplication::sendEvent(b, &ev);
                return 0;
            }
            break;
        case WM_GETDLGCODE:
            // Without these flags a dialog would keep Tab and Enter for moving between its
            // controls.
            return DLGC_WANTTAB | DLGC_WANTALLKEYS;
        case WM_NCDESTROY:
            // The hook holds this and must not be called after the window is gone. The browser is
            // then detached, so that it does not die with the widget.
            if (auto d = core::Find(m_hWnd)) d->widgetHook = nullptr;
            if (Browser* b = impl_->browser) {
                b->hide();
                b->setParent(nullptr);
            }
            break;
        default:
            break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

bool HtmlView::Navigate(const std::string& url) {
    Browser* b = impl_->browser;
    if (!b) return false;
    QUrl target;
    bool web = base::IsWebLink(url);
    if (web) {
        target = QUrl(core::ToQt(url));
    } else if (url.size() >= 5 && base::EqualsNoCase(url.substr(0, 5), "file:")) {
        target = QUrl(core::ToQt(url));
    } else {
        std::string native;
        if (!base::NativePath(url, &native)) return false;
        target = QUrl::fromLocalFile(QString::fromStdString(native));
    }
    // File URLs and plain paths both pass this check; web links skip it.
    std::string local = web ? std::string() : LocalPage(target);
    if (!web && local.empty()) return false;  // another scheme, or outside the program folder
    std::string resolved =
        web ? url : core::FromQt(QUrl::fromLocalFile(QString::fromStdString(local)).toString());
    // The hook may refuse web links too. It sees the resolved path, the same one that is loaded
    // below.
    if (beforeNavigate && !beforeNavigate(resolved)) return false;
    if (web) {
        // A set openExternal replaces the desktop's opener. navigateComplete is not called for web
        // links.
        if (openExternal) return openExternal(url);
        return base::OpenWithDesktop(url);
    }
    b->setSource(QUrl::fromLocalFile(QString::fromStdString(local)));
    if (navigateComplete) navigateComplete(resolved);
    return true;
}

bool HtmlView::SetHtml(const std::string& gbkHtml) {
    Browser* b = impl_->browser;
    if (!b) return false;
    // Stored before the load, which fetches it through loadResource. Texts share one URL, so a
    // later text replaces the earlier one in the history too.
    b->text = core::ToQt(gbkHtml);
    if (b->source() == ProgramFolderUrl())
        b->reload();
    else
        b->setSource(ProgramFolderUrl());
    return true;
}

std::string HtmlView::GetLocationUrl() const {
    Browser* b = impl_->browser;
    if (!b || b->IsTextPage()) return "about:blank";
    return core::FromQt(b->source().toString());
}

bool HtmlView::GoBack() {
    Browser* b = impl_->browser;
    if (!b || !b->isBackwardAvailable()) return false;
    // Moves in the browser's own history, without Navigate and its hooks.
    b->backward();
    return true;
}

bool HtmlView::GoForward() {
    Browser* b = impl_->browser;
    if (!b || !b->isForwardAvailable()) return false;
    b->forward();
    return true;
}

std::string HtmlView::GetPlainText() const {
    Browser* b = impl_->browser;
    return b ? core::FromQt(b->toPlainText()) : std::string();
}

}  // namespace ui
