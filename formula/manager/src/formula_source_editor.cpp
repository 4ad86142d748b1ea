// The formula source editor: colouring, insertion, operators and the guarded removal.
#include "formula_manager/formula_source_editor.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "base/text.h"
#include "common/ui/data_tip.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "formula_manager/compile_error_list.h"
#include "formula_manager/completion_list.h"
#include "formula_manager/formula_edit_dialog.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/formula_tree_ctrl.h"
#include "formula_manager/import_export_dialog.h"
#include "formula_manager/manager_ids.h"
#include "formula_manager/source_print_preview.h"
#include "formula_manager/source_printing.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/print_preview.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/splitter.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// WindowProc picks an entry by id - kCmdFirstOperator, so the order here must follow the command
// ids. The twelve entries have indexes 0 to 11; id kCmdFirstOperator + 9, for example, gives ":=".
// The bound tested there is the id range, so this table and kCmdLastOperator have to change
// together.
constexpr const char* kOperators[] = {"+", "-", "*", "/", "(", ")", "=", "!", ".", ":=", ":", "^"};

// The parameter is unsigned because std::isalnum is undefined for negative values, which a plain
// char holding a byte of Chinese text can be.
bool IsAsciiWordChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

}  // namespace


// std::call_once adds the template a single time, however many editors are constructed.
void RegisterEditorMenu() {
    static std::once_flag once;
    std::call_once(once, [] {
        MenuTemplate menu;
        menu.id = kMenuEditor;
        // The commands sit in one popup, which contextMenu() fetches as sub-menu 0 of the loaded
        // menu. Another popup put in front of it would be shown instead.
        menu.items = {Popup("EDITMENU", {MenuItem("剪切", kCmdEditorCut), MenuItem("复制", kCmdEditorCopy),
                                         MenuItem("粘贴", kCmdEditorPaste),
                                         MenuItem("全选", kCmdEditorSelectAll)})};
        AddMenuTemplate(LibraryResources(), menu);
    });
}

CScriptEditViewFormula::CScriptEditViewFormula() { RegisterEditorMenu(); }

CScriptEditViewFormula::~CScriptEditViewFormula() {
    // The preview frame would clear our flag after we are gone.
    if (const HWND open = previewWindow()) ui::DestroyWindow(open);
    // The list and the dialog go before the window does. The handlers test completion_ before use,
    // so messages that arrive during DestroyWindow() find it null.
    completion_.reset();
    periods_.reset();
    if (menuBar_ != 0) DestroyMenu(menuBar_);
    if (GetSafeHwnd() != 0) DestroyWindow();
}

bool CScriptEditViewFormula::Create(std::uint32_t style, const Rect& rect, Window* parent,
                                    UINT id) {
    // These styles are added to the caller's. ES_WANTRETURN makes Enter start a new line instead
    // of pressing the default button of a dialog.
    style |= WS_BORDER | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
             ES_AUTOVSCROLL | ES_WANTRETURN;
    if (!RichEditCtrl::Create(style, rect, parent, id)) return false;
    CHARFORMAT cf;
    cf.dwMask = CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_COLOR | CFM_SIZE;
    cf.bCharSet = 134;
    // Rich edit heights are in twips, a twentieth of a point, so 200 is 10 points.
    cf.yHeight = 200;
    std::snprintf(cf.szFaceName, sizeof cf.szFaceName, "%s", "宋体");
    SetDefaultCharFormat(cf);
    // A rich edit control sends EN_CHANGE only if ENM_CHANGE is in its event mask. Without it
    // OnChange() would not run and edits would stay uncoloured.
    SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
    return true;
}

// Builds one string of names separated by spaces for the colouring scan: the keys "MA" and "REF"
// give "MA REF ". Keys with other than ASCII word characters are left out, which also keeps out a
// key with a space that would split in two. A null table leaves the list empty.
void CScriptEditViewFormula::LoadFunctionWords(const CMapVariabile* functions) {
    functions_.Clear();
    if (functions == nullptr) return;
    std::string words;
    functions->ForEach([&](const std::string& key, CValue*) {
        bool word = !key.empty();
        for (unsigned char c : key) word = word && IsAsciiWordChar(c);
        if (word) words += key + " ";
    });
    functions_.Add(words);
}

