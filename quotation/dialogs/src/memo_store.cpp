/*
 * Stores memos on disk, one folder per code: an .idx file with the TavInfoIndex records back to
 * back, and .cnt files with the texts. Paths are built through MemoFolder, which returns an empty
 * string for a code that may not name a folder; the readers then return nothing and the writers
 * false. A record's stamp names its content file, so FreeMemoStamp has to supply an unused one
 * before a new text is written.
 */
#include "dialogs/memo_store.h"

#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "common/app_directory.h"

namespace {

constexpr char kDefaultName[] = "default";
constexpr size_t kMaxCode = 6;

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string FolderName(std::string_view code) { return code.empty() ? std::string(kDefaultName) : std::string(code); }

}  // namespace

// A subject that fills the whole array has no terminating zero, so the length is bounded by the
// array size.
std::string TavInfoIndex::Subject() const { return std::string(subject, strnlen(subject, sizeof subject)); }

void TavInfoIndex::SetSubject(std::string_view text) {
    // Clears the rest of an earlier, longer subject, since the whole array goes into the index
    // file.
    std::memset(subject, 0, sizeof subject);
    const std::string cut = base::TruncateText(text, sizeof subject);
    std::memcpy(subject, cut.data(), cut.size());
}

bool IsMemoCode(std::string_view code) {
    // The empty code passes and stands for the default folder. Dots and slashes fail the character
    // test, so a code cannot lead out of the memo folder.
    if (code.size() > kMaxCode) return false;
    for (char c : code)
        if (!IsLetterOrDigit(c)) return false;
    return true;
}

std::string MemoFolder(std::string_view code) {
    // The code becomes a folder that a last delete removes: only plain codes may name one.
    if (!IsMemoCode(code)) return {};
    return GetAppSubDirectory(kSubDirMemo) + FolderName(code) + "\\";
}

std::string MemoIndexPath(std::string_view code) {
    const std::string folder = MemoFolder(code);
    return folder.empty() ? folder : folder + FolderName(code) + ".idx";
}

std::string MemoContentPath(std::string_view code, uint32_t stamp) {
    const std::string folder = MemoFolder(code);
    if (folder.empty()) return folder;
    // Without a code there is one content file, whatever the stamp.
    return folder + (code.empty() ? std::string(kDefaultName) : std::to_string(stamp)) + ".cnt";
}

std::vector<TavInfoIndex> ParseMemoIndex(std::string_view bytes) {
    // The division drops an incomplete record at the end: bytes for two and a half records give
    // two.
    std::vector<TavInfoIndex> records(bytes.size() / sizeof(TavInfoIndex));
    for (size_t i = 0; i < records.size(); ++i) {
        std::memcpy(&records[i], bytes.data() + i * sizeof(TavInfoIndex), sizeof(TavInfoIndex));
        records[i].state = kMemoSaved;
    }
    return records;
}

std::vector<TavInfoIndex> ReadMemoIndex(std::string_view code) {
    const std::string path = MemoIndexPath(code);
    std::string bytes;
    if (path.empty() || !base::ReadWholeFile(path, &bytes)) return {};
    return ParseMemoIndex(bytes);
}

bool WriteMemoIndex(std::string_view code, const std::vector<const TavInfoIndex*>& records) {
    const std::string folder = MemoFolder(code);
    if (folder.empty()) return false;
    std::string bytes;
    for (const TavInfoIndex* record : records) {
        if (!record || record->state == kMemoNew) continue;
        // The state is set on a copy because the caller's record is const.
        TavInfoIndex stored = *record;
        stored.state = kMemoSaved;
        bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    // Tests the list passed in, not the bytes: a list holding only new memos writes an empty index
    // and keeps the folder. The default folder is not removed.
    if (records.empty() && !code.empty()) return DeleteDirectoryTree(folder);
    if (!base::MakePath(folder)) return false;
    // Written beside the old index and renamed over it: a crash keeps one whole index.
    return base::AtomicReplaceFile(MemoIndexPath(code), bytes);
}

std::string ReadMemoContent(std::string_view code, uint32_t stamp) {
    const std::string path = MemoContentPath(code, stamp);
    std::string text;
    if (path.empty() || !base::ReadWholeFile(path, &text)) return {};
    return text;
}

bool WriteMemoContent(std::string_view code, uint32_t stamp, std::string_view text) {
    const std::string path = MemoContentPath(code, stamp);
    if (path.empty() || !base::MakePath(MemoFolder(code))) return false;
    return base::AtomicReplaceFile(path, text);
}

// Counts up from now until the stamp is free in memory and on disk: with 100 and 101 taken, 100
// becomes 102. Without a code the disk is not asked, as the shared content file would match each
// stamp and the loop would not end.
uint32_t FreeMemoStamp(std::string_view code, uint32_t now, const std::set<uint32_t>& taken) {
    // Two memos made in one second would share a content file.
    uint32_t stamp = now;
    while (taken.count(stamp) || (!code.empty() && base::PathExists(MemoContentPath(code, stamp)))) ++stamp;
    return stamp;
}

std::vector<std::string> MemoCodes() {
    std::vector<std::string> codes;
    for (const base::DirEntry& entry : base::ListFolder(GetAppSubDirectory(kSubDirMemo) + "*.*"))
        if (entry.isFolder) codes.push_back(entry.name);
    return codes;
}
