// The menu model: handles, items, edits and queries, templates, menu objects and the update pass
// of a menu's commands.
#include <atomic>
#include <unordered_map>

#include "menu_internal.h"
#include "ui/message_queue.h"

namespace ui {

namespace menu {

namespace {

// Owns the record of each live menu; a handle is just a key into the map. Records sit behind
// unique_ptr, so a Data* survives the adding of other menus and dies when DestroyLocked erases its
// entry. Handles count up from 0x1000, so a destroyed handle finds no record instead of someone
// else's menu.
struct Registry {
    std::mutex mu;
    std::unordered_map<HMENU, std::unique_ptr<Data>> menus;
    HMENU next = 0x1000;
};
// Allocated once and not freed, so Menu objects destroyed during static teardown can still reach
// the registry.
Registry& R() {
    static Registry* r = new Registry;
    return *r;
}

HMENU Make(bool bar) {
    std::lock_guard<std::mutex> lock(R().mu);
    const HMENU h = R().next++;
    auto d = std::make_unique<Data>();
    d->bar = bar;
    R().menus[h] = std::move(d);
    return h;
}

// Destroys a menu and its sub-menus (lock held). Objects attached to them lose their handle.
void DestroyLocked(HMENU h, std::vector<std::unique_ptr<Menu>>* dropped) {
    auto it = R().menus.find(h);
    if (it == R().menus.end()) return;
    // The record leaves the map before its sub-menus are walked. Should the walk come back to the
    // same handle, the lookup above finds nothing, so no menu is destroyed twice.
    std::unique_ptr<Data> d = std::move(it->second);
    R().menus.erase(it);
    for (const Item& item : d->items) {
        if (item.flags & MF_POPUP) DestroyLocked(item.sub, dropped);
    }
    // An attached object outlives its menu. With a zero handle its destructor does nothing.
    if (d->object) d->object->m_hMenu = 0;
    if (d->temporary) {
        // The wrapper moves to the caller's list so that its destructor runs after the lock is
        // released.
        d->temporary->m_hMenu = 0;
        dropped->push_back(std::move(d->temporary));
    }
}

// Tries the items of this menu before going into sub-menus, so a command here wins over the same
// id nested in an earlier drop-down. A pop-up item matches by its sub-menu's handle instead of an
// id: searching for 0x1005 finds the item that opens menu 0x1005. On failure the outputs are
// untouched.
bool LocateBy(Data* d, HMENU h, UINT id, HMENU* owner, int* index, int depth) {
    if (!d || depth > 32) return false;
    for (int i = 0; i < int(d->items.size()); ++i) {
        const Item& it = d->items[i];
        if ((it.flags & MF_POPUP) ? it.sub == HMENU(id)
                                  : (it.id == id && !(it.flags & MF_SEPARATOR))) {
            *owner = h;
            *index = i;
            return true;
        }
    }
    for (const Item& it : d->items) {
        if ((it.flags & MF_POPUP) && LocateBy(Get(it.sub), it.sub, id, owner, index, depth + 1))
            return true;
    }
    return false;
}

// The item flags kept in the model from what a caller passes.
Item MakeItem(UINT flags, std::uintptr_t idOrPopup, const std::string& text, std::uintptr_t data) {
    Item it;
    it.flags = flags & ~MF_BYPOSITION;
    // idOrPopup has two meanings: a sub-menu handle when MF_POPUP is set, else a command id cut to
    // UINT. A separator keeps id 0 and no text, whatever was passed.
    if (flags & MF_POPUP) {
        it.sub = HMENU(idOrPopup);
    } else if (!(flags & MF_SEPARATOR)) {
        it.id = UINT(idOrPopup);
    }
    if (!(flags & MF_SEPARATOR)) it.text = text;
    it.data = data;
    return it;
}

}  // namespace

std::mutex& Lock() { return R().mu; }

// Does not lock. Once the caller releases the lock, another thread or a message handler may
// destroy the menu and the pointer with it.
Data* Get(HMENU menu) {
    auto it = R().menus.find(menu);
    return it == R().menus.end() ? nullptr : it->second.get();
}

bool Locate(HMENU menu, UINT position, UINT flags, HMENU* owner, int* index) {
    Data* d = Get(menu);
    if (!d) return false;
    // By position the search stays in this menu. The position is unsigned, so -1 becomes a huge
    // value and fails the range check.
    if (flags & MF_BYPOSITION) {
        if (position >= d->items.size()) return false;
        *owner = menu;
        *index = int(position);
        return true;
    }
    return LocateBy(d, menu, position, owner, index, 0);
}

// Locks for itself, unlike Locate, and does not accept a pop-up's handle as a match. A step is
// pushed before the descent and popped when the branch fails, so a failed search leaves *path as
// it was. Example: a command inside the third item of the first drop-down gives two steps with
// positions 0 and 2; a command of the top menu adds none.
bool PathTo(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>* path) {
    std::lock_guard<std::mutex> lock(Lock());
    std::function<bool(HMENU, int)> walk = [&](HMENU h, int depth) -> bool {
        Data* d = Get(h);
        if (!d || depth > 32) return false;
        for (const Item& it : d->items) {
            if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) return true;
        }
        for (int i = 0; i < int(d->items.size()); ++i) {
            const Item& it = d->items[i];
            if (!(it.flags & MF_POPUP)) continue;
            path->push_back({it.sub, i});
            if (walk(it.sub, depth + 1)) return true;
            path->pop_back();
        }
        return false;
    };
    return walk(menu, 0);
}

std::vector<Item> Snapshot(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    return d ? d->items : std::vector<Item>{};
}

}  // namespace menu

