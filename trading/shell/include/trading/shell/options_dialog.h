// The options window: a tree of pages on the left (display, order, cancel, feedback, stop-loss
// settings and the column sets of the client's grids), the page of the selected item on the
// right, and OK, Cancel and Apply. Pages are made on first showing and kept until the window
// closes; Apply stores the current page, OK every page shown.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "trading/shell/option_page_base.h"
#include "ui/ctl_treeview.h"
#include "ui/dialog.h"

namespace trading::shell {

inline constexpr int kOptionTree = 1044;
inline constexpr int kOptionPageFrame = 1052;
inline constexpr int kOptionApply = 1061;

// A page key with its column set and the message its page sends after storing it.
struct ColumnPageKey {
    const char* key;
    const char* columnSet;
    ui::UINT message;
};
// Every column page the window knows, by key.
const std::vector<ColumnPageKey>& ColumnPageKeys();

// Makers of the pages that other parts of the client own: the column-set page and the
// stop-loss settings page. Unset: such keys show no page.
struct OptionPageMakers {
    std::function<CModelessBaseDlg*(ui::Window* parent)> columnPage;
    std::function<CModelessBaseDlg*(ui::Window* parent)> stopPLPage;
};
void SetOptionPageMakers(OptionPageMakers makers);
const OptionPageMakers& CurrentOptionPageMakers();

class COption : public ui::Dialog {
  public:
    COption(const std::string& startPage, ui::Window* parent);
    ~COption() override;

    // Opens the window modelessly (tests and embedding); DoModal runs it modally.
    bool CreateModeless();
    int DoModal() override;

    // The page shown, or null; a page by key, or null when it was not made.
    CModelessBaseDlg* CurrentPage() const { return currentPage; }
    CModelessBaseDlg* PageOf(const std::string& key) const;
    // The key of the selected tree item (empty for none or a group).
    std::string SelectedKey() const;
    bool SelectKey(const std::string& key);
    bool ApplyEnabled() const;
    ui::TreeCtrl& Tree() { return tree; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    ui::DialogTemplate Template() const;
    void BuildTree();
    void ShowPage(const std::string& key);
    void Apply();
    CModelessBaseDlg* MakePage(const std::string& key);
    ui::HTREEITEM FindItem(ui::HTREEITEM from, const std::string& key) const;
    std::string KeyOf(ui::HTREEITEM item) const;

    ui::TreeCtrl tree;
    std::string startPage;
    std::map<std::string, CModelessBaseDlg*> pages;  // the pages delete themselves
    CModelessBaseDlg* currentPage = nullptr;
    std::vector<std::string> itemKeys_;  // tree item data: index + 1, 0 for groups
};

}  // namespace trading::shell
