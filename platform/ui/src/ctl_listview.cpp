// The list view class in its report form: columns, items with sub-item texts, images and
// pointer-sized data, item states (selected, focused, state images as check boxes), the
// selection mark and the hot item, sorting by callback, search, hit tests and rectangles,
// custom draw and owner-drawn rows, and the notifications. Its column header is a child window
// of class "SysHeader32" (ctl_header.cpp) that answers the header messages for the columns.
// Here: the widget, geometry and hit tests, and the messages.
#include <QHeaderView>
#include <QScrollBar>

#include "ctl_listview_internal.h"
#include "message_table.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

// Answers list view window messages from its own rows, columns and states, and shows them through
// a Qt item view with a model and a delegate. OnMessage is the way in: it passes a message to
// Dispatch, whose table picks the handler. Mouse and key messages are bracketed there, so that
// selection signals raised during one user action lead to a single FromToolkit call at its end.
// The handlers use view_ and model_ without a check, which holds because OnMessage turns messages
// away until MakeWidget has set them. The destructor cuts the links back to the control; the
// delegate's rowHeight in particular captures it.
ListViewCtl::~ListViewCtl() {
    if (model_) model_->Forget();
    if (view_) view_->Forget();
    if (delegate_) delegate_->rowHeight = nullptr;
}

void ListViewCtl::OnFocus(bool gained) {
    Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS);
    if (view_) view_->viewport()->update();
}

// The order matters here: SyncStyle works on view_, and the selection signals can be connected
// only after setModel, because Qt gives the view a new selection model in that call.
QWidget* ListViewCtl::MakeWidget(const CREATESTRUCT& cs) {
    auto* v = new LvView(this);
    view_ = v;
    model_ = new LvModel(this);
    // Neither setModel nor setItemDelegate takes ownership in Qt, so the model and the delegate
    // are made children of the view and go when it goes.
    model_->setParent(v);
    v->setModel(model_);
    delegate_ = new LvDelegate;
    delegate_->setParent(v);
    // The height is asked for through a callback and not copied, so a change of row height needs
    // only a new layout of the view.
    delegate_->rowHeight = [this] { return RowHeight(); };
    v->setItemDelegate(delegate_);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    // Qt then measures one row and uses its height for the rest, which keeps long lists fast but
    // rules out rows of different heights.
    v->setUniformRowHeights(true);
    v->setFrameShape(QFrame::NoFrame);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt must not sort on a header click: the click is only reported as LVN_COLUMNCLICK, and the
    // order of the rows changes through the sort calls on this class.
    v->setSortingEnabled(false);
    v->setTextElideMode(Qt::ElideRight);
    v->header()->setStretchLastSection(false);
    v->header()->setSectionsClickable(true);
    v->header()->setHighlightSections(false);
    SyncStyle(cs.style);
    QObject::connect(v->header(), &QHeaderView::sectionClicked, v, [this](int col) {
        NMLISTVIEW nm;
        // A column click belongs to no row, hence -1. The column is named by its sub-item number,
        // which can differ from its position.
        nm.iItem = -1;
        nm.iSubItem = SubOfColumn(col);
        Notify(&nm.hdr, LVN_COLUMNCLICK);
    });
    // Copies a width dragged by the user back into cols_. While quiet_ is set the change is not
    // taken over, and the bounds test covers a header section that has no entry in cols_.
    QObject::connect(v->header(), &QHeaderView::sectionResized, v, [this](int col, int, int size) {
        if (!quiet_ && col < int(cols_.size())) cols_[std::size_t(col)].cx = size;
    });
    // Selection and focus changes of one user action are told together, afterwards.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v,
                     [this] { Touched(); });
    QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v,
                     [this] { Touched(); });
    return v;
}