using namespace menu;

// ---- handles

HMENU CreateMenu() { return Make(true); }
HMENU CreatePopupMenu() { return Make(false); }

bool DestroyMenu(HMENU menu) {
    std::vector<std::unique_ptr<Menu>> dropped;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (!Get(menu)) return false;
        DestroyLocked(menu, &dropped);
    }
    return true;  // `dropped` wrappers go outside the lock
}

bool IsMenu(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    return Get(menu) != nullptr;
}

// ---- edits

bool AppendMenu(HMENU menu, UINT flags, std::uintptr_t idOrPopup, const std::string& text,
                std::uintptr_t itemData) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d) return false;
    // A drop-down must be a live menu and not the very menu being edited. The check and the push
    // share one lock, so the sub-menu cannot vanish in between.
    if ((flags & MF_POPUP) && (!Get(HMENU(idOrPopup)) || HMENU(idOrPopup) == menu)) return false;
    d->items.push_back(MakeItem(flags, idOrPopup, text, itemData));
    return true;
}

// By command id the new item goes in front of the found one, in whichever sub-menu holds it; an
// unknown id is no error and appends to `menu`. By position, in a menu of three items, 1 inserts
// before the second and 9 appends.
bool InsertMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup,
                const std::string& text, std::uintptr_t itemData) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d) return false;
    if ((flags & MF_POPUP) && (!Get(HMENU(idOrPopup)) || HMENU(idOrPopup) == menu)) return false;
    HMENU owner = menu;
    int index = int(d->items.size());
    if (flags & MF_BYPOSITION) {
        // A position past the end (-1 among them) appends.
        if (position < d->items.size()) index = int(position);
    } else if (!Locate(menu, position, flags, &owner, &index)) {
        index = int(d->items.size());
        owner = menu;
    }
    Data* od = Get(owner);
    od->items.insert(od->items.begin() + index, MakeItem(flags, idOrPopup, text, itemData));
    return true;
}