// Replaces the whole text by selecting it and writing over it. busy_ makes NoteEdit() and
// OnChange() ignore the replacement; it must be cleared before the colouring, since ColourRange()
// does nothing while it is set.
void CScriptEditViewFormula::SetSourceText(const std::string& text) {
    SetSel(0, -1);
    busy_ = true;
    ReplaceSel(text.c_str(), true);
    busy_ = false;
    ColourAll();
}

// Scans the range into runs and gives the ones whose look is wrong their colour and weight,
// returning how many were reformatted. With full set, start and end are ignored and the whole text
// is taken. Returns 0 for an empty range, or when busy_ shows that a pass or a text replacement is
// under way.
int CScriptEditViewFormula::ColourRange(long start, long end, bool full) {
    if (busy_) return 0;
    const long length = GetTextLength();
    if (full) {
        start = 0;
        end = length;
    }
    if (start >= end) return 0;
    std::string text = GetTextRange(start, end);
    // Some text cannot be coloured on its own, so the pass starts again over everything. The
    // recursion ends there, because this test is skipped when full is set. It must come before
    // busy_ is set, or the inner call would return 0.
    if (!full && NeedsFullPass(text)) return ColourRange(0, length, true);
    busy_ = true;
    // The loop formats by selecting, so the user's selection is saved here and put back after it.
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    // Drawing is off while the selection jumps from run to run, which would flicker; the
    // Invalidate() after the loop paints the result in one go.
    SendMessage(WM_SETREDRAW, 0);
    int changes = 0;
    for (const StyledRun& run : ScanSource(text, functions_, keywords_)) {
        const StyleLook look = LookOf(run.style);
        // Run positions count from the start of the scanned text, so start is added: a run from 4
        // to 6 in a range starting at 100 is 104 to 106 in the control.
        SetSel(start + run.start, start + run.end);
        // The runs were computed before this replacement, so a corrected word must be as long as
        // the one it replaces, or the later runs would be out of place. ReplaceSel() leaves the
        // caret behind the new text, hence the second SetSel().
        if (!run.correctedWord.empty()) ReplaceSel(run.correctedWord.c_str(), false);
        SetSel(start + run.start, start + run.end);
        CHARFORMAT current;
        current.dwMask = CFM_COLOR | CFM_BOLD;
        // The returned mask names the attributes that are uniform over the selection. A run is
        // skipped only if colour and weight are both uniform and already right; a run half in the
        // right colour is formatted again.
        const std::uint32_t same = GetSelectionCharFormat(current);
        const bool bold = (current.dwEffects & CFE_BOLD) != 0;
        if ((same & CFM_COLOR) && (same & CFM_BOLD) && current.crTextColor == look.colour &&
            bold == look.bold) {
            continue;
        }
        CHARFORMAT cf;
        cf.dwMask = CFM_COLOR | CFM_BOLD;
        cf.crTextColor = look.colour;
        cf.dwEffects = look.bold ? CFE_BOLD : 0;
        SetSelectionCharFormat(cf);
        ++changes;
    }
    SetSel(selStart, selEnd);
    SendMessage(WM_SETREDRAW, 1);
    Invalidate();
    busy_ = false;
    // WM_CHAR sets typed_, but the completion list has to wait until the character is in the text
    // and coloured. The flag is cleared first so that one keystroke opens the list once.
    if (typed_) {
        typed_ = false;
        ShowCompletion();
    }
    return changes;
}

