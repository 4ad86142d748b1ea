/*
 * Keeps the latest pushed values for the instruments of the index bar and turns the current group
 * into one line of text. SendIndexBarRequest refills the shared instrument list and asks for
 * pushes; ApplyIndexPushAnswer takes only records whose code is on that list, so the request has
 * to come first. The values sit in one process-wide map, which the cells look up by code and the
 * text is built from. The listener hears of a packet once, after its last record has been stored.
 */
#include "frame/index_strip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "frame/index_bar_store.h"
#include "frame/quote_sender.h"

namespace {

constexpr size_t kHeadSize = 20;
constexpr int kQuoteServerKind = 1;

struct Values {
    int32_t last = 0;
    uint32_t volume = 0;
    float amount = 0;
};

struct StripState {
    std::map<std::string, Values> values;  // by the 8-byte key, only codes that were asked for
    std::function<void()> listener;
};
// Allocated once and not deleted, so the map and listener stay usable while other static objects
// are destroyed at exit.
StripState& State() {
    static StripState* s = new StripState;
    return *s;
}

std::string KeyOf(const CodeInfo& code) {
    // The length is given explicitly, so zero bytes inside the code stay part of the key instead
    // of ending it.
    return std::string(reinterpret_cast<const char*>(&code), sizeof code);
}

bool WasAskedFor(const CodeInfo& code) {
    for (const StockUserInfo* s : GetIndexBarStore().instruments)
        if (s && std::memcmp(&s->codeInfo, &code, sizeof code) == 0) return true;
    return false;
}

// Stored price units over the market's unit, with the instrument's decimals.
std::string FormatPrice(int32_t value, int priceUnit, int decimals) {
    // Decimals are held to 0..6 and the unit to at least 1, which rules out a division by zero.
    // With value 3123456, unit 1000 and 2 decimals the text is "3123.46".
    const int d = decimals < 0 ? 0 : decimals > 6 ? 6 : decimals;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", d, double(value) / std::max(1, priceUnit));
    return text;
}

}  // namespace

int SendIndexBarRequest() {
    IndexBarStore& store = GetIndexBarStore();
    // From here on pushes are matched against the new list, even if the send below fails.
    store.instruments.clear();
    const int n = CollectIndexBarCodes(&store.instruments);
    store.rebuild = 1;
    if (n <= 0) return 0;
    int16_t length = 0;
    RequestPacket packet = BuildPushRequestA02(store.instruments, NextRequestSequence(1), &length,
                                               kQuoteServerKind);
    if (!packet || length <= 0) return 0;
    // Success is reported as the number of instruments asked for, not as the bytes sent.
    return SendQuotePacket(packet.get(), length, 0, kQuoteServerKind) > 0 ? n : 0;
}

int ApplyIndexPushAnswer(const uint8_t* data, int length) {
    if (!data || length < int(kHeadSize)) return 0;
    if (uint16_t(data[0] | (data[1] << 8)) != kIndexPushType) return 0;
    // The count is signed: a word with its top bit set turns negative and the loop takes no
    // records.
    const int16_t count = int16_t(data[16] | (data[17] << 8));
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const size_t at = kHeadSize + size_t(i) * kIndexPushRecordSize;
        // A packet cut short still yields the whole records before the cut.
        if (at + kIndexPushRecordSize > size_t(length)) break;
        CodeInfo code;
        std::memcpy(&code, data + at, sizeof code);
        if (code.IsEmpty() || !WasAskedFor(code)) continue;
        Values v;
        // Copied byte by byte because the packet gives no alignment for these fields.
        std::memcpy(&v.last, data + at + 8, 4);
        std::memcpy(&v.volume, data + at + 12, 4);
        std::memcpy(&v.amount, data + at + 16, 4);
        State().values[KeyOf(code)] = v;
        ++taken;
    }
    if (taken && State().listener) State().listener();
    return taken;
}

std::vector<IndexStripCell> IndexStripCells() {
    std::vector<IndexStripCell> cells;
    const IndexDataItem& group = GetCurrentIndexBarGroup(-1);
    for (int slot = 0; slot < 3; ++slot) {
        const StockUserInfo& s = group.slots[size_t(slot)];
        // An unused slot gives no cell, so the result can hold fewer than three.
        if (s.codeInfo.marketType == 0) continue;
        IndexStripCell c;
        c.code = s.codeInfo;
        c.name = s.GetName().empty() ? s.GetCode() : s.GetName();
        c.prevClose = s.prevClose;
        c.decimals = GetStockDecimals(&s.codeInfo);
        c.priceUnit = GetStockPriceUnit(&s.codeInfo);
        // quoted is set only when a push has stored values for this code; the text shows "--" for
        // the others.
        if (auto it = State().values.find(KeyOf(s.codeInfo)); it != State().values.end()) {
            c.last = it->second.last;
            c.volume = it->second.volume;
            c.amount = it->second.amount;
            c.quoted = true;
        }
        cells.push_back(c);
    }
    return cells;
}

std::string IndexStripText() {
    std::string text;
    for (const IndexStripCell& c : IndexStripCells()) {
        if (!text.empty()) text += "  ";
        text += c.name + ' ';
        if (!c.quoted || c.last <= 0) {
            text += "--";
            continue;
        }
        text += FormatPrice(c.last, c.priceUnit, c.decimals);
        if (c.prevClose > 0) {
            // A fall brings its own minus sign, so only a rise needs one added. Last 3123456
            // against 3120000 is 3456, shown as "+3.46" at unit 1000 and 2 decimals.
            const int32_t change = c.last - c.prevClose;
            text += ' ';
            if (change > 0) text += '+';
            text += FormatPrice(change, c.priceUnit, c.decimals);
        }
    }
    return text;
}

void SetIndexStripListener(std::function<void()> listener) { State().listener = std::move(listener); }

void ClearIndexStripValues() { State().values.clear(); }
