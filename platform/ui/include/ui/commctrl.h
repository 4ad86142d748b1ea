// The numbers of the standard and common controls: class names, styles, messages, notification
// codes and the records that travel with them. Values are the Windows ones (system code stores,
// compares and computes with them); texts in the records are GBK and the notification codes are
// those of the multibyte ("A") forms.
#pragma once

#include <cstdint>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

// Defines the vocabulary that windows and their controls share: a control is created by class name
// and style bits, driven by messages, and reports back with notification codes and records. Most
// records carry a mask that says which members count, so a sender sets the mask together with the
// members. Notification records begin with an NMHDR, which lets a receiver look at the code first
// and then cast to the full record. Message numbers and style bits are reused between control
// classes, so a number has a meaning only together with the class of the window it goes to.
class ImageList;

// ---------------------------------------------------------------------------------------------
// Class names (compared without case).
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_SCROLLBAR = "ScrollBar";
inline constexpr const char* WC_LISTVIEW = "SysListView32";
inline constexpr const char* WC_TREEVIEW = "SysTreeView32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
inline constexpr const char* UPDOWN_CLASS = "msctls_updown32";
inline constexpr const char* DATETIMEPICK_CLASS = "SysDateTimePick32";
inline constexpr const char* MONTHCAL_CLASS = "SysMonthCal32";
inline constexpr const char* RICHEDIT_CLASS = "RichEdit20A";
// The name of the first rich edit version, beside the version 2.0 multibyte name above.
inline constexpr const char* RICHEDIT_CLASS10 = "RICHEDIT";
inline constexpr const char* ANIMATE_CLASS = "SysAnimate32";

// Makes sure the control classes are registered (they register themselves when the layer is
// loaded; calling this is harmless and documents the dependency).
void InitCommonControls();

// ---------------------------------------------------------------------------------------------
// Buttons

constexpr std::uint32_t BS_PUSHBUTTON = 0x0;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1;
constexpr std::uint32_t BS_CHECKBOX = 0x2;
constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr std::uint32_t BS_RADIOBUTTON = 0x4;
constexpr std::uint32_t BS_3STATE = 0x5;
constexpr std::uint32_t BS_AUTO3STATE = 0x6;
constexpr std::uint32_t BS_GROUPBOX = 0x7;
constexpr std::uint32_t BS_USERBUTTON = 0x8;
constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9;
constexpr std::uint32_t BS_PUSHBOX = 0xA;
constexpr std::uint32_t BS_OWNERDRAW = 0xB;
// The button types are numbers in the low four bits and not flags. Mask first and compare for
// equality: BS_AUTORADIOBUTTON (0x9) also has the bit of BS_DEFPUSHBUTTON (0x1) set.
constexpr std::uint32_t BS_TYPEMASK = 0xF;
constexpr std::uint32_t BS_LEFTTEXT = 0x20;
// Zero, so it can't be tested with &. A button shows text when neither BS_ICON nor BS_BITMAP is
// set.
constexpr std::uint32_t BS_TEXT = 0x0;
constexpr std::uint32_t BS_ICON = 0x40;
constexpr std::uint32_t BS_BITMAP = 0x80;
constexpr std::uint32_t BS_LEFT = 0x100;
constexpr std::uint32_t BS_RIGHT = 0x200;
// Both horizontal bits together (0x100 | 0x200), so a test for BS_LEFT alone also matches a
// centred button. Compare the two bits as one field.
constexpr std::uint32_t BS_CENTER = 0x300;
constexpr std::uint32_t BS_TOP = 0x400;
constexpr std::uint32_t BS_BOTTOM = 0x800;
// Built like BS_CENTER, from BS_TOP and BS_BOTTOM.
constexpr std::uint32_t BS_VCENTER = 0xC00;
constexpr std::uint32_t BS_PUSHLIKE = 0x1000;
constexpr std::uint32_t BS_MULTILINE = 0x2000;
constexpr std::uint32_t BS_NOTIFY = 0x4000;
constexpr std::uint32_t BS_FLAT = 0x8000;

// Values 0 to 2 are the check state and fill the low two bits; 4 and 8 are flags beside it. A
// state of 5 is a checked button that is held down.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;
constexpr int BST_PUSHED = 4;
constexpr int BST_FOCUS = 8;

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;

// The wParam of BM_SETIMAGE and STM_SETIMAGE, which tells what kind of handle the lParam holds.
constexpr int IMAGE_BITMAP = 0;
constexpr int IMAGE_ICON = 1;

// Control codes like this travel in the high word of WM_COMMAND's wParam, with the control id in
// the low word. As this one is 0, a click looks like a menu command except for the control's
// handle in lParam.
constexpr int BN_CLICKED = 0;
constexpr int BN_PAINT = 1;
constexpr int BN_HILITE = 2;
constexpr int BN_UNHILITE = 3;
constexpr int BN_DISABLE = 4;
constexpr int BN_DOUBLECLICKED = 5;
// The same value as BN_DOUBLECLICKED, so one switch can't have a case for both.
constexpr int BN_DBLCLK = 5;
constexpr int BN_SETFOCUS = 6;
constexpr int BN_KILLFOCUS = 7;

// ---------------------------------------------------------------------------------------------
// Statics

constexpr std::uint32_t SS_LEFT = 0x0;
constexpr std::uint32_t SS_CENTER = 0x1;
constexpr std::uint32_t SS_RIGHT = 0x2;
constexpr std::uint32_t SS_ICON = 0x3;
constexpr std::uint32_t SS_BLACKRECT = 0x4;
constexpr std::uint32_t SS_GRAYRECT = 0x5;
constexpr std::uint32_t SS_WHITERECT = 0x6;
constexpr std::uint32_t SS_BLACKFRAME = 0x7;
constexpr std::uint32_t SS_GRAYFRAME = 0x8;
constexpr std::uint32_t SS_WHITEFRAME = 0x9;
constexpr std::uint32_t SS_SIMPLE = 0xB;
constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr std::uint32_t SS_OWNERDRAW = 0xD;
constexpr std::uint32_t SS_BITMAP = 0xE;
constexpr std::uint32_t SS_ETCHEDHORZ = 0x10;
constexpr std::uint32_t SS_ETCHEDVERT = 0x11;
constexpr std::uint32_t SS_ETCHEDFRAME = 0x12;
// The static types fill five bits and are compared after masking. SS_ETCHEDFRAME (0x12), for one,
// contains the bit of SS_RIGHT (0x2).
constexpr std::uint32_t SS_TYPEMASK = 0x1F;
constexpr std::uint32_t SS_NOPREFIX = 0x80;
// Asks for the STN_ codes; by Windows rules a static without it doesn't report clicks.
constexpr std::uint32_t SS_NOTIFY = 0x100;
constexpr std::uint32_t SS_CENTERIMAGE = 0x200;
constexpr std::uint32_t SS_SUNKEN = 0x1000;
constexpr std::uint32_t SS_ENDELLIPSIS = 0x4000;

constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

constexpr int STN_CLICKED = 0;
constexpr int STN_DBLCLK = 1;
constexpr int STN_ENABLE = 2;
constexpr int STN_DISABLE = 3;

// ---------------------------------------------------------------------------------------------
// Edits

