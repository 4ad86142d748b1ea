// A stand-in for the chart modules' root regions: it stores a label and a period, draws a framed
// chart area with its label, and is made for the chart view types only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/archive.h"
#include "pages/page_cells.h"
#include "ui/dc.h"
#include "ui/menu.h"

namespace pagestest {

// Calls leave their trace in the public lists and counters, and the answers come from public
// fields that a test sets beforehand. Nothing here resets either, so counts add up over the
// object's life.
class TestRegion : public PageRegion {
  public:
    explicit TestRegion(std::string label = "日K线", uint32_t period = 5)
        : label(std::move(label)), period(period) {}
    // Period goes before label in both directions, and the two branches must keep the same order.
    // The style, the source, the view type and the recorded calls are not stored.
    void Serialize(base::Archive& ar) override {
        if (ar.IsStoring())
            ar << period << label;
        else
            ar >> period >> label;
    }
    void Draw(ui::DC& dc, const ui::Rect& rect) override;
    void SetSource(const StockSourceItem& s) override { source = s; }
    // The copy constructor takes every field, so a clone starts with the recorded calls and preset
    // answers of its original, and the two then diverge.
    std::unique_ptr<PageRegion> Clone() const override {
        return std::make_unique<TestRegion>(*this);
    }
    void AddRequests(int, std::vector<RequestPacket>* packets,
                     std::vector<int16_t>* lengths) override {
        // The packet and its length are matched by position in the two lists, so each push here
        // needs the other. The four bytes are zeroed by the trailing parentheses.
        packets->push_back(RequestPacket(new uint8_t[4]()));
        lengths->push_back(4);
    }
    void OnAnswer(const CommData&) override { ++answers; }
    uint32_t GetRegionStyle() const override { return style; }
    void ModifyRegionStyle(uint32_t set, uint32_t clear) override {
        // Clearing comes after setting, so a bit in both masks ends up off: style 1 with set 6 and
        // clear 2 gives 7, then 5.
        style = (style | set) & ~clear;
    }
    int OnKeyDown(int key, int, int) override {
        keys.push_back(key);
        return keyAnswer;
    }
    int OnMouseMove(unsigned, ui::Point) override {
        ++moves;
        return 0;
    }
    int OnLButtonDblClk(unsigned, ui::Point) override {
        ++doubleClicks;
        return doubleClickAnswer;
    }
    int GetContextMenuId(int, ui::Point) override { return menuId; }
    int OnTypedEntry(const std::string& text) override {
        // Recorded before the comparison, so entries the region refuses are listed too.
        typed.push_back(text);
        return text == takesName ? 1 : 0;
    }
    bool ShowsMaGroup(const std::string& name) const override { return name == maGroup; }
    int OnViewMessage(int code, intptr_t record) override {
        // The record is kept as a bare number and never followed, so it may outlive what it refers
        // to.
        viewMessages.push_back({code, record});
        return 0;
    }
    void RebuildPanels(int kind) override { rebuilds.push_back(kind); }
    // Keeps the handle value, not the menu; the pointer is dereferenced and must not be null.
    void UpdateMenu(ui::Menu* menu) override { updatedMenus.push_back(menu->GetSafeHmenu()); }
    int ExportToFile(const char* path, int format, ui::HWND) override {
        // The path is copied into a string, so it must not be null; no file is written.
        exports.push_back({path, format});
        return 1;
    }
    bool IsCommandChecked(ui::UINT id) const override { return int(id) == checkedCommand; }
    int GetScaleModeCommand() const override { return scaleMode; }
    IndicatorPane GetIndicatorPane() const override { return indicatorPane; }
    bool HasExpertPane() const override { return expertPane; }
    bool AllowsLineCommands() const override { return lineCommands; }
    int GetFirstPanelCommand() const override { return firstPanel; }
    int checkedCommand = 0;
    int scaleMode = 0;
    IndicatorPane indicatorPane = IndicatorPane::kNone;
    bool expertPane = false;
    bool lineCommands = false;
    int firstPanel = 0;
    std::vector<std::pair<int, intptr_t>> viewMessages;
    std::vector<int> rebuilds;  // the view types the panels were laid out for
    std::vector<std::uintptr_t> updatedMenus;
    std::vector<std::pair<std::string, int>> exports;
    std::string label;
    int menuId = -1;
    std::string maGroup;
    uint32_t viewType = 0;
    uint32_t style = 0;
    int keyAnswer = 0;
    int doubleClicks = 0;
    int doubleClickAnswer = 0;
    std::vector<int> keys;
    std::string takesName;  // the typed entry the region takes
    std::vector<std::string> typed;
    uint32_t period;
    StockSourceItem source;
    int answers = 0;
    int moves = 0;
};

// View types 3 (intraday), 4 and 5 (technical analysis) get a region; others none.
class TestRegionFactory : public PageRegionFactory {
  public:
    std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType, const StockSourceItem&) override {
        // Both ends are included: 3 and 5 get a region, 2 and 6 get null, which callers must
        // expect.
        if (viewType < 3 || viewType > 5) return nullptr;
        // The explicit arguments override the constructor's defaults, so label and period stay
        // empty and 0 until Serialize loads them or a test sets them.
        auto region = std::make_unique<TestRegion>(std::string(), 0);
        region->viewType = viewType;
        return region;
    }
};

}  // namespace pagestest
