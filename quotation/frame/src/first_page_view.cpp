/*
 * Builds the list of instruments for a page, asks for their quotes in one packet and counts the
 * answers that carry this view's key. Instruments() is the single source of the list:
 * MakeRequestPacket() turns it into a packet and RequestPageData() sends that through the frame. A
 * wizard result changes only the remembered code, then asks again. The market tables are read
 * under the init packet mutex, which is released before a request is made.
 */
#include "frame/first_page_view.h"

#include <cstring>
#include <mutex>

#include "common/stock_manager.h"
#include "frame/answer_check.h"
#include "formula/shared_records.h"
#include "frame/child_frame.h"
#include "qdata/init_packet_worker.h"
#include "qdata/qx_disk.h"

namespace {

constexpr uint16_t kRealTimeRequest = 0x0201;
constexpr uint16_t kGoldCategory = 0x6000;
constexpr uint16_t kBlockBourse = 0x1400;
constexpr uint16_t kFormerNameBourse = 0xF000;

bool IsFirstPageRequester(uint32_t key) { return base::LookupLive<FirstPageView>(key) != nullptr; }

}  // namespace

FirstPageView::FirstPageView(CQXChildFrame* frame) : frame_(frame) {
    static std::once_flag registered;
    // Each view runs this constructor, but the lookup is added once per process; it finds the live
    // view for a key at the time of the call.
    std::call_once(registered, [] { AddRequesterLookup(&IsFirstPageRequester); });
}

FirstPageView::~FirstPageView() = default;

std::vector<StockUserInfo*> FirstPageView::Instruments() const {
    std::vector<StockUserInfo*> out;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    CQXBourseInfo* chosen = nullptr;
    ForEachBourse([&](CQXBourseInfo& bourse) {
        const uint16_t market = uint16_t(bourse.bourseCode);
        if (market == kBlockBourse || market == kFormerNameBourse || bourse.GetStockCount() == 0)
            return;
        const bool gold = (market & 0xF000) == kGoldCategory;
        // The first usable market is taken, and the first gold one replaces it; later gold markets
        // change nothing. With 0x1100, 0x6100 and 0x6200 in that order the choice ends at 0x6100.
        if (!chosen || (gold && (uint16_t(chosen->bourseCode) & 0xF000) != kGoldCategory))
            chosen = &bourse;
    });
    // The choice is kept as a code and looked up on each call, so one that the tables lack simply
    // drops out of the list.
    StockUserInfo* lead = chosen_.IsEmpty() ? nullptr : FindStock(&chosen_, false);
    if (lead) out.push_back(lead);
    if (!chosen) return out;
    // The limit counts the lead too, and the lead is skipped here so that it is not requested
    // twice.
    for (int i = 0; i < chosen->GetStockCount() && int(out.size()) < kMaxInstruments; ++i)
        if (StockUserInfo* s = chosen->GetStockAt(i); s && s != lead) out.push_back(s);
    return out;
}

bool FirstPageView::OnWizardResult(const WizardResultData& result) {
    StockUserInfo* found = nullptr;
    {
        // The lock must end with this block: RequestPageData() reaches Instruments(), which takes
        // the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        if (!result.code.IsEmpty()) {
            found = FindStock(&result.code, false);
        } else if (result.HasText()) {
            found = FindStockByCode(result.text, 0, kFindByCode, false);
        }
        if (!found) return false;
        chosen_ = found->codeInfo;
    }
    if (frame_) frame_->SetActiveViewEx(this, false);
    RequestPageData();
    return true;
}

RequestPacket FirstPageView::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                               int16_t* length, std::vector<StockUserInfo*>* list,
                                               std::vector<RequestPacket>*, std::vector<int16_t>*) {
    const std::vector<StockUserInfo*> instruments = Instruments();
    if (instrument) *instrument = instruments.empty() ? nullptr : instruments.front();
    if (list && instruments.size() > 1) list->insert(list->end(), instruments.begin() + 1, instruments.end());
    // The instrument and the list are already filled at this point, so kind -1 serves callers that
    // want the instruments without a packet.
    if (kind == -1 || instruments.empty() || !length) return nullptr;
    const size_t size = kRequestHeadSize + instruments.size() * sizeof(CodeInfo);
    RequestPacket packet(new uint8_t[size]());
    QuoteAnswerHead head{};
    head.type = kRealTimeRequest;
    head.key = RequesterKey();
    head.count = uint16_t(instruments.size());
    std::memcpy(packet.get(), &head, sizeof head);
    for (size_t i = 0; i < instruments.size(); ++i)
        std::memcpy(packet.get() + kRequestHeadSize + i * sizeof(CodeInfo), &instruments[i]->codeInfo,
                    sizeof(CodeInfo));
    *length = int16_t(size);
    return packet;
}

void FirstPageView::RequestPageData() {
    int16_t length = 0;
    StockUserInfo* instrument = nullptr;
    RequestPacket packet = MakeRequestPacket(&instrument, 0, &length, nullptr, nullptr, nullptr);
    if (packet && frame_) frame_->SendQuotePacket(packet.get(), length, 0, 0);
}

void FirstPageView::OnAnswer(const CommData& answer) {
    // Too short to hold a head: dropped before anything is copied from it.
    if (answer.length < int32_t(kAnswerHeadSize)) return;
    QuoteAnswerHead head;
    std::memcpy(&head, answer.data, sizeof head);
    if (head.type == kRealTimeRequest && head.key == RequesterKey()) ++answers_;
}
