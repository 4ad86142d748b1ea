// The page file (.qte): the layout of a page (how it is cut into panes and their sizes), what
// each cell shows (view type, page block, chart region or hosted table view) as a tree of page
// streams. A file is read whole into memory and decoded into a tree before anything of an open
// page changes; a damaged file is refused with a reason and never deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/stock_user_info.h"
#include "formula/shared_records.h"
#include "pages/analysis_unit_record.h"
#include "pages/page_cells.h"

namespace base {
class Archive;
}

// How a page is cut: not at all, into two rows (upper, lower) or two columns (left, right).
enum class SplitKind : uint32_t { kNone = 0, kRows = 1, kColumns = 2 };

inline constexpr uint16_t kPageFileVersion = 2;
inline constexpr uint16_t kNoUnitNumber = 0xFFFF;
inline constexpr int32_t kNoAnalysisUnit = -1;
// Refusal limits for damaged files: no page a user builds comes near them.
inline constexpr int kMaxPaneDepth = 32;
inline constexpr size_t kMaxPageFileBytes = 16u << 20;
// The longest instrument code a page block keeps.
inline constexpr size_t kPageCodeChars = 6;

// A pane size word: the current size in the low 16 bits, the minimum in the high 16 bits.
inline uint32_t PackPaneSize(int current, int minimum) {
    return uint32_t(uint16_t(current)) | (uint32_t(uint16_t(minimum)) << 16);
}
inline int PaneSizeCurrent(uint32_t word) { return int16_t(word & 0xFFFF); }
inline int PaneSizeMinimum(uint32_t word) { return int16_t(word >> 16); }
uint32_t PackRatio(float ratio);
float UnpackRatio(uint32_t word);

// The view classes a page file may name for a hosted view; any other name creates no view.
bool IsAcceptedViewClass(std::string_view name);

// What a combination page keeps after its page stream: its combination (256 ranking, 512
// multi-instrument, 1024 multi-day, 2048 multi-period, 4096 multi-chart) and, on a
// multi-instrument page, the instrument its first pane shows.
struct CombinationRecord {
    uint32_t mode = 0;
    StockUserInfo first;  // mode 512 only
};
inline constexpr uint32_t kCombinationWithInstrument = 512;
bool IsCombinationMode(uint32_t mode);

// One page view's stream: a leaf cell or a split node with two panes.
struct PageNode {
    uint32_t viewType = 0;
    SplitKind split = SplitKind::kNone;
    StockSourceItem source;
    // Leaf: the class of the hosted view ("CViewReport": a table window), empty for none.
    std::string hostedClass;
    std::unique_ptr<PageRegion> region;  // leaf: the chart cell's root region, or none
    int32_t analysisUnit = kNoAnalysisUnit;
    // Leaf showing the right-panel page: the panel it shows (its page id).
    uint32_t rightPanel = 40000;
    uint16_t unitNumber = kNoUnitNumber;
    // Leaf of a split-view page: the analysis unit's own part and its other contents.
    std::unique_ptr<AnalysisUnitRecord> unit;
    // Split node: w0..w3 as the file holds them (see PaneGeometry).
    uint32_t geometry[4] = {};
    std::unique_ptr<PageNode> first, second;
    // The page's own node of a combination page.
    std::optional<CombinationRecord> combination;

    bool IsLeaf() const { return split == SplitKind::kNone; }
    std::unique_ptr<PageNode> Clone() const;
};

// The geometry words of a split node in plain terms.
struct PaneGeometry {
    float ratio = 0.5f;
    uint32_t firstSize = 0;   // size word of row 0 or column 0
    uint32_t secondSize = 0;  // size word of row 1 or column 1
    uint32_t crossSize = 0;   // size word of the one column (rows) or the one row (columns)
};
PaneGeometry GetPaneGeometry(const PageNode& node);
void SetPaneGeometry(PageNode& node, const PaneGeometry& geometry);

struct PageFileOptions {
    PageRegionFactory* regions = nullptr;  // null: a stored region record refuses the file
    // Every leaf is an analysis unit (the split-view page), with the unit's record behind it.
    bool unitLeaves = false;
};

// The page stream of one view (and its panes), written and read at the archive's position.
void WritePageStream(base::Archive& ar, const PageNode& node, uint16_t version);
std::unique_ptr<PageNode> ReadPageStream(base::Archive& ar, uint16_t version,
                                         const PageFileOptions& options);
// The page's own stream and, for a combination page, its combination record after it. A file
// written before combination pages kept their combination has none: the placement follows the
// stream at once, and a word that is no combination is left for it.
void WriteTopPageStream(base::Archive& ar, const PageNode& node, uint16_t version);
std::unique_ptr<PageNode> ReadTopPageStream(base::Archive& ar, uint16_t version,
                                            const PageFileOptions& options);

// The page block record; version 0 holds no market words.
void WriteSourceRecord(base::Archive& ar, const StockSourceItem& source, uint16_t version);
StockSourceItem ReadSourceRecord(base::Archive& ar, uint16_t version);

// The page frame's window placement that ends the file: eleven words in the order of the
// window layer's placement record.
struct PagePlacement {
    static constexpr uint32_t kLength = 44;
    uint32_t length = kLength;
    uint32_t flags = 0;
    uint32_t showCommand = 1;
    int32_t minX = -1, minY = -1, maxX = -1, maxY = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The whole file: header (view count 1, version 2), the page's stream and the frame record.
std::string EncodePageFile(const PageNode& page, const PagePlacement& placement = PagePlacement());
// Null with *error set when the bytes are no page file of one view or are damaged. A file that
// ends after the page's stream has no placement (*placement stays as it was).
std::unique_ptr<PageNode> DecodePageFile(std::string_view bytes, const PageFileOptions& options,
                                         std::string* error, PagePlacement* placement = nullptr);

// Writes under a temporary name and renames, so the old page survives a failed write.
bool SavePageFile(const std::string& path, const PageNode& page, std::string* error,
                  const PagePlacement& placement = PagePlacement());
// Reads and decodes; the file is left as it is whatever it holds.
std::unique_ptr<PageNode> LoadPageFile(const std::string& path, const PageFileOptions& options,
                                       std::string* error, PagePlacement* placement = nullptr);
