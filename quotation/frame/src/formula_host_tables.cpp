#include "frame/formula_host_tables.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "common/stock_manager.h"
#include "formula/shared_records.h"
#include "grid/column_dictionary.h"
#include "grid/grid_resources.h"
#include "qdata/init_packet_worker.h"
#include "shell/formula_binding.h"
#include "ui/resources.h"

namespace {

// The dictionary's groups, in the order the grid builds them.
const char* const kColumnGroups[] = {"股票行情字段", "明细表",   "股票扩展行情",   "股本数据",
                                     "财务数据",     "期货行情", "资讯/EMAIL字段", "联动分析",
                                     "自定义",       "内部使用"};

// Markets whose records are not instruments a user types: blocks and former names.
constexpr int16_t kBlockBourse = 0x1400;
constexpr int16_t kFormerNameBourse = int16_t(0xF000);

ColumnDictionary BuildFromGrid() {
    // The built-in column names are the grid's strings in the program's module.
    RegisterGridResources(ui::GetResourceModule("Quotation"));
    BuildColumnDictionary();
    ColumnDictionary columns;
    for (const char* name : kColumnGroups) {
        const CMapWordToPtrEx* group = FindColumnGroup(name);
        if (!group) continue;
        std::map<int32_t, std::string>& named = columns[name];
        for (const auto& [id, def] : group->Entries())
            if (def) named.emplace(int32_t(id), def->text);
    }
    return columns;
}

}  // namespace

const ColumnDictionary& FormulaColumnDictionary() {
    static const ColumnDictionary columns = BuildFromGrid();
    return columns;
}

void SendWizardMarketList() {
    // Copies of the records, taken under the tables' lock, so that no worker rebuilds a market
    // while the library reads it and the library's call runs without the lock held.
    std::vector<std::vector<StockUserInfo>> records;
    std::vector<QXStockPosition> ranges;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        ForEachBourse([&](CQXBourseInfo& bourse) {
            if (bourse.bourseCode == kBlockBourse || bourse.bourseCode == kFormerNameBourse) return;
            const StockArray* stocks = bourse.GetStocks();
            if (!stocks || bourse.GetStockCount() <= 0) return;
            std::vector<StockUserInfo>& copy = records.emplace_back();
            copy.reserve(stocks->size());
            for (const auto& record : *stocks)
                if (record) copy.push_back(*record);
            QXStockPosition range;
            range.name = std::string(bourse.image.name, strnlen(bourse.image.name, sizeof bourse.image.name));
            ranges.push_back(std::move(range));
        });
    }
    std::vector<std::vector<StockUserInfo*>> arrays(records.size());
    std::vector<const QXStockPosition*> positions;
    for (size_t i = 0; i < records.size(); ++i) {
        for (StockUserInfo& record : records[i]) arrays[i].push_back(&record);
        ranges[i].first = 0;
        ranges[i].count = int32_t(arrays[i].size());
        ranges[i].instruments = &arrays[i];
        positions.push_back(&ranges[i]);
    }
    WizardMarketList markets;
    markets.positions = &positions;
    OpenExpressParam param(shell::kExpressWizardLists);
    param.object = &markets;
    shell::CallOpenExpress(kWizardMarketListShow, &param);
}
