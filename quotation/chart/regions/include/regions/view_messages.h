// The messages regions send the page view that hosts them (`CQXView::SendViewMessage`), with
// the records they carry.
#pragma once

#include <string>

// A data tip for the page to show at the pointer: a title and lines joined by CR LF.
inline constexpr int kViewMessageDataTip = 30021;
struct ViewTipRecord {
    std::string title;
    std::string text;
    unsigned flags = 0;
};

// The region's range statistics (the record is the region).
inline constexpr int kViewMessageRangeStatistics = 28716;

// A key the region hands back to its page as if the user pressed it there (the record is a
// `ViewKeyRecord`): Enter with nothing typed becomes F5 on the page.
inline constexpr int kViewMessageKeyDown = 0x0100;
struct ViewKeyRecord {
    unsigned key = 0;
};
