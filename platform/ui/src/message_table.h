// A window class's table from message number to handler: made once from the class's entries,
// sorted by message and searched by halves.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "ui/types.h"

namespace ui {

template <typename Handler>
class MessageTable {
  public:
    struct Entry {
        UINT message;
        Handler handler;
    };

    // The entries are never freed: windows held by statics are destroyed, and answer messages,
    // after the tables' own statics would have gone.
    MessageTable(std::initializer_list<Entry> entries)
        : entries_(new Entry[entries.size()]), size_(entries.size()) {
        std::copy(entries.begin(), entries.end(), entries_);
        std::sort(entries_, entries_ + size_,
                  [](const Entry& a, const Entry& b) { return a.message < b.message; });
    }
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;

    // The message's handler, or null when the class leaves the message to its default.
    Handler Find(UINT message) const {
        const Entry* end = entries_ + size_;
        const Entry* it = std::lower_bound(static_cast<const Entry*>(entries_), end, message,
                                           [](const Entry& e, UINT m) { return e.message < m; });
        return it != end && it->message == message ? it->handler : nullptr;
    }

  private:
    Entry* entries_;
    std::size_t size_;
};

}  // namespace ui
