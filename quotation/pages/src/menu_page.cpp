/*
 * Shows a menu resource as a full page, one menu level per screen, driven by keyboard and mouse.
 * RegisterMenuPageMenu builds the resource: entry 0 of a screen holds its layout and title, and
 * the other entries are choices, some with a command text after a question mark. menuPath_ keeps
 * the positions chosen from the root down; BuildScreen derives header_ and list_ from it, so
 * RunSelected and Back change the path and then rebuild. A final choice leaves through the host as
 * a frame command, a default-page command or a command text.
 */
#include "pages/menu_page.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "chart/public_data.h"
#include "chart/text_list.h"
#include "pages/cool_tab.h"
#include "pages/menu_commands.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/resources.h"
#include "ui/keys.h"

namespace {

using ui::MenuItem;
using ui::Popup;

constexpr ui::UINT kIndexPageFirst = 28465;
constexpr ui::UINT kDefaultPageFirst = 28464;
constexpr ui::UINT kDefaultPageLast = 28489;
constexpr ui::UINT kF12FrameCommand = 28912;
constexpr ui::UINT kBackCommand = 30020;
constexpr ui::UINT kBelowRootCommand = 30028;
constexpr ui::UINT kFrameCommandFirst = 28795;
constexpr ui::UINT kFrameCommandLast = 28825;
constexpr size_t kHeaderLimit = 127;
constexpr size_t kEntryLimit = 1024;
constexpr int kTitleGap = 10;

const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};

// "１．" ... "１９．": the entry numbers in full-width digits.
std::string Numbered(int n, const std::string& text) {
    std::string number;
    // Each character indexes kDigits by its distance from '0', so n must not be negative. 12 gives
    // "１２．".
    for (char c : std::to_string(n)) number += kDigits[c - '0'];
    return number + "．" + text;
}

std::string SubHeader(const std::string& title) { return "1;-1;curcenvcerhf;" + title; }

ui::MenuTemplateItem Screen(const std::string& title, const std::string& header,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<ui::MenuTemplateItem> items{MenuItem(header, 0)};
    int n = 0;
    // Entries with a command text carry a command id of their own so the menu keeps them.
    for (const auto& [label, command] : entries) {
        ++n;
        // The ids start again at 29601 on each screen and so are not unique. That works because
        // RunSelected goes by the command text; the id just has to be nonzero and outside the
        // frame command range.
        items.push_back(MenuItem(Numbered(n, label) + "?" + command, ui::UINT(29600 + n)));
    }
    return Popup(title, std::move(items));
}

// Empty fields are kept: "1;;x" gives "1", "" and "x". Even an empty text yields one field, so
// callers may read f[0] without a check.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(';', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return fields;
}

}  // namespace

