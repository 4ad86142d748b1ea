// Frame windows: the main frame and the child frames that hold a document's views, made from a
// resource id (menu, accelerators, icon, title), with their client pane, bars, title, status
// text, command routing and update handlers; MDI frames whose client area holds child frames.
//
// Command routing (OnCmdMsg): a frame offers a command to its active view first (the view then
// offers it to its document, the document to its template), then to its own message map, then
// to the application. An MDI frame offers it to its active child frame before all that.
//
// The numbers below are the framework's shared ids (Windows values); the other parts of the
// framework take them from here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/control_bars.h"
#include "ui/create_context.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/types.h"
#include "ui/window.h"

namespace ui {

class Document;
class DocTemplate;
class View;
class MDIChildWnd;

// ---------------------------------------------------------------------------------------------
// Framework messages (WM_SIZEPARENT 0x0361 and WM_SETMESSAGESTRING 0x0362 are in
// ui/control_bars.h, WM_IDLEUPDATECMDUI 0x0363 in ui/messages.h)

constexpr UINT WM_INITIALUPDATE = 0x0364;  // to every descendant of a new frame
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr UINT WM_HELPHITTEST = 0x0366;
constexpr UINT WM_EXITHELPMODE = 0x0367;
constexpr UINT WM_RECALCPARENT = 0x0368;  // a child asks its frame to lay itself out again
constexpr UINT WM_SIZECHILD = 0x0369;
constexpr UINT WM_QUERYCENTERWND = 0x036B;
constexpr UINT WM_DISABLEMODAL = 0x036C;
constexpr UINT WM_FLOATSTATUS = 0x036D;
constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
constexpr UINT WM_SOCKET_NOTIFY = 0x0373;
constexpr UINT WM_SOCKET_DEAD = 0x0374;
constexpr UINT WM_POPMESSAGESTRING = 0x0375;

// MDI messages (WM_MDINEXT 0x0224 is in ui/messages.h). They go to the MDI client window.
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_MDICREATE = 0x0220;
constexpr UINT WM_MDIDESTROY = 0x0221;  // wParam: the child
// To the client: wParam the child to activate. To a child (sent by the client): wParam the
// child losing activation, lParam the child gaining it.
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_MDIRESTORE = 0x0223;   // wParam: the child
constexpr UINT WM_MDIMAXIMIZE = 0x0225;  // wParam: the child
constexpr UINT WM_MDITILE = 0x0226;      // wParam: MDITILE_*
constexpr UINT WM_MDICASCADE = 0x0227;
constexpr UINT WM_MDIICONARRANGE = 0x0228;
// Answers the active child; *(BOOL-sized int*)lParam = 1 when it is maximised.
constexpr UINT WM_MDIGETACTIVE = 0x0229;
// wParam: the frame menu (0 keeps it), lParam: the "Window" pop-up (0 keeps it). Answers the
// previous frame menu.
constexpr UINT WM_MDISETMENU = 0x0230;
constexpr UINT WM_MDIREFRESHMENU = 0x0234;
constexpr UINT MDITILE_VERTICAL = 0x0000;
constexpr UINT MDITILE_HORIZONTAL = 0x0001;
constexpr UINT MDITILE_SKIPDISABLED = 0x0002;

// Frame styles.
constexpr std::uint32_t FWS_ADDTOTITLE = 0x8000;   // the document's title goes into the caption
constexpr std::uint32_t FWS_PREFIXTITLE = 0x4000;  // "Doc - App" instead of "App - Doc"
constexpr std::uint32_t FWS_SNAPTOBARS = 0x2000;
// What LoadFrame takes by default: an overlapped window that shows the document's title.
constexpr std::uint32_t kFrameDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;  // 0xCF8000

// ---------------------------------------------------------------------------------------------
// Window ids

constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_RESIZE_BAR = 0xE803;
constexpr UINT AFX_IDW_REBAR = 0xE804;
constexpr UINT AFX_IDW_DIALOGBAR = 0xE805;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;  // the frame's client pane (view, splitter, client)
constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
constexpr UINT AFX_IDW_VSCROLL_FIRST = 0xEA10;
constexpr UINT AFX_IDW_SIZE_BOX = 0xEA20;
// The items of the MDI window list in the "Window" menu: first child, second child, ...
constexpr UINT AFX_IDM_FIRST_MDICHILD = 0xFF00;
constexpr UINT AFX_IDM_WINDOW_FIRST = 0xE130;  // the "Window" pop-up holds ids in this range
constexpr UINT AFX_IDM_WINDOW_LAST = 0xE13F;

// Commands.
constexpr UINT ID_FILE_NEW = 0xE100;  // 57600
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;  // 57602
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PAGE_SETUP = 0xE105;
constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
constexpr UINT ID_FILE_PRINT = 0xE107;  // 57607
// ID_FILE_PRINT_DIRECT 0xE108 and the preview commands 0xE300-0xE306 are in ui/print_preview.h.
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
constexpr UINT ID_EDIT_CLEAR = 0xE120;
constexpr UINT ID_EDIT_CLEAR_ALL = 0xE121;
constexpr UINT ID_EDIT_COPY = 0xE122;  // 57634
constexpr UINT ID_EDIT_CUT = 0xE123;   // 57635
constexpr UINT ID_EDIT_FIND = 0xE124;
constexpr UINT ID_EDIT_PASTE = 0xE125;  // 57637
constexpr UINT ID_EDIT_REPEAT = 0xE128;
constexpr UINT ID_EDIT_REPLACE = 0xE129;     // 57641
constexpr UINT ID_EDIT_SELECT_ALL = 0xE12A;  // 57642
constexpr UINT ID_EDIT_UNDO = 0xE12B;
constexpr UINT ID_EDIT_REDO = 0xE12C;
constexpr UINT ID_WINDOW_NEW = 0xE130;
constexpr UINT ID_WINDOW_ARRANGE = 0xE131;
constexpr UINT ID_WINDOW_CASCADE = 0xE132;
constexpr UINT ID_WINDOW_TILE_HORZ = 0xE133;
constexpr UINT ID_WINDOW_TILE_VERT = 0xE134;
constexpr UINT ID_WINDOW_SPLIT = 0xE135;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;  // 57665
constexpr UINT ID_HELP_INDEX = 0xE142;
constexpr UINT ID_HELP_FINDER = 0xE143;
constexpr UINT ID_HELP_USING = 0xE144;
constexpr UINT ID_CONTEXT_HELP = 0xE145;  // 57669
constexpr UINT ID_HELP = 0xE146;
constexpr UINT ID_DEFAULT_HELP = 0xE147;
constexpr UINT ID_NEXT_PANE = 0xE150;
constexpr UINT ID_PREV_PANE = 0xE151;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT ID_VIEW_REBAR = 0xE804;

// Strings.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;    // 57344
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;  // the status bar's text when nothing is said
constexpr UINT AFX_IDS_OPENFILE = 0xF000;     // 61440 "打开"
constexpr UINT AFX_IDS_SAVEFILE = 0xF001;
constexpr UINT AFX_IDS_ALLFILTER = 0xF002;
constexpr UINT AFX_IDS_UNTITLED = 0xF003;              // 61443 "无标题"
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 0xF104;  // 61700 "建立空文档失败。"
// A framework string: the current resource module's, else the framework's own text.
std::string FrameString(UINT id);

// The part `index` (0 title, 1 document name, ...) of a '\n'-separated resource string
// "Title\nDocName\n..."; false (and empty) when it is missing.
bool SplitResourceString(const std::string& full, int index, std::string* part);

// ---------------------------------------------------------------------------------------------
// FrameWnd

class FrameWnd : public Window {
    BASE_RUNTIME_CLASS(FrameWnd, Window, base::kNoSchema)
    FrameWnd();
    ~FrameWnd() override;

