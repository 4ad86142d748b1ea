// Control bars: the strips a frame lays out around its client pane (tool bars, status bars,
// docking bars, rebars, dialog bars), the layout protocol among a parent's children, command
// updates of bar items at idle time, and docking and floating.
//
// Layout: RepositionBars sends WM_SIZEPARENT to every child of the parent whose id is within
// [first, last]; each bar takes its strip off the rectangle in SizeParentParams (top, bottom,
// left or right by its CBRS_ALIGN_* bits) and moves itself there. The child with leftOverId gets
// what is left. Children are asked in z-order (creation order), so the first created bar owns
// the corners.
//
// Docking: the frame functions below take the frame as a plain Window, so frames forward to
// them without this header knowing the frame class. A docked bar is a direct child of the frame
// aligned to one side; a floating bar lives in a small tool window owned by the frame.
//
// Command updates: a visible bar handles WM_IDLEUPDATECMDUI (wParam: disable items without a
// handler) by updating its items through the frame's command routing (OnCmdMsg).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/image_list.h"
#include "ui/messages.h"
#include "ui/types.h"
#include "ui/window.h"

namespace ui {

class FrameWnd;
class DC;
struct DialogTemplate;

// ---------------------------------------------------------------------------------------------
// Messages and numbers (Windows values)

constexpr UINT WM_SIZEPARENT = 0x0361;        // lParam: SizeParentParams*
constexpr UINT WM_SETMESSAGESTRING = 0x0362;  // wParam: string id, or 0 and lParam: text
// WM_IDLEUPDATECMDUI (0x0363) is in ui/messages.h.

// Control-bar styles kept in ControlBar::m_dwStyle.
constexpr std::uint32_t CBRS_ALIGN_LEFT = 0x1000;
constexpr std::uint32_t CBRS_ALIGN_TOP = 0x2000;
constexpr std::uint32_t CBRS_ALIGN_RIGHT = 0x4000;
constexpr std::uint32_t CBRS_ALIGN_BOTTOM = 0x8000;
constexpr std::uint32_t CBRS_ALIGN_ANY = 0xF000;
constexpr std::uint32_t CBRS_BORDER_LEFT = 0x0100;
constexpr std::uint32_t CBRS_BORDER_TOP = 0x0200;
constexpr std::uint32_t CBRS_BORDER_RIGHT = 0x0400;
constexpr std::uint32_t CBRS_BORDER_BOTTOM = 0x0800;
constexpr std::uint32_t CBRS_BORDER_ANY = 0x0F00;
constexpr std::uint32_t CBRS_TOOLTIPS = 0x0010;
constexpr std::uint32_t CBRS_FLYBY = 0x0020;
constexpr std::uint32_t CBRS_FLOAT_MULTI = 0x0040;
constexpr std::uint32_t CBRS_BORDER_3D = 0x0080;
constexpr std::uint32_t CBRS_HIDE_INPLACE = 0x0008;
constexpr std::uint32_t CBRS_SIZE_DYNAMIC = 0x0004;
constexpr std::uint32_t CBRS_SIZE_FIXED = 0x0002;
constexpr std::uint32_t CBRS_FLOATING = 0x0001;
constexpr std::uint32_t CBRS_GRIPPER = 0x00400000;
constexpr std::uint32_t CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr std::uint32_t CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr std::uint32_t CBRS_ORIENT_ANY = CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT;
constexpr std::uint32_t CBRS_ALL = 0x0040FFFF;
constexpr std::uint32_t CBRS_NOALIGN = 0;
constexpr std::uint32_t CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr std::uint32_t CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr std::uint32_t CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr std::uint32_t CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// CalcDynamicLayout modes.
constexpr std::uint32_t LM_STRETCH = 0x01;
constexpr std::uint32_t LM_HORZ = 0x04;
constexpr std::uint32_t LM_MRUWIDTH = 0x08;
constexpr std::uint32_t LM_HORZDOCK = 0x10;
constexpr std::uint32_t LM_VERTDOCK = 0x20;
constexpr std::uint32_t LM_LENGTHY = 0x40;
constexpr std::uint32_t LM_COMMIT = 0x80;

// Dock sides as the frame's dock bar ids (DockControlBar's dockBarId).
constexpr UINT kDockBarTop = 0xE81B;     // AFX_IDW_DOCKBAR_TOP
constexpr UINT kDockBarLeft = 0xE81C;    // AFX_IDW_DOCKBAR_LEFT
constexpr UINT kDockBarRight = 0xE81D;   // AFX_IDW_DOCKBAR_RIGHT
constexpr UINT kDockBarBottom = 0xE81E;  // AFX_IDW_DOCKBAR_BOTTOM
constexpr UINT kDockBarFloat = 0xE81F;   // AFX_IDW_DOCKBAR_FLOAT

// Default bar ids (the frame header names them AFX_IDW_*).
constexpr UINT kToolBarId = 0xE800;    // AFX_IDW_TOOLBAR
constexpr UINT kStatusBarId = 0xE801;  // AFX_IDW_STATUS_BAR
constexpr UINT kReBarId = 0xE804;      // AFX_IDW_REBAR
constexpr UINT kDialogBarId = 0xE805;  // AFX_IDW_DIALOGBAR
constexpr UINT kPaneFirstId = 0xE900;  // AFX_IDW_PANE_FIRST

// RepositionBars flags.
constexpr UINT reposDefault = 0;
constexpr UINT reposQuery = 1;               // compute only; *rectParam gets the rectangle left
constexpr UINT reposExtra = 2;               // *rectParam holds extra insets added to what is left
constexpr UINT reposNoPosLeftOver = 0x8000;  // the leftover pane is not moved

// The record of WM_SIZEPARENT. A bar takes its strip off `rect` and adds its extent to
// sizeTotal; with `query` set it only computes and does not move.
struct SizeParentParams {
    Rect rect;
    Size sizeTotal;
    bool bStretch = true;
    bool query = false;
};

// Lays out the children of `parent` with ids in [first, last] and gives the rest of the client
// area (or *clientRect) to the child with leftOverId. See the flags above.
void RepositionBars(Window* parent, UINT first, UINT last, UINT leftOverId,
                    UINT flag = reposDefault, Rect* rectParam = nullptr,
                    const Rect* clientRect = nullptr, bool stretch = true);

// Tool tips (the need-text notification bars send for a hovered button).
constexpr int TTN_NEEDTEXTA = -520;
constexpr int TTN_NEEDTEXTW = -530;
struct NMTTDISPINFOA {
    NMHDR hdr;                 // idFrom: the command id of the hovered button
    char* lpszText = nullptr;  // may point to the answer instead of szText
    char szText[80] = {};
    void* hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// ---------------------------------------------------------------------------------------------
// ControlBar

class ControlBar : public Window {
    BASE_RUNTIME_CLASS_ABSTRACT(ControlBar, Window)
    ControlBar();
    ~ControlBar() override;

