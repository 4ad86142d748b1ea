/*
 * Converts packets between parameter lists in memory and the bytes that are sent. ArrayListMsg and
 * HashtableMsg become text that is stored as one parameter value of a CPairPacket. BodyText joins
 * the parameters into a body, and CTradePacket and CBroadcastPacket put a length field, a marker
 * and, for trades, a fixed header in front. Escaping is done once per layer and undone in reverse:
 * a '%' in a list is "%25" in the list text and "%2525" in the body. Decoding checks the frame
 * before the body, and a refused packet is left without parameters.
 */
#include "trading/packet.h"

#include <charconv>
#include <cstring>

#include "base/text.h"

namespace trading {
namespace {

const char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte is unsigned because a negative char would give a negative index into kHex. 0xA3 becomes
// "%A3".
void AppendEscaped(std::string* out, unsigned char c) {
    out->push_back('%');
    out->push_back(kHex[c >> 4]);
    out->push_back(kHex[c & 15]);
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// "%XX" back to its byte. A '%' without two hex digits stands for itself, so that a hand-written
// "50%" reads as it was meant.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie within the text: "%4" at the end is copied as it stands, while
        // "%41" becomes 'A'.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]);
            int lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// Escapes for list and table texts: '%', control bytes, the two terminators when they stand
// as characters, a lead byte that begins no character (at the end of a text it would pair with
// the terminator behind it), and `extra` (ASCII bytes that mean something at that place).
std::string EscapeListText(std::string_view s, std::string_view extra = {}) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        // Stepping by whole characters keeps the trail byte of one character and the lead byte of
        // the next from being taken for a terminator.
        size_t n = base::CharLength(s, i);
        std::string_view ch = s.substr(i, n);
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (n == 2 && (ch == kItemEnd || ch == kFieldEnd)) {
            AppendEscaped(&out, static_cast<unsigned char>(ch[0]));
            AppendEscaped(&out, static_cast<unsigned char>(ch[1]));
        } else if (n == 1 && (c == '%' || IsControl(c) || base::IsLeadByte(c) ||
                              extra.find(s[i]) != extra.npos)) {
            AppendEscaped(&out, c);
        } else {
            out.append(ch);
        }
        i += n;
    }
    return out;
}

// Splits at a GBK terminator that stands as a character. The piece after the last terminator
// is returned only when it is not empty (a text need not end with its terminator).
std::vector<std::string_view> SplitTerminated(std::string_view s, std::string_view term) {
    std::vector<std::string_view> out;
    size_t start = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t n = base::CharLength(s, i);
        if (n == term.size() && s.substr(i, n) == term) {
            // Empty pieces in front of a terminator are kept, so an empty field holds its place
            // and later fields keep their index.
            out.push_back(s.substr(start, i - start));
            start = i + n;
        }
        i += n;
    }
    if (start < s.size()) out.push_back(s.substr(start));
    return out;
}

// A GBK text may not end in the middle of a character.
bool EndsCleanly(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (base::IsLeadByte(c) && i + 1 >= s.size()) return false;
        i += base::CharLength(s, i);
    }
    return true;
}

