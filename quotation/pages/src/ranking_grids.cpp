/*
 * Fills the cells of a split page with ranking grids and keeps them up to date. FillRankingPanes
 * creates the grids and the page state, then sends the first request. TakeRankingAnswer accepts
 * the reply that matches the last request, spreads its tables over the grids and may start the
 * refresh timer; the timer and size handlers ask again. The cells take over the grids, while the
 * state holds plain pointers to them, which LiveGrids checks against the page's panes before use.
 */
#include "pages/ranking_grids.h"

#include <algorithm>
#include <cstring>

#include "base/clock.h"
#include "chart/chart_object.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "pages/cut_page_host.h"
#include "pages/multi_panes.h"

namespace {

// The place of the request parameter's top byte in the ranking request.
constexpr size_t kRequestParameterByte = 26;
constexpr size_t kSequenceByte = 2;
constexpr int kRankingRows = 3;

// Built at first use, so it exists whichever caller comes first.
RankingGridMaker& Maker() {
    static RankingGridMaker maker;
    return maker;
}

// The grids the page's cells still host, with their entries.
std::vector<std::pair<int, RankingGrid*>> LiveGrids(CViewCutPage& page, const MultiPageState& kept) {
    std::vector<std::pair<int, RankingGrid*>> live;
    std::vector<PageTable*> hosted;
    for (CViewCutPage* pane : page.RebuildPaneList())
        if (PageTable* table = pane->GetTable()) hosted.push_back(table);
    for (size_t entry = 0; entry < kept.rankingGrids.size(); ++entry) {
        RankingGrid* grid = kept.rankingGrids[entry];
        // The stored pointer can outlive its grid, so it is only compared here and handed on when
        // a pane still hosts that table.
        if (grid && std::find(hosted.begin(), hosted.end(), grid) != hosted.end()) live.emplace_back(int(entry), grid);
    }
    return live;
}

RankingRequestSender& Sender() {
    static RankingRequestSender sender;
    return sender;
}

void StartRankingTimer(CViewCutPage& page, MultiPageState& kept) {
    // The flag prevents a second start; it is cleared when OnRankingTimer handles a tick.
    if (kept.rankingTimer || !page.m_hWnd) return;
    page.SetTimer(kRankingTimer, kRankingRefreshMs);
    kept.rankingTimer = true;
}

}  // namespace

void SetRankingGridMaker(RankingGridMaker maker) { Maker() = std::move(maker); }
void SetRankingRequestSender(RankingRequestSender sender) { Sender() = std::move(sender); }

int32_t RankingThirdColumn(int entry) {
    return entry == 7 || entry == 8 ? kRankingColumnOwn : kRankingColumnChange;
}

// Uses the close of the second session: with a close of 900, minute 899 (14:59) is before it and
// 900 is not. Without sessions, or with a negative close, the answer is false.
bool IsBeforeMarketClose(uint16_t market, int minuteOfDay) {
    const TradingSession* sessions = GetTradingSessions(market);
    return sessions && sessions[1].close >= 0 && minuteOfDay < sessions[1].close;
}

// Returns the number of grids placed. With no splitter or no cells it returns 0 and leaves the
// page's state alone; otherwise the state is replaced even if no grid could be made.
int FillRankingPanes(CViewCutPage& page, const std::vector<CViewCutPage*>& cells,
                     const StockSourceItem& request) {
    if (!page.GetSplitter() || cells.empty()) return 0;
    auto kept = std::make_unique<MultiPageState>();
    kept->state.SetMode(kMultiRanking);
    kept->request = request;
    kept->columns = kRankingRows;
    kept->rankingMarket = request.code.marketType;
    // One slot per ranking, null until its cell is filled, so an entry number remains the cell's
    // position even when a cell is skipped.
    kept->rankingGrids.assign(size_t(kRankingTables), nullptr);
    int made = 0;
    for (size_t k = 0; k < cells.size() && k < size_t(kRankingTables); ++k) {
        CViewCutPage* cell = cells[k];
        if (!Maker() || !cell) continue;
        // A cell showing something else keeps it until it is emptied.
        if (dynamic_cast<RankingGrid*>(cell->GetTable())) cell->ClearPage();
        std::unique_ptr<RankingGrid> grid = Maker()(cell, request);
        if (!grid) continue;
        // Kept because the grid is moved into the cell below; the slot is set only once the cell
        // has accepted it.
        RankingGrid* shown = grid.get();
        grid->SetRankingEntry(int(k), kept->state.RankingTitle(int(k)));
        grid->LoadRanking(request);
        if (!cell->HostPageTable(std::move(grid), 0, request, kRankingGridClass)) continue;
        kept->rankingGrids[k] = shown;
        ++made;
    }
    // A timer of the previous state must not tick into the new one.
    if (page.m_hWnd) page.KillTimer(kRankingTimer);
    page.SetMultiPageState(std::move(kept));
    // The user starts in the first ranking.
    if (made && cells[0]) page.GetHost()->SetCurrentPage(cells[0]);
    if (made) RequestRankings(page, *page.GetMultiPageState());
    return made;
}

