/*
 * Keeps the settings of pages in a profile file with one section per page, named after the page.
 * LoadEntry fills a PageInfoItem from the system page table or from its section, and refuses
 * entries that cannot be opened; the search by stock and the deletion by name build on it. Two
 * shared stores serve the ordinary page settings and the last page set. The default page and
 * active page index live in the application profile instead.
 */
#include "pages/page_settings.h"

#include <cstdlib>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/block_files.h"
#include "common/app_directory.h"
#include "common/code_info.h"
#include "common/gdi_helpers.h"
#include "common/run_log.h"
#include "common/window_style.h"
#include "pages/page_templates.h"
#include "pages/system_pages.h"

namespace {

constexpr const char* kPageSettingsFile = "页面设置.cfg";
constexpr const char* kLastPageSettingsFile = "LastPageSet.cfg";
constexpr const char* kSmallScreenFolder = "800_600\\";
constexpr const char* kNewPageDescription = "New";
constexpr int kFirstProtectedGroup = 1;
constexpr int kLastProtectedGroup = 20;

constexpr const char* kKeyShortcut = "快键";
constexpr const char* kKeyDescription = "描述";
constexpr const char* kKeyPageId = "页面ID";
constexpr const char* kKeyMenuId = "菜单ID";
constexpr const char* kKeyMainMenuId = "主菜单ID";
constexpr const char* kKeyToolbarId = "工具条ID";
constexpr const char* kKeyShownInMainMenu = "在主菜单里显示";
constexpr const char* kKeyOpenTypes = "打开类型";
constexpr const char* kKeyOpenCode = "打开代码";
constexpr const char* kKeyFixedSize = "不允许改变窗口大小";
constexpr const char* kKeyGroup = "所属组别";
constexpr const char* kKeyNoOverwrite = "不可覆盖";
constexpr const char* kKeyFixedTabTitle = "固定分类页签名称";
constexpr const char* kKeyStyleMask = "适用风格";
constexpr const char* kKeyAutoScale = "自动缩放";
constexpr const char* kKeyMinWidth = "最小宽度";
constexpr const char* kKeyMinHeight = "最小高度";

std::string PageFolder() { return GetAppSubDirectory(kSubDirSelfDir); }

// A masked part of zero in the stored value stands for any market; otherwise that part must be
// equal.
bool Matches(int32_t value, uint16_t market, uint16_t mask) {
    const uint32_t v = uint32_t(value) & mask;
    return v == 0 || v == (market & mask);
}

}  // namespace

std::string PageInfoItem::GetFilePath(const std::string& extension) const {
    // A name from a hand-edited store never reaches outside the page folder.
    if (!IsSafeBlockName(name)) return std::string();
    // The small-screen copy is used only where it exists; otherwise the path of the common file is
    // returned, whether or not that file exists.
    if (IsSmallScreen()) {
        const std::string small = PageFolder() + kSmallScreenFolder + name + extension;
        if (base::File::Exists(small)) return small;
    }
    return PageFolder() + name + extension;
}

// Replaces the list and returns its new size: "12,,7" gives 12 and 7. Pieces are read as decimal
// numbers.
int PageInfoItem::SetOpenTypes(const std::string& text) {
    openTypes.clear();
    for (const std::string& piece : base::SplitText(text, ',')) {
        if (piece.empty()) continue;
        openTypes.push_back(int32_t(std::atoi(piece.c_str())));
    }
    return int(openTypes.size());
}

// Zero leaves the list empty, which MatchesOpenType takes as fitting any market.
void PageInfoItem::SetOpenType(int32_t value) {
    openTypes.clear();
    if (value != 0) openTypes.push_back(value);
}

bool PageInfoItem::MatchesOpenType(uint16_t market) const {
    if (openTypes.empty()) return true;
    // One value must fit in all three parts. 0x1100 fits market 0x1105, as its low byte is zero,
    // while 0x1200 fails on the second part.
    for (int32_t value : openTypes)
        if (Matches(value, market, 0xF000) && Matches(value, market, 0x0F00) &&
            Matches(value, market, 0x00FF))
            return true;
    return false;
}

// An empty path selects the standard settings file in the page folder.
CQXPageInfoSetting::CQXPageInfoSetting(std::string path)
    : path_(path.empty() ? PageFolder() + kPageSettingsFile : std::move(path)) {}