void RegisterMenuPageMenu(ui::ResourceModule* module) {
    static const char* const kIndexPages[] = {
        "上证１８０指数", "上证走势",     "上证领先指标",   "上证Ａ股走势",     "上证Ｂ股走势",
        "上证ＡＤＬ指标", "上证多空指标", "上证买卖力道",   "上证分类指数走势", "深证综指走势",
        "深证成指走势",   "深证领先指标", "深证Ａ股走势",   "深证Ｂ股走势",     "深证ＡＤＬ指标",
        "深证多空指标",   "深证买卖力道", "深证分类指数走势", "上证深证走势"};
    std::vector<ui::MenuTemplateItem> indexItems{MenuItem("2;10;curcenvcecolrhf;大盘分析", 0)};
    // These entries carry no command text. Their ids, 28465 to 28483, lie inside the default-page
    // range, and RunSelected sends them there.
    for (int i = 0; i < 19; ++i)
        indexItems.push_back(MenuItem(Numbered(i + 1, kIndexPages[i]), kIndexPageFirst + ui::UINT(i)));

    std::vector<ui::MenuTemplateItem> root{MenuItem("1;-1;curcenvcerhf;远帆迅行情分析系统", 0)};
    root.push_back(Popup("１．大盘分析", std::move(indexItems)));
    root.push_back(Screen("２．报价分析", SubHeader("报价分析"),
                          {{"分类报价", "114;768"}, {"综合报价", "114;256"}, {"板块报价", "114;512"}}));
    root.push_back(Screen("３．即时分析", SubHeader("即时分析"),
                          {{"分时走势", "96;48"}, {"量比指标", "96;49"}, {"买卖力道", "96;50"}}));
    std::vector<std::pair<std::string, std::string>> tech;
    static const char* const kTech[] = {"日线", "周线", "月线", "５分钟线",
                                        "１５分钟线", "３０分钟线", "６０分钟线"};
    for (int i = 0; i < 7; ++i) tech.emplace_back(kTech[i], "36;" + std::to_string(i + 1));
    root.push_back(Screen("４．技术分析", SubHeader("技术分析"), tech));
    root.push_back(Screen("５．多股同列", SubHeader("多股同列"),
                          {{"分类同列", "256;768"}, {"综合同列", "256;256"}, {"板块同列", "256;512"}}));
    std::vector<std::pair<std::string, std::string>> reports;
    static const char* const kReports[] = {"涨幅排名", "跌幅排名", "振幅排名", "量比排名",
                                           "综合排名", "委比排名", "成交额排名"};
    static const int kSorts[] = {64, 65, 66, 67, 72, 73, 74};
    // The sort number is the command's parameter: "272;64" is parsed to 64 | 0x100 = 0x140, which
    // is also what kind 272 uses without a parameter.
    for (int i = 0; i < 7; ++i) reports.emplace_back(kReports[i], "272;" + std::to_string(kSorts[i]));
    root.push_back(Screen("６．特别报道", SubHeader("特别报道"), reports));
    std::vector<std::pair<std::string, std::string>> notices;
    static const char* const kNotices[] = {"交易所公告", "市场资讯", "品种资讯",
                                           "机构评论", "行业新闻", "帮助信息"};
    for (int i = 0; i < 6; ++i) notices.emplace_back(kNotices[i], "80;" + std::to_string(97 + i));
    root.push_back(Screen("７．公告信息", SubHeader("公告信息"), notices));
    root.push_back(MenuItem("８．退出系统", kExitCommand));
    // The root screen is the menu's one popup, so every screen is a popup of the same form.
    ui::AddMenuTemplate(module, {kMenuPageMenu, {Popup("主菜单", std::move(root))}});
}

// "2;10;curcenvcecolrhf;大盘分析" gives 2 columns, 10 rows, five style bits and the title. Missing or
// empty rows become -1, and a title stops at its first semicolon because that starts another
// field.
ScreenHeader ParseScreenHeader(const std::string& text) {
    const std::vector<std::string> f = Fields(text.substr(0, kHeaderLimit));
    ScreenHeader header;
    header.columns = std::atoi(f[0].c_str());
    header.rows = f.size() > 1 && !f[1].empty() ? std::atoi(f[1].c_str()) : -1;
    if (f.size() > 2) {
        std::string letters = f[2];
        for (char& c : letters) c = char(std::toupper(static_cast<unsigned char>(c)));
        static const std::pair<const char*, uint32_t> kWords[] = {
            {"CUR", kListCursorIcon},   {"INV", kListCheckered}, {"CDF", kListWidestCell},
            {"MUL", kListMultiSelect},  {"COL", kListColumnMajor}, {"CEN", kListCentreX},
            {"VCE", kListCentreY},      {"RHF", kListCompact}};
        // Words are searched for anywhere in the run of letters, in any order. A new word must not
        // appear by accident where two existing words meet.
        for (const auto& [word, bit] : kWords)
            if (letters.find(word) != std::string::npos) header.style |= bit;
    }
    if (f.size() > 3) header.title = f[3];
    return header;
}

std::string MenuItemLabel(const std::string& text, std::string* command) {
    // Splits at the last question mark, so a label may contain one itself as long as a command
    // follows. "１．分时走势?96;48" gives the label "１．分时走势" and the command "96;48".
    const size_t mark = text.rfind('?');
    if (mark == std::string::npos) {
        if (command) command->clear();
        return text;
    }
    if (command) *command = text.substr(mark + 1);
    return text.substr(0, mark);
}

