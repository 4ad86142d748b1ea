// What a cell of a page holds besides its layout: the root region of a chart cell. Regions come
// from the chart modules; the page only stores, draws and hands them their data through this
// narrow interface, so tests and early builds can plug in stand-ins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "formula/shared_records.h"
#include "ui/types.h"

namespace base {
class Archive;
}
namespace ui {
class DC;
class Menu;
class Window;
}

class CDrawLine;
enum class IndicatorPane { kNone, kShown, kHidden };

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

    // Style bits of the region (kRegionStyle...).
    virtual uint32_t GetRegionStyle() const { return 0; }
    virtual void ModifyRegionStyle(uint32_t /*set*/, uint32_t /*clear*/) {}
    // Input in the region's coordinates; each answers non-zero when the region took it.
    virtual int OnKeyDown(int /*key*/, int /*repeat*/, int /*flags*/) { return 0; }
    // A character typed on the region: only its objects' key handling sees it (the region's own
    // keys came as the key press that brought the character).
    virtual int OnCharacter(int /*ch*/, int /*repeat*/, int /*flags*/) { return 0; }
    virtual int OnLButtonDown(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    virtual int OnLButtonUp(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    virtual int OnLButtonDblClk(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    virtual int OnRButtonDown(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    virtual int OnRButtonUp(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    virtual int OnMouseMove(unsigned /*flags*/, ui::Point /*point*/) { return 0; }
    // Commands of the chart menus and the page's message for the region (code, record).
    virtual int OnCommand(ui::UINT /*id*/) { return 0; }
    virtual int OnViewMessage(int /*code*/, intptr_t /*record*/) { return 0; }
    // A drawing-line command of the page (4 list, 3 delete all, 1 copy, 2 delete the selected
    // line); non-zero when the region did it.
    virtual int OnLineCommand(int /*command*/) { return 0; }
    // The drawing line the user works on in the region, or null.
    virtual CDrawLine* GetCurrentDrawLine() const { return nullptr; }
    // The drawing tool the user chose on the page (30094-30113, 0 none): the region's next
    // press draws with it.
    virtual void SetDrawTool(int /*tool*/) {}
    // The region's figure that holds the user's drawings stores them for the region's
    // instrument (after a drawing was moved, edited or deleted).
    virtual void SaveUserDrawings() {}
    // A right panel's index panel (大盘指数) shows the index; false when the region has none.
    virtual bool ShowIndexInPanel(const StockUserInfo* /*index*/) { return false; }
    // The menu the region names for a right click at the point (-1: none).
    virtual int GetContextMenuId(int /*code*/, ui::Point /*point*/) { return -1; }
    // A menu about to be shown for the region: it checks, removes or renames its items.
    virtual void UpdateMenu(ui::Menu* /*menu*/) {}
    // The text the region gives the menus' "返回" item (30020), empty to keep it.
    virtual std::string ReturnItemText() const { return std::string(); }
    // The command of the main chart's line type (28724-28728), 0 when the region has none.
    virtual int GetChartLineType() const { return 0; }
    // The chart menu's radio choices the region's analysis object reports (28724-28730, 28736).
    virtual bool IsCommandChecked(ui::UINT /*id*/) const { return false; }
    // The scale mode's command (28748, 28749), 0 without one.
    virtual int GetScaleModeCommand() const { return 0; }
    // The region's indicator pane, and its expert-system pane (kind 12).
    virtual IndicatorPane GetIndicatorPane() const { return IndicatorPane::kNone; }
    virtual bool HasExpertPane() const { return false; }
    // The region allows the drawing-line commands.
    virtual bool AllowsLineCommands() const { return false; }
    // A right panel's region lays out its panels anew for the view type of the page it serves.
    virtual void RebuildPanels(int /*viewType*/) {}
    // The panel a right-panel region shows first (40001-40040), 0 none.
    virtual int GetFirstPanelCommand() const { return 0; }
    // The analysis period kind the region shows (1-9), 0 for a region without periods.
    virtual int GetPeriodKind() const { return 0; }
    // The region takes the period kind again with its bars asked anew (the multi-period's
    // count may have changed while its kind stayed).
    virtual void ReloadPeriod(int /*kind*/) {}
    // The technical-analysis region shows the moving-average group of the name.
    virtual bool ShowsMaGroup(const std::string& /*name*/) const { return false; }
    // The intraday region's lower chart: 48 volume, 49 买卖力道, 50 量比指标, 51 总持指标.
    virtual void SetLowerChartKind(int /*kind*/) {}
    // The keyboard wizard's text entered on the region: 1 when the region took it (a chart's
    // indicator name), else the page goes on with it.
    virtual int OnTypedEntry(const std::string& /*text*/) { return 0; }
    // The page-information block the region leaves its cell when the cell shows another kind
    // (left as it is by a region without one), and a new region built from it.
    // Writes the region's data into a file of the format (text, spreadsheet); 1 when written.
    virtual int ExportToFile(const char* /*path*/, int /*format*/, ui::HWND /*window*/) { return 0; }
    virtual void WritePageInfo(std::string* /*block*/) const {}
    virtual void InitFromPageInfo(const std::string& /*block*/) {}
};

// Region styles the page reads.
inline constexpr uint32_t kRegionStylePanMode = 0x8000;
inline constexpr uint32_t kRegionStyleSecondInteraction = 0x20000;
inline constexpr uint32_t kRegionStyleHistoryReview = 0x800000;

// Makes the root region of a chart cell for its view type and page block; null when that view
// type has no region (then a stored region record cannot be read and the file is refused).
class PageRegionFactory {
  public:
    virtual ~PageRegionFactory() = default;
    virtual std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType,
                                                   const StockSourceItem& source) = 0;
};
