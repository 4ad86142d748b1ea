// Block files, their definition files and the block market's instruments.
#include "chart/block_files.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "chart/settings_host.h"
#include "chart/window_styles.h"
#include "common/app_directory.h"
#include "common/block_file.h"
#include "common/pinyin_table.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "ui/message_queue.h"

namespace {

// Block files store CodeInfo structures byte for byte after a four-byte mark, so a change to the
// structure's layout changes the file format.
constexpr size_t kKeySize = sizeof(CodeInfo);
constexpr size_t kHeaderSize = 4;
constexpr int kImageBlock = 9;
constexpr int kImageStock = 0;
constexpr const char* kConditionBlock = "条件选股";
constexpr const char* kBlockTypeName = "热门板块报价表";
constexpr int kCompileDataBlocksChanging = 45;

SettingsHost* gSettingsHost = nullptr;

// Puts the name into the path unchecked; pass only names that came through CleanBlockName.
std::string BlockPath(const std::string& name) { return GetBlockFolder() + name + ".blk"; }

// The trimmed name, or "" when it is empty or may not become a file name.
std::string CleanBlockName(std::string_view name) {
    // Trimming comes before the check, so a name made of blanks becomes empty and is refused.
    std::string trimmed = base::TrimText(name);
    return IsSafeBlockName(trimmed) ? trimmed : std::string();
}

// Success means at least one byte: an empty file, a failed open and a read error all give false.
bool ReadBytes(const std::string& path, std::string* bytes) {
    base::File file;
    if (!file.Open(path,
                   base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary))
        return false;
    try {
        const int64_t length = file.GetLength();
        if (length < 1) {
            file.Close();
            return false;
        }
        bytes->resize(static_cast<size_t>(length));
        // The second resize cuts the buffer to what was really read, should the file have shrunk
        // since its length was taken.
        bytes->resize(file.Read(bytes->data(), bytes->size()));
        file.Close();
        return !bytes->empty();
    } catch (const base::FileException&) {
        file.Abort();
        return false;
    }
}

// Copies at most four bytes and leaves the rest zero, so a shorter file cannot be read past its
// end. The copy also avoids an unaligned access.
int32_t FirstWord(const std::string& bytes) {
    int32_t word = 0;
    std::memcpy(&word, bytes.data(), std::min(bytes.size(), sizeof word));
    return word;
}

int16_t FirstShort(const std::string& bytes) {
    int16_t word = 0;
    std::memcpy(&word, bytes.data(), std::min(bytes.size(), sizeof word));
    return word;
}

// The member keys of a block file in the current layout; an older file is converted first.
bool ReadMembers(const std::string& name, std::vector<CodeInfo>* keys) {
    const std::string path = BlockPath(name);
    std::string bytes;
    if (!ReadBytes(path, &bytes)) return false;
    // A file without the current mark gets one chance: if it carries the old mark it is converted
    // on disk and read again, and the second reading must show the current mark.
    if (bytes.size() < kHeaderSize || FirstWord(bytes) != kBlockFileMagic) {
        if (bytes.size() < 2 || FirstShort(bytes) != kOldBlockFileMagic) return false;
        // The foundation's reader rewrites an older block in the current layout, keeping the
        // codes that no market knows yet.
        LoadBlockFile(nullptr, name.c_str());
        bytes.clear();
        if (!ReadBytes(path, &bytes) || bytes.size() < kHeaderSize ||
            FirstWord(bytes) != kBlockFileMagic)
            return false;
    }
    // The division drops an incomplete key at the end. A file that holds just the mark gives no
    // keys and still succeeds: it is a valid empty block.
    const size_t count = (bytes.size() - kHeaderSize) / kKeySize;
    keys->resize(count);
    if (count) std::memcpy(keys->data(), bytes.data() + kHeaderSize, count * kKeySize);
    return true;
}

// A null list is accepted, so callers can fill lists and vectors with the same code. Data 0 means
// that the row carries none.
void AddRow(ui::ListCtrl* list, const std::string& text, int image, std::uintptr_t data = 0) {
    if (!list) return;
    const int row = list->InsertItem(list->GetItemCount(), text.c_str(), image);
    if (data && row >= 0) list->SetItemData(row, data);
}

void AddName(std::vector<std::string>* out, ui::ListCtrl* list, const std::string& name) {
    if (out) out->push_back(name);
    AddRow(list, name, kImageBlock);
}

std::string DefinitionFile(bool system) {
    return system ? GetBlockDefPath() : GetUserBlockDefPath();
}

// Creates the file only when it is missing, so existing definitions are kept.
void EnsureFile(const std::string& path) {
    if (!base::File::Exists(path)) base::File::CreateNew(path);
}

void ReportFileError(int line, const base::FileError& error) {
    ReportDisplaySettingsError(line, error.Describe());
}

// Sections and keys in first-seen order, names compared without case.
struct MergedDefinition {
    // A vector instead of a map, because the order of first appearance is written back to the
    // file.
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;

