/*
 * Keeps one owned data record per series id and pairs ids with a fixed table of names and colours.
 * AddSeries creates records that point into that table, LookupOrAdd accepts a record built by the
 * caller, and ResizeAll and ClearAll then act on the value arrays of all records together. The
 * colour table is shared by every map and is built once.
 */
#include "regions/etf_series_map.h"

#include <algorithm>

#include "ui/types.h"

namespace {

struct SeriesColour {
    const char* name;
    int r, g, b;
};

// A row's position is its series id, so reordering rows would change the colour and name that
// existing ids receive.
constexpr SeriesColour kSeriesColours[kEtfSeriesKinds] = {
    {"成交价", 255, 255, 255},   {"成交量", 0, 255, 255},     {"ETF买1", 255, 0, 255},
    {"ETF买2", 234, 234, 0},     {"ETF买3", 174, 0, 174},     {"ETF买4", 0, 255, 255},
    {"ETF买5", 0, 0, 255},       {"ETF卖1", 128, 128, 128},   {"ETF卖2", 128, 128, 0},
    {"ETF卖3", 128, 0, 0},       {"ETF卖4", 0, 128, 128},     {"ETF卖5", 0, 0, 128},
    {"股份买1", 0, 0, 255},      {"股份买2", 123, 123, 192},  {"股份买3", 102, 102, 102},
    {"股份买4", 255, 0, 0},      {"股份买5", 255, 173, 91},   {"股份卖1", 60, 179, 113},
    {"股份卖2", 255, 255, 0},    {"股份卖3", 0, 255, 0},      {"股份卖4", 104, 131, 139},
    {"股份卖5", 255, 255, 255},  {"ETF卖自动", 0, 128, 0},    {"ETF买自动", 0, 255, 0},
    {"股份买自动", 50, 205, 50}, {"股份卖自动", 108, 108, 108}, {"IOPV", 0, 200, 208},
    {"成本线1", 106, 106, 106},  {"成本线2", 110, 110, 110},
};

// Filled on first use; the items live as long as the process (not registered in the display
// settings' colour list).
const std::array<ColorProperty, kEtfSeriesKinds>& SeriesColourTable() {
    static const std::array<ColorProperty, kEtfSeriesKinds> table = [] {
        std::array<ColorProperty, kEtfSeriesKinds> t;
        for (int i = 0; i < kEtfSeriesKinds; ++i) {
            const SeriesColour& c = kSeriesColours[i];
            t[size_t(i)].id = 0;
            t[size_t(i)].colour = ui::RGB(c.r, c.g, c.b);
            t[size_t(i)].penStyle = 0;
            t[size_t(i)].penWidth = 1;
            t[size_t(i)].name = c.name;
        }
        return t;
    }();
    return table;
}

}  // namespace

const ColorProperty* GetEtfSeriesColour(uint16_t id) {
    // Ids past the table give null; other results stay valid for the life of the process, so
    // records can hold the bare pointer.
    return id < kEtfSeriesKinds ? &SeriesColourTable()[id] : nullptr;
}

ETFSeriesMap::ETFSeriesMap() { SeriesColourTable(); }

void ETFSeriesMap::AddSeries(std::initializer_list<uint16_t> ids) {
    for (uint16_t id : ids) {
        // An id already present keeps its record and values, so repeating a call is harmless.
        if (entries_.count(id)) continue;
        auto record = std::make_unique<ETFData>();
        record->colour = GetEtfSeriesColour(id);
        entries_.emplace(id, std::move(record));
    }
}

// The map takes ownership of the record. If the id already exists, the stored record wins and the
// one passed in is destroyed on return. Null comes back only when the id is absent and no record
// was given.
ETFData* ETFSeriesMap::LookupOrAdd(uint16_t id, std::unique_ptr<ETFData> record) {
    auto it = entries_.find(id);
    if (it != entries_.end()) return it->second.get();
    if (!record) return nullptr;
    return entries_.emplace(id, std::move(record)).first->second.get();
}

ETFData* ETFSeriesMap::Lookup(uint16_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

// Returns how many ids were written, not how many exist, so a full buffer cuts the list short. The
// deal and volume series are skipped and use no capacity; a null buffer gives 0.
int ETFSeriesMap::GetSeriesIds(uint16_t* out, int capacity) const {
    int n = 0;
    for (const auto& [id, record] : entries_) {
        if (id == kEtfSeriesDeal || id == kEtfSeriesVolume) continue;
        if (n >= capacity || !out) break;
        out[n++] = id;
    }
    return n;
}

void ETFSeriesMap::ResizeAll(int count) {
    for (auto& [id, record] : entries_) {
        if (count <= 0) {
            // Clearing alone would keep the capacity; the shrink request asks for the memory to be
            // given back.
            record->values.clear();
            record->values.shrink_to_fit();
        } else if (record->values.size() != size_t(count)) {
            // A changed size discards the old values: going from 240 to 241 leaves 241 zeros. An
            // equal size leaves the values untouched.
            record->values.assign(size_t(count), 0);
        }
    }
}

void ETFSeriesMap::ClearAll() {
    // Only the contents become zero; each array keeps its length.
    for (auto& [id, record] : entries_) std::fill(record->values.begin(), record->values.end(), 0);
}
