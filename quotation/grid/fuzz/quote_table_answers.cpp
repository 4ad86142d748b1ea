// The quote table over a damaged answer or push: the item walk of quote answers, rankings and
// pushes stays inside the packet, whatever the counts, codes and record sizes say. The head's key
// and sequence are made the table's, so that its own answers' road is taken too.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "grid/grid_resources.h"
#include "grid/quote_table.h"
#include "ui/test_driver.h"

namespace {

struct Env {
    Env() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
        BuildColumnDictionary();
        host = std::make_unique<ui::Window>();
        host->CreateEx(0, nullptr, "fuzz", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 900, 600, 0, 0);
        records.resize(30);
        std::vector<StockUserInfo*> list;
        const char* codes[] = {"AU50", "AG99", "AUTD"};  // spot, futures and deferred layouts
        for (size_t i = 0; i < records.size(); ++i) {
            StockUserInfo& s = records[i];
            s.codeInfo.marketType = i % 5 == 4 ? 0x1100 : 0x6100;
            std::memcpy(s.codeInfo.code, codes[i % 3], 4);
            s.codeInfo.code[4] = char('0' + i / 10);
            s.codeInfo.code[5] = char('0' + i % 10);
            s.prevClose = 40000;
            list.push_back(&s);
        }
        table = std::make_unique<CQXGridTable>();
        table->m_bAutoDelete = false;
        table->Create(ui::Rect(0, 0, 880, 580), host.get(), 0);
        GridInitData init;
        table->InitTable(&init);
        table->AddStocks(list, int(list.size()));
        init.flags = kInitFirstPage;
        table->InitTable(&init);
    }
    std::unique_ptr<ui::Window> host;
    std::vector<StockUserInfo> records;
    std::unique_ptr<CQXGridTable> table;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Env env;
    std::vector<uint8_t> packet(data, data + size);
    if (packet.size() >= 8) {
        packet[2] = uint8_t(NextRequestSequence(0));
        const uint32_t key = env.table->RequesterKey();
        std::memcpy(packet.data() + 4, &key, sizeof key);
    }
    env.table->HandleCommData(CommData{packet.empty() ? nullptr : packet.data(), int32_t(packet.size())});
    return 0;
}
