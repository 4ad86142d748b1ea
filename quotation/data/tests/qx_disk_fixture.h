// A local store over a temporary program folder: the data tree, a few instruments in the
// instrument tables (with their bourses' trend files open) and a window that records every
// "TAV Comm Data" notification and copies the answer bytes while the message is handled.
#pragma once

#include <gtest/gtest.h>
#include <ui/message_queue.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "common/comm_binding.h"
#include "common/stock_manager.h"
#include "local_files_fixture.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"

namespace qx_disk_test {

// One notification as the window saw it; `bytes` holds the answer of a complete record.
struct Notice {
    // The defaults stay when a message came without a record; such a notice has kind 0, so
    // Answers() skips it.
    uint32_t size = 0;
    uint32_t session = 0;
    uint32_t kind = 0;
    int32_t status = 0;
    int32_t transport = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    std::string bytes;
};

class RecordingWindow : public ui::Window {
  public:
    // Registering the same name yields the same message number, so the window and the store agree
    // on it; the fixture also passes it to the store's constructor.
    ui::UINT message = ui::RegisterWindowMessage(kTavCommDataMessage);
    std::vector<Notice> notices;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != message) return ui::Window::WindowProc(m, w, l);
        const auto* r = ui::UnpackPtr<const CommNotifyData>(l);
        Notice n;
        if (r == nullptr) {  // a plain notification (Notify) without a record
            notices.push_back(n);
            // The reply depends on w, so a sender can tell that its message was handled here and
            // not by the base window.
            return static_cast<ui::LRESULT>(w) + 1;
        }
        n.size = r->size;
        n.session = r->session;
        n.kind = r->kind;
        n.status = r->status;
        n.transport = r->transport;
        n.total = r->total;
        n.done = r->done;
        // The bytes are copied now because the sender's buffer need not outlive the message. The
        // length is total, not done, so a record that has data must have all of it.
        if (r->data != nullptr) n.bytes.assign(reinterpret_cast<const char*>(r->data), r->total);
        notices.push_back(n);
        return 0;
    }
    // The answers (complete records) in order of delivery.
    std::vector<std::string> Answers() const {
        std::vector<std::string> out;
        for (const Notice& n : notices) {
            // A delivery sends an opening record with status 1 and a complete one with status 4.
            // Keeping the latter alone counts each answer once.
            if (n.kind == 32 && n.status == 4) out.push_back(n.bytes);
        }
        return out;
    }
};

// A store that can be made while the data-job members are still to come.
template <typename D = CQXDisk>
std::unique_ptr<CQXDisk> MakeDisk(ui::HWND window, uint32_t message) {
    // The test depends on the template parameter, so the branch not taken is not instantiated. In
    // a plain function, make_unique of an abstract class would fail to compile even in the unused
    // branch.
    if constexpr (std::is_abstract_v<D>) {
        struct Concrete : D {
            using D::D;
            // The two overrides make the class concrete and do no work: one returns 1, the other
            // an empty list of bars.
            int OpenSource(const std::string&, const std::atomic<int>*) override { return 1; }
            std::vector<StockDay> ReadInstrumentBars(const CodeInfo&, int) override { return {}; }
        };
        return std::make_unique<Concrete>(window, message);
    } else {
        return std::make_unique<D>(window, message);
    }
}

// The value is appended as it lies in memory, so packets have the byte order of the machine
// running the tests.
inline void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
inline void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutField(std::string& s, const std::string& text, size_t size) {
    // Longer text is cut and shorter text padded with zeros. Text that fills the field gets no
    // terminator, as with the six-character codes.
    std::string f(size, '\0');
    std::memcpy(f.data(), text.data(), std::min(size, text.size()));
    s += f;
}
template <typename T>
inline void Set(std::string& s, size_t offset, T v) {
    // Writing past the end grows the string with zeros, so a field can be set before the string is
    // long enough.
    if (s.size() < offset + sizeof v) s.resize(offset + sizeof v, '\0');
    std::memcpy(s.data() + offset, &v, sizeof v);
}
template <typename T>
inline T At(const std::string& s, size_t offset) {
    T v{};
    // A value that does not fit inside the string reads as 0. A check against 0 can therefore pass
    // on a short answer too, so pair it with a check of the size.
    if (offset + sizeof v <= s.size()) std::memcpy(&v, s.data() + offset, sizeof v);
    return v;
}
inline std::string CodeBytes(const CodeInfo& c) {
    // Relies on CodeInfo being 8 bytes, the market word and then six code characters, which is how
    // requests and answers carry a code.
    return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

// Compares answers byte by byte and names the first difference (answers are mostly zeros).
inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    // When one string is the start of the other, the difference lies at the shorter length and the
    // absent byte prints as "end": 20 against 28 bytes reports position 20.
    auto byte = [](const std::string& s, size_t at) {
        return at < s.size() ? std::to_string(static_cast<unsigned char>(s[at])) : "end";
    };
    return ::testing::AssertionFailure()
           << "sizes " << actual.size() << " / " << expected.size() << ", first difference at " << i
           << ": " << byte(actual, i) << " / " << byte(expected, i);
}

