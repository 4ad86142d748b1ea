/*
 * A two-page wizard for choosing or naming a block and editing its members. The first page lists
 * categories and their blocks, and the second moves instruments between a box of found ones and a
 * box of chosen ones. Going on from the first page checks the name and loads that block's members
 * into the second. The edits live only in the chosen box until OnOK passes its rows to
 * ReplaceBlockMembers. Rows of both boxes carry StockUserInfo pointers as item data, and their
 * text is used to recognise duplicates.
 */
#include "dialogs/block_wizard.h"

#include <algorithm>
#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "dialogs/choice_list.h"
#include "common/block_file.h"
#include "common/stock_manager.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_store.h"
#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr int kPageMargin = 10;
constexpr int kImageBlock = 9;
constexpr int32_t kSourceOneMarket = 0x8100;
constexpr int kFindModeName = 1;
// Extra type slots read for Shanghai in FillSubTypes. The bound is exclusive, so they are 30 to
// 35.
constexpr int kShanghaiExtraFirst = 30;
constexpr int kShanghaiExtraBound = 36;
constexpr int16_t kShanghai = 0x1100;

// marketClass is the top four bits of a market type: type 0x1101 belongs to class 0x1000.
struct MarketEntry {
    const char* text;
    uint16_t marketClass;
};
constexpr MarketEntry kMarkets[] = {{"股票", 0x1000}, {"港股", 0x2000}, {"期货", 0x4000},
                                    {"外盘", 0x5000}, {"外汇", 0x8000}, {"黄金", 0x6000}};

// This text is also what FindRowNoCase compares to find an instrument in the other box, so both
// boxes must build their rows with it.
std::string RowText(const StockUserInfo& stock) {
    const std::string name = stock.GetName();
    const std::string code = stock.GetCode();
    return name.empty() ? code : code + " " + name;
}

// Compares the whole text of each row and returns -1 if none is equal.
int FindRowNoCase(const ui::ListBox& box, const std::string& text) {
    for (int i = 0; i < box.GetCount(); ++i)
        if (base::EqualsNoCase(box.GetText(i), text)) return i;
    return -1;
}

std::string TextOf(ui::LPARAM lParam) {
    const auto* text = ui::UnpackPtr<const std::string>(lParam);
    return text ? *text : std::string();
}

}  // namespace

// ---------------------------------------------------------------- page 1

BEGIN_MESSAGE_MAP(ZORBlockPPageBlock, CTavBaseDialog)
ON_MESSAGE(kListActivateMessage, OnListNotify)
ON_COMMAND(kIdWizardNewBlock, OnNewBlock)
END_MESSAGE_MAP()

ZORBlockPPageBlock::ZORBlockPPageBlock()
    : m_categories(std::make_unique<CChoiceListCtrl>()), m_blocks(std::make_unique<CChoiceListCtrl>()) {}

ZORBlockPPageBlock::~ZORBlockPPageBlock() = default;

void ZORBlockPPageBlock::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_TavControl(pDX, kIdCategoryList, *m_categories);
    DDX_TavControl(pDX, kIdBlockList, *m_blocks);
    ui::DDX_Text(pDX, kIdWizardBlockName, m_strBlockName);
}

// OnListNotify tells the two lists apart by the kinds set here.
bool ZORBlockPPageBlock::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_categories->SetItemKind(kListKindText16);
    m_blocks->SetItemKind(kListKindDragTarget);
    for (CChoiceListCtrl* list : {m_categories.get(), m_blocks.get()}) {
        ui::Rect client;
        list->GetClientRect(&client);
        list->InsertColumn(0, "", ui::LVCFMT_LEFT, client.Width() - 4);
        list->DropMarkImages();
    }
    return true;
}