// Brings the view in line with the style bits, at creation and after each style change. It sets
// both outcomes of every bit, so a bit that is taken away is undone as well.
void ListViewCtl::SyncStyle(std::uint32_t style) {
    if (!view_) return;
    view_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
    // The view type is a number inside LVS_TYPEMASK and not a flag: LVS_LIST is 3 and contains the
    // bit of LVS_REPORT, which is 1. So the masked value is compared, and the header shows only
    // for exactly the report type.
    view_->setHeaderHidden((style & LVS_NOCOLUMNHEADER) || (style & LVS_TYPEMASK) != LVS_REPORT);
    view_->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    view_->setVerticalScrollBarPolicy((style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff
                                                             : Qt::ScrollBarAsNeeded);
    view_->setHorizontalScrollBarPolicy((style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff
                                                               : Qt::ScrollBarAsNeeded);
}

void ListViewCtl::SyncExStyle() {
    if (!view_) return;
    view_->setAllColumnsShowFocus((ex_ & LVS_EX_FULLROWSELECT) != 0);
    view_->header()->setSectionsMovable((ex_ & LVS_EX_HEADERDRAGDROP) != 0);
    view_->viewport()->update();
    // A Qt model reset clears the view's selection and current index, so ToToolkit has to come
    // after Reset and not before it.
    model_->Reset();
    ToToolkit();
}

// Sorts only when a sort bit goes from clear to set; other style changes leave the order of the
// rows alone. If both bits appear at once, both sorts run, the descending one last.
void ListViewCtl::OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) {
    SyncStyle(newStyle);
    if (!(oldStyle & LVS_SORTASCENDING) && (newStyle & LVS_SORTASCENDING)) SortByText(true);
    if (!(oldStyle & LVS_SORTDESCENDING) && (newStyle & LVS_SORTDESCENDING)) SortByText(false);
}

// ---- looks

std::uint32_t ListViewCtl::SetExtendedStyle(std::uint32_t mask, std::uint32_t style) {
    const std::uint32_t old = ex_;
    // Only bits inside the mask change. With ex_ 0x21, mask 0x04 and style 0x04 the result is
    // 0x25; with style 0 it stays 0x21.
    ex_ = (ex_ & ~mask) | (style & mask);
    if (Checkboxes()) {
        // The state image index sits in bits 12 to 15 of the state. Rows with index 0 have no box
        // yet and get index 1, unchecked (0x1000); rows that already carry an index keep it, so
        // setting the style again does not clear any checks.
        for (LvRow& row : rows_)
            if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
    }
    SyncExStyle();
    return old;
}

// Swaps the list in one of three slots; a value other than small or state means the normal one.
// The replaced list is handed back and not deleted here. Only the small list sets the icon size of
// the view, and the layout is redone because that size can change the rows.
ImageList* ListViewCtl::SetImageList(int which, ImageList* list) {
    ImageList** slot = which == LVSIL_SMALL   ? &small_
                       : which == LVSIL_STATE ? &stateList_
                                              : &normal_;
    ImageList* old = *slot;
    *slot = list;
    // Emptied on every change of list, before the view is laid out and painted again.
    icons_.clear();
    if (small_) {
        const Size s = small_->GetIconSize();
        view_->setIconSize(QSize(s.cx, s.cy));
    }
    view_->doItemsLayout();
    view_->viewport()->update();
    return old;
}

ImageList* ListViewCtl::GetImageList(int which) const {
    return which == LVSIL_SMALL ? small_ : which == LVSIL_STATE ? stateList_ : normal_;
}

// Stores one of the three colours, chosen by the message itself. The background also goes into the
// palette, because Qt fills the area without rows from the Base colour. CLR_NONE and CLR_DEFAULT
// bring back the Base colour kept in basePalette_.
void ListViewCtl::SetColor(UINT message, COLORREF color) {
    COLORREF& c = message == LVM_SETBKCOLOR ? bk_ : message == LVM_SETTEXTCOLOR ? text_ : textBk_;
    c = color;
    if (message == LVM_SETBKCOLOR) {
        QPalette pal = view_->palette();
        pal.setColor(QPalette::Base, (bk_ == CLR_NONE || bk_ == CLR_DEFAULT)
                                         ? basePalette_.color(QPalette::Base)
                                         : ToColor(bk_));
        view_->setPalette(pal);
    }
    view_->viewport()->update();
}

void ListViewCtl::AdjustPalette(QPalette& pal) const {
    // A background set with LVM_SETBKCOLOR is the list's own: the parent's colours do not
    // replace it (the area below the last row shows it too).
    if (bk_ == CLR_NONE || bk_ == CLR_DEFAULT) return;
    // Qt picks the colour group by the state of the widget, so all three are set; otherwise the
    // background would change when the window loses activation or the list is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, ToColor(bk_));
}

// ---- geometry

QPoint ListViewCtl::ViewportToClient() const {
    // The viewport starts below the column header, so its origin is the offset between Qt's item
    // coordinates and client coordinates. With a header 20 pixels high and no frame this is (0,
    // 20).
    return view_ ? view_->viewport()->mapTo(view_, QPoint(0, 0)) : QPoint();
}

// QRect::right() and bottom() name the last pixel inside, while Rect ends one past it, hence the +
// 1. A cell at (0, 18), 100 wide and 18 high, with offset (0, 20), becomes left 0, top 38, right
// 100, bottom 56.
Rect ListViewCtl::ToClient(const QRect& q) const {
    const QPoint o = ViewportToClient();
    return Rect(q.left() + o.x(), q.top() + o.y(), q.right() + 1 + o.x(), q.bottom() + 1 + o.y());
}

// visualRect covers a single cell, so the row is joined from the cells of the first and last model
// columns. The result is in viewport coordinates and still has to go through ToClient.
QRect ListViewCtl::RowRect(int row) const {
    QRect r = view_->visualRect(model_->index(row, 0));
    const int last = model_->columnCount({}) - 1;
    if (last > 0) r = r.united(view_->visualRect(model_->index(row, last)));
    return r;
}

// Takes a point in client coordinates, fills in the item, sub-item and flags, and returns the row
// or -1. With sub set, a hit in any column counts and names its sub-item; without it, columns
// after the first count only under LVS_EX_FULLROWSELECT.
int ListViewCtl::HitTest(LVHITTESTINFO* h, bool sub) const {
    const QPoint o = ViewportToClient();
    const QPoint p(h->pt.x - o.x(), h->pt.y - o.y());
    h->iItem = -1;
    h->iSubItem = 0;
    // A negative y after the shift means the point lies above the rows, as over the column header.
    // indexAt is not asked then.
    if (p.y() < 0) {
        h->flags = LVHT_ABOVE;
        return -1;
    }
    const QModelIndex idx = view_->indexAt(p);
    if (!idx.isValid()) {
        h->flags = p.y() > view_->viewport()->height() ? LVHT_BELOW : LVHT_NOWHERE;
        return -1;
    }
    h->iItem = idx.row();
    h->iSubItem = sub ? SubOfColumn(idx.column()) : 0;
    h->flags = LVHT_ONITEMLABEL;
    if (idx.column() == 0) {
        const QRect cell = view_->visualRect(idx);
        int x = cell.left();
        // The first cell is laid out as check box, icon, label. With boxes, a 16 pixel icon and
        // the cell at x 0, pixels 0 to 17 are the box, 18 to 33 the icon and the rest the label.
        // GetItemRect uses the same 18 and must stay in step.
        if (Checkboxes()) {
            if (p.x() < x + 18) h->flags = LVHT_ONITEMSTATEICON;
            x += 18;
        }
        // The test on flags keeps a hit on the check box from being turned into an icon hit, since
        // its x also lies left of the icon's end.
        if (small_ && h->flags == LVHT_ONITEMLABEL && p.x() < x + small_->GetIconSize().cx)
            h->flags = LVHT_ONITEMICON;
    } else if (!sub && !(ex_ & LVS_EX_FULLROWSELECT)) {
        // Takes back the row and the label flag set above: without full row select, a later column
        // is not part of the item.
        h->flags = LVHT_NOWHERE;
        h->iItem = -1;
        return -1;
    }
    return h->iItem;
}

bool ListViewCtl::GetItemRect(int row, Rect* rc, bool subItem) const {
    if (!rc || !ValidRow(row)) return false;
    // The rectangle is input as well as output: left carries the LVIR code and, for a sub-item
    // request, top carries the sub-item number. Both are needed before the result overwrites them,
    // and on failure the rectangle is left as it was.
    const int code = rc->left;
    QRect q;
    if (subItem && rc->top > 0) {
        // Looks for the column that shows this sub-item, as the number need not equal the
        // position. If several columns show it, the last one is taken.
        int col = -1;
        for (int c = 0; c < int(cols_.size()); ++c)
            if (cols_[std::size_t(c)].subItem == rc->top) col = c;
        if (col < 0) return false;
        q = view_->visualRect(model_->index(row, col));
    } else if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) {
        q = RowRect(row);
    } else {
        q = view_->visualRect(model_->index(row, 0));
        // With check boxes, a 16 pixel icon and a cell from 0 to 120, the icon part runs from 18
        // to 34 and the label from 34 to 120. Without a small image list the icon part is 0 wide
        // and the label begins where it would have been.
        int x = q.left() + (Checkboxes() ? 18 : 0);
        const int iw = small_ ? small_->GetIconSize().cx : 0;
        if (code == LVIR_ICON)
            q = QRect(x, q.top(), iw, q.height());
        else
            q.setLeft(x + iw);
    }
    *rc = ToClient(q);
    return true;
}

