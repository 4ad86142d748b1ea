// The usage-notes, parameter-wizard text and parameter windows.
#include "formula_manager/notes_window.h"

#include <mutex>

#include "base/text.h"
#include "formula/expression.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/manager_ids.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

constexpr int kIdNotesText = 1004;
constexpr const char* kModeCaptions[3] = {"用法注释", "参数精灵", "参数修改"};

DialogTemplate NotesTemplate() {
    DialogTemplate t;
    t.id = kTemplateNotes;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    t.cx = 220;
    t.cy = 130;
    t.fontFace = "宋体";
    t.items = {EditText(kIdNotesText, 4, 4, 212, 122,
                        ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP)};
    return t;
}

}  // namespace

std::vector<std::string> ParamLinesOf(CExpression* formula) {
    std::vector<std::string> lines;
    if (formula == nullptr) return lines;
    const std::string wizard = formula->GetParamWizard();
    if (!wizard.empty()) {
        std::string line;
        for (char c : wizard) {
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
    lines = formula->MakeDefaultEidolon();
    if (lines.size() < 2) lines.clear();
    return lines;
}

CDlgNotesAndEidolon::CDlgNotesAndEidolon(int mode) : mode_(mode) {}

bool CDlgNotesAndEidolon::CreateOver(Window* parent) {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(LibraryResources(), NotesTemplate()); });
    ResourceScope resources(LibraryResources());
    return Create(kTemplateNotes, parent);
}

bool CDlgNotesAndEidolon::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetWindowText(kModeCaptions[mode_]);
    if (mode_ == kParamMode) GetDlgItem(kIdNotesText)->SendMessage(EM_SETREADONLY, 1);
    Layout();
    return true;
}

void CDlgNotesAndEidolon::Layout() {
    Window* edit = GetDlgItem(kIdNotesText);
    if (edit == nullptr) return;
    Rect client;
    GetClientRect(&client);
    edit->MoveWindow(4, 4, client.Width() - 8, client.Height() - 8);
}

std::string CDlgNotesAndEidolon::GetText() const {
    if (GetSafeHwnd() == 0) return pending_;
    return GetDlgItemText(kIdNotesText);
}

void CDlgNotesAndEidolon::SetText(const std::string& text) {
    pending_ = text;
    if (GetSafeHwnd() != 0) SetDlgItemText(kIdNotesText, text);
}

void CDlgNotesAndEidolon::ShowNotes(CExpression* formula, const std::string& name,
                                    const std::string& text) {
    formula_ = formula;
    SetWindowText(std::string(kModeCaptions[mode_]) + (name.empty() ? "" : " - " + name));
    SetText(text);
    if (formula != nullptr || !text.empty()) ShowWindow(SW_SHOWNORMAL);
}

void CDlgNotesAndEidolon::ShowParams(CExpression* formula) {
    formula_ = formula;
    std::string text;
    for (const std::string& line : ParamLinesOf(formula)) text += line + "\r\n";
    SetWindowText(std::string(kModeCaptions[mode_]) +
                  (formula != nullptr ? " - " + formula->GetName() : std::string()));
    SetText(text);
    ShowWindow(SW_SHOWNORMAL);
}

void CDlgNotesAndEidolon::OnOK() { ShowWindow(SW_HIDE); }
void CDlgNotesAndEidolon::OnCancel() { ShowWindow(SW_HIDE); }

LRESULT CDlgNotesAndEidolon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE && lParam != 0) Layout();
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
