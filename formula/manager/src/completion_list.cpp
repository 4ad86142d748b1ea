// The completion list of the source editor.
#include "formula_manager/completion_list.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/formula_source_editor.h"
#include "formula_manager/formula_trees.h"
#include "formula_manager/manager_ids.h"
#include "ui/commctrl.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/styles.h"

using namespace ui;

// Offers completions for the word typed in the source editor and writes the chosen one back. Fill
// rebuilds the rows and remembers the range of the typed word, which Choose may replace, so Fill
// has to run first. While the list has the focus it keeps the navigation keys and passes other
// keys and characters to the editor. The character count, in which a double-byte character counts
// once, tells the editor how far to move the caret.
int CountMbcsChars(const char* text) {
    if (text == nullptr) return 0;
    int n = 0;
    // "MA均线" is 6 bytes in GBK and gives 4. The p[1] test makes a lone lead byte at the end count
    // as one, so the loop cannot step over the terminator.
    for (const char* p = text; *p; ++n) p += (static_cast<unsigned char>(*p) >= 0x80 && p[1]) ? 2 : 1;
    return n;
}

COnlineList::COnlineList(CScriptEditViewFormula* editor) : editor_(editor) {}

bool COnlineList::CreatePopup(Window* owner) {
    // Without WS_VISIBLE the popup stays hidden until it is shown explicitly.
    if (!CreateEx(WS_EX_DLGMODALFRAME, WC_LISTVIEW, "",
                  WS_POPUP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING |
                      LVS_NOSORTHEADER,
                  0, 0, 200, 170, owner ? owner->GetSafeHwnd() : 0, 0)) {
        return false;
    }
    InsertColumn(0, "请您选择", LVCFMT_CENTER, 10000);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return true;
}

// A word without a dot lists the functions containing it anywhere, in any letter case. A word with
// a dot, such as "MACD.", lists the local names of that technical formula. An empty word lists all
// functions with their descriptions, or nothing when `keep` is set. Returns the number of rows.
int COnlineList::Fill(const std::string& typed, bool keep, long start, long end) {
    start_ = start;
    end_ = end;
    DeleteAllItems();
    const std::string word = base::ToUpperText(typed);
    std::vector<std::pair<std::string, std::uintptr_t>> rows;
    CMapVariabile* functions = GetFunctionTable();
    if (!word.empty() && word.find('.') == std::string::npos) {
        if (functions != nullptr) {
            functions->ForEach([&](const std::string& key, CValue* value) {
                if (base::ToUpperText(key).find(word) != std::string::npos)
                    rows.push_back({key, PackPtr<std::uintptr_t>(value)});
            });
        }
    } else if (!word.empty()) {
        const std::string name = word.substr(0, word.rfind('.'));
        CMapVariabile* formulas = GetFormulaTable();
        CValue* entry = nullptr;
        if (formulas != nullptr && formulas->LookupFormula(name, kFormulaTech, &entry)) {
            CExpValue* held = HeldFormulaValue(entry);
            CExpression* formula = held != nullptr ? held->GetCompiledExpression() : nullptr;
            if (formula != nullptr && formula->GetLocalTable() != nullptr) {
                formula->GetLocalTable()->ForEach([&](const std::string& key, CValue*) {
                    // Data 0 marks a formula's local name; Choose then leaves the typed range
                    // alone, so the formula name and dot before it remain.
                    rows.push_back({key + "-绘图", 0});
                });
            }
        }
    } else if (!keep && functions != nullptr) {
        functions->ForEach([&](const std::string& key, CValue* value) {
            auto* function = dynamic_cast<CFunExpresion*>(value);
            const std::string description = function ? function->GetDescription() : std::string();
            rows.push_back({description.empty() ? key : key + "-" + description,
                            PackPtr<std::uintptr_t>(value)});
        });
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& [text, data] : rows) {
        // The list sorts by itself, so the data must go to the row InsertItem returns, not to the
        // last one.
        const int row = InsertItem(GetItemCount(), text.c_str());
        SetItemData(row, data);
    }
    if (GetItemCount() > 0) SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return GetItemCount();
}

void COnlineList::Choose() {
    if (GetItemCount() == 0 || editor_ == nullptr) return;
    int row = GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) row = 0;
    std::string text = GetItemText(row, 0);
    text.erase(0, text.find_first_not_of(' '));
    // Cuts the description off: "MA-均线" becomes "MA". Text without a dash stays whole.
    text = text.substr(0, text.find('-'));
    if (GetItemData(row) != 0) editor_->SetSel(start_, end_);
    InsertTextRecord record;
    record.caretOffset = int16_t(CountMbcsChars(text.c_str()));
    // The record points into the local `text`, which works because SendMessage returns only after
    // the editor has handled it.
    record.text = text.c_str();
    editor_->SendMessage(kMsgTreeItemChosen, 0, PackPtr(&record));
    ShowWindow(SW_HIDE);
    editor_->SetFocus();
}

LRESULT COnlineList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) {
        switch (wParam) {
            case VK_RETURN: Choose(); return 0;
            case VK_ESCAPE:
            case VK_LEFT:
            case VK_RIGHT: ShowWindow(SW_HIDE); return 0;
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
            case VK_UP:
            case VK_DOWN: break;
            default:
                if (editor_) {
                    // Moving the focus also sends WM_KILLFOCUS to this list, which hides it.
                    editor_->SetFocus();
                    editor_->SendMessage(WM_KEYDOWN, wParam, lParam);
                }
                return 0;
        }
    }
    if (message == WM_CHAR && editor_ != nullptr) {
        editor_->SetFocus();
        editor_->SendMessage(WM_CHAR, wParam, lParam);
        return 0;
    }
    if (message == WM_LBUTTONDBLCLK) {
        // The base class goes first so that the double-clicked row is selected before Choose reads
        // the selection.
        const LRESULT r = ListCtrl::WindowProc(message, wParam, lParam);
        Choose();
        return r;
    }
    if (message == WM_KILLFOCUS) ShowWindow(SW_HIDE);
    return ListCtrl::WindowProc(message, wParam, lParam);
}