bool ModifyMenu(HMENU menu, UINT position, UINT flags, std::uintptr_t idOrPopup,
                const std::string& text, std::uintptr_t itemData) {
    // Declared before the lock guard and so destroyed after it: the wrappers of a replaced
    // drop-down go once the mutex is free.
    std::vector<std::unique_ptr<Menu>> dropped;
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return false;
    Item& it = Get(owner)->items[index];
    const HMENU oldSub = (it.flags & MF_POPUP) ? it.sub : 0;
    // The new flags replace the old state bits, so a check mark or graying that is not passed
    // again is lost. The default mark is the exception and is carried over.
    const UINT keepDefault = it.flags & MF_DEFAULT;
    // Zero item data means keep the old value.
    it = MakeItem(flags, idOrPopup, text, itemData ? itemData : it.data);
    it.flags |= keepDefault;
    // A replaced drop-down goes with its item.
    if (oldSub && !((it.flags & MF_POPUP) && it.sub == oldSub)) DestroyLocked(oldSub, &dropped);
    return true;
}

namespace {
// Shared by DeleteMenu, which destroys the sub-menu with its item, and RemoveMenu, which leaves it
// alive for the caller to reuse or destroy.
bool TakeOut(HMENU menu, UINT position, UINT flags, bool destroySub) {
    std::vector<std::unique_ptr<Menu>> dropped;
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return false;
    Data* d = Get(owner);
    // A copy, since the erase below shifts the later items and a reference would no longer name
    // this one.
    const Item it = d->items[index];
    d->items.erase(d->items.begin() + index);
    if (destroySub && (it.flags & MF_POPUP)) DestroyLocked(it.sub, &dropped);
    return true;
}
}  // namespace

bool DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return TakeOut(menu, position, flags, true);
}
bool RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return TakeOut(menu, position, flags, false);
}

// ---- queries

int GetMenuItemCount(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    return d ? int(d->items.size()) : -1;
}

// Returns -1 for a bad position or a pop-up and 0 for a separator, so callers that act on commands
// must skip both values.
UINT GetMenuItemID(HMENU menu, int position) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d || position < 0 || position >= int(d->items.size())) return UINT(-1);
    const Item& it = d->items[position];
    if (it.flags & MF_POPUP) return UINT(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d || position < 0 || position >= int(d->items.size())) return 0;
    const Item& it = d->items[position];
    return (it.flags & MF_POPUP) ? it.sub : 0;
}

UINT GetMenuState(HMENU menu, UINT position, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return kMenuStateError;
    const Item& it = Get(owner)->items[index];
    UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR |
                             MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK | MF_DEFAULT |
                             MFT_RADIOCHECK | MF_HILITE | MF_BITMAP);
    if (it.flags & MF_POPUP) {
        Data* sd = Get(it.sub);
        // For a pop-up the second byte carries the item count, capped at 255, and flags above the
        // low byte are dropped except MF_POPUP. A sub-menu of 5 items adds 0x500, one of 300 adds
        // 0xFF00, a dead one adds 0.
        const UINT n = sd ? UINT(std::min<std::size_t>(sd->items.size(), 0xFF)) : 0;
        state = (n << 8) | (state & 0xFF) | MF_POPUP;
    }
    return state;
}

std::string GetMenuString(HMENU menu, UINT position, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return {};
    return Get(owner)->items[index].text;
}

std::uintptr_t GetMenuItemData(HMENU menu, UINT position, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return 0;
    return Get(owner)->items[index].data;
}

// ---- states

