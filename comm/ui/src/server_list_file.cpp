// Whole-file rewrites of the server lists.
#include "comm/ui/server_list_file.h"

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <base/text.h>

#include <unistd.h>

namespace commui {
namespace {

// One section: its header line and the lines up to the next header. The lines before the first
// header form a block without a name.
struct Block {
    bool named = false;
    std::string name;
    // Raw bytes including the header line and its line ends, so joining the blocks in order gives
    // the input back.
    std::string text;
};

// "a=1\n[X]\nb=2" gives an unnamed block "a=1\n" and a block X holding "[X]\nb=2". The vector
// starts with the unnamed block, so back() is valid even for empty input or input that opens with
// a header.
std::vector<Block> SplitBlocks(std::string_view bytes) {
    std::vector<Block> blocks(1);
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(pos, end - pos);
        const std::string trimmed = base::TrimText(line);
        if (!trimmed.empty() && trimmed[0] == '[') {
            const size_t close = trimmed.find(']');
            Block b;
            b.named = true;
            // "[AB]" has its bracket at 3, so two characters are taken. Without a closing bracket
            // the rest of the line is the name.
            b.name = base::TrimText(std::string_view(trimmed).substr(
                1, close == std::string::npos ? std::string::npos : close - 1));
            blocks.push_back(std::move(b));
        }
        // Comes after the push, so a header line lands in the block it opens.
        blocks.back().text.append(line);
        pos = end;
    }
    return blocks;
}

// A block moved behind another must start on a line of its own.
void AppendBlock(std::string* out, std::string_view text) {
    if (!out->empty() && out->back() != '\n') out->append("\r\n");
    out->append(text);
}

// Cutting at the first CR or LF keeps a key or value from adding lines, or even a section header,
// to the file.
std::string FirstLine(std::string_view s) {
    return std::string(s.substr(0, s.find_first_of("\r\n")));
}

}  // namespace

// Works in two passes: blocks not named in order keep their sequence, then the named ones follow
// in the sequence of order. Sections A, B, C with order {C, A} come out as B, C, A. Names are
// compared without case, and a name with no section is passed over.
std::string MoveSectionsToEnd(std::string_view bytes, const std::vector<std::string>& order) {
    std::vector<Block> blocks = SplitBlocks(bytes);
    auto listed = [&](const Block& b) {
        if (!b.named) return false;
        for (const std::string& name : order)
            if (base::EqualsNoCase(b.name, name)) return true;
        return false;
    };
    std::string out;
    for (const Block& b : blocks)
        if (!listed(b)) AppendBlock(&out, b.text);
    for (const std::string& name : order) {
        for (Block& b : blocks) {
            if (!b.named || !base::EqualsNoCase(b.name, name)) continue;
            AppendBlock(&out, b.text);
            b.named = false;  // a name listed twice moves once
            break;
        }
    }
    return out;
}

// The new section takes the place of the first match; further sections of the same name are
// dropped. With no match it goes to the end. Other blocks are copied unchanged.
std::string ReplaceSection(std::string_view bytes, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string replacement = "[" + std::string(section) + "]\r\n";
    for (const auto& [key, value] : entries)
        replacement += FirstLine(key) + "=" + FirstLine(value) + "\r\n";
    std::string out;
    bool placed = false;
    for (const Block& b : SplitBlocks(bytes)) {
        if (!b.named || !base::EqualsNoCase(b.name, section)) {
            AppendBlock(&out, b.text);
        } else if (!placed) {
            AppendBlock(&out, replacement);
            placed = true;
        }
    }
    if (!placed) AppendBlock(&out, replacement);
    return out;
}

// The lock object lives until return, so reading, changing and replacing happen under one lock.
// The callback gets the whole old content and returns the whole new one. False means that the
// path, the lock, the read or the replacement failed.
bool RewriteProfileFile(const std::string& path,
                        const std::function<std::string(std::string_view)>& change) {
    std::string native;
    if (!base::NativePath(path, &native)) return false;
    base::FileUpdateLock lock(native, true);
    std::string old;
    if (!lock.locked() || !lock.Read(&old)) return false;
    const std::string updated = change(old);
    // Unchanged content counts as success without a write, except when the lock reports that it
    // created the file.
    if (updated == old && !lock.created()) return true;
    if (base::AtomicReplaceFile(path, updated)) return true;
    if (lock.created()) unlink(native.c_str());
    return false;
}

}  // namespace commui
