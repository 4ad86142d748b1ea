// The alarm manager window: conditions, hits, start and stop, and the host's hit reports.
#include "selection/alarm_manager.h"

#include <atomic>
#include <mutex>

#include "base/clock.h"
#include "base/text.h"
#include "common/app_directory.h"
#include "common/stock_user_info.h"
#include "common/ui/dialog_head.h"
#include "formula/select_condition.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "selection/alarm_analysis.h"
#include "selection/alarm_set_dialogs.h"
#include "ui/commctrl.h"
#include "ui/image_list.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/resources.h"
#include "ui/styles.h"

using namespace ui;

namespace {

// Keeps the alarm conditions and their hits in one modeless window and steers the host, which does
// the calculation. table_ is the calculation table built from conditions_, entry i for condition
// i; the host receives its address at the start, so structural changes while alarms run go through
// ChangeTable, which stops the host around them. Hits, new instruments and queries come back as
// messages that OnCompileData answers by its return value. Ensure creates the window, Close hides
// it, and Destroy stops the host, writes both files and deletes it.
constexpr UINT kTemplateAlarmManager = 289;
constexpr UINT kBmpAlarmImages = 7107;
// The image numbers are the cell positions in the strip that AlarmStrip draws, so the order must
// be the same in both places.
constexpr int kImageActivated = 0;
constexpr int kImageScreened = 1;
constexpr int kImageSeenHit = 2;
constexpr int kImageNewHit = 3;
constexpr UINT kRefreshMs = 500;
constexpr const char* kStartText = "启动预警";
constexpr const char* kStopText = "关闭预警";
constexpr const char* kShowConditionsText = "显示条件";
constexpr const char* kHideConditionsText = "隐藏条件";

// The state as the user sees it. ChangeTable stops the host for a moment without touching this
// flag, so the buttons and status texts do not flicker to stopped.
std::atomic<bool> g_running{false};
CDlgAlarmMan* g_instance = nullptr;

DialogTemplate ManagerTemplate() {
    DialogTemplate t = DialogHead(kTemplateAlarmManager, "预警",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | WS_MINIMIZEBOX, 342, 250);
    const std::uint32_t list = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    t.items = {
        Control("", kIdAlarmConditions, WC_LISTVIEW, list, 7, 7, 268, 100),
        Control("", kIdAlarmHits, WC_LISTVIEW, list, 7, 113, 268, 130),
        PushButton("新增条件", kIdAlarmAdd, 282, 7, 53, 14),
        PushButton("修改条件", kIdAlarmModify, 282, 25, 53, 14),
        PushButton("删除条件", kIdAlarmDelete, 282, 43, 53, 14),
        PushButton(kHideConditionsText, kIdAlarmToggleConditions, 282, 61, 53, 14),
        PushButton("预警分析", kIdAlarmAnalysis, 282, 113, 53, 14),
        PushButton("删除预警", kIdAlarmDeleteHit, 282, 131, 53, 14),
        PushButton("设置...", kIdAlarmSettings, 282, 149, 53, 14),
        PushButton(kStartText, kIdAlarmStartStop, 282, 201, 53, 14),
        PushButton("关闭窗口", IDCANCEL, 282, 229, 53, 14),
    };
    return t;
}

// 16 x 16 cells: a bell (activated), a crossed bell (screened), a grey flag (seen), a red flag
// (new), on white, the transparent colour.
PixelImage AlarmStrip() {
    constexpr std::uint32_t kWhite = 0xFFFFFFFF, kGold = 0xFFD4A017, kBlack = 0xFF000000, kGrey = 0xFF808080,
                            kRed = 0xFFE00000;
    PixelImage image;
    image.width = 64;
    image.height = 16;
    image.pixels.assign(64 * 16, kWhite);
    // Clips to the cell, so a shape cannot run into its neighbour. The four cells share one row of
    // 64 pixels: cell 2, x 4, y 3 is pixel 3 * 64 + 36 = 228.
    auto set = [&](int cell, int x, int y, std::uint32_t c) {
        if (x >= 0 && x < 16 && y >= 0 && y < 16) image.pixels[std::size_t(y) * 64 + std::size_t(cell * 16 + x)] = c;
    };
    for (int cell = 0; cell < 2; ++cell) {
        for (int y = 3; y <= 11; ++y) {
            // The bell grows by one pixel on either side every two rows: row 3 covers x 7 to 8 and
            // row 11 covers x 3 to 12, as wide as the black rim in row 12.
            const int half = 1 + (y - 3) / 2;
            for (int x = 8 - half; x <= 7 + half; ++x) set(cell, x, y, cell == 0 ? kGold : kGrey);
        }
        for (int x = 3; x <= 12; ++x) set(cell, x, 12, kBlack);
        set(cell, 7, 13, kBlack);
        set(cell, 8, 13, kBlack);
        set(cell, 7, 2, kBlack);
        set(cell, 8, 2, kBlack);
    }
    for (int i = 2; i <= 13; ++i) {
        set(1, i, i, kRed);
        set(1, i + 1, i, kRed);
    }
    for (int cell = 2; cell < 4; ++cell) {
        for (int y = 2; y <= 14; ++y) set(cell, 4, y, kBlack);
        // The cloth is a pennant with its tip in the middle: rows 2 and 8 end at x 9, row 5 at x
        // 12.
        for (int y = 2; y <= 8; ++y)
            for (int x = 5; x <= 12 - (y > 5 ? y - 5 : 5 - y); ++x) set(cell, x, y, cell == 2 ? kGrey : kRed);
    }
    return image;
}

// Both parts are needed: Activate arms a condition even while alarms are stopped, and a condition
// that has fired can be disarmed while the others still run.
std::string StatusText(const CAdvancedAlarmData& condition) {
    return condition.Is(kAlarmArmed) && g_running ? "预警中..." : "预警停止";
}

// A block's name stands for its members; the number of instruments is shown for a condition
// without a block.
std::string StockText(const CAdvancedAlarmData& condition) {
    if (!condition.blockName.empty()) return condition.blockName;
    return base::Format("%d支股票", int(condition.instruments.size()));
}

// Null when there is no host window or it no longer exists; OpenAnalysis then takes the manager
// itself as the parent.
Window* HostWindowObject() {
    const HWND host = GetHostWindow();
    return host != 0 && ::ui::IsWindow(host) ? Window::FromHandle(host) : nullptr;
}

// The editor a new manager starts with. AddCondition and ModifySelected reach it through editor_
// and take over the edit when it returns true, which here means the dialog was closed with OK.
class DefaultConditionEditor : public AlarmConditionEditor {
  public:
    bool Edit(Window* parent, CAdvancedAlarmData* condition, StockUserInfo* preset, bool add) override {
        CDlgAlarmSet dialog(parent, condition, preset, parent ? parent->GetSafeHwnd() : 0,
                            add ? CDlgAlarmSet::kAdd : CDlgAlarmSet::kModify);
        return dialog.DoModal() == IDOK;
    }
};

}  // namespace

