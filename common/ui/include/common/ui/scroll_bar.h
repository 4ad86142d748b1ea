// Two scroll bars of the shared controls: one that forwards its scroll notifications to a window
// its owner chooses, and one drawn entirely from five skin bitmaps.
#pragma once

#include <cstdint>

#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/window.h"

// A plain scroll bar whose notifications go to a receiver of its owner's choice, with the calls
// a view makes on its scroll bars as virtual operations.
class CTavScrollBar : public ui::ScrollBar {
  public:
    CTavScrollBar() = default;

    void SetNotifyWnd(ui::HWND hwnd) { m_hNotifyWnd = hwnd; }
    ui::HWND GetNotifyWnd() const { return m_hNotifyWnd; }

    // Called after the default left-button-down processing.
    virtual void OnLButtonDownNotify(ui::UINT flags, ui::Point point);
    virtual int SetScrollPos(int pos, bool redraw = true);
    virtual void SetScrollRange(int minPos, int maxPos, bool redraw = true);
    virtual void ShowScrollBar(bool show = true);
    virtual bool SetScrollInfo(ui::SCROLLINFO* info, bool redraw = true);
    virtual bool EnableScrollBar(ui::UINT arrows = ui::ESB_ENABLE_BOTH);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* pResult) override;

  private:
    ui::HWND m_hNotifyWnd = 0;
};

enum ScrollBarExPart : int {
    SBX_ARROW_FIRST = 0,
    SBX_ARROW_SECOND = 1,
    SBX_TRACK = 2,
    SBX_PAGE_BEFORE = 3,
    SBX_PAGE_AFTER = 4,
    SBX_THUMB = 5,
    SBX_GRIPPER = 6,
};

enum ScrollBarExState : int {
    SBX_STATE_NORMAL = 0,
    SBX_STATE_HOVER = 1,
    SBX_STATE_PRESSED = 2,
};

// A skinned scroll bar: keeps its own scroll information, draws itself double-buffered from five
// bitmaps (first arrow, second arrow, track, thumb, gripper), tracks hover and pressed parts,
// repeats line and page commands while held and lets the thumb be dragged. The owner gets
// WM_HSCROLL / WM_VSCROLL and answers with SBM_SETSCROLLINFO; the bar never moves itself.
//
// The bar is a window of its own class ("TavSkinScrollBar"): nothing of the toolkit's scroll bar
// shows under the skin.
class CScrollBarEx : public ui::ScrollBar {
  public:
    static constexpr const char* kClassName = "TavSkinScrollBar";
    static constexpr ui::UINT kTimerFirstRepeat = 500;  // id and delay before repeating
    static constexpr ui::UINT kTimerRepeat = 50;        // id and period of the repeat

    CScrollBarEx();
    ~CScrollBarEx() override;

    // A bar child of `parent`; SBS_VERT in style makes a vertical one.
    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT nID);

    // The bar keeps the handles; it neither owns nor deletes them.
    void SetBitmaps(ui::HBITMAP firstArrow, ui::HBITMAP secondArrow, ui::HBITMAP track,
                    ui::HBITMAP thumb, ui::HBITMAP gripper);
    void SetFrameCount(int frames) { m_nFrameCount = frames; }
    void SetOwnerWindow(ui::Window* owner) { m_pOwner = owner; }
    ui::Window* GetOwnerWindow() const { return m_pOwner; }

    void GetHotState(int& part, int& state) const;
    // False when part and state are the stored ones.
    bool SetHotState(int part, int state);

    ui::Rect GetPartRect(int part) const;
    int HitTest(ui::Point point) const;
    // The source rectangle of a part's image in the given state frame; empty for parts without
    // an image or without a bitmap.
    ui::Rect GetImageRect(int part, int frame) const;

    void Redraw();
    void DrawDragging(int offset);

    const ui::SCROLLINFO& GetInfo() const { return m_scrollInfo; }
    bool IsDragging() const { return m_bDragging; }
    bool IsPressed() const { return m_bPressed; }
    // The part under auto-repeat, shared by all skinned bars (-1 none).
    static int GetRepeatPart();

    void PreSubclassWindow() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    struct Geometry {
        int track = 0;   // track length L
        int thumb = 0;   // thumb length T
        int offset = 0;  // thumb offset O
    };
    bool IsVertical() const;
    Geometry Measure() const;
    int MaxPosition() const;
    void SendScrollCommand(int part);
    void DragThumbTo(ui::Point point);
    void TrackThumb(int pos);
    void EndThumbTrack();
    void OnTimerTick(std::uintptr_t id);
    void Compose(bool wholeBar, int dragOffset);
    void ComposeParts(ui::DC& dc, ui::DC& image, bool wholeBar, int dragOffset);
    void DrawThumb(ui::DC& dc, ui::DC& image, const ui::Rect& thumb, int frame);
    void Notify(int code, int pos, bool post);

    ui::HBITMAP m_hSkinBitmaps[5] = {};
    int m_nFrameCount = 1;
    int m_nButtonWidth = 0;
    int m_nButtonHeight = 0;
    ui::COLORREF m_crBack = ui::RGB(240, 240, 240);
    ui::SCROLLINFO m_scrollInfo;
    ui::Point m_ptMouse;
    int m_nDragOffset = -1;
    std::uint8_t m_hotState = 0;
    bool m_bTrackingLeave = false;
    bool m_bPressed = false;
    bool m_bDragging = false;
    ui::Window* m_pOwner = nullptr;
};
