// The block manager's categories and blocks: filling the lists, the editing commands, renaming
// by label editing, the move menu and dragging blocks onto a category.
#include "dialogs/block_manager.h"

#include <algorithm>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/block_files.h"
#include "chart/public_data.h"
#include "chart/window_styles.h"
#include "common/app_directory.h"
#include "dialogs/choice_list.h"
#include "common/ui/menu_base.h"
#include "dialogs/block_dialog_host.h"
#include "dialogs/block_dialog_ids.h"
#include "dialogs/block_store.h"
#include "dialogs/block_wizard.h"
#include "dialogs/new_block_dialog.h"
#include "ui/commctrl.h"
#include "ui/ddx.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr int kImageBlock = 9;
constexpr int kImageNewCategory = 31;
constexpr size_t kMaxListedBlocks = 20;
constexpr int kMenuColumnLength = 15;
constexpr int kDragMoving = 0;
constexpr int kDragDropped = 1;

const char* const kPrompt = "提示";
const char* const kQuestion = "提示：";

}  // namespace

BEGIN_MESSAGE_MAP(CDlgBlockManager, CTavBaseDialog)
ON_COMMAND(kIdNewCategory, OnNewCategory)
ON_COMMAND(kIdDeleteCategory, OnDeleteCategory)
ON_COMMAND(kIdNewBlock, OnNewBlock)
ON_COMMAND(kIdRenameBlock, OnRenameBlock)
ON_COMMAND(kIdClearBlock, OnClearBlock)
ON_COMMAND(kIdDeleteBlock, OnDeleteBlock)
ON_COMMAND(kIdMoveMenu, OnMoveMenu)
ON_COMMAND_RANGE(kMoveMenuTakeOut, kMoveMenuLast, OnMoveCommand)
ON_COMMAND(kIdBlockWizard, OnBlockWizard)
ON_COMMAND(kIdSaveOldFormat, OnSaveOldFormat)
ON_COMMAND(kIdAddInstruments, OnAddInstruments)
ON_COMMAND(kIdDeleteInstruments, OnDeleteInstruments)
ON_COMMAND(kIdHeaderSettings, OnHeaderSettings)
ON_CONTROL(ui::CBN_SELCHANGE, kIdHeaderCombo, OnHeaderChosen)
ON_NOTIFY(ui::LVN_BEGINLABELEDIT, kIdBlockList, OnBeginLabelEdit)
ON_NOTIFY(ui::LVN_ENDLABELEDIT, kIdBlockList, OnEndLabelEdit)
ON_NOTIFY(ui::LVN_BEGINLABELEDIT, kIdCategoryList, OnBeginCategoryEdit)
ON_MESSAGE(kListActivateMessage, OnListNotify)
ON_REGISTERED_MESSAGE(g_nCompileDragDataMessage, OnCompileDragData)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgBlockManager::CDlgBlockManager(int mode, ui::Window* parent)
    : CTavBaseDialog(kBlockManagerTemplate, parent),
      m_nMode(mode),
      m_pParent(parent),
      m_categories(std::make_unique<CChoiceListCtrl>()),
      m_blocks(std::make_unique<CChoiceListCtrl>()),
      m_instruments(std::make_unique<CChoiceListCtrl>()) {
    GetCompileDragDataMessage();
}

CDlgBlockManager::~CDlgBlockManager() = default;

// Binds the three list objects to their controls; OnInitDialog uses them straight after its base
// call. The title travels both ways between m_strTitle and its field, so code that clears one has
// to clear the other, or a later exchange would bring the old title back.
void CDlgBlockManager::DoDataExchange(ui::DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_TavControl(pDX, kIdCategoryList, *m_categories);
    DDX_TavControl(pDX, kIdBlockList, *m_blocks);
    DDX_TavControl(pDX, kIdInstrumentList, *m_instruments);
    ui::DDX_Text(pDX, kIdBlockTitle, m_strTitle);
}

void CDlgBlockManager::EnableItem(int id, bool enable) {
    if (ui::Window* item = GetDlgItem(id)) item->EnableWindow(enable);
}

void CDlgBlockManager::ShowItem(int id, bool show) {
    if (ui::Window* item = GetDlgItem(id)) item->ShowWindow(show ? ui::SW_SHOW : ui::SW_HIDE);
}