    // Makes the frame from resource `nIDResource` of the current resource module: its menu (a
    // top-level frame shows it as its bar), accelerators, icon and the title, the first part of
    // the string resource "Title\nDocName\n...". A child style (WS_CHILD) makes the frame a
    // child of `parent`; otherwise `parent` is the owner. `ctx` goes to OnCreateClient. False
    // when the window cannot be made (the object is then not deleted by the frame).
    virtual bool LoadFrame(UINT nIDResource, std::uint32_t style = kFrameDefaultStyle,
                           Window* parent = nullptr, CreateContext* ctx = nullptr);
    // A frame without a resource: the title and menu given (menu 0: none; the frame takes the
    // menu over as m_hMenuDefault); rect null: the layer's default place.
    bool CreateFrame(const char* title, std::uint32_t style = kFrameDefaultStyle,
                     const Rect* rect = nullptr, Window* parent = nullptr, HMENU menu = 0,
                     std::uint32_t exStyle = 0, CreateContext* ctx = nullptr);

    // Makes the client pane while the frame is created. Default: with a view class in the
    // context, CreateView(ctx, AFX_IDW_PANE_FIRST); without a context, nothing.
    virtual bool OnCreateClient(CREATESTRUCT* cs, CreateContext* ctx);
    // Creates an object of ctx->m_pNewViewClass (which must be a Window kind), creates it as a
    // visible child with WS_EX_CLIENTEDGE and the context as its creation parameter, and
    // answers it; null (after deleting the object) on failure. The view deletes itself when its
    // window is gone.
    Window* CreateView(CreateContext* ctx, UINT nID = AFX_IDW_PANE_FIRST);