bool IsAlarmRunning() { return g_running; }

// The date as one number, 5 March 2024 being 20240305; RebuildTable passes it on to the table's
// builder.
int32_t TodayNumber() {
    const base::LocalTime now = base::LocalTimeNow();
    return now.year * 10000 + now.month * 100 + now.day;
}

// Asks the host for its record of an instrument and checks the answer: a record with another
// market or code counts as not found and gives null. The host gets the address of a local copy, so
// the caller's key cannot change. The result is the host's pointer and is not freed here.
StockUserInfo* LookUpHostInstrument(const CodeInfo& key) {
    CodeInfo asked = key;
    auto* found = UnpackPtr<StockUserInfo>(SendHostRequest(kRequestInstrument, PackPtr(&asked)));
    if (found == nullptr) return nullptr;
    if (found->codeInfo.marketType != key.marketType || found->GetCode() != key.GetCode()) return nullptr;
    return found;
}

// Must have run before the dialog is created or the images are loaded, since both are looked up by
// id. The constructor and AlarmImages each call it, and the flag lets the work happen once.
void RegisterAlarmResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        AddDialogTemplate(LibraryResources(), ManagerTemplate());
        LibraryResources()->AddBitmap(kBmpAlarmImages, AlarmStrip());
        RegisterAlarmDialogTemplates();
        RegisterAlarmAnalysisTemplate();
    });
}

ImageList* AlarmImages() {
    RegisterAlarmResources();
    // Made at the first call and shared by later ones. A failure is remembered too: later calls
    // give null without another try, and OnInitDialog then leaves the lists without images.
    static ImageList* list = [] {
        auto* made = new ImageList;  // lives as long as the process
        ResourceScope resources(LibraryResources());
        if (!made->Create(kBmpAlarmImages, 16, 3, RGB(255, 255, 255))) {
            delete made;
            return static_cast<ImageList*>(nullptr);
        }
        return made;
    }();
    return list;
}

CDlgAlarmMan::CDlgAlarmMan()
    : conditionFile_(GetAppSubDirectory(kSubDirSetting) + "AlarmCondition.dat"),
      hitFile_(GetAppSubDirectory(kSubDirSetting) + "AlarmInfo.dat"),
      editor_(std::make_unique<DefaultConditionEditor>()) {
    RegisterAlarmResources();
}

// Destroy has already cleared the pointer when it deletes the manager. The comparison matters for
// an object that goes another way, such as one whose creation failed in Ensure, which must not
// clear somebody else's pointer.
CDlgAlarmMan::~CDlgAlarmMan() {
    if (g_instance == this) g_instance = nullptr;
}

CDlgAlarmMan* CDlgAlarmMan::Instance() { return g_instance; }

