// Formula files: archive, compressed container and the atomic write.
#include "formula_manager/formula_file.h"

#include <zlib.h>

#include <cstring>

#include "base/archive.h"
#include "base/file.h"
#include "common/run_log.h"
#include "formula/expression.h"
#include "formula/select_condition.h"
#include "formula/symbol_table.h"

namespace {

// Value bytes of a record.
enum RecordValue : uint8_t { kRecordNoValue = 0, kRecordFormula = 1, kRecordCondition = 2 };
// The smallest record: value, kind, empty text, node kind and two images.
constexpr size_t kMinRecordBytes = 1 + 1 + 1 + 1 + 4 + 4;

// The byte at at + 3 is shifted in first and the one at at last, so the bytes 04 01 00 00 give 260
// on a machine of either byte order. The bounds are the caller's job: four bytes must exist from
// at on.
int32_t ReadInt32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(v);
}

// The counterpart of ReadInt32. It overwrites four bytes in place and does not grow the string, so
// they must already be there.
void PutInt32(std::string* bytes, size_t at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void WriteNode(base::Archive& ar, const FormulaTreeNode& node) {
    if (node.value) {
        node.value->Serialize(ar);  // the value byte and its record
    } else {
        // A held value writes its own value byte in Serialize; a node without one has to write it
        // here, or ReadNode would take formulaKind for it.
        ar << static_cast<uint8_t>(kRecordNoValue);
    }
    // ReadNode takes these five fields back in the same order, so a change here has to be made
    // there and in kMinRecordBytes.
    ar << node.formulaKind << node.text << node.nodeKind << node.image << node.selectedImage;
}

// False for a value byte the format does not know.
bool ReadNode(base::Archive& ar, FormulaTreeNode* node, FormulaSet* set, bool markTemporary) {
    uint8_t value = 0;
    ar >> value;
    node->value = nullptr;
    if (value == kRecordFormula || value == kRecordCondition) {
        auto held = std::make_unique<CExpValue>();
        if (value == kRecordCondition) held->SetCondition(new UnionSelCondition());
        held->Serialize(ar);
        if (markTemporary && held->GetFormula() != nullptr) {
            held->GetFormula()->AddFlag(kExpressionTemporary);
        }
        // The node only borrows the value. Moving the unique_ptr into loaded does not move the
        // object, so this pointer stays good while the set, or whoever calls Take, keeps it.
        node->value = held.get();
        set->loaded.push_back(std::move(held));
    } else if (value != kRecordNoValue) {
        // The length of an unknown record cannot be told, so reading cannot skip it and go on.
        return false;
    }
    ar >> node->formulaKind >> node->text >> node->nodeKind >> node->image >> node->selectedImage;
    return true;
}

}  // namespace

// Moves ownership out and leaves a null slot in loaded, so a second Take of the same value returns
// null. Nodes that point at the value keep their pointer.
std::unique_ptr<CExpValue> FormulaSet::Take(CExpValue* value) {
    for (auto& held : loaded) {
        if (held.get() == value) return std::move(held);
    }
    return nullptr;
}

std::string EncodeFormulaSet(const FormulaSet& set) {
    std::string bytes;
    {
        base::Archive ar(&bytes);
        FormulaFileHead head;
        head.text = set.name;
        // The count takes four bytes whatever its value, so it can be patched at offset 0 later
        // without shifting the records.
        head.Serialize(ar);
        for (const FormulaTreeNode& node : set.nodes) WriteNode(ar, node);
        ar.Close();
    }
    // The head goes first with a count of 0; the count is known once the records are out.
    PutInt32(&bytes, 0, static_cast<int32_t>(set.nodes.size()));
    return bytes;
}

// Fills the set as it reads: after kDamaged it may hold the name and the records read so far, so a
// caller should use it only on kOk. Exceptions of the archive end here as kDamaged.
FormulaFileResult DecodeFormulaSet(std::string_view archive, FormulaSet* set, bool markTemporary) {
    try {
        base::Archive ar(archive);
        FormulaFileHead head;
        head.Serialize(ar);
        if (!head.IsValid() || head.reserved < 0) return FormulaFileResult::kDamaged;
        // The count comes from the file. At 12 bytes for the smallest record, a count of 1000
        // stands for at least 12000 bytes.
        ar.CheckCount(static_cast<uint64_t>(head.reserved), kMinRecordBytes);
        set->name = head.text;
        for (int32_t i = 0; i < head.reserved; ++i) {
            FormulaTreeNode node;
            if (!ReadNode(ar, &node, set, markTemporary)) return FormulaFileResult::kDamaged;
            set->nodes.push_back(std::move(node));
        }
        return FormulaFileResult::kOk;
    } catch (const std::exception&) {
        return FormulaFileResult::kDamaged;
    }
}

