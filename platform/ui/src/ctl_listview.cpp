// The list view class in its report form: columns, items with sub-item texts, images and
// pointer-sized data, item states (selected, focused, state images as check boxes), the
// selection mark and the hot item, sorting by callback, search, hit tests and rectangles,
// custom draw and owner-drawn rows, and the notifications. Its column header is a child window
// of class "SysHeader32" that answers the header messages for the view's columns.
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <cstring>
#include <map>

#include "base/text.h"
#include "ctl_host.h"
#include "gdi_internal.h"
#include "ui/dc.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui::ctl {

namespace {

struct LvColumn {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 60;
    int subItem = 0;
    int image = -1;
};

struct LvRow {
    std::vector<std::string> texts;  // by sub-item
    int image = 0;
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
};

class ListViewCtl;

class LvModel : public QAbstractTableModel {
  public:
    explicit LvModel(ListViewCtl* c) : c_(c) {}
    void Forget() { c_ = nullptr; }
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void Reset() {
        beginResetModel();
        endResetModel();
    }
    void Inserted(int row) {
        beginInsertRows(QModelIndex(), row, row);
        endInsertRows();
    }
    void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void EndRemove() { endRemoveRows(); }
    void Changed(int row) {
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount({}) - 1)));
    }

  private:
    ListViewCtl* c_;
};

class LvView;

class LvDelegate : public QStyledItemDelegate {
  public:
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
    void Row(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
        QTreeView::drawRow(p, o, i);
    }

    void EditRow(const QModelIndex& i) { QTreeView::edit(i); }

  protected:
    void drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
    void paintEvent(QPaintEvent* e) override;

  private:
    ListViewCtl* c_;
};

class ListViewCtl : public Control {
  public:
    ~ListViewCtl() override {
        if (model_) model_->Forget();
        if (view_) view_->Forget();
        if (delegate_) delegate_->rowHeight = nullptr;
    }

    // ---- what the model and view read ----
    std::vector<LvRow> rows_;
    std::vector<LvColumn> cols_;
    std::uint32_t ex_ = 0;
    COLORREF bk_ = CLR_DEFAULT, text_ = CLR_DEFAULT, textBk_ = CLR_DEFAULT;
    int hot_ = -1;
    // The colours custom draw chose for the row being painted (CLR_DEFAULT: the view's own).
    int cdRow_ = -1;
    COLORREF cdText_ = CLR_DEFAULT, cdBack_ = CLR_DEFAULT;
    std::map<int, std::pair<COLORREF, COLORREF>> cdSub_;
    LRESULT cdStage_ = CDRF_DODEFAULT;
    ImageList* small_ = nullptr;
    ImageList* normal_ = nullptr;
    ImageList* stateList_ = nullptr;
    mutable std::map<int, QIcon> icons_;

    bool Checkboxes() const { return (ex_ & LVS_EX_CHECKBOXES) != 0; }

    std::string Text(int row, int sub) const {
        const LvRow& r = rows_[std::size_t(row)];
        return sub >= 0 && sub < int(r.texts.size()) ? r.texts[std::size_t(sub)] : std::string();
    }
    int SubOfColumn(int col) const {
        return col >= 0 && col < int(cols_.size()) ? cols_[std::size_t(col)].subItem : 0;
    }
    QIcon IconOf(int image) const {
        if (!small_ || image < 0 || image >= small_->GetImageCount()) return {};
        auto it = icons_.find(image);
        if (it != icons_.end()) return it->second;
        HICON h = small_->ExtractIcon(image);
        const QImage img = detail::IconImage(h);
        DestroyIcon(h);
        QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
        icons_[image] = icon;
        return icon;
    }
    int RowHeight() const {
        int h = QFontMetrics(FontOf(font())).height() + 4;
        if (small_) h = std::max(h, small_->GetIconSize().cy);
        if (ownerHeight_ > 0) h = ownerHeight_;
        return h;
    }
    void UserCheck(int row, bool checked) {
        LvRow& r = rows_[std::size_t(row)];
        const UINT now = (r.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
        ChangeState(row, now, LVIF_STATE);
    }
    void PaintStart(QPainter* p);
    void PaintRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i);
    bool StartEdit(int row);
    LRESULT NotifyParent(NMHDR* hdr, int code) { return Notify(hdr, code); }