    std::uint32_t m_dwStyle = 0;      // CBRS_* bits
    std::uint32_t m_dwDockStyle = 0;  // CBRS_ALIGN_* sides it may dock to; 0 = not dockable
    Window* m_pDockSite = nullptr;    // the frame that docks it (EnableDocking on the frame)
    bool m_bAutoDelete = false;       // deletes itself after its window is gone
    // Insets of the bar's contents.
    int m_cxLeftBorder = 6, m_cxRightBorder = 0, m_cyTopBorder = 2, m_cyBottomBorder = 2;

    std::uint32_t GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(std::uint32_t style);
    void SetBorders(int left, int top, int right, int bottom);
    // Allows docking to the sides given (CBRS_ALIGN_*); 0 forbids it.
    void EnableDocking(std::uint32_t dockStyle);

    bool IsFloating() const;
    bool IsHorz() const;  // laid out along a horizontal side (or floating horizontally)
    bool IsVisible() const;
    // The frame window the bar docks in: its parent when docked, the floating tool window when
    // floating.
    Window* GetDockingFrame() const;
    // The floating tool window, null while docked.
    Window* GetFloatingFrame() const;

    // Size of the bar for a fixed layout (stretch: as long as the side allows).
    virtual Size CalcFixedLayout(bool stretch, bool horz);
    // LM_* mode bits; the default answers CalcFixedLayout.
    virtual Size CalcDynamicLayout(int length, std::uint32_t mode);
    // The inside of the bar after borders and gripper.
    virtual void CalcInsideRect(Rect& rect, bool horz) const;

