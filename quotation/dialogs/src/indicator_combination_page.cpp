/*
 * A settings page for named indicator combinations: a drop-down picks the combination and a list
 * shows its indicators, one per line. Choosing a name reads the stored combination and rebuilds
 * the list; saving goes the other way and writes the lines in their shown order. Each line carries
 * a pointer to an object owned by items_, which leads to the formula. Adding an indicator saves at
 * once, while moving or removing lines changes only the list until a later save.
 */
#include "dialogs/indicator_combination_page.h"

#include "base/text.h"
#include "chart/public_data.h"
#include "dialogs/indicator_combinations.h"
#include "dialogs/list_lines.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "frame/frame_windows.h"
#include "pages/indicator_lists.h"
#include "shell/formula_binding.h"
#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr uint16_t kChooseIndicator = 0x801;
constexpr int kIndicatorKind = 1;

std::string LineText(const CExpression* formula) {
    const std::string description = formula->GetDescription();
    return description.empty() ? formula->GetName() : formula->GetName() + "-" + description;
}

}  // namespace

void RegisterTechUnionPage(ui::ResourceModule* module) {
    if (!module) return;
    ui::DialogTemplate t;
    t.id = kTechUnionPageId;
    t.caption = "指标组合设置";
    t.style = ui::kChildDialogStyle | ui::WS_CAPTION;
    t.cx = 260;
    t.cy = 180;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("指标组合名称：", ui::IDC_STATIC, 8, 10, 60, 9),
        ui::ComboBoxItem(kUnionNames, 70, 8, 110, 100, ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP),
        ui::PushButton("保存(&S)", kUnionSave, 190, 7, 62, 14),
        ui::PushButton("删除(&D)", kUnionDelete, 190, 25, 62, 14),
        ui::PushButton("另存为(&V)...", kUnionSaveAs, 190, 43, 62, 14),
        ui::LText("请添加显示指标：", ui::IDC_STATIC, 8, 30, 80, 9),
        ui::ListBoxItem(kUnionLines, 8, 42, 172, 130, ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::PushButton("添加(&A)", kUnionAddIndicator, 190, 80, 62, 14),
        ui::PushButton("删除(&R)", kUnionRemoveLine, 190, 98, 62, 14),
        ui::PushButton("全部删除(&S)", kUnionRemoveAll, 190, 116, 62, 14, 0, ui::WS_VISIBLE),
        ui::PushButton("上移(&U)", kUnionUp, 190, 134, 62, 14),
        ui::PushButton("下移(&D)", kUnionDown, 190, 152, 62, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

BEGIN_MESSAGE_MAP(CTechUnionDlg, CQXPropertyPageBase)
ON_CONTROL(ui::CBN_SELCHANGE, kUnionNames, LoadCombination)
ON_CONTROL(ui::LBN_SELCHANGE, kUnionLines, UpdateButtons)
ON_COMMAND(kUnionSave, SaveCombination)
ON_COMMAND(kUnionDelete, OnDeleteCombination)
ON_COMMAND(kUnionSaveAs, OnSaveAs)
ON_COMMAND(kUnionAddIndicator, OnAdd)
ON_COMMAND(kUnionRemoveLine, OnRemoveLine)
ON_COMMAND(kUnionRemoveAll, ClearList)
ON_COMMAND(kUnionUp, OnUp)
ON_COMMAND(kUnionDown, OnDown)
END_MESSAGE_MAP()

CTechUnionDlg::CTechUnionDlg(ui::Window* owner) : CQXPropertyPageBase(kTechUnionPageId, owner) {}

CTechUnionDlg::~CTechUnionDlg() = default;

std::vector<std::string> CTechUnionDlg::Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; lines_.m_hWnd && i < lines_.GetCount(); ++i) lines.push_back(lines_.GetText(i));
    return lines;
}

// Empty when no name is selected; SaveCombination and OnAdd then ask for one.
std::string CTechUnionDlg::NameText() const {
    const int sel = names_.m_hWnd ? names_.GetCurSel() : -1;
    return sel >= 0 ? names_.GetLBText(sel) : std::string();
}

std::vector<std::string> CTechUnionDlg::Names() const {
    std::vector<std::string> names;
    for (int i = 0; names_.m_hWnd && i < names_.GetCount(); ++i) names.push_back(names_.GetLBText(i));
    return names;
}

bool CTechUnionDlg::OnInitDialog() {
    CQXPropertyPageBase::OnInitDialog();
    // The controls are attached before anything else, since the other methods reach them through
    // names_ and lines_.
    names_.SubclassDlgItem(kUnionNames, this);
    lines_.SubclassDlgItem(kUnionLines, this);
    UpdateButtons();
    std::vector<std::string> names = ReadTechUnionNames();
    bool hasDefault = false;
    for (const std::string& name : names) hasDefault = hasDefault || IsDefaultTechUnion(name);
    // A missing default combination is written first, and the names are read again so that the
    // drop-down includes it.
    if (!hasDefault) {
        WriteTechUnion(kDefaultTechUnionName, kDefaultTechUnionValue);
        names = ReadTechUnionNames();
    }
    if (!names.empty()) {
        names_.ResetContent();
        for (const std::string& name : names) names_.AddString(name.c_str());
    }
    names_.SetCurSel(0);
    // Selecting by code sends no CBN_SELCHANGE, so the first combination has to be loaded by a
    // direct call.
    LoadCombination();
    return true;
}

// Sets the buttons for a newly loaded combination: the default one cannot be saved, deleted or
// added to by button, and the line buttons stay off until a line is selected.
void CTechUnionDlg::SetEditButtons(bool isDefault) {
    for (int id : {kUnionSave, kUnionDelete, kUnionAddIndicator})
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(!isDefault);
    for (int id : {kUnionUp, kUnionDown, kUnionRemoveLine})
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(false);
}

// Works from the selected line and the line count: with three lines and index 2 selected, Up is on
// and Down is off. For the default combination all four buttons are off.
void CTechUnionDlg::UpdateButtons() {
    if (!lines_.m_hWnd) return;
    const int sel = lines_.GetCurSel(), count = lines_.GetCount();
    const bool def = IsDefaultTechUnion(NameText());
    auto enable = [&](int id, bool on) {
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(on);
    };
    enable(kUnionDown, sel != -1 && sel < count - 1 && !def);
    enable(kUnionUp, sel >= 1 && !def);
    enable(kUnionRemoveLine, sel != -1 && !def);
    enable(kUnionRemoveAll, count >= 1 && !def);
}

void CTechUnionDlg::ClearList() {
    if (!lines_.m_hWnd || lines_.GetCount() < 1) return;
    // The list is emptied before items_, as its lines hold raw pointers to those objects.
    lines_.ResetContent();
    items_.clear();
    UpdateButtons();
}

// The line points to the heap object and not into the vector, so growth of items_ does not disturb
// it. When the list box takes no line, nothing is stored and the result is false.
bool CTechUnionDlg::AppendLine(const CExpression* formula) {
    const int at = lines_.AddString(LineText(formula).c_str());
    if (at < 0) return false;
    items_.push_back(std::make_unique<TechUnionItem>(TechUnionItem{formula}));
    lines_.SetItemDataPtr(at, items_.back().get());
    return true;
}

// Rebuilds the list from the stored text of the selected name. An indicator that the formula
// lookup does not find gets no line.
void CTechUnionDlg::LoadCombination() {
    ClearList();
    const int sel = names_.GetCurSel();
    for (int id : {kUnionSave, kUnionDelete})
        if (ui::Window* w = GetDlgItem(id)) w->EnableWindow(sel >= 0);
    const std::string name = sel >= 0 ? names_.GetLBText(sel) : std::string();
    SetEditButtons(IsDefaultTechUnion(name));
    // One indicator a pane here: a pane of several indicators names no formula and is left out.
    for (const TavWizardData& pane : ParseTechUnion(ReadTechUnion(name))) {
        if (!pane.furtherNames.empty()) continue;
        if (const CExpression* formula = GetPublicData()->FindExpValue(pane.mainName, kIndicatorKind))
            AppendLine(formula);
    }
}

// Takes the formulas from the lines and not from items_, because the lines hold the current order
// and items_ may still hold removed ones. Without a selected name it asks for one; a blank or
// invalid answer ends it with nothing saved.
void CTechUnionDlg::SaveCombination() {
    std::string name = NameText();
    if (name.empty()) {
        PublicInputRequest request;
        request.caption = "指标组合另存为...";
        request.prompt = "指标组合名称：";
        request.refusedNames = Names();
        name = ShowPublicInput(request);
        if (name.empty() || !IsValidTechUnionName(name)) return;
        const int at = names_.AddString(name.c_str());
        if (at < 0) return;
        names_.SetCurSel(at);
    }
    TechUnionPanes panes;
    for (int i = 0; i < lines_.GetCount(); ++i)
        if (const auto* item = static_cast<const TechUnionItem*>(lines_.GetItemDataPtr(i)); item && item->formula)
            panes.push_back({item->formula->GetName(), {}});
    SaveTechUnion(name, panes);
}

void CTechUnionDlg::OnUp() {
    MoveListLine(lines_, true);
    UpdateButtons();
}

void CTechUnionDlg::OnDown() {
    MoveListLine(lines_, false);
    UpdateButtons();
}

// The line's object stays in items_ until ClearList, but without its line it is no longer saved.
// The selection goes up one, say from 2 to 1, or stays at 0; an emptied list gets none.
void CTechUnionDlg::OnRemoveLine() {
    const int sel = lines_.GetCurSel();
    if (sel < 0) return;
    lines_.DeleteString(ui::UINT(sel));
    const int next = std::max(sel - 1, 0);
    if (next < lines_.GetCount()) lines_.SetCurSel(next);
    // Selecting by code sends no LBN_SELCHANGE, so the buttons are brought up to date here.
    UpdateButtons();
}

// Makes sure there is a named combination first, then opens the formula chooser and appends the
// chosen formula. A refused or blank name ends it before the chooser opens.
void CTechUnionDlg::OnAdd() {
    const std::string name = base::TrimText(NameText());
    if (name.empty()) {
        PublicInputRequest request;
        request.caption = "请输入指标组名称...";
        request.prompt = "指标组合名称：";
        request.refusedNames = Names();
        const std::string answer = ShowPublicInput(request);
        if (IsDefaultTechUnion(answer) || (!answer.empty() && !IsValidTechUnionName(answer))) {
            ui::MessageBox(m_hWnd, "不能使用:" + answer + " 作为指标组合名！", "提示", ui::MB_OK | ui::MB_ICONQUESTION);
            return;
        }
        if (answer.empty()) return;
        const int at = names_.AddString(answer.c_str());
        if (at >= 0) names_.SetCurSel(at);
        // Stores the new name with the lines now in the list, before an indicator is chosen.
        SaveCombination();
    }
    OpenExpressParam param(kChooseIndicator);
    static const char kCaption[] = "请选择显示指标...";
    param.data = kCaption;
    shell::CallOpenExpress(0, &param);
    // Remembers the selection so that it can be restored when no line is added; a new line is
    // selected instead.
    int sel = lines_.GetCurSel();
    if (const auto* formula = static_cast<const CExpression*>(param.object))
        if (AppendLine(formula)) sel = lines_.GetCount() - 1;
    SaveCombination();
    lines_.SetFocus();
    if (sel != -1) lines_.SetCurSel(sel);
    UpdateButtons();
}

void CTechUnionDlg::OnDeleteCombination() {
    const int sel = names_.GetCurSel();
    const std::string name = NameText();
    if (sel < 0 || name.empty()) return;
    if (IsDefaultTechUnion(name)) {
        ui::MessageBox(m_hWnd, "“缺省”组合图不能删除!", "提示", ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    if (ui::MessageBox(m_hWnd, base::Format("你确定要删除命名为：“%s”的指标组合图？", name.c_str()), "提示：",
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    DeleteTechUnion(name);
    names_.DeleteString(ui::UINT(sel));
    // Selects the name before the deleted one, or the new first name when the first was deleted,
    // and then loads it so that list and name agree.
    names_.SetCurSel(std::max(sel - 1, 0));
    LoadCombination();
}

// Asks until the name is usable or the user declines another try. A blank answer leaves the loop
// and ends without saving.
void CTechUnionDlg::OnSaveAs() {
    std::string answer;
    for (;;) {
        PublicInputRequest request;
        request.caption = "指标组合另存为...";
        request.prompt = "指标组合名称：";
        request.refusedNames = Names();
        answer = ShowPublicInput(request);
        const bool refused = IsDefaultTechUnion(answer) || (!answer.empty() && !IsValidTechUnionName(answer));
        if (!refused) break;
        if (ui::MessageBox(m_hWnd, "不能使用:" + answer + " 作为指标组合名!\n要重新输入吗？", "提示", ui::MB_YESNO) !=
            ui::IDYES)
            return;
    }
    if (answer.empty()) return;
    const int at = names_.AddString(answer.c_str());
    if (at < 0) return;
    names_.SetCurSel(at);
    // Saving comes before loading: the list still shows the indicators of the former combination,
    // and these go under the new name. LoadCombination would clear them first.
    SaveCombination();
    LoadCombination();
    UpdateButtons();
}

// The test keeps OK from raising the name prompt in SaveCombination when no combination is
// selected.
void CTechUnionDlg::OnOK() {
    if (!NameText().empty()) SaveCombination();
    CQXPropertyPageBase::OnOK();
}
