// The list view's rows, states and columns, and the toolkit model that shows them.
#include <QHeaderView>
#include <cstring>

#include "base/text.h"
#include "ctl_listview_internal.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace ui::ctl {

// ---- the toolkit model

namespace {
// A column's LVCFMT_ justification as the toolkit's alignment.
QVariant AlignmentOf(int fmt) {
    // The mask drops the other LVCFMT_ bits, which would make the comparisons fail. What is
    // neither right nor centre ends up left.
    const int j = fmt & LVCFMT_JUSTIFYMASK;
    return QVariant::fromValue(Qt::Alignment((j == LVCFMT_RIGHT    ? Qt::AlignRight
                                              : j == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft) |
                                             Qt::AlignVCenter));
}
}  // namespace

// A valid parent gets 0 because rows have no children; this keeps the tree view a flat list.
int LvModel::rowCount(const QModelIndex& parent) const {
    return (!c_ || parent.isValid()) ? 0 : int(c_->rows_.size());
}
int LvModel::columnCount(const QModelIndex& parent) const {
    // At least one column is reported even before any is inserted, so that rows can already show.
    // SubOfColumn maps this placeholder to sub-item 0.
    return (!c_ || parent.isValid()) ? 0 : std::max<int>(1, int(c_->cols_.size()));
}

QVariant LvModel::data(const QModelIndex& index, int role) const {
    // The row is checked as well as the index, because an index made before rows were deleted can
    // still look valid.
    if (!c_ || !index.isValid() || index.row() >= int(c_->rows_.size())) return {};
    const int row = index.row(), col = index.column();
    const LvRow& r = c_->rows_[std::size_t(row)];
    // Text and custom draw colours go by sub-item, whereas the icon, check box and alignment below
    // go by column.
    const int sub = c_->SubOfColumn(col);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return core::ToQt(c_->Text(row, sub));
        case Qt::DecorationRole:
            if (col == 0) return c_->IconOf(r.image);
            return {};
        case Qt::CheckStateRole:
            // Only state image 2 counts as checked: 0x2000 >> 12 is 2. A row with no state image,
            // index 0, shows as unchecked.
            if (col == 0 && c_->Checkboxes())
                return ((r.state & LVIS_STATEIMAGEMASK) >> 12) == 2 ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            // The placeholder column has no LvColumn behind it and takes format 0, which gives
            // left alignment.
            return AlignmentOf(col < int(c_->cols_.size()) ? c_->cols_[std::size_t(col)].fmt : 0);
        case Qt::ForegroundRole: {
            COLORREF t = c_->text_;
            // Custom draw outranks text_, but for its own row only, and a CLR_DEFAULT from it
            // leaves text_ in force.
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
            // The same precedence as for the text colour, using the second half of the pair.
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

// Takes the user's edits from Qt, a check box click or a finished label edit. The parent is asked
// in both cases, and a refusal leaves the row as it was.
bool LvModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!c_ || !index.isValid()) return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        c_->UserCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        // The end of a label edit: the owner accepts the new text with TRUE.
        const std::string t = core::FromQt(value.toString());
        // The parent gets this writable copy. The row later takes t, so whatever a handler writes
        // into the buffer is not stored.
        std::string buf = t;
        NMLVDISPINFO di;
        di.item.iItem = index.row();
        di.item.mask = LVIF_TEXT;
        di.item.pszText = buf.data();
        // Counts the null that std::string keeps after its text: a four-byte label gives 5.
        di.item.cchTextMax = int(buf.size()) + 1;
        // The row is checked after the notification, since the handler may have shortened the
        // list.
        if (c_->NotifyParent(&di.hdr, LVN_ENDLABELEDIT) && index.row() < int(c_->rows_.size())) {
            c_->rows_[std::size_t(index.row())].texts[0] = t;
            Changed(index.row());
        }
        return true;
    }
    return false;
}

