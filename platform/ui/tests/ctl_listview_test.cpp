// List views and tree views: items, sub-items and data, state changes with their
// notifications (and a veto), clicks and keys, sorting by callback, search, hit tests, custom
// draw colours, owner-drawn rows, the header window; tree insertion orders, expansion and
// selection with their causes and vetoes, check boxes, sorting and relations.
#include "ui/ctl_listview.h"

#include <QHeaderView>
#include <algorithm>
#include <QTreeView>
#include <QTreeWidget>
#include <map>

#include "ctl_test_util.h"
#include "ui/ctl_treeview.h"
#include "ui/dc.h"
#include "ui/image_list.h"

namespace ctltest {
namespace {

// Drives real list and tree windows and compares two views of them: what the wrapper returns, and
// what reached the parent through its onNotify and onMessage hooks. A test makes its control
// first, fills it, and then sets a hook whose answer either lets the control go on or refuses the
// change. Hooks that must see creation or the first paint go in before the control is made.
// Simulated clicks and keys are followed by Pump, so that queued events are handled before results
// are read. The wrappers are fixture members, attached by the Make functions and detached in
// TearDown.
class ListViewTest : public CtlTest {
  protected:
    // Attaches lv to the new window, so this must run before Fill or any other use of lv. The
    // column widths set here, 80 and 120, are what later tests expect back from the header and
    // from sub-item rectangles.
    HWND MakeList(std::uint32_t style = LVS_REPORT | LVS_SHOWSELALWAYS) {
        HWND h = Make(WC_LISTVIEW, style | WS_BORDER, Rect(10, 10, 310, 210), "", 500);
        lv.Attach(h);
        lv.InsertColumn(0, "代码", LVCFMT_LEFT, 80);
        lv.InsertColumn(1, "名称", LVCFMT_CENTER, 120);
        return h;
    }
    // Row i gets the texts "c" + i and "名" + i and the data 100 + i, so Fill(3) stores 100, 101
    // and 102. The data tells which row is which after rows have moved.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string code = "c" + std::to_string(i);
            lv.InsertItem(i, code.c_str());
            lv.SetItemText(i, 1, ("名" + std::to_string(i)).c_str());
            lv.SetItemData(i, std::uintptr_t(100 + i));
        }
        // Events left over from the filling are handled before the notes are cleared, so that
        // later counts start from nothing.
        Pump();
        parent.notes.clear();
    }
    // Gives a point 10 pixels in from the row's left edge and halfway down it, in the list's own
    // coordinates as the simulated clicks take them. It depends on the current layout, so ask
    // again after rows move.
    Point RowPoint(int row) {
        Rect r;
        lv.GetItemRect(row, &r, LVIR_BOUNDS);
        return Point(r.left + 10, (r.top + r.bottom) / 2);
    }
    // The wrapper lets go of the handle before the base fixture tears down its windows.
    void TearDown() override {
        lv.Detach();
        CtlTest::TearDown();
    }
    ListCtrl lv;
};

TEST_F(ListViewTest, ItemsSubItemsDataAndColumns) {
    MakeList();
    Fill(3);
    EXPECT_EQ(lv.GetItemCount(), 3);
    EXPECT_EQ(lv.GetItemText(1, 0), "c1");
    EXPECT_EQ(lv.GetItemText(1, 1), "名1");
    // Only sub-items 0 and 1 exist; asking beyond them gives an empty text, not an error.
    EXPECT_EQ(lv.GetItemText(1, 5), "");
    EXPECT_EQ(lv.GetItemData(2), 102u);
    EXPECT_EQ(lv.InsertItem(0, "first"), 0);
    EXPECT_EQ(lv.GetItemData(1), 100u);  // the others moved down
    EXPECT_EQ(lv.GetColumnWidth(1), 120);
    HeaderCtrl* header = lv.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetItemCount(), 2);
    // The caller owns the text buffer: the header copies the title into it, and cchTextMax tells
    // it how much fits.
    char buf[32] = {};
    HDITEM hi;
    hi.mask = HDI_TEXT;
    hi.pszText = buf;
    hi.cchTextMax = sizeof buf;
    ASSERT_TRUE(header->GetItem(1, &hi));
    EXPECT_STREQ(buf, "名称");
    // Columns go by deleting column 0 until there is none.
    int deleted = 0;
    // The bound of 300 ends the loop even if DeleteColumn kept succeeding. Here two calls succeed
    // and the third returns false, which leaves the count at 2.
    for (int i = 0; i < 300 && lv.DeleteColumn(0); ++i) ++deleted;
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(header->GetItemCount(), 0);
    // The rows outlive their columns: the four rows are still there, so row 0 can be deleted,
    // while 7 is out of range.
    EXPECT_TRUE(lv.DeleteItem(0));
    EXPECT_FALSE(lv.DeleteItem(7));
    lv.DeleteAllItems();
    EXPECT_EQ(lv.GetItemCount(), 0);
}