// WindowProc calls this before a message is handled, so the selection stored here is the one from
// before the edit. OnChange() combines it with the caret after the edit to find the changed lines.
// Messages sent by the editor's own colouring are ignored through busy_.
void CScriptEditViewFormula::NoteEdit(UINT message, WPARAM wParam) {
    if (busy_) return;
    EditKind kind = EditKind::kNone;
    switch (message) {
        case WM_CHAR:
            // Backspace arrives as WM_KEYDOWN and then as WM_CHAR. The first has already noted it,
            // and going on would turn it into typed text.
            if (wParam == VK_BACK && lastEdit_ == EditKind::kBackspace) return;
            kind = EditKind::kTyped;
            break;
        case EM_REPLACESEL: kind = EditKind::kTyped; break;
        // A key that produces a character is noted as kOther here and then as kTyped by the
        // WM_CHAR that follows. A key without a WM_CHAR keeps kOther, and a change it causes gets
        // a full pass.
        case WM_KEYDOWN:
            kind = wParam == VK_DELETE ? EditKind::kDelete
                   : wParam == VK_BACK ? EditKind::kBackspace
                                       : EditKind::kOther;
            break;
        case WM_CUT: kind = EditKind::kCut; break;
        case WM_PASTE:
            // After a cut the range of the cut is kept: both places changed.
            if (lastEdit_ == EditKind::kCut) {
                lastEdit_ = EditKind::kPasteAfterCut;
                return;
            }
            kind = EditKind::kPaste;
            break;
        // After these the changed place cannot be told from the selection, so kOther asks
        // OnChange() for a full pass.
        case WM_SETTEXT:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO: kind = EditKind::kOther; break;
        // Messages that are no edit, such as mouse moves and painting, must leave the noted kind
        // and range alone until OnChange() uses them.
        default: return;
    }
    lastEdit_ = kind;
    GetSel(keptStart_, keptEnd_);
}

// Recolours as little as the last noted edit allows, in whole lines.
void CScriptEditViewFormula::OnChange() {
    if (busy_) return;
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    const long length = GetTextLength();
    EditKind kind = lastEdit_;
    // The note is used once. A later change that nothing announced is then handled as kNone and
    // recolours the lines of the current selection.
    lastEdit_ = EditKind::kNone;
    if (kind == EditKind::kPasteAfterCut && selStart == selEnd) kind = EditKind::kPaste;
    // The kept position belongs to the text before the edit, which may have been longer, so it is
    // limited to the present length.
    const long kept = std::min(keptStart_, length);
    // Lines from the one holding `from` to the one holding `to`, whole.
    auto colourLines = [&](long from, long to) {
        const long start = LineIndex(LineFromChar(from));
        const int last = LineIndex(LineFromChar(to));
        // LineLength() takes a character position in the line and not a line number, which is why
        // last holds the index of the line's first character.
        ColourRange(start, last + LineLength(last), false);
    };
    switch (kind) {
        case EditKind::kNone:
        case EditKind::kDelete:
        case EditKind::kBackspace:
        // A removal leaves no new text behind, so the line where the caret ended up is enough.
        case EditKind::kCut: colourLines(selStart, selEnd); break;
        case EditKind::kTyped:
        // New text runs from the old selection start to the caret. A paste at 10 that leaves the
        // caret at 45 recolours from the line holding 10 to the line holding 45.
        case EditKind::kPaste: colourLines(std::min(kept, selStart), selEnd); break;
        case EditKind::kPasteAfterCut:
            colourLines(std::min(kept, selStart), selEnd);
            colourLines(kept < selStart ? kept : std::min(keptEnd_, length),
                        kept < selStart ? kept : std::min(keptEnd_, length));
            break;
        case EditKind::kOther: ColourRange(0, length, true); break;
    }
}

// Returns the part of the word to the left of the caret, or of the selection's start, within its
// line; what follows the caret is not included. In a first line "X:=MA" with the caret at 5 the
// walk stops at "=", giving "MA" with start 3 and end 5. An empty word gives start equal to end.
std::string CScriptEditViewFormula::WordAtCaret(long* start, long* end) const {
    long selStart = 0, selEnd = 0;
    GetSel(selStart, selEnd);
    const int line = LineFromChar(selStart);
    const long lineStart = LineIndex(line);
    const std::string before = GetTextRange(lineStart, selStart);
    // Walk back over ASCII word characters and '.'.
    size_t cut = before.size();
    while (cut > 0 && (IsAsciiWordChar(static_cast<unsigned char>(before[cut - 1])) ||
                       before[cut - 1] == '.')) {
        --cut;
    }
    const std::string word = before.substr(cut);
    if (start) *start = selStart - long(word.size());
    if (end) *end = selStart;
    return word;
}

