// Print preview in a frame: the frame's preview mode (its bars and pane hidden while the
// preview view stands in for the pane), the start of a preview, the standard bar, and the
// main-window swap for frames that preview in place of the main window.
#include <map>
#include <memory>

#include "ui/control_bars.h"
#include "ui/dialog.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/print_preview.h"
#include "ui/resources.h"
#include "ui/win_app.h"

namespace ui {

DialogTemplate StandardPreviewBarTemplate() {
    DialogTemplate t;
    t.id = AFX_IDD_PREVIEW_TOOLBAR;
    t.style = kChildDialogStyle;
    t.cx = 380;
    t.cy = 18;
    t.fontFace = "宋体";
    t.pointSize = 9;
    struct Button {
        const char* text;
        UINT id;
        int cx;
    };
    const Button buttons[] = {
        {"打印(&P)...", AFX_ID_PREVIEW_PRINT, 50}, {"下一页(&N)", AFX_ID_PREVIEW_NEXT, 50},
        {"上一页(&V)", AFX_ID_PREVIEW_PREV, 50},   {"两页(&T)", AFX_ID_PREVIEW_NUMPAGE, 50},
        {"放大(&I)", AFX_ID_PREVIEW_ZOOMIN, 50},   {"缩小(&O)", AFX_ID_PREVIEW_ZOOMOUT, 50},
        {"关闭(&C)", AFX_ID_PREVIEW_CLOSE, 50},
    };
    int x = 2;
    for (const Button& b : buttons) {
        t.items.push_back(PushButton(b.text, int(b.id), x, 2, b.cx, 14));
        x += b.cx + 3;
    }
    return t;
}

FrameWnd* GetPreviewFrame() {
    Window* w = nullptr;
    if (WinApp* app = GetApp()) w = app->m_pMainWnd;
    if (!w) w = Window::FromHandlePermanent(GetMainWindow());
    if (!w || !w->IsKindOf(FrameWnd::StaticClass())) return nullptr;
    return static_cast<FrameWnd*>(w);
}

Window* SwapMainWindow(Window* wnd) {
    WinApp* app = GetApp();
    Window* old = app ? app->m_pMainWnd : Window::FromHandlePermanent(GetMainWindow());
    if (app) app->m_pMainWnd = wnd;
    SetMainWindow(wnd ? wnd->m_hWnd : 0);
    return old;
}

PreviewView* GetFramePreview(FrameWnd* frame) {
    if (!frame || !frame->IsWindow()) return nullptr;
    Window* pane = Window::FromHandlePermanent(GetDlgItem(frame->m_hWnd, int(AFX_IDW_PANE_FIRST)));
    if (!pane || !pane->IsKindOf(PreviewView::StaticClass())) return nullptr;
    return static_cast<PreviewView*>(pane);
}

bool ClosePreviewOfFrame(FrameWnd* frame) {
    PreviewView* view = GetFramePreview(frame);
    if (!view) return false;
    if (view->m_pPreviewState && view->m_pPreviewState->lpfnCloseProc)
        view->m_pPreviewState->lpfnCloseProc(frame);
    else
        view->OnPreviewClose();
    return true;
}

namespace {

// The frames in preview mode (user-interface thread only). The object is kept with the handle
// so that a later window that gets the handle of a frame that died in preview is not taken
// for it.
std::map<HWND, const FrameWnd*>& PreviewFrames() {
    static std::map<HWND, const FrameWnd*> frames;
    return frames;
}

// The menu an MDI frame shows without a preview: the active child's, else its own.
HMENU MDIMenuNow(MDIFrameWnd* frame) {
    MDIChildWnd* child = frame->MDIGetActive();
    if (child && child->m_hMenuShared && IsMenu(child->m_hMenuShared)) return child->m_hMenuShared;
    return frame->m_hMenuDefault;
}

}  // namespace

bool IsFramePreviewMode(const FrameWnd* frame) {
    if (!frame || !frame->m_hWnd) return false;
    auto& frames = PreviewFrames();
    auto it = frames.find(frame->m_hWnd);
    if (it == frames.end()) return false;
    if (it->second != frame || !IsWindow(frame->m_hWnd)) {  // the frame went during its preview
        frames.erase(it);
        return false;
    }
    return true;
}

void SetFramePreviewMode(FrameWnd* frame, bool preview, PrintPreviewState* state) {
    if (!frame || !state || !frame->IsWindow()) return;
    if (preview) {
        // The page's menu and accelerators must not reach the page behind the preview.
        if (!IsFramePreviewMode(frame)) {
            PreviewFrames()[frame->m_hWnd] = frame;
            state->hMenu = GetMenu(frame->m_hWnd);
            if (state->hMenu) SetMenu(frame->m_hWnd, 0);
        }
        state->hiddenBars.clear();
        for (HWND child : GetChildWindows(frame->m_hWnd)) {
            const UINT id = UINT(GetDlgCtrlID(child));
            // The status bar stays: it shows the page numbers.
            if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST &&
                id != AFX_IDW_STATUS_BAR && IsWindowVisible(child)) {
                ShowWindow(child, SW_HIDE);
                state->hiddenBars.push_back(child);
            }
        }
        state->hwndMainPane = GetDlgItem(frame->m_hWnd, int(state->nIDMainPane));
        if (state->hwndMainPane) {
            ShowWindow(state->hwndMainPane, SW_HIDE);
            Window::FromHandle(state->hwndMainPane)->SetDlgCtrlID(int(AFX_IDW_PANE_SAVE));
        }
    } else {
        if (state->hwndMainPane && IsWindow(state->hwndMainPane)) {
            Window* pane = Window::FromHandle(state->hwndMainPane);
            pane->SetDlgCtrlID(int(state->nIDMainPane));
            pane->ShowWindow(SW_SHOW);
        }
        state->hwndMainPane = 0;
        for (HWND bar : state->hiddenBars) {
            if (IsWindow(bar)) ShowWindow(bar, SW_SHOWNOACTIVATE);
        }
        state->hiddenBars.clear();
        if (IsFramePreviewMode(frame)) {
            PreviewFrames().erase(frame->m_hWnd);
            if (frame->IsKindOf(MDIFrameWnd::StaticClass())) {
                // A child activated or closed meanwhile decides the menu, as without a preview.
                auto* mdi = static_cast<MDIFrameWnd*>(frame);
                if (HMENU menu = MDIMenuNow(mdi))
                    mdi->MDISetMenu(menu, mdi->GetWindowMenuPopup(menu));
                else if (state->hMenu && IsMenu(state->hMenu))
                    SetMenu(frame->m_hWnd, state->hMenu);
            } else if (state->hMenu && IsMenu(state->hMenu)) {
                SetMenu(frame->m_hWnd, state->hMenu);
            }
        }
        state->hMenu = 0;
        frame->RecalcLayout();
    }
}