// A change is asked about with LVN_ITEMCHANGING and reported with LVN_ITEMCHANGED. The hook can
// refuse the first and copies the second, so the test sees order, old and new state, and data.
TEST_F(ListViewTest, StateChangesNotifyAndCanBeRefused) {
    MakeList(LVS_REPORT | LVS_SINGLESEL);
    Fill(3);
    std::vector<NMLISTVIEW> changed;
    bool refuse = false;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        // Answer 1 refuses the change; an empty optional leaves the message to the parent's usual
        // handling. The flag is captured by reference, so the test can switch refusal on and off
        // later.
        if (nm->code == LVN_ITEMCHANGING && refuse) return 1;
        if (nm->code == LVN_ITEMCHANGED) changed.push_back(*reinterpret_cast<NMLISTVIEW*>(nm));
        return std::nullopt;
    };
    // Two state bits set in one call must arrive as one notification, not one for each bit.
    lv.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].iItem, 1);
    EXPECT_EQ(changed[0].uNewState & LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(changed[0].uOldState, 0u);
    // The notification carries the row's own data: 100 + 1 from Fill.
    EXPECT_EQ(changed[0].lParam, 101);
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 1);
    // Single selection: selecting another takes it from the first.
    changed.clear();
    // The mask names only the selected bit, so the focus stays on row 1. The last check of this
    // test relies on that.
    lv.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(lv.GetSelectedCount(), 1);
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 2);
    // At least two changes are due: row 1 loses the selection and row 2 gains it.
    ASSERT_GE(changed.size(), 2u);
    EXPECT_EQ(changed[0].iItem, 1);  // the loss first
    refuse = true;
    lv.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(lv.GetItemState(0, LVIS_SELECTED), 0u);
    refuse = false;
    // The selection mark is apart from selection and focus.
    lv.SetSelectionMark(0);
    EXPECT_EQ(lv.GetSelectionMark(), 0);
    // Neither the later selection changes nor the mark touched the focus, which is still where the
    // first call put it.
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_FOCUSED), 1);
}

TEST_F(ListViewTest, ClicksKeysAndColumnClicks) {
    MakeList(LVS_REPORT);
    // With full-row selection a click anywhere along the row counts, so RowPoint need not land on
    // the text.
    lv.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    Fill(4);
    std::vector<NMITEMACTIVATE> acts;
    std::vector<int> keys;
    int column = -1;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        // The cast depends on the code: clicks and activation carry NMITEMACTIVATE, a key carries
        // NMLVKEYDOWN and a column click NMLISTVIEW. Reading one as another would give wrong
        // fields.
        if (nm->code == NM_CLICK || nm->code == NM_DBLCLK || nm->code == NM_RCLICK ||
            nm->code == LVN_ITEMACTIVATE)
            acts.push_back(*reinterpret_cast<NMITEMACTIVATE*>(nm));
        if (nm->code == LVN_KEYDOWN) keys.push_back(reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey);
        if (nm->code == LVN_COLUMNCLICK) column = reinterpret_cast<NMLISTVIEW*>(nm)->iSubItem;
        return std::nullopt;
    };
    const Point p2 = RowPoint(2);
    test::Click(lv.m_hWnd, p2);
    Pump();
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(lv.GetSelectionMark(), 2);
    ASSERT_FALSE(acts.empty());
    EXPECT_EQ(acts.back().hdr.code, NM_CLICK);
    EXPECT_EQ(acts.back().iItem, 2);
    // Selecting and focusing a fresh row by one click is a single change.
    EXPECT_EQ(parent.Count(WM_NOTIFY, LVN_ITEMCHANGED), 1);
    acts.clear();
    test::DoubleClick(lv.m_hWnd, p2);
    test::MouseUp(lv.m_hWnd, p2);
    Pump();
    // The double click may come with other notifications around it, so both expected codes are
    // searched for anywhere in the list instead of at fixed places.
    std::vector<int> codes;
    for (auto& a : acts) codes.push_back(a.hdr.code);
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_DBLCLK), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), LVN_ITEMACTIVATE), codes.end());
    acts.clear();
    test::Click(lv.m_hWnd, RowPoint(1), test::Button::Right);
    Pump();
    ASSERT_FALSE(acts.empty());
    EXPECT_EQ(acts.back().hdr.code, NM_RCLICK);
    EXPECT_EQ(acts.back().iItem, 1);
    // A key: LVN_KEYDOWN first, then the control moves the focus.
    SetFocus(lv.m_hWnd);
    test::KeyPress(VK_DOWN);
    Pump();
    // One key press gives exactly one LVN_KEYDOWN.
    EXPECT_EQ(keys, std::vector<int>{VK_DOWN});
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_FOCUSED), 2);  // the right click took row 1
    // The header.
    auto* view = qobject_cast<QTreeView*>(Widget(lv.m_hWnd));
    ASSERT_NE(view, nullptr);
    // The signal is raised directly on the Qt header, which spares the test from finding the
    // title's position on screen.
    emit view->header()->sectionClicked(1);
    // The variable began as -1, so 1 shows both that the notification came and that it named the
    // right column.
    EXPECT_EQ(column, 1);
}

