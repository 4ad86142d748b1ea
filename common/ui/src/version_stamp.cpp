/*
 * Reads the version stamp out of module files by searching their bytes for a marker, and lists
 * what it finds for a file pattern. InitModuleStamp puts the marker into a stamp, ReadModuleStamp
 * looks for it in a file and fills in the description and version that follow. VisitStampedFiles
 * does both for each matching file and passes the stamped ones to the caller's function, which
 * builds the list entries.
 */
#include "common/ui/version_stamp.h"

#include <base/file.h>
#include <base/path.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "common/ui/module_stamp.h"

namespace {

// The marker is kept scrambled here, so that a module holding these readers carries the plain
// marker only in its own stamp; a reader would otherwise find its own copy first.
constexpr unsigned char kScrambleKey = 0x5A;
constexpr std::size_t kMarkerLength = sizeof(TAV_MODULE_STAMP_MARKER) - 1;

constexpr std::array<unsigned char, kMarkerLength> Scramble(const char (&text)[kMarkerLength + 1]) {
    std::array<unsigned char, kMarkerLength> out{};
    for (std::size_t i = 0; i < kMarkerLength; ++i)
        out[i] = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ kScrambleKey);
    // The same XOR a second time gives the plain bytes back, as ModuleStampMarker does: 0x54
    // becomes 0x0E, and that becomes 0x54 again.
    return out;
}
constexpr auto kScrambledMarker = Scramble(TAV_MODULE_STAMP_MARKER);

// Copies the zero-terminated text at data[pos..end) into field (cut to size - 1 bytes) and
// answers the position after its zero byte.
std::size_t TakeText(const std::string& data, std::size_t pos, char* field, std::size_t size) {
    // At the end of the data the field is left as it was, which is empty after InitModuleStamp.
    if (pos >= data.size()) return data.size();
    const std::size_t zero = data.find('\0', pos);
    const std::size_t end = zero == std::string::npos ? data.size() : zero;
    // A text of 10 bytes in a field of 8 keeps 7, but the answer still lies behind the whole text,
    // so the next field is read from its right place.
    const std::size_t n = std::min(end - pos, size - 1);
    std::memcpy(field, data.data() + pos, n);
    field[n] = '\0';
    return end == data.size() ? end : end + 1;
}

template <class Visit>
int VisitStampedFiles(std::string_view pattern, Visit visit) {
    const std::vector<base::DirEntry> entries = base::ListFolder(pattern);
    bool matched = false;
    for (const base::DirEntry& e : entries) {
        if (e.isFolder) continue;
        matched = true;
        // Each file gets a fresh stamp, so no text of the file before can remain in it.
        ModuleStamp stamp;
        InitModuleStamp(&stamp);
        if (ReadModuleStamp(e.path, stamp)) visit(e, stamp);
    }
    // Tells whether any file matched the pattern, even if none of them held a stamp.
    return matched ? 1 : 0;
}

}  // namespace

std::string ModuleStampMarker() {
    // volatile: the compiler must not fold the plain text back into the file.
    volatile unsigned char key = kScrambleKey;
    std::string marker(kMarkerLength, '\0');
    for (std::size_t i = 0; i < kMarkerLength; ++i)
        marker[i] = static_cast<char>(kScrambledMarker[i] ^ key);
    return marker;
}

void InitModuleStamp(ModuleStamp* stamp) {
    std::memset(stamp, 0, sizeof(*stamp));
    const std::string marker = ModuleStampMarker();
    std::memcpy(stamp->marker, marker.data(), std::min(marker.size(), sizeof(stamp->marker) - 1));
}

bool ReadModuleStamp(std::string_view path, ModuleStamp& stamp) {
    // The caller must have set the marker, normally through InitModuleStamp. An empty one is
    // refused, since it would be found at the start of any file.
    const std::size_t markerLength = strnlen(stamp.marker, sizeof(stamp.marker));
    if (markerLength == 0) return false;
    std::string data;
    if (!base::ReadWholeFile(path, &data) || data.empty()) return false;
    const std::string_view marker(stamp.marker, markerLength);
    const std::size_t at = std::string_view(data).find(marker);
    if (at == std::string_view::npos) return false;
    std::size_t pos = at + markerLength;
    // Steps over the marker's own zero byte, which would otherwise read as an empty description.
    if (pos < data.size() && data[pos] == '\0') ++pos;
    pos = TakeText(data, pos, stamp.description, sizeof(stamp.description));
    TakeText(data, pos, stamp.version, sizeof(stamp.version));
    return true;
}

int ListModuleStamps(std::string_view pattern, std::vector<std::string>& lines,
                     StampListMode mode) {
    return VisitStampedFiles(pattern, [&](const base::DirEntry& e, const ModuleStamp& s) {
        // A described line looks like "Grid(grid.dll)", a tab and "1.2". Lines are appended to
        // what the vector already holds.
        if (mode == StampListMode::kDescribed)
            lines.push_back(std::string(s.description) + "(" + e.name + ")\t" + s.version);
        else
            lines.push_back(s.version);
    });
}

int ListModuleVersions(std::string_view pattern,
                       std::vector<std::unique_ptr<ModuleVersionItem>>& items) {
    return VisitStampedFiles(pattern, [&](const base::DirEntry& e, const ModuleStamp& s) {
        auto item = std::make_unique<ModuleVersionItem>();
        item->fileName = e.name;
        // Copies the whole array with its zero byte, so both version fields must have the same
        // size.
        std::memcpy(item->version, s.version, sizeof(item->version));
        items.push_back(std::move(item));
    });
}
