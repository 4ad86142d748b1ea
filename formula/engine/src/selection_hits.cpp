/*
 * Keeps selection hits by code in one process-wide map, with a mutex held around each access.
 * Results are handed out as shared pointers to constant data, so a caller's result outlives
 * ClearSelectionHits.
 */
#include "formula/selection_hits.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct HitMap {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const SelectionHits>, std::less<>> byCode;
};

HitMap& Hits() {
    static HitMap map;
    return map;
}

}  // namespace

void AddSelectionHits(std::string_view code, SelectionHits hits) {
    HitMap& map = Hits();
    std::lock_guard<std::mutex> guard(map.lock);
    // The first entry for a code wins; replacing it takes a ClearSelectionHits first.
    if (map.byCode.find(code) != map.byCode.end()) return;
    map.byCode.emplace(std::string(code), std::make_shared<const SelectionHits>(std::move(hits)));
}

std::shared_ptr<const SelectionHits> FindSelectionHits(std::string_view code) {
    HitMap& map = Hits();
    std::lock_guard<std::mutex> guard(map.lock);
    const auto it = map.byCode.find(code);
    return it == map.byCode.end() ? nullptr : it->second;
}

void ClearSelectionHits() {
    HitMap& map = Hits();
    std::lock_guard<std::mutex> guard(map.lock);
    map.byCode.clear();
}