// Receives the data of two rows, not their indexes, and the caller's value, here 7. A negative
// result puts the first row ahead: for 103 and 100 it returns -1, so larger data comes first.
int CALLBACK_Descending(LPARAM a, LPARAM b, LPARAM sort) {
    EXPECT_EQ(sort, 7);
    return a > b ? -1 : a < b ? 1 : 0;
}

TEST_F(ListViewTest, SortByCallbackKeepsStatesWithTheirRows) {
    MakeList();
    Fill(4);
    lv.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // Mark and selection are both put on row 1 so that the test can see both follow the row and
    // not stay at the index.
    lv.SetSelectionMark(1);
    EXPECT_TRUE(lv.SortItems(&CALLBACK_Descending, 7));
    std::vector<std::uintptr_t> data;
    for (int i = 0; i < lv.GetItemCount(); ++i) data.push_back(lv.GetItemData(i));
    // Reading the data row by row shows the new order: Fill stored 100 to 103 and the sort
    // reversed them.
    EXPECT_EQ(data, (std::vector<std::uintptr_t>{103, 102, 101, 100}));
    EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 2);  // "c1" moved to row 2
    EXPECT_EQ(lv.GetItemText(2, 1), "名1");
    EXPECT_EQ(lv.GetSelectionMark(), 2);
}

TEST_F(ListViewTest, FindHitTestAndCheckBoxes) {
    MakeList();
    lv.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    Fill(3);
    LVFINDINFO f;
    // Without LVFI_PARTIAL the whole text must match, but case does not count: "C2" finds "c2" in
    // row 2.
    f.flags = LVFI_STRING;
    f.psz = "C2";
    EXPECT_EQ(lv.FindItem(&f), 2);
    // Now the row data is compared and the text plays no part: 101 belongs to row 1, and 5 to no
    // row.
    f.flags = LVFI_PARAM;
    f.lParam = 101;
    EXPECT_EQ(lv.FindItem(&f), 1);
    f.lParam = 5;
    EXPECT_EQ(lv.FindItem(&f), -1);
    // The second argument of FindItem is the row to start after, not the first one looked at. All
    // three rows begin with "c", so starting after 1 gives 2; after 2 nothing is left below and
    // the search goes on from the top.
    f.flags = LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP;
    f.psz = "c";
    EXPECT_EQ(lv.FindItem(&f, 1), 2);
    EXPECT_EQ(lv.FindItem(&f, 2), 0);  // wraps
    UINT flags = 0;
    EXPECT_EQ(lv.HitTest(RowPoint(1), &flags), 1);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    // The list is 200 pixels high and holds three rows, so this point lies in the empty part below
    // them.
    EXPECT_EQ(lv.HitTest(Point(5, 190), &flags), -1);
    EXPECT_FALSE(lv.GetCheck(0));
    lv.SetCheck(0, true);
    EXPECT_TRUE(lv.GetCheck(0));
    Rect sub;
    ASSERT_TRUE(lv.GetSubItemRect(1, 1, LVIR_BOUNDS, sub));
    EXPECT_EQ(sub.Width(), 120);
    // Column 0 is 80 wide, so column 1 begins at 80.
    EXPECT_EQ(sub.left, 80);
}