    // The view that takes commands first; null when none.
    View* GetActiveView() const;
    // Makes `view` the active view: the old view and then the new one are told
    // (OnActivateView, whose default gives the new view the focus) when `notify`.
    void SetActiveView(View* view, bool notify = true);
    // The active view's document, else null (an MDI frame: the active child's).
    virtual Document* GetActiveDocument();
    // The frame whose view is active: this, or an MDI frame's active child.
    virtual FrameWnd* GetActiveFrame();
    // The frame this frame sits in (an MDI child's MDI frame), null for a top-level frame.
    FrameWnd* GetParentFrame() const;
    // The top-level frame of this frame.
    FrameWnd* GetTopLevelFrame();

    // Lays out the bars and gives the rest of the client area to the pane AFX_IDW_PANE_FIRST.
    virtual void RecalcLayout(bool notify = true);
    // Lays out at the next idle update (or the next RecalcLayout).
    void DelayRecalcLayout(bool notify = true);
    // Shows the frame (nCmdShow -1: shown normally unless it is minimised or maximised) and
    // brings it to the top.
    virtual void ActivateFrame(int nCmdShow = -1);
    // After a document got its frame: WM_INITIALUPDATE to every descendant, the first view
    // made active when none is, the frame shown when `makeVisible`, and its title updated.
    void InitialUpdateFrame(Document* doc, bool makeVisible);

    // Caption: with FWS_ADDTOTITLE and addToTitle, "Title - Document" (FWS_PREFIXTITLE:
    // "Document - Title"); otherwise the frame's own title.
    virtual void OnUpdateFrameTitle(bool addToTitle);
    void UpdateFrameTitleForDocument(const char* docName);
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    // The status bar's pane 0 (WM_SETMESSAGESTRING to the frame). An id shows the first line of
    // its string resource.
    void SetMessageText(const char* text);
    void SetMessageText(UINT nID);
    // The text shown for a command id (its string resource up to '\n').
    virtual void GetMessageString(UINT nID, std::string& message) const;
    // The status bar (child AFX_IDW_STATUS_BAR), or null.
    Window* GetMessageBar();

    // Bars (forwarded to ui/control_bars.h).
    ControlBar* GetControlBar(UINT nID);
    void ShowControlBar(ControlBar* bar, bool show, bool delay = false);
    void EnableDocking(std::uint32_t dockStyle);
    void DockControlBar(ControlBar* bar, UINT dockBarId = 0, const Rect* rect = nullptr);
    void FloatControlBar(ControlBar* bar, Point screenPos, std::uint32_t style = CBRS_ALIGN_TOP);
    void SaveBarState(const std::string& profileKey);
    void LoadBarState(const std::string& profileKey);

    // Routing: active view (then its document and template), the frame's map, the application.
    bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) override;
    // Accelerators of the frame (its own table, else the default one of its resource).
    bool PreTranslateMessage(MSG* pMsg) override;
    // A frame object deletes itself when its window is gone (m_bDeleteOnDestroy).
    void PostNcDestroy() override;

