// The profile (INI) reader over damaged files: every section and key the file names is read
// through the string, number, binary and list forms, with buffers small enough to cut, and the
// first byte can also ask for an edit (a replaced or new key, a deleted key or section), which
// parses the file again to find its place.
#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string& ProfilePath() {
    static const std::string path = fuzz_base::ProgramFolder() + "fuzz.ini";
    return path;
}

void ReadEverything(const base::ProfileFile& profile, size_t bufferSize) {
    const std::string& path = profile.path();
    std::vector<char> buf(bufferSize);
    (void)base::ReadProfileSectionNames(buf.data(), buf.size(), path);
    (void)base::ReadProfileString(nullptr, nullptr, "def ", buf.data(), buf.size(), path);
    const std::vector<std::string> sections = profile.SectionNames();
    for (size_t s = 0; s < sections.size() && s < 16; ++s) {
        const std::string& section = sections[s];
        (void)profile.Entries(section);
        (void)base::ReadProfileSection(section, buf.data(), buf.size(), path);
        (void)base::ReadProfileString(section.c_str(), nullptr, nullptr, buf.data(), buf.size(),
                                      path);
        const std::vector<std::string> keys = profile.KeyNames(section);
        for (size_t k = 0; k < keys.size() && k < 16; ++k) {
            const std::string& key = keys[k];
            (void)profile.GetString(section, key, "x");
            (void)profile.GetInt(section, key, -1);
            std::string bytes;
            (void)profile.GetBinary(section, key, &bytes);
            (void)base::ReadProfileString(section.c_str(), key.c_str(), nullptr, buf.data(),
                                          buf.size(), path);
            (void)base::ReadProfileInt(section, key, 7, path);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& path = ProfilePath();
    if (!base::AtomicReplaceFile(path, file)) return 0;
    base::ProfileFile profile(path);
    const uint8_t control = data[0];
    ReadEverything(profile, 1 + control % 64);
    (void)base::DecodeProfileBinary(file);

    // Edits find their place by parsing the file as it stands.
    const std::vector<std::string> sections = profile.SectionNames();
    const std::string section = sections.empty() ? std::string("S") : sections.back();
    switch (control >> 6) {
        case 1: {
            const std::vector<std::string> keys = profile.KeyNames(section);
            profile.WriteString(section, keys.empty() ? std::string("k") : keys.front(), "v\r\nx");
            break;
        }
        case 2:
            profile.WriteBinary("new", "bin", data, size < 16 ? size : 16);
            profile.DeleteKey(section, "k");
            break;
        case 3:
            profile.DeleteSection(section);
            break;
        default:
            return 0;
    }
    ReadEverything(profile, 64);
    return 0;
}
