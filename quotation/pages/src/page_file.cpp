/*
 * Turns a page's tree of split panes and leaves into the bytes of a page file and back. The file
 * holds a view count, a version, the nodes with each parent before its panes, an optional
 * combination record and the placement. The node stream has no overall length or field tags, so a
 * reader must take exactly what its writer put down, in the same order. The node readers report
 * damage by throwing, and DecodeFile turns that into a null tree with an error text. LoadPageFile
 * and DecodePageFile lead into it, while saving encodes the whole page before it touches the file.
 */
#include "pages/page_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/archive.h"
#include "base/file.h"

namespace {

// Names are matched exactly, including case. A leaf with another name is still read in full but
// ends up with no hosted class.
constexpr std::array<std::string_view, 10> kAcceptedViewClasses = {
    "CViewQuote",       "CViewReport", "CViewMulti",  "CViewMenuPage",         "CViewDetail",
    "CViewReportAnalysis", "CQXSplitViewBase", "CViewRight", "CQXHtmlView", "CQXGraphicFinanceView"};

// The right-panel page's view part ends with the panel it shows.
constexpr std::string_view kRightPanelViewClass = "CViewRight";

constexpr uint16_t kDocumentViews = 1;
constexpr uint8_t kFirstPaneMarker = 1;
constexpr uint8_t kSecondPaneMarker = 2;
constexpr uint8_t kNoPaneMarker = 0;

// Only the market class and exchange bits of a page block's market word are kept.
uint16_t PageMarketWord(uint16_t market) { return market & 0xFF00; }

[[noreturn]] void Damaged() { throw base::ArchiveException(base::kArchiveEndOfFile); }

void WriteNode(base::Archive& ar, const PageNode& node, uint16_t version) {
    StockSourceItem source = node.source;
    // Masked in the local copy, as the node is const: a market word of 0x1234 is written as
    // 0x1200.
    source.code.marketType = PageMarketWord(source.code.marketType);
    ar << node.viewType << static_cast<uint32_t>(node.split);
    WriteSourceRecord(ar, source, version);
    if (node.IsLeaf()) {
        ar << node.hostedClass;
        ar << uint8_t(node.region ? 1 : 0);
        if (node.region) node.region->Serialize(ar);
        ar << node.analysisUnit;
        if (node.hostedClass == kRightPanelViewClass) ar << node.rightPanel;
        // No marker announces the unit record. The reader expects one on each leaf or on none,
        // according to unitLeaves, so the leaves of one page must all have a unit or all lack one.
        if (node.unit) WriteUnitRecord(ar, node, version);
        ar << node.unitNumber;
        return;
    }
    for (uint32_t w : node.geometry) ar << w;
    ar << node.unitNumber;
    ar << (node.first ? kFirstPaneMarker : kNoPaneMarker);
    if (node.first) WriteNode(ar, *node.first, version);
    ar << (node.second ? kSecondPaneMarker : kNoPaneMarker);
    if (node.second) WriteNode(ar, *node.second, version);
}

std::unique_ptr<PageNode> ReadNode(base::Archive& ar, uint16_t version,
                                   const PageFileOptions& options, int depth) {
    // Bounds the recursion, so a damaged file cannot nest panes until the stack runs out. The root
    // is depth 0, and a node at exactly kMaxPaneDepth is still accepted.
    if (depth > kMaxPaneDepth) Damaged();
    auto node = std::make_unique<PageNode>();
    uint32_t split = 0;
    ar >> node->viewType >> split;
    // Checked while still a plain number, since a value beyond kColumns would match no SplitKind
    // and the fields that follow could not be told apart.
    if (split > static_cast<uint32_t>(SplitKind::kColumns)) Damaged();
    node->split = static_cast<SplitKind>(split);
    node->source = ReadSourceRecord(ar, version);
    if (node->IsLeaf()) {
        std::string name = ar.ReadString();
        // Decided from the name in the file before it is moved away, because this name determines
        // whether a panel field follows further down.
        const bool rightPanel = name == kRightPanelViewClass;
        // A name this program does not know creates no view; the rest still belongs to the page.
        if (IsAcceptedViewClass(name)) node->hostedClass = std::move(name);
        uint8_t hasRegion = 0;
        ar >> hasRegion;
        if (hasRegion) {
            // The region record has no length: without a region to read it into, the rest of
            // the stream cannot be found, so the file is refused rather than misread.
            if (!options.regions) Damaged();
            node->region = options.regions->MakeRegion(node->viewType, node->source);
            if (!node->region) Damaged();
            node->region->Serialize(ar);
        }
        ar >> node->analysisUnit;
        if (rightPanel) ar >> node->rightPanel;
        if (options.unitLeaves) node->unit = ReadUnitRecord(ar, *node, version, options);
        ar >> node->unitNumber;
        return node;
    }
    for (uint32_t& w : node->geometry) ar >> w;
    ar >> node->unitNumber;
    uint8_t marker = 0;
    ar >> marker;
    // Any nonzero marker counts as a pane, although the writer uses 1 for the first and 2 for the
    // second.
    if (marker) node->first = ReadNode(ar, version, options, depth + 1);
    ar >> marker;
    if (marker) node->second = ReadNode(ar, version, options, depth + 1);
    // A pane the file leaves out is an empty cell, as a new split makes it; where the page's
    // leaves are units, the cell is an empty unit, so that the page is written back readable.
    for (std::unique_ptr<PageNode>* pane : {&node->first, &node->second}) {
        if (*pane) continue;
        *pane = std::make_unique<PageNode>();
        if (options.unitLeaves) (*pane)->unit = std::make_unique<AnalysisUnitRecord>();
    }
    return node;
}

}  // namespace

