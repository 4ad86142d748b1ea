// What the page targets that build real chart regions stand on: a program folder of their own,
// headless windows, the default colours and fonts and the program's chart regions. Made once
// per process, before AFL's fork server.
#pragma once

#include <fuzz_base/program_folder.h>

#include <memory>

#include "base/app_profile.h"
#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "regions/region_factory.h"
#include "ui/test_driver.h"
#include "gold_market.h"

namespace pages_fuzz {

inline void Ground() {
    static const bool made = [] {
        const std::string folder = fuzz_base::ProgramFolder();
        base::SetRegistryStorePath(base::ProgramFolderNative() + "/registry.dat");
        ui::test::InitHeadless();
        base::MakePath(folder + "Setting\\");
        static std::unique_ptr<base::AppProfile> profile =
            base::MakeIniProfile(folder + "Setting\\pages.ini");
        SetApplicationProfile(profile.get());
        GetPublicData()->InitDefaultColorsAndFonts();
        InstallChartRegions();
        // The gold exchange's instruments, so that the regions of a page find theirs.
        pagestest::RegisterFindableGoldMarket();
        return true;
    }();
    (void)made;
}

}  // namespace pages_fuzz
