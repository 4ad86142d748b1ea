// The XP buttons' indicator menus over a damaged TechList.ini: each of the three indicator kinds
// fills a menu with one item per key of its section, whatever names and values the file holds.
#include <fuzz_base/program_folder.h>

#include <base/file.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame/xp_button_host.h"
#include "ui/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz_base::ProgramFolder() + "TechList.ini";
    if (!base::AtomicReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    FrameXpButtonServices services;
    for (ui::UINT command : {kXpTrendIndicators, kXpOscillatorIndicators, kXpVolumeIndicators, 0u}) {
        ui::HMENU menu = ui::CreatePopupMenu();
        services.FillIndicatorMenu(menu, command);
        const int count = ui::GetMenuItemCount(menu);
        for (int i = 0; i < count && i < 64; ++i) (void)ui::GetMenuString(menu, ui::UINT(i), ui::MF_BYPOSITION);
        ui::DestroyMenu(menu);
    }
    return 0;
}
