/*
 * Runs a print preview with its own tool bar, where the user can type margins and a title. The
 * bar's edits feed OnFieldChanged, which writes them to the single PrintOffsets object and
 * repaints the preview. CTavNewsPreView is the preview itself; CTavPrintWnd is a separate frame
 * that can hold it and that tells its opener when it goes. Both print and close end in
 * ClosePreview, which also closes such a frame.
 */
#include "common/ui/print_preview_window.h"

#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/control_bars.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/message_queue.h>

#include <cstdio>
#include <cstdlib>

namespace {

ui::UINT g_nPrintDoneMessage = 0;

ui::HWND BarItem(ui::Window* bar, int id) {
    return bar && bar->m_hWnd ? ui::GetDlgItem(bar->m_hWnd, id) : 0;
}

}  // namespace

// One object serves the whole program, so margins typed in one preview are still there in the
// next. The caller must not delete it.
PrintOffsets* GetPrintOffsets() {
    static PrintOffsets offsets;
    return &offsets;
}

// Registered on first use and then kept. A window that waits for this message must register the
// same string.
ui::UINT GetPrintDoneMessage() {
    if (!g_nPrintDoneMessage) g_nPrintDoneMessage = ui::RegisterWindowMessage("TAV PRINT ONPRINT");
    return g_nPrintDoneMessage;
}

void RegisterPreviewBarTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kPreviewBarTemplate;
    t.style = ui::kChildDialogStyle;
    t.cx = 476;
    t.cy = 18;
    t.fontFace = "宋体";
    t.pointSize = 9;
    using ui::PushButton;
    t.items = {
        PushButton("打印", ui::AFX_ID_PREVIEW_PRINT, 2, 2, 32, 14),
        PushButton("下一页", ui::AFX_ID_PREVIEW_NEXT, 36, 2, 32, 14),
        PushButton("前一页", ui::AFX_ID_PREVIEW_PREV, 70, 2, 32, 14),
        PushButton("放大", ui::AFX_ID_PREVIEW_ZOOMIN, 104, 2, 32, 14),
        PushButton("缩小", ui::AFX_ID_PREVIEW_ZOOMOUT, 138, 2, 32, 14),
        PushButton("关闭", ui::AFX_ID_PREVIEW_CLOSE, 172, 2, 32, 14),
        ui::LText("左边距:", ui::IDC_STATIC, 208, 5, 28, 9),
        ui::EditText(kPreviewLeftEdit, 236, 3, 22, 12, ui::ES_AUTOHSCROLL),
        ui::LText("上边距:", ui::IDC_STATIC, 262, 5, 28, 9),
        ui::EditText(kPreviewTopEdit, 290, 3, 22, 12, ui::ES_AUTOHSCROLL),
        ui::LText("我自己输入打印标题:", ui::IDC_STATIC, 316, 5, 76, 9),
        ui::EditText(kPreviewTitleEdit, 392, 3, 80, 12, ui::ES_AUTOHSCROLL),
        ui::LText("右边距:", ui::IDC_STATIC, 0, 0, 28, 9, 0, ui::WS_VISIBLE),
        ui::EditText(kPreviewRightEdit, 0, 0, 26, 12, ui::ES_AUTOHSCROLL, ui::WS_VISIBLE),
        ui::LText("下边距:", ui::IDC_STATIC, 0, 0, 28, 9, 0, ui::WS_VISIBLE),
        ui::EditText(kPreviewBottomEdit, 0, 0, 26, 12, ui::ES_AUTOHSCROLL, ui::WS_VISIBLE),
    };
    ui::AddDialogTemplate(module, std::move(t));
}

// ---- CTavNewsPreView -------------------------------------------------------------------------


BEGIN_MESSAGE_MAP(CTavNewsPreView, ui::PreviewView)
ON_WM_CREATE()
ON_WM_KEYDOWN()
ON_COMMAND(ui::AFX_ID_PREVIEW_PRINT, OnPrint)
ON_COMMAND(ui::AFX_ID_PREVIEW_CLOSE, OnClose)
ON_UPDATE_COMMAND_UI(ui::AFX_ID_PREVIEW_NUMPAGE, OnUpdatePageNumber)
ON_CONTROL_RANGE(ui::EN_CHANGE, kPreviewTitleEdit, kPreviewBottomEdit, OnFieldChanged)
ON_COMMAND_RANGE(kPreviewTitleEdit, kPreviewBottomEdit, OnFieldCommand)
END_MESSAGE_MAP()

CTavNewsPreView::CTavNewsPreView() { GetPrintDoneMessage(); }

int CTavNewsPreView::OnCreate(ui::CREATESTRUCT* cs) {
    // The title is per preview and starts empty, while the margins stay as last set.
    GetPrintOffsets()->strTitle.clear();
    if (ui::PreviewView::OnCreate(cs) == -1) return -1;
    if (!m_pToolBar) {
        // The bar is ours; without it the preview still runs.
        auto* bar = new ui::DialogBar;
        ui::Window* frame = GetParent();
        if (frame && bar->Create(frame, kPreviewBarTemplate, ui::CBRS_TOP | ui::CBRS_TOOLTIPS |
                                                                 ui::WS_VISIBLE,
                                 ui::AFX_IDW_PREVIEW_BAR)) {
            // From here on the bar deletes itself along with its window. The flag is set only
            // after Create succeeds, so that the failure branch below can delete the bar itself
            // without a second delete.
            bar->m_bAutoDelete = true;
            m_pToolBar = bar;
        } else {
            if (bar->m_hWnd) bar->DestroyWindow();
            delete bar;
        }
    }
    ShowOffsets();
    return 0;
}

