/*
 * Asks for the name of a new block and checks it before the dialog may close. It creates nothing
 * itself: the result is left in m_strName and m_nKind. OnOK tests the prefix against the kind,
 * then the name in general, then whether the block exists, and a failed test keeps the dialog
 * open.
 */
#include "dialogs/new_block_dialog.h"

#include "base/text.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_manager.h"
#include "dialogs/block_store.h"
#include "ui/controls.h"
#include "ui/ddx.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

BEGIN_MESSAGE_MAP(CDlgNewBlock, CTavBaseDialog)
ON_COMMAND(kIdNewOwnKind, OnKindClicked)
ON_COMMAND(kIdNewPlainKind, OnKindClicked)
END_MESSAGE_MAP()

CDlgNewBlock::CDlgNewBlock(ui::Window* parent) : CTavBaseDialog(kNewBlockTemplate, parent), m_pParent(parent) {}

void CDlgNewBlock::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    ui::DDX_Text(pDX, kIdNewName, m_strName);
    ui::DDV_MaxChars(pDX, m_strName, int(kMaxBlockNameBytes));
    // The radio group is stored as a zero-based position, so 0 is the own kind and 1 the plain
    // kind.
    ui::DDX_Radio(pDX, kIdNewOwnKind, m_nKind);
}

void CDlgNewBlock::SelectName() {
    ui::DlgItemRef<ui::Edit> edit(this, kIdNewName);
    if (!edit) return;
    edit->SetSel(0, -1);
    edit->SetFocus();
}

// Hides the kind buttons and starts with the plain kind. False is returned because SelectName has
// already set the focus.
bool CDlgNewBlock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (!GetDlgItem(kIdNewOwnKind) || !GetDlgItem(kIdNewPlainKind)) return true;
    GetDlgItem(kIdNewOwnKind)->ShowWindow(ui::SW_HIDE);
    GetDlgItem(kIdNewPlainKind)->ShowWindow(ui::SW_HIDE);
    m_nKind = 1;
    m_strName = "板块";
    UpdateData(false);
    SelectName();
    SetWindowText("新建板块");
    return false;
}

// Replaces whatever name was typed with the default for the chosen kind.
void CDlgNewBlock::OnKindClicked() {
    UpdateData(true);
    m_strName = m_nKind == 0 ? kOwnBlockPrefix : "板块";
    UpdateData(false);
    SelectName();
}

void CDlgNewBlock::OnOK() {
    if (m_bChecksOff) {
        CTavBaseDialog::OnOK();
        return;
    }
    if (!UpdateData(true)) return;
    if (m_nKind == 1 && HasOwnBlockPrefix(m_strName)) {
        ui::MessageBox(GetSafeHwnd(), "非自选板块不能以\"自选\"两字开头,\n请重新输入!", "提示", ui::MB_ICONEXCLAMATION);
        SelectName();
        return;
    }
    if (m_nKind == 0 && !HasOwnBlockPrefix(m_strName)) {
        ui::MessageBox(GetSafeHwnd(), "自选板块必须以\"自选\"两字开头,\n请重新输入!", "提示", ui::MB_ICONEXCLAMATION);
        // The name is put back with the prefix added, and the user has to confirm it with OK
        // again.
        m_strName = kOwnBlockPrefix + m_strName;
        UpdateData(false);
        SelectName();
        return;
    }
    if (!IsAcceptableBlockName(m_strName)) {
        ui::MessageBox(GetSafeHwnd(), kBadBlockNameText, "提示", ui::MB_ICONEXCLAMATION);
        SelectName();
        return;
    }
    // The cast gives null for another kind of parent or none; the public block list is asked
    // instead.
    auto* manager = dynamic_cast<CDlgBlockManager*>(m_pParent);
    const bool exists = manager ? manager->BlockFileExists(m_strName)
                                : GetPublicData()->GetBlockNameList(kBlockListAll, nullptr, nullptr, m_strName) == 1;
    // Declining to overwrite returns to the open dialog with the name unchanged.
    if (exists &&
        ui::MessageBox(GetSafeHwnd(), base::Format(" \"%s\" 已经存在，请确认是否覆盖？", m_strName.c_str()), "提示：",
                       ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    CTavBaseDialog::OnOK();
}