    // Finds the section or appends it. A later call may append and move the elements, so the
    // returned reference must be used before the next one.
    std::vector<std::string>& Section(const std::string& name) {
        for (auto& s : sections)
            if (base::EqualsNoCase(s.first, name)) return s.second;
        sections.emplace_back(name, std::vector<std::string>());
        return sections.back().second;
    }
    void Add(const std::string& section, const std::string& key) {
        std::vector<std::string>& keys = Section(section);
        // The first spelling of a key wins; a later one that differs only in case is dropped.
        for (const std::string& k : keys)
            if (base::EqualsNoCase(k, key)) return;
        keys.push_back(key);
    }
    // Only names are written, each key with an empty value: section A with key X gives "[A]", then
    // "X=", each ended by CR LF. Values of the source files are not carried over.
    std::string Text() const {
        std::string text;
        for (const auto& [name, keys] : sections) {
            text += "[" + name + "]\r\n";
            for (const std::string& key : keys) text += key + "=\r\n";
        }
        return text;
    }
};

// Record m of the block market: "BK%04d" of (m + 1) modulo 10000, the name and its pinyin key.
void FillBlockRecord(CQXBourseInfo* bourse, int position, const std::string& name) {
    StockUserInfo* record = bourse->GetStockAt(position);
    if (!record) return;
    // Position 0 gives BK0001, 9998 gives BK9999 and 9999 gives BK0000; from position 10000 on the
    // codes repeat.
    const std::string code = base::Format("BK%04d", (position + 1) % 10000);
    // Bit 0 is set on the market code, so 0x1400 becomes 0x1401, the market type that SetBlockType
    // enters.
    record->codeInfo = CodeInfo(static_cast<uint16_t>(bourse->bourseCode | 1), code.c_str());
    // Block names are held to 32 bytes. AppendUserBlockInstruments cuts to the same length when it
    // compares, so the two limits must change together.
    const std::string cut = base::TruncateText(name, 32);
    // Only records of the block type have room for the long name; others get just the short one
    // below.
    if (auto* block = dynamic_cast<StockUserBlock*>(record)) {
        std::memset(block->blockName, 0, sizeof block->blockName);
        std::memcpy(block->blockName, cut.data(), cut.size());
    }
    const std::string shortName = base::TruncateText(name, sizeof record->name);
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, shortName.data(), shortName.size());
    std::memset(record->pinyin, 0, sizeof record->pinyin);
    // The last argument packs two numbers: 8 in the upper half and the byte length of the name in
    // the lower, so a 6-byte name gives 0x80006.
    BuildPinyinKey(cut.c_str(), record->pinyin, (8u << 16) | static_cast<uint32_t>(cut.size()));
    record->prevClose = 0;
    record->avgVolume = 0;
    // Comes last because the maps take the pinyin key that was just built into the record.
    bourse->AddToMaps(code, cut, record->GetPinyin(), position);
}

