// The page-file part of an analysis unit of a split page: after the part of the content it shows
// (when it shows one) comes the unit's own cut-page part, its view-style word and its tab strip
// with the unit's other contents, each with its request, class and view part.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formula/shared_records.h"
#include "pages/page_cells.h"

namespace base {
class Archive;
}
struct PageNode;
struct PageFileOptions;

inline constexpr uint32_t kUnitRecordDefaultStyle = 32;

// A tab of the unit with its content, in strip order (the shown content's region is the leaf's).
struct UnitTabRecord {
    std::string title;
    bool hasView = false;
    StockSourceItem source;
    std::string viewClass;
    std::unique_ptr<PageRegion> region;
    int32_t analysisUnit = -1;
    uint16_t unitNumber = 0xFFFF;
    uint32_t panel = 0;  // right-panel pages only
};

struct AnalysisUnitRecord {
    int32_t analysisUnit = -1;  // the unit's own id
    uint32_t viewStyle = kUnitRecordDefaultStyle;
    bool hasStrip = false;
    std::vector<UnitTabRecord> tabs;

    std::unique_ptr<AnalysisUnitRecord> Clone() const;
};

// Written and read right after a unit leaf's own fields. A leaf that names a content class holds
// that content's part first, so the unit's own cut-page part follows here.
void WriteUnitRecord(base::Archive& ar, const PageNode& leaf, uint16_t version);
std::unique_ptr<AnalysisUnitRecord> ReadUnitRecord(base::Archive& ar, const PageNode& leaf,
                                                   uint16_t version, const PageFileOptions& options);