// Gives the one manager, creating it at the first call. g_instance is set after Create has
// succeeded, so a failure frees the object, returns null and lets the next call try again. Without
// `show` a new window is not shown here, but it already takes the host's messages.
CDlgAlarmMan* CDlgAlarmMan::Ensure(Window* parent, bool show) {
    if (g_instance == nullptr) {
        auto manager = std::make_unique<CDlgAlarmMan>();
        ResourceScope resources(LibraryResources());
        if (!manager->Create(kTemplateAlarmManager, parent)) return nullptr;
        g_instance = manager.release();
    }
    if (show) g_instance->ShowWindow(SW_SHOWNORMAL);
    return g_instance;
}

// The order matters. The host is stopped first because it works on table_, which is cleared and
// freed below. The files are written while the conditions and hits still exist, and the window
// goes before its object. Close saves the conditions alone, so the hits reach their file here.
void CDlgAlarmMan::Destroy() {
    CDlgAlarmMan* manager = g_instance;
    if (manager == nullptr) return;
    g_instance = nullptr;
    if (g_running) SendHostRequest(kAlarmHostStop, 0);
    g_running = false;
    if (manager->GetSafeHwnd()) manager->KillTimer(reinterpret_cast<std::uintptr_t>(manager));
    // Conditions, fire counts and edits made since the last close would be lost otherwise.
    manager->SaveConditions();
    WriteAlarmHits(manager->hitFile_, manager->options_, manager->hits_);
    manager->table_.clear();
    if (manager->GetSafeHwnd()) manager->DestroyWindow();
    delete manager;
}

bool CDlgAlarmMan::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SendHostRequest(kAlarmHostRegister, LPARAM(m_hWnd));
    conditionList_.SubclassDlgItem(kIdAlarmConditions, this);
    hitList_.SubclassDlgItem(kIdAlarmHits, this);
    images_ = AlarmImages();
    for (ListCtrl* list : {&conditionList_, &hitList_}) {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
        if (images_ != nullptr) list->SetImageList(images_, LVSIL_SMALL);
        // Removes columns from the front until none is left, so the inserts below start from an
        // empty header.
        while (list->DeleteColumn(0)) {
        }
    }
    const char* conditionColumns[] = {"预警条件", "预警类型", "预警股票", "预警次数", "预警状态"};
    const int conditionWidths[] = {70, 70, 70, 70, 100};
    for (int i = 0; i < 5; ++i) conditionList_.InsertColumn(i, conditionColumns[i], LVCFMT_CENTER, conditionWidths[i]);
    const char* hitColumns[] = {"预警代码", "预警条件", "预警时间(月-日 时:分)", "现价/盈亏"};
    const int hitWidths[] = {70, 70, 140, 70};
    for (int i = 0; i < 4; ++i) hitList_.InsertColumn(i, hitColumns[i], LVCFMT_CENTER, hitWidths[i]);

    // The table is derived from the conditions, so they are read first. The lookup turns stored
    // instrument keys into the host's records.
    ReadAlarmConditions(conditionFile_, LookUpHostInstrument, &conditions_);
    RebuildTable();
    // The file's options are read into a copy and taken over when there was a file; without one
    // the defaults of options_ stand.
    uint16_t options = options_;
    if (ReadAlarmHits(hitFile_, &options, &hits_) != AlarmFileResult::kMissing) options_ = options;
    FillHits();
    FillConditions();
    for (int id : {kIdAlarmDelete, kIdAlarmModify, kIdAlarmDeleteHit}) GetDlgItem(id)->EnableWindow(false);
    // The object's address serves as the timer id. WindowProc compares with the same value, and
    // Destroy kills the timer by it.
    SetTimer(reinterpret_cast<std::uintptr_t>(this), kRefreshMs, nullptr);
    SelectCondition(0);
    return true;
}

// Refills the whole list, row i for condition i. That drops the highlighted row but not
// selectedCondition_, so callers that want a row marked call SelectCondition afterwards. Does
// nothing before the window exists.
void CDlgAlarmMan::FillConditions() {
    if (!conditionList_.GetSafeHwnd()) return;
    conditionList_.DeleteAllItems();
    for (int i = 0; i < int(conditions_.size()); ++i) {
        const CAdvancedAlarmData& c = *conditions_[size_t(i)];
        conditionList_.InsertItem(i, c.name.c_str(), c.Is(kAlarmActivated) ? kImageActivated : kImageScreened);
        conditionList_.SetItemText(i, 1, c.TypeText().c_str());
        conditionList_.SetItemText(i, 2, StockText(c).c_str());
        conditionList_.SetItemText(i, 3, base::Format("%d", c.fireCount).c_str());
        conditionList_.SetItemText(i, 4, StatusText(c).c_str());
        conditionList_.SetItemData(i, std::uintptr_t(i));
    }
}

