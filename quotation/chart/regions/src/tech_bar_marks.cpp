// The main instrument's bars as the technical-analysis region shows them: adjusted for the
// instrument's ex-rights events, marked on its ex-rights and information days, and in
// net-value mode replaced by the net values of its indicator.
#include "regions/tech_analysis.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "common/info_provider.h"
#include "common/market_rules.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "formula/data_source.h"
#include "formula/shared_records.h"
#include "qdata/trend_file.h"
#include "regions/index_codes.h"
#include "regions/splitters.h"
#include "compact_view.h"

namespace {

// Chart options of the ex-rights adjustment.
constexpr uint64_t kOptionAutoExRights = 0x40000;
constexpr uint64_t kOptionBackwardExRights = 0x80000;
// The data source flags the region sets with its ex-rights mode; 0x80000 of them gives the chart
// the selection's hits of its instrument.
constexpr uint32_t kSourceChartFlags = 0x90000;
// The link of a bar's mark chain that holds the date of the selection hit on it.
constexpr int kSelectionLink = 2;
// A mark that lives only until the marks are made again.
constexpr uint16_t kTransientMark = 0x400;
// The request head's code (information answers echo it).
constexpr size_t kAnswerCodeOffset = 8;
// Fund markets among the stock class.
constexpr uint16_t kMarketClassStocks = 0x1000;
constexpr int kFundMarketIndexA = 4;
constexpr int kFundMarketIndexB = 8;
// Net-value mode shows its points at these zoom levels.
constexpr int kNetValueZoomLevel = 2;
// A bar without a price.
constexpr int32_t kNoPrice = 2147483647;

std::string TitleOf(const InfoIndex& entry) {
    return std::string(entry.title, strnlen(entry.title, sizeof entry.title));
}

}  // namespace

int CCutTechAnalysis::ExRightsModeOf(uint64_t chartOptions) {
    if (!(chartOptions & kOptionAutoExRights)) return 0;
    return (chartOptions & kOptionBackwardExRights) ? kExRightsBackward : kExRightsForward;
}

void CCutTechAnalysis::PrepareMainBars(AnalisysObjData* record, bool keepMarks) {
    CQXDataSource& source = GetPublicData()->GetDataSource();
    if (!keepMarks) {
        exRightsMode_ = ExRightsModeOf(GetPublicData()->chartOptions);
        source.RemoveOptions(CQXDataSource::kExRightsForward | CQXDataSource::kExRightsBackward);
        source.AddOptions(uint32_t(exRightsMode_) | kSourceChartFlags);
        // The events stay the host's; the source keeps them valid while it holds them.
        source.LoadExRights(record->code);
        exRights_ = source.GetExRights();
        selectionHits_ = (source.GetOptions() & CQXDataSource::kLoadSelectionHits)
                             ? source.LoadSelectionHits(&record->code)
                             : nullptr;
    }
    const int before = int(record->working.size());
    record->working = record->raw;
    RebuildMarks(&record->working);
    // Bars of a longer period are joined from the base bars the server sends.
    if (period_ != kPeriodDayBars) record->working = JoinPeriodBars(record->working, body_);
    if (mainCommand_ == kCommandBarsByDirection)
        record->working = MergeBarsByDirection(record->working);
    // Older bars put in front keep the cursor on its bar.
    const int count = int(record->working.size());
    if (followEnd_ && cursor_ >= 0) cursor_ = std::clamp(cursor_ + count - before, 0, std::max(0, count - 1));
    TellDataSource(record->code);
}

void CCutTechAnalysis::PassBarsToDataSource(const KLineDataHolder* holder) {
    if (instruments_.empty()) return;
    AnalisysObjData* record = nullptr;
    for (const auto& r : instruments_)
        if (holder == (r == instruments_[0] ? &holder_ : &r->holder)) record = r.get();
    if (!record) return;
    CQXDataSource& source = GetPublicData()->GetDataSource();
    const int32_t count = int32_t(record->working.size());
    if (source.GetBars() == record->working.data() && source.GetBarCount() == count) return;
    TellDataSource(record->code);
    const bool main = record == instruments_[0].get();
    source.Fill(record->working.data(), count, volumeUnit_, 1, 0,
                main ? priceUnit_ : GetStockPriceUnit(&record->code), decimals_, 0, false);
    if (main && (source.GetOptions() & CQXDataSource::kLoadSelectionHits))
        selectionHits_ = source.LoadSelectionHits(&record->code);
}