// Returns the whole word under a client point, looking both ways from it, unlike WordAtCaret(). A
// '.' ends the word here.
std::string CScriptEditViewFormula::WordAtPoint(Point client) const {
    const int at = CharFromPos(client);
    if (at < 0) return {};
    const int line = LineFromChar(at);
    const long lineStart = LineIndex(line);
    const std::string text = GetTextRange(lineStart, lineStart + LineLength(int(lineStart)));
    // The byte of the character under the point.
    size_t byte = 0;
    // Control positions count characters, but the text is in bytes, and a byte of 0x80 or more is
    // taken as the first of two. With two Chinese characters at the start of the line, the fourth
    // character is reached through bytes 2, 4 and 5.
    for (long c = lineStart; c < at && byte < text.size(); ++c)
        byte += static_cast<unsigned char>(text[byte]) >= 0x80 ? 2 : 1;
    // Past the end of the line, or over a blank or an operator, there is no word.
    if (byte >= text.size() || !IsAsciiWordChar(static_cast<unsigned char>(text[byte]))) return {};
    size_t from = byte, to = byte;
    while (from > 0 && IsAsciiWordChar(static_cast<unsigned char>(text[from - 1]))) --from;
    while (to < text.size() && IsAsciiWordChar(static_cast<unsigned char>(text[to]))) ++to;
    return text.substr(from, to - from);
}

// The word is looked up in upper case, so "ma" finds the entry "MA". An unknown word, or an entry
// that is not a CFunExpresion, gives an empty string, which ShowHoverTip() takes as nothing to
// show.
std::string CScriptEditViewFormula::FunctionHelp(const std::string& word) {
    CMapVariabile* functions = GetFunctionTable();
    CValue* value = nullptr;
    if (word.empty() || functions == nullptr || !functions->Lookup(base::ToUpperText(word), &value))
        return {};
    auto* function = dynamic_cast<CFunExpresion*>(value);
    return function != nullptr ? function->GetHelpText() : std::string();
}

void CScriptEditViewFormula::ShowHoverTip(Point client) {
    const std::string word = WordAtPoint(client);
    const std::string help = FunctionHelp(word);
    if (help.empty()) {
        // tipShown_ records that this editor put the tip up. Without the test, moving the mouse
        // here could hide a tip that belongs to another window.
        if (tipShown_) {
            if (CQXDataTip* tip = GetActiveDataTip()) tip->Hide();
            tipShown_ = false;
        }
        return;
    }
    Point screen = client;
    ClientToScreen(&screen);
    if (CQXDataTip* tip = GetDataTip()) {
        tip->ShowTip(screen.x, screen.y, base::ToUpperText(word), help, this, 0);
        tipShown_ = true;
    }
}

void CScriptEditViewFormula::HideHoverTip() {
    if (!tipShown_) return;
    if (CQXDataTip* tip = GetActiveDataTip()) tip->Hide();
    tipShown_ = false;
}

// Makes the list on first need. If its window cannot be created the object is dropped, so callers
// get null and the next call with create set tries again.
COnlineList* CScriptEditViewFormula::completion(bool create) {
    if (!completion_ && create) {
        completion_ = std::make_unique<COnlineList>(this);
        if (!completion_->CreatePopup(this)) completion_.reset();
    }
    return completion_.get();
}

