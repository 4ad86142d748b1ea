// The packets of the data interface window.
#include "comm/ui/data_interface_packets.h"

#include <cstring>

#include "comm/ui/data_interface_handover.h"
#include "comm/wire_bytes.h"
#include "common/info_provider.h"
#include "common/stock_manager.h"

namespace commui {
namespace {

using comm::GetI32;
using comm::GetU16;
using comm::PutU16;
using comm::PutU32;

// Builds the requests for code tables, realtime quotes and information files, and reads the
// answers to the last two. The first two requests are a zeroed head, with the packet type at byte
// 0 and a count at byte 16, followed by fixed-size entries; the file request is a filled
// InfoRequest. The readers check lengths before they return pointers into the caller's packet,
// which therefore has to outlive the result.
constexpr size_t kInitBodyUnit = 8;
constexpr size_t kInitBodyHeadUnits = 2;
constexpr size_t kInfoAnswerPathAt = 224;
constexpr size_t kInfoAnswerPathWidth = 192;
constexpr size_t kInfoAnswerLengthAt = 416;

}  // namespace

// 0 stands for no particular category, and BuildInitRequest then leaves out its category filter.
int16_t InitCategoryOfServer(int32_t serverCode) {
    switch (serverCode) {
        case 258:
            return kCategoryStock;
        case 263:
            return kCategoryHongKong;
        case 264:
            return kCategoryFutures;
        case 265:
            return kCategoryForex;
        case 266:
            return kCategoryFutures2;
        default:
            return 0;
    }
}

// Takes the bourses from the tables now in memory and sends each one's image crc as the version of
// its entry.
std::vector<uint8_t> BuildInitRequest(int32_t serverCode) {
    const int16_t category = InitCategoryOfServer(serverCode);
    std::vector<MarketInitEntry> entries;
    ForEachBourse([&](CQXBourseInfo& bourse) {
        if (bourse.bourseCode == kBourseBlock || bourse.bourseCode == kBourseFormerName) return;
        if (bourse.ValidTypeCount() == 0) return;
        if (category != 0 && GetMarketCategory(uint16_t(bourse.bourseCode)) != category) return;
        entries.push_back({uint16_t(bourse.bourseCode), 0, bourse.image.crc});
    });
    std::vector<uint8_t> request(kInitEntriesOffset + entries.size() * sizeof(MarketInitEntry), 0);
    PutU16(request.data(), kPacketInit);
    // The head counts 8-byte units including two ahead of the entries, while the field after the
    // head counts entries alone: five bourses give 7 here and 5 there.
    PutU16(request.data() + 16, uint16_t(entries.size() + kInitBodyHeadUnits));
    PutU32(request.data() + kQuoteHeadSize, uint32_t(entries.size()));
    uint8_t* at = request.data() + kInitEntriesOffset;
    for (const MarketInitEntry& e : entries) {
        PutU16(at, e.market);
        PutU32(at + 4, uint32_t(e.version));
        // The buffer was sized with sizeof(MarketInitEntry), so that struct has to stay 8 bytes
        // long for this step to match.
        at += kInitBodyUnit;
    }
    return request;
}

// CodeInfo goes out as it lies in memory, so its layout is part of the packet format. Bad input
// gives an empty vector, which SendOnQuoteConnection refuses to send.
std::vector<uint8_t> BuildRealtimeRequest(const CodeInfo* codes, int count) {
    if (codes == nullptr || count <= 0) return {};
    std::vector<uint8_t> request(kQuoteHeadSize + size_t(count) * sizeof(CodeInfo), 0);
    PutU16(request.data(), kPacketRealtime);
    PutU16(request.data() + 16, uint16_t(count));
    std::memcpy(request.data() + kQuoteHeadSize, codes, size_t(count) * sizeof(CodeInfo));
    return request;
}

// Prefix and name are joined without a separator, so the prefix has to bring its own.
std::vector<uint8_t> BuildInfoFileRequest(std::string_view prefix, std::string_view name) {
    InfoRequest r{};
    r.type = kPacketInfoFile;
    r.value = 1;
    r.serverType = 1 << 2;
    r.entryCount = 50;
    std::string path = std::string(prefix) + std::string(name);
    // One byte is kept back so that the zeroed struct still ends the path with a NUL.
    if (path.size() > sizeof r.path - 1) path.resize(sizeof r.path - 1);
    std::memcpy(r.path, path.data(), path.size());
    std::vector<uint8_t> request(sizeof r);
    std::memcpy(request.data(), &r, sizeof r);
    return request;
}

// The count is read as signed, so values from 0x8000 up are refused along with 0. Whether the
// records really fit is left to RealtimeHandoverText.
bool ReadRealtimeAnswer(const uint8_t* answer, size_t length, RealtimeAnswer* out) {
    if (answer == nullptr || length < kQuoteHeadSize) return false;
    const int count = int16_t(GetU16(answer + 16));
    if (count <= 0) return false;
    out->count = count;
    out->records = answer + kQuoteHeadSize;
    out->length = length - kQuoteHeadSize;
    return true;
}

// On failure fault holds the reason, and out may already be partly filled, so use out only after
// true.
bool ReadInfoFileAnswer(const uint8_t* answer, size_t length, InfoFileAnswer* out,
                        std::string* fault) {
    if (answer == nullptr || length < kInfoAnswerDataOffset) {
        *fault = "应答过短";
        return false;
    }
    const int32_t size = GetI32(answer + kInfoAnswerLengthAt);
    // The negative test has to come before the cast to size_t, and the length test above keeps the
    // subtraction from wrapping. With 100 data bytes present, a size of 100 passes and 101 fails.
    if (size < 0 || size_t(size) > length - kInfoAnswerDataOffset) {
        *fault = "数据长度不符";
        return false;
    }
    const char* path = reinterpret_cast<const char*>(answer + kInfoAnswerPathAt);
    // The path field runs from 224 to 416, where the length begins; a path that fills it has no
    // terminator.
    out->path.assign(path, strnlen(path, kInfoAnswerPathWidth));
    if (!InformationFileName(out->path, &out->name)) {
        *fault = "文件名无效";
        return false;
    }
    out->data = std::string_view(reinterpret_cast<const char*>(answer + kInfoAnswerDataOffset),
                                 size_t(size));
    return true;
}

}  // namespace commui
