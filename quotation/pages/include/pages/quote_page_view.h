// The quote page: the page's charts over a navigation strip chosen by the page kind of its
// request. The strip follows every new request of the page; it is filled again only when the
// kind's strip is new or the market changed, and a tab runs its command in the page.
#pragma once

#include "pages/page_views.h"
#include "pages/quote_page_strips.h"

class CViewQuote : public CQXBaseView {
    BASE_RUNTIME_CLASS(CViewQuote, CQXBaseView, base::kNoSchema)
    CViewQuote();
    ~CViewQuote() override;
    int PageId() const override { return -1; }
    PageRole Role() const override { return PageRole::kQuote; }
    void OnInitialUpdate() override;

    // The strip of the page's kind for its market, shown (null for kinds without one).
    CTavCoolTab* ShowKindTabStrip();
    // The strip of the request's kind, every other strip hidden; or null.
    CTavCoolTab* GetTabStrip();
    QuotePageStrips& Strips() { return strips_; }

    DECLARE_MESSAGE_MAP()

  protected:
    void OnSize(ui::UINT type, int cx, int cy);
    ui::LRESULT OnTabChange(ui::WPARAM index, ui::LPARAM record);

  private:
    // The cut page above the shown strip, the strip along the bottom.
    void LayoutStrip();
    QuotePageStrips strips_;
    CTavCoolTab* shown_ = nullptr;
};