// The two built-in categories come first and are skipped among the sections of the definition
// file, so they are not listed twice.
void ZORBlockPPageBlock::FillCategories() {
    m_categories->m_bSuppressSelect = true;
    m_categories->DeleteAllItems();
    m_categories->AppendRow(kUserCategory, kImageBlock);
    m_categories->AppendRow(kAllBlocksCategory, kImageBlock);
    std::vector<std::string> sections;
    GetIniSectionKeys(nullptr, &sections, GetBlockDefPath(), "");
    for (const std::string& s : sections)
        if (!s.empty() && s != kUserCategory && s != kAllBlocksCategory) m_categories->AppendRow(s, kImageBlock);
    // Row 0 is used if the remembered category no longer exists, and m_strCategory then takes that
    // row's text. FillBlocks("") reads the marked category, so it must come after the selection.
    int row = 0;
    for (int i = 0; i < m_categories->GetItemCount(); ++i)
        if (m_categories->GetItemText(i, 0) == m_strCategory) row = i;
    m_categories->m_bSuppressSelect = false;
    m_categories->SelectQuietly(row);
    m_strCategory = m_categories->GetItemText(row, 0);
    FillBlocks("");
}

void ZORBlockPPageBlock::ScanBlockFolder() {
    m_titles.clear();
    for (const base::DirEntry& entry : base::ListFolder(GetBlockFolder() + "*.blk")) {
        if (entry.isFolder || entry.name == "." || entry.name == "..") continue;
        // Cuts at the last dot, so "a.b.blk" gives the title "a.b".
        const size_t dot = entry.name.rfind('.');
        const std::string title = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
        if (title.empty() || base::EqualsNoCase(title, kOwnBlockName)) continue;
        m_titles.push_back(title);
    }
}

// The blocks come from one of three sources: the user's own definition file, the files in the
// block folder, or a section of the common definition file. An empty argument means the marked
// category, and if there is none the list stays empty.
void ZORBlockPPageBlock::FillBlocks(const std::string& given) {
    m_blocks->m_bSuppressSelect = true;
    m_blocks->DeleteAllItems();
    const std::string category = given.empty() ? m_categories->MarkedText() : given;
    if (category.empty()) {
        m_blocks->m_bSuppressSelect = false;
        return;
    }
    std::vector<std::string> names;
    if (base::EqualsNoCase(category, kUserCategory)) {
        // The own block is put in even if the file does not name it, and is skipped among the keys
        // so that it appears once.
        names.push_back(kOwnBlockName);
        std::vector<std::string> keys;
        GetIniSectionKeys(kUserCategory, &keys, GetUserBlockDefPath(), "");
        for (const std::string& k : keys)
            if (!k.empty() && !base::EqualsNoCase(k, kOwnBlockName)) names.push_back(k);
    } else if (base::EqualsNoCase(category, kAllBlocksCategory)) {
        ScanBlockFolder();
        names = m_titles;
    } else {
        std::vector<std::string> keys;
        GetIniSectionKeys(category.c_str(), &keys, GetBlockDefPath(), "");
        for (const std::string& k : keys)
            if (!k.empty()) names.push_back(k);
    }
    // The list keeps its rows sorted by text.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return base::CompareMbcs(a, b) < 0;
    });
    // This is an index into names but is used as a row number, which holds only while names has
    // the same order as the list. Row 0 is taken if the current block is not in this category.
    int select = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        m_blocks->AppendRow(names[i], kImageBlock);
        if (names[i] == m_strBlockName) select = int(i);
    }
    m_blocks->m_bSuppressSelect = false;
    m_blocks->SelectQuietly(select);
}

// Picking from either list locks the name box, so a name can be typed only after OnNewBlock. A
// category pick does not touch m_bNewBlock or the typed name, so a new block can still be given
// its category afterwards. A block pick ends new-block mode.
ui::LRESULT ZORBlockPPageBlock::OnListNotify(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (wParam == kListDoubleClick) return 0;
    const std::string text = TextOf(lParam);
    if (text.empty()) return 0;
    if (wParam == ui::WPARAM(kListKindText16)) {
        if (ui::Window* edit = GetDlgItem(kIdWizardBlockName)) edit->EnableWindow(false);
        m_strCategory = text;
        FillBlocks(text);
    } else if (wParam == ui::WPARAM(kListKindDragTarget)) {
        if (ui::Window* edit = GetDlgItem(kIdWizardBlockName)) edit->EnableWindow(false);
        m_strBlockName = text;
        m_bNewBlock = false;
        // Writes the picked name into the locked box, from which OnNext will read it.
        UpdateData(false);
    }
    return 0;
}

