// The index strip of the status bar: the indexes of the index-bar store's current group with the
// latest values of the index push (0x0A02), and the push request that asks for every group's
// codes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/code_info.h"

inline constexpr uint16_t kIndexPushType = 0x0A02;
inline constexpr int kIndexPushRecordSize = 32;

// One index of the current group as the strip shows it.
struct IndexStripCell {
    CodeInfo code;
    std::string name;
    int32_t prevClose = 0;  // stored price units
    int32_t last = 0;       // 0 until the push told it
    uint32_t volume = 0;
    float amount = 0;
    int priceUnit = 1;  // stored units per price unit of the market
    int decimals = 2;
    bool quoted = false;
};

// Collects every group's codes into the store's instrument array (rebuilt) and sends the 0x0A02
// push request over them on the quote connection; the number of codes asked for, 0 when there
// are none or the packet was not sent.
int SendIndexBarRequest();

// Takes the records of a 0x0A02 answer (signed count at 16, 32-byte records from 20: code, then
// latest price, volume and amount) as far as its length holds them; records of codes that were
// not asked for are skipped. The number of records taken; the listener hears of a change.
int ApplyIndexPushAnswer(const uint8_t* data, int length);

// Slots 1-3 of the current group that are filled, in their order.
std::vector<IndexStripCell> IndexStripCells();
// "name price change" of each cell, two blanks apart ("--" while unquoted).
std::string IndexStripText();

// Told after the strip's values changed; null removes it.
void SetIndexStripListener(std::function<void()> listener);
// Forgets the values (a new run of the service, tests).
void ClearIndexStripValues();
