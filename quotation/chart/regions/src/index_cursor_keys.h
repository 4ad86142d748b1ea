// The cursor keys of the market-index regions over their filled minutes.
#pragma once

#include <algorithm>

#include "ui/keys.h"

namespace index_keys {

enum class CursorKey { NotHandled, Handled, Move };

// The minute the key moves the cursor to (`*to`, -1 for none) from `cursor` (-1: no cursor)
// with the first visible minute and the visible width.
inline CursorKey StepCursor(unsigned key, bool ctrl, int cursor, int first, int visible,
                            int count, int* to) {
    const bool cursorMode = cursor >= 0;
    visible = std::max(1, visible);
    const int lastVisible = std::min(first + visible, count) - 1;
    switch (key) {
    case ui::VK_ESCAPE:
        if (!cursorMode) return CursorKey::NotHandled;
        *to = -1;
        return CursorKey::Move;
    case ui::VK_END:
        *to = cursorMode && ctrl ? count - 1 : lastVisible;
        return CursorKey::Move;
    case ui::VK_HOME:
        if (count < 1) return CursorKey::NotHandled;
        *to = cursorMode && ctrl ? 0 : first;
        return CursorKey::Move;
    case ui::VK_LEFT:
        if (!cursorMode) {
            *to = lastVisible;
            return CursorKey::Move;
        }
        *to = cursor - (ctrl ? std::max(1, visible / 4) : 1);
        if (*to < 0) {
            if (first == 0 && cursor == 0) return CursorKey::Handled;
            *to = 0;
        }
        return CursorKey::Move;
    case ui::VK_RIGHT:
        *to = cursorMode ? std::min(count - 1, cursor + (ctrl ? std::max(1, visible / 4) : 1))
                         : first;
        return CursorKey::Move;
    default:
        return CursorKey::NotHandled;
    }
}

}  // namespace index_keys
