// The application object: the process's list of them, the main loop with idle updates, the
// profile, the command line and the document commands that go to the document manager.
#include "ui/app.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/app_profile.h"
#include "ui/copydata.h"
#include "ui/frame.h"
#include "ui/loop.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/win_app.h"

#if __has_include("ui/doc_view.h")
#include "ui/doc_view.h"
#define UI_APP_HAS_DOCVIEW 1
#else
#define UI_APP_HAS_DOCVIEW 0
#endif

namespace ui {

namespace {

// Applications enter this list when constructed and leave it when destroyed. The front entry is
// the one GetApp returns, so when it goes the next oldest takes its place.
struct AppList {
    std::mutex mu;
    std::vector<WinApp*> apps;  // construction order
};
// Built on first use, so an application object with static storage can register itself whatever
// the order in which source files are initialized.
AppList& Apps() {
    static AppList* list = new AppList;  // outlives static application objects
    return *list;
}

// Cuts after the last slash of either kind, so "/opt/demo.exe" and "C:\bin\demo.exe" both give
// "demo.exe". The extension stays, and a null path gives an empty string.
std::string BaseName(const char* path) {
    std::string s = path ? path : "";
    const std::size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos) s.erase(0, slash + 1);
    return s;
}

// Each top-level frame of the thread that shows: the frame itself, its bars (floating ones too)
// and its descendants.
void IdleUpdateFrame(Window* frame) {
    if (!frame || !frame->IsWindow() || !frame->IsWindowVisible() || frame->IsIconic()) return;
    // The 1 in wParam arrives at the handlers as disableIfNoHandler, the same choice as the true
    // passed on the next line.
    frame->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    FrameSendIdleUpdate(frame, true);
}

}  // namespace

// Run and RunWinApp both install the hooks through here. The lambdas hold the bare application
// pointer, so the hooks must be cleared before that object dies.
struct AppAccess {
    static void SetHooks(WinApp* app) {
        SetIdleHook([app](long count) { return app->OnIdle(count); });
        SetAppPreTranslateHook([app](MSG* msg) { return app->PreTranslateMessage(msg); });
    }
};

// The lock covers the lookup and nothing more; it does not keep the returned object alive. Null
// means that no application is registered.
WinApp* GetApp() {
    std::lock_guard<std::mutex> lock(Apps().mu);
    return Apps().apps.empty() ? nullptr : Apps().apps.front();
}

WinApp* FindAppOfMainWindow(const Window* wnd) {
    if (!wnd) return nullptr;
    std::lock_guard<std::mutex> lock(Apps().mu);
    for (WinApp* app : Apps().apps) {
        if (app->m_pMainWnd == wnd) return app;
    }
    return nullptr;
}

WinApp::WinApp(const char* appName) {
    if (appName) m_pszAppName = appName;
    // The constructing thread becomes the application's thread: OnIdle passes over other frames
    // whose windows belong to a different one.
    m_nThreadID = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(Apps().mu);
    Apps().apps.push_back(this);
}