    // Brings the items up to date through the frame's routing (OnCmdMsg); called at idle
    // through WM_IDLEUPDATECMDUI when the command target is a frame. The default calls
    // UpdateItems.
    virtual void OnUpdateCmdUI(FrameWnd* target, bool disableIfNoHandler);
    // The same with any command target; bars whose target is no frame (a status bar in a
    // dialog) are updated through it directly.
    virtual void UpdateItems(CmdTarget* target, bool disableIfNoHandler);
    // Where the bar's commands, notifications it does not handle and updates go: the nearest
    // frame among its parents (a floating bar's tool window leads to its owner), else the dock
    // site, else the top-level window.
    Window* GetCommandTarget() const;

    // Delayed show/hide at the next WM_IDLEUPDATECMDUI (ShowControlBar with delay).
    void DelayShow(bool show);

    // Painting: background, borders and gripper; derived bars draw their items in DoPaint.
    virtual void DoPaint(DC* dc);
    virtual void DrawBorders(DC* dc, Rect& rect);
    virtual void DrawGripper(DC* dc, const Rect& rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

  protected:
    // Handles WM_SIZEPARENT for a bar aligned to a side (the default layout).
    virtual LRESULT OnSizeParent(SizeParentParams* params);
    // Creates the bar window as a child of parent, CBRS_* bits of style into m_dwStyle.
    bool CreateBar(const char* className, std::uint32_t style, Window* parent, UINT nID,
                   std::uint32_t exStyle = 0);
    // Updates the bar's child controls (dialog bars, controls on tool bars).
    void UpdateChildControls(CmdTarget* target, bool disableIfNoHandler);
    // Double-click on the bar: float a docked dockable bar, dock a floating one.
    virtual void ToggleDocking();

  public:
    // Where the bar goes back to when docked again, and where it last floated (screen).
    UINT m_nLastDockBar = kDockBarTop;
    Point m_ptFloat{-1, -1};

  private:
    friend struct BarDocking;
    UINT m_nStateFlags = 0;
    Window* m_pFloatFrame = nullptr;  // the tool window while floating
};

// ---------------------------------------------------------------------------------------------
// ToolBar

// Button states and styles (Windows values).
constexpr std::uint8_t TBSTATE_CHECKED = 0x01;
constexpr std::uint8_t TBSTATE_PRESSED = 0x02;
constexpr std::uint8_t TBSTATE_ENABLED = 0x04;
constexpr std::uint8_t TBSTATE_HIDDEN = 0x08;
constexpr std::uint8_t TBSTATE_INDETERMINATE = 0x10;
constexpr std::uint8_t TBSTATE_WRAP = 0x20;
constexpr std::uint8_t TBSTYLE_BUTTON = 0x00;
constexpr std::uint8_t TBSTYLE_SEP = 0x01;
constexpr std::uint8_t TBSTYLE_CHECK = 0x02;
constexpr std::uint8_t TBSTYLE_GROUP = 0x04;
constexpr std::uint8_t TBSTYLE_CHECKGROUP = TBSTYLE_CHECK | TBSTYLE_GROUP;
constexpr std::uint8_t TBSTYLE_DROPDOWN = 0x08;
constexpr std::uint8_t TBSTYLE_AUTOSIZE = 0x10;
constexpr std::uint8_t TBSTYLE_NOPREFIX = 0x20;
constexpr std::uint8_t BTNS_SHOWTEXT = 0x40;  // text beside the image in "selective" mode
// Tool-bar control styles (CreateEx's ctrlStyle).
constexpr std::uint32_t TBSTYLE_TOOLTIPS = 0x0100;
constexpr std::uint32_t TBSTYLE_WRAPABLE = 0x0200;
constexpr std::uint32_t TBSTYLE_ALTDRAG = 0x0400;
constexpr std::uint32_t TBSTYLE_FLAT = 0x0800;
constexpr std::uint32_t TBSTYLE_LIST = 0x1000;
constexpr std::uint32_t TBSTYLE_TRANSPARENT = 0x8000;
// MFC-style button style words (GetButtonStyle): TBBS_* = style | state << 8.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_GROUP = 0x0004;
constexpr UINT TBBS_CHECKGROUP = 0x0006;
constexpr UINT TBBS_DROPDOWN = 0x0008;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_PRESSED = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;  // the inverse of TBSTATE_ENABLED
constexpr UINT TBBS_HIDDEN = 0x0800;
constexpr UINT TBBS_INDETERMINATE = 0x1000;
constexpr UINT TBBS_WRAPPED = 0x2000;

// Notifications a tool bar sends its parent (WM_NOTIFY; reflected to the bar first).
constexpr int TBN_GETBUTTONINFOA = -700;
constexpr int TBN_BEGINDRAG = -701;
constexpr int TBN_ENDDRAG = -702;
constexpr int TBN_BEGINADJUST = -703;
constexpr int TBN_ENDADJUST = -704;
constexpr int TBN_RESET = -705;
constexpr int TBN_QUERYINSERT = -706;
constexpr int TBN_QUERYDELETE = -707;
constexpr int TBN_TOOLBARCHANGE = -708;
constexpr int TBN_CUSTHELP = -709;
constexpr int TBN_DROPDOWN = -710;

struct TBBUTTON {
    int iBitmap = 0;  // image index; the separator's width for TBSTYLE_SEP (0: default)
    int idCommand = 0;
    std::uint8_t fsState = TBSTATE_ENABLED;
    std::uint8_t fsStyle = TBSTYLE_BUTTON;
    std::uintptr_t dwData = 0;
    std::intptr_t iString = -1;  // unused: texts are set with SetButtonText
};

struct NMTOOLBARA {
    NMHDR hdr;
    int iItem = -1;  // index (button info, query insert/delete) or command (drag, drop-down)
    TBBUTTON tbButton;
    int cchText = 0;          // size of pszText (button info)
    char* pszText = nullptr;  // button info: the text to fill
    Rect rcButton;            // drop-down: the button's rectangle
};

// A tool-bar resource: image size and the command of each button (0 = separator). Modules
// register it with ResourceModule::AddTemplate<ToolBarResource>(id, ...) beside a bitmap strip
// with the same id.
struct ToolBarResource {
    int width = 16;
    int height = 15;
    std::vector<UINT> items;
};

// How button texts show (CToolBarEx's text label modes). Labels: every text, below the image
// (beside it with TBSTYLE_LIST); SelectiveRight: beside the image, only for buttons with
// BTNS_SHOWTEXT; None: no texts.
enum class ToolBarTextMode { Labels = 0, SelectiveRight = 1, None = 2 };

class ToolBar : public ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(ToolBar, ControlBar)
    ToolBar();
    ~ToolBar() override;

