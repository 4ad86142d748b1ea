// Market rules read from the sub-type entries of the instrument tables and, where an entry says
// nothing, from fixed rules by category and code: the price unit and decimals with which stored
// integer prices are shown, the lot size, the reference index of an instrument, the gold contract
// units and the minute axis of one trading day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/code_info.h"
#include "common/stock_user_info.h"

// Price unit: the entry's unit (0 read as 1), 1 without a bourse or key.
int GetMarketPriceUnit(uint16_t market);
int GetStockPriceUnit(const CodeInfo* key);

// Decimals: the entry's decimals when above 0, else by category (and for stocks by code
// prefix, for forex by the magnitude of the previous close).
int GetMarketDecimals(uint16_t market);
int GetCodePrefixDecimals(const CodeInfo* key);
int GetRecordDecimals(const StockUserInfo* record);
int GetStockDecimals(const CodeInfo* key);

// Lot size (shares or units per lot).
int GetMarketHandSize(uint16_t market, int given);
int GetStockHandSize(const CodeInfo* key, int given);
// Takes the given value from a real-time record as the server sends it (`size` bytes): the
// lot-size field at byte 76 of an index record, 104 of another stock record, 52 of a futures
// record. A field that lies outside the record counts as not given.
int GetQuoteHandSize(const CodeInfo* key, const void* realTimeRecord, size_t size);
// The contract unit of a gold exchange instrument (bourse 0x6100), else 1.
int GetGoldContractUnit(const CodeInfo* key);

// Index types.
int IndexCodeToType(const std::string& code);
int GetStockIndexType(const CodeInfo* key);
inline int GetIndexType(const CodeInfo* key) { return GetStockIndexType(key); }
struct IndexCode {
    std::string code;  // empty for a type without code
    int market;        // -1 for a type without code
};
IndexCode IndexTypeToCode(int type);
StockUserInfo* FindIndexStock(int type);

// Trading minutes.
const TradingSession* GetTradingSessions(uint16_t market);  // 11 pairs, or null
int GetTrendPointCount(uint16_t market);
int GetElapsedMinutes(uint16_t market);
// Time of day (minutes since midnight) of a minute index; *flag is set to 0.
int SessionMinuteToTime(int minuteIndex, int* flag, const MarketTypeInfo* entry);
// Time of day of a minute index by the first two sessions; *flag becomes 1 when the index falls
// past a first session that closes at midnight.
int MinuteIndexToTime(uint16_t market, int minuteIndex, int* flag);
// The moment of a minute index on the bourse's trading date; 1 when a time was made. The index
// equal to the sum of all session lengths gives the close of the last session.
int MinuteToTimeValue(int64_t* out, uint16_t market, int minuteIndex, bool snap);
// The minute index of a time of day (hhmm); 0 when it lies in no session.
int TimeToMinuteIndex(uint16_t market, int hhmm);
// A calendar time (seconds since 1970, local) that never fails on bad fields.
int64_t MakeSafeTime(int year, int month, int day, int hour, int minute, int second, int daylight);