void CScriptEditViewFormula::ShowCompletion() {
    long start = 0, end = 0;
    const std::string word = WordAtCaret(&start, &end);
    // An empty word does not cause the list to be made; one that already exists is still fetched
    // so that it can be hidden.
    COnlineList* list = completion(!word.empty());
    if (list == nullptr) return;
    if (word.empty() || list->Fill(word, true, start, end) == 0) {
        list->ShowWindow(SW_HIDE);
        return;
    }
    Point caret = PosFromChar(end);
    // Puts the list 14 pixels below the top of the caret's line, so that the word being typed
    // stays visible. SWP_NOACTIVATE leaves the keyboard with the editor.
    caret.y += 14;
    ClientToScreen(&caret);
    list->SetWindowPos(nullptr, caret.x, caret.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CDlgEstopPeriod* CScriptEditViewFormula::periods(bool create) {
    if (!periods_ && create) periods_ = std::make_unique<CDlgEstopPeriod>(GetParent());
    return periods_.get();
}

void CScriptEditViewFormula::ShowText(const char* text) {
    SetSourceText(text != nullptr ? text : "");
    // Inside a splitter the text's row takes the height of its lines plus one, the row above
    // the rest.
    auto* splitter = dynamic_cast<SplitterWnd*>(GetParent());
    if (splitter == nullptr || splitter->GetRowCount() < 2) return;
    int lineHeight = 0;
    {
        ClientDC dc(m_hWnd);
        // The text height depends on the selected font, so the control's own font is measured. The
        // old font has to go back before the DC is released.
        HGDIOBJ old = dc.SelectObject(HFONT(SendMessage(WM_GETFONT)));
        lineHeight = dc.GetTextExtent("A").cy;
        dc.SelectObject(old);
    }
    Rect client;
    splitter->GetClientRect(&client);
    // With 9 lines of 16 pixels this is 160; in a client area 400 high, the row above gets the
    // other 240.
    const int own = (GetLineCount() + 1) * lineHeight;
    const int rest = client.Height() - own;
    splitter->SetRowInfo(0, rest < 0 ? client.Height() : rest, 0);
    splitter->SetRowInfo(1, own, 0);
    splitter->RecalcLayout();
}

// What record->text points to depends on what: a CExpression for kInsertFormulaBody, otherwise a
// string. Outside editing mode nothing is inserted; with kEditorDisplay set, the text replaces the
// whole source instead.
void CScriptEditViewFormula::Insert(WPARAM what, const InsertTextRecord* record) {
    if (record == nullptr) return;
    if (!editing()) {
        if (modeBits_ & kEditorDisplay) ShowText(static_cast<const char*>(record->text));
        return;
    }
    if (what == kInsertFormulaBody) {
        const auto* formula = static_cast<const CExpression*>(record->text);
        if (formula == nullptr) return;
        const std::string name = formula->GetName();
        const std::string body = "\r\n\r\n{ 插入" + name + "公式体开始 }\r\n\r\n " +
                                 formula->GetSourceText() + " \r\n\r\n{ 插入" + name + "公式体结束 }\r\n";
        // Drops the selection first, so that the inserted body does not overwrite selected text.
        SetSel(-1, -1);
        ReplaceSel(body.c_str(), true);
        if (CDlgFormulaEdit* dialog = GetCurrentEditDialog())
            dialog->AppendGridFrom(const_cast<CExpression*>(formula));
    } else {
        long selStart = 0, selEnd = 0;
        GetSel(selStart, selEnd);
        ReplaceSel(static_cast<const char*>(record->text), false);
        // caretOffset counts from the old selection start. "MA()" with offset 3, inserted at 20,
        // puts the caret at 23, between the parentheses.
        SetSel(selStart + record->caretOffset, selStart + record->caretOffset);
    }
    SetFocus();
}

// Answers the tree's question whether a formula may leave: kKeepFormula refuses, 0 agrees. wParam
// is 1 when it is removed for good and 0 when it goes to the recycle bin, where the table keeps
// it. Items without a formula, and formulas not in the shared table, leave unasked. lParam points
// into the sender's stack, so it must not be stored.
LRESULT CScriptEditViewFormula::OnFormulaLeaving(WPARAM wParam, LPARAM lParam) {
    auto* pair = UnpackPtr<FormulaLeavingPair>(lParam);
    if (pair == nullptr || pair->record == nullptr) return 0;
    CTreeGroup* record = pair->record;
    if ((record->nodeKind & CTreeGroup::kNoFormula) != 0 || record->Formula() == nullptr) return 0;
    CExpression* formula = record->Formula();
    CMapVariabile* table = GetFormulaTable();
    CValue* entry = nullptr;
    if (table == nullptr || !table->LookupFormula(formula->GetName(), formula->GetKind(), &entry))
        return 0;
    if (formula->HasPassword()) {
        CInputPassPwD ask(GetParent(), "请输入公式密码", formula->GetName(),
                          CInputPassPwD::kPasswordMode);
        ask.SetFormula(formula);
        if (ask.DoModal() != IDOK) return kKeepFormula;
    }
    if (wParam == 1) {
        // The host may still point at the formula: the value is retired, not deleted.
        table->RemoveKey(formula->GetKeyName());
        // entry is used after its key is gone, so RemoveKey() must leave the value alive. Retiring
        // it comes last.
        table->RemoveFromOrder(entry);
        RetireFormulaValue(entry);
    }
    return 0;
}

// Loads the menu once and returns its first popup. The popup belongs to menuBar_, which the
// destructor destroys, so callers must not destroy it.
HMENU CScriptEditViewFormula::contextMenu(bool create) {
    if (menuBar_ == 0 && create) menuBar_ = LoadMenu(LibraryResources(), kMenuEditor);
    return menuBar_ != 0 ? GetSubMenu(menuBar_, 0) : 0;
}

void CScriptEditViewFormula::ShowContextMenu(Point screen) {
    if (completion_) completion_->ShowWindow(SW_HIDE);
    HMENU menu = contextMenu(true);
    if (menu == 0) return;
    long start = 0, end = 0;
    GetSel(start, end);
    const UINT selectionFlags = start == end ? MF_GRAYED : MF_ENABLED;
    EnableMenuItem(menu, kCmdEditorCut, MF_BYCOMMAND | selectionFlags);
    EnableMenuItem(menu, kCmdEditorCopy, MF_BYCOMMAND | selectionFlags);
    // WM_SETCURSOR reads this flag and would otherwise bring the I-beam back; the next left click
    // clears it.
    arrowCursor_ = true;
    ui::SetCursor(ui::LoadCursor(nullptr, IDC_ARROW));
    // TPM_RETURNCMD returns the chosen id instead of sending it as a command, and 0 if the menu
    // was dismissed. Ids without a case below go through WM_COMMAND.
    const int chosen = ui::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                                          screen.y, m_hWnd);
    switch (chosen) {
        case kCmdEditorCut: Cut(); break;
        case kCmdEditorCopy: Copy(); break;
        case kCmdEditorPaste: Paste(); break;
        case kCmdEditorSelectAll: SelectAll(); break;
        case 0: break;
        default: SendMessage(WM_COMMAND, WPARAM(chosen)); break;
    }
}

// Returns the number of pages, 0 if the user cancels the dialog and a negative number on failure.
int CScriptEditViewFormula::Print(bool ask) {
    if (ask) {
        PrintDialog dialog(false, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                      PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                           GetParent());
        if (dialog.DoModal() != IDOK) return 0;
    }
    const PageSetup setup = GetPageSetup();
    std::string name = "公式";
    if (CDlgFormulaEdit* dialog = GetCurrentEditDialog()) {
        if (std::string typed = dialog->GetDlgItemText(kIdEditName); !typed.empty()) name = typed;
    }
    const int pages = PrintSourceText(GetSourceText(), functions_, keywords_, setup, name);
    if (pages < 0) {
        // A missing printer is given as the reason only if the output was not meant for a file.
        const bool noPrinter = setup.outputFile.empty() && !HavePrinter();
        ui::MessageBox(m_hWnd, noPrinter ? "没有可用的打印机，无法打印。" : "打印失败。", "提示",
                       MB_OK | MB_ICONEXCLAMATION);
    }
    return pages;
}

bool CScriptEditViewFormula::PrintPreview() {
    if (const HWND open = previewWindow()) {
        ui::ShowWindow(open, SW_SHOWNORMAL);
        return true;
    }
    // The frame is handed the address of previewOpen_, so it must not outlive this editor. While
    // one is open, the branch above brings it forward instead of making a second.
    preview_ = ShowSourcePrintPreview(this, &previewOpen_, GetSourceText(), functions_, keywords_);
    return preview_ != 0;
}

bool CScriptEditViewFormula::InsertMenuItemText(UINT id) {
    // The items of the context menu's first sub-menu (the editor's own menu has none).
    HMENU menu = contextMenu(true);
    HMENU items = 0;
    for (int i = 0, n = menu != 0 ? GetMenuItemCount(menu) : 0; i < n && items == 0; ++i)
        items = GetSubMenu(menu, i);
    if (items == 0) return false;
    const std::string text = GetMenuString(items, id, MF_BYCOMMAND);
    if (text.empty()) return false;
    long start = 0, end = 0;
    GetSel(start, end);
    ReplaceSel((" " + text + " ").c_str(), true);
    // The caret goes inside the first parenthesis, where the arguments are typed.
    const size_t paren = text.find('(');
    long caret = start + long(text.size()) + 2;
    if (paren != std::string::npos) {
        long chars = 0;
        // Counts characters up to the parenthesis, a double-byte one as one. For "MA(X,N)"
        // inserted at 10, chars is 2 and the caret goes to 14: two more for the leading space and
        // the parenthesis itself.
        for (size_t i = 0; i < paren; ++i, ++chars)
            if (static_cast<unsigned char>(text[i]) >= 0x80) ++i;
        caret = start + chars + 2;
    }
    SetSel(caret, caret);
    SetFocus();
    return true;
}

bool CScriptEditViewFormula::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT* result) {
    // The control's own EN_CHANGE comes back to it here, which is what starts the recolouring.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        OnChange();
        return true;
    }
    return RichEditCtrl::OnChildNotify(message, wParam, lParam, result);
}