bool CDlgBlockManager::Ask(const std::string& text) {
    return ui::MessageBox(GetSafeHwnd(), text, kQuestion, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

void CDlgBlockManager::Tell(const std::string& text, const char* caption, ui::UINT icon) {
    ui::MessageBox(GetSafeHwnd(), text, caption, icon);
}

// Order matters here: the base call comes before any use of the lists, the categories are read
// before the list of them is filled, and UpdateControls follows the filling because it goes by the
// row counts.
bool CDlgBlockManager::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    m_headerCombo.SubclassDlgItem(kIdHeaderCombo, this);
    FillHeaderCombo();
    m_instruments->SetItemKind(kListKindItemData);
    m_categories->SetItemKind(kListKindText16);
    m_blocks->SetItemKind(kListKindDragTarget);
    for (CChoiceListCtrl* list : {m_categories.get(), m_blocks.get(), m_instruments.get()}) {
        ui::Rect client;
        list->GetClientRect(&client);
        // Four pixels narrower than the client area, so that no horizontal scroll bar is needed: a
        // list 180 wide gets a column of 176.
        list->InsertColumn(0, "", ui::LVCFMT_LEFT, client.Width() - 4);
        list->DropMarkImages();
    }
    // View mode sorts the blocks. In the other modes both sort bits are cleared, so rows stay in
    // the order they are appended and the own block, added first, stays on top.
    if (m_nMode & kBlockModeView)
        m_blocks->ModifyStyle(0, ui::LVS_SORTASCENDING);
    else
        m_blocks->ModifyStyle(ui::LVS_SORTASCENDING | ui::LVS_SORTDESCENDING, 0);
    m_blocks->ModifyStyle(0, ui::LVS_EDITLABELS);
    LoadSystemCategories();
    // The whole mode value is compared here, while other places test single bits, so a combination
    // of modes gets the default title.
    switch (m_nMode) {
        case kBlockModeAdd: SetWindowText("添加到板块..."); break;
        case kBlockModeView: SetWindowText("查看系统板块"); break;
        case kBlockModeOwn: SetWindowText("自定义板块"); break;
        case kBlockModeSave: SetWindowText("保存到板块..."); break;
        case kBlockModeChoose: SetWindowText("选择板块..."); break;
        case kBlockModePick: SetWindowText("选入板块"); break;
        default: SetWindowText("板块设置"); break;
    }
    FillCategoryList();
    UpdateControls();
    EnsureOwnBlockFile();
    return true;
}

void CDlgBlockManager::OnDestroy() {
    m_systemCategories.clear();
    CTavBaseDialog::OnDestroy();
}

// ---------------------------------------------------------------- lists

void CDlgBlockManager::LoadSystemCategories() {
    std::vector<std::string> sections;
    // With a null section name the section names themselves are read, and each is one category.
    // The method appends, so m_systemCategories has to be cleared before loading again, as
    // OnDeleteCategory does. The rows added here last only until FillCategoryList rebuilds the
    // list.
    GetIniSectionKeys(nullptr, &sections, GetBlockDefPath(), "");
    for (const std::string& s : sections) {
        m_systemCategories.push_back(s);
        m_categories->AppendRow(s, kImageBlock);
    }
}

// Rebuilds the categories, with the user category first, and then shows the first one. The
// suppress flag brackets the rebuild, so that rows vanishing and arriving are not taken for a
// choice by the user.
void CDlgBlockManager::FillCategoryList() {
    m_categories->m_bSuppressSelect = true;
    m_categories->DeleteAllItems();
    if (m_nMode & 0x7F) {
        m_categories->AppendRow(kUserCategory, kImageBlock);
        for (const std::string& s : m_systemCategories)
            if (!s.empty() && s != kUserCategory) m_categories->AppendRow(s, kImageBlock);
    }
    m_categories->m_bSuppressSelect = false;
    m_categories->SelectQuietly(0);
    // Selecting the first row is a choice as the user's would be.
    m_strCategory = m_categories->MarkedText();
    ShowCategory("");
}

// The name comes from the argument, else from m_strCategory, else from the marked row. After the
// block rows are rebuilt the first one is selected and ShowBlock is called for it, so one call
// refreshes both lists.
void CDlgBlockManager::ShowCategory(const std::string& given) {
    m_blocks->m_bSuppressSelect = true;
    m_blocks->DeleteAllItems();
    std::string name = given.empty() ? m_strCategory : given;
    // A new dialog shows the first category before any choice names one.
    if (name.empty()) name = m_categories->MarkedText();
    if (name.empty()) {
        // The early return has to lift the flag too, or the list would stay suppressed.
        m_blocks->m_bSuppressSelect = false;
        return;
    }
    std::vector<std::string> keys;
    if (name != kUserCategory) {
        GetIniSectionKeys(name.c_str(), &keys, GetBlockDefPath(), "");
        for (const std::string& key : keys)
            if (!key.empty()) m_blocks->AppendRow(key, kImageBlock);
    } else {
        // 0x7B is 0x7F without the bit 0x04. A mode of 0x04 alone gives 0, and since the loop
        // below skips the own block's name as well, that block is not listed at all. When the test
        // holds, it comes first and appears once.
        if (m_nMode & 0x7B) m_blocks->AppendRow(kOwnBlockName, kImageBlock);
        GetIniSectionKeys(kUserCategory, &keys, GetUserBlockDefPath(), "");
        for (const std::string& key : keys)
            if (!key.empty() && key != kOwnBlockName) m_blocks->AppendRow(key, kImageBlock);
    }
    m_blocks->m_bSuppressSelect = false;
    m_blocks->SelectQuietly(0);
    ShowBlock("");
}

// Sets the buttons and the layout from the mode, the category and the row counts. It can be called
// again after each change, because it first switches all editing off and works out the positions
// afresh.
void CDlgBlockManager::UpdateControls() {
    ShowItem(kIdNewCategory, false);
    ShowItem(kIdDeleteCategory, false);
    static constexpr int kEditing[] = {kIdNewCategory, kIdDeleteCategory, kIdNewBlock,  kIdRenameBlock,
                                       kIdClearBlock,  kIdDeleteBlock,    kIdMoveMenu,  kIdAddInstruments,
                                       kIdDeleteInstruments};
    for (int id : kEditing) EnableItem(id, false);
    // 0x3B leaves out the bits 0x04 and 0x40, so a mode made of those alone keeps the editing
    // buttons disabled.
    if (m_nMode & 0x3B) {
        m_blocks->ModifyStyle(0, ui::LVS_SINGLESEL);
        EnableItem(kIdNewCategory, true);
        EnableItem(kIdDeleteCategory, true);
        bool flag = true;
        if (m_strCategory == kUserCategory) {
            for (int id : kEditing) EnableItem(id, true);
            if (m_blocks->GetItemCount() == 0) flag = false;
        }
        if (m_instruments->GetItemCount() == 0) flag = false;
        EnableItem(kIdClearBlock, flag);
        const bool haveBlocks = m_blocks->GetItemCount() > 0;
        for (int id : {kIdRenameBlock, kIdNewBlock, kIdDeleteBlock, kIdAddInstruments, kIdDeleteInstruments})
            EnableItem(id, haveBlocks);
        EnableItem(ui::IDCANCEL, true);
        EnableItem(ui::IDOK, true);
    }
    ui::Rect blockRect, instrumentRect;
    m_blocks->GetWindowRect(&blockRect);
    m_instruments->GetWindowRect(&instrumentRect);
    // MoveWindow takes the parent's client coordinates for a child window, while GetWindowRect
    // gives screen coordinates.
    ScreenToClient(&blockRect);
    ScreenToClient(&instrumentRect);
    // Picking a block needs no instruments, so the block list takes over their room down to the
    // same lower edge. Otherwise it ends 6 pixels above them: at 194 when the instruments start at
    // 200. The instrument list is not moved here, so repeated calls give the same result.
    if (m_nMode & kBlockModePick) {
        m_instruments->ShowWindow(ui::SW_HIDE);
        blockRect.bottom = instrumentRect.bottom;
        m_blocks->SetItemKind(kListKindNotify10);
        ShowItem(kIdAddInstruments, false);
        ShowItem(kIdDeleteInstruments, false);
    } else {
        blockRect.bottom = instrumentRect.top - 6;
        m_instruments->ShowWindow(ui::SW_SHOW);
        ShowItem(kIdDeleteInstruments, true);
    }
    m_blocks->MoveWindow(blockRect, true);
    const std::uint32_t edit = ui::LVS_EDITLABELS;
    // The category list gets the style as well, but OnBeginCategoryEdit turns every edit there
    // down.
    for (CChoiceListCtrl* list : {m_categories.get(), m_blocks.get(), m_instruments.get()}) {
        if (m_nMode & kBlockModeView)
            list->ModifyStyle(edit, 0);
        else
            list->ModifyStyle(0, edit);
    }
    EnableItem(ui::IDOK, true);
}

std::string CDlgBlockManager::GetCurrentCategory() const { return m_categories->MarkedText(); }

bool CDlgBlockManager::IsSystemCategory(const std::string& name) const {
    if (name.empty()) return false;
    return std::any_of(m_systemCategories.begin(), m_systemCategories.end(),
                       [&](const std::string& s) { return base::EqualsNoCase(s, name); });
}

bool CDlgBlockManager::BlockFileExists(const std::string& given) const {
    std::string name = given;
    if ((m_nMode & 0xFFFF) == kBlockListUser && !HasOwnBlockPrefix(name)) name = kOwnBlockPrefix + name;
    return GetPublicData()->GetBlockNameList(kBlockListAll, nullptr, nullptr, name) == 1;
}

// Returns 1 when the own block's file exists or was made, 0 when there is no block folder or the
// file could not be created. The test for an existing file must come before Open, because
// modeCreate would cut a filled file to zero length.
int CDlgBlockManager::EnsureOwnBlockFile() {
    const std::string folder = GetBlockFolder();
    if (folder.empty()) return 0;
    const std::string path = BlockFilePath(kOwnBlockName);
    if (base::File::Exists(path)) return 1;
    base::File file;
    base::FileError error;
    if (!file.Open(path, base::File::modeCreate | base::File::modeWrite | base::File::typeBinary, &error)) {
        ui::FileErrorBox(GetSafeHwnd(), path, error.Describe());
        return 0;
    }
    file.Close();
    return 1;
}

std::vector<std::string> CDlgBlockManager::SelectedBlockNames() const {
    std::vector<std::string> names;
    for (int row : m_blocks->SelectedRows()) names.push_back(m_blocks->GetItemText(row, 0));
    return names;
}

std::vector<std::string> CDlgBlockManager::AllCategoryNames() const {
    std::vector<std::string> names;
    // A null section asks for the category names of both definition files. The move menu and
    // OnMoveCommand rely on the order in which they come back.
    GetIniSectionKeys(nullptr, &names, GetBlockDefPath(), GetUserBlockDefPath());
    return names;
}

// Expects row numbers in ascending order and deletes from the last to the first, so that the
// numbers still to come stay right. With rows 1 and 3, deleting 1 first would turn 3 into 2.
void CDlgBlockManager::RemoveSelectedBlockRows(const std::vector<int>& rows) {
    m_blocks->m_bSuppressSelect = true;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) m_blocks->DeleteItem(*it);
    m_blocks->m_bSuppressSelect = false;
}

