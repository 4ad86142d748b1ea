// Formula search: a keyword looked for in the names, descriptions, usage notes, wizard texts or
// sources of the formula table, on a worker thread that works on its own copy of the texts; the
// hits come back to the dialog as posted records, so no wait of the dialog ever depends on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"

class CExpression;
class CMapVariabile;

// Search fields.
enum FormulaSearchScope : uint16_t {
    kScopeName = 0x200,
    kScopeDescriptionField = 0x400,
    kScopeNotesField = 0x800,
    kScopeWizardField = 0x1000,
    kScopeSourceField = 0x2000,
    kScopeAllFields = 0x3E00,
};

// The texts of one formula as the search thread sees them.
struct FormulaSearchEntry {
    std::string key;
    int kind = 0;
    std::string name, description, notes, wizard, source;
    const CExpression* formula = nullptr;  // compared, never dereferenced by the thread
};
std::vector<FormulaSearchEntry> SnapshotFormulas(CMapVariabile* table);
// Whether the entry holds the (upper-case) keyword in one of the fields of the scope.
bool MatchesKeyword(const FormulaSearchEntry& entry, const std::string& upperKeyword,
                    uint16_t scope);

class CDlgFormulaFind : public CTavBaseDialog {
  public:
    CDlgFormulaFind(uint32_t kindMask, ui::Window* notify);
    ~CDlgFormulaFind() override;

    bool CreateShown(ui::Window* parent);
    // Starts a search of the keyword box's text; false when refused (empty keyword or scope).
    bool StartSearch();
    void StopSearch();
    bool running() const { return running_.load(); }
    ui::ListCtrl& results() { return results_; }
    void ActivateRow(int row);

    bool OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    uint16_t BuildScope() const;
    void Join();
    uint32_t kindMask_;
    ui::Window* notify_;
    std::atomic<bool> running_{false};
    std::thread worker_;
    ui::ListCtrl results_;
    ui::ComboBox keyword_;
};

// Opens a new search dialog (it deletes itself when closed).
CDlgFormulaFind* OpenFormulaFind(ui::Window* parent, uint32_t kindMask);
