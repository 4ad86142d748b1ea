// List boxes and combo boxes: sorted and unsorted insertion, search without case, selection
// kinds and their notifications, item data, owner-drawn items measured, compared, drawn and
// deleted by the parent, the combo's edit part and drop-down notifications.
#include <QComboBox>
#include <QListWidget>

#include "ctl_test_util.h"
#include "ui/dc.h"

namespace ctltest {
namespace {

// Checks list boxes and combo boxes through wrappers attached to real windows, through plain
// messages, and through the hosted Qt widgets where painting or a popup matters. The parent window
// records notifications, and tests empty that record before the steps whose codes they compare.
// For owner-drawn items the parent's onMessage hook plays the owner: it answers measuring, drawing
// and comparing, and returns an empty optional for messages it leaves alone. Items without strings
// carry a number in place of the text pointer, and the tests find them again by that number.
class ListTest : public CtlTest {};

// Reads the rows from top to bottom, so one comparison checks both the content and the order.
std::vector<std::string> Texts(const ListBox& lb) {
    std::vector<std::string> out;
    for (int i = 0; i < lb.GetCount(); ++i) out.push_back(lb.GetText(i));
    return out;
}

TEST_F(ListTest, SortedAddButInsertKeepsItsPlace) {
    HWND h = Make(WC_LISTBOX, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, Rect(10, 10, 160, 160));
    ListBox lb;
    ASSERT_TRUE(lb.Attach(h));
    EXPECT_EQ(lb.AddString("b"), 0);
    // Sorting ignores case: "A" goes before "b" and takes index 0.
    EXPECT_EQ(lb.AddString("A"), 0);
    EXPECT_EQ(lb.AddString("c"), 2);
    // The GBK lead byte is above the ASCII range, so the Chinese text sorts last.
    EXPECT_EQ(lb.AddString("中"), 3);
    EXPECT_EQ(lb.InsertString(0, "zz"), 0);
    // Index -1 appends, even in a sorted list: five items are there, so the new one gets index 5.
    EXPECT_EQ(lb.InsertString(-1, "aa"), 5);
    EXPECT_EQ(Texts(lb), (std::vector<std::string>{"zz", "A", "b", "c", "中", "aa"}));
    // The result is the number of items left, 6 - 1 = 5, and not the deleted index.
    EXPECT_EQ(lb.DeleteString(0), 5);
    EXPECT_EQ(lb.DeleteString(9), LB_ERR);
    // After the deletion index 3 is the Chinese item, whose length is counted in bytes.
    EXPECT_EQ(lb.GetTextLen(3), 2);
    lb.Detach();
}

TEST_F(ListTest, FindIsPrefixWithoutCaseAndWraps) {
    HWND h = Make(WC_LISTBOX, 0, Rect(10, 10, 160, 160));
    ListBox lb;
    ASSERT_TRUE(lb.Attach(h));
    for (const char* s : {"apple", "Banana", "apricot", "band"}) lb.AddString(s);
    EXPECT_EQ(lb.FindString(-1, "AP"), 0);
    // The search starts after the given index: from 0 it passes over "apple" and finds "apricot"
    // at 2.
    EXPECT_EQ(lb.FindString(0, "ap"), 2);
    EXPECT_EQ(lb.FindString(2, "ap"), 0);  // wraps
    EXPECT_EQ(lb.FindString(-1, "ban"), 1);
    EXPECT_EQ(lb.FindStringExact(-1, "BAND"), 3);
    // "ban" begins two of the items but equals neither, so the exact search fails.
    EXPECT_EQ(lb.FindStringExact(-1, "ban"), LB_ERR);
    EXPECT_EQ(lb.FindString(-1, "x"), LB_ERR);
    // Starting after index 1, the first match is "apricot" at 2; "apple" would come only after a
    // wrap.
    EXPECT_EQ(lb.SelectString(1, "a"), 2);
    EXPECT_EQ(lb.GetCurSel(), 2);
    EXPECT_TRUE(parent.notes.empty());  // selection by code does not notify
    lb.Detach();
}

TEST_F(ListTest, ClicksNotifyOnlyWithTheNotifyStyle) {
    HWND quiet = Make(WC_LISTBOX, 0, Rect(10, 10, 160, 160), "", 1);
    HWND loud = Make(WC_LISTBOX, LBS_NOTIFY, Rect(170, 10, 330, 160), "", 2);
    for (HWND h : {quiet, loud}) {
        for (const char* s : {"one", "two", "three"}) SendMessage(h, LB_ADDSTRING, 0, LPARAM(s));
    }
    Pump();
    Rect r;
    SendMessage(loud, LB_GETITEMRECT, 1, ui::PackPtr(&r));
    ASSERT_GT(r.Height(), 0);
    // The point comes from the second row of one box and serves both, as they have the same size
    // and items.
    const Point mid(r.left + 5, r.top + r.Height() / 2);
    test::Click(quiet, mid);
    test::Click(loud, mid);
    Pump();
    EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(loud, LB_GETCURSEL, 0, 0), 1);
    std::vector<int> loudCodes;
    for (const Note& n : parent.notes) {
        if (n.from == loud) loudCodes.push_back(n.code);
        // The box without the style may still send other codes; only the selection change is ruled
        // out.
        if (n.from == quiet) {
            EXPECT_NE(n.code, LBN_SELCHANGE);
        }
    }
    EXPECT_EQ(loudCodes, (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    parent.notes.clear();
    test::DoubleClick(loud, mid);
    test::MouseUp(loud, mid);
    Pump();
    EXPECT_EQ(parent.Count(WM_COMMAND, LBN_DBLCLK), 1);
    // LB_ITEMFROMPOINT: the row, and whether the point is past the items.
    const auto hit = std::uint32_t(SendMessage(
        loud, LB_ITEMFROMPOINT, 0, MAKELPARAM(std::uint16_t(mid.x), std::uint16_t(mid.y))));
    // The row is in the low word and the outside flag in the high word, so a plain 1 means row 1
    // with the point on an item.
    EXPECT_EQ(hit, 1u);
    // Height 140 is still inside the box but below its three rows, so the flag in the high word is
    // set.
    const auto below = std::uint32_t(SendMessage(loud, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 140)));
    EXPECT_EQ(below >> 16, 1u);
}

TEST_F(ListTest, ItemDataAndDeleteItemForDataItems) {
    std::vector<std::uintptr_t> deleted;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_DELETEITEM) deleted.push_back(ui::UnpackPtr<DELETEITEMSTRUCT>(l)->itemData);
        // The hook only watches: an empty optional leaves the message to its usual handling.
        return std::nullopt;
    };
    HWND h = Make(WC_LISTBOX, 0, Rect(10, 10, 160, 160));
    ListBox lb;
    ASSERT_TRUE(lb.Attach(h));
    lb.AddString("a");
    lb.AddString("b");
    int x = 0;
    lb.SetItemDataPtr(0, &x);
    EXPECT_EQ(lb.GetItemDataPtr(0), &x);
    EXPECT_EQ(lb.GetItemData(1), 0u);
    EXPECT_EQ(lb.SetItemData(5, 1), LB_ERR);
    lb.ResetContent();
    // Only the first item had data set. The second still holds 0, and no WM_DELETEITEM is sent for
    // it.
    EXPECT_EQ(deleted, std::vector<std::uintptr_t>{reinterpret_cast<std::uintptr_t>(&x)});
    lb.Detach();
}

