/*
 * Keeps the combined conditions in one binary file: a head that starts with the 32-bit slot count,
 * then a presence byte for each slot, followed by the condition's own data when that byte is 1.
 * Loading takes the whole file into memory and parses it there; storing builds the complete bytes
 * first and moves them into place through a temporary file. An empty path stands for the default
 * file in both directions. Damage loses the records from that point on, not those before it.
 */
#include "selection/union_file.h"

#include <cstdint>

#include "base/archive.h"
#include "base/file.h"
#include "common/app_directory.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"

namespace selection {

namespace {

constexpr uint8_t kSlotPresent = 1;
constexpr uint8_t kSlotEmpty = 0;
constexpr char kTemporarySuffix[] = ".qxExp";

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    base::File file;
    if (!file.Open(path, base::File::modeRead | base::File::shareDenyNone | base::File::typeBinary)) return false;
    try {
        const uint64_t length = file.GetLength();
        bytes->assign(size_t(length), '\0');
        // A short read counts as failure, so the caller does not parse a half-loaded file. An
        // empty file succeeds with no bytes.
        const bool ok = file.Read(bytes->data(), bytes->size()) == bytes->size();
        file.Close();
        return ok;
    } catch (const base::FileException&) {
        file.Abort();
        return false;
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    base::File file;
    if (!file.Open(path, base::File::modeCreate | base::File::modeWrite | base::File::typeBinary)) return false;
    try {
        file.Write(bytes.data(), bytes.size());
        file.Close();
        return true;
    } catch (const base::FileException&) {
        file.Abort();
        return false;
    }
}

}  // namespace

std::string DefaultUnionFilePath() { return GetAppSubDirectory(kSubDirSetting) + kUnionFileName; }

std::vector<std::unique_ptr<UnionSelCondition>> ReadUnionRecords(std::string_view bytes) {
    std::vector<std::unique_ptr<UnionSelCondition>> out;
    base::Archive ar(bytes);
    try {
        FormulaFileHead head;
        head.Serialize(ar);
        if (!head.IsValid()) return out;
        // Every record takes at least its slot byte.
        const int32_t count = head.reserved;
        if (count <= 0) return out;
        ar.CheckCount(uint64_t(count), 1);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t present = 0;
            ar >> present;
            if (present != kSlotPresent) continue;
            // The condition joins the result only after Serialize returns; one that is cut off
            // midway is freed as the exception passes.
            auto condition = std::make_unique<UnionSelCondition>();
            condition->Serialize(ar);
            out.push_back(std::move(condition));
        }
    } catch (const base::ArchiveException&) {
        // What was read before the damage stays.
    }
    return out;
}

// Null slots take one byte and are counted: {A, null, B} is stored as count 3, then 1 A 0 1 B.
// Reading that back gives two conditions, so B moves from index 2 to index 1.
std::string WriteUnionRecords(const std::vector<const UnionSelCondition*>& slots) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        FormulaFileHead head;
        head.reserved = 0;
        head.text = kUnionHeadText;
        head.Serialize(ar);
        for (const UnionSelCondition* condition : slots) {
            if (!condition) {
                ar << kSlotEmpty;
                continue;
            }
            ar << kSlotPresent;
            const_cast<UnionSelCondition*>(condition)->Serialize(ar);
        }
        // The head was written with 0 in this place. The count goes over those four bytes, where
        // the reader finds it as head.reserved.
        ar.Seek(0);
        ar << int32_t(slots.size());
        ar.Close();
    }
    return bytes;
}

std::vector<std::unique_ptr<UnionSelCondition>> LoadUnionFile(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path.empty() ? DefaultUnionFilePath() : path, &bytes)) return {};
    return ReadUnionRecords(bytes);
}

bool StoreUnionFile(const std::vector<const UnionSelCondition*>& slots, const std::string& path) {
    const std::string target = path.empty() ? DefaultUnionFilePath() : path;
    const std::string bytes = WriteUnionRecords(slots);
    if (bytes.empty()) return false;
    // The old file stays untouched until the complete new one lies beside it, so a failed write
    // costs only the temporary.
    const std::string temporary = target + kTemporarySuffix;
    if (!WriteWholeFile(temporary, bytes)) {
        base::File::Remove(temporary);
        return false;
    }
    if (!base::File::Rename(temporary, target)) {
        base::File::Remove(temporary);
        return false;
    }
    return true;
}

}  // namespace selection
