// The alarm manager against a host window: conditions added, started, hit, stopped, kept in their
// files across a restart (also without closing the manager), and the add-to-alarm dialog.
#include <gtest/gtest.h>

#include "base/file.h"
#include "formula/select_condition.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "ui/resources.h"
#include "selection/alarm_analysis.h"
#include "selection/alarm_manager.h"
#include "selection/alarm_set_dialogs.h"
#include "selection/union_file.h"
#include "selection_test_support.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

using selection_test::MakeStock;

// Fills a new condition as a user would in the condition dialog.
class EditorDouble : public AlarmConditionEditor {
  public:
    // These instruments go into each condition the double fills in, ahead of any preset one.
    explicit EditorDouble(std::vector<StockUserInfo*> stocks) : stocks_(std::move(stocks)) {}
    // False plays a cancelled dialog: Edit then returns before it touches the condition.
    bool accept = true;
    uint16_t flags = kAlarmDefaultFlags;
    std::string name = "MACD系统";
    int edits = 0;
    // Only an add fills the condition. An edit of an existing one is accepted without a change, so
    // a test that needs other contents must set them itself. A preset instrument is appended
    // without a check for a duplicate.
    bool Edit(ui::Window*, CAdvancedAlarmData* condition, StockUserInfo* preset, bool add) override {
        ++edits;
        if (!accept) return false;
        if (add) {
            condition->name = name;
            condition->flags = flags;
            auto single = std::make_unique<SingleSelCondition>();
            single->formulaName = "MACD";
            single->kind = 2;
            single->comparison.op = 8;
            single->period = kSelPeriodDay;
            condition->SetSingleCondition(std::move(single));
            condition->instruments = stocks_;
            if (preset) condition->instruments.push_back(preset);
        }
        return true;
    }

  private:
    std::vector<StockUserInfo*> stocks_;
};

// Each test gets its own program folder, host window and captured message boxes. The manager is a
// single shared instance reached through static calls, so TearDown has to destroy it or its
// conditions would leak into the next test.
class AlarmManager : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        RegisterLibraryMessages();
        // Conditions hold raw pointers into this vector, so it must not grow or be reassigned
        // while a manager is alive.
        host_.stocks = {MakeStock(0x6100, "Au9999", "黄金9999"), MakeStock(0x6100, "Ag(T+D", "白银延期"),
                        MakeStock(0x6100, "Au(T+D", "黄金延期")};
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP, 0, 0, 400, 300, 0, 0));
        SetHostWindow(host_.GetSafeHwnd());
        // Message boxes are answered with OK at once and their texts kept, so no test waits for a
        // user and the last text can be checked.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return ui::IDOK;
        });
        // The alarm period is global state that other tests change, hence the reset before each
        // test.
        SetAlarmPeriod(kAlarmPeriodDefault);
    }
    void TearDown() override {
        // The manager goes first, while the host window, the message box hook and the folder still
        // exist, because destroying it writes its files. The pump at the end handles what the
        // destruction left in the queue.
        CDlgAlarmMan::Destroy();
        ui::test::SetMessageBoxHook(nullptr);
        SetHostWindow(0);
        ui::test::PumpUntilIdle(100);
    }
    // Creates the manager, or fetches the existing one, and puts the editor double in place of the
    // real dialog. The manager owns the double; editor_ is just a view of it, so after Destroy it
    // must not be used until Open has run again.
    CDlgAlarmMan* Open(bool show = true) {
        CDlgAlarmMan* manager = CDlgAlarmMan::Ensure(nullptr, show);
        EXPECT_NE(manager, nullptr);
        auto editor = std::make_unique<EditorDouble>(std::vector<StockUserInfo*>{&host_.stocks[0]});
        editor_ = editor.get();
        manager->SetEditor(std::move(editor));
        return manager;
    }
    // Plays the host reporting a hit. The report lives on the stack, which works because
    // SendMessage returns only after the manager has handled it. The return value is the manager's
    // answer: the condition's flags, or -1 when the report is refused.
    ui::LRESULT Hit(CDlgAlarmMan* manager, int condition, const char* code) {
        AlarmDisplayData report;
        report.time = MakeAlarmTime(12, 28, 10, 15);
        report.code = CodeInfo(0x6100, code);
        report.conditionIndex = condition;
        return ui::SendMessage(manager->GetSafeHwnd(), GetHostMessages().compileData, kAlarmMsgHit,
                               ui::PackPtr(&report));
    }
    selection_test::ProgramFolder folder_;
    selection_test::FakeHost host_;
    ui::ResourceScope resources_{LibraryResources()};
    EditorDouble* editor_ = nullptr;
    std::vector<std::string> boxes_;
};

