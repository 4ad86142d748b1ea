// The grid window: class registration, construction and destruction, creation with the profile's
// sizes, the message dispatch to the virtual operations, the timers and the page frame lookups.
#include "base/app_profile.h"
#include "common/app_directory.h"
#include "common/ui/in_place_edit.h"
#include "grid/grid_ctrl.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"
#include "ui/system.h"

namespace {
constexpr ui::UINT kWmSettingChange = 0x001A;
constexpr const char* kProfileSection = "system";
constexpr const char* kRowHeightKey = "表格行高度";
constexpr const char* kColumnWidthKey = "表格列宽度";
constexpr const char* kHeaderHeightKey = "表格头高度";
// The header height is stored less this, so that a dragged height reads back as it was.
constexpr int kHeaderHeightExtra = 4;
}  // namespace

// Finding the class first makes repeated calls harmless, so the constructor can call this for
// every grid.
bool CQXGridCtrl::RegisterWindowClass() {
    if (ui::FindClass("TAVGridCtrl")) return true;
    ui::WindowClass wc;
    wc.name = "TAVGridCtrl";
    wc.style = ui::CS_DBLCLKS | ui::CS_HREDRAW | ui::CS_VREDRAW;
    // As in Win32, a system color used as a background brush is passed as its index plus one.
    wc.brushIndex = ui::COLOR_3DFACE + 1;
    return ui::RegisterClass(wc);
}

CQXGridCtrl::CQXGridCtrl(int rows, int cols, int fixedRows, int fixedCols) {
    RegisterWindowClass();
    // By default the grid deletes itself once its window is gone, see PostNcDestroy.
    m_bAutoDelete = true;
    m_bandTimer = 0;
    m_sortCache.owner = this;
    BuildColumnDictionary();
    m_style = kGridDefaultStyle | QuoteTableFontSetting(0);
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
    m_selected.clear();
    m_prevSelected.clear();
    m_bDrawIntoHost = false;
}

CQXGridCtrl::~CQXGridCtrl() {
    // Must come first: DestroyWindow below can end in PostNcDestroy, which would otherwise delete
    // the object a second time.
    m_bAutoDelete = false;
    DeleteAllItems(false);
    if (IsWindow()) DestroyWindow();
    m_sortCache.Clear();
    // OnDestroy stops the row deletion timer without flushing, so rows still waiting are released
    // here.
    m_pendingDeletion.Flush();
}

// Returns the control id, or 0 on failure. An id of 0 is replaced by the counter, which also
// advances when the caller brings its own id.
int CQXGridCtrl::Create(const ui::Rect& rect, ui::Window* parent, int id, std::uint32_t style) {
    const int counter = ++IdCounter();
    if (id == 0) id = counter;
    if (!CreateEx(0, "TAVGridCtrl", "", style | ui::WS_CHILD, rect, parent, ui::UINT(id)))
        return 0;
    // Sizes are filled in only after CreateEx, because WM_CREATE runs OnCreate, which reads the
    // default row height and column width from the profile. Filling them earlier would use the old
    // defaults.
    m_rowHeights.assign(std::size_t(m_nRows), m_nDefRowHeight);
    // The second test keeps the index inside m_rowHeights when there are more fixed rows than
    // rows.
    for (int r = 0; r < m_nFixedRows && r < m_nRows; ++r)
        m_rowHeights[r] = GetDefaultFixedRowHeight(r);
    m_colWidths.resize(std::size_t(m_nCols));
    for (int c = 0; c < m_nCols; ++c) m_colWidths[c] = GetDefaultColumnWidth(c);
    return id;
}

int CQXGridCtrl::OnCreate() {
    base::AppProfile* profile = GetApplicationProfile();
    // Without a profile the given defaults apply.
    auto read = [&](const char* key, int def) {
        return profile ? profile->GetProfileInt(kProfileSection, key, def) : def;
    };
    m_nDefRowHeight = read(kRowHeightKey, 20);
    m_nDefColumnWidth = read(kColumnWidthKey, 49);
    // A stored 23 gives a header height of 27.
    m_nHeaderHeight = read(kHeaderHeightKey, 23) + kHeaderHeightExtra;
    // The old line bits are cleared first, or they would mix with those of the loaded setting.
    m_style &= ~kGridLineStyleMask;
    m_style |= LoadGridLineSetting();
    return 0;
}