// ---------------------------------------------------------------- blocks

void CDlgBlockManager::OnClearBlock() {
    const std::vector<std::string> names = SelectedBlockNames();
    if (names.empty() || !Ask("请确认是否清空 ？")) return;
    for (const std::string& name : names) GetPublicData()->EditBlock(name, BlockEdit::kCreate, {}, "", false);
    const std::string marked = m_blocks->MarkedText();
    if (!marked.empty()) ShowTitle(marked, 0);
    m_instruments->DeleteAllItems();
    GetBlockDialogHost().BlocksChanged();
}

void CDlgBlockManager::OnDeleteBlock() {
    const std::vector<int> rows = m_blocks->SelectedRows();
    if (rows.empty() || !Ask("请确认是否删除？")) return;
    std::vector<int> deleted;
    for (int row : rows) {
        const std::string name = m_blocks->GetItemText(row, 0);
        if (base::EqualsNoCase(name, kOwnBlockName)) {
            Tell("对不起,自选板块不能删除!", "警告：", ui::MB_OKCANCEL | ui::MB_ICONEXCLAMATION);
            return;
        }
        GetPublicData()->EditBlock(name, BlockEdit::kDelete, {}, "", false);
        deleted.push_back(row);
    }
    // Rows go only after the loop, since the loop reads names by row number and a deletion in
    // between would shift them.
    RemoveSelectedBlockRows(deleted);
    m_strTitle.clear();
    SetDlgItemText(kIdBlockTitle, "");
    m_instruments->DeleteAllItems();
    m_blocks->SelectQuietly(0);
    UpdateControls();
    GetBlockDialogHost().BlocksChanged();
}

