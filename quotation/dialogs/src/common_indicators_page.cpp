/*
 * Lets the user choose and order the common indicators, with the full list on one side and the
 * chosen ones on the other. A chosen indicator stays in the full list with a star at the end of
 * its line, and the two lists are matched by line text. List rows point to records owned by
 * records_, which tie the text to the formula entry. Until OnOK runs, the moves change only the
 * lists and records; OnOK then resets the common flag on the formulas, sends the notices and asks
 * for the save.
 */
#include "dialogs/common_indicators_page.h"

#include <algorithm>

#include "base/text.h"
#include "chart/formula_bridge.h"
#include "chart/public_data.h"
#include "dialogs/list_lines.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "shell/formula_binding.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_map.h"

namespace {

constexpr int kIndicatorKind = 1;
constexpr int32_t kCommonFlag = 0x1;  // the style bit of a common indicator
constexpr ui::WPARAM kFormulaChanged = 0x100A;
constexpr uint16_t kSaveFormulas = 0x2000;
constexpr size_t kLineBytes = 63;
constexpr char kMark[] = "*";

// Gives null for a missing entry, an entry without an object and an object of another class, so
// callers can skip non-formulas with one test.
CExpression* FormulaOf(CValue* value) {
    if (!value) return nullptr;
    base::Object* object = value->GetExpression();
    return object && object->IsKindOf(CExpression::StaticClass()) ? static_cast<CExpression*>(object) : nullptr;
}

// The formula MA described as "average" reads "MA-average"; without a description the name stands
// alone. This text is also the key by which the two lists find each other's lines.
std::string LineText(const CExpression* formula) {
    const std::string description = formula->GetDescription();
    return description.empty() ? formula->GetName() : formula->GetName() + "-" + description;
}

bool Marked(const std::string& text) { return !text.empty() && text.back() == kMark[0]; }

void TellLibrary(CExpression* formula) {
    if (shell::CApiCompile* api = shell::GetApiCompile())
        api->TavOnMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), kFormulaChanged,
                          ui::PackPtr(formula));
}

// There is no sort style here: the chosen list keeps the user's order, and FillLists sorts the
// full list itself.
constexpr std::uint32_t kListStyle =
    ui::LBS_OWNERDRAWFIXED | ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP;

}  // namespace