// The text put in the box is a real value: OnNext reads the box, so if the user leaves it
// unchanged it becomes the block's name.
void ZORBlockPPageBlock::OnNewBlock() {
    if (ui::Window* edit = GetDlgItem(kIdWizardBlockName)) {
        edit->EnableWindow(true);
        edit->SetWindowText("新建板块");
        edit->SetFocus();
    }
    m_strBlockName.clear();
    m_bNewBlock = true;
}

// ---------------------------------------------------------------- page 2

BEGIN_MESSAGE_MAP(ZORBlockPPageT, CTavBaseDialog)
ON_CONTROL(ui::CBN_SELCHANGE, kIdWizardMarket, OnMarketChange)
ON_CONTROL(ui::CBN_SELCHANGE, kIdWizardSubType, OnSubTypeChange)
ON_COMMAND(kIdWizardApplyFilter, ApplyFilter)
ON_CONTROL(ui::EN_CHANGE, kIdWizardFilter, ApplyFilter)
ON_COMMAND(kIdMoveOne, OnAdd)
ON_CONTROL(ui::LBN_DBLCLK, kIdWizardFound, OnAdd)
ON_COMMAND(kIdMoveAll, OnAddAll)
ON_COMMAND(kIdMoveBack, OnRemove)
ON_CONTROL(ui::LBN_DBLCLK, kIdWizardChosen, OnRemove)
ON_COMMAND(kIdMoveAllBack, OnRemoveAll)
ON_COMMAND(kIdMoveUp, OnUp)
ON_COMMAND(kIdMoveDown, OnDown)
END_MESSAGE_MAP()

ZORBlockPPageT::ZORBlockPPageT() = default;

// The controls must be attached before they are filled. The find mode is set up before the first
// listing because ListSubType reads it.
bool ZORBlockPPageT::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_market.SubclassDlgItem(kIdWizardMarket, this);
    m_subType.SubclassDlgItem(kIdWizardSubType, this);
    m_findMode.SubclassDlgItem(kIdWizardFindMode, this);
    m_found.SubclassDlgItem(kIdWizardFound, this);
    m_chosen.SubclassDlgItem(kIdWizardChosen, this);
    for (const MarketEntry& m : kMarkets) {
        const int row = m_market.AddString(m.text);
        m_market.SetItemData(row, m.marketClass);
    }
    m_market.SetCurSel(0);
    // Fallback for the times when the market combo has no selection.
    m_marketClass = kMarkets[0].marketClass;
    FillSubTypes();
    m_findMode.SetItemData(m_findMode.AddString("代码"), 0);
    m_findMode.SetItemData(m_findMode.AddString("名称"), kFindModeName);
    m_findMode.SetCurSel(0);
    OnSubTypeChange();
    return true;
}

