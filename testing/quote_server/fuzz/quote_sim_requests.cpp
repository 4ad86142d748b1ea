// The exchange simulator's reading of the client's requests (single packets and batches).
#include <cstddef>
#include <cstdint>

#include "quote_server/exchange_answers.h"
#include "quote_server/exchange_model.h"

// Feeds arbitrary bytes to the simulator as one request, then builds the pushes for whatever that
// request subscribed to. Model and answers are built once; the subscription is new for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const quote_server::ExchangeModel model([] {
        quote_server::SimOptions o;
        o.historyDays = 5;
        o.startSecond = 10 * 3600;
        // Fixes the clock at 10:00, so an input gives repeatable results.
        o.liveClock = false;
        return o;
    }());
    static const quote_server::ExchangeAnswers answers(model);
    quote_server::Subscription subscription;
    answers.Answer(quote_server::Bytes(data, data + size), model.NowSecond(), &subscription);
    answers.Pushes(subscription, model.NowSecond());
    return 0;
}
