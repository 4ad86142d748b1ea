/*
 * Adds an instrument to a block's file or toggles it there. Both entry points run the same edit,
 * which reads the whole list, changes it in memory and writes the whole file back.
 */
#include "pages/block_membership.h"

#include <cstring>
#include <vector>

#include "base/file.h"
#include "common/block_file.h"
#include "pages/block_menus.h"

namespace {

std::vector<CodeInfo> ReadKeys(const std::string& block) {
    GlobalBlock holder;
    const int count = ReadBlockFile(&holder, block.c_str());
    // A count of zero or below gives an empty list, so an add then writes a block of one key.
    std::vector<CodeInfo> keys(size_t(count > 0 ? count : 0));
    if (!keys.empty()) std::memcpy(keys.data(), holder.data(), keys.size() * sizeof(CodeInfo));
    return keys;
}

bool WriteKeys(const std::string& path, const std::vector<CodeInfo>& keys) {
    // The file is the magic followed by the raw CodeInfo records, so a change to that struct's
    // layout changes the file format.
    std::string bytes(sizeof kBlockFileMagic + keys.size() * sizeof(CodeInfo), '\0');
    std::memcpy(bytes.data(), &kBlockFileMagic, sizeof kBlockFileMagic);
    if (!keys.empty()) std::memcpy(bytes.data() + sizeof kBlockFileMagic, keys.data(), keys.size() * sizeof(CodeInfo));
    return base::AtomicReplaceFile(path, bytes);
}

MembershipEdit Edit(const std::string& block, const CodeInfo& code, bool removeListed) {
    const std::optional<std::string> path = BlockFilePath(block);
    if (!path || code.IsEmpty()) return MembershipEdit::kFailed;
    std::vector<CodeInfo> keys = ReadKeys(block);
    // Collects the keys that differ from the code; a shorter result means the code was listed.
    // Toggling A in A, B, A drops both copies and leaves B. A new code goes to the end, so the
    // order of the others is kept.
    std::vector<CodeInfo> kept;
    for (const CodeInfo& key : keys)
        if (!(key == code)) kept.push_back(key);
    const bool listed = kept.size() != keys.size();
    // An add of a listed code stops here and leaves the file unwritten.
    if (listed && !removeListed) return MembershipEdit::kUnchanged;
    if (!listed) kept.push_back(code);
    if (!WriteKeys(*path, kept)) return MembershipEdit::kFailed;
    return listed ? MembershipEdit::kRemoved : MembershipEdit::kAdded;
}

}  // namespace

MembershipEdit AddToBlock(const std::string& block, const CodeInfo& code) { return Edit(block, code, false); }

MembershipEdit ToggleInBlock(const std::string& block, const CodeInfo& code) { return Edit(block, code, true); }
