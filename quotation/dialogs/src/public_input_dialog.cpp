/*
 * Asks the user for one line of text in a modal dialog. Input stores the texts and rules, runs the
 * dialog and returns its result; OnOK accepts the entry only after the checks for digits,
 * emptiness and names in use, and then leaves it in m_value. The template has to be registered
 * before Input is called.
 */
#include "dialogs/public_input_dialog.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

CDlgPublicInput::CDlgPublicInput(ui::Window* parent) : CTavBaseDialog(kPublicInputId, parent) {}

int CDlgPublicInput::Input(const char* caption, const char* prompt, const char* initial,
                           const std::vector<std::string>* namesInUse, std::uint32_t styleBits) {
    // A null argument keeps what the member already holds, so a dialog object used again shows its
    // earlier text.
    if (caption) m_caption = caption;
    if (prompt) m_prompt = prompt;
    if (initial) m_value = initial;
    m_namesInUse = namesInUse;
    m_styleBits = styleBits;
    return DoModal();
}

bool CDlgPublicInput::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (!m_caption.empty()) SetWindowText(m_caption);
    if (!m_prompt.empty()) SetDlgItemText(kPublicInputPromptId, m_prompt);
    ui::DlgItemRef<ui::Edit> edit(this, kPublicInputEditId);
    if (m_styleBits) edit->ModifyStyle(0, m_styleBits);
    edit->SetWindowText(m_value);
    edit->SetFocus();
    // Selects the whole text, so typing replaces the initial value.
    edit->SetSel(0, -1);
    return true;
}

void CDlgPublicInput::OnOK() {
    ui::DlgItemRef<ui::Edit> edit(this, kPublicInputEditId);
    const std::string value = edit->GetWindowText();
    // An empty text passes this test, as all_of is true for no characters; the next check catches
    // it with its own message.
    if ((m_styleBits & kInputNumberStyle) &&
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        ui::MessageBox(m_hWnd, "请输入数字", "错误", ui::MB_ICONINFORMATION);
        return;
    }
    if (value.empty()) {
        ui::MessageBox(m_hWnd, "不允许空字符串", "错误", ui::MB_ICONINFORMATION);
        return;
    }
    // The comparison is exact, including upper and lower case. An initial value that is itself in
    // the list counts as taken.
    if (m_namesInUse && std::find(m_namesInUse->begin(), m_namesInUse->end(), value) != m_namesInUse->end()) {
        ui::MessageBox(m_hWnd, "该命名已经存在，请重新输入", "错误", ui::MB_ICONINFORMATION);
        edit->SetFocus();
        edit->SetSel(0, -1);
        return;
    }
    m_value = value;
    CTavBaseDialog::OnOK();
}

void RegisterPublicInputTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kPublicInputId;
    t.caption = "输入";
    t.cx = 200;
    t.cy = 62;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {
        ui::LText("请输入", kPublicInputPromptId, 8, 8, 184, 10),
        ui::EditText(kPublicInputEditId, 8, 22, 184, 13, ui::ES_AUTOHSCROLL | ui::WS_TABSTOP),
        ui::DefPushButton("确定", ui::IDOK, 86, 42, 50, 14),
        ui::PushButton("取消", ui::IDCANCEL, 142, 42, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}
