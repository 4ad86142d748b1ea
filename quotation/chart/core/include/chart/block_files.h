// Block files: system blocks listed by category in "block.def", user blocks in
// "UsrDefblock.def", the members of each in "<Block folder><name>.blk" (the 32-bit word 888,
// then one 8-byte key per member), and the block market 0x1400 whose instruments stand for the
// blocks. The list and edit operations are members of CPublicData (public_data.h).
#pragma once

#include <string>
#include <string_view>

class CQXBourseInfo;

inline constexpr const char* kSelfBlockName = "自选板块";
inline constexpr const char* kUserBlockSection = "自定义板块";

// Kinds of CPublicData::GetBlockNameList (low four bits).
enum BlockListKind : int {
    kBlockListUser = 241,
    kBlockListSystem = 242,
    kBlockListAll = 243,
};

// Operations of CPublicData::EditBlock.
enum class BlockEdit : int {
    kAddOne = 0,
    kAddList = 1,
    kCreate = 2,
    kDelete = 3,
    kLeaveCategory = 4,
    kJoinCategory = 5,
};

// Operations of CPublicData::EditBlockDefEntry.
enum class BlockDefEdit : int { kAdd = 2, kRemoveEverywhere = 3, kRemove = 4, kRename = 6 };

std::string GetBlockFolder();
// "block.def", "UsrDefblock.def" and the previous definition "block.def.def" in the block folder.
std::string GetBlockDefPath();
std::string GetUserBlockDefPath();
std::string GetPreviousBlockDefPath();
// A name that may become a file name: no separators, ":", "..", control characters or NUL.
bool IsSafeBlockName(std::string_view name);

// Merges the previous system definition and the user definition into a new "block.def" unless
// that merge was done already (equal modification times of the two definition files). The new
// file replaces the old one whole, so an interrupted merge leaves the old one. Returns 1.
int MergeBlockDefinitions();

// Publishes every block as an instrument "BK0001"... of the block market 0x1400; again only
// when forced or when block.def changed date. 1 when the table stands, 0 when it could not be
// built; only user blocks appended: the answer of AppendUserBlockInstruments.
int LoadBlockInstruments(bool force);
bool AppendUserBlockInstruments(CQXBourseInfo* bourse);
