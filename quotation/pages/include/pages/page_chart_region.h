// A chart cell's region: the region the chart modules make for the cell's kind (the K-line with
// its indicator panes, or the intraday trend) over a chart view bound to the cell's window and
// its page frame. The region asks for its own data; the page hands it every answer and push.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "chart/region_base.h"
#include "figures/tech_kline.h"
#include "pages/cut_page.h"

// View types of chart cells, as the cut page names the chart a page kind shows (the K-line of
// kind 105, the intraday trend of kind 96).
inline constexpr uint32_t kTechAnalysisViewType = 4;
inline constexpr uint32_t kIntradayTrendViewType = 3;
// The right panel's region manager, and the panel sets it starts with.
inline constexpr uint32_t kRightManagerViewType = 10;
inline constexpr int kRightPanelsTrend = 3;
inline constexpr int kRightPanelsTechAnalysis = 4;

// The region kind a chart cell's view type holds; false for a view type without one.
bool RegionKindOfViewType(uint32_t viewType, RegionKind* kind);

class ChartCellView;
class CQXMinuteFigure;
class CQXView;
struct StockDay;

// What the page hands its statistics dialog for a range a region marked.
struct RangeStatisticsRequest {
    const StockUserInfo* instrument = nullptr;
    RangeStatistics range;
    // The K-line's bars (the dialog's bar form); none for the intraday trend (its tick form).
    const StockDay* bars = nullptr;
    int barCount = 0;
    // Bars of day periods: the range is chosen with date pickers, else shown as fixed times.
    bool pickers = false;
};
// The dialogs set the opener at start-up; without one the command shows nothing.
using RangeStatisticsOpener = std::function<void(const RangeStatisticsRequest&)>;
void SetRangeStatisticsOpener(RangeStatisticsOpener opener);
// The list of a figure's drawn lines (the figure's line command 4 asks the view for 30114), run
// over the chart cell with the view its line commands take; without an opener nothing opens.
using DrawLineListOpener = std::function<void(CQXMinuteFigure* figure, CQXView* view, ui::Window* cell)>;
void SetDrawLineListOpener(DrawLineListOpener opener);

class PageChartRegion : public PageRegion {
  public:
    // A region of the kind for the source's instrument (none when the instrument tables do not
    // hold it); Region() is null when the chart modules make no region of the kind.
    PageChartRegion(RegionKind kind, const StockSourceItem& source);
    ~PageChartRegion() override;

    void Serialize(base::Archive& ar) override;
    void Draw(ui::DC& dc, const ui::Rect& rect) override;
    void SetSource(const StockSourceItem& source) override;
    std::unique_ptr<PageRegion> Clone() const override;
    void OnAnswer(const CommData& answer) override;
    void AttachWindow(ui::Window* cell) override;
    void RequestData() override;
    int GetPeriodKind() const override;
    void ReloadPeriod(int kind) override;
    int OnTypedEntry(const std::string& text) override;
    void WritePageInfo(std::string* block) const override;
    void InitFromPageInfo(const std::string& block) override;
    int OnLineCommand(int command) override;
    CDrawLine* GetCurrentDrawLine() const override;
    bool ShowIndexInPanel(const StockUserInfo* index) override;
    void RebuildPanels(int viewType) override;

    // Input, as a page view hands it to its chart objects: keys first to every object of the
    // cell (`OnViewKeyDown`), then to the region; the region's hit check follows the mouse and
    // the region gets every button and move.
    int OnKeyDown(int key, int repeat, int flags) override;
    int OnCharacter(int ch, int repeat, int flags) override;
    int OnLButtonDown(unsigned flags, ui::Point point) override;
    int OnLButtonUp(unsigned flags, ui::Point point) override;
    void SaveUserDrawings() override;
    void SetDrawTool(int tool) override;
    int OnLButtonDblClk(unsigned flags, ui::Point point) override;
    int OnRButtonDown(unsigned flags, ui::Point point) override;
    int OnRButtonUp(unsigned flags, ui::Point point) override;
    int OnMouseMove(unsigned flags, ui::Point point) override;
    int OnCommand(ui::UINT id) override;
    // "区间统计" of the menus: the statistics dialog on the chart without a marked range.
    void ShowRangeStatistics();
    // The star chart's choices (its field pair, its axes) show a check.
    bool IsCommandChecked(ui::UINT id) const override;
    int OnViewMessage(int code, intptr_t record) override;
    int GetContextMenuId(int code, ui::Point point) override;
    std::string ReturnItemText() const override;
    void UpdateMenu(ui::Menu* menu) override;
    uint32_t GetRegionStyle() const override;
    void ModifyRegionStyle(uint32_t set, uint32_t clear) override;
    void SetLowerChartKind(int kind) override;
    // The chart's own export of what it shows (its bars as text).
    int ExportToFile(const char* path, int format, ui::HWND window) override {
        return region_ ? region_->ExportToFile(path, format, window) : 0;
    }

    // Shows the instrument (a new instrument clears the bars) and asks for its data.
    bool ShowStock(StockUserInfo* record);
    RegionKind Kind() const { return kind_; }
    CCutBase* Region() const { return region_.get(); }
    CQXView* View() const;

  private:
    void Layout(const ui::Rect& rect);
    // The key offered to every visible object of the cell (`OnViewKeyDown`): the first answer
    // that is not 0.
    int OfferToObjects(int key, int repeat, int flags);
    // The region took another instrument by itself: the cell's parameter takes it too.
    void FollowInstrument(StockUserInfo* instrument);
    // A point of the page's logical coordinates in the cell window's client coordinates.
    ui::Point ToCell(ui::Point logical) const;

    RegionKind kind_;
    StockSourceItem source_;
    std::unique_ptr<ChartCellView> view_;
    std::unique_ptr<CCutBase> region_;
    ui::Rect laidOut_;
    int pressHandle_ = 0;  // the hit check's answer to the left press, while it is held
};
