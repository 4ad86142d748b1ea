// Between the programs of the suite: messages that carry bytes, putting another program's
// top-level window into a window of ours, and the trading client's window modes.
//
// Byte-payload messages. 0x406 and the registered "WM_USER+6" carry an instrument code to the
// quotation main frame. The receiving window gets the message with wParam = the number of bytes
// and lParam = a const char* to them (followed by a NUL that is not counted), valid for the
// call. To a window of another process they travel as a WM_COPYDATA record of their own
// (dwData kBytePayloadTag), which the receiving process's channel turns back into the message
// before it reaches the window: the window never sees that record. A registered message travels
// by name and arrives under the receiver's own number for it. Only the messages of
// IsBytePayloadMessage cross this way, so that no peer can make a window take other bytes for
// a pointer record.
//
// Embedding. Where the toolkit runs on X11 (the xcb platform), the native window of the foreign
// top-level window (asked of its process through the channel) is put into a container filling
// the client area of a window of ours and follows its size; release hands it back to the
// desktop as a top-level window. Elsewhere (offscreen) embedding is not possible: the foreign
// window stays a top-level window beside our frame, and the call answers so.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/copydata.h"
#include "ui/types.h"

namespace ui {

struct COPYDATASTRUCT;

// ---- byte-payload messages

constexpr UINT WM_CODE_MESSAGE = 0x406;                 // an instrument code to the main frame
constexpr const char* kCodeMessageName = "WM_USER+6";   // its registered twin
constexpr std::uintptr_t kBytePayloadTag = 0x504D4250;  // dwData of the cross-process record
constexpr std::uint32_t kMaxBytePayload = 4096;

// True for the messages that may carry bytes between processes: 0x406 and the registered
// "WM_USER+6" of this process. Looking never registers the name (that would shift the numbers
// of names the program registers after it).
bool IsBytePayloadMessage(UINT message);

// Sends the bytes to a window of this process or of another one and waits for its answer
// (at most timeoutMs for another process). False when the message may not carry bytes, the
// payload is larger than kMaxBytePayload, or the window could not be reached.
bool SendBytePayload(HWND target, UINT message, std::string_view bytes, LRESULT* result = nullptr,
                     UINT timeoutMs = kForeignSendTimeoutMs);
// An instrument code to another program's main frame: as 0x406, or as the registered
// "WM_USER+6" when byName is set.
bool SendCodeToMainFrame(HWND mainFrame, std::string_view code, bool byName = false,
                         LRESULT* result = nullptr);

// The cross-process record. Encode: false for a message that may not carry bytes or too many
// bytes. Decode (the receiving side): the message under this process's number and the bytes
// (which point into the record); false for anything but a well-formed record of an allowed
// message, and for "WM_USER+6" when nobody in this process registered it.
bool EncodeBytePayload(UINT message, std::string_view bytes, std::string* record);
bool DecodeBytePayload(const COPYDATASTRUCT& cds, UINT* message, std::string_view* bytes);

// ---- embedding another program's window

// Whether foreign windows can be embedded here (the toolkit runs on X11).
bool CanEmbedForeignWindows();
// The native (X11) window id of a top-level window of this process or of another one; 0 when
// there is none (no native window yet, not a top-level window, not reachable).
std::uint64_t GetNativeWindowId(HWND hwnd, UINT timeoutMs = 2000);

enum class EmbedResult {
    kEmbedded,        // the foreign window is now shown inside the site
    kTopLevelBeside,  // not possible on this platform: it stays a top-level window
    kFailed,          // no such window, no native window, or the site is not usable
};
struct EmbedStatus {
    EmbedResult result = EmbedResult::kFailed;
    std::string reason;  // why it is not embedded (empty when it is)
};

// Puts the top-level window `foreign` (usually of another process) into the client area of
// `site`, a window of ours, which it then fills and whose size it follows. A site holds one
// foreign window; embedding another one releases the first. A site that is destroyed while it
// holds one hands it back to the desktop first (on X11 a window would die with its parent).
EmbedStatus EmbedForeignWindow(HWND site, HWND foreign);
// Hands the site's foreign window back to the desktop as a top-level window. False when the
// site holds none.
bool ReleaseForeignWindow(HWND site);
// The foreign window a site holds, or 0.
HWND GetEmbeddedWindow(HWND site);
// The native window id of the container that holds the site's foreign window, or 0.
std::uint64_t GetEmbedContainerNativeId(HWND site);

// ---- the trading client's main window modes

// Modes 0 and 1 (stand-alone) keep a sizing frame without caption; every other mode (embedded)
// has neither.
constexpr bool IsStandAloneMode(int mode) { return mode == 0 || mode == 1; }
// The style bits to take away and to add for a mode.
void MainWindowModeStyle(int mode, std::uint32_t* remove, std::uint32_t* add);
// Applies the mode to a window (with SWP_FRAMECHANGED).
bool ApplyMainWindowMode(HWND hwnd, int mode);

}  // namespace ui