// Only starts the edit; OnBeginLabelEdit and OnEndLabelEdit do the rest. The list needs the focus
// first, because a list view opens a label edit only while it is focused.
void CDlgBlockManager::OnRenameBlock() {
    m_blocks->SetFocus();
    const int row = m_blocks->GetSelectionMark();
    if (row < 0) return;
    if (base::EqualsNoCase(m_blocks->GetItemText(row, 0), kOwnBlockName)) {
        Tell("对不起,自选板块不能进行改名!", kPrompt, ui::MB_ICONEXCLAMATION);
        return;
    }
    m_blocks->EditLabel(row);
}

void CDlgBlockManager::OnBeginLabelEdit(ui::NMHDR* nm, ui::LRESULT* result) {
    const auto* info = reinterpret_cast<const ui::NMLVDISPINFO*>(nm);
    // A result of 1 forbids the edit, which protects the own block also when the edit starts from
    // a click and not from OnRenameBlock.
    m_strOldName = info->item.iItem >= 0 ? m_blocks->GetItemText(info->item.iItem, 0) : std::string();
    *result = m_strOldName == kOwnBlockName ? 1 : 0;
}

void CDlgBlockManager::OnBeginCategoryEdit(ui::NMHDR*, ui::LRESULT* result) { *result = 1; }

