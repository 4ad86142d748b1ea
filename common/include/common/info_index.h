// One entry of an information index as the server sends it (the records of the 0x0501/0x0502
// answers) and as the item files keep it. The layout is the wire's and the files'.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct InfoIndex {
    uint8_t head[3];
    int32_t date;           // 3
    int32_t second;         // 7
    char title[64];         // 11
    char fileName[80];      // 75
    int32_t contentStart;   // 155
    int32_t contentLength;  // 159
    uint8_t reserved[91];   // 163
    uint16_t serverCode;    // 254
};
#pragma pack(pop)

static_assert(sizeof(InfoIndex) == 256);
static_assert(offsetof(InfoIndex, date) == 3);
static_assert(offsetof(InfoIndex, title) == 11);
static_assert(offsetof(InfoIndex, fileName) == 75);
static_assert(offsetof(InfoIndex, contentStart) == 155);
static_assert(offsetof(InfoIndex, serverCode) == 254);
