// The form view: the controls of a dialog template as the children of a view, with the dialog
// keys inside the form and data exchange like a dialog's.
#include "dlg_internal.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/doc_view.h"
#include "ui/frame.h"
#include "ui/message_queue.h"

namespace ui {

BEGIN_MESSAGE_MAP(FormView, View)
ON_WM_CREATE()
END_MESSAGE_MAP()

FormView::FormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate), m_nIDHelp(nIDTemplate) {}

FormView::~FormView() = default;

int FormView::OnCreate(CREATESTRUCT* cs) {
    if (View::OnCreate(cs) == -1) return -1;
    // Tab and the arrows step into the form from around it.
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return CreateControls() ? 0 : -1;
}

bool FormView::CreateControls() {
    const DialogTemplate* tmpl = FindDialogTemplate(m_nIDTemplate);
    if (!tmpl) return false;
    m_font = tmpl->fontFace.empty()
                 ? 0
                 : dlg::CachedFont(tmpl->fontFace, tmpl->pointSize, tmpl->weight, tmpl->italic);
    const Size units = tmpl->fontFace.empty() ? dlg::SystemBaseUnits() : GetFontBaseUnits(m_font);
    auto px = [&](int v) { return v * units.cx / 4; };
    auto py = [&](int v) { return v * units.cy / 8; };
    m_formSize = Size(px(tmpl->cx), py(tmpl->cy));
    if (m_font) SendMessage(WM_SETFONT, WPARAM(m_font), 0);
    for (const DialogItemTemplate& it : tmpl->items) {
        const HWND h = CreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(),
                                      it.style | WS_CHILD, px(it.x), py(it.y), px(it.cx), py(it.cy),
                                      m_hWnd, std::uintptr_t(std::uint32_t(it.id)));
        if (!h) {
            if (tmpl->style & DS_NOFAILCREATE) continue;
            return false;
        }
        if (m_font) ui::SendMessage(h, WM_SETFONT, WPARAM(m_font), 0);
    }
    return true;
}

void FormView::OnInitialUpdate() {
    UpdateData(false);
    View::OnInitialUpdate();
}

void FormView::DoDataExchange(DataExchange*) {}

bool FormView::UpdateData(bool bSaveAndValidate) {
    if (!m_hWnd || !IsWindow()) return false;
    DataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
        return true;
    } catch (const UserException&) {
        return false;  // reported already, the focus is on the control
    } catch (const std::exception&) {
        return false;
    }
}

bool FormView::PreTranslateMessage(MSG* pMsg) {
    if (View::PreTranslateMessage(pMsg)) return true;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return false;
    // The frames' accelerators come before the dialog keys, which would take them.
    for (FrameWnd* f = GetParentFrame(); f; f = f->GetParentFrame()) {
        if (f->PreTranslateMessage(pMsg)) return true;
    }
    if (!ui::GetWindow(m_hWnd, GW_CHILD)) return false;  // an empty form takes no keys
    return IsDialogMessage(m_hWnd, pMsg);
}

}  // namespace ui
