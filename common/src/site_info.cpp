/*
 * Maps server types to their display words and to the server text fields of a site, with an empty
 * word or null for types that have none.
 */
#include "common/site_info.h"

std::string_view ServerTypeWord(int type) {
    switch (type) {
        case kServerQuote:
            return "行情";
        case kServerFutures:
            return "期货";
        case kServerInfo:
            return "资讯";
        case kServerForex:
            return "外汇";
        case kServerHongKong:
            return "港股";
        case kServerForeign:
            return "外盘";
        case kServerTrading:
            return "交易";
        case kServerGold:
            return "黄金";
        default:
            return {};
    }
}

int SiteTypeSlot(int type) {
    // The consecutive types shift down by one, while kServerGold lies outside that run and takes
    // slot 6.
    if (type >= kServerQuote && type <= kServerForeign) return type - 1;
    if (type == kServerGold) return 6;
    return -1;
}

char* CurrentServerField(SitePublicInfo* site, int type) {
    if (site == nullptr) return nullptr;
    if (type == kServerTrading) return site->tradingServer;
    const int slot = SiteTypeSlot(type);
    return slot < 0 ? nullptr : site->currentServer[slot];
}

const char* CurrentServerField(const SitePublicInfo* site, int type) {
    // The cast shares one lookup between both overloads; nothing is written, and the result is
    // const again.
    return CurrentServerField(const_cast<SitePublicInfo*>(site), type);
}