// The answers form a chain: the reply at the first stage asks for row stages, and the reply for a
// row asks for its cells. Break the chain at one link and the later stages do not come.
TEST_F(ListViewTest, CustomDrawColoursRowsAndSubItems) {
    MakeList();
    Fill(3);
    std::vector<std::uint32_t> stages;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code != NM_CUSTOMDRAW) return std::nullopt;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        stages.push_back(cd->nmcd.dwDrawStage);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            // Set at the row stage, the colour covers the whole of row 1.
            if (cd->nmcd.dwItemDesc == 1) cd->clrTextBk = RGB(255, 0, 0);
            return CDRF_NOTIFYSUBITEMDRAW;
        }
        // The cell stage is the item stage with the sub-item bit added, so it must be compared as
        // the combined value. Here a single cell, column 1 of row 2, turns blue.
        if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 1 &&
            cd->nmcd.dwItemDesc == 2)
            cd->clrTextBk = RGB(0, 0, 255);
        return CDRF_DODEFAULT;
    };
    // Grabbing the widget paints it at once, so the hook has run and stages is filled when the
    // call returns.
    const QImage pic = Widget(lv.m_hWnd)->grab().toImage();
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), CDDS_PREPAINT);
    EXPECT_NE(std::find(stages.begin(), stages.end(), CDDS_ITEMPREPAINT | CDDS_SUBITEM),
              stages.end());
    Rect r1, r2;
    lv.GetItemRect(1, &r1, LVIR_BOUNDS);
    lv.GetSubItemRect(2, 1, LVIR_BOUNDS, r2);
    // Sampled near the right edge and just under the top, clear of the centred text in column 1.
    EXPECT_EQ(pic.pixelColor(r1.right - 5, r1.top + 2), QColor(255, 0, 0));
    EXPECT_EQ(pic.pixelColor(r2.right - 5, r2.top + 2), QColor(0, 0, 255));
}

TEST_F(ListViewTest, OwnBackgroundShowsBelowTheRowsWhateverTheParentAnswers) {
    // The parent paints its children white; the list keeps the background it was given.
    Brush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    // Installed before the list is made, so that even its first paint would get the white brush as
    // the parent's answer.
    parent.onMessage = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CTLCOLORLISTBOX) return LRESULT(white.GetSafeHandle());
        return std::nullopt;
    };
    MakeList();
    Fill(2);
    // Black is as far from the parent's white as can be, so the pixel read below tells clearly
    // which of the two won.
    lv.SendMessage(LVM_SETBKCOLOR, 0, LPARAM(RGB(0, 0, 0)));
    const test::Image img = test::RenderWindow(lv.m_hWnd);
    Rect last;
    lv.GetItemRect(1, &last, LVIR_BOUNDS);
    // Makes sure that the sampled line, 15 pixels under the last row, lies inside the picture.
    ASSERT_GT(img.height, last.bottom + 20);
    // Pixels are stored line by line, so the index is y * width + x, with x = 40 here.
    EXPECT_EQ(img.pixels[std::size_t(last.bottom + 15) * img.width + 40], RGB(0, 0, 0));
}

TEST_F(ListViewTest, OwnerDrawnRowsGetOneDrawItemPerRow) {
    std::vector<DRAWITEMSTRUCT> drawn;
    int measured = 0;
    // The hook must be in place before MakeList: the row height is asked for early, and the test
    // expects the one request to have been counted by the time Fill returns.
    parent.onMessage = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_MEASUREITEM) {
            auto* mis = ui::UnpackPtr<MEASUREITEMSTRUCT>(l);
            EXPECT_EQ(mis->CtlType, ODT_LISTVIEW);
            // The height given here becomes the height of the rows, and the fixed style means one
            // answer serves them all.
            mis->itemHeight = 24;
            ++measured;
            return 1;
        }
        if (m == WM_DRAWITEM) {
            auto* dis = ui::UnpackPtr<DRAWITEMSTRUCT>(l);
            // The structure is copied because it belongs to the sender and is good only while the
            // message is handled.
            drawn.push_back(*dis);
            dis->hDC->FillSolidRect(dis->rcItem, RGB(0, 128, 0));
            return 1;
        }
        return std::nullopt;
    };
    MakeList(LVS_REPORT | LVS_OWNERDRAWFIXED);
    Fill(2);
    EXPECT_EQ(measured, 1);
    lv.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // Drops records from earlier paints, so that what remains comes from the grab, made after row
    // 1 was selected.
    drawn.clear();
    const QImage pic = Widget(lv.m_hWnd)->grab().toImage();
    // Keyed by row index, so a row painted more than once keeps its latest record.
    std::map<UINT, DRAWITEMSTRUCT> last;
    for (const DRAWITEMSTRUCT& d : drawn) last[d.itemID] = d;
    ASSERT_EQ(last.size(), 2u);  // one record per row, never per cell
    EXPECT_EQ(last[1].itemData, 101u);
    EXPECT_TRUE(last[1].itemState & ODS_SELECTED);
    EXPECT_FALSE(last[0].itemState & ODS_SELECTED);
    EXPECT_EQ(last[1].rcItem.Height(), 24);
    Rect r;
    lv.GetItemRect(1, &r, LVIR_BOUNDS);
    // The rectangle handed to the owner is the full row across both columns, the same one
    // GetItemRect gives.
    EXPECT_EQ(last[1].rcItem, r);
    EXPECT_EQ(pic.pixelColor(r.left + 3, r.top + 3), QColor(0, 128, 0));
}

