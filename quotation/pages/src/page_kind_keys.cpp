// The keyboard-wizard numbers of report and detail pages: a two-digit entry picks a table kind
// as the function key of its number would; a detail page's other entries are instrument codes.
#include <cstdlib>

#include "grid/quote_table.h"
#include "pages/cut_page.h"
#include "pages/finance_page.h"
#include "pages/table_window.h"
#include "ui/keys.h"

namespace {

constexpr int kWizardKeyRepeat = 0x1000;

// The number of a two-character wizard entry, 0 for another entry.
int TwoDigitNumber(const std::string& text) {
    return text.size() == 2 ? std::atoi(text.c_str()) : 0;
}

void SendWizardKey(ui::Window* to, int key) {
    to->SendMessage(ui::WM_KEYDOWN, ui::WPARAM(key), ui::LPARAM(kWizardKeyRepeat));
}

}  // namespace

ui::Window* CViewCutPage::ActiveTableGrid() const {
    if (CTableBaseWnd* window = GetHostedTableWindow())
        return window->GetGrid() && window->GetGrid()->m_hWnd ? window->GetGrid() : nullptr;
    if (table_ && table_->GetWindow() && table_->GetWindow()->m_hWnd) return table_->GetWindow();
    return nullptr;
}

int CViewCutPage::RunPageKindKey(int key, int repeat, int flags) {
    // A page showing finance figures gives them its keys and its wizard entries first.
    if (auto* finance = table_ ? dynamic_cast<CQXGraphicFinancePage*>(table_->GetWindow()) : nullptr)
        if (finance->HandleKey(ui::UINT(key), ui::UINT(repeat), ui::UINT(flags))) return 1;
    if (repeat != kWizardKeyRepeat || flags != 0) return kPageKindKeyNotTaken;
    CutPageHost* host = GetHost();
    if (role_ == PageRole::kReport) {
        if (!host->GetActiveCutPage(this)) return 1;
        if (key != ui::VK_RETURN) return kPageKindKeyNotTaken;
        const int n = TwoDigitNumber(host->WizardText());
        if (n == 7 || n == 8) return 1;
        if (n < 1 || n > 6) return kPageKindKeyNotTaken;
        const int fkey = ui::VK_F1 + n - 1;
        if (ui::Window* grid = ActiveTableGrid()) {
            SendWizardKey(grid, fkey);
            return 1;
        }
        return HandleKeyDown(fkey, repeat, flags);
    }
    if (role_ != PageRole::kDetail) return kPageKindKeyNotTaken;
    CViewCutPage* active = host->GetActiveCutPage(this);
    if (!active) return kPageKindKeyNotTaken;
    const std::string text = host->WizardText();
    if (text.size() == 1 || text.size() == 2 || key == ui::VK_F10) {
        const int n = TwoDigitNumber(text);
        if (n >= 3 && n <= 5 && active->GetPageTableWindow()) {
            const int fkey = ui::VK_F1 + n - 1;
            if (ui::Window* grid = active->ActiveTableGrid()) {
                SendWizardKey(grid, fkey);
                return 1;
            }
            return HandleKeyDown(fkey, repeat, flags);
        }
        return kPageKindKeyNotTaken;
    }
    // Any other entry names an instrument, an index as well as any other.
    std::optional<KeyInstrument> found = host->FindInstrument(host->WizardChosen(), text);
    CTableBaseWnd* window = GetPageTableWindow();
    if (!found || !window) return 1;
    StockSourceItem request = window->GetCurrentStock() ? *window->GetCurrentStock() : source_;
    request.code = found->code;
    source_ = request;
    window->OpenTabItem(&request, 0, true);
    window->Relayout();
    UpdateFrameTitle();
    return 1;
}

int CViewCutPage::SetDetailStock(const CodeInfo& code, uint32_t flags) {
    CTableBaseWnd* window = GetPageTableWindow();
    if (!window || code.IsEmpty()) return 0;
    StockSourceItem request = window->GetCurrentStock() ? *window->GetCurrentStock() : source_;
    request.code = code;
    source_ = request;
    window->OpenTabItem(&request, 0, true);
    window->Relayout();
    if ((flags & 0xFFFF) != 0) window->RequestData();
    UpdateFrameTitle();
    return 1;
}
