// The list box and combo box classes: items with texts and data (or data only for owner-drawn
// kinds), sorted insertion, prefix and exact search without case, single, multiple and extended
// selection, owner-drawn items measured and drawn by the parent, and the notifications.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cstring>
#include <memory>

#include "base/text.h"
#include "ctl_host.h"
#include "message_table.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

// One row of a box. FromParam fills either text or data at insertion, depending on
// Items::hasStrings, and leaves the other at its default. LB_SETITEMDATA and CB_SETITEMDATA can
// set data later, so an item with text may carry both.
struct Item {
    std::string text;  // GBK; empty for data-only items
    std::uintptr_t data = 0;
    int height = 0;  // owner-drawn variable items
};

// The item store shared by list and combo boxes (no toolkit here).
class Items {
  public:
    // Decides what the lParam of the add and find messages means: a text when true, the item data
    // itself when false. MakeWidget sets it from the style bits before items arrive; changing it
    // later would make the stored items be read the wrong way.
    bool hasStrings = true;
    // The index here is also the row number in the toolkit widget. Insert, Remove and ResetAll of
    // the controls therefore change both sides together; a row missing on one side would shift the
    // answers for the rows after it.
    std::vector<Item> items;

    int Count() const { return int(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }

    // LB_GETTEXT / CB_GETLBTEXT: the text (or, without strings, the item data) into `buf`;
    // `error` for a bad index or no buffer.
    LRESULT CopyText(int i, char* buf, LRESULT error) const {
        if (!Valid(i) || !buf) return error;
        // Without strings the buffer receives the raw data value, so the caller needs room for a
        // pointer-sized integer and gets no terminating zero.
        if (!hasStrings) {
            std::memcpy(buf, &items[std::size_t(i)].data, sizeof(std::uintptr_t));
            return LRESULT(sizeof(std::uintptr_t));
        }
        const std::string& t = items[std::size_t(i)].text;
        // Copies the closing zero as well, while the answer leaves it out: a text of 5 bytes
        // writes 6 and returns 5. The message brings no buffer size, so the caller has to provide
        // at least the length from TextLength plus one.
        std::memcpy(buf, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    // LB_GETTEXTLEN / CB_GETLBTEXTLEN.
    LRESULT TextLength(int i, LRESULT error) const {
        if (!Valid(i)) return error;
        // The length is in GBK bytes, so a two-byte character counts as 2.
        return hasStrings ? LRESULT(items[std::size_t(i)].text.size())
                          : LRESULT(sizeof(std::uintptr_t));
    }

    // The place of a sorted insertion: after the equal ones. `cmp` compares a new item with
    // an existing one.
    template <class Cmp>
    int SortedPlace(Cmp cmp) const {
        // Scans from the front and stops at the first existing item that is greater than the new
        // one. With a, b, b, c in the store a new b compares 1, 0, 0, -1 and lands at index 3. The
        // scan relies on the items being in order already; when nothing is greater the answer is
        // Count(), the end.
        int i = 0;
        while (i < Count() && cmp(i) >= 0) ++i;
        return i;
    }

    // Prefix (exact: whole text) search without case, starting after `after` and wrapping.
    int Find(int after, const char* s, bool exact, std::uintptr_t data) const {
        const int n = Count();
        if (n == 0) return -1;
        // Both -1 and an index out of range start the search at item 0. The last index gives start
        // == n, which the modulo below turns into 0 again.
        const int start = (after < -1 || after >= n) ? 0 : after + 1;
        for (int k = 0; k < n; ++k) {
            // Visits n items once, with the item `after` itself last. For n = 5 and after = 3 the
            // order is 4, 0, 1, 2, 3, so a search can come back to the item it started from when
            // nothing else matches.
            const int i = (start + k) % n;
            // Data-only items are matched by equal data; the text and the exact flag play no part.
            if (!hasStrings) {
                if (items[std::size_t(i)].data == data) return i;
                continue;
            }
            const std::string_view t = items[std::size_t(i)].text;
            // A null text is searched as an empty one: as a prefix it matches the first item
            // visited, as an exact text it matches just an item whose text is empty.
            const std::string_view p = s ? std::string_view(s) : std::string_view();
            if (exact) {
                if (base::EqualsNoCase(t, p)) return i;
            } else if (t.size() >= p.size() && base::EqualsNoCase(t.substr(0, p.size()), p)) {
                return i;
            }
        }
        return -1;
    }
};

// Owner-drawn items: the parent measures and draws them.
class OwnerDelegate : public QStyledItemDelegate {
  public:
    std::function<void(QPainter*, const QStyleOptionViewItem&, const QModelIndex&)> paintFn;
    std::function<int(int row)> heightFn;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (paintFn) {
            paintFn(p, o, i);
        } else {
            QStyledItemDelegate::paint(p, o, i);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        // A height of 0 or less, as before WM_CREATE has set itemHeight_, becomes 1 so that the
        // row keeps a place in the layout.
        if (heightFn) s.setHeight(std::max(1, heightFn(i.row())));
        return s;
    }
};

// What every list-like control does with owner-drawn items.
class ListLike : public Control {
  protected:
    Items store_;
    bool ownerDraw_ = false;
    // Heights differ per item and live in Item::height; when false, itemHeight_ holds for the
    // whole list.
    bool variable_ = false;
    int itemHeight_ = 0;
    // Owned by the view it is installed on, not by this class; null when the box is not
    // owner-drawn.
    OwnerDelegate* delegate_ = nullptr;

    // The delegate's callbacks capture this. The view, as parent, may keep the delegate longer
    // than the control lives, so the callbacks are emptied here; a late paint then falls back to
    // the plain delegate instead of calling into a destroyed object.
    ~ListLike() override {
        if (delegate_) {
            delegate_->paintFn = nullptr;
            delegate_->heightFn = nullptr;
        }
    }

    // The control type put into the owner-draw structures, by which a parent tells a list box from
    // a combo box.
    virtual UINT OdType() const = 0;

    // Asks the parent for the height of an item through WM_MEASUREITEM. An itemId of -1 stands for
    // the closed field of a combo box.
    int Measure(int itemId, std::uintptr_t data) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = OdType();
        mis.CtlID = UINT(CtrlId());
        mis.itemID = UINT(itemId);
        // The default is filled in first, so it remains the answer when there is no parent or the
        // parent leaves the height alone.
        mis.itemHeight = UINT(DefaultHeight());
        mis.itemData = data;
        if (const HWND p = ParentHwnd())
            ui::SendMessage(p, WM_MEASUREITEM, WPARAM(CtrlId()), PackPtr(&mis));
        return int(mis.itemHeight);
    }

    // The font's height and 2 pixels more: a font 14 high gives rows of 16.
    int DefaultHeight() const {
        const QFontMetrics fm(FontOf(font()));
        return fm.height() + 2;
    }

    // Orders a new item against a stored one for SortedPlace: negative, zero or positive as the
    // new one goes before, equals or goes after. Texts are compared here without case; data-only
    // items mean nothing to this class, so the parent is asked.
    int Compare(const Item& a, int existing) {
        if (store_.hasStrings)
            return base::CompareNoCase(a.text, store_.items[std::size_t(existing)].text);
        COMPAREITEMSTRUCT cis;
        cis.CtlType = OdType();
        cis.CtlID = UINT(CtrlId());
        cis.hwndItem = m_hWnd;
        // The new item is not in the store yet and has no index, hence -1; the parent has to
        // identify it by itemData1.
        cis.itemID1 = UINT(-1);
        cis.itemData1 = a.data;
        cis.itemID2 = UINT(existing);
        cis.itemData2 = store_.items[std::size_t(existing)].data;
        const HWND p = ParentHwnd();
        // With nobody to ask, the new item counts as greater than the stored one, so the scan in
        // SortedPlace runs through and the item is appended.
        if (!p) return 1;
        return int(ui::SendMessage(p, WM_COMPAREITEM, WPARAM(CtrlId()), PackPtr(&cis)));
    }

    // Tells the parent that an item is gone so that it can release what the data refers to. It is
    // called after the item has left the store: index is the former position and the item is a
    // copy, and a parent asking for the count during the message gets the new one.
    void Deleted(int index, const Item& it) {
        // Plain boxes whose item has no data send nothing; there is nothing for the parent to
        // release.
        if (!ownerDraw_ && it.data == 0) return;
        DELETEITEMSTRUCT dis;
        dis.CtlType = OdType();
        dis.CtlID = UINT(CtrlId());
        dis.itemID = UINT(index);
        dis.hwndItem = m_hWnd;
        dis.itemData = it.data;
        if (const HWND p = ParentHwnd())
            ui::SendMessage(p, WM_DELETEITEM, WPARAM(CtrlId()), PackPtr(&dis));
    }

    // An item from the lParam of an add or insert message.
    Item FromParam(LPARAM lParam) const {
        Item it;
        if (store_.hasStrings) {
            const char* s = UnpackPtr<const char>(lParam);
            // A null text becomes an empty item rather than a failed insertion.
            it.text = s ? s : "";
        } else {
            it.data = std::uintptr_t(lParam);
        }
        return it;
    }

    // Puts a new item into the store at `at` (the end when out of range), measured by the
    // parent when items vary in height; answers its index.
    int Store(int at, Item& it) {
        // This is how -1 means append. The corrected index is returned, and the callers have to
        // use it for their widget row too, or the two sides would disagree.
        if (at < 0 || at > store_.Count()) at = store_.Count();
        // Measured before the insertion, with the index the item is about to take. The height must
        // be in the store before the widget row exists, because the layout asks the delegate for
        // it.
        if (variable_) it.height = Measure(at, it.data);
        store_.items.insert(store_.items.begin() + at, it);
        return at;
    }
    // The control's insertion: the store, then its toolkit widget.
    virtual int Insert(int at, Item it) = 0;
    // An add or insert message: `sorted` adds find their place by the sort order first.
    int AddItem(LPARAM lParam, int at, bool sorted) {
        Item it = FromParam(lParam);
        // Each comparison of data-only items is a WM_COMPAREITEM to the parent, so filling a
        // sorted owner-drawn box costs a message per item passed over.
        if (sorted) at = store_.SortedPlace([&](int i) { return Compare(it, i); });
        return Insert(at, it);
    }

    // Needs ownerDraw_ decided beforehand; for a plain box it leaves the view's own delegate in
    // place.
    void InstallDelegate(QAbstractItemView* view) {
        if (!ownerDraw_) return;
        delegate_ = new OwnerDelegate;
        // Setting an item delegate does not pass ownership in Qt, so the parent link is what gets
        // the delegate deleted with its view.
        delegate_->setParent(view);
        delegate_->heightFn = [this](int row) {
            // Reads the heights at call time, not at installation, so a later change by
            // LB_SETITEMHEIGHT or CB_SETITEMHEIGHT counts at the next layout.
            if (variable_ && store_.Valid(row)) return store_.items[std::size_t(row)].height;
            return itemHeight_;
        };
        delegate_->paintFn = [this](QPainter* p, const QStyleOptionViewItem& o,
                                    const QModelIndex& i) { PaintItem(p, o, i.row()); };
        view->setItemDelegate(delegate_);
    }

    virtual QPoint ViewToClient() const { return {}; }

    // Translates the toolkit's item state into ODS_ flags and passes the drawing on with the
    // item's data. A row the store does not hold is left unpainted, which covers paints that
    // arrive while the widget and the store are being changed.
    void PaintItem(QPainter* p, const QStyleOptionViewItem& o, int row) {
        if (!store_.Valid(row)) return;
        UINT state = 0;
        if (o.state & QStyle::State_Selected) state |= ODS_SELECTED;
        if (o.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
        if (!(o.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
        // The background follows the selection, so a parent that draws just its text still shows
        // which row is selected.
        const QColor fill = (state & ODS_SELECTED) ? ToColor(GetSysColor(COLOR_HIGHLIGHT))
                                                   : o.palette.color(QPalette::Base);
        OwnerDraw(*p, o.rect, ViewToClient(), fill, OdType(), UINT(row), ODA_DRAWENTIRE, state,
                  store_.items[std::size_t(row)].data);
    }
};

// ---------------------------------------------------------------------------------------------
// List box

class ListBoxCtl : public ListLike {
  protected:
    UINT OdType() const override { return ODT_LISTBOX; }
    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }

    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        const std::uint32_t style = cs.style;
        // Either owner-draw style turns on drawing by the parent; the variable one in addition
        // makes the heights differ per item.
        ownerDraw_ = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        variable_ = (style & LBS_OWNERDRAWVARIABLE) != 0;
        // A box drawn by the toolkit has strings whatever the style says. An owner-drawn one has
        // them just with LBS_HASSTRINGS; without it the lParam of LB_ADDSTRING is stored as data.
        store_.hasStrings = !ownerDraw_ || (style & LBS_HASSTRINGS);
        list_ = new QListWidget;
        list_->setFrameShape(QFrame::NoFrame);
        // Uniform sizes let the view measure one row for all, which would give wrong places once
        // heights vary.
        list_->setUniformItemSizes(!variable_);
        list_->setVerticalScrollBarPolicy(
            (style & WS_VSCROLL)
                ? ((style & LBS_DISABLENOSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded)
                : Qt::ScrollBarAlwaysOff);
        list_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
        // The order settles combined styles: LBS_NOSEL wins over both others, and LBS_EXTENDEDSEL
        // over LBS_MULTIPLESEL.
        if (style & LBS_NOSEL) {
            list_->setSelectionMode(QAbstractItemView::NoSelection);
        } else if (style & LBS_EXTENDEDSEL) {
            list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        } else if (style & LBS_MULTIPLESEL) {
            list_->setSelectionMode(QAbstractItemView::MultiSelection);
        } else {
            list_->setSelectionMode(QAbstractItemView::SingleSelection);
        }
        InstallDelegate(list_);
        QObject::connect(list_, &QListWidget::itemSelectionChanged, list_, [this] {
            // The toolkit signals selection changes made by code as well as by the user. Handlers
            // that change the selection on behalf of a message hold quiet_, so the parent hears
            // LBN_SELCHANGE for the user's changes and not for its own.
            if (!quiet_ && (Style() & LBS_NOTIFY)) Command(LBN_SELCHANGE);
        });
        return list_;
    }

    // Separates the messages for multiple selection from LB_SETCURSEL; the handlers on the wrong
    // side of it answer LB_ERR.
    bool Multi() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

    void OnFocus(bool gained) override { Command(gained ? LBN_SETFOCUS : LBN_KILLFOCUS); }

    int Insert(int at, Item it) override {
        // Store comes first so that the delegate finds the item and its height when the new widget
        // row is laid out.
        at = Store(at, it);
        QuietScope q(quiet_);
        // A data-only item still gets a widget row, with an empty text, to keep the row numbers
        // equal.
        auto* qi = new QListWidgetItem(store_.hasStrings ? core::ToQt(it.text) : QString());
        list_->insertItem(at, qi);
        return at;
    }

    void Remove(int i) {
        // A copy, since the erase below destroys the stored item while Deleted still needs its
        // data.
        Item it = store_.items[std::size_t(i)];
        {
            QuietScope q(quiet_);
            // takeItem hands the row over to the caller, so it must be deleted here. The selection
            // may move as it goes, which is why quiet_ is held.
            delete list_->takeItem(i);
        }
        store_.items.erase(store_.items.begin() + i);
        // Told last, with both sides already without the item, so that messages the parent sends
        // back from its handler meet matching rows.
        Deleted(i, it);
    }

    // Empties both sides first and then reports the old items in ascending order with their former
    // indexes. On a second call there is nothing left to report, so a reset followed by WM_DESTROY
    // tells of no item twice.
    void ResetAll() {
        std::vector<Item> old = std::move(store_.items);
        store_.items.clear();
        {
            QuietScope q(quiet_);
            list_->clear();
        }
        for (std::size_t i = 0; i < old.size(); ++i) Deleted(int(i), old[i]);
    }

    // Range-checks against the store and takes the row from the widget; null for a bad index,
    // which the callers turn into LB_ERR.
    QListWidgetItem* At(int i) const { return store_.Valid(i) ? list_->item(i) : nullptr; }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        // Messages that come before MakeWidget has run have no list to work on and are left
        // unhandled.
        if (!list_) return false;
        using Handler = bool (ListBoxCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
        static const MessageTable<Handler> kTable = {
            {WM_CREATE, &ListBoxCtl::OnCreate},
            {WM_DESTROY, &ListBoxCtl::OnDestroy},
            {WM_GETDLGCODE, &ListBoxCtl::OnGetDlgCode},
            {LB_ADDSTRING, &ListBoxCtl::OnAddOrInsertString},
            {LB_INSERTSTRING, &ListBoxCtl::OnAddOrInsertString},
            {LB_DELETESTRING, &ListBoxCtl::OnDeleteString},
            {LB_RESETCONTENT, &ListBoxCtl::OnResetContent},
            {LB_GETCOUNT, &ListBoxCtl::OnGetCount},
            {LB_GETTEXT, &ListBoxCtl::OnGetText},
            {LB_GETTEXTLEN, &ListBoxCtl::OnGetTextLen},
            {LB_GETITEMDATA, &ListBoxCtl::OnGetItemData},
            {LB_SETITEMDATA, &ListBoxCtl::OnSetItemData},
            {LB_GETCURSEL, &ListBoxCtl::OnGetCurSel},
            {LB_SETCURSEL, &ListBoxCtl::OnSetCurSel},
            {LB_GETSEL, &ListBoxCtl::OnGetSel},
            {LB_SETSEL, &ListBoxCtl::OnSetSel},
            {LB_SELITEMRANGE, &ListBoxCtl::OnSelItemRange},
            {LB_SELITEMRANGEEX, &ListBoxCtl::OnSelItemRange},
            {LB_GETSELCOUNT, &ListBoxCtl::OnGetSelCount},
            {LB_GETSELITEMS, &ListBoxCtl::OnGetSelItems},
            {LB_FINDSTRING, &ListBoxCtl::OnFindString},
            {LB_FINDSTRINGEXACT, &ListBoxCtl::OnFindString},
            {LB_SELECTSTRING, &ListBoxCtl::OnFindString},
            {LB_GETTOPINDEX, &ListBoxCtl::OnGetTopIndex},
            {LB_SETTOPINDEX, &ListBoxCtl::OnSetTopIndex},
            {LB_GETITEMRECT, &ListBoxCtl::OnGetItemRect},
            {LB_ITEMFROMPOINT, &ListBoxCtl::OnItemFromPoint},
            {LB_GETITEMHEIGHT, &ListBoxCtl::OnGetItemHeight},
            {LB_SETITEMHEIGHT, &ListBoxCtl::OnSetItemHeight},
            {LB_GETCARETINDEX, &ListBoxCtl::OnGetCaretIndex},
            {LB_SETCARETINDEX, &ListBoxCtl::OnSetCaretIndex},
            {LB_GETANCHORINDEX, &ListBoxCtl::OnGetAnchorIndex},
            {LB_SETANCHORINDEX, &ListBoxCtl::OnSetAnchorIndex},
            {LB_SETTABSTOPS, &ListBoxCtl::OnSetTabStops},
            {LB_SETHORIZONTALEXTENT, &ListBoxCtl::OnSetExtentOrColumnWidth},
            {LB_SETCOLUMNWIDTH, &ListBoxCtl::OnSetExtentOrColumnWidth},
            {LB_GETHORIZONTALEXTENT, &ListBoxCtl::OnGetHorizontalExtent},
            {LB_INITSTORAGE, &ListBoxCtl::OnInitStorage},
            {WM_LBUTTONDBLCLK, &ListBoxCtl::OnLButtonDblClk},
            {WM_LBUTTONDOWN, &ListBoxCtl::OnLButtonDown},
            {WM_CHAR, &ListBoxCtl::OnChar},
            {WM_MOUSEWHEEL, &ListBoxCtl::OnMouseWheel},
        };
        // True means that the message is answered and *r is set; false leaves it to the processing
        // outside this class, even when the handler has done some work of its own.
        if (const Handler handler = kTable.Find(message))
            return (this->*handler)(message, wParam, lParam, r);
        return false;
    }

  private:
    // The handlers of the table in OnMessage.
    bool OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*r*/) {
        // Fixed-height items are measured once, before there are any, so the parent gets item 0
        // with no data. Variable ones are measured one by one in Store.
        if (ownerDraw_ && !variable_) itemHeight_ = Measure(0, 0);
        // Also gives variable lists a height to fall back on, and replaces a 0 from the parent.
        if (!itemHeight_) itemHeight_ = DefaultHeight();
        return false;
    }

    bool OnDestroy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*r*/) {
        // Done while the window still exists, so the parent gets its WM_DELETEITEM messages and
        // can release the item data.
        ResetAll();
        return false;
    }

    bool OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    }

    bool OnAddOrInsertString(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        *r = AddItem(lParam, message == LB_INSERTSTRING ? int(std::intptr_t(wParam)) : -1,
                     message == LB_ADDSTRING && (Style() & LBS_SORT));
        return true;
    }

    bool OnDeleteString(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // wParam may carry -1 from the caller; as an int it is negative and fails Valid.
        const int i = int(wParam);
        if (!store_.Valid(i)) {
            *r = LB_ERR;
            return true;
        }
        Remove(i);
        *r = store_.Count();
        return true;
    }

    bool OnResetContent(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        ResetAll();
        *r = 0;
        return true;
    }

    bool OnGetCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = store_.Count();
        return true;
    }