void ListViewCtl::Scroll(int dx, int dy) {
    // At least 1, because the height is a divisor below.
    const int rh = std::max(1, RowHeight());
    QScrollBar* v = view_->verticalScrollBar();
    // The vertical distance comes in pixels and is turned into rows, rounded away from zero so
    // that a small distance still moves. With rows of 18, 20 gives (20 + 17) / 18 = 2, -1 gives -1
    // and 0 gives 0. The scroll bar itself keeps the value within its range.
    v->setValue(v->value() + (dy >= 0 ? (dy + rh - 1) / rh : -((-dy + rh - 1) / rh)));
    QScrollBar* h = view_->horizontalScrollBar();
    h->setValue(h->value() + dx);
}

// ---- input

void ListViewCtl::ActivateNotify(int code, LPARAM lParam, WPARAM keys) {
    NMITEMACTIVATE nm;
    nm.ptAction = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    LVHITTESTINFO h;
    h.pt = nm.ptAction;
    // Tested with sub set, so a click in a later column reports its row and sub-item even without
    // full row select. Off the rows iItem is -1 and the item data is not filled in.
    nm.iItem = HitTest(&h, true);
    nm.iSubItem = h.iSubItem;
    if (ValidRow(nm.iItem)) nm.lParam = rows_[std::size_t(nm.iItem)].param;
    if (keys & MK_SHIFT) nm.uKeyFlags |= LVKF_SHIFT;
    if (keys & MK_CONTROL) nm.uKeyFlags |= LVKF_CONTROL;
    // Mouse messages carry Shift and Control in wParam but not Alt, so Alt is read from the key
    // state, where the top bit means down.
    if (GetKeyState(VK_MENU) & 0x8000) nm.uKeyFlags |= LVKF_ALT;
    Notify(&nm.hdr, code);
}