// Adds the hit at the end of the list. Because hits are appended in the order of hits_, a row
// number is also the hit's index, which the click and delete handlers depend on.
void CDlgAlarmMan::AppendHitRow(int index) {
    const AlarmDisplayData& hit = *hits_[size_t(index)];
    const int row = hitList_.GetItemCount();
    hitList_.InsertItem(row, hit.code.GetCode().c_str(), (hit.flags & kAlarmHitNew) ? kImageNewHit : kImageSeenHit);
    hitList_.SetItemText(row, 1, hit.conditionName.c_str());
    hitList_.SetItemText(row, 2, AlarmTimeText(hit.time).c_str());
    // The record holds no price: the column shows the hit's time number.
    hitList_.SetItemText(row, 3, base::Format("%d", hit.time).c_str());
    hitList_.SetItemData(row, std::uintptr_t(index));
}

void CDlgAlarmMan::FillHits() {
    if (!hitList_.GetSafeHwnd()) return;
    hitList_.DeleteAllItems();
    for (int i = 0; i < int(hits_.size()); ++i) AppendHitRow(i);
}

// Needed after a condition is added, removed or edited, since the table's entries are addressed by
// the condition's index. As the host may be reading the table, callers run this inside ChangeTable
// or while alarms are stopped.
void CDlgAlarmMan::RebuildTable() { BuildAlarmCalcTable(conditions_, &table_, TodayNumber()); }

// Runs `change` with the host stopped and starts it again afterwards if alarms were running. When
// the change leaves the table empty there is nothing to calculate and the host stays stopped,
// while g_running remains true; a condition added later then starts it again.
template <typename Change>
void CDlgAlarmMan::ChangeTable(Change change) {
    // The host returns from the stop only when its thread is idle, so the table may change.
    const bool running = g_running;
    if (running) SendHostRequest(kAlarmHostStop, 0);
    change();
    if (running && !table_.empty()) SendHostRequest(kAlarmHostStart, PackPtr(&table_));
}

void CDlgAlarmMan::SaveConditions() { WriteAlarmConditions(conditionFile_, conditions_); }

// Marks the row and makes it the current condition. An index outside the list is ignored and
// leaves selectedCondition_ as it was, so calling it with 0 on an empty list does no harm.
void CDlgAlarmMan::SelectCondition(int index) {
    if (index < 0 || index >= conditionList_.GetItemCount()) return;
    selectedCondition_ = index;
    conditionList_.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    conditionList_.SetSelectionMark(index);
    conditionList_.EnsureVisible(index, false);
}