constexpr std::uint32_t ES_LEFT = 0x0;
// ES_LEFT is 0, so left alignment is the absence of both this bit and ES_RIGHT.
constexpr std::uint32_t ES_CENTER = 0x1;
constexpr std::uint32_t ES_RIGHT = 0x2;
constexpr std::uint32_t ES_MULTILINE = 0x4;
constexpr std::uint32_t ES_UPPERCASE = 0x8;
constexpr std::uint32_t ES_LOWERCASE = 0x10;
constexpr std::uint32_t ES_PASSWORD = 0x20;
constexpr std::uint32_t ES_AUTOVSCROLL = 0x40;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x80;
constexpr std::uint32_t ES_NOHIDESEL = 0x100;
constexpr std::uint32_t ES_OEMCONVERT = 0x400;
constexpr std::uint32_t ES_READONLY = 0x800;
constexpr std::uint32_t ES_WANTRETURN = 0x1000;
// The bit is shared with ES_DISABLENOSCROLL of the rich edit below, so the class decides what
// 0x2000 means.
constexpr std::uint32_t ES_NUMBER = 0x2000;

// The result packs start and end into 16 bits each, so positions above 65535 don't fit there. The
// pointers in wParam and lParam carry the full values.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The caller writes the buffer's size into its first 16 bits before sending. The copied line has
// no terminating NUL, so the returned length must be used.
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// Another name for EM_LIMITTEXT; the two can't be separate cases of one switch.
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
// The inverse of EM_LINEINDEX: from a character position to the line that holds it.
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
// Follows a change of the text after it has been drawn, while EN_UPDATE comes before the drawing.
constexpr int EN_CHANGE = 0x0300;
constexpr int EN_UPDATE = 0x0400;
constexpr int EN_ERRSPACE = 0x0500;
constexpr int EN_MAXTEXT = 0x0501;
constexpr int EN_HSCROLL = 0x0601;
constexpr int EN_VSCROLL = 0x0602;

// The byte limit of an edit without EM_LIMITTEXT, and what EM_LIMITTEXT(0) sets.
constexpr int kEditDefaultLimit = 32767;
// One below the largest int, so that a length at the limit plus a terminating NUL still fits an
// int.
constexpr int kEditMaxLimit = 0x7FFFFFFE;

// ---------------------------------------------------------------------------------------------
// List boxes

constexpr std::uint32_t LBS_NOTIFY = 0x1;
constexpr std::uint32_t LBS_SORT = 0x2;
constexpr std::uint32_t LBS_NOREDRAW = 0x4;
// Each click toggles one item, whereas LBS_EXTENDEDSEL selects ranges with Shift and Ctrl.
constexpr std::uint32_t LBS_MULTIPLESEL = 0x8;
constexpr std::uint32_t LBS_OWNERDRAWFIXED = 0x10;
constexpr std::uint32_t LBS_OWNERDRAWVARIABLE = 0x20;
// Matters for owner-drawn lists: without it the list keeps the caller's value for an item in place
// of a copy of its text.
constexpr std::uint32_t LBS_HASSTRINGS = 0x40;
constexpr std::uint32_t LBS_USETABSTOPS = 0x80;
constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
constexpr std::uint32_t LBS_MULTICOLUMN = 0x200;
constexpr std::uint32_t LBS_WANTKEYBOARDINPUT = 0x400;
constexpr std::uint32_t LBS_EXTENDEDSEL = 0x800;
constexpr std::uint32_t LBS_DISABLENOSCROLL = 0x1000;
constexpr std::uint32_t LBS_NODATA = 0x2000;
constexpr std::uint32_t LBS_NOSEL = 0x4000;
// Holds window styles as well as list styles: LBS_NOTIFY | LBS_SORT gives the 3, and 0xA00000 is
// WS_BORDER (0x800000) with WS_VSCROLL (0x200000).
constexpr std::uint32_t LBS_STANDARD = 0xA00003;

// In a sorted list the new item goes to its sorted place, so the index to use afterwards is the
// returned one. LB_INSERTSTRING puts the item where it is told and doesn't sort.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_SELITEMRANGEEX = 0x0183;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
// Writes into the caller's buffer without being told its size. Ask LB_GETTEXTLEN first and leave
// one more byte for the NUL.
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
// Matches the beginning of an item, ignoring case, while LB_FINDSTRINGEXACT needs the whole text.
// The search starts after the index in wParam and wraps round; -1 searches from the top.
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SELITEMRANGE = 0x019B;
constexpr UINT LB_SETANCHORINDEX = 0x019C;
constexpr UINT LB_GETANCHORINDEX = 0x019D;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr UINT LB_INITSTORAGE = 0x01A8;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;

constexpr LRESULT LB_OKAY = 0;
// Results are signed and must be compared as such. For LB_GETITEMDATA this value is ambiguous,
// since an item may itself hold -1.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// Negative, but sent in a 16-bit word, where it arrives as 0xFFFE. Sign-extend the word before
// comparing it.
constexpr int LBN_ERRSPACE = -2;
constexpr int LBN_SELCHANGE = 1;
constexpr int LBN_DBLCLK = 2;
constexpr int LBN_SELCANCEL = 3;
constexpr int LBN_SETFOCUS = 4;
constexpr int LBN_KILLFOCUS = 5;

// ---------------------------------------------------------------------------------------------
// Combo boxes

constexpr std::uint32_t CBS_SIMPLE = 0x1;
constexpr std::uint32_t CBS_DROPDOWN = 0x2;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3;
// CBS_DROPDOWNLIST (3) is both other types' bits together, so mask and compare; a test for the
// CBS_DROPDOWN bit also accepts a drop-down list.
constexpr std::uint32_t CBS_TYPEMASK = 0x3;
constexpr std::uint32_t CBS_OWNERDRAWFIXED = 0x10;
constexpr std::uint32_t CBS_OWNERDRAWVARIABLE = 0x20;
constexpr std::uint32_t CBS_AUTOHSCROLL = 0x40;
constexpr std::uint32_t CBS_OEMCONVERT = 0x80;
constexpr std::uint32_t CBS_SORT = 0x100;
constexpr std::uint32_t CBS_HASSTRINGS = 0x200;
constexpr std::uint32_t CBS_NOINTEGRALHEIGHT = 0x400;
constexpr std::uint32_t CBS_DISABLENOSCROLL = 0x800;
constexpr std::uint32_t CBS_UPPERCASE = 0x2000;
constexpr std::uint32_t CBS_LOWERCASE = 0x4000;

constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
// Like LB_GETTEXT it gets no buffer size, so CB_GETLBTEXTLEN plus one is the room needed.
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr UINT CB_INITSTORAGE = 0x0161;

constexpr LRESULT CB_OKAY = 0;
// The same values as LB_ERR and LB_ERRSPACE, so code for both kinds of list can share its error
// test.
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

// Here -1, while LBN_ERRSPACE is -2.
constexpr int CBN_ERRSPACE = -1;
constexpr int CBN_SELCHANGE = 1;
constexpr int CBN_DBLCLK = 2;
// The focus codes differ from those of list boxes: 4 is CBN_KILLFOCUS here but LBN_SETFOCUS there.
// A handler for both kinds must know which control sent the code.
constexpr int CBN_SETFOCUS = 3;
constexpr int CBN_KILLFOCUS = 4;
constexpr int CBN_EDITCHANGE = 5;
constexpr int CBN_EDITUPDATE = 6;
constexpr int CBN_DROPDOWN = 7;
constexpr int CBN_CLOSEUP = 8;
// This and CBN_SELENDCANCEL tell whether the user's choice is to be taken or ignored, which
// CBN_CLOSEUP alone doesn't say.
constexpr int CBN_SELENDOK = 9;
constexpr int CBN_SELENDCANCEL = 10;

// ---------------------------------------------------------------------------------------------
// Scroll bars (controls and the bars of a window with WS_HSCROLL / WS_VSCROLL)

constexpr std::uint32_t SBS_HORZ = 0x0;
constexpr std::uint32_t SBS_VERT = 0x1;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
// A number of its own and not a combination: SB_HORZ | SB_VERT would be 1, which is SB_VERT.
constexpr int SB_BOTH = 3;

