// The scheme template files over damaged bytes: every section of a colour and a font file read,
// split and applied (colour items, settings, fonts as logical descriptions).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file.h"
#include "base/path.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "dialogs/scheme_templates.h"

namespace {

// The folder is made on the first call only and its outcome is kept for the whole process: later
// inputs reuse the same folder, and after a failed mkdtemp each input returns at once.
bool SetUp() {
    static const bool ready = [] {
        char folder[] = "/tmp/scheme_fuzz_XXXXXX";
        // mkdtemp writes the final name over the X's, so the template must be a writable array.
        if (!mkdtemp(folder)) return false;
        base::SetProgramFolder(folder);
        return true;
    }();
    return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!SetUp()) return 0;
    // The explicit length keeps zero bytes inside the input.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int kind : {kTemplateColours, kTemplateFonts}) {
        const std::string path = GetAppSubDirectory(kSubDirSetting) + GetTemplateFileName(kind);
        base::AtomicReplaceFile(path, bytes);
        std::vector<std::string> names;
        ReadTemplateNames(&names, kind);
        // Sections are looked up by the names just read from the same damaged file, so an input
        // yielding no names reaches neither parser.
        for (const std::string& name : names) {
            TemplateEntries entries;
            ReadTemplateSection(name, &entries, kind);
            if (kind == kTemplateColours) {
                ApplyColourEntries(GetPublicData(), entries);
            } else {
                for (const auto& entry : entries) {
                    ui::LOGFONT lf;
                    ParseFontEntry(entry, 1.3f, &lf);
                }
            }
        }
    }
    return 0;
}
