// The base of list windows that show one list grid whose columns the user chooses: the grid on
// control 1045 over the whole window, registration under the column-change window kind, a
// right-click menu whose "设置显示列" opens the options window at the grid's column page, and
// the column reload.
#pragma once

#include <string>

#include "trading/shell/base_dialog.h"
#include "trading/shell/list_grid.h"
#include "ui/menu.h"

namespace trading::shell {

inline constexpr int kListGridId = 1045;
inline constexpr ui::UINT kCmdChooseColumns = 1111;
inline constexpr ui::UINT kMsgQuotationColumnsSaved = 1136;

class CListBaseDlg : public CBaseDialog {
  public:
    explicit CListBaseDlg(ui::Window* parent);

    // Creates the window as an embedded page (template 104 unless the derived window has its
    // own).
    virtual bool CreateList(ui::Window* parent);
    void ReloadColumns(const std::string& columnSet);
    CGuiGridCtrl& Grid() { return grid; }
    // Builds and tracks the right-click menu at a screen point (the grid's right click).
    void ShowContextMenu(ui::Point screen);

    // The menu tracker and the options opener; tests replace them.
    static ui::UINT (*trackMenu)(ui::HMENU menu, ui::Point screen, ui::HWND owner);
    static void (*openOptions)(ui::Window* parent, const std::string& page);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    virtual void RefillRows() {}
    virtual void AddContextMenuItems(ui::HMENU menu);
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

    CGuiGridCtrl grid;
    std::string columnSetName;
    std::string optionsPageName;

  private:
    bool registered_ = false;
};

}  // namespace trading::shell
