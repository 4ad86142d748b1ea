// The base of the quotation client's main tool bar: a tool bar made from one bitmap strip and a
// list of command ids, whose clicked button's command goes straight to the application's main
// window, with the customise notifications answered and the layout kept in the registry store.
#pragma once

#include <ui/control_bars.h>

#include <string>
#include <vector>

// Where the layout is kept (current user).
inline constexpr const char* kToolBarStateKey = "Software\\Microsoft\\VC40\\Samples\\CtrlDemo";
inline constexpr const char* kToolBarStateValue = "Standard Tool Bar";

class CTavToolBarBase : public ui::ToolBar {
  public:
    CTavToolBarBase();
    ~CTavToolBarBase() override;

    virtual void OnLButtonDown(ui::UINT flags, ui::Point pt);
    // The command's string resource up to its first line break, at most 79 bytes.
    virtual std::string GetButtonTipText(ui::UINT id) const;
    virtual void GetButtonTipText(ui::UINT id, ui::NMTTDISPINFOA* info) const;
    // Creates the bar in `parent` and then InitButtons.
    virtual bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id,
                        ui::UINT bitmapId, int bitmapWidth, int bitmapHeight, int buttonWidth,
                        int buttonHeight);
    // One button per command id, image i for button i.
    virtual bool InitButtons(ui::UINT bitmapId, int bitmapWidth, int bitmapHeight, int buttonWidth,
                             int buttonHeight);
    // After the buttons: a prepared separator record for bars that add one.
    virtual void OnButtonAdded(ui::UINT bitmapId, int index, ui::TBBUTTON* separator);
    // The command id of the button at a client point, or -1.
    virtual int HitTest(ui::Point pt) const;
    // WM_COMMAND to the application's main window (nothing without one).
    virtual void SendCommand(ui::WPARAM wParam, ui::LPARAM lParam);
    virtual void Cleanup();
    virtual void OnLButtonUp(ui::UINT flags, ui::Point pt);
    virtual void OnRButtonDown(ui::UINT flags, ui::Point pt);
    virtual void OnRButtonUp(ui::UINT flags, ui::Point pt);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    std::vector<ui::UINT> m_commandIds;  // filled by the derived bar before initialisation
    ui::UINT m_nBitmapId = 0;
    std::vector<ui::TBBUTTON> m_pButtons;  // the default layout

  protected:
    DECLARE_MESSAGE_MAP()
    // The bar's own click handling reports nothing: the press sends the command.
    void SendButtonCommand(int index) override;
    bool OnToolTipText(ui::UINT id, ui::NMHDR* nm, ui::LRESULT* result);
    void OnGetButtonInfo(ui::NMHDR* nm, ui::LRESULT* result);
    void OnBeginDrag(ui::NMHDR* nm, ui::LRESULT* result);
    void OnEndDrag(ui::NMHDR* nm, ui::LRESULT* result);
    void OnBeginAdjust(ui::NMHDR* nm, ui::LRESULT* result);
    void OnEndAdjust(ui::NMHDR* nm, ui::LRESULT* result);
    void OnReset(ui::NMHDR* nm, ui::LRESULT* result);
    void OnQueryInsertOrDelete(ui::NMHDR* nm, ui::LRESULT* result);
    void OnToolBarChange(ui::NMHDR* nm, ui::LRESULT* result);
    void OnCustomizeHelp(ui::NMHDR* nm, ui::LRESULT* result);
    // The bar's own handling of a mouse message.
    ui::LRESULT DefaultMouse(ui::UINT message, ui::UINT flags, ui::Point pt);
    // Back to the buttons InitButtons made.
    void RestoreDefaultLayout();
};
