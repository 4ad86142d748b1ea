/*
 * Holds text and number conversions, the window kinds for each market, and helper operations of
 * CTraderCpMgr. The manager's transfer records and variety substitutes share helperLock_, while
 * balances and orders are under the session data's own lock. Methods release helperLock_ before
 * they call others that take it, or go to the file or the connection.
 */
#include "trading/session_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/path.h"
#include "base/profile.h"
#include "base/text.h"
#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/session_manager.h"
#include "trading/trade_messages.h"

namespace trading {

// Unknown codes come back unchanged, so they stay visible instead of turning into an empty text.
std::string BuySellText(const std::string& code) {
    if (code == "s") return "卖";
    if (code == "b") return "买";
    return code;
}

std::string YesText(const std::string& code) { return code == "1" ? "是" : code; }

namespace {
// Anything but 8 and 16 counts as 10, so a base of 0 does not switch on prefix detection in
// strtol.
int BaseOf(int base) { return base == 16 || base == 8 ? base : 10; }
}  // namespace

// Reads up to the first character that does not fit: "12ab" gives 12 in base 10, and text without
// a number gives 0.
int32_t TextToInt(const std::string& text, int base) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, BaseOf(base)));
}

uint32_t TextToUInt(const std::string& text, int base) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, BaseOf(base)));
}

// Bases 8 and 16 are read as whole numbers: "ff" in base 16 gives 255.0. Only base 10 accepts a
// fraction.
double TextToDouble(const std::string& text, int base) {
    if (BaseOf(base) != 10)
        return static_cast<double>(std::strtoll(text.c_str(), nullptr, BaseOf(base)));
    return std::strtod(text.c_str(), nullptr);
}

// Rounds by printing without decimals, where a cast would cut off. 19.99 with n = 2 becomes
// slightly less than 1999 in binary, yet the result is 1999. A negative n divides: 1234 with n =
// -2 gives 12.
int ScaledToInt(double value, int n) {
    const double scaled = n >= 0 ? value * std::pow(10.0, n) : value / std::pow(10.0, -n);
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(0);
    out << scaled;
    return std::atoi(out.str().c_str());
}

// An empty market selects the kinds of all three markets. An unknown one gives an empty list, so
// registering with it does nothing.
std::vector<int> OrderKindsOf(const std::string& market) {
    std::vector<int> kinds;
    if (market.empty() || market == "00") kinds.insert(kinds.end(), {4, 5, 45});
    if (market.empty() || market == "01") kinds.insert(kinds.end(), {6, 7, 46});
    if (market.empty() || market == "02")
        kinds.insert(kinds.end(), {8, 9, 47, 10, 11, 48, 12, 13, 49});
    return kinds;
}

std::vector<int> CancelKindsOf(const std::string& market) {
    std::vector<int> kinds;
    if (market.empty() || market == "00") kinds.insert(kinds.end(), {14, 15});
    if (market.empty() || market == "01") kinds.insert(kinds.end(), {16, 17});
    if (market.empty() || market == "02") kinds.insert(kinds.end(), {18, 19, 20, 21, 22, 23});
    return kinds;
}

std::vector<int> MatchKindsOf(const std::string& market) {
    std::vector<int> kinds;
    if (market.empty() || market == "00") kinds.push_back(0);
    if (market.empty() || market == "01") kinds.push_back(1);
    if (market.empty() || market == "02") kinds.insert(kinds.end(), {2, 3});
    return kinds;
}

// At most one source is kept; with any other kind both stay empty and Wide returns nothing.
// Resetting tried_ makes the next Wide convert the new text.
void WideText::Set(const std::string& text, int kind) {
    ansi_.reset();
    utf8_.reset();
    wide_.reset();
    tried_ = false;
    if (kind == kAnsi) ansi_ = text;
    if (kind == kUtf8) utf8_ = text;
}

namespace {

// UTF-8 to UTF-16; nothing for malformed input.
std::optional<std::u16string> Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + len > s.size()) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return std::nullopt;
            // Each following byte adds six bits: E4 B9 B0 starts with 4, becomes 0x139 and ends as
            // 0x4E70.
            cp = (cp << 6) | (t & 0x3F);
        }
        // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

}  // namespace

std::optional<std::u16string> WideText::Wide() {
    // A failed conversion is remembered too, so bad text is not converted again on each call.
    if (tried_) return wide_;
    tried_ = true;
    if (ansi_) {
        std::string utf8;
        if (base::GbkToUtf8(*ansi_, &utf8)) wide_ = Utf8ToUtf16(utf8);
    } else if (utf8_) {
        wide_ = Utf8ToUtf16(*utf8_);
    }
    return wide_;
}

// ---- the session manager's helper operations -------------------------------------------------

bool CTraderCpMgr::AddInOutRecord(const std::string& serial, const std::string& amount,
                                  bool incoming) {
    std::string stored = amount;
    {
        std::lock_guard<std::mutex> guard(helperLock_);
        // A serial counts once: a repeat returns false before the balances are touched.
        if (inOutRecords_.count(serial)) return false;
        // Outgoing amounts are stored as negative, so "100" becomes "-100". One that already has a
        // minus is left alone, and the sum below can simply add.
        if (!incoming && stored.find('-') == std::string::npos) stored = "-" + stored;
        inOutRecords_[serial] = stored;
    }
    const double value = std::strtod(stored.c_str(), nullptr);
    {
        CSessionData::Lock lock = data_.Acquire();
        data_.localBalance += value;
        data_.localAvailable += value;
    }
    // Posted after both locks are released and the balances are updated, so a window reacting to
    // the message reads the new figures.
    windows_.PostToWndList(wndkind::kFundsChanged, kMsgFundsChanged, 0, 0, true);
    return true;
}

