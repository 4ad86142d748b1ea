// The rich edit class: text with per-run colours and fonts, appending through the selection,
// paragraph tab stops, read-only, background colour, word wrap, lines and positions (a
// double-byte character counts once, a paragraph break once), search, the event mask with
// EN_CHANGE, EN_SELCHANGE and EN_MSGFILTER, and links: web addresses shown as links, EN_LINK to
// the parent, and a click the parent leaves alone opening only http and https links.
#include "ui/ctl_richedit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <cstring>

#include "base/process.h"
#include "base/text.h"
#include "ctl_host.h"
#include "message_table.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui {

namespace {
// Runs a rich edit control on top of a QTextEdit. OnMessage looks each message up in a table and
// calls its handler, which converts between the Windows structures and Qt's cursors and formats.
// In the other direction the document and selection signals reach Changed and SelChanged, which
// notify the parent as far as mask_ asks for it. Handlers that alter text or formats without
// wanting those notifications hold a QuietScope on quiet_, and DetectLinks also sets detecting_
// because its own formatting raises the signals again. Clicked links end in OpenWebLink, whose
// opener can be replaced through a function-local static.
std::function<bool(const std::string&)>& LinkOpener() {
    static std::function<bool(const std::string&)> f;
    return f;
}
}  // namespace

// The link test comes before the choice of opener, so a replaced opener gets the same accepted
// links as the desktop would. The result is false for a refused link and otherwise whatever the
// opener answers.
bool OpenWebLink(const std::string& url) {
    if (!base::IsWebLink(url)) return false;  // never a file, a program or another scheme
    if (LinkOpener()) return LinkOpener()(url);
    return base::OpenWithDesktop(url);
}

// Passing an empty function restores the desktop opener, because OpenWebLink tests the stored
// function before calling it.
void SetWebLinkOpenerForTests(std::function<bool(const std::string&)> opener) {
    LinkOpener() = std::move(opener);
}

