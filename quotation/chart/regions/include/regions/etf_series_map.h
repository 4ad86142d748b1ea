// The extra intraday series of a fund page (fund and basket bid and ask levels, automatic
// levels, cost lines, deal price, volume, the indicative value): a map from a series id to its
// values and the colour item that draws them. The ids index one process-wide colour table.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "formula/shared_records.h"

inline constexpr uint16_t kEtfSeriesDeal = 0;
inline constexpr uint16_t kEtfSeriesVolume = 1;
inline constexpr uint16_t kEtfSeriesIopv = 26;
inline constexpr uint16_t kEtfSeriesCost1 = 27;
inline constexpr int kEtfSeriesKinds = 29;

struct ETFData {
    std::vector<int32_t> values;
    const ColorProperty* colour = nullptr;  // an item of the process-wide table, not owned
};

// The colour item of a series id, or null for an id outside the table.
const ColorProperty* GetEtfSeriesColour(uint16_t id);

class ETFSeriesMap {
  public:
    using FieldList = std::array<int16_t, 4>;

    ETFSeriesMap();

    // Adds a record for every id not yet present (existing ones are left alone); ids outside
    // the colour table get a record without colour.
    void AddSeries(std::initializer_list<uint16_t> ids);
    // The record stored under the id, else `record` stored under it.
    ETFData* LookupOrAdd(uint16_t id, std::unique_ptr<ETFData> record);
    ETFData* Lookup(uint16_t id) const;
    // The ids other than deal price and volume, up to `capacity`; how many were written.
    int GetSeriesIds(uint16_t* out, int capacity) const;
    // Every series gets `count` zeroed values (none for a count <= 0); an unchanged count keeps
    // the values.
    void ResizeAll(int count);
    void ClearAll();
    void Remove(uint16_t id) { entries_.erase(id); }
    void RemoveAll() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::map<uint16_t, std::unique_ptr<ETFData>>& Entries() const { return entries_; }

    void SetFieldList(const FieldList& fields) { fields_ = fields; }
    FieldList GetFieldList() const { return fields_; }

  private:
    std::map<uint16_t, std::unique_ptr<ETFData>> entries_;
    FieldList fields_{};
};
