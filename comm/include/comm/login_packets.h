// The packets with which a session logs in once its connection (and any proxy) is up: the
// 148-byte login record, the 48-byte short record, the query-string packet and the cookie packet
// that forwards the host's cookie first; and the cookie answer's entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "comm/wire_bytes.h"

inline constexpr size_t kLoginRecordSize = 148;
inline constexpr size_t kShortLoginRecordSize = 48;
inline constexpr uint16_t kShortLoginType = 0x0A00;
inline constexpr uint16_t kQueryLoginType = 1974;
inline constexpr uint16_t kCookiePacketType = 7611;
inline constexpr uint16_t kCookiePacketSubType = 64001;
inline constexpr size_t kCookiePacketOverhead = 63;
inline constexpr size_t kQueryLoginTextLength = 111;
// Connection flag that sets bit 0x0008 in the login record's flags word.
inline constexpr uint16_t kConnectFlagLoginFlag8 = 0x1000;

// The login settings of the library's settings file. The key word enciphers the password into
// the login token and must be the server's; it defaults to the word every server uses. The two
// query-login values have no default.
struct LoginSettings {
    std::string keyWord;
    std::string querySerial;    // 24 characters
    std::string queryPassword;  // 32 hexadecimal digits
};
inline constexpr const char* kLoginSettingsSection = "行情站点信息";
inline constexpr const char* kLoginKeyWordKey = "登录密钥";
inline constexpr const char* kQuerySerialKey = "查询登录序列号";
inline constexpr const char* kQueryPasswordKey = "查询登录密码";
inline constexpr const char* kDefaultLoginKeyWord = "quimbersolt";
// Reads them from the profile file (Windows-form path); missing values take the defaults.
LoginSettings ReadLoginSettings(std::string_view profilePath);

// A packet with the places of its secrets (user, password, token, cookie), so that a log entry
// can blank them.
struct SecretRange {
    size_t offset = 0;
    size_t length = 0;
};
struct LoginPacket {
    comm::Bytes bytes;
    std::vector<SecretRange> secrets;
};

// The login record: server-kind code, 3, 16, the flags word (0x0008 with connection flag 0x1000),
// the user in 64 bytes and the password's DES token in 64 bytes. Empty bytes when the token cannot
// be made (DES not available).
LoginPacket MakeLoginRecord(int32_t serverKindCode, uint16_t connectFlags, std::string_view user,
                            std::string_view password, std::string_view keyWord);

// 0x0A00, the user in 16 bytes at 16 and the password, in the clear, in 16 bytes at 32.
LoginPacket MakeShortLoginRecord(std::string_view user, std::string_view password);

// 1974, the text length and the query text with the two settings' values.
LoginPacket MakeQueryLoginPacket(std::string_view serial, std::string_view passwordValue);

// The cookie packet of K + 63 bytes. Empty bytes for an empty cookie.
LoginPacket MakeCookieLoginPacket(const uint8_t* cookie, size_t length);

// The entries of a cookie answer's text: "key=value\n" or "[key]{" u32 n "}" and n bytes. A
// key's values are kept in order. An entry that is cut or malformed ends the parse; the entries
// before it stay.
struct CookieReply {
    std::map<std::string, std::vector<std::string>> values;
};
CookieReply ParseCookieReply(const uint8_t* text, size_t length);

// The login goes on only when the first value of "errno" is "0".
bool CookieReplyAllowsLogin(const CookieReply& reply);

// A copy of a packet for the communication log with every secret blanked: the login packets
// (also framed, and the login record inside a tunnel request), the cookie answer, the SOCKS5
// user and password and the value of an HTTP authorisation header.
comm::Bytes MaskSecretsForLog(const uint8_t* data, size_t length);