  protected:
    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
    void OnFocus(bool gained) override {
        Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS);
        if (view_) view_->viewport()->update();
    }

    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        auto* v = new LvView(this);
        view_ = v;
        model_ = new LvModel(this);
        model_->setParent(v);
        v->setModel(model_);
        delegate_ = new LvDelegate;
        delegate_->setParent(v);
        delegate_->rowHeight = [this] { return RowHeight(); };
        v->setItemDelegate(delegate_);
        v->setRootIsDecorated(false);
        v->setItemsExpandable(false);
        v->setUniformRowHeights(true);
        v->setFrameShape(QFrame::NoFrame);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSortingEnabled(false);
        v->setTextElideMode(Qt::ElideRight);
        v->header()->setStretchLastSection(false);
        v->header()->setSectionsClickable(true);
        v->header()->setHighlightSections(false);
        SyncStyle(cs.style);
        QObject::connect(v->header(), &QHeaderView::sectionClicked, v, [this](int col) {
            NMLISTVIEW nm;
            nm.iItem = -1;
            nm.iSubItem = SubOfColumn(col);
            Notify(&nm.hdr, LVN_COLUMNCLICK);
        });
        QObject::connect(v->header(), &QHeaderView::sectionResized, v,
                         [this](int col, int, int size) {
                             if (!quiet_ && col < int(cols_.size()))
                                 cols_[std::size_t(col)].cx = size;
                         });
        // Selection and focus changes of one user action are told together, afterwards.
        QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, v,
                         [this] { Touched(); });
        QObject::connect(v->selectionModel(), &QItemSelectionModel::currentChanged, v,
                         [this] { Touched(); });
        return v;
    }

    void SyncStyle(std::uint32_t style) {
        if (!view_) return;
        view_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                        : QAbstractItemView::ExtendedSelection);
        view_->setHeaderHidden((style & LVS_NOCOLUMNHEADER) ||
                               (style & LVS_TYPEMASK) != LVS_REPORT);
        view_->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
        view_->setVerticalScrollBarPolicy((style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff
                                                                 : Qt::ScrollBarAsNeeded);
        view_->setHorizontalScrollBarPolicy((style & LVS_NOSCROLL) ? Qt::ScrollBarAlwaysOff
                                                                   : Qt::ScrollBarAsNeeded);
    }

    void SyncExStyle() {
        if (!view_) return;
        view_->setAllColumnsShowFocus((ex_ & LVS_EX_FULLROWSELECT) != 0);
        view_->header()->setSectionsMovable((ex_ & LVS_EX_HEADERDRAGDROP) != 0);
        view_->viewport()->update();
        model_->Reset();
        ToToolkit();
    }

    void OnStyleChanged(std::uint32_t oldStyle, std::uint32_t newStyle) override {
        SyncStyle(newStyle);
        if (!(oldStyle & LVS_SORTASCENDING) && (newStyle & LVS_SORTASCENDING)) SortByText(true);
        if (!(oldStyle & LVS_SORTDESCENDING) && (newStyle & LVS_SORTDESCENDING)) SortByText(false);
    }

    // ---- selection between the rows and the toolkit ----

    struct Quiet {
        explicit Quiet(ListViewCtl* c) : c_(c) { ++c_->quiet_; }
        ~Quiet() { --c_->quiet_; }
        ListViewCtl* c_;
    };

    // The rows' states shown by the toolkit.
    void ToToolkit() {
        if (!view_) return;
        Quiet q(this);
        QItemSelection sel;
        const int last = std::max(0, model_->columnCount({}) - 1);
        int focus = -1;
        for (int i = 0; i < int(rows_.size()); ++i) {
            if (rows_[std::size_t(i)].state & LVIS_SELECTED)
                sel.select(model_->index(i, 0), model_->index(i, last));
            if (rows_[std::size_t(i)].state & LVIS_FOCUSED) focus = i;
        }
        view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
        view_->selectionModel()->setCurrentIndex(
            focus >= 0 ? model_->index(focus, 0) : QModelIndex(), QItemSelectionModel::NoUpdate);
    }

    void Touched() {
        if (quiet_) return;
        if (inInput_) {
            touched_ = true;
        } else {
            FromToolkit();
        }
    }

    // The user changed the selection or focus in the toolkit: rows follow, with notifications.
    void FromToolkit() {
        if (quiet_ || !view_) return;
        const QModelIndex cur = view_->selectionModel()->currentIndex();
        std::vector<UINT> want(rows_.size());
        for (int i = 0; i < int(rows_.size()); ++i) {
            UINT s = rows_[std::size_t(i)].state & ~(LVIS_SELECTED | LVIS_FOCUSED);
            if (view_->selectionModel()->isRowSelected(i, QModelIndex())) s |= LVIS_SELECTED;
            if (cur.isValid() && cur.row() == i) s |= LVIS_FOCUSED;
            want[std::size_t(i)] = s;
        }
        // Losses first, then gains, as the Windows control reports them.
        bool vetoed = false;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < int(rows_.size()); ++i) {
                const UINT old = rows_[std::size_t(i)].state;
                const UINT now = want[std::size_t(i)];
                if (old == now) continue;
                const bool gain = (now & ~old) != 0;
                if ((pass == 0) == gain) continue;
                if (!ChangeState(i, now, LVIF_STATE)) vetoed = true;
            }
        }
        if (cur.isValid() && (GetKeyState(VK_LBUTTON) & 0x8000))
            mark_ = cur.row();
        else if (cur.isValid())
            mark_ = cur.row();
        if (vetoed) ToToolkit();
    }

    // One row's state change with LVN_ITEMCHANGING (TRUE refuses) and LVN_ITEMCHANGED.
    bool ChangeState(int row, UINT now, UINT changed) {
        LvRow& r = rows_[std::size_t(row)];
        const UINT old = r.state;
        if (old == now && changed == LVIF_STATE) return true;
        NMLISTVIEW nm;
        nm.iItem = row;
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = changed;
        nm.lParam = r.param;
        if (Notify(&nm.hdr, LVN_ITEMCHANGING) != 0) return false;
        if (!ValidRow(row)) return false;
        rows_[std::size_t(row)].state = now;
        if (model_) model_->Changed(row);
        NMLISTVIEW done = nm;
        Notify(&done.hdr, LVN_ITEMCHANGED);
        return true;
    }

    bool ValidRow(int i) const { return i >= 0 && i < int(rows_.size()); }

    // LVM_SETITEMSTATE: focus and (in single selection) selection move from the others.
    void SetState(int row, UINT state, UINT mask) {
        const bool single = Style() & LVS_SINGLESEL;
        std::vector<int> targets;
        if (row == -1) {
            for (int i = 0; i < int(rows_.size()); ++i) targets.push_back(i);
        } else if (ValidRow(row)) {
            targets.push_back(row);
        }
        for (int i : targets) {
            if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
                for (int k = 0; k < int(rows_.size()); ++k) {
                    if (k != i && (rows_[std::size_t(k)].state & LVIS_FOCUSED))
                        ChangeState(k, rows_[std::size_t(k)].state & ~LVIS_FOCUSED, LVIF_STATE);
                }
            }
            if (single && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED)) {
                for (int k = 0; k < int(rows_.size()); ++k) {
                    if (k != i && (rows_[std::size_t(k)].state & LVIS_SELECTED))
                        ChangeState(k, rows_[std::size_t(k)].state & ~LVIS_SELECTED, LVIF_STATE);
                }
            }
            if (!ValidRow(i)) continue;
            const UINT now = (rows_[std::size_t(i)].state & ~mask) | (state & mask);
            ChangeState(i, now, LVIF_STATE);
        }
        ToToolkit();
    }

    // ---- items ----

    int InsertRow(const LVITEM& it) {
        int at = it.iItem;
        if (at < 0 || at > int(rows_.size())) at = int(rows_.size());
        LvRow r;
        r.texts.resize(std::max<std::size_t>(1, cols_.size()));
        if ((it.mask & LVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACK)
            r.texts[0] = it.pszText;
        if (it.mask & LVIF_IMAGE) r.image = it.iImage;
        if (it.mask & LVIF_PARAM) r.param = it.lParam;
        if (it.mask & LVIF_STATE) r.state = it.state & it.stateMask;
        if (it.mask & LVIF_INDENT) r.indent = it.iIndent;
        if (Checkboxes() && !(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
        const std::uint32_t style = Style();
        if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
            const bool up = style & LVS_SORTASCENDING;
            at = 0;
            while (at < int(rows_.size())) {
                const int c = base::CompareNoCase(r.texts[0], rows_[std::size_t(at)].texts[0]);
                if (up ? c < 0 : c > 0) break;
                ++at;
            }
        }
        rows_.insert(rows_.begin() + at, std::move(r));
        if (mark_ >= at) ++mark_;
        if (hot_ >= at) ++hot_;
        {
            Quiet q(this);
            model_->Inserted(at);
        }
        ToToolkit();
        NMLISTVIEW nm;
        nm.iItem = at;
        nm.lParam = rows_[std::size_t(at)].param;
        Notify(&nm.hdr, LVN_INSERTITEM);
        return at;
    }

    bool DeleteRow(int i) {
        if (!ValidRow(i)) return false;
        NMLISTVIEW nm;
        nm.iItem = i;
        nm.lParam = rows_[std::size_t(i)].param;
        Notify(&nm.hdr, LVN_DELETEITEM);
        if (!ValidRow(i)) return false;
        {
            Quiet q(this);
            model_->BeginRemove(i);
            rows_.erase(rows_.begin() + i);
            model_->EndRemove();
        }
        if (mark_ == i)
            mark_ = -1;
        else if (mark_ > i)
            --mark_;
        if (hot_ == i)
            hot_ = -1;
        else if (hot_ > i)
            --hot_;
        ToToolkit();
        return true;
    }

    void DeleteAll() {
        NMLISTVIEW nm;
        nm.iItem = -1;
        // TRUE: no LVN_DELETEITEM for each item.
        const bool quietDelete = Notify(&nm.hdr, LVN_DELETEALLITEMS) != 0;
        if (!quietDelete) {
            for (int i = 0; i < int(rows_.size()); ++i) {
                NMLISTVIEW d;
                d.iItem = i;
                d.lParam = rows_[std::size_t(i)].param;
                Notify(&d.hdr, LVN_DELETEITEM);
            }
        }
        Quiet q(this);
        rows_.clear();
        mark_ = hot_ = -1;
        model_->Reset();
    }

    bool SetItem(const LVITEM& it) {
        if (!ValidRow(it.iItem)) return false;
        LvRow& r = rows_[std::size_t(it.iItem)];
        if (it.mask & LVIF_TEXT) {
            const int sub = it.iSubItem;
            if (sub < 0) return false;
            if (int(r.texts.size()) <= sub) r.texts.resize(std::size_t(sub) + 1);
            r.texts[std::size_t(sub)] =
                (it.pszText && it.pszText != LPSTR_TEXTCALLBACK) ? it.pszText : "";
        }
        if (it.iSubItem == 0) {
            if (it.mask & LVIF_IMAGE) r.image = it.iImage;
            if (it.mask & LVIF_PARAM) r.param = it.lParam;
            if (it.mask & LVIF_INDENT) r.indent = it.iIndent;
        }
        model_->Changed(it.iItem);
        if ((it.mask & LVIF_STATE) && it.iSubItem == 0) SetState(it.iItem, it.state, it.stateMask);
        return true;
    }

    bool GetItem(LVITEM* it) const {
        if (!it || !ValidRow(it->iItem)) return false;
        const LvRow& r = rows_[std::size_t(it->iItem)];
        if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            const std::string t = Text(it->iItem, it->iSubItem);
            const std::size_t n = base::CharBoundary(t, std::size_t(it->cchTextMax - 1));
            std::memcpy(it->pszText, t.data(), n);
            it->pszText[n] = 0;
        }
        if (it->mask & LVIF_IMAGE) it->iImage = r.image;
        if (it->mask & LVIF_PARAM) it->lParam = r.param;
        if (it->mask & LVIF_STATE) it->state = r.state & it->stateMask;
        if (it->mask & LVIF_INDENT) it->iIndent = r.indent;
        return true;
    }

    template <class Less>
    void Reorder(Less less) {
        std::vector<int> order(rows_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), less);
        std::vector<LvRow> sorted;
        sorted.reserve(rows_.size());
        int mark = -1, hot = -1;
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (order[k] == mark_) mark = int(k);
            if (order[k] == hot_) hot = int(k);
            sorted.push_back(std::move(rows_[std::size_t(order[k])]));
        }
        rows_ = std::move(sorted);
        mark_ = mark;
        hot_ = hot;
        Quiet q(this);
        model_->Reset();
        ToToolkit();
    }

    void SortByText(bool up) {
        Reorder([&](int a, int b) {
            const int c =
                base::CompareNoCase(rows_[std::size_t(a)].texts[0], rows_[std::size_t(b)].texts[0]);
            return up ? c < 0 : c > 0;
        });
    }

    // ---- geometry ----

    QPoint ViewportToClient() const {
        return view_ ? view_->viewport()->mapTo(view_, QPoint(0, 0)) : QPoint();
    }

    Rect ToClient(const QRect& q) const {
        const QPoint o = ViewportToClient();
        return Rect(q.left() + o.x(), q.top() + o.y(), q.right() + 1 + o.x(),
                    q.bottom() + 1 + o.y());
    }

    QRect RowRect(int row) const {
        QRect r = view_->visualRect(model_->index(row, 0));
        const int last = model_->columnCount({}) - 1;
        if (last > 0) r = r.united(view_->visualRect(model_->index(row, last)));
        return r;
    }

    int HitTest(LVHITTESTINFO* h, bool sub) const {
        const QPoint o = ViewportToClient();
        const QPoint p(h->pt.x - o.x(), h->pt.y - o.y());
        h->iItem = -1;
        h->iSubItem = 0;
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
            if (Checkboxes()) {
                if (p.x() < x + 18) h->flags = LVHT_ONITEMSTATEICON;
                x += 18;
            }
            if (small_ && h->flags == LVHT_ONITEMLABEL && p.x() < x + small_->GetIconSize().cx)
                h->flags = LVHT_ONITEMICON;
        } else if (!sub && !(ex_ & LVS_EX_FULLROWSELECT)) {
            h->flags = LVHT_NOWHERE;
            h->iItem = -1;
            return -1;
        }
        return h->iItem;
    }

    void ActivateNotify(int code, LPARAM lParam, WPARAM keys) {
        NMITEMACTIVATE nm;
        nm.ptAction = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        LVHITTESTINFO h;
        h.pt = nm.ptAction;
        nm.iItem = HitTest(&h, true);
        nm.iSubItem = h.iSubItem;
        if (ValidRow(nm.iItem)) nm.lParam = rows_[std::size_t(nm.iItem)].param;
        if (keys & MK_SHIFT) nm.uKeyFlags |= LVKF_SHIFT;
        if (keys & MK_CONTROL) nm.uKeyFlags |= LVKF_CONTROL;
        if (GetKeyState(VK_MENU) & 0x8000) nm.uKeyFlags |= LVKF_ALT;
        Notify(&nm.hdr, code);
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override;
    bool Input(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);

  public:
    bool inInput_ = false;
    bool touched_ = false;
    LvView* view_ = nullptr;
    LvModel* model_ = nullptr;
    LvDelegate* delegate_ = nullptr;
    int quiet_ = 0;
    int mark_ = -1;
    int ownerHeight_ = 0;
    bool pressed_ = false;
    HWND header_ = 0;
};

