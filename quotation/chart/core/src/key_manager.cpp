// Key tables, their key file and the dispatch of key functions.
#include "chart/key_manager.h"

#include "base/archive.h"
#include "base/file.h"
#include "base/path.h"
#include "ui/input.h"
#include "ui/keys.h"

namespace {

// The high bit tells that the key is held down; the low bit is only the toggle state.
bool Down(int vk) { return (ui::GetKeyState(vk) & 0x8000) != 0; }

// The layout is four header numbers, then pages, names and keys, each group preceded by its count.
// ReadTables must follow the same order and field widths.
void WriteTables(base::Archive& ar, const KeyTables& tables) {
    ar << int32_t{0} << int32_t{1} << int32_t{0} << int32_t{0};
    ar << static_cast<int32_t>(tables.pages.size());
    for (const KeyPageInfo& page : tables.pages)
        ar << page.pageId << page.first << page.second << page.value1 << page.value2;
    ar << static_cast<int32_t>(tables.names.size());
    for (const auto& [name, function] : tables.names) ar << name << function.kind;
    ar << static_cast<int32_t>(tables.keys.size());
    for (const auto& [code, function] : tables.keys) ar << code << function.kind;
}

int32_t ReadCount(base::Archive& ar, size_t bytesPerItem) {
    int32_t count = 0;
    ar >> count;
    // A negative count is reported like a truncated file, before the cast could turn it into a
    // huge unsigned number.
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    ar.CheckCount(static_cast<uint64_t>(count), bytesPerItem);
    return count;
}

void ReadTables(base::Archive& ar, KeyTables* tables) {
    int32_t head[4];
    // The header values are read only to move past them; they are not compared with anything.
    for (int32_t& h : head) ar >> h;
    // The sum is the number of bytes one page entry takes, field by field, and must change
    // together with the entry.
    const int32_t pages = ReadCount(ar, 4 + 1 + 1 + 2 + 2);
    for (int32_t i = 0; i < pages; ++i) {
        KeyPageInfo page;
        ar >> page.pageId >> page.first >> page.second >> page.value1 >> page.value2;
        tables->pages.push_back(std::move(page));
    }
    // A name needs at least one byte for its length, plus four for the kind.
    const int32_t names = ReadCount(ar, 1 + 4);
    for (int32_t i = 0; i < names; ++i) {
        std::string name;
        KeyFunction function;
        ar >> name >> function.kind;
        tables->names.emplace(std::move(name), function);  // the first one read stays
    }
    const int32_t keys = ReadCount(ar, 4 + 4);
    for (int32_t i = 0; i < keys; ++i) {
        int32_t code = 0;
        KeyFunction function;
        ar >> code >> function.kind;
        // As with the names, a repeated code keeps the function read first.
        tables->keys.emplace(code, function);
    }
}

}  // namespace

int32_t MakeKeyCode(int virtualKey, bool alt, bool ctrl, bool shift) {
    // The virtual key fills the upper half and the modifiers the low bits: key 0x41 with Ctrl and
    // Shift gives 0x0041000C. Shifting as unsigned keeps the sign bit out of the calculation.
    return static_cast<int32_t>((static_cast<uint32_t>(virtualKey) << 16) | (alt ? 0x10u : 0u) |
                                (ctrl ? 0x8u : 0u) | (shift ? 0x4u : 0u));
}

int32_t GetKeyCode(int virtualKey) {
    return MakeKeyCode(virtualKey, Down(ui::VK_MENU), Down(ui::VK_CONTROL), Down(ui::VK_SHIFT));
}

// One set of tables serves all CKeyManager objects, so loading or freeing through one of them
// affects the others.
KeyTables& GetKeyTables() {
    static KeyTables tables;
    return tables;
}

intptr_t CKeyManager::OnKey(int virtualKey, intptr_t arg1, intptr_t arg2, intptr_t arg3) {
    return DispatchKeyCode(GetKeyCode(virtualKey), arg1, arg2, arg3);
}

intptr_t CKeyManager::DispatchKeyCode(int32_t keyCode, intptr_t arg1, intptr_t arg2,
                                      intptr_t arg3) {
    const auto& keys = GetKeyTables().keys;
    const auto it = keys.find(keyCode);
    if (it == keys.end()) return kNoKeyFunction;
    // The kind is copied out before the call, so the dispatch no longer depends on the iterator if
    // a handler reloads the tables.
    const int kind = it->second.kind;
    switch (kind) {
        case 0: return OnKeyFunction0(arg3, 0);
        case 1: return OnKeyFunction1(arg3, 0);
        case 4: return OnKeyFunction4(arg3);
        case 5: return OnKeyFunction5(arg3);
        case 6: return OnKeyFunction6(arg3, arg1, arg2);
        case 7: return OnKeyFunction7(arg3, arg1, arg2);
        default:
            // Kinds 8 to 15 share one handler, which receives the kind; 2 and 3 have none and end
            // in kNoKeyFunction.
            if (kind >= 8 && kind <= 15) return OnKeyFunctionN(kind, arg3);
            return kNoKeyFunction;
    }
}

void CKeyManager::FreeTables() {
    KeyTables& tables = GetKeyTables();
    tables.names.clear();
    tables.keys.clear();
    tables.pages.clear();
}

// Mode 1 loads the file and any other mode saves the tables; both answer 1 on success and 0 on
// failure.
int CKeyManager::LoadKeyFile(std::string_view path, int mode) {
    if (mode == 1) {
        // The old tables go first, so after a failed load they are empty rather than unchanged.
        FreeTables();
        std::string bytes;
        if (!base::ReadWholeFile(path, &bytes)) return 0;
        // Reading into a local object keeps a half-read file out of the shared tables; they are
        // replaced only once ReadTables has finished.
        KeyTables loaded;
        try {
            base::Archive ar{std::string_view(bytes)};
            ReadTables(ar, &loaded);
        } catch (const base::ArchiveException&) {
            // A damaged key file is a template that the style applies again: it goes.
            base::File::Remove(path);
            return 0;
        }
        GetKeyTables() = std::move(loaded);
        return 1;
    }

    // The tables are turned into bytes in memory first, so an archive error leaves the disk
    // untouched.
    std::string bytes;
    try {
        base::Archive ar(&bytes);
        WriteTables(ar, GetKeyTables());
        ar.Close();
    } catch (const base::ArchiveException&) {
        return 0;
    }
    const std::string temp = base::MakeTempFile(base::PathFolder(path), "tav");
    if (temp.empty()) return 0;
    if (!base::AtomicReplaceFile(temp, bytes)) {
        base::File::Remove(temp);
        return 0;
    }
    std::string written;
    base::File file;
    // The && order matters: opening with modeCreate empties the target, so it happens only after
    // the temporary copy has been written and read back.
    bool ok = base::ReadWholeFile(temp, &written) &&
              file.Open(path, base::File::modeCreate | base::File::modeWrite |
                                  base::File::typeBinary);
    if (ok) {
        try {
            file.Write(written);
            file.Close();
        } catch (const base::FileException&) {
            file.Abort();
            ok = false;
        }
    }
    // The temporary file is removed whether or not the write succeeded.
    base::File::Remove(temp);
    return ok ? 1 : 0;
}
