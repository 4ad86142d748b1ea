// The list control base: what each item kind reports on activation, keys and drags, marking by
// keys, the owner-drawn rows and their look.
#include "common/ui/list_ctrl_base.h"

#include <ui/commctrl.h>
#include <ui/dc.h>
#include <ui/input.h>
#include <ui/keys.h>

#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// Everything a test wants from a report is copied out here while the message is being handled, so
// no test has to follow the pointer in lParam afterwards.
struct Report {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;  // kinds 4 and 16: the row text behind lParam
    // Stays -1 unless the report carried a row record, which keeps "no record" apart from image 0,
    // the unmarked row.
    int image = -1;    // "Compile Drag Data": the row record's image and data
    std::uintptr_t data = 0;
};

// Records the list's reports.
class Recorder : public Window {
  public:
    std::vector<Report> got;
    // Answers the recorded messages with 0 itself, so they go no further; everything else takes
    // the normal window path.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // Message 0 is WM_NULL, which would be recorded as a drag report whenever the drag-data id
        // is 0; the second test rules that out.
        if (m == kListActivateMessage || (m == GetCompileDragDataMessage() && m != 0) ||
            m == WM_KEYDOWN || m == WM_CHAR) {
            Report r{m, w, l, {}, -1, 0};
            // Only these two kinds send a string pointer. Others put a plain number in lParam,
            // such as 101 for kListKindItemData, and reading that as an address would crash.
            if (m == kListActivateMessage && (kind == kListKindText || kind == kListKindText16))
                r.text = *reinterpret_cast<const std::string*>(l);
            // For these kinds lParam points to a row record, of which only the image and the item
            // data are kept.
            if (m == GetCompileDragDataMessage() && (kind == kListKindMarked || kind == kListKindMarked19)) {
                const auto* item = reinterpret_cast<const LVITEM*>(l);
                r.image = item->iImage;
                r.data = std::uintptr_t(item->lParam);
            }
            got.push_back(r);
            return 0;
        }
        return Window::WindowProc(m, w, l);
    }
    // Decides how lParam is read above, so it has to equal the kind of the list that sends; Fill
    // sets both.
    int kind = 0;
};

// Stands in for a list whose drag would track the mouse: DragItem only counts and returns at once,
// so a test can see that a drag was asked for without having to finish it.
class CountingList : public CTavListCtrlBase {
  public:
    int drags = 0;
    bool DragItem(UINT, Point) override {
        ++drags;
        return false;
    }
};

// Builds three levels, since the kinds differ in whom they tell: the popup grand holds parent, and
// Fill puts the list under test into parent. Both outer windows are recorders, so a report that
// goes to the wrong level shows up as a missing or extra entry.
class ListCtrlBaseTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        ASSERT_TRUE(grand.CreateEx(0, nullptr, "grand", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, 0, 0));
        ASSERT_TRUE(parent.Create(nullptr, "parent", WS_CHILD | WS_VISIBLE, Rect(0, 0, 480, 380),
                                  &grand, 10));
    }
    void TearDown() override {
        // Only the top window is destroyed by hand; its child windows go with it.
        grand.DestroyWindow();
        DialogBaseTest::TearDown();
    }
    // Creates the list under parent and gives it three rows of three columns. The kind is set on
    // the list and on both recorders before any row goes in, so whatever is sent from then on is
    // read correctly.
    void Fill(CTavListCtrlBase& list, std::uint8_t kind, std::uint32_t style = LVS_OWNERDRAWFIXED) {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | style, Rect(10, 10, 310, 160),
                                &parent, 20));
        list.SetItemKind(kind);
        parent.kind = kind;
        grand.kind = kind;
        list.InsertColumn(0, "代码", LVCFMT_LEFT, 80);
        list.InsertColumn(1, "名称", LVCFMT_LEFT, 100);
        list.InsertColumn(2, "最新价", LVCFMT_LEFT, 80);
        const char* rows[3][3] = {{"Au9999", "黄金9999", "412.35"},
                                  {"Ag(T+D)", "白银延期", "5321"},
                                  {"Au(T+D)", "黄金延期", "411.80"}};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, rows[i][0], 0);
            list.SetItemText(i, 1, rows[i][1]);
            list.SetItemText(i, 2, rows[i][2]);
            // Row i carries 100 + i, which is where the tests get 101 for row 1 and 102 for row 2.
            list.SetItemData(i, 100 + i);
        }
    }
    // Selection state and selection mark are separate things in a list control, so both are set.
    // Activation and the Space key go by the mark: without one they do nothing.
    static void Select(CTavListCtrlBase& list, int row) {
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetSelectionMark(row);
    }

    Recorder grand, parent;
};

