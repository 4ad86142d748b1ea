// The data side of the keyboard wizard: the shortcut entries (from KeyShortCut.ini or the
// built-in table), the instruments of the host's markets and the technical formulas, the search
// pass that matches a typed text against them, and the owner-drawn list that a search thread
// refills while the user types. The thread works on a snapshot of its inputs that the
// user-interface thread replaces whole; it hands each pass's rows back by a posted message.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/code_info.h"
#include "formula/shared_records.h"
#include "formula_manager/host_channel.h"
#include "ui/controls.h"
#include "ui/messages.h"

class CMapVariabile;
class CExpression;
class StockUserInfo;

struct TavDefaultKeyInfo {
    std::string code;
    std::string text;
    int kind = 0;  // 0 plain entry, 6 parameter line
    std::shared_ptr<StockSourceItem> source;
};

// One instrument as the search sees it.
struct WizardInstrument {
    CodeInfo key;
    std::string code;  // at most six characters
    std::string name;
    std::string pinyin;  // the 16-byte key up to its first NUL
};

// Row kinds of the wizard list.
enum WizardRowKind : int {
    kRowEntry = 0,
    kRowInstrument = 2,
    kRowFormula = 3,
    kRowEntryWithSource = 5,
    kRowParameter = 6,
};

struct WizardRow {
    std::string text;
    int kind = kRowEntry;
    size_t index = 0;                    // entry or instrument index in the snapshot
    const CExpression* formula = nullptr;  // formula rows
};

// What a search pass reads; replaced whole by the user-interface thread, never changed.
struct WizardSnapshot {
    std::vector<TavDefaultKeyInfo> entries;
    std::vector<std::string> parameterPrefixes;
    std::vector<WizardInstrument> instruments;  // all markets, in market order
    struct Formula {
        std::string upperName;
        std::string description;
        const CExpression* formula;
    };
    std::vector<Formula> formulas;  // unprotected technical indicators
};

// Loads the shortcut entries: the section of the current page style in KeyShortCut.ini, else
// the built-in table (with the parameter prefixes D, M and S).
void LoadShortcutEntries(WizardSnapshot* snapshot);
// Adds an entry (code and text trimmed and upper-cased) unless present, or removes it.
void AddOrRemoveEntry(WizardSnapshot* snapshot, const std::string& code, const std::string& text,
                      bool remove, int kind);
int FindEntry(const WizardSnapshot& snapshot, const std::string& code, const std::string& text);
void SnapshotFormulas(WizardSnapshot* snapshot, CMapVariabile* formulas);
WizardInstrument MakeWizardInstrument(const StockUserInfo& record);
// 0: the text begins the code, name or pinyin key; positive: it occurs later; -1: nowhere.
int MatchInstrument(const WizardInstrument& instrument, const std::string& upperText);

// One pass: shortcut entries, formulas, instruments matching at the start, then instruments
// matching inside. `found` tells whether anything matched.
std::vector<WizardRow> SearchWizard(const WizardSnapshot& snapshot, const std::string& text,
                                    bool* found);

class CKeyboardDataList : public ui::ListBox {
  public:
    CKeyboardDataList();
    ~CKeyboardDataList() override;

    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);
    // False when the text equals the current one; otherwise a pass is due.
    bool SetSearchText(const std::string& text);
    const std::string& searchText() const { return searchText_; }
    // Replaces the snapshot (markets from the host, page entries added or removed).
    void UpdateFromHost(int show, const OpenExpressParam* param);
    void SetInstruments(std::vector<WizardInstrument> instruments);
    // The instruments of the host's market ranges, copied for the search thread.
    static std::vector<WizardInstrument> CopyMarkets(const WizardMarketList& markets);
    std::shared_ptr<const WizardSnapshot> snapshot() const;
    const std::vector<WizardRow>& rows() const { return rows_; }
    ui::Size GetPreferredSize();
    // Enter on the list: sends the selected row to the result window.
    void Choose(const std::string& enteredText);
    // Stops the search thread (also on destruction).
    void Stop();
    // Owner drawing of a row: the colour says its kind (code red, instrument blue, formula
    // teal, other entries black).
    void DrawRow(const ui::DRAWITEMSTRUCT* item);
    void MeasureRow(ui::MEASUREITEMSTRUCT* item);
    static ui::COLORREF ColourOfKind(int kind);

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Run();
    void ApplyRows(std::vector<WizardRow>* rows, const std::string& text, bool found);
    void Replace(std::shared_ptr<const WizardSnapshot> snapshot);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<const WizardSnapshot> snapshot_;
    std::string pending_;       // the text the thread searches next (guarded)
    uint64_t generation_ = 0;   // guarded
    std::atomic<bool> stop_{false};
    std::thread worker_;
    std::string searchText_;
    std::string lastFound_;
    std::vector<WizardRow> rows_;
    ui::HFONT font_ = 0;
};

// The one wizard result record and the window results go to.
WizardResultData& GetWizardResult();
void SetWizardResultWindow(ui::HWND window);
ui::HWND GetWizardResultWindow();