bool ListViewCtl::StartEdit(int row) {
    if (!ValidRow(row)) return false;
    NMLVDISPINFO di;
    di.item.iItem = row;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.lParam = rows_[std::size_t(row)].param;
    if (Notify(&di.hdr, LVN_BEGINLABELEDIT) != 0) return false;  // refused
    // Checked a second time because the parent may have deleted rows while it handled the
    // notification.
    if (!ValidRow(row)) return false;
    view_->EditRow(model_->index(row, 0));
    return true;
}

// Lets the parent choose the row height of an owner-drawn list. The structure goes out filled with
// the current height, so a parent that does not answer, or no parent at all, leaves that height in
// place.
void ListViewCtl::OnCreateWindow() {
    if (Style() & LVS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_LISTVIEW;
        mis.CtlID = UINT(CtrlId());
        mis.itemHeight = UINT(RowHeight());
        if (const HWND p = ParentHwnd())
            ui::SendMessage(p, WM_MEASUREITEM, WPARAM(CtrlId()), PackPtr(&mis));
        ownerHeight_ = int(mis.itemHeight);
    }
    // A child of size zero without WS_VISIBLE: the header on screen is Qt's, and this window gives
    // LVM_GETHEADER a handle to return.
    header_ = CreateWindowEx(0, WC_HEADER, "", WS_CHILD, 0, 0, 0, 0, m_hWnd, 0);
}

void ListViewCtl::OnLButtonUp(WPARAM wParam, LPARAM lParam) {
    // The toolkit gets the release first, so that it has dealt with the click before the parent
    // hears NM_CLICK.
    CommonProc(WM_LBUTTONUP, wParam, lParam);
    // A click needs a press seen before it. The flag is cleared before the notification, so that
    // messages handled during it do not find the press still pending.
    if (pressed_) {
        pressed_ = false;
        ActivateNotify(NM_CLICK, lParam, wParam);
        if (ex_ & LVS_EX_ONECLICKACTIVATE) ActivateNotify(LVN_ITEMACTIVATE, lParam, wParam);
    }
}

void ListViewCtl::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    CommonProc(WM_MOUSEMOVE, wParam, lParam);
    LVHITTESTINFO h;
    h.pt = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const int row = HitTest(&h, false);
    // hot_ follows the mouse under any style, so that LVM_GETHOTITEM can answer, but the repaint
    // is spared unless one of the hot-tracking or activation styles is set.
    if (row != hot_) {
        hot_ = row;
        if (ex_ & (LVS_EX_UNDERLINEHOT | LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE |
                   LVS_EX_TWOCLICKACTIVATE))
            view_->viewport()->update();
    }
}