namespace ctl {
namespace {

// Three neighbouring custom properties are in use on text runs: UserProperty itself holds the
// protected flag, this one marks a link, and kLinkProperty + 1 marks a link that DetectLinks made.
// A new property must stay clear of all three.
constexpr int kLinkProperty = QTextFormat::UserProperty + 1;

// Carries a key or mouse message to the parent with EN_MSGFILTER. The header has to stay the first
// member, since the receiver gets a pointer to it and casts that to the whole structure.
struct MSGFILTER {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Goes out with EN_SELCHANGE; the header must come first here as well. seltyp is 1 when text is
// selected and 0 for a bare caret.
struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    std::uint16_t seltyp = 0;
};

// Character positions in this class are QTextDocument positions, where a paragraph break takes one
// place. Text handed out as bytes has CR LF at each break, so byte counts and positions differ:
// two paragraphs "ab" and "cd" end at position 5 but give 6 bytes. Keep the two kinds of number
// apart when adding a handler.
class RichEditCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        edit_ = new QTextEdit;
        edit_->setFrameShape(QFrame::NoFrame);
        // Formatting comes from messages, so anything the widget itself accepts from a paste or a
        // drop is reduced to plain text.
        edit_->setAcceptRichText(false);
        edit_->setUndoRedoEnabled(true);
        // Long lines run on without wrapping when the style asks for horizontal scrolling and the
        // control is multiline. A single-line control keeps wrapping to the widget's width.
        edit_->setLineWrapMode((cs.style & (WS_HSCROLL | ES_AUTOHSCROLL)) &&
                                       (cs.style & ES_MULTILINE)
                                   ? QTextEdit::NoWrap
                                   : QTextEdit::WidgetWidth);
        edit_->setVerticalScrollBarPolicy(
            (cs.style & WS_VSCROLL)
                ? ((cs.style & ES_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                : Qt::ScrollBarAlwaysOff);
        edit_->setHorizontalScrollBarPolicy((cs.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
        edit_->setReadOnly(cs.style & ES_READONLY);
        // The Tab key has to stay in the control, since OnChar inserts it as a character.
        edit_->setTabChangesFocus(false);
        // Qt emits contentsChange for formatting too, with the touched characters counted as both
        // removed and added. The test on the counts therefore doesn't hold back format changes;
        // quiet_ and detecting_ do that inside Changed.
        QObject::connect(edit_->document(), &QTextDocument::contentsChange, edit_,
                         [this](int, int removed, int added) {
                             if (removed || added) Changed();
                         });
        // The caret can move without a selection changing, and the reverse, so both signals are
        // needed. One action may raise both; SelChanged drops the second by comparing ranges.
        QObject::connect(edit_, &QTextEdit::selectionChanged, edit_, [this] { SelChanged(); });
        QObject::connect(edit_, &QTextEdit::cursorPositionChanged, edit_, [this] { SelChanged(); });
        return edit_;
    }
    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override { return WM_CTLCOLOREDIT; }
    void OnFocus(bool gained) override { Command(gained ? EN_SETFOCUS : EN_KILLFOCUS); }
    void ApplyColors(const CtlColors&) override {}  // the control keeps its own colours

    // Links are marked before the notifications go out, so a parent that reads formats in
    // EN_CHANGE sees them in their final state. The merges in DetectLinks raise contentsChange
    // again, and the first test stops that from recursing.
    void Changed() {
        if (quiet_ || detecting_) return;
        if (autoUrl_) DetectLinks();
        if (mask_ & ENM_UPDATE) Command(EN_UPDATE);
        if (mask_ & ENM_CHANGE) Command(EN_CHANGE);
    }

    // Sends EN_SELCHANGE when the range differs from the last one reported. While quiet_ is set or
    // the mask bit is off, lastSel_ isn't updated either, so it holds the last range the parent
    // was told.
    void SelChanged() {
        if (quiet_ || !(mask_ & ENM_SELCHANGE)) return;
        const QTextCursor c = edit_->textCursor();
        SELCHANGE sc;
        sc.chrg.cpMin = c.selectionStart();
        sc.chrg.cpMax = c.selectionEnd();
        sc.seltyp = c.hasSelection() ? 1 : 0;
        if (sc.chrg.cpMin == lastSel_.cpMin && sc.chrg.cpMax == lastSel_.cpMax) return;
        // Stored before Notify, so that a parent which causes another signal with the same range
        // from inside its handler is not notified twice.
        lastSel_ = sc.chrg;
        Notify(&sc.nmhdr, EN_SELCHANGE);
    }

    // Qt counts the closing paragraph separator of the document, which is no text: an empty
    // document has a characterCount of 1 and a length of 0.
    int Length() const { return edit_->document()->characterCount() - 1; }

    // Brings a position into 0..Length(). A negative one means the end, so -1 can be used as an
    // open upper bound.
    int Clip(int cp) const { return cp < 0 ? Length() : std::min(cp, Length()); }

    // Three cases: 0 and -1 select everything, a negative start puts the caret at the end, and
    // other pairs are clipped. With ten characters, (3, -1) selects 3..10 and (4, 50) selects
    // 4..10. The anchor goes to a and the caret to b, so a reversed pair keeps its direction.
    void SetSel(int a, int b) {
        QTextCursor c = edit_->textCursor();
        if (a == 0 && b == -1) {
            a = 0;
            b = Length();
        } else if (a < 0) {
            a = b = Length();  // the end: how text is appended
        } else {
            b = Clip(b);
            a = Clip(a);
        }
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        edit_->setTextCursor(c);
    }

    // Turns document text into the byte form that callers get, with CR LF at each break. Selected
    // text from a QTextCursor marks breaks with Unicode separators where toPlainText has line
    // feeds, so the separators are unified first. "a", break, "b" comes out as 4 bytes.
    std::string ToWin(QString t) const {
        t.replace(QChar::ParagraphSeparator, '\n');
        t.replace(QChar::LineSeparator, '\n');
        std::string g = core::FromQt(t);
        std::string out;
        out.reserve(g.size() + 16);
        for (char ch : g) {
            if (ch == '\n') out += '\r';
            out += ch;
        }
        return out;
    }

    // Brings incoming text to one line feed per break; a null pointer gives empty text. The pair
    // CR LF must be replaced before a lone CR, otherwise each pair would turn into two breaks.
    static QString FromWin(const char* s) {
        QString q = core::ToQt(s ? s : "");
        q.replace("\r\n", "\n");
        q.replace('\r', '\n');
        return q;
    }

    // The result has one QChar for each document position, so an index into this string can be
    // used as a cursor position and the other way round. DetectLinks, LinkMouse and OnGetTextRange
    // rely on that.
    QString Plain() const { return edit_->document()->toPlainText(); }

    // ---- formats ----

    QTextCharFormat FromCharFormat(const CHARFORMAT& cf) const {
        // Properties are set just for attributes named in dwMask. The callers merge the result
        // into existing formats, and a property that isn't set leaves the text's own value alone.
        QTextCharFormat f;
        if (cf.dwMask & CFM_BOLD)
            f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
        // Comes after the bold flag and overrides it when both are given. Weights are reduced to
        // two steps: 500 becomes normal and 700 becomes bold.
        if (cf.dwMask & CFM_WEIGHT && cf.wWeight)
            f.setFontWeight(cf.wWeight >= 600 ? QFont::Bold : QFont::Normal);
        if (cf.dwMask & CFM_ITALIC) f.setFontItalic((cf.dwEffects & CFE_ITALIC) != 0);
        if (cf.dwMask & CFM_UNDERLINE) f.setFontUnderline((cf.dwEffects & CFE_UNDERLINE) != 0);
        if (cf.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut((cf.dwEffects & CFE_STRIKEOUT) != 0);
        if (cf.dwMask & CFM_COLOR) {
            if (cf.dwEffects & CFE_AUTOCOLOR) {
                f.clearForeground();
                f.setProperty(QTextFormat::ForegroundBrush, QVariant());
            } else {
                f.setForeground(ToColor(cf.crTextColor));
            }
        }
        if (cf.dwMask & CFM_BACKCOLOR) {
            if (cf.dwEffects & CFE_AUTOBACKCOLOR)
                f.clearBackground();
            else
                f.setBackground(ToColor(cf.crBackColor));
        }
        // yHeight is in twentieths of a point, so 180 gives 9 points. Zero or a negative height
        // leaves the size alone.
        if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) f.setFontPointSize(cf.yHeight / 20.0);
        // The face name is resolved by creating a temporary font and asking it for its family. The
        // height has no influence on the result, as the family is all that is taken. The font
        // handle belongs to this block and is deleted once the family has been read.
        if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
            LOGFONT lf;
            SetFaceName(&lf, cf.szFaceName);
            lf.lfHeight = -12;
            HFONT h = CreateFontIndirect(lf);
            f.setFontFamilies(QStringList{FontOf(h).family()});
            DeleteObject(h);
        }
        // LinkAt and ToCharFormat look at the custom property and not at the anchor flag, so both
        // are set together. kLinkProperty + 1 stays unset, which keeps the clearing pass of
        // DetectLinks away from links the program made.
        if (cf.dwMask & CFM_LINK) {
            f.setAnchor((cf.dwEffects & CFE_LINK) != 0);
            f.setProperty(kLinkProperty, (cf.dwEffects & CFE_LINK) != 0);
        }
        if (cf.dwMask & CFM_PROTECTED)
            f.setProperty(QTextFormat::UserProperty, (cf.dwEffects & CFE_PROTECTED) != 0);
        return f;
    }

    // The reverse of FromCharFormat. The mask names all the attributes filled in here;
    // OnGetCharFormat later takes out the ones that vary within a selection.
    void ToCharFormat(const QTextCharFormat& f, CHARFORMAT* cf) const {
        cf->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE |
                     CFM_FACE | CFM_CHARSET | CFM_LINK | CFM_PROTECTED;
        cf->dwEffects = 0;
        if (f.fontWeight() >= QFont::DemiBold) cf->dwEffects |= CFE_BOLD;
        if (f.fontItalic()) cf->dwEffects |= CFE_ITALIC;
        // DetectLinks underlines its links for display. That underline is left out here, so a link
        // is reported as CFE_LINK without CFE_UNDERLINE.
        if (f.fontUnderline() && !f.property(kLinkProperty).toBool())
            cf->dwEffects |= CFE_UNDERLINE;
        if (f.fontStrikeOut()) cf->dwEffects |= CFE_STRIKEOUT;
        if (f.property(kLinkProperty).toBool()) cf->dwEffects |= CFE_LINK;
        if (f.property(QTextFormat::UserProperty).toBool()) cf->dwEffects |= CFE_PROTECTED;
        if (f.hasProperty(QTextFormat::ForegroundBrush)) {
            cf->crTextColor = FromColor(f.foreground().color());
        } else {
            cf->dwEffects |= CFE_AUTOCOLOR;
            cf->crTextColor = GetSysColor(COLOR_WINDOWTEXT);
        }
        // A run without its own size reports 0 or less, and then the control's font decides. The
        // size goes back in twentieths of a point, rounded: 10.5 points give 210.
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : FontOf(font()).pointSizeF();
        cf->yHeight = std::int32_t(pt * 20 + 0.5);
        cf->bCharSet = 134;
        const QStringList fam = f.fontFamilies().toStringList();
        const std::string face =
            core::FromQt(fam.isEmpty() ? FontOf(font()).family() : fam.front());
        // Clearing the field first and copying at most one byte less than its size leaves a
        // terminating zero after a long name too.
        std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
        std::memcpy(cf->szFaceName, face.data(), std::min(face.size(), sizeof cf->szFaceName - 1));
    }

    // Web addresses become links (and stop being ones when edited away).
    void DetectLinks() {
        // Rebuilds the automatic links over the whole document: the first pass takes the marks off
        // the old ones, the second marks what matches now. An address that was edited until it no
        // longer matches loses its link in this way. detecting_ stops Changed from calling back in
        // here, and the quiet scope stops notifications about the formatting.
        detecting_ = true;
        QuietScope q(quiet_);
        QTextCursor all(edit_->document());
        // Taken once for both passes. They change formats and no characters, so the offsets found
        // in this copy stay right for the document.
        const QString text = Plain();
        // Compiled once and shared by all controls. After the prefix an address needs at least one
        // more character and runs until white space, an angle bracket, a quote, or a character
        // from the two listed ranges. Those hold CJK punctuation and full-width forms, so a
        // full-width comma right after an address ends it.
        static const QRegularExpression re(
            "(?:https?://|ftp://|www\\.)[^\\s\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}<>\"']+",
            QRegularExpression::CaseInsensitiveOption);
        // Clear earlier automatic links.
        for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // Runs without the automatic mark are skipped, so links set through
                // EM_SETCHARFORMAT survive this pass.
                if (fr.charFormat().property(kLinkProperty + 1).toBool()) {
                    QTextCursor c(edit_->document());
                    c.setPosition(fr.position());
                    c.setPosition(fr.position() + fr.length(), QTextCursor::KeepAnchor);
                    QTextCharFormat f;
                    // The values are written out as false because a merge changes just the
                    // properties that are present in the format; leaving them out would keep the
                    // old link.
                    f.setAnchor(false);
                    f.setProperty(kLinkProperty, false);
                    f.setProperty(kLinkProperty + 1, false);
                    f.setFontUnderline(false);
                    f.clearForeground();
                    c.mergeCharFormat(f);
                }
            }
        }
        for (auto m = re.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            QTextCursor c(edit_->document());
            // The match offsets serve directly as document positions, with the end exclusive, as
            // the cursor expects it.
            c.setPosition(int(hit.capturedStart()));
            c.setPosition(int(hit.capturedEnd()), QTextCursor::KeepAnchor);
            QTextCharFormat f;
            f.setAnchor(true);
            f.setProperty(kLinkProperty, true);
            // This mark lets the clearing pass of the next run recognise the link as its own.
            f.setProperty(kLinkProperty + 1, true);
            f.setFontUnderline(true);
            f.setForeground(QColor(0, 0, 255));
            c.mergeCharFormat(f);
        }
        detecting_ = false;
    }

