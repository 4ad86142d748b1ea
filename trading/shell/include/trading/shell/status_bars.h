// The one-line status bar at the foot of the main window: trade date, system state, agency,
// trading server and the push connection's state; a click on the server field offers the other
// servers. CMyStatusBar is the general row of text panes; CHJStatusBar the trading client's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/gdi.h"
#include "ui/window.h"

namespace trading::shell {

struct StatusPane {
    std::string id;
    std::string text;
    std::int16_t width = 0;
    ui::Rect rect;
};

class CMyStatusBar : public ui::Window {
  public:
    CMyStatusBar();
    ~CMyStatusBar() override;

    virtual bool BuildPanes() = 0;

    void AddPane(const std::string& id, const std::string& text);
    StatusPane* FindPane(const std::string& id);
    int MeasureText(const std::string& text);
    // True when the bar needs a new layout (and, with relayoutNow, it was repainted whole).
    bool UpdatePane(StatusPane& pane, const std::string& label, const std::string& value,
                    bool relayoutNow);
    const std::vector<StatusPane>& Panes() const { return panes; }
    // Lays the panes out over the client width (also done by every paint).
    void Layout();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    void Paint();

    std::vector<StatusPane> panes;
    ui::Font font;
    std::int16_t minGap = 20;
    bool showSeparators = true;
};

// Where the trading bar takes its texts and servers from; the session's unless a test sets one.
class StatusSources {
  public:
    virtual ~StatusSources() = default;
    virtual std::string ExchangeDate() const = 0;
    virtual std::string SystemStateName(const std::string& code) const = 0;
    virtual std::string SystemState() const = 0;
    virtual std::string Agency() const = 0;
    virtual std::vector<std::string> ServerNames() const = 0;
    virtual int CurrentServer() const = 0;
    virtual bool ConnectServer(int index) = 0;
};
void SetStatusSources(StatusSources* sources);  // null: the session's

inline constexpr int kServerListId = 1010;

class CHJStatusBar : public CMyStatusBar {
  public:
    // Registers "MyStatusBar" for the main window's template, making bars of this class.
    static void RegisterWindowClass();

    bool BuildPanes() override;
    ui::ComboBox& ServerList() { return serverList; }
    // Shows the server list over the "Server" pane.
    void ShowServerList();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void OnServerChosen();
    ui::ComboBox serverList;
    bool registered_ = false;
};

}  // namespace trading::shell
