// A program folder of the test's own and a small gold market in the instrument tables (spot
// contracts in hundredths, one deferred contract), a frame host so that prices get their
// market's scale, and quote records built field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../../common/tests/temp_program_folder.h"
#include "base/file.h"
#include "chart/frame_host.h"
#include "common/app_directory.h"
#include "common/stock_manager.h"
#include "dialogs/alarm_settings.h"
#include "gold_market.h"

namespace alarmtest {

inline const CodeInfo kGold(0x6101, "AU9999");
inline const CodeInfo kSilver(0x6101, "AG9999");
inline const CodeInfo kDeferred(0x6102, "AUTD");
inline const CodeInfo kUnknown(0x6101, "ZZ0000");
inline constexpr int32_t kGoldClose = 56000;   // 560.00
inline constexpr int32_t kSilverClose = 720000;

class AlarmTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        GetAppSubDirectory(kSubDirSetting);
        RegisterGoldMarket({{kGold, "黄金9999", kGoldClose, 18000},
                            {kSilver, "白银9999", kSilverClose, 60000},
                            {kDeferred, "黄金延期", kGoldClose, 40000}});
        host_ = std::make_unique<CQXBaseMainFrame>();
        SetAlarmRunningState(-1);
        SetAlarmPopupOnTrigger(0);
    }
    void TearDown() override {
        host_.reset();
        FreeAllBourses();
        SetAlarmRunningState(-1);
        SetAlarmPopupOnTrigger(0);
        TempProgramFolderTest::TearDown();
    }
    static std::string ReadAlarmFile() {
        std::string bytes;
        base::ReadWholeFile(GetAlarmFilePath(), &bytes);
        return bytes;
    }

    std::unique_ptr<CQXBaseMainFrame> host_;
};

// One quote record: the 32-byte head and a real-time block of `block` bytes, stock layout.
struct Quote {
    CodeInfo code;
    uint16_t minute = 30;
    uint32_t tradeVolume = 0;
    int32_t open = 56000, low = 55800, last = 56100;
    uint32_t totalVolume = 1000;
    float amount = 1.0f;
    uint32_t bidVolumes[5] = {};
    uint32_t askVolumes[5] = {};
    int32_t lot = 1;
    int block = 112;

    std::string Bytes() const {
        std::string r(size_t(32 + block), '\0');
        auto put = [&](size_t at, const void* v, size_t n) {
            if (at + n <= r.size()) std::memcpy(r.data() + at, v, n);
        };
        put(0, &code, 8);
        put(8, &minute, 2);
        put(12, &tradeVolume, 4);
        put(32, &open, 4);
        put(40, &low, 4);
        put(44, &last, 4);
        put(48, &totalVolume, 4);
        put(52, &amount, 4);
        for (int k = 0; k < 5; ++k) {
            put(60 + 8 * size_t(k), &bidVolumes[k], 4);
            put(100 + 8 * size_t(k), &askVolumes[k], 4);
        }
        put(136, &lot, 4);
        return r;
    }
};

// A packet of the type with the records after the 20-byte head.
inline std::string Packet(uint16_t type, const std::vector<std::string>& records, int count = -1) {
    std::string p(20, '\0');
    std::memcpy(p.data(), &type, 2);
    const uint16_t n = uint16_t(count < 0 ? int(records.size()) : count);
    std::memcpy(p.data() + 16, &n, 2);
    for (const std::string& r : records) p += r;
    return p;
}

inline const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace alarmtest
