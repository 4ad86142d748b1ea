// The edit class: single-line and multi-line edits with the Windows rules for typing (limit in
// GBK bytes, digits only, upper or lower case, read-only), selection, replacement, the modified
// flag, lines and scrolling. Positions and lengths count GBK bytes; a multi-line edit's line
// break is "\r\n", two bytes, as on Windows.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <cstring>

#include "base/text.h"
#include "ctl_host.h"
#include "message_table.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// The plain text widget lets nothing be dragged out or dropped in: every change goes through
// the edit's own rules.
class PlainEdit : public QPlainTextEdit {
  public:
    PlainEdit() { setAcceptDrops(false); }

  protected:
    // Turns away drops. EditCtl::Paste is not affected, because it inserts through the text cursor
    // and does not ask here.
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }
    // A press inside the selection would start dragging it: it places the caret instead.
    void mousePressEvent(QMouseEvent* e) override {
        QTextCursor sel = textCursor();
        if (sel.hasSelection()) {
            const int at = cursorForPosition(e->position().toPoint()).position();
            // Both ends count as inside. With the selection gone before the base class sees the
            // press, there is nothing left for it to drag.
            if (at >= sel.selectionStart() && at <= sel.selectionEnd()) {
                sel.clearSelection();
                setTextCursor(sel);
            }
        }
        QPlainTextEdit::mousePressEvent(e);
    }
};

