/*
 * Checks block names, renames blocks, and reads and writes the files that hold their members.
 * Paths are built from the name alone, so the functions that touch a file check the name first. A
 * block file is a magic number followed by raw CodeInfo records, and ReplaceBlockMembers reads the
 * old records back before it writes the new ones. A rename changes the file first and then the
 * index that lists the blocks by category. Telling the open windows of a change is a separate
 * call, which the functions here do not make for the caller.
 */
#include "dialogs/block_store.h"

#include <algorithm>
#include <cstring>

#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/block_files.h"
#include "common/block_file.h"
#include "common/stock_manager.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// Layout of a block file: a 4-byte magic number, then the keys one after another as they lie in
// memory. A change to CodeInfo therefore changes the file format.
constexpr size_t kHeaderSize = sizeof(int32_t);
constexpr size_t kKeySize = sizeof(CodeInfo);
constexpr ui::WPARAM kBlocksChangedNotice = 2;

}  // namespace

bool IsAcceptableBlockName(std::string_view name) {
    if (!IsSafeBlockName(name)) return false;
    // Steps by whole characters, because the second byte of a double-byte character may equal a
    // bracket: in GBK it can be 0x5B, the code of '['. A plain byte search would refuse such
    // names.
    for (size_t i = 0; i < name.size(); i += base::CharLength(name, i)) {
        if (base::CharLength(name, i) == 2) continue;
        switch (name[i]) {
            case '=':
            case '[':
            case ']':
            case ';':
                return false;
            default:
                break;
        }
    }
    return true;
}

// Compares bytes, so case counts. A name that is just the prefix also matches.
bool HasOwnBlockPrefix(std::string_view name) {
    const size_t n = std::strlen(kOwnBlockPrefix);
    return name.size() >= n && name.compare(0, n, kOwnBlockPrefix) == 0;
}

// Adds no separator, so the folder must end with one, and does not check the name.
std::string BlockFilePath(std::string_view name) { return GetBlockFolder() + std::string(name) + ".blk"; }

bool BlockFileExists(std::string_view name) {
    return IsSafeBlockName(name) && base::File::Exists(BlockFilePath(name));
}

// The index is touched only after the file was renamed, so a failed rename leaves both as they
// were. The error text is set for file failures but not for kRefused. Names that differ only in
// case pass the overwrite test: for "abc" to "ABC" the file found on Windows is the block's own.
BlockRenameResult RenameBlock(const std::string& oldName, const std::string& newName,
                              const std::string& indexPath, std::string* error) {
    if (!IsAcceptableBlockName(newName) || !IsSafeBlockName(oldName)) return BlockRenameResult::kRefused;
    const std::string from = BlockFilePath(oldName);
    const std::string to = BlockFilePath(newName);
    base::FileError failure;
    // A block of the new name elsewhere in the folder must not be overwritten.
    if (base::File::Exists(to) && !base::EqualsNoCase(oldName, newName)) {
        failure.fileName = to;
        failure.cause = base::kFileAccessDenied;
        if (error) *error = failure.Describe();
        return BlockRenameResult::kFileFailed;
    }
    if (!base::File::Rename(from, to, &failure)) {
        if (error) *error = failure.Describe();
        return BlockRenameResult::kFileFailed;
    }
    base::ProfileFile index(indexPath);
    // A block can be listed in several categories, so the loop goes on after a match. The key
    // itself is the block name and its value stays empty.
    for (const std::string& section : index.SectionNames()) {
        if (!index.Find(section, oldName)) continue;
        index.DeleteKey(section, oldName);
        index.WriteString(section, newName, "");
    }
    return BlockRenameResult::kRenamed;
}

// The keys are cleared first, so a failure leaves them empty. A file of 0 bytes is a valid block
// without members, while 1 to 3 bytes count as a failure.
bool ReadBlockMembers(std::string_view name, std::vector<CodeInfo>* keys) {
    keys->clear();
    if (!IsSafeBlockName(name)) return false;
    std::string bytes;
    if (!base::ReadWholeFile(BlockFilePath(name), &bytes)) return false;
    int32_t magic = 0;
    if (bytes.size() < kHeaderSize) return bytes.empty();
    std::memcpy(&magic, bytes.data(), sizeof magic);
    if (magic != kBlockFileMagic) {
        // An older layout: the foundation's reader converts it in place, keeping unknown codes.
        const std::string stem(name);
        LoadBlockFile(nullptr, stem.c_str());
        // The conversion changes the file on disk, so it is read again. If the magic is still
        // wrong the read fails rather than converting a second time.
        if (!base::ReadWholeFile(BlockFilePath(name), &bytes) || bytes.size() < kHeaderSize) return false;
        std::memcpy(&magic, bytes.data(), sizeof magic);
        if (magic != kBlockFileMagic) return false;
    }
    // Whole records only: the division drops an incomplete one at the end.
    const size_t count = (bytes.size() - kHeaderSize) / kKeySize;
    keys->resize(count);
    if (count) std::memcpy(keys->data(), bytes.data() + kHeaderSize, count * kKeySize);
    return true;
}

bool ReplaceBlockMembers(std::string_view name, const std::vector<const StockUserInfo*>& stocks) {
    // Names stored before the stricter check may still be rewritten; they only must not leave the
    // block folder.
    if (!IsSafeBlockName(name)) return false;
    std::vector<CodeInfo> keys;
    for (const StockUserInfo* stock : stocks)
        if (stock && std::find(keys.begin(), keys.end(), stock->codeInfo) == keys.end())
            keys.push_back(stock->codeInfo);
    // An old key that FindStock resolves but that is not among the stocks was removed on purpose
    // and is dropped. One that cannot be resolved could not have been offered for removal, so it
    // is kept, after the given stocks.
    std::vector<CodeInfo> old;
    ReadBlockMembers(name, &old);
    for (const CodeInfo& key : old)
        if (!FindStock(&key, false) && std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    // Without keys the file is just the 4-byte magic, which ReadBlockMembers reads back as an
    // empty block.
    std::string bytes(kHeaderSize, '\0');
    const int32_t magic = kBlockFileMagic;
    std::memcpy(bytes.data(), &magic, sizeof magic);
    bytes.append(reinterpret_cast<const char*>(keys.data()), keys.size() * kKeySize);
    return base::AtomicReplaceFile(BlockFilePath(name), bytes);
}

void SendBlockChangeNotice() {
    ui::FrameWnd* frame = shell::GetActiveChildFrame();
    if (!frame || !frame->GetSafeHwnd()) return;
    frame->SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kDownloadQx), kBlocksChangedNotice, 0);
}