// Zero makes the list view drop the typed text; FinishRename writes the new name into the row
// itself once the files have been renamed. On a cancelled edit pszText is null, and FinishRename
// stops at that.
void CDlgBlockManager::OnEndLabelEdit(ui::NMHDR* nm, ui::LRESULT* result) {
    const auto* info = reinterpret_cast<const ui::NMLVDISPINFO*>(nm);
    *result = 0;
    FinishRename(info->item.iItem, info->item.pszText);
}

// Returns true only when the block was renamed. The checks on the text come first and leave
// everything as it was, then RenameBlock works on the files, and only its success gives the row
// the new name and sends the notice.
bool CDlgBlockManager::FinishRename(int row, const char* text) {
    if (row < 0 || row >= m_blocks->GetItemCount() || !text) return false;
    const std::string newName = base::TrimText(text);
    const std::string oldName = m_blocks->GetItemText(row, 0);
    if (newName.empty() || newName == oldName) return false;
    // The size counts bytes, so a Chinese character uses up more than one of the allowed number.
    if (newName.size() > kMaxBlockNameBytes) {
        Tell(base::Format(" 板块名称长度超过最大数: %i 个字符,输入将被自动取消! ", int(kMaxBlockNameBytes)), kPrompt,
             ui::MB_ICONEXCLAMATION);
        return false;
    }
    if (!IsAcceptableBlockName(newName)) {
        Tell(kBadBlockNameText, kPrompt, ui::MB_ICONEXCLAMATION);
        return false;
    }
    for (int i = 0; i < m_blocks->GetItemCount(); ++i) {
        if (i != row && m_blocks->GetItemText(i, 0) == newName) {
            Tell("板块名重复，改名不起效，输入将被自动取消!", kPrompt, ui::MB_ICONEXCLAMATION);
            return false;
        }
    }
    const std::string category = GetCurrentCategory();
    std::vector<std::string> systemSections;
    GetIniSectionKeys(nullptr, &systemSections, GetBlockDefPath(), "");
    // Only a category found as a section of the system file leads to that file; the user category
    // and names not found there go to the user's file.
    const bool system = category != kUserCategory &&
                        std::find(systemSections.begin(), systemSections.end(), category) != systemSections.end();
    std::string error;
    // The row changes only when the file moved, so that it never shows a name the files lack.
    switch (RenameBlock(oldName, newName, system ? GetBlockDefPath() : GetUserBlockDefPath(), &error)) {
        case BlockRenameResult::kRenamed:
            break;
        case BlockRenameResult::kRefused:
            Tell(kBadBlockNameText, kPrompt, ui::MB_ICONEXCLAMATION);
            m_blocks->SetItemText(row, 0, oldName.c_str());
            return false;
        case BlockRenameResult::kFileFailed:
            ui::FileErrorBox(GetSafeHwnd(), BlockFilePath(oldName), error);
            m_blocks->SetItemText(row, 0, oldName.c_str());
            return false;
    }
    m_blocks->SetItemText(row, 0, newName.c_str());
    GetBlockDialogHost().BlocksChanged();
    return true;
}

