/*
 * Fills the insert-content pop-up menu and keeps, under each registered command id, the record
 * that describes the view to insert: caption, request block and view class name.
 * BuildInsertContentMenu does both in one pass: Register stores the record in a map shared by the
 * whole file, and Place or AppendMenu adds the visible entry. FindInsertContentItem later turns a
 * chosen command id back into its record, so the menu has to be built first. Building again
 * overwrites the same ids, and ReleaseInsertContentItems empties the map.
 */
#include "pages/insert_content.h"

#include <cstring>
#include <map>

#include "common/code_info.h"
#include "pages/quick_codes.h"
#include "pages/right_tab_strip.h"
#include "ui/menu.h"

namespace {

constexpr int kItemsPerColumn = 15;

// Created on first use. Map nodes do not move, so a pointer to one record stays valid while other
// ids are added.
std::map<int, TavSplitModule>& Items() {
    static std::map<int, TavSplitModule> items;
    return items;
}

// The names shift by one here: the kind argument goes into word and the param argument into kind.
// Block(96, 48, ...) therefore gives word 96 and kind 48.
StockSourceItem Block(int32_t kind, int32_t param, uint16_t market, const char* code) {
    StockSourceItem s;
    s.word = kind;
    s.kind = param;
    s.code = CodeInfo(market, code);
    return s;
}

void Register(int id, const std::string& text, const StockSourceItem& s, const char* viewClass) {
    // Assignment lets a repeated id replace its record. Ids 40542, 40543 and 40544 recur in
    // several info menus, with the same panel kind each time, so the order of those menus does not
    // matter.
    Items()[id] = TavSplitModule{id, text, s, viewClass};
}

// A new column once the menu holds a positive multiple of 15 items.
void Place(ui::Menu* menu, int id, const std::string& text, ui::Menu* sub = nullptr) {
    const int count = menu->GetMenuItemCount();
    // With 15 entries present, the sixteenth opens a new column. The count > 0 test is needed
    // because 0 % 15 is also 0 and would break before the first entry.
    ui::UINT flags = count > 0 && count % kItemsPerColumn == 0 ? ui::MF_MENUBREAK : 0;
    if (sub)
        menu->AppendMenu(flags | ui::MF_POPUP, std::uintptr_t(sub->Detach()), text);
    else
        menu->AppendMenu(flags | ui::MF_STRING, std::uintptr_t(id), text);
}

// A panel's item: its command id and right-panel kind (the text is the panel's caption).
struct Panel {
    int id;
    int kind;
};

void InfoMenu(ui::Menu* popup, const char* title, std::initializer_list<Panel> panels,
              int popupId, const char* code) {
    ui::Menu sub;
    sub.CreatePopupMenu();
    for (const Panel& p : panels) {
        // A panel's record uses code 000001 with market 0 in all the info menus. The code argument
        // goes into the pop-up's own record alone.
        const StockSourceItem s = Block(0, p.kind, 0, "000001");
        const std::string caption = GetRightPageTitle(p.kind, false);
        sub.AppendMenu(ui::MF_STRING, std::uintptr_t(p.id), caption);
        Register(p.id, caption, s, "CViewRight");
    }
    Register(popupId, title, Block(0, 0, 0, code), "CViewRight");
    Place(popup, popupId, title, &sub);
}

// Trade detail and price table of a market: the index forms for index markets.
int32_t DetailKind(int key, uint16_t market) {
    const bool index = IsIndexMarket(market);
    return key == 112 ? (index ? 102 : 97) : (index ? 103 : 98);
}

}  // namespace

void BuildInsertContentMenu(ui::Menu* popup) {
    if (!popup) return;
    // Quote tables of the markets, under one pop-up.
    ui::Menu quotes;
    quotes.CreatePopupMenu();
    // Taken as a copy, so setting another market type on it below leaves the quick code's own
    // parameters untouched.
    const StockSourceItem quickCode1 = *QuickCodeParam(1);
    // Ids are given out in list order, 40591 to 40594. Reordering or inserting a market changes
    // which id stands for which table.
    int next = 40591;
    for (auto [text, market] : {std::pair<const char*, uint16_t>{"期货报价", 0x4201},
                                {"外盘报价", 0x5100},
                                {"外汇报价", 0x8100},
                                {"黄金报价", 0x6100}}) {
        StockSourceItem s = quickCode1;
        s.code.marketType = market;
        quotes.AppendMenu(ui::MF_STRING, std::uintptr_t(next), text);
        Register(next++, text, s, "CViewReport");
    }
    Register(kInsertQuoteTableId, "行情报价表", quickCode1, "CViewReport");
    Place(popup, kInsertQuoteTableId, "行情报价表", &quotes);
    Register(40531, "行情报价表", quickCode1, "CViewReport");
    Register(40532, "排名报价表", *QuickCodeParam(61), "CViewReport");

    const struct {
        int id;
        const char* text;
        int32_t kind, param;
        const char* code;
    } charts[] = {{40533, "走势图", 96, 48, "000001"},
                  {40534, "多日分时图", 115, 48, "000001"},
                  {40536, "日线图", 105, 6, "000001"},
                  {40537, "大盘分析", 17, 0, "1A0001"}};
    for (const auto& c : charts) {
        Register(c.id, c.text, Block(c.kind, c.param, 0x1101, c.code), "CViewQuote");
        Place(popup, c.id, c.text);
    }

    Register(kInsertTradeDetailId, "成交明细表",
             Block(DetailKind(112, 0x1101), 96, 0x1101, "000001"), "CViewDetail");
    Place(popup, kInsertTradeDetailId, "成交明细表");
    Register(kInsertPriceTableId, "分价表", Block(DetailKind(113, 0x1101), 96, 0x1101, "000001"),
             "CViewDetail");

    InfoMenu(popup, "股票信息",
             {{40541, 40000}, {40542, 40010}, {40543, 40002},
              {40544, 40003}, {40545, 40004}, {40546, 40030},
              {40547, 40031}, {40548, 40032}, {40549, 40008},
              {40550, 40034}, {40551, 40039}, {40552, 40040}},
             40553, "000001");
    InfoMenu(popup, "港股信息",
             {{40554, 40012}, {40542, 40010}, {40543, 40002},
              {40544, 40003}, {40555, 40013}, {40556, 40014},
              {40557, 40015}, {40558, 40016}, {40559, 40017},
              {40560, 40018}, {40561, 40019}, {40562, 40020}},
             40563, "0001");
    InfoMenu(popup, "股证信息",
             {{40566, 40021}, {40542, 40010}, {40543, 40002},
              {40544, 40003}, {40567, 40022}, {40568, 40023}},
             40569, "9001");
    InfoMenu(popup, "期货信息",
             {{40572, 40026}, {40573, 40025}, {40543, 40002},
              {40544, 40003}, {40574, 40024}, {40575, 40028}},
             40576, "9001");
    InfoMenu(popup, "外汇信息",
             {{40578, 40027}, {40542, 40010}, {40544, 40003}},
             40579, "9001");
    InfoMenu(popup, "黄金信息",
             {{40581, 40026}, {40582, 40025}, {40543, 40002},
              {40544, 40003}, {40583, 40024},
              {kInsertGoldLongShortId, 40028}},
             kInsertGoldPopupId, "9001");
}

// The pointer leads into the shared map and is null for an id that was not registered. It must not
// be used after ReleaseInsertContentItems.
const TavSplitModule* FindInsertContentItem(int commandId) {
    auto it = Items().find(commandId);
    return it == Items().end() ? nullptr : &it->second;
}

void ReleaseInsertContentItems() { Items().clear(); }
