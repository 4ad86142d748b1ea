// What chart objects and page switching use of the page regions: the region base with its
// notice of a moved child and the calls with which a view hands an existing region a new page,
// and the factory through which page switching makes the regions of each kind.
#pragma once

#include "chart/drawing_object.h"
#include "chart/page_source.h"

class CCutBase : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CCutBase, CQXDrawObj)

  public:
    using CQXDrawObj::CQXDrawObj;
    // A technical-analysis region switched to another instrument and period.
    virtual void ChangeTechPage(int /*period*/, StockUserInfo* /*instrument*/, CQXView*, int) {}
    // The trend mode and price scale of an intraday region.
    virtual void SetGoldContractScale(int /*mode*/, int) {}
    // A region that shows a page source (index pages, star field, Gann) takes it.
    virtual void TakePageSource(const StockSourceItem&) {}
};

// The regions a view can make; each is made with an empty rectangle for the view.
enum class RegionKind {
    TechAnalysis,
    Trend,
    IndexTrend,
    IndexAdl,
    MulIndex,
    IndexCompare,
    RightManager,
    BasicInfo,
    StarField,
    Gann
};

struct RegionRequest {
    RegionKind kind = RegionKind::TechAnalysis;
    CQXView* view = nullptr;
    StockUserInfo* instrument = nullptr;
    const StockSourceItem* source = nullptr;
    int mode = 0;        // technical analysis: the mode byte; trend and star field: the style
    int period = 0;      // technical analysis: the period byte
    int layoutKind = 0;  // technical analysis and right-side manager
    int flag = 0;        // technical analysis; index ADL/BBI: the page code
};

class RegionFactory {
  public:
    virtual ~RegionFactory() = default;
    // A new region owned by the caller, null when it cannot be made.
    virtual CCutBase* CreateRegion(const RegionRequest& request) = 0;
};
// The process's region factory (set by the page regions at start-up); null: none is made.
void SetRegionFactory(RegionFactory* factory);
RegionFactory* GetRegionFactory();