// Each kind gets a fresh list, a double-click without a selection mark that must stay silent, and
// then one activation of row 1. The table says who must hear of it, by which message and with
// which parameters.
TEST_F(ListCtrlBaseTest, ActivationReportsByKind) {
    struct Case {
        std::uint8_t kind;
        bool toGrandparent;
        bool dragMessage;
        WPARAM wParam;
        LPARAM lParam;  // -1: the row text; -2: the row record
    } cases[] = {
        {kListKindNotify10, false, false, 515, 10},  {kListKindItemData, false, false, 2, 101},
        {kListKindText, false, false, 515, -1},      {kListKindDragTarget, false, false, 515, 10},
        {kListKindText16, false, false, 515, -1},    {kListKindGrandparent, true, false, 515, 101},
        {kListKindMarked, false, true, 515, -2},     {kListKindView, false, false, 515, 101},
        {kListKindColoured22, false, false, 22, 101}, {kListKind23, false, false, 23, 0},
    };
    for (const Case& c : cases) {
        CTavListCtrlBase list;
        Fill(list, c.kind);
        // Drops whatever filling the list has sent, so that the counts below start from nothing.
        parent.got.clear();
        grand.got.clear();
        // Without a selection mark nothing is sent.
        SendMessage(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(400, 400));
        EXPECT_TRUE(parent.got.empty() && grand.got.empty()) << int(c.kind);
        Select(list, 1);
        // Runs the activation directly, with row 1 marked, so the result does not depend on where
        // a click would land.
        list.ActivateSelectedForTest();
        Recorder& to = c.toGrandparent ? grand : parent;
        // Has to be an ASSERT: the next line takes the first element, which does not exist when
        // nothing arrived.
        ASSERT_EQ(to.got.size(), 1u) << int(c.kind);
        const Report& r = to.got[0];
        EXPECT_EQ(r.message, c.dragMessage ? GetCompileDragDataMessage() : kListActivateMessage);
        EXPECT_EQ(r.wParam, c.wParam) << int(c.kind);
        // A pointer's value cannot be foretold, so for -1 and -2 the test compares what the
        // recorder copied from behind it; the other kinds send a number that can be compared as it
        // is.
        if (c.lParam == -1)
            EXPECT_EQ(r.text, "Ag(T+D)");
        else if (c.lParam == -2)
            EXPECT_EQ(r.data, 101u);
        else
            EXPECT_EQ(r.lParam, c.lParam) << int(c.kind);
        // The next round creates another list with the same parent, place and id, so this one has
        // to go first.
        list.DestroyWindow();
    }
    // Kind 0 tells nobody.
    CTavListCtrlBase plain;
    Fill(plain, kListKindPlain);
    parent.got.clear();
    Select(plain, 0);
    plain.ActivateSelectedForTest();
    EXPECT_TRUE(parent.got.empty());
}