void CDlgAlarmMan::SelectHit(int index) {
    if (index < 0 || index >= hitList_.GetItemCount()) return;
    selectedHit_ = index;
    hitList_.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The condition buttons need the focus in the condition list and stopped alarms; the hit button
// needs the focus in the other list and a valid hit, and works while alarms run.
void CDlgAlarmMan::UpdateRowButtons(bool conditionsFocused) {
    const bool rowButtons = conditionsFocused && ValidCondition() && !g_running;
    GetDlgItem(kIdAlarmDelete)->EnableWindow(rowButtons);
    GetDlgItem(kIdAlarmModify)->EnableWindow(rowButtons);
    GetDlgItem(kIdAlarmDeleteHit)->EnableWindow(!conditionsFocused && selectedHit_ >= 0 &&
                                                selectedHit_ < int(hits_.size()));
}

// Edits a fresh condition and, after OK, appends it and rebuilds the table under ChangeTable, so
// this also works while alarms run. The host can call for it while the window is hidden; focus and
// row are therefore set when the window is visible. After a cancel the former row is marked again,
// or the first if that one is gone.
void CDlgAlarmMan::AddCondition(StockUserInfo* preset) {
    GetDlgItem(kIdAlarmDelete)->EnableWindow(false);
    GetDlgItem(kIdAlarmModify)->EnableWindow(false);
    auto condition = std::make_unique<CAdvancedAlarmData>();
    const int previous = selectedCondition_;
    if (editor_->Edit(this, condition.get(), preset, true)) {
        ChangeTable([&] {
            conditions_.push_back(std::move(condition));
            RebuildTable();
        });
        FillConditions();
        if (IsWindowVisible()) {
            SetFocus();
            SelectCondition(int(conditions_.size()) - 1);
        }
    } else if (IsWindowVisible()) {
        SetFocus();
        SelectCondition(previous >= 0 && previous < int(conditions_.size()) ? previous : 0);
    }
    UpdateRowButtons(true);
}

void CDlgAlarmMan::ModifySelected() {
    // The editor changes the condition in place and the table is rebuilt without ChangeTable,
    // which is why this is refused while alarms run.
    if (g_running || !ValidCondition()) return;
    const int index = selectedCondition_;
    if (editor_->Edit(this, conditions_[size_t(index)].get(), nullptr, false)) {
        RebuildTable();
        FillConditions();
    }
    SetFocus();
    SelectCondition(index);
}

void CDlgAlarmMan::DeleteSelected() {
    if (!ValidCondition()) return;
    const int index = selectedCondition_;
    ChangeTable([&] {
        conditions_.erase(conditions_.begin() + index);
        RebuildTable();
    });
    FillConditions();
    // The same index now belongs to the condition that followed. Of three conditions, deleting
    // index 1 selects the former third; deleting index 2 goes back to 0.
    SelectCondition(index < int(conditions_.size()) ? index : 0);
    // SelectCondition ignores an empty list and would leave the deleted index in place.
    if (conditions_.empty()) selectedCondition_ = -1;
}

void CDlgAlarmMan::DeleteSelectedHit() {
    if (selectedHit_ < 0 || selectedHit_ >= int(hits_.size())) return;
    hits_.erase(hits_.begin() + selectedHit_);
    // The hits behind the deleted one have moved up by one, so the rows are filled anew to keep
    // row and index equal.
    FillHits();
    selectedHit_ = -1;
    GetDlgItem(kIdAlarmDeleteHit)->EnableWindow(false);
}

void CDlgAlarmMan::DeleteAllHits() {
    hits_.clear();
    hitList_.DeleteAllItems();
    selectedHit_ = -1;
}

// Arms the activated conditions, marks their table entries active and hands the table to the host.
// Flags and entries are set before the start request so that the host begins with the right ones.
// With an empty table no request goes out, yet alarms count as running, and ChangeTable starts the
// host once a condition is added.
void CDlgAlarmMan::Start() {
    SetDlgItemText(kIdAlarmStartStop, kStopText);
    if (!table_.empty()) {
        // The page frame that runs the calculation is told where its hits go.
        SendHostRequest(kAlarmHostRegister, LPARAM(m_hWnd));
        for (size_t i = 0; i < conditions_.size() && i < table_.size(); ++i) {
            CAdvancedAlarmData& c = *conditions_[i];
            const bool on = c.Is(kAlarmActivated);
            // Screened conditions lose a leftover armed bit here, so the status column does not
            // show them as watching.
            c.flags = on ? uint16_t(c.flags | kAlarmArmed) : uint16_t(c.flags & ~kAlarmArmed);
            table_[i]->active = on ? 1 : 0;
        }
        SendHostRequest(kAlarmHostStart, PackPtr(&table_));
    }
    // Set before the refill, because StatusText reads it.
    g_running = true;
    FillConditions();
    // OpenSettings writes periods and sounds straight into the table without stopping the host, so
    // it is barred while alarms run.
    GetDlgItem(kIdAlarmSettings)->EnableWindow(false);
}

// Stops the host and its sound before the table entries are changed. The armed bits go but the
// activated ones stay, so the next Start arms the same conditions again.
void CDlgAlarmMan::Stop() {
    SetDlgItemText(kIdAlarmStartStop, kStartText);
    SendHostRequest(kAlarmHostStop, 0);
    SendHostRequest(kAlarmHostStopSound, 0);
    g_running = false;
    for (size_t i = 0; i < conditions_.size(); ++i) {
        conditions_[i]->flags &= uint16_t(~kAlarmArmed);
        if (i < table_.size()) table_[i]->active = 0;
    }
    FillConditions();
    GetDlgItem(kIdAlarmSettings)->EnableWindow(true);
}

// Switches one condition, or all of them for a negative index; an index past the end is ignored.
// Condition flags and table entries change together while the host is stopped, so it does not see
// a half-made change. This alone does not start alarms.
void CDlgAlarmMan::Activate(int index, bool on) {
    if (index >= int(conditions_.size())) return;
    ChangeTable([&] {
        for (int i = 0; i < int(conditions_.size()); ++i) {
            if (index >= 0 && i != index) continue;
            CAdvancedAlarmData& c = *conditions_[size_t(i)];
            const uint16_t bits = kAlarmActivated | kAlarmArmed;
            c.flags = on ? uint16_t(c.flags | bits) : uint16_t(c.flags & ~bits);
            if (size_t(i) < table_.size()) table_[size_t(i)]->active = on ? 1 : 0;
        }
    });
    FillConditions();
}

// Hides or shows the condition list with its three buttons and lets the hit list take or return
// the room; the hit list's lower edge stays put.
void CDlgAlarmMan::ToggleConditions() {
    Window* hitsWindow = GetDlgItem(kIdAlarmHits);
    Rect conditionsRect, hitsRect;
    conditionList_.GetWindowRect(&conditionsRect);
    ScreenToClient(&conditionsRect);
    hitsWindow->GetWindowRect(&hitsRect);
    ScreenToClient(&hitsRect);
    const bool show = !conditionsShown_;
    for (int id : {kIdAlarmConditions, kIdAlarmAdd, kIdAlarmModify, kIdAlarmDelete})
        GetDlgItem(id)->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // A hidden window keeps its rectangle, so the place of the condition list is still known when
    // it comes back. With conditions from 10 to 160 and hits ending at 360, hiding gives the hits
    // top 10 and height 350, showing gives top 168 and height 192.
    const int top = show ? conditionsRect.bottom + 8 : conditionsRect.top;
    hitsWindow->MoveWindow(hitsRect.left, top, hitsRect.Width(), hitsRect.bottom - top);
    SetDlgItemText(kIdAlarmToggleConditions, show ? kHideConditionsText : kShowConditionsText);
    conditionsShown_ = show;
}

// Needs a current condition and a marked row, as the dialog edits that condition. The dialog works
// on conditions_; after OK the period and sound are copied into the table, because it is not
// rebuilt here.
void CDlgAlarmMan::OpenSettings() {
    if (!ValidCondition() || conditionList_.GetSelectedCount() == 0) {
        ui::MessageBox(m_hWnd, "请先选择一个预警条件!", "提示...", MB_OK | MB_ICONINFORMATION);
        return;
    }
    CDlgAlarmParamSet dialog(&conditions_, selectedCondition_, options_, this);
    if (dialog.DoModal() != IDOK) return;
    // With a shared sound all table entries are brought up to date; otherwise the selected one is
    // enough, and the others keep their period and sound.
    if (dialog.sharedSound) {
        options_ |= kAlarmSharedSound;
        for (size_t i = 0; i < conditions_.size() && i < table_.size(); ++i) {
            table_[i]->period = GetAlarmPeriod();
            table_[i]->soundFile = conditions_[i]->soundFile;
        }
    } else {
        options_ &= uint16_t(~kAlarmSharedSound);
        if (size_t(selectedCondition_) < table_.size()) {
            table_[size_t(selectedCondition_)]->period = GetAlarmPeriod();
            table_[size_t(selectedCondition_)]->soundFile = conditions_[size_t(selectedCondition_)]->soundFile;
        }
    }
    options_ = dialog.keepHits ? uint16_t(options_ | kAlarmKeepHits) : uint16_t(options_ & ~kAlarmKeepHits);
    conditionList_.SetFocus();
    SelectCondition(selectedCondition_);
}

// The dialog works on hits_ itself and not on a copy, and it is modal, so the list outlives it. A
// null name shows the hits of all conditions.
void CDlgAlarmMan::OpenAnalysis(const std::string* conditionName) {
    Window* host = HostWindowObject();
    CDlgAlarmAnalysis dialog(&hits_, host ? host : this, conditionName);
    dialog.DoModal();
}

// Hides the window and keeps the object, so Ensure can show it again with its conditions and hits.
// g_running is not changed, and hits reported while hidden are still recorded. The focus goes to
// the host before the window vanishes.
void CDlgAlarmMan::Close() {
    SaveConditions();
    SendHostRequest(kAlarmHostStop, 1);
    if (const HWND host = GetHostWindow(); host != 0 && ::ui::IsWindow(host)) ui::SetFocus(host);
    ShowWindow(SW_HIDE);
}

void CDlgAlarmMan::OnCancel() { Close(); }

// Showing refills both lists, which picks up what changed while the window was hidden, and marks
// the first condition. Hiding counts the hits as seen: their new bit goes, and the next showing
// draws them with the grey flag.
void CDlgAlarmMan::OnShown(bool shown) {
    if (shown) {
        FillConditions();
        FillHits();
        if (!conditions_.empty()) {
            SetFocus();
            SelectCondition(0);
        }
        return;
    }
    for (auto& hit : hits_) hit->flags &= uint16_t(~kAlarmHitNew);
}

// Records a hit the host reports and returns the condition's flags, from which the host can tell
// whether it is still armed; -1 rejects a report without a matching condition. The index must come
// from the current table, since it is used directly on conditions_.
LRESULT CDlgAlarmMan::OnHit(AlarmDisplayData* report) {
    if (report == nullptr || report->conditionIndex < 0 || report->conditionIndex >= int(conditions_.size()))
        return -1;
    CAdvancedAlarmData* condition = conditions_[size_t(report->conditionIndex)].get();
    if (condition == nullptr) return -1;
    report->conditionName = condition->name;
    // The list keeps its own copy, so the host's report need not live beyond this call. The name
    // was filled in before the copy and is therefore in both.
    auto hit = std::make_unique<AlarmDisplayData>(*report);
    if (hit->description.empty()) hit->description = condition->CombinedText();
    hits_.push_back(std::move(hit));
    AppendHitRow(int(hits_.size()) - 1);
    ++condition->fireCount;
    // Without the keep-watching bit a condition fires once: it is disarmed here, before the flags
    // are returned, while it stays activated for the next Start.
    if (!condition->Is(kAlarmKeepWatching)) condition->flags &= uint16_t(~kAlarmArmed);
    FillConditions();
    return LRESULT(condition->flags);
}

// Adds an instrument to the current condition: 0 when added, 1 when it was already there, -1
// without an instrument or a valid condition. Another record with the same market, code and name
// counts as the same instrument.
LRESULT CDlgAlarmMan::OnAddInstrument(StockUserInfo* stock) {
    if (stock == nullptr || !ValidCondition()) return -1;
    CAdvancedAlarmData& condition = *conditions_[size_t(selectedCondition_)];
    for (const StockUserInfo* held : condition.instruments)
        if (held == stock || (held->codeInfo.marketType == stock->codeInfo.marketType &&
                              held->GetCode() == stock->GetCode() && held->GetName() == stock->GetName()))
            return 1;
    // Condition and table entry get the same pointer while the host is stopped, which saves a
    // rebuild. The instrument itself is not copied, so its record must stay alive as long as they
    // use it.
    ChangeTable([&] {
        condition.instruments.push_back(stock);
        if (size_t(selectedCondition_) < table_.size()) table_[size_t(selectedCondition_)]->instruments.push_back(stock);
    });
    FillConditions();
    return 0;
}

// Answers the requests that arrive as the host's compileData message. The meaning of the return
// value depends on the request, and lParam is a packed pointer or, for the selection, a plain
// index. An unknown request gives 1.
LRESULT CDlgAlarmMan::OnCompileData(WPARAM type, LPARAM lParam) {
    switch (type) {
        case kAlarmMsgHit:
            return OnHit(UnpackPtr<AlarmDisplayData>(lParam));
        case kAlarmMsgAddInstrument:
            return OnAddInstrument(UnpackPtr<StockUserInfo>(lParam));
        case kAlarmMsgAddCondition: {
            auto* stock = UnpackPtr<StockUserInfo>(lParam);
            if (stock == nullptr) return -1;
            // Opens the modal editor, so the sender waits until the user is done. The answer is 1
            // after a cancel as well.
            AddCondition(stock);
            return 1;
        }
        case kAlarmMsgSelect:
            selectedCondition_ = int(lParam);
            return 1;
        // 1 for a name in use, 0 for a free one and -1 for a null or empty one. Case is ignored,
        // as in the search by name below.
        case kAlarmMsgNameExists: {
            const auto* name = UnpackPtr<const std::string>(lParam);
            if (name == nullptr || name->empty()) return -1;
            for (const auto& c : conditions_)
                if (base::EqualsNoCase(c->name, *name)) return 1;
            return 0;
        }
        case kAlarmMsgShow:
            ShowWindow(SW_SHOWNORMAL);
            return 1;
        case kAlarmMsgStart:
            Activate(selectedCondition_, true);
            Start();
            return 1;
        case kAlarmMsgAnalysis: {
            const auto* name = UnpackPtr<const std::string>(lParam);
            if (name == nullptr) return 0;
            OpenAnalysis(name);
            return 1;
        }
        // Looks the condition up by name and switches the first match; 0 tells the sender that
        // there was no name or no such condition.
        case kAlarmMsgActivate:
        case kAlarmMsgScreen: {
            const auto* name = UnpackPtr<const std::string>(lParam);
            if (name == nullptr) return 0;
            for (int i = 0; i < int(conditions_.size()); ++i) {
                if (!base::EqualsNoCase(conditions_[size_t(i)]->name, *name)) continue;
                Activate(i, type == kAlarmMsgActivate);
                return 1;
            }
            return 0;
        }
        default:
            return 1;
    }
}

// The entries that start alarms or change conditions are grey while alarms run, and the stop entry
// is grey while they do not, matching the guards of the buttons.
void CDlgAlarmMan::ShowConditionMenu() {
    HMENU menu = CreatePopupMenu();
    const bool running = g_running;
    const UINT whileStopped = running ? MF_GRAYED : 0;
    AppendMenu(menu, MF_STRING | whileStopped, kCmdAlarmStart, "启动预警");
    AppendMenu(menu, MF_STRING | (running ? 0 : MF_GRAYED), kCmdAlarmStop, "关闭预警");
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING | whileStopped, kCmdAlarmModify, "修改预警条件");
    AppendMenu(menu, MF_STRING | whileStopped, kCmdAlarmAdd, "增加预警条件");
    AppendMenu(menu, MF_STRING | whileStopped, kCmdAlarmDelete, "删除预警条件");
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING, kCmdAlarmClose1, "关闭窗口");
    Point cursor;
    GetCursorPos(&cursor);
    // The chosen entry comes back to this window as a command, so OnCommand handles menu and
    // buttons alike.
    ui::TrackPopupMenu(menu, TPM_LEFTBUTTON, cursor.x, cursor.y, m_hWnd);
    DestroyMenu(menu);
}