// ---------------------------------------------------------------------------------------------

class TreeViewTest : public CtlTest {
  protected:
    // Attaches tv to the new tree, so it comes before any other use of tv. Tests that need check
    // boxes or fewer decorations pass their own style.
    HWND MakeTree(std::uint32_t style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                        TVS_SHOWSELALWAYS) {
        HWND h = Make(WC_TREEVIEW, style, Rect(10, 10, 300, 280), "", 600);
        tv.Attach(h);
        return h;
    }
    void TearDown() override {
        tv.Detach();
        CtlTest::TearDown();
    }
    // Lists the texts of one level in display order by going to the first child and then from
    // sibling to sibling. A null parent means the top level; a parent without children gives an
    // empty list.
    std::vector<std::string> Children(HTREEITEM parent) {
        std::vector<std::string> out;
        for (HTREEITEM c = parent ? tv.GetChildItem(parent) : tv.GetRootItem(); c;
             c = tv.GetNextSiblingItem(c))
            out.push_back(tv.GetItemText(c));
        return out;
    }
    TreeCtrl tv;
};

TEST_F(TreeViewTest, InsertOrdersDataAndRelations) {
    MakeTree();
    // Without further arguments an item goes to the end of the top level. Mind the name: this
    // handle, a, belongs to the item with the text "b".
    HTREEITEM a = tv.InsertItem("b");
    tv.InsertItem("a", TVI_ROOT, TVI_FIRST);
    HTREEITEM c = tv.InsertItem("c", TVI_ROOT, TVI_LAST);
    // An item's handle as the third argument means "directly after this one". The top level grows
    // from b to a, b, then a, b, c and finally a, b, ab, c.
    tv.InsertItem("ab", TVI_ROOT, a);  // after "b"
    EXPECT_EQ(Children(nullptr), (std::vector<std::string>{"a", "b", "ab", "c"}));
    // TVI_SORT places the new item among the siblings already there, by text and without regard to
    // case: "alpha" comes before "Beta", although a capital B has the lower character code.
    HTREEITEM k1 = tv.InsertItem("中", c, TVI_SORT);
    tv.InsertItem("Beta", c, TVI_SORT);
    tv.InsertItem("alpha", c, TVI_SORT);
    EXPECT_EQ(Children(c), (std::vector<std::string>{"alpha", "Beta", "中"}));
    EXPECT_EQ(tv.GetParentItem(k1), c);
    EXPECT_EQ(tv.GetParentItem(c), nullptr);
    // Counts every level: four items at the top and three under "c".
    EXPECT_EQ(tv.GetCount(), 7u);
    int obj = 0;
    // A real pointer is stored, as programs do, to show that the data keeps its full width.
    tv.SetItemData(k1, reinterpret_cast<std::uintptr_t>(&obj));
    EXPECT_EQ(tv.GetItemData(k1), reinterpret_cast<std::uintptr_t>(&obj));
    std::vector<std::uintptr_t> deleted;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code == TVN_DELETEITEM)
            deleted.push_back(std::uintptr_t(reinterpret_cast<NMTREEVIEW*>(nm)->itemOld.lParam));
        return std::nullopt;
    };
    EXPECT_TRUE(tv.DeleteItem(c));
    // Deleting a parent takes its children with it and reports each of them: "c" and its three
    // children make 4, and 7 - 4 leaves 3.
    EXPECT_EQ(deleted.size(), 4u);
    EXPECT_EQ(tv.GetCount(), 3u);
    EXPECT_FALSE(tv.DeleteItem(c));  // a dead handle is refused, not used
    EXPECT_EQ(tv.GetItemText(c), "");
    tv.DeleteAllItems();
    EXPECT_EQ(tv.GetCount(), 0u);
}

