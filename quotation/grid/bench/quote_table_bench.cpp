// The quote table under load at 500, 5,000 and 27,000 rows: a full paint in a 1920x1080 window
// into a memory context, a sort by the last price, one second of pushes for every instrument (one
// push carrying all of them, as the exchange simulator sends) applied and the changed cells
// painted, and a page of scrolling through 27,000 rows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <map>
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
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

const std::vector<int64_t> kRowCounts = {500, 5000, 27000};

template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    std::memcpy(b->data() + at, &v, sizeof v);
}

// The process's windows and resources, once.
ui::Window& Host() {
    static std::unique_ptr<ui::Window> host = [] {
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
        auto window = std::make_unique<ui::Window>();
        window->CreateEx(0, nullptr, "bench", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 1920, 1080, 0, 0);
        return window;
    }();
    return *host;
}

struct TableEnv {
    explicit TableEnv(int instruments) : count(instruments) {
        Host();
        records.resize(size_t(count));
        std::vector<StockUserInfo*> list;
        for (int i = 0; i < count; ++i) {
            StockUserInfo& s = records[size_t(i)];
            s.codeInfo.marketType = 0x6100;
            // Spot contracts (the 112-byte layout: "AU5" and a digit), two printable characters
            // apart within each digit.
            std::memcpy(s.codeInfo.code, "AU5", 3);
            s.codeInfo.code[3] = char('0' + i / (94 * 94));
            s.codeInfo.code[4] = char(33 + i / 94 % 94);
            s.codeInfo.code[5] = char(33 + i % 94);
            std::snprintf(s.name, sizeof s.name, "合约%d", i);
            s.prevClose = 40000 + i % 500;
            list.push_back(&s);
        }
        table = std::make_unique<CQXGridTable>();
        table->m_bAutoDelete = false;
        table->Create(ui::Rect(0, 0, 1900, 1040), &Host(), 0);
        GridInitData init;
        table->InitTable(&init);
        table->AddStocks(list, count);
        init.flags = kInitFirstPage;
        table->InitTable(&init);
        table->SetDataRowCount(count + 1, false);
        table->ResetScrollBars();
    }
    // One push with every instrument, prices moved by `tick`.
    std::vector<uint8_t> Push(int tick) const {
        std::vector<uint8_t> b(20, 0);
        Put<uint16_t>(&b, 0, kTablePushType);
        Put<int32_t>(&b, 16, count);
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
    const int count;  // instruments and rows
    std::vector<StockUserInfo> records;
    std::unique_ptr<CQXGridTable> table;
};

// A 1920x1080 memory context the tables paint into.
struct Canvas {
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
        old = dc.SelectObject(bitmap);
    }
    ~Canvas() { dc.SelectObject(old); }
    ui::DC dc;
    ui::Bitmap bitmap;
    ui::HGDIOBJ old = 0;
};

// One table of each size, kept for the whole run; only the one in use is shown, so that it is
// never covered by another.
TableEnv& Env(int64_t rows) {
    static std::map<int64_t, std::unique_ptr<TableEnv>> envs;
    std::unique_ptr<TableEnv>& env = envs[rows];
    if (!env) env = std::make_unique<TableEnv>(int(rows));
    for (auto& [count, other] : envs)
        if (other) other->table->ShowWindow(count == rows ? ui::SW_SHOW : ui::SW_HIDE);
    env->table->UpdateWindow();
    return *env;
}

void BM_QuoteTablePaint(benchmark::State& state) {
    TableEnv& env = Env(state.range(0));
    Canvas canvas;
    for (auto _ : state) env.table->Paint(&canvas.dc);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QuoteTablePaint)->ArgsProduct({kRowCounts})->Unit(benchmark::kMillisecond)->Complexity();

// A second of pushes: the time of one push of every instrument applied and painted, against the
// 1,000 ms it stands for.
void BM_QuoteTablePushSecond(benchmark::State& state) {
    TableEnv& env = Env(state.range(0));
    std::vector<std::vector<uint8_t>> pushes;
    for (int tick = 0; tick < 8; ++tick) pushes.push_back(env.Push(tick));
    env.table->UpdateWindow();
    size_t n = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& push = pushes[n++ % pushes.size()];
        env.table->HandleCommData(CommData{push.data(), int32_t(push.size())});
        env.table->UpdateWindow();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QuoteTablePushSecond)->ArgsProduct({kRowCounts})->Unit(benchmark::kMillisecond)->Complexity();

// A sort of all rows by the last price, down and up in turns.
void BM_QuoteTableSort(benchmark::State& state) {
    TableEnv& env = Env(state.range(0));
    int column = env.table->FindColumnIndex(10049);
    if (column < 0) column = 3;
    bool down = true;
    for (auto _ : state) {
        env.table->SortByColumn(column, down, false);
        down = !down;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QuoteTableSort)->ArgsProduct({kRowCounts})->Unit(benchmark::kMillisecond)->Complexity();

// A page down through the table and its repaint; at the end it starts again from the top.
// Last: a scroll asks for the newly shown rows, and the table then takes only the pushes that
// answer that request; the sort before it runs after the pushes for the same reason of state.
void BM_QuoteTableScrollPage(benchmark::State& state) {
    TableEnv& env = Env(state.range(0));
    Canvas canvas;
    env.table->SendMessage(ui::WM_VSCROLL, ui::SB_TOP, 0);
    for (auto _ : state) {
        const int before = env.table->GetScrollPos32(ui::SB_VERT);
        env.table->SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
        if (env.table->GetScrollPos32(ui::SB_VERT) == before) env.table->SendMessage(ui::WM_VSCROLL, ui::SB_TOP, 0);
        env.table->Paint(&canvas.dc);
    }
}
BENCHMARK(BM_QuoteTableScrollPage)->Arg(27000)->Unit(benchmark::kMillisecond);

}  // namespace
