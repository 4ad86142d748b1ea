/*
 * Lets the user choose the instruments of the index bar. The dialog edits its own copies of slots
 * from the current group, with one list box per slot, and writes to the group only in OnOK, so
 * Cancel leaves it as it was. The list that last took the focus decides which slot the add and
 * delete buttons act on. The template has to be registered before the dialog runs, since the
 * dialog is built from its id.
 */
#include "dialogs/index_bar_dialog.h"

#include "base/text.h"
#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "frame/index_bar_store.h"
#include "pages/menu_commands.h"
#include "ui/ddx.h"
#include "ui/dialog.h"

BEGIN_MESSAGE_MAP(CDlgIndexUserDef, CTavBaseDialog)
ON_COMMAND(kIndexBarAddId, OnAdd)
ON_COMMAND(kIndexBarDeleteId, OnDelete)
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CDlgIndexUserDef::CDlgIndexUserDef(ui::Window* parent) : CTavBaseDialog(kIndexBarDialogId, parent) {
    const IndexDataItem& group = GetCurrentIndexBarGroup();
    for (size_t i = 0; i < 3; ++i) m_slots[i] = group.slots[i];
}

void CDlgIndexUserDef::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Check(pDX, kIndexBarShowThreeId, m_showThree);
    ui::DDX_Check(pDX, kIndexBarShowFourId, m_showFour);
}

// A list holds at most one line, the instrument of its slot; market type 0 marks an empty slot and
// leaves the list blank. The line is selected at once because OnDelete acts only on a list with a
// selection.
void CDlgIndexUserDef::ShowSlot(int index) {
    ui::DlgItemRef<ui::ListBox> list(this, kIndexBarListIds[index]);
    if (!list->m_hWnd) return;
    list->ResetContent();
    const StockUserInfo& slot = m_slots[size_t(index)];
    if (slot.codeInfo.marketType == 0) return;
    const std::string text = slot.GetCode() + "  " + slot.GetName();
    list->SetCurSel(list->AddString(text.c_str()));
}

bool CDlgIndexUserDef::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    for (int i = 0; i < 4; ++i) ShowSlot(i);
    return true;
}

// Focus going to a button leaves m_current alone, so a click on Add still finds the list used
// before it. The seconds box sets it to -1, which makes Add and Delete do nothing.
bool CDlgIndexUserDef::OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) {
    const int id = int(ui::LOWORD(wParam));
    const int code = int(ui::HIWORD(wParam));
    if (code == ui::LBN_SETFOCUS)
        for (int i = 0; i < 4; ++i)
            if (kIndexBarListIds[i] == id) m_current = i;
    if (code == ui::EN_SETFOCUS && id == kIndexBarSecondsId) m_current = -1;
    return CTavBaseDialog::OnCommand(wParam, lParam);
}

// Returns false, with the slot unchanged, when no list is current or the instrument is empty.
bool CDlgIndexUserDef::TakeInstrument(const StockUserInfo& stock) {
    if (m_current < 0 || stock.codeInfo.marketType == 0) return false;
    m_slots[size_t(m_current)] = stock;
    ShowSlot(m_current);
    return true;
}

void CDlgIndexUserDef::OnAdd() {
    if (m_current < 0) return;
    StockSourceItem chosen;
    if (!RunInstrumentSelection(this, kSelectOneCodeMode, &chosen)) return;
    // When the chosen code is not found, the slot keeps its instrument.
    if (StockUserInfo* stock = FindStock(&chosen.code, false)) TakeInstrument(*stock);
}

void CDlgIndexUserDef::OnDelete() {
    if (m_current < 0) return;
    ui::DlgItemRef<ui::ListBox> list(this, kIndexBarListIds[m_current]);
    if (list->GetCurSel() < 0) return;
    m_slots[size_t(m_current)] = StockUserInfo();
    ShowSlot(m_current);
}

void CDlgIndexUserDef::OnOK() {
    UpdateData(true);
    IndexDataItem& group = GetCurrentIndexBarGroup();
    for (size_t i = 0; i < 3; ++i) group.slots[i] = m_slots[i];
    GetIndexBarStore().rebuild = 1;
    SaveIndexBarStore();
    EndDialog(ui::IDOK);
}

int RunIndexBarDialog(ui::Window* parent) {
    CDlgIndexUserDef dialog(parent);
    return dialog.DoModal();
}

void RegisterIndexBarDialogTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kIndexBarDialogId;
    t.caption = "指数条设置";
    t.cx = 276;
    t.cy = 150;
    t.fontFace = "宋体";
    const char* labels[4] = {"指数一:", "指数二:", "指数三:", "指数四:"};
    for (int i = 0; i < 4; ++i) {
        // The columns start at 8, 74, 140 and 206, with lists 62 wide and a gap of 4. The check
        // boxes below use 140 and 206 to stand under the third and fourth lists, so a new spacing
        // has to move them too.
        const int x = 8 + i * 66;
        t.items.push_back(ui::LText(labels[i], ui::IDC_STATIC, x, 8, 60, 10));
        t.items.push_back(ui::ListBoxItem(kIndexBarListIds[i], x, 20, 62, 60,
                                          ui::LBS_NOTIFY | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP));
    }
    t.items.push_back(ui::AutoCheckBox("显示", kIndexBarShowThreeId, 140, 84, 40, 10, ui::WS_TABSTOP));
    t.items.push_back(ui::AutoCheckBox("显示", kIndexBarShowFourId, 206, 84, 40, 10, ui::WS_TABSTOP));
    t.items.push_back(ui::PushButton("添加", kIndexBarAddId, 8, 84, 40, 14));
    t.items.push_back(ui::PushButton("删除", kIndexBarDeleteId, 52, 84, 40, 14));
    t.items.push_back(ui::LText("每隔", ui::IDC_STATIC, 8, 106, 18, 10));
    t.items.push_back(ui::EditText(kIndexBarSecondsId, 28, 104, 30, 12, ui::ES_NUMBER | ui::WS_TABSTOP));
    t.items.push_back(ui::LText("秒，滚动到下一个（0 秒不滚动）。", ui::IDC_STATIC, 62, 106, 140, 10));
    t.items.push_back(ui::LText("鼠标点中列表框项，直接添加/删除/修改代码，或上下移动。", ui::IDC_STATIC, 8, 122, 260, 10));
    t.items.push_back(ui::DefPushButton("确定", ui::IDOK, 164, 132, 50, 14));
    t.items.push_back(ui::PushButton("取消", ui::IDCANCEL, 218, 132, 50, 14));
    ui::AddDialogTemplate(module, std::move(t));
}
