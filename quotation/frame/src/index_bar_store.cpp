#include "frame/index_bar_store.h"

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/code_info.h"
#include "chart/data_requests.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"

namespace {

// The head in front of the archived store: 0, 1 and two reserved words; read and not tested.
constexpr int32_t kHeadWords[4] = {0, 1, 0, 0};
// The strip's classes in the order their codes are collected.
constexpr uint16_t kStripClasses[] = {0x1000, 0x4000, 0x8000, 0x2000, 0x5000, 0x6000};
// The index types an empty group takes, slot by slot.
constexpr int kDefaultIndexTypes[3] = {18, 27, 16};
constexpr int kSlotPositions[3] = {0, 5, 10};

bool IsEmptySlot(const StockUserInfo& slot) { return slot.codeInfo.marketType == 0; }

void SerializeFileHeader(base::Archive& ar) {
    if (ar.IsStoring()) {
        for (int32_t word : kHeadWords) ar << word;
    } else {
        int32_t word = 0;
        for (int i = 0; i < 4; ++i) ar >> word;
    }
}

// The index instrument of the type when the tables hold it (never the default instrument).
StockUserInfo* FindExistingIndex(int type) {
    const IndexCode index = IndexTypeToCode(type);
    if (index.code.empty()) return nullptr;
    return FindStockByCode(index.code.c_str(), uint16_t(index.market), kFindByCode, false);
}

}  // namespace

IndexDataItem& IndexBarStore::GetGroup(int marketClass) {
    const uint16_t key = marketClass == -1 ? currentClass : uint16_t(marketClass);
    std::unique_ptr<IndexDataItem>& group = groups_[key];
    if (!group) group = std::make_unique<IndexDataItem>();
    return *group;
}

int IndexBarStore::GetCodePosition(const CodeInfo* code) const {
    if (!code) return -1;
    const auto it = groups_.find(currentClass);
    if (it == groups_.end()) return -1;
    for (int i = 0; i < 3; ++i)
        if (IsSameCode(&it->second->slots[i].codeInfo, code)) return kSlotPositions[i];
    return -1;
}

int IndexBarStore::CollectCodes(std::vector<StockUserInfo*>* out) {
    for (uint16_t marketClass : kStripClasses) {
        IndexDataItem& group = GetGroup(marketClass);
        if (IsEmptySlot(group.slots[0])) {
            for (int i = 0; i < 3; ++i)
                if (StockUserInfo* index = FindExistingIndex(kDefaultIndexTypes[i])) group.slots[i] = *index;
        }
        for (int i = 0; i < 3; ++i)
            if (!IsEmptySlot(group.slots[i])) out->push_back(&group.slots[i]);
    }
    return int(out->size());
}

void IndexBarStore::Clear() { groups_.clear(); }

void IndexBarStore::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << currentClass << uint32_t(groups_.size());
        for (auto& [key, group] : groups_) {
            ar << key;
            for (int i = 0; i < 3; ++i) group->slots[i].Serialize(ar);
        }
        return;
    }
    uint32_t count = 0;
    ar >> currentClass >> count;
    // A group is at least its key, three market words, three empty texts each and two words.
    ar.CheckCount(count, 2 + 3 * (2 + 3 + 8));
    for (uint32_t n = 0; n < count; ++n) {
        uint16_t key = 0;
        ar >> key;
        auto group = std::make_unique<IndexDataItem>();
        for (int i = 0; i < 3; ++i) group->slots[i].Serialize(ar);
        // A key seen before keeps its first group.
        groups_.try_emplace(key, std::move(group));
    }
}

IndexBarStore& GetIndexBarStore() {
    static IndexBarStore store;
    return store;
}

IndexDataItem& GetCurrentIndexBarGroup(int marketClass) { return GetIndexBarStore().GetGroup(marketClass); }

int CollectIndexBarCodes(std::vector<StockUserInfo*>* out) { return GetIndexBarStore().CollectCodes(out); }

void SelectIndexBarGroup(uint16_t marketClass) {
    GetIndexBarStore().currentClass = marketClass;
    SaveIndexBarStore();
}

std::string IndexBarStorePath() { return GetAppSubDirectory(kSubDirUserDefineIndex); }

std::string EncodeIndexBarStore(IndexBarStore& store) {
    std::string bytes;
    base::Archive ar(&bytes);
    SerializeFileHeader(ar);
    store.Serialize(ar);
    ar.Close();
    return bytes;
}

int DecodeIndexBarStore(std::string_view bytes, IndexBarStore* store) {
    store->Clear();
    try {
        base::Archive ar(bytes);
        SerializeFileHeader(ar);
        store->Serialize(ar);
    } catch (const base::ArchiveException&) {
        return 0;
    }
    return 1;
}

int SyncIndexBarStoreFile(int mode) {
    IndexBarStore& store = GetIndexBarStore();
    const std::string path = IndexBarStorePath();
    if (mode == 1) {
        store.Clear();
        std::string bytes;
        if (!base::ReadWholeFile(path, &bytes)) return 0;
        if (DecodeIndexBarStore(bytes, &store)) return 1;
        // A damaged file would fail every start again.
        base::File::Remove(path);
        return 0;
    }
    std::string bytes;
    try {
        bytes = EncodeIndexBarStore(store);
    } catch (const base::ArchiveException&) {
        return 0;
    }
    // Whole or not at all: a failed write leaves the last good file, and the run log says so.
    base::FileError error;
    if (base::AtomicReplaceFile(path, bytes, &error)) return 1;
    AppendErrorReport("Pellum", __FILE__, __LINE__, FileErrorText(error));
    return 0;
}

int LoadIndexBarStore() { return SyncIndexBarStoreFile(1); }
int SaveIndexBarStore() { return SyncIndexBarStoreFile(0); }