bool DoPrintPreview(View* origView, UINT nIDResource, View* printView,
                    const base::RuntimeClass* previewViewClass,
                    std::unique_ptr<PrintPreviewState> state) {
    FrameWnd* frame = GetPreviewFrame();
    if (!frame || !frame->IsWindow() || !printView || !state) return false;
    if (GetFramePreview(frame)) return false;  // one preview per frame
    if (!previewViewClass) previewViewClass = PreviewView::StaticClass();
    if (!previewViewClass->IsDerivedFrom(PreviewView::StaticClass())) return false;
    std::unique_ptr<base::Object> obj = previewViewClass->CreateObject();
    if (!obj) return false;
    std::unique_ptr<PreviewView> view(static_cast<PreviewView*>(obj.release()));
    view->m_pOrigView = origView ? origView : printView;

    state->pViewActiveOld = frame->GetActiveView();
    SetFramePreviewMode(frame, true, state.get());

    if (nIDResource != 0) {
        auto bar = std::make_unique<DialogBar>();
        const std::uint32_t style = CBRS_TOP | WS_VISIBLE;
        // The standard bar comes from its built-in template unless the module has its own.
        const bool made = nIDResource == AFX_IDD_PREVIEW_TOOLBAR && !FindDialogTemplate(nIDResource)
                              ? bar->CreateIndirect(frame, StandardPreviewBarTemplate(), style,
                                                    AFX_IDW_PREVIEW_BAR)
                              : bar->Create(frame, nIDResource, style, AFX_IDW_PREVIEW_BAR);
        if (!made) {
            if (bar->IsWindow()) bar->DestroyWindow();
            SetFramePreviewMode(frame, false, state.get());
            return false;
        }
        bar->m_bAutoDelete = true;  // from here on it deletes itself with its window
        view->m_pToolBar = bar.release();
    }
    view->m_pPreviewState = std::move(state);

    CreateContext ctx;
    ctx.m_pCurrentFrame = frame;
    ctx.m_pCurrentDoc = nullptr;  // a stand-in, not a view of the document
    ctx.m_pLastView = printView;
    PreviewView* pv = view.get();
    pv->m_bKeepObject = true;  // a failed creation leaves the object to `view`
    const bool created = pv->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, Rect(0, 0, 0, 0),
                                    frame, AFX_IDW_PANE_FIRST, &ctx);
    pv->m_bKeepObject = false;
    if (!created) {
        if (pv->m_pToolBar) pv->m_pToolBar->DestroyWindow();
        pv->m_pToolBar = nullptr;
        SetFramePreviewMode(frame, false, pv->m_pPreviewState.get());
        return false;  // `view` deletes the object and the state
    }
    view.release();  // the window owns it now
    if (!pv->SetPrintView(printView)) {
        // The print view declined (or had no printer): it has said so; the preview ends.
        pv->OnPreviewClose();
        return true;
    }
    frame->SetActiveView(pv);
    if (pv->m_pToolBar) pv->m_pToolBar->SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
    frame->RecalcLayout();
    pv->OnDisplayPageNumber(pv->GetCurrentPage(), pv->GetPagesShown());
    frame->UpdateWindow();
    return true;
}

}  // namespace ui
