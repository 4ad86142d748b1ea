// Message boxes with the Windows flags and results: our own modal dialog, GBK texts shown exactly
// as given, shown on the UI thread (a call from another thread waits for it there), usable inside
// sends and nested loops. Tests answer every box by script (ui::test::SetMessageBoxHook).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

// Buttons.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement.
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_HELP = 0x00004000;  // a Help button that sends WM_HELP to the owner
constexpr UINT MB_NOFOCUS = 0x00008000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_DEFAULT_DESKTOP_ONLY = 0x00020000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;

// Results beyond IDOK..IDNO (ui/messages.h).
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// The application title (the caption of boxes without one): string 57344 of the current
// resource module.
constexpr UINT kAppTitleStringId = 57344;

// Options of our own box beyond the Windows flags.
struct MessageBoxOptions {
    // One "确定" button whatever the type says (the box then answers IDOK).
    bool singleOkButton = false;
    // A countdown: after timeoutMs the box closes by itself with `timeoutResult`. While it
    // runs, the text is the message followed by countdownFormat with the whole seconds left
    // (one %d; empty: no countdown text).
    int timeoutMs = 0;
    int timeoutResult = IDOK;
    std::string countdownFormat;
    // Receives true when the user answered, false when the time ran out.
    bool* answered = nullptr;
};

// The box. An empty caption means the application title; owner 0 means none (the box is then
// centred on the screen). Answers the pressed button's id, or 0 when no box could be shown.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
               const MessageBoxOptions& options);
// The application's box: owner the active window (else the main window), caption the
// application title.
int AppMessageBox(const std::string& text, UINT type = MB_OK);
// Text from the string table of the current resource module (a missing string shows its id).
int AppMessageBox(UINT idText, UINT type = MB_OK);

// The framework's boxes for failed file operations and a lack of memory.
int FileErrorBox(HWND owner, const std::string& path, const std::string& reason);
int OutOfMemoryBox(HWND owner);

namespace test {
// What a box was asked to show.
struct MessageBoxCall {
    HWND owner = 0;
    std::string text;     // as shown (countdown text included)
    std::string caption;  // as shown (the application title for an empty one)
    UINT type = 0;
    bool singleOkButton = false;
};
// Sees every box before it shows and answers it: a positive answer is the box's result and no
// box is shown; 0 shows the box as usual (keys and clicks then answer it). Null removes it.
void SetMessageBoxHook(std::function<int(const MessageBoxCall&)> hook);
}  // namespace test

}  // namespace ui