void CCutTechAnalysis::TellDataSource(const CodeInfo& code) {
    // The formulas read the instrument, the period and the form of the dates.
    CQXDataSource& source = GetPublicData()->GetDataSource();
    QuoteRequest request;
    request.head.code = code;
    request.code = code;
    source.SetRequest(&request, period_);
    source.RemoveOptions(CQXDataSource::kDayDates | CQXDataSource::kMinuteDates);
    const bool dayDates = period_ >= kPeriodDayBars && period_ <= kPeriodMulti;
    source.AddOptions(dayDates ? CQXDataSource::kDayDates : CQXDataSource::kMinuteDates);
}

void CCutTechAnalysis::RebuildMarks(std::vector<StockDay>* bars) {
    // The new chains first: the bars still point into the old ones until they are remade.
    auto chains = std::make_unique<ChainArray>();
    std::vector<uint32_t> hitDates;
    if (selectionHits_)
        for (const SuccResult& hit : *selectionHits_)
            if (hit.date > 0) hitDates.push_back(uint32_t(hit.date));
    std::sort(hitDates.begin(), hitDates.end());
    for (StockDay& bar : *bars) {
        bar.chain = nullptr;
        bar.flags &= uint16_t(~(kBarExRightsDay | kMarkInformation | kMarkSelection | kBarInfoAttached |
                                kTransientMark));
        AdjustBarForExRights(&bar, exRights_, exRightsMode_, priceUnit_, chains.get());
        if (std::binary_search(hitDates.begin(), hitDates.end(), bar.date)) {
            bar.flags |= kMarkSelection | kBarInfoAttached;
            if (!bar.chain) bar.chain = chains->NewChain();
            bar.chain->GetNth(kSelectionLink)->value = intptr_t(bar.date);
        }
        const auto entry = infoMarks_.find(int32_t(bar.date));
        if (entry == infoMarks_.end()) continue;
        bar.flags |= kMarkInformation | kBarInfoAttached;
        if (!bar.chain) bar.chain = chains->NewChain();
        bar.chain->value = reinterpret_cast<intptr_t>(&entry->second);
    }
    markChains_ = std::move(chains);
}

void CCutTechAnalysis::AskInformationMarks(std::vector<RequestPacket>* packets,
                                           std::vector<int16_t>* lengths) {
    const StockUserInfo* instrument = GetStock();
    if (period_ != kPeriodDayBars || marksReceived_ || !packets || !lengths || !instrument ||
        !view_ || IsCompactView(view_))
        return;
    InfoIndexRequestRecord record;
    record.instrument = *instrument;
    TranslateIndexCode(&instrument->codeInfo, &record.instrument.codeInfo);
    record.packets = packets;
    record.lengths = lengths;
    view_->SendViewMessage(kViewMessageInfoIndexRequest, &record);
}

bool DecodeInformationMarks(const uint8_t* data, size_t length, const CodeInfo& asked,
                            InformationMarks* marks, InfoIndexDecoder decode) {
    if (!data || !marks || !decode || length < kAnswerCodeOffset + sizeof(CodeInfo)) return false;
    CodeInfo answered;
    std::memcpy(&answered, data + kAnswerCodeOffset, sizeof answered);
    if (!(answered == asked)) return false;
    std::vector<InfoDateGroup> groups;
    if (!decode(kInfoKindAfterHours, 4, data, length, nullptr, &groups)) return false;
    marks->clear();
    for (const InfoDateGroup& group : groups)
        for (const InfoIndex& entry : group.entries) (*marks)[group.date].push_back(TitleOf(entry));
    return true;
}