void CDlgAlarmMan::ShowHitMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, kCmdAlarmDeleteHit, "删除");
    AppendMenu(menu, MF_STRING, kCmdAlarmDeleteAllHits, "删除全部");
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING, kCmdAlarmClose2, "关闭窗口");
    Point cursor;
    GetCursorPos(&cursor);
    ui::TrackPopupMenu(menu, TPM_LEFTBUTTON, cursor.x, cursor.y, m_hWnd);
    DestroyMenu(menu);
}

// Buttons and menu entries for the same action share a case. Ids that are not the manager's own go
// to the base class.
bool CDlgAlarmMan::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (int(LOWORD(wParam))) {
        case kIdAlarmAdd:
        case kCmdAlarmAdd:
            AddCondition(nullptr);
            return true;
        case kIdAlarmModify:
        case kCmdAlarmModify:
            ModifySelected();
            return true;
        case kIdAlarmDelete:
        case kCmdAlarmDelete:
            DeleteSelected();
            return true;
        case kIdAlarmDeleteHit:
        case kCmdAlarmDeleteHit:
            DeleteSelectedHit();
            return true;
        case kCmdAlarmDeleteAllHits:
            DeleteAllHits();
            return true;
        case kIdAlarmStartStop:
            if (g_running)
                Stop();
            else
                Start();
            return true;
        case kCmdAlarmStart:
            // The menu's start means the current condition: it is activated first, because Start
            // arms activated conditions alone. The button calls Start without this and leaves
            // screened conditions out.
            Activate(selectedCondition_, true);
            Start();
            return true;
        case kCmdAlarmStop:
            Stop();
            return true;
        case kCmdAlarmActivateAll:
        case kCmdAlarmScreenAll:
            // The -1 makes Activate cover all conditions; the low word tells which of the two
            // commands came.
            Activate(-1, LOWORD(wParam) == kCmdAlarmActivateAll);
            return true;
        case kCmdAlarmActivateCurrent:
        case kCmdAlarmScreenCurrent:
            if (ValidCondition()) Activate(selectedCondition_, LOWORD(wParam) == kCmdAlarmActivateCurrent);
            return true;
        case kIdAlarmToggleConditions:
            ToggleConditions();
            return true;
        case kIdAlarmAnalysis:
            OpenAnalysis(nullptr);
            return true;
        case kIdAlarmSettings:
            OpenSettings();
            return true;
        case IDCANCEL:
        case kCmdAlarmClose1:
        case kCmdAlarmClose2:
            Close();
            return true;
        default:
            return CTavBaseDialog::OnCommand(wParam, lParam);
    }
}