// Reads leading blanks, one sign, and digits up to the first other character: "12abc" gives 12,
// while "" and "abc" give 0.
int64_t ParseInteger(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Digits that could overflow are dropped, which leaves a value still far beyond 32 bits.
        // Twenty-five nines stop at eighteen, and SaturateInt32 then makes 2147483647 of them.
        if (value < (INT64_MAX - 9) / 10) value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

int32_t SaturateInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// from_chars ignores the locale and accepts neither leading blanks nor '+', so both are skipped
// first. Text behind the number is ignored; no number, or one out of range, gives 0.
double ParseReal(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    double value = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (r.ec != std::errc()) return 0;
    return value;
}

// to_chars writes the shortest text that reads back as the same double, independent of the locale:
// 0.1 becomes "0.1".
std::string FormatReal(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

// Body escapes: '%', '#' and control bytes everywhere, '=' in keys too.
std::string EscapeBody(std::string_view s, bool key) {
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '#' || IsControl(c) || (key && c == '=')) {
            AppendEscaped(&out, c);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// INI readers trim blanks around a value: a text that begins with one escapes it.
std::string ProtectLeadingBlank(std::string text) {
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) {
        std::string head;
        AppendEscaped(&head, static_cast<unsigned char>(text[0]));
        // One escape is enough: " a" becomes "%20a", which a trimming reader leaves whole and
        // Unescape restores.
        text.replace(0, 1, head);
    }
    return text;
}

}  // namespace

// ---- ArrayListMsg -------------------------------------------------------------------------

int ArrayListMsg::Parse(std::string_view text, int) {
    // Cleared before the check, so a refused text leaves an empty list and not the old one.
    items_.clear();
    if (!EndsCleanly(text)) return -1;
    for (std::string_view piece : SplitTerminated(text, kItemEnd)) {
        Item item;
        // A field terminator is what makes an item a list. The test runs on the still escaped
        // text, so a terminator inside a value does not count.
        if (base::FindText(piece, kFieldEnd) != std::string::npos) {
            item.isList = true;
            for (std::string_view f : SplitTerminated(piece, kFieldEnd))
                item.fields.push_back(Unescape(f));
        } else {
            item.text = Unescape(piece);
        }
        items_.push_back(std::move(item));
    }
    return 0;
}

std::string ArrayListMsg::ToString() const {
    std::string out;
    for (const Item& item : items_) {
        if (item.isList) {
            for (const std::string& f : item.fields) {
                out += EscapeListText(f);
                out += kFieldEnd;
            }
        } else {
            out += EscapeListText(item.text);
        }
        out += kItemEnd;
    }
    return ProtectLeadingBlank(std::move(out));
}

// Counts the fields of list items and one for each plain item: a list of three fields and one text
// give 4.
size_t ArrayListMsg::SizeEx2() const {
    size_t n = 0;
    for (const Item& item : items_) n += item.isList ? item.fields.size() : 1;
    return n;
}

bool ArrayListMsg::IsList(size_t index) const {
    return index < items_.size() && items_[index].isList;
}

// A plain item comes back as a row of one, and an index past the end as an empty row.
ArrayListMsg ArrayListMsg::GetValue(size_t index) const {
    ArrayListMsg row;
    if (index >= items_.size()) return row;
    const Item& item = items_[index];
    if (item.isList) {
        for (const std::string& f : item.fields) row.AddValue(f);
    } else {
        row.AddValue(item.text);
    }
    return row;
}

std::string ArrayListMsg::GetStringEx(size_t index) const {
    if (index >= items_.size()) return {};
    const Item& item = items_[index];
    if (!item.isList) return item.text;
    // A list item is returned in encoded form, its fields escaped and terminated, whereas the
    // plain item above is returned as it is.
    std::string out;
    for (const std::string& f : item.fields) {
        out += EscapeListText(f);
        out += kFieldEnd;
    }
    return out;
}

std::string ArrayListMsg::GetStringEx(size_t row, size_t field) const {
    if (row >= items_.size()) return {};
    const Item& item = items_[row];
    if (!item.isList) return field == 0 ? item.text : std::string();
    return field < item.fields.size() ? item.fields[field] : std::string();
}

void ArrayListMsg::AddValue(std::string_view text) {
    Item item;
    item.text = std::string(text);
    items_.push_back(std::move(item));
}

void ArrayListMsg::AddValue(const ArrayListMsg& row) {
    Item item;
    item.isList = true;
    // Rows nest one level deep: a list inside the row is flattened by GetStringEx to encoded text,
    // which ToString then escapes again as an ordinary field.
    for (size_t i = 0; i < row.size(); ++i) item.fields.push_back(row.GetStringEx(i));
    items_.push_back(std::move(item));
}

// ---- HashtableMsg -------------------------------------------------------------------------

int HashtableMsg::Parse(std::string_view text) {
    rows_.clear();
    if (!EndsCleanly(text)) return -1;
    // Rows are collected aside and moved in at the end, so a bad pair in a late row leaves an
    // empty table, not half of one.
    std::vector<Row> rows;
    for (std::string_view piece : SplitTerminated(text, kItemEnd)) {
        Row row;
        for (std::string_view pair : SplitTerminated(piece, kFieldEnd)) {
            size_t eq = pair.find('=');  // '=' is never a GBK byte
            if (eq == std::string_view::npos || eq == 0) return -1;
            // Splitting comes before unescaping, so an escaped '=' in a key is not taken for the
            // divider. The first plain '=' divides: "a=b=c" gives the value "b=c". A key repeated
            // within a row keeps its last value.
            row[Unescape(pair.substr(0, eq))] = Unescape(pair.substr(eq + 1));
        }
        rows.push_back(std::move(row));
    }
    rows_ = std::move(rows);
    return 0;
}

std::string HashtableMsg::ToString() const {
    std::string out;
    for (const Row& row : rows_) {
        for (const auto& [key, value] : row) {
            // '=' needs escaping in keys alone, because Parse splits a pair at the first one.
            out += EscapeListText(key, "=");
            out += '=';
            out += EscapeListText(value);
            out += kFieldEnd;
        }
        out += kItemEnd;
    }
    return ProtectLeadingBlank(std::move(out));
}

std::string HashtableMsg::GetString(size_t row, const std::string& key) const {
    if (row >= rows_.size()) return {};
    auto it = rows_[row].find(key);
    return it == rows_[row].end() ? std::string() : it->second;
}

int32_t HashtableMsg::GetInt(size_t row, const std::string& key) const {
    return SaturateInt32(ParseInteger(GetString(row, key)));
}

// Not clamped as in GetInt: 4294967295 comes through whole, where GetInt stops at 2147483647.
uint32_t HashtableMsg::GetUInt(size_t row, const std::string& key) const {
    return static_cast<uint32_t>(ParseInteger(GetString(row, key)));
}

double HashtableMsg::GetDouble(size_t row, const std::string& key) const {
    return ParseReal(GetString(row, key));
}

HashtableMsg::Row HashtableMsg::GetMap(size_t row) const {
    return row < rows_.size() ? rows_[row] : Row();
}

// ---- secrets ------------------------------------------------------------------------------

bool IsSecretKey(std::string_view key) {
    // These names are compared whole, without regard to case. A new secret whose key does not end
    // in "pwd" has to be added here, or Print shows its value.
    static const char* const kNames[] = {
        "session_key", "session_id", "SessionID", "code_value", "mail_code_value",
        "user_key",    "3DesKey",    "3DesIV",    "password",   "private_pwd",
    };
    for (const char* name : kNames) {
        if (base::EqualsNoCase(key, name)) return true;
    }
    // Every password key: user_pwd, exch_pwd, fund_pwd, card_pwd, app_pwd, ...
    return key.size() >= 3 && base::EqualsNoCase(key.substr(key.size() - 3), "pwd");
}

// ---- CPairPacket --------------------------------------------------------------------------

const std::string* CPairPacket::Find(std::string_view key) const {
    // A linear search in order of insertion. The pointer goes into params_ and must not be used
    // after the parameters change.
    for (const auto& [k, v] : params_) {
        if (k == key) return &v;
    }
    return nullptr;
}

void CPairPacket::AddParameter(std::string_view key, std::string_view value) {
    // Replacing in place keeps keys unique and leaves the parameter at its position in the body,
    // which follows insertion order.
    for (auto& [k, v] : params_) {
        if (k == key) {
            v = std::string(value);
            return;
        }
    }
    params_.emplace_back(std::string(key), std::string(value));
}

void CPairPacket::AddParameter(std::string_view key, int32_t value) {
    AddParameter(key, std::string_view(std::to_string(value)));
}

void CPairPacket::AddParameter(std::string_view key, double value) {
    AddParameter(key, std::string_view(FormatReal(value)));
}

void CPairPacket::AddParameter(std::string_view key, const ArrayListMsg& value) {
    AddParameter(key, std::string_view(value.ToString()));
}

// Returns 0, or -1 with out untouched, so a caller can preset a default. The other overloads keep
// the same rule.
int CPairPacket::GetParameterVal(std::string_view key, std::string& out) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    out = *v;
    return 0;
}

