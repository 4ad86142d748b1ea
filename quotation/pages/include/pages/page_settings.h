// The page settings: one INI section per page the user opens by name (页面设置.cfg in the
// page folder), saying which template serves it, its shortcut, the instruments it opens for,
// whether it is written back on close; the page itself is the page file beside the store.
// Every call reads or writes the file; loading never deletes an entry or a page file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/page_document.h"

struct CodeInfo;

struct PageInfoItem {
    std::vector<int32_t> openTypes;
    int pageId = 26043;
    std::string name;
    std::string shortcut;
    std::string description;
    int menuId = 0;
    int mainMenuId = 0;
    int toolbarId = 0;
    int shownInMainMenu = 1;
    std::string openCode;
    int fixedSize = 0;
    int autoScale = 1;
    int group = 0;
    int noOverwrite = 0;
    int styleMask = 0xFFFF;
    int minWidth = 600;
    int minHeight = 400;
    std::string fixedTabTitle;
    std::string quoteCategoryName;  // not stored

    // The page file: the "800_600" copy on a small screen when there is one, else the page
    // folder's; "" for a name that could leave the folder (separators, "..", ":").
    std::string GetFilePath(const std::string& extension = ".qte") const;
    PageFileTarget GetFileTarget() const { return {GetFilePath(), noOverwrite != 0}; }
    // "," separated market words; empty pieces are skipped. Answers the count.
    int SetOpenTypes(const std::string& text);
    // The one open type (0: none).
    void SetOpenType(int32_t value);
    // Every one of the class, exchange and kind parts of a listed word is 0 or the market's.
    bool MatchesOpenType(uint16_t market) const;
};

enum PageLoadResult : int { kPageUnusable = 0, kPageUser = 1, kPageSystem = -1 };

class CQXPageInfoSetting {
  public:
    // An empty path: 页面设置.cfg in the page folder.
    explicit CQXPageInfoSetting(std::string path = std::string());

    const std::string& GetFileName() const { return path_; }

    // kPageSystem for a system page (only name and id set), kPageUser for a section read,
    // kPageUnusable when the entry has no page id or an analysis page has no page file (the
    // entry and its file stay; a run-log line says why).
    int LoadEntry(const std::string& name, PageInfoItem* entry) const;
    // The last-page variant: kPageSystem when the description is "New".
    int LoadLastPageEntry(const std::string& name, PageInfoItem* entry) const;
    bool SaveEntry(const PageInfoItem& entry, bool force);
    bool SaveEntryAs(const PageInfoItem& entry, const std::string& section);
    // The user's delete: the page file and the section go; pages of groups 1-20 stay.
    int DeleteUserPage(const PageInfoItem& entry);
    // The user's delete of the page of that name; 0 when it has no usable entry.
    int DeletePageByName(const std::string& name);
    int FindEntry(const PageInfoItem& entry) const;
    // The first page (in file order) of the target group for the instrument's code or market.
    bool FindPageForStock(const CodeInfo& code, PageInfoItem* found, const PageInfoItem* current,
                          int32_t styleId) const;
    bool WritePageValue(const std::string& key, const std::string& text,
                        const PageInfoItem& entry);
    int ReadPageList(const std::string& key, std::vector<std::string>* list,
                     const PageInfoItem& entry) const;
    std::vector<std::string> SectionNames() const;

  private:
    void ReadKeys(const std::string& section, PageInfoItem* entry) const;
    bool IsUsable(const PageInfoItem& entry) const;

    std::string path_;
};

CQXPageInfoSetting& GetPageInfoSetting();

// The application's "页面" values: the default page ("缺省页面", else the window style's
// default page, else "报价") and the active page's index ("激活页面", 1 by default).
std::string GetDefaultPageName();
void SetDefaultPageName(const std::string& text);
int GetActivePageIndex();
void SetActivePageIndex(int value);
CQXPageInfoSetting& GetLastPageSetting();