    bool OnGetText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        *r = store_.CopyText(int(wParam), UnpackPtr<char>(lParam), LB_ERR);
        return true;
    }

    bool OnGetTextLen(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        *r = store_.TextLength(int(wParam), LB_ERR);
        return true;
    }

    bool OnGetItemData(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(wParam);
        *r = store_.Valid(i) ? LRESULT(store_.items[std::size_t(i)].data) : LB_ERR;
        return true;
    }

    bool OnSetItemData(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int i = int(wParam);
        if (!store_.Valid(i)) {
            *r = LB_ERR;
            return true;
        }
        store_.items[std::size_t(i)].data = std::uintptr_t(lParam);
        // An owner-drawn row is painted from its data, so new data means a repaint; a plain row
        // shows the text, which has not changed.
        if (ownerDraw_) list_->viewport()->update();
        *r = 0;
        return true;
    }

    bool OnGetCurSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        // With multiple selection the answer is the row with the focus, selected or not. Otherwise
        // it is the selected row, because a current row can exist in the widget without being
        // selected.
        if (Multi()) {
            *r = list_->currentRow() >= 0 ? list_->currentRow() : LB_ERR;
        } else {
            const auto sel = list_->selectedItems();
            *r = sel.isEmpty() ? LB_ERR : list_->row(sel.front());
        }
        return true;
    }

    bool OnSetCurSel(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(std::intptr_t(wParam));
        QuietScope q(quiet_);
        if (Multi()) {
            *r = LB_ERR;
            return true;
        }
        // Cleared before the index is looked at: -1 or an index out of range leaves the list
        // without a selection and answers LB_ERR.
        list_->clearSelection();
        if (QListWidgetItem* it = At(i)) {
            list_->setCurrentItem(it);
            it->setSelected(true);
            list_->scrollToItem(it);
            *r = i;
        } else {
            *r = i == -1 ? LB_ERR : LB_ERR;
        }
        return true;
    }

    bool OnGetSel(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        QListWidgetItem* it = At(int(wParam));
        *r = it ? (it->isSelected() ? 1 : 0) : LB_ERR;
        return true;
    }

    // Here wParam is the new state and lParam the index, the reverse of what the neighbouring
    // messages suggest. An index of -1 applies the state to the whole list.
    bool OnSetSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (!Multi()) {
            *r = LB_ERR;
            return true;
        }
        const int i = int(lParam);
        QuietScope q(quiet_);
        if (i == -1) {
            for (int k = 0; k < store_.Count(); ++k) list_->item(k)->setSelected(wParam != 0);
        } else if (QListWidgetItem* it = At(i)) {
            it->setSelected(wParam != 0);
        } else {
            *r = LB_ERR;
            return true;
        }
        *r = 0;
        return true;
    }

    bool OnSelItemRange(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (!Multi()) {
            *r = LB_ERR;
            return true;
        }
        // The two messages pack the range differently. LB_SELITEMRANGE has first and last in the
        // words of lParam and the state in wParam; the EX form has first in wParam and last in
        // lParam, and tells the state by their order.
        int first = message == LB_SELITEMRANGE ? LOWORD(std::uint32_t(lParam)) : int(wParam);
        int last = message == LB_SELITEMRANGE ? HIWORD(std::uint32_t(lParam)) : int(lParam);
        // Must be worked out before the swap. The EX form with 2 and 5 selects items 2 to 5; with
        // 5 and 2 it deselects the same four.
        bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
        if (first > last) std::swap(first, last);
        QuietScope q(quiet_);
        // The range is cut to the existing items, so one that reaches past the end is not an
        // error.
        for (int k = std::max(0, first); k <= last && k < store_.Count(); ++k)
            list_->item(k)->setSelected(select);
        *r = 0;
        return true;
    }

    bool OnGetSelCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = Multi() ? LRESULT(list_->selectedItems().size()) : LB_ERR;
        return true;
    }

    bool OnGetSelItems(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        if (!Multi()) {
            *r = LB_ERR;
            return true;
        }
        int* out = UnpackPtr<int>(lParam);
        int n = 0;
        // Fills the caller's array with selected indexes in ascending order and stops at wParam
        // entries. Without an array it still counts, up to the same bound.
        for (int k = 0; k < store_.Count() && n < int(wParam); ++k) {
            if (list_->item(k)->isSelected()) {
                if (out) out[n] = k;
                ++n;
            }
        }
        *r = n;
        return true;
    }

    bool OnFindString(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        // lParam is passed both as a text and as data; Find uses the one that suits hasStrings.
        const int i = store_.Find(int(std::intptr_t(wParam)), UnpackPtr<const char>(lParam),
                                  message == LB_FINDSTRINGEXACT, std::uintptr_t(lParam));
        if (message == LB_SELECTSTRING && i >= 0) {
            if (Multi()) {
                QuietScope q(quiet_);
                // Moves the focus row to the find and leaves the selected items as they are.
                list_->setCurrentRow(i, QItemSelectionModel::NoUpdate);
            } else {
                // Goes through LB_SETCURSEL to share its quiet selection and scrolling. The answer
                // it writes is replaced below by the same index.
                OnMessage(LB_SETCURSEL, WPARAM(i), 0, r);
            }
        }
        *r = i >= 0 ? i : LB_ERR;
        return true;
    }

    bool OnGetTopIndex(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        // The top row is the one under a point just inside the viewport's corner. An empty list
        // has none and answers 0.
        QListWidgetItem* it = list_->itemAt(QPoint(1, 1));
        *r = it ? list_->row(it) : 0;
        return true;
    }

    bool OnSetTopIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        QListWidgetItem* it = At(int(wParam));
        if (!it) {
            *r = LB_ERR;
            return true;
        }
        list_->scrollToItem(it, QAbstractItemView::PositionAtTop);
        *r = 0;
        return true;
    }

    bool OnGetItemRect(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        QListWidgetItem* it = At(int(wParam));
        auto* rc = UnpackPtr<Rect>(lParam);
        if (!it || !rc) {
            *r = LB_ERR;
            return true;
        }
        const QRect q = list_->visualItemRect(it);
        *rc = Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        *r = 0;
        return true;
    }

    bool OnItemFromPoint(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        QListWidgetItem* it = list_->itemAt(p);
        bool outside = !it || !list_->viewport()->rect().contains(p);
        // A point with no row under it answers the last row, or 0 in an empty list, with 1 in the
        // high word. With 3 items and a point below them the result is row 2 and 1, that is
        // 0x10002.
        int row = it ? list_->row(it) : std::max(0, store_.Count() - 1);
        *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(row), outside ? 1 : 0)));
        return true;
    }

    bool OnGetItemHeight(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(wParam);
        if (variable_) {
            *r = store_.Valid(i) ? store_.items[std::size_t(i)].height : LB_ERR;
        } else {
            *r = itemHeight_;
        }
        return true;
    }

    bool OnSetItemHeight(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        // The height is taken from the low word and kept within 1 to 255, so 0 becomes 1 and a row
        // cannot vanish.
        const int h = std::clamp(int(LOWORD(std::uint32_t(lParam))), 1, 255);
        if (variable_) {
            if (!store_.Valid(int(wParam))) {
                *r = LB_ERR;
                return true;
            }
            store_.items[std::size_t(wParam)].height = h;
        } else {
            itemHeight_ = h;
            if (!ownerDraw_) {
                // Plain rows have no height callback, so the new height is put on the existing
                // rows as a size hint; the -1 leaves the width unset. Owner-drawn rows read
                // itemHeight_ through the delegate instead.
                for (int k = 0; k < store_.Count(); ++k) list_->item(k)->setSizeHint(QSize(-1, h));
            }
        }
        list_->doItemsLayout();
        *r = 0;
        return true;
    }

    bool OnGetCaretIndex(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = list_->currentRow();
        return true;
    }

    bool OnSetCaretIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        QuietScope q(quiet_);
        if (!At(int(wParam))) {
            *r = LB_ERR;
            return true;
        }
        // NoUpdate moves the current row without touching the selection; the plain call would
        // select the row in single selection.
        list_->setCurrentRow(int(wParam), QItemSelectionModel::NoUpdate);
        *r = 0;
        return true;
    }

    bool OnGetAnchorIndex(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = anchor_;
        return true;
    }

    bool OnSetAnchorIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        anchor_ = int(wParam);
        *r = 0;
        return true;
    }

    bool OnSetTabStops(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 1;
        return true;
    }

    bool OnSetExtentOrColumnWidth(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                  LRESULT* r) {
        *r = 0;
        return true;
    }

    bool OnGetHorizontalExtent(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

    bool OnInitStorage(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // Makes room in advance and adds no items. The answer is the capacity reached, which may
        // be more than asked for.
        store_.items.reserve(std::size_t(wParam));
        *r = LRESULT(store_.items.capacity());
        return true;
    }

    bool OnLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        // The common processing comes before LBN_DBLCLK, so the parent acts on the double click
        // after the control is done with it.
        CommonProc(message, wParam, lParam);
        if (Style() & LBS_NOTIFY) Command(LBN_DBLCLK);
        *r = 0;
        return true;
    }

    bool OnLButtonDown(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* /*r*/) {
        // Notes the pressed row as the anchor and lets the press go on to its normal processing. A
        // press below the last row keeps the old anchor.
        if (QListWidgetItem* it = list_->itemAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
            anchor_ = list_->row(it);
        return false;
    }

    bool OnChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const QString t = TakeChar(wParam);
        // TakeChar may have no complete character to give yet, and then nothing is searched.
        // keyboardSearch gathers quickly typed characters into one prefix. quiet_ is not held, so
        // a selection that moves this way is told to the parent like a click.
        if (!t.isEmpty() && store_.hasStrings) list_->keyboardSearch(t);
        *r = 0;
        return true;
    }

    bool OnMouseWheel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        ReplayWheel(wParam, lParam);
        *r = 0;
        return true;
    }

  private:
    QListWidget* list_ = nullptr;
    // Non-zero while the control itself changes the widget. It is a counter rather than a flag
    // because the scopes nest.
    int quiet_ = 0;
    // The row of the last press or the value of LB_SETANCHORINDEX; -1 until one of them happens.
    int anchor_ = -1;
};

