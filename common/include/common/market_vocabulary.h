// The client's vocabulary for chart periods, futures trade directions, kinds of product, the
// price step of Hong Kong prices and the positions of quote columns among the 28 values of a
// real-time quote.
#pragma once

#include <cstdint>
#include <string>

// Period types: the u16 period code of chart requests.
inline constexpr unsigned short kPeriodDay = 0x10;
inline constexpr unsigned short kPeriodFiveMinute = 0x30;
inline constexpr unsigned short kPeriodMinute = 0xC0;
inline constexpr unsigned short kPeriodSecond = 0xE0;

// Period menu entry 1 to 10 -> type, multiplier and name. The multiplier is set to 1 first;
// false (type and name untouched) for any other entry. Entry 9 is the user's multi-period of
// section "多日线天数" of the application profile; `userKind` receives its kind (0 days,
// 1 minutes, 2 seconds).
bool GetPeriodTypeInfo(int entry, int* multiplier, unsigned short* periodType,
                       std::string* name = nullptr, int* userKind = nullptr);

// The server option word of the last login answer, kept for the whole process; bit 0x4000 says
// that the server serves the standard multi-period series. Set by the page frame.
void SetServerOptionWord(uint16_t word);
uint16_t GetServerOptionWord();
// True only with that bit and a multiplier of 1, 3, 6, 7, 12, 24, 30, 90 or 360.
bool IsStandardPeriod(int multiplier);

// The futures trade word of a tick with volume `volume` and open-interest change `change`.
std::string GetOpenCloseText(int volume, int change, bool buyerInitiated);

// "合约" for futures and gold, "货币" for foreign exchange, "股票" otherwise.
std::string GetProductKindName(uint16_t marketType);

// The Hong Kong price step of a price; sub-type 3 always steps by 0.05.
float GetPriceTick(float price, uint16_t marketType);

// Index among the 28 quote values of a column identifier, or -1.
int GetQuoteFieldIndex(int columnId);