WinApp::~WinApp() {
    m_pDocManager.reset();  // the documents go before the application leaves the list
    bool wasFirst = false;
    {
        std::lock_guard<std::mutex> lock(Apps().mu);
        auto& v = Apps().apps;
        wasFirst = !v.empty() && v.front() == this;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Hooks are installed just for the front application. If a second one is destroyed while the
    // first runs, the first must keep its hooks.
    if (wasFirst) {
        // The hooks call into this object.
        SetIdleHook(nullptr);
        SetAppPreTranslateHook(nullptr);
    }
}

BEGIN_MESSAGE_MAP(WinApp, CmdTarget)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

bool WinApp::InitInstance() {
    // A name that is already set wins, then the title resource, then the executable's name. The
    // last needs SetCommandLine to have run before this.
    if (m_pszAppName.empty()) {
        std::string title;
        if (LoadString(AFX_IDS_APP_TITLE, &title) && !title.empty()) {
            m_pszAppName = title;
        } else {
            m_pszAppName = m_pszExeName;
        }
    }
    return true;
}

int WinApp::ExitInstance() { return m_nExitCode; }

bool WinApp::OnIdle(long count) {
    // The whole update is done on the pass with count 0; repeating it on later passes would keep
    // the loop busy for nothing.
    if (count > 0) return false;
    if (m_pMainWnd && m_pMainWnd->IsWindow()) {
        // m_pMainWnd can be assigned or replaced while the loop runs, so the registered handle is
        // compared on each first idle pass and not just set once in Run.
        if (GetApp() == this && GetMainWindow() != m_pMainWnd->m_hWnd) {
            SetMainWindow(m_pMainWnd->m_hWnd);
        }
        IdleUpdateFrame(m_pMainWnd);
    }
    // Other frames of this thread (a second top-level frame, a preview frame).
    for (HWND h : GetTopLevelWindows()) {
        // The main frame was updated above and must not get a second round.
        if (m_pMainWnd && h == m_pMainWnd->m_hWnd) continue;
        if (GetWindowThreadProcessId(h) != m_nThreadID) continue;
        Window* w = Window::FromHandlePermanent(h);
        if (w && w->IsKindOf(FrameWnd::StaticClass())) IdleUpdateFrame(w);
    }
    return true;  // once more with count 1, which ends idling
}

int WinApp::Run() {
    m_bRunning = true;
    StartCopyDataChannel();
    if (GetApp() == this) {
        // Installed here as well as in RunWinApp, so that a direct call to Run also gets idle
        // updates and accelerators.
        AppAccess::SetHooks(this);
        if (m_pMainWnd && m_pMainWnd->IsWindow()) SetMainWindow(m_pMainWnd->m_hWnd);
    }
    // The loop's result is stored first because the default ExitInstance returns m_nExitCode.
    m_nExitCode = RunMessageLoop();
    m_bRunning = false;
    return ExitInstance();
}

bool WinApp::PreTranslateMessage(MSG* pMsg) {
    // The target and its parents had their turn; a window outside the main frame (a floating
    // bar, a modeless window) still gets the main frame's accelerators.
    Window* main = m_pMainWnd;
    if (!pMsg || !pMsg->hwnd || !main || !main->IsWindow()) return false;
    if (!main->IsWindowEnabled()) return false;  // a modal window is up
    const HWND top = GetAncestor(pMsg->hwnd, GA_ROOT);
    // Messages under the main window have already passed through its PreTranslateMessage, and a
    // second pass could run an accelerator twice.
    if (top == main->m_hWnd) return false;
    return main->PreTranslateMessage(pMsg);
}

bool WinApp::ProcessShellCommand() {
    // Routed as a command, not called directly, so a derived class's own map entry for ID_FILE_NEW
    // takes effect. The result is true whether or not a handler took it.
    OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
    return true;
}

// Joins the arguments after the program name with single spaces and quotes those that are empty or
// contain a space. The arguments a b, an empty one and c give "a b" "" c.
void WinApp::SetCommandLine(int argc, char** argv) {
    m_pszExeName = argc > 0 ? BaseName(argv[0]) : std::string();
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        const std::string a = argv[i];
        if (a.empty() || a.find(' ') != std::string::npos) {
            line += '"' + a + '"';
        } else {
            line += a;
        }
    }
    m_lpCmdLine = line;
}

void WinApp::SetRegistryKey(const char* key) {
    m_pszRegistryKey = key ? key : "";
    // Dropping the profile makes the next GetProfile build one for the new key. Pointers obtained
    // from GetProfile earlier are invalid from here on.
    m_profile.reset();
    if (m_pszProfileName.empty()) m_pszProfileName = m_pszAppName;
}

// Creates the store on first use: the registry if a key is set, otherwise an INI file. With no
// key, no profile name and the application name Demo, the file is "Demo.INI". The application
// keeps ownership, and SetRegistryKey or SetProfile ends the pointer's life.
base::AppProfile* WinApp::GetProfile() {
    if (!m_profile) {
        if (!m_pszRegistryKey.empty()) {
            m_profile = base::MakeRegistryProfile(
                m_pszRegistryKey, m_pszProfileName.empty() ? m_pszAppName : m_pszProfileName);
        } else {
            std::string file = m_pszProfileName;
            if (file.empty()) {
                file = (m_pszAppName.empty() ? m_pszExeName : m_pszAppName) + ".INI";
            }
            m_profile = base::MakeIniProfile(file);
        }
    }
    return m_profile.get();
}