bool HasCompressedTag(std::string_view bytes) {
    return bytes.size() >= formula_file::kTag.size() &&
           bytes.substr(0, formula_file::kTag.size()) == formula_file::kTag;
}

std::string CompressFormulaArchive(std::string_view archive) {
    // The output gets no more room than the input: a container that is not smaller is not worth
    // its head.
    std::string packed(archive.size(), '\0');
    // Room on the way in, real length on the way out. If 1000 bytes would pack to 1010, compress
    // fails and the result is empty.
    uLongf packedSize = packed.size();
    if (archive.empty() ||
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(archive.data()), archive.size()) != Z_OK) {
        return {};
    }
    std::string file(formula_file::kHeadSize, '\0');
    std::memcpy(file.data(), formula_file::kTag.data(), formula_file::kTag.size());
    PutInt32(&file, 260, static_cast<int32_t>(packedSize));
    PutInt32(&file, 264, static_cast<int32_t>(archive.size()));
    file.append(packed.data(), packedSize);
    return file;
}

// Input without the tag, or shorter than the head, passes through unchanged as a plain archive;
// whether it is one is left to DecodeFormulaSet.
bool UnpackFormulaFile(std::string_view file, std::string* archive) {
    if (file.size() < formula_file::kHeadSize || !HasCompressedTag(file)) {
        archive->assign(file);
        return true;
    }
    const int64_t data = static_cast<int64_t>(file.size()) - formula_file::kHeadSize;
    const int64_t packed = ReadInt32(file, 260);
    const int64_t plain = ReadInt32(file, 264);
    // With 500 bytes after the head, a packed size of 480 is accepted and 501 refused, so
    // uncompress cannot read past the end. The cap on plain bounds the allocation below.
    if (data <= 0 || packed <= 0 || packed > data || plain <= 0 ||
        plain > formula_file::kMaxUncompressed) {
        return false;
    }
    archive->assign(static_cast<size_t>(plain), '\0');
    uLongf plainSize = static_cast<uLongf>(plain);
    const int rc = uncompress(reinterpret_cast<Bytef*>(archive->data()), &plainSize,
                              reinterpret_cast<const Bytef*>(file.data() + formula_file::kHeadSize),
                              static_cast<uLong>(packed));
    return rc == Z_OK && static_cast<int64_t>(plainSize) == plain;
}

FormulaFileResult WriteFormulaFile(std::string_view path, const FormulaSet& set) {
    const std::string archive = EncodeFormulaSet(set);
    std::string file = CompressFormulaArchive(archive);
    // An empty result means packing failed or gained nothing; the plain archive is stored, which
    // UnpackFormulaFile accepts too.
    if (file.empty()) file = archive;
    base::FileError err;
    if (!base::AtomicReplaceFile(path, file, &err)) {
        AppendRunLogLine("公式文件不能保存: " + std::string(path) + " " + err.Describe());
        return FormulaFileResult::kCannotWrite;
    }
    return FormulaFileResult::kOk;
}

FormulaFileResult ReadFormulaFile(std::string_view path, FormulaSet* set, bool markTemporary) {
    base::FileStatus status;
    if (!base::File::GetStatus(path, &status)) return FormulaFileResult::kCannotOpen;
    // No formula file comes near the cap; a larger one is not read into memory at all.
    if (status.size >
        static_cast<uint64_t>(formula_file::kMaxUncompressed) + formula_file::kHeadSize) {
        return FormulaFileResult::kDamaged;
    }
    std::string file;
    if (!base::ReadWholeFile(path, &file)) return FormulaFileResult::kCannotOpen;
    std::string archive;
    if (!UnpackFormulaFile(file, &archive)) return FormulaFileResult::kDamaged;
    return DecodeFormulaSet(archive, set, markTemporary);
}