void CQXGridCtrl::OnDestroy() {
    // Timers belong to the window, so they are stopped while its handle still exists. The zeroed
    // ids keep later code from killing them again.
    if (m_autoScrollTimer) KillTimer(m_autoScrollTimer);
    if (m_rowDeletionTimer) KillTimer(m_rowDeletionTimer);
    if (m_bandTimer) KillTimer(m_bandTimer);
    m_autoScrollTimer = m_rowDeletionTimer = m_bandTimer = 0;
    DeleteAllItems(false);
}

void CQXGridCtrl::PostNcDestroy() {
    // The grid must come from new while m_bAutoDelete is set, and nothing may touch a member after
    // this line.
    if (m_bAutoDelete) delete this;
}

void CQXGridCtrl::AddStyle(uint32_t bits, bool redraw) {
    m_style |= bits;
    if (redraw && IsWindow()) InvalidateGrid();
}

// The object's address serves as timer id. Setting the same id again restarts the 2000 ms, so a
// burst of calls ends in one OnResize, two seconds after the last call and with its notify value.
// Without a window only the flag is stored.
void CQXGridCtrl::StartDeferredResize(bool notify) {
    m_deferredResizeFlag = notify ? 1 : 0;
    if (IsWindow()) SetTimer(reinterpret_cast<std::uintptr_t>(this), 2000);
}

// Resize, band and row deletion are one-shot: the timer is killed before the work, so that work
// which starts it again is not cancelled. The auto-scroll timer keeps running until something else
// stops it.
void CQXGridCtrl::OnTimer(std::uintptr_t id) {
    if (id == reinterpret_cast<std::uintptr_t>(this)) {
        KillTimer(id);
        // The second test keeps a timer with id 0 from matching when no band timer is set.
        OnResize(m_deferredResizeFlag != 0);
    } else if (id == m_bandTimer && m_bandTimer) {
        KillTimer(id);
        m_bandTimer = 0;
        OnLayoutChanged();
    } else if (id == kRowDeletionTimer) {
        KillTimer(id);
        m_rowDeletionTimer = 0;
        m_pendingDeletion.Flush();
    } else if (id == kAutoScrollTimer) {
        AutoScrollStep();
    }
}

// Climbs the parents and, for each one, its chain of base classes, so a window derived from
// CQXChildFrame is found too. The nearest match wins; null means there is none.
ui::Window* CQXGridCtrl::GetPageFrame() {
    for (ui::Window* w = GetParent(); w; w = w->GetParent()) {
        const base::RuntimeClass* cls = w->GetRuntimeClass();
        for (; cls; cls = cls->baseClass)
            if (std::string_view(cls->className) == "CQXChildFrame") return w;
    }
    return nullptr;
}

// The same climb as GetPageFrame, for the nearest parent that is or derives from CViewCutPage.
ui::Window* CQXGridCtrl::GetHostView() {
    for (ui::Window* w = GetParent(); w; w = w->GetParent()) {
        const base::RuntimeClass* cls = w->GetRuntimeClass();
        for (; cls; cls = cls->baseClass)
            if (std::string_view(cls->className) == "CViewCutPage") return w;
    }
    return nullptr;
}

int CQXGridCtrl::ActivateView(ui::Window* view) {
    ui::Window* frame = GetPageFrame();
    if (!frame || !view) return 0;
    // The page frame answers the focus-view switch as a command of its own.
    return 1;
}

