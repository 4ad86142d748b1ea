/*
 * Shows the instruments of a category as stars placed by two chosen quote fields, one for each
 * axis. LoadCategory fetches the instrument list, RequestData asks for the values, and OnCommData
 * hands the answer to TakeAnswer, which builds the stars. FinishItems then sorts them by x and
 * marks the selected one. After it items_, instruments_, directions_ and flags_ are parallel, so
 * one index means the same star in all four. The chosen fields live in the application profile,
 * and the menu commands, keyboard and mouse work on this shared state.
 */
#include "regions/star_field_region.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/display_names.h"
#include "chart/draw_helpers.h"
#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "common/compact_quote.h"
#include "common/market_rules.h"
#include "common/quote_record.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "figures/star_field.h"
#include "regions/index_codes.h"
#include "ui/keys.h"
#include "ui/input.h"
#include "ui/message_box.h"

#include "base/app_profile.h"

namespace {

using regions_wire::Load;
using regions_wire::Store;

constexpr char kHelpKey[] = "[星空图]";
constexpr uint32_t kFieldMaskBit3 = 0x8;
// Size of the answer's header: type at 0, field mask at 16, extra mask at 20, stated data length
// at 24, records from 28 on.
constexpr int kDataOffset = 28;
// The keyboard cross stays this far inside the plot on each side, and it moves by kCrossStep, or
// by kCrossLeap with Shift held.
constexpr int kCrossInset = 8;
constexpr int kCrossStep = 1, kCrossLeap = 80;
constexpr int kAxisTipSize = 100;

// Pairs a profile entry with a quote field number. The entry is a menu command id in decimal, the
// form EntryOf builds, so a command finds its field by its own number.
struct ProfileField {
    const char* entry;
    int16_t field;
};
constexpr ProfileField kDefaultX[] = {
    {"29190", 11151}, {"29191", 11172}, {"29192", 11174}, {"29193", 11173}, {"29194", 11181},
    {"29195", 11182}, {"29196", 11182}, {"29197", 11190}, {"29198", 11192}, {"29199", 11199}};
constexpr ProfileField kDefaultY[] = {
    {"29211", 10055}, {"29212", 10056}, {"29213", 10050}, {"29214", 10057}, {"29215", 10051},
    {"29216", 10052}, {"29217", 10067}, {"29218", 10070}, {"29219", 10071}, {"29220", 10072}};

// The axis names of the fields the menus offer.
const char* FieldName(int field) {
    // Also names fields outside the default tables, such as 11157 and 10049. An unlisted field
    // gives an empty string, which the export prints as a blank axis name.
    switch (field) {
    case 11151: return "总股本(万)";
    case 11157: return "流通A股";
    case 11172: return "总资产(千)";
    case 11174: return "固定资产";
    case 11173: return "流动资产";
    case 11181: return "股东权益";
    case 11182: return "主营收入";
    case 11190: return "利润总额";
    case 11192: return "净利润";
    case 11199: return "净资收益率%";
    case 10049: return "现价";
    case 10050: return "涨跌";
    case 10051: return "总手";
    case 10052: return "现手";
    case 10055: return "买入";
    case 10056: return "卖出";
    case 10057: return "涨幅%";
    case 10067: return "金额";
    case 10070: return "振幅";
    case 10071: return "委比";
    case 10072: return "委差";
    default: return "";
    }
}

std::string EntryOf(unsigned command) { return std::to_string(command); }

// A quote record of an instrument from its compact values.
StockQuoteRecord RecordOf(const StockUserInfo& instrument, const int32_t* v, const int32_t* extras) {
    StockQuoteRecord r;
    r.stock.CopyFrom(&instrument);
    r.quote.open = v[0];
    r.quote.high = v[1];
    r.quote.low = v[2];
    r.quote.last = v[3];
    r.quote.volume = uint32_t(v[4]);
    // The slot carries the raw bytes of the amount, so they are copied. A numeric conversion would
    // give a different value.
    std::memcpy(&r.quote.amount, &v[5], sizeof r.quote.amount);
    // Price and volume alternate, bids in slots 6 to 15 and asks in 16 to 25. For k = 2 the bid is
    // v[10] with volume v[11], and the ask is v[20] with volume v[21].
    for (int k = 0; k < 5; ++k) {
        r.quote.bids[k] = {v[6 + 2 * k], uint32_t(v[7 + 2 * k])};
        r.quote.asks[k] = {v[16 + 2 * k], uint32_t(v[17 + 2 * k])};
    }
    r.quote.lotSize = v[26];
    r.quote.currentVolume = uint32_t(extras[1]);
    r.quote.outerVolume = uint32_t(extras[2]);
    r.quote.innerVolume = uint32_t(extras[3]);
    return r;
}

double CellValue(const FormulaValueCell& cell) { return cell.value(); }

// The page's frame; a view outside a frame uses the process's host.
CQXBaseMainFrame* FrameOf(CQXView* view) {
    CQXBaseMainFrame* frame = GetBaseMainFrame(view);
    return frame ? frame : GetBaseMainFrame(nullptr);
}

}  // namespace