    // The link run around a character position: [start, end) and its text.
    bool LinkAt(int cp, CHARRANGE* range) const {
        // The search looks through the runs of one paragraph. A run is a stretch with a single
        // format, so a link in which one part is bold consists of several runs, and the range
        // covers just the part around cp. The end is exclusive: a run at 5 with length 4 covers 5
        // to 8.
        const QTextBlock b = edit_->document()->findBlock(cp);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (cp >= fr.position() && cp < fr.position() + fr.length() &&
                fr.charFormat().property(kLinkProperty).toBool()) {
                range->cpMin = fr.position();
                range->cpMax = fr.position() + fr.length();
                return true;
            }
        }
        return false;
    }

    // The point is relative to the control, while Qt expects viewport coordinates, hence the
    // mapping. Qt answers with the nearest position, so a point beside or below the text gives a
    // position too.
    int CharAt(Point client) const {
        const QPoint vp = edit_->viewport()->mapFrom(edit_, QPoint(client.x, client.y));
        return edit_->cursorForPosition(vp).position();
    }

    // Mouse messages over a link go to the parent as EN_LINK; a click it leaves alone opens
    // the link when it is a web address. Answers true when the message is taken.
    bool LinkMouse(UINT message, WPARAM wParam, LPARAM lParam) {
        const Point p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const QPoint vp = edit_->viewport()->mapFrom(edit_, QPoint(p.x, p.y));
        const QRect caret = edit_->cursorRect(edit_->cursorForPosition(vp));
        // cursorForPosition snaps to the nearest text, so a click in the empty area below a
        // closing link would seem to hit it. The pointer may be at most one caret height away from
        // the middle of the caret: with a height of 16 and a middle at 20, a click at 50 is too
        // far off.
        if (std::abs(caret.center().y() - vp.y()) > caret.height()) return false;
        CHARRANGE range;
        if (!LinkAt(CharAt(p), &range)) return false;
        LRESULT answer = 0;
        // Without ENM_LINK the parent isn't asked and the answer remains 0, so a click then opens
        // the link straight away.
        if (mask_ & ENM_LINK) {
            ENLINK el;
            el.msg = message;
            el.wParam = wParam;
            el.lParam = lParam;
            el.chrg = range;
            answer = Notify(&el.nmhdr, EN_LINK);
        }
        // Opening takes a release over a link after an earlier press on one, and a parent that
        // answered 0. A nonzero answer means that the parent dealt with the click.
        if (answer == 0 && message == WM_LBUTTONUP && linkPressed_) {
            const std::string url =
                core::FromQt(Plain().mid(range.cpMin, range.cpMax - range.cpMin));
            std::string target = url;
            if (base::EqualsNoCase(std::string_view(target).substr(0, 4), "www."))
                target = "http://" + target;
            OpenWebLink(target);
        }
        // The flag changes after the test above, because the release has to see what the press
        // left behind.
        if (message == WM_LBUTTONDOWN) linkPressed_ = true;
        if (message == WM_LBUTTONUP) linkPressed_ = false;
        return answer != 0;
    }

    // Offers a message to the parent with EN_MSGFILTER and answers true when the parent wants it
    // dropped. Anything outside the key range counts as a mouse message, so the function must be
    // called for these two kinds alone. Each kind has its own mask bit, and without it the message
    // passes unasked.
    bool Filter(UINT message, WPARAM wParam, LPARAM lParam) {
        const bool key = message >= WM_KEYFIRST && message <= WM_KEYLAST;
        if (!((key && (mask_ & ENM_KEYEVENTS)) || (!key && (mask_ & ENM_MOUSEEVENTS))))
            return false;
        MSGFILTER mf;
        mf.msg = message;
        mf.wParam = wParam;
        mf.lParam = lParam;
        return Notify(&mf.nmhdr, EN_MSGFILTER) != 0;
    }

