// A 6002 query reply's body as the query windows read it: the page list from its page count and
// current page, and its rows against the shown fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "trading/packet.h"
#include "trading/reports/query_base.h"
#include "trading/trans_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    trading::CPairPacket body;
    if (body.ParseBodyText(std::string(reinterpret_cast<const char*>(data), size)) != 0) return 0;
    trading::Rsp6002Query reply;
    trading::DecodeResponse(reply, body);
    const std::vector<std::string> pages = trading::reports::PageEntries(reply.page_count);
    if (pages.empty() || pages.size() > size_t(trading::reports::kMaxListedPages)) abort();
    volatile size_t sink = 0;
    for (size_t r = 0; r < reply.alm_result.size(); ++r) {
        const trading::ArrayListMsg row = reply.alm_result.GetValue(r);
        for (size_t j = 0; j < row.size(); ++j) sink = sink + row.GetStringEx(j).size();
    }
    return 0;
}
