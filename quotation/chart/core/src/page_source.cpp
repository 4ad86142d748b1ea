/*
 * Converts a page source to and from a fixed-size block of bytes and moves that block through an
 * archive in either direction. The fields sit at fixed offsets, so the stored form does not depend
 * on the padding of the struct.
 */
#include "chart/page_source.h"

#include "base/archive.h"

namespace {
// Word fills bytes 0 to 3 and kind bytes 4 to 7; bytes 8 to 13 belong to no field.
constexpr size_t kWordAt = 0;
constexpr size_t kKindAt = 4;
constexpr size_t kCodeAt = 14;
constexpr size_t kNameAt = 22;
constexpr size_t kMarketsAt = 56;
static_assert(sizeof(StockSourceItem::name) <= kMarketsAt - kNameAt);
static_assert(kMarketsAt + sizeof(StockSourceItem::markets) == kStoredSourceSize);
}  // namespace

void EncodeSource(const StockSourceItem& s, char out[kStoredSourceSize]) {
    // Clears the gaps between the fields, which would otherwise store leftover stack bytes.
    std::memset(out, 0, kStoredSourceSize);
    std::memcpy(out + kWordAt, &s.word, 4);
    std::memcpy(out + kKindAt, &s.kind, 4);
    std::memcpy(out + kCodeAt, &s.code, sizeof s.code);
    std::memcpy(out + kNameAt, s.name, sizeof s.name);
    std::memcpy(out + kMarketsAt, s.markets, sizeof s.markets);
}

StockSourceItem DecodeSource(const char in[kStoredSourceSize]) {
    StockSourceItem s;
    std::memcpy(&s.word, in + kWordAt, 4);
    std::memcpy(&s.kind, in + kKindAt, 4);
    std::memcpy(&s.code, in + kCodeAt, sizeof s.code);
    std::memcpy(s.name, in + kNameAt, sizeof s.name);
    std::memcpy(s.markets, in + kMarketsAt, sizeof s.markets);
    return s;
}

void SerializeSource(base::Archive& ar, StockSourceItem& source) {
    char bytes[kStoredSourceSize];
    if (ar.IsStoring()) {
        EncodeSource(source, bytes);
        ar.Write(bytes, sizeof bytes);
        return;
    }
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes)
        throw base::ArchiveException(base::kArchiveEndOfFile);
    source = DecodeSource(bytes);
}