    // Replaces the selection with the text, or inserts at the caret if nothing is selected. The
    // editor's current format is passed in so that colours and fonts set for new text take effect.
    // With undo off, the document's undo is switched off around the insertion; Qt empties the undo
    // history at that point, so earlier steps are gone as well.
    void Insert(const QString& t, bool undo) {
        QTextCursor c = edit_->textCursor();
        if (!undo) edit_->document()->setUndoRedoEnabled(false);
        c.insertText(t, edit_->currentCharFormat());
        if (!undo) edit_->document()->setUndoRedoEnabled(true);
        // The cursor is a copy, so it is put back to move the visible caret behind the new text.
        edit_->setTextCursor(c);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override;

  private:
    // Null until MakeWidget has run; OnMessage declines messages until then.
    QTextEdit* edit_ = nullptr;
    // The ENM_ bits the parent asked for. At 0 the change, selection, link and filter
    // notifications stay off, while the focus commands are sent regardless.
    std::uint32_t mask_ = 0;
    // The ECO_ bits as last set by the program. They are stored and reported back, and
    // ECO_READONLY is the one that is applied to the widget.
    std::uint32_t options_ = 0;
    // The longest text that typing can reach, counted in document positions and tested in OnChar.
    int limit_ = 32767;
    // Nonzero while a QuietScope is open; Changed and SelChanged then do nothing.
    int quiet_ = 0;
    bool autoUrl_ = false;
    // True during DetectLinks, whose own format changes would otherwise start it again.
    bool detecting_ = false;
    // Set by a press over a link and read at the release, so that a release alone opens nothing.
    bool linkPressed_ = false;
    // No real selection has these values, so the first one is reported even if it is the caret at
    // 0.
    CHARRANGE lastSel_{-1, -1};

  private:
    // The handlers of the table in OnMessage.
    bool OnCreate(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextLength(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextLengthEx(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetSel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnExSetSel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetSel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnExGetSel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnReplaceSel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetSelText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextRange(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetCharFormat(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetCharFormat(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetParaFormat(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetParaFormat(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetBackgroundColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetReadOnly(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetOptions(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetOptions(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetTargetDevice(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetEventMask(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetEventMask(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnAutoUrlDetect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetAutoUrlDetect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnHideSelectionOrSetUndoLimit(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLimitText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetLimitText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnCanPaste(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetModify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetModify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnCanUndo(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnUndo(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnEmptyUndoBuffer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetLineCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLineFromChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLineIndex(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLineLength(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetLine(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnPosFromChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnCharFromPos(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnFindText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnScrollCaret(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLineScroll(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnVScroll(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetRedraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnCut(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnCopy(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnPaste(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnClear(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouse(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
};

// Puts the window's initial text in without telling the parent, which is still creating the
// control. False lets the usual handling of the message go on.
bool RichEditCtl::OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* /*r*/) {
    auto* cs = UnpackPtr<const CREATESTRUCT>(lParam);
    if (cs && cs->lpszName && *cs->lpszName) {
        QuietScope q(quiet_);
        edit_->setPlainText(FromWin(cs->lpszName));
    }
    return false;
}

bool RichEditCtl::OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // A multiline control asks for all keys, so that a dialog doesn't use Enter for its default
    // button.
    if (Style() & ES_MULTILINE) *r |= DLGC_WANTALLKEYS;
    return true;
}

// Replaces the whole text and clears the modified flag. The replacement runs quietly, which also
// switches off the detection in Changed, so links are looked for here explicitly.
bool RichEditCtl::OnSetText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    CommonProc(message, wParam, lParam);
    const QString t = FromWin(UnpackPtr<const char>(lParam));
    {
        QuietScope q(quiet_);
        edit_->setPlainText(t);
        edit_->document()->setModified(false);
        if (autoUrl_) DetectLinks();
    }
    // Sent once by hand after the quiet scope has closed, in place of whatever the separate
    // document signals would have caused.
    if (mask_ & ENM_CHANGE) Command(EN_CHANGE);
    *r = 1;
    return true;
}

// wParam is the size of the buffer including the terminating zero. Zero must be turned away first,
// since the subtraction below is unsigned and would wrap to a huge length. The answer counts the
// copied bytes without the terminator.
bool RichEditCtl::OnGetText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    char* buf = UnpackPtr<char>(lParam);
    if (!buf || wParam == 0) {
        *r = 0;
        return true;
    }
    const std::string t = ToWin(Plain());
    const std::size_t n = base::CharBoundary(t, std::size_t(wParam) - 1);
    std::memcpy(buf, t.data(), n);
    buf[n] = 0;
    *r = LRESULT(n);
    return true;
}

// Uses the same conversion as OnGetText, so a buffer of this many bytes plus one takes the
// complete text.
bool RichEditCtl::OnGetTextLength(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                  LRESULT* r) {
    *r = LRESULT(ToWin(Plain()).size());
    return true;
}

// Answers in bytes or in positions, depending on the flags; a missing structure counts as no
// flags.
bool RichEditCtl::OnGetTextLengthEx(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/,
                                    LRESULT* r) {
    auto* g = UnpackPtr<const GETTEXTLENGTHEX>(wParam);
    const std::uint32_t flags = g ? g->flags : 0;
    if (flags & 0x10) {  // GTL_NUMBYTES
        *r = LRESULT(ToWin(Plain()).size());
    } else {
        int n = Length();
        // Each break already counts as one position, and CR LF needs one more for it. Two
        // paragraphs of two characters give 5 positions and 6 with this flag.
        if (flags & 1) n += edit_->document()->blockCount() - 1;  // GTL_USECRLF
        *r = n;
    }
    return true;
}

bool RichEditCtl::OnSetSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    // The casts keep the sign, which SetSel needs to recognise -1.
    SetSel(int(std::intptr_t(wParam)), int(lParam));
    *r = 0;
    return true;
}

// The answer is where the selection really ends after clipping. Without a structure the selection
// stays and its present end is returned.
bool RichEditCtl::OnExSetSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* cr = UnpackPtr<const CHARRANGE>(lParam);
    if (cr) SetSel(cr->cpMin, cr->cpMax);
    const QTextCursor c = edit_->textCursor();
    *r = c.selectionEnd();
    return true;
}

// Gives the range in up to three ways. The two optional pointers receive the full values, while
// the answer packs both into 16 bits each and so can't express a position above 65535.
bool RichEditCtl::OnGetSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    const QTextCursor c = edit_->textCursor();
    if (wParam) *UnpackPtr<std::uint32_t>(wParam) = std::uint32_t(c.selectionStart());
    if (lParam) *UnpackPtr<std::uint32_t>(lParam) = std::uint32_t(c.selectionEnd());
    *r = LRESULT(std::uint32_t(
        MAKELONG(std::uint16_t(c.selectionStart()), std::uint16_t(c.selectionEnd()))));
    return true;
}

bool RichEditCtl::OnExGetSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* cr = UnpackPtr<CHARRANGE>(lParam);
    const QTextCursor c = edit_->textCursor();
    if (cr) {
        cr->cpMin = c.selectionStart();
        cr->cpMax = c.selectionEnd();
    }
    *r = 0;
    return true;
}

// A nonzero wParam makes the replacement undoable. Null text counts as empty and just deletes the
// selection. No quiet scope is used, so the parent hears of the change through Changed. The
// insertion works on the document, and a read-only widget therefore still takes text from the
// program.
bool RichEditCtl::OnReplaceSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    Insert(FromWin(UnpackPtr<const char>(lParam)), wParam != 0);
    if (autoUrl_) DetectLinks();
    *r = 0;
    return true;
}

// The message carries no buffer size, so the caller must provide room for the converted text plus
// a terminator, counting two bytes for each break. A null buffer gets just the length.
bool RichEditCtl::OnGetSelText(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    char* buf = UnpackPtr<char>(lParam);
    const std::string t = ToWin(edit_->textCursor().selectedText());
    if (buf) std::memcpy(buf, t.c_str(), t.size() + 1);
    *r = LRESULT(t.size());
    return true;
}

bool RichEditCtl::OnGetTextRange(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* tr = UnpackPtr<TEXTRANGE>(lParam);
    if (!tr || !tr->lpstrText) {
        *r = 0;
        return true;
    }
    // Clipping turns a maximum of -1 into the end of the text, so 0 and -1 fetch everything.
    // Reversed ends are put in order below. Here too the caller has to size the buffer for the
    // bytes, not the positions.
    const int a = Clip(tr->chrg.cpMin), b = Clip(tr->chrg.cpMax);
    const std::string t = ToWin(Plain().mid(std::min(a, b), std::abs(b - a)));
    std::memcpy(tr->lpstrText, t.c_str(), t.size() + 1);
    *r = LRESULT(t.size());
    return true;
}

bool RichEditCtl::OnSetCharFormat(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* cf = UnpackPtr<const CHARFORMAT>(lParam);
    if (!cf) {
        *r = 0;
        return true;
    }
    const QTextCharFormat f = FromCharFormat(*cf);
    // Merging formats raises contentsChange, which would reach the parent as EN_CHANGE although no
    // character changed.
    QuietScope q(quiet_);
    if (wParam & SCF_ALL) {
        // A separate cursor covers the document, so the user's own selection and caret stay where
        // they are. The current format is merged as well, for the text typed next.
        QTextCursor c(edit_->document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(f);
        edit_->mergeCurrentCharFormat(f);
    } else if (wParam & (SCF_SELECTION | SCF_WORD)) {
        QTextCursor c = edit_->textCursor();
        // The word is selected on a copy of the cursor and isn't highlighted in the widget.
        if (wParam & SCF_WORD) c.select(QTextCursor::WordUnderCursor);
        if (c.hasSelection()) c.mergeCharFormat(f);
        edit_->mergeCurrentCharFormat(f);
    } else {
        // The default format: what new text gets, and the document's font and colour.
        QTextCharFormat cur = edit_->currentCharFormat();
        // Merged onto the current format first, because setCurrentCharFormat replaces all
        // attributes and would lose those not named in the mask.
        cur.merge(f);
        edit_->setCurrentCharFormat(cur);
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            edit_->setTextColor(f.foreground().color());
    }
    *r = 1;
    return true;
}

bool RichEditCtl::OnGetCharFormat(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* cf = UnpackPtr<CHARFORMAT>(lParam);
    if (!cf) {
        *r = 0;
        return true;
    }
    const QTextCursor c = edit_->textCursor();
    QTextCharFormat f;
    if (wParam & SCF_SELECTION) {
        QTextCursor at = c;
        at.setPosition(c.selectionStart());
        // A cursor reports the format of the character before it, so it has to step over the first
        // selected one. For a selection 4..7 it moves to 5 and describes character 4.
        if (c.hasSelection()) at.movePosition(QTextCursor::NextCharacter);
        f = at.charFormat();
    } else {
        f = edit_->currentCharFormat();
    }
    ToCharFormat(f, cf);
    // As the control does, an attribute that differs within the selection leaves the
    // mask.
    if ((wParam & SCF_SELECTION) && c.hasSelection()) {
        // The first character has been read above, so the walk begins behind it. For 4..7 the
        // cursor starts at 5 and visits 6 and 7, which describe characters 5 and 6.
        QTextCursor at = c;
        at.setPosition(c.selectionStart() + 1);
        while (at.position() < c.selectionEnd()) {
            at.movePosition(QTextCursor::NextCharacter);
            CHARFORMAT other;
            ToCharFormat(at.charFormat(), &other);
            // The exclusive or leaves a bit set where the two characters differ. A bit once taken
            // from the mask isn't put back, so a single differing character is enough.
            const std::uint32_t effects = cf->dwEffects ^ other.dwEffects;
            if (effects & CFE_BOLD) cf->dwMask &= ~CFM_BOLD;
            if (effects & CFE_ITALIC) cf->dwMask &= ~CFM_ITALIC;
            if (effects & CFE_UNDERLINE) cf->dwMask &= ~CFM_UNDERLINE;
            if (effects & CFE_STRIKEOUT) cf->dwMask &= ~CFM_STRIKEOUT;
            if (effects & CFE_LINK) cf->dwMask &= ~CFM_LINK;
            if (effects & CFE_PROTECTED) cf->dwMask &= ~CFM_PROTECTED;
            // The automatic colour is compared as a flag too, since a run coloured explicitly can
            // have the same value as the system text colour.
            if (other.crTextColor != cf->crTextColor || (effects & CFE_AUTOCOLOR))
                cf->dwMask &= ~CFM_COLOR;
            if (other.yHeight != cf->yHeight) cf->dwMask &= ~CFM_SIZE;
            if (std::strcmp(other.szFaceName, cf->szFaceName) != 0) cf->dwMask &= ~CFM_FACE;
        }
    }
    *r = LRESULT(cf->dwMask);
    return true;
}

// Applies the masked attributes to the paragraphs touched by the selection, or to the caret's
// paragraph. Measures come in twips, 1440 to the inch, and are turned into pixels at 96 per inch:
// 720 becomes 48.
bool RichEditCtl::OnSetParaFormat(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* pf = UnpackPtr<const PARAFORMAT>(lParam);
    if (!pf) {
        *r = 0;
        return true;
    }
    QTextBlockFormat bf;
    if (pf->dwMask & PFM_ALIGNMENT) {
        bf.setAlignment(pf->wAlignment == PFA_RIGHT    ? Qt::AlignRight
                        : pf->wAlignment == PFA_CENTER ? Qt::AlignHCenter
                                                       : Qt::AlignLeft);
    }
    if (pf->dwMask & PFM_TABSTOPS) {
        QList<QTextOption::Tab> tabs;
        // The count comes from the caller, so it is limited to the size of the array before the
        // entries are read.
        for (int i = 0; i < std::clamp<int>(pf->cTabCount, 0, MAX_TAB_STOPS); ++i)
            tabs.append(QTextOption::Tab(pf->rgxTabs[i] * 96.0 / 1440.0, QTextOption::LeftTab));
        bf.setTabPositions(tabs);
        // The paragraph format holds just the listed stops. The first one is also made the
        // widget's general tab distance, which affects the other paragraphs too.
        if (!tabs.isEmpty()) edit_->setTabStopDistance(pf->rgxTabs[0] * 96.0 / 1440.0);
    }
    if (pf->dwMask & PFM_STARTINDENT) bf.setLeftMargin(pf->dxStartIndent * 96.0 / 1440.0);
    if (pf->dwMask & PFM_RIGHTINDENT) bf.setRightMargin(pf->dxRightIndent * 96.0 / 1440.0);
    QuietScope q(quiet_);
    QTextCursor c = edit_->textCursor();
    c.mergeBlockFormat(bf);
    *r = 1;
    return true;
}

// Reports alignment and tab stops of the caret's paragraph, and the mask says so; indents are not
// filled in. Tab positions go back to twips with rounding, so 48 pixels give 720.
bool RichEditCtl::OnGetParaFormat(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* pf = UnpackPtr<PARAFORMAT>(lParam);
    if (!pf) {
        *r = 0;
        return true;
    }
    const QTextBlockFormat bf = edit_->textCursor().blockFormat();
    pf->dwMask = PFM_ALIGNMENT | PFM_TABSTOPS;
    pf->wAlignment = (bf.alignment() & Qt::AlignRight)     ? PFA_RIGHT
                     : (bf.alignment() & Qt::AlignHCenter) ? PFA_CENTER
                                                           : PFA_LEFT;
    const auto tabs = bf.tabPositions();
    // Capped at the array's size, which the loop below depends on.
    pf->cTabCount = std::int16_t(std::min<int>(int(tabs.size()), MAX_TAB_STOPS));
    for (int i = 0; i < pf->cTabCount; ++i)
        pf->rgxTabs[i] = std::int32_t(tabs[i].position * 1440.0 / 96.0 + 0.5);
    *r = LRESULT(pf->dwMask);
    return true;
}

bool RichEditCtl::OnSetBackgroundColor(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    // Read before the palette is replaced, because the answer is the former colour.
    const QColor old = edit_->palette().color(QPalette::Base);
    QPalette pal = edit_->palette();
    // A nonzero wParam selects the system's window colour and lParam is then ignored.
    pal.setColor(QPalette::Base,
                 wParam ? ToColor(GetSysColor(COLOR_WINDOW)) : ToColor(COLORREF(lParam)));
    edit_->setPalette(pal);
    *r = LRESULT(FromColor(old));
    return true;
}

bool RichEditCtl::OnSetReadOnly(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    edit_->setReadOnly(wParam != 0);
    // The window style is kept in step with the widget, so code that looks at ES_READONLY sees the
    // current state.
    ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0, 0);
    *r = 1;
    return true;
}

// wParam says how the new bits combine with the stored ones: with 5 stored, OR with 2 gives 7 and
// AND with 4 gives 4. An unknown operation leaves them as they are. The answer is the resulting
// set.
bool RichEditCtl::OnSetOptions(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    const std::uint32_t opt = std::uint32_t(lParam);
    switch (wParam) {
        case ECOOP_SET:
            options_ = opt;
            break;
        case ECOOP_OR:
            options_ |= opt;
            break;
        case ECOOP_AND:
            options_ &= opt;
            break;
        case ECOOP_XOR:
            options_ ^= opt;
            break;
        default:
            break;
    }
    edit_->setReadOnly(options_ & ECO_READONLY);
    *r = LRESULT(options_);
    return true;
}

// EM_SETREADONLY changes the widget without touching options_, so the widget's present state is
// added to the stored bits.
bool RichEditCtl::OnGetOptions(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = LRESULT(options_ | (edit_->isReadOnly() ? ECO_READONLY : 0));
    return true;
}

bool RichEditCtl::OnSetTargetDevice(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam,
                                    LRESULT* r) {
    // Used here as the switch for word wrap: a line width of 0 wraps at the window's edge, any
    // other value turns wrapping off.
    edit_->setLineWrapMode(lParam == 0 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    *r = 1;
    return true;
}

// The old mask is the answer, so a caller can silence the control for a while and then restore it.
bool RichEditCtl::OnSetEventMask(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = LRESULT(mask_);
    mask_ = std::uint32_t(lParam);
    return true;
}

bool RichEditCtl::OnGetEventMask(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = LRESULT(mask_);
    return true;
}

// Switching on marks the addresses already in the text. Switching off stops further detection and
// leaves existing links as they are.
bool RichEditCtl::OnAutoUrlDetect(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    autoUrl_ = wParam != 0;
    if (autoUrl_) DetectLinks();
    *r = 0;
    return true;
}

bool RichEditCtl::OnGetAutoUrlDetect(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                     LRESULT* r) {
    *r = autoUrl_ ? 1 : 0;
    return true;
}

// Both messages are accepted without effect; the answer is 0.
bool RichEditCtl::OnHideSelectionOrSetUndoLimit(UINT /*message*/, WPARAM /*wParam*/,
                                                LPARAM /*lParam*/, LRESULT* r) {
    *r = 0;
    return true;
}

// EM_EXLIMITTEXT passes the limit in lParam and EM_LIMITTEXT in wParam, so the one that is
// positive wins. If neither is, the limit becomes 65536. Text that is already longer isn't cut.
bool RichEditCtl::OnLimitText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    limit_ = lParam > 0 ? int(lParam) : (wParam > 0 ? int(wParam) : 65536);
    *r = 0;
    return true;
}

bool RichEditCtl::OnGetLimitText(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = limit_;
    return true;
}

bool RichEditCtl::OnCanPaste(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = (!edit_->isReadOnly() && !QApplication::clipboard()->text().isEmpty()) ? 1 : 0;
    return true;
}

bool RichEditCtl::OnGetModify(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = edit_->document()->isModified() ? 1 : 0;
    return true;
}

bool RichEditCtl::OnSetModify(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    edit_->document()->setModified(wParam != 0);
    *r = 0;
    return true;
}

bool RichEditCtl::OnCanUndo(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = edit_->document()->isUndoAvailable() ? 1 : 0;
    return true;
}

// The answer is worked out before the undo, which may use up the last step.
bool RichEditCtl::OnUndo(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = edit_->document()->isUndoAvailable() ? 1 : 0;
    edit_->undo();
    return true;
}

bool RichEditCtl::OnEmptyUndoBuffer(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                    LRESULT* r) {
    edit_->document()->clearUndoRedoStacks();
    *r = 0;
    return true;
}

// A line is a paragraph for this and the other line messages. A paragraph that wraps over three
// rows on screen still counts as one, and an empty document has one line.
bool RichEditCtl::OnGetLineCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = edit_->document()->blockCount();
    return true;
}

// EM_EXLINEFROMCHAR has the position in lParam, EM_LINEFROMCHAR in wParam. A negative position
// asks for the line in which the selection starts. Numbers begin at 0.
bool RichEditCtl::OnLineFromChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    const int cp = int(std::intptr_t(message == EM_EXLINEFROMCHAR ? WPARAM(lParam) : wParam));
    const int at = cp < 0 ? edit_->textCursor().selectionStart() : Clip(cp);
    *r = edit_->document()->findBlock(at).blockNumber();
    return true;
}

// Gives the position of a line's first character. A negative number means the line with the caret,
// and a number past the last line answers -1.
bool RichEditCtl::OnLineIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    const int line = int(std::intptr_t(wParam));
    const QTextBlock b =
        line < 0 ? edit_->textCursor().block() : edit_->document()->findBlockByNumber(line);
    *r = b.isValid() ? b.position() : -1;
    return true;
}

// wParam is a character position and not a line number. Qt includes the paragraph separator in the
// block's length, so one is taken off.
bool RichEditCtl::OnLineLength(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    const int cp = int(std::intptr_t(wParam));
    const QTextBlock b =
        edit_->document()->findBlock(cp < 0 ? edit_->textCursor().position() : Clip(cp));
    *r = b.isValid() ? b.length() - 1 : 0;
    return true;
}

bool RichEditCtl::OnGetLine(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    char* buf = UnpackPtr<char>(lParam);
    const QTextBlock b = edit_->document()->findBlockByNumber(int(wParam));
    if (!buf || !b.isValid()) {
        *r = 0;
        return true;
    }
    // The caller stores the buffer size in its first two bytes, so it must be read out before the
    // text overwrites it. memcpy is used because a char buffer need not be aligned for a 16-bit
    // value.
    std::uint16_t max = 0;
    std::memcpy(&max, buf, sizeof max);
    std::string t = core::FromQt(b.text());
    if (b.next().isValid()) t += "\r";  // a rich edit line ends with its break
    // At most 1024 bytes are copied, whatever size the caller gave. No terminating zero is
    // written, so the caller has to go by the returned length.
    const std::size_t n = base::CharBoundary(t, std::min<std::size_t>(max, 1024));
    std::memcpy(buf, t.data(), n);
    *r = LRESULT(n);
    return true;
}

// The inverse of CharAt: the caret rectangle comes in viewport coordinates and is mapped back to
// the control. wParam points to the result, and lParam is the position.
bool RichEditCtl::OnPosFromChar(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* pt = UnpackPtr<Point>(wParam);
    QTextCursor c(edit_->document());
    c.setPosition(Clip(int(lParam)));
    const QRect rc = edit_->cursorRect(c);
    const QPoint p = edit_->viewport()->mapTo(edit_, rc.topLeft());
    if (pt) *pt = Point(p.x(), p.y());
    *r = 0;
    return true;
}

bool RichEditCtl::OnCharFromPos(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* pt = UnpackPtr<const Point>(lParam);
    *r = pt ? CharAt(*pt) : 0;
    return true;
}

// Searches from cpMin, downwards or upwards by FR_DOWN, and answers with the start of the hit or
// -1. Qt searches on to the document's edge, so the far end of the range is tested afterwards.
bool RichEditCtl::OnFindText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* ft = UnpackPtr<FINDTEXTEX>(lParam);
    if (!ft || !ft->lpstrText) {
        *r = -1;
        return true;
    }
    QTextDocument::FindFlags flags;
    if (wParam & FR_MATCHCASE) flags |= QTextDocument::FindCaseSensitively;
    if (wParam & FR_WHOLEWORD) flags |= QTextDocument::FindWholeWords;
    const bool down = (wParam & FR_DOWN) != 0;
    if (!down) flags |= QTextDocument::FindBackward;
    QTextCursor from(edit_->document());
    from.setPosition(Clip(ft->chrg.cpMin));
    const QTextCursor hit = edit_->document()->find(FromWin(ft->lpstrText), from, flags);
    const int limit = ft->chrg.cpMax < 0 ? Length() : Clip(ft->chrg.cpMax);
    // Going down, the whole hit must lie before the limit: for the range 0..10 a hit at 8..12 is
    // refused. Going up from 20 with cpMax 5, a hit that starts at 3 is refused.
    if (hit.isNull() || (down && hit.selectionEnd() > limit) ||
        (!down && hit.selectionStart() < std::min(limit, Clip(ft->chrg.cpMin)))) {
        *r = -1;
        return true;
    }
    // EM_FINDTEXT comes with the shorter structure that has no chrgText, so writing these fields
    // for it would run past the caller's memory.
    if (message == EM_FINDTEXTEX) {
        ft->chrgText.cpMin = hit.selectionStart();
        ft->chrgText.cpMax = hit.selectionEnd();
    }
    *r = hit.selectionStart();
    return true;
}

bool RichEditCtl::OnScrollCaret(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT* r) {
    edit_->ensureCursorVisible();
    *r = 0;
    return true;
}

bool RichEditCtl::OnLineScroll(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    // The scroll bar counts pixels, so lines are multiplied by the line spacing: 3 lines at a
    // spacing of 16 move 48. A negative count scrolls up, and the scroll bar limits the value to
    // its range.
    edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->value() +
                                         int(lParam) * QFontMetrics(edit_->font()).lineSpacing());
    *r = 1;
    return true;
}

bool RichEditCtl::OnVScroll(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    // The action is in the low word of wParam. Four actions are carried out; others are taken and
    // do nothing.
    if (LOWORD(std::uint32_t(wParam)) == SB_BOTTOM) {
        edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
    } else if (LOWORD(std::uint32_t(wParam)) == SB_TOP) {
        edit_->verticalScrollBar()->setValue(0);
    } else if (LOWORD(std::uint32_t(wParam)) == SB_LINEDOWN) {
        edit_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (LOWORD(std::uint32_t(wParam)) == SB_LINEUP) {
        edit_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    }
    *r = 0;
    return true;
}

bool RichEditCtl::OnSetRedraw(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* /*r*/) {
    edit_->setUpdatesEnabled(wParam != 0);
    // False passes the message on, so the general handling of redraw still takes place.
    return false;
}

bool RichEditCtl::OnCut(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    // The test is made here because the message can also come from outside and from the key
    // handlers. OnCopy needs none, as it changes nothing.
    if (!edit_->isReadOnly()) edit_->cut();
    *r = 0;
    return true;
}

bool RichEditCtl::OnCopy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    edit_->copy();
    *r = 0;
    return true;
}

bool RichEditCtl::OnPaste(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    if (!edit_->isReadOnly()) {
        // The trip to bytes and back puts the clipboard text through the same conversion as text
        // read out of the control, so what is shown matches what a later read returns.
        const QString t = core::ToQt(core::FromQt(QApplication::clipboard()->text()));
        Insert(t, true);
    }
    *r = 0;
    return true;
}

bool RichEditCtl::OnClear(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    // textCursor returns a copy, but it works on the same document, so the removal takes effect.
    if (!edit_->isReadOnly()) edit_->textCursor().removeSelectedText();
    *r = 0;
    return true;
}

// The parent's filter goes first and can keep a message from reaching the link code. False at the
// end leaves the message to its normal handling, such as moving the caret.
bool RichEditCtl::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (Filter(message, wParam, lParam)) {
        *r = 0;
        return true;
    }
    if (LinkMouse(message, wParam, lParam)) {
        *r = 0;
        return true;
    }
    return false;
}

bool RichEditCtl::OnMouseWheel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    ReplayWheel(wParam, lParam);
    *r = 0;
    return true;
}

// Handles editing and movement keys; typed text arrives separately in OnChar. The parent's filter
// can take the key before any of this.
bool RichEditCtl::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (Filter(message, wParam, lParam)) {
        *r = 0;
        return true;
    }
    const int vk = int(wParam);
    const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    // Shift+Delete has to be tested ahead of the plain Delete in the last branch. The clipboard
    // keys are sent as messages to the window, so they take the same path, with the same read-only
    // tests, as a request from outside.
    if (vk == VK_DELETE && shift)
        ui::SendMessage(m_hWnd, WM_CUT, 0, 0);
    else if (vk == VK_INSERT && ctrl)
        ui::SendMessage(m_hWnd, WM_COPY, 0, 0);
    else if (vk == VK_INSERT && shift)
        ui::SendMessage(m_hWnd, WM_PASTE, 0, 0);
    else if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME ||
             vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_DELETE)
        ReplayKey(message, wParam, lParam);
    *r = 0;
    // Keys without a branch above are taken as well. Backspace is one of them and is carried out
    // by OnChar.
    return true;
}

bool RichEditCtl::OnKeyUp(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = 0;
    return true;
}

bool RichEditCtl::OnChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (Filter(message, wParam, lParam)) {
        *r = 0;
        return true;
    }
    // Ctrl with a letter arrives as the letter's place in the alphabet: A is 0x01, C is 0x03, V is
    // 0x16, X is 0x18 and Z is 0x1A. Such codes must be caught before the last branch, which
    // inserts text.
    const unsigned c = unsigned(wParam) & 0xFF;
    if (c == 0x08) {
        // Replayed as a key press so that the widget does the deleting, be it the selection or the
        // character before the caret.
        if (!edit_->isReadOnly()) ReplayKey(WM_KEYDOWN, VK_BACK, 0);
    } else if (c == 0x01) {
        edit_->selectAll();
    } else if (c == 0x03) {
        ui::SendMessage(m_hWnd, WM_COPY, 0, 0);
    } else if (c == 0x16) {
        ui::SendMessage(m_hWnd, WM_PASTE, 0, 0);
    } else if (c == 0x18) {
        ui::SendMessage(m_hWnd, WM_CUT, 0, 0);
    } else if (c == 0x1A) {
        ui::SendMessage(m_hWnd, WM_UNDO, 0, 0);
    } else if (c == '\r' || c == '\n') {
        // A single-line control swallows Enter without inserting a break.
        if (!edit_->isReadOnly() && (Style() & ES_MULTILINE)) Insert("\n", true);
    } else if (c == '\t') {
        if (!edit_->isReadOnly()) Insert("\t", true);
    } else {
        // TakeChar can return an empty text, and then nothing is inserted. The limit is tested
        // against the length before the insertion, so a selection about to be replaced still
        // counts: at the limit, typing over selected text is refused.
        const QString t = TakeChar(wParam);
        if (!t.isEmpty() && !edit_->isReadOnly() && Length() + int(t.size()) <= limit_)
            Insert(t, true);
    }
    *r = 0;
    return true;
}

// Finds the handler for a message and calls it on this object. A handler's false and a message
// missing from the table mean the same to the caller: not handled here.
bool RichEditCtl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (!edit_) return false;
    using Handler = bool (RichEditCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
    // Built at the first message and shared by all controls; it holds member pointers and no
    // state. Some handlers appear under two messages and either treat them alike or look at the
    // message number.
    static const MessageTable<Handler> kTable = {
        {WM_CREATE, &RichEditCtl::OnCreate},
        {WM_GETDLGCODE, &RichEditCtl::OnGetDlgCode},
        {WM_SETTEXT, &RichEditCtl::OnSetText},
        {WM_GETTEXT, &RichEditCtl::OnGetText},
        {WM_GETTEXTLENGTH, &RichEditCtl::OnGetTextLength},
        {EM_GETTEXTLENGTHEX, &RichEditCtl::OnGetTextLengthEx},
        {EM_SETSEL, &RichEditCtl::OnSetSel},
        {EM_EXSETSEL, &RichEditCtl::OnExSetSel},
        {EM_GETSEL, &RichEditCtl::OnGetSel},
        {EM_EXGETSEL, &RichEditCtl::OnExGetSel},
        {EM_REPLACESEL, &RichEditCtl::OnReplaceSel},
        {EM_GETSELTEXT, &RichEditCtl::OnGetSelText},
        {EM_GETTEXTRANGE, &RichEditCtl::OnGetTextRange},
        {EM_SETCHARFORMAT, &RichEditCtl::OnSetCharFormat},
        {EM_GETCHARFORMAT, &RichEditCtl::OnGetCharFormat},
        {EM_SETPARAFORMAT, &RichEditCtl::OnSetParaFormat},
        {EM_GETPARAFORMAT, &RichEditCtl::OnGetParaFormat},
        {EM_SETBKGNDCOLOR, &RichEditCtl::OnSetBackgroundColor},
        {EM_SETREADONLY, &RichEditCtl::OnSetReadOnly},
        {EM_SETOPTIONS, &RichEditCtl::OnSetOptions},
        {EM_GETOPTIONS, &RichEditCtl::OnGetOptions},
        {EM_SETTARGETDEVICE, &RichEditCtl::OnSetTargetDevice},
        {EM_SETEVENTMASK, &RichEditCtl::OnSetEventMask},
        {EM_GETEVENTMASK, &RichEditCtl::OnGetEventMask},
        {EM_AUTOURLDETECT, &RichEditCtl::OnAutoUrlDetect},
        {EM_GETAUTOURLDETECT, &RichEditCtl::OnGetAutoUrlDetect},
        {EM_HIDESELECTION, &RichEditCtl::OnHideSelectionOrSetUndoLimit},
        {EM_SETUNDOLIMIT, &RichEditCtl::OnHideSelectionOrSetUndoLimit},
        {EM_EXLIMITTEXT, &RichEditCtl::OnLimitText},
        {EM_LIMITTEXT, &RichEditCtl::OnLimitText},
        {EM_GETLIMITTEXT, &RichEditCtl::OnGetLimitText},
        {EM_CANPASTE, &RichEditCtl::OnCanPaste},
        {EM_GETMODIFY, &RichEditCtl::OnGetModify},
        {EM_SETMODIFY, &RichEditCtl::OnSetModify},
        {EM_CANUNDO, &RichEditCtl::OnCanUndo},
        {EM_UNDO, &RichEditCtl::OnUndo},
        {WM_UNDO, &RichEditCtl::OnUndo},
        {EM_EMPTYUNDOBUFFER, &RichEditCtl::OnEmptyUndoBuffer},
        {EM_GETLINECOUNT, &RichEditCtl::OnGetLineCount},
        {EM_EXLINEFROMCHAR, &RichEditCtl::OnLineFromChar},
        {EM_LINEFROMCHAR, &RichEditCtl::OnLineFromChar},
        {EM_LINEINDEX, &RichEditCtl::OnLineIndex},
        {EM_LINELENGTH, &RichEditCtl::OnLineLength},
        {EM_GETLINE, &RichEditCtl::OnGetLine},
        {EM_POSFROMCHAR, &RichEditCtl::OnPosFromChar},
        {EM_CHARFROMPOS, &RichEditCtl::OnCharFromPos},
        {EM_FINDTEXT, &RichEditCtl::OnFindText},
        {EM_FINDTEXTEX, &RichEditCtl::OnFindText},
        {EM_SCROLLCARET, &RichEditCtl::OnScrollCaret},
        {EM_LINESCROLL, &RichEditCtl::OnLineScroll},
        {WM_VSCROLL, &RichEditCtl::OnVScroll},
        {WM_SETREDRAW, &RichEditCtl::OnSetRedraw},
        {WM_CUT, &RichEditCtl::OnCut},
        {WM_COPY, &RichEditCtl::OnCopy},
        {WM_PASTE, &RichEditCtl::OnPaste},
        {WM_CLEAR, &RichEditCtl::OnClear},
        {WM_LBUTTONDOWN, &RichEditCtl::OnMouse},
        {WM_LBUTTONUP, &RichEditCtl::OnMouse},
        {WM_LBUTTONDBLCLK, &RichEditCtl::OnMouse},
        {WM_RBUTTONDOWN, &RichEditCtl::OnMouse},
        {WM_RBUTTONUP, &RichEditCtl::OnMouse},
        {WM_MOUSEMOVE, &RichEditCtl::OnMouse},
        {WM_MOUSEWHEEL, &RichEditCtl::OnMouseWheel},
        {WM_KEYDOWN, &RichEditCtl::OnKeyDown},
        {WM_KEYUP, &RichEditCtl::OnKeyUp},
        {WM_CHAR, &RichEditCtl::OnChar},
    };
    if (const Handler handler = kTable.Find(message))
        return (this->*handler)(message, wParam, lParam, r);
    return false;
}

const bool kRegistered = [] {
    // Both class names create the same control, so a window made under either name behaves the
    // same.
    for (const char* name : {RICHEDIT_CLASS, RICHEDIT_CLASS10}) {
        RegisterControlClass(name, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_IBEAM,
                             [] { return std::make_unique<RichEditCtl>(); });
    }
    return true;
}();

}  // namespace
}  // namespace ctl
}  // namespace ui
