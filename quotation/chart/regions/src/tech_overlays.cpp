// Other instruments overlaid on the technical-analysis region's main chart.
#include "regions/tech_analysis.h"
#include "overlay_colours.h"

#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "chart/public_data.h"
#include "figures/analysis_object.h"
#include "figures/linear_scale.h"
#include "figures/tech_kline.h"
#include "regions/index_codes.h"
#include "ui/message_box.h"

namespace {

// The AddOverlayStock mode that skips the checks for an empty chart, a held instrument and the
// overlay limit, and asks nothing about the percentage scale.
constexpr int kOverlayIntoPane = 1;
// The main instrument and at most three overlays.
constexpr size_t kMostHeld = 4;
constexpr uint32_t kOverlayFigureStyle = 0x40000;
constexpr char kTooManyOverlays[] = "超出最大叠加支数，不能再叠加！";
constexpr char kOverlayCaption[] = "叠加提示";
constexpr char kAskPercentScale[] = "是否切换到百分比坐标?";
constexpr int kSendBatchFlags = 1;

}  // namespace

// Either lookup may fail on its own, and the caption then keeps the name or colour it had. A null
// figure, or one without an indicator, is left alone.
void LabelOverlayFigure(CDrawTechKLine* figure, const AnalisysObjData& overlay) {
    CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
    if (!indicator) return;
    // The title names the overlaid instrument, in the colour of its overlay number.
    if (const StockUserInfo* instrument = FindStock(&overlay.code, false)) indicator->Caption().name = instrument->GetName();
    if (const ColorProperty* item = OverlayColourOf(overlay.dataKey)) indicator->Caption().colour = *item;
}

// The main instrument at index 0 is searched too. The pointer returned stays owned by instruments_
// and is good only until that record is erased.
AnalisysObjData* CCutTechAnalysis::FindDataHolder(const CodeInfo* code) const {
    if (!code) return nullptr;
    for (const auto& r : instruments_)
        if (r->code == *code) return r.get();
    return nullptr;
}

bool CCutTechAnalysis::IsHeldInstrument(const CodeInfo& code) const { return FindDataHolder(&code) != nullptr; }

// Starts at index 1, since the main record takes no part in overlay numbering.
bool CCutTechAnalysis::IsOverlayNumberUsed(int number) const {
    for (size_t i = 1; i < instruments_.size(); ++i)
        if (instruments_[i]->dataKey == number) return true;
    return false;
}

std::string CCutTechAnalysis::GetHolderCodeText(const AnalisysObjData* record) const {
    const StockUserInfo* instrument = record ? FindStock(&record->code, false) : nullptr;
    return instrument ? instrument->GetCode() : std::string();
}

// Works from the back until only the main record is left. DeleteFigureById erases the record along
// with its figure; where there is no figure or the deletion returns 0, the record is popped here,
// so each pass drops one record and the loop ends.
void CCutTechAnalysis::RemoveOverlayFigures() {
    while (instruments_.size() > 1)
        if (!instruments_.back()->figure || !DeleteFigureById(int(instruments_.back()->figure->GetId()), 0))
            instruments_.pop_back();
}

int CCutTechAnalysis::ReloadRecordFrom(AnalisysObjData* record, const AnalisysObjData* other) {
    if (!record || !other) return 0;
    // A copy, taken before Clear, so the bars survive even when both pointers name the same
    // record.
    const std::vector<StockDay> bars = other->working;
    record->Clear();
    MergeReceivedBars(record, bars, false);
    return 1;
}