int CPairPacket::GetParameterVal(std::string_view key, int32_t& out) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    // Text that is not a number still counts as found: out becomes 0 and the result is 0.
    out = SaturateInt32(ParseInteger(*v));
    return 0;
}

int CPairPacket::GetParameterVal(std::string_view key, double& out) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    out = ParseReal(*v);
    return 0;
}

int CPairPacket::GetParameterVal(std::string_view key, HashtableMsg& out) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    // Parsed into a local because Parse clears its target even when it fails, and out must stay as
    // it was.
    HashtableMsg t;
    if (t.Parse(*v) != 0) return -1;  // a malformed table is not taken
    out = std::move(t);
    return 0;
}

int CPairPacket::GetParameterVal(std::string_view key, ArrayListMsg& out) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    ArrayListMsg l;
    if (l.Parse(*v) != 0) return -1;
    out = std::move(l);
    return 0;
}

int CPairPacket::GetParameterVal(std::string_view key, char (&out)[128]) const {
    const std::string* v = Find(key);
    if (!v) return -1;
    // The limit handed over is 127, one less than the array, which keeps a byte for the closing
    // '\0'.
    size_t n = base::CharBoundary(*v, sizeof out - 1);
    std::memcpy(out, v->data(), n);
    out[n] = '\0';
    return 0;
}

