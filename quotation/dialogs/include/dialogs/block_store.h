// What the block dialogs do to the block files beyond the display settings' block operations:
// the names a block may take, a rename that either moves the file and the index entries or
// changes nothing, a whole rewrite of a block's members through one temporary file that keeps
// the codes the instrument tables do not know yet, and the notice that makes the open pages
// read the blocks again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"

class StockUserInfo;

inline constexpr const char* kOwnBlockName = "自选板块";
inline constexpr const char* kOwnBlockPrefix = "自选";
inline constexpr const char* kUserCategory = "自定义板块";
inline constexpr const char* kAllUserBlocksCategory = "全部自定板块";
inline constexpr const char* kAllSystemBlocksCategory = "全部系统板块";
inline constexpr const char* kCommonBlocksCategory = "常用板块";
inline constexpr const char* kAllBlocksCategory = "全部板块";
// The longest block name, in bytes.
inline constexpr size_t kMaxBlockNameBytes = 32;

// The text shown when a name is refused for its characters.
inline constexpr const char* kBadBlockNameText =
    "板块名称不能含有 \\ / : .. = [ ] ; 或控制字符,输入将被自动取消!";

// A name that may become a block file's name and a key of the index files: no separators, ":",
// "..", "=", "[", "]", ";", control characters or NUL (characters, not bytes, are checked).
bool IsAcceptableBlockName(std::string_view name);
// Whether the name starts with "自选" (its four bytes).
bool HasOwnBlockPrefix(std::string_view name);

// "<block folder><name>.blk".
std::string BlockFilePath(std::string_view name);
bool BlockFileExists(std::string_view name);

enum class BlockRenameResult { kRenamed, kRefused, kFileFailed };
// Moves the block file to the new name (a file of that name is never overwritten), then gives
// the key the new name in every section of `indexPath`. When the file cannot be moved nothing
// changes; *error describes why.
BlockRenameResult RenameBlock(const std::string& oldName, const std::string& newName,
                              const std::string& indexPath, std::string* error);

// The raw member keys of a block file, in file order; false for a missing or unreadable file.
bool ReadBlockMembers(std::string_view name, std::vector<CodeInfo>* keys);
// Makes the block hold exactly `stocks` (in order, each key once), followed by the keys of the
// old file that the instrument tables do not know: those may belong to markets not loaded yet.
// The file is written under a temporary name and renamed over the old one, so a failure leaves
// the old block. False for a name that would leave the block folder or a failed write.
bool ReplaceBlockMembers(std::string_view name, const std::vector<const StockUserInfo*>& stocks);

// Tells the active page frame that blocks were made, deleted or renamed ("DOWNLOAD_QX_MESSAGE"
// 2), so that the frames read their block tables again and the open quote tables refill.
void SendBlockChangeNotice();