TEST_F(ListTest, MultipleAndExtendedSelection) {
    for (std::uint32_t kind : {LBS_MULTIPLESEL, LBS_EXTENDEDSEL}) {
        SCOPED_TRACE(kind);
        HWND h = Make(WC_LISTBOX, kind | LBS_NOTIFY, Rect(10, 10, 160, 160));
        ListBox lb;
        ASSERT_TRUE(lb.Attach(h));
        for (const char* s : {"0", "1", "2", "3"}) lb.AddString(s);
        // Setting a current selection is for single-selection boxes and fails for both kinds here.
        EXPECT_EQ(lb.SetCurSel(1), LB_ERR);
        lb.SetSel(1);
        lb.SetSel(3);
        EXPECT_EQ(lb.GetSelCount(), 2);
        int items[4] = {};
        // The result is the number of indexes written, and they come in ascending order.
        EXPECT_EQ(lb.GetSelItems(4, items), 2);
        EXPECT_EQ(items[0], 1);
        EXPECT_EQ(items[1], 3);
        // Index -1 addresses all items at once.
        lb.SetSel(-1, false);
        EXPECT_EQ(lb.GetSelCount(), 0);
        // Both ends belong to the range: 0 to 2 selects three items.
        lb.SelItemRange(true, 0, 2);
        EXPECT_EQ(lb.GetSelCount(), 3);
        // LBS_NOTIFY is set, yet selecting by code stays silent.
        EXPECT_TRUE(parent.notes.empty());
        lb.Detach();
        DestroyWindow(h);
    }
}

