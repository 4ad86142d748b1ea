/*
 * Lays daily bars out as a byte block, and wraps a byte block into a request that goes out through
 * the active main frame. Both layouts start with a zero-filled head of the same size, whose fields
 * Put writes at fixed offsets. SendBarUpload lets BuildUploadRequest add the head and padding, and
 * takes an empty packet from it as the sign that the body was refused.
 */
#include "data_ui/bar_upload_packet.h"

#include <cstring>

#include "chart/frame_host.h"
#include "common/config_store.h"
#include "qdata/local_files.h"
#include "shell/main_frame.h"

namespace {

constexpr size_t kCountAt = 8;
constexpr size_t kKindAt = 10;
constexpr size_t kCodeAt = 12;
constexpr size_t kLengthAt = 4;
constexpr size_t kMarkAt = 16;
constexpr size_t kOptionAt = 18;
constexpr uint16_t kUploadMark = 0xFFFF;

template <typename T>
void Put(std::vector<uint8_t>* out, size_t at, const T& value) {
    std::memcpy(out->data() + at, &value, sizeof value);
}

}  // namespace

std::vector<uint8_t> BuildBarUploadBody(const CodeInfo& code, uint16_t kind, const std::vector<StockDay>& bars) {
    // The count is a 16-bit word: more bars than it holds are not sent.
    const size_t count = bars.size() > UINT16_MAX ? UINT16_MAX : bars.size();
    std::vector<uint8_t> body(kUploadHeadSize + kStoredBarSize * count, 0);
    Put(&body, kCountAt, uint16_t(count));
    Put(&body, kKindAt, kind);
    Put(&body, kCodeAt, code);
    for (size_t i = 0; i < count; ++i) Put(&body, kUploadHeadSize + kStoredBarSize * i, ToStoredStockDay(bars[i]));
    return body;
}

std::vector<uint8_t> BuildUploadRequest(uint16_t type, const uint8_t* body, size_t length, uint16_t option) {
    // The upper limit keeps the rounded size within 32 bits and lets the head's length field hold
    // the value.
    if (!body || length < 1 || length > UINT32_MAX - kUploadUnit) return {};
    // Rounds up to whole units: one byte over a unit takes two units, an exact multiple gets no
    // padding.
    const size_t padded = (length + kUploadUnit - 1) / kUploadUnit * kUploadUnit;
    std::vector<uint8_t> packet(kUploadHeadSize + padded, 0);
    Put(&packet, 0, type);
    Put(&packet, kLengthAt, uint32_t(length));
    Put(&packet, kMarkAt, kUploadMark);
    Put(&packet, kOptionAt, option);
    std::memcpy(packet.data() + kUploadHeadSize, body, length);
    return packet;
}

bool SendBarUpload(uint16_t type, const uint8_t* body, size_t length, uint16_t option) {
    const std::vector<uint8_t> packet = BuildUploadRequest(type, body, length, option);
    auto* frame = dynamic_cast<CQXBaseMainFrame*>(shell::GetActiveChildFrame());
    if (packet.empty() || !frame || packet.size() > size_t(INT32_MAX)) return false;
    return frame->SendQuotePacket(packet.data(), int(packet.size()), 0, GetDataServerType()) != 0;
}