CCutStarField::CCutStarField() { SetHelpKey(kHelpKey); }

// Creates the star figure that the rest of the class reaches through figure_. The axis fields are
// loaded before any request can be built from them.
CCutStarField::CCutStarField(CQXView* view) : CCutRegion(ui::Rect(), view) {
    SetHelpKey(kHelpKey);
    AddStyle(1);
    SetState(1);
    LoadFields();
    auto figure = std::make_unique<CDrawTStarField>(ui::Rect(), ui::Rect());
    figure->Scale()->AddStyle(0x30190);
    figure->Scale()->RemoveStyle(0x40000);
    figure->SetView(view);
    figure->SetStarRegion(this);
    // The raw pointer is taken before the move, which leaves the local one null. The region's
    // figure list holds the figure from then on.
    figure_ = figure.get();
    AddFigure(std::move(figure));
}

// Fills in missing menu entries, then reads the current field of each axis. Without a profile both
// fields keep the values they had.
void CCutStarField::LoadFields() {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return;
    for (const auto& [section, defaults] :
         {std::pair{kStarSectionX, kDefaultX}, std::pair{kStarSectionY, kDefaultY}}) {
        // A section without its menu entries gets the ten defaults.
        if (profile->GetProfileInt(section, defaults[0].entry, -1) == -1)
            for (int i = 0; i < 10; ++i)
                profile->WriteProfileInt(section, defaults[i].entry, defaults[i].field);
    }
    xField_ = int16_t(profile->GetProfileInt(kStarSectionX, "Current", kStarDefaultX));
    yField_ = int16_t(profile->GetProfileInt(kStarSectionY, "Current", kStarDefaultY));
}

// Writes the same "Current" entries that LoadFields reads, so the choice carries over to the next
// page created.
void CCutStarField::WriteCurrent() const {
    if (base::AppProfile* profile = GetApplicationProfile()) {
        profile->WriteProfileInt(kStarSectionX, "Current", xField_);
        profile->WriteProfileInt(kStarSectionY, "Current", yField_);
    }
}

// Between LoadCategory and the answer there are instruments but no stars, so the count is 0 then
// and not the number of instruments. The pointer goes into items_ and holds only until the stars
// are next rebuilt.
StarFieldItem* CCutStarField::GetStars(int* count) {
    if (count) *count = items_.empty() ? 0 : int(instruments_.size());
    return items_.empty() ? nullptr : items_.data();
}

// The column is a field number such as 10050, not a position.
std::string CCutStarField::GetColumnName(int column) const { return FieldName(column); }

void CCutStarField::OpenStarStock(StockUserInfo* instrument, StarFieldItem* star) {
    SelectStock(instrument, star);
}

int CCutStarField::MoveRect(const ui::Rect& r, CQXView* view) {
    rect_ = invalid_ = r;
    figure_->MoveRect(r, view ? view : view_);
    return 1;
}

