// The settings files the page menus read, from damaged bytes: the block definitions (block.def
// and the user's block file) into the block menus, the ranking items of the application profile,
// and the indicator combinations of the client's settings file. Byte 0 picks the file.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/app_profile.h"
#include "chart/block_files.h"
#include "chart/window_styles.h"
#include "common/app_directory.h"
#include "fuzz/fuzz_input.h"
#include "pages/block_menus.h"
#include "pages/indicator_lists.h"
#include "pages/ranking_menus.h"

namespace {

void WriteFile(const std::string& windowsPath, const std::string& bytes) {
    std::string path;
    if (!base::NativePath(windowsPath, &path)) abort();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    fuzz::FuzzInput input(data, size);
    switch (input.Take<uint8_t>() % 3) {
        case 0: {
            WriteFile(GetUserBlockDefPath(), input.TakeString(input.Take<uint16_t>()));
            WriteFile(GetBlockDefPath(), input.TakeRestAsString());
            const BlockCatalog catalog = ReadBlockCatalog();
            for (int id = kUserBlockFirstId; id < kUserBlockFirstId + 600; ++id)
                (void)ResolveBlockCommand(catalog, id);
            for (const BlockGroup& group : catalog.groups)
                for (const std::string& name : group.blocks) (void)BlockFilePath(name);
            break;
        }
        case 1: {
            // The items are the application profile's: its keys in file order, its values.
            const std::string path = fuzz_base::ProgramFolder() + "Setting\\ranking.ini";
            WriteFile(path, input.TakeRestAsString());
            static std::unique_ptr<base::AppProfile> profile = base::MakeIniProfile(path);
            SetApplicationProfile(profile.get());
            const std::vector<RankingMenuItem> items = ReadRankingItems(path);
            bool second = false;
            for (const RankingMenuItem& item : items) {
                (void)FindRankingItem(items, item.firstCommand, &second);
                (void)FindRankingItem(items, item.secondCommand, &second);
            }
            break;
        }
        default: {
            WriteFile(GetPrivateProfilePath(), input.TakeRestAsString());
            for (const std::string& name : ReadTechUnionNames()) (void)ReadTechUnion(name);
            break;
        }
    }
    return 0;
}
