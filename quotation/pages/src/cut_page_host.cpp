/*
 * Supplies a cut page with answers from shared data: page mode, index and period facts, key state,
 * block membership and stock names. Stock records are read under the init packet mutex and
 * returned as copies, so callers keep no pointer into them. An empty code gets an empty answer
 * before the lock is taken.
 */
#include "pages/cut_page_host.h"
#include "pages/multi_panes.h"

#include <mutex>

#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/init_packet_worker.h"
#include "common/code_info.h"
#include "common/market_rules.h"
#include "pages/cut_page.h"
#include "pages/quick_actions.h"
#include "ui/input.h"

// The mode belongs to the top page, so a pane gives the same answer as its page; 0 means no
// multi-page state.
int CutPageHost::PageMode(CViewCutPage* page) {
    const MultiPageState* kept = page ? page->GetTopCutPage()->GetMultiPageState() : nullptr;
    return kept ? kept->state.Mode() : 0;
}

bool CutPageHost::IsIndex(const CodeInfo& code) { return IsIndexMarket(code.marketType); }

int32_t CutPageHost::IndexKindOf(const CodeInfo& code) { return GetStockIndexType(&code); }

std::optional<CodeInfo> CutPageHost::IndexInstrument(int32_t kind) {
    return DefaultIndexInstrumentLookup()(kind);
}

// Only the low byte is stepped and the higher bits survive: for 0x105, if 5 steps to 6, the result
// is 0x106.
int32_t CutPageHost::NextPeriod(bool forward, int32_t current) {
    return (current & ~0xFF) | StepPeriodKind(current & 0xFF, forward);
}

ui::Window* CutPageHost::MenuOwner(CViewCutPage* page) { return page; }

// The high bit marks a key held down and makes the result negative; a toggled key alone sets only
// the low bit.
bool CutPageHost::IsKeyDown(int virtualKey) { return ui::GetKeyState(virtualKey) < 0; }

// One instance, built on the first call and shared by all callers, who must not delete it.
CutPageHost* StandaloneCutPageHost() {
    static CutPageHost host;
    return &host;
}

int CutPageHost::RunEscape(CViewCutPage* page) { return page ? page->OnEscape() : 0; }

bool CutPageHost::BlockListsInstrument(const std::string& block, const CodeInfo& code) {
    CPublicData* data = GetPublicData();
    return data && data->FillListFromBlockFile(nullptr, block.c_str(), true, code, nullptr, nullptr) == 1;
}

std::vector<std::string> CutPageHost::CurrentFormulaGroup() {
    std::vector<std::string> names;
    for (const auto& [name, description] : CommonIndicators()) names.push_back(name);
    return names;
}

std::optional<CodeInfo> CutPageHost::FindStockByCode(const std::string& code) {
    if (code.empty()) return std::nullopt;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    // The global qualifier is needed because the member of the same name hides the lookup
    // function.
    const StockUserInfo* stock = ::FindStockByCode(code.c_str(), 0, kFindByCode, false);
    if (!stock) return std::nullopt;
    return stock->codeInfo;
}

std::string CutPageHost::InstrumentName(const CodeInfo& code) {
    if (code.IsEmpty()) return std::string();
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    const StockUserInfo* stock = FindStock(&code, false);
    return stock ? stock->GetName() : std::string();
}
