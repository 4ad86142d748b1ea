// The formula source editor: a rich edit in which formula text is typed, coloured as it changes
// (comments, strings, numbers, function names), with function and formula insertion, the
// operator commands, the disabled-period dialog and the password-guarded removal of a formula
// on behalf of the formula tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formula_manager/source_colouring.h"
#include "ui/ctl_richedit.h"
#include "ui/menu.h"

class CDlgEstopPeriod;
class CExpression;
class CMapVariabile;
class COnlineList;

// The request of kMsgTreeItemChosen to an editor.
struct InsertTextRecord {
    int16_t caretOffset = 0;
    const void* text = nullptr;  // const char*, or with kInsertFormulaBody a CExpression*
};
inline constexpr uintptr_t kInsertFormulaBody = 0x800000;

// Editor commands.
enum SourceEditorCommand : ui::UINT {
    kCmdEditorCompile = 1006,
    kCmdEditorPeriods = 1007,
    kCmdFirstOperator = 1124,
    kCmdLastOperator = 1135,
    kCmdCompletion = 32774,
    kCmdEditorCopy = 57634,
    kCmdEditorCut = 57635,
    kCmdEditorPaste = 57637,
    kCmdEditorSelectAll = 57642,
    kCmdFirstMenuInsert = 202,  // items of the context menu's first sub-menu, inserted as text
    kCmdLastMenuInsert = 392,
};

// Mode bits of the editor.
enum SourceEditorMode : std::uint32_t {
    kEditorEditing = 1,  // menus, commands, keys and insertions work
    kEditorDisplay = 2,  // shows a text handed over by kMsgTreeItemChosen, fitting a splitter row
};

// The editor's context menu.
inline constexpr ui::UINT kMenuEditor = 130;
void RegisterEditorMenu();

class CScriptEditViewFormula : public ui::RichEditCtrl {
  public:
    CScriptEditViewFormula();
    ~CScriptEditViewFormula() override;

    bool Create(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);
    // The names coloured as functions (every entry of the function table).
    void LoadFunctionWords(const CMapVariabile* functions);
    void SetFunctionWords(std::string_view words) { functions_.Add(words); }
    void ClearFunctionWords() { functions_.Clear(); }

    // Replaces the whole text (undoable) and colours it.
    void SetSourceText(const std::string& text);
    std::string GetSourceText() const { return GetWindowText(); }
    // Colours the characters [start, end); the whole text when `full` or when a comment may
    // span lines. The number of format changes made.
    int ColourRange(long start, long end, bool full);
    int ColourAll() { return ColourRange(0, GetTextLength(), true); }
    CDlgEstopPeriod* periods(bool create);
    COnlineList* completion(bool create);
    // The word under a point of the window (letters, digits and '_'), or empty.
    std::string WordAtPoint(ui::Point client) const;
    // The help text of a function of the function table, or empty.
    static std::string FunctionHelp(const std::string& word);
    void HideHoverTip();
    std::uint32_t modeBits() const { return modeBits_; }
    void SetModeBits(std::uint32_t bits) { modeBits_ = bits; }
    // Set while the context menu is open, until the next left click: the cursor is an arrow.
    bool arrowCursor() const { return arrowCursor_; }
    // The context menu (made on the first right click).
    ui::HMENU contextMenu(bool create);
    // Prints the source (after the print dialog when `ask`); the pages printed, 0 when the
    // dialog was cancelled, -1 on failure (told to the user).
    int Print(bool ask);
    // Shows the printout in the print preview (again, when it is open already); false when it
    // could not be shown.
    bool PrintPreview();
    ui::HWND previewWindow() const { return previewOpen_ && ui::IsWindow(preview_) ? preview_ : 0; }
    // What the last edit was, from the message that made it; it decides which lines the
    // change recolours.
    enum class EditKind { kNone, kOther, kTyped, kDelete, kBackspace, kCut, kPaste, kPasteAfterCut };
    EditKind lastEdit() const { return lastEdit_; }
    // The word that the caret stands in or behind.
    std::string WordAtCaret(long* start, long* end) const;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    void NoteEdit(ui::UINT message, ui::WPARAM wParam);
    void OnChange();
    void Insert(ui::WPARAM what, const InsertTextRecord* record);
    ui::LRESULT OnFormulaLeaving(ui::WPARAM wParam, ui::LPARAM lParam);
    void ShowCompletion();
    void ShowContextMenu(ui::Point screen);
    void ShowHoverTip(ui::Point client);
    void ShowText(const char* text);
    bool InsertMenuItemText(ui::UINT id);
    bool editing() const { return (modeBits_ & kEditorEditing) != 0; }
    bool tipShown_ = false;
    std::uint32_t modeBits_ = kEditorEditing;
    bool arrowCursor_ = false;
    ui::HMENU menuBar_ = 0;

    SourceWordList functions_;
    SourceWordList keywords_;
    bool busy_ = false;
    bool typed_ = false;
    EditKind lastEdit_ = EditKind::kNone;
    long keptStart_ = 0;  // the selection when the last edit was made
    long keptEnd_ = 0;
    std::unique_ptr<CDlgEstopPeriod> periods_;
    std::unique_ptr<COnlineList> completion_;
    int previewOpen_ = 0;  // cleared by the preview frame when it goes
    ui::HWND preview_ = 0;
};