bool CDlgAlarmMan::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = UnpackPtr<const NMHDR>(lParam);
    if (header == nullptr) return CTavBaseDialog::OnNotify(wParam, lParam, result);
    const bool conditions = header->idFrom == std::uintptr_t(kIdAlarmConditions);
    const bool hits = header->idFrom == std::uintptr_t(kIdAlarmHits);
    if (!conditions && !hits) return CTavBaseDialog::OnNotify(wParam, lParam, result);
    int item = -1;
    // Click notifications carry the row in a longer structure. Other codes may come with the plain
    // header, where reading the row would go past its end, so the list is asked for its selected
    // row instead.
    if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK)
        item = UnpackPtr<const NMITEMACTIVATE>(lParam)->iItem;
    else
        item = (conditions ? conditionList_ : hitList_).GetNextItem(-1, LVNI_SELECTED);
    switch (header->code) {
        case NM_CLICK:
        case NM_SETFOCUS:
            if (conditions) {
                // A click beside the rows gives -1 and keeps the current condition.
                if (item >= 0) selectedCondition_ = item;
            } else if (item >= 0) {
                selectedHit_ = item;
            }
            UpdateRowButtons(conditions);
            return true;
        case NM_DBLCLK:
            if (conditions && item >= 0) {
                selectedCondition_ = item;
                ModifySelected();
            } else if (hits && item >= 0 && item < int(hits_.size())) {
                // A double click on a hit sends its instrument to the host. The record is local
                // and points at the code inside hits_, so both are valid for the length of this
                // block.
                WizardResultData shown;
                shown.Reset();
                shown.SetCode(&hits_[size_t(item)]->code);
                SendHostMessage(GetHostMessages().compileDragData, GetHostMessages().compileDragData, PackPtr(&shown));
            }
            return true;
        case NM_RCLICK:
            if (conditions) {
                if (item >= 0) selectedCondition_ = item;
                ShowConditionMenu();
            } else {
                if (item >= 0) selectedHit_ = item;
                ShowHitMenu();
            }
            return true;
        default:
            return CTavBaseDialog::OnNotify(wParam, lParam, result);
    }
}

// The host's message number is known at run time, so it is compared before the fixed messages and
// cannot be a case label.
LRESULT CDlgAlarmMan::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetHostMessages().compileData) return OnCompileData(wParam, lParam);
    if (message == WM_TIMER && wParam == reinterpret_cast<std::uintptr_t>(this)) {
        // Shows the progress in the title, taking the first table entry's cycle count for the
        // whole table. The count is loaded atomically, and the title is left alone while the
        // window is hidden or the table is empty.
        if (!table_.empty() && IsWindowVisible())
            SetWindowText(base::Format("预警管理 - 共进行%d次计算", table_[0]->cycleCount.load()));
        return 0;
    }
    if (message == WM_SHOWWINDOW) {
        // The base class handles the message first, then OnShown refills the lists or marks the
        // hits as seen; the base class's result is what goes back.
        const LRESULT r = CTavBaseDialog::WindowProc(message, wParam, lParam);
        OnShown(wParam != 0);
        return r;
    }
    return CTavBaseDialog::WindowProc(message, wParam, lParam);
}