TEST_F(AlarmManager, AConditionStartsTheHostsCalculationAndRecordsItsHits) {
    CDlgAlarmMan* manager = Open();
    EXPECT_EQ(host_.Codes().front(), 28u) << "registered as the window that gets hits";
    EXPECT_EQ(ui::HWND(host_.requests.front().lParam), manager->GetSafeHwnd());

    // The first condition is added without the keep-watching bit and the second with it, so the
    // same kind of hit can be seen to end one and leave the other armed.
    editor_->flags = kAlarmDefaultFlags & ~kAlarmKeepWatching;
    manager->AddCondition(nullptr);
    editor_->flags = kAlarmDefaultFlags;
    editor_->name = "KDJ系统";
    manager->AddCondition(nullptr);
    ASSERT_EQ(manager->conditions().size(), 2u);
    EXPECT_EQ(manager->conditionList().GetItemText(0, 1), "MACD");
    // The count is 1 because the double supplies one stock and no preset was passed to
    // AddCondition.
    EXPECT_EQ(manager->conditionList().GetItemText(0, 2), "1支股票");

    host_.requests.clear();
    manager->SendMessage(ui::WM_COMMAND, kIdAlarmStartStop, 0);
    // Starting registers the window again (28) before it asks for the calculation (25). The order
    // matters to the next check, which takes the table from the second request.
    ASSERT_EQ(host_.Codes(), (std::vector<ui::WPARAM>{28, 25}));
    // The host receives the address of the manager's own table, not a copy, so the table must stay
    // in place while the host calculates.
    EXPECT_EQ(ui::UnpackPtr<AlarmCalcTable>(host_.requests[1].lParam), &manager->table());
    EXPECT_EQ(manager->GetDlgItemText(kIdAlarmStartStop), "关闭预警");
    EXPECT_EQ(manager->conditionList().GetItemText(0, 4), "预警中...");
    EXPECT_TRUE(IsAlarmRunning());

    // Without "keep watching" the hit ends the condition's run; with it the condition stays armed.
    const ui::LRESULT first = Hit(manager, 0, "Au9999");
    EXPECT_EQ(first & kAlarmKeepWatching, 0);
    EXPECT_NE(first & kAlarmSound, 0) << "the host plays the sound";
    EXPECT_EQ(manager->conditions()[0]->fireCount, 1);
    EXPECT_EQ(manager->conditionList().GetItemText(0, 4), "预警停止");
    EXPECT_NE(Hit(manager, 1, "Au9999") & kAlarmKeepWatching, 0);
    EXPECT_NE(Hit(manager, 1, "Au9999") & kAlarmKeepWatching, 0);
    EXPECT_EQ(manager->conditionList().GetItemText(1, 4), "预警中...");
    // The counter follows the two hits just sent to condition 1; the hit on condition 0 does not
    // enter it.
    EXPECT_EQ(manager->conditionList().GetItemText(1, 3), "2");
    // Index 5 lies beyond the two conditions, and the next line sends no report at all. Both are
    // refused with -1 and leave no hit behind, which is why the list below holds 3 entries: one
    // for condition 0 and two for condition 1.
    EXPECT_EQ(Hit(manager, 5, "Au9999"), -1);
    EXPECT_EQ(ui::SendMessage(manager->GetSafeHwnd(), GetHostMessages().compileData, kAlarmMsgHit, 0), -1);

    ASSERT_EQ(manager->hits().size(), 3u);
    // Hits are kept in order of arrival, so the entry of the first condition stands at index 0.
    EXPECT_EQ(manager->hits()[0]->conditionName, "MACD系统");
    EXPECT_EQ(manager->hitList().GetItemText(0, 0), "Au9999");
    // The report's time is the number 12281015, that is month, day, hour and minute in two digits
    // each, shown without a year.
    EXPECT_EQ(manager->hitList().GetItemText(0, 2), "12-28 10:15");
    EXPECT_EQ(manager->hitList().GetItemImage(0), 3) << "a new hit";
    selection_test::Picture(manager->GetSafeHwnd(), "alarm_manager");

    // A change while running stops the host's thread first and starts it again afterwards.
    host_.requests.clear();
    manager->Activate(0, false);
    EXPECT_EQ(host_.Codes(), (std::vector<ui::WPARAM>{26, 25}));
    // The parameter of request 26 tells its cases apart: 0 here for a stop of the calculation, 1
    // when the manager is closed, as a later test checks.
    EXPECT_EQ(host_.requests[0].lParam, 0);
    // The table is rebuilt between stop and start, so the host's next run already sees the
    // condition as inactive.
    EXPECT_EQ(manager->table()[0]->active, 0);

    host_.requests.clear();
    manager->SendMessage(ui::WM_COMMAND, kIdAlarmStartStop, 0);
    // A stop by the user adds request 29 after 26. The short stop around a change sends 26 alone,
    // since the calculation starts again right away.
    EXPECT_EQ(host_.Codes(), (std::vector<ui::WPARAM>{26, 29}));
    EXPECT_FALSE(IsAlarmRunning());
    EXPECT_EQ(manager->conditionList().GetItemText(1, 4), "预警停止");

    // Hiding marks every hit seen.
    manager->ShowWindow(ui::SW_HIDE);
    EXPECT_EQ(manager->hits()[0]->flags & kAlarmHitNew, 0);
}