void RegisterCommonTechPage(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate t;
    t.id = kCommonTechPageId;
    t.caption = "定义常用指标";
    t.style = ui::kChildDialogStyle | ui::WS_CAPTION;
    t.cx = 260;
    t.cy = 180;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("所有指标：", ui::IDC_STATIC, 8, 6, 80, 9),
        ui::ListBoxItem(kCommonAll, 8, 18, 100, 156, kListStyle),
        ui::PushButton("添加(&A) ->", kCommonAdd, 114, 40, 50, 14),
        ui::PushButton("全部添加(&B)->", kCommonAddAll, 114, 58, 50, 14, 0, ui::WS_VISIBLE),
        ui::PushButton("<- 删除(&R)", kCommonRemove, 114, 76, 50, 14),
        ui::PushButton("<- 全部删除(&S)", kCommonRemoveAll, 114, 94, 50, 14),
        ui::PushButton("上移(&U)", kCommonUp, 114, 130, 50, 14),
        ui::PushButton("下移(&D)", kCommonDown, 114, 148, 50, 14),
        ui::LText("所选择的指标：", ui::IDC_STATIC, 170, 6, 80, 9),
        ui::ListBoxItem(kCommonChosen, 170, 18, 84, 156, kListStyle),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

BEGIN_MESSAGE_MAP(CCommonTechSetDlg, CQXPropertyPageBase)
ON_COMMAND(kCommonAdd, OnAdd)
ON_COMMAND(kCommonRemove, OnRemove)
ON_COMMAND(kCommonRemoveAll, OnRemoveAll)
ON_COMMAND(kCommonAddAll, OnAddAll)
ON_COMMAND(kCommonUp, OnUp)
ON_COMMAND(kCommonDown, OnDown)
ON_CONTROL(ui::LBN_SELCHANGE, kCommonAll, OnAllSelChange)
ON_CONTROL(ui::LBN_SELCHANGE, kCommonChosen, UpdateButtons)
END_MESSAGE_MAP()

CCommonTechSetDlg::CCommonTechSetDlg(ui::Window* owner) : CQXPropertyPageBase(kCommonTechPageId, owner) {}
CCommonTechSetDlg::~CCommonTechSetDlg() = default;

// Item data is stored as a DragListRecord pointer, so it is read back as that type before the cast
// down to ListData. An index outside the list, such as -1 for no selection, gives null.
CCommonTechSetDlg::ListData* CCommonTechSetDlg::Record(CQXDragListBox& list, int index) const {
    if (index < 0 || index >= list.GetCount()) return nullptr;
    return static_cast<ListData*>(reinterpret_cast<DragListRecord*>(list.GetItemData(index)));
}

// The rows keep raw pointers to these records. Each record is allocated on its own, so its address
// holds when the vector grows, and deleting a row does not free it.
CCommonTechSetDlg::ListData* CCommonTechSetDlg::NewRecord(CValue* entry, const std::string& text) {
    auto record = std::make_unique<ListData>();
    record->entry = entry;
    record->text = text;
    records_.push_back(std::move(record));
    return records_.back().get();
}

// Replaces a row by deleting it and inserting the new text at the same index, then attaches the
// same record again. The selection is lost with the old row, so a caller that needs it must set it
// afterwards. If the insert fails, the record keeps its old text.
void CCommonTechSetDlg::SetLine(CQXDragListBox& list, int index, ListData* record, const std::string& text) {
    list.DeleteString(ui::UINT(index));
    const int at = list.InsertString(index, text.c_str());
    if (at < 0) return;
    record->text = text;
    list.SetItemData(at, reinterpret_cast<std::uintptr_t>(static_cast<DragListRecord*>(record)));
}

// Lines come from the records, so the stars are included; before the list has a window the result
// is empty.
std::vector<std::string> CCommonTechSetDlg::AllLines() const {
    std::vector<std::string> lines;
    for (int i = 0; all_.m_hWnd && i < all_.GetCount(); ++i)
        if (const ListData* r = Record(const_cast<CQXDragListBox&>(all_), i)) lines.push_back(r->text);
    return lines;
}

std::vector<std::string> CCommonTechSetDlg::ChosenLines() const {
    std::vector<std::string> lines;
    for (int i = 0; chosen_.m_hWnd && i < chosen_.GetCount(); ++i)
        if (const ListData* r = Record(const_cast<CQXDragListBox&>(chosen_), i)) lines.push_back(r->text);
    return lines;
}

bool CCommonTechSetDlg::OnInitDialog() {
    CQXPropertyPageBase::OnInitDialog();
    all_.SubclassDlgItem(kCommonAll, this);
    chosen_.SubclassDlgItem(kCommonChosen, this);
    all_.SetMode(CQXDragListBox::kCommonIndicators);
    chosen_.SetMode(CQXDragListBox::kCommonIndicators);
    FillLists();
    UpdateButtons();
    return true;
}

void CCommonTechSetDlg::FillLists() {
    all_.ResetContent();
    chosen_.ResetContent();
    // The chosen side follows the shared map's own order, which is the order the user arranged
    // earlier.
    if (CMapVariabile* common = GetGlobalVariableMap(); common && common->GetOrder()) {
        for (CValue* entry : *common->GetOrder())
            if (CExpression* formula = FormulaOf(entry)) {
                const std::string text = LineText(formula);
                const int at = chosen_.AddString(text.c_str());
                if (at >= 0)
                    chosen_.SetItemData(at, reinterpret_cast<std::uintptr_t>(
                                                static_cast<DragListRecord*>(NewRecord(entry, text))));
            }
        if (chosen_.GetCount() > 0) chosen_.SetCurSel(0);
    }
    CPublicData* data = GetPublicData();
    if (!data || !data->formulaTable) return;
    std::vector<std::pair<std::string, CValue*>> lines;
    data->formulaTable->ForEach([&](const std::string&, CValue* entry) {
        CExpression* formula = FormulaOf(entry);
        // The table also holds other entries; only formulas of the indicator kind are listed.
        if (!formula || formula->GetKind() != kIndicatorKind) return;
        std::string text = LineText(formula);
        if (formula->GetFlags() & kCommonFlag) text += kMark;
        // A line holds 63 bytes, cut where a character ends.
        lines.emplace_back(base::TruncateText(text, kLineBytes), entry);
    });
    // Bytes are compared as unsigned, since char may be signed and Chinese text would then sort
    // before ASCII. Entries with equal text keep the table's order.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    for (const auto& [text, entry] : lines) {
        const int at = all_.AddString(text.c_str());
        if (at >= 0)
            all_.SetItemData(at, reinterpret_cast<std::uintptr_t>(static_cast<DragListRecord*>(NewRecord(entry, text))));
    }
}

// A line is found with or without its star: "MA" matches both "MA" and "MA*".
int CCommonTechSetDlg::FindAllLine(const std::string& text) const {
    for (int i = 0; i < all_.GetCount(); ++i)
        if (const ListData* r = Record(const_cast<CQXDragListBox&>(all_), i); r && (r->text == text || r->text == text + kMark))
            return i;
    return -1;
}

