// The network monitor: connections register the values they report (address, state, traffic),
// keep them up to date, and answer the monitor's queries for a fresh value.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trading {

// One monitored value.
struct CNMO {
    std::string oid;
    std::string key;  // OID, ".", connection name
    std::string value;
    int flag = 0;
    std::string stamp;  // "YYYY-MM-DD HHMMSS"
};

class MonitorItemSource {
  public:
    virtual ~MonitorItemSource() = default;
    // Refreshes the item's value and stamp; 0.
    virtual int QueryMonitorItem(CNMO& item) = 0;
};

class CPyrrel {
  public:
    // Registers (OID, key) pairs of a connection, which answers the queries for them.
    void Register(MonitorItemSource* source,
                  const std::vector<std::pair<std::string, std::string>>& pairs);
    // Forgets every item of the source (a connection that goes away).
    void Unregister(MonitorItemSource* source);
    void Update(const std::vector<CNMO>& items);
    void Update(const CNMO& item);
    // The stored item of a key.
    std::optional<CNMO> Get(const std::string& key) const;
    // Asks the item's connection for a fresh value and stores it; false for an unknown key.
    bool Refresh(const std::string& key);

  private:
    std::mutex queryMutex_;  // held while a source answers
    mutable std::mutex mutex_;
    std::map<std::string, CNMO> items_;
    std::map<std::string, MonitorItemSource*> sources_;  // by key
};

CPyrrel& NetworkMonitor();

// The monitor's time stamp: the date with "-", a blank, the time without separator.
std::string MonitorStamp();

}  // namespace trading
