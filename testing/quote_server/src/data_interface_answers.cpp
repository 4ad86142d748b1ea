/*
 * Answers two request types from data the test supplies: real-time records looked up by their
 * 8-byte key, and files looked up by path. DataInterfaceAnswers wraps that data in a callback with
 * the signature of Scenario::onRequest; the callback reads the type from the payload, sends a
 * frame built by RealtimeAnswer or InfoFileAnswer, and returns whether it took the request.
 * RealtimeRecord makes records whose first 8 bytes are the key the callback compares.
 */
#include "quote_server/data_interface_answers.h"

#include <algorithm>
#include <cstring>

namespace quote_server {
namespace {

constexpr uint16_t kRealtimeRequest = 0x0201;
constexpr uint16_t kInfoFileRequest = 0x0503;
constexpr size_t kHead = 20;
constexpr size_t kInfoRequestSize = 420;

void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint16_t Get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

Bytes RealtimeRecord(uint16_t market, const std::string& code, size_t size, int32_t base) {
    Bytes r(size, 0);
    // Each 4-byte field holds its own offset plus base, so a misread field shows up by its value:
    // with base 1000 the field at 12 is 1012. Bytes 8 to 11 stay zero.
    for (size_t off = 12; off + 4 <= size; off += 4) {
        const int32_t v = int32_t(off) + base;
        std::memcpy(r.data() + off, &v, 4);
    }
    // The key is written without a look at size, so size must be at least 8. Codes longer than 6
    // characters are cut, shorter ones padded with zeros.
    Put16(r.data(), market);
    std::memset(r.data() + 2, 0, 6);
    std::memcpy(r.data() + 2, code.data(), std::min<size_t>(code.size(), 6));
    return r;
}

Bytes RealtimeAnswer(uint16_t type, int16_t count, const std::vector<Bytes>& records) {
    Bytes a(kHead, 0);
    Put16(a.data(), type);
    // The count is written as given and is not compared with records.size().
    Put16(a.data() + 16, uint16_t(count));
    for (const Bytes& r : records) a.insert(a.end(), r.begin(), r.end());
    return a;
}

Bytes InfoFileAnswer(const Bytes& request, const std::string& data) {
    Bytes a(kInfoRequestSize + data.size(), 0);
    // A request too short to copy from gives an all-zero answer of full length, without the data.
    if (request.size() < kInfoRequestSize) return a;
    std::memcpy(a.data(), request.data(), kHead);
    // From here the request's fields move 4 bytes forward (36 to 32, 164 to 160, 228 to 224),
    // which leaves 416 to 419 for the data length.
    std::memcpy(a.data() + 32, request.data() + 36, 128);
    std::memcpy(a.data() + 160, request.data() + 164, 64);
    std::memcpy(a.data() + 224, request.data() + 228, 192);
    const uint32_t n = uint32_t(data.size());
    std::memcpy(a.data() + 416, &n, 4);
    std::memcpy(a.data() + kInfoRequestSize, data.data(), data.size());
    return a;
}

std::function<bool(Connection&, const Message&)> DataInterfaceAnswers(DataInterfaceData data) {
    // The callback owns a copy of the data and only reads it.
    return [data](Connection& c, const Message& m) {
        const Bytes& p = m.payload;
        if (p.size() < kHead) return false;
        const uint16_t type = Get16(p.data());
        if (type == kRealtimeRequest) {
            const int count = int16_t(Get16(p.data() + 16));
            std::vector<Bytes> found;
            // Stops at the first code that is not wholly in the payload: count 3 in 40 bytes reads
            // two codes.
            for (int i = 0; i < count && kHead + 8 * size_t(i + 1) <= p.size(); ++i) {
                const uint8_t* code = p.data() + kHead + 8 * size_t(i);
                for (const Bytes& r : data.records) {
                    if (r.size() >= 8 && std::memcmp(r.data(), code, 8) == 0) found.push_back(r);
                }
            }
            c.SendFrame(RealtimeAnswer(kRealtimeRequest, int16_t(found.size()), found));
            return true;
        }
        if (type == kInfoFileRequest && p.size() >= kInfoRequestSize) {
            // The path may fill all 192 bytes without a terminator, hence strnlen.
            const char* path = reinterpret_cast<const char*>(p.data() + 228);
            auto it = data.files.find(std::string(path, strnlen(path, 192)));
            // An unknown path gets no answer, yet the request still counts as handled.
            if (it != data.files.end()) c.SendFrame(InfoFileAnswer(p, it->second));
            return true;
        }
        return false;
    };
}

}  // namespace quote_server