    bool Create(Window* parent, std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = kToolBarId);
    bool CreateEx(Window* parent, std::uint32_t ctrlStyle = TBSTYLE_FLAT,
                  std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  Rect borders = Rect(0, 0, 0, 0), UINT nID = kToolBarId);
    std::uint32_t GetCtrlStyle() const { return m_ctrlStyle; }
    void SetCtrlStyle(std::uint32_t style);

    // Resources: a ToolBarResource and its strip with the same id.
    bool LoadToolBar(UINT resourceId);
    // Replaces the images with a bitmap strip of the current module (cells of the image size;
    // `mask` pixels are transparent).
    bool LoadBitmap(UINT bitmapId, COLORREF mask = RGB(192, 192, 192));
    // Buttons for the ids, images in order; id 0 makes a separator. Null ids: `count` empty
    // buttons to fill with SetButtonInfo.
    bool SetButtons(const UINT* ids, int count);
    void SetSizes(Size button, Size image);
    void SetHeight(int cyHeight);

    // Control-style calls.
    int AddBitmap(int count, UINT bitmapId, COLORREF mask = RGB(192, 192, 192));
    bool AddButtons(int count, const TBBUTTON* buttons);
    bool InsertButton(int index, const TBBUTTON& button);
    bool DeleteButton(int index);
    bool MoveButton(int from, int to);
    bool GetButton(int index, TBBUTTON* button) const;
    int GetButtonCount() const { return int(m_buttons.size()); }
    bool SetBitmapSize(Size size);
    bool SetButtonSize(Size size);
    Size GetBitmapSize() const { return m_sizeImage; }
    Size GetButtonSize() const { return m_sizeButton; }
    ImageList& GetImageList() { return m_images; }
    const ImageList& GetImageList() const { return m_images; }