QVariant LvModel::headerData(int section, Qt::Orientation o, int role) const {
    // The placeholder column of an empty list has no entry in cols_, so its header stays blank.
    if (!c_ || o != Qt::Horizontal || section >= int(c_->cols_.size())) return {};
    const LvColumn& col = c_->cols_[std::size_t(section)];
    if (role == Qt::DisplayRole) return core::ToQt(col.text);
    if (role == Qt::TextAlignmentRole) return AlignmentOf(col.fmt);
    return {};
}

Qt::ItemFlags LvModel::flags(const QModelIndex& index) const {
    if (!c_ || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0 && c_->Checkboxes()) f |= Qt::ItemIsUserCheckable;
    // Editing is offered in column 0 alone, as setData stores the result in texts[0].
    if (index.column() == 0 && c_->view_ && (GetWindowStyle(c_->m_hWnd) & LVS_EDITLABELS))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- rows and their states

std::string ListViewCtl::Text(int row, int sub) const {
    const LvRow& r = rows_[std::size_t(row)];
    // Only sub is checked here; the caller has to pass a valid row.
    return sub >= 0 && sub < int(r.texts.size()) ? r.texts[std::size_t(sub)] : std::string();
}

int ListViewCtl::SubOfColumn(int col) const {
    // Answers 0 for a column that is not in cols_, which covers the placeholder column.
    return col >= 0 && col < int(cols_.size()) ? cols_[std::size_t(col)].subItem : 0;
}

void ListViewCtl::UserCheck(int row, bool checked) {
    LvRow& r = rows_[std::size_t(row)];
    // Only the state image bits are replaced. A selected, unchecked row 0x1002 becomes 0x2002 and
    // stays selected.
    const UINT now = (r.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    ChangeState(row, now, LVIF_STATE);
}

void ListViewCtl::ToToolkit() {
    if (!view_) return;
    // Keeps the selection changes made below from being read back as the user's own.
    QuietScope q(quiet_);
    QItemSelection sel;
    const int last = std::max(0, model_->columnCount({}) - 1);
    int focus = -1;
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (rows_[std::size_t(i)].state & LVIS_SELECTED)
            sel.select(model_->index(i, 0), model_->index(i, last));
        // Qt has a single current index, so if several rows carry the flag the last one is used.
        if (rows_[std::size_t(i)].state & LVIS_FOCUSED) focus = i;
    }
    // Clearing first also deselects rows that have lost LVIS_SELECTED since the last call.
    view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the focus without disturbing the selection just set. With no focused row, the
    // invalid index clears it.
    view_->selectionModel()->setCurrentIndex(focus >= 0 ? model_->index(focus, 0) : QModelIndex(),
                                             QItemSelectionModel::NoUpdate);
}

// During input the change is only recorded, so the parent is not notified in the middle of
// handling a message. Outside input the rows follow at once.
void ListViewCtl::Touched() {
    if (quiet_) return;
    if (inInput_) {
        touched_ = true;
    } else {
        FromToolkit();
    }
}

void ListViewCtl::FromToolkit() {
    if (quiet_ || !view_) return;
    const QModelIndex cur = view_->selectionModel()->currentIndex();
    // The wanted states are all taken before the first notification, because a handler can alter
    // Qt's selection while the loops run.
    std::vector<UINT> want(rows_.size());
    for (int i = 0; i < int(rows_.size()); ++i) {
        // Check state and the other bits are carried over; only the two that Qt tracks are
        // rebuilt.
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
            // A row with at least one new bit waits for the second pass, even if it loses another
            // bit. Moving the selection from row 4 to row 1 thus reports row 4 first, although row
            // 1 comes earlier in the loop.
            const bool gain = (now & ~old) != 0;
            if ((pass == 0) == gain) continue;
            if (!ChangeState(i, now, LVIF_STATE)) vetoed = true;
        }
    }
    if (cur.isValid() && (GetKeyState(VK_LBUTTON) & 0x8000))
        mark_ = cur.row();
    else if (cur.isValid())
        mark_ = cur.row();
    // A refused row still looks changed in the view, so the view is set back to what the rows say.
    if (vetoed) ToToolkit();
}

