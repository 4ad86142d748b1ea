/*
 * Shows the drawn lines of a minute figure in a modal list and passes the user's choice on as a
 * line command of that figure. The rows are added in the order of GetDrawLines, and every command
 * goes from the selected row back to the line by index, so list and figure must change in step.
 * The dialog is opened through a callback given to SetDrawLineListOpener, and it needs its
 * template registered under kDrawLineListId before that callback runs.
 */
#include "dialogs/draw_line_list.h"

#include <cstring>
#include <string>

#include "chart/user_line_base.h"
#include "figures/minute_figure.h"
#include "pages/page_chart_region.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"

namespace {

// Line commands of a figure.
constexpr int kLineProperties = 0;
constexpr int kLineDelete = 2;
constexpr int kLineDeleteAll = 3;
// A press in the client area moves the dialog as its caption would.
constexpr ui::WPARAM kCaptionHit = 2;

// Turns a list row into a line of the figure. An index of -1, which the list gives when nothing is
// selected, and an index past the end both yield null, so callers need only test the result.
CDrawLine* LineAt(CQXMinuteFigure* figure, int index) {
    if (!figure || index < 0) return nullptr;
    const auto& lines = figure->GetDrawLines();
    return size_t(index) < lines.size() ? lines[size_t(index)].get() : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDrawObjList, CTavBaseDialog)
ON_COMMAND(kDrawLinePropertiesId, OnProperties)
ON_COMMAND(kDrawLineDeleteId, OnDelete)
ON_COMMAND(kDrawLineDeleteAllId, OnDeleteAll)
ON_CONTROL(ui::LBN_DBLCLK, kDrawLineListBoxId, OnProperties)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDlgDrawObjList::CDlgDrawObjList(CQXMinuteFigure* figure, CQXView* view, ui::Window* parent)
    : CTavBaseDialog(kDrawLineListId, parent), m_figure(figure), m_view(view) {}

CDlgDrawObjList::~CDlgDrawObjList() = default;

void CDlgDrawObjList::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_TavControl(pDX, kDrawLineListBoxId, m_list);
}

bool CDlgDrawObjList::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    if (m_figure && m_list.GetSafeHwnd()) {
        int i = 0;
        for (const auto& line : m_figure->GetDrawLines()) {
            ListData row;
            row.m_cType = LIST_COLOUR_BOX;
            // The row's id, its position in the list and the line's index in the figure are the
            // same number here; LineAt relies on it.
            row.m_nID = i;
            row.m_nValue = int(line->colour);
            // toolText is a fixed array that may be filled to its last byte without a zero, so the
            // length is bounded by the array's size.
            row.m_strText = std::string(line->toolText, ::strnlen(line->toolText, sizeof line->toolText));
            m_list.AddItem(i++, row);
        }
        m_list.SetCurSel(0);
    }
    CenterWindow();
    return true;
}

void CDlgDrawObjList::OnProperties() {
    if (!m_figure || !m_view) return;
    if (CDrawLine* line = LineAt(m_figure, m_list.GetCurSel())) m_figure->SetCurrentLine(line, m_view, kLineProperties, 0);
}

void CDlgDrawObjList::OnDelete() {
    if (!m_figure || !m_view) return;
    const int row = m_list.GetCurSel();
    if (row < 0) return;
    // Row i stays line i: the row goes first, then the figure's line.
    m_list.DeleteItem(row);
    // Only the list's row is gone at this point; the figure still holds its line under the same
    // index, so LineAt finds it.
    if (CDrawLine* line = LineAt(m_figure, row)) m_figure->SetCurrentLine(line, m_view, kLineDelete, 0);
    // The selection stays at the same position, or goes to the new last row: of five rows,
    // deleting row 1 selects row 1 again, and deleting row 4 selects row 3.
    if (m_list.GetCount() > 0) m_list.SetCurSel(row < m_list.GetCount() ? row : m_list.GetCount() - 1);
}

void CDlgDrawObjList::OnDeleteAll() {
    if (!m_figure || !m_view) return;
    m_list.ResetContent();
    m_list.FreeItemData();
    m_figure->DoLineCommand(m_view, kLineDeleteAll, 1);
}

void CDlgDrawObjList::OnLButtonDown(ui::UINT, ui::Point point) {
    ui::Point screen = point;
    // WM_NCLBUTTONDOWN carries screen coordinates, while the press arrives in client coordinates.
    ClientToScreen(&screen);
    SendMessage(ui::WM_NCLBUTTONDOWN, kCaptionHit, ui::MAKELPARAM(uint16_t(screen.x), uint16_t(screen.y)));
}

void InstallDrawLineList() {
    SetDrawLineListOpener([](CQXMinuteFigure* figure, CQXView* view, ui::Window* cell) {
        // DoModal returns only once the dialog is closed, so the dialog can live on the stack and
        // borrow the figure and view.
        CDlgDrawObjList dialog(figure, view, cell);
        dialog.DoModal();
    });
}

void RegisterDrawLineListTemplate(ui::ResourceModule* module) {
    ui::DialogTemplate t;
    t.id = kDrawLineListId;
    t.caption = "画线列表";
    t.cx = 200;
    t.cy = 130;
    t.fontFace = "宋体";
    t.items = {
        ui::ListBoxItem(kDrawLineListBoxId, 8, 8, 130, 114,
                        ui::LBS_NOTIFY | ui::LBS_OWNERDRAWFIXED | ui::WS_VSCROLL | ui::WS_BORDER | ui::WS_TABSTOP),
        ui::PushButton("属性...", kDrawLinePropertiesId, 144, 8, 50, 14),
        ui::PushButton("删除", kDrawLineDeleteId, 144, 26, 50, 14),
        ui::PushButton("删除所有", kDrawLineDeleteAllId, 144, 44, 50, 14),
        ui::PushButton("关闭", ui::IDCANCEL, 144, 108, 50, 14),
    };
    ui::AddDialogTemplate(module, std::move(t));
}