bool ParseMenuCommand(const std::string& text, MenuCommandRequest* request) {
    if (text.empty() || !request) return false;
    const std::vector<std::string> f = Fields(text);
    const bool hasParameter = f.size() > 1 && !f[1].empty();
    const int32_t parameter = hasParameter ? std::atoi(f[1].c_str()) : 0;
    // Filled apart from the caller's request, which is written on success alone; a rejected text
    // leaves it unchanged.
    MenuCommandRequest r;
    r.kind = std::atoi(f[0].c_str());
    switch (r.kind) {
        case 36:
        case 96:
            r.parameter = hasParameter ? parameter : 48;
            r.dialogMode = 2048;
            break;
        case 105:
            r.dialogMode = 2048;
            break;
        case 80:
            if (!hasParameter) return false;
            r.parameter = parameter;
            r.pageId = 28491;
            r.requestData = false;
            break;
        case 130:
            // Kinds 130 and 256 both set bit 0x8000 on the parameter: "256;768" becomes 0x8300.
            // Without a parameter the value is 0x8100, the same as for 256.
            r.parameter = hasParameter ? (parameter | 0x8000) : 0x8100;
            r.marketWord = 0x1101;
            r.dialogMode = 4096;
            r.pageId = 26201;
            break;
        case 132:
            r.parameter = hasParameter ? (parameter | 0x100) : 132;
            r.marketWord = 0x1101;
            r.pageId = 29867;
            r.top = true;
            break;
        case 256:
            r.parameter = hasParameter ? (parameter | 0x8000) : 0x8100;
            r.marketWord = 0x1101;
            r.dialogMode = 4096;
            r.pageId = 29867;
            r.top = true;
            break;
        case 272:
            r.parameter = hasParameter ? (parameter | 0x100) : 0x140;
            r.marketWord = 0x1101;
            r.dialogMode = 4096;
            // The comprehensive sort (74) is the multi-instrument page's grid.
            r.top = (r.parameter & 0xFF) == 0x4A;
            r.pageId = r.top ? 29867 : 26201;
            break;
        default:
            // Kinds 16 to 34 are index pages: their instrument is looked up by kind later, and a
            // parameter in the text is ignored.
            if (r.kind < 16 || r.kind > 34) return false;
            r.indexPage = true;
            break;
    }
    *request = r;
    return true;
}

int MenuPageHost::RunMenuCommand(const std::string& text) {
    // The leading :: is needed, since this member's name hides the free function.
    return ::RunMenuCommand(text, ProgramMenuCommandHost());
}

CViewMenuPage::CViewMenuPage(MenuPageHost* host) : host_(host) {}

CViewMenuPage::~CViewMenuPage() {
    if (rootMenu_) ui::DestroyMenu(rootMenu_);
    if (m_hWnd) DestroyWindow();
}

bool CViewMenuPage::CreatePage(ui::Window* parent, const ui::Rect& rect, ui::UINT id) {
    if (!Create(nullptr, kMenuPageTitle, ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, rect,
                parent, id))
        return false;
    // A size message during Create finds rootMenu_ still unset, and BuildScreen then returns
    // early. The first screen is therefore built here, once the menu is loaded.
    ui::HMENU bar = ui::LoadMenu(ui::GetResourceHandle(), kMenuPageMenu);
    rootMenu_ = bar;
    BuildScreen(0);
    return true;
}

// Starts from the bar's one pop-up and follows the stored positions. The header is position 0, so
// the path {4} leads to the root's fourth choice. A position without a submenu makes the result
// null.
ui::HMENU CViewMenuPage::CurrentMenu() const {
    ui::HMENU menu = rootMenu_ ? ui::GetSubMenu(rootMenu_, 0) : 0;
    for (int32_t p : menuPath_) {
        if (!menu) break;
        menu = ui::GetSubMenu(menu, p);
    }
    return menu;
}

// BuildScreen and Paint both rely on this height: the title occupies kTitleGap to kTitleGap +
// height, and the list starts where it ends.
int CViewMenuPage::TitleHeight() {
    ui::ClientDC dc(m_hWnd);
    ui::HGDIOBJ old = dc.SelectObject(GetPublicData()->GetFont(kTabFont));
    ui::TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    return tm.tmHeight + tm.tmExternalLeading;
}