std::vector<std::string> CPairPacket::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(params_.size());
    for (const auto& p : params_) keys.push_back(p.first);
    return keys;
}

// Meant for reading, not for sending: secret values are masked and nothing is escaped, so
// ParseBodyText cannot be relied on to restore it.
std::string CPairPacket::Print(std::string_view pairSep, std::string_view kvSep) const {
    std::string out;
    for (const auto& [k, v] : params_) {
        out += k;
        out += kvSep;
        out += IsSecretKey(k) ? std::string(kMaskedValue) : v;
        out += pairSep;
    }
    return out;
}

std::string CPairPacket::BodyText() const {
    std::string out;
    for (const auto& [k, v] : params_) {
        // Key "a=b" with value "50%#" becomes "a%3Db=50%25%23#". The '=' of a value may stay,
        // since the parser splits at the first one.
        out += EscapeBody(k, true);
        out += '=';
        out += EscapeBody(v, false);
        out += '#';
    }
    return ProtectLeadingBlank(std::move(out));
}

int CPairPacket::ParseBodyText(std::string_view text) {
    // Emptied first and filled only once the whole text has parsed, so a result of -1 leaves no
    // parameters.
    params_.clear();
    std::vector<std::pair<std::string, std::string>> params;
    size_t start = 0;
    // '#', '=' and '%' are never part of a GBK character, so a byte scan is safe.
    while (start < text.size()) {
        size_t end = text.find('#', start);
        // The last pair may lack its '#'; start then moves past the end and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos || eq == 0) return -1;
        std::string key = Unescape(pair.substr(0, eq));
        std::string value = Unescape(pair.substr(eq + 1));
        bool replaced = false;
        // A repeated key overwrites the earlier value in its place, as AddParameter does.
        for (auto& p : params) {
            if (p.first == key) {
                p.second = value;
                replaced = true;
            }
        }
        if (!replaced) params.emplace_back(std::move(key), std::move(value));
    }
    params_ = std::move(params);
    return 0;
}

// ---- length field -------------------------------------------------------------------------

std::string FormatLengthField(size_t length) {
    // Eight digits hold no more than this; a larger number would widen the field and shift the
    // bytes behind it. The empty result makes both Encode methods return an empty string.
    if (length > 99999999) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08zu", length);
    return buf;
}

bool ParseLengthField(std::string_view field, size_t* length) {
    if (field.size() < kLengthFieldWidth) return false;
    size_t v = 0;
    // Digits alone are accepted, no blanks or signs. Bytes behind the field are not looked at,
    // which lets the decoders pass the whole packet.
    for (size_t i = 0; i < kLengthFieldWidth; ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        v = v * 10 + static_cast<size_t>(field[i] - '0');
    }
    *length = v;
    return true;
}

// ---- CTradePacket -------------------------------------------------------------------------

namespace {

// Wire header of a trade packet (PACKETS.md): offsets from the start of the packet.
constexpr size_t kTradeMarkerAt = 8;
constexpr char kTradeMarker = 'P';
constexpr size_t kTradeHeaderEnd = 84;  // the body starts here

// Links a field's place on the wire to its place in the head struct. Encode and Decode walk the
// same table, so a changed row affects both alike: tran_code takes wire bytes 9 to 12 and head
// bytes 20 to 23.
struct WireField {
    size_t wireAt;
    size_t headAt;
    size_t width;
};
// Head offsets are those of tagReqHead / tagRspHead.
constexpr WireField kWireFields[] = {
    {9, 20, 4},    // tran_code
    {13, 9, 8},    // serial_no
    {22, 18, 1},   // flag18
    {23, 25, 2},   // flag25
    {25, 27, 2},   // kind27
    {27, 30, 2},   // kind30
    {29, 33, 10},  // user_id
    {39, 44, 4},   // spare44
    {43, 49, 12},  // branch_id
    {55, 62, 10},  // spare62 / rsp_code
    {65, 73, 10},  // spare73
    {75, 0, 9},    // reserved
};
// Lies between serial_no (wire bytes 13 to 20) and flag18 (22). It is held in direction_, not in
// the head, and so has no row in the table.
constexpr size_t kDirectionAt = 21;

}  // namespace

