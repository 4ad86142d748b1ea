// A K-line page as a technical region lays it out: the main price pane with a moving-average
// overlay in one figure group, and indicator panes under it, all sharing one data holder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "figure_fixtures.h"

namespace figures_test {

// One pane of the page, listed from top to bottom. An overlay takes no height of its own, and its
// place in the list decides which pane it covers. Only one other pane should leave the height at
// 0, as each such pane gets the whole rest.
struct PaneDesc {
    std::string formula;
    int height = 0;        // pixels; 0: the rest
    bool overlay = false;  // drawn over the pane before it
};

// Owns the panes and groups, and hands them plain pointers to its view, region and lists. A page
// must therefore stay where it was built, and outlive any pane pointer taken from it.
class KLinePage {
  public:
    KLinePage(int width, int height, std::vector<PaneDesc> panes, int zoomLevel = 4)
        : width_(width), height_(height), descs_(std::move(panes)) {
        region_.SetView(&view_);
        int top = 0;
        CDrawTechKLine* previous = nullptr;
        int fixed = 0;
        // Overlays do not count. With heights 0, 120 and 120 on a page of 600 this gives 240, and
        // the first pane gets the remaining 360.
        for (const PaneDesc& s : descs_) fixed += s.overlay ? 0 : s.height;
        for (size_t i = 0; i < descs_.size(); ++i) {
            const PaneDesc& s = descs_[i];
            int h = s.height ? s.height : height - fixed;
            ui::Rect r(0, top, width, top + h);
            // previous is the last pane that is not an overlay, so several overlays in a row cover
            // the same one. An overlay at the head of the list has nothing to cover and is laid
            // out as a normal pane.
            if (s.overlay && previous) r = previous->GetRect();
            auto pane = std::make_unique<CDrawTechKLine>(r, ui::Rect(), s.formula, zoomLevel,
                                                         nullptr, nullptr);
            // Must come before the pane joins a group, since groups record the id and groupOf
            // searches by it.
            if (i == 0) pane->SetFixedId(kMainPaneId, 2);
            pane->SetOverlayFigure(s.overlay);
            pane->SetView(&view_);
            pane->SetParentCut(&region_);
            pane->SetDataHolder(&region_.holder);
            pane->SetPriceFormat(kGoldUnit, 2, 0);
            CQXLinear* scale = pane->Scale();
            scale->AddStyle(kScaleTopMargin | kScaleFrame);
            Margins m = scale->GetMargins();
            m.top = 18;
            scale->SetMargins(m);
            scale->AddStyle(kScalePlainLabels);
            if (s.formula != "KLINE") scale->AddStyle(kScaleZeroLine);
            // The panes get the addresses of the lists and not copies, so a pane built early also
            // sees those added later.
            scale->SetObjectLists(&siblings_, &groups_);
            region_.Children().push_back(pane.get());
            siblings_.push_back(pane.get());
            if (s.overlay && previous) {
                // previous joined a group in an earlier pass, so groupOf finds one here.
                groupOf(previous)->AddMember(pane->GetId(), false);
            } else {
                auto group = std::make_unique<CDragObjManager>(r, &view_, &region_);
                group->AddMember(pane->GetId(), false);
                // The plain pointer is taken before the move below empties group.
                groups_.push_back(group.get());
                ownedGroups_.push_back(std::move(group));
                previous = pane.get();
                top += h;
            }
            pane->MoveRect(r, nullptr);
            // Comes last because the move leaves pane empty; the lists keep the plain pointer,
            // which stays valid.
            panes_.push_back(std::move(pane));
        }
        if (!panes_.empty()) panes_[0]->SetCaption("AU9999");
    }

    // Hands the records to every pane as a region does: the data source first.
    void SetBars(const std::vector<StockDay>& bars) {
        // The block below points into this copy, so the caller's vector may go away afterwards.
        bars_ = bars;
        region_.SetRecords(bars_);
        FillDataSource(bars_);
        DayDataBlock block;
        block.count = int(bars_.size());
        block.records = bars_.data();
        for (auto& pane : panes_) pane->SetDayData(block, &view_, 0);
    }
    // A pushed update of the last record.
    void PushLast(const StockDay& last) {
        // Replaces the last record and adds none, so SetBars must have delivered at least one
        // before. With 50 bars firstNew is 49.
        bars_.back() = last;
        region_.SetRecords(bars_);
        FillDataSource(bars_);
        DayDataBlock block;
        block.kind = kDayDataPushed;
        block.count = int(bars_.size());
        block.firstNew = int(bars_.size()) - 1;
        block.records = bars_.data();
        for (auto& pane : panes_) pane->SetDayData(block, &view_, 0);
    }

    // A zoom level for every pane, as the region's zoom step applies it.
    void SetZoomLevel(int level) {
        for (auto& pane : panes_) pane->SetZoomLevel(level, &view_, nullptr, -1);
    }

    void Draw(ui::DC* dc) {
        // Panes are drawn in list order, which puts an overlay on top of the pane it covers.
        for (auto& pane : panes_) pane->Draw(dc, ui::Rect(0, 0, width_, height_));
    }
    // The index counts overlays too and is not checked.
    CDrawTechKLine* Pane(size_t i) { return panes_[i].get(); }
    TestRegion& Region() { return region_; }
    TestView& View() { return view_; }
    const std::vector<StockDay>& Bars() const { return bars_; }

  private:
    CDragObjManager* groupOf(CDrawTechKLine* pane) {
        for (CDragObjManager* g : groups_)
            if (g->IsMember(pane->GetId())) return g;
        return nullptr;
    }

    int width_, height_;
    std::vector<PaneDesc> descs_;
    // View and region are declared before the panes and groups, so they are destroyed after them,
    // while nothing points to them any more.
    TestView view_;
    TestRegion region_;
    std::vector<StockDay> bars_;
    std::vector<std::unique_ptr<CDrawTechKLine>> panes_;
    std::vector<CQXMinuteFigure*> siblings_;
    std::vector<CDragObjManager*> groups_;
    std::vector<std::unique_ptr<CDragObjManager>> ownedGroups_;
};

}  // namespace figures_test