// Sends a single request, built by the first live grid that yields a packet. The answer's tables
// are matched to the grids by entry, so the others need no request of their own.
bool RequestRankings(CViewCutPage& page, MultiPageState& kept) {
    for (const auto& [entry, grid] : LiveGrids(page, kept)) {
        const int sequence = NextRequestSequence(1);
        int16_t length = 0;
        RequestPacket packet = grid->BuildRankingRequest(sequence, kept.rankingMarket, &length);
        if (!packet || length <= 0) continue;
        // A request kind of 0x12345678 puts 0x12 into this byte. A shorter packet is sent as it
        // is.
        if (size_t(length) > kRequestParameterByte)
            packet[kRequestParameterByte] = uint8_t(uint32_t(kept.request.kind) >> 24);
        // The answer is compared on one byte, so only the low byte is kept: sequence 300 is stored
        // as 44.
        kept.rankingSequence = uint8_t(sequence);
        std::vector<RequestPacket> packets;
        packets.push_back(std::move(packet));
        std::vector<int16_t> lengths{length};
        if (Sender())
            Sender()(sequence, packets, lengths);
        else
            SendDataRequests(sequence, packets, lengths, {}, kSendAlsoFromStore);
        return true;
    }
    return false;
}

// False means the answer was not taken: it is empty, no request is outstanding in the state, its
// sequence byte differs, or it cannot be split.
bool TakeRankingAnswer(CViewCutPage& page, MultiPageState& kept, const CommData& answer) {
    if (!answer.data || answer.length <= 0 || kept.rankingSequence < 0) return false;
    if (size_t(answer.length) <= kSequenceByte || answer.data[kSequenceByte] != uint8_t(kept.rankingSequence))
        return false;
    std::string error;
    std::optional<RankingAnswer> split = SplitRankingAnswer(answer.data, size_t(answer.length), &error);
    if (!split) {
        if (!error.empty()) AppendErrorReport("Pellum", "ranking_grids.cpp", __LINE__, error);
        return false;
    }
    // Read before the state takes the answer, so that it describes the state the answer arrived
    // in.
    const bool first = kept.state.AnswerState() == 1;
    const bool last = kept.state.TakeRankingAnswer(*split);
    const std::vector<std::pair<int, RankingGrid*>> grids = LiveGrids(page, kept);
    // The quick rankings are named by the answer's minutes.
    for (const auto& [entry, grid] : grids) grid->SetRankingEntry(entry, kept.state.RankingTitle(entry));
    for (const RankingTable& table : split->tables)
        for (const auto& [entry, grid] : grids)
            if (entry == table.entry) grid->ApplyRankingAnswer(table.answer, entry);
    if (last && !answer.fromLocalStore) {
        const base::LocalTime now = base::LocalTimeNow();
        // The first answer starts the timer at any hour, later ones only before the close, which
        // lets refreshing end for the day.
        if (first || IsBeforeMarketClose(kept.rankingMarket, now.hour * 60 + now.minute))
            StartRankingTimer(page, kept);
    }
    return true;
}

void OnRankingTimer(CViewCutPage& page, MultiPageState& kept) {
    // Leaving early does not kill the timer, so refreshing goes on at a later tick once the page
    // is active again.
    if (kept.state.Mode() != kMultiRanking || !page.GetHost()->IsFrameActive(&page)) return;
    if (page.m_hWnd) page.KillTimer(kRankingTimer);
    kept.rankingTimer = false;
    RequestRankings(page, kept);
}

// The first size message while the page is active only arms the flag, and the following ones send
// requests. A size message while it is inactive disarms it again.
void OnRankingPageSize(CViewCutPage& page, MultiPageState& kept) {
    if (!page.GetHost()->IsFrameActive(&page)) {
        kept.rankingSizeArmed = false;
        return;
    }
    if (!kept.rankingSizeArmed) {
        kept.rankingSizeArmed = true;
        return;
    }
    RequestRankings(page, kept);
}

std::optional<CodeInfo> RankingPageStock(CViewCutPage& page, const MultiPageState& kept) {
    CViewCutPage* active = page.GetHost()->GetActiveCutPage(&page);
    // Gives nullopt when the active pane shows something other than one of the rankings.
    for (const auto& [entry, grid] : LiveGrids(page, kept))
        if (active && active->GetTable() == grid) return grid->SelectedStock();
    return std::nullopt;
}
