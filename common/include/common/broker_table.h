// The broker table of the Hong Kong broker queues, read from Setting\broker.ini: every broker
// with its names, telephone and seat numbers, found by its Chinese name, its English name or any
// of its seats.
//
// broker.ini: [BROKER] NUM = the number of brokers; [DETAIL] NCj, NEj (names), CSj and CEj (first
// and last seat of a range), COj (further seats, comma-separated), TELj, for j = 0 to NUM - 1.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One broker. The text fields are NUL-padded and not terminated when full; each seat is four
// characters, not terminated.
struct QXHKBroker {
    char englishName[36] = {};
    char chineseName[36] = {};
    char telephone[16] = {};
    std::vector<std::array<char, 4>> seats;  // 1 to 200

    int SeatCount() const { return static_cast<int>(seats.size()); }
    std::string EnglishName() const;
    std::string ChineseName() const;
    std::string Telephone() const;
    // The seat as a text: its four bytes up to the first NUL.
    std::string SeatText(int i) const;
};

class BrokerTable {
  public:
    BrokerTable() = default;
    BrokerTable(const BrokerTable&) = delete;
    BrokerTable& operator=(const BrokerTable&) = delete;

    // Reads the file (the standard one without a path). The number of brokers; -1 when NUM
    // cannot be read, -2 when a record cannot be allocated (the table is emptied). Brokers with
    // no seat or more than 200 are skipped; a broker whose Chinese name is taken is ignored.
    int Load(const char* path = nullptr);
    // The broker under that name or seat, or null (also for an empty text).
    QXHKBroker* Lookup(const std::string& text) const;
    void Clear();

    const std::vector<std::unique_ptr<QXHKBroker>>& Brokers() const { return brokers_; }

  private:
    std::vector<std::unique_ptr<QXHKBroker>> brokers_;
    std::unordered_map<std::string, QXHKBroker*> byText_;
};

// The process-wide table, made and loaded from the standard path on first use.
BrokerTable* GetBrokerTable();
QXHKBroker* LookupBroker(const std::string& text);
// With deleteTable the table goes (the next GetBrokerTable makes and loads a new one); else it
// is only emptied.
void FreeBrokerTable(bool deleteTable);