// Stores the float's bit pattern, not its rounded value: 0.5 becomes 0x3F000000, and UnpackRatio
// gives exactly 0.5 back.
uint32_t PackRatio(float ratio) { return std::bit_cast<uint32_t>(ratio); }
float UnpackRatio(uint32_t word) { return std::bit_cast<float>(word); }

bool IsAcceptedViewClass(std::string_view name) {
    for (std::string_view accepted : kAcceptedViewClasses)
        if (accepted == name) return true;
    return false;
}

// Region, unit and both panes are cloned in turn, so the copy shares none of these objects with
// the original. A field added to PageNode has to be added here too, or copies lose it without
// notice.
std::unique_ptr<PageNode> PageNode::Clone() const {
    auto copy = std::make_unique<PageNode>();
    copy->viewType = viewType;
    copy->split = split;
    copy->source = source;
    copy->hostedClass = hostedClass;
    if (region) copy->region = region->Clone();
    copy->analysisUnit = analysisUnit;
    copy->rightPanel = rightPanel;
    copy->unitNumber = unitNumber;
    if (unit) copy->unit = unit->Clone();
    std::memcpy(copy->geometry, geometry, sizeof geometry);
    if (first) copy->first = first->Clone();
    if (second) copy->second = second->Clone();
    copy->combination = combination;
    return copy;
}

// ReadTopPageStream uses this to tell a combination from a placement, whose first word is its
// length. A new mode must therefore never equal PagePlacement::kLength.
bool IsCombinationMode(uint32_t mode) {
    return mode == 256 || mode == 512 || mode == 1024 || mode == 2048 || mode == 4096;
}

// The four geometry words change order with the split. Rows hold ratio, first, cross, second;
// columns hold first, ratio, second, cross. For columns, {400, 0x3F000000, 300, 600} gives first
// 400, ratio 0.5, second 300 and cross 600. A node that is not split returns the default geometry.
PaneGeometry GetPaneGeometry(const PageNode& node) {
    PaneGeometry g;
    if (node.split == SplitKind::kRows) {
        g.ratio = UnpackRatio(node.geometry[0]);
        g.firstSize = node.geometry[1];
        g.crossSize = node.geometry[2];
        g.secondSize = node.geometry[3];
    } else if (node.split == SplitKind::kColumns) {
        g.firstSize = node.geometry[0];
        g.ratio = UnpackRatio(node.geometry[1]);
        g.secondSize = node.geometry[2];
        g.crossSize = node.geometry[3];
    }
    return g;
}