// Copies the left and top margins to the bar and switches the edits on or off. It does nothing
// while there is no bar.
void CTavNewsPreView::ShowOffsets() {
    const PrintOffsets* o = GetPrintOffsets();
    if (!m_pToolBar) return;
    ui::SetDlgItemText(m_pToolBar->m_hWnd, kPreviewLeftEdit, base::Format("%i", o->nLeft));
    ui::SetDlgItemText(m_pToolBar->m_hWnd, kPreviewTopEdit, base::Format("%i", o->nTop));
    for (int id : {kPreviewLeftEdit, kPreviewTopEdit, kPreviewTitleEdit})
        if (const ui::HWND edit = BarItem(m_pToolBar, id)) ui::EnableWindow(edit, m_bEditable);
}

// May be called before the window exists: the flag is kept, and OnCreate applies it through
// ShowOffsets.
void CTavNewsPreView::SetEditable(bool editable) {
    m_bEditable = editable;
    ShowOffsets();
}

// Takes each change as it is typed, with no check of range. An empty field gives 0, and "12mm"
// gives 12, as reading stops at the first character that is not a digit. Ids without a case leave
// without a repaint.
void CTavNewsPreView::OnFieldChanged(ui::UINT id) {
    if (!m_pToolBar) return;
    const std::string text = ui::GetDlgItemText(m_pToolBar->m_hWnd, int(id));
    PrintOffsets* o = GetPrintOffsets();
    // Letters read as 0, as a plain decimal conversion gives.
    const int value = std::atoi(text.c_str());
    switch (id) {
        case kPreviewTitleEdit:
            o->strTitle = text;
            break;
        case kPreviewLeftEdit:
            o->nLeft = value;
            break;
        case kPreviewTopEdit:
            o->nTop = value;
            break;
        case kPreviewRightEdit:
            o->nRight = value;
            break;
        case kPreviewBottomEdit:
            o->nBottom = value;
            break;
        default:
            return;
    }
    Invalidate();
}

void CTavNewsPreView::OnFieldCommand(ui::UINT) {}

void CTavNewsPreView::OnUpdatePageNumber(ui::CmdUI* cmdUI) { ui::PreviewView::OnUpdateNumPageChange(cmdUI); }

void CTavNewsPreView::ClosePreview() {
    ui::Window* frame = GetParent();
    // The focus goes back to the window above the preview's frame.
    if (frame)
        if (ui::Window* top = frame->GetTopLevelParent()) top->SetFocus();
    // Settled before OnPreviewClose, which may destroy this view; after that call only local
    // variables are used.
    const bool ownFrame = dynamic_cast<CTavPrintWnd*>(frame) != nullptr;
    OnPreviewClose();
    // A frame of its own goes with its preview; a preview in the main frame leaves the frame.
    if (ownFrame && frame->IsWindow()) frame->PostMessage(ui::WM_CLOSE);
}

void CTavNewsPreView::OnClose() { ClosePreview(); }

void CTavNewsPreView::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    if (key == ui::VK_ESCAPE) {
        ClosePreview();
        return;
    }
    ui::PreviewView::OnKeyDown(key, repeat, flags);
}

// The command is sent, not posted, so the main window has handled it before the preview closes.
// The preview closes whatever came of the printing.
void CTavNewsPreView::OnPrint() {
    ui::SendMessage(ui::GetMainWindow(), ui::WM_COMMAND, ui::ID_FILE_PRINT, 0);
    ClosePreview();
}

// ---- CTavPrintWnd ----------------------------------------------------------------------------


BEGIN_MESSAGE_MAP(CTavPrintWnd, ui::FrameWnd)
ON_WM_CREATE()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
UI_WM(ui::WM_ACTIVATETOPLEVEL, c.result = 0)
END_MESSAGE_MAP()

CTavPrintWnd::CTavPrintWnd() { GetPrintDoneMessage(); }

// Any of the three may be null or 0, as each is tested before use. The opener's flag must outlive
// this frame, because the destructor writes to it.
CTavPrintWnd::CTavPrintWnd(ui::HWND focusWindow, int* openerFlag, ui::HWND notifyWindow)
    : m_hFocusWindow(focusWindow), m_pOpenerFlag(openerFlag), m_hNotifyWindow(notifyWindow) {
    GetPrintDoneMessage();
}

CTavPrintWnd::~CTavPrintWnd() {
    // Resets the opener's flag, so the opener can tell that the frame is gone.
    if (m_pOpenerFlag && *m_pOpenerFlag) *m_pOpenerFlag = 0;
}

int CTavPrintWnd::OnCreate(ui::CREATESTRUCT* cs) {
    return ui::FrameWnd::OnCreate(cs) == -1 ? -1 : 0;
}

// Does for the frame what the view does for itself when the view has the focus. The close is
// posted, so the frame is not destroyed inside its own key handler.
void CTavPrintWnd::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    if (key == ui::VK_ESCAPE) {
        PostMessage(ui::WM_CLOSE);
        return;
    }
    ui::FrameWnd::OnKeyDown(key, repeat, flags);
}

void CTavPrintWnd::OnDestroy() {
    ui::FrameWnd::OnDestroy();
    // Both windows may have been closed while the preview was open, so the handles are tested
    // first. The focus is set last, after the notified window has finished its work, so that it
    // stays where it is put.
    if (m_hNotifyWindow && ui::IsWindow(m_hNotifyWindow))
        ui::SendMessage(m_hNotifyWindow, GetPrintDoneMessage(), 0, 0);
    if (m_hFocusWindow && ui::IsWindow(m_hFocusWindow)) ui::SetFocus(m_hFocusWindow);
}