// Row 0 stands for all subtypes and carries 0. The rows after it carry the market types that
// ListSelected goes through.
void ZORBlockPPageT::FillSubTypes() {
    m_subType.ResetContent();
    m_subType.SetItemData(m_subType.AddString("全部"), 0);
    const int sel = m_market.GetCurSel();
    const uint16_t marketClass = sel >= 0 ? uint16_t(m_market.GetItemData(sel)) : m_marketClass;
    // Adds a type only if it has a name, at least one stock, the chosen market class and a
    // positive command id.
    auto take = [&](const CQXBourseInfo& bourse, int i, bool trimBoth) {
        const MarketTypeInfo& type = bourse.image.types[i];
        // The name field may fill its 20 bytes without a terminator, so the length is bounded.
        const std::string raw(bourse.image.typeNames[i], strnlen(bourse.image.typeNames[i], 20));
        const std::string name = trimBoth ? base::TrimText(raw) : base::TrimLeftText(raw);
        if (base::TrimText(name).empty() || type.stockCount <= 0) return;
        if ((type.marketType & 0xF000) != marketClass) return;
        if (bourse.image.commandIds[i] <= 0) return;
        m_subType.SetItemData(m_subType.AddString(name.c_str()), type.marketType);
    };
    ForEachBourse([&](CQXBourseInfo& bourse) {
        const int16_t key = bourse.bourseCode;
        // The code is a signed 16-bit value, so -4096 is the bit pattern 0xF000. Bourses with this
        // code or 0x1400 offer no subtypes here.
        if (uint16_t(key) == 0x1400 || key == -4096) return;
        // Keeps a typeCount larger than the arrays from reading past them.
        const int count = std::min<int>(bourse.image.typeCount, kMaxMarketTypes);
        for (int i = 0; i < count; ++i) take(bourse, i, false);
        // These slots are read whatever typeCount says, provided it is at least 1.
        if (key == kShanghai && count >= 1)
            for (int i = kShanghaiExtraFirst; i < kShanghaiExtraBound && i < kMaxMarketTypes; ++i) take(bourse, i, true);
    });
    m_subType.SetCurSel(0);
}

// Appends without clearing, so that ListSelected can put several subtypes into one list.
void ZORBlockPPageT::ListSubType(uint16_t subType, const std::string& filter) {
    const int sel = m_market.GetCurSel();
    const uint16_t marketClass = sel >= 0 ? uint16_t(m_market.GetItemData(sel)) : m_marketClass;
    StockSourceItem source;
    source.kind = kSourceOneMarket;
    // The class bits are normally in the subtype already, so 0x1101 with class 0x1000 stays
    // 0x1101.
    source.code.marketType = uint16_t(subType | marketClass);
    const bool byName = m_findMode.GetCurSel() >= 0 && m_findMode.GetItemData(m_findMode.GetCurSel()) == kFindModeName;
    for (StockUserInfo* stock : GetBlockDialogHost().SourceStocks(source)) {
        const std::string text = RowText(*stock);
        if (!filter.empty()) {
            // The text searched by name starts with the code, so a code fragment also matches in
            // that mode. The search is case sensitive.
            const std::string hay = byName ? text : stock->GetCode();
            if (hay.find(filter) == std::string::npos) continue;
        }
        // The row is taken from AddString because a sorted box may insert the text anywhere.
        const int row = m_found.AddString(text.c_str());
        m_found.SetItemData(row, reinterpret_cast<std::uintptr_t>(stock));
    }
}

void ZORBlockPPageT::ListSelected(const std::string& filter) {
    m_found.ResetContent();
    const int sel = m_subType.GetCurSel();
    if (sel > 0) {
        ListSubType(uint16_t(m_subType.GetItemData(sel)), filter);
        return;
    }
    // Row 0 or no selection lists every subtype in turn, starting at 1 to pass over the "all" row.
    for (int i = 1; i < m_subType.GetCount(); ++i) ListSubType(uint16_t(m_subType.GetItemData(i)), filter);
}

void ZORBlockPPageT::OnMarketChange() {
    FillSubTypes();
    OnSubTypeChange();
}

// Lists without a filter. The text in the filter box counts again only when ApplyFilter runs.
void ZORBlockPPageT::OnSubTypeChange() { ListSelected(""); }

void ZORBlockPPageT::SelectMarket(int index) {
    m_market.SetCurSel(index);
    // Setting a combo's selection from code sends no CBN_SELCHANGE, so the handler is called
    // directly.
    OnMarketChange();
}

void ZORBlockPPageT::ApplyFilter() {
    // A change message from the filter box can arrive before m_found is attached.
    if (!m_found.GetSafeHwnd()) return;
    ListSelected(GetDlgItemText(kIdWizardFilter));
}