void CDlgBlockManager::OnNewBlock() {
    // With 20 rows the command is refused, with 19 it goes on. The rows of the shown category are
    // counted, including the own block when it is listed.
    if (size_t(m_blocks->GetItemCount()) >= kMaxListedBlocks) {
        Tell("对不起，自定义板块不能超过20个!", kPrompt, ui::MB_ICONEXCLAMATION);
        return;
    }
    CDlgNewBlock dialog(this);
    dialog.m_bChecksOff = true;
    if (dialog.DoModal() != ui::IDOK) return;
    std::string name = base::TrimText(dialog.m_strName);
    if (name.empty()) return;
    for (int i = 0; i < m_blocks->GetItemCount(); ++i) {
        if (m_blocks->GetItemText(i, 0) == name) {
            Tell("板块名重复，加入不起效，输入将被自动取消!", kPrompt, ui::MB_ICONEXCLAMATION);
            return;
        }
    }
    // Kind 0 is an own block and must carry the prefix. It is added before the length is checked,
    // so the prefix counts towards the limit.
    if (dialog.m_nKind == 0 && !HasOwnBlockPrefix(name)) name = kOwnBlockPrefix + name;
    if (!IsAcceptableBlockName(name) || name.size() > kMaxBlockNameBytes) {
        Tell(kBadBlockNameText, kPrompt, ui::MB_ICONEXCLAMATION);
        return;
    }
    std::string category = GetCurrentCategory();
    const bool own = HasOwnBlockPrefix(name);
    auto addRow = [&] {
        const int row = m_blocks->AppendRow(name, kImageBlock);
        m_blocks->SelectQuietly(row);
    };
    // A block with the own prefix does not belong under the system collection, nor one without it
    // under the user collection, so the selection moves to the matching category before the row is
    // added. If that category is not listed, no row is added, but the block is still created
    // below.
    if (own && category == kAllSystemBlocksCategory) {
        const int found = m_categories->FindRowNoCase(kAllUserBlocksCategory);
        if (found >= 0) {
            m_categories->SelectQuietly(found);
            addRow();
        }
    } else if (!own && category == kAllUserBlocksCategory) {
        const int found = m_categories->FindRowNoCase(kAllSystemBlocksCategory);
        if (found >= 0) {
            m_categories->SelectQuietly(found);
            addRow();
        }
    } else {
        addRow();
    }
    // No category is passed on for the two collections. The variable still holds the category that
    // was current before any change of selection above.
    if (category == kAllUserBlocksCategory || category == kAllSystemBlocksCategory) category.clear();
    GetPublicData()->EditBlock(name, BlockEdit::kCreate, {}, category, false);
    // The new block's (empty) instruments show under it, so that what is added next goes there
    // visibly.
    if (m_blocks->MarkedText() == name) ShowBlock(name);
    GetBlockDialogHost().BlocksChanged();
    EnableItem(kIdClearBlock, true);
    EnableItem(kIdDeleteBlock, true);
    EnableItem(ui::IDOK, true);
    if (m_headerCombo.GetCount() > 0) m_headerCombo.SetCurSel(0);
    if (base::AppProfile* profile = GetApplicationProfile())
        profile->WriteProfileString("报表TAB对应的抬头", name.c_str(), "缺省");
}

