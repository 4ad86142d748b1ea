// Context help and control tips: the help keys of dialogs, the help texts of HelpID.cfg and the
// control tips of DialogTip.cfg (both in the Setting folder), and the registered "Open DataTip"
// message through which a dialog answers its help key.
#pragma once

#include <ui/types.h>

#include <string>
#include <string_view>

namespace ui {
class Window;
}

// The text shown when a help key has no text yet.
inline constexpr const char* kNoHelpText = "这是什么?";

// The registered "Open DataTip" message (registered once per module, on first use). Message
// maps name the variable, which holds the value from the first call of the function on.
ui::UINT GetOpenDataTipMessage();
extern ui::UINT g_nOpenDataTipMessage;

// The file name (no folder, extension kept) of the module that holds this copy of the shared
// dialog base: "Quotation", "libLinvora.so". Determined once.
const std::string& GetModuleHelpName();
// "%s-%i" of the module file name and a dialog's help id (its template id).
std::string FormatHelpKey(ui::UINT helpId);
// Asks a dialog for its help key ("Open DataTip" with wParam 0 and the address of a string);
// empty when the window answers none.
std::string QueryHelpKey(ui::HWND dialog);

// Setting\HelpID.cfg and Setting\DialogTip.cfg.
std::string HelpIdFilePath();
std::string DialogTipFilePath();

// The text of `key` (with its brackets, "[Quotation-26114]") in a HelpID.cfg-style file: from
// after the key's closing bracket up to the next '[' or the end, leading line breaks dropped. A
// key the file lacks is appended (CR LF, key, CR LF) so the file collects the keys still without
// text. A missing, locked or damaged file, an empty key or an empty text give kNoHelpText.
std::string LookupHelpFileEntry(std::string_view path, std::string_view key);

// The tip of control `controlId` of the dialog with help key `dialogKey` in DialogTip.cfg
// (section = help key, key = the id in decimal). A control without an entry gets `caption`
// written as its entry, so the file collects every control once. A stored text equal to the
// caption (case ignored) gives no tip: the result is empty.
std::string LookupControlTip(std::string_view dialogKey, int controlId, std::string_view caption);

// Whether a click at `screen` asks for help: hit code HTHELP, or (with `helpStripe`) the point
// lies 74 to 58 pixels left of the window's right edge.
bool IsHelpClick(ui::HWND window, int hitCode, ui::Point screen, bool helpStripe);
