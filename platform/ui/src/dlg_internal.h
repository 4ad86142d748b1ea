// Shared pieces of the dialog, menu and common-dialog sources: short names for the control
// messages and styles they send and read (the controls' header has the numbers), and small
// helpers.
#pragma once

#include <cstdint>
#include <string>

#include "ui/commctrl.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/types.h"

namespace ui::dlg {

// Buttons.
constexpr UINT kBmGetCheck = BM_GETCHECK;
constexpr UINT kBmSetCheck = BM_SETCHECK;
constexpr UINT kBmGetState = BM_GETSTATE;
constexpr UINT kBmSetStyle = BM_SETSTYLE;
constexpr UINT kBmClick = BM_CLICK;
constexpr std::uint32_t kBsTypeMask = BS_TYPEMASK;
constexpr std::uint32_t kBsPushButton = BS_PUSHBUTTON;
constexpr std::uint32_t kBsDefPushButton = BS_DEFPUSHBUTTON;
constexpr std::uint32_t kBsCheckBox = BS_CHECKBOX;
constexpr std::uint32_t kBsAutoCheckBox = BS_AUTOCHECKBOX;
constexpr std::uint32_t kBsRadioButton = BS_RADIOBUTTON;
constexpr std::uint32_t kBsGroupBox = BS_GROUPBOX;
constexpr std::uint32_t kBsAutoRadioButton = BS_AUTORADIOBUTTON;
constexpr int kBnClicked = BN_CLICKED;

// Statics.
constexpr std::uint32_t kSsLeft = SS_LEFT;
constexpr std::uint32_t kSsCenter = SS_CENTER;
constexpr std::uint32_t kSsRight = SS_RIGHT;
constexpr std::uint32_t kSsNoPrefix = SS_NOPREFIX;

// Edits.
constexpr UINT kEmSetSel = EM_SETSEL;
constexpr UINT kEmLimitText = EM_LIMITTEXT;
constexpr std::uint32_t kEsLeft = ES_LEFT;
constexpr std::uint32_t kEsWantReturn = ES_WANTRETURN;

// Combo and list boxes.
constexpr UINT kCbGetCurSel = CB_GETCURSEL;
constexpr UINT kCbGetLbText = CB_GETLBTEXT;
constexpr UINT kCbGetLbTextLen = CB_GETLBTEXTLEN;
constexpr UINT kCbSelectString = CB_SELECTSTRING;
constexpr UINT kCbSetCurSel = CB_SETCURSEL;
constexpr UINT kCbFindStringExact = CB_FINDSTRINGEXACT;
constexpr std::uint32_t kCbsSimple = CBS_SIMPLE;
constexpr std::uint32_t kCbsDropDownList = CBS_DROPDOWNLIST;
constexpr std::uint32_t kCbsTypeMask = CBS_TYPEMASK;
constexpr UINT kLbSetCurSel = LB_SETCURSEL;
constexpr UINT kLbGetCurSel = LB_GETCURSEL;
constexpr UINT kLbGetText = LB_GETTEXT;
constexpr UINT kLbGetTextLen = LB_GETTEXTLEN;
constexpr UINT kLbSelectString = LB_SELECTSTRING;
constexpr UINT kLbFindStringExact = LB_FINDSTRINGEXACT;
constexpr std::uint32_t kLbsNotify = LBS_NOTIFY;

// Class names of the controls the layer's own dialogs use.
inline constexpr const char* kButtonClass = WC_BUTTON;
inline constexpr const char* kStaticClass = WC_STATIC;
inline constexpr const char* kEditClass = WC_EDIT;
inline constexpr const char* kTabClass = WC_TABCONTROL;

// The WM_GETDLGCODE answer of a control for a message (msg may be null).
LRESULT DlgCode(HWND ctl, const MSG* msg = nullptr);
bool IsPushButtonCode(LRESULT code);
// The button type bits of a control's style.
inline std::uint32_t ButtonType(HWND h) { return GetWindowStyle(h) & kBsTypeMask; }
// The lower-case mnemonic character of a text ('&x'), 0 without one; "&&" is a plain '&'.
int MnemonicOf(const std::string& text);
// A font of the process for a face and point size, made once and kept (handles stay valid).
HFONT CachedFont(const std::string& face, int pointSize, int weight, bool italic);
// The base units of the system font.
Size SystemBaseUnits();

}  // namespace ui::dlg
