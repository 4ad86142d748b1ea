/*
 * Builds request packets, joins them into containers for the main frame, and finds its way through
 * the answers. SendDataRequests copies the caller's packets into a batch that goes out at once or
 * waits for a timer; either way it ends in SendRequestContainer, which can add lists of codes for
 * pushes. An answer is matched by its sequence byte or its requester key, and the CQXBase methods
 * then walk its blocks for one instrument. The sequence counter, timing switch, record size
 * function and waiting batches are shared by the whole process, with no locking here.
 */
#include "chart/data_requests.h"

#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

#include "base/clock.h"
#include "base/live_objects.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "ui/window.h"

namespace {

int8_t g_sequence = 0;
uint8_t g_lineTiming = 0;
// While this is unset every record size is 0, which ends the walk in FindStockRealTime at its
// first block.
RealTimeSizeFunction g_realTimeSize = nullptr;

// Packet lengths travel as 16-bit slots, so a push packet lists at most this many codes.
constexpr size_t kMaxPushCodes = (32767 - kRequestHeadSize - kCodeSize) / kCodeSize;

// Numbers in packets are little-endian and are put together byte by byte, so neither alignment nor
// host byte order matters: bytes 01 0A read as 0x0A01.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Copied out with memcpy because a block may start at an unaligned address. The caller has to
// check that enough bytes remain.
CodeInfo CodeAt(const uint8_t* p) {
    CodeInfo code;
    std::memcpy(&code, p, sizeof code);
    return code;
}

// packets and lengths run in parallel: entry i of one belongs to entry i of the other.
struct RequestGroup {
    int sequence = 0;
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    bool withPushes = true;
    uint32_t flags = 0;
    int serverKind = 1;
};

struct RequestBatch {
    uint32_t flags = 0;
    int32_t replyOption = 0;
    std::map<uint16_t, RequestGroup> groups;
    std::vector<StockUserInfo*> instruments;

