/*
 * Reports a window as wrapped when attached, or when its object isn't the record's own.
 */
#include "core.h"
#include "ui/subclass.h"

namespace ui {

bool IsWindowWrapped(HWND hwnd) {
    auto d = core::Find(hwnd);
    if (!d || d->dead) return false;
    if (d->attached) return true;
    return d->object && d->object != d->ownedObject.get();
}

}  // namespace ui