bool ListViewCtl::ChangeState(int row, UINT now, UINT changed) {
    LvRow& r = rows_[std::size_t(row)];
    const UINT old = r.state;
    // A state that is already in place counts as success and sends no notification.
    if (old == now && changed == LVIF_STATE) return true;
    NMLISTVIEW nm;
    nm.iItem = row;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = changed;
    nm.lParam = r.param;
    if (Notify(&nm.hdr, LVN_ITEMCHANGING) != 0) return false;
    // The handler may have deleted rows or moved them in memory. r can dangle by now, which is why
    // the row is reached through rows_ again.
    if (!ValidRow(row)) return false;
    // Stored before LVN_ITEMCHANGED goes out, so a parent that reads the item in its handler sees
    // the new state.
    rows_[std::size_t(row)].state = now;
    if (model_) model_->Changed(row);
    NMLISTVIEW done = nm;
    Notify(&done.hdr, LVN_ITEMCHANGED);
    return true;
}

void ListViewCtl::SetState(int row, UINT state, UINT mask) {
    const bool single = Style() & LVS_SINGLESEL;
    std::vector<int> targets;
    // -1 addresses all rows. The indices are collected first, as notifications can change the row
    // count during the loop.
    if (row == -1) {
        for (int i = 0; i < int(rows_.size()); ++i) targets.push_back(i);
    } else if (ValidRow(row)) {
        targets.push_back(row);
    }
    for (int i : targets) {
        // The others lose the focus before row i gains it, so the parent hears of the loss first.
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
        // The notifications above may have shortened the list, leaving i past its end.
        if (!ValidRow(i)) continue;
        // Bits outside the mask survive: 0x2003 with mask 0x0002 and state 0 becomes 0x2001, so
        // focus and check mark stay.
        const UINT now = (rows_[std::size_t(i)].state & ~mask) | (state & mask);
        ChangeState(i, now, LVIF_STATE);
    }
    // Needed even when the parent refused some changes, as the view has to match whatever the rows
    // ended up with.
    ToToolkit();
}

// ---- items