// Describes the whole block market as one type that starts at position 0, so its count must equal
// the number of instruments. AppendUserBlockInstruments updates that count when it adds some.
void SetBlockType(CQXBourseInfo* bourse, int count) {
    bourse->image.typeCount = 1;
    MarketTypeInfo& type = bourse->image.types[0];
    type.marketType = 0x1401;
    type.stockCount = static_cast<int16_t>(count);
    type.firstPos = 0;
    std::memset(bourse->image.typeNames[0], 0, sizeof bourse->image.typeNames[0]);
    // The copy stops one byte short of the cleared field, so the text stays zero-terminated.
    std::strncpy(bourse->image.typeNames[0], kBlockTypeName, sizeof bourse->image.typeNames[0] - 1);
    std::memset(type.name, 0, sizeof type.name);
    std::strncpy(type.name, kBlockTypeName, sizeof type.name - 1);
}

}  // namespace

SettingsHost* GetSettingsHost() { return gSettingsHost; }
void SetSettingsHost(SettingsHost* host) { gSettingsHost = host; }

std::string GetBlockFolder() { return GetAppSubDirectory(kSubDirBlock); }
std::string GetBlockDefPath() { return GetBlockFolder() + "block.def"; }
std::string GetUserBlockDefPath() { return GetBlockFolder() + "UsrDefblock.def"; }
std::string GetPreviousBlockDefPath() { return GetBlockFolder() + "block.def.def"; }