    int CommandToIndex(UINT id) const;  // -1 when missing
    UINT GetItemID(int index) const;    // 0 for separators and bad indices
    void GetItemRect(int index, Rect* rect) const;
    // The index of the visible button at a client point, -1 when none.
    int HitTest(Point pt) const;
    UINT GetButtonStyle(int index) const;  // TBBS_* word
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    bool SetButtonText(int index, const std::string& text);
    std::string GetButtonText(int index) const;

    // By command id.
    bool EnableButton(UINT id, bool enable = true);
    bool CheckButton(UINT id, bool check = true);
    bool PressButton(UINT id, bool press = true);
    bool HideButton(UINT id, bool hide = true);
    bool IsButtonEnabled(UINT id) const;
    bool IsButtonChecked(UINT id) const;
    bool IsButtonPressed(UINT id) const;
    bool IsButtonHidden(UINT id) const;
    bool SetState(UINT id, UINT state);
    int GetState(UINT id) const;  // -1 when missing

    // Text options.
    void SetTextMode(ToolBarTextMode mode);
    ToolBarTextMode GetTextMode() const { return m_textMode; }

    // Tip of a command: the tool-tip need-text answer of the owner, else the text after the
    // first line break of the command's string resource ("prompt\ntip"), at most 79 bytes.
    std::string GetTipText(UINT id) const;
    // The button under the mouse (-1 none) and the button held down (-1 none).
    int GetHotItem() const { return m_hot; }

    // Customising: the queries go to the parent as TBN_* notifications.
    // Asks TBN_GETBUTTONINFOA for index 0, 1, ... until refused: the buttons the user may add.
    std::vector<std::pair<TBBUTTON, std::string>> GetAvailableButtons();
    bool CustomizeInsert(int index, const TBBUTTON& button);  // TBN_QUERYINSERT first
    bool CustomizeDelete(int index);                          // TBN_QUERYDELETE first
    bool CustomizeMove(int from, int to);
    void CustomizeReset();  // TBN_RESET
    // TBN_BEGINADJUST, then the customise window (see SetCustomizeRunner), then TBN_ENDADJUST.
    void Customize();
    // Runs the customise window for a bar; set by whoever supplies that window.
    static void SetCustomizeRunner(std::function<void(ToolBar*)> runner);

    // The buttons as a binary value of the registry store (current user). Restore ignores a
    // damaged value (wrong header, size or images) and answers false, keeping the buttons.
    bool SaveState(const std::string& key, const std::string& valueName) const;
    bool RestoreState(const std::string& key, const std::string& valueName);
    std::string SerializeState() const;
    bool DeserializeState(const std::string& bytes);

    Size CalcFixedLayout(bool stretch, bool horz) override;
    void UpdateItems(CmdTarget* target, bool disableIfNoHandler) override;
    void DoPaint(DC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    // Sends WM_COMMAND (id, BN_CLICKED, the bar) for a clicked button to GetCommandTarget().
    virtual void SendButtonCommand(int index);
    virtual void DrawButton(DC* dc, int index, const Rect& rect);
    LRESULT Notify(int code, NMTOOLBARA* nm);
    void Relayout();

  private:
    struct Button {
        TBBUTTON tb;
        std::string text;
    };
    std::vector<Button> m_buttons;
    std::vector<Rect> m_rects;  // laid-out button rectangles
    ImageList m_images;
    Size m_sizeImage{16, 15};
    Size m_sizeButton{23, 22};
    std::uint32_t m_ctrlStyle = TBSTYLE_FLAT;
    ToolBarTextMode m_textMode = ToolBarTextMode::Labels;  // texts show once set
    int m_hot = -1;
    int m_pressed = -1;
    bool m_pressedInside = false;
    int m_cyFixed = 0;
    HWND m_tip = 0;
    int m_tipItem = -1;
    void UpdateTip(int item);
    void SetHot(int item);
    void LayoutButtons(bool horz, int length);
    Size ButtonExtent(int index) const;
    bool TextBelow() const;            // a text row under the images
    bool TextBeside(int index) const;  // this button's text right of its image
    void CancelTracking();
};

// ---------------------------------------------------------------------------------------------
// StatusBar

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_EXT = 0xE700;
constexpr UINT ID_INDICATOR_CAPS = 0xE701;
constexpr UINT ID_INDICATOR_NUM = 0xE702;
constexpr UINT ID_INDICATOR_SCRL = 0xE703;
constexpr UINT ID_INDICATOR_OVR = 0xE704;
constexpr UINT ID_INDICATOR_REC = 0xE705;
constexpr UINT ID_INDICATOR_KANA = 0xE706;
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_OWNERDRAW = 0x1000;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class StatusBar : public ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(StatusBar, ControlBar)
    StatusBar();
    ~StatusBar() override;

