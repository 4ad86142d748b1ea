/*
 * Decides whether a received answer may go on to the decoders. CheckAnswerShape tests the head,
 * the group byte and the layouts known to FitsLayout; CheckAnswer then asks whether the requester
 * key at offset 4 still belongs to a live object. AcceptAnswer turns that into yes or no and
 * writes one log line per pair of fault and type. The list of requester lookups and the set of
 * logged pairs share one mutex.
 */
#include "frame/answer_check.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/live_objects.h"
#include "chart/chart_object.h"
#include "common/run_log.h"
#include "qdata/qx_disk.h"

namespace {

// Groups of the wire (high byte of the type).
constexpr uint8_t kFirstGroup = 0x01;
constexpr uint8_t kLastGroup = 0x0A;
constexpr uint8_t kLoginGroup = 0x01;
constexpr uint8_t kPushGroup = 0x0A;

constexpr size_t kTickSize = 24;
constexpr size_t kIndexRealTimeSize = 80;
constexpr size_t kCodeSize = 8;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Records counted at 16 and laid out from 20 in a fixed size.
bool FitsCountedRecords(const uint8_t* data, size_t length, size_t recordSize) {
    // The 16-bit count keeps the product small. With records from 20, three ticks of 24 bytes need
    // 92 bytes; a longer packet passes too.
    const size_t count = Get16(data + 16);
    return length >= kAnswerHeadSize + count * recordSize;
}

// Per instrument: code, u32 n, n ticks.
bool FitsTickPush(const uint8_t* data, size_t length) {
    // `at` never passes `length`: the caller has checked the head, and both steps below are tested
    // before `at` moves. The unsigned `length - at` therefore cannot wrap.
    size_t at = kAnswerHeadSize;
    for (size_t i = 0, count = Get16(data + 16); i < count; ++i) {
        if (length - at < kCodeSize + 4) return false;
        const size_t ticks = Get32(data + at + kCodeSize);
        at += kCodeSize + 4;
        // Dividing the bytes left, rather than multiplying n, keeps a huge n from overflowing.
        // With 60 bytes left, 60 / 24 gives 2, so n = 3 is refused.
        if (ticks > (length - at) / kTickSize) return false;
        at += ticks * kTickSize;
    }
    return true;
}

// Checks lower bounds only, so bytes after the expected layout are accepted. Called after the head
// length is known to be enough.
bool FitsLayout(uint16_t type, const uint8_t* data, size_t length) {
    switch (type) {
        case 0x0301:
            return length >= 44;
        case 0x0305: {
            if (length < 208) return false;
            // The count can be read only once 208 bytes are known to be there. Two ticks then need
            // 208 + 48 = 256 bytes.
            const size_t ticks = Get16(data + 204);
            return length >= 208 + ticks * kTickSize;
        }
        case 0x0304:
        case 0x0309:
            return length >= 190;
        case 0x0601:
        case 0x0603:
        case 0x0604:
            return FitsCountedRecords(data, length, kTickSize);
        case 0x0702:
        case 0x0703:
        case 0x0704:
        case 0x0705:
        case 0x0706:
            return length >= 16 + kIndexRealTimeSize;
        case 0x0A06:
            return FitsTickPush(data, length);
        default:
            return true;  // layouts read by their own decoders with their own checks
    }
}

// Guards both gLookups and gLogged.
std::mutex gLock;
std::vector<RequesterLookup> gLookups{
    [](uint32_t key) { return base::LookupLive<CQXBase>(key) != nullptr; },
    // Quote tables register their keys under their class name (the grid module's own kind).
    [](uint32_t key) { return base::LookupLiveObject(key, "CQXGridTable") != nullptr; }};
std::set<std::pair<AnswerFault, uint16_t>> gLogged;

}  // namespace

std::string_view AnswerFaultText(AnswerFault fault) {
    switch (fault) {
        case AnswerFault::kNone:
            return "ok";
        case AnswerFault::kTooShort:
            return "shorter than its head";
        case AnswerFault::kLengthMismatch:
            return "length does not fit its head";
        case AnswerFault::kUnknownType:
            return "unknown type";
        case AnswerFault::kNoRequester:
            return "requester no longer alive";
    }
    return "?";
}

// The length is tested before the type is read. The group is the high byte: type 0x0A06 has group
// 0x0A, the last one accepted.
AnswerFault CheckAnswerShape(const uint8_t* data, size_t length) {
    if (!data || length < kAnswerHeadSize) return AnswerFault::kTooShort;
    const uint16_t type = Get16(data);
    const uint8_t group = uint8_t(type >> 8);
    if (group < kFirstGroup || group > kLastGroup) return AnswerFault::kUnknownType;
    if (!FitsLayout(type, data, length)) return AnswerFault::kLengthMismatch;
    return AnswerFault::kNone;
}

void AddRequesterLookup(RequesterLookup lookup) {
    // IsLiveRequester calls each entry without testing it, so a null one must not get into the
    // list.
    if (!lookup) return;
    std::lock_guard<std::mutex> guard(gLock);
    gLookups.push_back(lookup);
}

bool IsLiveRequester(uint32_t key) {
    // Key 0 names no requester, so the lookups are not asked.
    if (key == 0) return false;
    std::vector<RequesterLookup> lookups;
    {
        // The list is copied under the lock and called without it, so a lookup that itself comes
        // back to this module cannot deadlock on gLock.
        std::lock_guard<std::mutex> guard(gLock);
        lookups = gLookups;
    }
    for (RequesterLookup lookup : lookups)
        if (lookup(key)) return true;
    return false;
}

AnswerFault CheckAnswer(const uint8_t* data, size_t length) {
    const AnswerFault shape = CheckAnswerShape(data, length);
    if (shape != AnswerFault::kNone) return shape;
    const uint8_t group = uint8_t(Get16(data) >> 8);
    // Pushes and login answers pass without a live requester. For the other groups the key at
    // offset 4 is readable because the shape check came first.
    if (group == kPushGroup || group == kLoginGroup) return AnswerFault::kNone;
    return IsLiveRequester(Get32(data + 4)) ? AnswerFault::kNone : AnswerFault::kNoRequester;
}

bool AcceptAnswer(const uint8_t* data, size_t length) {
    const AnswerFault fault = CheckAnswer(data, length);
    if (fault == AnswerFault::kNone) return true;
    // A packet too short to hold a type is logged as type 0.
    const uint16_t type = (data && length >= 2) ? Get16(data) : 0;
    bool first;
    {
        std::lock_guard<std::mutex> guard(gLock);
        // insert reports true only for a new pair, so a fault repeated for the same type is
        // dropped silently. The log line is written after the lock is released.
        first = gLogged.insert({fault, type}).second;
    }
    if (first) {
        char text[128];
        std::snprintf(text, sizeof text, "answer 0x%04X of %zu bytes dropped: ", type, length);
        AppendRunLogLine(std::string(text) + std::string(AnswerFaultText(fault)));
    }
    return false;
}

// After this, pairs that were already reported are logged once more.
void ResetAnswerFaultLog() {
    std::lock_guard<std::mutex> guard(gLock);
    gLogged.clear();
}