// ---- model ----

int LvModel::rowCount(const QModelIndex& parent) const {
    return (!c_ || parent.isValid()) ? 0 : int(c_->rows_.size());
}
int LvModel::columnCount(const QModelIndex& parent) const {
    return (!c_ || parent.isValid()) ? 0 : std::max<int>(1, int(c_->cols_.size()));
}

QVariant LvModel::data(const QModelIndex& index, int role) const {
    if (!c_ || !index.isValid() || index.row() >= int(c_->rows_.size())) return {};
    const int row = index.row(), col = index.column();
    const LvRow& r = c_->rows_[std::size_t(row)];
    const int sub = c_->SubOfColumn(col);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return core::ToQt(c_->Text(row, sub));
        case Qt::DecorationRole:
            if (col == 0) return c_->IconOf(r.image);
            return {};
        case Qt::CheckStateRole:
            if (col == 0 && c_->Checkboxes())
                return ((r.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole: {
            const int fmt = col < int(c_->cols_.size()) ? c_->cols_[std::size_t(col)].fmt : 0;
            const int j = fmt & LVCFMT_JUSTIFYMASK;
            return QVariant::fromValue(Qt::Alignment((j == LVCFMT_RIGHT    ? Qt::AlignRight
                                                      : j == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft) |
                                                     Qt::AlignVCenter));
        }
        case Qt::ForegroundRole: {
            COLORREF t = c_->text_;
            if (row == c_->cdRow_) {
                auto it = c_->cdSub_.find(sub);
                const COLORREF cd = it != c_->cdSub_.end() ? it->second.first : c_->cdText_;
                if (cd != CLR_DEFAULT) t = cd;
            }
            if (t == CLR_DEFAULT || t == CLR_NONE) return {};
            return QBrush(ToColor(t));
        }
        case Qt::BackgroundRole: {
            COLORREF b = c_->textBk_;
            if (row == c_->cdRow_) {
                auto it = c_->cdSub_.find(sub);
                const COLORREF cd = it != c_->cdSub_.end() ? it->second.second : c_->cdBack_;
                if (cd != CLR_DEFAULT) b = cd;
            }
            if (b == CLR_DEFAULT || b == CLR_NONE) return {};
            return QBrush(ToColor(b));
        }
        case Qt::FontRole:
            if (row == c_->hot_ && (c_->ex_ & LVS_EX_UNDERLINEHOT)) {
                QFont f = FontOf(c_->font());
                f.setUnderline(true);
                return f;
            }
            return {};
        default:
            return {};
    }
}

bool LvModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!c_ || !index.isValid()) return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        c_->UserCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        // The end of a label edit: the owner accepts the new text with TRUE.
        const std::string t = core::FromQt(value.toString());
        std::string buf = t;
        NMLVDISPINFO di;
        di.item.iItem = index.row();
        di.item.mask = LVIF_TEXT;
        di.item.pszText = buf.data();
        di.item.cchTextMax = int(buf.size()) + 1;
        if (c_->NotifyParent(&di.hdr, LVN_ENDLABELEDIT) && index.row() < int(c_->rows_.size())) {
            c_->rows_[std::size_t(index.row())].texts[0] = t;
            Changed(index.row());
        }
        return true;
    }
    return false;
}