// Fills everything but the name, which the caller sets. A missing key takes the default given
// here, so a section that does not exist ends with page id 0 and is refused by IsUsable.
void CQXPageInfoSetting::ReadKeys(const std::string& section, PageInfoItem* e) const {
    base::ProfileFile file(path_);
    e->shortcut = file.GetString(section, kKeyShortcut);
    e->description = file.GetString(section, kKeyDescription);
    e->pageId = file.GetInt(section, kKeyPageId, 0);
    e->menuId = file.GetInt(section, kKeyMenuId, 0);
    e->mainMenuId = file.GetInt(section, kKeyMainMenuId, 0);
    e->toolbarId = file.GetInt(section, kKeyToolbarId, 0);
    e->shownInMainMenu = file.GetInt(section, kKeyShownInMainMenu, 1);
    e->SetOpenTypes(file.GetString(section, kKeyOpenTypes));
    e->openCode = file.GetString(section, kKeyOpenCode);
    e->fixedSize = file.GetInt(section, kKeyFixedSize, 0);
    e->group = file.GetInt(section, kKeyGroup, 0);
    e->noOverwrite = file.GetInt(section, kKeyNoOverwrite, 0);
    e->fixedTabTitle = file.GetString(section, kKeyFixedTabTitle);
    // The default has the low sixteen bits set, so a page without this key suits any style whose
    // bit is among them.
    e->styleMask = file.GetInt(section, kKeyStyleMask, 65535);
    e->autoScale = file.GetInt(section, kKeyAutoScale, 1);
    e->minWidth = file.GetInt(section, kKeyMinWidth, 600);
    e->minHeight = file.GetInt(section, kKeyMinHeight, 400);
}

bool CQXPageInfoSetting::IsUsable(const PageInfoItem& entry) const {
    if (entry.pageId == 0) return false;
    // A split view is described by its own file, so without that file there is nothing to open.
    if (entry.pageId == kSplitViewPageId) {
        const std::string path = entry.GetFilePath();
        if (path.empty() || !base::File::Exists(path)) return false;
    }
    return true;
}

int CQXPageInfoSetting::LoadEntry(const std::string& name, PageInfoItem* entry) const {
    if (!entry) return kPageUnusable;
    int result = kPageUser;
    // Set before IsUsable, which builds the file path from the name.
    entry->name = name;
    // System names win over the store: a section of the same name is not read, and fields other
    // than those set here stay as the caller passed them.
    if (const int id = GetSystemPageId(name)) {
        entry->pageId = id;
        entry->shownInMainMenu = 0;
        result = kPageSystem;
    } else {
        ReadKeys(name, entry);
    }
    if (!IsUsable(*entry)) {
        AppendErrorReport("Pellum", "page_settings.cpp", __LINE__,
                          "页面 " + name + " 没有可用的页面设置");
        return kPageUnusable;
    }
    return result;
}

// Reads the section without asking for system names, and an unusable entry is not reported. The
// result kPageSystem here means that the description is the one for new pages.
int CQXPageInfoSetting::LoadLastPageEntry(const std::string& name, PageInfoItem* entry) const {
    if (!entry) return kPageUnusable;
    entry->name = name;
    ReadKeys(name, entry);
    if (!IsUsable(*entry)) return kPageUnusable;
    return entry->description == kNewPageDescription ? kPageSystem : kPageUser;
}

// Writes seven keys and leaves the others in the section as they are. An entry marked noOverwrite
// is refused unless force is set.
bool CQXPageInfoSetting::SaveEntry(const PageInfoItem& e, bool force) {
    if (e.name.empty() || (e.noOverwrite && !force)) return false;
    base::ProfileFile file(path_);
    bool ok = file.WriteString(e.name, kKeyShortcut, e.shortcut);
    // The write stands before "&& ok", so an earlier failure does not keep the later keys from
    // being written.
    ok = file.WriteString(e.name, kKeyDescription, e.description) && ok;
    ok = file.WriteInt(e.name, kKeyPageId, e.pageId) && ok;
    ok = file.WriteInt(e.name, kKeyNoOverwrite, e.noOverwrite) && ok;
    ok = file.WriteString(e.name, kKeyFixedTabTitle, e.fixedTabTitle) && ok;
    ok = file.WriteInt(e.name, kKeyFixedSize, e.fixedSize) && ok;
    ok = file.WriteString(e.name, kKeyOpenCode, e.openCode) && ok;
    return ok;
}

// Writes under the given section rather than the entry's own name, and noOverwrite cannot be
// forced here.
bool CQXPageInfoSetting::SaveEntryAs(const PageInfoItem& e, const std::string& section) {
    if (e.name.empty() || e.noOverwrite || section.empty()) return false;
    base::ProfileFile file(path_);
    bool ok = file.WriteString(section, kKeyShortcut, e.shortcut);
    ok = file.WriteString(section, kKeyDescription, e.description) && ok;
    ok = file.WriteInt(section, kKeyPageId, e.pageId) && ok;
    ok = file.WriteInt(section, kKeyNoOverwrite, e.noOverwrite) && ok;
    ok = file.WriteString(section, kKeyFixedTabTitle, e.fixedTabTitle) && ok;
    ok = file.WriteInt(section, kKeyFixedSize, e.fixedSize) && ok;
    return ok;
}

