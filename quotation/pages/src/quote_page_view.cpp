/*
 * Hosts the cut page with a tab strip below it and keeps the two in step. OnInitialUpdate and the
 * page's onShowStockPage callback both lead to ShowKindTabStrip, which picks the strip from the
 * page's current parameters, updates the page's style and lays out both windows. A click on a tab
 * comes back as a registered message and goes on as an ordinary command.
 */
#include "pages/quote_page_view.h"

#include <algorithm>

#include "ui/message_map.h"

namespace {

// Registered at the first message, never while the program loads: the suite's own messages
// are registered first, in their order.
const ui::UINT& TabChangeMessageId() {
    static const ui::UINT id = TabChangeMessage();
    return id;
}

}  // namespace

BEGIN_MESSAGE_MAP(CViewQuote, CQXBaseView)
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(TabChangeMessageId(), OnTabChange)
END_MESSAGE_MAP()

CViewQuote::CViewQuote() : strips_(this) {}
CViewQuote::~CViewQuote() {
    // The callback captures this, so it must not stay in the page after the view is gone.
    if (CViewCutPage* page = GetCutPage()) page->onShowStockPage = nullptr;
}

void CViewQuote::OnInitialUpdate() {
    CQXBaseView::OnInitialUpdate();
    if (CViewCutPage* page = GetCutPage()) page->onShowStockPage = [this] { ShowKindTabStrip(); };
    ShowKindTabStrip();
}

CTavCoolTab* CViewQuote::GetTabStrip() {
    CViewCutPage* page = GetCutPage();
    return page ? strips_.GetTabStrip(page->GetPageParam().word) : nullptr;
}

CTavCoolTab* CViewQuote::ShowKindTabStrip() {
    CViewCutPage* page = GetCutPage();
    if (!page || !m_hWnd) return nullptr;
    const StockSourceItem& source = page->GetPageParam();
    shown_ = strips_.ShowKindTabStrip(source.word, source.code.marketType);
    if (shown_)
        page->SetViewStyle(kViewStyleTabStrip);
    else
        page->ClearViewStyle(kViewStyleTabStrip);
    LayoutStrip();
    return shown_;
}

// The strip takes the bottom and the page the rest: with a client height of 600 and a strip of 24,
// the page gets 576. The strip is capped at the client height so that the page's height does not
// go below zero.
void CViewQuote::LayoutStrip() {
    CViewCutPage* page = GetCutPage();
    if (!page || !page->m_hWnd) return;
    ui::Rect client;
    GetClientRect(&client);
    int stripHeight = 0;
    if (shown_ && shown_->m_hWnd && shown_->IsWindowVisible())
        stripHeight = std::min(shown_->GetPreferredSize().cy, client.Height());
    page->MoveWindow(0, 0, client.Width(), client.Height() - stripHeight, true);
    if (stripHeight > 0)
        shown_->MoveWindow(0, client.Height() - stripHeight, client.Width(), stripHeight, true);
}

void CViewQuote::OnSize(ui::UINT type, int cx, int cy) {
    CQXBaseView::OnSize(type, cx, cy);
    LayoutStrip();
}

ui::LRESULT CViewQuote::OnTabChange(ui::WPARAM index, ui::LPARAM record) {
    const auto* notify = ui::UnpackPtr<TabNotifyRecord>(record);
    if (!notify || notify->code != kTabClicked || !notify->strip) return 0;
    const CTavCoolTab::TavTCItem* tab = notify->strip->GetItemPtr(int(index));
    // Formula tabs are inserted with -3 instead of a command, so they stop here.
    if (!tab || tab->kind <= 0) return 0;
    // The tab's command goes where the page's menu commands go: the pane the user works in.
    OnCmdMsg(ui::UINT(tab->kind), 0, nullptr, nullptr);
    return 1;
}
