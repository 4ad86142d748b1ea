// The trade notice popup.
#include "trading/notice_popup.h"

#include "ui/controls.h"
#include "ui/input.h"

namespace trading {
namespace {

constexpr int kIds[5] = {CTips2Dlg::kIdBody, CTips2Dlg::kIdPrev, CTips2Dlg::kIdNext,
                         CTips2Dlg::kIdNoMore, ui::IDOK};

ui::DialogTemplate PopupTemplate() {
    ui::DialogTemplate t;
    t.id = CTips2Dlg::IDD;
    t.caption = "";
    t.style = ui::kDialogStyle;  // not visible: shown by the owner once a notice is set
    t.cx = 259;
    t.cy = 39;
    t.fontFace = "宋体";
    t.pointSize = 9;
    t.items = {ui::LText("", CTips2Dlg::kIdBody, 10, 9, 241, 8),
               ui::PushButton("上一条", CTips2Dlg::kIdPrev, 4, 24, 30, 14),
               ui::PushButton("下一条", CTips2Dlg::kIdNext, 38, 24, 30, 14),
               ui::AutoCheckBox("下次不再提醒", CTips2Dlg::kIdNoMore, 91, 25, 108, 10),
               ui::DefPushButton("确定", ui::IDOK, 207, 24, 50, 14)};
    return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTips2Dlg, ui::Dialog)
ON_WM_CLOSE()
ON_COMMAND(CTips2Dlg::kIdPrev, OnPrev)
ON_COMMAND(CTips2Dlg::kIdNext, OnNext)
END_MESSAGE_MAP()

CTips2Dlg::CTips2Dlg(CTradeTipQueue& queue, const CReferenceData& refs, OptionOff optionOff)
    : m_queue(queue), m_refs(refs), m_optionOff(std::move(optionOff)) {}

bool CTips2Dlg::Create(ui::Window* owner) { return CreateIndirect(PopupTemplate(), owner); }

bool CTips2Dlg::OnInitDialog() {
    const bool r = ui::Dialog::OnInitDialog();
    for (int i = 0; i < 5; ++i) {
        if (ui::Window* w = GetDlgItem(kIds[i])) {
            w->GetWindowRect(&m_saved[i]);
            ScreenToClient(&m_saved[i]);
        }
    }
    return r;
}

void CTips2Dlg::ShowTip(int index) {
    const TradeTipView v = BuildTradeTipView(m_queue, index, m_refs);
    if (!v.valid) return;
    // The notice actually shown, so paging from an index outside the queue starts at the last.
    m_index = v.shownIndex;
    m_kind = v.kind;
    SetWindowText(v.caption);
    SetDlgItemText(kIdNoMore, v.checkText);

    // The body grows downwards and the buttons move with it; width and position stay.
    const int d = v.bodyGrowth;
    for (int i = 0; i < 5; ++i) {
        ui::Window* w = GetDlgItem(kIds[i]);
        if (!w) continue;
        ui::Rect r = m_saved[i];
        if (i == 0) {
            r.bottom += d;
        } else {
            r.top += d;
            r.bottom += d;
        }
        w->MoveWindow(r, false);
    }
    ui::Rect wr;
    GetWindowRect(&wr);
    SetWindowPos(nullptr, 0, 0, wr.Width(), v.windowHeight,
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    SetDlgItemText(kIdBody, v.body);
    if (ui::Window* w = GetDlgItem(kIdPrev)) w->ShowWindow(v.showPrev ? ui::SW_SHOW : ui::SW_HIDE);
    if (ui::Window* w = GetDlgItem(kIdNext)) w->ShowWindow(v.showNext ? ui::SW_SHOW : ui::SW_HIDE);
    // Enter closes the notice: the focus goes to "确定", unless the customer pages with a
    // paging button that is still shown (a hidden one would swallow the key).
    const ui::HWND focus = ui::GetFocus();
    const bool paging = focus && ui::IsWindowVisible(focus) &&
                        (ui::GetDlgCtrlID(focus) == kIdPrev || ui::GetDlgCtrlID(focus) == kIdNext) &&
                        ui::IsChild(m_hWnd, focus);
    if (!paging) GotoDlgCtrl(GetDlgItem(ui::IDOK));
    RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_ALLCHILDREN);
}

void CTips2Dlg::OnOK() {
    if (IsDlgButtonChecked(kIdNoMore) == 1 && m_optionOff) {
        if (const char* key = TradeTipOptionKey(m_kind)) m_optionOff(key);
    }
    PostMessage(ui::WM_CLOSE);
}

void CTips2Dlg::OnClose() {
    ShowWindow(ui::SW_HIDE);
    m_queue.Clear();
}

void CTips2Dlg::OnPrev() {
    if (m_index > 0) ShowTip(m_index - 1);
}

void CTips2Dlg::OnNext() {
    if (m_index + 1 < m_queue.Count()) ShowTip(m_index + 1);
}

}  // namespace trading
