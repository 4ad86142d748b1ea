// "定义常用指标", the system settings' page of the common indicators: all technical indicators on
// the left, the chosen common ones in their order on the right. OK makes the choice the
// program's common indicators (marks on the formulas, the ordered list the quote pages offer),
// has the formula library save its formulas and the quote pages rebuild their commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/owner_list_box.h"
#include "common/ui/settings_page.h"

class CValue;

inline constexpr ui::UINT kCommonTechPageId = 30849;

enum CommonTechControl : int {
    kCommonAll = 10004,
    kCommonChosen = 10008,
    kCommonAdd = 10009,
    kCommonAddAll = 10139,
    kCommonRemove = 1218,
    kCommonRemoveAll = 1219,
    kCommonUp = 10010,
    kCommonDown = 10011,
};

class CCommonTechSetDlg : public CQXPropertyPageBase, public DragListParent {
  public:
    explicit CCommonTechSetDlg(ui::Window* owner = nullptr);
    ~CCommonTechSetDlg() override;

    std::vector<std::string> AllLines() const;
    std::vector<std::string> ChosenLines() const;
    // A double-click in either list, and the add and remove buttons.
    int MoveBetweenLists(CQXDragListBox* list);
    void StoreEditedItem(int) override {}
    void MoveField(CQXDragListBox* list, const std::string&) override { MoveBetweenLists(list); }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    DECLARE_MESSAGE_MAP()
    // The record behind a line: the drawing list reads its text.
    struct ListData : DragListRecord {
        CValue* entry = nullptr;
    };
    void FillLists();
    void UpdateButtons();
    ListData* Record(CQXDragListBox& list, int index) const;
    ListData* NewRecord(CValue* entry, const std::string& text);
    void SetLine(CQXDragListBox& list, int index, ListData* record, const std::string& text);
    int FindAllLine(const std::string& text) const;
    void OnAdd() { MoveBetweenLists(&all_); }
    void OnRemove() { MoveBetweenLists(&chosen_); }
    void OnRemoveAll();
    void OnAddAll();
    void OnUp();
    void OnDown();
    void OnAllSelChange();

    CQXDragListBox all_;
    CQXDragListBox chosen_;
    std::vector<std::unique_ptr<ListData>> records_;
};

void RegisterCommonTechPage(ui::ResourceModule* module);