TEST_F(AlarmManager, ConditionsCountsAndHitsSurviveARestartAlsoWithoutClosingTheManager) {
    // The manager is created hidden here; conditions, hits and files must work without its window
    // being shown.
    CDlgAlarmMan* manager = Open(false);
    manager->AddCondition(nullptr);
    manager->Start();
    Hit(manager, 0, "Au9999");
    // The message for adding an instrument carries no condition and goes to the selected one, so
    // condition 0 is selected first.
    manager->OnCompileData(kAlarmMsgSelect, 0);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgAddInstrument, ui::PackPtr(&host_.stocks[1])), 0);
    // The same instrument again is answered with 1 and not stored twice: the list stays at two,
    // the editor's stock and this one.
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgAddInstrument, ui::PackPtr(&host_.stocks[1])), 1);
    EXPECT_EQ(manager->table()[0]->instruments.size(), 2u);
    // The program ends: the tear-down writes both files.
    CDlgAlarmMan::Destroy();
    EXPECT_TRUE(base::File::Exists(folder_.setting + "AlarmCondition.dat"));
    EXPECT_TRUE(base::File::Exists(folder_.setting + "AlarmInfo.dat"));

    manager = Open();
    ASSERT_EQ(manager->conditions().size(), 1u);
    EXPECT_EQ(manager->conditions()[0]->fireCount, 1);
    // Comparing pointers is intended: after loading, the instruments must be the host's own
    // records again, in their old order, not copies with equal codes.
    EXPECT_EQ(manager->conditions()[0]->instruments,
              (std::vector<StockUserInfo*>{&host_.stocks[0], &host_.stocks[1]}));
    ASSERT_EQ(manager->hits().size(), 1u);
    // Image 2 marks a seen hit and 3 a new one. The hit was new when the program ended, so the
    // change comes from storing it.
    EXPECT_EQ(manager->hitList().GetItemImage(0), 2) << "hits read back are seen";
    EXPECT_EQ(manager->hitList().GetItemText(0, 1), "MACD系统");
    EXPECT_FALSE(IsAlarmRunning()) << "alarms start stopped";
}