// Horizontal and vertical codes share their numbers, with left equal to up and right equal to
// down. The message, WM_HSCROLL or WM_VSCROLL, gives the direction.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
// Sent when the thumb is released, while SB_THUMBTRACK repeats during the drag. Both carry the
// position in a 16-bit word, so for a larger range read nTrackPos with GetScrollInfo.
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x1;
constexpr UINT SIF_PAGE = 0x2;
constexpr UINT SIF_POS = 0x4;
// An instruction for setting: disable a bar that isn't needed instead of hiding it. It selects no
// member of SCROLLINFO.
constexpr UINT SIF_DISABLENOSCROLL = 0x8;
constexpr UINT SIF_TRACKPOS = 0x10;
// The four member flags, 0x17 in all. SIF_DISABLENOSCROLL is left out and must be added where it
// is wanted.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_LTUP = 1;
constexpr UINT ESB_DISABLE_RTDN = 2;
// The two single flags together (1 | 2), whereas ESB_ENABLE_BOTH is the absence of both.
constexpr UINT ESB_DISABLE_BOTH = 3;

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// Describes a bar in both directions, with fMask naming the members that are set or asked for. By
// Windows rules the greatest reachable position is nMax - nPage + 1 when a page is set: a range of
// 0 to 99 with a page of 10 ends at 90.
struct SCROLLINFO {
    UINT cbSize = sizeof(SCROLLINFO);
    // Starts at 0, which names no member, so a caller has to set it before reading as well as
    // before writing.
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    // The thumb's position during a drag. It is an answer, and setting it has no effect under
    // Windows rules.
    int nTrackPos = 0;
};

// The bars of a window (SB_HORZ, SB_VERT) or a scroll-bar control (SB_CTL). They answer the
// position after the change; a window bar is shown in the window's WS_HSCROLL / WS_VSCROLL band
// and sends WM_HSCROLL / WM_VSCROLL with lParam 0.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw = true);
// Fill in info->fMask before the call; it says which members are wanted.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw = true);
int GetScrollPos(HWND hwnd, int bar);
bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool redraw = true);
bool GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
bool ShowScrollBar(HWND hwnd, int bar, bool show);
// The arrows argument takes an ESB_ value, so the flags name what is disabled and 0 enables both
// arrows.
bool EnableScrollBar(HWND hwnd, int bar, UINT arrows);

// ---------------------------------------------------------------------------------------------
// Common notification record helpers

constexpr int NM_RELEASEDCAPTURE = -16;

// Custom draw (NM_CUSTOMDRAW).
constexpr std::uint32_t CDDS_PREPAINT = 0x1;
constexpr std::uint32_t CDDS_POSTPAINT = 0x2;
constexpr std::uint32_t CDDS_PREERASE = 0x3;
constexpr std::uint32_t CDDS_POSTERASE = 0x4;
constexpr std::uint32_t CDDS_ITEM = 0x10000;
// A stage combines the item flag with a phase, here 0x10001. Compare the whole value, since a test
// for CDDS_PREPAINT alone also matches the stage of the control as a whole.
constexpr std::uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr std::uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
// Added to an item stage: the stage before a cell is painted is CDDS_SUBITEM | CDDS_ITEMPREPAINT,
// or 0x30001.
constexpr std::uint32_t CDDS_SUBITEM = 0x20000;
constexpr LRESULT CDRF_DODEFAULT = 0x0;
// The CDRF_ results are flags that can be joined, for instance a changed font together with a wish
// for the stage after painting.
constexpr LRESULT CDRF_NEWFONT = 0x2;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
// The same value as CDRF_NOTIFYITEMDRAW. The stage being answered decides: at CDDS_PREPAINT it
// asks for items, at CDDS_ITEMPREPAINT for the cells of that item.
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x20;
constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x40;
constexpr UINT CDIS_SELECTED = 0x1;
constexpr UINT CDIS_GRAYED = 0x2;
constexpr UINT CDIS_DISABLED = 0x4;
constexpr UINT CDIS_CHECKED = 0x8;
constexpr UINT CDIS_FOCUS = 0x10;
constexpr UINT CDIS_DEFAULT = 0x20;
constexpr UINT CDIS_HOT = 0x40;

// The common part of a custom-draw notification. hdr has to stay the first member, because the
// receiver gets a pointer to an NMHDR and casts it to this record once the code is known.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    std::uint32_t dwDrawStage = 0;
    HDC hdc = nullptr;
    Rect rc;
    std::uintptr_t dwItemDesc = 0;  // the row
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

// ---------------------------------------------------------------------------------------------
// List views

constexpr std::uint32_t LVS_ICON = 0x0;
constexpr std::uint32_t LVS_REPORT = 0x1;
constexpr std::uint32_t LVS_SMALLICON = 0x2;
constexpr std::uint32_t LVS_LIST = 0x3;
// The view is a number in the low two bits. LVS_LIST is 3, so a plain test for LVS_REPORT would
// also accept a list view in list mode.
constexpr std::uint32_t LVS_TYPEMASK = 0x3;
constexpr std::uint32_t LVS_SINGLESEL = 0x4;
constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x8;
constexpr std::uint32_t LVS_SORTASCENDING = 0x10;
constexpr std::uint32_t LVS_SORTDESCENDING = 0x20;
constexpr std::uint32_t LVS_SHAREIMAGELISTS = 0x40;
constexpr std::uint32_t LVS_NOLABELWRAP = 0x80;
constexpr std::uint32_t LVS_AUTOARRANGE = 0x100;
constexpr std::uint32_t LVS_EDITLABELS = 0x200;
// The owner keeps the data: the control is told a count with LVM_SETITEMCOUNT and asks for what it
// shows with LVN_GETDISPINFO.
constexpr std::uint32_t LVS_OWNERDATA = 0x1000;
constexpr std::uint32_t LVS_NOSCROLL = 0x2000;
constexpr std::uint32_t LVS_OWNERDRAWFIXED = 0x400;
constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr std::uint32_t LVS_NOSORTHEADER = 0x8000;

// Extended styles form a number space of their own and are set with LVM_SETEXTENDEDLISTVIEWSTYLE.
// Passed as ordinary window styles they would mean something else: LVS_EX_CHECKBOXES is 0x4, and
// so is LVS_SINGLESEL.
constexpr std::uint32_t LVS_EX_GRIDLINES = 0x1;
constexpr std::uint32_t LVS_EX_SUBITEMIMAGES = 0x2;
constexpr std::uint32_t LVS_EX_CHECKBOXES = 0x4;
constexpr std::uint32_t LVS_EX_TRACKSELECT = 0x8;
constexpr std::uint32_t LVS_EX_HEADERDRAGDROP = 0x10;
constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x20;
constexpr std::uint32_t LVS_EX_ONECLICKACTIVATE = 0x40;
constexpr std::uint32_t LVS_EX_TWOCLICKACTIVATE = 0x80;
constexpr std::uint32_t LVS_EX_FLATSB = 0x100;
constexpr std::uint32_t LVS_EX_INFOTIP = 0x400;
constexpr std::uint32_t LVS_EX_UNDERLINEHOT = 0x800;
constexpr std::uint32_t LVS_EX_UNDERLINECOLD = 0x1000;
constexpr std::uint32_t LVS_EX_DOUBLEBUFFER = 0x10000;

