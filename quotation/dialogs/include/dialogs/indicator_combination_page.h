// "指标组合设置", the system settings' page of the indicator combinations: the user picks a
// combination, adds, orders and removes its indicators (one a pane), saves it, saves it under
// another name and deletes it. The default combination "缺省" can be neither edited nor deleted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/settings_page.h"
#include "ui/controls.h"

class CExpression;

inline constexpr ui::UINT kTechUnionPageId = 10091;

enum TechUnionControl : int {
    kUnionNames = 10219,
    kUnionSave = 10060,
    kUnionDelete = 10057,
    kUnionSaveAs = 10213,
    kUnionAddIndicator = 10207,
    kUnionRemoveLine = 10212,
    kUnionRemoveAll = 10210,
    kUnionUp = 10208,
    kUnionDown = 10209,
    kUnionLines = 10211,
};

class CTechUnionDlg : public CQXPropertyPageBase {
  public:
    explicit CTechUnionDlg(ui::Window* owner = nullptr);
    ~CTechUnionDlg() override;

    // The lines of the list (the indicators shown).
    std::vector<std::string> Lines() const;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    DECLARE_MESSAGE_MAP()
    struct TechUnionItem {
        const CExpression* formula = nullptr;
    };
    void LoadCombination();
    void SaveCombination();
    void UpdateButtons();
    void SetEditButtons(bool isDefault);
    void ClearList();
    bool AppendLine(const CExpression* formula);
    void OnAdd();
    void OnRemoveLine();
    void OnUp();
    void OnDown();
    void OnDeleteCombination();
    void OnSaveAs();
    std::string NameText() const;
    std::vector<std::string> Names() const;

    ui::ComboBox names_;
    ui::ListBox lines_;
    std::vector<std::unique_ptr<TechUnionItem>> items_;
};

// The page's template in the module (the sheet that adds the page registers it first).
void RegisterTechUnionPage(ui::ResourceModule* module);
