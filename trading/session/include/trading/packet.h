// Packets of the trading protocol: key/value bodies, the request/response packet with its fixed
// header, the push packet, and the list and table values that travel inside bodies and are kept
// as single-line INI values. The byte forms are written down in trading/session/PACKETS.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trading {

// Terminators of the list and table texts (GBK "∧" and "ˇ").
inline constexpr std::string_view kItemEnd = "\xA1\xC4";
inline constexpr std::string_view kFieldEnd = "\xA1\xA6";

// A list: items, each a text or a list of texts (a row of fields).
class ArrayListMsg {
  public:
    ArrayListMsg() = default;
    ArrayListMsg(const ArrayListMsg&) = default;
    ArrayListMsg& operator=(const ArrayListMsg&) = default;
    ArrayListMsg(ArrayListMsg&&) noexcept = default;
    ArrayListMsg& operator=(ArrayListMsg&&) noexcept = default;
    ~ArrayListMsg() = default;

    // Replaces the contents by the items of a list text; 0 when parsed, -1 for a malformed text
    // (the list is then empty). The flag is accepted for the callers' sake; only 0 is in use.
    int Parse(std::string_view text, int flag = 0);
    // The text that Parse reads back: single-line, GBK-safe.
    std::string ToString() const;

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // Total of the fields of all rows (a text item counts as one field).
    size_t SizeEx2() const;
    void clear() { items_.clear(); }

    bool IsList(size_t index) const;
    // The item as a list: a row as it is, a text as a row of one field, out of range empty.
    ArrayListMsg GetValue(size_t index) const;
    // The item as text (a row in its text form); empty out of range.
    std::string GetStringEx(size_t index) const;
    // Field `field` of row `row` (a text item is its own field 0); empty out of range.
    std::string GetStringEx(size_t row, size_t field) const;

    void AddValue(std::string_view text);
    // Appends a row; the row's own rows are kept as texts (lists nest one level).
    void AddValue(const ArrayListMsg& row);

    bool operator==(const ArrayListMsg& other) const = default;

  private:
    struct Item {
        bool isList = false;
        std::string text;                 // a text item
        std::vector<std::string> fields;  // a row
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items_;
};

// A table: rows, each a map from key to text value.
class HashtableMsg {
  public:
    using Row = std::map<std::string, std::string>;

    HashtableMsg() = default;
    explicit HashtableMsg(std::string_view text) { Parse(text); }
    HashtableMsg(const HashtableMsg&) = default;
    HashtableMsg& operator=(const HashtableMsg&) = default;
    HashtableMsg(HashtableMsg&&) noexcept = default;
    HashtableMsg& operator=(HashtableMsg&&) noexcept = default;
    ~HashtableMsg() = default;

    // 0 when parsed, -1 for a malformed text (the table is then empty).
    int Parse(std::string_view text);
    std::string ToString() const;

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void clear() { rows_.clear(); }

    // Empty when the row or the key is missing.
    std::string GetString(size_t row, const std::string& key) const;
    // Decimal values as the C library reads them; 0 for a missing row or key.
    int32_t GetInt(size_t row, const std::string& key) const;
    uint32_t GetUInt(size_t row, const std::string& key) const;
    double GetDouble(size_t row, const std::string& key) const;
    // A copy of the row; empty out of range.
    Row GetMap(size_t row) const;
    void InsertMap(Row row) { rows_.push_back(std::move(row)); }

    bool operator==(const HashtableMsg& other) const = default;

  private:
    std::vector<Row> rows_;
};

// True for the keys whose values never appear in a log: passwords, session keys and ids,
// verification codes and key material.
bool IsSecretKey(std::string_view key);
// What a log shows in place of a secret value.
inline constexpr std::string_view kMaskedValue = "******";

// A key/value body. Keys keep the order in which they were first added; adding a key again
// replaces its value in place. Every value travels as text.
class CPairPacket {
  public:
    CPairPacket() = default;
    CPairPacket(const CPairPacket&) = default;
    CPairPacket& operator=(const CPairPacket&) = default;
    virtual ~CPairPacket() = default;

    void AddParameter(std::string_view key, std::string_view value);
    void AddParameter(std::string_view key, const char* value) {
        AddParameter(key, std::string_view(value ? value : ""));
    }
    void AddParameter(std::string_view key, const std::string& value) {
        AddParameter(key, std::string_view(value));
    }
    void AddParameter(std::string_view key, int32_t value);
    void AddParameter(std::string_view key, double value);
    void AddParameter(std::string_view key, const ArrayListMsg& value);

    // 0 and the output filled when the key is present; otherwise non-zero and the output left
    // as it was. Numbers are read as the C library reads them (0 when the text holds none).
    int GetParameterVal(std::string_view key, std::string& out) const;
    int GetParameterVal(std::string_view key, int32_t& out) const;
    int GetParameterVal(std::string_view key, double& out) const;
    int GetParameterVal(std::string_view key, HashtableMsg& out) const;
    int GetParameterVal(std::string_view key, ArrayListMsg& out) const;
    // A caller's 128-byte buffer: at most 127 bytes, cut at a character boundary, and a NUL.
    int GetParameterVal(std::string_view key, char (&out)[128]) const;