LRESULT CScriptEditViewFormula::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Must stay ahead of the switch and the base class, because it needs the selection from before
    // the message changes anything.
    NoteEdit(message, wParam);
    switch (message) {
        case kMsgTreeItemChosen:
            Insert(wParam, UnpackPtr<InsertTextRecord>(lParam));
            return 0;
        case kMsgFormulaLeaving:
            return OnFormulaLeaving(wParam, lParam);
        case WM_COMMAND: {
            const UINT id = LOWORD(wParam);
            if (!editing()) break;
            if (id >= kCmdFirstMenuInsert && id <= kCmdLastMenuInsert) {
                InsertMenuItemText(id);
                return 0;
            }
            // The range test keeps the index inside kOperators. The operator replaces the
            // selection with a space on both sides.
            if (id >= kCmdFirstOperator && id <= kCmdLastOperator) {
                const std::string text = std::string(" ") + kOperators[id - kCmdFirstOperator] + " ";
                ReplaceSel(text.c_str(), true);
                SetFocus();
                return 0;
            }
            if (id == kCmdEditorCompile) {
                if (CDlgFormulaEdit* dialog = GetCurrentEditDialog()) dialog->Compile();
                return 0;
            }
            if (id == kCmdEditorPeriods) {
                if (CDlgEstopPeriod* dialog = periods(true)) dialog->ShowWindow(SW_SHOWNORMAL);
                return 0;
            }
            if (id == kCmdCompletion) {
                ShowCompletion();
                return 0;
            }
            if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT) {
                Print(id == ID_FILE_PRINT);
                return 0;
            }
            if (id == ID_FILE_PRINT_PREVIEW) {
                PrintPreview();
                return 0;
            }
            break;
        }
        case WM_KEYDOWN:
            if (!editing()) break;
            if (wParam == VK_F7) {
                if (CDlgFormulaEdit* dialog = GetCurrentEditDialog()) dialog->Compile();
                return 0;
            }
            if (wParam == VK_F2 || wParam == VK_F3 || wParam == VK_F5) return 0;
            // While the list is open these keys move within it and not the caret. The focus goes
            // along, and the key is passed on so that the first press already counts.
            if (completion_ && completion_->IsWindowVisible() &&
                (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_END ||
                 wParam == VK_HOME || wParam == VK_UP || wParam == VK_DOWN)) {
                completion_->SetFocus();
                completion_->SendMessage(WM_KEYDOWN, wParam, lParam);
                return 0;
            }
            break;
        case WM_CHAR:
            // Printable characters ask for the completion list. Backspace, Enter and Escape do so
            // only while it is open, so that it follows the shortened word or closes.
            if (wParam >= 0x20 ||
                (completion_ && completion_->IsWindowVisible() &&
                 (wParam == VK_BACK || wParam == VK_RETURN || wParam == VK_ESCAPE))) {
                typed_ = true;
            }
            break;
        case WM_LBUTTONDOWN:
            if (completion_) completion_->ShowWindow(SW_HIDE);
            arrowCursor_ = false;
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                ui::SetCursor(ui::LoadCursor(nullptr, arrowCursor_ ? IDC_ARROW : IDC_IBEAM));
                return 1;
            }
            break;
        case WM_MOUSEMOVE:
            // No tips while a button is held, as when text is being selected by dragging. The
            // casts to short keep coordinates left of or above the window negative.
            if ((wParam & (MK_LBUTTON | MK_RBUTTON)) == 0)
                ShowHoverTip(Point(short(LOWORD(lParam)), short(HIWORD(lParam))));
            break;
        case WM_RBUTTONUP: {
            if (!editing()) break;
            Point screen(short(LOWORD(lParam)), short(HIWORD(lParam)));
            ClientToScreen(&screen);
            ShowContextMenu(screen);
            return 0;
        }
        default:
            break;
    }
    return RichEditCtrl::WindowProc(message, wParam, lParam);
}