// Takes ownership and replaces the current store. Passing null makes the next GetProfile create
// the default one again.
void WinApp::SetProfile(std::unique_ptr<base::AppProfile> profile) {
    m_profile = std::move(profile);
}

std::string WinApp::GetProfileString(std::string_view section, std::string_view key,
                                     const char* def) {
    base::AppProfile* p = GetProfile();
    // A null default becomes an empty string here, since std::string must not be constructed from
    // a null pointer.
    return p ? p->GetProfileString(section, key, def) : std::string(def ? def : "");
}

int WinApp::GetProfileInt(std::string_view section, std::string_view key, int def) {
    base::AppProfile* p = GetProfile();
    return p ? p->GetProfileInt(section, key, def) : def;
}

bool WinApp::GetProfileBinary(std::string_view section, std::string_view key, std::string* bytes) {
    base::AppProfile* p = GetProfile();
    return p && p->GetProfileBinary(section, key, bytes);
}

bool WinApp::WriteProfileString(std::string_view section, const char* key, const char* value) {
    base::AppProfile* p = GetProfile();
    return p && p->WriteProfileString(section, key, value);
}

bool WinApp::WriteProfileInt(std::string_view section, std::string_view key, int value) {
    base::AppProfile* p = GetProfile();
    return p && p->WriteProfileInt(section, key, value);
}

bool WinApp::WriteProfileBinary(std::string_view section, std::string_view key, const void* data,
                                std::size_t size) {
    base::AppProfile* p = GetProfile();
    return p && p->WriteProfileBinary(section, key, data, size);
}

#if UI_APP_HAS_DOCVIEW

void WinApp::AddDocTemplate(DocTemplate* tmpl) {
    if (!tmpl) return;
    // The manager comes into being with the first template. Without one, the document commands
    // below do nothing and the document count is 0.
    if (!m_pDocManager) m_pDocManager = std::make_unique<DocManager>();
    m_pDocManager->AddDocTemplate(tmpl);
}

void WinApp::OnFileNew() {
    if (m_pDocManager) m_pDocManager->OnFileNew();
}

void WinApp::OnFileOpen() {
    if (m_pDocManager) m_pDocManager->OnFileOpen();
}

Document* WinApp::OpenDocumentFile(const char* path) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr;
}

// Without a manager there are no documents to save, so the answer is true and closing can go
// ahead.
bool WinApp::SaveAllModified() { return !m_pDocManager || m_pDocManager->SaveAllModified(); }

void WinApp::CloseAllDocuments(bool endSession) {
    if (m_pDocManager) m_pDocManager->CloseAllDocuments(endSession);
}

int WinApp::GetOpenDocumentCount() {
    return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0;
}

#else  // the document classes are not there yet

void WinApp::AddDocTemplate(DocTemplate*) {}
void WinApp::OnFileNew() {}
void WinApp::OnFileOpen() {}
Document* WinApp::OpenDocumentFile(const char*) { return nullptr; }
bool WinApp::SaveAllModified() { return true; }
void WinApp::CloseAllDocuments(bool) {}
int WinApp::GetOpenDocumentCount() { return 0; }

#endif

void WinApp::OnAppExit() {
    // WM_CLOSE gives the window's own close handling a chance to ask or refuse, which destroying
    // it directly would skip.
    if (m_pMainWnd && m_pMainWnd->IsWindow()) m_pMainWnd->SendMessage(WM_CLOSE);
}

// The order matters: the command line is stored before InitInstance, which may fall back on the
// executable's name, and the hooks are in place before it because it may run a modal loop. A null
// application gives -1.
int RunWinApp(WinApp* app, int argc, char** argv) {
    if (!app) return -1;
    InitApplication(argc, argv);
    app->SetCommandLine(argc, argv);
    if (GetApp() == app) AppAccess::SetHooks(app);
    if (!app->InitInstance()) {
        // A program whose work ran inside InitInstance (a modal main dialog) ends here.
        if (app->m_pMainWnd && app->m_pMainWnd->IsWindow()) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

}  // namespace ui