// The source list decides the direction: from the full list the line is starred and copied over,
// from the chosen list it is deleted and its star removed. Returns 1 when a line was moved and 0
// when nothing is selected or the list is neither of the two.
int CCommonTechSetDlg::MoveBetweenLists(CQXDragListBox* list) {
    if (list == &all_) {
        const int sel = all_.GetCurSel();
        ListData* data = Record(all_, sel);
        if (!data) return 0;
        std::string text = data->text;
        // A line that already has its star loses it first, so "MA*" becomes "MA" and is written
        // back as "MA*", not "MA**".
        if (text.find(kMark) != std::string::npos) text.pop_back();
        SetLine(all_, sel, data, text + kMark);
        // Moving the selection to the next line lets repeated presses add one indicator after
        // another; the last line stays selected.
        all_.SetCurSel(sel + 1 < all_.GetCount() ? sel + 1 : sel);
        int found = -1;
        for (int i = 0; i < chosen_.GetCount(); ++i)
            if (const ListData* r = Record(chosen_, i); r && r->text == text) found = i;
        // An indicator that is already chosen is only selected, not added twice.
        if (found < 0) {
            found = chosen_.AddString(text.c_str());
            if (found >= 0)
                chosen_.SetItemData(found, reinterpret_cast<std::uintptr_t>(
                                               static_cast<DragListRecord*>(NewRecord(data->entry, text))));
        }
        if (found >= 0) chosen_.SetCurSel(found);
        UpdateButtons();
        return 1;
    }
    if (list == &chosen_) {
        const int sel = chosen_.GetCurSel();
        const ListData* data = Record(chosen_, sel);
        if (!data) return 0;
        const std::string text = data->text;
        chosen_.DeleteString(ui::UINT(sel));
        chosen_.SetCurSel(sel + 1 < chosen_.GetCount() ? sel + 1 : sel - 1);
        if (const int k = FindAllLine(text); k >= 0) {
            SetLine(all_, k, Record(all_, k), text);
            all_.SetCurSel(k);
        }
        return 1;
    }
    return 0;
}

// The state follows from the selected row: with three lines and row 2 selected, up is on and down
// is off. With no selection all three buttons are off.
void CCommonTechSetDlg::UpdateButtons() {
    const int sel = chosen_.GetCurSel(), count = chosen_.GetCount();
    auto enable = [&](int id, bool on) {
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    enable(kCommonDown, sel != -1 && sel < count - 1);
    enable(kCommonUp, sel > 0);
    enable(kCommonRemove, sel != -1);
}

void CCommonTechSetDlg::OnAllSelChange() {
    const ListData* data = Record(all_, all_.GetCurSel());
    // Adding is offered only for a selected line that has no star yet.
    if (ui::Window* add = GetDlgItem(kCommonAdd)) add->EnableWindow(data && data->text.find(kMark) == std::string::npos);
}

void CCommonTechSetDlg::OnUp() {
    // A moved line may have become the first or the last, so the buttons are worked out again.
    MoveListLine(chosen_, true);
    UpdateButtons();
}

void CCommonTechSetDlg::OnDown() {
    MoveListLine(chosen_, false);
    UpdateButtons();
}

void CCommonTechSetDlg::OnRemoveAll() {
    if (chosen_.GetCount() < 1) return;
    // The stars are taken off while the chosen lines can still be read; emptying the list first
    // would leave nothing to match.
    for (int i = 0; i < chosen_.GetCount(); ++i) {
        const std::string text = Record(chosen_, i)->text;
        if (const int k = FindAllLine(text); k >= 0) SetLine(all_, k, Record(all_, k), text);
    }
    chosen_.ResetContent();
}

void CCommonTechSetDlg::OnAddAll() {
    // MoveBetweenLists works on the selected line, so each line is selected in turn. Starred lines
    // go back in at the same index, which keeps the loop in step, and the earlier selection is
    // restored at the end.
    const int remembered = std::max(all_.GetCurSel(), 0);
    for (int i = 0; i < all_.GetCount(); ++i) {
        all_.SetCurSel(i);
        MoveBetweenLists(&all_);
    }
    all_.SetCurSel(remembered);
}

void CCommonTechSetDlg::OnOK() {
    // The flag comes off the previous set first, so an indicator the user removed ends up without
    // it and one that was kept gets it back below.
    if (CMapVariabile* common = GetGlobalVariableMap(); common && common->GetOrder())
        for (CValue* entry : *common->GetOrder())
            if (CExpression* formula = FormulaOf(entry); formula && formula->GetKind() == kIndicatorKind) {
                formula->RemoveFlag(kCommonFlag);
                TellLibrary(formula);
            }
    OnFormulaNotify(nullptr, 0, nullptr, 'd');
    // Going from top to bottom sends the '+' notices in the order the user arranged with the up
    // and down buttons.
    for (int i = 0; i < chosen_.GetCount(); ++i) {
        const ListData* data = Record(chosen_, i);
        CExpression* formula = data ? FormulaOf(data->entry) : nullptr;
        if (!formula) continue;
        // Set before the library is told, so the formula already carries the new flag when the
        // message arrives.
        formula->AddFlag(kCommonFlag);
        TellLibrary(formula);
        OnFormulaNotify(data->entry, 0, nullptr, '+');
    }
    // One save request goes out after the flags have been updated, and the quote views are
    // notified after that.
    OpenExpressParam save(kSaveFormulas);
    shell::CallOpenExpress(0, &save);
    if (shell::CMainFrame* main = shell::GetMainFrame()) main->NotifyQuoteViews();
    CQXPropertyPageBase::OnOK();
}
