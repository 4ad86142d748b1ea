/*
 * Stores a set of pages as numbered page files plus one ini list, and reads them back.
 * SaveLastPages numbers the pages it manages to write without gaps, then clears what a longer
 * earlier list left behind. LoadLastPages walks the stored count and drops pages whose file does
 * not load, logging the reason. Since both directions can skip pages, both translate the active
 * index to the new position.
 */
#include "pages/last_pages.h"

#include <algorithm>
#include <cstdio>

#include "base/app_profile.h"
#include "base/file.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "pages/page_templates.h"

namespace {

constexpr const char* kListFile = "lastDisplay.ini";
constexpr const char* kListSection = "LastPages";
constexpr const char* kRunLogModule = "Pellum";
// More pages than a main frame ever holds: a damaged count reads no further.
constexpr int kMaxLastPages = 256;

std::string PageFileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "lastDisplay%d.pgn", index);
    return name;
}

std::string Key(const char* what, int index) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", what, index);
    return key;
}

}  // namespace

std::string LastPagesFolder() { return GetAppSubDirectory(kSubDirSelfDir); }

bool SaveLastPages(const LastPages& last, std::string* error) {
    const std::string folder = LastPagesFolder();
    std::unique_ptr<base::AppProfile> list = base::MakeIniProfile(folder + kListFile);
    // Read before Count is overwritten below, as it tells how many old files and keys may need
    // clearing.
    const int before = list->GetProfileInt(kListSection, "Count", 0);
    int written = 0;
    int active = -1;
    bool ok = true;
    // Files are numbered by written, not by i: pages A, null, C become files 0 and 1. A failed
    // save leaves its number to the next page, and error ends up with the last failure's text.
    for (size_t i = 0; i < last.pages.size() && written < kMaxLastPages; ++i) {
        const LastPage& page = last.pages[i];
        if (!page.page) continue;
        std::string why;
        if (!SavePageFile(folder + PageFileName(written), *page.page, &why, page.placement)) {
            ok = false;
            if (error) *error = why;
            continue;
        }
        list->WriteProfileString(kListSection, Key("Name", written).c_str(), page.name.c_str());
        list->WriteProfileInt(kListSection, Key("PageId", written), page.pageId);
        if (int(i) == last.active) active = written;
        ++written;
    }
    // With 5 pages before and 3 now, files and keys 3 and 4 go. The null value asks for the key to
    // be deleted.
    for (int i = written; i < std::min(before, kMaxLastPages); ++i) {
        base::File::Remove(folder + PageFileName(i));
        list->WriteProfileString(kListSection, Key("Name", i).c_str(), nullptr);
        list->WriteProfileString(kListSection, Key("PageId", i).c_str(), nullptr);
    }
    list->WriteProfileInt(kListSection, "Count", written);
    list->WriteProfileInt(kListSection, "Active", active);
    return ok;
}

LastPages LoadLastPages(const PageFileOptions& options) {
    LastPages last;
    const std::string folder = LastPagesFolder();
    std::unique_ptr<base::AppProfile> list = base::MakeIniProfile(folder + kListFile);
    const int count = std::clamp(list->GetProfileInt(kListSection, "Count", 0), 0, kMaxLastPages);
    const int active = list->GetProfileInt(kListSection, "Active", -1);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + PageFileName(i);
        LastPage page;
        std::string why;
        page.pageId = list->GetProfileInt(kListSection, Key("PageId", i), page.pageId);
        // A split-view page's leaves are analysis units.
        PageFileOptions own = options;
        // The page id has to be read before the page file, because it decides how the leaves are
        // loaded.
        own.unitLeaves = page.pageId == kSplitViewPageId;
        page.page = LoadPageFile(path, own, &why, &page.placement);
        if (!page.page) {
            AppendErrorReport(kRunLogModule, "last_pages.cpp", __LINE__, path + ": " + why);
            continue;
        }
        page.name = list->GetProfileString(kListSection, Key("Name", i));
        // The size before push_back is this page's new position. If file 0 fails and the stored
        // active index is 1, active becomes 0.
        if (i == active) last.active = int(last.pages.size());
        last.pages.push_back(std::move(page));
    }
    return last;
}