std::string CTraderCpMgr::FormatInOutRecords() const {
    std::lock_guard<std::mutex> guard(helperLock_);
    std::string text;
    for (const auto& [serial, amount] : inOutRecords_) {
        text += serial + "｜" + amount + "｜";
        text += kListSeparator;
    }
    return text;
}

void CTraderCpMgr::SaveInOutRecords() {
    std::string text = s_.settings->Session().userId;
    text += kListSeparator;
    text += s_.settings->Session().exchDate;
    text += kListSeparator;
    // FormatInOutRecords takes helperLock_ itself, so the lock must not be held at this call.
    text += FormatInOutRecords();
    base::ProfileFile(s_.settings->ServerDataIni()).WriteString("info", "InOutRecords", text);
}

// A usable stored table wins and no 1005 request is made. If the stored text is too short or does
// not parse, the table is requested and written back for the next load. When the request fails
// too, the table stays empty and GetSubstituteVariety tries again on its next call.
bool CTraderCpMgr::LoadVarietySubstitutes() {
    {
        std::lock_guard<std::mutex> guard(helperLock_);
        varietySubstitutes_.clear();
    }
    base::ProfileFile file(base::ProgramFolder() + "ServerData.ini");
    // The whole stored value: a long table read back cut would give broken rows.
    const std::string stored = file.GetString("info", "VARIETY_SUBSTITUE", "");
    HashtableMsg table;
    if (stored.size() > 10 && table.Parse(stored) == 0) {
        std::lock_guard<std::mutex> guard(helperLock_);
        varietySubstitutes_ = table;
        return true;
    }
    Rsp1005VarietyInfo rsp;
    if (calls_.Messages().Handle1005(rsp) != 0) return false;
    file.WriteString("Info", "VARIETY_SUBSTITUE", rsp.htm_variety_info.ToString());
    std::lock_guard<std::mutex> guard(helperLock_);
    varietySubstitutes_ = rsp.htm_variety_info;
    return true;
}

std::string CTraderCpMgr::FindSubstituteVariety(const std::string& prodCode,
                                                const std::string& seq) const {
    std::lock_guard<std::mutex> guard(helperLock_);
    for (size_t i = 0; i < varietySubstitutes_.size(); ++i) {
        if (varietySubstitutes_.GetString(i, "prod_code") == prodCode &&
            varietySubstitutes_.GetString(i, "seq_no") == seq)
            return varietySubstitutes_.GetString(i, "variety_id");
    }
    return {};
}

// Succeeds only if the substitute is listed, its variety is known and some of it is usable in
// storage. varietyName is left untouched otherwise.
bool CTraderCpMgr::SubstituteInStorage(const std::string& prodCode, std::string& varietyName,
                                       const std::string& seq) const {
    const std::string variety = FindSubstituteVariety(prodCode, seq);
    if (variety.empty()) return false;
    VarietyInfo info;
    if (!GetVarietyInfo(refs_, variety, info)) return false;
    if (custData_.GetStorageCanUse(info.name) <= 0) return false;
    varietyName = info.name;
    return true;
}

std::string CTraderCpMgr::GetSubstituteVariety(const std::string& prodCode) {
    bool empty;
    {
        // Only the check runs under the lock; LoadVarietySubstitutes locks the same mutex and
        // would deadlock if it were still held.
        std::lock_guard<std::mutex> guard(helperLock_);
        empty = varietySubstitutes_.empty();
    }
    if (empty && !LoadVarietySubstitutes()) return {};
    std::string name;
    // Sequence "1" is preferred; "2" is tried only when the first has no usable stock. An empty
    // result means that neither fits.
    if (SubstituteInStorage(prodCode, name, "1")) return name;
    if (SubstituteInStorage(prodCode, name, "2")) return name;
    return {};
}

namespace {
void RegisterKinds(CWindowRegistry& windows, const std::vector<int>& kinds, ui::HWND hwnd,
                   bool add) {
    for (int kind : kinds) {
        if (add) {
            windows.RegisterWnd(kind, hwnd);
        } else {
            windows.UnregisterWnd(kind, hwnd);
        }
    }
}
}  // namespace

// To undo a registration, pass the same market again, since the kinds to remove are worked out
// from it.
void CTraderCpMgr::RegisterOrderKinds(ui::HWND hwnd, bool add, const std::string& market) {
    RegisterKinds(windows_, OrderKindsOf(market), hwnd, add);
}

void CTraderCpMgr::RegisterCancelKinds(ui::HWND hwnd, bool add, const std::string& market) {
    RegisterKinds(windows_, CancelKindsOf(market), hwnd, add);
}

void CTraderCpMgr::RegisterMatchKinds(ui::HWND hwnd, bool add, const std::string& market) {
    RegisterKinds(windows_, MatchKindsOf(market), hwnd, add);
}

void CTraderCpMgr::RegisterTradeKinds(ui::HWND hwnd, bool add) {
    RegisterOrderKinds(hwnd, add, "");
    RegisterCancelKinds(hwnd, add, "");
    RegisterMatchKinds(hwnd, add, "");
}

bool CTraderCpMgr::IsOrderOpen(const std::string& orderNo) const {
    CSessionData::Lock lock = data_.Acquire();
    return data_.orders.IsOrderOpen(orderNo);
}

std::string CTraderCpMgr::FormatOrderNoBase() {
    // Sixteen hex digits and the end mark are the most a 64-bit value needs, so 24 characters
    // suffice. A base of 255 gives "ff".
    char text[24];
    std::snprintf(text, sizeof text, "%llx",
                  static_cast<unsigned long long>(calls_.Messages().OrderNoBase()));
    return text;
}

}  // namespace trading
