// Edits: typing with the Windows rules (byte limit in GBK, digits only, case, read-only), the
// change notifications, selections and lines counted in GBK bytes, clipboard commands and
// subclass filters over typed and synthetic characters.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ctl_test_util.h"

namespace ctltest {
namespace {

// Drives edit controls by window messages, simulated keys and the Edit wrapper, then compares
// their text, byte positions and the notifications that the parent window recorded. The fixture's
// helper hands most tests a focused edit with an emptied record, so an exact list of codes comes
// from the test's own steps. Typed text goes to the focused window and is followed by Pump, so
// results are read after queued events have run. Lengths, limits and selections are GBK byte
// counts, with two bytes for a Chinese character, while line ends count as two bytes, CR and LF.
class EditTest : public CtlTest {
  protected:
    // The record is cleared last because gaining the focus sends EN_SETFOCUS, which would
    // otherwise stand at the front of each compared list. A test that sets text after this call
    // has to clear the record again, as a single-line edit notifies for that too.
    HWND MakeEdit(std::uint32_t style = ES_AUTOHSCROLL, const Rect& r = Rect(10, 10, 210, 34)) {
        HWND e = Make(WC_EDIT, style | WS_TABSTOP, r, "", 200);
        SetFocus(e);
        Pump();
        parent.notes.clear();
        return e;
    }
    // There is no window argument: the characters reach whichever control has the focus, so that
    // has to be set first.
    static void Type(const std::string& gbk) {
        test::TypeText(gbk);
        Pump();
    }
};

TEST_F(EditTest, TypingNotifiesUpdateThenChangeAndSetsModified) {
    HWND e = MakeEdit();
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 0);
    Type("ab");
    EXPECT_EQ(GetWindowText(e), "ab");
    // Each typed character brings its own pair, update before change, so two characters give four
    // codes.
    EXPECT_EQ(parent.Codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(SendMessage(e, EM_GETMODIFY, 0, 0), 1);
    test::KeyPress(VK_BACK);
    Pump();
    EXPECT_EQ(GetWindowText(e), "a");
    // Two typed characters and one deletion make three changes.
    EXPECT_EQ(parent.Count(WM_COMMAND, EN_CHANGE), 3);
}

TEST_F(EditTest, FocusNotifications) {
    HWND a = Make(WC_EDIT, 0, Rect(10, 10, 100, 30), "", 1);
    HWND b = Make(WC_EDIT, 0, Rect(10, 40, 100, 60), "", 2);
    SetFocus(a);
    SetFocus(b);
    Pump();
    // Exactly three: the first edit reports its loss of focus before the second reports its gain.
    ASSERT_EQ(parent.notes.size(), 3u);
    EXPECT_EQ(parent.notes[0].code, EN_SETFOCUS);
    EXPECT_EQ(parent.notes[0].from, a);
    EXPECT_EQ(parent.notes[1].code, EN_KILLFOCUS);
    EXPECT_EQ(parent.notes[1].from, a);
    EXPECT_EQ(parent.notes[2].code, EN_SETFOCUS);
    EXPECT_EQ(parent.notes[2].from, b);
}

TEST_F(EditTest, LimitCountsGbkBytesAndNeverSplitsACharacter) {
    HWND e = MakeEdit();
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
    Type("ab中文");  // 2 + 2 = 4 bytes fit, the second character needs 2 more
    EXPECT_EQ(GetWindowText(e), "ab中");
    EXPECT_EQ(GetWindowTextLength(e), 4);
    // The refused character reports EN_MAXTEXT once, though one of its two bytes would still have
    // fitted.
    EXPECT_EQ(parent.Count(WM_COMMAND, EN_MAXTEXT), 1);
    Type("c");  // the last byte
    EXPECT_EQ(GetWindowText(e), "ab中c");
    Type("d");
    EXPECT_EQ(GetWindowText(e), "ab中c");
    EXPECT_EQ(parent.Count(WM_COMMAND, EN_MAXTEXT), 2);
    // Over a selection the replaced bytes count as free.
    SendMessage(e, EM_SETSEL, 2, 4);
    // The text is at its limit of 5 bytes, but bytes 2 to 4 are selected: 5 - 2 + 2 = 5, so the
    // new character fits.
    Type("文");
    EXPECT_EQ(GetWindowText(e), "ab文c");
    // WM_SETTEXT is not limited.
    SetWindowText(e, "0123456789");
    EXPECT_EQ(GetWindowTextLength(e), 10);
}

TEST_F(EditTest, StyleRulesForTypedCharacters) {
    struct Case {
        const char* name;
        std::uint32_t style;
        std::string typed;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"number", ES_NUMBER, "1a2 3", "123"},      {"upper case", ES_UPPERCASE, "abC1", "ABC1"},
        {"lower case", ES_LOWERCASE, "AbC", "abc"}, {"read only", ES_READONLY, "xyz", ""},
        {"chinese", 0, "中文abc", "中文abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = MakeEdit(c.style);
        Type(c.typed);
        EXPECT_EQ(GetWindowText(e), c.result);
        // Only the read-only case has an empty result. Refused typing must leave no trace at all,
        // neither a change nor any other notification.
        if (c.result.empty()) {
            EXPECT_TRUE(parent.notes.empty());
        }
        DestroyWindow(e);
    }
}

TEST_F(EditTest, SelectionAndReplaceCountBytes) {
    HWND e = MakeEdit();
    SetWindowText(e, "中a文");
    parent.notes.clear();
    // The text is 2 + 1 + 2 bytes, so the range 2 to 3 holds just the letter between the two
    // Chinese characters.
    SendMessage(e, EM_SETSEL, 2, 3);
    std::uint32_t s = 0, t = 0;
    // The message answers twice: through the two pointers, and packed with the start in the low
    // word and the end in the high word.
    const auto packed = std::uint32_t(SendMessage(e, EM_GETSEL, WPARAM(&s), LPARAM(&t)));
    EXPECT_EQ(s, 2u);
    EXPECT_EQ(t, 3u);
    EXPECT_EQ(packed, 2u | (3u << 16));
    Edit edit;
    ASSERT_TRUE(edit.Attach(e));
    edit.ReplaceSel("bb");
    EXPECT_EQ(edit.GetWindowText(), "中bb文");
    EXPECT_TRUE(edit.GetModify());
    EXPECT_EQ(parent.Codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    int a = 0, b = 0;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 4);  // the caret after the replacement
    EXPECT_EQ(b, 4);
    // An end of -1 stands for the end of the text, here 2 + 2 + 2 = 6 bytes.
    edit.SetSel(0, -1);  // all
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 6);
    // A position inside a double-byte character goes to its start.
    edit.SetSel(1, 1);
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    edit.Detach();
}

TEST_F(EditTest, SetTextNotifiesSingleLineOnlyAndClearsModified) {
    HWND single = MakeEdit();
    Type("x");
    parent.notes.clear();
    SetWindowText(single, "新");
    EXPECT_EQ(parent.Codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    // Typing had set the modified flag; replacing the whole text by code resets it although the
    // change is notified.
    EXPECT_EQ(SendMessage(single, EM_GETMODIFY, 0, 0), 0);
    HWND multi =
        Make(WC_EDIT, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, Rect(10, 50, 210, 150), "", 201);
    parent.notes.clear();
    SetWindowText(multi, "a\r\nb");
    EXPECT_TRUE(parent.notes.empty());
}

TEST_F(EditTest, MultiLineLinesUseCrLfAndBytes) {
    HWND e = Make(WC_EDIT, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                  Rect(10, 10, 300, 200), "", 300);
    Edit edit;
    ASSERT_TRUE(edit.Attach(e));
    edit.SetWindowText("l1\r\n中文2\r\n");
    EXPECT_EQ(edit.GetWindowTextLength(), 2 + 2 + 5 + 2);
    EXPECT_EQ(edit.GetWindowText(), "l1\r\n中文2\r\n");
    // The closing line break opens a third, empty line.
    EXPECT_EQ(edit.GetLineCount(), 3);
    // The first line takes bytes 0 and 1 and its break 2 and 3, so the second starts at 4. Its
    // five bytes and break end at 10, so the third starts at 11.
    EXPECT_EQ(edit.LineIndex(1), 4);
    EXPECT_EQ(edit.LineIndex(2), 11);
    EXPECT_EQ(edit.LineIndex(3), -1);
    // The argument is a character position, not a line number: 4 lies in the second line.
    EXPECT_EQ(edit.LineLength(4), 5);
    EXPECT_EQ(edit.LineFromChar(6), 1);
    EXPECT_EQ(edit.GetLine(1), "中文2");
    EXPECT_EQ(edit.GetLine(1, 3), "中");  // never half a character
    SetFocus(e);
    edit.SetSel(-1, -1);
    edit.SetSel(11, 11);
    Type("z");
    // A lone CR typed into the edit is stored as CR LF, as the text read back below shows.
    SendMessage(e, WM_CHAR, '\r', 1);
    Type("y");
    EXPECT_EQ(edit.GetWindowText(), "l1\r\n中文2\r\nz\r\ny");
    edit.Detach();
}

TEST_F(EditTest, ScrollBarsFollowLaterStyleChanges) {
    HWND e = Make(WC_EDIT, ES_MULTILINE | WS_VSCROLL, Rect(10, 10, 80, 60), "", 302);
    auto* text = qobject_cast<QPlainTextEdit*>(Widget(e));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The widget pointer taken above is read again after each change, so the new style has to
    // reach the existing widget.
    ModifyStyle(e, WS_VSCROLL, 0, SWP_FRAMECHANGED);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    ModifyStyle(e, 0, WS_VSCROLL, SWP_FRAMECHANGED);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST_F(EditTest, WrappedLinesCount) {
    HWND e = Make(WC_EDIT, ES_MULTILINE, Rect(10, 10, 80, 200), "", 301);
    SetWindowText(e, "一二三四五六七八九十一二三四五六七八九十");
    // The text holds no line break and the style has no ES_AUTOHSCROLL, so more than one line can
    // only come from wrapping in the 70 pixel width.
    EXPECT_GT(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
    SetWindowText(e, "short");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(EditTest, ClipboardCommandsGoThroughMessagesAndTheLimit) {
    HWND e = MakeEdit();
    SetWindowText(e, "hello");
    SendMessage(e, EM_SETSEL, 1, 3);
    test::KeyDown(VK_CONTROL);
    test::KeyPress('X');
    test::KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(GetWindowText(e), "hlo");
    EXPECT_EQ(core::FromQt(QApplication::clipboard()->text()), "el");
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    // The limit leaves 5 - 3 = 2 bytes, enough for one Chinese character. The line break and what
    // follows it never get in.
    QApplication::clipboard()->setText(core::ToQt("中文\r\nnext"));
    SendMessage(e, EM_SETSEL, 3, 3);
    SendMessage(e, WM_PASTE, 0, 0);
    // One line only, and what fits: 3 + 2 bytes.
    EXPECT_EQ(GetWindowText(e), "hlo中");
    EXPECT_GE(parent.Count(WM_COMMAND, EN_MAXTEXT), 1);
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_CLEAR, 0, 0);
    EXPECT_EQ(GetWindowText(e), "");
    EXPECT_EQ(SendMessage(e, EM_CANUNDO, 0, 0), 1);
    // Undo brings back the text as it was before WM_CLEAR, not as it was before the paste.
    SendMessage(e, EM_UNDO, 0, 0);
    EXPECT_EQ(GetWindowText(e), "hlo中");
}

TEST_F(EditTest, PasswordHidesAndRefusesCopy) {
    HWND e = MakeEdit(ES_PASSWORD);
    EXPECT_EQ(SendMessage(e, EM_GETPASSWORDCHAR, 0, 0), '*');
    SetWindowText(e, "secret");
    auto* le = qobject_cast<QLineEdit*>(Widget(e));
    ASSERT_NE(le, nullptr);
    EXPECT_EQ(le->echoMode(), QLineEdit::Password);
    // A known text on the clipboard shows whether the copy was refused: it has to be there
    // afterwards.
    QApplication::clipboard()->setText("before");
    SendMessage(e, EM_SETSEL, 0, -1);
    SendMessage(e, WM_COPY, 0, 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("before"));
    // A password character of 0 turns hiding off and also takes ES_PASSWORD out of the window
    // style.
    SendMessage(e, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(le->echoMode(), QLineEdit::Normal);
    EXPECT_FALSE(GetWindowStyle(e) & ES_PASSWORD);
}

// A system class that lets only digits through, as a numeric edit does; the edit's own
// behaviour inserts what it passes on.
class DigitsOnly : public Edit {
  public:
    // Counts each WM_CHAR that arrives, including those the filter then drops.
    int seen = 0;

  protected:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_CHAR) {
            ++seen;
            // Returning here keeps the character from the base class, so it is never inserted.
            // Code 8 is backspace and has to pass, or typed digits could not be deleted.
            if ((w < '0' || w > '9') && w != 8) return 0;
        }
        return Edit::WindowProc(m, w, l);
    }
};

TEST_F(EditTest, SubclassFiltersTypedAndSyntheticCharacters) {
    HWND e = MakeEdit();
    DigitsOnly f;
    ASSERT_TRUE(f.SubclassWindow(e));
    Type("1a2");
    SendMessage(e, WM_CHAR, '7', 1);  // a soft keyboard's character
    SendMessage(e, WM_CHAR, 'q', 1);
    EXPECT_EQ(GetWindowText(e), "127");
    // Three typed characters and two sent ones: both ways pass through the subclass.
    EXPECT_EQ(f.seen, 5);
    // Double-byte characters arrive as two WM_CHAR bytes after WM_IME_CHAR.
    f.UnsubclassWindow();
    SendMessage(e, WM_IME_CHAR, WPARAM((0xD6 << 8) | 0xD0), 1);  // "中"
    // A lead byte alone is no character; the text is complete only once the trail byte has
    // followed. The filter had to be removed first, since both bytes lie above '9' and it would
    // drop them.
    SendMessage(e, WM_CHAR, 0xCE, 1);
    SendMessage(e, WM_CHAR, 0xC4, 1);  // "文" byte by byte
    EXPECT_EQ(GetWindowText(e), "127中文");
}

}  // namespace
}  // namespace ctltest