// ---------------------------------------------------------------------------------------------
// Combo box

class Combo;

// Keeps the current item and the open state itself in current_ and dropped_, because QComboBox
// moves its index on its own when rows come and go. Combo reports the opening and closing of the
// list, the handlers turn messages into changes of store_, combo_ and current_, and quiet_
// separates those from the user's actions.
class ComboBoxCtl : public ListLike {
  public:
    ~ComboBoxCtl() override;
    // Expires with the control: work queued on the widget's loop checks it first.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // Called before the list opens, so a parent that fills the box on CBN_DROPDOWN is in time for
    // it. A second call while open sends nothing.
    void PopupShowing() {
        if (!dropped_) Command(CBN_DROPDOWN);
        dropped_ = true;
        chosen_ = false;
    }
    void PopupHidden() {
        if (!dropped_) return;
        // The choice (if any) is told first; then the close. The control may be gone by then
        // while its widget still waits for deletion.
        QTimer::singleShot(0, combo_, [this, life = std::weak_ptr<int>(life_)] {
            if (!life.expired()) FinishClose();
        });
    }
    // Ends an opening with CBN_SELENDCANCEL when nothing was chosen, then CBN_CLOSEUP. A choice
    // has sent CBN_SELENDOK from Chosen before this. Two hides in a row may queue this twice; the
    // check of dropped_ lets the second one do nothing.
    void FinishClose() {
        if (!dropped_) return;
        // Cleared before the notices, so a parent asking CB_GETDROPPEDSTATE from its handler is
        // told that the list is closed.
        dropped_ = false;
        if (!chosen_) Command(CBN_SELENDCANCEL);
        Command(CBN_CLOSEUP);
    }
    void PaintField(QPainter& p, const QRect& r, bool focused) {
        const int cur = combo_ ? combo_->currentIndex() : -1;
        // Marks the drawing as the closed field, so the parent can tell it from a row of the list
        // with the same index.
        UINT state = ODS_COMBOBOXEDIT;
        if (focused) state |= ODS_SELECTED | ODS_FOCUS;
        if (!ui::IsWindowEnabled(m_hWnd)) state |= ODS_DISABLED;
        // With no current item the parent gets the item number -1 and data 0, and has to draw an
        // empty field.
        OwnerDraw(p, r, QPoint(0, 0), ToColor(GetSysColor(COLOR_WINDOW)), ODT_COMBOBOX, UINT(cur),
                  ODA_DRAWENTIRE, state,
                  store_.Valid(cur) ? store_.items[std::size_t(cur)].data : 0);
    }
    bool OwnerDrawn() const { return ownerDraw_; }