// Switches the region to a category, or to the view's page parameter when source is null, and
// gives false if neither exists. It empties the stars and fetches the list, but sends no request:
// the caller does that with RequestData.
bool CCutStarField::LoadCategory(const StockSourceItem* source) {
    if (!source && view_) source = view_->GetPageParam();
    if (!source) return false;
    items_.clear();
    flags_.clear();
    instruments_.clear();
    // OnCommand passes category_ itself as the source, so nothing may reset category_ before this
    // copy.
    category_ = *source;
    // A kind of 0 becomes 0x8100, whose form bits are 0x100, so it takes the market branches here
    // and in MakeRequestPacket.
    if (category_.kind == 0) category_.kind = 0x8100;
    if (CQXBaseMainFrame* frame = FrameOf(view_)) {
        int count = 0, position = -1;
        frame->GetStockList(&category_, &count, &instruments_, &position);
    }
    const int kind = category_.kind & 0x0F00;
    if (kind == 0x200 || kind == 0x300) {
        // strnlen stops at the end of the array, as the name may fill it with no terminating zero.
        categoryName_.assign(category_.name, strnlen(category_.name, sizeof category_.name));
    } else {
        const uint16_t market = category_.code.marketType;
        categoryName_ = GetMarketBlockName(market);
        // Bit 0x40 marks a name that takes the prefix, which is added only if the name does not
        // begin with it already.
        if ((market & 0x40) && categoryName_.rfind("所有", 0) != 0) categoryName_ = "所有" + categoryName_;
    }
    figure_->SetTitleText(categoryName_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    return true;
}

// Builds one of three layouts by the category's form: 0x300 lists each instrument's code, 0x200
// sends the category's name, and others send a market code. A null result tells RequestData to
// send nothing. Of the parameters only kind and length are used, and length stays 0 when the
// result is null.
RequestPacket CCutStarField::MakeRequestPacket(StockUserInfo**, int kind, int16_t* length, int,
                                               std::vector<StockUserInfo*>*,
                                               std::vector<RequestPacket>*,
                                               std::vector<int16_t>*) {
    if (length) *length = 0;
    FieldRequestMasks masks;
    // If no masks can be had for the two fields, the stars are built at once from the instruments
    // themselves and no request goes out.
    if (!GetFieldRequestMasks(&masks, {xField_, yField_})) {
        ItemsWithoutValues();
        return nullptr;
    }
    masks.fields |= kFieldMaskBit3;
    const int form = category_.kind & 0x0F00;
    size_t size = 44;
    if (form == 0x300) {
        if (instruments_.empty()) return nullptr;
        // The codes start at byte 32 with a stride of 8. Three instruments give 68 bytes, with the
        // codes in bytes 32 to 55.
        size = 44 + 8 * instruments_.size();
    } else if (form == 0x200) {
        size = 468;
    }
    // The parentheses zero the buffer, so each byte not stored below goes out as 0.
    RequestPacket p(new uint8_t[size]());
    Store<uint16_t>(p.get(), kStarFieldRequestType);
    // RequestData passes its sequence number as kind, and only the low byte is sent: 300 goes out
    // as 44.
    p[2] = uint8_t(kind);
    Store<uint32_t>(p.get() + 4, GetRequesterKey());
    if (const StockUserInfo* own = GetStock()) std::memcpy(p.get() + 8, &own->codeInfo, sizeof(CodeInfo));
    Store<uint32_t>(p.get() + 20, masks.fields);
    Store<uint32_t>(p.get() + 24, masks.extra);
    if (form == 0x300) {
        Store<uint16_t>(p.get() + 16, 1);
        Store<uint16_t>(p.get() + 28, 0x800);
        Store<uint16_t>(p.get() + 30, uint16_t(instruments_.size()));
        for (size_t i = 0; i < instruments_.size(); ++i)
            std::memcpy(p.get() + 32 + 8 * i, &instruments_[i]->codeInfo, sizeof(CodeInfo));
    } else if (form == 0x200) {
        Store<uint16_t>(p.get() + 16, 56);
        Store<uint16_t>(p.get() + 28, 0x400);
        Store<uint16_t>(p.get() + 30, 44);
        // At most 32 bytes of the name are copied, and the zeroed buffer pads a shorter one.
        std::memcpy(p.get() + 36, category_.name, std::min(sizeof category_.name, size_t(32)));
    } else {
        uint16_t market = category_.code.marketType;
        // Keeps the low byte without bit 0x40 and replaces the high byte by 0x13, so 0x1141
        // becomes 0x1301. The code copied to byte 32 keeps the unchanged market.
        if (market & 0x40) market = uint16_t((market & 0xBF) | 0x1300);
        Store<uint16_t>(p.get() + 16, 3);
        Store<uint16_t>(p.get() + 28, market);
        std::memcpy(p.get() + 32, &category_.code, sizeof(CodeInfo));
    }
    if (length) *length = int16_t(size);
    return p;
}

// Sends one packet for the current category and fields. Packets and lengths are parallel lists and
// must grow together, and the region's own instrument, if there is one, goes along in the list.
void CCutStarField::RequestData() {
    if (!view_) return;
    const int seq = NextRequestSequence(1);
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list;
    if (StockUserInfo* own = GetStock()) list.push_back(own);
    int16_t length = 0;
    RequestPacket p = MakeRequestPacket(nullptr, seq, &length, 0, &list, &packets, &lengths);
    if (!p) return;
    packets.push_back(std::move(p));
    lengths.push_back(length);
    SendDataRequests(seq, packets, lengths, list, 2);
}

// Gives each instrument a star from a record in which only the stock part is filled, so the quote
// part keeps its defaults.
void CCutStarField::ItemsWithoutValues() {
    items_.assign(instruments_.size(), StarFieldItem());
    directions_.assign(instruments_.size(), 0);
    for (size_t i = 0; i < instruments_.size(); ++i) {
        StockQuoteRecord r;
        r.stock.CopyFrom(instruments_[i]);
        // Keeps the unit at 1 or more, so a zero or negative unit never reaches the value
        // calculation.
        const int unit = std::max(1, GetStockPriceUnit(&instruments_[i]->codeInfo));
        items_[i].instrument = instruments_[i];
        items_[i].x = CellValue(GetQuoteFieldValue(&r, xField_, unit));
        items_[i].y = CellValue(GetQuoteFieldValue(&r, yField_, unit));
    }
    FinishItems();
}

// Refuses an answer with a short header or another type and leaves the stars untouched. Otherwise
// it replaces all of them, even if the records break off early, and gives true.
bool CCutStarField::TakeAnswer(const uint8_t* data, size_t length) {
    if (!data || length < size_t(kDataOffset) || Load<uint16_t>(data) != kStarFieldRequestType)
        return false;
    const uint32_t fieldMask = Load<uint32_t>(data + 16), extraMask = Load<uint32_t>(data + 20);
    const uint32_t stated = Load<uint32_t>(data + 24);
    // The data are read only as far as they were received.
    size_t left = std::min<size_t>(stated, length - kDataOffset);
    const uint8_t* at = data + kDataOffset;
    if (CQXBaseMainFrame* frame = FrameOf(view_)) {
        // The list is fetched afresh because its size caps the number of stars. Without a frame
        // the earlier list serves.
        instruments_.clear();
        int count = 0, position = -1;
        frame->GetStockList(&category_, &count, &instruments_, &position);
    }
    const size_t wanted = instruments_.size();
    items_.assign(wanted, StarFieldItem());
    flags_.assign(wanted, 0);
    std::vector<StockUserInfo*> placed;
    std::vector<uint8_t> directions;
    // Records of other kinds (an index) take no star and leave room for the ones behind them.
    while (left > 0 && placed.size() < wanted) {
        int32_t values[kCompactValueCount] = {};
        int32_t extras[kCompactExtraCount] = {};
        CodeInfo code;
        const uint8_t* next = UnpackMaskedValues(at, left, fieldMask, extraMask, values, extras, &code);
        // A record that cannot be unpacked ends the reading, and the stars placed so far are kept.
        if (!next) break;
        // The length must be reduced while at still points to the start of this record.
        left -= size_t(next - at);
        at = next;
        // Only stocks get a star: no index and no other class.
        if ((code.marketType & 0xF000) != 0x1000 || IsIndexCode(code.marketType)) continue;
        StockUserInfo* instrument = FindStockOrCurrent(&code, 0);
        // The lookup may return an instrument other than the one asked for, so the code is
        // compared and a mismatch gets no star.
        if (!instrument || !(instrument->codeInfo == code)) continue;
        const StockQuoteRecord r = RecordOf(*instrument, values, extras);
        const int unit = std::max(1, GetStockPriceUnit(&code));
        // Indexed by the stars placed and not by the records read, so skipped records leave no
        // gaps.
        StarFieldItem& item = items_[placed.size()];
        item.instrument = instrument;
        // The figure keeps a value of its own in the star; the direction stays beside it.
        uint8_t direction = values[3] < instrument->prevClose ? 1 : values[3] == instrument->prevClose ? 2 : 0;
        // The direction is 1 below the previous close, 2 at it and 0 above. With a close of 1000,
        // 990 gives 1, 1000 gives 2 and 1010 gives 0. A last price of 0 means no trade yet and
        // must not count as a fall, so it gives 0 too.
        if (values[3] == 0) direction = 0;
        directions.push_back(direction);
        item.x = CellValue(GetQuoteFieldValue(&r, xField_, unit));
        item.y = CellValue(GetQuoteFieldValue(&r, yField_, unit));
        placed.push_back(instrument);
    }
    // items_ was sized for the whole list, and the unused tail would otherwise show as stars
    // without an instrument.
    items_.resize(placed.size());
    directions_ = std::move(directions);
    instruments_ = placed;
    FinishItems();
    return true;
}

// Both ways of building stars end here. It sorts an index list and not the stars, so that the
// directions can follow the same order, then rebuilds instruments_ from the sorted stars and
// repaints. Stars with equal x keep their former order.
void CCutStarField::FinishItems() {
    // Sorted by x; the region's own instrument (or the first) is the selected star.
    std::vector<size_t> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return items_[a].x < items_[b].x; });
    std::vector<StarFieldItem> sorted;
    std::vector<uint8_t> directions;
    // Guards the loop below, which reads a direction for each star.
    directions_.resize(items_.size(), 0);
    for (size_t i : order) {
        sorted.push_back(items_[i]);
        directions.push_back(directions_[i]);
    }
    items_ = std::move(sorted);
    directions_ = std::move(directions);
    instruments_.clear();
    for (const auto& item : items_) instruments_.push_back(item.instrument);
    flags_.assign(items_.size(), 0);
    const StockUserInfo* own = GetStock();
    StarFieldItem* chosen = nullptr;
    for (auto& item : items_)
        if (own && item.instrument && item.instrument->codeInfo == own->codeInfo) chosen = &item;
    if (!chosen && !items_.empty()) chosen = &items_[0];
    if (chosen) flags_[size_t(chosen - items_.data())] = kStarSelected;
    // With no stars the range is 0 to -1, which is empty.
    figure_->RecalcRanges(0, int(items_.size()) - 1);
    figure_->MoveRect(figure_->GetRect(), view_);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Selects by star if one is given, otherwise by the instrument's code. An instrument without a
