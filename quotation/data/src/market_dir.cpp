/*
 * Gives a market its folder name by looking up the high byte of the market number in a fixed
 * table, with the number in hexadecimal as the fallback.
 */
#include "qdata/market_dir.h"

#include <cstdio>
#include <cstring>

namespace {

struct MarketName {
    // Signed, so markets from 0x8000 up appear as negative keys: 0x8100 is -0x7F00.
    int16_t key;
    const char* name;
};

constexpr MarketName kMarketNames[] = {
    {0x1100, "国内股票-上证证券"}, {0x1200, "国内股票-深证证券"}, {0x2100, "港股-主板市场"},
    {0x2200, "港股-创业板市场"},   {0x2300, "港股-指数市场"},     {0x4100, "期货-大连期货"},
    {0x4200, "期货-上海期货"},     {0x4300, "期货-郑州期货"},     {0x4400, "期货-黄金期货"},
    {0x4500, "期货-股指期货"},     {0x4600, "期货-自定义"},       {0x5200, "外盘-伦敦金属"},
    {0x5300, "外盘-CBOT"},         {0x5400, "外盘-NYMEX"},        {0x5500, "外盘-COMEX"},
    {0x5600, "外盘-TOCOM"},        {0x5700, "外盘-IPE"},          {0x5800, "外盘-NYBOT"},
    {0x5900, "外盘-贵金属"},       {0x5A00, "外盘-期指"},         {0x5B00, "外盘-SICOM"},
    {0x5C00, "外盘-LIBOR"},        {0x6100, "黄金-上海现货"},     {0x6200, "黄金-上海期货"},
    {0x6300, "黄金-国际市场"},     {0x6400, "黄金-其它市场"},     {-0x7F00, "外汇-基本汇率"},
    {-0x7E00, "外汇-交叉汇率"},    {-0x7D00, "外汇-期汇"},
};

}  // namespace

char* MarketDirName(uint16_t market, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    // The zero fill also ends the string, since strncpy adds no terminator when the name is cut.
    std::memset(buffer, 0, size);
    const auto key = static_cast<int16_t>(market & 0xFF00);
    for (const MarketName& entry : kMarketNames) {
        if (entry.key == key) {
            std::strncpy(buffer, entry.name, size - 1);
            return buffer;
        }
    }
    // The low byte is kept here, so 0x4701 gives "4701".
    std::snprintf(buffer, size, "%hx", static_cast<unsigned short>(market));
    return buffer;
}
