// The quote table under load: a full paint of a 5,000-row table in a 1920x1080 window into a
// memory context, and one second of pushes for 5,000 instruments (one push carrying all of them,
// as the exchange simulator sends) applied and the changed cells painted.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/test_driver.h"

namespace {

constexpr int kInstruments = 5000;

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    std::memcpy(b->data() + at, &v, sizeof v);
}

struct TableEnv {
    TableEnv() {
        ui::test::InitHeadless();
        char pattern[] = "/tmp/quote_table_bench_XXXXXX";
        if (mkdtemp(pattern)) {
            base::SetProgramFolder(pattern);
            base::SetRegistryStorePath(std::string(pattern) + "/registry.dat");
        }
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        BuildColumnDictionary();
        host = std::make_unique<ui::Window>();
        host->CreateEx(0, nullptr, "bench", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 1920, 1080, 0, 0);
        records.resize(kInstruments);
        std::vector<StockUserInfo*> list;
        for (int i = 0; i < kInstruments; ++i) {
            StockUserInfo& s = records[size_t(i)];
            s.codeInfo.marketType = 0x6100;
            // Spot contracts (the 112-byte layout), two printable characters apart.
            std::memcpy(s.codeInfo.code, "AU50", 4);
            s.codeInfo.code[4] = char(33 + i / 94);
            s.codeInfo.code[5] = char(33 + i % 94);
            std::snprintf(s.name, sizeof s.name, "合约%d", i);
            s.prevClose = 40000 + i % 500;
            list.push_back(&s);
        }
        table = std::make_unique<CQXGridTable>();
        table->m_bAutoDelete = false;
        table->Create(ui::Rect(0, 0, 1900, 1040), host.get(), 0);
        GridInitData init;
        table->InitTable(&init);
        table->AddStocks(list, kInstruments);
        init.flags = kInitFirstPage;
        table->InitTable(&init);
        table->SetDataRowCount(kInstruments + 1, false);
        table->ResetScrollBars();
    }
    // One push with every instrument, prices moved by `tick`.
    std::vector<uint8_t> Push(int tick) const {
        std::vector<uint8_t> b(20, 0);
        Put<uint16_t>(&b, 0, kTablePushType);
        Put<int32_t>(&b, 16, kInstruments);
        for (const StockUserInfo& s : records) {
            const size_t at = b.size();
            b.resize(at + kQuoteItemHead + 112, 0);
            std::memcpy(b.data() + at, &s.codeInfo, 8);
            const int32_t last = s.prevClose + (tick + int(at)) % 40 - 20;
            const size_t r = at + kQuoteItemHead;
            Put<int32_t>(&b, r + 0, s.prevClose);
            Put<int32_t>(&b, r + 4, s.prevClose + 30);
            Put<int32_t>(&b, r + 8, s.prevClose - 30);
            Put<int32_t>(&b, r + 12, last);
            Put<uint32_t>(&b, r + 16, uint32_t(1000 + tick));
            Put<int32_t>(&b, r + 24, last - 1);
            Put<int32_t>(&b, r + 64, last + 1);
        }
        return b;
    }
    std::unique_ptr<ui::Window> host;
    std::vector<StockUserInfo> records;
    std::unique_ptr<CQXGridTable> table;
};

TableEnv& Env() {
    static TableEnv env;
    return env;
}

void BM_QuoteTablePaint5000Rows(benchmark::State& state) {
    TableEnv& env = Env();
    ui::DC mem;
    mem.CreateCompatibleDC(nullptr);
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&mem, 1920, 1080);
    ui::HGDIOBJ old = mem.SelectObject(bitmap);
    for (auto _ : state) env.table->Paint(&mem);
    mem.SelectObject(old);
}
BENCHMARK(BM_QuoteTablePaint5000Rows)->Unit(benchmark::kMillisecond);

// A second of pushes: the time of one push of 5,000 instruments applied and painted, against the
// 1,000 ms it stands for.
void BM_QuoteTablePushSecond5000(benchmark::State& state) {
    TableEnv& env = Env();
    std::vector<std::vector<uint8_t>> pushes;
    for (int tick = 0; tick < 8; ++tick) pushes.push_back(env.Push(tick));
    env.table->UpdateWindow();
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& push = pushes[n++ % pushes.size()];
        env.table->HandleCommData(CommData{push.data(), int32_t(push.size())});
        env.table->UpdateWindow();
    }
}
BENCHMARK(BM_QuoteTablePushSecond5000)->Unit(benchmark::kMillisecond);

}  // namespace