void ListViewCtl::OnKeyDown(WPARAM wParam, LPARAM lParam) {
    NMLVKEYDOWN kd;
    kd.wVKey = std::uint16_t(wParam);
    // The upper half of lParam holds the scan code and key flags: 0x001C0001 gives 0x1C.
    kd.flags = UINT(std::uint32_t(lParam) >> 16);
    Notify(&kd.hdr, LVN_KEYDOWN);
    // Return, and the space bar when there are check boxes, are dealt with here and not replayed
    // into the toolkit. The activation sent for Return names the selection mark as its item.
    if (wParam == WPARAM(VK_RETURN)) {
        Notify(NM_RETURN);
        NMITEMACTIVATE nm;
        nm.iItem = mark_;
        Notify(&nm.hdr, LVN_ITEMACTIVATE);
    } else if (wParam == WPARAM(VK_SPACE) && Checkboxes()) {
        // Starting from -1 makes the search begin before the first row. Without a focused row the
        // answer is no valid row and nothing is toggled.
        const int f = int(SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
        if (ValidRow(f)) {
            // Index 1 in bits 12 to 15 is an unchecked box and 2 a checked one. A state of 0x2000
            // gives 2, so the box is on and UserCheck is asked to turn it off.
            const bool on = ((rows_[std::size_t(f)].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
            UserCheck(f, !on);
        }
    } else {
        ReplayKey(WM_KEYDOWN, wParam, lParam);
    }
}

// As on Windows, owner-drawn rows are measured again after a size notice that leaves the
// position and z-order alone: that is how an owner changes their height.
void ListViewCtl::OnWindowPosChanged(const WINDOWPOS* wp) {
    if (!(Style() & LVS_OWNERDRAWFIXED)) return;
    // Both kept flags must be set, and a notice that rules out a size change or shows or hides the
    // window does not count. Flags 0x16 (no move, no z-order, no activate) lead to a measurement;
    // 0x07 does not, because it contains SWP_NOSIZE.
    const UINT kept = SWP_NOMOVE | SWP_NOZORDER;
    if (!wp || (wp->flags & kept) != kept ||
        (wp->flags & (SWP_NOSIZE | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        return;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = UINT(CtrlId());
    mis.itemHeight = UINT(RowHeight());
    if (const HWND p = ParentHwnd()) ui::SendMessage(p, WM_MEASUREITEM, WPARAM(CtrlId()), PackPtr(&mis));
    // The height went out preset, so an unanswered message changes nothing. A height of 0 is
    // ignored, and the costly new layout happens only on a real change.
    if (int(mis.itemHeight) != ownerHeight_ && mis.itemHeight > 0) {
        ownerHeight_ = int(mis.itemHeight);
        view_->doItemsLayout();
        view_->viewport()->update();
    }
}

// ---- messages

bool ListViewCtl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    // Until the widget exists nothing is handled, and false leaves the message to the caller.
    if (!view_) return false;
    const bool input = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_KEYFIRST && message <= WM_KEYLAST);
    // Input that arrives while a handler is already running goes straight to Dispatch, so only the
    // outermost message opens and closes the bracket.
    if (input && !inInput_) {
        inInput_ = true;
        touched_ = false;
        // The default processing (the replay into the toolkit) runs inside the bracket too.
        const bool handled = Dispatch(message, wParam, lParam, r);
        // A message nobody handled gets its default processing here, and true is returned below,
        // so the caller does not process it a second time.
        if (!handled) *r = CommonProc(message, wParam, lParam);
        inInput_ = false;
        // Both flags are already clear when FromToolkit runs, so an input message sent from within
        // it opens a bracket of its own.
        if (touched_) {
            touched_ = false;
            FromToolkit();
        }
        return true;
    }
    return Dispatch(message, wParam, lParam, r);
}

// The handlers share one contract: true means that *r holds the answer, false means that the
// default processing is still to run. WM_CREATE needs the latter.
bool ListViewCtl::OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*r*/) {
    OnCreateWindow();
    return false;
}

bool ListViewCtl::OnWindowPosChanged(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam,
                                     LRESULT* /*r*/) {
    OnWindowPosChanged(UnpackPtr<const WINDOWPOS>(lParam));
    return false;
}

// In a dialog the arrow keys and characters come to the list. Tab and Return are not claimed, so
// the dialog keeps using them to move the focus and press its default button.
bool ListViewCtl::OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return true;
}

bool ListViewCtl::OnGetItemCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = LRESULT(rows_.size());
    return true;
}

// Only reserves memory for that many rows; the number of items does not change.
bool ListViewCtl::OnSetItemCount(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    rows_.reserve(std::size_t(wParam));
    *r = 1;
    return true;
}

bool ListViewCtl::OnInsertItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* it = UnpackPtr<const LVITEM>(lParam);
    *r = it ? InsertRow(*it) : -1;
    return true;
}

bool ListViewCtl::OnDeleteItem(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = DeleteRow(int(wParam)) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnDeleteAllItems(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                   LRESULT* r) {
    DeleteAll();
    *r = 1;
    return true;
}

bool ListViewCtl::OnSetItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* it = UnpackPtr<const LVITEM>(lParam);
    *r = it && SetItem(*it) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnGetItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = GetItem(UnpackPtr<LVITEM>(lParam)) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnSetItemText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = SetItemText(int(wParam), UnpackPtr<const LVITEM>(lParam)) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnGetItemText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = GetItemText(int(wParam), UnpackPtr<LVITEM>(lParam));
    return true;
}

// The index is not checked here as it is in OnGetItemState: it goes on signed, so -1 arrives at
// SetItemState as -1.
bool ListViewCtl::OnSetItemState(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = SetItemState(int(std::intptr_t(wParam)), UnpackPtr<const LVITEM>(lParam)) ? 1 : 0;
    return true;
}

// Returns only the bits asked for in lParam: state 0x2003 with mask 0xF000 gives 0x2000. A row
// that does not exist gives 0.
bool ListViewCtl::OnGetItemState(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    const int row = int(wParam);
    *r = ValidRow(row) ? LRESULT(rows_[std::size_t(row)].state & UINT(lParam)) : 0;
    return true;
}

// The starting row is signed, since -1 means before the first. Of the flags only the low 12 bits
// are passed on.
bool ListViewCtl::OnGetNextItem(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = NextItem(int(std::intptr_t(wParam)), UINT(LOWORD(std::uint32_t(lParam))) & 0xFFF);
    return true;
}

// Counted afresh from rows_ on each call, not taken from Qt's selection, so the cost grows with
// the number of rows.
bool ListViewCtl::OnGetSelectedCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                     LRESULT* r) {
    int n = 0;
    for (const LvRow& row : rows_) n += (row.state & LVIS_SELECTED) ? 1 : 0;
    *r = n;
    return true;
}