// star clears the old mark and sets no new one, yet still becomes the current instrument.
void CCutStarField::SelectStock(const StockUserInfo* instrument, StarFieldItem* star) {
    if (!instrument) return;
    if (!star)
        for (auto& item : items_)
            if (item.instrument && item.instrument->codeInfo == instrument->codeInfo) star = &item;
    std::fill(flags_.begin(), flags_.end(), 0);
    // A pointer from outside the present items_ must not be turned into an index, so it marks
    // nothing.
    if (star && star >= items_.data() && star < items_.data() + items_.size())
        flags_[size_t(star - items_.data())] = kStarSelected;
    // The region's own instrument is set first, because the view is then given what GetStock
    // returns.
    SetStock(instrument);
    if (view_) view_->SetCurrentStock(GetStock());
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

void CCutStarField::OnCommData(const CommData* data, CQXView*) {
    // These 20 bytes are enough to read the type, and TakeAnswer checks for its full 28-byte
    // header itself.
    if (!data || !data->data || data->length < 20) return;
    // Another star-field page's answer is not this page's.
    if (Load<uint16_t>(data->data) != kStarFieldRequestType || !IsMyAnswer(*data)) return;
    TakeAnswer(data->data, size_t(data->length));
}

// Changes one axis or both, stores the choice and loads the page again. An axis command reads its
// field from the profile, so 29212 gives 10056 by default. A missing or zero entry keeps the old
// field, but the page is still reloaded. Other commands give 0.
int CCutStarField::OnCommand(unsigned command, void* argument) {
    base::AppProfile* profile = GetApplicationProfile();
    if (command >= kCmdStarXFirst && command <= kCmdStarXLast) {
        const int field = profile ? profile->GetProfileInt(kStarSectionX, EntryOf(command), 0) : 0;
        if (field != 0) xField_ = int16_t(field);
    } else if (command >= kCmdStarYFirst && command <= kCmdStarYLast) {
        const int field = profile ? profile->GetProfileInt(kStarSectionY, EntryOf(command), 0) : 0;
        if (field != 0) yField_ = int16_t(field);
    } else if (command == kCmdStarPrices || command == kCmdStarChanges) {
        xField_ = kStarDefaultX;
        yField_ = command == kCmdStarPrices ? kStarDefaultY : kStarChangeY;
    } else {
        (void)argument;
        return 0;
    }
    WriteCurrent();
    // The list must be loaded before the request, since the 0x300 form writes every instrument's
    // code into the packet.
    LoadCategory(&category_);
    RequestData();
    return 1;
}

// Several entries may hold the same field: 29195 and 29196 both default to 11182. Only the first
// match counts as checked, so one choice does not tick two menu items.
bool CCutStarField::IsChecked(unsigned command) const {
    base::AppProfile* profile = GetApplicationProfile();
    auto first = [&](const char* section, unsigned from, unsigned to, int16_t field) {
        for (unsigned c = from; c <= to; ++c)
            if (profile && profile->GetProfileInt(section, EntryOf(c), 0) == field) return c;
        return 0u;
    };
    if (command == kCmdStarPrices) return xField_ == kStarDefaultX && yField_ == kStarDefaultY;
    if (command == kCmdStarChanges) return xField_ == kStarDefaultX && yField_ == kStarChangeY;
    if (command >= kCmdStarXFirst && command <= kCmdStarXLast + 1)
        return first(kStarSectionX, kCmdStarXFirst, kCmdStarXLast + 1, xField_) == command;
    if (command >= kCmdStarYFirst && command <= kCmdStarYLast)
        return first(kStarSectionY, kCmdStarYFirst, kCmdStarYLast, yField_) == command;
    return false;
}

// Only points within the plot itself get a menu id. The axis strips and margins give -1.
int CCutStarField::GetContextMenuId(int x, int y) {
    const ui::Rect plot = figure_->Scale() ? figure_->Scale()->GetScaleRect() : ui::Rect();
    return plot.PtInRect(ui::Point(x, y)) ? 26039 : -1;
}

// With code 13 the data must point to a StockUserInfo, as the cast does not check it.
int CCutStarField::OnViewMessage(int code, void* data) {
    if (code != 13 || !data) return 0;
    SelectStock(static_cast<const StockUserInfo*>(data), nullptr);
    return 1;
}

// A plot from (50, 20) to (450, 320) gives (58, 28) to (442, 312).
ui::Rect CCutStarField::CrossBounds() const {
    ui::Rect r = figure_->Scale() ? figure_->Scale()->GetScaleRect() : ui::Rect();
    r.DeflateRect(kCrossInset, kCrossInset);
    return r;
}

// Moves the cross and then runs the same steps as a mouse move, so the tips follow the keyboard
// too. Return acts as a double click at the cross, and unknown keys give 0.
int CCutStarField::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    const ui::Rect bounds = CrossBounds();
    // GetKeyState is negative while the key is held down.
    const int step = ui::GetKeyState(ui::VK_SHIFT) < 0 ? kCrossLeap : kCrossStep;
    ui::Point p = cross_;
    switch (key) {
    case ui::VK_RETURN: return figure_->OnLButtonDblClk(0, cross_.x, cross_.y, view ? view : view_);
    case ui::VK_LEFT: p.x -= step; break;
    case ui::VK_RIGHT: p.x += step; break;
    case ui::VK_UP: p.y -= step; break;
    case ui::VK_DOWN: p.y += step; break;
    case ui::VK_END: p.x = bounds.right; break;
    case ui::VK_HOME: p.x = bounds.left; break;
    default: return 0;
    }
    // std::clamp needs a lower bound no greater than the upper one. A plot narrower than twice the
    // inset can swap them: 0 to 10 deflates to 8 and 2, so the upper bound is raised to 8.
    p.x = std::clamp(int(p.x), int(bounds.left), int(std::max(bounds.left, bounds.right)));
    p.y = std::clamp(int(p.y), int(bounds.top), int(std::max(bounds.top, bounds.bottom)));
    cross_ = p;
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    HitTest(p.x, p.y, view, 0);
    OnMouseMove(0, p.x, p.y, view);
    return 1;
}