// Follows the mark of a row through its image, 0 for unmarked and 1 for marked. Space flips the
// selected row, Ctrl+A marks all three, Shift+A clears them, and GetMarkedItems must agree with
// each step.
TEST_F(ListCtrlBaseTest, MarkedRowsFollowSpaceCtrlAAndShiftA) {
    CTavListCtrlBase list;
    Fill(list, kListKindMarked);
    // Chosen by the user's click, so the list's keys work on it.
    Rect row;
    list.GetItemRect(2, &row, LVIR_BOUNDS);
    ui::test::Click(list.m_hWnd, Point(row.left + 30, row.top + 3));
    ui::test::PumpUntilIdle(100);
    // The click may have sent reports of its own; only those caused by the keys are to be counted.
    parent.got.clear();
    SendMessage(list.m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(list.GetItemImage(2), 1);
    ASSERT_EQ(parent.got.size(), 1u);
    // The wParam of this report is the address of the parent's window object, not a window handle
    // or a row number.
    EXPECT_EQ(parent.got[0].wParam, WPARAM(reinterpret_cast<std::uintptr_t>(&parent)));
    EXPECT_EQ(parent.got[0].image, 1);
    EXPECT_EQ(parent.got[0].data, 102u);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    SendMessage(list.m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_EQ(parent.got.size(), 2u);
    EXPECT_EQ(list.GetItemImage(2), 0);  // unmarked again
    {
        // The override lives only as long as this block. Were Ctrl still down later on, the check
        // that A alone does nothing would test something else.
        KeyStateOverride ctrl(VK_CONTROL, true);
        parent.got.clear();
        SendMessage(list.m_hWnd, WM_KEYDOWN, 'A', 1);
        // One report for each of the three rows, not one for the whole action.
        EXPECT_EQ(parent.got.size(), 3u);
    }
    std::vector<std::unique_ptr<MarkedItem>> marked;
    // The return value is the number of marked rows and the vector receives them in row order, so
    // marked[1] is row 1 with data 101.
    EXPECT_EQ(list.GetMarkedItems(marked), 3);
    EXPECT_EQ(marked[1]->text, "Ag(T+D)");
    EXPECT_EQ(marked[1]->data, 101u);
    {
        KeyStateOverride shift(VK_SHIFT, true);
        SendMessage(list.m_hWnd, WM_KEYDOWN, 'A', 1);
    }
    // The vector still owns the three items collected above; they are released before it is passed
    // in again.
    marked.clear();
    EXPECT_EQ(list.GetMarkedItems(marked), 0);
    parent.got.clear();
    SendMessage(list.m_hWnd, WM_KEYDOWN, 'A', 1);  // A alone only types
    EXPECT_TRUE(parent.got.empty());
    // Without a selection mark Space does nothing.
    list.SetSelectionMark(-1);
    SendMessage(list.m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_TRUE(parent.got.empty());
}

// Sends a mouse move with the left button down to each kind. Only kListKindPlain and
// kListKindDragTarget may ask for a drag; the other four must leave the counter at 0.
TEST_F(ListCtrlBaseTest, SomeKindsNeverStartADrag) {
    for (std::uint8_t kind : {kListKindText, kListKindText16, kListKindGrandparent, kListKindView,
                              kListKindPlain, kListKindDragTarget}) {
        CountingList list;
        Fill(list, kind);
        Select(list, 0);
        SendMessage(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
        const bool drags = kind == kListKindPlain || kind == kListKindDragTarget;
        EXPECT_EQ(list.drags, drags ? 1 : 0) << int(kind);
        // With the flag off, a further move must start nothing even for the kinds that drag, so
        // their count stays at 1 instead of reaching 2.
        list.m_bDragOnMove = false;
        SendMessage(list.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(22, 20));
        EXPECT_EQ(list.drags, drags ? 1 : 0) << int(kind);
        list.DestroyWindow();
    }
}

// DragItem follows the mouse until the button is released, so the whole gesture has to be queued
// before the call. The steps then run in order: a move inside the list, a move outside it and the
// release outside.
TEST_F(ListCtrlBaseTest, DropOutsideTheListIsReportedOnce) {
    CTavListCtrlBase list;
    Fill(list, kListKindDragTarget);
    Select(list, 0);
    ui::test::MouseMove(list.m_hWnd, Point(20, 20));
    parent.got.clear();
    Script::Get().Then([&] { ui::test::MouseMove(list.m_hWnd, Point(100, 40)); });
    // The list covers (10, 10) to (310, 160) of the parent, so (420, 300) lies outside it.
    Script::Get().Then([&] { ui::test::MouseMove(parent.m_hWnd, Point(420, 300)); });
    Script::Get().Then([&] { ui::test::MouseUp(parent.m_hWnd, Point(420, 300)); });
    // The result is false although the drop was reported; the reports, not the return value, tell
    // that it took place.
    EXPECT_FALSE(list.DragItem(MK_LBUTTON, Point(20, 20)));
    // The mouse must have been given back by the time the call returns, or later input would still
    // go to the list.
    EXPECT_EQ(GetCapture(), 0u);
    int moves = 0, drops = 0;
    for (const Report& r : parent.got) {
        // Of the drag reports, those with wParam 0 are moves and the others are drops.
        if (r.message != GetCompileDragDataMessage()) continue;
        (r.wParam == 0 ? moves : drops) += 1;
    }
    EXPECT_EQ(moves, 1);  // only the move outside the list
    EXPECT_EQ(drops, 1);
}

// This kind hands its keys on: WM_KEYDOWN goes to the grandparent and WM_CHAR to the main window,
// and the list's own selection must stay where it was.
TEST_F(ListCtrlBaseTest, KeysElsewhereKindNeverHandlesKeysItself) {
    CTavListCtrlBase list;
    Fill(list, kListKindKeysElsewhere);
    Recorder main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, 0, 0));
    // The main window is a global setting. It is put back before the first ASSERT, because a
    // failing ASSERT leaves the test at once and would leave the setting pointing at a local
    // window.
    const HWND savedMain = GetMainWindow();
    SetMainWindow(main.m_hWnd);
    Select(list, 0);
    SendMessage(list.m_hWnd, WM_KEYDOWN, VK_DOWN, 1);
    SendMessage(list.m_hWnd, WM_CHAR, 'x', 1);
    SetMainWindow(savedMain);
    ASSERT_EQ(grand.got.size(), 1u);
    EXPECT_EQ(grand.got[0].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(grand.got[0].lParam, LPARAM(reinterpret_cast<std::intptr_t>(&grand)));
    ASSERT_EQ(main.got.size(), 1u);
    EXPECT_EQ(main.got[0].message, UINT(WM_CHAR));
    // The cast to Window* comes before the cast to a number, because a base class pointer may
    // differ from the address of the whole object.
    EXPECT_EQ(main.got[0].lParam, LPARAM(reinterpret_cast<std::intptr_t>(static_cast<Window*>(&list))));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);  // the selection did not move
    main.DestroyWindow();
}

// Draws one row by calling DrawItem with a hand-made structure on a recording context, then reads
// back which texts were put out instead of looking at pixels.
TEST_F(ListCtrlBaseTest, LongTextsEndInDotsAndAnEmptyColumnEndsTheRow) {
    CTavListCtrlBase list;
    Fill(list, kListKindPlain);
    list.SetColumnWidth(0, 60);
    // At 8 pixels a character, the width this test reckons with, 40 characters need 320 pixels and
    // cannot fit a column 60 wide.
    list.SetItemText(0, 0, std::string(40, 'W').c_str());
    list.SetItemText(0, 1, "");
    RecordingDC dc(300, 20, 8, 16, 13);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = 0;
    dis.hDC = &dc;
    dis.rcItem = Rect(0, 0, 300, 18);
    dis.itemAction = ODA_DRAWENTIRE;
    list.DrawItem(&dis);
    std::vector<std::string> texts;
    for (const std::string& call : dc.Calls())
        if (call.rfind("TextOut", 0) == 0) texts.push_back(call);
    ASSERT_EQ(texts.size(), 1u);  // column 1 is empty: column 2 is not drawn
    // The text is the last field of a recorded call. Cutting at the last space works only because
    // the drawn text has no space in it.
    const std::string shown = texts[0].substr(texts[0].rfind(' ') + 1);
    // Guards the next line: with fewer than three characters, size() - 3 would wrap round, being
    // unsigned.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    Rect icon;
    list.GetItemRect(0, &icon, LVIR_ICON);
    // With an icon ending at 20, for example, 60 - 4 - 20 leaves 36 pixels; the bound below is
    // then 36 + 24 = 60, which allows at most 7 characters, dots included.
    const int available = 60 - 4 - icon.right;
    EXPECT_LE(int(shown.size()) * 8, available + 8 * 3);  // 4 bytes shorter, then the dots
    EXPECT_LT(shown.size(), 40u);
}

TEST_F(ListCtrlBaseTest, LooksRight) {
    CTavListCtrlBase list;
    Fill(list, kListKindMarked);
    list.SetItemImage(1, 1);
    // Selects row 2, not the marked row 1, so the selection's colours do not mix with the tick
    // that is counted below.
    Select(list, 2);
    ui::test::PumpUntilIdle(300);
    const ui::test::Image image = ui::test::RenderWindow(list.m_hWnd);
    SavePicture(image, "list_ctrl_base");
    ASSERT_GT(image.width, 0);
    EXPECT_GT(ColourCount(image), 4u);
    // The marked row's check image draws its black tick.
    Rect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    int tick = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.left + 16; ++x)
            if (image.Pixel(x, y) == RGB(0, 0, 0)) ++tick;
    EXPECT_GT(tick, 5);
}

}  // namespace
}  // namespace dlgbase