TEST_F(ListTest, OwnerDrawnVariableItemsAreMeasuredAndDrawnByTheParent) {
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            auto* mis = ui::UnpackPtr<MEASUREITEMSTRUCT>(l);
            // The height is written into the control's own structure, which is how the answer gets
            // back. Data 1, 2 and 3 give heights 15, 20 and 25.
            mis->itemHeight = UINT(10 + 5 * mis->itemData);
            measured.push_back(*mis);
            return 1;
        }
        if (m == WM_DRAWITEM) {
            auto* dis = ui::UnpackPtr<DRAWITEMSTRUCT>(l);
            drawn.push_back(*dis);
            dis->hDC->FillSolidRect(dis->rcItem, RGB(0, 200, 0));
            return 1;
        }
        return std::nullopt;
    };
    HWND h = Make(WC_LISTBOX, LBS_OWNERDRAWVARIABLE, Rect(10, 10, 160, 160), "", 42);
    // Without LBS_HASSTRINGS the LPARAM is stored as the item's data and is not read as a string,
    // so small numbers are valid here.
    for (std::uintptr_t d : {1, 2, 3}) SendMessage(h, LB_ADDSTRING, 0, LPARAM(d));
    // With variable heights each item is measured once, as it is added.
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(measured[1].CtlType, ODT_LISTBOX);
    EXPECT_EQ(measured[1].CtlID, 42u);
    EXPECT_EQ(measured[1].itemID, 1u);
    EXPECT_EQ(measured[1].itemData, 2u);
    EXPECT_EQ(SendMessage(h, LB_GETITEMHEIGHT, 2, 0), 25);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 1, 0), 2);  // data-only items
    SendMessage(h, LB_SETCURSEL, 1, 0);
    Rect r1;
    SendMessage(h, LB_GETITEMRECT, 1, ui::PackPtr(&r1));
    EXPECT_EQ(r1.Height(), 20);
    // Grabbing the widget paints it, which sends WM_DRAWITEM for the visible rows. The selection
    // is set before this so that the painted state includes it.
    const QImage pic = Widget(h)->grab().toImage();
    ASSERT_GE(drawn.size(), 3u);
    bool sawSelected = false;
    for (const DRAWITEMSTRUCT& d : drawn) {
        EXPECT_EQ(d.CtlType, ODT_LISTBOX);
        EXPECT_EQ(d.hwndItem, h);
        // The data were added as 1, 2, 3 in row order, so each is its row index plus one.
        EXPECT_EQ(d.itemData, d.itemID + 1);
        if (d.itemID == 1) {
            // One drawing with the selected state is enough, as the row may have been drawn more
            // than once.
            sawSelected = sawSelected || (d.itemState & ODS_SELECTED);
            EXPECT_EQ(d.rcItem, r1);
        }
    }
    EXPECT_TRUE(sawSelected);
    // A pixel just inside the row has the parent's fill colour, so its drawing reached the
    // widget's picture at the place LB_GETITEMRECT names.
    EXPECT_EQ(pic.pixelColor(r1.left + 3, r1.top + 3), QColor(0, 200, 0));
}