UINT CheckMenuItem(HMENU menu, UINT position, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return kMenuStateError;
    Item& it = Get(owner)->items[index];
    const UINT old = it.flags & MF_CHECKED;
    // Takes just the check bit from `flags`; a radio mark set earlier stays on the item.
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT EnableMenuItem(HMENU menu, UINT position, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return kMenuStateError;
    Item& it = Get(owner)->items[index];
    const UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

// Finds `check` first, then works through the menu that holds it, which may be a sub-menu when
// searching by id. The range is inclusive: with first 100, last 103 and check 102, items 100, 101
// and 103 lose their marks and 102 gets both. Items outside the range keep theirs. By position,
// separators count in the numbering.
bool CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    HMENU owner = 0;
    int index = 0;
    if (!Locate(menu, check, flags, &owner, &index)) return false;
    Data* d = Get(owner);
    for (int i = 0; i < int(d->items.size()); ++i) {
        Item& it = d->items[i];
        if (it.flags & (MF_POPUP | MF_SEPARATOR)) continue;
        const UINT key = (flags & MF_BYPOSITION) ? UINT(i) : it.id;
        if (key < first || key > last) continue;
        if (i == index) {
            it.flags |= MF_CHECKED | MFT_RADIOCHECK;
        } else {
            it.flags &= ~(MF_CHECKED | MFT_RADIOCHECK);
        }
    }
    return true;
}

bool SetMenuDefaultItem(HMENU menu, UINT item, bool byPosition) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d) return false;
    int index = -1;
    // UINT(-1) skips the search and leaves index at -1, so the last loop matches no item and
    // clears the default.
    if (item != UINT(-1)) {
        for (int i = 0; i < int(d->items.size()); ++i) {
            const Item& it = d->items[i];
            if (byPosition ? UINT(i) == item : (!(it.flags & MF_POPUP) && it.id == item)) {
                index = i;
            }
        }
        // Fails before a flag is touched, so the old default survives an unknown item. Sub-menus
        // are not searched.
        if (index < 0) return false;
    }
    for (int i = 0; i < int(d->items.size()); ++i) {
        d->items[i].flags = (d->items[i].flags & ~MF_DEFAULT) | (i == index ? MF_DEFAULT : 0);
    }
    return true;
}