bool CCutTechAnalysis::TakeInformationAnswer(const CommData& data, InfoIndexDecoder decode) {
    const StockUserInfo* instrument = GetStock();
    if (!instrument || !data.data || data.length <= 0) return false;
    // An index asks under its public code, and is answered under it.
    CodeInfo asked;
    TranslateIndexCode(&instrument->codeInfo, &asked);
    // The old titles go only after no bar points at them.
    InformationMarks marks;
    if (!DecodeInformationMarks(data.data, size_t(data.length), asked, &marks, decode)) return false;
    marksReceived_ = 1;
    const bool any = !marks.empty();
    AnalisysObjData* main = instruments_.empty() ? nullptr : instruments_[0].get();
    infoMarks_.swap(marks);
    if (main) {
        PrepareMainBars(main, true);
        if (invertedPrices_) InvertPrices(&main->working, priceUnit_);
        holder_.count = int32_t(main->working.size());
        holder_.records = main->working.data();
        GetPublicData()->GetDataSource().Fill(main->working.data(), int32_t(main->working.size()),
                                              volumeUnit_, 1, 0, priceUnit_, decimals_, 0, false);
        DayDataBlock block;
        block.count = holder_.count;
        block.records = holder_.records;
        HandBarsToFiguresOf(main, block);
        if (GetInteractMode() == 0 && main->figure && !main->figure->IsOverlayFigure())
            cursor_ = block.count - 1;
    }
    if (any) {
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
    }
    return true;
}

void CCutTechAnalysis::OnCommDataEx(const CommData* data, CQXView*) {
    // Net-value mode shows no bars to mark; small pages show no marks.
    if (displayMode_ == 1 || !IsInfoConnectionData(data) || !IsCurrentAnswer(data) ||
        IsCompactView(view_))
        return;
    TakeInformationAnswer(*data, GetInfoIndexDecoder());
}

bool CCutTechAnalysis::IsFundInstrument() const {
    const StockUserInfo* instrument = GetStock();
    if (!instrument) return false;
    const uint16_t market = instrument->codeInfo.marketType;
    if ((market & 0xF000) != kMarketClassStocks) return false;
    const int index = GetMarketIndex(market);
    return index == kFundMarketIndexA || index == kFundMarketIndexB;
}

void CCutTechAnalysis::ShowNetValueFigure() {
    // Only funds have net values; net-value mode shows nothing else.
    if (CDrawTechKLine* netValue = FindFigure(kNetValueFigureId))
        netValue->ShowObject(displayMode_ == 1 || IsFundInstrument(), nullptr);
}

int CCutTechAnalysis::BuildNetValueBars(CQXView* view) {
    zoomLevel_ = kNetValueZoomLevel;
    AnalisysObjData* main = instruments_.empty() ? nullptr : instruments_[0].get();
    if (!main) return 0;
    if (GetStock()) TellDataSource(main->code);
    CDrawTechKLine* source = nullptr;
    std::vector<StockDay> bars;
    for (const auto& f : Figures()) {
        auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
        if (!figure || figure->GetDataHolder() != &holder_) continue;
        CTechAnalysisObj* indicator = figure->GetAnalysisObj();
        const CLineProperty* line = indicator ? indicator->GetLine(0) : nullptr;
        if (!line || !line->cells || line->count <= 0) continue;
        for (int32_t i = 0; i < line->count; ++i) {
            // A point without a value has no date to show it on.
            if (!line->cells[i].HasValue()) continue;
            StockDay bar;
            bar.date = uint32_t(int64_t(line->cells[i].value()));
            bar.open = bar.high = bar.low = bar.close = kNoPrice;
            bars.push_back(bar);
        }
        if (bars.empty()) continue;
        source = figure;
        break;
    }
    if (!source) return 0;
    main->working = std::move(bars);
    markChains_.reset();
    // The net values are the pane's own line; the K-line only keeps the dates.
    source->SetOverlayFigure(false);
    holder_.count = int32_t(main->working.size());
    holder_.records = main->working.data();
    DayDataBlock block;
    block.count = holder_.count;
    block.records = holder_.records;
    HandBarsToFiguresOf(main, block);
    if (CDrawTechKLine* kline = FindFigure(kMainPaneId)) kline->SetOverlayFigure(true);
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
    ApplyZoomLevel(1, view ? view : view_, false);
    return 1;
}