TEST_F(AlarmManager, TheManagersMessagesAnswerAsTheirCallersExpect) {
    CDlgAlarmMan* manager = Open();
    // Start with no conditions: the button turns, the host is not asked.
    host_.requests.clear();
    manager->Start();
    EXPECT_EQ(manager->GetDlgItemText(kIdAlarmStartStop), "关闭预警");
    EXPECT_TRUE(host_.Codes().empty());
    manager->Stop();

    manager->AddCondition(nullptr);
    // The name in lower case must find "MACD系统": names are compared without regard to case.
    const std::string other = "macd系统";
    const std::string none = "KDJ";
    const std::string empty;
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgNameExists, ui::PackPtr(&other)), 1);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgNameExists, ui::PackPtr(&none)), 0);
    // An empty name and a null pointer give -1, which callers can tell from 0, a usable name that
    // no condition has.
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgNameExists, ui::PackPtr(&empty)), -1);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgNameExists, 0), -1);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgScreen, ui::PackPtr(&other)), 1);
    // Screening is by name and clears the activated bit, and the list image follows to 1. The
    // condition itself stays in the list.
    EXPECT_FALSE(manager->conditions()[0]->Is(kAlarmActivated));
    EXPECT_EQ(manager->conditionList().GetItemImage(0), 1);
    // An unknown name is answered with 0, the same value the name query gives for no match.
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgActivate, ui::PackPtr(&none)), 0);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgAddInstrument, 0), -1);
    EXPECT_EQ(manager->OnCompileData(kAlarmMsgAnalysis, 0), 0);
    // A message code the manager does not know gives 1, not the -1 used for bad parameters.
    EXPECT_EQ(manager->OnCompileData(99, 0), 1);

    // A cancelled add leaves the list as it was; a delete keeps a valid selection.
    editor_->accept = false;
    // The double refuses the edit, so the condition created for it must be dropped again and the
    // count stays 1.
    manager->AddCondition(nullptr);
    EXPECT_EQ(manager->conditions().size(), 1u);
    manager->SelectCondition(0);
    manager->DeleteSelected();
    EXPECT_TRUE(manager->conditions().empty());

    // Settings need a selected condition.
    manager->OpenSettings();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "请先选择一个预警条件!");

    // Closing hides the manager, writes the conditions and tells the host's list.
    host_.requests.clear();
    manager->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    EXPECT_FALSE(manager->IsWindowVisible());
    EXPECT_EQ(host_.Codes(), std::vector<ui::WPARAM>{26});
    EXPECT_EQ(host_.requests[0].lParam, 1);
    // The file is written even though no condition is left; otherwise deleted conditions would
    // return at the next start.
    EXPECT_TRUE(base::File::Exists(folder_.setting + "AlarmCondition.dat"));
}

TEST_F(AlarmManager, TheAddToAlarmDialogJoinsTheHostsInstrumentToTheChosenCondition) {
    CDlgAlarmMan* manager = Open();
    manager->AddCondition(nullptr);
    // This is the instrument the host currently shows; the dialog takes it from there and not
    // through its constructor.
    host_.page = {&host_.stocks[2]};
    CDlgAddStockToAlarm dialog(manager, &host_);
    ASSERT_TRUE(dialog.Create(7110, &host_));
    EXPECT_EQ(dialog.GetWindowText(), "将股票黄金延期(Au(T+D)加入预警");
    ASSERT_EQ(dialog.list().GetItemCount(), 1);
    EXPECT_FALSE(dialog.GetDlgItem(ui::IDOK)->IsWindowEnabled());
    dialog.ClickRow(0);
    EXPECT_TRUE(dialog.GetDlgItem(ui::IDOK)->IsWindowEnabled());
    // The first join gives 0 and the repeated one 1. The condition then holds two instruments: the
    // editor's stock 0 and the host's stock 2.
    EXPECT_EQ(dialog.Join(), 0);
    EXPECT_EQ(dialog.Join(), 1);
    EXPECT_EQ(manager->conditions()[0]->instruments.size(), 2u);
    selection_test::Picture(dialog.GetSafeHwnd(), "add_to_alarm");
    dialog.DestroyWindow();

    // An instrument the host does not know (it answers its default record) is not joined.
    StockUserInfo unknown = MakeStock(0x6100, "XX0000", "无");
    host_.page = {&unknown};
    CDlgAddStockToAlarm second(manager, &host_);
    ASSERT_TRUE(second.Create(7110, &host_));
    second.ClickRow(0);
    // 2 stands apart from 1, so the dialog can tell an unknown instrument from one that is already
    // in the condition.
    EXPECT_EQ(second.Join(), 2);
    second.DestroyWindow();
}

