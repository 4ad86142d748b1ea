// The base of every region of a chart page: it owns the figures drawn inside it and its helper
// objects (splitters), keeps an optional zoomed figure, two cursor tips and an optional title
// box, hands mouse input to the child under the cursor, passes answers on to its figures,
// formats minute times and writes its instrument into the page file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/region_base.h"
#include "ui/types.h"

class CDrawTip;

// Cursor tip styles: the time tip on the time axis and the value tip beside the value axis.
inline constexpr uint32_t kCursorTipTime = 0x2000;
inline constexpr uint32_t kCursorTipValue = 0x4000;

// Title-box size and the chart option that pins a box of title kind bit 4 to the right edge.
inline constexpr int kTitleBoxWidth = 267;
inline constexpr int kTitleBoxHeight = 136;
inline constexpr uint64_t kChartOptionTitleBoxRight = 0x100000;

// Figure style of a figure drawn as selected in the page's top region.
inline constexpr uint32_t kStyleTopSelected = 0x100000;

// Formats of minute time texts.
enum class MinuteTimeFormat : int { Packed = 0, DateTime = 1, Clock = 3, ClockDayOffset = 4 };

class CCutRegion : public CCutBase {
    BASE_RUNTIME_CLASS(CCutRegion, CCutBase, 0)

  public:
    CCutRegion();
    CCutRegion(const ui::Rect& rect, CQXView* view);
    ~CCutRegion() override;

    // ---- replaced operations of the object base ----
    void Serialize(base::Archive& ar) override;
    void DeleteContents() override;
    void RecalcPosition() override;
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) override;
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;
    int AttachView(CQXView* view, int addSelf) override;
    int EndInteractMode() override;
    void SetInteractMode(int mode) override { interactMode_ = mode; }
    int GetMode() const override { return scaleMode_; }
    void OnCommData(const CommData* data, CQXView* view) override;
    void OnCommDataEx(const CommData* data, CQXView* view) override;

    // ---- operations of every region ----
    // The formula library recompiled (the "Compile Update Data" broadcast).
    virtual void OnCompileUpdate(CQXView* view, int code, intptr_t data);
    virtual int RecalcLayout(const ui::Rect& rect, CQXView* view, int flag);
    virtual bool IsZoomed() const { return zoomed_ != nullptr; }
    virtual void ShowOnlyChild(CQXBase* child);
    virtual void ToggleZoom(CQXBase* child, ui::Point point);
    virtual int AddToView(CQXBase* child);
    virtual void RemoveFromView(int keep, int removeSelf);
    virtual void ClearFigureSelection();
    virtual void ModifyScaleStyle(uint32_t set, uint32_t clear);
    virtual int RouteContextMenu(unsigned flags, ui::Point point);
    virtual void MoveCursorTo(int /*index*/, int /*y*/, CQXView*) {}
    virtual void ApplyPendingOverlay() {}
    virtual void OnOverlayInstrumentChange(StockUserInfo*) {}
    virtual bool HasPendingOverlay() const { return pendingOverlay_ != nullptr; }
    virtual bool HasOverlays() const { return false; }
    virtual void SetTitleStyle(const void* barData, int titleKind, int fill);
    virtual void PlaceTitleBox(bool show, const ui::Rect& rect);
    virtual int GetCursorIndex() const { return -1; }
    virtual CQXBase* GetTopFigure() const { return nullptr; }
    virtual CQXBase* GetBottomFigure() const { return nullptr; }
    virtual CQXBase* GetHoverFigure() const { return nullptr; }
    virtual int GetValuePoint(CQXBase*, int, ui::Point*) { return 0; }
    virtual int OnRangeSelected(const ui::Rect&) { return 0; }

    // The clock text of a minute index of the region's instrument; empty when there is none.
    std::string FormatMinuteTime(int minuteIndex, MinuteTimeFormat format) const;
    // The first visible figure, in drawing order, whose rectangle holds the point.
    CQXBase* FindFigureAt(ui::Point point) const;

    CQXBase* GetZoomedChild() const { return zoomed_; }
    CDrawTip* GetTimeTip() const { return timeTip_.get(); }
    CDrawTip* GetValueTip() const { return valueTip_.get(); }
    CQXDrawObj* GetTitleBox() const { return titleBox_.get(); }
    int GetTitleKind() const { return titleKind_; }
    const std::vector<std::unique_ptr<CQXBase>>& Figures() const { return figures_; }
    const std::vector<std::unique_ptr<CQXBase>>& Helpers() const { return helpers_; }

    // The process-wide position of the title box, moved when the user drags a box.
    static ui::Rect& TitleBoxPosition();

  protected:
    // Takes the figure (or helper) into the region's array and its children list.
    CQXBase* AddFigure(std::unique_ptr<CQXBase> figure);
    CQXBase* AddHelper(std::unique_ptr<CQXBase> helper);
    // Deletes every figure and helper object (out of the view, the children list and the arrays).
    void RemoveFiguresAndHelpers();
    // Deletes one figure or helper object the same way.
    void DeleteFigure(CQXBase* figure);
    void DeleteHelper(CQXBase* helper);
    void CreateCursorTips(CQXView* view);
    void CreateTitleBox(int titleKind);
    // The title box of a kind with its rows built for the view; the regions that show one
    // give it, the base none.
    virtual std::unique_ptr<CQXDrawObj> MakeTitleBox(const ui::Rect& rect, int titleKind);
    // Fills the box with the values of one bar.
    virtual void FillTitleBox(CQXDrawObj* /*box*/, const void* /*barData*/, int /*fill*/) {}
    void SetWantsCursorTips(bool wants) { wantsCursorTips_ = wants; }
    void SetTitleKind(int kind) { titleKind_ = kind; }
    void SetStoredScaleMode(int mode) { scaleMode_ = mode; }
    int GetInteractMode() const { return interactMode_; }

    StockUserInfo* pendingOverlay_ = nullptr;
    ui::Point cursorPoint_;
    ui::Point crossPoint_;

  private:
    template <typename Call>
    int RouteToChild(ui::Point point, bool (*qualifies)(CQXBase*), Call call);
    void RemoveFromViewList(CQXBase* object);

    std::unique_ptr<CDrawTip> timeTip_;
    std::unique_ptr<CDrawTip> valueTip_;
    std::unique_ptr<CQXDrawObj> titleBox_;
    CQXBase* zoomed_ = nullptr;  // one of the children
    int32_t scaleMode_ = -1;
    int32_t interactMode_ = 0;
    bool wantsCursorTips_ = false;
    int32_t titleKind_ = 0;
    std::vector<std::unique_ptr<CQXBase>> helpers_;
    std::vector<std::unique_ptr<CQXBase>> figures_;
};
