// The floating profit calculator's history file (*.ykh) and its quote answer, from damaged bytes.
// A book that reads must write the same book back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/floating_profit_book.h"

namespace {

int Records(const CodeInfo& code) {
    const uint16_t market = code.marketType;
    return (market & 0xF000) == 0x6000 ? 40 : (market & 0x0F00) == 0x0100 ? 8 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    YkBook book;
    if (book.Deserialize(bytes)) {
        YkBook again;
        if (!again.Deserialize(book.Serialize()) || again.positions.size() != book.positions.size()) abort();
        for (const YkQuote& quote : ReadYkQuoteAnswer(data, size, &Records))
            book.ApplyLatestPrice(quote.key, quote.latestPrice);
        (void)book.SummaryText();
        book.UpdateRemainingFunds();
    } else if (!book.positions.empty()) {
        abort();
    }
    (void)ReadYkQuoteAnswer(data, size, &Records);
    return 0;
}
