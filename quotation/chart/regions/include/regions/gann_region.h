// The region of the Gann analysis pages: it hosts one Gann tool, the square or the hexagon as
// the page asks, gives it the starting price of the page's instrument and passes mouse, keys,
// menus and tips on to it. It asks for no data of its own.
#pragma once

#include <cstdint>
#include <string>

#include "chart/page_source.h"
#include "regions/gann_tools.h"
#include "regions/region_base.h"

// The low byte of the page parameter's kind word that chooses the tool.
inline constexpr uint8_t kGannPageSquare = 'p';
inline constexpr uint8_t kGannPageHexagon = 'q';

class CCutGannAnalysis : public CCutRegion {
    BASE_RUNTIME_CLASS(CCutGannAnalysis, CCutRegion, 1)

  public:
    CCutGannAnalysis();
    CCutGannAnalysis(CQXView* view, const StockUserInfo* instrument);

    int EditParameters() override;
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonUp(unsigned flags, int x, int y, CQXView* view) override;
    int OnMouseMove(unsigned flags, int x, int y, CQXView* view) override;
    int OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) override;
    void RequestData() override;
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) override;
    // Shows the tool's tip for the point the pointer last moved to; 0 when it shows nothing.
    int ShowInfoMine(int flag) override;
    int GetContextMenuId(int x, int y) override;
    int HitTest(int x, int y, CQXView* view, int extra) override;
    int ChangeStock(const StockUserInfo* instrument) override;
    // The page shows the region again: takes the parameter and makes the tool it asks for.
    void TakePageSource(const StockSourceItem& source) override;

    // The region's help text, else the tool's.
    std::string GetHelpTextAt(ui::Point point) const;
    void SetPageParam(const StockSourceItem* source);
    // Hides the current tool and takes (or makes) the one of the page parameter's kind, with
    // its starting price from the instrument when there is one.
    void MakeTool(const StockUserInfo* instrument, CQXView* view);

    CDrawGannBase* GetTool() const { return tool_; }
    const GannPointTip& GetDataTip() const { return tip_; }
    const StockSourceItem& GetPageParam() const { return pageParam_; }

  private:
    CDrawGannBase* FindTool(uint32_t id, GannToolKind kind) const;

    GannPointTip tip_;
    CDrawGannBase* tool_ = nullptr;  // one of the figures
    StockSourceItem pageParam_;
};