TEST_F(AlarmManager, TheAnalysisFiltersByConditionStockAndDateAndExportsWhatItLists) {
    AlarmHits hits;
    // The rows are chosen to separate the filters: one name is the beginning of another, one stock
    // occurs twice, and one date lies in February. The value counts 3, 0 and 1 cover full, empty
    // and partly filled columns.
    const struct {
        const char* code;
        const char* condition;
        int32_t time;
        std::vector<double> values;
        const char* description;
    } rows[] = {
        {"Au9999", "AB", MakeAlarmTime(1, 3, 9, 5), {1, 2, 3}, "a\r\nb"},
        {"Ag(T+D", "ABC", MakeAlarmTime(1, 4, 10, 0), {}, ""},
        {"Au9999", "ABC", MakeAlarmTime(2, 1, 14, 30), {5}, ""},
    };
    for (const auto& r : rows) {
        auto hit = std::make_unique<AlarmDisplayData>();
        hit->code = CodeInfo(0x6100, r.code);
        hit->conditionName = r.condition;
        hit->time = r.time;
        hit->values = r.values;
        hit->description = r.description;
        hits.push_back(std::move(hit));
    }
    CDlgAlarmAnalysis dialog(&hits, &host_, nullptr);
    ASSERT_TRUE(dialog.Create(374, &host_));
    EXPECT_EQ(dialog.list().GetItemCount(), 3);
    EXPECT_EQ(dialog.conditionFilter().GetCount(), 3) << "所有条件, AB and ABC";
    EXPECT_EQ(dialog.stockFilter().GetCount(), 3);
    // The line break in the description becomes " ;" because a list cell has one line.
    EXPECT_EQ(dialog.list().GetItemText(0, 6), "a ;b");
    EXPECT_EQ(dialog.list().GetItemText(0, 5), "3.00");
    EXPECT_EQ(dialog.list().GetItemText(1, 3), "");
    selection_test::Picture(dialog.GetSafeHwnd(), "alarm_analysis");

    // The filter ignores case but wants the whole name: "abc" finds both ABC rows and leaves out
    // AB. The two -1 switch the date limits off.
    dialog.Fill("abc", kAllStocksText, -1, -1);
    EXPECT_EQ(dialog.rows(), (std::vector<int>{1, 2}));
    dialog.Fill(kAllConditionsText, "au9999", -1, -1);
    EXPECT_EQ(dialog.rows(), (std::vector<int>{0, 2}));
    // The time number has no year: January of any year lies in the range.
    dialog.Fill(kAllConditionsText, kAllStocksText, 1010000, 1312359);
    EXPECT_EQ(dialog.rows(), (std::vector<int>{0, 1}));

    const std::string path = folder_.setting + "alarmamalyse.txt";
    ASSERT_TRUE(dialog.ExportTo(path));
    // The export follows the rows of the last Fill, so the February hit is missing here.
    EXPECT_EQ(selection_test::ReadText(path), AlarmExportHeader() + AlarmExportLine(*hits[0]) + AlarmExportLine(*hits[1]));
    dialog.Fill("nothing", kAllStocksText, -1, -1);
    // Writing to the same path replaces the longer file; with no rows only the header remains.
    ASSERT_TRUE(dialog.ExportTo(path));
    EXPECT_EQ(selection_test::ReadText(path), AlarmExportHeader());
    dialog.DestroyWindow();
}

TEST_F(AlarmManager, TheParameterSpinWrapsAndATypedPeriodBelowOneIsOne) {
    AlarmConditions conditions;
    conditions.push_back(std::make_unique<CAdvancedAlarmData>());
    CDlgAlarmParamSet dialog(&conditions, 0, kAlarmDefaultOptions, &host_);
    ASSERT_TRUE(dialog.Create(7092, &host_));
    selection_test::Picture(dialog.GetSafeHwnd(), "alarm_parameters");
    dialog.SetDlgItemText(kIdParamPeriod, "86400");
    // The period runs from 1 to 86400 and wraps at both ends: one step up from 86400 gives 1, one
    // step down from 1 gives 86400.
    dialog.Spin(1);
    EXPECT_EQ(dialog.GetDlgItemText(kIdParamPeriod), "1");
    dialog.Spin(-1);
    EXPECT_EQ(dialog.GetDlgItemText(kIdParamPeriod), "86400");
    // Typing can get past the limits that the spin keeps, so the value is raised to 1 when OK
    // takes it over.
    dialog.SetDlgItemText(kIdParamPeriod, "0");
    dialog.SetDlgItemText(kIdParamPath, "Setting\\ring.wav");
    dialog.CheckDlgButton(kIdParamKeepHits, ui::BST_UNCHECKED);
    dialog.OnOK();
    EXPECT_EQ(GetAlarmPeriod(), 1);
    EXPECT_EQ(conditions[0]->soundFile, "Setting\\ring.wav");
    EXPECT_FALSE(dialog.keepHits);
}