// Text and data are copied first because the delete discards them. The selection then goes to the
// row that moved up, or to the new last one: removing row 2 of 3 selects row 1. If the target
// already holds the text, the row only leaves the source. A row of -1, meaning no selection, does
// nothing.
void ZORBlockPPageT::MoveRow(ui::ListBox& from, ui::ListBox& to, int row) {
    if (row < 0 || row >= from.GetCount()) return;
    const std::string text = from.GetText(row);
    const std::uintptr_t data = from.GetItemData(row);
    from.DeleteString(ui::UINT(row));
    if (row < from.GetCount())
        from.SetCurSel(row);
    else if (from.GetCount() > 0)
        from.SetCurSel(from.GetCount() - 1);
    int at = FindRowNoCase(to, text);
    if (at < 0) {
        at = to.AddString(text.c_str());
        to.SetItemData(at, data);
    }
    to.SetCurSel(at);
}

void ZORBlockPPageT::OnAdd() { MoveRow(m_found, m_chosen, m_found.GetCurSel()); }
void ZORBlockPPageT::OnRemove() { MoveRow(m_chosen, m_found, m_chosen.GetCurSel()); }

// Takes only the rows now listed, so an active filter limits what is added. The source is cleared
// after the loop, which keeps its indices steady while it is read.
void ZORBlockPPageT::OnAddAll() {
    for (int i = 0; i < m_found.GetCount(); ++i) {
        const std::string text = m_found.GetText(i);
        if (FindRowNoCase(m_chosen, text) >= 0) continue;
        m_chosen.SetItemData(m_chosen.AddString(text.c_str()), m_found.GetItemData(i));
    }
    m_found.ResetContent();
    m_chosen.SetCurSel(0);
}

// The rows go back to the found box whatever market or filter it shows, and stay there until the
// next listing clears it.
void ZORBlockPPageT::OnRemoveAll() {
    for (int i = 0; i < m_chosen.GetCount(); ++i) {
        const std::string text = m_chosen.GetText(i);
        if (FindRowNoCase(m_found, text) >= 0) continue;
        m_found.SetItemData(m_found.AddString(text.c_str()), m_chosen.GetItemData(i));
    }
    m_chosen.ResetContent();
    m_found.SetCurSel(0);
}

// Replaces each row by a delete and an insert at the same index, so the other index stays valid.
// For X, Y, Z with a = 2 and b = 1, the first pair gives X, Y, Y and the second X, Z, Y. Texts and
// data are read beforehand because each delete loses them. The selection ends at b, following the
// moved row.
void ZORBlockPPageT::Swap(ui::ListBox& box, int a, int b) {
    const std::string ta = box.GetText(a), tb = box.GetText(b);
    const std::uintptr_t da = box.GetItemData(a), db = box.GetItemData(b);
    box.DeleteString(ui::UINT(a));
    box.InsertString(a, tb.c_str());
    box.SetItemData(a, db);
    box.DeleteString(ui::UINT(b));
    box.InsertString(b, ta.c_str());
    box.SetItemData(b, da);
    box.SetCurSel(b);
}

void ZORBlockPPageT::OnUp() {
    const int row = m_chosen.GetCurSel();
    // The test excludes both the top row and -1, no selection.
    if (row > 0) Swap(m_chosen, row, row - 1);
}

void ZORBlockPPageT::OnDown() {
    const int row = m_chosen.GetCurSel();
    // Without the first test, -1 would pass the second one in any box that has rows.
    if (row >= 0 && row + 1 < m_chosen.GetCount()) Swap(m_chosen, row, row + 1);
}

