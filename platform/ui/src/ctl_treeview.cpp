// The tree view class: items inserted first, last, after an item or sorted (GBK bytes without
// case), item data, images, state images as check boxes, bold and expanded states, children
// on demand, expansion with its notifications (the first by code too, as on Windows),
// selection with the veto and the cause (mouse, keyboard, code), search by relation, hit tests,
// rectangles, label editing with a veto, sorting by callback, and NM_CLICK / TVN_KEYDOWN whose
// non-zero answer keeps the control from acting.
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "ctl_host.h"
#include "gdi_internal.h"
#include "message_table.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace ui {

// A tree item: the handle the control gives out.
struct TREEITEM {
    // The toolkit's half of the pair. Its user data points back to this record, and Forget deletes
    // both.
    QTreeWidgetItem* qt = nullptr;
    // The accepted text. The toolkit item's text may differ for a moment at the end of a label
    // edit, which is how UserChanged recognises one.
    std::string text;
    LPARAM param = 0;
    int image = 0;
    // Shown in place of image while the item is the current one.
    int selImage = 0;
    // TVIS_ bits, with the state picture's index in bits 12 to 15. Selection and expansion are
    // recorded here as well as in the toolkit, so the old situation can be restored before the
    // owner is asked.
    UINT state = 0;
    int children = 0;  // cChildren: 1 shows a button before any child exists
};