TEST_F(TreeViewTest, ExpandOnDemandWithNotificationsAndVeto) {
    MakeTree();
    TVINSERTSTRUCT is;
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_LAST;
    // With TVIF_CHILDREN and cChildren set to 1 the item claims to have children before any exist.
    // That is what lets it be expanded and filled on demand.
    is.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    is.item.pszText = const_cast<char*>("lazy");
    is.item.cChildren = 1;
    HTREEITEM lazy = tv.InsertItem(&is);
    bool veto = false;
    std::vector<int> codes;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code == TVN_ITEMEXPANDING || nm->code == TVN_ITEMEXPANDED)
            codes.push_back(nm->code);
        if (nm->code == TVN_ITEMEXPANDING) {
            auto* tvn = reinterpret_cast<NMTREEVIEW*>(nm);
            // The refusal comes before the insertion, so a vetoed expansion leaves no child
            // behind.
            if (veto) return 1;
            // The child is added only when expanding and only if there is none yet; otherwise
            // opening the item again would add a second one.
            if (tvn->action == TVE_EXPAND && !tv.GetChildItem(tvn->itemNew.hItem))
                tv.InsertItem("child", tvn->itemNew.hItem);
        }
        return std::nullopt;
    };
    veto = true;
    EXPECT_FALSE(tv.Expand(lazy, TVE_EXPAND));
    EXPECT_EQ(tv.GetItemState(lazy, TVIS_EXPANDED), 0u);
    veto = false;
    EXPECT_TRUE(tv.Expand(lazy, TVE_EXPAND));
    // The first code is from the vetoed try, which never reached TVN_ITEMEXPANDED; the pair after
    // it is from the try that was allowed.
    EXPECT_EQ(codes, (std::vector<int>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_TRUE(tv.GetItemState(lazy, TVIS_EXPANDED | TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE);
    EXPECT_EQ(Children(lazy), std::vector<std::string>{"child"});
    // After the first time, expanding by code is silent; by the user it is not.
    codes.clear();
    tv.Expand(lazy, TVE_COLLAPSE);
    tv.Expand(lazy, TVE_EXPAND);
    EXPECT_TRUE(codes.empty());
    auto* w = qobject_cast<QTreeWidget*>(Widget(tv.m_hWnd));
    ASSERT_NE(w, nullptr);
    // Goes to the Qt widget past the wrapper, so the control takes it for an act of the user and
    // notifies.
    w->topLevelItem(0)->setExpanded(false);  // the user's click on the button
    EXPECT_EQ(codes, (std::vector<int>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(tv.GetItemState(lazy, TVIS_EXPANDED), 0u);
}

// The action field names what caused a change of selection: code, mouse or keyboard. The hook
// records it beside the notification code, and records before it refuses, so a vetoed attempt is
// noted too.
TEST_F(TreeViewTest, SelectionCausesAndVeto) {
    MakeTree();
    HTREEITEM a = tv.InsertItem("a");
    HTREEITEM b = tv.InsertItem("b");
    std::vector<std::pair<int, UINT>> seen;
    bool veto = false;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code == TVN_SELCHANGING || nm->code == TVN_SELCHANGED)
            seen.push_back({nm->code, reinterpret_cast<NMTREEVIEW*>(nm)->action});
        if (nm->code == TVN_SELCHANGING && veto) return 1;
        return std::nullopt;
    };
    EXPECT_TRUE(tv.SelectItem(a));
    EXPECT_EQ(tv.GetSelectedItem(), a);
    EXPECT_EQ(seen, (std::vector<std::pair<int, UINT>>{{TVN_SELCHANGING, TVC_UNKNOWN},
                                                       {TVN_SELCHANGED, TVC_UNKNOWN}}));
    EXPECT_TRUE(tv.GetItemState(a, TVIS_SELECTED) & TVIS_SELECTED);
    seen.clear();
    Rect rb;
    // With true the rectangle covers the label alone, so a point 3 pixels inside its left edge is
    // sure to hit the item's text.
    ASSERT_TRUE(tv.GetItemRect(b, &rb, true));
    test::Click(tv.m_hWnd, Point(rb.left + 3, (rb.top + rb.bottom) / 2));
    Pump();
    EXPECT_EQ(tv.GetSelectedItem(), b);
    ASSERT_EQ(seen.size(), 2u);
    // Index 1 is TVN_SELCHANGED, which follows TVN_SELCHANGING at index 0.
    EXPECT_EQ(seen[1].second, UINT(TVC_BYMOUSE));
    seen.clear();
    SetFocus(tv.m_hWnd);
    test::KeyPress(VK_UP);
    Pump();
    EXPECT_EQ(tv.GetSelectedItem(), a);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].second, UINT(TVC_BYKEYBOARD));
    veto = true;
    // From "a" the key would move to "b"; the answer to TVN_SELCHANGING stops it.
    test::KeyPress(VK_DOWN);
    Pump();
    EXPECT_EQ(tv.GetSelectedItem(), a);  // refused
}

