// A window class's table from message number to handler: made once from the class's entries,
// sorted by message and searched by halves.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "ui/types.h"

namespace ui {

template <typename Handler>
class MessageTable {
  public:
    struct Entry {
        UINT message;
        Handler handler;
    };

    MessageTable(std::initializer_list<Entry> entries) : entries_(entries) {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.message < b.message; });
    }

    // The message's handler, or null when the class leaves the message to its default.
    Handler Find(UINT message) const {
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), message,
                                         [](const Entry& e, UINT m) { return e.message < m; });
        return it != entries_.end() && it->message == message ? it->handler : nullptr;
    }

  private:
    std::vector<Entry> entries_;
};

}  // namespace ui