void CDlgBlockManager::OnMoveMenu() {
    const std::string current = GetCurrentCategory();
    CTavMenu menu;
    menu.CreatePopupMenu();
    const bool special = current == kAllUserBlocksCategory || current == kAllSystemBlocksCategory;
    menu.AppendMenu(ui::MF_STRING | (special ? ui::MF_GRAYED : 0), kMoveMenuTakeOut, "删除");
    menu.AppendMenu(ui::MF_SEPARATOR, 0, "");
    const std::vector<std::string> names = AllCategoryNames();
    // The id is the first category id plus the position, and OnMoveCommand turns it back into a
    // position. Categories whose id would pass kMoveMenuLast are left out, because the message map
    // routes only ids up to that value.
    for (size_t i = 0; i < names.size() && kMoveMenuFirstCategory + int(i) <= kMoveMenuLast; ++i) {
        ui::UINT flags = ui::MF_STRING;
        // Fifteen entries make a column: those at positions 15 and 30 start a new one.
        if (i > 0 && i % kMenuColumnLength == 0) flags |= ui::MF_MENUBREAK;
        if (names[i] == current) flags |= ui::MF_GRAYED;
        menu.AppendMenu(flags, kMoveMenuFirstCategory + int(i), names[i]);
    }
    ui::Point cursor;
    ui::GetCursorPos(&cursor);
    // The choice arrives as a command message at this dialog and goes through the id range to
    // OnMoveCommand.
    menu.TrackPopupMenu(ui::TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void CDlgBlockManager::OnMoveCommand(ui::UINT id) {
    const std::string current = GetCurrentCategory();
    if (int(id) == kMoveMenuTakeOut) {
        const std::vector<int> rows = m_blocks->SelectedRows();
        if (rows.empty() || !Ask("请确认是否移动到删除？")) return;
        for (int row : rows)
            GetPublicData()->EditBlock(m_blocks->GetItemText(row, 0), BlockEdit::kLeaveCategory, {}, current, false);
        RemoveSelectedBlockRows(rows);
        m_blocks->SelectQuietly(0);
        GetBlockDialogHost().BlocksChanged();
        return;
    }
    // The names are read afresh, so a position means the same category only as long as both files
    // are unchanged since the menu was built.
    const std::vector<std::string> names = AllCategoryNames();
    const size_t index = size_t(int(id) - kMoveMenuFirstCategory);
    // An id below the first category would give a negative position, which becomes a huge size_t
    // and is refused here too.
    if (index >= names.size()) return;
    const std::vector<int> rows = m_blocks->SelectedRows();
    if (rows.empty()) return;
    for (int row : rows) {
        const std::string block = m_blocks->GetItemText(row, 0);
        // Leaving comes before joining: if the target were the current category, the reverse order
        // would take the block out again.
        GetPublicData()->EditBlock(block, BlockEdit::kLeaveCategory, {}, current, false);
        GetPublicData()->EditBlock(block, BlockEdit::kJoinCategory, {}, names[index], false);
    }
    RemoveSelectedBlockRows(rows);
    m_strTitle.clear();
    SetDlgItemText(kIdBlockTitle, "");
    m_instruments->DeleteAllItems();
    m_blocks->SelectQuietly(0);
    GetBlockDialogHost().BlocksChanged();
}

// While blocks are being dragged this only marks the category under the pointer and answers 1 over
// a row. Any other kind is taken as the drop, which moves the selected blocks and answers 1, or 0
// when there is no target, the target is a system category or nothing is selected.
ui::LRESULT CDlgBlockManager::OnDragBlocks(ui::WPARAM kind, ui::Point screen) {
    ui::Point point = screen;
    m_categories->ScreenToClient(&point);
    const int target = m_categories->HitTest(point);
    if (kind == kDragMoving) {
        m_categories->SetFocus();
        const int mark = m_categories->GetSelectionMark();
        if (mark >= 0) m_categories->SetItemState(mark, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
        if (target >= 0) m_categories->SetItemState(target, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
        return target >= 0 ? 1 : 0;
    }
    if (target < 0) return 0;
    const std::string category = m_categories->GetItemText(target, 0);
    if (!category.empty() && IsSystemCategory(category)) return 0;
    const std::vector<std::string> names = SelectedBlockNames();
    if (names.empty()) return 0;
    const std::string current = GetCurrentCategory();
    for (const std::string& block : names) {
        GetPublicData()->EditBlock(block, BlockEdit::kLeaveCategory, {}, current, false);
        GetPublicData()->EditBlock(block, BlockEdit::kJoinCategory, {}, category, false);
    }
    m_categories->SelectQuietly(target);
    GetBlockDialogHost().BlocksChanged();
    return 1;
}

void CDlgBlockManager::OnNewCategory() {
    CDlgNewBlock dialog(this);
    dialog.m_bChecksOff = true;
    if (dialog.DoModal() != ui::IDOK) return;
    const std::string name = base::TrimText(dialog.m_strName);
    if (name.empty()) return;
    if (!IsAcceptableBlockName(name)) {
        Tell(kBadBlockNameText, kPrompt, ui::MB_ICONINFORMATION);
        return;
    }
    // Names from both files are compared without regard to case, so Tech is refused when tech
    // exists.
    for (const std::string& existing : AllCategoryNames()) {
        if (base::EqualsNoCase(existing, name)) {
            Tell(base::Format("新建分类\"%s\"已经存在。", name.c_str()), kPrompt, ui::MB_ICONINFORMATION);
            return;
        }
    }
    m_categories->AppendRow(name, kImageNewCategory);
    GetPublicData()->EditBlockDefEntry(nullptr, kUserCategory, GetUserBlockDefPath(), BlockDefEdit::kAdd, "", "");
}

void CDlgBlockManager::OnDeleteCategory() {
    const int row = m_categories->GetSelectionMark();
    if (row < 0) {
        UpdateControls();
        return;
    }
    const std::string name = m_categories->GetItemText(row, 0);
    if (base::EqualsNoCase(name, kAllUserBlocksCategory) || base::EqualsNoCase(name, kAllSystemBlocksCategory) ||
        base::EqualsNoCase(name, kCommonBlocksCategory) || IsSystemCategory(name)) {
        Tell(base::Format("对不起，\"%s\"分类不能删除！", name.c_str()), kQuestion, ui::MB_ICONINFORMATION);
        return;
    }
    if (!Ask(base::Format("请确认是否删除 \"%s\" 分类？", name.c_str()))) return;
    m_categories->m_bSuppressSelect = true;
    m_categories->DeleteItem(row);
    m_categories->m_bSuppressSelect = false;
    m_blocks->DeleteAllItems();
    m_instruments->DeleteAllItems();
    if (name == kUserCategory) base::ProfileFile(GetUserBlockDefPath()).DeleteSection(kUserCategory);
    // LoadSystemCategories appends, so the old names have to go first or the categories would be
    // listed twice.
    m_systemCategories.clear();
    m_categories->DeleteAllItems();
    LoadSystemCategories();
    FillCategoryList();
    UpdateControls();
}

void CDlgBlockManager::OnBlockWizard() {
    const std::string category = GetCurrentCategory();
    const std::string block = m_blocks->MarkedText();
    std::string result;
    // FillCategoryList starts again at the first category, so the earlier selection is lost after
    // a finished wizard; a cancelled one leaves the lists as they are.
    if (RunBlockWizard(block, category, &result) == ui::IDOK) FillCategoryList();
}

// Sees keys before the focused control does. Delete acts on the list that has the focus; while a
// label is edited the focus is in the edit field, no branch matches, and the key deletes text as
// usual.
bool CDlgBlockManager::PreTranslateMessage(ui::MSG* pMsg) {
    if (pMsg->message == ui::WM_KEYDOWN && pMsg->wParam == ui::VK_DELETE) {
        const ui::HWND focus = ui::GetFocus();
        if (focus == m_blocks->GetSafeHwnd() && !m_blocks->SelectedRows().empty())
            OnDeleteBlock();
        else if (focus == m_categories->GetSafeHwnd() && m_categories->GetSelectionMark() >= 0)
            OnDeleteCategory();
        else if (focus == m_instruments->GetSafeHwnd() && !m_instruments->SelectedRows().empty())
            OnDeleteInstruments();
        return CTavBaseDialog::PreTranslateMessage(pMsg);
    }
    const ui::HWND focus = ui::GetFocus();
    if (focus) {
        // Keys typed into the block or category list (or a label edit in them) stay there.
        const ui::HWND owner = ui::GetParent(focus);
        // A label edit field is a child of its list, hence the test of the parent as well. The
        // instrument list is not named, so keys typed there can open the wizard.
        const bool inNamedList = focus == m_blocks->GetSafeHwnd() || focus == m_categories->GetSafeHwnd() ||
                                 owner == m_blocks->GetSafeHwnd() || owner == m_categories->GetSafeHwnd();
        if (!inNamedList && (pMsg->message == ui::WM_KEYDOWN || pMsg->message == ui::WM_CHAR) &&
            GetBlockDialogHost().OpenKeyboardWizard(this, *pMsg))
            return true;
    }
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}