TEST_F(TreeViewTest, ClickAndKeyAnswersSuppressTheDefault) {
    MakeTree();
    tv.InsertItem("a");
    HTREEITEM b = tv.InsertItem("b");
    // Both answers are captured by reference, so changing a variable later changes what the parent
    // replies. A nonzero answer tells the tree to leave out its own reaction.
    LRESULT clickAnswer = 1, keyAnswer = 1;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code == NM_CLICK) return clickAnswer;
        if (nm->code == TVN_KEYDOWN) return keyAnswer;
        return std::nullopt;
    };
    Rect rb;
    tv.GetItemRect(b, &rb, true);
    test::Click(tv.m_hWnd, Point(rb.left + 3, (rb.top + rb.bottom) / 2));
    Pump();
    EXPECT_EQ(tv.GetSelectedItem(), nullptr);
    clickAnswer = 0;
    test::Click(tv.m_hWnd, Point(rb.left + 3, (rb.top + rb.bottom) / 2));
    Pump();
    EXPECT_EQ(tv.GetSelectedItem(), b);
    SetFocus(tv.m_hWnd);
    test::KeyPress(VK_UP);
    Pump();
    // keyAnswer is still 1, so the key that would have moved to "a" has no effect.
    EXPECT_EQ(tv.GetSelectedItem(), b);
}