void CViewMenuPage::BuildScreen(int selection) {
    const ui::HMENU menu = CurrentMenu();
    if (!menu) return;
    header_ = ParseScreenHeader(ui::GetMenuString(menu, 0, ui::MF_BYPOSITION));
    ui::Rect rect;
    GetClientRect(&rect);
    rect.top += TitleHeight() + kTitleGap;
    // The list is given this colour's address, so it has to outlive the call. The value is
    // refreshed at every rebuild.
    static ui::COLORREF textColour;
    textColour = GetPublicData()->GetColor(kColorFlat);
    // Made without width, the list measures its cells by its widest label, so the centring
    // styles have room to centre them once it is sized to the page.
    ui::Rect start = rect;
    start.right = start.left;
    list_ = std::make_unique<CDrawList>(start, std::max(header_.columns, 1), header_.rows,
                                        GetPublicData()->GetFont(kTabFont), &textColour,
                                        header_.style);
    std::vector<std::string> labels;
    const int count = ui::GetMenuItemCount(menu);
    // Skips the header at position 0, which makes list index i stand for menu position i + 1.
    // RunSelected and Back depend on this offset.
    for (int i = 1; i < count; ++i) {
        std::string text = ui::GetMenuString(menu, ui::UINT(i), ui::MF_BYPOSITION);
        if (text.size() > kEntryLimit) text.resize(kEntryLimit);
        labels.push_back(MenuItemLabel(text, nullptr));
    }
    list_->SetItems(labels, nullptr);
    list_->SetSize(rect.GetSize(), nullptr);
    // The empty check comes first because std::clamp needs an upper bound no lower than 0.
    if (!labels.empty()) list_->ToggleSelection(std::clamp(selection, 0, int(labels.size()) - 1), nullptr);
    Invalidate(false);
}

// Returns 0 when there is no list, current entry or menu. Otherwise it returns 1, even if the
// chosen entry leads to no action.
int CViewMenuPage::RunSelected() {
    if (!list_) return 0;
    const int i = list_->GetCurrentIndex();
    const ui::HMENU menu = CurrentMenu();
    if (i < 0 || !menu) return 0;
    const int position = i + 1;
    // Submenus are tested before the id is read, since an entry that opens a submenu has no
    // command id of its own.
    if (ui::GetSubMenu(menu, position)) {
        menuPath_.push_back(position);
        BuildScreen(0);
        return 1;
    }
    const ui::UINT id = ui::GetMenuItemID(menu, position);
    if (id == 0) return 1;
    if (id >= kFrameCommandFirst && id <= kFrameCommandLast) {
        host_->SendFrameCommand(id);
        return 1;
    }
    std::string command;
    MenuItemLabel(ui::GetMenuString(menu, ui::UINT(position), ui::MF_BYPOSITION), &command);
    MenuCommandRequest request;
    if (!command.empty()) {
        // Parsing here just checks that the text is valid; the host receives the text itself and
        // parses it again. Without an active frame the choice does nothing.
        if (ParseMenuCommand(command, &request) && host_->HasActiveFrame())
            host_->RunMenuCommand(command);
    } else if (id == kExitCommand) {
        host_->SendFrameCommand(id);
    } else {
        host_->RunInDefaultPage(id);
    }
    return 1;
}

int CViewMenuPage::Back() {
    if (menuPath_.empty()) return 0;
    const int p = menuPath_.back();
    menuPath_.pop_back();
    // p is the menu position that was entered, so p - 1 is its list index. Coming back from path
    // {4} puts the cursor on index 3 of the root screen.
    BuildScreen(p - 1);
    return 1;
}

bool CViewMenuPage::RouteKey(ui::UINT key, bool ctrl) {
    (void)ctrl;
    switch (key) {
        case ui::VK_RETURN:
            if (!host_->HasActiveFrame()) return true;
            // While the wizard holds text, Enter is reported as not taken, so no entry is run.
            // Without an active frame, by contrast, Enter is taken and has no effect.
            if (!host_->WizardText().empty()) return false;
            RunSelected();
            return true;
        case ui::VK_ESCAPE:
            Back();
            return true;
        // The page shows one screen whole: the scroll keys have nothing to move and are taken.
        case ui::VK_PRIOR:
        case ui::VK_NEXT:
        case ui::VK_END:
        case ui::VK_HOME:
        case ui::VK_LEFT:
        case ui::VK_UP:
        case ui::VK_RIGHT:
        case ui::VK_DOWN:
            return true;
        default:
            return false;
    }
}

