// The view: joins the document of its creation context, draws through OnPrepareDC and OnDraw,
// takes the initial update, becomes its frame's active view on a click or the focus, routes
// commands to its document, and deletes itself when its window is gone.
#include "ui/dc.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/print_preview.h"

namespace ui {

BEGIN_MESSAGE_MAP(View, Window)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

View::View() = default;

View::~View() {
    if (m_pDocument) m_pDocument->RemoveView(this);  // may delete the document
}

FrameWnd* View::GetParentFrame() const {
    for (Window* p = GetParent(); p; p = p->GetParent()) {
        if (p->IsKindOf(FrameWnd::StaticClass())) return static_cast<FrameWnd*>(p);
    }
    return nullptr;
}

bool View::PreCreateWindow(CREATESTRUCT& cs) {
    // A view shows a client edge rather than a border.
    if (cs.style & WS_BORDER) {
        cs.style &= ~WS_BORDER;
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
    }
    return Window::PreCreateWindow(cs);
}

void View::PostNcDestroy() { delete this; }

// ---------------------------------------------------------------------------------------------
// Overridables

void View::OnDraw(DC*) {}

void View::OnPrepareDC(DC*, PrintInfo* pInfo) {
    // A job of unknown length prints one page unless the view says more.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(View*, LPARAM, base::Object*) {
    if (m_hWnd) Invalidate(true);
}

void View::OnActivateView(bool activate, View* activated, View*) {
    if (!activate || activated != this || !m_hWnd) return;
    // Take the focus when the view's top-level window is the active one.
    Window* top = GetTopLevelParent();
    const HWND focus = GetFocus() ? GetFocus()->m_hWnd : 0;
    if (focus == m_hWnd || (focus && ui::IsChild(m_hWnd, focus))) return;
    if (top && GetActiveWindow() == top->m_hWnd) SetFocus();
}

void View::OnActivateFrame(UINT, FrameWnd*) {}

bool View::OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) {
    if (Window::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// Messages

int View::OnCreate(CREATESTRUCT* cs) {
    if (Window::OnCreate(cs) == -1) return -1;
    auto* ctx = cs ? static_cast<CreateContext*>(cs->lpCreateParams) : nullptr;
    if (ctx && ctx->m_pCurrentDoc) ctx->m_pCurrentDoc->AddView(this);
    return 0;
}

void View::OnDestroy() {
    // A preview that shows this view ends before the view goes: it draws and ends through it.
    if (FrameWnd* pf = GetPreviewFrame()) {
        PreviewView* pv = GetFramePreview(pf);
        if (pv && (pv->m_pPrintView == this || pv->m_pOrigView == this)) pv->OnPreviewClose();
    }
    if (FrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, false);
    Window::OnDestroy();
}

void View::OnPaint() {
    PaintDC dc(m_hWnd);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int View::OnMouseActivate(Window* desktop, UINT hitTest, UINT message) {
    const int result = Window::OnMouseActivate(desktop, hitTest, message);
    if (result == int(MA_NOACTIVATE) || result == int(MA_NOACTIVATEANDEAT)) return result;
    if (FrameWnd* frame = GetParentFrame()) {
        const HWND focus = GetFocus() ? GetFocus()->m_hWnd : 0;
        if (frame->GetActiveView() != this) {
            frame->SetActiveView(this);
        } else if (focus != m_hWnd && !(focus && ui::IsChild(m_hWnd, focus))) {
            OnActivateView(true, this, this);  // the active view takes the focus back
        }
    }
    return result;
}

void View::OnSetFocus(Window* oldWnd) {
    Window::OnSetFocus(oldWnd);
    if (FrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
}

LRESULT View::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

}  // namespace ui
