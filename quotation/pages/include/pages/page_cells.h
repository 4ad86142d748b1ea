// What a cell of a page holds besides its layout: the root region of a chart cell. Regions come
// from the chart modules; the page only stores, draws and hands them their data through this
// narrow interface, so tests and early builds can plug in stand-ins.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/chart_object.h"

#include "formula/shared_records.h"
#include "ui/types.h"

namespace base {
class Archive;
}
namespace ui {
class DC;
class Window;
}

class PageRegion {
  public:
    virtual ~PageRegion() = default;
    // Writes or reads the region's record inside the page stream; the record has no length of
    // its own, so the reader must consume exactly what the writer produced.
    virtual void Serialize(base::Archive& ar) = 0;
    virtual void Draw(ui::DC& dc, const ui::Rect& rect) = 0;
    virtual void SetSource(const StockSourceItem& source) = 0;
    // The same region with the same record: used when a cell is copied.
    virtual std::unique_ptr<PageRegion> Clone() const = 0;
    // Data: the region's requests join the page's (sent together under one sequence), and
    // every checked answer of the page reaches it.
    virtual void AddRequests(int /*kind*/, std::vector<RequestPacket>* /*packets*/,
                             std::vector<int16_t>* /*lengths*/) {}
    virtual void OnAnswer(const CommData& /*answer*/) {}
    // The cell window the region shows in (null when it leaves it), and the page's refresh: a
    // region that asks for its own data does so here.
    virtual void AttachWindow(ui::Window* /*cell*/) {}
    virtual void RequestData() {}
};

// Makes the root region of a chart cell for its view type and page block; null when that view
// type has no region (then a stored region record cannot be read and the file is refused).
class PageRegionFactory {
  public:
    virtual ~PageRegionFactory() = default;
    virtual std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType,
                                                   const StockSourceItem& source) = 0;
};
