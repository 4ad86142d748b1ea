/*
 * Turns a pushed quotation packet into a QuotationInfo record held in a map keyed by instID.
 * DecodeQuotation picks between two wire forms: a compact one, base64 text holding binary fields,
 * and a plain one with a named parameter per value. Both write into the same record, so a packet
 * changes just the members it carries. The forms scale their numbers differently, so each has its
 * own field table. The compact path derives the price change itself, while the plain path takes it
 * from the packet.
 */
#include "trading/quotation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/numbers.h"
#include "base/text.h"
#include "trading/utility.h"

namespace trading {
namespace {

constexpr const char* kZipTag = "CTraderCpMgr::TranslateZipPacket";

// How a wire integer becomes a record value. Round10 rounds half up, so 123456 is stored as 12346;
// Per1000 truncates, so 2999 becomes 2; Raw is kept as sent.
enum class Scale : uint8_t { None, Round10, Per1000, Raw, TurnOver };

// member is null for None and TurnOver, so StoreZipField must not dereference it in those two
// cases.
struct ZipField {
    int32_t QuotationInfo::*member;
    Scale scale;
};

using Q = QuotationInfo;
constexpr ZipField R(int32_t Q::*m) { return {m, Scale::Round10}; }
constexpr ZipField K(int32_t Q::*m) { return {m, Scale::Per1000}; }

// clang-format off
// Field numbers 0 to 59 of the compact form; 60 to 63 name no member.
const ZipField kZipFields[60] = {
    R(&Q::lastSettle), R(&Q::lastClose), R(&Q::open), R(&Q::high),              // 0-3
    R(&Q::low), R(&Q::last), R(&Q::close), R(&Q::settle),                       // 4-7
    R(&Q::bid1), K(&Q::bidLot1), R(&Q::bid2), K(&Q::bidLot2),                   // 8-11
    R(&Q::bid3), K(&Q::bidLot3), R(&Q::bid4), K(&Q::bidLot4),                   // 12-15
    R(&Q::bid5), K(&Q::bidLot5), R(&Q::ask1), K(&Q::askLot1),                   // 16-19
    R(&Q::ask2), K(&Q::askLot2), R(&Q::ask3), K(&Q::askLot3),                   // 20-23
    R(&Q::ask4), K(&Q::askLot4), R(&Q::ask5), K(&Q::askLot5),                   // 24-27
    K(&Q::volume), R(&Q::weight), R(&Q::highLimit), R(&Q::lowLimit),            // 28-31
    K(&Q::Posi), {nullptr, Scale::None}, {nullptr, Scale::TurnOver}, R(&Q::average), // 32-35
    K(&Q::sequenceNo), {&Q::quoteTime, Scale::Raw}, {nullptr, Scale::None}, R(&Q::bid6), // 36-39
    K(&Q::bidLot6), R(&Q::bid7), K(&Q::bidLot7), R(&Q::bid8),                   // 40-43
    K(&Q::bidLot8), R(&Q::bid9), K(&Q::bidLot9), R(&Q::bid10),                  // 44-47
    K(&Q::bidLot10), R(&Q::ask6), K(&Q::askLot6), R(&Q::ask7),                  // 48-51
    K(&Q::askLot7), R(&Q::ask8), K(&Q::askLot8), R(&Q::ask9),                   // 52-55
    K(&Q::askLot9), R(&Q::ask10), K(&Q::askLot10), {&Q::quoteDate, Scale::Raw}, // 56-59
};

// clang-format on

// The low 32 bits of a 64-bit value, as the record keeps them.
int32_t Low32(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

void StoreZipField(QuotationInfo& q, const ZipField& f, uint64_t v) {
    switch (f.scale) {
        case Scale::None:
            break;
        case Scale::Round10:
            q.*f.member = Low32((v + 5) / 10);
            break;
        case Scale::Per1000:
            q.*f.member = Low32(v / 1000);
            break;
        case Scale::Raw:
            q.*f.member = Low32(v);
            break;
        case Scale::TurnOver:
            // The whole value: turnovers above 32 bits are common.
            q.turnOver = static_cast<int64_t>((v + 5) / 10);
            break;
    }
}

// With last at 0 the change is zeroed, since a subtraction would report a fall by the full
// reference price.
void RecomputeChange(QuotationInfo& q) {
    if (q.last == 0) {
        q.upDown = 0;
        q.upDownRate = 0.0;
        return;
    }
    // lastSettle wins over lastClose. With last 10150 and a reference of 10000, upDown is 150 and
    // upDownRate 1.5; with both references 0, upDown equals last and the rate is 0.
    const int32_t ref = q.lastSettle != 0 ? q.lastSettle : q.lastClose;
    // Pushed prices may lie anywhere in 32 bits: the difference is taken in 64 bits, kept at
    // the nearest value the record can hold, and the rate comes from the exact difference.
    const int64_t change = int64_t{q.last} - int64_t{ref};
    q.upDown = static_cast<int32_t>(std::clamp<int64_t>(change, INT32_MIN, INT32_MAX));
    const uint32_t divisor = static_cast<uint32_t>(ref);
    q.upDownRate =
        divisor == 0 ? 0.0 : static_cast<double>(change) / static_cast<double>(divisor) * 100.0;
}

// Plain-form conversions.
int32_t RoundedTimes(const std::string& text, double factor) {
    // Rounding matters because decimal texts are rarely exact in binary: 1.15 times 100 gives
    // 114.99999999999999, which a plain cast would cut to 114.
    return static_cast<int32_t>(std::llround(base::AtoF(text) * factor));
}

using IntMember = int32_t QuotationInfo::*;

struct PlainKey {
    const char* key;
    IntMember member;
    double factor;  // 0: a decimal integer as it is
};

// clang-format off
// The keys of the plain form in the order they are applied.
const PlainKey kPlainKeys[] = {
    {"sequenceNo", &Q::sequenceNo, 0},
    {"quoteDate", &Q::quoteDate, 0},
    {"open", &Q::open, 100},
    {"high", &Q::high, 100},
    {"low", &Q::low, 100},
    {"lastClose", &Q::lastClose, 100},
    {"last", &Q::last, 100},
    {"volume", &Q::volume, 0},
    {"close", &Q::close, 100},
    {"ask1", &Q::ask1, 100},
    {"ask2", &Q::ask2, 100},
    {"ask3", &Q::ask3, 100},
    {"ask4", &Q::ask4, 100},
    {"ask5", &Q::ask5, 100},
    {"askLot1", &Q::askLot1, 0},
    {"askLot2", &Q::askLot2, 0},
    {"askLot3", &Q::askLot3, 0},
    {"askLot4", &Q::askLot4, 0},
    {"askLot5", &Q::askLot5, 0},
    {"bid1", &Q::bid1, 100},
    {"bid2", &Q::bid2, 100},
    {"bid3", &Q::bid3, 100},
    {"bid4", &Q::bid4, 100},
    {"bid5", &Q::bid5, 100},
    {"bidLot1", &Q::bidLot1, 0},
    {"bidLot2", &Q::bidLot2, 0},
    {"bidLot3", &Q::bidLot3, 0},
    {"bidLot4", &Q::bidLot4, 0},
    {"bidLot5", &Q::bidLot5, 0},
    {"ask6", &Q::ask6, 100},
    {"ask7", &Q::ask7, 100},
    {"ask8", &Q::ask8, 100},
    {"ask9", &Q::ask9, 100},
    {"ask10", &Q::ask10, 100},
    {"askLot6", &Q::askLot6, 0},
    {"askLot7", &Q::askLot7, 0},
    {"askLot8", &Q::askLot8, 0},
    {"askLot9", &Q::askLot9, 0},
    {"askLot10", &Q::askLot10, 0},
    {"bid6", &Q::bid6, 100},
    {"bid7", &Q::bid7, 100},
    {"bid8", &Q::bid8, 100},
    {"bid9", &Q::bid9, 100},
    {"bid10", &Q::bid10, 100},
    {"bidLot6", &Q::bidLot6, 0},
    {"bidLot7", &Q::bidLot7, 0},
    {"bidLot8", &Q::bidLot8, 0},
    {"bidLot9", &Q::bidLot9, 0},
    {"bidLot10", &Q::bidLot10, 0},
    {"highLimit", &Q::highLimit, 100},
    {"lowLimit", &Q::lowLimit, 100},
    {"average", &Q::average, 100},
    {"weight", &Q::weight, 1000},
    {"Posi", &Q::Posi, 0},
    {"settle", &Q::settle, 100},
    {"lastSettle", &Q::lastSettle, 100},
    {"upDown", &Q::upDown, 100},
};

// clang-format on

}  // namespace

// Each entry is a header byte followed by a big-endian value. The upper six bits of the header
// give the field number and the lower two the value length minus 3, so a value has 3 to 6 bytes
// and v holds at most 48 bits. The hex bytes 14 01 E2 40 mean field 5, length 3, value 123456,
// stored in last as 12346.
void DecodeZipBytes(std::string_view b, QuotationInfo& q) {
    const size_t n = b.size();
    size_t p = 0;
    while (p < n) {
        const auto h = static_cast<unsigned char>(b[p]);
        const size_t len = (h & 3u) + 3;
        // The entry occupies p to p + len, so p + len must be below n: from p = 0 with len 3, four
        // bytes fit exactly and three do not.
        if (p + len >= n) {
            FrameworkLog().Log(kZipTag, __LINE__, VORN_LOG_ERROR, 0, "行情报文长度异常!");
            return;  // the fields already stored stay; no recompute
        }
        uint64_t v = 0;
        for (size_t i = 1; i <= len; ++i) v = (v << 8) | static_cast<unsigned char>(b[p + i]);
        const unsigned field = h >> 2;
        if (field < 60) {
            StoreZipField(q, kZipFields[field], v);
        } else {
            // The length is known even for a field without a member, so the entry is skipped and
            // the ones after it still load.
            FrameworkLog().Log(kZipTag, __LINE__, VORN_LOG_ERROR, 0, "行情报文字段序号[%d]不存在!",
                               static_cast<int>(field));
        }
        p += len + 1;
    }
    // Runs after the loop because last and its reference prices may come in any order, or stem
    // from an earlier packet.
    RecomputeChange(q);
}

int TranslateZipPacket(const CPairPacket& packet, QuotationInfo& record) {
    std::string text;
    packet.GetParameterVal("sZipBuff", text);
    // The decoder skips the line breaks of wrapped base64 itself.
    DecodeZipBytes(strutils::base64Decode(text), record);
    return 0;
}

// A key that is absent leaves its member as it was, so a partial push keeps the earlier values.
int DecodeQuotationFields(const CPairPacket& packet, QuotationInfo& q) {
    std::string v;
    if (packet.GetParameterVal("name", v) == 0) q.name = v;
    for (const PlainKey& k : kPlainKeys) {
        if (packet.GetParameterVal(k.key, v) != 0) continue;
        q.*k.member = k.factor == 0 ? base::AtoI(v) : RoundedTimes(v, k.factor);
    }
    if (packet.GetParameterVal("quoteTime", v) == 0) {
        // Only a clock time is taken: a pushed "99999999:0:0" must not overflow the field.
        const std::vector<std::string> parts = strutils::explode(":", v);
        if (parts.size() == 3) {
            const int hours = base::AtoI(parts[0]);
            const int minutes = base::AtoI(parts[1]);
            const int seconds = base::AtoI(parts[2]);
            if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 &&
                seconds < 60) {
                // "09:30:05" is stored as 93005; a text that fails the checks leaves the earlier
                // time in place.
                q.quoteTime = hours * 10000 + minutes * 100 + seconds;
            }
        }
    }
    if (packet.GetParameterVal("turnOver", v) == 0) {
        q.turnOver = std::llround(base::AtoF(v) / 100.0);
    }
    // A pushed "0.015" is stored as 1.5, the percent scale that RecomputeChange also writes.
    if (packet.GetParameterVal("upDownRate", v) == 0) q.upDownRate = base::AtoF(v) * 100.0;
    return 0;
}

// The result points into store, not to a copy, so it is usable only while that entry exists. It is
// null for a plain packet with fewer than three parameters, and store is then untouched.
QuotationInfo* DecodeQuotation(const CPairPacket& packet, QuotationMap& store) {
    std::string instID;
    std::string name;
    packet.GetParameterVal("instID", instID);
    packet.GetParameterVal("name", name);
    const bool compact = packet.HasParameter("sZipBuff");
    if (!compact && packet.ParameterCount() < 3) return nullptr;
    auto it = store.find(instID);
    if (it == store.end()) {
        QuotationInfo fresh;
        if (compact) {
            TranslateZipPacket(packet, fresh);
        } else {
            DecodeQuotationFields(packet, fresh);
        }
        // Set here because the compact fields carry neither value; a later compact packet for the
        // same instID leaves the name alone.
        fresh.instID = instID;
        fresh.name = name;
        it = store.emplace(instID, std::move(fresh)).first;
    } else if (compact) {
        TranslateZipPacket(packet, it->second);
    } else {
        DecodeQuotationFields(packet, it->second);
    }
    return &it->second;
}

}  // namespace trading