// Shared with the date pickers and calendars below: 0x1001 is LVM_SETBKCOLOR, DTM_GETSYSTEMTIME or
// MCM_GETCURSEL, depending on the window that receives it.
constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_GETITEM = LVM_FIRST + 5;
constexpr UINT LVM_SETITEM = LVM_FIRST + 6;
constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// The search begins after the item in wParam, so -1 includes item 0. Feeding each result back in
// walks all selected items until -1 comes back.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVM_FINDITEM = LVM_FIRST + 13;
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr UINT LVM_GETSTRINGWIDTH = LVM_FIRST + 17;
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SCROLL = LVM_FIRST + 20;
constexpr UINT LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr UINT LVM_EDITLABEL = LVM_FIRST + 23;
constexpr UINT LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_GETHEADER = LVM_FIRST + 31;
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr UINT LVM_UPDATE = LVM_FIRST + 42;
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;
// The callback gets the lParam values of the two items. LVM_SORTITEMSEX passes their current
// indexes instead, so one callback can't serve both.
constexpr UINT LVM_SORTITEMS = LVM_FIRST + 48;
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
// wParam is a mask of the styles to change and lParam their new values. A mask of 0 replaces all
// extended styles at once.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr UINT LVM_SETHOTITEM = LVM_FIRST + 60;
constexpr UINT LVM_GETHOTITEM = LVM_FIRST + 61;
constexpr UINT LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr UINT LVM_SETSELECTIONMARK = LVM_FIRST + 67;
constexpr UINT LVM_SORTITEMSEX = LVM_FIRST + 81;

constexpr UINT LVIF_TEXT = 0x1;
constexpr UINT LVIF_IMAGE = 0x2;
constexpr UINT LVIF_PARAM = 0x4;
constexpr UINT LVIF_STATE = 0x8;
constexpr UINT LVIF_INDENT = 0x10;
constexpr UINT LVIF_NORECOMPUTE = 0x800;

constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVIS_CUT = 0x4;
constexpr UINT LVIS_DROPHILITED = 0x8;
constexpr UINT LVIS_OVERLAYMASK = 0xF00;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Moves a state image index into bits 12 to 15, so 1 gives 0x1000 and 2 gives 0x2000, which are
// the unchecked and checked boxes of LVS_EX_CHECKBOXES. Index 0 means no state image. The field
// holds up to 15; 16 would give 0x10000, outside LVIS_STATEIMAGEMASK.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

// Zero, so it filters nothing. The low bits ask for a state and those from 0x100 up for a
// direction, and the two groups can be joined.
constexpr UINT LVNI_ALL = 0x0;
constexpr UINT LVNI_FOCUSED = 0x1;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVNI_CUT = 0x4;
constexpr UINT LVNI_DROPHILITED = 0x8;
constexpr UINT LVNI_ABOVE = 0x100;
constexpr UINT LVNI_BELOW = 0x200;
constexpr UINT LVNI_TOLEFT = 0x400;
constexpr UINT LVNI_TORIGHT = 0x800;

constexpr UINT LVFI_PARAM = 0x1;
constexpr UINT LVFI_STRING = 0x2;
// Accepts an item whose text begins with the given string.
constexpr UINT LVFI_PARTIAL = 0x8;
constexpr UINT LVFI_WRAP = 0x20;
constexpr UINT LVFI_NEARESTXY = 0x40;

constexpr UINT LVHT_NOWHERE = 0x1;
constexpr UINT LVHT_ONITEMICON = 0x2;
constexpr UINT LVHT_ONITEMLABEL = 0x4;
constexpr UINT LVHT_ONITEMSTATEICON = 0x8;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
// The same bit as LVHT_ONITEMSTATEICON, and therefore also part of LVHT_ONITEM (0xE). A point
// above the list can look like a hit by its flags, so check the returned iItem too.
constexpr UINT LVHT_ABOVE = 0x8;
constexpr UINT LVHT_BELOW = 0x10;
constexpr UINT LVHT_TORIGHT = 0x20;
constexpr UINT LVHT_TOLEFT = 0x40;

constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

constexpr UINT LVCF_FMT = 0x1;
constexpr UINT LVCF_WIDTH = 0x2;
constexpr UINT LVCF_TEXT = 0x4;
constexpr UINT LVCF_SUBITEM = 0x8;
constexpr UINT LVCF_IMAGE = 0x10;
constexpr UINT LVCF_ORDER = 0x20;
constexpr int LVCFMT_LEFT = 0x0;
constexpr int LVCFMT_RIGHT = 0x1;
constexpr int LVCFMT_CENTER = 0x2;
// Alignment is a two-bit number in fmt, to be masked before it is compared.
constexpr int LVCFMT_JUSTIFYMASK = 0x3;

// Negative widths are requests: this one fits the column to its longest text, and
// LVSCW_AUTOSIZE_USEHEADER takes the header's text into account too.
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

// The text slot of LVITEM / TVITEM that asks the owner for the text.
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(std::intptr_t(-1));
// In list and tree items -1 asks the owner for the image and -2 means none. A tab uses -1 for no
// image, so the values can't be carried over.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

constexpr int LVN_FIRST = -100;
// Sent before the change, and a nonzero answer refuses it. LVN_ITEMCHANGED comes afterwards and
// can't stop anything.
constexpr int LVN_ITEMCHANGING = -100;
constexpr int LVN_ITEMCHANGED = -101;
constexpr int LVN_INSERTITEM = -102;
constexpr int LVN_DELETEITEM = -103;
constexpr int LVN_DELETEALLITEMS = -104;
constexpr int LVN_BEGINLABELEDIT = -105;
constexpr int LVN_ENDLABELEDIT = -106;
constexpr int LVN_COLUMNCLICK = -108;
constexpr int LVN_BEGINDRAG = -109;
constexpr int LVN_BEGINRDRAG = -111;
constexpr int LVN_ITEMACTIVATE = -114;
constexpr int LVN_HOTTRACK = -121;
// Asks the owner for what an item left open with LPSTR_TEXTCALLBACK or I_IMAGECALLBACK. The item's
// mask names the wanted members, and the answer goes into the same NMLVDISPINFO.
constexpr int LVN_GETDISPINFO = -150;
constexpr int LVN_SETDISPINFO = -151;
constexpr int LVN_KEYDOWN = -155;

// Used for setting and for reading an item. A new record has mask 0 and so names no member,
// whatever the others hold.
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    // Names the bits of state that are to change. To clear a selection, set LVIS_SELECTED here and
    // leave it out of state.
    UINT stateMask = 0;
    char* pszText = nullptr;  // GBK
    // The size of the buffer at pszText when text is read; it isn't needed when text is set.
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
};

// A column, with its valid members named by LVCF_ flags. These aren't the LVIF_ flags of items:
// 0x4 is the text here and the parameter there.
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    char* pszText = nullptr;  // GBK
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};

// For LVN_ITEMCHANGED, compare the two states to find what happened: an item was just selected
// when LVIS_SELECTED is in uNewState and not in uOldState. An iItem of -1 stands for all items or
// none.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    // LVIF_ flags; only a change with LVIF_STATE concerns the two state members.
    UINT uChanged = 0;
    Point ptAction;
    LPARAM lParam = 0;
};

// Has the same members as NMLISTVIEW in the same order, with the modifier keys added at the end. A
// change to one record has to be made in the other to keep them aligned.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    Point ptAction;
    LPARAM lParam = 0;
    UINT uKeyFlags = 0;  // LVKF_ALT 1, LVKF_CONTROL 2, LVKF_SHIFT 4
};
constexpr UINT LVKF_ALT = 0x1;
constexpr UINT LVKF_CONTROL = 0x2;
constexpr UINT LVKF_SHIFT = 0x4;

struct NMLVKEYDOWN {
    NMHDR hdr;
    std::uint16_t wVKey = 0;
    UINT flags = 0;
};

// Asks for or delivers item data: the handler reads item.mask and fills in those members of item.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