// The chosen box is cleared even for an empty name. Here the public data fills a vector, where the
// block manager passes its list control instead.
void ZORBlockPPageT::LoadBlock(const std::string& name) {
    m_chosen.ResetContent();
    if (name.empty()) return;
    std::vector<StockUserInfo*> stocks;
    GetPublicData()->FillListFromBlockFile(&stocks, name.c_str(), false, CodeInfo(), nullptr, nullptr);
    for (StockUserInfo* stock : stocks) {
        const std::string text = RowText(*stock);
        if (FindRowNoCase(m_chosen, text) >= 0) continue;
        m_chosen.SetItemData(m_chosen.AddString(text.c_str()), reinterpret_cast<std::uintptr_t>(stock));
    }
}

// The order of the rows becomes the order of the members in the saved file, which is what moving
// rows up and down changes. The pointers are not owned by the box.
std::vector<StockUserInfo*> ZORBlockPPageT::ChosenStocks() const {
    std::vector<StockUserInfo*> stocks;
    for (int i = 0; i < m_chosen.GetCount(); ++i)
        if (auto* s = reinterpret_cast<StockUserInfo*>(m_chosen.GetItemData(i))) stocks.push_back(s);
    return stocks;
}

// ---------------------------------------------------------------- the wizard

BEGIN_MESSAGE_MAP(ZORBlockWIZDlg, CTavBaseDialog)
ON_COMMAND(kIdWizardBack, OnBack)
ON_COMMAND(kIdWizardNext, OnNext)
END_MESSAGE_MAP()

ZORBlockWIZDlg::ZORBlockWIZDlg()
    : CTavBaseDialog(kBlockWizardTemplate, nullptr),
      m_blockPage(std::make_unique<ZORBlockPPageBlock>()),
      m_stockPage(std::make_unique<ZORBlockPPageT>()) {}

ZORBlockWIZDlg::~ZORBlockWIZDlg() = default;

// Each page's window is created before its fields are shown. The name and category are set before
// FillCategories, which uses them to choose the rows to select.
bool ZORBlockWIZDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_blockPage->Create(kBlockWizardBlockPageTemplate, this);
    m_blockPage->m_strBlockName = m_strBlockName;
    m_blockPage->m_strCategory = m_strCategory;
    m_blockPage->UpdateData(false);
    m_blockPage->FillCategories();
    AddPage(m_blockPage.get(), "选择板块");
    // Index of the final page. UpdateButtons allows finishing only there.
    m_nLast = 1;
    m_stockPage->Create(kBlockWizardStockPageTemplate, this);
    AddPage(m_stockPage.get(), "选择股票");
    ShowPage(0);
    UpdateButtons();
    return true;
}

// The page gets a margin of 10 on the left, top and right and leaves 40 free below: a client area
// of 400 by 300 puts its right edge at 390 and its bottom at 260. Only the first page added starts
// visible. The list holds plain pointers, as the pages belong to the unique_ptr members.
void ZORBlockWIZDlg::AddPage(CTavBaseDialog* page, const std::string& title) {
    m_pages.push_back(page);
    m_titles.push_back(title);
    ui::Rect client;
    GetClientRect(&client);
    page->MoveWindow(ui::Rect(kPageMargin, kPageMargin, kPageMargin + client.Width() - 2 * kPageMargin,
                              kPageMargin + client.Height() - 50),
                     true);
    page->ShowWindow(m_pages.size() == 1 ? ui::SW_SHOW : ui::SW_HIDE);
}

// An index out of range is ignored, so OnBack may pass -1 and OnNext may pass one past the end.
void ZORBlockWIZDlg::ShowPage(int index) {
    if (index == m_nCurrent || index < 0 || index >= int(m_pages.size())) return;
    m_pages[size_t(m_nCurrent)]->ShowWindow(ui::SW_HIDE);
    m_nCurrent = index;
    m_pages[size_t(index)]->ShowWindow(ui::SW_SHOW);
    SetWindowText(m_titles[size_t(index)]);
}

