// The market-index regions' and the star field's answer readers over damaged answers: the
// index trend (plain and leading), the indicator answers, a classified index's trend and the
// field-masked quotes of the star field, and the index entries of pushes. Each reads only the
// bytes it received.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "regions/market_index_groups.h"
#include "regions/market_index_indicator.h"
#include "regions/market_index_trend.h"
#include "regions/star_field_region.h"

namespace {

void RegisterMarket() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* codes[] = {"1A0001", "1A0002", "1A0003", "1B0001", "1B0002", "1B0003",
                           "1B0004", "1B0005", "1B0006", "600000", "600001"};
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x1100));
    StockArray* array = bourse->PrepareInstruments(11);
    for (int i = 0; i < 11; ++i) {
        StockUserInfo* s = (*array)[size_t(i)].get();
        s->codeInfo = CodeInfo(uint16_t(i < 9 ? 0x1100 : 0x1101), codes[i]);
        std::memcpy(s->name, codes[i], 6);
        s->prevClose = 3000000;
        bourse->AddToMaps(codes[i], codes[i], "", i);
    }
    bourse->SetStockCount(11);
    bourse->image.typeCount = 2;
    for (int t = 0; t < 2; ++t) {
        MarketTypeInfo& type = bourse->image.types[t];
        type.marketType = uint16_t(0x1100 + t);
        type.firstPos = int16_t(t == 0 ? 0 : 9);
        type.stockCount = int16_t(t == 0 ? 9 : 2);
        type.priceUnit = 1000;
        type.totalMinutes = 240;
        for (auto& s : type.sessions) s = {-1, -1};
        type.sessions[0] = {570, 690};
        type.sessions[1] = {780, 900};
    }
    RegisterBourseInfo(bourse);
}

// Index quote records of the pushes: long enough for every field the regions read.
int IndexRecordSize(const CodeInfo& code) { return (code.marketType & 0xFF00) == 0x1100 ? 64 : 0; }

// The input as a 0x0A01 push to regions that hold one minute of the index.
void PushToIndexRegions(const std::vector<uint8_t>& input, StockUserInfo* index) {
    if (input.size() < 20) return;
    std::vector<uint8_t> push = input;
    push[0] = 0x01;
    push[1] = 0x0A;
    const CommData pushed{push.data(), int32_t(push.size())};
    std::vector<uint8_t> minute(kIndexTrendAnswerPoints + 16, 0);
    const uint16_t types[] = {kIndexTrendType, kIndexBuySellType};
    const int16_t one = 1;
    const int32_t price = 3000000;
    std::memcpy(minute.data() + kIndexTrendAnswerCount, &one, sizeof one);
    std::memcpy(minute.data() + kIndexTrendAnswerPoints, &price, sizeof price);
    SetRealTimeSizeFunction(&IndexRecordSize);
    std::memcpy(minute.data(), &types[0], sizeof types[0]);
    CCutMajorIndexTrend trend(nullptr, index, 0);
    if (trend.TakeTrendAnswer(minute.data(), minute.size())) trend.OnCommData(&pushed, nullptr);
    std::memcpy(minute.data(), &types[1], sizeof types[1]);
    CCutMajorIndexADLBBI indicator(nullptr, index, 23);
    if (indicator.TakeAnswer(minute.data(), minute.size())) indicator.OnCommData(&pushed, nullptr);
    SetRealTimeSizeFunction(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterMarket();
    // An exact copy, so that a read past the answer is caught.
    std::vector<uint8_t> answer(data, data + size);
    const CodeInfo key(0x1100, "1A0001");
    StockUserInfo* index = key.FindStock();
    for (int page : {0, kPageLeadingShanghai}) {
        CCutMajorIndexTrend trend(nullptr, index, page);
        if (trend.TakeTrendAnswer(answer.data(), answer.size()))
            trend.ApplyPush({trend.GetPointCount() + 2, 3000100, 10, 0, 0, 5, 1, 2});
    }
    for (int page : {21, 22, 23}) {
        CCutMajorIndexADLBBI indicator(nullptr, index, page);
        if (indicator.TakeAnswer(answer.data(), answer.size()))
            indicator.ApplyPush({indicator.GetPointCount() + 1, 3000100, 10, 0, 0, 1, 2, 3});
    }
    PushToIndexRegions(answer, index);
    if (answer.size() >= 16 && index) {
        // As the index's information list over a filled trend.
        std::vector<uint8_t> info = answer;
        std::memcpy(info.data() + 8, &index->codeInfo, sizeof(CodeInfo));
        CCutMajorIndexTrend trend(nullptr, index, 0);
        trend.TakeInfoAnswer(info.data(), info.size());
        for (int minute : {0, 5, 240}) trend.MarkListText(minute);
    }
    CCutMulIndex classified(nullptr, index);
    if (answer.size() >= 16) {
        // As the answer of the first classified index.
        std::vector<uint8_t> own = answer;
        std::memcpy(own.data() + 8, &classified.Slots()[0].instrument.codeInfo, sizeof(CodeInfo));
        classified.TakeAnswer(own.data(), own.size());
    }
    CCutStarField stars(nullptr);
    stars.TakeAnswer(answer.data(), answer.size());
    return 0;
}