// A Windows edit control over a QLineEdit or a PlainEdit. The Qt widget holds the text, the
// selection and the undo history, while this class keeps the limit, the modified flag and the
// notifications. Positions inside the class are toolkit positions, with a line break as one
// character; they are turned into GBK byte positions where messages come in and go out. Changes
// made here run inside a Change, which sends the notifications once.
class EditCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        limit_ = kEditDefaultLimit;
        // Must be set before Build, whose SyncStyle reads it to decide whether the text is masked.
        if (cs.style & ES_PASSWORD) passwordChar_ = '*';
        return Build(cs.style);
    }

    // Afterwards exactly one of line_ and text_ is set, and multi_ says which. The other methods
    // rely on this when they test the two pointers. OnStyleChanged calls it again when
    // ES_MULTILINE changes.
    QWidget* Build(std::uint32_t style) {
        multi_ = (style & ES_MULTILINE) != 0;
        line_ = nullptr;
        text_ = nullptr;
        QWidget* w = nullptr;
        if (multi_) {
            auto* t = new PlainEdit;
            t->setFrameShape(QFrame::NoFrame);
            t->setTabChangesFocus(false);
            t->setUndoRedoEnabled(true);
            // Lines wrap only if the style asks for no kind of horizontal scrolling.
            const bool wrap = !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
            t->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
            t->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
            t->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
            // The widget is the context object, so the connection goes away with it when Build
            // makes a replacement.
            QObject::connect(t, &QPlainTextEdit::textChanged, t, [this] { QtChanged(); });
            // These fire for any movement of the bar, by the user, by EM_LINESCROLL or by the
            // caret leaving the view, and quiet_ does not hold them back.
            QObject::connect(t->verticalScrollBar(), &QScrollBar::valueChanged, t,
                             [this] { Command(EN_VSCROLL); });
            QObject::connect(t->horizontalScrollBar(), &QScrollBar::valueChanged, t,
                             [this] { Command(EN_HSCROLL); });
            text_ = t;
            w = t;
        } else {
            auto* l = new QLineEdit;
            l->setFrame(false);
            l->setDragEnabled(false);
            l->setAcceptDrops(false);
            // QLineEdit counts characters and stops at 32767 by default. The cap is raised because
            // the real limit counts bytes and is kept by Fit.
            l->setMaxLength(32767 * 2);
            QObject::connect(l, &QLineEdit::textChanged, l, [this] { QtChanged(); });
            line_ = l;
            w = l;
        }
        SyncStyle(style);
        return w;
    }

    // Applies the style bits that can change on a living widget. It takes the style as an argument
    // because during creation and style changes the caller has the value to use.
    void SyncStyle(std::uint32_t style) {
        Qt::Alignment a = Qt::AlignLeft;
        // The alignment is a number in the low two bits, so it is compared under a mask and not
        // tested bit by bit.
        if ((style & 3) == ES_CENTER) a = Qt::AlignHCenter;
        if ((style & 3) == ES_RIGHT) a = Qt::AlignRight;
        if (line_) {
            line_->setAlignment(a | Qt::AlignVCenter);
            line_->setReadOnly(style & ES_READONLY);
            // Masking needs both the style and a character, so a password character of 0 shows the
            // text in the clear.
            line_->setEchoMode((style & ES_PASSWORD) && passwordChar_ ? QLineEdit::Password
                                                                      : QLineEdit::Normal);
        }
        if (text_) text_->setReadOnly(style & ES_READONLY);
    }

    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override {
        // Read-only and disabled edits ask the parent for colours as static text does, which is
        // the Windows rule.
        return ((Style() & ES_READONLY) || !ui::IsWindowEnabled(m_hWnd)) ? WM_CTLCOLORSTATIC
                                                                         : WM_CTLCOLOREDIT;
    }
    void OnFocus(bool gained) override { Command(gained ? EN_SETFOCUS : EN_KILLFOCUS); }
    void OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) override {
        if ((oldStyle ^ newStyle) & ES_MULTILINE) {
            // The text is saved first because SetWidget replaces the widget that holds it.
            // Selection and undo history start afresh in the new one.
            const QString t = Text();
            SetWidget(Build(newStyle));
            SetTextQt(t);
        } else {
            SyncStyle(newStyle);
            if (text_) {
                const bool wrap = !(newStyle & (ES_AUTOHSCROLL | WS_HSCROLL));
                text_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
                // Scroll bars given or taken away later take effect too.
                text_->setVerticalScrollBarPolicy((newStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
                text_->setHorizontalScrollBarPolicy(
                    (newStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            }
        }
    }

    // ---- primitives on the toolkit widget (toolkit positions) ----

    QString Text() const {
        if (line_) return line_->text();
        if (text_) return text_->toPlainText();
        return {};
    }

    // Replaces the text without notifying or setting modified_, because QtChanged does nothing
    // while quiet_ is up. Callers that owe the owner a notification send it themselves.
    void SetTextQt(const QString& t) {
        QuietScope q(quiet_);
        if (line_) line_->setText(t);
        if (text_) text_->setPlainText(t);
    }

    int Cursor() const {
        if (line_) return line_->cursorPosition();
        if (text_) return text_->textCursor().position();
        return 0;
    }

    // QLineEdit tells where the selection lies but not at which end it began. The anchor is the
    // end where the cursor is not: for a selection from 2 to 5 with the cursor at 2, it is 5.
    int Anchor() const {
        if (line_) {
            if (!line_->hasSelectedText()) return line_->cursorPosition();
            const int s = line_->selectionStart();
            const int e = s + int(line_->selectedText().size());
            return line_->cursorPosition() == s ? e : s;
        }
        if (text_) return text_->textCursor().anchor();
        return 0;
    }

    // Sets both ends in toolkit positions, pulled into the text first. The cursor may lie before
    // the anchor, and that direction is kept.
    void Select(int anchor, int cursor) {
        const int n = int(Text().size());
        anchor = std::clamp(anchor, 0, n);
        cursor = std::clamp(cursor, 0, n);
        QuietScope q(quiet_);
        if (line_) {
            if (anchor == cursor) {
                line_->setCursorPosition(cursor);
            } else {
                // A negative length puts the cursor at the front: anchor 5 and cursor 2 give a
                // length of -3.
                line_->setSelection(anchor, cursor - anchor);
            }
        }
        if (text_) {
            QTextCursor c = text_->textCursor();
            c.setPosition(anchor);
            c.setPosition(cursor, QTextCursor::KeepAnchor);
            text_->setTextCursor(c);
        }
    }

    // Replaces the selection with t (no rules applied).
    void InsertQt(const QString& t) {
        // Both calls remove the selection first, so an empty t simply deletes it. ClearSel relies
        // on that.
        if (line_) line_->insert(t);
        if (text_) text_->textCursor().insertText(t);
    }

    // ---- Windows form of texts and positions ----

    std::string ToWin(const QString& q) const {
        std::string out = core::FromQt(q);
        if (!multi_) return out;
        std::string crlf;
        crlf.reserve(out.size() + 16);
        for (char c : out) {
            // Working on single bytes is enough here: the second byte of a GBK character is 0x40
            // or higher, so a '\n' byte is a real line break.
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return crlf;
    }

    QString FromWin(const std::string& gbk) const {
        QString q = core::ToQt(gbk);
        if (multi_) {
            // The pairs go first. Replacing single '\r' first would turn each "\r\n" into two line
            // breaks.
            q.replace("\r\n", "\n");
            q.replace('\r', '\n');
        }
        return q;
    }

    // The size of one character as Windows counts it: 1 for ASCII, 2 for others, and 2 for a line
    // break in a multi-line edit, which leaves as "\r\n".
    int Bytes(QChar c) const {
        if (c == '\n') return multi_ ? 2 : 1;
        return c.unicode() < 0x80 ? 1 : 2;
    }

    // Adds up the characters before qtPos. In a multi-line edit holding "a中\nb", position 3 gives
    // 1 + 2 + 2 = 5. A position past the end gives the total.
    int ToBytes(int qtPos) const {
        const QString t = Text();
        int b = 0;
        for (int i = 0; i < t.size() && i < qtPos; ++i) b += Bytes(t[i]);
        return b;
    }

    // A byte position inside a character or a line break rounds to its start.
    int ToQtPos(int bytes) const {
        // A negative position means the end of the text, which is how EM_SETSEL with 0 and -1
        // selects everything.
        if (bytes < 0) return int(Text().size());
        const QString t = Text();
        int b = 0;
        int i = 0;
        for (; i < t.size(); ++i) {
            const int n = Bytes(t[i]);
            // For "中a", byte 1 lies inside the first character and gives position 0, byte 2 gives
            // 1 and byte 3 gives 2.
            if (b + n > bytes) break;
            b += n;
        }
        return i;
    }

    int TotalBytes() const { return ToBytes(int(Text().size())); }

    // ---- lines (after wrapping) ----

    struct Line {
        int start = 0;  // toolkit position
        // Does not count the line break.
        int length = 0;
    };

    // Works out the visible lines from the text on every call, so nothing has to be kept up to
    // date, at the price of laying out the whole text when wrapping is on. The result has at least
    // one entry, which LineOf and OnLineLength depend on.
    std::vector<Line> Lines() const {
        std::vector<Line> out;
        const QString t = Text();
        if (!multi_ || !text_) {
            out.push_back({0, int(t.size())});
            return out;
        }
        const bool wrap = text_->lineWrapMode() == QPlainTextEdit::WidgetWidth;
        // The layout must use the width the widget itself wraps at: the viewport less the document
        // margin on both sides. It is kept at 1 or more for a very narrow window.
        const int width =
            std::max(1, text_->viewport()->width() - 2 * int(text_->document()->documentMargin()));
        int pos = 0;
        const QStringList paras = t.split('\n');
        for (const QString& para : paras) {
            // An empty paragraph still counts as a line. "ab\n\ncd" gives the starts 0, 3 and 4
            // with the lengths 2, 0 and 2.
            if (!wrap || para.isEmpty()) {
                out.push_back({pos, int(para.size())});
            } else {
                QTextLayout layout(para, text_->font());
                QTextOption opt;
                // The same wrap mode QPlainTextEdit uses by default, so that the lines break where
                // the widget breaks them.
                opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                layout.setTextOption(opt);
                layout.beginLayout();
                for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                    l.setLineWidth(width);
                    out.push_back({pos + l.textStart(), l.textLength()});
                }
                layout.endLayout();
            }
            // The extra one steps over the '\n' that split removed.
            pos += int(para.size()) + 1;
        }
        if (out.empty()) out.push_back({0, 0});
        return out;
    }

    int LineOf(int qtPos) const {
        const std::vector<Line> lines = Lines();
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].start > qtPos) return int(i) - 1;
        }
        return int(lines.size()) - 1;
    }

    // ---- changes ----

    // Every change made here notifies once at the end; changes the toolkit makes by itself
    // (keys replayed into it) notify through its signal.
    struct Change {
        // Keeps the old text for comparison and raises quiet_, so the toolkit's own signals during
        // the change are ignored by QtChanged.
        Change(EditCtl* e, bool user) : e_(e), user_(user), before_(e->Text()) { ++e_->quiet_; }
        ~Change() {
            // Lowered before the notifications, so that changes the owner makes in its handler are
            // noticed in their own right.
            --e_->quiet_;
            // A change that leaves the text as it was, such as Backspace at the start, tells
            // nobody. modified_ is set before Changed, so the owner already finds it with
            // EM_GETMODIFY.
            if (e_->Text() != before_) {
                if (user_) e_->modified_ = true;
                e_->Changed();
            }
        }
        EditCtl* e_;
        bool user_;
        QString before_;
    };

    void QtChanged() {
        if (quiet_) return;
        modified_ = true;
        Changed();
    }

    void Changed() {
        // The order is part of the Windows behaviour: EN_UPDATE comes before EN_CHANGE.
        Command(EN_UPDATE);
        Command(EN_CHANGE);
    }

    // The typed or pasted text as the style allows it, cut to the byte limit. Answers false
    // (after EN_MAXTEXT) when something did not fit.
    bool Fit(QString* t) {
        const std::uint32_t style = Style();
        if (style & ES_UPPERCASE) *t = AsciiCase(*t, true);
        if (style & ES_LOWERCASE) *t = AsciiCase(*t, false);
        const int selBytes = std::abs(ToBytes(Cursor()) - ToBytes(Anchor()));
        // The selection is about to be replaced, so its bytes count as free. With limit 10, 9
        // bytes in the edit and 4 of them selected, the room is 10 - (9 - 4) = 5. Three two-byte
        // characters are then cut to two.
        const int room = limit_ - (TotalBytes() - selBytes);
        int used = 0;
        int keep = 0;
        for (; keep < t->size(); ++keep) {
            const int n = Bytes((*t)[keep]);
            // Stops at whole characters, so a two-byte one is not split. If the text is already
            // over the limit, room is negative and nothing is kept.
            if (used + n > room) break;
            used += n;
        }
        if (keep < t->size()) {
            t->truncate(keep);
            Command(EN_MAXTEXT);
            return false;
        }
        return true;
    }

    // Changes ASCII letters only, where upper and lower case lie 32 apart. Other characters pass
    // unchanged.
    static QString AsciiCase(QString t, bool upper) {
        for (QChar& c : t) {
            const char16_t u = c.unicode();
            if (upper && u >= 'a' && u <= 'z') c = QChar(char16_t(u - 32));
            if (!upper && u >= 'A' && u <= 'Z') c = QChar(char16_t(u + 32));
        }
        return t;
    }

    // The way in for typed characters, including Enter and Tab in a multi-line edit. The checks
    // come before the Change is made, so refused input causes a beep and no notification of a
    // change.
    void TypeText(const QString& typed) {
        const std::uint32_t style = Style();
        if (style & ES_READONLY) {
            MessageBeep();
            return;
        }
        if (style & ES_NUMBER) {
            for (QChar c : typed) {
                // One character that is not a digit refuses the whole input.
                if (c < '0' || c > '9') {
                    MessageBeep();
                    return;
                }
            }
        }
        QString t = typed;
        // What fits in part is still inserted. The beep is for the case where nothing is left.
        if (!Fit(&t) && t.isEmpty()) {
            MessageBeep();
            return;
        }
        Change ch(this, true);
        InsertQt(t);
    }

    void Paste() {
        if (Style() & ES_READONLY) return;
        QString t = QApplication::clipboard()->text();
        if (!multi_) {
            // A single-line edit takes the clipboard only up to the first line break.
            const int cut = int(t.indexOf(QRegularExpression("[\r\n]")));
            if (cut >= 0) t.truncate(cut);
        } else {
            t.replace("\r\n", "\n");
            t.replace('\r', '\n');
        }
        // Done before Fit, so that the bytes counted are those of the text that really goes in.
        t = core::ToQt(core::FromQt(t));  // only what GBK can hold
        if (t.isEmpty()) return;
        // The answer is not needed: Fit has already sent EN_MAXTEXT, and whatever is left is
        // pasted.
        Fit(&t);
        if (t.isEmpty()) {
            MessageBeep();
            return;
        }
        Change ch(this, true);
        InsertQt(t);
    }

    QString SelectedQt() const {
        const int a = Anchor(), c = Cursor();
        // Cut from Text() because QTextCursor's selectedText marks paragraph ends with U+2029 and
        // not with '\n'.
        return Text().mid(std::min(a, c), std::abs(a - c));
    }

    void Copy() {
        // Hidden text must not reach the clipboard in the clear.
        if (line_ && line_->echoMode() == QLineEdit::Password) return;
        const QString s = SelectedQt();
        // With nothing selected the clipboard keeps what it had.
        if (!s.isEmpty()) QApplication::clipboard()->setText(s);
    }

    // Deletes the selection. The user flag decides whether the deletion sets modified_.
    void ClearSel(bool user) {
        if (Style() & ES_READONLY) return;
        if (Anchor() == Cursor()) return;
        Change ch(this, user);
        InsertQt(QString());
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        using Handler = bool (EditCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
        // Built once and shared by all edits, since it holds member pointers and no object. The
        // Handler type also picks the right overload of OnChar and OnKeyDown, which exist in a
        // second form without the result pointer.
        static const MessageTable<Handler> kTable = {
            {WM_CREATE, &EditCtl::OnCreate},
            {WM_SETTEXT, &EditCtl::OnSetText},
            {WM_GETTEXT, &EditCtl::OnGetText},
            {WM_GETTEXTLENGTH, &EditCtl::OnGetTextLength},
            {WM_GETDLGCODE, &EditCtl::OnGetDlgCode},
            {EM_GETSEL, &EditCtl::OnGetSel},
            {EM_SETSEL, &EditCtl::OnSetSel},
            {EM_REPLACESEL, &EditCtl::OnReplaceSel},
            {EM_LIMITTEXT, &EditCtl::OnLimitText},
            {EM_GETLIMITTEXT, &EditCtl::OnGetLimitText},
            {EM_GETMODIFY, &EditCtl::OnGetModify},
            {EM_SETMODIFY, &EditCtl::OnSetModify},
            {EM_CANUNDO, &EditCtl::OnCanUndo},
            {EM_UNDO, &EditCtl::OnUndo},
            {WM_UNDO, &EditCtl::OnUndo},
            {EM_EMPTYUNDOBUFFER, &EditCtl::OnEmptyUndoBuffer},
            {EM_SETREADONLY, &EditCtl::OnSetReadOnly},
            {EM_SETPASSWORDCHAR, &EditCtl::OnSetPasswordChar},
            {EM_GETPASSWORDCHAR, &EditCtl::OnGetPasswordChar},
            {EM_GETLINECOUNT, &EditCtl::OnGetLineCount},
            {EM_LINEINDEX, &EditCtl::OnLineIndex},
            {EM_LINEFROMCHAR, &EditCtl::OnLineFromChar},
            {EM_LINELENGTH, &EditCtl::OnLineLength},
            {EM_GETLINE, &EditCtl::OnGetLine},
            {EM_GETFIRSTVISIBLELINE, &EditCtl::OnGetFirstVisibleLine},
            {EM_LINESCROLL, &EditCtl::OnLineScroll},
            {EM_SCROLL, &EditCtl::OnScroll},
            {EM_SCROLLCARET, &EditCtl::OnScrollCaret},
            {EM_SETMARGINS, &EditCtl::OnSetMargins},
            {EM_GETMARGINS, &EditCtl::OnGetMargins},
            {EM_GETRECT, &EditCtl::OnFormattingRect},
            {EM_SETRECT, &EditCtl::OnFormattingRect},
            {EM_SETRECTNP, &EditCtl::OnFormattingRect},
            {EM_SETTABSTOPS, &EditCtl::OnSetTabStops},
            {EM_POSFROMCHAR, &EditCtl::OnPosFromChar},
            {EM_CHARFROMPOS, &EditCtl::OnCharFromPos},
            {WM_CUT, &EditCtl::OnCut},
            {WM_COPY, &EditCtl::OnCopy},
            {WM_PASTE, &EditCtl::OnPaste},
            {WM_CLEAR, &EditCtl::OnClear},
            {WM_CHAR, &EditCtl::OnChar},
            {WM_KEYDOWN, &EditCtl::OnKeyDown},
            {WM_KEYUP, &EditCtl::OnKeyUp},
        };
        // A message without an entry answers false, which leaves it unhandled here.
        if (const Handler handler = kTable.Find(message))
            return (this->*handler)(message, wParam, lParam, r);
        return false;
    }

  private:
    // The handlers of the table in OnMessage.
    bool OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* /*r*/) {
        // The first text goes in without notifications and without the byte limit. Answering false
        // lets the creation take its usual course.
        auto* cs = UnpackPtr<const CREATESTRUCT>(lParam);
        if (cs && cs->lpszName) {
            QString t = FromWin(cs->lpszName);
            if (cs->style & ES_UPPERCASE) t = AsciiCase(t, true);
            if (cs->style & ES_LOWERCASE) t = AsciiCase(t, false);
            SetTextQt(t);
        }
        return false;
    }

    bool OnSetText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        CommonProc(message, wParam, lParam);  // the core keeps the text too
        const char* s = UnpackPtr<const char>(lParam);
        QString t = FromWin(s ? s : "");
        if (Style() & ES_UPPERCASE) t = AsciiCase(t, true);
        if (Style() & ES_LOWERCASE) t = AsciiCase(t, false);
        // Compared before the new text goes in, and after the case change, so that setting the
        // same text again does not notify.
        const bool changed = t != Text();
        SetTextQt(t);
        Select(0, 0);
        // Text set by the program counts as unmodified, and the flag is cleared before the owner
        // can ask for it in EN_CHANGE.
        modified_ = false;
        // A multi-line edit does not tell about texts set this way.
        if (changed && !multi_) Changed();
        *r = 1;
        return true;
    }

    bool OnGetText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        char* buf = UnpackPtr<char>(lParam);
        const std::size_t max = std::size_t(wParam);
        if (!buf || max == 0) {
            *r = 0;
            return true;
        }
        const std::string t = ToWin(Text());
        // The caller's size includes the terminator, so at most max - 1 bytes of text are copied.
        // A size of 0 was turned away above, before the subtraction could wrap.
        const std::size_t n = base::CharBoundary(t, max - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = 0;
        *r = LRESULT(n);
        return true;
    }

    bool OnGetTextLength(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = LRESULT(ToWin(Text()).size());
        return true;
    }

    bool OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit also claims Enter and Tab, which the dialog would otherwise use to
        // press a button or move the focus.
        if (multi_) *r |= DLGC_WANTALLKEYS;
        return true;
    }

    bool OnGetSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int a = ToBytes(Anchor()), c = ToBytes(Cursor());
        // The ends are reported in text order, wherever the caret is. The optional outputs take
        // full 32-bit values, while the packed result holds 16 bits for each end and stops at
        // 0xFFFF.
        const int s = std::min(a, c), e = std::max(a, c);
        if (wParam) *UnpackPtr<std::uint32_t>(wParam) = std::uint32_t(s);
        if (lParam) *UnpackPtr<std::uint32_t>(lParam) = std::uint32_t(e);
        *r = LRESULT(std::uint32_t(
            MAKELONG(std::uint16_t(std::min(s, 0xFFFF)), std::uint16_t(std::min(e, 0xFFFF)))));
        return true;
    }

    bool OnSetSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int s = int(std::intptr_t(wParam));
        const int e = int(lParam);
        // A start of -1 drops the selection and leaves the caret where it is.
        if (s == -1) {
            Select(Cursor(), Cursor());
        } else {
            const int qs = ToQtPos(s), qe = ToQtPos(e);
            // The start becomes the anchor and the end the caret, so a start greater than the end
            // puts the caret in front.
            Select(qs, qe);
        }
        *r = 0;
        return true;
    }

    bool OnReplaceSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        const char* s = UnpackPtr<const char>(lParam);
        // A null text is taken as empty and so deletes the selection.
        QString t = FromWin(s ? s : "");
        Fit(&t);
        // Counts as a user's change: it sets modified_ and notifies if the text really differs.
        // The notifications go out when ch is destroyed, at the end of the method.
        Change ch(this, true);
        InsertQt(t);
        *r = 0;
        return true;
    }

    bool OnLimitText(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int n = int(wParam);
        // Zero or less asks for the largest limit. Text already in the edit is not cut; the limit
        // works on later input through Fit.
        limit_ = n <= 0 ? kEditMaxLimit : n;
        *r = 0;
        return true;
    }

    bool OnGetLimitText(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = limit_;
        return true;
    }

    bool OnGetModify(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = modified_ ? 1 : 0;
        return true;
    }

    bool OnSetModify(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        modified_ = wParam != 0;
        *r = 0;
        return true;
    }

    bool OnCanUndo(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = (line_ ? line_->isUndoAvailable() : text_ && text_->document()->isUndoAvailable()) ? 1
                                                                                                : 0;
        return true;
    }

    bool OnUndo(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        const bool can =
            line_ ? line_->isUndoAvailable() : text_ && text_->document()->isUndoAvailable();
        if (can && !(Style() & ES_READONLY)) {
            // Undoing is a change like any other: the owner hears of it once, and modified_ is set
            // if the text differs.
            Change ch(this, true);
            if (line_) line_->undo();
            if (text_) text_->undo();
        }
        *r = can ? 1 : 0;
        return true;
    }

    bool OnEmptyUndoBuffer(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        if (line_) {
            // QLineEdit has no call to forget its undo history, but setting the text does so. That
            // also moves the cursor, so both ends of the selection are saved and put back.
            const int a = Anchor(), c = Cursor();
            SetTextQt(line_->text());
            Select(a, c);
        }
        if (text_) text_->document()->clearUndoRedoStacks();
        *r = 0;
        return true;
    }

    bool OnSetReadOnly(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // ModifyStyle takes the bits to remove first and the bits to add second. SyncStyle then
        // reads the updated style.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0, 0);
        SyncStyle(Style());
        *r = 1;
        return true;
    }

    bool OnSetPasswordChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // Stored before the style changes, because SyncStyle looks at both the character and
        // ES_PASSWORD.
        passwordChar_ = char(wParam & 0xFF);
        if (!multi_)
            ModifyStyle(passwordChar_ ? 0 : ES_PASSWORD, passwordChar_ ? ES_PASSWORD : 0, 0);
        SyncStyle(Style());
        *r = 0;
        return true;
    }

    bool OnGetPasswordChar(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = (Style() & ES_PASSWORD) ? LRESULT(std::uint8_t(passwordChar_)) : 0;
        return true;
    }

    bool OnGetLineCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = LRESULT(Lines().size());
        return true;
    }

    bool OnLineIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int line = int(std::intptr_t(wParam));
        const std::vector<Line> lines = Lines();
        // A negative line number means the line with the caret. A number past the last line
        // answers -1.
        const int l = line < 0 ? LineOf(Cursor()) : line;
        *r = (l >= int(lines.size())) ? -1 : ToBytes(lines[std::size_t(l)].start);
        return true;
    }

    bool OnLineFromChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int at = int(std::intptr_t(wParam));
        // A negative position asks for the line where the selection starts.
        const int q = at < 0 ? std::min(Anchor(), Cursor()) : ToQtPos(at);
        *r = multi_ ? LineOf(q) : 0;
        return true;
    }

    bool OnLineLength(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // The parameter is a character position and not a line number. The length is that of the
        // line holding it, in bytes and without the line break.
        const int at = int(std::intptr_t(wParam));
        const int q = at < 0 ? Cursor() : ToQtPos(at);
        const std::vector<Line> lines = Lines();
        const Line& l = lines[std::size_t(LineOf(q))];
        *r = ToBytes(l.start + l.length) - ToBytes(l.start);
        return true;
    }

    bool OnGetLine(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        char* buf = UnpackPtr<char>(lParam);
        const std::vector<Line> lines = Lines();
        const int line = multi_ ? int(wParam) : 0;
        if (!buf || line < 0 || line >= int(lines.size())) {
            *r = 0;
            return true;
        }
        std::uint16_t max = 0;
        // The caller passes the buffer size in its first two bytes, and it must be read before the
        // text overwrites it. memcpy is used because the buffer may not be aligned for a 16-bit
        // read.
        std::memcpy(&max, buf, sizeof max);
        const Line& l = lines[std::size_t(line)];
        const std::string t = core::FromQt(Text().mid(l.start, l.length));
        const std::size_t n = base::CharBoundary(t, max);
        // No terminator is written, as EM_GETLINE works in Windows. The caller has to use the
        // returned length.
        std::memcpy(buf, t.data(), n);
        *r = LRESULT(n);
        return true;
    }

    bool OnGetFirstVisibleLine(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        if (text_) {
            *r = LineOf(text_->cursorForPosition(QPoint(0, 0)).position());
        } else {
            *r = 0;
        }
        return true;
    }

    bool OnLineScroll(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (text_) {
            // The vertical bar of a QPlainTextEdit counts lines, so lParam is added as it is. The
            // horizontal bar counts pixels, which is why wParam is multiplied by the average
            // character width.
            text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->value() + int(lParam));
            text_->horizontalScrollBar()->setValue(text_->horizontalScrollBar()->value() +
                                                   int(std::intptr_t(wParam)) *
                                                       text_->fontMetrics().averageCharWidth());
        }
        *r = multi_ ? 1 : 0;
        return true;
    }

    bool OnScroll(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        if (text_) {
            QScrollBar* sb = text_->verticalScrollBar();
            // Kept to work out how far the view really moved. At either end that can be less than
            // asked, or nothing.
            const int before = sb->value();
            switch (int(wParam)) {
                case SB_LINEUP:
                    sb->triggerAction(QAbstractSlider::SliderSingleStepSub);
                    break;
                case SB_LINEDOWN:
                    sb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                    break;
                case SB_PAGEUP:
                    sb->triggerAction(QAbstractSlider::SliderPageStepSub);
                    break;
                case SB_PAGEDOWN:
                    sb->triggerAction(QAbstractSlider::SliderPageStepAdd);
                    break;
                default:
                    break;
            }
            *r = LRESULT(
                std::uint32_t(MAKELONG(std::uint16_t(std::int16_t(sb->value() - before)), 1)));
        } else {
            *r = 0;
        }
        return true;
    }

    bool OnScrollCaret(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        if (text_) text_->ensureCursorVisible();
        *r = 1;
        return true;
    }

    bool OnSetMargins(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (line_) {
            QMargins m = line_->textMargins();
            // Bit 1 selects the left margin, taken from the low word, and bit 2 the right one,
            // from the high word. A margin not selected keeps its value.
            if (wParam & 1) m.setLeft(LOWORD(std::uint32_t(lParam)));
            if (wParam & 2) m.setRight(HIWORD(std::uint32_t(lParam)));
            line_->setTextMargins(m);
        }
        *r = 0;
        return true;
    }

    bool OnGetMargins(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        const QMargins m = line_ ? line_->textMargins() : QMargins();
        *r = MAKELONG(std::uint16_t(m.left()), std::uint16_t(m.right()));
        return true;
    }

    bool OnFormattingRect(UINT message, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        // Three messages share this handler. EM_GETRECT fills in the client area; the two that set
        // a rectangle change nothing.
        if (message == EM_GETRECT && lParam) {
            ui::GetClientRect(m_hWnd, UnpackPtr<Rect>(lParam));
        }
        *r = 0;
        return true;
    }

    bool OnSetTabStops(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 1;
        return true;
    }

    bool OnPosFromChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int q = ToQtPos(int(wParam));
        QRect rc;
        if (text_) {
            // A separate cursor on the same document, so that asking for a position does not move
            // the user's caret.
            QTextCursor c(text_->document());
            c.setPosition(std::min(q, int(Text().size())));
            rc = text_->cursorRect(c);
        } else if (line_) {
            // The line edit's text starts after its fixed inner margin of 2 pixels.
            const QFontMetrics fm(line_->font());
            // The text as shown, so that in a password field the width of the masking characters
            // is measured and not that of the hidden text.
            const QString shown = line_->displayText();
            const int x = 2 + line_->textMargins().left() + fm.horizontalAdvance(shown.left(q));
            rc = QRect(x, std::max(0, (line_->height() - fm.height()) / 2), 1, fm.height());
        }
        *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(rc.left()), std::uint16_t(rc.top()))));
        return true;
    }

    bool OnCharFromPos(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        int q = 0;
        // cursorForPosition wants viewport coordinates, while the message gives them relative to
        // the whole widget.
        if (text_) q = text_->cursorForPosition(text_->viewport()->mapFrom(text_, p)).position();
        if (line_) q = line_->cursorPositionAt(p);
        // The answer carries the byte position in the low word and the line number in the high
        // word.
        const int b = ToBytes(q);
        *r = LRESULT(
            std::uint32_t(MAKELONG(std::uint16_t(b), std::uint16_t(multi_ ? LineOf(q) : 0))));
        return true;
    }

    bool OnCut(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        // A password field refuses the whole cut. Copy would do nothing there, and deleting alone
        // would lose the text.
        if (!(line_ && line_->echoMode() == QLineEdit::Password)) {
            Copy();
            ClearSel(true);
        }
        *r = 0;
        return true;
    }

    bool OnCopy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        Copy();
        *r = 0;
        return true;
    }

    bool OnPaste(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        Paste();
        *r = 0;
        return true;
    }

    bool OnClear(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        ClearSel(true);
        *r = 0;
        return true;
    }

    bool OnChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // Calls the one-argument overload below, which does the work.
        OnChar(wParam);
        *r = 0;
        return true;
    }

    bool OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        OnKeyDown(message, wParam, lParam);
        *r = 0;
        return true;
    }

    bool OnKeyUp(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

  protected:
    void OnKeyDown(UINT message, WPARAM vk, LPARAM lParam) {
        // The top bit of the key state means the key is down now.
        const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
        const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
        switch (int(vk)) {
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
            case VK_HOME:
            case VK_END:
            case VK_PRIOR:
            case VK_NEXT:
                // Caret keys go to the toolkit without a Change, because they move the caret or
                // the selection and leave the text alone.
                ReplayKey(message, vk, lParam);
                break;
            case VK_DELETE:
                if (shift) {
                    // Sent as a message and not called directly, so the window procedure sees a
                    // keyboard cut just like one from a menu.
                    ui::SendMessage(m_hWnd, WM_CUT, 0, 0);
                } else if (!(Style() & ES_READONLY)) {
                    // While ch lives, the toolkit's signal is ignored, and the deletion is
                    // reported once when ch ends.
                    Change ch(this, true);
                    ReplayKey(message, vk, lParam);
                }
                break;
            case VK_INSERT:
                if (ctrl)
                    ui::SendMessage(m_hWnd, WM_COPY, 0, 0);
                else if (shift)
                    ui::SendMessage(m_hWnd, WM_PASTE, 0, 0);
                break;
            default:
                break;
        }
    }

    void OnChar(WPARAM ch) {
        // Control codes are handled before TakeChar. The bytes of a two-byte GBK character are
        // 0x40 or higher, so none of them can be taken for one of these codes.
        const unsigned c = unsigned(ch) & 0xFF;
        switch (c) {
            case 0x08:  // Backspace
                if (!(Style() & ES_READONLY)) {
                    Change chg(this, true);
                    ReplayKey(WM_KEYDOWN, VK_BACK, 0);
                }
                return;
            case 0x01:  // Ctrl+A
                // Anchor at the start and caret at the end of the text.
                Select(0, int(Text().size()));
                return;
            // A control key with a letter arrives as the letter's place in the alphabet: C is 3, V
            // is 22 (0x16), X is 24 (0x18) and Z is 26 (0x1A).
            case 0x03:
                ui::SendMessage(m_hWnd, WM_COPY, 0, 0);
                return;
            case 0x16:
                ui::SendMessage(m_hWnd, WM_PASTE, 0, 0);
                return;
            case 0x18:
                ui::SendMessage(m_hWnd, WM_CUT, 0, 0);
                return;
            case 0x1A:
                ui::SendMessage(m_hWnd, WM_UNDO, 0, 0);
                return;
            case '\r':
            case '\n':
                // Goes through TypeText, so the byte limit applies and the break costs two bytes.
                // A single-line edit ignores the key.
                if (multi_) TypeText("\n");
                return;
            case '\t':
                if (multi_) TypeText("\t");
                return;
            default:
                break;
        }
        const QString t = TakeChar(ch);
        // TakeChar may answer with nothing, and then there is nothing to type yet.
        if (!t.isEmpty()) TypeText(t);
    }

  private:
    // Exactly one of line_ and text_ is set once Build has run.
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    bool multi_ = false;
    bool modified_ = false;
    // In GBK bytes, with a line break in a multi-line edit counting as two.
    int limit_ = kEditDefaultLimit;
    char passwordChar_ = 0;
    // Above zero, QtChanged ignores the toolkit's signals. It is a count and not a flag because a
    // QuietScope may open inside a Change.
    int quiet_ = 0;
};

const bool kRegistered = [] {
    // Registered during static initialisation. The factory is called without arguments, and the
    // style reaches the new object later through MakeWidget.
    RegisterControlClass(WC_EDIT, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_IBEAM,
                         [] { return std::make_unique<EditCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