    // The table used by PreTranslateMessage: the frame's own, else its resource's.
    virtual HACCEL GetDefaultAccelerator();

    bool m_bAutoMenuEnable = true;  // menu items without any handler are disabled
    UINT m_nIDHelp = 0;             // the resource id the frame was loaded from
    HMENU m_hMenuDefault = 0;       // the menu of the frame's resource
    HACCEL m_hAccelTable = 0;
    std::string m_strTitle;
    int m_nWindow = -1;              // the window number in the title (-1: none)
    bool m_bDeleteOnDestroy = true;  // the object deletes itself after WM_NCDESTROY
    // Non-empty: the main frame's OnClose saves the bar state under this registry key.
    std::string m_strBarStateKey;

    DECLARE_MESSAGE_MAP()

  protected:
    // Called from WM_CREATE after the window exists: the client pane through OnCreateClient.
    // Answers -1 to refuse the creation.
    virtual int OnCreateHelper(CREATESTRUCT* cs, CreateContext* ctx);
    // Message handlers; derived frames call them for the default behaviour.
    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(Window* old);
    LRESULT OnRecalcParent(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
    // The frame's WM_CLOSE: the main frame asks the application's documents to be saved and
    // closes them; a frame with one document asks that document (its PreCloseFrame too); then
    // the window is destroyed.
    virtual void OnClose();
    // The update pass of a menu's items before it shows (m_bAutoMenuEnable disables items
    // without a handler).
    void OnInitMenuPopup(Menu* popup, UINT index, bool sysMenu);
    // WM_IDLEUPDATECMDUI: a delayed layout and title.
    virtual void OnIdleUpdateCmdUI();
    // The title is brought up to date at the next idle update.
    void DelayUpdateFrameTitle() { m_nIdleFlags |= kIdleTitle; }

    View* m_pViewActive = nullptr;
    Window* m_pViewActiveWnd = nullptr;  // the same object as a window
    HWND m_hViewActive = 0;              // to notice a view whose window died
    bool m_bInRecalcLayout = false;
    UINT m_nIdleFlags = 0;
    std::string m_lastMessage;  // the status text set last
    static constexpr UINT kIdleLayout = 0x1;
    static constexpr UINT kIdleNotify = 0x2;
    static constexpr UINT kIdleTitle = 0x4;

  private:
    friend struct FrameAccess;
    LRESULT OnNcDestroyMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
};

// The nearest frame that holds `wnd` (its parent chain), or null. `wnd` itself is skipped.
FrameWnd* FindParentFrame(const Window* wnd);
// The same for a raw handle (0 when none).
FrameWnd* FindParentFrame(HWND hwnd);

// How the frame lays out its bars and pane; the bars' RepositionBars by default.
void RepositionFrameBars(FrameWnd* frame);

// ---------------------------------------------------------------------------------------------
// MDI: a main frame whose client area (the "MDIClient" window, pane AFX_IDW_PANE_FIRST) holds
// child frames

// The class of the MDI client window, registered on first use.
extern const char* const kMDIClientClass;  // "MDIClient"

class MDIFrameWnd : public FrameWnd {
    BASE_RUNTIME_CLASS(MDIFrameWnd, FrameWnd, base::kNoSchema)
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    // Makes the MDI client as the frame's pane. `windowMenu` is the pop-up that lists the
    // children (0: the pop-up of the frame menu that holds ID_WINDOW_* commands).
    virtual bool CreateClient(CREATESTRUCT* cs, HMENU windowMenu);
    bool OnCreateClient(CREATESTRUCT* cs, CreateContext* ctx) override;

