// The flat owner-drawn push button of the main frame's tool-bar area and the dialog bars: the
// Office-XP look (highlight frame and tinted face while hovered or pressed) and, when clicked,
// the menu that belongs to its command: an indicator menu whose choice goes to the active page
// frame, the analysis menu, or a menu the page frame fills.
#pragma once

#include <cstdint>
#include <string>

#include "common/ui/hover_tracker.h"
#include "ui/controls.h"
#include "ui/menu.h"

// Commands of the buttons and their menus.
constexpr ui::UINT kXpAnalysisMenuButton = 28778;
constexpr ui::UINT kXpTrendIndicators = 28775;
constexpr ui::UINT kXpOscillatorIndicators = 28776;
constexpr ui::UINT kXpVolumeIndicators = 28777;
constexpr ui::UINT kXpFrameMenuButton = 30060;
constexpr ui::UINT kAnalysisMenuId = 26061;
constexpr ui::UINT kMultiPeriodMarketItem = 29864;  // offered for market category 0x8000 only
constexpr std::uint16_t kMultiPeriodMarketCategory = 0x8000;

// What the buttons need of the page frames and of the formula table; installed by the
// quotation client. Without it no menu opens.
class XpButtonServices {
  public:
    virtual ~XpButtonServices() = default;
    // The active page frame's window, or 0.
    virtual ui::HWND GetActiveFrame() const = 0;
    // The market type of the active frame's current instrument; false without one.
    virtual bool GetCurrentMarket(std::uint16_t* market) const = 0;
    // The frame fills a pop-up menu for the command (indicators, or its own menu for 30060).
    virtual void FillIndicatorMenu(ui::HMENU menu, ui::UINT command) = 0;
    // The indicator formula of that name (type 1), as the frame's "Compile Drag Data" takes it;
    // 0 when there is none.
    virtual ui::LPARAM FindIndicatorFormula(const std::string& name) const = 0;
};
void SetXpButtonServices(XpButtonServices* services);
XpButtonServices* GetXpButtonServices();

// A colour with its luminance lightened (or darkened, when negative) by a percentage and its
// saturation changed by a percentage, in hue-luminance-saturation terms.
ui::COLORREF HlsTransform(ui::COLORREF colour, int luminancePercent, int saturationPercent);

class CButtonXP : public ui::Button {
  public:
    explicit CButtonXP(ui::UINT menuCommand) : m_nMenuCommand(menuCommand) {}
    bool Create(const char* caption, const ui::Rect& rect, ui::Window* parent, ui::UINT nID);

    ui::UINT GetMenuCommand() const { return m_nMenuCommand; }
    bool IsHovered() const { return m_hoverTracker.IsHovered(); }

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    void PreSubclassWindow() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void OpenMenu();

    HoverTracker m_hoverTracker;
    ui::UINT m_nMenuCommand;
};