bool CViewMenuPage::OnPageKey(ui::UINT key) {
    switch (key) {
        case ui::VK_F3:
        case ui::VK_F4:
        case ui::VK_F6:
            host_->SendKeyToDefaultPage(key);
            return true;
        case ui::VK_F12:
            host_->SendFrameCommand(kF12FrameCommand);
            // Unlike F3, F4 and F6, F12 is reported as not taken after its command is sent, so
            // WindowProc still offers it to the list and to RouteKey.
            return false;
        default:
            return false;
    }
}

bool CViewMenuPage::OnCmdMsg(ui::UINT id, int code, void* extra, ui::HandlerInfo* info) {
    if (id == kBackCommand || id == kBelowRootCommand) {
        if (code == ui::CN_UPDATE_COMMAND_UI) {
            // A non-null info means the caller is just asking whether a handler exists, so the
            // answer is given without changing anything. Both commands are greyed at the root
            // screen.
            if (!info) static_cast<ui::CmdUI*>(extra)->Enable(!IsAtRoot());
            return true;
        }
        // Back at the root, and the below-root command at any level, go on to the base class.
        if (code == ui::CN_COMMAND && id == kBackCommand && !IsAtRoot()) {
            if (!info) Back();
            return true;
        }
    }
    return ui::Window::OnCmdMsg(id, code, extra, info);
}

bool CViewMenuPage::IsDefaultPageCommand(ui::UINT id) { return id >= kDefaultPageFirst && id <= kDefaultPageLast; }

void CViewMenuPage::Paint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetPublicData()->GetColor(kColorBackground));
    ui::Rect title = client;
    title.top += kTitleGap;
    title.bottom = title.top + TitleHeight();
    ui::HGDIOBJ old = dc.SelectObject(GetPublicData()->GetFont(kTabFont));
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(GetPublicData()->GetColor(kColorFlat));
    dc.DrawText(header_.title, &title, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
    dc.SelectObject(old);
    if (list_) list_->Draw(&dc, client);
}

ui::LRESULT CViewMenuPage::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case ui::WM_PAINT:
            Paint();
            return 0;
        case ui::WM_ERASEBKGND:
            // Claims the background is erased, because Paint fills the whole client area itself; a
            // separate erase would flicker.
            return 1;
        case ui::WM_SIZE:
            // The list is laid out for one size, so a resize rebuilds it. The cursor is carried
            // over, with "none" (-1) turned into the first entry.
            BuildScreen(list_ ? std::max(list_->GetCurrentIndex(), 0) : 0);
            break;
        case ui::WM_COMMAND:
            if (IsDefaultPageCommand(ui::LOWORD(wParam))) {
                host_->RunInDefaultPage(ui::LOWORD(wParam));
                return 0;
            }
            break;
        case ui::WM_KEYDOWN:
            // Function keys are handled ahead of the list, so F3, F4 and F6 never reach it.
            if (OnPageKey(ui::UINT(wParam))) return 0;
            // The list sees the key first (its cursor moves), then the page.
            if (list_ && list_->OnViewKeyDown(unsigned(wParam), 0, 0, nullptr)) {
                Invalidate(false);
                return 0;
            }
            if (RouteKey(ui::UINT(wParam), ui::GetKeyState(ui::VK_CONTROL) < 0)) return 0;
            break;
        case ui::WM_LBUTTONDOWN:
            if (list_) {
                // Focus is taken so that later key messages arrive here. A single click goes to
                // the list alone; an entry is run by double click or Enter.
                SetFocus();
                list_->HitTest(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam), nullptr, 0);
                Invalidate(false);
            }
            return 0;
        case ui::WM_LBUTTONDBLCLK:
            if (list_) RunSelected();
            return 0;
        default:
            break;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