// A request: type, index 7, key 0x01020304, the head's code, count, then the body.
inline std::string Request(uint16_t type, const CodeInfo& headCode, int16_t count,
                           const std::string& body = {}) {
    // Offsets: type 0, index 2, flags 3, key 4, code 8, count 16, a zero word 18, body 20. The
    // count is written as given and not compared with the body, which lets tests build requests
    // that claim too much.
    std::string r;
    Put16(r, type);
    r += '\x07';
    r += '\x02';  // flags byte: the answer sets it 0
    Put32(r, 0x01020304);
    r += CodeBytes(headCode);
    Put16(r, static_cast<uint16_t>(count));
    Put16(r, 0);
    return r + body;
}

struct Instrument {
    const char* name;
    uint16_t market;
    const char* code;
    // An integer in the type's price unit, which MakeType sets to 1000: 10500 is 10.5.
    int32_t prevClose;
    int32_t avgVolume;
};

inline MarketTypeInfo MakeType(const char* name, uint16_t market, int16_t count, int16_t first,
                               int16_t totalMinutes = 240) {
    MarketTypeInfo t;
    // Clearing the whole structure keeps the fields not set below at zero, which matters because
    // MakeBlock copies it as raw bytes.
    std::memset(&t, 0, sizeof t);
    std::memcpy(t.name, name, std::min<size_t>(std::strlen(name), sizeof t.name));
    t.marketType = market;
    t.stockCount = count;
    // Position of the type's first instrument in the block's list: Shanghai's 2 indices start at
    // 0, so its shares start at 2.
    t.firstPos = first;
    t.priceUnit = 1000;
    t.totalMinutes = totalMinutes;
    t.elapsedMinutes = 120;
    // Minutes since midnight: 9:30 to 11:30 and 13:00 to 15:00, 120 + 120 = 240, the default
    // total. The gold type, with a total of 660, gets the same two sessions.
    t.sessions[0] = {570, 690};
    t.sessions[1] = {780, 900};
    // The other nine sessions get -1, since 0 is itself a valid minute.
    for (int i = 2; i < 11; ++i) t.sessions[i] = {-1, -1};
    return t;
}

inline std::string MakeBlock(const char* name, uint16_t market, int32_t date,
                             const std::vector<MarketTypeInfo>& types,
                             const std::vector<Instrument>& stocks) {
    // Layout: a 32-byte head with the type count at offset 22, 80 bytes per type, the instrument
    // count and a zero word, then 32 bytes per instrument. AddBourse finds the instrument count by
    // these offsets, so both must change together.
    std::string b;
    PutField(b, name, 20);
    Put16(b, market);
    Put16(b, static_cast<uint16_t>(types.size()));
    Put32(b, static_cast<uint32_t>(date));
    Put32(b, 0);
    for (const MarketTypeInfo& t : types) b.append(reinterpret_cast<const char*>(&t), sizeof t);
    Put16(b, static_cast<uint16_t>(stocks.size()));
    Put16(b, 0);
    for (const Instrument& s : stocks) {
        PutField(b, s.name, 16);
        Put16(b, s.market);
        PutField(b, s.code, 6);
        Put32(b, static_cast<uint32_t>(s.prevClose));
        Put32(b, static_cast<uint32_t>(s.avgVolume));
    }
    return b;
}

inline constexpr int32_t kTradeDate = 20240305;