TEST_F(AlarmManager, TheConditionDialogOffersTheSavedCombinedConditions) {
    UnionSelCondition saved;
    saved.name = "双金叉";
    saved.groups.push_back(std::make_unique<UnionSelConditionSub>());
    saved.groups[0]->title = "下列条件同时成立";
    // No path is given, so this goes to the default file. It must be there before the dialog is
    // created, because the tree is filled from it.
    ASSERT_TRUE(selection::StoreUnionFile({&saved}));
    CAdvancedAlarmData condition;
    CDlgAlarmSet dialog(&host_, &condition, &host_.stocks[0], 0, CDlgAlarmSet::kAdd);
    ASSERT_TRUE(dialog.Create(290, &host_));
    auto* tab = static_cast<CExpTabCtrl*>(ui::Window::FromHandle(dialog.GetDlgItem(kIdAlarmSetTree)->GetSafeHwnd()));
    ASSERT_NE(tab, nullptr);
    CTreeCtrlFormula& tree = tab->tree();
    const ui::HTREEITEM root = tree.FindRootItem("组合条件");
    ASSERT_NE(root, nullptr);
    const ui::HTREEITEM item = tree.GetChildItem(root);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(tree.GetItemText(item), "双金叉");
    tree.SelectItem(item);
    // The dialog reacts to the new selection through queued messages, so they have to run before
    // its state is checked.
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(dialog.workingKind(), CAdvancedAlarmData::kCombined);
    // The proposed alarm name is the name of the combined condition with "系统" added.
    EXPECT_EQ(dialog.GetDlgItemText(kIdAlarmSetName), "双金叉系统");
    dialog.OnOK();
    // OK hands the condition over to the caller's object, where it can be read apart from the
    // saved one.
    ASSERT_TRUE(condition.combined);
    EXPECT_EQ(condition.combined->name, "双金叉");
    EXPECT_EQ(condition.TypeText(), "组合条件");
    dialog.DestroyWindow();
}

TEST_F(AlarmManager, TheConditionDialogRefusesARepeatedInstrumentAndNamesAChosenFormula) {
    CAdvancedAlarmData condition;
    CDlgAlarmSet dialog(&host_, &condition, &host_.stocks[1], 0, CDlgAlarmSet::kAdd);
    ASSERT_TRUE(dialog.Create(290, &host_));
    EXPECT_EQ(dialog.working().size(), 1u) << "the preset instrument";
    EXPECT_FALSE(dialog.GetDlgItem(ui::IDOK)->IsWindowEnabled()) << "no name yet";
    EXPECT_TRUE(dialog.AddInstrument(&host_.stocks[0]));
    EXPECT_FALSE(dialog.AddInstrument(&host_.stocks[0]));
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.back(), "已包含股票Au9999.");
    WizardResultData unknown;
    unknown.code = CodeInfo(0x6100, "ZZ0000");
    // The wizard gives a code, not a record, so the dialog must find the instrument at the host
    // first. ZZ0000 has no record and leaves the list alone; the known one makes it three, after
    // the preset and the added stock.
    EXPECT_EQ(dialog.AddFromWizard(&unknown), -1);
    WizardResultData known;
    known.code = host_.stocks[2].codeInfo;
    EXPECT_EQ(dialog.AddFromWizard(&known), 0);
    EXPECT_EQ(dialog.working().size(), 3u);
    // Setting the text triggers the dialog's check of the name, which enables OK without further
    // input.
    dialog.SetDlgItemText(kIdAlarmSetName, "ABC系统");
    EXPECT_TRUE(dialog.GetDlgItem(ui::IDOK)->IsWindowEnabled());
    selection_test::Picture(dialog.GetSafeHwnd(), "alarm_condition");
    dialog.OnOK();
    EXPECT_EQ(condition.name, "ABC系统");
    EXPECT_EQ(condition.instruments.size(), 3u);
    dialog.DestroyWindow();
}

}  // namespace