bool IsSafeBlockName(std::string_view name) {
    // Two dots in a row are refused anywhere in the name: "a.b" passes, "a..b" does not.
    if (name.empty() || base::FindText(name, "..") != std::string_view::npos) return false;
    // Steps by whole characters, because the second byte of a double-byte character can have the
    // value of a backslash and must not be taken for one.
    for (size_t i = 0; i < name.size(); i += base::CharLength(name, i)) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (base::CharLength(name, i) == 2) continue;
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

// Works in two ways. With `find` it only tells whether the key is in the file and leaves the
// outputs alone; otherwise it appends the members to whichever outputs are given, without emptying
// them, and returns how many it resolved.
int CPublicData::FillListFromBlockFile(std::vector<StockUserInfo*>* stocks, const char* name,
                                       bool find, const CodeInfo& key, ui::ListCtrl* list,
                                       std::vector<std::string>* names) const {
    if (!name) return 0;
    const std::string clean = CleanBlockName(name);
    std::vector<CodeInfo> members;
    if (clean.empty() || !ReadMembers(clean, &members)) return 0;
    if (find) return std::find(members.begin(), members.end(), key) != members.end() ? 1 : 0;
    int count = 0;
    for (const CodeInfo& member : members) {
        StockUserInfo* stock = FindStock(&member, false);
        // Members that no market knows at present are skipped and not counted, so the result can
        // be lower than the number of keys in the file.
        if (!stock) continue;
        if (stocks) stocks->push_back(stock);
        // The row keeps the instrument's address as its data, so it must not be used after the
        // instrument is gone.
        AddRow(list, stock->GetName(), kImageStock, reinterpret_cast<std::uintptr_t>(stock));
        if (names) names->push_back(stock->GetName());
        ++count;
    }
    return count;
}

int CPublicData::GetBlockNameList(int kind, std::vector<std::string>* out, ui::ListCtrl* list,
                                  std::string_view lookFor) const {
    if (list) list->DeleteAllItems();
    // The low four bits pick the source: 1 the user definition file, 2 the system definition file,
    // anything else the block files in the folder.
    switch (kind & 0xF) {
        case 1: {
            std::vector<std::string> keys;
            GetIniSectionKeys(kUserBlockSection, &keys, GetUserBlockDefPath(), "");
            // The self-selected block always leads the list, even when the definition lacks it;
            // the loop then skips its entry so that it does not appear twice.
            AddName(out, list, kSelfBlockName);
            int count = 1;
            for (const std::string& key : keys) {
                if (key == kSelfBlockName) continue;
                AddName(out, list, key);
                ++count;
            }
            return count;
        }
        case 2: {
            std::vector<std::string> sections;
            GetIniSectionKeys(nullptr, &sections, GetBlockDefPath(), "");
            int count = 0;
            for (const std::string& section : sections) {
                // User blocks are left out of the system list. A block filed under several other
                // sections is listed and counted once for each.
                if (section == kUserBlockSection) continue;
                std::vector<std::string> keys;
                GetIniSectionKeys(section.c_str(), &keys, GetBlockDefPath(), "");
                for (const std::string& key : keys) {
                    AddName(out, list, key);
                    ++count;
                }
            }
            return count;
        }
        default: {
            AddName(out, list, kSelfBlockName);
            for (const base::DirEntry& entry : base::ListFolder(GetBlockFolder() + "*.*")) {
                if (entry.isFolder) continue;
                // The extension starts at the first dot and is compared with case, so "a.b.blk"
                // and "a.BLK" are not listed.
                const size_t dot = entry.name.find('.');
                if (dot == std::string::npos || entry.name.substr(dot + 1) != "blk") continue;
                const std::string stem = entry.name.substr(0, dot);
                // A search ends at the first match, before the exclusions below, so the two
                // special blocks can be found as well. With a null `out` the result is 1 for found
                // and 0 for not found.
                if (!lookFor.empty() && stem == lookFor) return 1;
                if (stem.empty() || stem == kConditionBlock || stem == kSelfBlockName) continue;
                AddName(out, list, stem);
            }
            // Counts everything in `out`, including names it held before the call.
            return out ? static_cast<int>(out->size()) : 0;
        }
    }
}

int CPublicData::GetBlocksOfStock(const StockUserInfo* stock, std::vector<std::string>* out,
                                  std::string_view category) const {
    if (!out) return 0;
    if (!stock) return static_cast<int>(out->size());
    std::vector<std::string> candidates;
    // With a category the candidates are its entries in the system and the user definition;
    // without one, every block found in the folder is tried.
    if (!category.empty()) {
        const std::string section(category);
        GetIniSectionKeys(section.c_str(), &candidates, GetBlockDefPath(), "");
        GetIniSectionKeys(section.c_str(), &candidates, GetUserBlockDefPath(), "");
    } else {
        GetBlockNameList(kBlockListAll, &candidates, nullptr, "");
    }
    for (const std::string& name : candidates)
        if (FillListFromBlockFile(nullptr, name.c_str(), true, stock->codeInfo, nullptr, nullptr))
            out->push_back(name);
    return static_cast<int>(out->size());
}

int CPublicData::EditBlock(std::string_view rawName, BlockEdit operation,
                           const std::vector<const StockUserInfo*>& stocks,
                           std::string_view category, bool system) {
    const std::string definition = DefinitionFile(system);
    const std::string name = CleanBlockName(rawName);
    if (name.empty()) return 0;
    // Sent once the name is accepted and before any file is touched; it goes out even if the edit
    // then fails or changes nothing.
    if (SettingsHost* host = GetSettingsHost()) host->SendCompileData(kCompileDataBlocksChanging, 0);

    std::vector<const StockUserInfo*> offered = stocks;
    const std::string path = BlockPath(name);
    switch (operation) {
        case BlockEdit::kAddOne: {
            if (offered.empty()) {
                StockUserInfo* current = nullptr;
                SettingsHost* host = GetSettingsHost();
                // With no instrument given, the one on the active page is added. It may be null,
                // in which case the loop further down skips it.
                if (!host || !host->GetActivePageStock(&current)) return 0;
                offered.push_back(current);
            } else {
                // Adding one takes the first instrument and ignores the rest.
                offered.resize(1);
            }
            break;
        }
        case BlockEdit::kAddList:
            break;
        case BlockEdit::kCreate: {
            // The definition entry is made before the file, so it remains even if the file cannot
            // be created.
            if (!category.empty())
                EditBlockDefEntry(name.c_str(), category, definition, BlockDefEdit::kAdd, "", "");
            base::File file;
            // Creating a block that exists empties it. The new file has no mark yet; the first
            // addition writes it.
            if (!file.Open(path, base::File::modeCreate | base::File::modeReadWrite |
                                     base::File::shareDenyNone | base::File::typeBinary))
                return 0;
            file.Abort();
            return 1;
        }
        case BlockEdit::kDelete:
            base::File::Remove(path);
            // Deletion clears the name from every section of the user definition, whatever
            // `category` and `system` say; the system definition is not touched.
            EditBlockDefEntry(name.c_str(), "", GetUserBlockDefPath(),
                              BlockDefEdit::kRemoveEverywhere, "", "");
            return 1;
        case BlockEdit::kLeaveCategory:
            EditBlockDefEntry(name.c_str(), category, definition, BlockDefEdit::kRemove, "", "");
            // Leaving and joining a category change just the definition file and return 0 in
            // either case, so the result does not tell whether an entry changed.
            return 0;
        case BlockEdit::kJoinCategory:
            if (!category.empty())
                EditBlockDefEntry(name.c_str(), category, definition, BlockDefEdit::kAdd, "", "");
            return 0;
    }

    // The result counts the instruments offered, not those added: null entries and ones already in
    // the block are included.
    const int result = static_cast<int>(offered.size());
    unsigned flags = base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary;
    // Adding a list creates a missing block file and keeps the contents of an existing one. Adding
    // a single instrument needs the file to exist.
    if (operation == BlockEdit::kAddList) flags |= base::File::modeCreate | base::File::modeNoTruncate;
    base::File file;
    if (!file.Open(path, flags)) return result;
    try {
        if (file.GetLength() >= static_cast<int64_t>(kHeaderSize)) {
            int32_t word = 0;
            file.Read(&word, sizeof word);
            // A file that starts with any other mark is left as it is, and the call ends with 0.
            if (word != kBlockFileMagic) {
                file.Close();
                return 0;
            }
        } else {
            // A stray byte or two would make the block unreadable: start it afresh.
            file.SetLength(0);
            const int32_t magic = kBlockFileMagic;
            file.SeekToBegin();
            file.Write(&magic, sizeof magic);
        }
        // Closed here because ReadMembers opens the same path itself, and the object is opened
        // again for the append.
        file.Close();
    } catch (const base::FileException& e) {
        file.Abort();
        ReportFileError(__LINE__, e.error());
        return 0;
    }

    std::vector<CodeInfo> members;
    ReadMembers(name, &members);
    std::string appended;
    for (const StockUserInfo* stock : offered) {
        if (!stock) continue;
        if (std::find(members.begin(), members.end(), stock->codeInfo) != members.end()) continue;
        // Entered at once so that a repeat within the offered list is caught too: offering A, A, B
        // to a block that holds B appends A once, and the call still returns 3.
        members.push_back(stock->codeInfo);
        appended.append(reinterpret_cast<const char*>(&stock->codeInfo), kKeySize);
    }
    // Nothing new means no second write to the file.
    if (appended.empty()) return result;
    if (!file.Open(path, base::File::modeReadWrite | base::File::shareDenyNone |
                             base::File::typeBinary))
        return result;
    try {
        // Whole keys only: a trailing partial key is overwritten.
        const int64_t length = file.GetLength();
        // Rounds down to the end of the last whole key. Were a key 8 bytes, a length of 23 would
        // give 4 + 19 / 8 * 8 = 20, and the 3 stray bytes would be written over.
        file.Seek(kHeaderSize + (length - kHeaderSize) / kKeySize * kKeySize, base::File::begin);
        file.Write(appended);
        file.Close();
    } catch (const base::FileException& e) {
        file.Abort();
        ReportFileError(__LINE__, e.error());
    }
    return result;
}

int CPublicData::EditBlockDefEntry(const char* key, std::string_view section,
                                   std::string_view path, BlockDefEdit operation,
                                   std::string_view newKey, std::string_view secondPath) {
    // The first path that is not empty is used, then the application's private profile.
    std::string file = !path.empty() ? std::string(path)
                       : !secondPath.empty() ? std::string(secondPath)
                                             : GetPrivateProfilePath();
    EnsureFile(file);
    // A null key is a way to make sure that the file exists, without changing an entry.
    if (!key) return 1;
    base::ProfileFile profile(file);
    switch (operation) {
        case BlockDefEdit::kAdd:
            profile.WriteString(section, key, "");
            break;
        case BlockDefEdit::kRemoveEverywhere:
            for (const std::string& s : profile.SectionNames())
                while (profile.Find(s, key)) profile.DeleteKey(s, key);
            break;
        case BlockDefEdit::kRemove:
            profile.DeleteKey(section, key);
            break;
        case BlockDefEdit::kRename:
            for (const std::string& s : profile.SectionNames()) {
                if (!profile.Find(s, key)) continue;
                // The old entry is removed and the new name written in each section that had it,
                // with an empty value. Only the definition changes; the block file keeps its name.
                profile.DeleteKey(s, key);
                profile.WriteString(s, newKey, "");
            }
            break;
    }
    return 1;
}

int CPublicData::IsUserBlock(std::string_view name) const {
    if (name.empty()) return 0;
    // The self-selected block counts as a user block without a look at the file. Other names are
    // compared without case.
    if (name == kSelfBlockName) return 1;
    std::vector<std::string> keys;
    GetIniSectionKeys(kUserBlockSection, &keys, GetUserBlockDefPath(), "");
    for (const std::string& key : keys)
        if (base::EqualsNoCase(key, name)) return 1;
    return 0;
}

// ---- merge ----

namespace {

// False when either file is missing, so a missing copy leads to a merge.
bool SameModificationTime(const std::string& a, const std::string& b) {
    base::FileStatus sa, sb;
    return base::File::GetStatus(a, &sa) && base::File::GetStatus(b, &sb) &&
           sa.modified == sb.modified;
}

// The platform cannot set a creation time, so the merge marks itself with equal modification
// times of the two definition files.
bool CopyModificationTime(const std::string& from, const std::string& to) {
    std::string nativeFrom, nativeTo;
    // Both paths are turned into the platform's form first. The calls with an error code report
    // failure through the result instead of throwing.
    if (!base::NativePath(from, &nativeFrom) || !base::NativePath(to, &nativeTo)) return false;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(nativeFrom, error);
    if (error) return false;
    std::filesystem::last_write_time(nativeTo, time, error);
    return !error;
}

void AddDefinition(MergedDefinition* merged, const std::string& path) {
    if (!base::File::Exists(path)) return;
    base::ProfileFile file(path);
    for (const std::string& section : file.SectionNames())
        for (const std::string& key : file.KeyNames(section)) merged->Add(section, key);
}

}  // namespace

int MergeBlockDefinitions() {
    const std::string current = GetBlockDefPath();
    const std::string previous = GetPreviousBlockDefPath();
    const bool haveCurrent = base::File::Exists(current);
    // Equal times mean that the last merge still stands. A later change to block.def gives it a
    // new time, and the next call merges again.
    if (haveCurrent && base::File::Exists(previous) && SameModificationTime(current, previous))
        return 1;

    // The source is the system definition as it stands (or, when an earlier merge was cut off
    // before block.def was back, the copy kept of it).
    const std::string source = haveCurrent ? current : previous;
    // The original bytes are kept in memory because the copy must hold the file as it was, not the
    // merged text.
    std::string sourceBytes;
    if (base::File::Exists(source)) base::ReadWholeFile(source, &sourceBytes);
    MergedDefinition merged;
    // The system definition goes first, so its order and spelling win over the user's.
    AddDefinition(&merged, source);
    AddDefinition(&merged, GetUserBlockDefPath());

    base::FileError error;
    // The copy is secured before block.def is replaced; if that fails, block.def stays untouched.
    // When the copy itself was the source, it is not rewritten.
    if (haveCurrent && !base::AtomicReplaceFile(previous, sourceBytes, &error)) {
        ReportFileError(__LINE__, error);
        return 1;
    }
    if (!base::AtomicReplaceFile(current, merged.Text(), &error)) {
        ReportFileError(__LINE__, error);
        return 1;
    }
    base::File info;
    if (info.Open(GetBlockFolder() + "UsrblockInfo.dat",
                  base::File::modeCreate | base::File::modeWrite | base::File::typeBinary))
        info.Abort();
    // Must follow both writes, as each gives its file a new time. If it fails, the times differ
    // and the merge is repeated at the next call.
    if (!CopyModificationTime(current, previous)) {
        error.fileName = previous;
        error.cause = base::kFileGeneric;
        ReportFileError(__LINE__, error);
    }
    return 1;
}

// ---- block instruments ----

int LoadBlockInstruments(bool force) {
    base::ProfileFile user(GetUserBlockDefPath());
    // The user definition always gets an entry for the self-selected block, even if the market
    // turns out to be missing below.
    if (!user.Find(kUserBlockSection, kSelfBlockName)) {
        EnsureFile(GetUserBlockDefPath());
        user.WriteString(kUserBlockSection, kSelfBlockName, "-");
    }
    CQXBourseInfo* bourse = GetBourseInfo(0x1400);
    if (!bourse) return 0;

    base::FileStatus status;
    if (base::File::GetStatus(GetBlockDefPath(), &status)) {
        std::tm local{};
        const std::time_t modified = static_cast<std::time_t>(status.modified);
        if (localtime_r(&modified, &local)) {
            // Packs the local day into one number: tm_year 124, tm_mon 2 and tm_mday 5 give
            // 20240305. Only the day is compared, not the time.
            const int32_t date =
                (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
            if (!force) {
                // When the definition has the same day as the loaded instruments, they are kept
                // and only user blocks not yet among them are added.
                if (date == bourse->image.tradeDate && bourse->GetStockCount() > 0)
                    return AppendUserBlockInstruments(bourse) ? 1 : 0;
                // Emptying the market here makes the count test further down fail, so the list is
                // rebuilt.
                bourse->ClearInstruments();
            }
            bourse->image.tradeDate = date;
        } else {
            ReportDisplaySettingsError(__LINE__, "得到时间错误");
        }
    }
    // Instruments can still be present here when the definition file is missing or its time could
    // not be converted; they are then kept.
    if (!force && bourse->GetStockCount() > 0) return 1;

    bourse->ClearInstruments();
    std::vector<std::string> names;
    GetPublicData()->GetBlockNameList(kBlockListAll, &names, nullptr, "");
    if (names.empty()) return 0;
    // The records must exist before FillBlockRecord runs, since it silently skips a position
    // without one.
    if (!bourse->PrepareInstruments(static_cast<int>(names.size()))) return 0;
    SetBlockType(bourse, static_cast<int>(names.size()));
    for (size_t m = 0; m < names.size(); ++m) FillBlockRecord(bourse, static_cast<int>(m), names[m]);
    return 1;
}

bool AppendUserBlockInstruments(CQXBourseInfo* bourse) {
    if (!bourse) return false;
    std::vector<std::string> names;
    GetPublicData()->GetBlockNameList(kBlockListUser, &names, nullptr, "");
    if (names.empty()) return false;
    std::vector<std::string> remaining;
    // Walks backwards and inserts at the front, so the remaining names keep the order of the
    // definition.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        bool held = false;
        for (int i = 0; i < bourse->GetStockCount() && !held; ++i)
            if (StockUserInfo* s = bourse->GetStockAt(i)) held = s->GetName() == base::TruncateText(*it, 32);
        if (!held) remaining.insert(remaining.begin(), *it);
    }
    // All user blocks being present already counts as success.
    if (remaining.empty()) return true;
    // The old count is taken before the market grows, as it is the first new position. With 40
    // instruments and 2 names the total is 42, and positions 40 and 41 get BK0041 and BK0042.
    const int b = bourse->GetStockCount();
    const int total = b + static_cast<int>(remaining.size());
    // Takes the new total, not the number of records to add.
    if (bourse->AppendEmptyRecords(total) == 0) return false;
    bourse->image.types[0].stockCount = static_cast<int16_t>(total);
    for (size_t c = 0; c < remaining.size(); ++c)
        FillBlockRecord(bourse, b + static_cast<int>(c), remaining[c]);
    return true;
}
