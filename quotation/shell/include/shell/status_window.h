// The main frame's status bar: a prompt pane, the connection pane whose menu connects and
// disconnects the quote servers, and the alert icon that blinks while an alarm waits.
#pragma once

#include <cstdint>
#include <string>

#include "ui/control_bars.h"

namespace shell {

// Commands of the connection menu besides the per-server entries.
enum ConnectionMenuCommand : ui::UINT {
    kConnDisconnectAll = 100,
    kConnSettings = 110,
    kConnReconnectAll = 200,
};

class CQXStatusWnd : public ui::StatusBar {
    BASE_RUNTIME_CLASS_ABSTRACT(CQXStatusWnd, ui::StatusBar)
    CQXStatusWnd();
    ~CQXStatusWnd() override;

    bool Create(ui::Window* parent);

    // The connection pane's text from the keepers' states.
    void RefreshConnectionText();
    // The tip of the connection pane: one line per keeper.
    std::string GetStatusText() const;
    // Shows the connection menu at a screen point and carries out the choice.
    void ShowConnectionMenu(ui::Point screen);
    // Carries out a command of the connection menu (`entryText` the chosen entry's text).
    void OnConnectionCommand(ui::UINT command, const std::string& entryText);

    // The index strip's pane: the indexes of the current index-bar group with their prices.
    void SetIndexStripText(const std::string& text);
    std::string GetIndexStripText() const;

    bool IsAlertBlinking() const { return m_blinking; }

    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  protected:
    void OnTimer(std::uintptr_t id);
    void OnLButtonUp(ui::UINT flags, ui::Point point);

  private:
    bool m_blinking = false;
    bool m_alertShown = false;
};

}  // namespace shell
