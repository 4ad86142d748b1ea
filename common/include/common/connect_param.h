// The connection parameter block that hosts hand to the communication library and that the
// configuration store keeps whole as a server record. Its layout is a file format: 830 bytes,
// packed, little-endian, strings zero-padded GBK.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

#pragma pack(push, 1)
struct tagConnectParam {
    char serverName[128];    // 0: display name; section and key of the stored record
    char reserved1[64];      // 128
    uint8_t loginSource;     // 192: save-password flag that goes with user and password
    char user[64];           // 193
    char password[64];       // 257
    uint8_t reserved2[17];   // 321
    uint16_t port;           // 338
    uint16_t flags;          // 340: ConnectFlags
    uint32_t notifyWindow;   // 342
    uint32_t handleSlot;     // 346
    uint8_t lineKind;        // 350
    uint8_t reserved3;       // 351
    uint16_t saveState;      // 352: 100 = store after the next login answer or data event
    int32_t serverKind;      // 354
    char address[128];       // 358
    int16_t displayNumber;   // 486
    uint8_t reserved4[2];    // 488
    int16_t cookieLength;    // 490
    uint32_t cookiePointer;  // 492
    uint8_t reserved5[334];  // 496
};
#pragma pack(pop)

static_assert(sizeof(tagConnectParam) == 830);
static_assert(offsetof(tagConnectParam, loginSource) == 192);
static_assert(offsetof(tagConnectParam, password) == 257);
static_assert(offsetof(tagConnectParam, port) == 338);
static_assert(offsetof(tagConnectParam, serverKind) == 354);
static_assert(offsetof(tagConnectParam, address) == 358);
static_assert(offsetof(tagConnectParam, cookiePointer) == 492);
