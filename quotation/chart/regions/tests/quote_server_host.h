// The test quote server in the test's own process: a page-frame host whose packet sender hands
// each request container to the exchange simulator and keeps its answers, the simulator's
// markets entered into the instrument tables, and delivery of answers and pushes to a view's
// objects as the page frame does it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"

namespace regions_test {

// Requests are answered at once inside SendQuotePacket, but the answers wait in pending_ until
// DeliverAnswers, so a test decides when the view's objects see them. Answering also updates
// subscription_, which Push reads later. The markets go into shared tables that the destructor
// empties, so two of these must not live at the same time.
class SimulatedExchange : public CQXBaseMainFrame {
  public:
    // The time is in seconds since midnight: the default 10 * 3600 + 30 * 60 is 37800, or 10:30.
    // The live clock is off, so time moves only when Push sets it.
    explicit SimulatedExchange(int second = 10 * 3600 + 30 * 60) : second_(second) {
        quote_server::SimOptions options;
        options.liveClock = false;
        options.startSecond = second;
        model_ = std::make_unique<quote_server::ExchangeModel>(options);
        answers_ = std::make_unique<quote_server::ExchangeAnswers>(*model_);
        RegisterMarkets();
        SetRealTimeSizeFunction(&RealTimeSize);
    }
    ~SimulatedExchange() override {
        SetRealTimeSizeFunction(nullptr);
        // Waiting batches can still name instruments, so they are cancelled before the tables
        // holding those instruments are freed.
        CancelPendingBatches();
        FreeAllBourses();
    }

    int SendQuotePacket(const uint8_t* data, int length, uint32_t, int) override {
        const quote_server::Bytes request(data, data + length);
        // One container can bring several answers, while sent counts containers. WaitForRequests
        // therefore counts sendings and says nothing about how many answers came.
        for (auto& a : answers_->Answer(request, second_, &subscription_)) pending_.push_back(a);
        ++sent;
        return 1;
    }

    // The page's instruments whose pushes the batches subscribe: the view's current one.
    int BroadcastViewRequests(std::vector<StockUserInfo*>* instruments, int,
                              std::vector<RequestPacket>*, std::vector<int16_t>*) override {
        if (page && page->GetCurrentStock()) instruments->push_back(page->GetCurrentStock());
        return int(instruments->size());
    }
    CQXView* page = nullptr;

    // Waits for the batch timer to send what the objects asked for.
    bool WaitForRequests(int count = 1) {
        // The count is a running total since construction, so a test waiting for a further request
        // passes sent + 1. An empty batch queue is required too, or a second batch could still be
        // on its way.
        return ui::test::PumpUntil([&] { return sent >= count && PendingBatchCount() == 0; },
                                   3000);
    }
    // Hands every answer received to the object that asked for it (local: as the local store's).
    void DeliverAnswers(CQXView* view, bool local = false) {
        std::vector<quote_server::Bytes> answers;
        // Taking the list out first keeps the loop valid when an object reacts to its answer with
        // a new request: that answer lands in the emptied pending_ and waits for the next call.
        answers.swap(pending_);
        for (const auto& a : answers) {
            CommData data{a.data(), int32_t(a.size()), local};
            DeliverAnswer(data, view);
        }
    }
    // Moves the simulated clock and pushes the quotes to the object.
    void Push(int second, CQXBase* object, CQXView* view) {
        second_ = second;
        pushes = 0;
        for (const auto& a : answers_->Pushes(subscription_, second)) {
            ++pushes;
            // The record only points into the answer's bytes, which live until the loop moves on.
            CommData data{a.data(), int32_t(a.size())};
            object->OnCommData(&data, view);
        }
    }
    const quote_server::ExchangeModel& Model() const { return *model_; }
    StockUserInfo* Instrument(uint16_t market, const char* code) {
        const CodeInfo key(market, code);
        return FindStock(&key, false);
    }
    int second() const { return second_; }
    int sent = 0;
    int pushes = 0;
    size_t Subscribed() const { return subscription_.instruments.size(); }

  private:
    static int RealTimeSize(const CodeInfo& code) {
        const uint16_t market = code.marketType;
        // Markets 0x6100 to 0x61FF use the stock record: 0x6101 gets its size, 0x6201 gets 0.
        return market >= 0x6100 && market < 0x6200 ? int(quote_server::RecordSize(
                                                         quote_server::RecordLayout::kStock))
                                                   : 0;
    }
    void RegisterMarkets() {
        for (const quote_server::InitMarket& m : model_->markets()) {
            auto bourse = std::make_unique<CQXBourseInfo>(int16_t(m.market));
            int count = 0;
            for (const auto& t : m.types) count += int(t.instruments.size());
            StockArray* array = bourse->PrepareInstruments(count);
            // The position runs on across the sub-types because they share one array: sub-types of
            // 3 and 2 instruments get firstPos 0 and 3.
            int at = 0;
            bourse->image.typeCount = int16_t(m.types.size());
            bourse->image.tradeDate = m.date;
            for (size_t ti = 0; ti < m.types.size() && ti < 16; ++ti) {
                const quote_server::InitSubType& t = m.types[ti];
                MarketTypeInfo& type = bourse->image.types[ti];
                std::strncpy(type.name, t.name.c_str(), sizeof type.name - 1);
                type.marketType = t.market;
                type.priceUnit = t.priceUnit;
                type.decimals = t.decimals;
                type.firstPos = int16_t(at);
                type.stockCount = int16_t(t.instruments.size());
                for (auto& s : type.sessions) s = {-1, -1};
                int total = 0;
                for (size_t k = 0; k < t.sessions.size() && k < 11; ++k) {
                    type.sessions[k] = {t.sessions[k].open, t.sessions[k].close};
                    // Only trading time counts, not the break: sessions 570-690 and 780-900 give
                    // 120 + 120 = 240 minutes.
                    total += t.sessions[k].close - t.sessions[k].open;
                }
                type.totalMinutes = int16_t(total);
                for (const auto& i : t.instruments) {
                    StockUserInfo* s = (*array)[size_t(at)].get();
                    s->codeInfo = CodeInfo(t.market, i.code.c_str());
                    std::memcpy(s->name, i.name.c_str(), std::min(i.name.size(), sizeof s->name));
                    s->prevClose = i.prevClose;
                    bourse->AddToMaps(i.code, i.name, "", at);
                    ++at;
                }
            }
            bourse->SetStockCount(count);
            RegisterBourseInfo(bourse);
        }
    }

    int second_;
    // Declared before answers_, which is built over it, so that it is also destroyed after it.
    std::unique_ptr<quote_server::ExchangeModel> model_;
    std::unique_ptr<quote_server::ExchangeAnswers> answers_;
    quote_server::Subscription subscription_;
    std::vector<quote_server::Bytes> pending_;
};

}  // namespace regions_test