// Returns 0 once the overlay is in place and -1 when it is refused, with *made null on refusal. An
// instrument coming back from pendingOverlay_ skips the limit and the scale question.
int CCutTechAnalysis::AddOverlayStock(const StockUserInfo* instrument, int targetPane,
                                      const std::string& name, int mode, CDrawTechKLine** made) {
    if (made) *made = nullptr;
    if (name.empty() || !instrument || instruments_.empty() || !current_) return -1;
    const bool pending = pendingOverlay_ && pendingOverlay_->codeInfo == instrument->codeInfo;
    if (mode != kOverlayIntoPane) {
        if (current_->working.empty() || IsHeldInstrument(instrument->codeInfo)) return -1;
        // A different pending overlay keeps one place reserved. With the main instrument and two
        // overlays held, size 3 meets the limit of 3 and is refused; with nothing pending the
        // limit is 4 and a third overlay fits.
        const size_t limit = pendingOverlay_ && !pending ? kMostHeld - 1 : kMostHeld;
        if (!pending && instruments_.size() >= limit) {
            ui::MessageBox(0, kTooManyOverlays, kOverlayCaption, ui::MB_OK | ui::MB_ICONEXCLAMATION);
            return -1;
        }
    }
    // The smallest overlay number no held overlay uses.
    uint16_t number = 1;
    while (IsOverlayNumberUsed(number)) ++number;
    auto record = std::make_unique<AnalisysObjData>();
    // Overlays numbered 1 and 3 give the new one 2. OverlayColourOf picks the colour by this
    // number.
    record->dataKey = number;
    record->code = instrument->codeInfo;
    AnalisysObjData* overlay = record.get();
    // The first overlay turns the main chart into candlesticks.
    if (instruments_.size() == 1) OnCommand(kCommandCandlesticks, nullptr);
    instruments_.push_back(std::move(record));
    ReadOverlayLocalBars(overlay);
    CDrawTechKLine* figure = CreateIndicatorFigure(name, 0, 0, &overlay->holder);
    figure->AddStyle(kOverlayFigureStyle);
    overlay->figure = figure;
    LabelOverlayFigure(figure, *overlay);
    if (made) *made = figure;
    ReattachToView();
    HandDataToFigures(overlay);
    if (GetInteractMode() == 0 && !current_->working.empty())
        cursor_ = int(current_->working.size()) - 1;
    if (mode != kOverlayIntoPane && !panes_.empty()) {
        // Only figures already in the first pane are tested; the new one is left out, but a yes
        // takes the plain labels from it as well.
        bool absolute = false;
        ForEachFigureOfPane(panes_.front().get(), [&](CDrawTechKLine* f) {
            if (f != figure && (f->Scale()->GetStyle() & kScalePlainLabels)) absolute = true;
        });
        if (absolute && !pending &&
            ui::MessageBox(0, kAskPercentScale, "", ui::MB_YESNO | ui::MB_ICONEXCLAMATION) == ui::IDYES) {
            ForEachFigureOfPane(panes_.front().get(),
                                [](CDrawTechKLine* f) { f->Scale()->RemoveStyle(kScalePlainLabels); });
            figure->Scale()->RemoveStyle(kScalePlainLabels);
        }
    }
    // The figure was made in the main pane; a given pane takes it there.
    if (targetPane > 0 && uint32_t(targetPane) != kMainPaneId)
        JoinFigureToPane(int(figure->GetId()), targetPane, false);
    RefreshOverlayFlags();
    RecalcLayout(rect_, view_, 0);
    if (pending) pendingOverlay_ = nullptr;

    // The overlay's history: as many bars as the main instrument received.
    if (displayMode_ != 1) {
        const int sequence = NextRequestSequence(1);
        HistoryRequestBody body = body_;
        body.code = overlay->code;
        // Summed as int and capped before narrowing to int16_t: count 200 with 300 received asks
        // for 500. A sum under 30 becomes 80.
        body.count = int16_t(std::min(32767, body.count + (body.received & 0xFFFF)));
        body.received = 0;
        if (body.count < 30) body.count = 80;
        overlay->requestedOnce = 1;
        const std::vector<uint8_t> bytes = BuildHistoryPacket(body, uint8_t(sequence), GetRequesterKey());
        std::vector<RequestPacket> packets;
        packets.emplace_back(new uint8_t[bytes.size()]);
        std::memcpy(packets.back().get(), bytes.data(), bytes.size());
        std::vector<int16_t> lengths{int16_t(bytes.size())};
        std::vector<StockUserInfo*> list{const_cast<StockUserInfo*>(instrument)};
        SendDataRequests(sequence, packets, lengths, list, kSendBatchFlags);
    }
    return 0;
}

void CCutTechAnalysis::ApplyPendingOverlay() {
    if (!pendingOverlay_ || instruments_.empty()) return;
    StockUserInfo* pending = pendingOverlay_;
    // The main record gives up the code for the call: the instrument it showed comes back as an
    // overlay.
    const CodeInfo code = instruments_[0]->code;
    // With the code blank, IsHeldInstrument cannot match the main record and refuse the overlay.
    instruments_[0]->code = CodeInfo();
    AddOverlayStock(pending, int(kMainPaneId), "KLINE", 0, nullptr);
    // AddOverlayStock clears this itself on success; here it is dropped after a refusal as well,
    // such as when the chart has no bars.
    pendingOverlay_ = nullptr;
    instruments_[0]->code = code;
}

void CCutTechAnalysis::OnOverlayInstrumentChange(StockUserInfo* instrument) {
    if (!instrument) return;
    if (indexOverlay_) {
        // The first overlay shows the composite index of the new instrument's exchange.
        if (instruments_.size() < 2) return;
        const StockUserInfo* index = FindCompositeIndexOf(instrument->codeInfo.marketType);
        AnalisysObjData* first = instruments_[1].get();
        // Only a different index resets the overlay; requestedOnce goes back to 0 together with
        // the cleared bars.
        if (index && !(first->code == index->codeInfo)) {
            first->Clear();
            first->code = first->holder.code = index->codeInfo;
            first->requestedOnce = 0;
        }
        return;
    }
    for (size_t i = 1; i < instruments_.size(); ++i) {
        if (!(instruments_[i]->code == instrument->codeInfo)) continue;
        // The overlay becomes the main instrument; it is overlaid again on the next change.
        pendingOverlay_ = FindStock(&instrument->codeInfo, false);
        // pendingOverlay_ has to be set before this deletion: while it is non-null,
        // DeleteFigureById does not give the first pane its plain labels back.
        CDrawTechKLine* figure = instruments_[i]->figure;
        if (figure)
            DeleteFigureById(int(figure->GetId()), 0);
        else
            instruments_.erase(instruments_.begin() + ptrdiff_t(i));
        // Either branch may have shifted the records, so the index must not be used again.
        return;
    }
}
