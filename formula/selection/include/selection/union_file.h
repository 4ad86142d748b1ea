// "Union.exp": the saved combined conditions of the stock selection, one file in the settings
// folder that the selection dialogs and the combined-condition list load when they open and
// store when they close.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UnionSelCondition;

namespace selection {

inline constexpr char kUnionFileName[] = "Union.exp";
inline constexpr char kUnionHeadText[] = "组合条件";

// "Union.exp" in the settings folder.
std::string DefaultUnionFilePath();

// The conditions of a file's bytes, in file order; empty slots are skipped. A file of another
// version gives nothing; a damaged record ends the read and keeps what came before it.
std::vector<std::unique_ptr<UnionSelCondition>> ReadUnionRecords(std::string_view bytes);
// The file's bytes for the slots in order (null: an empty slot).
std::string WriteUnionRecords(const std::vector<const UnionSelCondition*>& slots);

// Loads the file (empty path: the default one); a missing or foreign file gives nothing.
std::vector<std::unique_ptr<UnionSelCondition>> LoadUnionFile(const std::string& path = {});
// Stores the slots: the bytes go to a temporary file beside the target, which then replaces
// it, so a failed write leaves the old file whole. False when nothing was stored.
bool StoreUnionFile(const std::vector<const UnionSelCondition*>& slots, const std::string& path = {});

}  // namespace selection
