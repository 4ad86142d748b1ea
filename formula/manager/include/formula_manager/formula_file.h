// Formula files: the settings file of each formula tree, the user's export files and the files
// the user imports. One archive (a formula set head, then one record per tree item in pre-order),
// stored zlib-compressed behind a 272-byte head, or plain when compression does not pay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formula/value.h"

// One tree item as it is written to and read from a formula file.
struct FormulaTreeNode {
    enum NodeKind : uint8_t { kRoot = 1, kGroup = 2, kFormula = 4 };

    CExpValue* value = nullptr;  // a formula or a combined condition, or none (not owned)
    uint8_t formulaKind = 0;     // the kind of the root the item lies under
    std::string text;            // root or group text, or the formula's name
    uint8_t nodeKind = kFormula;
    int32_t image = 0;
    int32_t selectedImage = 0;
};

// The items of one tree in pre-order, under the tree's name (the head text of its file). The
// values a read makes are held in `loaded` until someone takes them over.
struct FormulaSet {
    std::string name;
    std::vector<FormulaTreeNode> nodes;
    std::vector<std::unique_ptr<CExpValue>> loaded;

    // Hands over a value of `loaded` (null when it is not held there).
    std::unique_ptr<CExpValue> Take(CExpValue* value);
};

// The compressed container's head.
namespace formula_file {
inline constexpr std::string_view kTag = "!@#$%^&*()QWAZXSDDCFVGH-1971";
inline constexpr size_t kHeadSize = 272;
// Larger inflated sizes are taken for damage: no formula file comes near.
inline constexpr int64_t kMaxUncompressed = 64LL << 20;
}  // namespace formula_file

enum class FormulaFileResult {
    kOk,
    kCannotOpen,   // missing or unreadable file
    kDamaged,      // bad container, sizes, version, record or a truncated archive
    kCannotWrite,  // the target could not be replaced
};

// The archive of a set (head with its record count and name, then the records). Formulas
// flagged temporary are written without their formula.
std::string EncodeFormulaSet(const FormulaSet& set);
// Reads an archive; `markTemporary` flags every formula read as temporary (never saved again).
// On damage the records read up to that point stay in `set`.
FormulaFileResult DecodeFormulaSet(std::string_view archive, FormulaSet* set, bool markTemporary);

// True when the bytes start with the compressed container's tag.
bool HasCompressedTag(std::string_view bytes);
// The compressed container of `archive`, or empty when it would not be smaller.
std::string CompressFormulaArchive(std::string_view archive);
// The archive inside a file's bytes: inflated behind a tagged head, else the bytes themselves.
// False for a tagged head whose sizes do not fit the file or whose data does not inflate to the
// stated size.
bool UnpackFormulaFile(std::string_view file, std::string* archive);

// Writes the set to `path` (Windows form) through a temporary file in the same folder that is
// renamed over the old file, so a crash or a full disk never costs the previous file.
FormulaFileResult WriteFormulaFile(std::string_view path, const FormulaSet& set);
// Reads a formula file written by WriteFormulaFile (opened for reading only).
FormulaFileResult ReadFormulaFile(std::string_view path, FormulaSet* set, bool markTemporary);