TEST_F(ListTest, SortedDataItemsAskTheParentToCompare) {
    int compares = 0;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_COMPAREITEM) return std::nullopt;
        ++compares;
        auto* c = ui::UnpackPtr<COMPAREITEMSTRUCT>(l);
        // Negative, zero or positive places the first item before, level with or after the second.
        // With 30, 10 and 20 added, the rows end up as 10, 20, 30.
        return LRESULT(c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0);
    };
    HWND h = Make(WC_LISTBOX, LBS_OWNERDRAWFIXED | LBS_SORT, Rect(10, 10, 160, 160));
    for (std::uintptr_t d : {30, 10, 20}) SendMessage(h, LB_ADDSTRING, 0, LPARAM(d));
    EXPECT_GT(compares, 0);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 1, 0), 20);
    EXPECT_EQ(SendMessage(h, LB_GETITEMDATA, 2, 0), 30);
    // The value 20 is matched against the item data and found in row 1.
    EXPECT_EQ(SendMessage(h, LB_FINDSTRING, WPARAM(-1), 20), 1);  // finds by data
}

class ComboTest : public CtlTest {};

TEST_F(ComboTest, DropListSelectionByKeysAndSearch) {
    HWND h = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, Rect(10, 10, 160, 200));
    ComboBox cb;
    ASSERT_TRUE(cb.Attach(h));
    for (const char* s : {"伦敦金", "beta", "Alpha", "gamma"}) cb.AddString(s);
    EXPECT_EQ(cb.GetLBText(0), "Alpha");
    EXPECT_EQ(cb.GetLBText(3), "伦敦金");     // GBK bytes sort after ASCII
    EXPECT_EQ(cb.InsertString(1, "zzz"), 1);  // never sorts
    EXPECT_EQ(cb.GetCurSel(), CB_ERR);
    EXPECT_EQ(cb.GetWindowText(), "");
    // The rows are now Alpha, zzz, beta, gamma and the Chinese item, so index 2 is "beta".
    cb.SetItemData(2, 77);
    EXPECT_EQ(cb.GetItemData(2), 77u);
    SetFocus(h);
    // Taking the focus may notify as well; the record is emptied so that only the key presses
    // count.
    parent.notes.clear();
    // With nothing selected the first press goes to row 0 and the second to row 1, each with its
    // own CBN_SELCHANGE.
    test::KeyPress(VK_DOWN);
    test::KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(cb.GetCurSel(), 1);
    EXPECT_EQ(cb.GetWindowText(), "zzz");
    EXPECT_EQ(parent.Codes(), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
    // Search starts after the index and wraps; -1 from the top.
    EXPECT_EQ(cb.SelectString(2, "a"), 0);
    EXPECT_EQ(cb.SelectString(-1, "G"), 3);
    EXPECT_EQ(cb.GetWindowText(), "gamma");
    // A failed search leaves the selection where it was, on row 3.
    EXPECT_EQ(cb.SelectString(-1, "none"), CB_ERR);
    EXPECT_EQ(cb.GetCurSel(), 3);
    EXPECT_EQ(cb.FindStringExact(-1, "ALPHA"), 0);
    EXPECT_EQ(parent.Codes().size(), 2u);  // by code: no notification
    // Deleting the selected row clears the selection instead of moving it to a neighbour.
    cb.DeleteString(3);
    EXPECT_EQ(cb.GetCurSel(), CB_ERR);
    cb.Detach();
}

