// The application object: one per module that wants one (the programs, and a library with its
// own settings), but one message loop per process. GetApp() is the first object constructed
// and not yet destroyed; the program's object runs the loop, a library's object only keeps its
// profile, main window and hooks.
//
// A program's start:
//
//     MyApp app;                       // a WinApp kind
//     return ui::RunWinApp(&app, argc, argv);
//
// RunWinApp starts the window layer, keeps the command line, calls InitInstance and, when that
// answers true, Run (the main loop); otherwise ExitInstance. The loop ends when WM_QUIT
// arrives, which the application's main frame posts when its window is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace base {
class AppProfile;
}

namespace ui {

class DocManager;
class DocTemplate;
class Document;

class WinApp : public CmdTarget {
    BASE_RUNTIME_CLASS_ABSTRACT(WinApp, CmdTarget)
    // `appName` null: the title string AFX_IDS_APP_TITLE of the current resource module at
    // InitInstance, else the program's file name.
    explicit WinApp(const char* appName = nullptr);
    ~WinApp() override;

    // Start and end. InitInstance answers false to end without a loop.
    virtual bool InitInstance();
    virtual int ExitInstance();
    // Idle work while the loop's queue is empty: count 0 brings the command UI of the main
    // frame and its descendants (bars, panes) up to date with WM_IDLEUPDATECMDUI. Answers true
    // to be called again with count + 1.
    virtual bool OnIdle(long count);
    // The main loop: starts the cross-process channel, runs until WM_QUIT, then ExitInstance.
    // Answers ExitInstance's value.
    virtual int Run();
    // The application's part of pre-translation (after the target window and its parents):
    // the main frame's accelerators for a window outside the main frame.
    virtual bool PreTranslateMessage(MSG* pMsg);
    // File New from the shell's start (the default sends ID_FILE_NEW through the routing).
    virtual bool ProcessShellCommand();

    // The main window; the loop ends when it is a frame and its window is gone.
    Window* m_pMainWnd = nullptr;
    Window* GetMainWnd() const { return m_pMainWnd; }

    // Names and the command line (GBK).
    std::string m_pszAppName;
    std::string m_pszExeName;       // the program file's base name
    std::string m_lpCmdLine;        // the arguments after the program name, joined by blanks
    std::string m_pszProfileName;   // INI file (Windows-form path), or the registry's profile name
    std::string m_pszRegistryKey;   // set: the profile lives in the registry store
    std::uint32_t m_nThreadID = 0;  // the thread that made the object
    int m_nCmdShow = SW_SHOWNORMAL;
    // Pages a print preview shows side by side at first (0: one); the print preparation hands
    // it to a job that has not chosen its own.
    UINT m_nNumPreviewPages = 0;

    // Keeps the arguments: m_lpCmdLine is argv[1..] joined by blanks (arguments holding a blank
    // quoted), m_pszExeName the base name of argv[0].
    void SetCommandLine(int argc, char** argv);
    // The profile in the registry store under "Software\<key>\<profile name>".
    void SetRegistryKey(const char* key);

    // The application profile: m_pszRegistryKey set: the registry store; else the INI file
    // m_pszProfileName (default: "<app name>.INI"). Made on first use; SetProfile replaces it.
    base::AppProfile* GetProfile();
    void SetProfile(std::unique_ptr<base::AppProfile> profile);
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 const char* def = nullptr);
    int GetProfileInt(std::string_view section, std::string_view key, int def);
    bool GetProfileBinary(std::string_view section, std::string_view key, std::string* bytes);
    // value null deletes the key; key null deletes the section.
    bool WriteProfileString(std::string_view section, const char* key, const char* value);
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    bool WriteProfileBinary(std::string_view section, std::string_view key, const void* data,
                            std::size_t size);

    // Documents: forwarded to the document manager, made on the first AddDocTemplate (which
    // then owns the template). An override may set m_pDocManager to a manager of its own kind
    // before calling the base.
    virtual void AddDocTemplate(DocTemplate* tmpl);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual Document* OpenDocumentFile(const char* path);
    // True when every modified document agreed to close (saved or discarded).
    virtual bool SaveAllModified();
    virtual void CloseAllDocuments(bool endSession);
    int GetOpenDocumentCount();
    std::unique_ptr<DocManager> m_pDocManager;

    // ID_APP_EXIT: WM_CLOSE to the main window (the frame's close asks the documents).
    virtual void OnAppExit();

    // The loop of this object is running (Run has not returned).
    bool IsRunning() const { return m_bRunning; }

    // The application's map is the last stop of command routing.
    DECLARE_MESSAGE_MAP()

  private:
    std::unique_ptr<base::AppProfile> m_profile;
    bool m_bRunning = false;
    int m_nExitCode = 0;
    friend struct AppAccess;
};

// The process's application object (first constructed, not yet destroyed), or null.
WinApp* GetApp();
// The application object whose main window is `wnd`, or null.
WinApp* FindAppOfMainWindow(const Window* wnd);
// Starts the window layer with the arguments, then InitInstance and Run (or ExitInstance when
// InitInstance refuses). Answers the program's exit code.
int RunWinApp(WinApp* app, int argc, char** argv);

}  // namespace ui
