// The gold exchange's instrument tables (two sub-types) and its report tabs, for the tests of
// table windows and menus.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/profile.h"
#include "chart/settings_host.h"
#include "common/stock_manager.h"
#include "pages/report_tabs.h"

namespace pagestest {

struct GoldInstrument {
    uint16_t market;
    const char* code;
    const char* name;
};

inline const std::vector<GoldInstrument>& GoldInstruments() {
    static const std::vector<GoldInstrument> list = {
        {0x6101, "AU9999", "黄金现货"}, {0x6101, "AG9999", "白银现货"}, {0x6101, "PT9995", "铂金现货"},
        {0x6102, "AUTD", "黄金延期"},   {0x6102, "AGTD", "白银延期"}};
    return list;
}

// Sub-market names come from the instrument tables once a settings host is installed.
class QuietSettingsHost : public SettingsHost {
  public:
    QuietSettingsHost() { SetSettingsHost(this); }
    ~QuietSettingsHost() override { SetSettingsHost(nullptr); }
    void SendCompileData(int, std::intptr_t) override {}
    bool GetActivePageStock(StockUserInfo**) override { return false; }
};

// Registers the bourse 0x6100 with its sub-types 0x6101 "现货" and 0x6102 "延期" (command ids
// 26701 and 26702) and writes the gold group of the report tabs.
inline void RegisterGoldMarket() {
    FreeAllBourses();
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(0x6100));
    bourse->image.marketType = 0x6100;
    bourse->image.typeCount = 3;
    std::strcpy(bourse->image.name, "黄金交易所");
    const char* names[] = {"黄金", "现货", "延期"};
    const int16_t counts[] = {0, 3, 2};
    for (int i = 0; i < 3; ++i) {
        MarketTypeInfo& type = bourse->image.types[i];
        std::memset(&type, 0, sizeof type);
        std::strcpy(type.name, names[i]);
        type.marketType = uint16_t(0x6100 + i);
        type.stockCount = counts[i];
        type.firstPos = int16_t(i == 2 ? 3 : 0);
        std::strcpy(bourse->image.typeNames[i], names[i]);
        bourse->image.commandIds[i] = i == 0 ? 0 : 26700 + i;
    }
    StockArray records;
    for (const GoldInstrument& g : GoldInstruments()) {
        auto record = std::make_unique<StockUserInfo>();
        record->codeInfo = CodeInfo(g.market, g.code);
        std::memcpy(record->name, g.name, std::min(std::strlen(g.name), sizeof record->name));
        records.push_back(std::move(record));
    }
    bourse->ReplaceInstruments(std::move(records));
    RegisterBourseInfo(bourse);

    base::ProfileFile tabs(GetReportTabPath());
    tabs.WriteString(kGoldGroupName, "现货", "82;8100;6101;黄金");
    tabs.WriteString(kGoldGroupName, "延期", "82;8100;6102;黄金");
    tabs.WriteString(kGoldGroupName, "上海黄金", "82;8100;6100;黄金");
    GetReportTabConfig().Load();
}

// The same with the instruments found by their codes (the lookups of pages and regions).
inline void RegisterFindableGoldMarket() {
    RegisterGoldMarket();
    CQXBourseInfo* gold = GetMarketBourseInfo(0x6100);
    const std::vector<GoldInstrument>& list = GoldInstruments();
    if (!gold || !gold->PrepareMaps(int(list.size()))) return;
    for (size_t i = 0; i < list.size(); ++i) gold->AddToMaps(list[i].code, list[i].name, "", int(i));
}

}  // namespace pagestest
