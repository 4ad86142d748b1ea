// Block menus: the system blocks of block.def by group and the user blocks, each numbered with
// a command id of its range, and a block command turned back into the page parameter of that
// block. The ranges are capped so that no block takes the id of another command; the blocks
// past a cap stay reachable through "系统板块..." and the block manager.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/shared_records.h"

namespace ui {
class Menu;
}

inline constexpr int kUserBlockFirstId = 26237;
inline constexpr int kUserBlockAltFirstId = 27476;
inline constexpr int kAddToBlockFirstId = 26258;
inline constexpr int kSystemBlockFirstId = 26265;
inline constexpr int kSystemBlockAltFirstId = 27497;
inline constexpr int kSystemBlockSecondFirstId = 26566;
inline constexpr int kSystemBlockDialogId = 29900;
inline constexpr int kMaxUserBlockItems = 20;
inline constexpr int kMaxAddToBlockItems = 5;
inline constexpr int kMaxSystemBlockItems = 300;
// A new menu column after every so many blocks of a group.
inline constexpr int kBlocksPerColumn = 20;

inline constexpr int32_t kSourceUserBlock = 0x8300;
inline constexpr int32_t kSourceSystemBlock = 0x8200;
inline constexpr int32_t kPageKindBlockList = 130;

struct BlockGroup {
    std::string name;
    std::vector<std::string> blocks;
};

struct BlockCatalog {
    std::vector<BlockGroup> groups;        // block.def in file order, "自定义板块" left out
    std::vector<std::string> userBlocks;  // "自选板块", then the user-defined blocks
};
BlockCatalog ReadBlockCatalog();

// Appends the block items to the menu. First id kUserBlockFirstId or kAddToBlockFirstId: the
// user blocks; kSystemBlockFirstId or kSystemBlockSecondFirstId: the system blocks, all groups
// as pop-ups or, with a group name, that group only (each block keeps the id of its place in
// the whole list). `mark` names a block that carries the check mark; `alternative` numbers in
// the second ranges.
void AppendBlockMenu(ui::Menu* menu, const BlockCatalog& catalog, int firstId,
                     const char* mark = nullptr, bool alternative = false,
                     const std::string& group = std::string());

// The block of a command id of any of the ranges above, with its group ("" for user blocks).
struct BlockRef {
    std::string name;
    std::string group;
    bool user = false;
};
std::optional<BlockRef> ResolveBlockCommand(const BlockCatalog& catalog, int id);

// The market word a block's list asks for: the third field of its report-tab value when that
// is one hexadecimal market. Nothing for two fields, or a third field of several markets.
std::optional<uint16_t> BlockMarketFromTabValue(const std::string& value);

// The path of a block's instrument file, or nothing when the name could leave the folder.
std::optional<std::string> BlockFilePath(const std::string& name);
