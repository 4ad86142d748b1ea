// The "插入内容" menu: what the user can put into an analysis unit or a tab (a quote table, a
// chart, a detail table, an information panel of a market), each item with its command id, the
// view class to create and the page parameter to show in it.
#pragma once

#include <string>

#include "formula/shared_records.h"

namespace ui {
class Menu;
}

struct TavSplitModule {
    int commandId = 0;
    std::string text;
    StockSourceItem source;
    std::string viewClass;  // "CViewQuote", "CViewReport", "CViewDetail" or "CViewRight"
};

inline constexpr int kInsertQuoteTableId = 40595;
inline constexpr int kInsertTradeDetailId = 40584;
inline constexpr int kInsertPriceTableId = 40585;
// The gold panels' last two items, on ids no other item has.
inline constexpr int kInsertGoldLongShortId = 40586;
inline constexpr int kInsertGoldPopupId = 40587;

// Fills `popup` (an empty pop-up menu) with the items and registers them; a second call
// registers the items again and fills the given menu the same way.
void BuildInsertContentMenu(ui::Menu* popup);
// The item of a command id, or null.
const TavSplitModule* FindInsertContentItem(int commandId);
// Frees every registered item (at the program's end).
void ReleaseInsertContentItems();
