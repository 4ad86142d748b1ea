// The grid's cell editor: committing by Enter and Tab, cancelling by Escape, arrows by how the
// edit started, the first character, growth to the grid's edge and the one notification.
#include "common/ui/in_place_edit.h"

#include "common/ui/settings_page.h"
#include "ui/keys.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// A copy of what the editor reports: the notification's record and the mask it points to need only
// last as long as the message.
struct Ended {
    int row, column, mask;
    std::string text;
    LPARAM key;
    int id;
};

class InPlaceEditTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The host answers the end of an edit here; nullopt leaves other messages to its usual
        // handling.
        host.answer = [this](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
            if (m != WM_NOTIFY) return std::nullopt;
            auto* r = reinterpret_cast<const InPlaceEditResult*>(l);
            // Notifications share the leading header, so the code can be read from any of them,
            // but the fields after it count only once the code matches.
            if (r->hdr.code != kEndCellEdit) return std::nullopt;
            ended.push_back({r->row, r->column, *r->mask, r->text, r->lParam, int(r->hdr.idFrom)});
            return 0;
        };
    }
    CInPlaceEdit* Start(UINT first, const std::string& text = "1234.5",
                        Rect cell = Rect(40, 40, 140, 60)) {
        // The fixed arguments come back in the notification: id 1234, row 3 and column 4.
        CInPlaceEdit* e = CInPlaceEdit::Start(&host, cell, 0, 1234, 3, 4, text, first);
        Pump();
        return e;
    }
    bool Alive(HWND h) const { return IsWindow(h); }
    std::vector<Ended> ended;
};

TEST_F(InPlaceEditTest, EnterAndTabCommitTheTextOnceAndTheEditorGoes) {
    for (UINT key : {UINT(VK_RETURN), UINT(VK_TAB)}) {
        SCOPED_TRACE(key);
        ended.clear();
        CInPlaceEdit* e = Start(VK_RETURN);
        ASSERT_NE(e, nullptr);
        // The editor deletes itself when it ends, so its handle is saved now; the pointer must not
        // be used after the key.
        const HWND h = e->m_hWnd;
        EXPECT_EQ(GetFocus(), h);
        test::TypeText("88");
        test::KeyPress(int(key));
        Pump();
        // Closing also takes the focus away, which by itself would commit, so exactly one report
        // shows that the end is not told twice.
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0].text, "1234.588");  // the caret started after the text
        EXPECT_EQ(ended[0].key, LPARAM(key));
        EXPECT_EQ(ended[0].row, 3);
        EXPECT_EQ(ended[0].column, 4);
        EXPECT_EQ(ended[0].mask, 5);
        EXPECT_EQ(ended[0].id, 1234);
        EXPECT_FALSE(Alive(h));  // closed and deleted
    }
}

TEST_F(InPlaceEditTest, EscapeReportsTheInitialText) {
    CInPlaceEdit* e = Start(VK_RETURN);
    ASSERT_NE(e, nullptr);
    // The composed characters do get into the editor, but Escape reports 1234.5, the text it
    // started with.
    test::CommitInputMethod("黄金");
    test::KeyPress(VK_ESCAPE);
    Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].text, "1234.5");
    EXPECT_EQ(ended[0].key, LPARAM(VK_ESCAPE));
}

TEST_F(InPlaceEditTest, ArrowsEndAKeyStartedEditButMoveTheCaretOfAClickStartedOne) {
    CInPlaceEdit* e = Start(VK_LBUTTON);
    ASSERT_NE(e, nullptr);
    // A mouse click started this edit, so the arrows belong to the caret and the edit goes on
    // through Left and Down.
    EXPECT_FALSE(e->ExitsOnArrows());
    test::KeyPress(VK_LEFT);
    test::KeyPress(VK_DOWN);
    Pump();
    EXPECT_TRUE(ended.empty());
    // With Control held, the same Down key ends even an edit started by a click.
    test::KeyDown(VK_CONTROL);
    test::KeyPress(VK_DOWN);
    test::KeyUp(VK_CONTROL);
    Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].key, LPARAM(VK_DOWN));

    ended.clear();
    e = Start(VK_F2 /* any key other than a character */);
    test::KeyPress(VK_NEXT);
    Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].key, LPARAM(VK_NEXT));
}

TEST_F(InPlaceEditTest, ATypedFirstCharacterReplacesTheTextAndFocusLossCommits) {
    // A character as the starting key is itself the new text: 1234.5 gives way to 7.
    CInPlaceEdit* e = Start('7');
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetWindowText(), "7");
    host.SetFocus();
    Pump();
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].text, "7");
    // No key ended this edit, so the report carries 0 with the typed text.
    EXPECT_EQ(ended[0].key, 0);

    ended.clear();
    e = Start(VK_BACK);
    // Backspace as the starting key takes off the last character, so 1234.5 becomes 1234. with the
    // point kept.
    EXPECT_EQ(e->GetWindowText(), "1234.");
    // The loss of focus below deletes the editor, so the pointer is dropped first.
    e = nullptr;
    host.SetFocus();
    Pump();
}

TEST_F(InPlaceEditTest, TheEditorGrowsWithItsTextUpToTheGridsEdge) {
    Rect pc;
    host.GetClientRect(&pc);
    // The cell is 30 wide and starts 120 left of the host's edge, so the editor can grow by 90
    // before it has to stop.
    CInPlaceEdit* e = Start(VK_RETURN, "", Rect(pc.right - 120, 40, pc.right - 90, 60));
    ASSERT_NE(e, nullptr);
    test::TypeText("12345");
    Pump();
    Rect r;
    e->GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_GT(r.Width(), 30);
    const int grown = r.Width();
    test::TypeText("678901234567890123456789");
    Pump();
    e->GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_GT(r.Width(), grown);
    // The text is far longer than the room left, so growth ends exactly at the edge, at a width of
    // 120.
    EXPECT_EQ(r.right, pc.right);

    auto img = test::RenderWindow(host.m_hWnd);
    test::SavePng(img, PicturePath("in_place_edit"));
    ExpectTextIn(img, Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2), RGB(0, 0, 0));
    // Taking the focus away ends the edit, so no editor is left open when the host is torn down.
    host.SetFocus();
    Pump();
}

TEST(SettingsPageBaseTest, KeepsTheWindowThatMadeIt) {
    Host owner;
    // The owner has no window yet; the page keeps the pointer it was given and answers with the
    // same one.
    CQXPropertyPageBase page(294, &owner);
    EXPECT_EQ(page.GetOwnerWnd(), &owner);
}

}  // namespace
}  // namespace uitest