int ListViewCtl::InsertRow(const LVITEM& it) {
    int at = it.iItem;
    // An index outside the list means append, so -1 and a too large value both end up last.
    if (at < 0 || at > int(rows_.size())) at = int(rows_.size());
    LvRow r;
    r.texts.resize(std::max<std::size_t>(1, cols_.size()));
    // LPSTR_TEXTCALLBACK is a marker and not a string, so it must not be read. Such an item keeps
    // an empty text.
    if ((it.mask & LVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACK)
        r.texts[0] = it.pszText;
    if (it.mask & LVIF_IMAGE) r.image = it.iImage;
    if (it.mask & LVIF_PARAM) r.param = it.lParam;
    if (it.mask & LVIF_STATE) r.state = it.state & it.stateMask;
    if (it.mask & LVIF_INDENT) r.indent = it.iIndent;
    // An item that brings no state image of its own starts out unchecked.
    if (Checkboxes() && !(r.state & LVIS_STATEIMAGEMASK)) r.state |= INDEXTOSTATEIMAGEMASK(1);
    const std::uint32_t style = Style();
    // A sort style overrides the requested position. The search stops at the first row that
    // belongs after the new one, so equal texts go behind those already there: "C" added to a, c,
    // c in ascending order lands at 3.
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
    // A mark at or below the insertion point moves down with its row: inserting at 2 turns 2 into
    // 3 and leaves 1 alone. -1 is below any position and stays.
    if (mark_ >= at) ++mark_;
    if (hot_ >= at) ++hot_;
    {
        QuietScope q(quiet_);
        model_->Inserted(at);
    }
    ToToolkit();
    NMLISTVIEW nm;
    nm.iItem = at;
    nm.lParam = rows_[std::size_t(at)].param;
    // Sent last, when rows and view agree, so the parent can query the new item. The returned
    // index is not adjusted if the handler changes the list.
    Notify(&nm.hdr, LVN_INSERTITEM);
    return at;
}

bool ListViewCtl::DeleteRow(int i) {
    if (!ValidRow(i)) return false;
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.lParam = rows_[std::size_t(i)].param;
    // Sent while the row still exists, so the parent can read the item and release what its lParam
    // refers to.
    Notify(&nm.hdr, LVN_DELETEITEM);
    // The handler may have deleted rows itself, so the index is checked again before the erase.
    if (!ValidRow(i)) return false;
    {
        // Qt picks another current row when the current one goes; that must not reach the parent
        // as a choice by the user.
        QuietScope q(quiet_);
        model_->BeginRemove(i);
        rows_.erase(rows_.begin() + i);
        model_->EndRemove();
    }
    // Deleting row 2 turns a mark of 5 into 4, while a mark on row 2 itself is cleared.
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

void ListViewCtl::DeleteAll() {
    NMLISTVIEW nm;
    nm.iItem = -1;
    // TRUE: no LVN_DELETEITEM for each item.
    const bool quietDelete = Notify(&nm.hdr, LVN_DELETEALLITEMS) != 0;
    if (!quietDelete) {
        // The rows are cleared only after this loop, so the indices do not shift from one
        // notification to the next.
        for (int i = 0; i < int(rows_.size()); ++i) {
            NMLISTVIEW d;
            d.iItem = i;
            d.lParam = rows_[std::size_t(i)].param;
            Notify(&d.hdr, LVN_DELETEITEM);
        }
    }
    QuietScope q(quiet_);
    rows_.clear();
    mark_ = hot_ = -1;
    model_->Reset();
}

bool ListViewCtl::SetItem(const LVITEM& it) {
    if (!ValidRow(it.iItem)) return false;
    LvRow& r = rows_[std::size_t(it.iItem)];
    if (it.mask & LVIF_TEXT) {
        const int sub = it.iSubItem;
        if (sub < 0) return false;
        // Grows just far enough: sub-item 3 on a row with two texts makes four, leaving entry 2
        // empty.
        if (int(r.texts.size()) <= sub) r.texts.resize(std::size_t(sub) + 1);
        r.texts[std::size_t(sub)] =
            (it.pszText && it.pszText != LPSTR_TEXTCALLBACK) ? it.pszText : "";
    }
    // Image, lParam and indent belong to the whole row, so they are ignored when a sub-item is
    // addressed.
    if (it.iSubItem == 0) {
        if (it.mask & LVIF_IMAGE) r.image = it.iImage;
        if (it.mask & LVIF_PARAM) r.param = it.lParam;
        if (it.mask & LVIF_INDENT) r.indent = it.iIndent;
    }
    model_->Changed(it.iItem);
    // State comes last because SetState notifies the parent, after which r may no longer refer to
    // this row.
    if ((it.mask & LVIF_STATE) && it.iSubItem == 0) SetState(it.iItem, it.state, it.stateMask);
    return true;
}

bool ListViewCtl::GetItem(LVITEM* it) const {
    if (!it || !ValidRow(it->iItem)) return false;
    const LvRow& r = rows_[std::size_t(it->iItem)];
    if ((it->mask & LVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
        const std::string t = Text(it->iItem, it->iSubItem);
        // One byte is kept for the null, so cchTextMax 8 leaves at most 7 for text. n counts
        // bytes, not characters.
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

void ListViewCtl::SortByText(bool up) {
    Reorder([&](int a, int b) {
        const int c =
            base::CompareNoCase(rows_[std::size_t(a)].texts[0], rows_[std::size_t(b)].texts[0]);
        // Strict in both directions, so equal texts keep their order in a descending sort too.
        // Negating the ascending result would count equal rows as out of order.
        return up ? c < 0 : c > 0;
    });
}

bool ListViewCtl::SetItemText(int row, const LVITEM* in) {
    if (!in) return false;
    // Works on a copy with the mask cut down to text, so the caller's struct is untouched and its
    // other fields cannot slip in.
    LVITEM it = *in;
    it.iItem = row;
    it.mask = LVIF_TEXT;
    return SetItem(it);
}

LRESULT ListViewCtl::GetItemText(int row, LVITEM* it) const {
    if (!it || !ValidRow(row) || !it->pszText || it->cchTextMax <= 0) return 0;
    const std::string t = Text(row, it->iSubItem);
    const std::size_t n = base::CharBoundary(t, std::size_t(it->cchTextMax - 1));
    std::memcpy(it->pszText, t.data(), n);
    it->pszText[n] = 0;
    // The length leaves out the terminating null.
    return LRESULT(n);
}

bool ListViewCtl::SetItemState(int row, const LVITEM* it) {
    if (!it) return false;
    if (row != -1 && !ValidRow(row)) return false;
    SetState(row, it->state, it->stateMask);
    return true;
}

int ListViewCtl::NextItem(int start, UINT flags) const {
    // With none of these flags, need is 0 and the next row matches whatever its state, which makes
    // this a plain step through the list.
    const UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    const bool up = flags & LVNI_ABOVE;
    int i = start;
    for (;;) {
        // The start row itself is not tested. -1 begins at row 0 going down; going up, row 0 leads
        // to -1 and ends the search.
        i = up ? (i < 0 ? -1 : i - 1) : i + 1;
        if (!ValidRow(i)) return -1;
        if ((rows_[std::size_t(i)].state & need) == need) return i;
    }
}

int ListViewCtl::FindItem(int after, const LVFINDINFO* f) const {
    if (!f || rows_.empty()) return -1;
    const int n = int(rows_.size());
    int start = after + 1;
    if (start < 0 || start > n) start = 0;
    // With 5 rows and after = 2, start is 3. Without wrap, rows 3 and 4 are tried; with it, 3, 4,
    // 0, 1 and 2, so the row the search began from comes last.
    const int count = (f->flags & LVFI_WRAP) ? n : n - start;
    for (int k = 0; k < count; ++k) {
        const int i = (start + k) % n;
        const LvRow& row = rows_[std::size_t(i)];
        bool hit = false;
        // A search by lParam takes precedence, and the string flags are then ignored.
        if (f->flags & LVFI_PARAM) {
            hit = row.param == f->lParam;
        } else if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            // A null text counts as empty, which matches the first row tried in a partial search.
            const std::string_view want = f->psz ? f->psz : "";
            const std::string_view have = row.texts[0];
            if (f->flags & LVFI_PARTIAL) {
                hit = have.size() >= want.size() &&
                      base::EqualsNoCase(have.substr(0, want.size()), want);
            } else {
                hit = base::EqualsNoCase(have, want);
            }
        }
        if (hit) return i;
    }
    return -1;
}

bool ListViewCtl::SortItems(PFNLVCOMPARE cmp, LPARAM sortParam, bool byIndex) {
    if (!cmp) return false;
    std::vector<LPARAM> params;
    // Collected up front, so the comparisons need not touch rows_ while the parent's callback
    // runs.
    for (const LvRow& row : rows_) params.push_back(row.param);
    Reorder([&](int a, int b) {
        // By index, the callback gets positions from before the sort. They hold throughout,
        // because Reorder moves no row until the comparisons are done.
        const LPARAM pa = byIndex ? LPARAM(a) : params[std::size_t(a)];
        const LPARAM pb = byIndex ? LPARAM(b) : params[std::size_t(b)];
        // The callback has to give consistent answers, as std::stable_sort relies on a strict
        // ordering.
        return cmp(pa, pb, sortParam) < 0;
    });
    return true;
}

// ---- columns

void ListViewCtl::ResizeSections() {
    QuietScope q(quiet_);
    // The reset comes first so that the header has its sections for the current columns before
    // their widths are set.
    model_->Reset();
    for (int k = 0; k < int(cols_.size()); ++k)
        view_->header()->resizeSection(k, cols_[std::size_t(k)].cx);
}

int ListViewCtl::InsertColumn(int at, const LVCOLUMN* c) {
    if (!c) return -1;
    if (at < 0 || at > int(cols_.size())) at = int(cols_.size());
    LvColumn col;
    if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
    if (c->mask & LVCF_FMT) col.fmt = c->fmt;
    if (c->mask & LVCF_WIDTH) col.cx = c->cx;
    col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : int(cols_.size());
    if (c->mask & LVCF_IMAGE) col.image = c->iImage;
    cols_.insert(cols_.begin() + at, col);
    ResizeSections();
    // ResizeSections reset the model and with it Qt's selection, so it is shown again from the
    // rows.
    ToToolkit();
    return at;
}

bool ListViewCtl::DeleteColumn(int at) {
    if (at < 0 || at >= int(cols_.size())) return false;
    // Only the column goes. The texts stay in the rows under their sub-item numbers, so the
    // remaining columns still find theirs.
    cols_.erase(cols_.begin() + at);
    ResizeSections();
    ToToolkit();
    return true;
}

bool ListViewCtl::GetColumn(int at, LVCOLUMN* c) const {
    if (!c || at < 0 || at >= int(cols_.size())) return false;
    const LvColumn& col = cols_[std::size_t(at)];
    if (c->mask & LVCF_FMT) c->fmt = col.fmt;
    // Taken from the header, so a width that the user dragged is what gets reported.
    if (c->mask & LVCF_WIDTH) c->cx = view_->header()->sectionSize(at);
    if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
    if (c->mask & LVCF_IMAGE) c->iImage = col.image;
    // The place on screen, which differs from `at` once sections have been moved.
    if (c->mask & LVCF_ORDER) c->iOrder = view_->header()->visualIndex(at);
    if ((c->mask & LVCF_TEXT) && c->pszText && c->cchTextMax > 0) {
        const std::size_t n = base::CharBoundary(col.text, std::size_t(c->cchTextMax - 1));
        std::memcpy(c->pszText, col.text.data(), n);
        c->pszText[n] = 0;
    }
    return true;
}

bool ListViewCtl::SetColumn(int at, const LVCOLUMN* c) {
    if (!c || at < 0 || at >= int(cols_.size())) return false;
    LvColumn& col = cols_[std::size_t(at)];
    if ((c->mask & LVCF_TEXT) && c->pszText) col.text = c->pszText;
    if (c->mask & LVCF_FMT) col.fmt = c->fmt;
    if (c->mask & LVCF_SUBITEM) col.subItem = c->iSubItem;
    if (c->mask & LVCF_WIDTH) {
        col.cx = c->cx;
        view_->header()->resizeSection(at, c->cx);
    }
    // The number of columns is unchanged, so announcing the header and repainting is enough;
    // without a reset the selection survives.
    emit model_->headerDataChanged(Qt::Horizontal, at, at);
    view_->viewport()->update();
    return true;
}

bool ListViewCtl::SetColumnWidth(int at, int cx) {
    if (at < 0 || at >= int(cols_.size())) return false;
    if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
        view_->resizeColumnToContents(at);
        cx = view_->header()->sectionSize(at);
        if (cx == LVSCW_AUTOSIZE_USEHEADER) {
            const QFontMetrics fm(FontOf(font()));
            cx = std::max(cx, fm.horizontalAdvance(core::ToQt(cols_[std::size_t(at)].text)) + 12);
        }
    }
    // By now cx is a real width: the LVSCW_ markers were replaced by a measured size above.
    // Keeping it here lets a later ResizeSections restore it.
    cols_[std::size_t(at)].cx = cx;
    view_->header()->resizeSection(at, cx);
    return true;
}

}  // namespace ui::ctl