  protected:
    UINT OdType() const override { return ODT_COMBOBOX; }
    UINT CtlColorMessage() const override { return WM_CTLCOLOREDIT; }
    // WS_VSCROLL is meant for the list: the field covers the window's band.
    bool CoversScrollBands() const override { return true; }
    void OnFocus(bool gained) override { Command(gained ? CBN_SETFOCUS : CBN_KILLFOCUS); }
    // Keys replayed to the toolkit must reach the inner edit line of an editable combo; a
    // drop-down list has none and takes them itself.
    QWidget* KeyTarget() const override {
        return combo_ && combo_->lineEdit() ? static_cast<QWidget*>(combo_->lineEdit())
                                            : qt_.data();
    }

    QWidget* MakeWidget(const CREATESTRUCT& cs) override;

    std::uint32_t Kind() const { return Style() & CBS_TYPEMASK; }
    bool Editable() const { return Kind() == CBS_SIMPLE || Kind() == CBS_DROPDOWN; }

    void SetEditText(const QString& t) {
        // Combos of the drop-down list kind have no edit line and ignore the call.
        if (!combo_ || !combo_->lineEdit()) return;
        QuietScope q(quiet_);
        combo_->lineEdit()->setText(t);
    }

    int Insert(int at, Item it) override {
        at = Store(at, it);
        QuietScope q(quiet_);
        const QString keepText = combo_->lineEdit() ? combo_->lineEdit()->text() : QString();
        combo_->insertItem(at, store_.hasStrings ? core::ToQt(it.text) : QString());
        if (combo_->lineEdit()) combo_->lineEdit()->setText(keepText);
        // Windows keeps no current item after an insertion into an empty list.
        if (store_.Count() == 1 && current_ < 0) combo_->setCurrentIndex(-1);
        SyncCurrent();
        return at;
    }