QVariant LvModel::headerData(int section, Qt::Orientation o, int role) const {
    if (!c_ || o != Qt::Horizontal || section >= int(c_->cols_.size())) return {};
    const LvColumn& col = c_->cols_[std::size_t(section)];
    if (role == Qt::DisplayRole) return core::ToQt(col.text);
    if (role == Qt::TextAlignmentRole) {
        const int j = col.fmt & LVCFMT_JUSTIFYMASK;
        return QVariant::fromValue(Qt::Alignment((j == LVCFMT_RIGHT    ? Qt::AlignRight
                                                  : j == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft) |
                                                 Qt::AlignVCenter));
    }
    return {};
}

Qt::ItemFlags LvModel::flags(const QModelIndex& index) const {
    if (!c_ || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0 && c_->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    if (index.column() == 0 && c_->view_ && (GetWindowStyle(c_->m_hWnd) & LVS_EDITLABELS))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- painting ----

void LvView::paintEvent(QPaintEvent* e) {
    if (c_) {
        QPainter p(viewport());
        c_->PaintStart(&p);
    }
    QTreeView::paintEvent(e);
}

void LvView::drawRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    if (!c_) {
        QTreeView::drawRow(p, o, i);
        return;
    }
    c_->PaintRow(p, o, i);
}

void ListViewCtl::PaintStart(QPainter* p) {
    NMLVCUSTOMDRAW cd;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.rc = ToClient(view_->viewport()->rect());
    DC dc;
    dc.CreateCompatibleDC(nullptr);
    cd.nmcd.hdc = &dc;
    cdStage_ = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
    (void)p;
}

void ListViewCtl::PaintRow(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) {
    const int row = i.row();
    if (!ValidRow(row)) return;
    const LvRow& r = rows_[std::size_t(row)];
    const QRect rect = RowRect(row);
    const bool focusIn = ui::GetFocus() == m_hWnd;
    if (Style() & LVS_OWNERDRAWFIXED) {
        UINT state = 0;
        if (r.state & LVIS_SELECTED) state |= ODS_SELECTED;
        if ((r.state & LVIS_FOCUSED) && focusIn) state |= ODS_FOCUS;
        if (!ui::IsWindowEnabled(m_hWnd)) state |= ODS_DISABLED;
        OwnerDraw(*p, rect, ViewportToClient(), o.palette.color(QPalette::Base), ODT_LISTVIEW,
                  UINT(row), ODA_DRAWENTIRE, state, std::uintptr_t(r.param));
        return;
    }
    cdRow_ = -1;
    cdSub_.clear();
    bool skip = false;
    if (cdStage_ & CDRF_NOTIFYITEMDRAW) {
        HBITMAP bmp =
            CreateCompatibleBitmap(nullptr, std::max(1, rect.width()), std::max(1, rect.height()));
        DC dc;
        dc.CreateCompatibleDC(nullptr);
        const HGDIOBJ old = dc.SelectObject(bmp);
        const Rect rc = ToClient(rect);
        dc.SetWindowOrg(rc.left, rc.top);
        NMLVCUSTOMDRAW cd;
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = &dc;
        cd.nmcd.rc = rc;
        cd.nmcd.dwItemSpec = std::uintptr_t(row);
        if (r.state & LVIS_SELECTED) cd.nmcd.uItemState |= CDIS_SELECTED;
        if (r.state & LVIS_FOCUSED) cd.nmcd.uItemState |= CDIS_FOCUS;
        if (row == hot_) cd.nmcd.uItemState |= CDIS_HOT;
        cd.nmcd.lItemlParam = r.param;
        cd.clrText = text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_;
        cd.clrTextBk = textBk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : textBk_;
        const COLORREF t0 = cd.clrText, b0 = cd.clrTextBk;
        const LRESULT res = Notify(&cd.nmcd.hdr, NM_CUSTOMDRAW);
        if (ValidRow(row)) {
            cdRow_ = row;
            cdText_ = cd.clrText != t0 ? cd.clrText : CLR_DEFAULT;
            cdBack_ = cd.clrTextBk != b0 ? cd.clrTextBk : CLR_DEFAULT;
            if (res & CDRF_NOTIFYSUBITEMDRAW) {
                for (int c = 0; c < int(cols_.size()); ++c) {
                    // Colours carry over from the item and from sub-item to sub-item, as
                    // they do on the Windows control's context.
                    NMLVCUSTOMDRAW sc = cd;
                    sc.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    sc.iSubItem = cols_[std::size_t(c)].subItem;
                    Notify(&sc.nmcd.hdr, NM_CUSTOMDRAW);
                    cd.clrText = sc.clrText;
                    cd.clrTextBk = sc.clrTextBk;
                    cdSub_[sc.iSubItem] = {sc.clrText != t0 ? sc.clrText : CLR_DEFAULT,
                                           sc.clrTextBk != b0 ? sc.clrTextBk : CLR_DEFAULT};
                }
            }
            if (res & CDRF_SKIPDEFAULT) {
                skip = true;
                if (auto bo = detail::LookupBitmap(bmp)) p->drawImage(rect.topLeft(), bo->image);
            }
        }
        dc.SelectObject(old);
        dc.DeleteDC();
        DeleteObject(bmp);
    }
    if (!skip) view_->Row(p, o, i);
    if (ex_ & LVS_EX_GRIDLINES) {
        p->save();
        p->setPen(ToColor(GetSysColor(COLOR_3DLIGHT)));
        p->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
        int x = -view_->horizontalScrollBar()->value();
        for (int c = 0; c < int(cols_.size()); ++c) {
            x += view_->header()->sectionSize(view_->header()->logicalIndex(c));
            p->drawLine(x - 1, rect.top(), x - 1, rect.bottom());
        }
        p->restore();
    }
    cdRow_ = -1;
    cdSub_.clear();
}

bool ListViewCtl::StartEdit(int row) {
    if (!ValidRow(row)) return false;
    NMLVDISPINFO di;
    di.item.iItem = row;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.lParam = rows_[std::size_t(row)].param;
    if (Notify(&di.hdr, LVN_BEGINLABELEDIT) != 0) return false;  // refused
    if (!ValidRow(row)) return false;
    view_->EditRow(model_->index(row, 0));
    return true;
}

// ---- messages ----

bool ListViewCtl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (!view_) return false;
    const bool input = (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
                       (message >= WM_KEYFIRST && message <= WM_KEYLAST);
    if (input && !inInput_) {
        inInput_ = true;
        touched_ = false;
        // The default processing (the replay into the toolkit) runs inside the bracket too.
        const bool handled = Input(message, wParam, lParam, r);
        if (!handled) *r = CommonProc(message, wParam, lParam);
        inInput_ = false;
        if (touched_) {
            touched_ = false;
            FromToolkit();
        }
        return true;
    }
    return Input(message, wParam, lParam, r);
}

bool ListViewCtl::Input(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    switch (message) {
        case WM_CREATE: {
            if (Style() & LVS_OWNERDRAWFIXED) {
                MEASUREITEMSTRUCT mis;
                mis.CtlType = ODT_LISTVIEW;
                mis.CtlID = UINT(CtrlId());
                mis.itemHeight = UINT(RowHeight());
                if (const HWND p = ParentHwnd())
                    ui::SendMessage(p, WM_MEASUREITEM, WPARAM(CtrlId()),
                                    LPARAM(reinterpret_cast<std::intptr_t>(&mis)));
                ownerHeight_ = int(mis.itemHeight);
            }
            header_ = CreateWindowEx(0, WC_HEADER, "", WS_CHILD, 0, 0, 0, 0, m_hWnd, 0);
            return false;
        }
        case WM_WINDOWPOSCHANGED: {
            // As on Windows, owner-drawn rows are measured again after a size notice that
            // leaves the position and z-order alone: that is how an owner changes their height.
            if (!(Style() & LVS_OWNERDRAWFIXED)) return false;
            const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
            const UINT kept = SWP_NOMOVE | SWP_NOZORDER;
            if (!wp || (wp->flags & kept) != kept ||
                (wp->flags & (SWP_NOSIZE | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
                return false;
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_LISTVIEW;
            mis.CtlID = UINT(CtrlId());
            mis.itemHeight = UINT(RowHeight());
            if (const HWND p = ParentHwnd())
                ui::SendMessage(p, WM_MEASUREITEM, WPARAM(CtrlId()),
                                LPARAM(reinterpret_cast<std::intptr_t>(&mis)));
            if (int(mis.itemHeight) != ownerHeight_ && mis.itemHeight > 0) {
                ownerHeight_ = int(mis.itemHeight);
                view_->doItemsLayout();
                view_->viewport()->update();
            }
            return false;
        }
        case WM_GETDLGCODE:
            *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        case LVM_GETITEMCOUNT:
            *r = LRESULT(rows_.size());
            return true;
        case LVM_SETITEMCOUNT:
            rows_.reserve(std::size_t(wParam));
            *r = 1;
            return true;
        case LVM_INSERTITEM: {
            auto* it = reinterpret_cast<const LVITEM*>(lParam);
            *r = it ? InsertRow(*it) : -1;
            return true;
        }
        case LVM_DELETEITEM:
            *r = DeleteRow(int(wParam)) ? 1 : 0;
            return true;
        case LVM_DELETEALLITEMS:
            DeleteAll();
            *r = 1;
            return true;
        case LVM_SETITEM: {
            auto* it = reinterpret_cast<const LVITEM*>(lParam);
            *r = it && SetItem(*it) ? 1 : 0;
            return true;
        }
        case LVM_GETITEM:
            *r = GetItem(reinterpret_cast<LVITEM*>(lParam)) ? 1 : 0;
            return true;
        case LVM_SETITEMTEXT: {
            auto* in = reinterpret_cast<const LVITEM*>(lParam);
            if (!in) {
                *r = 0;
                return true;
            }
            LVITEM it = *in;
            it.iItem = int(wParam);
            it.mask = LVIF_TEXT;
            *r = SetItem(it) ? 1 : 0;
            return true;
        }
        case LVM_GETITEMTEXT: {
            auto* it = reinterpret_cast<LVITEM*>(lParam);
            const int row = int(wParam);
            if (!it || !ValidRow(row) || !it->pszText || it->cchTextMax <= 0) {
                *r = 0;
                return true;
            }
            const std::string t = Text(row, it->iSubItem);
            const std::size_t n = base::CharBoundary(t, std::size_t(it->cchTextMax - 1));
            std::memcpy(it->pszText, t.data(), n);
            it->pszText[n] = 0;
            *r = LRESULT(n);
            return true;
        }
        case LVM_SETITEMSTATE: {
            auto* it = reinterpret_cast<const LVITEM*>(lParam);
            if (!it) {
                *r = 0;
                return true;
            }
            const int row = int(std::intptr_t(wParam));
            if (row != -1 && !ValidRow(row)) {
                *r = 0;
                return true;
            }
            SetState(row, it->state, it->stateMask);
            *r = 1;
            return true;
        }
        case LVM_GETITEMSTATE: {
            const int row = int(wParam);
            *r = ValidRow(row) ? LRESULT(rows_[std::size_t(row)].state & UINT(lParam)) : 0;
            return true;
        }
        case LVM_GETNEXTITEM: {
            const int start = int(std::intptr_t(wParam));
            const UINT flags = UINT(LOWORD(std::uint32_t(lParam))) & 0xFFF;
            const UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
            const bool up = flags & LVNI_ABOVE;
            int i = start;
            *r = -1;
            for (;;) {
                i = up ? (i < 0 ? -1 : i - 1) : i + 1;
                if (!ValidRow(i)) break;
                if ((rows_[std::size_t(i)].state & need) == need) {
                    *r = i;
                    break;
                }
            }
            return true;
        }
        case LVM_GETSELECTEDCOUNT: {
            int n = 0;
            for (const LvRow& row : rows_) n += (row.state & LVIS_SELECTED) ? 1 : 0;
            *r = n;
            return true;
        }
        case LVM_GETSELECTIONMARK:
            *r = mark_;
            return true;
        case LVM_SETSELECTIONMARK: {
            *r = mark_;
            mark_ = int(lParam);
            return true;
        }
        case LVM_GETHOTITEM:
            *r = hot_;
            return true;
        case LVM_SETHOTITEM:
            *r = hot_;
            hot_ = int(std::intptr_t(wParam));
            view_->viewport()->update();
            return true;
        case LVM_FINDITEM: {
            auto* f = reinterpret_cast<const LVFINDINFO*>(lParam);
            *r = -1;
            if (!f || rows_.empty()) return true;
            const int n = int(rows_.size());
            int start = int(std::intptr_t(wParam)) + 1;
            if (start < 0 || start > n) start = 0;
            const int count = (f->flags & LVFI_WRAP) ? n : n - start;
            for (int k = 0; k < count; ++k) {
                const int i = (start + k) % n;
                const LvRow& row = rows_[std::size_t(i)];
                bool hit = false;
                if (f->flags & LVFI_PARAM) {
                    hit = row.param == f->lParam;
                } else if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
                    const std::string_view want = f->psz ? f->psz : "";
                    const std::string_view have = row.texts[0];
                    if (f->flags & LVFI_PARTIAL) {
                        hit = have.size() >= want.size() &&
                              base::EqualsNoCase(have.substr(0, want.size()), want);
                    } else {
                        hit = base::EqualsNoCase(have, want);
                    }
                }
                if (hit) {
                    *r = i;
                    break;
                }
            }
            return true;
        }
        case LVM_SORTITEMS:
        case LVM_SORTITEMSEX: {
            auto cmp = reinterpret_cast<PFNLVCOMPARE>(lParam);
            if (!cmp) {
                *r = 0;
                return true;
            }
            const LPARAM sortParam = LPARAM(wParam);
            std::vector<LPARAM> params;
            for (const LvRow& row : rows_) params.push_back(row.param);
            const bool byIndex = message == LVM_SORTITEMSEX;
            Reorder([&](int a, int b) {
                const LPARAM pa = byIndex ? LPARAM(a) : params[std::size_t(a)];
                const LPARAM pb = byIndex ? LPARAM(b) : params[std::size_t(b)];
                return cmp(pa, pb, sortParam) < 0;
            });
            *r = 1;
            return true;
        }
        case LVM_INSERTCOLUMN: {
            auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
            if (!c) {
                *r = -1;
                return true;
            }
            int at = int(wParam);
            if (at < 0 || at > int(cols_.size())) at = int(cols_.size());
            LvColumn col;
            if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
            if (c->mask & LVCF_FMT) col.fmt = c->fmt;
            if (c->mask & LVCF_WIDTH) col.cx = c->cx;
            col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : int(cols_.size());
            if (c->mask & LVCF_IMAGE) col.image = c->iImage;
            cols_.insert(cols_.begin() + at, col);
            {
                Quiet q(this);
                model_->Reset();
                for (int k = 0; k < int(cols_.size()); ++k)
                    view_->header()->resizeSection(k, cols_[std::size_t(k)].cx);
            }
            ToToolkit();
            *r = at;
            return true;
        }
        case LVM_DELETECOLUMN: {
            const int at = int(wParam);
            if (at < 0 || at >= int(cols_.size())) {
                *r = 0;
                return true;
            }
            cols_.erase(cols_.begin() + at);
            {
                Quiet q(this);
                model_->Reset();
                for (int k = 0; k < int(cols_.size()); ++k)
                    view_->header()->resizeSection(k, cols_[std::size_t(k)].cx);
            }
            ToToolkit();
            *r = 1;
            return true;
        }
        case LVM_GETCOLUMN:
        case LVM_SETCOLUMN: {
            auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
            const int at = int(wParam);
            if (!c || at < 0 || at >= int(cols_.size())) {
                *r = 0;
                return true;
            }
            LvColumn& col = cols_[std::size_t(at)];
            if (message == LVM_GETCOLUMN) {
                if (c->mask & LVCF_FMT) c->fmt = col.fmt;
                if (c->mask & LVCF_WIDTH) c->cx = view_->header()->sectionSize(at);
                if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
                if (c->mask & LVCF_IMAGE) c->iImage = col.image;
                if (c->mask & LVCF_ORDER) c->iOrder = view_->header()->visualIndex(at);
                if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
                    const std::size_t n =
                        base::CharBoundary(col.text, std::size_t(c->cchTextMax - 1));
                    std::memcpy(c->pszText, col.text.data(), n);
                    c->pszText[n] = 0;
                }
            } else {
                if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
                if (c->mask & LVCF_FMT) col.fmt = c->fmt;
                if (c->mask & LVCF_SUBITEM) col.subItem = c->iSubItem;
                if (c->mask & LVCF_WIDTH) {
                    col.cx = c->cx;
                    view_->header()->resizeSection(at, c->cx);
                }
                emit model_->headerDataChanged(Qt::Horizontal, at, at);
                view_->viewport()->update();
            }
            *r = 1;
            return true;
        }
        case LVM_GETCOLUMNWIDTH: {
            const int at = int(wParam);
            *r = (at >= 0 && at < int(cols_.size())) ? view_->header()->sectionSize(at) : 0;
            return true;
        }
        case LVM_SETCOLUMNWIDTH: {
            const int at = int(wParam);
            if (at < 0 || at >= int(cols_.size())) {
                *r = 0;
                return true;
            }
            int cx = int(std::int16_t(LOWORD(std::uint32_t(lParam))));
            if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
                view_->resizeColumnToContents(at);
                cx = view_->header()->sectionSize(at);
                if (cx == LVSCW_AUTOSIZE_USEHEADER) {
                    const QFontMetrics fm(FontOf(font()));
                    cx = std::max(
                        cx, fm.horizontalAdvance(core::ToQt(cols_[std::size_t(at)].text)) + 12);
                }
            }
            cols_[std::size_t(at)].cx = cx;
            view_->header()->resizeSection(at, cx);
            *r = 1;
            return true;
        }
        case LVM_GETHEADER:
            *r = LRESULT(header_);
            return true;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const std::uint32_t mask = wParam ? std::uint32_t(wParam) : 0xFFFFFFFFu;
            *r = LRESULT(ex_);
            ex_ = (ex_ & ~mask) | (std::uint32_t(lParam) & mask);
            if (Checkboxes()) {
                for (LvRow& row : rows_)
                    if (!(row.state & LVIS_STATEIMAGEMASK)) row.state |= INDEXTOSTATEIMAGEMASK(1);
            }
            SyncExStyle();
            return true;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            *r = LRESULT(ex_);
            return true;
        case LVM_SETIMAGELIST: {
            auto* list = reinterpret_cast<ImageList*>(lParam);
            ImageList** slot = int(wParam) == LVSIL_SMALL   ? &small_
                               : int(wParam) == LVSIL_STATE ? &stateList_
                                                            : &normal_;
            *r = LRESULT(reinterpret_cast<std::intptr_t>(*slot));
            *slot = list;
            icons_.clear();
            if (small_) {
                const Size s = small_->GetIconSize();
                view_->setIconSize(QSize(s.cx, s.cy));
            }
            view_->doItemsLayout();
            view_->viewport()->update();
            return true;
        }
        case LVM_GETIMAGELIST: {
            ImageList* l = int(wParam) == LVSIL_SMALL   ? small_
                           : int(wParam) == LVSIL_STATE ? stateList_
                                                        : normal_;
            *r = LRESULT(reinterpret_cast<std::intptr_t>(l));
            return true;
        }
        case LVM_SETBKCOLOR:
        case LVM_SETTEXTCOLOR:
        case LVM_SETTEXTBKCOLOR: {
            COLORREF& c = message == LVM_SETBKCOLOR     ? bk_
                          : message == LVM_SETTEXTCOLOR ? text_
                                                        : textBk_;
            c = COLORREF(lParam);
            if (message == LVM_SETBKCOLOR) {
                QPalette pal = view_->palette();
                pal.setColor(QPalette::Base, (bk_ == CLR_NONE || bk_ == CLR_DEFAULT)
                                                 ? basePalette_.color(QPalette::Base)
                                                 : ToColor(bk_));
                view_->setPalette(pal);
            }
            view_->viewport()->update();
            *r = 1;
            return true;
        }
        case LVM_GETBKCOLOR:
            *r = LRESULT(bk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : bk_);
            return true;
        case LVM_GETTEXTCOLOR:
            *r = LRESULT(text_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : text_);
            return true;
        case LVM_GETTEXTBKCOLOR:
            *r = LRESULT(textBk_ == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : textBk_);
            return true;
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT: {
            auto* rc = reinterpret_cast<Rect*>(lParam);
            const int row = int(wParam);
            if (!rc || !ValidRow(row)) {
                *r = 0;
                return true;
            }
            const int code = rc->left;
            QRect q;
            if (message == LVM_GETSUBITEMRECT && rc->top > 0) {
                int col = -1;
                for (int c = 0; c < int(cols_.size()); ++c)
                    if (cols_[std::size_t(c)].subItem == rc->top) col = c;
                if (col < 0) {
                    *r = 0;
                    return true;
                }
                q = view_->visualRect(model_->index(row, col));
            } else if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) {
                q = RowRect(row);
            } else {
                q = view_->visualRect(model_->index(row, 0));
                int x = q.left() + (Checkboxes() ? 18 : 0);
                const int iw = small_ ? small_->GetIconSize().cx : 0;
                if (code == LVIR_ICON)
                    q = QRect(x, q.top(), iw, q.height());
                else
                    q.setLeft(x + iw);
            }
            *rc = ToClient(q);
            *r = 1;
            return true;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* h = reinterpret_cast<LVHITTESTINFO*>(lParam);
            *r = h ? HitTest(h, message == LVM_SUBITEMHITTEST) : -1;
            return true;
        }
        case LVM_ENSUREVISIBLE:
            if (ValidRow(int(wParam))) view_->scrollTo(model_->index(int(wParam), 0));
            *r = 1;
            return true;
        case LVM_SCROLL: {
            const int dy = int(lParam);
            const int rh = std::max(1, RowHeight());
            QScrollBar* v = view_->verticalScrollBar();
            v->setValue(v->value() + (dy >= 0 ? (dy + rh - 1) / rh : -((-dy + rh - 1) / rh)));
            QScrollBar* h = view_->horizontalScrollBar();
            h->setValue(h->value() + int(std::intptr_t(wParam)));
            *r = 1;
            return true;
        }
        case LVM_GETTOPINDEX: {
            const QModelIndex top = view_->indexAt(QPoint(2, 2));
            *r = top.isValid() ? top.row() : 0;
            return true;
        }
        case LVM_GETCOUNTPERPAGE:
            *r = std::max(1, view_->viewport()->height() / std::max(1, RowHeight()));
            return true;
        case LVM_REDRAWITEMS:
        case LVM_UPDATE:
            view_->viewport()->update();
            *r = 1;
            return true;
        case LVM_GETSTRINGWIDTH: {
            const char* s = reinterpret_cast<const char*>(lParam);
            *r = QFontMetrics(FontOf(font())).horizontalAdvance(core::ToQt(s ? s : ""));
            return true;
        }
        case LVM_EDITLABEL:
            *r = StartEdit(int(wParam)) ? 1 : 0;
            return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            pressed_ = true;
            return false;
        case WM_LBUTTONUP: {
            CommonProc(message, wParam, lParam);
            if (pressed_) {
                pressed_ = false;
                ActivateNotify(NM_CLICK, lParam, wParam);
                if (ex_ & LVS_EX_ONECLICKACTIVATE) ActivateNotify(LVN_ITEMACTIVATE, lParam, wParam);
            }
            *r = 0;
            return true;
        }
        case WM_RBUTTONUP:
            if (pressed_) {
                pressed_ = false;
                ActivateNotify(NM_RCLICK, lParam, wParam);
            }
            return false;
        case WM_LBUTTONDBLCLK:
            CommonProc(message, wParam, lParam);
            ActivateNotify(NM_DBLCLK, lParam, wParam);
            if (!(ex_ & LVS_EX_ONECLICKACTIVATE)) ActivateNotify(LVN_ITEMACTIVATE, lParam, wParam);
            *r = 0;
            return true;
        case WM_RBUTTONDBLCLK:
            ActivateNotify(NM_RDBLCLK, lParam, wParam);
            *r = 0;
            return true;
        case WM_MOUSEMOVE: {
            CommonProc(message, wParam, lParam);
            LVHITTESTINFO h;
            h.pt = Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            const int row = HitTest(&h, false);
            if (row != hot_) {
                hot_ = row;
                if (ex_ & (LVS_EX_UNDERLINEHOT | LVS_EX_TRACKSELECT | LVS_EX_ONECLICKACTIVATE |
                           LVS_EX_TWOCLICKACTIVATE))
                    view_->viewport()->update();
            }
            *r = 0;
            return true;
        }
        case WM_MOUSELEAVE:
            hot_ = -1;
            view_->viewport()->update();
            return false;
        case WM_MOUSEWHEEL:
            ReplayWheel(wParam, lParam);
            *r = 0;
            return true;
        case WM_KEYDOWN: {
            NMLVKEYDOWN kd;
            kd.wVKey = std::uint16_t(wParam);
            kd.flags = UINT(std::uint32_t(lParam) >> 16);
            Notify(&kd.hdr, LVN_KEYDOWN);
            if (wParam == WPARAM(VK_RETURN)) {
                Notify(NM_RETURN);
                NMITEMACTIVATE nm;
                nm.iItem = mark_;
                Notify(&nm.hdr, LVN_ITEMACTIVATE);
            } else if (wParam == WPARAM(VK_SPACE) && Checkboxes()) {
                const int f = int(SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
                if (ValidRow(f)) {
                    const bool on =
                        ((rows_[std::size_t(f)].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
                    UserCheck(f, !on);
                }
            } else {
                ReplayKey(message, wParam, lParam);
            }
            *r = 0;
            return true;
        }
        case WM_CHAR: {
            const QString t = TakeChar(wParam);
            if (!t.isEmpty() && t != " ") view_->keyboardSearch(t);
            *r = 0;
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The header window: answers for the list view's columns.

class HeaderWnd : public Window {
  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const HWND lv = ui::GetParent(m_hWnd);
        auto* c = dynamic_cast<ListViewCtl*>(ControlOf(lv));
        if (!c || !c->view_) return Window::WindowProc(message, wParam, lParam);
        QHeaderView* h = c->view_->header();
        switch (message) {
            case HDM_GETITEMCOUNT:
                return LRESULT(c->cols_.size());
            case HDM_GETITEM: {
                auto* hi = reinterpret_cast<HDITEM*>(lParam);
                const int at = int(wParam);
                if (!hi || at < 0 || at >= int(c->cols_.size())) return 0;
                const LvColumn& col = c->cols_[std::size_t(at)];
                if (hi->mask & HDI_WIDTH) hi->cxy = h->sectionSize(at);
                if (hi->mask & HDI_FORMAT) hi->fmt = (col.fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
                if (hi->mask & HDI_ORDER) hi->iOrder = h->visualIndex(at);
                if ((hi->mask & HDI_TEXT) && hi->pszText && hi->cchTextMax > 0) {
                    const std::size_t n =
                        base::CharBoundary(col.text, std::size_t(hi->cchTextMax - 1));
                    std::memcpy(hi->pszText, col.text.data(), n);
                    hi->pszText[n] = 0;
                }
                return 1;
            }
            case HDM_SETITEM: {
                auto* hi = reinterpret_cast<const HDITEM*>(lParam);
                const int at = int(wParam);
                if (!hi || at < 0 || at >= int(c->cols_.size())) return 0;
                LVCOLUMN lc;
                if (hi->mask & HDI_WIDTH) {
                    lc.mask |= LVCF_WIDTH;
                    lc.cx = hi->cxy;
                }
                if ((hi->mask & HDI_TEXT) && hi->pszText) {
                    lc.mask |= LVCF_TEXT;
                    lc.pszText = hi->pszText;
                }
                return ui::SendMessage(lv, LVM_SETCOLUMN, WPARAM(at),
                                       LPARAM(reinterpret_cast<std::intptr_t>(&lc)));
            }
            case HDM_GETITEMRECT: {
                auto* rc = reinterpret_cast<Rect*>(lParam);
                const int at = int(wParam);
                if (!rc || at < 0 || at >= int(c->cols_.size())) return 0;
                const int x = h->sectionViewportPosition(at);
                *rc = Rect(x, 0, x + h->sectionSize(at), h->isHidden() ? 0 : h->height());
                return 1;
            }
            case HDM_HITTEST: {
                auto* hit = reinterpret_cast<HDHITTESTINFO*>(lParam);
                if (!hit) return -1;
                hit->iItem = h->logicalIndexAt(hit->pt.x);
                hit->flags = (hit->iItem >= 0 && hit->pt.y >= 0 && hit->pt.y < h->height())
                                 ? HHT_ONHEADER
                                 : HHT_NOWHERE;
                return hit->iItem;
            }
            default:
                return Window::WindowProc(message, wParam, lParam);
        }
    }
};

const bool kRegistered = [] {
    RegisterControlClass(WC_LISTVIEW, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<ListViewCtl>(); });
    WindowClass header;
    header.name = WC_HEADER;
    header.factory = [] { return std::make_unique<HeaderWnd>(); };
    RegisterClass(header);
    return true;
}();

}  // namespace
}  // namespace ui::ctl
