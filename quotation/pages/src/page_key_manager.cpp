/*
 * Carries key presses to the page's actions, with the active pane passed as an integer that each
 * handler turns back into a pointer. Offer is the way in and declines the key while page_ is
 * unset; the handlers use page_ without checking it, so it must be set before they run.
 */
#include "pages/page_key_manager.h"

#include "pages/cut_page.h"
#include "pages/quick_actions.h"

namespace {

// Undoes the cast made in Offer, so only values made from a CViewCutPage pointer may be passed; a
// null pane comes back as null.
CViewCutPage* Page(intptr_t active) { return reinterpret_cast<CViewCutPage*>(active); }

// The function kinds 8 to 15 in the key file's order.
enum KeyFunctionKind {
    kF10 = 8,
    kEnter = 9,
    kEnd = 10,
    kHome = 11,
    kPageDown = 12,
    kPageUp = 13,
    kNextExchangeIndex = 14,
    kPrevExchangeIndex = 15,
};

}  // namespace

int PageKeyManager::Offer(int key, int repeat, int flags, CViewCutPage* active) {
    if (!page_) return kNoKeyFunction;
    return int(OnKey(key, repeat, flags, reinterpret_cast<intptr_t>(active)));
}

intptr_t PageKeyManager::OnKeyFunction0(intptr_t active, intptr_t) {
    return page_->ShowTickDetail(Page(active));
}

intptr_t PageKeyManager::OnKeyFunction1(intptr_t active, intptr_t) {
    return page_->ShowPriceTable(Page(active));
}

intptr_t PageKeyManager::OnKeyFunction4(intptr_t active) {
    return page_->ToggleTrendKLine(Page(active));
}

intptr_t PageKeyManager::OnKeyFunction5(intptr_t active) {
    return page_->ShowOwnBlock(Page(active));
}

intptr_t PageKeyManager::OnKeyFunction6(intptr_t active, intptr_t repeat, intptr_t flags) {
    return page_->StepPeriodBack(Page(active), int(repeat), int(flags));
}

intptr_t PageKeyManager::OnKeyFunction7(intptr_t active, intptr_t repeat, intptr_t flags) {
    return page_->StepPeriodForward(Page(active), int(repeat), int(flags));
}

intptr_t PageKeyManager::OnKeyFunctionN(int kind, intptr_t active) {
    CViewCutPage* page = Page(active);
    switch (kind) {
        case kF10: return page_->RunF10(page);
        case kEnter: return page_->RunWizardEntry(page);
        case kEnd:
        // End and Home start no action here. They only answer whether the active pane shows a
        // ranking, and 0 when there is no pane.
        case kHome: return page ? IsRankingParam(page->GetPageParam()) : 0;
        case kPageDown: return page_->NextIndexPage(page);
        case kPageUp: return page_->PrevIndexPage(page);
        case kNextExchangeIndex: return page_->NextMarketIndexPage(page);
        case kPrevExchangeIndex: return page_->PrevMarketIndexPage(page);
        default: return 0;
    }
}