    // The toolkit follows our current item (the toolkit moves it on inserts and removals).
    void SyncCurrent() {
        QuietScope q(quiet_);
        if (combo_->currentIndex() != current_) {
            // Changing the index makes QComboBox overwrite the edit line with the item's text.
            // What the user has typed need not be any item, so it is saved and put back.
            const QString keepText = combo_->lineEdit() ? combo_->lineEdit()->text() : QString();
            combo_->setCurrentIndex(current_);
            if (combo_->lineEdit()) combo_->lineEdit()->setText(keepText);
        }
    }

    void Remove(int i) {
        Item it = store_.items[std::size_t(i)];
        // Keeps current_ on the same item: with 3 current, removing 1 makes it 2, removing 5
        // leaves it, and removing 3 itself leaves no current item.
        if (current_ == i)
            current_ = -1;
        else if (current_ > i)
            --current_;
        {
            QuietScope q(quiet_);
            // Text in the edit line survives the removal of the item it came from; the toolkit
            // would replace it when its index moves.
            const QString keepText = combo_->lineEdit() ? combo_->lineEdit()->text() : QString();
            combo_->removeItem(i);
            if (combo_->lineEdit()) combo_->lineEdit()->setText(keepText);
        }
        store_.items.erase(store_.items.begin() + i);
        // After the erase and the change of current_, because it makes the widget take over that
        // number and the rows on both sides must agree by then.
        SyncCurrent();
        Deleted(i, it);
    }

    // Same order as in the list box: both sides are emptied, then the parent is told item by item.
    // The current item and the typed text go as well, unlike in Remove.
    void ResetAll() {
        std::vector<Item> old = std::move(store_.items);
        store_.items.clear();
        current_ = -1;
        {
            QuietScope q(quiet_);
            combo_->clear();
            if (combo_->lineEdit()) combo_->lineEdit()->clear();
        }
        for (std::size_t i = 0; i < old.size(); ++i) Deleted(int(i), old[i]);
    }

    // Selection by the program: quiet_ is held and no notice is sent, in contrast to Chosen. An
    // index out of range clears the current item and the edit line.
    void Select(int i) {
        current_ = store_.Valid(i) ? i : -1;
        QuietScope q(quiet_);
        combo_->setCurrentIndex(current_);
        if (combo_->lineEdit()) {
            combo_->lineEdit()->setText(
                current_ >= 0 ? core::ToQt(store_.items[std::size_t(current_)].text) : QString());
            // The text is left selected, so that typing replaces it as a whole.
            if (current_ >= 0) combo_->lineEdit()->selectAll();
        }
        // The field is drawn from the item's data, so it is painted anew even if the toolkit sees
        // no change.
        if (ownerDraw_) combo_->update();
    }

    // The user chose an item (keys or the drop-down list).
    void Chosen(int index) {
        // Signals caused by the control's own changes are not choices of the user.
        if (quiet_) return;
        // Compared before current_ is overwritten. Picking the current item again sends no
        // CBN_SELCHANGE, though it still counts as a choice and not as a cancel.
        const bool changed = index != current_;
        current_ = index;
        if (combo_->lineEdit() && store_.Valid(index)) {
            QuietScope q(quiet_);
            // In place before the notices, so a parent that reads the text on CBN_SELCHANGE gets
            // the chosen item's.
            combo_->lineEdit()->setText(core::ToQt(store_.items[std::size_t(index)].text));
            combo_->lineEdit()->selectAll();
        }
        if (changed) Command(CBN_SELCHANGE);
        // With the list closed, as for arrow keys, CBN_SELCHANGE is all the parent gets. With it
        // open, chosen_ keeps FinishClose from sending CBN_SELENDCANCEL.
        if (dropped_) {
            chosen_ = true;
            Command(CBN_SELENDOK);
        }
    }

    // The window text for WM_GETTEXT and its length: the typed text when there is an edit line,
    // else the current item's text, else empty.
    std::string EditText() const {
        if (combo_ && combo_->lineEdit()) return core::FromQt(combo_->lineEdit()->text());
        if (store_.Valid(current_)) return store_.items[std::size_t(current_)].text;
        return {};
    }

    void TypeChar(const QString& typed) {
        QLineEdit* le = combo_->lineEdit();
        if (!le) return;
        QString t = typed;
        const std::uint32_t style = Style();
        if (style & CBS_UPPERCASE) t = t.toUpper();
        if (style & CBS_LOWERCASE) t = t.toLower();
        const QString sel = le->selectedText();
        // The limit counts GBK bytes, and the selection is about to be replaced, so its bytes are
        // free again. With a limit of 10, a text of 8 bytes and 4 of them selected, there is room
        // for 6.
        const int room = limit_ - (GbkLength(le->text()) - GbkLength(sel));
        int used = 0, keep = 0;
        for (; keep < t.size(); ++keep) {
            // ASCII takes one byte and other characters two. With room for 1 a two-byte character
            // is refused whole, never split.
            const int n = t[keep].unicode() < 0x80 ? 1 : 2;
            if (used + n > room) break;
            used += n;
        }
        // What fits is still inserted and the rest dropped with a beep. If nothing fits, the text
        // is unchanged and the parent gets no edit notices.
        if (keep < t.size()) {
            MessageBeep();
            t.truncate(keep);
            if (t.isEmpty()) return;
        }
        {
            QuietScope q(quiet_);
            le->insert(t);
        }
        EditChanged();
    }

