/*
 * Copies, writes and reads the record a page leaf keeps for its unit: a style, a strip flag and a
 * list of tabs, where a tab may hold a view with its chart region. Writer and reader walk the same
 * fields in the same order, because the stream carries no field tags, so a change to one needs the
 * same change in the other. Optional parts are announced by a byte in front of them. Data the
 * reader cannot follow ends in an archive exception, and the partly built record is dropped.
 */
#include "pages/analysis_unit_record.h"

#include "base/archive.h"
#include "pages/page_file.h"
#include "pages/quick_actions.h"

namespace {

[[noreturn]] void Damaged() { throw base::ArchiveException(base::kArchiveEndOfFile); }

constexpr std::string_view kRightPageClass = "CViewRight";
constexpr std::string_view kUnitClass = "CQXSplitViewBase";
// The smallest tab record: an empty title and the has-view byte.
constexpr size_t kMinTabRecordBytes = 5;

void WriteRegionPart(base::Archive& ar, const PageRegion* region, int32_t analysisUnit) {
    ar << uint8_t(region ? 1 : 0);
    // The cast is needed because Serialize is not const: the same method also fills a region in
    // ReadRegion.
    if (region) const_cast<PageRegion*>(region)->Serialize(ar);
    ar << analysisUnit;
}

std::unique_ptr<PageRegion> ReadRegion(base::Archive& ar, uint32_t viewType,
                                       const StockSourceItem& source,
                                       const PageFileOptions& options) {
    uint8_t hasRegion = 0;
    ar >> hasRegion;
    if (!hasRegion) return nullptr;
    // A region record has no length: without a region to read it into the stream is lost.
    if (!options.regions) Damaged();
    // The region must exist before its bytes are read, since it parses them itself and nothing
    // else knows where they end.
    std::unique_ptr<PageRegion> region = options.regions->MakeRegion(viewType, source);
    if (!region) Damaged();
    region->Serialize(ar);
    return region;
}

}  // namespace

std::unique_ptr<AnalysisUnitRecord> AnalysisUnitRecord::Clone() const {
    auto copy = std::make_unique<AnalysisUnitRecord>();
    copy->analysisUnit = analysisUnit;
    copy->viewStyle = viewStyle;
    copy->hasStrip = hasStrip;
    for (const UnitTabRecord& tab : tabs) {
        UnitTabRecord& c = copy->tabs.emplace_back();
        c.title = tab.title;
        c.hasView = tab.hasView;
        c.source = tab.source;
        c.viewClass = tab.viewClass;
        // A tab owns its region through a unique_ptr, so the copy needs a region of its own; a tab
        // without one stays null.
        if (tab.region) c.region = tab.region->Clone();
        c.analysisUnit = tab.analysisUnit;
        c.unitNumber = tab.unitNumber;
        c.panel = tab.panel;
    }
    return copy;
}

void WriteUnitRecord(base::Archive& ar, const PageNode& leaf, uint16_t version) {
    // A leaf without a unit is written as a default record, which keeps the fields the reader
    // expects in place.
    static const AnalysisUnitRecord empty;
    const AnalysisUnitRecord& unit = leaf.unit ? *leaf.unit : empty;
    // The leaf's own fields were the shown content's; the unit's part comes after them.
    if (!leaf.hostedClass.empty()) WriteRegionPart(ar, nullptr, unit.analysisUnit);
    ar << unit.viewStyle;
    ar << uint8_t(unit.hasStrip ? 1 : 0);
    if (!unit.hasStrip) return;
    ar << uint8_t(unit.tabs.empty() ? 0 : 1);
    if (unit.tabs.empty()) return;
    ar << uint32_t(unit.tabs.size());
    for (const UnitTabRecord& tab : unit.tabs) {
        ar << tab.title;
        ar << uint8_t(tab.hasView ? 1 : 0);
        if (!tab.hasView) continue;
        // As for the leaf's page block, only the market class and exchange bits are kept.
        StockSourceItem source = tab.source;
        // For example 0x1101 is stored as 0x1100. The mask is applied to a copy, so the tab in
        // memory keeps its low byte.
        source.code.marketType &= 0xFF00;
        WriteSourceRecord(ar, source, version);
        ar << tab.viewClass;
        WriteRegionPart(ar, tab.region.get(), tab.analysisUnit);
        if (tab.viewClass == kRightPageClass) ar << tab.panel;
        ar << tab.unitNumber;
    }
}

std::unique_ptr<AnalysisUnitRecord> ReadUnitRecord(base::Archive& ar, const PageNode& leaf,
                                                   uint16_t version,
                                                   const PageFileOptions& options) {
    auto unit = std::make_unique<AnalysisUnitRecord>();
    if (!leaf.hostedClass.empty()) {
        uint8_t hasRegion = 0;
        ar >> hasRegion;
        if (hasRegion) Damaged();  // a unit shows its charts through its contents only
        ar >> unit->analysisUnit;
    } else {
        // Nothing was written here for such a leaf; the value was already read with the leaf's own
        // fields.
        unit->analysisUnit = leaf.analysisUnit;
    }
    uint8_t flag = 0;
    ar >> unit->viewStyle >> flag;
    unit->hasStrip = flag != 0;
    if (!unit->hasStrip) return unit;
    uint8_t hasItems = 0;
    ar >> hasItems;
    if (!hasItems) return unit;
    uint32_t count = 0;
    ar >> count;
    // The count comes from the file, so it is checked before reserve allocates for it.
    ar.CheckCount(count, kMinTabRecordBytes);
    unit->tabs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        UnitTabRecord& tab = unit->tabs.emplace_back();
        tab.title = ar.ReadString();
        uint8_t hasView = 0;
        ar >> hasView;
        tab.hasView = hasView != 0;
        if (!tab.hasView) continue;
        tab.source = ReadSourceRecord(ar, version);
        std::string name = ar.ReadString();
        // A unit inside a unit has a part this reader cannot bound; such a file is refused.
        if (name == kUnitClass) Damaged();
        // An unaccepted class leaves viewClass empty, but the rest of the tab is still read to
        // keep the stream in step.
        if (IsAcceptedViewClass(name)) tab.viewClass = name;
        tab.region = ReadRegion(ar, ViewTypeOfKind(tab.source.word), tab.source, options);
        ar >> tab.analysisUnit;
        // Tests the name from the file, not tab.viewClass, because the panel field is in the
        // stream even when the class was not accepted.
        if (name == kRightPageClass) ar >> tab.panel;
        ar >> tab.unitNumber;
    }
    return unit;
}
