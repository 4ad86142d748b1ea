// What the Gann region uses of the Gann drawing tools: the tools' common base with the
// operations the region calls and the values it sets, and the maker through which the region
// gets a square or a hexagon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chart/drawing_object.h"

class CCutBase;

// What a tool fills for the point under the pointer.
struct GannPointTip {
    uint32_t flags = 0;
    std::string title;
    std::string text;
};

// The fixed object ids by which a region finds its tools again among its children.
inline constexpr uint32_t kGannSquareId = 30087;
inline constexpr uint32_t kGannHexagonId = 30088;
// The tools' cell size: its range and the size End restores.
inline constexpr int kGannCellMin = 5;
inline constexpr int kGannCellMax = 20;
inline constexpr int kGannCellDefault = 10;

enum class GannToolKind { Square, Hexagon };

class CDrawGannBase : public CQXDrawObj {
  public:
    using CQXDrawObj::CQXDrawObj;
    virtual GannToolKind GetToolKind() const = 0;
    // Fills the tip for a point; false when the point shows nothing.
    virtual bool GetPointTip(ui::Point point, GannPointTip* tip) = 0;
    virtual std::string GetHelpText(ui::Point point) const = 0;
    // grow: one more pixel per cell (at most kGannCellMax), else one less (at least
    // kGannCellMin); recomputes and redraws.
    virtual void StepCellSize(bool grow) = 0;
    // reset: origin offset back to (0, 0), else moved by (dx, dy); defaultSize: cell size back to
    // kGannCellDefault. Recomputes when the size changed; redraws.
    virtual void MoveOrigin(int dx, int dy, bool reset, bool defaultSize) = 0;

    // The values the region sets from the page's instrument.
    float startPrice = 0.0f;  // previous close over the price unit
    int16_t decimals = 2;
    int32_t thirdValue = 0;
};

class GannToolMaker {
  public:
    virtual ~GannToolMaker() = default;
    // A new tool of the kind with the region as its owner, null when none can be made.
    virtual std::unique_ptr<CDrawGannBase> MakeTool(GannToolKind kind, CCutBase* owner) = 0;
};
// The process's maker (set by the drawing tools at start-up); null: no tool is made.
void SetGannToolMaker(GannToolMaker* maker);
GannToolMaker* GetGannToolMaker();