// Finishing is enabled only on the last page, which is reached through OnNext, so the name was
// checked and the members loaded before OnOK.
void ZORBlockWIZDlg::UpdateButtons() {
    if (ui::Window* back = GetDlgItem(kIdWizardBack)) back->EnableWindow(m_nCurrent != 0);
    if (ui::Window* next = GetDlgItem(kIdWizardNext)) next->EnableWindow(m_nCurrent != m_nLast);
    if (ui::Window* finish = GetDlgItem(ui::IDOK)) finish->EnableWindow(m_nCurrent == m_nLast);
}

void ZORBlockWIZDlg::OnBack() {
    ShowPage(m_nCurrent - 1);
    UpdateButtons();
}

// Only a new name goes through the strict check. Names of existing blocks need only be non-empty,
// since some were stored before that check. The length limit counts bytes, not characters.
void ZORBlockWIZDlg::OnNext() {
    m_blockPage->UpdateData(true);
    const std::string name = base::TrimText(m_blockPage->m_strBlockName);
    if (name.empty()) {
        ui::MessageBox(GetSafeHwnd(), "请输入或选择维护的板块", "", ui::MB_OK);
        return;
    }
    if (m_blockPage->m_bNewBlock) {
        // A new block's name becomes a file name and an index key.
        if (!IsAcceptableBlockName(name) || name.size() > kMaxBlockNameBytes) {
            ui::MessageBox(GetSafeHwnd(), kBadBlockNameText, "", ui::MB_OK);
            return;
        }
    }
    // OnOK takes the name from the page, so the trimmed form is put back there.
    m_blockPage->m_strBlockName = name;
    // Loading replaces the chosen box. Going back and on again with the same name skips it, which
    // keeps edits not yet saved.
    if (!m_bLoaded || name != m_strLoaded) {
        m_stockPage->LoadBlock(name);
        m_bLoaded = true;
        m_strLoaded = name;
    }
    m_strBlockName = name;
    // ShowPage puts this title on the window, so it must be set before the call.
    if (m_nCurrent + 1 < int(m_titles.size())) m_titles[size_t(m_nCurrent + 1)] = name + "维护";
    ShowPage(m_nCurrent + 1);
    UpdateButtons();
}

// Nothing is written if the chosen box is empty, but the dialog still closes with OK. Declining to
// overwrite returns early and leaves the wizard open with its contents.
void ZORBlockWIZDlg::OnOK() {
    m_strBlockName = m_blockPage->m_strBlockName;
    m_strCategory = m_blockPage->m_strCategory;
    const std::vector<StockUserInfo*> stocks = m_stockPage->ChosenStocks();
    if (!stocks.empty()) {
        const bool user = base::EqualsNoCase(m_strCategory, kUserCategory) ||
                          base::EqualsNoCase(m_strCategory, kAllBlocksCategory);
        if (m_blockPage->m_bNewBlock) {
            // A "new" block whose name is taken would empty that block: ask first.
            if (BlockFileExists(m_strBlockName) &&
                ui::MessageBox(GetSafeHwnd(), base::Format(" \"%s\" 已经存在，请确认是否覆盖？", m_strBlockName.c_str()),
                               "提示：", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
                return;
            // This only enters the new block in its category and passes no stocks. The members are
            // written below, in one step for new and existing blocks alike.
            GetPublicData()->EditBlock(m_strBlockName, BlockEdit::kJoinCategory, {}, m_strCategory, !user);
        }
        ReplaceBlockMembers(m_strBlockName, std::vector<const StockUserInfo*>(stocks.begin(), stocks.end()));
        GetBlockDialogHost().BlocksChanged();
    }
    CTavBaseDialog::OnOK();
}

// The result is set only on OK, so after a cancel the caller's string is unchanged. It may be null
// if only the answer matters.
int RunBlockWizard(const std::string& block, const std::string& category, std::string* result) {
    ZORBlockWIZDlg wizard;
    wizard.m_strBlockName = block;
    wizard.m_strCategory = category;
    const int answer = wizard.DoModal();
    if (answer == ui::IDOK && result) *result = wizard.m_strBlockName;
    return answer;
}
