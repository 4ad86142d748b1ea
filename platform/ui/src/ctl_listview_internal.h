// Inside the list view class: its rows and columns, the toolkit model and view over them, and
// the control object. The control keeps the rows; the model only shows them.
//   ctl_listview_model.cpp   the model, items, states and columns
//   ctl_listview_paint.cpp   custom draw, owner-drawn rows and grid lines
//   ctl_listview.cpp         the widget, geometry, hit tests and the messages
//   ctl_header.cpp           the header child window
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ctl_host.h"
#include "ui/commctrl.h"
#include "ui/image_list.h"

namespace ui::ctl {

// Declares a list control driven by LVM_ style messages and drawn by a Qt tree view. ListViewCtl
// owns the data in rows_ and cols_, LvModel reads both on demand, LvView hands painting back to
// the control and LvDelegate supplies the row height. Changes made by the owner go into rows_
// first and then to Qt through the model and ToToolkit. Selection made by the user returns through
// Touched and FromToolkit, and ChangeState offers it to the parent. quiet_ keeps the first
// direction from being taken for the second.
struct LvColumn {
    std::string text;
    int fmt = LVCFMT_LEFT;
    // GetColumn reports the header's live section size instead of this, while ResizeSections
    // applies this value again after a model reset.
    int cx = 60;
    // Which entry of LvRow::texts the column shows, so a column's place and its text are
    // independent. InsertColumn falls back to the number of columns already there: the third
    // column inserted without LVCF_SUBITEM gets 2, wherever it is placed.
    int subItem = 0;
    int image = -1;
};

struct LvRow {
    // Holds at least one entry: InsertRow sizes it to the column count, or to 1 with no columns.
    // Sorting, searching and label edits index texts[0] without a check and depend on that.
    // Columns added later do not lengthen it; SetItem grows it when needed, and Text gives an
    // empty string beyond its end.
    std::vector<std::string> texts;  // by sub-item
    int image = 0;
    // LVIS_ flags, with the state image index from bit 12 up. For checkboxes index 1 is unchecked
    // and 2 is checked, so a checked and selected row holds 0x2000 | LVIS_SELECTED.
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
};

class ListViewCtl;

// Keeps no copy of the data: calls read the control's rows as they are at that moment. Whoever
// changes rows_ or cols_ has to announce it with a model signal or one of the helpers below, or
// the view goes on with stale counts and text.
class LvModel : public QAbstractTableModel {
  public:
    explicit LvModel(ListViewCtl* c) : c_(c) {}
    // After this the model reports no rows or columns and its overrides answer with empty values,
    // so a model that outlives its control no longer reads it.
    void Forget() { c_ = nullptr; }
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Qt drops the selection and the current index on a reset. A caller that keeps its rows has to
    // follow with ToToolkit to show them selected again.
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void Inserted(int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    }
    // Has to run before the row leaves rows_, and EndRemove after it, because Qt works out which
    // persistent indexes are affected while the row still exists.
    void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemove() { endRemoveRows(); }
    void Changed(int row) {
        // The range runs to the last column, 0 to 2 for three columns. The max keeps it at 0 when
        // columnCount answers 0 after Forget.
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1)));
    }

  private:
    ListViewCtl* c_;
};

class LvDelegate : public QStyledItemDelegate {
  public:
    // Asked on each sizeHint call rather than stored, so the height can change without a new
    // delegate. Left empty, the style's own height stands.
    std::function<int()> rowHeight;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        if (rowHeight) s.setHeight(rowHeight());
        return s;
    }
};

// The list view, handing row painting to its control (custom draw, owner-drawn rows, lines).
class LvView : public QTreeView {
  public:
    explicit LvView(ListViewCtl* c) : c_(c) {}
    void Forget() { c_ = nullptr; }
    // The qualified call goes past the drawRow override below, so the control can ask for standard
    // painting from within its own without coming back to itself.
    void Row(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
        QTreeView::drawRow(p, o, i);
    }

    // Opens the editor on the cell. A finished edit comes back as LvModel::setData with
    // Qt::EditRole.
    void EditRow(const QModelIndex& i) { QTreeView::edit(i); }

  protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void paintEvent(QPaintEvent* e) override;

