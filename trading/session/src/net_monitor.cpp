#include "trading/net_monitor.h"

#include "trading/utility.h"

namespace trading {

void CPyrrel::Register(MonitorItemSource* source,
                       const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [oid, key] : pairs) {
        sources_[key] = source;
        CNMO& item = items_[key];
        item.oid = oid;
        item.key = key;
    }
}

void CPyrrel::Unregister(MonitorItemSource* source) {
    std::lock_guard<std::mutex> query(queryMutex_);  // no query of the source is running
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = sources_.begin(); it != sources_.end();) {
        it = it->second == source ? sources_.erase(it) : std::next(it);
    }
}

void CPyrrel::Update(const std::vector<CNMO>& items) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const CNMO& item : items) items_[item.key] = item;
}

void CPyrrel::Update(const CNMO& item) {
    std::lock_guard<std::mutex> lock(mutex_);
    items_[item.key] = item;
}

std::optional<CNMO> CPyrrel::Get(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = items_.find(key);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

bool CPyrrel::Refresh(const std::string& key) {
    std::lock_guard<std::mutex> query(queryMutex_);
    MonitorItemSource* source = nullptr;
    CNMO item;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto s = sources_.find(key);
        auto i = items_.find(key);
        if (s == sources_.end() || i == items_.end()) return false;
        source = s->second;
        item = i->second;
    }
    // A source unregisters before it goes, and Unregister waits for this query; the source
    // must not hold a lock of its own while it unregisters that its answer needs.
    source->QueryMonitorItem(item);
    Update(item);
    return true;
}

std::string MonitorStamp() {
    return CVornDate::NowToString("-") + " " + CVornTime::NowToString("");
}

}  // namespace trading
