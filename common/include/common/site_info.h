// The site record of the communication settings and the server types it is organised by. The
// record is stored whole in "Communication.ini"; its layout is a file format shared by the
// quotation client and the communication library: 1,737 bytes, packed, little-endian, strings
// NUL-terminated GBK in fixed fields, flags single bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

// Server types of the connection layer.
enum ServerType : int {
    kServerQuote = 1,
    kServerFutures = 2,
    kServerInfo = 3,
    kServerForex = 4,
    kServerHongKong = 5,
    kServerForeign = 6,
    kServerTrading = 7,
    kServerGold = 8,
    kServerAnyType = 20,  // ReadServerParam: accept a record of any type
};

// The word that begins the names of a type's servers ("行情" ...); empty for other types.
std::string_view ServerTypeWord(int type);

#pragma pack(push, 1)
// The proxy block of the site record; the proxy list stores records of the same layout.
struct StoredProxyRecord {
    char user[64];
    char password[64];
    char address[128];
    int32_t port;
    int32_t type;
};

struct SitePublicInfo {
    // Current server of types 1, 2, 3, 4, 5, 6 and 8 (type 7 is tradingServer).
    char currentServer[7][128];  // 0
    uint8_t skipLoginDialog;     // 896
    uint8_t autoLogin;           // 897
    uint8_t commonLogin;         // 898: every server logs in with commonUser/commonPassword
    uint8_t autoSelectSite[7];   // 899: types 1, 2, 3, 4, 5, 6, 8
    uint8_t mainLogin[7];        // 906: types 1, 2, 3, 4, 5, 6, 8; a set byte holds its type
    uint8_t reconnectFastest;    // 913
    uint8_t autoReconnect;       // 914
    uint8_t useBrowserSettings;  // 915
    uint8_t useDialUp;           // 916
    char dialEntry[128];         // 917
    uint8_t useProxy;            // 1045
    // The earlier proxy block, copied into `proxy` once (proxyMigrated).
    char oldProxyUser[64];         // 1046
    char oldProxyPassword[64];     // 1110
    char oldProxyAddress[17];      // 1174
    int32_t oldProxyPort;          // 1191
    int32_t oldProxyType;          // 1195
    char commonUser[64];           // 1199
    char commonPassword[64];       // 1263
    uint8_t commonLoginSource;     // 1327
    uint8_t loginDialogInUse;      // 1328
    uint8_t saveAccount;           // 1329
    uint8_t carrier;               // 1330
    uint8_t askCarrier;            // 1331
    int16_t loginFlags;            // 1332: bit 0 registered user
    uint8_t autoSelectTrading;     // 1334
    uint8_t mainLoginTrading;      // 1335
    uint8_t defaultTradingServer;  // 1336
    uint32_t tradingWindow;        // 1337
    int32_t proxyMigrated;         // 1341
    StoredProxyRecord proxy;       // 1345
    char tradingServer[128];       // 1609
};
#pragma pack(pop)

static_assert(sizeof(StoredProxyRecord) == 264);
static_assert(sizeof(SitePublicInfo) == 1737);
static_assert(offsetof(SitePublicInfo, skipLoginDialog) == 896);
static_assert(offsetof(SitePublicInfo, autoSelectSite) == 899);
static_assert(offsetof(SitePublicInfo, mainLogin) == 906);
static_assert(offsetof(SitePublicInfo, dialEntry) == 917);
static_assert(offsetof(SitePublicInfo, useProxy) == 1045);
static_assert(offsetof(SitePublicInfo, oldProxyPassword) == 1110);
static_assert(offsetof(SitePublicInfo, oldProxyAddress) == 1174);
static_assert(offsetof(SitePublicInfo, oldProxyPort) == 1191);
static_assert(offsetof(SitePublicInfo, commonUser) == 1199);
static_assert(offsetof(SitePublicInfo, commonPassword) == 1263);
static_assert(offsetof(SitePublicInfo, commonLoginSource) == 1327);
static_assert(offsetof(SitePublicInfo, loginFlags) == 1332);
static_assert(offsetof(SitePublicInfo, autoSelectTrading) == 1334);
static_assert(offsetof(SitePublicInfo, tradingWindow) == 1337);
static_assert(offsetof(SitePublicInfo, proxyMigrated) == 1341);
static_assert(offsetof(SitePublicInfo, proxy) == 1345);
static_assert(offsetof(SitePublicInfo, tradingServer) == 1609);

// The position of a type among the seven per-type bytes and fields of the record (types 1 to 6
// and 8 give 0 to 6), or -1 (type 7 has fields of its own).
int SiteTypeSlot(int type);

// The 128-byte current-server field of a type (1 to 8), or nullptr for any other type.
char* CurrentServerField(SitePublicInfo* site, int type);
const char* CurrentServerField(const SitePublicInfo* site, int type);