    // The requester key of the first packet of the first group, 0 without one.
    uint32_t FirstKey() const {
        // The key occupies bytes 4 to 7, so a packet shorter than 8 bytes is passed over and the
        // next one can supply it.
        for (const auto& [key, group] : groups)
            for (size_t i = 0; i < group.packets.size(); ++i)
                if (group.packets[i] && group.lengths[i] >= 8) return Get32(group.packets[i].get() + 4);
        return 0;
    }
};

// The timer window and the batches waiting on it, each under its own timer id.
struct PendingBatches {
    ui::Window window;
    std::map<uintptr_t, std::unique_ptr<RequestBatch>> byTimer;
    // Id of the batch added last while it still waits, otherwise 0. Ids start at 1, which keeps 0
    // free for this meaning.
    uintptr_t latest = 0;
    uintptr_t nextId = 1;
};

PendingBatches& Pending() {
    static PendingBatches* pending = new PendingBatches;  // lives to the end of the process
    return *pending;
}

// Has to run before a timer is set, since the timers hang on this window. Later calls keep the
// existing window.
void EnsureTimerWindow() {
    PendingBatches& p = Pending();
    if (!p.window.GetSafeHwnd()) p.window.CreateMessageOnly(nullptr, "");
}

// Without a main frame the packet is dropped and the result is 0.
int SendQuotePacket(const uint8_t* data, int length, uint32_t flags, int serverKind) {
    CQXBaseMainFrame* host = GetBaseMainFrame(nullptr);
    return host ? host->SendQuotePacket(data, length, flags, serverKind) : 0;
}

// kSendNoPushReset overrides the group and leaves its push lists out, and kSendReplyOptionOne
// replaces the option gathered from the packets with 1.
void SendGroup(const RequestBatch& batch, RequestGroup& group) {
    const bool pushes = (batch.flags & kSendNoPushReset) ? false : group.withPushes;
    const int reply = (batch.flags & kSendReplyOptionOne) ? 1 : batch.replyOption;
    SendRequestContainer(group.sequence, group.packets, group.lengths, batch.instruments, pushes,
                         group.flags, 1, reply, nullptr);
}

void SendBatch(RequestBatch& batch) {
    for (auto& [key, group] : batch.groups) SendGroup(batch, group);
}

void OnBatchTimer(ui::HWND hwnd, ui::UINT, uintptr_t id, uint32_t) {
    // Each batch is sent once, so its timer is stopped before anything else, even if the batch is
    // no longer listed.
    ui::KillTimer(hwnd, id);
    PendingBatches& p = Pending();
    auto it = p.byTimer.find(id);
    if (it == p.byTimer.end()) return;
    // The batch leaves the map before it is sent, so code run by the send sees a list without it
    // and cannot cancel it halfway.
    std::unique_ptr<RequestBatch> batch = std::move(it->second);
    p.byTimer.erase(it);
    // Only the latest batch's own expiry ends its turn as the latest: a newer batch of the same
    // requester must still be able to replace the newer one.
    if (p.latest == id) p.latest = 0;
    SendBatch(*batch);
}

// The batch is discarded unsent together with its copied packets.
void CancelBatch(uintptr_t id) {
    PendingBatches& p = Pending();
    ui::KillTimer(p.window.GetSafeHwnd(), id);
    p.byTimer.erase(id);
    if (p.latest == id) p.latest = 0;
}

RequestPacket BuildPush(uint16_t type, const std::vector<StockUserInfo*>& instruments, int sequence,
                        int16_t* length, int serverKind,
                        bool (*accept)(const StockUserInfo&)) {
    // These point into the instruments' own code fields, so the instruments must stay alive until
    // the codes have been copied below.
    std::vector<const CodeInfo*> codes;
    for (StockUserInfo* s : instruments) {
        if (!s || (accept && !accept(*s))) continue;
        bool seen = false;
        for (const CodeInfo* c : codes)
            if (IsSameCode(c, &s->codeInfo)) {
                seen = true;
                break;
            }
        // Repeated codes are listed once, and codes beyond the limit are left out without notice.
        // The limit keeps the packet size within the int16_t that reports it.
        if (!seen && codes.size() < kMaxPushCodes) codes.push_back(&s->codeInfo);
    }
    // There is room for one code more than is listed, and it stays zero: three codes take the head
    // plus four code sizes. The size is therefore above zero even with no codes at all.
    const size_t size = kRequestHeadSize + kCodeSize * codes.size() + kCodeSize;
    RequestPacket packet(new uint8_t[size]());
    uint8_t* p = packet.get();
    Put16(p, type);
    p[2] = uint8_t(sequence);
    // The server kind sits above the lowest two bits, which SendDataRequests reads as the reply
    // option.
    p[3] = uint8_t(serverKind * 4);
    Put16(p + 16, uint16_t(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i)
        std::memcpy(p + kRequestHeadSize + kCodeSize * i, codes[i], kCodeSize);
    if (length) *length = int16_t(size);
    return packet;
}

bool AcceptDeferred(const StockUserInfo& s) {
    return IsDeferredPushCode(s.codeInfo.marketType, s.codeInfo.code);
}

// The instrument an answer walk looks for: the given one, else the object's own.
const StockUserInfo* WalkTarget(const CQXBase& object, const StockUserInfo* given) {
    return given ? given : object.GetStock();
}

// The block count of an answer, 0 when the head is incomplete.
uint32_t BlockCount(const CommData& answer) {
    if (!answer.data || answer.length < int32_t(kRequestHeadSize)) return 0;
    return Get32(answer.data + 16);
}

}  // namespace

int8_t NextRequestSequence(int step) {
    // Added as unsigned bytes so that the counter wraps without signed overflow: 127 plus 1 gives
    // -128. A step of 0 just reads the current value.
    g_sequence = int8_t(uint8_t(g_sequence) + uint8_t(step));
    return g_sequence;
}

uint8_t& LineTimingSwitch() { return g_lineTiming; }

void SetRealTimeSizeFunction(RealTimeSizeFunction f) { g_realTimeSize = f; }
int RealTimeRecordSize(const CodeInfo& code) { return g_realTimeSize ? g_realTimeSize(code) : 0; }

int PendingBatchCount() { return int(Pending().byTimer.size()); }

void CancelPendingBatches() {
    // The ids are collected first because CancelBatch erases from the map, which would invalidate
    // the iterator of a loop over it.
    std::vector<uintptr_t> ids;
    for (auto& [id, batch] : Pending().byTimer) ids.push_back(id);
    for (uintptr_t id : ids) CancelBatch(id);
}

RequestPacket BuildPushRequest(const std::vector<StockUserInfo*>& instruments, int sequence,
                               int16_t* length, int serverKind) {
    return BuildPush(kPushRealTimeType, instruments, sequence, length, serverKind, nullptr);
}

RequestPacket BuildPushRequestA02(const std::vector<StockUserInfo*>& instruments, int sequence,
                                  int16_t* length, int serverKind) {
    return BuildPush(kPushIndexType, instruments, sequence, length, serverKind, nullptr);
}

// Lists only codes that pass IsDeferredPushCode. If none do, a packet with a count of 0 is still
// built.
RequestPacket BuildDeferredPushRequest(const std::vector<StockUserInfo*>& instruments,
                                       int sequence, int16_t* length, int serverKind) {
    return BuildPush(kPushDeferredType, instruments, sequence, length, serverKind, &AcceptDeferred);
}

// Uses up packets and lengths, which are empty after a container is built. With a result the
// container is handed to the caller instead of being sent. Returns 0 if there was nothing to pack,
// otherwise 1, whatever the send itself returned.
int SendRequestContainer(int sequence, std::vector<RequestPacket>& packets,
                         std::vector<int16_t>& lengths,
                         const std::vector<StockUserInfo*>& instruments, bool withPushes,
                         uint32_t flags, int serverKind, int replyOption, ContainerResult* result) {
    // Evens out the two vectors before anything is appended, so that the lengths of the push
    // packets line up with their packets. A packet without a length gets 0 and is treated as
    // empty.
    lengths.resize(packets.size(), 0);
    if (withPushes) {
        int16_t length = 0;
        // Both push packets have a positive length even without instruments, so withPushes adds
        // two packets each time.
        RequestPacket push = BuildPushRequest(instruments, sequence, &length, serverKind);
        if (length > 0) {
            packets.push_back(std::move(push));
            lengths.push_back(length);
        }
        push = BuildDeferredPushRequest(instruments, sequence, &length, serverKind);
        if (length > 0) {
            packets.push_back(std::move(push));
            lengths.push_back(length);
        }
    }
    const size_t n = packets.size();
    if (n < 1) return 0;
    const bool timing = g_lineTiming != 0;
    std::vector<uint16_t> slots(n, 0);
    // The container is a head, a table with a 16-bit size per packet, then the packets themselves.
    // Two packets of 100 and 40 bytes without timing take the head plus 4 plus 140.
    size_t total = kContainerHeadSize + 2 * n;
    for (size_t i = 0; i < n; ++i) {
        // A missing packet keeps a slot of size 0, so the table still has as many entries as the
        // count in the head.
        if (!packets[i] || lengths[i] <= 0) continue;
        // The slot covers the timing record as well as the packet, since both are written back to
        // back below.
        slots[i] = uint16_t(lengths[i] + (timing ? kTimingRecordSize : 0));
        total += slots[i];
    }
    RequestPacket container(new uint8_t[total]());
    uint8_t* out = container.get();
    Put16(out, kBatchPacketType);
    // With timing on, the reply option is not passed along and this byte is 0.
    out[3] = timing ? 0 : uint8_t(replyOption);
    Put16(out + 16, uint16_t(n));
    size_t at = kContainerHeadSize + 2 * n;
    for (size_t i = 0; i < n; ++i) {
        Put16(out + kContainerHeadSize + 2 * i, slots[i]);
        if (!slots[i]) continue;
        if (timing) {
            // The timing record goes ahead of its packet and holds the packet's own length at byte
            // 4 and the tick count at byte 8.
            Put16(out + at, kTimingRecordType);
            Put32(out + at + 4, uint32_t(lengths[i]));
            Put32(out + at + 8, base::TickCount());
            at += kTimingRecordSize;
        }
        std::memcpy(out + at, packets[i].get(), size_t(lengths[i]));
        at += size_t(lengths[i]);
    }
    packets.clear();
    lengths.clear();
    if (result) {
        result->data = std::move(container);
        result->length = int32_t(total);
        return 1;
    }
    // The container is freed when this function returns, so the bytes are valid only during the
    // call.
    SendQuotePacket(out, int(total), flags, serverKind);
    return 1;
}

// Takes over the usable packets and clears their entries in the caller's vectors. With no usable
// packet but some instruments, only push lists go out, immediately. Otherwise the views are asked
// to contribute, and the batch is sent at once or replaces or joins those waiting.
int SendDataRequests(int sequence, std::vector<RequestPacket>& packets,
                     std::vector<int16_t>& lengths, const std::vector<StockUserInfo*>& instruments,
                     uint32_t flags) {
    auto batch = std::make_unique<RequestBatch>();
    batch->flags = flags;
    EnsureTimerWindow();
    lengths.resize(packets.size(), 0);
    for (size_t i = 0; i < packets.size(); ++i) {
        if (!packets[i] || lengths[i] <= 0) continue;
        uint8_t* p = packets[i].get();
        const int two = p[3] & 3;
        // Reads the low two bits as a signed number: 0, 1, 2 and 3 become 0, 1, -2 and -1. The
        // result replaces the whole byte, including the server kind bits, and is ORed into the
        // batch's option.
        const int8_t option = int8_t((two & 2) ? (two | ~3) : two);
        p[3] = uint8_t(option);
        batch->replyOption |= option;
        // The key is a constant, so all packets of a call share one group, which the first usable
        // packet sets up.
        auto [it, made] = batch->groups.try_emplace(1);
        RequestGroup& group = it->second;
        if (made) {
            group.sequence = sequence;
            group.withPushes = !(flags & kSendNoPushes);
            group.flags = flags;
            group.serverKind = 1;
        }
        group.packets.emplace_back(new uint8_t[size_t(lengths[i])]);
        std::memcpy(group.packets.back().get(), p, size_t(lengths[i]));
        group.lengths.push_back(lengths[i]);
        packets[i].reset();
        lengths[i] = 0;
    }
    if (batch->groups.empty() && !instruments.empty()) {
        std::vector<RequestPacket> none;
        std::vector<int16_t> noLengths;
        SendRequestContainer(sequence, none, noLengths, instruments, true, flags, 1,
                             (flags & kSendReplyOptionOne) ? 1 : batch->replyOption, nullptr);
        return 1;
    }
    // Sends push lists with no codes under sequence 0 ahead of the new requests. The flag that
    // skips this also makes SendGroup omit its lists.
    if (!(flags & kSendNoPushReset)) {
        std::vector<RequestPacket> none;
        std::vector<int16_t> noLengths;
        SendRequestContainer(0, none, noLengths, {}, true, 0, 1, 0, nullptr);
    }
    // The batch's instruments can be filled only through this pointer; the instruments parameter
    // serves just the branch above that has no requests.
    if (CQXBaseMainFrame* host = GetBaseMainFrame(nullptr))
        host->BroadcastViewRequests(&batch->instruments, -1, nullptr, nullptr);
    // Without a request there is nothing for a timer to send.
    if (batch->groups.empty()) return 1;
    if (flags & kSendAtOnce) {
        SendBatch(*batch);
        return 1;
    }
    PendingBatches& pending = Pending();
    // Only the batch added last is compared with the new one. Older batches still waiting go out
    // as planned.
    if (pending.latest) {
        auto latest = pending.byTimer.find(pending.latest);
        if (latest != pending.byTimer.end()) {
            RequestBatch& old = *latest->second;
            if (flags & kSendDropSameSequence) {
                // With this flag the waiting batch wins and the new one is discarded.
                for (auto& [key, group] : old.groups)
                    if (group.sequence == sequence) return 1;
            }
            const uint32_t key = batch->FirstKey();
            // A newer batch of the same requester replaces the waiting one. Key 0 means that no
            // requester is known, so it does not count as a match.
            if (key && key == old.FirstKey()) CancelBatch(pending.latest);
        }
    }
    const uintptr_t id = pending.nextId++;
    // The first key has to be read before this point, because the move leaves `batch` empty.
    pending.byTimer[id] = std::move(batch);
    pending.latest = id;
    ui::SetTimer(pending.window.GetSafeHwnd(), id, kBatchDelayMs, &OnBatchTimer);
    return 1;
}

// ---- answers ----

bool IsPushAnswer(const CommData* answer) {
    if (!answer || !answer->data || answer->length < 2) return false;
    // Any type from 0x0A00 to 0x0AFF counts as a push.
    return (Get16(answer->data) & 0xFF00) == 0x0A00;
}

bool IsTickPushAnswer(const CommData* answer) {
    return answer && answer->data && answer->length >= 2 && Get16(answer->data) == kTickPushType;
}

bool IsAnswerOfType(const CommData* answer, uint16_t type) {
    if (!answer || !answer->data || answer->length < 2) return false;
    // Type 0 stands for the real-time push type.
    return Get16(answer->data) == (type ? type : kPushRealTimeType);
}

bool IsCurrentAnswer(const CommData* answer) {
    if (!answer || !answer->data || answer->length < 3) return false;
    // Pushes are accepted whatever their sequence byte says. For other answers the byte is
    // compared as signed, like the counter, so 0xFF matches -1.
    return IsPushAnswer(answer) || int8_t(answer->data[2]) == NextRequestSequence(0);
}

CQXBase* FindAnswerRequester(const CommData& answer) {
    if (!answer.data || answer.length < int32_t(kRequestHeadSize)) return nullptr;
    // The answer carries a 32-bit key instead of a pointer, so the requester has to be looked up
    // and callers must handle null, as DeliverAnswer does.
    return base::LookupLive<CQXBase>(Get32(answer.data + 4));
}

bool DeliverAnswer(const CommData& answer, CQXView* view) {
    CQXBase* requester = FindAnswerRequester(answer);
    if (!requester) return false;
    requester->OnCommData(&answer, view);
    return true;
}

bool IsSameCode(const CodeInfo* a, const CodeInfo* b) {
    if (!a || !b || a->marketType != b->marketType) return false;
    // Ignores case and stops at the size of the field, so a code that fills it needs no
    // terminator. The market types must be equal as well.
    return strncasecmp(a->code, b->code, sizeof a->code) == 0;
}

// Keeps the top four bits: 0x6201 and 0x6100 both give 0x6000. From 0x8000 upwards the result is
// negative, which does no harm when two classes are compared.
int16_t GetCodeMarketClass(uint16_t market) { return int16_t(market & 0xF000); }

bool IsSameMarketClass(uint16_t a, uint16_t b) {
    return GetCodeMarketClass(a) == GetCodeMarketClass(b);
}

bool IsDeferredGoldCode(uint16_t market, const char* code) {
    if ((market & 0xFF00) == 0x6200) return true;
    if ((market & 0xFF00) != 0x6100 || !code) return false;
    // The zero after the fourth character rules out longer codes that merely start this way. The
    // comparison respects case and reads four bytes, so code must have that many.
    return (std::memcmp(code, "AGTD", 4) == 0 || std::memcmp(code, "AUTD", 4) == 0) &&
           code[4] == 0;
}

bool IsDeferredPushCode(uint16_t market, const char* code) {
    return IsDeferredGoldCode(market, code) ||
           ((market & 0xFF00) == 0x4500 && GetMarketIndex(market) == 1);
}

// ---- the answer walks of chart objects ----

int CQXBase::IsMyAnswer(const CommData& answer) const {
    if (!answer.data || answer.length < 8) return 0;
    return Get32(answer.data + 4) == GetRequesterKey() ? 1 : 0;
}

// Returns the offset of the matching block counted from the end of the request head, so the first
// block gives 0, and -1 means none. A block is 12 bytes with its entry count at byte 8, followed
// by entries of 24 bytes: two entries make 60 bytes.
int CQXBase::FindStockBlockA(const CommData& answer, const StockUserInfo* instrument) const {
    const StockUserInfo* target = WalkTarget(*this, instrument);
    if (!target) return -1;
    const uint32_t count = BlockCount(answer);
    // The offset is 64 bits wide so that a huge entry count from the answer cannot wrap the sums
    // and slip past the length checks.
    uint64_t at = kRequestHeadSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 12 > uint64_t(answer.length)) break;
        const uint64_t size = 12 + uint64_t(Get32(answer.data + at + 8)) * 24;
        if (at + size > uint64_t(answer.length)) break;
        const CodeInfo code = CodeAt(answer.data + at);
        if (IsSameCode(&code, &target->codeInfo)) return int(at - kRequestHeadSize);
        at += size;
    }
    return -1;
}