TEST_F(ComboTest, EditPartTypingLimitAndNotifications) {
    HWND h = Make(WC_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL, Rect(10, 10, 160, 200));
    ComboBox cb;
    ASSERT_TRUE(cb.Attach(h));
    cb.AddString("5.5");
    cb.LimitText(4);
    SetFocus(h);
    Pump();
    parent.notes.clear();
    test::TypeText("12");
    test::TypeText("中文");
    Pump();
    // "12" and one Chinese character fill the 4 bytes; the second one is refused whole.
    EXPECT_EQ(cb.GetWindowText(), "12中");
    // Three characters were accepted, "1", "2" and the first Chinese one. The refused one counts
    // neither as a change nor as an update.
    EXPECT_EQ(parent.Count(WM_COMMAND, CBN_EDITCHANGE), 3);
    EXPECT_EQ(parent.Count(WM_COMMAND, CBN_EDITUPDATE), 3);
    // The text equals the item in row 0 on purpose, to show that a match alone selects nothing.
    cb.SetWindowText("5.5");
    EXPECT_EQ(cb.GetWindowText(), "5.5");
    EXPECT_EQ(cb.GetCurSel(), CB_ERR);  // setting the text does not select
    cb.SetCurSel(0);
    EXPECT_EQ(cb.GetWindowText(), "5.5");
    cb.Detach();
}

TEST_F(ComboTest, DropDownAndCloseUpNotifications) {
    HWND h = Make(WC_COMBOBOX, CBS_DROPDOWNLIST, Rect(10, 10, 160, 200));
    SendMessage(h, CB_ADDSTRING, 0, ui::PackPtr("a"));
    SendMessage(h, CB_ADDSTRING, 0, ui::PackPtr("b"));
    parent.notes.clear();
    SendMessage(h, CB_SHOWDROPDOWN, 1, 0);
    Pump();
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0), 1);
    SendMessage(h, CB_SHOWDROPDOWN, 0, 0);
    Pump();
    EXPECT_EQ(SendMessage(h, CB_GETDROPPEDSTATE, 0, 0), 0);
    // Closing without a choice reports a cancel before the close.
    EXPECT_EQ(parent.Codes(), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    // A choice in the list: selection change and OK before the close.
    parent.notes.clear();
    SendMessage(h, CB_SHOWDROPDOWN, 1, 0);
    auto* qc = qobject_cast<QComboBox*>(Widget(h));
    ASSERT_NE(qc, nullptr);
    // Changing the index by code does not emit Qt's activated signal, so it is emitted by hand.
    // The popup is hidden last because the choice has to be reported before CBN_CLOSEUP.
    qc->setCurrentIndex(1);
    emit qc->activated(1);  // what the toolkit does for a click on the item
    qc->hidePopup();
    Pump();
    EXPECT_EQ(parent.Codes(),
              (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessage(h, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboTest, OwnerDrawnComboMeasuresFieldAndItems) {
    std::vector<int> measuredIds;
    int drawnField = 0;
    parent.onMessage = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            auto* mis = ui::UnpackPtr<MEASUREITEMSTRUCT>(l);
            measuredIds.push_back(int(mis->itemID));
            mis->itemHeight = 18;
            return 1;
        }
        if (m == WM_DRAWITEM) {
            auto* dis = ui::UnpackPtr<DRAWITEMSTRUCT>(l);
            // The same message draws list rows and the closed field; this state bit tells the
            // field apart.
            if (dis->itemState & ODS_COMBOBOXEDIT) ++drawnField;
            EXPECT_EQ(dis->CtlType, ODT_COMBOBOX);
            return 1;
        }
        return std::nullopt;
    };
    HWND h = Make(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, Rect(10, 10, 160, 200));
    // Both measurements happen at creation, before any item exists: -1 asks for the field and 0
    // for the one height that all rows share.
    EXPECT_EQ(measuredIds, (std::vector<int>{-1, 0}));
    // The 5 is item data, not a pointer to text, because the combo was made without
    // CBS_HASSTRINGS.
    SendMessage(h, CB_ADDSTRING, 0, 5);
    SendMessage(h, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(h, CB_GETITEMDATA, 0, 0), 5);
    EXPECT_EQ(SendMessage(h, CB_GETITEMHEIGHT, 0, 0), 18);
    // The list is closed, so painting the widget has to draw the selected item in the field.
    Widget(h)->grab();
    EXPECT_GE(drawnField, 1);
}

}  // namespace
}  // namespace ctltest