    // The active child, null when none; *maximised tells whether it is maximised.
    MDIChildWnd* MDIGetActive(bool* maximised = nullptr) const;
    void MDIActivate(Window* child);
    // Next child in z-order (WM_MDINEXT); previous with `previous`.
    void MDINext(bool previous = false);
    void MDIPrev() { MDINext(true); }
    void MDICascade(UINT type = 0);
    void MDITile(UINT type = MDITILE_HORIZONTAL);
    void MDIIconArrange();
    void MDIMaximize(Window* child);
    void MDIRestore(Window* child);
    // Replaces the frame menu and the "Window" pop-up (0 keeps either); answers the previous
    // frame menu.
    HMENU MDISetMenu(HMENU frameMenu, HMENU windowMenu);
    // The "Window" pop-up of a menu bar: the pop-up holding ID_WINDOW_* commands, else 0.
    virtual HMENU GetWindowMenuPopup(HMENU menuBar);

    // The active child frame first, then as FrameWnd.
    bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) override;
    FrameWnd* GetActiveFrame() override;
    Document* GetActiveDocument() override;
    // With a maximised child: "Title - [Child title]".
    void OnUpdateFrameTitle(bool addToTitle) override;
    bool PreTranslateMessage(MSG* pMsg) override;
    HACCEL GetDefaultAccelerator() override;
    void RecalcLayout(bool notify = true) override;

    HWND m_hWndMDIClient = 0;
    HMENU m_hMenuWindow = 0;  // the "Window" pop-up that lists the children

    DECLARE_MESSAGE_MAP()

  protected:
    // Also: the focus moved into a child that is not the active one (SetFocus from code)
    // makes that child the active one.
    void OnIdleUpdateCmdUI() override;
    // ID_WINDOW_ARRANGE / CASCADE / TILE_HORZ / TILE_VERT.
    bool OnMDIWindowCmd(UINT nID);
    void OnUpdateMDIWindowCmd(CmdUI* ui);
    // The child list items AFX_IDM_FIRST_MDICHILD + n.
    void OnMDIWindowListCmd(UINT nID);
    // WM_NCACTIVATE of the frame: the active child's caption follows the frame's activation.
    LRESULT OnNcActivateMessage(WPARAM wParam, LPARAM lParam);
};

class MDIChildWnd : public FrameWnd {
    BASE_RUNTIME_CLASS(MDIChildWnd, FrameWnd, base::kNoSchema)
    MDIChildWnd();
    ~MDIChildWnd() override;

    // Makes the child inside `parent`'s MDI client (parent null: the application's main window
    // when it is an MDI frame). The resource's menu becomes the frame bar's menu while the
    // child is active; WS_CHILD is added and the FWS_* bits kept.
    bool LoadFrame(UINT nIDResource, std::uint32_t style = kFrameDefaultStyle,
                   Window* parent = nullptr, CreateContext* ctx = nullptr) override;
    // The same without a resource.
    bool CreateChild(const char* title, std::uint32_t style = kFrameDefaultStyle,
                     const Rect* rect = nullptr, MDIFrameWnd* parent = nullptr,
                     CreateContext* ctx = nullptr);

    MDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    // Activates the child (nCmdShow as ShowWindow; -1: keep its state) and shows it.
    void ActivateFrame(int nCmdShow = -1) override;
    // With FWS_ADDTOTITLE the caption is the document's title (the frame's own title without
    // a document); then the MDI frame's caption.
    void OnUpdateFrameTitle(bool addToTitle) override;
    // WM_MDIACTIVATE as a child: `activate` true when this child gains, `activated` and
    // `deactivated` the children involved (either may be null). Puts the child's menu on the
    // MDI frame's bar and the active view's activation.
    virtual void OnMDIActivate(bool activate, Window* activated, Window* deactivated);
    bool PreTranslateMessage(MSG* pMsg) override;

    HMENU m_hMenuShared = 0;  // the resource's menu, shown on the frame while active
    HACCEL m_hAccelShared = 0;
    DECLARE_MESSAGE_MAP()

  protected:
    void OnClose() override;
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnMDIActivateMessage(WPARAM wParam, LPARAM lParam);
    int OnMouseActivate(Window* top, UINT hitTest, UINT message);
    void OnSysCommand(UINT nID, LPARAM lParam);
    LRESULT OnSetTextMessage(WPARAM wParam, LPARAM lParam);

  private:
    bool m_bCreateMaximized = false;  // WS_MAXIMIZE at creation: shown maximised
};

}  // namespace ui