int CQXPageInfoSetting::DeleteUserPage(const PageInfoItem& entry) {
    // Groups 1 to 20 are kept; an entry of group 0 or 21 can be deleted.
    if (entry.group >= kFirstProtectedGroup && entry.group <= kLastProtectedGroup) return 0;
    // A page without a file of its own is normal: the section goes all the same.
    const std::string path = entry.GetFilePath();
    // The path is empty when the name is refused as a file name. The result of the removal is
    // ignored, and the return value depends on the section alone.
    if (!path.empty()) base::File::Remove(path);
    return base::ProfileFile(path_).DeleteSection(entry.name) ? 1 : 0;
}

int CQXPageInfoSetting::DeletePageByName(const std::string& name) {
    PageInfoItem entry;
    // An entry that LoadEntry finds unusable is not deleted and gives 0.
    return LoadEntry(name, &entry) != kPageUnusable ? DeleteUserPage(entry) : 0;
}

std::vector<std::string> CQXPageInfoSetting::SectionNames() const {
    return base::ProfileFile(path_).SectionNames();
}

// A system page answers kPageSystem before the sections are looked at; a section of the same name,
// ignoring case, gives 1, and no match gives 0.
int CQXPageInfoSetting::FindEntry(const PageInfoItem& entry) const {
    if (IsSystemPage(entry)) return kPageSystem;
    for (const std::string& section : SectionNames())
        if (base::CompareNoCase(section, entry.name) == 0) return 1;
    return 0;
}

bool CQXPageInfoSetting::FindPageForStock(const CodeInfo& code, PageInfoItem* found,
                                          const PageInfoItem* current, int32_t styleId) const {
    if (!found) return false;
    int group = 1;
    // The search stays in the current page's group, except that group 2 searches group 1, as does
    // a missing current page or a group below 1.
    if (current && current->group >= 1) group = current->group == 2 ? 1 : current->group;
    const std::string six = code.GetCode();
    for (const std::string& section : SectionNames()) {
        // Each section is judged on its own fields, never on what the previous one left.
        PageInfoItem entry;
        if (LoadEntry(section, &entry) == kPageUnusable) continue;
        if (entry.group != group || (entry.styleMask & styleId) == 0) continue;
        // The code may stand anywhere in the entry's list of codes, or the market may fit. The
        // first section that passes wins, so the order in the file matters.
        if (base::FindText(entry.openCode, six) != std::string::npos ||
            entry.MatchesOpenType(code.marketType)) {
            *found = entry;
            return true;
        }
    }
    // Here found has not been touched.
    return false;
}

bool CQXPageInfoSetting::WritePageValue(const std::string& key, const std::string& text,
                                        const PageInfoItem& entry) {
    if (entry.name.empty()) return false;
    return base::ProfileFile(path_).WriteString(entry.name, key, text);
}

int CQXPageInfoSetting::ReadPageList(const std::string& key, std::vector<std::string>* list,
                                     const PageInfoItem& entry) const {
    if (!list) return 0;
    // Cleared first, so the caller never keeps old items when the name or value is empty.
    list->clear();
    if (entry.name.empty()) return 0;
    const std::string value = base::ProfileFile(path_).GetString(entry.name, key);
    if (value.empty()) return 0;
    *list = base::SplitText(value, ',');
    return int(list->size());
}

// Built on the first call and shared by all callers afterwards.
CQXPageInfoSetting& GetPageInfoSetting() {
    static CQXPageInfoSetting store;
    return store;
}

CQXPageInfoSetting& GetLastPageSetting() {
    static CQXPageInfoSetting store(PageFolder() + kLastPageSettingsFile);
    return store;
}

namespace {

constexpr const char* kPageValuesSection = "页面";
constexpr const char* kDefaultPageKey = "缺省页面";
constexpr const char* kActivePageKey = "激活页面";

}  // namespace

// The user's own choice comes first, then the default of the current window style, then a fixed
// name. Without a profile the result is empty and the style is not asked.
std::string GetDefaultPageName() {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return std::string();
    std::string name = profile->GetProfileString(kPageValuesSection, kDefaultPageKey, "");
    if (!name.empty()) return name;
    WindowStyle style;
    if (CQXWindowStyleConfig* styles = GetWindowStyleConfig();
        styles && styles->LoadCurrentStyle(&style) && !style.defaultPage.empty())
        return style.defaultPage;
    return "报价";
}

// Storing an empty text hands the choice back to the window style.
void SetDefaultPageName(const std::string& text) {
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileString(kPageValuesSection, kDefaultPageKey, text.c_str());
}

int GetActivePageIndex() {
    base::AppProfile* profile = GetApplicationProfile();
    // The index is 1 both without a profile and when nothing has been stored.
    return profile ? profile->GetProfileInt(kPageValuesSection, kActivePageKey, 1) : 1;
}

void SetActivePageIndex(int value) {
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileInt(kPageValuesSection, kActivePageKey, value);
}
