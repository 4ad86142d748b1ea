// The frame's side of documents and views: making the view of a creation context, the active
// view, the initial update, the title from the document and closing a frame with its
// documents.
#include <string>

#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/print_preview.h"
#include "ui/win_app.h"

namespace ui {

namespace {

// The first descendant with the id that is a view: the frame's pane itself or, under a
// splitter, its first pane.
View* FindPaneView(Window* frame, UINT id) {
    if (Window* w = Window::FromHandlePermanent(GetDlgItem(frame->m_hWnd, int(id)))) {
        if (w->IsKindOf(View::StaticClass())) return static_cast<View*>(w);
    }
    for (HWND h : GetChildWindows(frame->m_hWnd, true)) {
        if (UINT(GetDlgCtrlID(h)) != id) continue;
        Window* w = Window::FromHandlePermanent(h);
        if (w && w->IsKindOf(View::StaticClass())) return static_cast<View*>(w);
    }
    return nullptr;
}

}  // namespace

Window* FrameWnd::CreateView(CreateContext* ctx, UINT nID) {
    if (!ctx || !ctx->m_pNewViewClass || !IsWindow()) return nullptr;
    std::unique_ptr<base::Object> obj = ctx->m_pNewViewClass->CreateObject();
    if (!obj || !obj->IsKindOf(Window::StaticClass())) return nullptr;
    auto* wnd = static_cast<Window*>(obj.get());
    // From here the window owns the object: a view deletes itself when its window is gone,
    // also when the creation fails after the window existed.
    obj.release();
    const bool selfDeleting = wnd->IsKindOf(View::StaticClass());
    // A view is made with WS_BORDER, which View::PreCreateWindow turns into the client edge,
    // so that a view's own PreCreateWindow may take the edge off; another window gets the
    // client edge after it exists. Create stays the virtual one (views may replace it).
    const std::uint32_t style = WS_CHILD | WS_VISIBLE | (selfDeleting ? WS_BORDER : 0);
    if (!wnd->Create(nullptr, nullptr, style, Rect(0, 0, 0, 0), this, nID, ctx)) {
        // A view deleted itself when its window went again (do not touch it); other windows
        // are deleted here.
        if (!selfDeleting) delete wnd;
        return nullptr;
    }
    if (!selfDeleting) wnd->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    return wnd;
}

View* FrameWnd::GetActiveView() const {
    if (!m_pViewActive || !m_hViewActive || !::ui::IsWindow(m_hViewActive)) return nullptr;
    return m_pViewActive;
}

void FrameWnd::SetActiveView(View* view, bool notify) {
    View* old = GetActiveView();
    if (view == old) return;
    // Nothing is active while the old view is told.
    m_pViewActive = nullptr;
    m_pViewActiveWnd = nullptr;
    m_hViewActive = 0;
    if (old && notify) old->OnActivateView(false, view, old);
    // The old view's handler may have destroyed the new one.
    if (view && (!view->m_hWnd || !view->IsWindow())) view = nullptr;
    m_pViewActive = view;
    m_pViewActiveWnd = view;
    m_hViewActive = view ? view->m_hWnd : 0;
    if (view && notify) view->OnActivateView(true, view, old);
}

Document* FrameWnd::GetActiveDocument() {
    View* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void FrameWnd::InitialUpdateFrame(Document* doc, bool makeVisible) {
    if (!IsWindow()) return;
    View* view = nullptr;
    if (!GetActiveView()) {
        view = FindPaneView(this, AFX_IDW_PANE_FIRST);
        if (view) SetActiveView(view, false);
    }
    if (makeVisible) {
        const HWND self = m_hWnd;
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, true);
        if (!::ui::IsWindow(self)) return;
        if (view && view->IsWindow()) view->OnActivateFrame(WA_INACTIVE, this);
        ActivateFrame(doc && doc->m_bEmbedded ? SW_SHOW : -1);
        if (!::ui::IsWindow(self)) return;
        if (view && view->IsWindow()) view->OnActivateView(true, view, view);
    }
    if (doc) doc->UpdateFrameCounts();
    OnUpdateFrameTitle(true);
}

void FrameWnd::OnUpdateFrameTitle(bool addToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    Document* doc = GetActiveDocument();
    if (addToTitle && doc) {
        UpdateFrameTitleForDocument(doc->GetTitle().c_str());
    } else {
        UpdateFrameTitleForDocument(nullptr);
    }
}

void FrameWnd::OnClose() {
    // A frame in print preview closes the preview first, through its own close procedure.
    if (ClosePreviewOfFrame(this)) return;
    const HWND self = m_hWnd;
    WinApp* app = GetApp();
    if (app && app->m_pMainWnd == this) {
        // The main frame: every modified document is offered for saving first; a refusal
        // keeps the program running.
        if (!app->SaveAllModified()) return;
        if (!m_strBarStateKey.empty()) SaveBarState(m_strBarStateKey);
        app->CloseAllDocuments(false);
        // Closing the documents may have destroyed this frame already.
        if (!::ui::IsWindow(self)) return;
    } else if (Document* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this)) return;
        // The last frame of a document closes the document (which destroys its frames).
        bool otherFrame = false;
        for (View* v : doc->GetViews()) {
            FrameWnd* f = v ? v->GetParentFrame() : nullptr;
            if (f && f != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame && doc->m_bAutoDelete) {
            doc->OnCloseDocument();
            if (!::ui::IsWindow(self)) return;
        } else {
            doc->PreCloseFrame(this);
        }
    }
    if (::ui::IsWindow(self)) DestroyWindow();
}

}  // namespace ui
