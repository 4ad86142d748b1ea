#include "dialogs/hot_key_templates.h"

#include "base/file.h"
#include "chart/public_data.h"
#include "common/app_directory.h"

namespace {

HotKeyTableReader& Reader() {
    static HotKeyTableReader reader;
    return reader;
}

}  // namespace

void SetHotKeyTableReader(HotKeyTableReader reader) { Reader() = std::move(reader); }

bool ReadHotKeyFileBytes(std::string_view bytes, const HotKeyTableReader& reader) {
    // The head's four words are read and not tested; a file shorter than it is damaged.
    if (bytes.size() < kStoreHeadSize) return false;
    return !reader || reader(bytes.substr(kStoreHeadSize));
}

int SerializeHotKeyFile(const std::string& path, int mode) {
    if (mode != 1) return 0;
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return 0;
    if (ReadHotKeyFileBytes(bytes, Reader())) return 1;
    // A damaged file would fail every start again.
    base::File::Remove(path);
    return 0;
}

void LoadHotKeyTemplate() {
    std::string colour, font, hotKeys;
    GetPublicData()->ReadStyleTemplates(&colour, &font, &hotKeys);
    if (hotKeys.empty()) return;
    SerializeHotKeyFile(GetAppSubDirectory(kSubDirKeyboard) + hotKeys, 1);
}