// Walks like FindStockBlockA, but with a 20 byte block head, the count at byte 16 and entries of 8
// bytes: three entries make 44 bytes.
int CQXBase::FindStockBlockB(const CommData& answer, const StockUserInfo* instrument) const {
    const StockUserInfo* target = WalkTarget(*this, instrument);
    if (!target) return -1;
    const uint32_t count = BlockCount(answer);
    uint64_t at = kRequestHeadSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 20 > uint64_t(answer.length)) break;
        const uint64_t size = 20 + uint64_t(Get32(answer.data + at + 16)) * 8;
        if (at + size > uint64_t(answer.length)) break;
        const CodeInfo code = CodeAt(answer.data + at);
        if (IsSameCode(&code, &target->codeInfo)) return int(at - kRequestHeadSize);
        at += size;
    }
    return -1;
}

// Without a list it returns the index of the first matching block, not an offset, and sets found.
// With a list it gathers every match and returns their number, possibly 0, leaving found alone.
// The pointers lead into the answer and are valid as long as its data.
int CQXBase::FindStockRealTime(const CommData& answer, const uint8_t** found,
                               const StockUserInfo* instrument,
                               std::vector<const uint8_t*>* list) const {
    const StockUserInfo* target = WalkTarget(*this, instrument);
    if (!target) return -1;
    const uint32_t count = BlockCount(answer);
    uint64_t at = kRequestHeadSize;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 32 > uint64_t(answer.length)) break;
        const CodeInfo code = CodeAt(answer.data + at);
        // Blocks have no size field, so the walk depends on each code to find the next block.
        // Unreadable code text or an unknown record size therefore ends it, keeping the matches
        // found so far.
        if (!CQXDisk::IsValidCodeText(code)) break;
        const int record = g_realTimeSize ? g_realTimeSize(code) : 0;
        if (record <= 0) break;
        const uint64_t size = 32 + uint64_t(record);
        if (at + size > uint64_t(answer.length)) break;
        if (IsSameCode(&code, &target->codeInfo)) {
            if (!list) {
                if (found) *found = answer.data + at;
                return int(i);
            }
            list->push_back(answer.data + at);
        }
        at += size;
    }
    return list ? int(list->size()) : -1;
}

int CQXBase::IsAnswerForStock(const CommData& answer, const StockUserInfo* instrument) const {
    const StockUserInfo* target = WalkTarget(*this, instrument);
    if (!target || !answer.data || answer.length < int32_t(kRequestHeadSize)) return 0;
    // Here the code comes from byte 8 of the request head and not from a block. It is resolved
    // through FindStock first, so a code that yields no instrument gives 0.
    const CodeInfo code = CodeAt(answer.data + 8);
    const StockUserInfo* found = FindStock(&code, false);
    return found && found->codeInfo == target->codeInfo ? 1 : 0;
}
