// A damaged page file through the reader: it is refused or read, never crashes, and what was
// read is written and read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/archive.h"
#include "pages/page_file.h"

namespace {

// A region record of a label, as the chart cells of the tests store one.
class FuzzRegion : public PageRegion {
  public:
    void Serialize(base::Archive& ar) override {
        if (ar.IsStoring())
            ar << label_;
        else
            ar >> label_;
    }
    void Draw(ui::DC&, const ui::Rect&) override {}
    void SetSource(const StockSourceItem&) override {}
    std::unique_ptr<PageRegion> Clone() const override {
        return std::make_unique<FuzzRegion>(*this);
    }

  private:
    std::string label_;
};

class FuzzRegions : public PageRegionFactory {
  public:
    std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType, const StockSourceItem&) override {
        if (viewType != 4) return nullptr;
        return std::make_unique<FuzzRegion>();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzRegions regions;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Every page is read both as a plain page and as a split-view page of analysis units.
    for (bool unitLeaves : {false, true}) {
        PageFileOptions options{&regions};
        options.unitLeaves = unitLeaves;
        std::unique_ptr<PageNode> page = DecodePageFile(bytes, options, nullptr);
        if (!page) continue;
        const std::string again = EncodePageFile(*page);
        std::unique_ptr<PageNode> back = DecodePageFile(again, options, nullptr);
        if (!back || EncodePageFile(*back) != again) std::abort();
    }
    return 0;
}
