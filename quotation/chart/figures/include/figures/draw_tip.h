// Two small drawing objects of chart regions: the floating tip (a value box that follows the
// cursor along an axis, or a delayed tooltip shown when the mouse rests and hidden a few
// seconds later) and a fixed line of title text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/drawing_object.h"
#include "ui/window.h"

// Style bits of a tip.
inline constexpr uint32_t kTipDelayed = 0x1000;
inline constexpr uint32_t kTipVerticalAxis = 0x2000;
inline constexpr uint32_t kTipHorizontalAxis = 0x4000;
inline constexpr uint32_t kTipRightAligned = 0x2;

inline constexpr unsigned kTipShowDelayMs = 400;
inline constexpr unsigned kTipHideDelayMs = 3000;

class CDrawTip : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawTip, CQXDrawObj)

  public:
    explicit CDrawTip(const ui::Rect& rect);
    // Kills the tip's timers: a timer that fires later finds no tip by its key.
    ~CDrawTip() override;

    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

    void SetText(std::string_view text) { text_ = text; }
    const std::string& GetText() const { return text_; }

    // The timers carry the tip's live-object key as their id, never its address.
    static void OnShowTimer(ui::HWND hwnd, ui::UINT message, std::uintptr_t id, std::uint32_t time);
    static void OnHideTimer(ui::HWND hwnd, ui::UINT message, std::uintptr_t id, std::uint32_t time);

  private:
    std::string text_;
    ui::Point rest_;
    ui::HWND timerWindow_ = 0;
};

class CDrawTitle : public CQXDrawObj {
    BASE_RUNTIME_CLASS(CDrawTitle, CQXDrawObj, base::kNoSchema)

  public:
    CDrawTitle() = default;
    CDrawTitle(const ui::Rect& rect, std::string_view text, const ui::COLORREF* colour,
               ui::UINT format);

    void Serialize(base::Archive&) override {}
    bool IsKindOfSelf() const override { return IsKindOf(CDrawTitle::StaticClass()); }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void SetText(std::string_view text, CQXView* view);
    const std::string& GetText() const { return text_; }

  private:
    std::string text_;
    const ui::COLORREF* colour_ = nullptr;  // the owner's colour, read at every drawing
    ui::UINT format_ = 0;
};
