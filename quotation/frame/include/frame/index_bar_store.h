// The index strip's groups: for each market class the three index instruments the status bar
// shows, one class current, kept in UserDefineIndex\UserDefineIndex.dat of the program folder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/stock_user_info.h"

namespace base {
class Archive;
}

// One class's group: slots 1-3 are shown in this order; slot 4 is neither filled nor stored. A
// slot whose market word is 0 is empty.
struct IndexDataItem {
    std::array<StockUserInfo, 4> slots;
};

class IndexBarStore {
  public:
    static constexpr uint16_t kDefaultClass = 0x1000;

    // The group of `marketClass` (-1: the current class), made empty when missing.
    IndexDataItem& GetGroup(int marketClass);
    // 0, 5 or 10 for a code in slot 1, 2 or 3 of the current group; -1 for a null code, a code
    // in no slot, or a current class without a group (none is made).
    int GetCodePosition(const CodeInfo* code) const;
    // Appends every group's codes (the classes of the strip in their order, groups made when
    // missing; an empty group first takes the default indexes); the array's new size.
    int CollectCodes(std::vector<StockUserInfo*>* out);
    void Clear();

    uint16_t currentClass = kDefaultClass;
    // Kept for the index strip, which fills them.
    std::vector<StockUserInfo*> instruments;
    int32_t rebuild = 1;

    // Items 2-4 of the file: current class, group count, groups (key and three slots). A key
    // read twice keeps its first group.
    void Serialize(base::Archive& ar);

  private:
    std::map<uint16_t, std::unique_ptr<IndexDataItem>> groups_;
};

IndexBarStore& GetIndexBarStore();
IndexDataItem& GetCurrentIndexBarGroup(int marketClass = -1);
int CollectIndexBarCodes(std::vector<StockUserInfo*>* out);
// Makes the class current and saves the file.
void SelectIndexBarGroup(uint16_t marketClass);
// Clears the store, then reads the file: 1 when read whole; 0 when missing or damaged (a
// damaged file is deleted; the groups read completely before the damage stay).
int LoadIndexBarStore();
// Writes the file whole or not at all: 1, 0 on failure.
int SaveIndexBarStore();
// Mode 1 loads, 0 saves.
int SyncIndexBarStoreFile(int mode);
std::string IndexBarStorePath();

// The store's bytes as they go to the file (16-byte head, then items 2-4), and back; the
// loader's result as LoadIndexBarStore's.
std::string EncodeIndexBarStore(IndexBarStore& store);
int DecodeIndexBarStore(std::string_view bytes, IndexBarStore* store);