namespace ctl {
namespace {

// Gives null for a null item and for one without the stored pointer, so the parent of a top-level
// item can be passed in directly.
TREEITEM* ItemOf(QTreeWidgetItem* q) {
    return q ? reinterpret_cast<TREEITEM*>(q->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Pairs each handle with a toolkit item and lets the owner decide before a user's change counts.
// The toolkit moves first and signals; UserExpand and UserSelect put the old situation back, then
// run the same Expand or Select that messages use, which ask, apply and tell. Changes made by this
// class run under a QuietScope on quiet_, so their signals are not mistaken for the user's. The
// records are the reference, and Sync copies one to the screen after it has changed.
class TreeViewCtl : public Control {
  public:
    ~TreeViewCtl() override {
        // Frees the records still left, without notifications; their toolkit items belong to the
        // tree widget.
        for (TREEITEM* t : live_) delete t;
    }

  protected:
    bool CoversScrollBands() const override { return true; }
    UINT CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
    void OnFocus(bool gained) override { Notify(gained ? NM_SETFOCUS : NM_KILLFOCUS); }

    QWidget* MakeWidget(const CREATESTRUCT& cs) override {
        tree_ = new QTreeWidget;
        tree_->setHeaderHidden(true);
        tree_->setColumnCount(1);
        tree_->setFrameShape(QFrame::NoFrame);
        tree_->setSelectionMode(QAbstractItemView::SingleSelection);
        // The toolkit must not open an editor by itself, since StartEdit first asks the owner.
        tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree_->setExpandsOnDoubleClick(true);
        tree_->header()->setStretchLastSection(true);
        SyncStyle(cs.style);
        // These signals fire for changes made by code too; the receiving methods return at once
        // while quiet_ is set.
        QObject::connect(tree_, &QTreeWidget::itemExpanded, tree_,
                         [this](QTreeWidgetItem* q) { UserExpand(q, true); });
        QObject::connect(tree_, &QTreeWidget::itemCollapsed, tree_,
                         [this](QTreeWidgetItem* q) { UserExpand(q, false); });
        QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_,
                         [this](QTreeWidgetItem* now, QTreeWidgetItem*) { UserSelect(now); });
        // One signal serves both edited text and clicked check boxes, so UserChanged has to tell
        // them apart.
        QObject::connect(tree_, &QTreeWidget::itemChanged, tree_,
                         [this](QTreeWidgetItem* q, int) { UserChanged(q); });
        return tree_;
    }

    void SyncStyle(std::uint32_t style) {
        // Without TVS_LINESATROOT the top-level items get no expand buttons, though their children
        // can still be opened in other ways.
        tree_->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
        tree_->setItemsExpandable(true);
        tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        tree_->setAllColumnsShowFocus((style & TVS_FULLROWSELECT) != 0);
    }
    void OnStyleChanged(std::uint32_t, std::uint32_t now) override {
        SyncStyle(now);
        // The check box style decides how a state index is shown, so existing items have to be
        // drawn again.
        for (TREEITEM* t : live_) Sync(t);
    }

    // Compares the pointer with the known handles without reading through it, so a deleted item's
    // handle or a special value such as TVI_ROOT can be tested.
    bool Valid(HTREEITEM h) const { return h && live_.count(h) != 0; }
    // Asks the toolkit, which during a user's change already names the new item; UserSelect
    // therefore looks for the TVIS_SELECTED bit instead.
    HTREEITEM Selected() const { return ItemOf(tree_->currentItem()); }

    // Gives a null image for a missing list or an index out of range. The extracted handle is
    // destroyed here after the picture is taken.
    static QImage Picture(ImageList* list, int index) {
        if (!list || index < 0 || index >= list->GetImageCount()) return {};
        HICON h = list->ExtractIcon(index);
        QImage img = detail::IconImage(h);
        DestroyIcon(h);
        return img;
    }

    // Keeps one icon per index, empty ones included. OnSetImageList must clear the store, or items
    // would go on showing the old list's pictures.
    QIcon Icon(int image) {
        auto it = icons_.find(image);
        if (it != icons_.end()) return it->second;
        const QImage img = Picture(images_, image);
        QIcon icon = img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
        icons_[image] = icon;
        return icon;
    }

    // A state list draws its picture before the icon; check boxes keep the toolkit's own.
    bool DrawsStates() const { return states_ && !(Style() & TVS_CHECKBOXES); }
    // Shifts the index out of bits 12 to 15: 0x2000 gives 2. Zero means the item has no state
    // picture.
    static UINT StateIndex(const TREEITEM* t) { return (t->state & TVIS_STATEIMAGEMASK) >> 12; }
    // Only an item with a state picture gives it room, as the tree lays items out one by one.
    int StateWidth(const TREEITEM* t) const {
        return DrawsStates() && StateIndex(t) ? states_->GetIconSize().cx : 0;
    }

    // The state picture and the icon side by side; a pixmap (not an icon) so each item keeps
    // its own width.
    QPixmap StatePicture(int image, UINT stateIndex) {
        // The picture depends on both indices, so both form the key.
        const auto key = std::make_pair(image, stateIndex);
        auto it = statePictures_.find(key);
        if (it != statePictures_.end()) return it->second;
        // Index 0 takes no width, which keeps the icon of an item without a state picture at the
        // left edge.
        const Size ss = stateIndex ? states_->GetIconSize() : Size{0, 0};
        const Size is = images_ ? images_->GetIconSize() : Size{0, 0};
        QPixmap all;
        if (ss.cx + is.cx > 0) {
            // Widths add up and the larger height wins; each part is centred vertically. A 16 x 16
            // state picture with a 24 x 32 icon gives 40 x 32, the first at y 8 and the icon at x
            // 16.
            QImage img(ss.cx + is.cx, std::max(ss.cy, is.cy), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            const QImage st = stateIndex ? Picture(states_, int(stateIndex)) : QImage();
            if (!st.isNull()) p.drawImage(0, (img.height() - st.height()) / 2, st);
            const QImage ic = Picture(images_, image);
            // Starts after the state list's full width even if that picture could not be drawn, so
            // icons stay aligned.
            if (!ic.isNull()) p.drawImage(ss.cx, (img.height() - ic.height()) / 2, ic);
            // Painting has to end before the image is turned into a pixmap.
            p.end();
            all = QPixmap::fromImage(img);
        }
        statePictures_[key] = all;
        return all;
    }

    // A click on the state picture steps it as the check boxes' click does.
    void ToggleState(TREEITEM* t) {
        // Index 2 steps to 1, and anything else, 0 and 3 included, steps to 2. The other state
        // bits are kept: 0x2010 becomes 0x1010.
        const UINT si = (t->state & TVIS_STATEIMAGEMASK) >> 12;
        t->state = (t->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(si == 2 ? 1 : 2);
        Sync(t);
    }

    // The toolkit item shows what the handle holds.
    void Sync(TREEITEM* t) {
        // Each setter below can raise itemChanged, which UserChanged would otherwise take for an
        // edit or a click.
        QuietScope q(quiet_);
        QTreeWidgetItem* w = t->qt;
        w->setText(0, core::ToQt(t->text));
        // The choice of picture follows the tree's current item, so a caller changing the
        // selection must move that first and sync afterwards.
        const bool sel = w == tree_->currentItem();
        const int image = sel ? t->selImage : t->image;
        if (DrawsStates()) {
            const QPixmap pm = StatePicture(image, StateIndex(t));
            // An empty value removes a picture left from an earlier state.
            w->setData(0, Qt::DecorationRole, pm.isNull() ? QVariant() : QVariant(pm));
        } else {
            w->setIcon(0, Icon(image));
        }
        // Starts from the control's font each time, so clearing TVIS_BOLD brings back the normal
        // weight.
        QFont f = FontOf(font());
        f.setBold((t->state & TVIS_BOLD) != 0);
        w->setFont(0, f);
        // A non-zero count shows the button before children exist, which lets an owner add them
        // when the item is first opened.
        w->setChildIndicatorPolicy(t->children ? QTreeWidgetItem::ShowIndicator
                                               : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        const UINT si = (t->state & TVIS_STATEIMAGEMASK) >> 12;
        // Index 0 shows no box even with the style set; 1 is unchecked, 2 checked and 3 partly
        // checked.
        if ((Style() & TVS_CHECKBOXES) && si) {
            w->setFlags(w->flags() | Qt::ItemIsUserCheckable);
            w->setCheckState(0, si == 2   ? Qt::Checked
                                : si == 3 ? Qt::PartiallyChecked
                                          : Qt::Unchecked);
        } else {
            // Removing the check state's data makes the box disappear; setting it to unchecked
            // would leave an empty box.
            w->setData(0, Qt::CheckStateRole, QVariant());
        }
        if (t->state & TVIS_DROPHILITED) {
            w->setBackground(0, QBrush(ToColor(GetSysColor(COLOR_HIGHLIGHT))));
        } else {
            w->setBackground(0, QBrush());
        }
    }

    // ---- insertion and deletion ----

    HTREEITEM Insert(const TVINSERTSTRUCT& is) {
        HTREEITEM parent = is.hParent;
        // TVI_ROOT and null both mean the top level. Another handle must be live, or nothing is
        // inserted and the caller gets null.
        if (parent == TVI_ROOT || parent == nullptr)
            parent = nullptr;
        else if (!Valid(parent))
            return nullptr;
        auto* t = new TREEITEM;
        const TVITEM& it = is.item;
        // LPSTR_TEXTCALLBACK is a marker and not a string to read, so such an item starts with
        // empty text.
        if ((it.mask & TVIF_TEXT) && it.pszText && it.pszText != LPSTR_TEXTCALLBACK)
            t->text = it.pszText;
        if (it.mask & TVIF_IMAGE) t->image = it.iImage;
        // Without a separate picture for the selected state, the normal one is used for both.
        t->selImage = (it.mask & TVIF_SELECTEDIMAGE) ? it.iSelectedImage : t->image;
        if (it.mask & TVIF_PARAM) t->param = it.lParam;
        // The selected bit is dropped because selection moves through Select, which also clears
        // the old item's bit and notifies.
        if (it.mask & TVIF_STATE) t->state = it.state & it.stateMask & ~TVIS_SELECTED;
        if (it.mask & TVIF_CHILDREN) t->children = it.cChildren;
        // With check boxes, an item given no state index starts at 1, unchecked.
        if ((Style() & TVS_CHECKBOXES) && !(t->state & TVIS_STATEIMAGEMASK))
            t->state |= INDEXTOSTATEIMAGEMASK(1);
        t->qt = new QTreeWidgetItem;
        // The back pointer has to be set before the item enters the tree, as signals and searches
        // get from the toolkit item to its record through it.
        t->qt->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(t)));
        QTreeWidgetItem* pq = parent ? parent->qt : tree_->invisibleRootItem();
        // The end is the default, and it also serves when the item to insert after is not live or
        // has another parent.
        int at = pq->childCount();
        if (is.hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (is.hInsertAfter == TVI_SORT) {
            at = 0;
            // Goes past items that sort before or equal to the new one, so equals keep their order
            // of insertion: "b" into "a", "B", "c" lands at 2. This relies on the siblings being
            // sorted already.
            while (at < pq->childCount() &&
                   base::CompareNoCase(ItemOf(pq->child(at))->text, t->text) <= 0)
                ++at;
        } else if (is.hInsertAfter != TVI_LAST && Valid(is.hInsertAfter) &&
                   is.hInsertAfter->qt->parent() == (parent ? parent->qt : nullptr)) {
            at = pq->indexOfChild(is.hInsertAfter->qt) + 1;
        }
        // The handle becomes valid before the item is shown, so Valid accepts it from then on.
        live_.insert(t);
        {
            QuietScope q(quiet_);
            pq->insertChild(at, t->qt);
        }
        Sync(t);
        if (parent) Sync(parent);
        return t;
    }

    // Removes an item and what lies below it, children before their parent, so an owner releasing
    // its data never sees a parent go first.
    void Forget(TREEITEM* t) {
        while (t->qt->childCount() > 0) Forget(ItemOf(t->qt->child(t->qt->childCount() - 1)));
        NMTREEVIEW nm;
        nm.itemOld.hItem = t;
        nm.itemOld.lParam = t->param;
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        // Sent while the handle is still live and param still readable, which is the owner's
        // chance to release what param refers to.
        Notify(&nm.hdr, TVN_DELETEITEM);
        {
            // Removing the current item makes the tree choose another; quiet_ keeps that from
            // looking like a user's selection.
            QuietScope q(quiet_);
            delete t->qt;
        }
        // From here Valid rejects the handle, which is what the checks after notifications
        // elsewhere depend on.
        live_.erase(t);
        // The drop target must not go on pointing to a record about to be deleted.
        if (drop_ == t) drop_ = nullptr;
        delete t;
    }

    bool Delete(HTREEITEM h) {
        // Both values for the root empty the whole tree, one top-level item after another from the
        // end.
        if (h == TVI_ROOT || h == nullptr) {
            auto* root = tree_->invisibleRootItem();
            while (root->childCount() > 0) Forget(ItemOf(root->child(root->childCount() - 1)));
            return true;
        }
        if (!Valid(h)) return false;
        // Looked up before Forget, after which h can no longer be read.
        TREEITEM* parent = ItemOf(h->qt->parent());
        Forget(h);
        if (parent) Sync(parent);
        return true;
    }

    // ---- expansion ----

    bool SendExpand(int code, TREEITEM* t, UINT action) {
        // True means the owner answered zero. That is permission for TVN_ITEMEXPANDING; for
        // TVN_ITEMEXPANDED the caller ignores it. The state sent is the one at the time of the
        // call, so the first shows the old bits and the second the new.
        NMTREEVIEW nm;
        nm.action = action;
        nm.itemNew.hItem = t;
        nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
        nm.itemNew.state = t->state;
        nm.itemNew.lParam = t->param;
        return Notify(&nm.hdr, code) == 0;
    }

    // Serves messages and the user alike. False means a bad code, a refusal or an item deleted
    // meanwhile; an item already in the wanted state gives true without notifications.
    bool Expand(TREEITEM* t, UINT code, bool byUser) {
        const bool open = t->state & TVIS_EXPANDED;
        bool want = open;
        // The action sits in the lowest two bits; TVE_COLLAPSERESET is a separate flag, tested
        // below.
        switch (code & 0x3) {
            case TVE_EXPAND:
                want = true;
                break;
            case TVE_COLLAPSE:
                want = false;
                break;
            case TVE_TOGGLE:
                want = !open;
                break;
            default:
                return false;
        }
        // A user's action always notifies. Code notifies until the item has been expanded once, so
        // an owner that fills in children on demand is asked the first time and not again.
        const bool notify = byUser || !(t->state & TVIS_EXPANDEDONCE);
        // A reset goes on even if the item is already closed, because its children still have to
        // be removed.
        if (want != open || (code & TVE_COLLAPSERESET)) {
            const UINT action = want ? TVE_EXPAND : TVE_COLLAPSE;
            if (notify && !SendExpand(TVN_ITEMEXPANDING, t, action)) return false;
            // The owner may have deleted the item while being asked, and t is written to below.
            if (!Valid(t)) return false;
            if (want)
                t->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
            else
                t->state &= ~TVIS_EXPANDED;
            // Removes the children and clears the "expanded once" bit, so the next expansion
            // notifies and the owner can fill them in again.
            if (code & TVE_COLLAPSERESET) {
                while (t->qt->childCount() > 0) Forget(ItemOf(t->qt->child(0)));
                t->state &= ~TVIS_EXPANDEDONCE;
            }
            {
                // The toolkit's own expand signal would lead back into UserExpand and ask a second
                // time.
                QuietScope q(quiet_);
                t->qt->setExpanded(want);
            }
            if (notify) SendExpand(TVN_ITEMEXPANDED, t, action);
        }
        return true;
    }

    void UserExpand(QTreeWidgetItem* q, bool open) {
        // Returns for changes made by this class; the rest came from the toolkit acting on input.
        if (quiet_) return;
        TREEITEM* t = ItemOf(q);
        if (!t) return;
        {
            QuietScope qq(quiet_);
            q->setExpanded(!open);  // back until the owner agrees
        }
        // Starts from the restored state, so Expand sees a real change and a refusal leaves the
        // item as it was.
        Expand(t, open ? TVE_EXPAND : TVE_COLLAPSE, true);
    }

    // ---- selection ----

    bool Select(TREEITEM* now, UINT action) {
        TREEITEM* old = Selected();
        // Selecting the current item again succeeds without notifications. A null item is a
        // request to clear the selection.
        if (old == now) return true;
        NMTREEVIEW nm;
        nm.action = action;
        if (old) {
            nm.itemOld.hItem = old;
            nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
            nm.itemOld.state = old->state;
            nm.itemOld.lParam = old->param;
        }
        if (now) {
            nm.itemNew.hItem = now;
            nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
            nm.itemNew.state = now->state;
            nm.itemNew.lParam = now->param;
        }
        // The question goes out on a copy, so whatever is written to it does not carry over into
        // TVN_SELCHANGED.
        NMTREEVIEW asked = nm;
        // A non-zero answer refuses, and nothing has been changed yet.
        if (Notify(&asked.hdr, TVN_SELCHANGING) != 0) return false;
        // Either item may have been deleted during the question: losing the new one ends the
        // change, losing the old one just skips its clean-up.
        if (now && !Valid(now)) return false;
        if (old && Valid(old)) old->state &= ~TVIS_SELECTED;
        if (now) now->state |= TVIS_SELECTED;
        {
            QuietScope q(quiet_);
            tree_->setCurrentItem(now ? now->qt : nullptr);
            // Having no current item does not by itself remove the highlight, so the selection is
            // cleared as well.
            if (!now) tree_->clearSelection();
        }
        // Done after the tree has moved, so that the old item gets its normal picture and the new
        // one its selected picture.
        if (old && Valid(old)) Sync(old);
        if (now) Sync(now);
        // The record was filled before TVIS_SELECTED was set; the new item's state is read again,
        // while the old item's stays as it was before the change.
        nm.itemNew.state = now ? now->state : 0;
        Notify(&nm.hdr, TVN_SELCHANGED);
        return true;
    }

    void UserSelect(QTreeWidgetItem* q) {
        if (quiet_) return;
        // The tree already reports the new item as current, so the old one is found by its
        // TVIS_SELECTED bit, at the cost of a walk over the live items.
        TREEITEM* was = nullptr;
        for (TREEITEM* t : live_) {
            if (t->state & TVIS_SELECTED) was = t;
        }
        TREEITEM* now = ItemOf(q);
        // The toolkit moved already: back to the old item, then ask.
        {
            QuietScope qq(quiet_);
            tree_->setCurrentItem(was ? was->qt : nullptr);
        }
        // cause_ is set by the mouse and key handlers around their replayed input, and reaches the
        // owner as the action.
        Select(now, cause_);
    }

    void UserChanged(QTreeWidgetItem* q) {
        if (quiet_) return;
        TREEITEM* t = ItemOf(q);
        if (!t) return;
        // Text is checked first: a difference from the record means a label edit has ended, while
        // equal text leaves a check box click as the possible cause.
        const std::string typed = core::FromQt(q->text(0));
        if (typed != t->text) {
            // The end of a label edit: TRUE from the owner keeps the new text.
            std::string buf = typed;
            NMTVDISPINFO di;
            di.item.hItem = t;
            di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
            di.item.lParam = t->param;
            di.item.pszText = buf.data();
            // Counts the closing zero: "abc" gives 4.
            di.item.cchTextMax = int(buf.size()) + 1;
            const bool keep = Notify(&di.hdr, TVN_ENDLABELEDIT) != 0;
            if (!Valid(t)) return;
            if (keep) t->text = typed;
            // Writes the record's text back either way, which puts the old label on screen again
            // after a refusal.
            Sync(t);
            return;
        }
        if (!(Style() & TVS_CHECKBOXES)) return;
        const Qt::CheckState cs = q->checkState(0);
        // Turns the box back into a state index, the reverse of what Sync does: checked is 2,
        // partly checked 3, unchecked 1.
        const UINT si = cs == Qt::Checked ? 2 : cs == Qt::PartiallyChecked ? 3 : 1;
        t->state = (t->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(si);
    }

    // ---- relations ----

    TREEITEM* Next(TREEITEM* t, UINT code) const {
        auto* root = tree_->invisibleRootItem();
        // These relations belong to the tree as a whole and ignore t, so a null item is fine for
        // them. The others need a live one.
        switch (code) {
            case TVGN_ROOT:
                return root->childCount() ? ItemOf(root->child(0)) : nullptr;
            case TVGN_CARET:
                return Selected();
            case TVGN_DROPHILITE:
                return drop_;
            case TVGN_FIRSTVISIBLE:
                // Probes just inside the viewport's top left corner.
                return ItemOf(tree_->itemAt(QPoint(2, 2)));
            case TVGN_LASTVISIBLE: {
                // Starts at the last top-level item and goes down through expanded last children.
                // This is the end of the opened tree, which may lie outside the window.
                QTreeWidgetItem* q =
                    root->childCount() ? root->child(root->childCount() - 1) : nullptr;
                while (q && q->isExpanded() && q->childCount()) q = q->child(q->childCount() - 1);
                return ItemOf(q);
            }
            default:
                break;
        }
        if (!Valid(t)) return nullptr;
        QTreeWidgetItem* q = t->qt;
        // A top-level item's parent() is null, so the invisible root takes its place; the sibling
        // steps then work on every level.
        QTreeWidgetItem* p = q->parent() ? q->parent() : root;
        const int i = p->indexOfChild(q);
        switch (code) {
            case TVGN_NEXT:
                return i + 1 < p->childCount() ? ItemOf(p->child(i + 1)) : nullptr;
            case TVGN_PREVIOUS:
                return i > 0 ? ItemOf(p->child(i - 1)) : nullptr;
            case TVGN_PARENT:
                return ItemOf(q->parent());
            case TVGN_CHILD:
                return q->childCount() ? ItemOf(q->child(0)) : nullptr;
            case TVGN_NEXTVISIBLE:
                return ItemOf(tree_->itemBelow(q));
            case TVGN_PREVIOUSVISIBLE:
                return ItemOf(tree_->itemAbove(q));
            default:
                return nullptr;
        }
    }

    // Adds the viewport's offset inside the tree, and one to the inclusive right and bottom: a row
    // at 0 with width 100 and an offset of 1 gives 1 to 101.
    Rect ToClient(const QRect& q) const {
        const QPoint o = tree_->viewport()->mapTo(tree_, QPoint(0, 0));
        return Rect(q.left() + o.x(), q.top() + o.y(), q.right() + 1 + o.x(),
                    q.bottom() + 1 + o.y());
    }

    // Works from the outside inward and sets a single flag. The vertical sides are tested first,
    // so a point above and to the left counts as above.
    TREEITEM* HitTest(TVHITTESTINFO* h) const {
        const QPoint o = tree_->viewport()->mapTo(tree_, QPoint(0, 0));
        const QPoint p(h->pt.x - o.x(), h->pt.y - o.y());
        // Cleared first, since the returns before an item is found leave it as the answer.
        h->hItem = nullptr;
        const QRect vp = tree_->viewport()->rect();
        if (p.y() < 0) {
            h->flags = TVHT_ABOVE;
            return nullptr;
        }
        if (p.y() >= vp.height()) {
            h->flags = TVHT_BELOW;
            return nullptr;
        }
        if (p.x() < 0) {
            h->flags = TVHT_TOLEFT;
            return nullptr;
        }
        if (p.x() >= vp.width()) {
            h->flags = TVHT_TORIGHT;
            return nullptr;
        }
        QTreeWidgetItem* q = tree_->itemAt(p);
        if (!q) {
            h->flags = TVHT_NOWHERE;
            return nullptr;
        }
        TREEITEM* t = ItemOf(q);
        h->hItem = t;
        const QRect r = tree_->visualItemRect(q);
        int x = r.left();
        if (p.x() < x) {
            // Left of the row's content, one indentation's width belongs to the button. With
            // content at 40 and an indentation of 20, x from 20 to 39 hits the button of an item
            // with children, and below 20 is indent.
            h->flags = (q->childCount() || t->children) && p.x() >= x - tree_->indentation()
                           ? TVHT_ONITEMBUTTON
                           : TVHT_ONITEMINDENT;
            return t;
        }
        if ((Style() & TVS_CHECKBOXES) && (t->state & TVIS_STATEIMAGEMASK)) {
            // Counts 18 pixels for a check box; OnGetItemRect uses the same width, and the two
            // have to agree.
            if (p.x() < x + 18) {
                h->flags = TVHT_ONITEMSTATEICON;
                return t;
            }
            x += 18;
        }
        if (const int sw = StateWidth(t); sw > 0) {
            if (p.x() < x + sw) {
                h->flags = TVHT_ONITEMSTATEICON;
                return t;
            }
            x += sw;
        }
        if (images_ && p.x() < x + images_->GetIconSize().cx) {
            h->flags = TVHT_ONITEMICON;
            return t;
        }
        // x already stands past the check box or state picture. From 40, an icon of 16, a gap of
        // 4, a text of 50 and 8 to spare end the label at 118; the rest of the row is to the right
        // of it.
        const int textEnd = x + (images_ ? images_->GetIconSize().cx : 0) +
                            (images_ || StateWidth(t) ? 4 : 0) +
                            QFontMetrics(q->font(0)).horizontalAdvance(q->text(0)) + 8;
        h->flags = p.x() < textEnd ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
        return t;
    }

    // Sorts the direct children of parent, or the top level when it is null. The sort is stable,
    // so items that compare equal keep their order.
    template <class Less>
    void SortChildren(TREEITEM* parent, Less less) {
        QTreeWidgetItem* p = parent ? parent->qt : tree_->invisibleRootItem();
        QuietScope q(quiet_);
        // Detaching the children loses their expansion and possibly the current item, which is why
        // both are set again from the records below.
        QList<QTreeWidgetItem*> kids = p->takeChildren();
        std::vector<QTreeWidgetItem*> v(kids.begin(), kids.end());
        std::stable_sort(v.begin(), v.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            return less(ItemOf(a), ItemOf(b));
        });
        for (QTreeWidgetItem* k : v) p->addChild(k);
        for (QTreeWidgetItem* k : v) k->setExpanded((ItemOf(k)->state & TVIS_EXPANDED) != 0);
        // The TVIS_SELECTED bit names the selected item reliably here, as the tree's current item
        // may have moved while the children were detached.
        if (TREEITEM* sel = [&]() -> TREEITEM* {
                for (TREEITEM* t : live_)
                    if (t->state & TVIS_SELECTED) return t;
                return nullptr;
            }())
            tree_->setCurrentItem(sel->qt);
    }

    bool GetItem(TVITEM* it) {
        if (!it || !Valid(it->hItem)) return false;
        TREEITEM* t = it->hItem;
        if ((it->mask & TVIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            // Leaves one byte for the zero and takes the cut from CharBoundary, so a two-byte
            // character is not split.
            const std::size_t n = base::CharBoundary(t->text, std::size_t(it->cchTextMax - 1));
            std::memcpy(it->pszText, t->text.data(), n);
            it->pszText[n] = 0;
        }
        if (it->mask & TVIF_IMAGE) it->iImage = t->image;
        if (it->mask & TVIF_SELECTEDIMAGE) it->iSelectedImage = t->selImage;
        if (it->mask & TVIF_PARAM) it->lParam = t->param;
        if (it->mask & TVIF_STATE) it->state = t->state & it->stateMask;
        // A child that exists counts as 1 whatever was stored; otherwise the owner's own value is
        // returned.
        if (it->mask & TVIF_CHILDREN) it->cChildren = t->qt->childCount() ? 1 : t->children;
        return true;
    }

    bool SetItem(const TVITEM* it) {
        if (!it || !Valid(it->hItem)) return false;
        TREEITEM* t = it->hItem;
        if ((it->mask & TVIF_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACK)
            t->text = it->pszText;
        if (it->mask & TVIF_IMAGE) t->image = it->iImage;
        if (it->mask & TVIF_SELECTEDIMAGE) t->selImage = it->iSelectedImage;
        if (it->mask & TVIF_PARAM) t->param = it->lParam;
        if (it->mask & TVIF_CHILDREN) t->children = it->cChildren;
        if (it->mask & TVIF_STATE) {
            // These two bits are left out of the plain merge because the tree has to act on them
            // too; they are handled separately below.
            const UINT mask = it->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
            // Bits outside the mask keep their value: state 0x1010 with mask 0xF000 and new bits
            // 0x2000 becomes 0x2010.
            t->state = (t->state & ~mask) | (it->state & mask);
            if (it->stateMask & TVIS_EXPANDED) {
                // Setting the expanded bit this way opens or closes the item without
                // notifications, unlike Expand.
                QuietScope q(quiet_);
                if (it->state & TVIS_EXPANDED)
                    t->state |= TVIS_EXPANDED;
                else
                    t->state &= ~TVIS_EXPANDED;
                t->qt->setExpanded((it->state & TVIS_EXPANDED) != 0);
            }
            // Setting the bit runs the full selection with the owner's veto; clearing it through
            // here has no effect.
            if ((it->stateMask & TVIS_SELECTED) && (it->state & TVIS_SELECTED))
                Select(t, TVC_UNKNOWN);
        }
        Sync(t);
        return true;
    }

    bool StartEdit(TREEITEM* t) {
        if (!Valid(t)) return false;
        NMTVDISPINFO di;
        di.item.hItem = t;
        di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
        di.item.lParam = t->param;
        // The owner gets a copy to read, so writing to the buffer does not alter the item.
        std::string buf = t->text;
        di.item.pszText = buf.data();
        // A non-zero answer refuses the edit, the opposite of TVN_ENDLABELEDIT, where non-zero
        // accepts the text.
        if (Notify(&di.hdr, TVN_BEGINLABELEDIT) != 0) return false;
        if (!Valid(t)) return false;
        // Changing the flags raises itemChanged. The typed text arrives later in UserChanged, when
        // quiet_ is no longer held from here.
        QuietScope q(quiet_);
        t->qt->setFlags(t->qt->flags() | Qt::ItemIsEditable);
        tree_->editItem(t->qt, 0);
        return true;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override;

  private:
    // Null until MakeWidget has run; OnMessage leaves messages alone before that.
    QTreeWidget* tree_ = nullptr;
    // The handles given out and not yet deleted. It owns the records and is what Valid searches.
    std::unordered_set<TREEITEM*> live_;
    // The item carrying TVIS_DROPHILITED through TVGN_DROPHILITE, or null.
    TREEITEM* drop_ = nullptr;
    // Both lists are borrowed from the caller and are not deleted here.
    ImageList* images_ = nullptr;
    ImageList* states_ = nullptr;
    std::map<int, QIcon> icons_;
    // Keyed by image and state index; the pictures combine both lists, so a change of either makes
    // them stale.
    std::map<std::pair<int, UINT>, QPixmap> statePictures_;
    // Non-zero while this class itself changes the tree.
    int quiet_ = 0;
    // Goes back to TVC_UNKNOWN after each replayed input, so a selection made by code is not
    // reported as the user's.
    UINT cause_ = TVC_UNKNOWN;
    // With the two fields below, holds a left press back until its release, when it is replayed
    // with its own keys and position.
    bool pressed_ = false;
    WPARAM pressKeys_ = 0;
    LPARAM pressAt_ = 0;
    // CLR_DEFAULT stands for the palette the control started with.
    COLORREF bk_ = CLR_DEFAULT, text_ = CLR_DEFAULT;
    // Zero means the height is worked out from the font.
    int itemHeight_ = 0;

  private:
    // The handlers of the table in OnMessage.
    bool OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnInsertItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnDeleteItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnExpand(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetVisibleCount(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetNextItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSelectItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItem(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemState(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetImageList(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetImageList(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemRect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnHitTest(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnEnsureVisible(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSortChildren(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSortChildrenCb(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnEditLabel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetBkColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetBkColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetTextColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetTextColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetItemHeight(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetItemHeight(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnSetIndent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnGetIndent(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnRButtonDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
    bool OnChar(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r);
};

bool TreeViewCtl::OnDestroy(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                            LRESULT* /*r*/) {
    // Empties the tree while the owner can still be notified, so it gets TVN_DELETEITEM for each
    // item. False lets the destruction go on.
    Delete(TVI_ROOT);
    return false;
}

bool TreeViewCtl::OnGetDlgCode(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = DLGC_WANTARROWS | DLGC_WANTCHARS;
    return true;
}

bool TreeViewCtl::OnInsertItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* is = UnpackPtr<const TVINSERTSTRUCT>(lParam);
    *r = PackPtr<LRESULT>(is ? Insert(*is) : nullptr);
    return true;
}

bool TreeViewCtl::OnDeleteItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = Delete(UnpackPtr<TREEITEM>(lParam)) ? 1 : 0;
    return true;
}

// The handle is checked before Expand reads it. As this is code and not the user, the owner may
// not be notified after the first expansion.
bool TreeViewCtl::OnExpand(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* t = UnpackPtr<TREEITEM>(lParam);
    *r = Valid(t) && Expand(t, UINT(wParam), false) ? 1 : 0;
    return true;
}

// Counts items at every depth, whether or not their parents are open.
bool TreeViewCtl::OnGetCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = LRESULT(live_.size());
    return true;
}

// Whole rows that fit: a viewport of 100 with rows of 18 gives 5. The lower bound of 1 prevents a
// division by zero.
bool TreeViewCtl::OnGetVisibleCount(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                    LRESULT* r) {
    *r = tree_->viewport()->height() /
         std::max(1, itemHeight_ ? itemHeight_ : QFontMetrics(FontOf(font())).height() + 2);
    return true;
}

bool TreeViewCtl::OnGetNextItem(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = PackPtr<LRESULT>(Next(UnpackPtr<TREEITEM>(lParam), UINT(wParam)));
    return true;
}

bool TreeViewCtl::OnSelectItem(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* t = UnpackPtr<TREEITEM>(lParam);
    // A null handle passes, meaning no item: it clears the selection or the drop highlight. A
    // handle that is not live fails for each code.
    if (t && !Valid(t)) {
        *r = 0;
        return true;
    }
    switch (UINT(wParam)) {
        case TVGN_CARET:
            *r = Select(t, TVC_UNKNOWN) ? 1 : 0;
            // Scrolls when the selection was accepted, so a refusal leaves the view where it was.
            if (t && *r) tree_->scrollToItem(t->qt);
            break;
        case TVGN_DROPHILITE: {
            // The highlight moves from one item to the other: both bits are changed first, then
            // both items redrawn. No notification is sent.
            TREEITEM* old = drop_;
            if (old) old->state &= ~TVIS_DROPHILITED;
            drop_ = t;
            if (t) t->state |= TVIS_DROPHILITED;
            if (old && Valid(old)) Sync(old);
            if (t) Sync(t);
            *r = 1;
            break;
        }
        case TVGN_FIRSTVISIBLE:
            if (t) tree_->scrollToItem(t->qt, QAbstractItemView::PositionAtTop);
            *r = 1;
            break;
        default:
            *r = 0;
            break;
    }
    return true;
}

bool TreeViewCtl::OnGetItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = GetItem(UnpackPtr<TVITEM>(lParam)) ? 1 : 0;
    return true;
}

bool TreeViewCtl::OnSetItem(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = SetItem(UnpackPtr<const TVITEM>(lParam)) ? 1 : 0;
    return true;
}

// Here the handle comes in wParam and the mask in lParam, unlike the messages that pass the handle
// in lParam.
bool TreeViewCtl::OnGetItemState(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* t = UnpackPtr<TREEITEM>(wParam);
    *r = Valid(t) ? LRESULT(t->state & UINT(lParam)) : 0;
    return true;
}

bool TreeViewCtl::OnSetImageList(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* l = UnpackPtr<ImageList>(lParam);
    // Any kind other than TVSIL_STATE sets the normal list. The caller gets the old list back.
    ImageList** slot = int(wParam) == TVSIL_STATE ? &states_ : &images_;
    *r = PackPtr<LRESULT>(*slot);
    *slot = l;
    // Both stores go whichever list changed, since the combined pictures draw on the two of them.
    icons_.clear();
    statePictures_.clear();
    if (images_) {
        const Size s = images_->GetIconSize();
        // The toolkit scales and reserves room by this size, which follows the normal list.
        tree_->setIconSize(QSize(s.cx, s.cy));
    }
    for (TREEITEM* t : live_) Sync(t);
    return true;
}

bool TreeViewCtl::OnGetImageList(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = PackPtr<LRESULT>(int(wParam) == TVSIL_STATE ? states_ : images_);
    return true;
}

bool TreeViewCtl::OnGetItemRect(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    auto* rc = UnpackPtr<Rect>(lParam);
    if (!rc) {
        *r = 0;
        return true;
    }
    HTREEITEM t = nullptr;
    // Copied out before the rectangle is filled in, because the result overwrites the same memory.
    std::memcpy(&t, static_cast<const void*>(rc),
                sizeof t);  // the item handle comes in the rectangle
    // An item hidden under a closed parent has no rectangle on screen, and the answer is then 0.
    if (!Valid(t) || !tree_->visualItemRect(t->qt).isValid()) {
        *r = 0;
        return true;
    }
    QRect q = tree_->visualItemRect(t->qt);
    // Non-zero asks for the text alone, otherwise for the row across the viewport. The text starts
    // after the same parts HitTest skips: from 20, a check box of 18, an icon of 16 and a gap of 4
    // give 58.
    if (wParam) {
        int x = q.left();
        if ((Style() & TVS_CHECKBOXES) && (t->state & TVIS_STATEIMAGEMASK)) x += 18;
        x += StateWidth(t);
        if (images_) x += images_->GetIconSize().cx;
        if (images_ || StateWidth(t)) x += 4;
        const int w = QFontMetrics(t->qt->font(0)).horizontalAdvance(t->qt->text(0)) + 6;
        q = QRect(x, q.top(), w, q.height());
    } else {
        q.setLeft(0);
        // QRect's right side is inclusive, hence the one less; ToClient adds it back.
        q.setRight(tree_->viewport()->width() - 1);
    }
    *rc = ToClient(q);
    *r = 1;
    return true;
}

bool TreeViewCtl::OnHitTest(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* h = UnpackPtr<TVHITTESTINFO>(lParam);
    *r = PackPtr<LRESULT>(h ? HitTest(h) : nullptr);
    return true;
}

bool TreeViewCtl::OnEnsureVisible(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* t = UnpackPtr<TREEITEM>(lParam);
    if (!Valid(t)) {
        *r = 0;
        return true;
    }
    // Opens the closed ancestors from the nearest outward. Each goes through Expand as code, so
    // the owner may be asked and can refuse; the scroll follows regardless.
    for (TREEITEM* p = ItemOf(t->qt->parent()); p; p = ItemOf(p->qt->parent()))
        if (!(p->state & TVIS_EXPANDED)) Expand(p, TVE_EXPAND, false);
    tree_->scrollToItem(t->qt);
    *r = 1;
    return true;
}

bool TreeViewCtl::OnSortChildren(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* t = UnpackPtr<TREEITEM>(lParam);
    // Null and TVI_ROOT both sort the top level; another handle has to be live.
    if (t && t != TVI_ROOT && !Valid(t)) {
        *r = 0;
        return true;
    }
    SortChildren(t == TVI_ROOT ? nullptr : t, [](TREEITEM* a, TREEITEM* b) {
        return base::CompareNoCase(a->text, b->text) < 0;
    });
    *r = 1;
    return true;
}

bool TreeViewCtl::OnSortChildrenCb(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    auto* cb = UnpackPtr<const TVSORTCB>(lParam);
    if (!cb || !cb->lpfnCompare ||
        (cb->hParent && cb->hParent != TVI_ROOT && !Valid(cb->hParent))) {
        *r = 0;
        return true;
    }
    // The callback compares the items' own data and not their texts; a result below zero puts the
    // first item in front.
    SortChildren(cb->hParent == TVI_ROOT ? nullptr : cb->hParent, [cb](TREEITEM* a, TREEITEM* b) {
        return cb->lpfnCompare(a->param, b->param, cb->lParam) < 0;
    });
    *r = 1;
    return true;
}

bool TreeViewCtl::OnEditLabel(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = 0;
    // StartEdit checks the handle itself, so null or a deleted item starts nothing.
    StartEdit(UnpackPtr<TREEITEM>(lParam));
    return true;
}

bool TreeViewCtl::OnSetBkColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = LRESULT(bk_);
    bk_ = COLORREF(lParam);
    QPalette pal = tree_->palette();
    // CLR_DEFAULT and CLR_NONE bring back the colour of the base palette, undoing an earlier
    // setting.
    pal.setColor(QPalette::Base, bk_ == CLR_DEFAULT || bk_ == CLR_NONE
                                     ? basePalette_.color(QPalette::Base)
                                     : ToColor(bk_));
    tree_->setPalette(pal);
    return true;
}

// An unset colour is reported as -1; a colour that was set comes back as it was given.
bool TreeViewCtl::OnGetBkColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = LRESULT(bk_ == CLR_DEFAULT ? COLORREF(-1) : bk_);
    return true;
}

bool TreeViewCtl::OnSetTextColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam, LRESULT* r) {
    *r = LRESULT(text_);
    text_ = COLORREF(lParam);
    QPalette pal = tree_->palette();
    // Follows the same rule as the background, on the palette's text entry.
    pal.setColor(QPalette::Text, text_ == CLR_DEFAULT || text_ == CLR_NONE
                                     ? basePalette_.color(QPalette::Text)
                                     : ToColor(text_));
    tree_->setPalette(pal);
    return true;
}

bool TreeViewCtl::OnGetTextColor(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 LRESULT* r) {
    *r = LRESULT(text_ == CLR_DEFAULT ? COLORREF(-1) : text_);
    return true;
}

bool TreeViewCtl::OnSetItemHeight(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    *r = itemHeight_;
    itemHeight_ = int(std::int16_t(wParam));
    // A fixed height lets the tree treat its rows as equal; at zero each row is measured by itself
    // again.
    tree_->setUniformRowHeights(itemHeight_ > 0);
    return true;
}

// The fallback, font height plus 2, is the one OnGetVisibleCount divides by, so the two answers
// fit together.
bool TreeViewCtl::OnGetItemHeight(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                  LRESULT* r) {
    *r = itemHeight_ ? itemHeight_ : QFontMetrics(FontOf(font())).height() + 2;
    return true;
}

bool TreeViewCtl::OnSetIndent(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    tree_->setIndentation(int(wParam));
    *r = 0;
    return true;
}

bool TreeViewCtl::OnGetIndent(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    *r = tree_->indentation();
    return true;
}

bool TreeViewCtl::OnLButtonDown(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    // The click acts at the button's release, after NM_CLICK had its say.
    if (ui::GetFocus() != m_hWnd) ui::SetFocus(m_hWnd);
    // Nothing is passed to the tree yet, so at this point neither the selection nor a button
    // reacts.
    pressed_ = true;
    pressKeys_ = wParam;
    pressAt_ = lParam;
    *r = 0;
    return true;
}

bool TreeViewCtl::OnLButtonUp(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    *r = 0;
    // A release whose press did not arrive here is ignored, and there would be no press to replay.
    if (!pressed_) return true;
    pressed_ = false;
    if (Notify(NM_CLICK) != 0) return true;  // the owner handled it
    // A hit on the state picture steps it and stops there: the click is not replayed, so the
    // selection stays.
    if (DrawsStates()) {
        TVHITTESTINFO h{};
        h.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (TREEITEM* t = HitTest(&h); t && h.flags == TVHT_ONITEMSTATEICON) {
            ToggleState(t);
            return true;
        }
    }
    // The tree handles the replayed press and release inside these calls, so its signals find the
    // mouse as the cause; it is reset straight after.
    cause_ = TVC_BYMOUSE;
    ReplayMouse(WM_LBUTTONDOWN, pressKeys_, pressAt_);
    ReplayMouse(WM_LBUTTONUP, wParam, lParam);
    cause_ = TVC_UNKNOWN;
    return true;
}

bool TreeViewCtl::OnLButtonDblClk(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    // Zero lets the tree act on the double click, which opens or closes an item; a non-zero answer
    // suppresses that.
    if (Notify(NM_DBLCLK) == 0) {
        cause_ = TVC_BYMOUSE;
        CommonProc(message, wParam, lParam);
        cause_ = TVC_UNKNOWN;
    }
    *r = 0;
    return true;
}

// Answered without reaching the tree, so a right press does not move the selection.
bool TreeViewCtl::OnRButtonDown(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                LRESULT* r) {
    *r = 0;
    return true;
}

// A non-zero answer ends the message here; zero lets the default handling carry on.
bool TreeViewCtl::OnRButtonUp(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT* r) {
    if (Notify(NM_RCLICK) != 0) {
        *r = 0;
        return true;
    }
    return false;  // WM_CONTEXTMENU
}

bool TreeViewCtl::OnMouseWheel(UINT /*message*/, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    ReplayWheel(wParam, lParam);
    *r = 0;
    return true;
}

bool TreeViewCtl::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    NMTVKEYDOWN kd;
    kd.wVKey = std::uint16_t(wParam);
    kd.flags = UINT(std::uint32_t(lParam) >> 16);
    // The owner sees each key first, and a non-zero answer keeps it from the tree and from the
    // cases below.
    if (Notify(&kd.hdr, TVN_KEYDOWN) != 0) {
        *r = 0;
        return true;
    }
    // Return is reported and not passed to the tree. Space steps the selected item's box when
    // check boxes are on; other keys are replayed, with the keyboard as the cause of any selection
    // they make.
    if (wParam == WPARAM(VK_RETURN)) {
        Notify(NM_RETURN);
    } else if (wParam == WPARAM(VK_SPACE) && (Style() & TVS_CHECKBOXES)) {
        if (TREEITEM* t = Selected()) ToggleState(t);
    } else {
        cause_ = TVC_BYKEYBOARD;
        ReplayKey(message, wParam, lParam);
        cause_ = TVC_UNKNOWN;
    }
    *r = 0;
    return true;
}

bool TreeViewCtl::OnChar(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/, LRESULT* r) {
    const QString t = TakeChar(wParam);
    // TakeChar may have no text to give yet, and then there is nothing to search for. Space is
    // left out because OnKeyDown gives it its own use.
    if (!t.isEmpty() && t != " ") {
        cause_ = TVC_BYKEYBOARD;
        tree_->keyboardSearch(t);
        cause_ = TVC_UNKNOWN;
    }
    *r = 0;
    return true;
}

bool TreeViewCtl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (!tree_) return false;
    using Handler = bool (TreeViewCtl::*)(UINT, WPARAM, LPARAM, LRESULT*);
    // Built at the first message and shared by the tree views, which works because it holds member
    // pointers and no object. A new message needs an entry here as well as its handler.
    static const MessageTable<Handler> kTable = {
        {WM_DESTROY, &TreeViewCtl::OnDestroy},
        {WM_GETDLGCODE, &TreeViewCtl::OnGetDlgCode},
        {TVM_INSERTITEM, &TreeViewCtl::OnInsertItem},
        {TVM_DELETEITEM, &TreeViewCtl::OnDeleteItem},
        {TVM_EXPAND, &TreeViewCtl::OnExpand},
        {TVM_GETCOUNT, &TreeViewCtl::OnGetCount},
        {TVM_GETVISIBLECOUNT, &TreeViewCtl::OnGetVisibleCount},
        {TVM_GETNEXTITEM, &TreeViewCtl::OnGetNextItem},
        {TVM_SELECTITEM, &TreeViewCtl::OnSelectItem},
        {TVM_GETITEM, &TreeViewCtl::OnGetItem},
        {TVM_SETITEM, &TreeViewCtl::OnSetItem},
        {TVM_GETITEMSTATE, &TreeViewCtl::OnGetItemState},
        {TVM_SETIMAGELIST, &TreeViewCtl::OnSetImageList},
        {TVM_GETIMAGELIST, &TreeViewCtl::OnGetImageList},
        {TVM_GETITEMRECT, &TreeViewCtl::OnGetItemRect},
        {TVM_HITTEST, &TreeViewCtl::OnHitTest},
        {TVM_ENSUREVISIBLE, &TreeViewCtl::OnEnsureVisible},
        {TVM_SORTCHILDREN, &TreeViewCtl::OnSortChildren},
        {TVM_SORTCHILDRENCB, &TreeViewCtl::OnSortChildrenCb},
        {TVM_EDITLABEL, &TreeViewCtl::OnEditLabel},
        {TVM_SETBKCOLOR, &TreeViewCtl::OnSetBkColor},
        {TVM_GETBKCOLOR, &TreeViewCtl::OnGetBkColor},
        {TVM_SETTEXTCOLOR, &TreeViewCtl::OnSetTextColor},
        {TVM_GETTEXTCOLOR, &TreeViewCtl::OnGetTextColor},
        {TVM_SETITEMHEIGHT, &TreeViewCtl::OnSetItemHeight},
        {TVM_GETITEMHEIGHT, &TreeViewCtl::OnGetItemHeight},
        {TVM_SETINDENT, &TreeViewCtl::OnSetIndent},
        {TVM_GETINDENT, &TreeViewCtl::OnGetIndent},
        {WM_LBUTTONDOWN, &TreeViewCtl::OnLButtonDown},
        {WM_LBUTTONUP, &TreeViewCtl::OnLButtonUp},
        {WM_LBUTTONDBLCLK, &TreeViewCtl::OnLButtonDblClk},
        {WM_RBUTTONDOWN, &TreeViewCtl::OnRButtonDown},
        {WM_RBUTTONUP, &TreeViewCtl::OnRButtonUp},
        {WM_MOUSEWHEEL, &TreeViewCtl::OnMouseWheel},
        {WM_KEYDOWN, &TreeViewCtl::OnKeyDown},
        {WM_CHAR, &TreeViewCtl::OnChar},
    };
    // A message without an entry is left to the processing that follows, as is one whose handler
    // returns false.
    if (const Handler handler = kTable.Find(message))
        return (this->*handler)(message, wParam, lParam, r);
    return false;
}

// Registers the class during static initialisation, with a factory that makes a new TreeViewCtl at
// each call.
const bool kRegistered = [] {
    RegisterControlClass(WC_TREEVIEW, CS_DBLCLKS | CS_PARENTDC, COLOR_WINDOW + 1, IDC_ARROW,
                         [] { return std::make_unique<TreeViewCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ctl
}  // namespace ui