TEST_F(TreeViewTest, CheckBoxesByStateImagesAndHitTest) {
    MakeTree(TVS_HASBUTTONS | TVS_CHECKBOXES);
    HTREEITEM a = tv.InsertItem("a");
    EXPECT_FALSE(tv.GetCheck(a));
    tv.SetCheck(a, true);
    EXPECT_TRUE(tv.GetCheck(a));
    // The state image index lives in bits 12 to 15 of the state: 3 is stored as 0x3000, and
    // shifting right by 12 gives 3 again. The mask keeps the other state bits as they are.
    tv.SetItemState(a, INDEXTOSTATEIMAGEMASK(3), TVIS_STATEIMAGEMASK);
    EXPECT_EQ(tv.GetItemState(a, TVIS_STATEIMAGEMASK) >> 12, 3u);
    Rect r;
    // The whole row is used for the vertical middle, and the label alone for the horizontal
    // position.
    ASSERT_TRUE(tv.GetItemRect(a, &r, false));
    Rect text;
    ASSERT_TRUE(tv.GetItemRect(a, &text, true));
    UINT flags = 0;
    // Five pixels left of the label lies the check box, which counts as the state icon.
    EXPECT_EQ(tv.HitTest(Point(text.left - 5, (r.top + r.bottom) / 2), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMSTATEICON);
    EXPECT_EQ(tv.HitTest(Point(text.left + 2, (r.top + r.bottom) / 2), &flags), a);
    EXPECT_EQ(flags, TVHT_ONITEMLABEL);
    EXPECT_EQ(tv.HitTest(Point(5, 250), &flags), nullptr);
    EXPECT_EQ(flags, TVHT_NOWHERE);
}

// A state list draws its picture before the icon; a click on it steps the state.
TEST_F(TreeViewTest, StatePicturesDrawHitAndToggle) {
    constexpr COLORREF kGreen = RGB(0, 160, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);
    // Paints one 12 by 12 square for each colour side by side into a single bitmap, so three
    // colours give 36 by 12. An image list with 12-pixel images cuts it up again in the same
    // order.
    auto strip = [](std::initializer_list<COLORREF> colours) {
        Bitmap b;
        b.CreateCompatibleBitmap(nullptr, int(12 * colours.size()), 12);
        DC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(b);
        int x = 0;
        for (COLORREF c : colours) dc.FillSolidRect(x, 0, 12, 12, c), x += 12;
        // The bitmap must be out of the DC before it is returned and used elsewhere.
        dc.SelectObject(old);
        return b;
    };
    // State index 0 means no picture, so the red square at place 0 must never show: index 1 is
    // green and index 2 is blue.
    Bitmap sb = strip({RGB(255, 0, 0), kGreen, kBlue}), ib = strip({kYellow});
    ImageList states, icons;
    ASSERT_TRUE(states.Create(12, 12, ILC_COLOR32, 0, 0));
    ASSERT_TRUE(icons.Create(12, 12, ILC_COLOR32, 0, 0));
    states.Add(sb.handle(), HBITMAP(nullptr));
    icons.Add(ib.handle(), HBITMAP(nullptr));
    MakeTree();
    tv.SetImageList(&icons, TVSIL_NORMAL);
    HTREEITEM a = tv.InsertItem("a");
    HTREEITEM b = tv.InsertItem("b");
    // "b" takes the selection, so no highlight covers the pictures of "a", and the pictures
    // compared later share the same selection.
    tv.SelectItem(b);
    SetFocus(tv.m_hWnd);  // the clicks below focus it
    Pump();
    // The reference picture, taken with the icon list set but no state list. Later renderings are
    // compared with it pixel by pixel.
    const test::Image plain = test::RenderWindow(tv.m_hWnd);
    Rect before, beforeB;
    tv.GetItemRect(a, &before, true);
    tv.GetItemRect(b, &beforeB, true);

    tv.SetImageList(&states, TVSIL_STATE);
    tv.SetItemState(a, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    Pump();
    Rect text;
    ASSERT_TRUE(tv.GetItemRect(a, &text, true));
    // The label moves right by exactly the width of one state picture.
    EXPECT_EQ(text.left, before.left + 12);
    Rect textB;  // an item without a state index gives the list no room
    tv.GetItemRect(b, &textB, true);
    EXPECT_EQ(textB, beforeB);
    const int y = (text.top + text.bottom) / 2;
    // Measured back from the label: a gap of 4, then the 12-pixel icon, whose middle is 10 to the
    // left; the state picture comes before it, with its middle 22 to the left.
    const int stateX = text.left - 4 - 12 - 6, iconX = text.left - 4 - 6;
    // Renders the tree anew at each call, so the colour read is that of the present state.
    auto at = [&](int x) {
        const test::Image img = test::RenderWindow(tv.m_hWnd);
        return img.pixels[std::size_t(y) * img.width + x];
    };
    EXPECT_EQ(at(stateX), kGreen);
    EXPECT_EQ(at(iconX), kYellow);
    {
        const test::Image img = test::RenderWindow(tv.m_hWnd);
        const std::size_t from = std::size_t(textB.top) * img.width,
                          to = std::size_t(textB.bottom) * img.width;
        // Compares the full pixel lines of row "b" with the reference, to show that the state list
        // changed nothing there.
        EXPECT_TRUE(std::equal(img.pixels.begin() + from, img.pixels.begin() + to,
                               plain.pixels.begin() + from));
    }

    UINT flags = 0;
    const struct {
        int x;
        UINT flags;
    } hits[] = {{stateX, TVHT_ONITEMSTATEICON}, {iconX, TVHT_ONITEMICON},
                {text.left + 2, TVHT_ONITEMLABEL}};
    for (const auto& h : hits) {
        EXPECT_EQ(tv.HitTest(Point(h.x, y), &flags), a);
        EXPECT_EQ(flags, h.flags) << h.x;
    }

    // With answer 1 the parent claims the click, and the picture must not step on.
    LRESULT clickAnswer = 1;
    parent.onNotify = [&](NMHDR* nm) -> std::optional<LRESULT> {
        if (nm->code == NM_CLICK) return clickAnswer;
        return std::nullopt;
    };
    test::Click(tv.m_hWnd, Point(stateX, y));
    Pump();
    EXPECT_EQ(tv.GetItemState(a, TVIS_STATEIMAGEMASK) >> 12, 1u);  // the owner took the click
    clickAnswer = 0;
    test::Click(tv.m_hWnd, Point(stateX, y));
    Pump();
    // The click moves the index from 1 to 2.
    EXPECT_EQ(tv.GetItemState(a, TVIS_STATEIMAGEMASK) >> 12, 2u);
    EXPECT_EQ(at(stateX), kBlue);
    // Clicking the picture steps the state without selecting its item.
    EXPECT_EQ(tv.GetSelectedItem(), b);
    test::Click(tv.m_hWnd, Point(stateX, y));
    Pump();
    // The list has three pictures, so 2 is the last index. The next step goes back to 1 and not to
    // 0, which would mean no picture.
    EXPECT_EQ(tv.GetItemState(a, TVIS_STATEIMAGEMASK) >> 12, 1u);

    // Without the list the tree looks as it did before it had one.
    tv.SetImageList(nullptr, TVSIL_STATE);
    tv.SetItemState(a, 0, TVIS_STATEIMAGEMASK);
    Pump();
    const test::Image again = test::RenderWindow(tv.m_hWnd);
    EXPECT_EQ(again.pixels, plain.pixels);
    // icons is a local and ends before TearDown runs, so the tree is made to let go of it first.
    tv.SetImageList(nullptr, TVSIL_NORMAL);
}

// The difference serves as the order: 1 - 3 = -2 puts 1 ahead. This holds as long as the
// difference fits in an int, as it does for the small values used here.
int CALLBACK_ByData(LPARAM a, LPARAM b, LPARAM) { return int(a - b); }

TEST_F(TreeViewTest, SortChildrenByCallback) {
    MakeTree();
    HTREEITEM root = tv.InsertItem("root");
    // Text and data carry the same number, so the order of the texts shows how the data was
    // sorted.
    for (int d : {3, 1, 2}) {
        HTREEITEM k = tv.InsertItem(std::to_string(d).c_str(), root);
        tv.SetItemData(k, std::uintptr_t(d));
    }
    TVSORTCB sort;
    sort.hParent = root;
    sort.lpfnCompare = &CALLBACK_ByData;
    EXPECT_TRUE(tv.SortChildrenCB(&sort));
    EXPECT_EQ(Children(root), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace ctltest
