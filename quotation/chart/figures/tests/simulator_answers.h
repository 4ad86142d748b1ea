// The exchange simulator's answers and pushes, made in the test's own process over the code
// tables of its initialisation answer, for the right-side tables.
#pragma once

#include "chart/frame_host.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "figures_test_env.h"
#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"

namespace figures_test {

using quote_server::Bytes;

// Builds request packets in memory, passes them to an in-process exchange model and hands the
// answer bytes to the tests. The fixture first feeds the initialisation answer to the code tables,
// since gold can be looked up only after that. Answers, pushes and expected quotes all use this
// one fixed second, 10:15:30 or 36930 seconds into the day, so values read from the model can be
// compared with those in the packets.
inline constexpr int kSimulatorSecond = 10 * 3600 + 15 * 60 + 30;

// A request of the current sequence, so that its answer is current.
inline Bytes SimulatorRequest(uint16_t type, const CodeInfo& head, const std::vector<CodeInfo>& codes,
                              const Bytes& body = {}) {
    // The header is 20 bytes: type at 0, sequence at 2, head code at 8, count at 16. Codes follow
    // at 8 bytes each, then the body, so two codes and no body make 36 bytes.
    Bytes r(20, 0);
    std::memcpy(r.data(), &type, 2);
    r[2] = uint8_t(NextRequestSequence(0));
    std::memcpy(r.data() + 8, &head, 8);
    const int16_t count = int16_t(codes.size());
    std::memcpy(r.data() + 16, &count, 2);
    for (const CodeInfo& c : codes)
        r.insert(r.end(), reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + 8);
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

class SimulatorAnswersTest : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        quote_server::SimOptions options;
        options.liveClock = false;
        options.startSecond = kSimulatorSecond;
        model_ = std::make_unique<quote_server::ExchangeModel>(options);
        answers_ = std::make_unique<quote_server::ExchangeAnswers>(*model_);
        const Bytes init = One(SimulatorRequest(quote_server::kInitRequestType, CodeInfo(), {}));
        ASSERT_EQ(ProcessCodeTablePacket(reinterpret_cast<const char*>(init.data()), init.size(), nullptr), 4);
        gold_ = FindStock(&kGold, false);
        ASSERT_NE(gold_, nullptr);
        view_.SetFrame(&frame_);
    }
    // Keeps the first answer only; no answer gives empty bytes, which callers should check for.
    Bytes One(const Bytes& request) {
        const std::vector<Bytes> out = answers_->Answer(request, kSimulatorSecond, &subscription_);
        return out.empty() ? Bytes() : out.front();
    }
    // The push of the given type for a subscription of the codes.
    Bytes Push(const std::vector<CodeInfo>& codes, uint16_t type = quote_server::kTypeCommonPush) {
        // This request registers the codes in subscription_, which Pushes reads next; its direct
        // answer is dropped.
        answers_->Answer(SimulatorRequest(quote_server::kTypeCommonPush, CodeInfo(), codes), kSimulatorSecond,
                         &subscription_);
        for (const Bytes& p : answers_->Pushes(subscription_, kSimulatorSecond)) {
            uint16_t t;
            std::memcpy(&t, p.data(), 2);
            if (t == type) return p;
        }
        return {};
    }
    // The code must be one the model holds, because the result of Find is dereferenced at once.
    quote_server::SimQuote QuoteOf(const CodeInfo& code) const {
        return model_->QuoteAt(*model_->Find(reinterpret_cast<const uint8_t*>(&code)), kSimulatorSecond);
    }
    std::string Price(int32_t value, int32_t reference) const {
        return FormatValueText(value, reference, std::max(1, GetStockPriceUnit(&gold_->codeInfo)),
                               int16_t(GetStockDecimals(&gold_->codeInfo)), 0);
    }
    // Built from b's own pointer, so b has to outlive the result.
    static CommData Data(const Bytes& b) { return CommData{b.data(), int32_t(b.size())}; }

    const CodeInfo kGold{0x6101, "AU9999"};
    const CodeInfo kDeferred{0x6102, "AGTD"};
    const CodeInfo kIndex{0x1100, "1A0001"};
    // Declared before answers_, which is built over it: members are destroyed in reverse order, so
    // the answers go first.
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::unique_ptr<quote_server::ExchangeAnswers> answers_;
    quote_server::Subscription subscription_;
    const StockUserInfo* gold_ = nullptr;
    CQXBaseMainFrame frame_;
    TestView view_;
};

}  // namespace figures_test
