// The data store's own files over damaged contents. Byte 0 picks the file, bytes 1 to 8 are the
// reader's parameters, the rest is the file:
//   0-4  the typed history files (order book, trend, ticks, index detail, small): days read by
//        selector and record window, then a day written and read again;
//   5    a bourse's trend file: the entry area loaded, every instrument's block and position read,
//        then a block and a position part written;
//   6, 7 a day-bar and a minute-bar file of the local data tree, read by a bar request and as a
//        loaded bar file.
#include <base/file.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_market.h"
#include "qdata/history_file.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"

namespace {

using fuzz_market::Codes;

struct Params {
    uint8_t b[8];
    int16_t I16(int i) const {
        int16_t v;
        std::memcpy(&v, b + i, 2);
        return v;
    }
    int32_t I32(int i) const {
        int32_t v;
        std::memcpy(&v, b + i, 4);
        return v;
    }
};

void HistoryFile(int kind, const Params& p, std::string_view bytes) {
    static const int32_t tags[] = {kHisTagOrderBook, kHisTagTrend, kHisTagTicks, kHisTagIndexDetail,
                                   kHisTagSmall};
    const std::string path = fuzz_market::Ground() + "fuzz.his";
    if (!base::AtomicReplaceFile(path, bytes)) return;
    CHisDataFile file(path, tags[kind]);
    if (file.Load() != 1) return;
    std::string records;
    unsigned char entry[192];
    const int32_t reference = 20240305;
    // By days back, by the reference date and by a date the file holds.
    (void)file.ReadDay(&records, entry, -1 - p.b[0] % 4, -1, 0, reference);
    (void)file.ReadDay(&records, nullptr, 0, p.I16(1), p.I16(3), reference);
    (void)file.ReadDay(&records, entry, p.I32(4), -1, 0, reference);
    const std::string day(static_cast<size_t>(file.head().recordSize) * (1 + p.b[0] % 3), 'r');
    if (file.WriteDay(day.data(), 1 + p.b[0] % 3, (p.b[1] & 1) ? entry : nullptr,
                      (p.b[1] & 2) ? p.I32(4) : reference) == 1) {
        (void)file.ReadDay(&records, entry, 0, -1, 0, reference);
    }
    file.Close();
}

void TrendFile(const Params& p, std::string_view bytes) {
    const std::string path = fuzz_market::Ground() + "fuzz.fen";
    if (!base::AtomicReplaceFile(path, bytes)) return;
    const std::vector<CodeInfo> list(Codes().begin(), Codes().begin() + p.b[0] % Codes().size());
    TrendPositionMap map;
    CQXTrendFile file;
    file.SetPositionMap(&map);
    (void)file.OpenTrendFile(path, false);  // 1 only once the entries are loaded
    if (!file.IsOpen()) return;
    // The stored header as it stands, so that a file of the day is loaded, not rebuilt.
    unsigned char header[kTrendHeaderSize] = {};
    std::memcpy(header, bytes.data(), std::min(bytes.size(), kTrendHeaderSize));
    if (file.OpenHistoryBaseFile(header, list, false) != 1) return;
    int count = 0;
    (void)file.GetIndexEntries(&count);
    unsigned char position[kPositionRecordSize];
    for (const CodeInfo& code : list) {
        std::string out;
        (void)file.ReadTrendRecord(code, &out, position, static_cast<int>(p.b[1] % 200));
        (void)file.ReadPosition(code, position, static_cast<int>(p.b[2] % kPositionRecordSize));
    }
    if (!list.empty()) {
        const std::string block(static_cast<size_t>(400 + p.b[3] * 4), 'b');
        (void)file.WriteTrendRecord(list.front(), block.data(), static_cast<int>(block.size()),
                                    static_cast<int>(block.size()) + p.I16(4));
        (void)file.WritePositionPart(list.back(), block.data(), p.I16(6) % 400, p.b[7]);
    }
    file.Close();
}

void BarFile(bool minutes, const Params& p, std::string_view bytes) {
    fuzz_market::Ground();
    const CodeInfo& code = Codes()[1 + p.b[0] % (Codes().size() - 1)];
    const uint16_t kind = minutes ? kKindMinuteBars : kKindDayBars;
    const std::string path = BuildDataFilePath(&code, kind, 0, "", nullptr);
    if (path.empty() || !base::AtomicReplaceFile(path, bytes)) return;
    // The bar request: head, then period, skip, count, kind and code.
    std::string request(44, '\0');
    const uint16_t type = 0x0402;
    const int16_t declared = 3;
    std::memcpy(request.data(), &type, 2);
    std::memcpy(request.data() + 8, &code, 8);
    std::memcpy(request.data() + 16, &declared, 2);
    std::memcpy(request.data() + 20, p.b + 1, 4);  // period, skip
    std::memcpy(request.data() + 28, p.b + 5, 2);  // count
    std::memcpy(request.data() + 30, &kind, 2);
    std::memcpy(request.data() + 32, &code, 8);
    CQXDisk disk;
    (void)disk.ReadBarFile(request.data(), request.size(), request.data() + 20, 24, p.b[7] % 3,
                           (p.b[7] & 4) ? kExRightsForward : 0);
    (void)disk.ReadDayBars(request.data(), request.size());
    // The maintenance dialog loads a chosen bar file as it stands.
    std::vector<StockDay> bars;
    (void)ParseBarFileBytes(bytes, &bars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    Params p;
    std::memcpy(p.b, data + 1, 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 9, size - 9);
    const int kind = data[0] % 8;
    if (kind < 5) {
        HistoryFile(kind, p, bytes);
    } else if (kind == 5) {
        TrendFile(p, bytes);
    } else {
        BarFile(kind == 7, p, bytes);
    }
    return 0;
}