    // Both notices go out after the new text is in the edit line, so either handler can read it.
    void EditChanged() {
        Command(CBN_EDITUPDATE);
        Command(CBN_EDITCHANGE);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        // Before MakeWidget has created the combo, messages are left unhandled.
        if (!combo_) return false;
        using Handler = bool (ComboBoxCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
        static const MessageTable<Handler> kTable = {
            {WM_CREATE, &ComboBoxCtl::OnCreate},
            {WM_SETFONT, &ComboBoxCtl::OnSetFont},
            {WM_WINDOWPOSCHANGING, &ComboBoxCtl::OnWindowPosChanging},
            {WM_DESTROY, &ComboBoxCtl::OnDestroy},
            {WM_GETDLGCODE, &ComboBoxCtl::OnGetDlgCode},
            {WM_SETTEXT, &ComboBoxCtl::OnSetText},
            {WM_GETTEXT, &ComboBoxCtl::OnGetText},
            {WM_GETTEXTLENGTH, &ComboBoxCtl::OnGetTextLength},
            {CB_ADDSTRING, &ComboBoxCtl::OnAddOrInsertString},
            {CB_INSERTSTRING, &ComboBoxCtl::OnAddOrInsertString},
            {CB_DELETESTRING, &ComboBoxCtl::OnDeleteString},
            {CB_RESETCONTENT, &ComboBoxCtl::OnResetContent},
            {CB_GETCOUNT, &ComboBoxCtl::OnGetCount},
            {CB_GETCURSEL, &ComboBoxCtl::OnGetCurSel},
            {CB_SETCURSEL, &ComboBoxCtl::OnSetCurSel},
            {CB_GETLBTEXT, &ComboBoxCtl::OnGetLbText},
            {CB_GETLBTEXTLEN, &ComboBoxCtl::OnGetLbTextLen},
            {CB_GETITEMDATA, &ComboBoxCtl::OnGetItemData},
            {CB_SETITEMDATA, &ComboBoxCtl::OnSetItemData},
            {CB_FINDSTRING, &ComboBoxCtl::OnFindString},
            {CB_FINDSTRINGEXACT, &ComboBoxCtl::OnFindString},
            {CB_SELECTSTRING, &ComboBoxCtl::OnFindString},
            {CB_LIMITTEXT, &ComboBoxCtl::OnLimitText},
            {CB_GETEDITSEL, &ComboBoxCtl::OnGetEditSel},
            {CB_SETEDITSEL, &ComboBoxCtl::OnSetEditSel},
            {CB_SHOWDROPDOWN, &ComboBoxCtl::OnShowDropDown},
            {CB_GETDROPPEDSTATE, &ComboBoxCtl::OnGetDroppedState},
            {CB_GETDROPPEDWIDTH, &ComboBoxCtl::OnGetDroppedWidth},
            {CB_SETDROPPEDWIDTH, &ComboBoxCtl::OnSetDroppedWidth},
            {CB_GETDROPPEDCONTROLRECT, &ComboBoxCtl::OnGetDroppedControlRect},
            {CB_GETITEMHEIGHT, &ComboBoxCtl::OnGetItemHeight},
            {CB_SETITEMHEIGHT, &ComboBoxCtl::OnSetItemHeight},
            {CB_GETTOPINDEX, &ComboBoxCtl::OnGetTopIndex},
            {CB_SETTOPINDEX, &ComboBoxCtl::OnSetTopIndex},
            {CB_SETEXTENDEDUI, &ComboBoxCtl::OnUnusedSettings},
            {CB_GETEXTENDEDUI, &ComboBoxCtl::OnUnusedSettings},
            {CB_SETHORIZONTALEXTENT, &ComboBoxCtl::OnUnusedSettings},
            {CB_GETHORIZONTALEXTENT, &ComboBoxCtl::OnUnusedSettings},
            {CB_INITSTORAGE, &ComboBoxCtl::OnInitStorage},
            {WM_CHAR, &ComboBoxCtl::OnChar},
            {WM_KEYDOWN, &ComboBoxCtl::OnKeyDown},
            {WM_KEYUP, &ComboBoxCtl::OnKeyUp},
            {WM_LBUTTONDBLCLK, &ComboBoxCtl::OnLButtonDblClk},
            {WM_MOUSEWHEEL, &ComboBoxCtl::OnMouseWheel},
        };
        if (const Handler handler = kTable.Find(message))
            return (this->*handler)(message, wParam, lParam, r);
        return false;
    }

  private:
    // The handlers of the table in OnMessage.
    bool OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* /*r*/) {
        if (ownerDraw_) {
            // An owner-drawn combo is measured in two steps: -1 for the closed field, then item 0
            // for the rows when they share one height. Variable rows are measured as they are
            // stored.
            fieldHeight_ = Measure(-1, 0);
            if (!variable_) itemHeight_ = Measure(0, 0);
            // The parent's measure outranks the font, so a later WM_SETFONT leaves the field's
            // height alone.
            fieldHeightFixed_ = fieldHeight_ > 0;
        }
        if (!itemHeight_) itemHeight_ = DefaultHeight();
        if (!fieldHeight_) fieldHeight_ = DefaultFieldHeight();
        // The height given at creation includes the open list. It has to be noted before
        // FitClosedHeight shrinks the window and works out the number of rows from it.
        if (const auto* cs = UnpackPtr<const CREATESTRUCT>(lParam)) droppedHeight_ = cs->cy;
        FitClosedHeight();
        return false;
    }

    bool OnSetFont(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        // The common processing has to take over the new font first; the field height below is
        // computed from font().
        CommonProc(message, wParam, lParam);
        if (!fieldHeightFixed_) fieldHeight_ = DefaultFieldHeight();
        FitClosedHeight();
        *r = 0;
        return true;
    }

    bool OnWindowPosChanging(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* /*r*/) {
        // The height asked for by a drop-down combo is that of the open list; the
        // window itself keeps the height of its closed field.
        auto* wp = UnpackPtr<WINDOWPOS>(lParam);
        if (wp && !(wp->flags & SWP_NOSIZE) && Kind() != CBS_SIMPLE) {
            // A height no larger than the closed field says nothing about the list and keeps the
            // old value. With a field of 20 the closed height is 26: a request for 200 stores 200
            // and makes the window 26, and a later request for 26 leaves the 200 in place.
            if (wp->cy > ClosedHeight()) droppedHeight_ = wp->cy;
            wp->cy = ClosedHeight();
            SyncDropRows();
        }
        return false;
    }

