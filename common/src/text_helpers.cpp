/*
 * Helpers for splitting text, reading the InfoTree settings, cleaning file names and keeping file
 * stamps. LoadInfoTreeIni picks the section names that LoadInfoTreeKeys then takes, and
 * HasOnlineStockInfo runs the two in turn. WriteFileStamp and ReadFileStamp must name the same
 * place: section folder plus data file, key 1, in the folder's index file.
 */
#include "common/text_helpers.h"

#include <base/path.h>
#include <base/text.h>

#include <algorithm>
#include <cstring>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/connect_param.h"

namespace {

std::string InfoTreePath() { return GetAppSubDirectory(kSubDirSetting) + "InfoTree.ini"; }

// Position just behind the last separator of a Windows- or native-form path (0 when none).
size_t AfterLastSeparator(std::string_view path) {
    size_t after = 0;
    // Steps by whole characters, because the second byte of a double-byte character can have the
    // value of a backslash.
    for (size_t pos = 0; pos < path.size(); pos += base::CharLength(path, pos)) {
        if (path[pos] == '\\' || path[pos] == '/') after = pos + 1;
    }
    return after;
}

}  // namespace

int SplitString(std::string_view text, std::string_view delimiters,
                std::vector<std::string>* fields) {
    if (fields == nullptr) return 0;
    *fields = base::Tokenize(text, delimiters);
    return static_cast<int>(fields->size());
}

int LoadInfoTreeIni(std::vector<std::string>* sections) {
    if (sections == nullptr) return 0;
    std::vector<std::string> names;
    ReadConfigKeys(nullptr, &names, InfoTreePath());
    sections->clear();
    for (std::string& name : names) {
        if (base::FindText(name, "网上个股资料") != std::string::npos) {
            sections->push_back(std::move(name));
        }
    }
    return static_cast<int>(sections->size());
}

int LoadInfoTreeKeys(const std::vector<std::string>& sections, std::vector<std::string>* keys) {
    if (keys == nullptr) return 0;
    const std::string path = InfoTreePath();
    for (const std::string& section : sections) {
        if (section.empty()) continue;
        std::vector<std::string> names;
        ReadConfigKeys(section.c_str(), &names, path);
        // Keys are added behind what the caller's list already holds, and the returned count
        // covers both.
        for (std::string& key : names) keys->push_back(std::move(key));
    }
    return static_cast<int>(keys->size());
}

bool HasOnlineStockInfo() {
    std::vector<std::string> sections;
    if (LoadInfoTreeIni(&sections) == 0) return false;
    std::vector<std::string> keys;
    return LoadInfoTreeKeys(sections, &keys) > 0;
}

bool CleanFileTitle(std::string* path) {
    if (path == nullptr) return true;
    const std::string_view p(*path);
    // Drive, folder, title and extension as the runtime's path splitter finds them.
    const size_t driveEnd = p.size() >= 2 && p[1] == ':' && !base::IsLeadByte(p[0]) ? 2 : 0;
    // "C:name" has a drive but no separator, so the larger of the two ends counts.
    const size_t nameStart = std::max(driveEnd, AfterLastSeparator(p));
    const std::string_view name = p.substr(nameStart);
    size_t dot = std::string_view::npos;
    for (size_t pos = 0; pos < name.size(); pos += base::CharLength(name, pos)) {
        if (name[pos] == '.') dot = pos;
    }
    std::string_view title = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    // Cuts the title at its first forbidden character and keeps the extension: in D:\a\b?c.txt the
    // name starts at 5, the title is b?c, and the result is D:\a\b.txt.
    const size_t bad = base::FindOneOf(title, "/\\:*?\"<>|");
    if (bad != std::string::npos) title = title.substr(0, bad);
    // Built apart from *path, since title and ext are views into it.
    std::string cleaned(p.substr(0, nameStart));
    cleaned.append(title);
    cleaned.append(ext);
    *path = std::move(cleaned);
    return true;
}

std::string EncodeMarkedRecord(const void* data, size_t length) {
    static const uint8_t kMarker[4] = {0xFE, 0xFE, 0xFE, 0xFE};
    std::string text;
    // Two letters for each byte, marker included: 3 bytes of data make 2 * (3 + 4) = 14. Null data
    // yields the marker alone.
    text.reserve(2 * (length + 4));
    text = EncodeLetterPairsSigned(kMarker, 4);
    if (data != nullptr) text += EncodeLetterPairsSigned(data, length);
    return text;
}

bool WriteFileStamp(const uint8_t* stamp, std::string_view folder, std::string_view dataFile,
                    std::string_view indexFile) {
    if (stamp == nullptr) return false;
    const std::string section = std::string(folder) + std::string(dataFile);
    return WritePrivateProfileBinary(section, "1", stamp, 16,
                                     std::string(folder) + std::string(indexFile)) != 0;
}

bool ReadFileStamp(uint8_t* stamp, std::string_view folder, std::string_view dataFile,
                   std::string_view indexFile) {
    if (stamp == nullptr) return false;
    const std::string section = std::string(folder) + std::string(dataFile);
    const std::string index = std::string(folder) + std::string(indexFile);
    if (!base::PathExists(section)) {
        // The data file is gone, so its section is to go from the index as well; the check keeps a
        // missing index from being written to.
        if (base::PathExists(index)) WriteConfigString(section.c_str(), nullptr, nullptr, index);
        return false;
    }
    // A value of fewer than 16 bytes is no stamp; the caller's stamp stays as it was.
    uint8_t bytes[16];
    // The result counts two text digits for each byte, so 32 stands for a full stamp of 16.
    if (GetPrivateProfileBinary(section, "1", bytes, sizeof bytes, index) < 32) {
        return false;
    }
    std::memcpy(stamp, bytes, sizeof bytes);
    return true;
}

void ClearConnectParam(tagConnectParam* param) {
    if (param != nullptr) std::memset(param, 0, sizeof(tagConnectParam));
}