UINT GetMenuDefaultItem(HMENU menu, bool byPosition, UINT flags) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    // Each turn handles one menu. With GMDI_GOINTOPOPUPS a default pop-up leads on to the default
    // item of its sub-menu, so a returned position counts within the innermost menu reached. A
    // sub-menu without a default gives -1 rather than falling back to the pop-up.
    for (int depth = 0; d && depth < 32; ++depth) {
        int index = -1;
        for (int i = 0; i < int(d->items.size()); ++i) {
            if (d->items[i].flags & MF_DEFAULT) index = i;
        }
        if (index < 0) return UINT(-1);
        const Item& it = d->items[index];
        if ((it.flags & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return UINT(-1);
        if ((it.flags & MF_POPUP) && (flags & GMDI_GOINTOPOPUPS)) {
            d = Get(it.sub);
            continue;
        }
        return byPosition ? UINT(index) : ((it.flags & MF_POPUP) ? UINT(-1) : it.id);
    }
    return UINT(-1);
}

// ---- templates

MenuTemplateItem MenuItem(const std::string& text, UINT id, UINT flags) {
    MenuTemplateItem it;
    it.text = text;
    it.id = id;
    it.flags = flags;
    return it;
}

MenuTemplateItem MenuSeparator() {
    MenuTemplateItem it;
    it.flags = MF_SEPARATOR;
    return it;
}

MenuTemplateItem Popup(const std::string& text, std::vector<MenuTemplateItem> items, UINT flags) {
    MenuTemplateItem it;
    it.text = text;
    it.flags = flags | MF_POPUP;
    it.popup = std::move(items);
    return it;
}

void AddMenuTemplate(ResourceModule* module, MenuTemplate tmpl) {
    if (!module) return;
    // Read before the call: the order in which arguments are evaluated is not fixed, and the other
    // one moves from tmpl.
    const UINT id = tmpl.id;
    module->AddTemplate<MenuTemplate>(id, std::move(tmpl));
}

namespace {
// Fills a sub-menu before appending it, through public functions that lock one call at a time, so
// the caller must not hold the lock. From depth 32 on, a pop-up entry becomes a plain command and
// its list is ignored.
void Fill(HMENU menu, const std::vector<MenuTemplateItem>& items, int depth) {
    for (const MenuTemplateItem& it : items) {
        if ((it.flags & MF_POPUP) && depth < 32) {
            const HMENU sub = CreatePopupMenu();
            Fill(sub, it.popup, depth + 1);
            AppendMenu(menu, it.flags, sub, it.text);
        } else {
            AppendMenu(menu, it.flags & ~MF_POPUP, it.id, it.text);
        }
        if (it.flags & MF_DEFAULT) {
            // Goes through SetMenuDefaultItem to clear an earlier default: with entries 0 and 2
            // both marked, 2 ends up as the default. Count minus one is the entry just appended.
            SetMenuDefaultItem(menu, UINT(GetMenuItemCount(menu) - 1), true);
        }
    }
}
}  // namespace

HMENU LoadMenuIndirect(const MenuTemplate& tmpl) {
    const HMENU menu = CreateMenu();
    Fill(menu, tmpl.items, 0);
    return menu;
}

HMENU LoadMenu(HINSTANCE module, UINT id) {
    // A null module falls back to the one from GetResourceHandle; if that is null too, or the id
    // has no template, the result is 0.
    if (!module) module = GetResourceHandle();
    const MenuTemplate* t = module ? module->FindTemplate<MenuTemplate>(id) : nullptr;
    return t ? LoadMenuIndirect(*t) : 0;
}

// ---- the update pass

MenuCmdUI::MenuCmdUI(HMENU menu, UINT index) : m_hMenu(menu) { m_nIndex = index; }

void MenuCmdUI::Enable(bool on) {
    CmdUI::Enable(on);
    // Addresses the item by position, so the right one is reached even when two items share an id.
    ui::EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void MenuCmdUI::SetCheck(int check) {
    CmdUI::SetCheck(check);
    ui::CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void MenuCmdUI::SetRadio(bool on) {
    CmdUI::SetRadio(on);
    // Both marks change in one step under the lock. The mutex is not recursive, so calls that lock
    // for themselves, such as CheckMenuItem, cannot be made from here on.
    std::lock_guard<std::mutex> lock(Lock());
    if (Data* d = Get(m_hMenu); d && m_nIndex < d->items.size()) {
        Item& it = d->items[m_nIndex];
        it.flags = on ? (it.flags | MF_CHECKED | MFT_RADIOCHECK)
                      : (it.flags & ~(MF_CHECKED | MFT_RADIOCHECK));
    }
}

void MenuCmdUI::SetText(const std::string& text) {
    CmdUI::SetText(text);
    std::lock_guard<std::mutex> lock(Lock());
    if (Data* d = Get(m_hMenu); d && m_nIndex < d->items.size()) d->items[m_nIndex].text = text;
}

void UpdateMenuCmdUI(Window* target, HMENU menu, bool disableIfNoHandler, bool recursive) {
    if (!target) return;
    const int n = GetMenuItemCount(menu);
    // The count is read again each turn because a handler run by DoUpdate may delete items or the
    // menu itself; the count then drops, or becomes -1, and the loop ends in time. Positions
    // beyond the starting count are not visited.
    for (int i = 0; i < n && i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state == kMenuStateError || (state & MF_SEPARATOR)) continue;
        if (state & MF_POPUP) {
            if (recursive) UpdateMenuCmdUI(target, GetSubMenu(menu, i), disableIfNoHandler, true);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == UINT(-1)) continue;
        MenuCmdUI ui(menu, UINT(i));
        ui.m_nID = id;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

// ---- Menu objects

struct MenuAccess {
    // Marks a wrapper made by FromHandle so that ~Menu leaves the menu alone: the record owns the
    // wrapper, not the reverse.
    static void SetTemporary(Menu& m) { m.temporary_ = true; }
};

Menu::~Menu() {
    if (temporary_ || !m_hMenu) return;
    // A menu object owns its menu, as the framework's does.
    const HMENU h = m_hMenu;
    // Detaching comes first, so the record no longer points to an object whose destructor is
    // running.
    Detach();
    ui::DestroyMenu(h);
}

// An attached object comes first; otherwise one wrapper is made on the first request and handed
// out again later. The record owns the wrapper, so callers must not delete it or keep the pointer
// after the menu is destroyed.
Menu* Menu::FromHandle(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    if (!d) return nullptr;
    if (d->object) return d->object;
    if (!d->temporary) {
        d->temporary = std::make_unique<Menu>();
        d->temporary->m_hMenu = menu;
        MenuAccess::SetTemporary(*d->temporary);
    }
    return d->temporary.get();
}

Menu* Menu::FromHandlePermanent(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    return d ? d->object : nullptr;
}

bool Menu::Attach(HMENU menu) {
    std::lock_guard<std::mutex> lock(Lock());
    Data* d = Get(menu);
    // One object per menu and one menu per object. Handle 0 fails too, as no record has it.
    if (!d || m_hMenu || d->object) return false;
    d->object = this;
    m_hMenu = menu;
    return true;
}

HMENU Menu::Detach() {
    const HMENU h = m_hMenu;
    std::lock_guard<std::mutex> lock(Lock());
    // The test matters for a temporary wrapper: detaching one must not cut off the object attached
    // to the same menu.
    if (Data* d = Get(h); d && d->object == this) d->object = nullptr;
    m_hMenu = 0;
    return h;
}

bool Menu::CreateMenu() { return Attach(ui::CreateMenu()); }
bool Menu::CreatePopupMenu() { return Attach(ui::CreatePopupMenu()); }
bool Menu::LoadMenu(UINT id) {
    const HMENU h = ui::LoadMenu(nullptr, id);
    if (h && Attach(h)) return true;
    // Attach fails when this object already has a menu; the new one would then have no owner, so
    // it is destroyed.
    if (h) ui::DestroyMenu(h);
    return false;
}
bool Menu::LoadMenuIndirect(const MenuTemplate& tmpl) { return Attach(ui::LoadMenuIndirect(tmpl)); }
bool Menu::DestroyMenu() {
    if (!m_hMenu) return false;
    // On a temporary wrapper the destroy call below deletes this very object along with the
    // record, so no member may be touched after it.
    const HMENU h = Detach();
    return ui::DestroyMenu(h);
}

bool Menu::AppendMenu(UINT flags, std::uintptr_t idOrPopup, const std::string& text) {
    // The ui:: prefix is needed in these forwarders: a bare name would find the member function of
    // the same name.
    return ui::AppendMenu(m_hMenu, flags, idOrPopup, text);
}
bool Menu::InsertMenu(UINT position, UINT flags, std::uintptr_t idOrPopup,
                      const std::string& text) {
    return ui::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}
bool Menu::ModifyMenu(UINT position, UINT flags, std::uintptr_t idOrPopup,
                      const std::string& text) {
    return ui::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}
bool Menu::DeleteMenu(UINT position, UINT flags) {
    return ui::DeleteMenu(m_hMenu, position, flags);
}
bool Menu::RemoveMenu(UINT position, UINT flags) {
    return ui::RemoveMenu(m_hMenu, position, flags);
}
int Menu::GetMenuItemCount() const { return ui::GetMenuItemCount(m_hMenu); }
UINT Menu::GetMenuItemID(int position) const { return ui::GetMenuItemID(m_hMenu, position); }
UINT Menu::GetMenuState(UINT id, UINT flags) const { return ui::GetMenuState(m_hMenu, id, flags); }
int Menu::GetMenuString(UINT id, std::string& text, UINT flags) const {
    text = ui::GetMenuString(m_hMenu, id, flags);
    // The length is in bytes, not characters, and is 0 for a missing item too.
    return int(text.size());
}
Menu* Menu::GetSubMenu(int position) const {
    const HMENU h = ui::GetSubMenu(m_hMenu, position);
    return h ? FromHandle(h) : nullptr;
}
UINT Menu::CheckMenuItem(UINT id, UINT check) { return ui::CheckMenuItem(m_hMenu, id, check); }
bool Menu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
    return ui::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
UINT Menu::EnableMenuItem(UINT id, UINT enable) { return ui::EnableMenuItem(m_hMenu, id, enable); }
bool Menu::SetDefaultItem(UINT item, bool byPosition) {
    return ui::SetMenuDefaultItem(m_hMenu, item, byPosition);
}
UINT Menu::GetDefaultItem(UINT flags, bool byPosition) const {
    return ui::GetMenuDefaultItem(m_hMenu, byPosition, flags);
}
int Menu::TrackPopupMenu(UINT flags, int x, int y, Window* owner, const Rect* exclude) {
    return ui::TrackPopupMenu(m_hMenu, flags, x, y, owner ? owner->m_hWnd : 0, exclude);
}
// Called on an attached object when the owner window leaves an owner-drawn item unanswered. This
// base leaves the structure as it is.
void Menu::MeasureItem(MEASUREITEMSTRUCT*) {}
void Menu::DrawItem(DRAWITEMSTRUCT*) {}

// ---- system menus

namespace {
// Maps a window to its system menu under a mutex of its own. GetSystemMenu takes this one first
// and the registry lock inside it; taking them in the opposite order elsewhere could deadlock.
struct SystemMenus {
    std::mutex mu;
    std::unordered_map<HWND, HMENU> of;
};
SystemMenus& S() {
    static SystemMenus* s = new SystemMenus;
    return *s;
}
HMENU MakeSystemMenu(HWND hwnd) {
    const HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, SC_RESTORE, "还原(&R)");
    AppendMenu(m, MF_STRING, SC_MOVE, "移动(&M)");
    AppendMenu(m, MF_STRING, SC_SIZE, "大小(&S)");
    AppendMenu(m, MF_STRING, SC_MINIMIZE, "最小化(&N)");
    AppendMenu(m, MF_STRING, SC_MAXIMIZE, "最大化(&X)");
    AppendMenu(m, MF_SEPARATOR, 0);
    AppendMenu(m, MF_STRING, SC_CLOSE, "关闭(&C)\tAlt+F4");
    SetMenuDefaultItem(m, SC_CLOSE, false);
    // Locked after the calls above, since they take the same mutex themselves.
    std::lock_guard<std::mutex> lock(Lock());
    if (Data* d = Get(m)) d->systemOf = hwnd;
    return m;
}
}  // namespace

HMENU GetSystemMenu(HWND hwnd, bool revert) {
    if (!IsWindow(hwnd)) return 0;
    std::lock_guard<std::mutex> lock(S().mu);
    // Menus of windows that are gone go first.
    for (auto it = S().of.begin(); it != S().of.end();) {
        // Stale entries are dropped on this call, not when a window goes, so a system menu can
        // outlive its window until then.
        if (!IsWindow(it->first)) {
            DestroyMenu(it->second);
            it = S().of.erase(it);
        } else {
            ++it;
        }
    }
    auto it = S().of.find(hwnd);
    if (it != S().of.end() && revert) {
        DestroyMenu(it->second);
        S().of.erase(it);
        // Reverting kills the old handle and goes on to build a fresh menu, so the caller must use
        // the returned handle from now on.
        it = S().of.end();
    }
    if (it == S().of.end()) it = S().of.emplace(hwnd, MakeSystemMenu(hwnd)).first;
    return it->second;
}

// Does not create a menu: a window whose system menu was not asked for counts as closable. So does
// one whose close item was removed, since GetMenuState then reports an error.
bool IsSystemCloseEnabled(HWND hwnd) {
    HMENU m = 0;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto it = S().of.find(hwnd);
        if (it == S().of.end()) return true;
        m = it->second;
    }
    const UINT state = GetMenuState(m, SC_CLOSE, MF_BYCOMMAND);
    if (state == kMenuStateError) return true;
    return !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace ui