// Shanghai (indices 1A0001, 1A0002; shares 600000, 600004, 600006), Shenzhen (index 2A01; share
// 000001) and the gold exchange (AU9999, AG9999), each bourse's trend file open.
class QxDiskTest : public DataFolderTest {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }

    void SetUp() override {
        DataFolderTest::SetUp();
        // The bourse tables outlive a test, so anything left in them goes before the new blocks
        // are added.
        FreeAllBourses();
        AddBourse(MakeBlock("上海", 0x1100, kTradeDate,
                            {MakeType("上证指数", 0x1100, 2, 0), MakeType("上证A股", 0x1101, 3, 2)},
                            {{"上证指数", 0x1100, "1A0001", 300000, 0},
                             {"A股指数", 0x1100, "1A0002", 310000, 0},
                             {"浦发银行", 0x1101, "600000", 10500, 480000},
                             {"白云机场", 0x1101, "600004", 12000, 600000},
                             {"东风汽车", 0x1101, "600006", 5000, 700000}}));
        AddBourse(MakeBlock(
            "深圳", 0x1200, kTradeDate,
            {MakeType("深证指数", 0x1200, 1, 0), MakeType("深证A股", 0x1201, 1, 1)},
            {{"深证成指", 0x1200, "2A01", 900000, 0}, {"平安银行", 0x1201, "000001", 11000, 100}}));
        AddBourse(MakeBlock("黄金", 0x6100, kTradeDate, {MakeType("现货", 0x6101, 3, 0, 660)},
                            {{"黄金9999", 0x6101, "AU9999", 450000, 0},
                             {"白银9999", 0x6101, "AG9999", 5000, 0},
                             {"黄金延期", 0x6101, "AUTD", 451000, 0}}));
        // Comes after the last AddBourse, so that the trend files of all three bourses are open
        // when SetPosition asks for them.
        CQXDisk::OpenAllMarketTrendFiles();
        // The window must exist before the store is made, because the store is given its handle.
        ASSERT_TRUE(window_.CreateMessageOnly());
        disk_ = MakeDisk(window_.GetSafeHwnd(), window_.message);
    }
    void TearDown() override {
        // The store goes before the window whose handle it was given, and the bourse tables go
        // last.
        disk_.reset();
        window_.DestroyWindow();
        FreeAllBourses();
        DataFolderTest::TearDown();
    }

    void AddBourse(const std::string& block) {
        CQXBourseInfo* out = nullptr;
        int16_t stated;
        // The instrument count follows the head and the types: with Shanghai's 2 types it is at 32
        // + 80 x 2 = 192. block[22] is the low byte of the type count, which is enough for the one
        // or two types used here.
        std::memcpy(&stated, block.data() + 32 + 80 * block[22], 2);
        ASSERT_EQ(BuildCodeTables(block.data(), block.size(), stated, &out, nullptr, true), 1);
        ASSERT_NE(out, nullptr);
        out->image.tradeDate = kTradeDate;
    }

    static CQXBaseFile* TrendFile(uint16_t market) { return GetReadyTrendFile(market); }

    // Writes the other-data block and the real-time record into the instrument's position.
    static void SetPosition(const CodeInfo& code, const std::vector<int32_t>& other,
                            const std::string& realTime) {
        CQXBaseFile* file = TrendFile(code.marketType);
        // A failed assertion leaves this helper, not the test that called it.
        ASSERT_NE(file, nullptr);
        // All 24 bytes are written, so fields not given become 0; values after the sixth are
        // dropped.
        std::string block(24, '\0');
        for (size_t i = 0; i < other.size() && i < 6; ++i) Set<int32_t>(block, 4 * i, other[i]);
        ASSERT_EQ(file->WritePositionPart(code, block.data(), 0, 24), 1);
        // With an empty string the stored real-time record stays as it was.
        if (!realTime.empty()) {
            ASSERT_EQ(file->WritePositionPart(code, realTime.data(), 24,
                                              static_cast<int>(realTime.size())),
                      1);
        }
    }
    // A real-time record of `size` bytes whose 32-bit fields R0.. are `fields`.
    static std::string RealTime(const std::vector<int32_t>& fields, size_t size = 112) {
        std::string rt(size, '\0');
        // Fields that would cross the end are dropped, so the record keeps the size asked for.
        for (size_t i = 0; i < fields.size() && 4 * i + 4 <= size; ++i) {
            Set<int32_t>(rt, 4 * i, fields[i]);
        }
        return rt;
    }
    // The trend record: the 432-byte tick head and `minutes` 36-byte entries made by `entry`.
    template <typename F>
    static void SetTrendRecord(const CodeInfo& code, const std::string& tickHead, int minutes,
                               F entry) {
        std::string data(432, '\0');
        std::memcpy(data.data(), tickHead.data(), std::min<size_t>(tickHead.size(), 432));
        // The callback gets the minute index and a zeroed 36-byte string to fill. It must not
        // lengthen the string, or later entries shift. 240 minutes give 432 + 240 x 36 = 9072
        // bytes.
        for (int i = 0; i < minutes; ++i) {
            std::string e(36, '\0');
            entry(i, e);
            data += e;
        }
        CQXBaseFile* file = TrendFile(code.marketType);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->WriteTrendRecord(code, data.data(), static_cast<int>(data.size()),
                                         static_cast<int>(data.size()) + 36 * 300),
                  1);
    }

    // Dispatches one request with flag 1 and returns the answers delivered for it.
    std::vector<std::string> Ask(const std::string& request, int flag = 1) {
        // Clearing first limits the result to this request. The dispatcher's return value is
        // dropped; tests that need it call DispatchPacket themselves.
        window_.notices.clear();
        disk_->DispatchPacket(request.data(), static_cast<int>(request.size()), flag);
        return window_.Answers();
    }

    const CodeInfo sh600000_{0x1101, "600000"};
    const CodeInfo sh600004_{0x1101, "600004"};
    const CodeInfo sh600006_{0x1101, "600006"};
    const CodeInfo shIndex_{0x1100, "1A0001"};
    const CodeInfo szIndex_{0x1200, "2A01"};
    const CodeInfo sz000001_{0x1201, "000001"};
    const CodeInfo gold_{0x6101, "AU9999"};
    const CodeInfo silver_{0x6101, "AG9999"};
    const CodeInfo goldTd_{0x6101, "AUTD"};  // a 164-byte real-time record

    // Members are destroyed in reverse order, so the store, declared after the window, goes first
    // here too.
    RecordingWindow window_;
    std::unique_ptr<CQXDisk> disk_;
};

}  // namespace qx_disk_test