    bool OnDestroy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*r*/) {
        ResetAll();
        return false;
    }

    bool OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // While the list is open, Enter, Tab and Esc are claimed too, so that a dialog does not
        // use them for its buttons or for moving the focus.
        if (dropped_) *r |= DLGC_WANTALLKEYS;
        if (Editable()) *r |= DLGC_HASSETSEL;
        return true;
    }

    bool OnSetText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        CommonProc(message, wParam, lParam);
        const char* s = UnpackPtr<const char>(lParam);
        if (Editable()) {
            SetEditText(core::ToQt(s ? s : ""));
            *r = 1;
        } else {
            // A drop-down list can show just its items, so the text must be that of an item, found
            // without case. Otherwise the selection stays as it is and the answer is CB_ERR.
            const int i = store_.Find(-1, s, true, 0);
            if (i >= 0) Select(i);
            *r = i >= 0 ? 1 : CB_ERR;
        }
        return true;
    }

    bool OnGetText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        char* buf = UnpackPtr<char>(lParam);
        const std::size_t max = std::size_t(wParam);
        if (!buf || max == 0) {
            *r = 0;
            return true;
        }
        const std::string t = EditText();
        // The buffer size includes the closing zero, hence max - 1. CharBoundary keeps the cut off
        // the middle of a two-byte character: with three of those and a buffer of 6, 4 bytes and
        // the zero are copied.
        const std::size_t n = base::CharBoundary(t, max - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = 0;
        *r = LRESULT(n);
        return true;
    }

    bool OnGetTextLength(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = LRESULT(EditText().size());
        return true;
    }

    bool OnAddOrInsertString(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        *r = AddItem(lParam, message == CB_INSERTSTRING ? int(std::intptr_t(wParam)) : -1,
                     message == CB_ADDSTRING && (Style() & CBS_SORT));
        return true;
    }

    bool OnDeleteString(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(wParam);
        if (!store_.Valid(i)) {
            *r = CB_ERR;
            return true;
        }
        Remove(i);
        *r = store_.Count();
        return true;
    }

    bool OnResetContent(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        ResetAll();
        *r = CB_OKAY;
        return true;
    }

    bool OnGetCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = store_.Count();
        return true;
    }

    bool OnGetCurSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = current_ >= 0 ? current_ : CB_ERR;
        return true;
    }

    bool OnSetCurSel(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(std::intptr_t(wParam));
        // An index of -1 clears the selection and the edit line, and still answers CB_ERR.
        Select(i);
        *r = store_.Valid(i) ? i : CB_ERR;
        return true;
    }

    bool OnGetLbText(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        *r = store_.CopyText(int(wParam), UnpackPtr<char>(lParam), CB_ERR);
        return true;
    }

    bool OnGetLbTextLen(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        *r = store_.TextLength(int(wParam), CB_ERR);
        return true;
    }

    bool OnGetItemData(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(wParam);
        *r = store_.Valid(i) ? LRESULT(store_.items[std::size_t(i)].data) : CB_ERR;
        return true;
    }

    bool OnSetItemData(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int i = int(wParam);
        if (!store_.Valid(i)) {
            *r = CB_ERR;
            return true;
        }
        store_.items[std::size_t(i)].data = std::uintptr_t(lParam);
        *r = CB_OKAY;
        return true;
    }

    bool OnFindString(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int i = store_.Find(int(std::intptr_t(wParam)), UnpackPtr<const char>(lParam),
                                  message == CB_FINDSTRINGEXACT, std::uintptr_t(lParam));
        if (message == CB_SELECTSTRING && i >= 0) Select(i);
        *r = i >= 0 ? i : CB_ERR;
        return true;
    }

    bool OnLimitText(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // 0 means the largest limit. Just TypeChar looks at this value: text that is already
        // longer stays, its room turns negative and further typing is refused until enough is
        // deleted or selected.
        limit_ = wParam ? int(wParam) : kEditMaxLimit;
        *r = 1;
        return true;
    }

    bool OnGetEditSel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        int s = 0, e = 0;
        if (QLineEdit* le = combo_->lineEdit()) {
            const QString t = le->text();
            if (le->hasSelectedText()) {
                // The toolkit counts characters and the caller GBK bytes, so both ends are
                // converted. With two two-byte characters and the second one selected, the answer
                // is 2 and 4.
                s = QtToGbkPos(t, le->selectionStart());
                e = QtToGbkPos(t, le->selectionStart() + int(le->selectedText().size()));
            } else {
                // Without a selection both ends are the caret.
                s = e = QtToGbkPos(t, le->cursorPosition());
            }
        }
        if (wParam) *UnpackPtr<std::uint32_t>(wParam) = std::uint32_t(s);
        if (lParam) *UnpackPtr<std::uint32_t>(lParam) = std::uint32_t(e);
        *r = LRESULT(std::uint32_t(MAKELONG(std::uint16_t(s), std::uint16_t(e))));
        return true;
    }

    bool OnSetEditSel(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        QLineEdit* le = combo_->lineEdit();
        if (!le) {
            *r = CB_ERR;
            return true;
        }
        const std::string t = core::FromQt(le->text());
        // The words are read as signed so that 0xFFFF means -1. A start of -1 removes the
        // selection, an end of -1 reaches to the end of the text: 0 and -1 select everything.
        const int s = std::int16_t(LOWORD(std::uint32_t(lParam)));
        const int e = std::int16_t(HIWORD(std::uint32_t(lParam)));
        if (s < 0) {
            le->deselect();
        } else {
            const int qs = GbkToQtPos(t, s);
            const int qe = e < 0 ? int(le->text().size()) : GbkToQtPos(t, e);
            le->setSelection(qs, qe - qs);
        }
        *r = 1;
        return true;
    }

    bool OnShowDropDown(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        // Showing and hiding go through the overrides in Combo, so the parent gets the same
        // notices as when the user does it. A simple combo has no list to drop.
        if (Kind() != CBS_SIMPLE) {
            if (wParam)
                combo_->showPopup();
            else
                combo_->hidePopup();
        }
        *r = 1;
        return true;
    }

    bool OnGetDroppedState(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = dropped_ ? 1 : 0;
        return true;
    }

    bool OnGetDroppedWidth(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = droppedWidth_ > 0 ? droppedWidth_ : combo_->width();
        return true;
    }

    bool OnSetDroppedWidth(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        droppedWidth_ = int(wParam);
        combo_->view()->setMinimumWidth(droppedWidth_);
        *r = droppedWidth_;
        return true;
    }

    bool OnGetDroppedControlRect(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
        auto* rc = UnpackPtr<Rect>(lParam);
        if (rc) {
            ui::GetWindowRect(m_hWnd, rc);
            // The window is just the closed field, so the remembered height is put in for the
            // bottom. It is not allowed to be smaller than the window itself.
            if (Kind() != CBS_SIMPLE) rc->bottom = rc->top + std::max(droppedHeight_, rc->Height());
            if (droppedWidth_ > rc->Width()) rc->right = rc->left + droppedWidth_;
        }
        *r = 1;
        return true;
    }

    bool OnGetItemHeight(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const int i = int(std::intptr_t(wParam));
        // Index -1 asks for the closed field and has its own height, apart from the rows.
        if (i == -1)
            *r = fieldHeight_;
        else if (variable_)
            *r = store_.Valid(i) ? store_.items[std::size_t(i)].height : CB_ERR;
        else
            *r = itemHeight_;
        return true;
    }

    bool OnSetItemHeight(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int i = int(std::intptr_t(wParam));
        const int h = std::clamp(int(lParam), 1, 255);
        if (i == -1) {
            fieldHeight_ = h;
            // From now on WM_SETFONT no longer recomputes the field, the same as after a measure
            // by the owner.
            fieldHeightFixed_ = true;
            FitClosedHeight();
        } else if (variable_ && store_.Valid(i)) {
            store_.items[std::size_t(i)].height = h;
        } else {
            itemHeight_ = h;
            // Higher rows mean that fewer of them fit into the same open height.
            SyncDropRows();
        }
        *r = 0;
        return true;
    }

    bool OnGetTopIndex(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

    bool OnSetTopIndex(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        *r = store_.Valid(int(wParam)) ? 0 : CB_ERR;
        return true;
    }

    bool OnUnusedSettings(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

    bool OnInitStorage(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        store_.items.reserve(std::size_t(wParam));
        *r = LRESULT(store_.items.capacity());
        return true;
    }

    bool OnChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
        const unsigned c = unsigned(wParam) & 0xFF;
        if (Editable()) {
            // Backspace arrives as a character and is replayed to the edit line as a key press.
            // quiet_ keeps the line's own textEdited from notifying as well, so the parent gets a
            // single pair of edit notices.
            if (c == 0x08) {
                {
                    QuietScope q(quiet_);
                    ReplayKey(WM_KEYDOWN, VK_BACK, 0);
                }
                EditChanged();
            } else if (c == 0x01) {
                if (QLineEdit* le = combo_->lineEdit()) le->selectAll();
            } else {
                const QString t = TakeChar(wParam);
                if (!t.isEmpty()) TypeChar(t);
            }
        } else {
            const QString t = TakeChar(wParam);
            if (!t.isEmpty()) {
                // Searching starts after the current item and wraps, so repeating a letter steps
                // through its items. With Apple, Avocado and Beet and Apple current, a goes to
                // Avocado and the next a back to Apple.
                const int i = store_.Find(current_, core::FromQt(t).c_str(), false, 0);
                if (i >= 0 && i != current_) Chosen(i);
            }
        }
        *r = 0;
        return true;
    }

    bool OnKeyDown(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
        const int vk = int(wParam);
        const bool alt = GetKeyState(VK_MENU) & 0x8000;
        // F4 or Alt with an up or down arrow opens and closes the list; the arrows without Alt
        // move the choice.
        if (vk == VK_F4 || ((vk == VK_DOWN || vk == VK_UP) && alt)) {
            if (Kind() != CBS_SIMPLE) {
                if (dropped_)
                    combo_->hidePopup();
                else
                    combo_->showPopup();
            }
        } else if (vk == VK_DOWN || vk == VK_UP || vk == VK_PRIOR || vk == VK_NEXT ||
                   ((vk == VK_HOME || vk == VK_END) && !Editable())) {
            int i = current_;
            const int n = store_.Count();
            if (n > 0) {
                // The results stay within 0 to n - 1, also from -1, no current item: Down and Up
                // give 0, and Page Down gives 8 or the last item. Page keys step by 8.
                if (vk == VK_DOWN) i = std::min(n - 1, i + 1);
                if (vk == VK_UP) i = i < 0 ? 0 : std::max(0, i - 1);
                if (vk == VK_NEXT) i = std::min(n - 1, std::max(0, i) + 8);
                if (vk == VK_PRIOR) i = std::max(0, i - 8);
                if (vk == VK_HOME) i = 0;
                if (vk == VK_END) i = n - 1;
                // At either end of the list nothing moves and the parent gets no notice.
                if (i != current_) Chosen(i);
            }
        } else if (Editable() && combo_->lineEdit()) {
            if (vk == VK_DELETE) {
                const QString before = combo_->lineEdit()->text();
                {
                    QuietScope q(quiet_);
                    ReplayKey(WM_KEYDOWN, wParam, lParam);
                }
                // Delete at the end of the text changes nothing, so the texts are compared before
                // notifying.
                if (combo_->lineEdit()->text() != before) EditChanged();
            } else if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_HOME || vk == VK_END) {
                // Moves the caret without changing the text, so neither quiet_ nor a notice is
                // needed.
                ReplayKey(WM_KEYDOWN, wParam, lParam);
            }
        }
        *r = 0;
        return true;
    }

    bool OnKeyUp(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

    bool OnLButtonDblClk(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* /*r*/) {
        // A simple combo has its list always open, so just there a double click is a choice; the
        // other kinds let it pass without a notice.
        if (Kind() == CBS_SIMPLE) Command(CBN_DBLCLK);
        return false;
    }

    bool OnMouseWheel(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
        *r = 0;
        return true;
    }

  protected:
    // The closed field: the font's cell height and a line of room (the item height of Windows),
    // inside a 3-pixel frame.
    int DefaultFieldHeight() const { return CellMetricsOf(font()).height + 2; }
    // The 6 is the frame of 3 pixels above and below: a field of 20 gives a window of 26.
    int ClosedHeight() const { return fieldHeight_ + 6; }

    // Brings the window to the height of its closed field after that height may have changed. The
    // resize asks for exactly ClosedHeight(), which OnWindowPosChanging does not take for a new
    // height of the open list.
    void FitClosedHeight() {
        if (Kind() == CBS_SIMPLE) return;
        Rect wr;
        ui::GetWindowRect(m_hWnd, &wr);
        if (wr.Height() != ClosedHeight())
            ui::SetWindowPos(m_hWnd, 0, 0, 0, wr.Width(), ClosedHeight(),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SyncDropRows();
    }

    // The open list fills the rest of the height the window was given.
    void SyncDropRows() {
        // A size change can come before WM_CREATE has set itemHeight_; the check also keeps the
        // division below from a zero.
        if (!combo_ || Kind() == CBS_SIMPLE || itemHeight_ <= 0) return;
        // With 200 for window and list, 26 closed and rows of 16, (200 - 26) / 16 gives 10 rows. A
        // height that leaves no room for the list still shows one.
        combo_->setMaxVisibleItems(std::max(1, (droppedHeight_ - ClosedHeight()) / itemHeight_));
    }

    QComboBox* combo_ = nullptr;
    // The index of the current item in store_, -1 for none. This value is the one answered to
    // CB_GETCURSEL, not the toolkit's.
    int current_ = -1;
    int quiet_ = 0;
    // In GBK bytes, applied to typed characters.
    int limit_ = kEditMaxLimit;
    int fieldHeight_ = 0;
    bool fieldHeightFixed_ = false;  // measured by the owner or set: fonts do not change it
    int droppedHeight_ = 0;          // window and open list together
    // 0 until CB_SETDROPPEDWIDTH sets it.
    int droppedWidth_ = 0;
    // Stays true from the opening until FinishClose, a little longer than the list is visible.
    bool dropped_ = false;
    // Whether an item was picked during the present opening; reset by PopupShowing.
    bool chosen_ = false;

    friend class Combo;
};

// The toolkit combo, telling its control about the drop-down list and painting owner-drawn
// fields through the parent.
class Combo : public QComboBox {
  public:
    explicit Combo(ComboBoxCtl* c) : c_(c) {}
    // Cuts the tie to a control that is being destroyed. From then on this is an ordinary
    // QComboBox, for as long as the widget still waits for its deletion.
    void Forget() { c_ = nullptr; }
    void showPopup() override {
        // Before the base call, since the parent may fill the list in answer to CBN_DROPDOWN.
        if (c_) c_->PopupShowing();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // The toolkit may hide a list that was not open; PopupHidden ignores that by its dropped_
        // flag.
        if (c_) c_->PopupHidden();
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (!c_ || !c_->OwnerDrawn()) {
            QComboBox::paintEvent(e);
            return;
        }
        QComboBox::paintEvent(e);  // the frame and the arrow
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style gives the part of the widget inside the frame and beside the arrow, so the
        // parent's drawing leaves both visible.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // Created after the base class has finished, because a widget can have one active painter
        // at a time.
        QPainter p(this);
        c_->PaintField(p, field, hasFocus());
    }

  private:
    // Not owned; null after Forget, which is why the methods above test it.
    ComboBoxCtl* c_;
};

ComboBoxCtl::~ComboBoxCtl() {
    // The widget can outlive the control, so it is told to stop calling it. The destructor stands
    // here and not in the class because the cast needs the full definition of Combo.
    if (auto* c = dynamic_cast<Combo*>(combo_)) c->Forget();
}

QWidget* ComboBoxCtl::MakeWidget(const CREATESTRUCT& cs) {
    const std::uint32_t style = cs.style;
    ownerDraw_ = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    variable_ = (style & CBS_OWNERDRAWVARIABLE) != 0;
    store_.hasStrings = !ownerDraw_ || (style & CBS_HASSTRINGS);
    auto* c = new Combo(this);
    combo_ = c;
    const std::uint32_t kind = style & CBS_TYPEMASK;
    // Must come before the uses of lineEdit() below, which is null for a combo that is not
    // editable.
    c->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
    // The toolkit would otherwise add the typed text as a row on Enter, one that store_ does not
    // know.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMaxVisibleItems(8);
    if (QLineEdit* le = c->lineEdit()) {
        le->setFrame(false);
        // This length is in characters and just a wide outer bound; the limit in bytes is kept by
        // TypeChar.
        le->setMaxLength(32767 * 2);
        // textEdited comes from editing in the line and not from setText, so this catches edits
        // that the toolkit carries out by itself. Handlers that notify on their own hold quiet_
        // meanwhile.
        QObject::connect(le, &QLineEdit::textEdited, le, [this] {
            if (!quiet_) EditChanged();
        });
    }
    // The built-in completer would add text that the user has not typed.
    if (c->isEditable()) c->setCompleter(nullptr);
    InstallDelegate(c->view());
    // activated is emitted for the user's choice and not for setCurrentIndex, and also when the
    // same item is picked again, which Chosen relies on to tell a choice from a cancel.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this](int i) { Chosen(i); });
    return c;
}

// Initialised when the program loads, which registers both window classes as a side effect. The
// factories make a new control object for each window.
const bool kRegistered = [] {
    RegisterControlClass(WC_LISTBOX, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<ListBoxCtl>(); });
    RegisterControlClass(WC_COMBOBOX, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<ComboBoxCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