// Moves the cross to the point and refreshes the tip texts from the star found there. The result
// is 0 whether or not a star was hit, so the effect lies in cross_ and the tips.
int CCutStarField::HitTest(int x, int y, CQXView*, int) {
    cross_ = ui::Point(x, y);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    const bool filled = figure_->GetStarTip(&tip_, cross_) != 0;
    if (CDrawTip* tip = GetTimeTip(); tip && filled) tip->SetText(tip_.title);
    if (CDrawTip* tip = GetValueTip()) tip->SetText(filled ? tip_.date : std::string());
    return 0;
}

// Places the two axis tips beside the pointer, one in the strip under the plot and one in the
// strip left of it, creating them on first use. It does not set their texts, which come from
// HitTest.
int CCutStarField::OnMouseMove(unsigned, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    CQXLinear* scale = figure_->Scale();
    if (!v || !scale) return 0;
    if (!GetTimeTip()) CreateCursorTips(v);
    const ui::Rect figure = figure_->GetRect(), plot = scale->GetScaleRect();
    const Margins m = scale->GetMargins();
    const ui::Rect xStrip(figure.left, figure.bottom - m.bottom, figure.right, figure.bottom);
    const ui::Rect yStrip(figure.left, figure.top, figure.left + m.left, figure.bottom);
    // Both strips are repainted in full, so the tips' former positions are cleared as well.
    InvalidateRect(xStrip.left, xStrip.top, xStrip.right, xStrip.bottom);
    InvalidateRect(yStrip.left, yStrip.top, yStrip.right, yStrip.bottom);
    if (CDrawTip* tip = GetTimeTip()) {
        int left = x, right = x + kAxisTipSize;
        // Near the right edge the tip changes sides. With the plot ending at 500 and x at 450 only
        // 50 remain, so the tip spans 350 to 450 and is right-aligned.
        const bool flipped = plot.right - x < kAxisTipSize;
        if (flipped) {
            right = x;
            left = x - kAxisTipSize;
        }
        left = std::max(left, int(figure.left + m.left));
        if (flipped)
            tip->AddStyle(kTipRightAligned);
        else
            tip->RemoveStyle(kTipRightAligned);
        // The left edge may have been pushed past the right one by the margin limit, and the
        // larger of the two keeps the rectangle from turning inside out.
        tip->MoveRect(ui::Rect(left, xStrip.top, std::max(left, right), xStrip.bottom), v);
        tip->ShowObject(true, v);
    }
    if (CDrawTip* tip = GetValueTip()) {
        int top = y, bottom = y + kAxisTipSize;
        // The same flip upwards: with the strip at 400 and y at 350 the tip spans 250 to 350.
        if (xStrip.top - y < kAxisTipSize) {
            bottom = y;
            top = y - kAxisTipSize;
        }
        top = std::max(top, int(figure.top + m.top));
        tip->MoveRect(ui::Rect(yStrip.left, top, yStrip.right, std::max(top, bottom)), v);
        tip->ShowObject(true, v);
    }
    return 1;
}