// The caller sets pt in client coordinates, and the control fills in the rest. iItem stays -1 when
// the point is on no item.
struct LVHITTESTINFO {
    Point pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

// The flags decide which member is searched for: LVFI_PARAM uses lParam, LVFI_STRING uses psz, and
// LVFI_NEARESTXY uses pt with vkDirection.
struct LVFINDINFO {
    UINT flags = 0;
    const char* psz = nullptr;  // GBK
    LPARAM lParam = 0;
    Point pt;
    UINT vkDirection = 0;
};

constexpr UINT ODT_LISTVIEW = 102;
constexpr UINT ODT_TAB = 101;
constexpr UINT ODT_HEADER = 100;

// Extends the general record, which must stay first for the cast from NMHDR to hold. The handler
// changes the two colours in place before it returns. iSubItem has a meaning only at a stage with
// CDDS_SUBITEM.
struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

// Sorting callbacks: negative when the first comes first.
using PFNLVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

// ---------------------------------------------------------------------------------------------
// Header (the column header of a list view)

inline constexpr const char* WC_HEADER = "SysHeader32";

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_GETITEM = HDM_FIRST + 3;
constexpr UINT HDM_SETITEM = HDM_FIRST + 4;
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;

constexpr UINT HDI_WIDTH = 0x1;
// One bit and one member, cxy, serve both width and height.
constexpr UINT HDI_HEIGHT = 0x1;
constexpr UINT HDI_TEXT = 0x2;
constexpr UINT HDI_FORMAT = 0x4;
constexpr UINT HDI_LPARAM = 0x8;
constexpr UINT HDI_ORDER = 0x80;
constexpr int HDF_LEFT = 0x0;
constexpr int HDF_RIGHT = 0x1;
constexpr int HDF_CENTER = 0x2;
constexpr int HDF_STRING = 0x4000;

constexpr UINT HHT_NOWHERE = 0x1;
constexpr UINT HHT_ONHEADER = 0x2;
constexpr UINT HHT_ONDIVIDER = 0x4;

// One header section. The mask takes HDI_ flags, whose values differ from LVCF_: the text is 0x2
// here and 0x4 there.
struct HDITEM {
    UINT mask = 0;
    int cxy = 0;
    char* pszText = nullptr;  // GBK
    std::uintptr_t hbm = 0;
    int cchTextMax = 0;
    int fmt = 0;
    LPARAM lParam = 0;
    int iImage = 0;
    int iOrder = 0;
};

struct HDHITTESTINFO {
    Point pt;
    UINT flags = 0;
    int iItem = -1;
};

// ---------------------------------------------------------------------------------------------
// Tree views

struct TREEITEM;  // opaque
using HTREEITEM = TREEITEM*;
// Not real items but marker values near the top of the address space, which must not be
// dereferenced. The root marker stands for a parent, and the three that follow go into
// hInsertAfter. The negative offset is sign-extended, so the markers keep their form at any
// pointer width.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(-std::intptr_t(0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(-std::intptr_t(0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(-std::intptr_t(0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(-std::intptr_t(0x0FFFD));

constexpr std::uint32_t TVS_HASBUTTONS = 0x1;
constexpr std::uint32_t TVS_HASLINES = 0x2;
constexpr std::uint32_t TVS_LINESATROOT = 0x4;
constexpr std::uint32_t TVS_EDITLABELS = 0x8;
constexpr std::uint32_t TVS_DISABLEDRAGDROP = 0x10;
constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x20;
constexpr std::uint32_t TVS_RTLREADING = 0x40;
constexpr std::uint32_t TVS_NOTOOLTIPS = 0x80;
constexpr std::uint32_t TVS_CHECKBOXES = 0x100;
constexpr std::uint32_t TVS_TRACKSELECT = 0x200;
constexpr std::uint32_t TVS_SINGLEEXPAND = 0x400;
constexpr std::uint32_t TVS_FULLROWSELECT = 0x1000;

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
// Despite its name it has three uses, chosen by wParam: TVGN_CARET selects, TVGN_DROPHILITE marks
// a drop target and TVGN_FIRSTVISIBLE scrolls the item to the top.
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEM = TV_FIRST + 12;
constexpr UINT TVM_SETITEM = TV_FIRST + 13;
constexpr UINT TVM_EDITLABEL = TV_FIRST + 14;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVM_SETBKCOLOR = TV_FIRST + 29;
constexpr UINT TVM_SETTEXTCOLOR = TV_FIRST + 30;
constexpr UINT TVM_GETBKCOLOR = TV_FIRST + 31;
constexpr UINT TVM_GETTEXTCOLOR = TV_FIRST + 32;
constexpr UINT TVM_GETITEMSTATE = TV_FIRST + 39;

constexpr UINT TVGN_ROOT = 0x0;
constexpr UINT TVGN_NEXT = 0x1;
constexpr UINT TVGN_PREVIOUS = 0x2;
constexpr UINT TVGN_PARENT = 0x3;
constexpr UINT TVGN_CHILD = 0x4;
constexpr UINT TVGN_FIRSTVISIBLE = 0x5;
constexpr UINT TVGN_NEXTVISIBLE = 0x6;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x7;
constexpr UINT TVGN_DROPHILITE = 0x8;
// The selected item.
constexpr UINT TVGN_CARET = 0x9;
constexpr UINT TVGN_LASTVISIBLE = 0xA;

constexpr UINT TVE_COLLAPSE = 0x1;
constexpr UINT TVE_EXPAND = 0x2;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so compare the low bits as a number.
constexpr UINT TVE_TOGGLE = 0x3;
// Used together with TVE_COLLAPSE, and also removes the child items. They have to be inserted
// again before the next expansion.
constexpr UINT TVE_COLLAPSERESET = 0x8000;

constexpr UINT TVIF_TEXT = 0x1;
constexpr UINT TVIF_IMAGE = 0x2;
constexpr UINT TVIF_PARAM = 0x4;
constexpr UINT TVIF_STATE = 0x8;
// The lowest four flags agree with the LVIF_ ones, but from here they part: 0x10 is the indent in
// a list view.
constexpr UINT TVIF_HANDLE = 0x10;
constexpr UINT TVIF_SELECTEDIMAGE = 0x20;
constexpr UINT TVIF_CHILDREN = 0x40;

constexpr UINT TVIS_SELECTED = 0x2;
constexpr UINT TVIS_CUT = 0x4;
constexpr UINT TVIS_DROPHILITED = 0x8;
constexpr UINT TVIS_BOLD = 0x10;
constexpr UINT TVIS_EXPANDED = 0x20;
// Stays set after the item is collapsed, so it tells whether the children were ever shown, while
// TVIS_EXPANDED gives the present state.
constexpr UINT TVIS_EXPANDEDONCE = 0x40;
constexpr UINT TVIS_OVERLAYMASK = 0xF00;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT TVHT_NOWHERE = 0x1;
constexpr UINT TVHT_ONITEMICON = 0x2;
constexpr UINT TVHT_ONITEMLABEL = 0x4;
constexpr UINT TVHT_ONITEMINDENT = 0x8;
constexpr UINT TVHT_ONITEMBUTTON = 0x10;
constexpr UINT TVHT_ONITEMRIGHT = 0x20;
constexpr UINT TVHT_ONITEMSTATEICON = 0x40;
// Comes to 0x46. A click on the indent, on the expand button or to the right of the label isn't
// counted as on the item, though hItem may still be filled in.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
// The outside flags have bits of their own here, unlike LVHT_ABOVE, which shares one with an item
// part.
constexpr UINT TVHT_ABOVE = 0x100;
constexpr UINT TVHT_BELOW = 0x200;
constexpr UINT TVHT_TORIGHT = 0x400;
constexpr UINT TVHT_TOLEFT = 0x800;

constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

constexpr int TVC_UNKNOWN = 0;
constexpr int TVC_BYMOUSE = 1;
constexpr int TVC_BYKEYBOARD = 2;

constexpr int TVN_FIRST = -400;
// Comes before the change, and a nonzero answer keeps the old selection. TVN_ITEMEXPANDING can be
// refused in the same way.
constexpr int TVN_SELCHANGING = -401;
constexpr int TVN_SELCHANGED = -402;
constexpr int TVN_GETDISPINFO = -403;
constexpr int TVN_SETDISPINFO = -404;
constexpr int TVN_ITEMEXPANDING = -405;
constexpr int TVN_ITEMEXPANDED = -406;
constexpr int TVN_BEGINDRAG = -407;
constexpr int TVN_BEGINRDRAG = -408;
constexpr int TVN_DELETEITEM = -409;
constexpr int TVN_BEGINLABELEDIT = -410;
constexpr int TVN_ENDLABELEDIT = -411;
constexpr int TVN_KEYDOWN = -412;

// Resembles LVITEM but addresses the item by handle and has no index. The mask uses TVIF_ flags,
// and a new record names no member.
struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;  // GBK
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    // Lets an item show an expand button before it has children, so that they can be inserted when
    // TVN_ITEMEXPANDING arrives.
    int cChildren = 0;
    LPARAM lParam = 0;
};

