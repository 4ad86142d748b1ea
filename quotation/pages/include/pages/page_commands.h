// The page commands of the main frame's menu: a new page named by the user, a saved page opened
// by name (or deleted from there), and the active page saved under another name. Each runs the
// naming dialog and then opens or saves the page as its entry; a named page is kept in the page
// settings with its page file, so that it can be opened again and comes back at the next start.
#pragma once

struct StockUserInfo;

#include <string>

#include "ui/types.h"

class CChildFrame;
class CTavDlgNewPage;
struct PageInfoItem;
namespace ui {
class Window;
}

// The dialog's questions answered by the program's open pages.
void BindDialogToOpenPages(CTavDlgNewPage& dialog);
// Before a page is deleted: its open frame saves the page and closes; false when it is the last
// open page, which may not close.
bool PreparePageForDelete(const std::string& name);

// After the dialog's OK: the new page as the entry's page, its entry and page file stored; null
// when no frame could be made.
CChildFrame* CreateNamedPage(const PageInfoItem& entry);
// The saved page of the name: a system page by its id, a user page as its entry; null (and the
// user told) when it is missing or damaged.
CChildFrame* OpenNamedPage(const std::string& name);
// The same without telling the user: null when it is missing or damaged.
CChildFrame* OpenNamedPageQuietly(const std::string& name);
// The page that a chart command names (the trend page of a market, ...): opened when it is
// stored, else made now as an instrument page of that name (its chart cell showing the record,
// when given) and stored, so that the command's road always has its page. Null when it can be
// neither opened nor made.
CChildFrame* OpenOrMakeCommandPage(const std::string& name, StockUserInfo* record);
// Whether a saved page of the name is there to open: a system page or a user page's entry.
bool HasSavedPage(const std::string& name);
// The frame's page becomes the entry's page and is stored under its name.
bool SavePageAs(CChildFrame* frame, const PageInfoItem& entry);

// The menu commands: true when the id is one of them (whatever the user then chose).
bool RunPageCommand(ui::UINT id, ui::Window* owner);