    bool HasParameter(std::string_view key) const { return Find(key) != nullptr; }
    std::vector<std::string> GetKeys() const;
    size_t ParameterCount() const { return params_.size(); }

    // The body for a log: key, kvSep, value, pairSep for every pair; secret values masked.
    std::string Print(std::string_view pairSep, std::string_view kvSep) const;

    // The body text (PACKETS.md): the wire form of a body, also kept as a single-line INI value.
    std::string BodyText() const;
    // Replaces the parameters by those of a body text; 0 when parsed, -1 when malformed (the
    // parameters are then empty).
    int ParseBodyText(std::string_view text);

  protected:
    const std::string* Find(std::string_view key) const;
    void ClearParameters() { params_.clear(); }

  private:
    std::vector<std::pair<std::string, std::string>> params_;
};

// Anything a connection carries.
class CPacket {
  public:
    virtual ~CPacket() = default;
    // The packet's bytes, beginning with its own 8-digit length field.
    virtual std::string Encode() const = 0;
    // Fills the packet from bytes that begin with the length field; 0 when decoded, -1 for
    // malformed bytes (the packet is then empty).
    virtual int Decode(std::string_view bytes) = 0;
};

// Width of the length field that begins every packet on the wire.
inline constexpr size_t kLengthFieldWidth = 8;
// The largest packet a peer may announce; longer ones are refused as malformed.
inline constexpr size_t kMaxPacketLength = 64u << 20;
// "%08d" of a length, or empty when it does not fit 8 digits.
std::string FormatLengthField(size_t length);
// The value of an 8-digit decimal length field; false when it is not 8 decimal digits.
bool ParseLengthField(std::string_view field, size_t* length);

// The fixed request header (84 bytes). Texts have no terminating zero; a shorter text is padded
// with zero bytes by WriteHeadField.
struct tagReqHead {
    char reserved0[9];
    char serial_no[8];
    char pad17;
    char flag18[1];
    char pad19;
    char tran_code[4];
    char pad24;
    char flag25[2];
    char kind27[2];
    char pad29;
    char kind30[2];
    char pad32;
    char user_id[10];
    char pad43;
    char spare44[4];
    char pad48;
    char branch_id[12];
    char pad61;
    char spare62[10];
    char pad72;
    char spare73[10];
    char pad83;
};
static_assert(sizeof(tagReqHead) == 84);

// The response header: the request layout with the response code at offset 62.
struct tagRspHead {
    char reserved0[9];
    char serial_no[8];
    char pad17;
    char flag18[1];
    char pad19;
    char tran_code[4];
    char pad24;
    char flag25[2];
    char kind27[2];
    char pad29;
    char kind30[2];
    char pad32;
    char user_id[10];
    char pad43;
    char spare44[4];
    char pad48;
    char branch_id[12];
    char pad61;
    char rsp_code[10];
    char pad72;
    char spare73[10];
    char pad83;
};
static_assert(sizeof(tagRspHead) == 84);

// Zero-fills a header field and copies at most its width of `value` into it.
template <size_t N>
void WriteHeadField(char (&field)[N], std::string_view value) {
    for (size_t i = 0; i < N; ++i) field[i] = i < value.size() ? value[i] : '\0';
}
// A header field as text: up to its first zero byte.
template <size_t N>
std::string ReadHeadField(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field, n);
}

// A request or response: the fixed header and a key/value body.
class CTradePacket : public CPairPacket, public CPacket {
  public:
    CTradePacket();

    void SetHeader(const tagReqHead& head);
    void GetHeader(tagRspHead& head) const;
    // The header's transaction code.
    std::string GetCmdID() const;

    int GetRspCode(std::string& code) const {
        code = GetRspCode();
        return 0;
    }
    std::string GetRspCode() const;
    void SetRspCode(std::string_view code);

    // Replaces the body by a body text; 0 when parsed.
    int ParseBody2(std::string_view text) { return ParseBodyText(text); }

    // Whether the wire header marks the packet as a reply (set by servers).
    bool IsReply() const { return direction_ == '2'; }
    void SetReply(bool reply) { direction_ = reply ? '2' : '1'; }

    std::string Encode() const override;
    int Decode(std::string_view bytes) override;

  private:
    tagRspHead head_;
    char direction_ = '1';
};

// A push packet: a body whose "ApiName" names the push.
class CBroadcastPacket : public CPairPacket, public CPacket {
  public:
    CBroadcastPacket() = default;
    explicit CBroadcastPacket(std::string_view apiName);
    CBroadcastPacket(const CBroadcastPacket&) = default;
    CBroadcastPacket& operator=(const CBroadcastPacket&) = default;
    ~CBroadcastPacket() override = default;

    // The push name; empty when the packet has none.
    std::string GetCmdID() const;
    void SetCmdID(std::string_view apiName) { AddParameter("ApiName", apiName); }

    std::string Encode() const override;
    int Decode(std::string_view bytes) override;
};

}  // namespace trading
