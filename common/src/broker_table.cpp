/*
 * Loads the brokers of broker.ini and finds them by Chinese name, English name or seat number. The
 * table owns the brokers in one list, and a text index points into that list, so a pointer from a
 * lookup is good only until the table is cleared or deleted. The shared table is made and loaded
 * by the first GetBrokerTable call. FreeBrokerTable either empties it, after which lookups find
 * nothing until Load is called again, or deletes it, after which the next use reads the file anew.
 */
#include "common/broker_table.h"

#include <base/numbers.h>
#include <base/profile.h>
#include <base/text.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/run_log.h"
#include "common/text_helpers.h"
#include "le_bytes.h"

namespace {

constexpr int kMaxSeats = 200;
// More brokers than any exchange has; a larger NUM is a damaged file, not a longer list.
constexpr int kMaxBrokers = 100000;

// Pads with zeros and cuts longer text. Text that fills the field leaves no terminator, so readers
// have to pass the field width.
void CopyField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

std::array<char, 4> Seat(const std::string& text) {
    std::array<char, 4> seat{};
    std::memcpy(seat.data(), text.data(), std::min<size_t>(4, text.size()));
    return seat;
}

std::unique_ptr<BrokerTable>& TableSlot() {
    // The slot itself is allocated and never deleted, so no destructor runs for it at exit and
    // other static objects can still use the table while they are being destroyed.
    static std::unique_ptr<BrokerTable>& slot = *new std::unique_ptr<BrokerTable>();
    return slot;
}

}  // namespace

std::string QXHKBroker::EnglishName() const { return le::FieldText(englishName, 36); }
std::string QXHKBroker::ChineseName() const { return le::FieldText(chineseName, 36); }
std::string QXHKBroker::Telephone() const { return le::FieldText(telephone, 16); }
std::string QXHKBroker::SeatText(int i) const {
    if (i < 0 || i >= SeatCount()) return std::string();
    return le::FieldText(seats[static_cast<size_t>(i)].data(), 4);
}

void BrokerTable::Clear() {
    // The index goes first because its pointers refer to objects that the list owns.
    byText_.clear();
    brokers_.clear();
}

// Gives -1 when NUM cannot be read, -2 when memory runs out, and otherwise the size of the whole
// table. Nothing is cleared at the start, so a second load adds to the brokers already there.
int BrokerTable::Load(const char* path) {
    const std::string file = path != nullptr && path[0] != '\0'
                                 ? std::string(path)
                                 : GetAppSubDirectory(kSubDirSetting) + "broker.ini";
    int num = 0;
    if (!ReadConfigInt("BROKER", "NUM", &num, file)) return -1;
    if (num > kMaxBrokers) {
        AppendErrorReport("DAZodiv", "StockManager.cpp", __LINE__,
                          base::Format("broker.ini的券商数%d过大，只读前%d个", num, kMaxBrokers));
        num = kMaxBrokers;
    }

    // The section is read once; keys compare without ASCII case and the first one counts, as
    // with a read of each key.
    std::unordered_map<std::string, std::string> detail;
    for (auto& [key, value] : base::ProfileFile(file).Entries("DETAIL")) {
        detail.emplace(base::ToLowerText(key), std::move(value));
    }
    auto read = [&](const char* format, int j) {
        // Broker 12 is looked up as "nc12", "ne12" and so on; a missing key reads as empty text.
        auto it = detail.find(base::ToLowerText(base::Format(format, j)));
        return it == detail.end() ? std::string() : it->second;
    };

    try {
        for (int j = 0; j < num; ++j) {
            const std::string chinese = read("NC%01d", j);
            const std::string english = read("NE%01d", j);
            const std::string first = read("CS%01d", j);
            const std::string last = read("CE%01d", j);
            const std::string others = read("CO%01d", j);
            const std::string phone = read("TEL%01d", j);
            std::vector<std::string> pieces;
            SplitString(others, ",", &pieces);
            const int64_t from = base::AtoI(first);
            const int64_t to = base::AtoI(last);
            // A reversed range gives no seats of its own.
            const int64_t count =
                std::max<int64_t>(0, to - from + 1) + static_cast<int64_t>(pieces.size());
            // Seats 100 to 104 with two extra ones make 5 + 2 = 7. A broker with none or with more
            // than 200 is left out whole, before the loop below could run over a huge range.
            if (count < 1 || count > kMaxSeats) continue;

            auto broker = std::make_unique<QXHKBroker>();
            CopyField(broker->chineseName, sizeof broker->chineseName, chinese);
            CopyField(broker->englishName, sizeof broker->englishName, english);
            CopyField(broker->telephone, sizeof broker->telephone, phone);
            broker->seats.reserve(static_cast<size_t>(count));
            for (int64_t seat = from; seat <= to; ++seat) {
                // Exactly four characters: a longer number is cut.
                broker->seats.push_back(Seat(base::Format("%04d", static_cast<int>(seat))));
            }
            for (const std::string& piece : pieces) broker->seats.push_back(Seat(piece));

            const std::string chineseKey = broker->ChineseName();
            // Compares the name as stored, after the cut to 36 bytes, with all index texts, so the
            // first broker of a name wins. Brokers without a Chinese name skip the test.
            if (!chineseKey.empty() && byText_.count(chineseKey) != 0) continue;
            // The pointer stays good after the move and when the list grows, since only the owning
            // pointers move.
            QXHKBroker* added = broker.get();
            brokers_.push_back(std::move(broker));
            byText_[chineseKey] = added;
            byText_[added->EnglishName()] = added;
            // Assignment replaces an earlier entry: a seat listed by two brokers leads to the
            // later one.
            for (int i = 0; i < added->SeatCount(); ++i) byText_[added->SeatText(i)] = added;
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return -2;
    }
    return static_cast<int>(brokers_.size());
}

QXHKBroker* BrokerTable::Lookup(const std::string& text) const {
    // The index can hold an empty key from a broker lacking a name, so empty text must be refused
    // here.
    if (text.empty()) return nullptr;
    auto it = byText_.find(text);
    return it == byText_.end() ? nullptr : it->second;
}

BrokerTable* GetBrokerTable() {
    std::unique_ptr<BrokerTable>& slot = TableSlot();
    if (!slot) {
        slot = std::make_unique<BrokerTable>();
        // The result is not checked: after a failed load the empty table stays and the file is not
        // tried again by later calls.
        slot->Load(nullptr);
    }
    return slot.get();
}

QXHKBroker* LookupBroker(const std::string& text) { return GetBrokerTable()->Lookup(text); }

void FreeBrokerTable(bool deleteTable) {
    std::unique_ptr<BrokerTable>& slot = TableSlot();
    if (deleteTable) {
        slot.reset();
    } else if (slot) {
        slot->Clear();
    }
}
