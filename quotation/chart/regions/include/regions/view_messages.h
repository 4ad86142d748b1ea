// The messages regions send the page view that hosts them (`CQXView::SendViewMessage`), with
// the records they carry (the data tip and the information records are the technical region's).
#pragma once

#include "regions/tech_view_messages.h"

// The region's range statistics (the record is the region).
inline constexpr int kViewMessageRangeStatistics = 28716;

// A key the region hands back to its page as if the user pressed it there (the record is a
// `ViewKeyRecord`): Enter with nothing typed becomes F5 on the page.
inline constexpr int kViewMessageKeyDown = 0x0100;
struct ViewKeyRecord {
    unsigned key = 0;
};