// Says where a new item goes and what it holds. A null hParent puts it at the root, as TVI_ROOT
// does.
struct TVINSERTSTRUCT {
    HTREEITEM hParent = nullptr;
    HTREEITEM hInsertAfter = nullptr;
    TVITEM item;
};

struct NMTREEVIEW {
    NMHDR hdr;
    // Its meaning depends on the code: a TVC_ cause for a selection change, a TVE_ action for an
    // expansion.
    UINT action = 0;
    TVITEM itemOld;
    TVITEM itemNew;
    Point ptDrag;
};

struct NMTVKEYDOWN {
    NMHDR hdr;
    std::uint16_t wVKey = 0;
    UINT flags = 0;
};

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};

// pt goes in, and flags and hItem come out. A null hItem means that no item was hit.
struct TVHITTESTINFO {
    Point pt;
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};

using PFNTVCOMPARE = int (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// The callback gets the lParam of two children of hParent and, as its third argument, the lParam
// given here.
struct TVSORTCB {
    HTREEITEM hParent = nullptr;
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};

// ---------------------------------------------------------------------------------------------
// Tab controls

constexpr std::uint32_t TCS_SCROLLOPPOSITE = 0x1;
constexpr std::uint32_t TCS_BOTTOM = 0x2;
// Shares its bit with TCS_BOTTOM; TCS_VERTICAL decides which of the two is meant.
constexpr std::uint32_t TCS_RIGHT = 0x2;
constexpr std::uint32_t TCS_FORCEICONLEFT = 0x10;
constexpr std::uint32_t TCS_FORCELABELLEFT = 0x20;
constexpr std::uint32_t TCS_HOTTRACK = 0x40;
constexpr std::uint32_t TCS_VERTICAL = 0x80;
// Tabs are the default look, so test for TCS_BUTTONS instead of this zero.
constexpr std::uint32_t TCS_TABS = 0x0;
constexpr std::uint32_t TCS_BUTTONS = 0x100;
constexpr std::uint32_t TCS_SINGLELINE = 0x0;
constexpr std::uint32_t TCS_MULTILINE = 0x200;
constexpr std::uint32_t TCS_FIXEDWIDTH = 0x400;
constexpr std::uint32_t TCS_RAGGEDRIGHT = 0x800;
constexpr std::uint32_t TCS_FOCUSONBUTTONDOWN = 0x1000;
constexpr std::uint32_t TCS_OWNERDRAWFIXED = 0x2000;
constexpr std::uint32_t TCS_TOOLTIPS = 0x4000;
constexpr std::uint32_t TCS_FOCUSNEVER = 0x8000;

constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// Converts in either direction: with a nonzero wParam from the wanted page area to the window that
// surrounds it, and with 0 from the window to the page area.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;

constexpr UINT TCIF_TEXT = 0x1;
constexpr UINT TCIF_IMAGE = 0x2;
constexpr UINT TCIF_RTLREADING = 0x4;
// 0x8, where list and tree items use 0x4 for the parameter. Mixing the prefixes compiles, but then
// names TCIF_RTLREADING here.
constexpr UINT TCIF_PARAM = 0x8;
constexpr UINT TCIF_STATE = 0x10;

constexpr UINT TCHT_NOWHERE = 0x1;
constexpr UINT TCHT_ONITEMICON = 0x2;
constexpr UINT TCHT_ONITEMLABEL = 0x4;
constexpr UINT TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;

constexpr int TCN_KEYDOWN = -550;
constexpr int TCN_SELCHANGE = -551;
// Sent while the old tab is still current, so its page can be checked; a nonzero answer stops the
// change.
constexpr int TCN_SELCHANGING = -552;

struct TCITEM {
    UINT mask = 0;
    std::uint32_t dwState = 0;
    std::uint32_t dwStateMask = 0;
    char* pszText = nullptr;  // GBK
    int cchTextMax = 0;
    // No image by default, unlike LVITEM, where the default 0 is the first image.
    int iImage = -1;
    LPARAM lParam = 0;
};

struct TCHITTESTINFO {
    Point pt;
    UINT flags = 0;
};

// ---------------------------------------------------------------------------------------------
// Progress bars

constexpr std::uint32_t PBS_SMOOTH = 0x1;
constexpr std::uint32_t PBS_VERTICAL = 0x4;
constexpr std::uint32_t PBS_MARQUEE = 0x8;

// Both limits share the lParam as 16-bit words, so they end at 65535. PBM_SETRANGE32 takes them
// separately and in full width.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
// Advances by the amount set with PBM_SETSTEP, while PBM_DELTAPOS takes the amount with the
// message.
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
// Outside the WM_USER row because it is a message common to several controls.
constexpr UINT PBM_SETBKCOLOR = 0x2001;  // CCM_SETBKCOLOR

struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

// ---------------------------------------------------------------------------------------------
// Sliders (track bars): they scroll their parent with WM_HSCROLL / WM_VSCROLL (lParam the slider)

constexpr std::uint32_t TBS_AUTOTICKS = 0x1;
constexpr std::uint32_t TBS_VERT = 0x2;
constexpr std::uint32_t TBS_HORZ = 0x0;
constexpr std::uint32_t TBS_TOP = 0x4;
constexpr std::uint32_t TBS_BOTTOM = 0x0;
// The same bit as TBS_TOP: the ticks' side is named by the slider's direction, which TBS_VERT
// gives. The opposite side is 0 and can't be tested with &.
constexpr std::uint32_t TBS_LEFT = 0x4;
constexpr std::uint32_t TBS_RIGHT = 0x0;
constexpr std::uint32_t TBS_BOTH = 0x8;
constexpr std::uint32_t TBS_NOTICKS = 0x10;
constexpr std::uint32_t TBS_ENABLESELRANGE = 0x20;
constexpr std::uint32_t TBS_FIXEDLENGTH = 0x40;
constexpr std::uint32_t TBS_NOTHUMB = 0x80;

constexpr UINT TBM_GETPOS = WM_USER;
// The same number as PBM_SETRANGE, so a message sent to the wrong control still does something
// there.
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs the limits into 16-bit words; for wider values use TBM_SETRANGEMIN and TBM_SETRANGEMAX.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

// These codes equal the SB_ ones from 0 to 8, so a parent's scroll handler can treat both alike
// and tell the sender by lParam.
constexpr int TB_LINEUP = 0;
constexpr int TB_LINEDOWN = 1;
constexpr int TB_PAGEUP = 2;
constexpr int TB_PAGEDOWN = 3;
constexpr int TB_THUMBPOSITION = 4;
constexpr int TB_THUMBTRACK = 5;
constexpr int TB_TOP = 6;
constexpr int TB_BOTTOM = 7;
constexpr int TB_ENDTRACK = 8;

// ---------------------------------------------------------------------------------------------
// Spin buttons (up-down)

constexpr std::uint32_t UDS_WRAP = 0x1;
// The spin button writes its position into the text of its buddy window.
constexpr std::uint32_t UDS_SETBUDDYINT = 0x2;
constexpr std::uint32_t UDS_ALIGNRIGHT = 0x4;
constexpr std::uint32_t UDS_ALIGNLEFT = 0x8;
// Takes the window before it in the z-order as its buddy, so the buddy has to be created first.
constexpr std::uint32_t UDS_AUTOBUDDY = 0x10;
constexpr std::uint32_t UDS_ARROWKEYS = 0x20;
constexpr std::uint32_t UDS_HORZ = 0x40;
constexpr std::uint32_t UDS_NOTHOUSANDS = 0x80;
constexpr std::uint32_t UDS_HOTTRACK = 0x100;

// The low word of lParam is the maximum and the high word the minimum, the reverse of
// PBM_SETRANGE. The 32-bit form takes the minimum in wParam and the maximum in lParam.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

constexpr int UDN_FIRST = -721;
constexpr int UDN_DELTAPOS = -722;

// Sent before the position changes: iPos is the present position and iDelta the proposed step.
// From 5 with a step of 1 the result would be 6. The handler may alter iDelta, or refuse the step
// with a nonzero answer.
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// ---------------------------------------------------------------------------------------------
// Date and time pickers, month calendars

struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    // Counts from 1 for January, and wDay from 1 as well, so a default record with all zeros isn't
    // a real date.
    std::uint16_t wMonth = 0;
    // Counts from 0 for Sunday, unlike month and day.
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

constexpr std::uint32_t DTS_UPDOWN = 0x1;
constexpr std::uint32_t DTS_SHOWNONE = 0x2;
constexpr std::uint32_t DTS_SHORTDATEFORMAT = 0x0;
constexpr std::uint32_t DTS_LONGDATEFORMAT = 0x4;
// Contains the bit of DTS_UPDOWN (0x8 | 0x1), so compare all of its bits; a test for DTS_UPDOWN
// alone also matches a time picker.
constexpr std::uint32_t DTS_TIMEFORMAT = 0x9;
constexpr std::uint32_t DTS_APPCANPARSE = 0x10;
constexpr std::uint32_t DTS_RIGHTALIGN = 0x20;

constexpr UINT DTM_FIRST = 0x1000;
constexpr UINT DTM_GETSYSTEMTIME = DTM_FIRST + 1;
constexpr UINT DTM_SETSYSTEMTIME = DTM_FIRST + 2;
// The answer is made of GDTR_ flags that tell which of the two limits are set. An entry whose flag
// is missing holds no limit.
constexpr UINT DTM_GETRANGE = DTM_FIRST + 3;
constexpr UINT DTM_SETRANGE = DTM_FIRST + 4;
constexpr UINT DTM_SETFORMAT = DTM_FIRST + 5;
constexpr UINT DTM_SETMCCOLOR = DTM_FIRST + 6;
constexpr UINT DTM_GETMCCOLOR = DTM_FIRST + 7;
constexpr UINT DTM_GETMONTHCAL = DTM_FIRST + 8;

constexpr LRESULT GDT_ERROR = -1;
constexpr LRESULT GDT_VALID = 0;
// The answer of a picker with DTS_SHOWNONE whose box is unchecked. It isn't an error, but there is
// no date to read.
constexpr LRESULT GDT_NONE = 1;
constexpr UINT GDTR_MIN = 0x1;
constexpr UINT GDTR_MAX = 0x2;

constexpr int DTN_CLOSEUP = -753;
constexpr int DTN_DROPDOWN = -754;
constexpr int DTN_DATETIMECHANGE = -759;

// Look at dwFlags before st: with GDT_NONE the time is meaningless.
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    std::uint32_t dwFlags = 0;  // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};

constexpr std::uint32_t MCS_DAYSTATE = 0x1;
constexpr std::uint32_t MCS_MULTISELECT = 0x2;
constexpr std::uint32_t MCS_WEEKNUMBERS = 0x4;
constexpr std::uint32_t MCS_NOTODAYCIRCLE = 0x8;
constexpr std::uint32_t MCS_NOTODAY = 0x10;

constexpr UINT MCM_FIRST = 0x1000;
// For a calendar with a single selection. With MCS_MULTISELECT the selection is a range and needs
// other messages.
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;
constexpr UINT MCM_SETTODAY = MCM_FIRST + 12;
constexpr UINT MCM_GETTODAY = MCM_FIRST + 13;
constexpr UINT MCM_GETRANGE = MCM_FIRST + 17;
constexpr UINT MCM_SETRANGE = MCM_FIRST + 18;

constexpr int MCN_SELECT = -746;
constexpr int MCN_GETDAYSTATE = -747;
constexpr int MCN_SELCHANGE = -749;

// Carries both ends of the selected range, each as a full SYSTEMTIME.
struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

// ---------------------------------------------------------------------------------------------
// Rich edit

constexpr UINT EM_CANPASTE = WM_USER + 50;
// Fills a CHARRANGE with 32-bit positions, which avoids the 16-bit packing of EM_GETSEL.
// EM_EXSETSEL is its counterpart.
constexpr UINT EM_EXGETSEL = WM_USER + 52;
// Takes the limit in lParam, where EM_LIMITTEXT has it in wParam.
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_FINDTEXT = WM_USER + 56;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
// Replaces the whole mask. To add one event, read the mask with EM_GETEVENTMASK and join the new
// flag to it.
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_FINDTEXTEX = WM_USER + 79;
constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;
constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;

// A rich edit reports the events below only when asked, and starts with none. Code that waits for
// EN_CHANGE therefore needs ENM_CHANGE first, unlike with a plain edit.
constexpr std::uint32_t ENM_NONE = 0x0;
constexpr std::uint32_t ENM_CHANGE = 0x1;
constexpr std::uint32_t ENM_UPDATE = 0x2;
constexpr std::uint32_t ENM_SCROLL = 0x4;
constexpr std::uint32_t ENM_KEYEVENTS = 0x10000;
constexpr std::uint32_t ENM_MOUSEEVENTS = 0x20000;
constexpr std::uint32_t ENM_SELCHANGE = 0x80000;
constexpr std::uint32_t ENM_PROTECTED = 0x200000;
constexpr std::uint32_t ENM_LINK = 0x4000000;

// Comes for keys and mouse actions asked for with ENM_KEYEVENTS and ENM_MOUSEEVENTS; a nonzero
// answer keeps the control from handling the input.
constexpr int EN_MSGFILTER = 0x0700;
constexpr int EN_SELCHANGE = 0x0702;
constexpr int EN_PROTECTED = 0x0704;
constexpr int EN_LINK = 0x070B;

// These three rich edit styles share the style word with the ES_ values above, and
// ES_DISABLENOSCROLL coincides with ES_NUMBER.
constexpr std::uint32_t ES_SAVESEL = 0x8000;
constexpr std::uint32_t ES_SUNKEN = 0x4000;
constexpr std::uint32_t ES_DISABLENOSCROLL = 0x2000;

// A CFM_ flag in dwMask says that a property is meant, and the CFE_ flag of the same value in
// dwEffects says that it is on. Bold in the mask with 0 in the effects removes bold, while 0 in
// the mask leaves it alone.
constexpr std::uint32_t CFM_BOLD = 0x1;
constexpr std::uint32_t CFM_ITALIC = 0x2;
constexpr std::uint32_t CFM_UNDERLINE = 0x4;
constexpr std::uint32_t CFM_STRIKEOUT = 0x8;
constexpr std::uint32_t CFM_PROTECTED = 0x10;
constexpr std::uint32_t CFM_LINK = 0x20;
constexpr std::uint32_t CFM_WEIGHT = 0x400000;
constexpr std::uint32_t CFM_BACKCOLOR = 0x4000000;
constexpr std::uint32_t CFM_CHARSET = 0x8000000;
constexpr std::uint32_t CFM_OFFSET = 0x10000000;
constexpr std::uint32_t CFM_FACE = 0x20000000;
constexpr std::uint32_t CFM_COLOR = 0x40000000;
// The top bit of the word, which fits because the type is unsigned.
constexpr std::uint32_t CFM_SIZE = 0x80000000;
constexpr std::uint32_t CFE_BOLD = 0x1;
constexpr std::uint32_t CFE_ITALIC = 0x2;
constexpr std::uint32_t CFE_UNDERLINE = 0x4;
constexpr std::uint32_t CFE_STRIKEOUT = 0x8;
constexpr std::uint32_t CFE_PROTECTED = 0x10;
constexpr std::uint32_t CFE_LINK = 0x20;
constexpr std::uint32_t CFE_AUTOBACKCOLOR = 0x4000000;
// The same bit as CFM_COLOR. Set in dwEffects, it selects the system's text colour, and
// crTextColor is ignored.
constexpr std::uint32_t CFE_AUTOCOLOR = 0x40000000;

constexpr WPARAM SCF_DEFAULT = 0x0;
constexpr WPARAM SCF_SELECTION = 0x1;
// Used together with SCF_SELECTION; the format then goes to the word at the caret when nothing is
// selected.
constexpr WPARAM SCF_WORD = 0x2;
constexpr WPARAM SCF_ALL = 0x4;

constexpr std::uint32_t FR_DOWN = 0x1;
constexpr std::uint32_t FR_WHOLEWORD = 0x2;
constexpr std::uint32_t FR_MATCHCASE = 0x4;

// EM_SETOPTIONS operations and options.
constexpr WPARAM ECOOP_SET = 1;
constexpr WPARAM ECOOP_OR = 2;
// Keeps only the options that are named, so clearing one takes the complement: 0x8C0 and
// ~ECO_READONLY leaves 0x0C0.
constexpr WPARAM ECOOP_AND = 3;
constexpr WPARAM ECOOP_XOR = 4;
// Most ECO_ values repeat the ES_ style of the same name, such as 0x800 for read-only. This one
// and ECO_SELECTIONBAR have no ES_ counterpart here.
constexpr std::uint32_t ECO_AUTOWORDSELECTION = 0x1;
constexpr std::uint32_t ECO_AUTOVSCROLL = 0x40;
constexpr std::uint32_t ECO_AUTOHSCROLL = 0x80;
constexpr std::uint32_t ECO_NOHIDESEL = 0x100;
constexpr std::uint32_t ECO_READONLY = 0x800;
constexpr std::uint32_t ECO_WANTRETURN = 0x1000;
constexpr std::uint32_t ECO_SAVESEL = 0x8000;
constexpr std::uint32_t ECO_SELECTIONBAR = 0x1000000;

// The character format of a run (a 2.0 record: colour and weight included).
struct CHARFORMAT {
    // Holds the size of the record, by which a receiver can tell which version of it was passed.
    UINT cbSize = sizeof(CHARFORMAT);
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    // A twentieth of a point, so 9 points are 180.
    std::int32_t yHeight = 0;  // twips
    std::int32_t yOffset = 0;
    COLORREF crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    // 31 bytes and the NUL, which leaves room for 15 double-byte characters.
    char szFaceName[32] = {};  // GBK
    // The usual scale, with 400 for normal and 700 for bold. It counts only with CFM_WEIGHT in
    // dwMask.
    std::uint16_t wWeight = 0;
    std::int16_t sSpacing = 0;
    COLORREF crBackColor = 0;
};
using CHARFORMAT2 = CHARFORMAT;

constexpr std::uint32_t PFM_STARTINDENT = 0x1;
constexpr std::uint32_t PFM_RIGHTINDENT = 0x2;
constexpr std::uint32_t PFM_OFFSET = 0x4;
constexpr std::uint32_t PFM_ALIGNMENT = 0x8;
constexpr std::uint32_t PFM_TABSTOPS = 0x10;
constexpr std::uint16_t PFA_LEFT = 1;
constexpr std::uint16_t PFA_RIGHT = 2;
constexpr std::uint16_t PFA_CENTER = 3;
constexpr int MAX_TAB_STOPS = 32;

// Works like CHARFORMAT: only the members named in dwMask by PFM_ flags are applied, so the zeros
// of a new record change nothing.
struct PARAFORMAT {
    UINT cbSize = sizeof(PARAFORMAT);
    std::uint32_t dwMask = 0;
    std::uint16_t wNumbering = 0;
    std::uint16_t wEffects = 0;
    std::int32_t dxStartIndent = 0;
    std::int32_t dxRightIndent = 0;
    // The indent of a paragraph's later lines relative to its first line; a positive value gives a
    // hanging indent.
    std::int32_t dxOffset = 0;
    std::uint16_t wAlignment = 0;
    // The number of used entries at the front of rgxTabs, at most MAX_TAB_STOPS.
    std::int16_t cTabCount = 0;
    std::int32_t rgxTabs[MAX_TAB_STOPS] = {};  // twips
};

// Character positions of a rich edit count a double-byte character once.
struct CHARRANGE {
    // cpMax is the position after the last character, so 2 to 5 covers three characters and equal
    // values mark a caret. 0 with -1 takes the whole text.
    std::int32_t cpMin = 0;
    std::int32_t cpMax = 0;
};

// The buffer is measured in bytes but the range in characters, and a double-byte character counts
// once. A range of 10 can need 21 bytes: two for each character and one for the NUL.
struct TEXTRANGE {
    CHARRANGE chrg;
    char* lpstrText = nullptr;  // GBK, room for the range and a NUL
};

// chrg limits the search and is set by the caller. The control writes the place of the match into
// chrgText, which can be passed on to EM_EXSETSEL.
struct FINDTEXTEX {
    CHARRANGE chrg;
    const char* lpstrText = nullptr;  // GBK
    CHARRANGE chrgText;
};

struct GETTEXTLENGTHEX {
    std::uint32_t flags = 0;
    UINT codepage = 0;
};

// chrg is the range of the link's text, which can be fetched with EM_GETTEXTRANGE. As the record
// comes for mouse moves as well, a handler checks msg before it acts on a click.
struct ENLINK {
    NMHDR nmhdr;
    UINT msg = 0;  // the mouse message over the link
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg;
};

// ---------------------------------------------------------------------------------------------
// Animation controls

constexpr std::uint32_t ACS_CENTER = 0x1;
constexpr std::uint32_t ACS_TRANSPARENT = 0x2;
// Starts playing as soon as the animation is opened, without an ACM_PLAY.
constexpr std::uint32_t ACS_AUTOPLAY = 0x4;
constexpr std::uint32_t ACS_TIMER = 0x8;

constexpr UINT ACM_OPEN = WM_USER + 100;  // lParam a GBK path or a resource id (wParam 0)
// Frames 0 to 9 give 9 << 16, or 0x90000. An end of 0xFFFF, the 16-bit form of -1, means the last
// frame.
constexpr UINT ACM_PLAY = WM_USER + 101;  // wParam repeat (-1 forever), lParam from | to << 16
constexpr UINT ACM_STOP = WM_USER + 102;
constexpr UINT ACM_ISPLAYING = WM_USER + 104;

// Arrives with WM_COMMAND like the button codes, without a record.
constexpr int ACN_START = 1;
constexpr int ACN_STOP = 2;

}  // namespace ui