    bool Create(Window* parent, std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT nID = kStatusBarId);
    // One pane per id (ID_SEPARATOR: a pane without a resource text); a pane whose id has a
    // string resource gets that text and a width to fit it. Pane 0 stretches.
    bool SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, Rect* rect) const;
    bool SetPaneText(int index, const std::string& text, bool update = true);
    std::string GetPaneText(int index) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);

    Size CalcFixedLayout(bool stretch, bool horz) override;
    void UpdateItems(CmdTarget* target, bool disableIfNoHandler) override;
    void DoPaint(DC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::string text;
    };
    std::vector<Pane> m_panes;
    int m_cyHeight = 0;
    void LayoutPanes(std::vector<Rect>* rects) const;
    int TextWidth(const std::string& text) const;
};

// Registers a window class (by default "MyStatusBar") whose windows are StatusBar objects, so a
// dialog template can hold a status bar as a custom control. False for an empty name.
bool RegisterStatusBarControlClass(const char* className = "MyStatusBar");

// ---------------------------------------------------------------------------------------------
// DockingBar: a sizeable bar that holds one window (docked to a side or floating)

class DockingBar : public ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(DockingBar, ControlBar)
    DockingBar();
    ~DockingBar() override;

    // style: CBRS_LEFT / CBRS_RIGHT / CBRS_BOTTOM / CBRS_TOP and WS_VISIBLE. `size` is the
    // extent across the side (width docked left/right, height docked top/bottom) and the
    // floating client size.
    bool Create(Window* parent, const char* title, UINT nID,
                std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_LEFT,
                Size size = Size(200, 150));
    // Makes `child` (a window of this process) the held window: re-parented into the bar and
    // sized to its inside. The previous one is released. Null releases.
    void SetChild(Window* child);
    Window* GetChild() const;
    // The same for a raw handle (the embedding container of another program's window).
    void SetChildHandle(HWND child);
    HWND GetChildHandle() const { return m_child; }
    // Gives the held window up: it becomes a top-level window (keeping its screen place) and
    // answers its handle.
    HWND ReleaseChild();

    // Extent across the docked side, floating size.
    void SetDockedExtent(int horzHeight, int vertWidth);
    int GetDockedExtent(bool horz) const { return horz ? m_cyHorz : m_cxVert; }
    void SetFloatingSize(Size size) { m_sizeFloat = size; }
    Size GetFloatingSize() const { return m_sizeFloat; }

    Size CalcFixedLayout(bool stretch, bool horz) override;
    void CalcInsideRect(Rect& rect, bool horz) const override;
    void DoPaint(DC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    HWND m_child = 0;
    int m_cyHorz = 150;
    int m_cxVert = 200;
    Size m_sizeFloat{200, 150};
    bool m_tracking = false;
    int m_trackStart = 0;
    int m_trackExtent = 0;
    void PlaceChild();
    Rect SizingEdge() const;  // the strip along the inner side that resizes the bar
};

// ---------------------------------------------------------------------------------------------
// ReBar: holds bars and controls as bands; draws nothing of its own

constexpr std::uint32_t RBS_TOOLTIPS = 0x0100;
constexpr std::uint32_t RBS_VARHEIGHT = 0x0200;
constexpr std::uint32_t RBS_BANDBORDERS = 0x0400;
constexpr std::uint32_t RBS_FIXEDORDER = 0x0800;
constexpr std::uint32_t RBBS_BREAK = 0x0001;
constexpr std::uint32_t RBBS_FIXEDSIZE = 0x0002;
constexpr std::uint32_t RBBS_CHILDEDGE = 0x0004;
constexpr std::uint32_t RBBS_HIDDEN = 0x0008;
constexpr std::uint32_t RBBS_FIXEDBMP = 0x0020;
constexpr std::uint32_t RBBS_GRIPPERALWAYS = 0x0080;