// Must mirror GetPaneGeometry word for word. On a node that is not split it changes nothing.
void SetPaneGeometry(PageNode& node, const PaneGeometry& g) {
    if (node.split == SplitKind::kRows) {
        node.geometry[0] = PackRatio(g.ratio);
        node.geometry[1] = g.firstSize;
        node.geometry[2] = g.crossSize;
        node.geometry[3] = g.secondSize;
    } else if (node.split == SplitKind::kColumns) {
        node.geometry[0] = g.firstSize;
        node.geometry[1] = PackRatio(g.ratio);
        node.geometry[2] = g.secondSize;
        node.geometry[3] = g.crossSize;
    }
}

void WriteSourceRecord(base::Archive& ar, const StockSourceItem& source, uint16_t version) {
    ar << source.word << source.kind << source.code.marketType;
    ar << source.code.GetCode();
    // The name goes out as its whole fixed-size array, padding included, whereas the code before
    // it is written as a string.
    ar.Write(source.name, sizeof source.name);
    if (version > 0)
        for (uint16_t market : source.markets) ar << market;
}

StockSourceItem ReadSourceRecord(base::Archive& ar, uint16_t version) {
    StockSourceItem source;
    ar >> source.word >> source.kind >> source.code.marketType;
    // Masked on reading as well, so a file with other bits set yields the same word as one written
    // here.
    source.code.marketType = PageMarketWord(source.code.marketType);
    const std::string code = ar.ReadString();
    // A longer code is cut to kPageCodeChars; a shorter one leaves the rest of the field as it was
    // constructed.
    std::memcpy(source.code.code, code.data(), std::min(code.size(), kPageCodeChars));
    // A raw Read tells of a short stream only through its count, so the count is checked here.
    if (ar.Read(source.name, sizeof source.name) != sizeof source.name) Damaged();
    // Version 0 records end at the name; their markets keep the constructed values.
    if (version > 0)
        for (uint16_t& market : source.markets) ar >> market;
    return source;
}

void WritePageStream(base::Archive& ar, const PageNode& node, uint16_t version) {
    WriteNode(ar, node, version);
}

std::unique_ptr<PageNode> ReadPageStream(base::Archive& ar, uint16_t version,
                                         const PageFileOptions& options) {
    return ReadNode(ar, version, options, 0);
}

void WriteTopPageStream(base::Archive& ar, const PageNode& node, uint16_t version) {
    WritePageStream(ar, node, version);
    // Only the top node's combination is stored. WriteNode ignores the field, so one set on an
    // inner pane is not saved.
    if (!node.combination) return;
    ar << node.combination->mode;
    if (node.combination->mode == kCombinationWithInstrument) {
        StockUserInfo first = node.combination->first;
        first.Serialize(ar);
    }
}

std::unique_ptr<PageNode> ReadTopPageStream(base::Archive& ar, uint16_t version,
                                            const PageFileOptions& options) {
    std::unique_ptr<PageNode> page = ReadPageStream(ar, version, options);
    // Too few bytes for a mode word means there is no combination; what remains is left to the
    // caller.
    if (ar.BytesLeft() < sizeof(uint32_t)) return page;
    // The mode can only be recognised by reading it, so the position is kept to step back if the
    // word belongs to the placement.
    const int64_t at = ar.GetPosition();
    uint32_t mode = 0;
    ar >> mode;
    if (!IsCombinationMode(mode)) {
        ar.Seek(at);  // the placement's first word
        return page;
    }
    CombinationRecord record;
    record.mode = mode;
    if (mode == kCombinationWithInstrument) record.first.Serialize(ar);
    page->combination = record;
    return page;
}

void WritePlacement(base::Archive& ar, const PagePlacement& p) {
    ar << p.length << p.flags << p.showCommand << p.minX << p.minY << p.maxX << p.maxY << p.left
       << p.top << p.right << p.bottom;
}

