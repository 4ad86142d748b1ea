// The clipboard on the toolkit's: what is set since EmptyClipboard is kept here and handed to the
// desktop as one record (text plus private formats) at every change, so that setting one form
// never drops another.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QMimeData>
#include <QThread>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "core.h"
#include "ui/clipboard.h"

namespace ui {
namespace {

// Private ids count up from here, so an id minus this base is the index of its name.
constexpr UINT kFirstPrivateFormat = 0xC000;

// What this process has put on the clipboard, plus who holds it open. EmptyClipboard drops text
// and records but keeps formatNames, so registered ids stay valid.
struct State {
    bool open = false;
    HWND owner = 0;
    std::optional<std::string> text;       // GBK
    std::map<UINT, std::string> records;   // private formats
    std::vector<std::string> formatNames;  // index = id - kFirstPrivateFormat
};

State& S() {
    static State* s = new State;
    return *s;
}

// The format must have passed IsPrivate, since its name is looked up unchecked. Id 0xC001 named
// "Foo" ends in "-1-foo". The number follows the order of registration, so changing that order
// changes the type.
QString MimeOf(UINT format) {
    return QStringLiteral("application/x-pmsuite-") +
           QString::number(format - kFirstPrivateFormat) + QStringLiteral("-") +
           core::ToQt(S().formatNames[format - kFirstPrivateFormat]).toLower();
}

bool IsPrivate(UINT format) {
    return format >= kFirstPrivateFormat && format - kFirstPrivateFormat < S().formatNames.size();
}

// The clipboard needs a GUI application and its own thread. The null test comes first because the
// rest uses app.
bool OnUiThread() {
    auto* app = QCoreApplication::instance();
    return app && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

QClipboard* Board() { return OnUiThread() ? QGuiApplication::clipboard() : nullptr; }

// Text of the desktop in GBK; a character without a GBK form becomes '?'.
std::string ToGbkLossy(const QString& s) {
    std::string out;
    // Goes by whole code points, so a character outside the basic plane costs one '?', not one for
    // each half of its surrogate pair.
    for (char32_t c : s.toStdU32String()) {
        std::string gbk;
        if (base::Utf8ToGbk(QString::fromUcs4(&c, 1).toStdString(), &gbk))
            out += gbk;
        else
            out += '?';
    }
    return out;
}

// Setting mime data replaces everything on the desktop's clipboard, so each call builds a new
// object from the whole State.
bool Publish() {
    QClipboard* cb = Board();
    if (!cb) return false;
    State& s = S();
    auto mime = std::make_unique<QMimeData>();
    if (s.text) mime->setText(core::ToQt(*s.text));
    for (auto& [format, bytes] : s.records)
        mime->setData(MimeOf(format), QByteArray(bytes.data(), qsizetype(bytes.size())));
    cb->setMimeData(mime.release());  // the clipboard takes it
    return true;
}

}  // namespace

// The same owner may open it again, but opens aren't counted: one CloseClipboard ends them all. A
// different owner is refused until then.
bool OpenClipboard(HWND owner) {
    State& s = S();
    if (!Board() || (s.open && s.owner != owner)) return false;
    s.open = true;
    s.owner = owner;
    return true;
}

bool CloseClipboard() {
    State& s = S();
    if (!s.open || !OnUiThread()) return false;
    s.open = false;
    s.owner = 0;
    return true;
}

bool EmptyClipboard() {
    State& s = S();
    QClipboard* cb = Board();
    if (!s.open || !cb) return false;
    s.text.reset();
    s.records.clear();
    cb->clear();
    return true;
}

// Replaces only the text; private records set since the last EmptyClipboard are published along
// with it.
bool SetClipboardText(const std::string& gbk) {
    State& s = S();
    if (!s.open || !OnUiThread()) return false;
    s.text = gbk;
    return Publish();
}

// Reads the desktop's clipboard and not State, so text from other programs is found too.
std::optional<std::string> GetClipboardText() {
    QClipboard* cb = Board();
    if (!S().open || !cb) return std::nullopt;
    const QMimeData* mime = cb->mimeData();
    if (!mime || !mime->hasText()) return std::nullopt;
    return ToGbkLossy(mime->text());
}

// The same name in any case gives the same id. 0 means failure: an empty name or a full table.
UINT RegisterClipboardFormat(const std::string& name) {
    if (name.empty()) return 0;
    auto& names = S().formatNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (base::EqualsNoCase(names[i], name)) return kFirstPrivateFormat + UINT(i);
    }
    // With 0x3FFF names the highest id is 0xC000 + 0x3FFE = 0xFFFE, which still fits in 16 bits.
    if (names.size() >= 0x3FFF) return 0;
    names.push_back(name);
    return kFirstPrivateFormat + UINT(names.size() - 1);
}

// Text goes through SetClipboardText, so it never becomes a private record. Other formats must be
// registered first.
bool SetClipboardData(UINT format, const std::string& bytes) {
    if (format == CF_TEXT) return SetClipboardText(bytes);
    State& s = S();
    if (!s.open || !OnUiThread() || !IsPrivate(format)) return false;
    s.records[format] = bytes;
    return Publish();
}

std::optional<std::string> GetClipboardData(UINT format) {
    if (format == CF_TEXT) return GetClipboardText();
    QClipboard* cb = Board();
    if (!S().open || !cb || !IsPrivate(format)) return std::nullopt;
    const QMimeData* mime = cb->mimeData();
    if (!mime || !mime->hasFormat(MimeOf(format))) return std::nullopt;
    QByteArray b = mime->data(MimeOf(format));
    // Built with its length, so zero bytes inside the record survive.
    return std::string(b.constData(), std::size_t(b.size()));
}

// Works without opening the clipboard first, unlike the getters.
bool IsClipboardFormatAvailable(UINT format) {
    QClipboard* cb = Board();
    if (!cb) return false;
    const QMimeData* mime = cb->mimeData();
    if (!mime) return false;
    if (format == CF_TEXT) return mime->hasText();
    // IsPrivate must stay on the left, as it guards the name lookup in MimeOf.
    return IsPrivate(format) && mime->hasFormat(MimeOf(format));
}

}  // namespace ui