  private:
    ListViewCtl* c_;
};

// The rows are the authority on selection, focus and checks. Qt's selection model only mirrors
// LVIS_SELECTED and LVIS_FOCUSED, and is set back from the rows when the parent refuses a change.
class ListViewCtl : public Control {
  public:
    ~ListViewCtl() override;

    // ---- what the model and view read ----
    std::vector<LvRow> rows_;
    std::vector<LvColumn> cols_;
    std::uint32_t ex_ = 0;
    // For text_ and textBk_, CLR_DEFAULT and CLR_NONE leave the choice to the view: LvModel::data
    // then returns no brush.
    COLORREF bk_ = CLR_DEFAULT, text_ = CLR_DEFAULT, textBk_ = CLR_DEFAULT;
    // Row index, -1 for none. Inserting, deleting and sorting move it along with its row.
    int hot_ = -1;
    // The colours custom draw chose for the row being painted (CLR_DEFAULT: the view's own).
    int cdRow_ = -1;
    COLORREF cdText_ = CLR_DEFAULT, cdBack_ = CLR_DEFAULT;
    // Keyed by sub-item, text colour first and background second. An entry replaces the row-wide
    // pair completely: one holding CLR_DEFAULT falls back to text_ or textBk_, not to cdText_ or
    // cdBack_.
    std::map<int, std::pair<COLORREF, COLORREF>> cdSub_;
    LRESULT cdStage_ = CDRF_DODEFAULT;
    ImageList* small_ = nullptr;
    ImageList* normal_ = nullptr;
    ImageList* stateList_ = nullptr;
    mutable std::map<int, QIcon> icons_;

