// The chart objects of a page view as the mouse and the keys reach them: drawn in the order of
// the object list and hit-tested from its end, selected by hovering, clicking or a rubber band,
// moved and resized by their handles, drawn with the chosen drawing tool, and repainted over
// their area only (each page keeps the last rectangle it converted: two pages with objects at the
// same place must not share pixels). Positions of
// objects are logical units of a hundredth of an inch; mouse points arrive in pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

class CQXDrawObj;
class CQXView;
namespace ui {
class DC;
class Window;
}  // namespace ui

// The handle code of a drawing line being drawn or dragged.
inline constexpr int kHandleDrawingLine = -32000;
// Drawing-tool modes: 1-4 interaction modes of regions, 30095-30111 the drawing tools.
inline constexpr int kToolModeClickSwallow = 3;
inline constexpr ui::UINT kDrawToolFirst = 30094;
inline constexpr ui::UINT kDrawToolLast = 30113;
inline constexpr ui::UINT kDrawLineText = 30111;
inline constexpr ui::UINT kLineCommandFirst = 30114;
inline constexpr ui::UINT kLineCommandLast = 30120;
inline constexpr ui::UINT kDrawCommandLast = 30124;
// Cursor resources of the tools.
inline constexpr int kCursorClickMode = 28558;
inline constexpr int kCursorDrawLine = 28552;
inline constexpr int kCursorDrawText = 28557;
inline constexpr int kCursorPan = 28546;
// Style bits of chart objects.
inline constexpr uint32_t kObjectHandlesMove = 0x1;
inline constexpr uint32_t kObjectMovable = 0x2;
// View-style bits the drags change.
inline constexpr uint32_t kViewStyleLineHandle = 0x100000;
inline constexpr uint32_t kViewStyleLineDrag = 0x200000;

enum class DragState { kNone, kRubberBand, kMoving, kHandle };

// What the objects' window answers besides its pixels.
struct PageObjectHooks {
    std::function<bool()> isPanning;  // the main region pans its K-lines
    // The cursor to show: a resource id, 0 for the arrow, or a system cursor of a handle
    // (negative: -id).
    std::function<void(int cursor)> setCursor;
    std::function<void(const std::string&)> showMessage;
    // The figure that holds user drawings saves them for the current instrument.
    std::function<void()> saveDrawings;
    // A drawing-line command for the main region (4 list, 3 delete all, 0 properties, 1, 2
    // delete the selected line).
    std::function<void(int command)> lineCommand;
    // The view style word of the page (the line-handle bits live there).
    std::function<uint32_t&()> viewStyle;
};

class PageObjects {
  public:
    PageObjects(ui::Window* window, CQXView* view, PageObjectHooks hooks = {});

    // Drawing order, not owned.
    std::vector<CQXDrawObj*>& Objects() { return objects_; }
    const std::vector<CQXDrawObj*>& Selection() const { return selection_; }
    void SetActive(bool active) { active_ = active; }
    int GetDrawTool() const { return drawTool_; }
    void SetDrawTool(int mode) { drawTool_ = mode; }
    DragState GetDragState() const { return drag_; }
    int GetHandleCode() const { return handle_; }
    // 0 after a click-mode cursor was shown: the page swallows one click and sets it back.
    bool IsClickArmed() const { return clickArmed_; }
    void ArmClick() { clickArmed_ = true; }

    // ---- mapping: a hundredth of an inch per logical unit
    ui::Point ToLogical(ui::Point device) const;
    ui::Rect ToLogical(const ui::Rect& device) const;
    ui::Rect ToDevice(const ui::Rect& logical) const;

    // ---- drawing and hit testing
    // Every visible object from the head; selected ones with their tracker while active.
    void Draw(ui::DC& dc, const ui::Rect& logicalClip, bool printing);
    CQXDrawObj* HitTest(ui::Point logical) const;
    void SelectObject(CQXDrawObj* object, bool add);
    void SelectObjectsInRect(const ui::Rect& device, bool add);
    bool IsSelected(const CQXDrawObj* object) const;
    // Repaints the object's area, clipped to the window's client area.
    void InvalidateObject(CQXDrawObj* object);
    void Forget(CQXDrawObj* object);

    // ---- input, points in pixels
    void OnLButtonDown(unsigned flags, ui::Point device);
    void OnMouseMove(unsigned flags, ui::Point device, bool insideClient);
    void OnLButtonUp(unsigned flags, ui::Point device);
    // False when the window's default handling should run.
    bool OnLButtonDblClk(unsigned flags, ui::Point device);
    // The key to the selected objects first, then to every visible object; 0 when none took it.
    int RouteKey(int key, int repeat, int flags);
    // Commands 30094-30124.
    void OnDrawToolCommand(ui::UINT id);
    // True when the move is the tool's (its owner sets the cursor).
    bool UpdateToolCursor();

    // The rectangle of the object last moved by a drag (read by charts and regions).
    static ui::Rect& LastMovedObjectRect();

  private:
    int LogicalPerInchX() const;
    int LogicalPerInchY() const;
    void SetCursor(int cursor) const;
    // A handle cursor in the hook's terms (system cursors negative).
    static int HookCursor(int handleCursor);
    bool Panning() const { return hooks_.isPanning && hooks_.isPanning(); }
    int SingleSelectedHit(ui::Point logical, int extra, unsigned flags) const;
    void DrawFocus(const ui::Rect& device) const;

    ui::Window* window_;
    CQXView* view_;
    PageObjectHooks hooks_;
    std::vector<CQXDrawObj*> objects_;
    std::vector<CQXDrawObj*> selection_;
    bool active_ = true;
    bool clickArmed_ = true;
    int drawTool_ = 0;
    unsigned downFlags_ = 0;
    DragState drag_ = DragState::kNone;
    int handle_ = 0;
    ui::Point anchor_, current_;  // rubber band, pixels
    ui::Point lastLogical_;
    ui::Point lastMove_{-1, -1};
    // The last logical rectangle invalidated and its pixels.
    struct InvalidationCache {
        ui::Rect logical;
        ui::Rect device;
        bool valid = false;
    } cache_;
};