// All fields are read even when the placement is then dropped, because DecodeFile checks
// afterwards that the archive is at its end.
void ReadPlacement(base::Archive& ar, PagePlacement* out) {
    PagePlacement p;
    ar >> p.length >> p.flags >> p.showCommand >> p.minX >> p.minY >> p.maxX >> p.maxY >> p.left >>
        p.top >> p.right >> p.bottom;
    // A placement of another size is nobody's: the page opens where the frame puts it.
    if (out && p.length == PagePlacement::kLength) *out = p;
}

std::string EncodePageFile(const PageNode& page, const PagePlacement& placement) {
    std::string out;
    base::Archive ar(&out);
    ar << kDocumentViews << kPageFileVersion;
    WriteTopPageStream(ar, page, kPageFileVersion);
    WritePlacement(ar, placement);
    // Closed before the string is returned, so that bytes the archive may still be holding reach
    // it.
    ar.Close();
    return out;
}

namespace {

std::unique_ptr<PageNode> DecodeFile(std::string_view bytes, const PageFileOptions& options,
                                     std::string* error, PagePlacement* placement) {
    auto fail = [&](const char* why) -> std::unique_ptr<PageNode> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() > kMaxPageFileBytes) return fail("页面文件过大");
    try {
        base::Archive ar(bytes);
        int16_t views = 0;
        uint16_t version = 0;
        ar >> views >> version;
        if (views != kDocumentViews) return fail("页面文件与页面不符");
        std::unique_ptr<PageNode> page = ReadTopPageStream(ar, version, options);
        if (ar.BytesLeft() != 0) ReadPlacement(ar, placement);
        // Leftover bytes mean the fields were read out of step with the writer, so a tree that
        // looks complete is still refused.
        if (ar.BytesLeft() != 0) return fail("页面文件已损坏");
        return page;
    } catch (const base::ArchiveException&) {
        return fail("页面文件已损坏");
    } catch (const std::bad_alloc&) {
        // A damaged length can ask for more memory than there is; that counts as a damaged file
        // instead of ending the load with an exception.
        return fail("页面文件已损坏");
    }
}

}  // namespace

std::unique_ptr<PageNode> DecodePageFile(std::string_view bytes, const PageFileOptions& options,
                                         std::string* error, PagePlacement* placement) {
    // Both attempts fill this local, and the caller's placement changes only once a tree has been
    // read.
    PagePlacement read = placement ? *placement : PagePlacement();
    std::unique_ptr<PageNode> page = DecodeFile(bytes, options, error, &read);
    if (!page && options.unitLeaves) {
        // A split-view page saved before its leaves were units holds plain cells: it is read as
        // such (its leaves start as empty units) rather than refused.
        PageFileOptions plain = options;
        plain.unitLeaves = false;
        // Reset, so that nothing the first attempt read carries over into the second.
        read = placement ? *placement : PagePlacement();
        // Kept apart so that, if both attempts fail, the caller sees the error of the first one,
        // which used the page's real options.
        std::string plainError;
        page = DecodeFile(bytes, plain, &plainError, &read);
        if (page && error) error->clear();
    }
    if (page && placement) *placement = read;
    return page;
}

bool SavePageFile(const std::string& path, const PageNode& page, std::string* error,
                  const PagePlacement& placement) {
    base::FileError err;
    // The encoded bytes are complete before the call begins, so a failure while encoding never
    // touches the existing file.
    if (!base::AtomicReplaceFile(path, EncodePageFile(page, placement), &err)) {
        if (error) *error = err.Describe();
        return false;
    }
    return true;
}

std::unique_ptr<PageNode> LoadPageFile(const std::string& path, const PageFileOptions& options,
                                       std::string* error, PagePlacement* placement) {
    base::FileStatus status;
    base::FileError err;
    if (!base::File::GetStatus(path, &status, &err)) {
        if (error) *error = err.Describe();
        return nullptr;
    }
    // The size is checked before reading, so an oversized file is not pulled into memory.
    // DecodeFile checks again, since bytes also reach it without passing through here. A folder
    // gets the same error text.
    if (status.isFolder || status.size > kMaxPageFileBytes) {
        if (error) *error = "页面文件过大";
        return nullptr;
    }
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes, &err)) {
        if (error) *error = err.Describe();
        return nullptr;
    }
    return DecodePageFile(bytes, options, error, placement);
}