// Looks up the star at the cross again before showing its body text. An empty body shows nothing
// and gives 0.
int CCutStarField::ShowInfoMine(int) {
    if (!view_) return 0;
    figure_->GetStarTip(&tip_, cross_);
    if (tip_.body.empty()) return 0;
    ui::Point at = cross_;
    view_->LogicalToDevicePoint(&at);
    ShowTipBox(at, "星空图", tip_.body, 0);
    return 1;
}

// Kind 2 goes to the base class, and any other kind writes a tab-separated text file. The result
// here is 1 on success and -1 on failure, and only the case without stars shows a message, if
// there is a window for it.
int CCutStarField::ExportToFile(const char* path, int kind, ui::HWND window) {
    if (kind == 2) return CCutRegion::ExportToFile(path, kind, window);
    if (items_.empty() || instruments_.empty()) {
        if (window) ui::MessageBox(window, "没有任何星空图数据", "星空图", ui::MB_OK | ui::MB_ICONERROR);
        return -1;
    }
    if (!path) return -1;
    char when[64];
    const time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(when, sizeof when, "%Y-%m-%d %A %H:%M", &parts);
    std::string out;
    char line[512];
    // snprintf cuts a text longer than the buffer, so a long category name can shorten the header
    // but not overrun it.
    std::snprintf(line, sizeof line,
                  "标    题:星空图数据文本导出文件\r\n导出时间:%s\r\n分类名称:%s; 总:%d个\r\n横轴(X) :%s\r\n纵轴(Y) :%s\r\n\r\n代码   \t名称   \t\t横轴数值\t纵轴数值\r\n",
                  when, categoryName_.c_str(), int(instruments_.size()), FieldName(xField_),
                  FieldName(yField_));
    out += line;
    // The rows come out in order of x, as FinishItems left them.
    for (const auto& item : items_) {
        if (!item.instrument) continue;
        std::snprintf(line, sizeof line, "%s\t%s\t%.2f\t%.2f\r\n", item.instrument->GetCode().c_str(),
                      item.instrument->GetName().c_str(), item.x, item.y);
        out += line;
    }
    // A full disk must not pass for a saved file: the write and the close are both checked.
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return -1;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands to the left of the && so that the file is closed even after a failed write.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : -1;
}
