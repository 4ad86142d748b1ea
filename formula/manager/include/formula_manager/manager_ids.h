// The private window messages between the library's windows, and the template, control and
// command numbers of its dialogs.
#pragma once

#include "ui/types.h"

// Private messages (WM_USER based).
enum LibraryMessage : ui::UINT {
    kMsgWizardKey = 1034,      // the keyboard wizard's key protocol
    kMsgCompileError = 1125,   // a compile-error record to the error list; a list double click
    kMsgTreeItemChosen = 1127, // an item chosen in a tree, or a text to insert (InsertTextRecord)
    kMsgTreeSelection = 1128,  // a tree's selection, or the request to open a formula
    kMsgFormulaLeaving = 1129, // a formula about to leave a tree (a reply of 2 refuses)
};

// wParam values of kMsgTreeSelection.
enum TreeSelectionCode : ui::WPARAM {
    kSelectionNotice = 0,
    kOpenFormulaEdit = 1,
    kOpenFormulaFromTree = 2,
};

// Answer of kMsgFormulaLeaving that keeps the formula.
inline constexpr ui::LRESULT kKeepFormula = 2;

// Dialog templates.
enum LibraryTemplate : ui::UINT {
    kTemplateFormulaManager = 139,
    kTemplatePassword = 143,
    kTemplateErrorList = 7124,
    kTemplateEstopPeriod = 7126,
    kTemplateImportExport = 7127,
    kTemplateImportPrompt = 7128,
    kTemplateFormulaEdit = 314,
    kTemplateNotes = 7130,
    kTemplateFormulaFind = 7131,
    kTemplateFormulaBrowser = 7132,
};

// Controls of the formula manager.
enum ManagerControl : int {
    kIdManagerTab = 1080,
    kIdFind = 7003,
    kIdNew = 1069,
    kIdModify = 1073,
    kIdDelete = 1016,
    kIdNotes = 1077,
    kIdParams = 1093,
    kIdExport = 1084,
    kIdImport = 1083,
    kIdTempImport = 1085,
    kIdFirstTree = 1001,
};

// Commands of a formula tree (its context menu).
enum TreeCommand : ui::UINT {
    kCmdTreeCommonIndicator = 32771,
    kCmdTreeNewGroup = 32776,
    kCmdTreeExpand = 32777,
    kCmdTreeCollapse = 32778,
    kCmdTreeNewFormula = 32779,
    kCmdTreeDelete = 32780,
    kCmdTreeModify = 32781,
    kCmdTreeDeleteGroup = 32782,
};

// "Compile Drag Data" codes a tree sends to the host.
enum TreeDragCode : ui::WPARAM {
    kDragSelectFormula = 0x1002,
    kDragFormulaOut = 0x1004,
    kDragTextOut = 0x1006,
    kDragPickerBegin = 0x100B,
};