ui::LRESULT CQXGridCtrl::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Decoded for every message, but a real position only for the mouse messages. For the wheel it
    // is in screen coordinates, for the buttons and moves in client ones.
    const ui::Point pt(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam));
    const ui::UINT flags = ui::UINT(wParam);
    switch (message) {
        case ui::WM_CREATE: {
            const ui::LRESULT r = ui::Window::WindowProc(message, wParam, lParam);
            // -1 refuses the window, so OnCreate is skipped and the refusal is passed on.
            if (r == -1) return r;
            OnCreate();
            return 0;
        }
        case ui::WM_DESTROY:
            OnDestroy();
            return ui::Window::WindowProc(message, wParam, lParam);
        case ui::WM_PAINT: {
            // Only the cells inside the update region are drawn; the paint context itself is
            // clipped to the region's bounding box.
            ui::Region update;
            update.CreateRectRgn(0, 0, 0, 0);
            // Must be asked before the PaintDC exists, because beginning to paint validates the
            // window and empties its update region. A null or failed region leaves m_paintRegion
            // at 0.
            const bool partial =
                ui::GetUpdateRgn(m_hWnd, ui::HRGN(update.GetSafeHandle()), false) > ui::NULLREGION;
            m_paintRegion = partial ? ui::HRGN(update.GetSafeHandle()) : 0;
            ui::PaintDC dc(m_hWnd);
            Paint(&dc);
            // `update` owns the region and frees it at the end of this block, so the member must
            // not keep the handle.
            m_paintRegion = 0;
            return 0;
        }
        // Claims the background as erased, so Windows does not fill it before Paint and the grid
        // does not flicker.
        case ui::WM_ERASEBKGND: return 1;
        case ui::WM_SIZE:
            OnSize(ui::UINT(wParam), ui::LOWORD(ui::WPARAM(lParam)), ui::HIWORD(ui::WPARAM(lParam)));
            return 0;
        case ui::WM_HSCROLL:
            // lParam holds a scroll bar control's handle and is 0 for the window's own bars.
            OnHScroll(ui::LOWORD(wParam), ui::HIWORD(wParam),
                      lParam ? ui::Window::FromHandle(ui::HWND(lParam)) : nullptr);
            return 0;
        case ui::WM_VSCROLL:
            if (m_paged)
                OnVScrollPaged(ui::LOWORD(wParam), ui::HIWORD(wParam));
            else
                OnVScroll(ui::LOWORD(wParam), ui::HIWORD(wParam),
                          lParam ? ui::Window::FromHandle(ui::HWND(lParam)) : nullptr);
            return 0;
        case ui::WM_MOUSEWHEEL:
            // The wheel delta is signed: a high word of 0xFF88 must become -120, not 65416.
            OnMouseWheel(ui::LOWORD(wParam), short(ui::HIWORD(wParam)), pt);
            return 1;
        case kWmSettingChange:
            ui::Window::WindowProc(message, wParam, lParam);
            m_rowsPerWheelNotch = 1;
            return 0;
        case ui::WM_TIMER: OnTimer(std::uintptr_t(wParam)); return 0;
        case ui::WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return 0;
        case ui::WM_LBUTTONUP: OnLButtonUp(flags, pt); return 0;
        case ui::WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return 0;
        case ui::WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return 0;
        case ui::WM_RBUTTONUP: OnRButtonUp(flags, pt); return 0;
        case ui::WM_MOUSEMOVE: OnMouseMove(flags, pt); return 0;
        case ui::WM_KEYDOWN:
            OnKeyDown(ui::UINT(wParam), ui::LOWORD(ui::WPARAM(lParam)), ui::HIWORD(ui::WPARAM(lParam)));
            return 0;
        case ui::WM_CHAR:
            OnChar(ui::UINT(wParam), ui::LOWORD(ui::WPARAM(lParam)), ui::HIWORD(ui::WPARAM(lParam)));
            return 0;
        case ui::WM_GETDLGCODE: {
            ui::LRESULT code = ui::DLGC_WANTARROWS | ui::DLGC_WANTCHARS;
            // GetKeyState is negative while a key is down. Tab is claimed only without Ctrl, so
            // Ctrl+Tab stays with the dialog.
            if (HasStyle(GRIDSTYLE_WANTTAB) && ui::GetKeyState(ui::VK_CONTROL) >= 0)
                code |= ui::DLGC_WANTTAB;
            return code;
        }
        case ui::WM_SETCURSOR: {
            if (ui::LOWORD(ui::WPARAM(lParam)) != ui::HTCLIENT) return 0;
            ui::UINT shape = ui::IDC_ARROW;
            if (m_mouseMode == 6) shape = ui::IDC_SIZENS;
            if (m_mouseMode == 8) shape = ui::IDC_SIZEWE;
            ui::SetCursor(ui::LoadCursor(nullptr, shape));
            return 0;
        }
        case ui::WM_CAPTURECHANGED:
            // Auto-scroll ends when the capture goes to another window; setting it again to this
            // one leaves the timer running.
            if (ui::HWND(lParam) != m_hWnd && m_autoScrollTimer) {
                KillTimer(m_autoScrollTimer);
                m_autoScrollTimer = 0;
            }
            return 0;
        case ui::WM_NOTIFY: {
            const auto* hdr = ui::UnpackPtr<const ui::NMHDR>(lParam);
            // Only the end of an in-place edit is taken here; other notifications go on to the
            // base class.
            if (hdr && int(hdr->idFrom) == kInPlaceEditId && int(hdr->code) == kNotifyEndEdit)
                return OnEndInPlaceEdit(hdr);
            break;
        }
        case ui::WM_COMMAND:
            switch (ui::LOWORD(wParam)) {
                case ID_EDIT_CUT: OnEditCut(); return 0;
                case ID_EDIT_COPY: OnEditCopy(); return 0;
                case ID_EDIT_PASTE: OnEditPaste(); return 0;
                case ID_EDIT_SELECT_ALL: OnEditSelectAll(); return 0;
                default: break;
            }
            break;
        default: break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