class ReBar : public ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(ReBar, ControlBar)
    ReBar();
    ~ReBar() override;

    bool Create(Window* parent, std::uint32_t ctrlStyle = RBS_BANDBORDERS,
                std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                      CBRS_TOP,
                UINT nID = kReBarId);
    // Adds a band holding `bar` (re-parented into the rebar); a control bar's fixed layout
    // gives the band's size, any other window its current size.
    bool AddBar(Window* bar, const char* text = nullptr,
                std::uint32_t bandStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return int(m_bands.size()); }
    Window* GetBandChild(int index) const;
    void ShowBand(int index, bool show);
    void GetBandRect(int index, Rect* rect) const;

    Size CalcFixedLayout(bool stretch, bool horz) override;
    void UpdateItems(CmdTarget* target, bool disableIfNoHandler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    struct Band {
        HWND child = 0;
        std::string text;
        std::uint32_t style = 0;
        Rect rect;
    };
    std::vector<Band> m_bands;
    std::uint32_t m_ctrlStyle = 0;
    int LayoutBands(int width, bool apply);  // answers the height
};

// ---------------------------------------------------------------------------------------------
// DialogBar: a bar made from a dialog template (child controls, no frame)

class DialogBar : public ControlBar {
    BASE_RUNTIME_CLASS_ABSTRACT(DialogBar, ControlBar)
    DialogBar();
    ~DialogBar() override;

    // From a template of the current resource module; style CBRS_* alignment and WS_VISIBLE.
    bool Create(Window* parent, UINT nIDTemplate, std::uint32_t style, UINT nID);
    bool CreateIndirect(Window* parent, const DialogTemplate& tmpl, std::uint32_t style, UINT nID);
    Size m_sizeDefault;  // the template's size in pixels

    Size CalcFixedLayout(bool stretch, bool horz) override;
    void UpdateItems(CmdTarget* target, bool disableIfNoHandler) override;
    bool PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    HFONT m_font = 0;
};

// ---------------------------------------------------------------------------------------------
// The frame side of docking (FrameWnd's EnableDocking, DockControlBar, FloatControlBar,
// ShowControlBar, GetControlBar, SaveBarState and LoadBarState forward here)

// Allows bars to dock to the sides given (CBRS_ALIGN_*).
void FrameEnableDocking(Window* frame, std::uint32_t dockStyle);
std::uint32_t FrameGetDockingStyle(Window* frame);
// Docks the bar at a side: dockBarId kDockBarTop/Left/Right/Bottom, 0 = the first side the bar
// and the frame both allow. `rect` (screen) is accepted for its side only. The bar becomes a
// child of the frame; the frame is laid out again.
void FrameDockControlBar(Window* frame, ControlBar* bar, UINT dockBarId = 0,
                         const Rect* rect = nullptr);
// Floats the bar in a small tool window owned by the frame, at `screenPos` (the window's top
// left); CBRS_ALIGN_TOP/LEFT tells the orientation.
void FrameFloatControlBar(Window* frame, ControlBar* bar, Point screenPos,
                          std::uint32_t style = CBRS_ALIGN_TOP);
// Shows or hides the bar (its tool window too while floating); with `delay` at the next idle
// update. The frame is laid out again.
void FrameShowControlBar(Window* frame, ControlBar* bar, bool show, bool delay = false);
// The bar with that id among the frame's children and its floating bars, or null.
ControlBar* FrameGetControlBar(Window* frame, UINT nID);
// The bars of a frame: docked children and floating ones.
std::vector<ControlBar*> FrameGetControlBars(Window* frame);
// Sends WM_IDLEUPDATECMDUI to the frame's descendants and to its floating bars (the frame's
// idle update calls it instead of SendMessageToDescendants so floating bars update too).
void FrameSendIdleUpdate(Window* frame, bool disableIfNoHandler);
// Bar placement (shown, floating, side, extent, floating place) of every bar with an id, in the
// registry store (current user) under key\"Bar<id>". Load ignores damaged or missing values.
void FrameSaveBarState(Window* frame, const std::string& key);
void FrameLoadBarState(Window* frame, const std::string& key);

// How bars ask their frame to lay itself out again (after docking, floating, showing, a size
// change). The frames side sets it to call FrameWnd::RecalcLayout; the default calls
// RepositionBars(frame, 0, 0xFFFF, kPaneFirstId).
using RecalcLayoutHandler = void (*)(Window* frame);
void SetRecalcLayoutHandler(RecalcLayoutHandler handler);
void RecalcFrameLayout(Window* frame);

}  // namespace ui
