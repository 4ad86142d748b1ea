/*
 * Works out which instruments a batch of request packets is about, and adds a quote request for
 * the index bar's instruments to a batch. The first reads the codes back out of the raw packet
 * bytes and looks them up in the instrument tables under the init packet mutex. The second keeps
 * packets and lengths parallel, one length for each packet.
 */
#include "frame/frame_requests.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "chart/data_requests.h"
#include "common/stock_manager.h"
#include "frame/index_bar_store.h"
#include "grid/quote_table.h"
#include "qdata/init_packet_worker.h"
#include "shell/process_values.h"

namespace {

constexpr size_t kHeadSize = 20;
constexpr size_t kHeadCodeAt = 8;
constexpr size_t kCountAt = 16;

// Skips empty codes, codes the tables do not hold and instruments already listed. The caller holds
// the init packet mutex for the lookup.
void AddOnce(std::vector<StockUserInfo*>* targets, const CodeInfo& code) {
    if (code.IsEmpty()) return;
    StockUserInfo* found = FindStock(&code, false);
    if (found && std::find(targets->begin(), targets->end(), found) == targets->end())
        targets->push_back(found);
}

}  // namespace

int PrepareRequestTargets(const std::vector<RequestPacket>& packets,
                          const std::vector<int16_t>& lengths, int count,
                          std::vector<StockUserInfo*>* targets, const CodeInfo* request) {
    if (!targets) return 0;
    std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
    // A negative count becomes 0 before the cast; cast directly, -1 would turn into a huge number
    // and let all packets through.
    const size_t n = std::min({size_t(std::max(count, 0)), packets.size(), lengths.size()});
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* data = packets[i].get();
        const size_t length = lengths[i] > 0 ? size_t(lengths[i]) : 0;
        if (!data || length < kHeadSize) continue;
        CodeInfo code;
        // Copied out rather than cast, since the packet bytes need not be aligned for the type.
        std::memcpy(&code, data + kHeadCodeAt, sizeof code);
        AddOnce(targets, code);
        uint16_t codes = 0;
        std::memcpy(&codes, data + kCountAt, sizeof codes);
        for (size_t k = 0; k < codes; ++k) {
            const size_t at = kHeadSize + k * sizeof(CodeInfo);
            // The count comes from the packet, so each code must fit whole within the length; a
            // count of 5 with room for 3 yields 3.
            if (at + sizeof(CodeInfo) > length) break;
            std::memcpy(&code, data + at, sizeof code);
            AddOnce(targets, code);
        }
    }
    if (request) AddOnce(targets, *request);
    // Counts the whole list, including instruments that were there before the call.
    return int(targets->size());
}

// Returns the new number of packets in the batch, or 0 when nothing was added.
int AppendTickerRequest(std::vector<RequestPacket>* packets, std::vector<int16_t>* lengths) {
    if (!packets || !lengths) return 0;
    if (!shell::IsQuoteTickerOn()) return 0;
    std::vector<StockUserInfo*> instruments;
    for (StockUserInfo* s : GetIndexBarStore().instruments)
        if (s) instruments.push_back(s);
    if (instruments.empty()) return 0;
    int length = 0;
    RequestPacket packet = BuildQuoteRequest(instruments, NextRequestSequence(1), &length, 0, nullptr);
    // Lengths are stored as int16_t, so a packet above 32767 bytes is dropped instead of having
    // its length wrap.
    if (!packet || length <= 0 || length > INT16_MAX) return 0;
    packets->push_back(std::move(packet));
    lengths->push_back(int16_t(length));
    return int(packets->size());
}