bool ListViewCtl::OnGetSelectionMark(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                     LRESULT* r) {
    *r = mark_;
    return true;
}

bool ListViewCtl::OnSetSelectionMark(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam,
                                     LRESULT* r) {
    *r = mark_;
    mark_ = int(lParam);
    return true;
}

bool ListViewCtl::OnGetHotItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = hot_;
    return true;
}

// The row set here lasts until the mouse moves onto a different one or leaves the window.
bool ListViewCtl::OnSetHotItem(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = hot_;
    hot_ = int(std::intptr_t(wParam));
    view_->viewport()->update();
    return true;
}

bool ListViewCtl::OnFindItem(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = FindItem(int(std::intptr_t(wParam)), UnpackPtr<const LVFINDINFO>(lParam));
    return true;
}

// Serves both sort messages. In Win32 the plain form gives the callback the data of two items and
// the EX form their indexes; the last argument says which is wanted. wParam is the caller's own
// value for the callback.
bool ListViewCtl::OnSortItems(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam),
                   message == LVM_SORTITEMSEX)
             ? 1
             : 0;
    return true;
}

bool ListViewCtl::OnInsertColumn(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = InsertColumn(int(wParam), UnpackPtr<const LVCOLUMN>(lParam));
    return true;
}

bool ListViewCtl::OnDeleteColumn(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = DeleteColumn(int(wParam)) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnGetColumn(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = GetColumn(int(wParam), UnpackPtr<LVCOLUMN>(lParam)) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnSetColumn(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = SetColumn(int(wParam), UnpackPtr<const LVCOLUMN>(lParam)) ? 1 : 0;
    return true;
}

// Asks the Qt header for the width in use and does not read cx from cols_. An index outside the
// columns gives 0.
bool ListViewCtl::OnGetColumnWidth(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    const int at = int(wParam);
    *r = (at >= 0 && at < int(cols_.size())) ? view_->header()->sectionSize(at) : 0;
    return true;
}

// The width is the low word read as signed, so that the special negative values survive: 0xFFFF
// becomes -1 (LVSCW_AUTOSIZE) and 0xFFFE becomes -2 (LVSCW_AUTOSIZE_USEHEADER).
bool ListViewCtl::OnSetColumnWidth(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = SetColumnWidth(int(wParam), int(std::int16_t(LOWORD(std::uint32_t(lParam))))) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnGetHeader(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = LRESULT(header_);
    return true;
}

// A mask of 0 stands for all bits, so the given style then replaces the whole extended style and
// does not leave it unchanged.
bool ListViewCtl::OnSetExtendedStyle(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = LRESULT(
        SetExtendedStyle(wParam ? std::uint32_t(wParam) : 0xFFFFFFFFu, std::uint32_t(lParam)));
    return true;
}

bool ListViewCtl::OnGetExtendedStyle(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                     LRESULT* r) {
    *r = LRESULT(ex_);
    return true;
}

bool ListViewCtl::OnSetImageList(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = PackPtr<LRESULT>(SetImageList(int(wParam), UnpackPtr<ImageList>(lParam)));
    return true;
}

bool ListViewCtl::OnGetImageList(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = PackPtr<LRESULT>(GetImageList(int(wParam)));
    return true;
}

bool ListViewCtl::OnSetColor(UINT message, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    SetColor(message, COLORREF(lParam));
    *r = 1;
    return true;
}

// CLR_DEFAULT is stored as such and turned into the system colour only when asked, so the answer
// follows a change of system colours. CLR_NONE is returned as it is.
bool ListViewCtl::OnGetBkColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = LRESULT(bk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : bk_);
    return true;
}

bool ListViewCtl::OnGetTextColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = LRESULT(text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_);
    return true;
}

bool ListViewCtl::OnGetTextBkColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                   LRESULT* r) {
    *r = LRESULT(textBk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : textBk_);
    return true;
}

bool ListViewCtl::OnGetItemRect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = GetItemRect(int(wParam), UnpackPtr<Rect>(lParam), message == LVM_GETSUBITEMRECT) ? 1 : 0;
    return true;
}

bool ListViewCtl::OnHitTest(UINT message, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* h = UnpackPtr<LVHITTESTINFO>(lParam);
    *r = h ? HitTest(h, message == LVM_SUBITEMHITTEST) : -1;
    return true;
}

// With Qt's default hint scrollTo moves the view only as far as needed, and not at all for a row
// already in full view.
bool ListViewCtl::OnEnsureVisible(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    if (ValidRow(int(wParam))) view_->scrollTo(model_->index(int(wParam), 0));
    *r = 1;
    return true;
}

bool ListViewCtl::OnScroll(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    Scroll(int(std::intptr_t(wParam)), int(lParam));
    *r = 1;
    return true;
}

// Probes a point just inside the top left corner of the viewport, so a row that is partly scrolled
// off still counts as the top one. An empty list gives 0.
bool ListViewCtl::OnGetTopIndex(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT* r) {
    const QModelIndex top = view_->indexAt(QPoint(2, 2));
    *r = top.isValid() ? top.row() : 0;
    return true;
}

