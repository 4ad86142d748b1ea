#include "trading/shell/trade_form.h"

#include "trading/shell/app_settings.h"
#include "trading/shell/base_dialog.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace trading::shell {

namespace {
constexpr ui::UINT kTradeFormTemplate = 168;
constexpr int kOrderPanelWidth = 235;
constexpr int kWideOrderPanelWidth = 375;
}  // namespace

BEGIN_MESSAGE_MAP(CZQTradeForm2Dlg, ui::Dialog)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

bool CZQTradeForm2Dlg::CreateIn(ui::Window* parent) {
    ui::DialogTemplate t = ShellTemplate(kTradeFormTemplate, "", ui::kChildDialogStyle, 400, 200);
    return CreateIndirect(t, parent);
}

void CZQTradeForm2Dlg::SelectInstrument(const std::string& code) {
    instrument_ = code;
    Invalidate();
}

void CZQTradeForm2Dlg::OnSize(ui::UINT, int, int) { Invalidate(); }

void CZQTradeForm2Dlg::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, ui::RGB(0xF4, 0xF6, 0xFA));
    const UserOptions options = AppSettings().Options();
    const int orderWidth = options.AlwayShowBS5 ? kWideOrderPanelWidth : kOrderPanelWidth;
    const int half = client.bottom / 2;
    // Upper area: the order panel beside the lists; lower area: the query lists.
    const ui::Rect order = options.OrderPosition
                               ? ui::Rect(0, 0, orderWidth, half)
                               : ui::Rect(client.right - orderWidth, 0, client.right, half);
    const ui::Rect lists = options.OrderPosition
                               ? ui::Rect(orderWidth + 2, 0, client.right, half)
                               : ui::Rect(0, 0, client.right - orderWidth - 2, half);
    ui::Brush frame;
    frame.CreateSolidBrush(ui::RGB(0xA0, 0xA8, 0xB8));
    dc.SelectObject(static_cast<ui::HGDIOBJ>(GetDialogFont()));
    dc.SetBkMode(ui::TRANSPARENT);
    auto panel = [&](const ui::Rect& r, const std::string& title) {
        dc.FillSolidRect(r, ui::RGB(0xFF, 0xFF, 0xFF));
        dc.FrameRect(r, frame);
        dc.FillSolidRect(ui::Rect(r.left + 1, r.top + 1, r.right - 1, r.top + 20),
                         ui::RGB(0xDD, 0xE4, 0xF0));
        dc.TextOut(r.left + 6, r.top + 4, title);
    };
    panel(order, instrument_.empty() ? "下单" : "下单  " + instrument_);
    panel(lists, "委托报单 / 成交查询 / 持仓");
    if (options.UIStyle == 0)
        panel(ui::Rect(0, half + 2, client.right, client.bottom), "资金库存 / 延期持仓");
}

}  // namespace trading::shell