    bool Checkboxes() const { return (ex_ & LVS_EX_CHECKBOXES) != 0; }
    std::string Text(int row, int sub) const;
    int SubOfColumn(int col) const;
    QIcon IconOf(int image) const;
    int RowHeight() const;
    void UserCheck(int row, bool checked);
    void PaintStart(QPainter* p);
    void PaintRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i);
    bool StartEdit(int row);
    // Gives the model a way to notify the parent, which setData needs for LVN_ENDLABELEDIT.
    LRESULT NotifyParent(NMHDR* hdr, int code) { return Notify(hdr, code); }

  protected:
    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
    void AdjustPalette(QPalette& pal) const override;
    void OnFocus(bool gained) override;
    QWidget* MakeWidget(const CREATESTRUCT& cs) override;
    void OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override;

    void SyncStyle(std::uint32_t style);
    void SyncExStyle();

    // ---- selection between the rows and the toolkit ----
    // The rows' states shown by the toolkit.
    void ToToolkit();
    void Touched();
    // The user changed the selection or focus in the toolkit: rows follow, with notifications.
    void FromToolkit();
    // One row's state change with LVN_ITEMCHANGING (TRUE refuses) and LVN_ITEMCHANGED.
    bool ChangeState(int row, UINT now, UINT changed);
    // Worth repeating after a notification, since the parent can delete rows in its handler and
    // leave an index past the end.
    bool ValidRow(int i) const { return i >= 0 && i < int(rows_.size()); }
    // LVM_SETITEMSTATE: focus and (in single selection) selection move from the others.
    void SetState(int row, UINT state, UINT mask);

    // ---- items ----
    int InsertRow(const LVITEM& it);
    bool DeleteRow(int i);
    void DeleteAll();
    bool SetItem(const LVITEM& it);
    bool GetItem(LVITEM* it) const;
    bool SetItemText(int row, const LVITEM* in);
    LRESULT GetItemText(int row, LVITEM* it) const;  // the length copied
    bool SetItemState(int row, const LVITEM* it);
    int NextItem(int start, UINT flags) const;
    int FindItem(int after, const LVFINDINFO* f) const;
    bool SortItems(PFNLVCOMPARE cmp, LPARAM sortParam, bool byIndex);
    // Puts the rows in the order of `less` over their indices; mark and hot item follow.
    template <class Less>
    void Reorder(Less less) {
        std::vector<int> order(rows_.size());
        // Indices are sorted instead of the rows, so `less` can go on reading rows_ by the old
        // positions during the whole sort.
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        // Rows that compare equal keep their order. `less` has to be a strict ordering, false for
        // equal rows.
        std::stable_sort(order.begin(), order.end(), less);
        std::vector<LvRow> sorted;
        sorted.reserve(rows_.size());
        // Both are found again by their old index. With order {2, 0, 1} and mark_ 0, the match
        // comes at k = 1, so the mark becomes 1; a value of -1 matches nothing and stays -1.
        int mark = -1, hot = -1;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k] == mark_) mark = int(k);
            if (order[k] == hot_) hot = int(k);
            // order holds each index once, so no row is moved from twice. From here until the
            // assignment below, rows_ holds emptied rows.
            sorted.push_back(std::move(rows_[std::size_t(order[k])]));
        }
        rows_ = std::move(sorted);
        mark_ = mark;
        hot_ = hot;
        QuietScope q(quiet_);
        // The reset loses Qt's selection, which ToToolkit rebuilds from the states that travelled
        // with the rows.
        model_->Reset();
        ToToolkit();
    }
    void SortByText(bool up);

    // ---- columns ----
    int InsertColumn(int at, const LVCOLUMN* c);
    bool DeleteColumn(int at);
    bool GetColumn(int at, LVCOLUMN* c) const;
    bool SetColumn(int at, const LVCOLUMN* c);
    bool SetColumnWidth(int at, int cx);
    // The toolkit's sections take the columns' widths (after the columns changed).
    void ResizeSections();

    // ---- looks ----
    std::uint32_t SetExtendedStyle(std::uint32_t mask, std::uint32_t style);  // the old style
    ImageList* SetImageList(int which, ImageList* list);                      // the old list
    ImageList* GetImageList(int which) const;
    void SetColor(UINT message, COLORREF c);

    // ---- geometry ----
    QPoint ViewportToClient() const;
    Rect ToClient(const QRect& q) const;
    QRect RowRect(int row) const;
    int HitTest(LVHITTESTINFO* h, bool sub) const;
    bool GetItemRect(int row, Rect* rc, bool subItem) const;
    void Scroll(int dx, int dy);

    // ---- input ----
    void ActivateNotify(int code, LPARAM lParam, WPARAM keys);
    void OnCreateWindow();
    void OnWindowPosChanged(const WINDOWPOS* wp);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(WPARAM wParam, LPARAM lParam);
    // Every message, after OnMessage bracketed the input ones.
    bool Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);

  public:
    // While true, Touched only records a selection change in touched_ instead of running
    // FromToolkit.
    bool inInput_ = false;
    // A selection change arrived during input and the rows have yet to follow it.
    bool touched_ = false;
    // Starts null. ToToolkit and FromToolkit return early then, whereas the item and column
    // operations use view_ or model_ directly and need the widget to exist.
    LvView* view_ = nullptr;
    LvModel* model_ = nullptr;
    LvDelegate* delegate_ = nullptr;
    // A count rather than a flag, so scopes can nest: Reorder holds one while ToToolkit opens
    // another. Touched and FromToolkit return at once while it is nonzero.
    int quiet_ = 0;
    // The selection mark as a row index, -1 for none. It shifts with its row as hot_ does, and
    // FromToolkit moves it to the current row.
    int mark_ = -1;
    int ownerHeight_ = 0;
    bool pressed_ = false;
    HWND header_ = 0;

  private:
    // The handlers of the table in Dispatch.
    bool OnCreate(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    // Shares its name with the one-argument OnWindowPosChanged above; the parameter list tells the
    // two apart, as with the mouse and key handlers below.
    bool OnWindowPosChanged(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItemCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnDeleteItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnDeleteAllItems(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItemText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemText(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItemState(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemState(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetNextItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetSelectedCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetSelectionMark(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetSelectionMark(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetHotItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetHotItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnFindItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSortItems(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnInsertColumn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnDeleteColumn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetColumn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetColumn(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetColumnWidth(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetColumnWidth(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetHeader(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetExtendedStyle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetExtendedStyle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetImageList(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetImageList(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetBkColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextBkColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemRect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnHitTest(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnEnsureVisible(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnScroll(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTopIndex(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetCountPerPage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnRedrawItems(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetStringWidth(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnEditLabel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnButtonDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnRButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
};

}  // namespace ui::ctl