// Counts whole rows: a height of 100 with rows of 18 gives 5. The answer is at least 1 even when
// the view is lower than one row.
bool ListViewCtl::OnGetCountPerPage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                    LRESULT* r) {
    *r = std::max(1, view_->viewport()->height() / std::max(1, RowHeight()));
    return true;
}

// Also serves LVM_UPDATE. The given rows are not looked at: the whole viewport is marked, and Qt
// paints it later, merging repeated requests.
bool ListViewCtl::OnRedrawItems(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT* r) {
    view_->viewport()->update();
    *r = 1;
    return true;
}

// The plain advance width of the text in the control's font, with no margin for a column added. A
// null string counts as empty.
bool ListViewCtl::OnGetStringWidth(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    const char* s = UnpackPtr<const char>(lParam);
    *r = QFontMetrics(FontOf(font())).horizontalAdvance(core::ToQt(s ? s : ""));
    return true;
}

bool ListViewCtl::OnEditLabel(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = StartEdit(int(wParam)) ? 1 : 0;
    return true;
}

// Both buttons share one flag. The result is false so that the press still gets its default
// processing, within the bracket of OnMessage.
bool ListViewCtl::OnButtonDown(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                               LRESULT* /*r*/) {
    pressed_ = true;
    return false;
}

bool ListViewCtl::OnLButtonUp(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    OnLButtonUp(wParam, lParam);
    *r = 0;
    return true;
}

// Unlike the left button, the notification goes out first and the default processing follows,
// because false is returned.
bool ListViewCtl::OnRButtonUp(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* /*r*/) {
    if (pressed_) {
        pressed_ = false;
        ActivateNotify(NM_RCLICK, lParam, wParam);
    }
    return false;
}

// Under LVS_EX_ONECLICKACTIVATE the first click has already activated the item, so the double
// click does not do so again. pressed_ is not set here, so the release that follows sends no
// further NM_CLICK.
bool ListViewCtl::OnLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    CommonProc(message, wParam, lParam);
    ActivateNotify(NM_DBLCLK, lParam, wParam);
    if (!(ex_ & LVS_EX_ONECLICKACTIVATE)) ActivateNotify(LVN_ITEMACTIVATE, lParam, wParam);
    *r = 0;
    return true;
}

bool ListViewCtl::OnRButtonDblClk(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    ActivateNotify(NM_RDBLCLK, lParam, wParam);
    *r = 0;
    return true;
}

bool ListViewCtl::OnMouseMove(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    OnMouseMove(wParam, lParam);
    *r = 0;
    return true;
}

bool ListViewCtl::OnMouseLeave(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                               LRESULT* /*r*/) {
    hot_ = -1;
    view_->viewport()->update();
    return false;
}

bool ListViewCtl::OnMouseWheel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    ReplayWheel(wParam, lParam);
    *r = 0;
    return true;
}

bool ListViewCtl::OnKeyDown(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    OnKeyDown(wParam, lParam);
    *r = 0;
    return true;
}

// Feeds typed characters to Qt's search, which joins quickly typed ones into a prefix. The space
// is left out, as OnKeyDown uses it for the check boxes.
bool ListViewCtl::OnChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    const QString t = TakeChar(wParam);
    if (!t.isEmpty() && t != " ") view_->keyboardSearch(t);
    *r = 0;
    return true;
}