CTradePacket::CTradePacket() { std::memset(&head_, 0, sizeof head_); }

// Heads are copied byte for byte, so the request and response structs must keep the same size and
// field offsets.
void CTradePacket::SetHeader(const tagReqHead& head) { std::memcpy(&head_, &head, sizeof head_); }

void CTradePacket::GetHeader(tagRspHead& head) const { std::memcpy(&head, &head_, sizeof head); }

std::string CTradePacket::GetCmdID() const { return ReadHeadField(head_.tran_code); }

std::string CTradePacket::GetRspCode() const { return ReadHeadField(head_.rsp_code); }

void CTradePacket::SetRspCode(std::string_view code) { WriteHeadField(head_.rsp_code, code); }

std::string CTradePacket::Encode() const {
    std::string body = BodyText();
    std::string out(kTradeHeaderEnd, '\0');
    out += body;
    // The length leaves out its own field: an empty body gives 84 - 8 = 76, written as "00000076".
    std::string len = FormatLengthField(out.size() - kLengthFieldWidth);
    if (len.empty()) return {};
    std::memcpy(out.data(), len.data(), kLengthFieldWidth);
    out[kTradeMarkerAt] = kTradeMarker;
    out[kDirectionAt] = direction_;
    const char* head = reinterpret_cast<const char*>(&head_);
    for (const WireField& f : kWireFields) std::memcpy(&out[f.wireAt], head + f.headAt, f.width);
    return out;
}

int CTradePacket::Decode(std::string_view bytes) {
    // Reset before the checks, so a refused packet leaves a zero head, no parameters and direction
    // '1'.
    std::memset(&head_, 0, sizeof head_);
    ClearParameters();
    direction_ = '1';
    size_t length = 0;
    // The order of the tests matters: ParseLengthField fails on input shorter than the field, so
    // the subtraction cannot wrap, and the size is tested before the marker is read. The length
    // must match exactly, so trailing bytes are refused.
    if (!ParseLengthField(bytes, &length) || length != bytes.size() - kLengthFieldWidth ||
        bytes.size() < kTradeHeaderEnd || bytes[kTradeMarkerAt] != kTradeMarker) {
        return -1;
    }
    tagRspHead head;
    // Bytes between the head's fields are not sent and stay zero here, for instance byte 24 behind
    // tran_code.
    std::memset(&head, 0, sizeof head);
    char* h = reinterpret_cast<char*>(&head);
    for (const WireField& f : kWireFields) std::memcpy(h + f.headAt, &bytes[f.wireAt], f.width);
    // The body is parsed before head_ and direction_ are taken over, so a bad body does not leave
    // a head without parameters.
    if (ParseBodyText(bytes.substr(kTradeHeaderEnd)) != 0) return -1;
    head_ = head;
    direction_ = bytes[kDirectionAt];
    return 0;
}

// ---- CBroadcastPacket ---------------------------------------------------------------------

namespace {
constexpr char kPushMarker = 'B';
}

CBroadcastPacket::CBroadcastPacket(std::string_view apiName) { SetCmdID(apiName); }

// The command name is an ordinary parameter of the body, so a push needs no header for it; without
// one the result is empty.
std::string CBroadcastPacket::GetCmdID() const {
    const std::string* v = Find("ApiName");
    return v ? *v : std::string();
}

std::string CBroadcastPacket::Encode() const {
    std::string body = BodyText();
    // One is added for the marker: the body "ApiName=x#" has 10 bytes, so the packet starts with
    // "00000011B".
    std::string len = FormatLengthField(body.size() + 1);
    if (len.empty()) return {};
    std::string out = len;
    out += kPushMarker;
    out += body;
    return out;
}

int CBroadcastPacket::Decode(std::string_view bytes) {
    ClearParameters();
    size_t length = 0;
    // The size test makes sure the marker byte exists before it is read. A packet that ends right
    // behind the marker is accepted and has no parameters.
    if (!ParseLengthField(bytes, &length) || length != bytes.size() - kLengthFieldWidth ||
        bytes.size() <= kLengthFieldWidth || bytes[kLengthFieldWidth] != kPushMarker) {
        return -1;
    }
    return ParseBodyText(bytes.substr(kLengthFieldWidth + 1));
}

}  // namespace trading