bool ListViewCtl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    using Handler = bool (ListViewCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
    // Built once and shared by all list views, so it holds member pointers and no state of an
    // instance. The Handler type picks the four-argument overload where a worker has the same
    // name, as with OnKeyDown. A handler listed for several messages tells them apart by its
    // message argument.
    static const MessageTable<Handler> kTable = {
        {WM_CREATE, &ListViewCtl::OnCreate},
        {WM_WINDOWPOSCHANGED, &ListViewCtl::OnWindowPosChanged},
        {WM_GETDLGCODE, &ListViewCtl::OnGetDlgCode},
        {LVM_GETITEMCOUNT, &ListViewCtl::OnGetItemCount},
        {LVM_SETITEMCOUNT, &ListViewCtl::OnSetItemCount},
        {LVM_INSERTITEM, &ListViewCtl::OnInsertItem},
        {LVM_DELETEITEM, &ListViewCtl::OnDeleteItem},
        {LVM_DELETEALLITEMS, &ListViewCtl::OnDeleteAllItems},
        {LVM_SETITEM, &ListViewCtl::OnSetItem},
        {LVM_GETITEM, &ListViewCtl::OnGetItem},
        {LVM_SETITEMTEXT, &ListViewCtl::OnSetItemText},
        {LVM_GETITEMTEXT, &ListViewCtl::OnGetItemText},
        {LVM_SETITEMSTATE, &ListViewCtl::OnSetItemState},
        {LVM_GETITEMSTATE, &ListViewCtl::OnGetItemState},
        {LVM_GETNEXTITEM, &ListViewCtl::OnGetNextItem},
        {LVM_GETSELECTEDCOUNT, &ListViewCtl::OnGetSelectedCount},
        {LVM_GETSELECTIONMARK, &ListViewCtl::OnGetSelectionMark},
        {LVM_SETSELECTIONMARK, &ListViewCtl::OnSetSelectionMark},
        {LVM_GETHOTITEM, &ListViewCtl::OnGetHotItem},
        {LVM_SETHOTITEM, &ListViewCtl::OnSetHotItem},
        {LVM_FINDITEM, &ListViewCtl::OnFindItem},
        {LVM_SORTITEMS, &ListViewCtl::OnSortItems},
        {LVM_SORTITEMSEX, &ListViewCtl::OnSortItems},
        {LVM_INSERTCOLUMN, &ListViewCtl::OnInsertColumn},
        {LVM_DELETECOLUMN, &ListViewCtl::OnDeleteColumn},
        {LVM_GETCOLUMN, &ListViewCtl::OnGetColumn},
        {LVM_SETCOLUMN, &ListViewCtl::OnSetColumn},
        {LVM_GETCOLUMNWIDTH, &ListViewCtl::OnGetColumnWidth},
        {LVM_SETCOLUMNWIDTH, &ListViewCtl::OnSetColumnWidth},
        {LVM_GETHEADER, &ListViewCtl::OnGetHeader},
        {LVM_SETEXTENDEDLISTVIEWSTYLE, &ListViewCtl::OnSetExtendedStyle},
        {LVM_GETEXTENDEDLISTVIEWSTYLE, &ListViewCtl::OnGetExtendedStyle},
        {LVM_SETIMAGELIST, &ListViewCtl::OnSetImageList},
        {LVM_GETIMAGELIST, &ListViewCtl::OnGetImageList},
        {LVM_SETBKCOLOR, &ListViewCtl::OnSetColor},
        {LVM_SETTEXTCOLOR, &ListViewCtl::OnSetColor},
        {LVM_SETTEXTBKCOLOR, &ListViewCtl::OnSetColor},
        {LVM_GETBKCOLOR, &ListViewCtl::OnGetBkColor},
        {LVM_GETTEXTCOLOR, &ListViewCtl::OnGetTextColor},
        {LVM_GETTEXTBKCOLOR, &ListViewCtl::OnGetTextBkColor},
        {LVM_GETITEMRECT, &ListViewCtl::OnGetItemRect},
        {LVM_GETSUBITEMRECT, &ListViewCtl::OnGetItemRect},
        {LVM_HITTEST, &ListViewCtl::OnHitTest},
        {LVM_SUBITEMHITTEST, &ListViewCtl::OnHitTest},
        {LVM_ENSUREVISIBLE, &ListViewCtl::OnEnsureVisible},
        {LVM_SCROLL, &ListViewCtl::OnScroll},
        {LVM_GETTOPINDEX, &ListViewCtl::OnGetTopIndex},
        {LVM_GETCOUNTPERPAGE, &ListViewCtl::OnGetCountPerPage},
        {LVM_REDRAWITEMS, &ListViewCtl::OnRedrawItems},
        {LVM_UPDATE, &ListViewCtl::OnRedrawItems},
        {LVM_GETSTRINGWIDTH, &ListViewCtl::OnGetStringWidth},
        {LVM_EDITLABEL, &ListViewCtl::OnEditLabel},
        {WM_LBUTTONDOWN, &ListViewCtl::OnButtonDown},
        {WM_RBUTTONDOWN, &ListViewCtl::OnButtonDown},
        {WM_LBUTTONUP, &ListViewCtl::OnLButtonUp},
        {WM_RBUTTONUP, &ListViewCtl::OnRButtonUp},
        {WM_LBUTTONDBLCLK, &ListViewCtl::OnLButtonDblClk},
        {WM_RBUTTONDBLCLK, &ListViewCtl::OnRButtonDblClk},
        {WM_MOUSEMOVE, &ListViewCtl::OnMouseMove},
        {WM_MOUSELEAVE, &ListViewCtl::OnMouseLeave},
        {WM_MOUSEWHEEL, &ListViewCtl::OnMouseWheel},
        {WM_KEYDOWN, &ListViewCtl::OnKeyDown},
        {WM_CHAR, &ListViewCtl::OnChar},
    };
    if (const Handler handler = kTable.Find(message))
        return (this->*handler)(message, wParam, lParam, r);
    return false;
}

namespace {
// The constant exists for its initialiser, which registers the window class during static
// initialisation. Each window gets its own ListViewCtl from the factory. CS_DBLCLKS is needed for
// the double click messages to be sent, and COLOR_WINDOW + 1 is the Win32 way to name a system
// colour as a class brush.
const bool kRegistered = [] {
    RegisterControlClass(WC_LISTVIEW, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<ListViewCtl>(); });
    return true;
}();
}  // namespace

}  // namespace ui::ctl
