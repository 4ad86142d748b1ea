// The ex-rights windows in the program: the list of an instrument's events, the event editor
// run by script inside its modal loop, marks switching events, the imports of .PWR and .FIN
// files, and the page frame told of every change.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/calendar.h"
#include "common/finance_data.h"
#include "data_ui/ex_rights_dialogs.h"
#include "frame/page_view.h"
#include "frame_fixture.h"
#include "ui/keys.h"
#include "pages/ex_rights_opener.h"
#include "data_tools_fixture.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "testing/timer_script.h"
#include "ui/commctrl.h"
#include "ui/common_dialogs.h"
#include "ui/frame.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

using datatoolstest::Script;

const CodeInfo kStock(0x1101, "600000");

// A page frame that keeps the "Compile Update Data" it is told.
class UpdateFrame : public ui::FrameWnd {
  public:
    std::vector<ui::LPARAM> updates;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == shell::SuiteMessageId(shell::SuiteMessage::kCompileUpdateData)) {
            updates.push_back(l);
            return 0;
        }
        return ui::FrameWnd::WindowProc(m, w, l);
    }
    void PostNcDestroy() override {}
};

class RecordingView : public frametest::FakeView {
  public:
    RecordingView() : FakeView(1) {}
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> updates;
    void OnFormulaUpdate(ui::WPARAM w, ui::LPARAM l) override { updates.push_back({w, l}); }
};

// An event file: head, one group per code, 20-byte events (time, bonus, rights, price,
// dividend), each group ended by -1.
std::string PwrFile(const char* code, const std::vector<std::pair<int, float>>& events) {
    std::string bytes(12, '\0');
    std::string group(16, '\0');
    std::memcpy(group.data() + 2, code, std::strlen(code));
    bytes += group;
    for (const auto& [date, bonus] : events) {
        std::tm day{};
        day.tm_year = date / 10000 - 1900;
        day.tm_mon = date / 100 % 100 - 1;
        day.tm_mday = date % 100;
        day.tm_hour = 12;
        const int32_t time = int32_t(std::mktime(&day));
        const float values[4] = {bonus, 0, 0, 0};
        bytes.append(reinterpret_cast<const char*>(&time), 4);
        bytes.append(reinterpret_cast<const char*>(values), 16);
    }
    const int32_t end = -1;
    bytes.append(reinterpret_cast<const char*>(&end), 4);
    return bytes;
}

ChuQuanData Event(int date, float bonus, float dividend) {
    ChuQuanData e{};
    e.flag = 1;
    e.date = date;
    e.bonusRatio = bonus;
    e.dividend = dividend;
    ComputeExRightsTerms(&e);
    return e;
}

class ExRightsTest : public datatoolstest::DataToolsTest {
  protected:
    void SetUp() override {
        DataToolsTest::SetUp();
        FreeExRightsMap(true);
        LoadExRightsFile("");  // an empty map of events
        frame_ = UseFrame(std::make_unique<UpdateFrame>());
    }
    void TearDown() override {
        DataToolsTest::TearDown();
        FreeExRightsMap(true);
    }
    void Store(const std::vector<ChuQuanData>& events) {
        std::shared_ptr<ExRightsArray> array = FindExRightsData(&kStock);
        ASSERT_NE(array, nullptr);
        for (const ChuQuanData& e : events) array->push_back(std::make_shared<ChuQuanData>(e));
    }
    // The modeless window as the chart's "高级复权" opens it.
    CDlgFinanceData* Open() {
        if (!OpenExRightsDialog(kStock, main_)) return nullptr;
        Pump();
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kFinanceEventList))
                return dynamic_cast<CDlgFinanceData*>(ui::Window::FromHandle(h));
        return nullptr;
    }
    static std::vector<int> Dates() {
        std::vector<int> dates;
        ExRightsArray events;
        GetExRightsData(&kStock, &events);
        for (const ExRightsEvent& e : events) dates.push_back(e->date);
        return dates;
    }
    static std::string Row(CDlgFinanceData* list, int row) {
        std::string text;
        for (int c = 0; c < 5; ++c) text += (c ? "|" : "") + list->Events()->GetItemText(row, c);
        return text;
    }
    // The event editor, once up, gets the date and the values per ten shares and is closed
    // with OK; `check` runs on it first.
    static void WhenEditorUp(int date, const char* bonus, const char* dividend,
                             std::function<void(ui::HWND)> check = nullptr) {
        auto editor = [] {
            for (ui::HWND h : ui::GetTopLevelWindows())
                if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kExRightBonus)) return h;
            return ui::HWND(0);
        };
        Script::Get().WaitFirst([editor] { return editor() != 0; });
        Script::Get().Then([=] {
            const ui::HWND h = editor();
            if (check) check(h);
            ui::SYSTEMTIME day;
            day.wYear = uint16_t(date / 10000);
            day.wMonth = uint16_t(date / 100 % 100);
            day.wDay = uint16_t(date % 100);
            if (date) ui::SendMessage(ui::GetDlgItem(h, kExRightDate), ui::DTM_SETSYSTEMTIME, ui::GDT_VALID, ui::PackPtr(&day));
            ui::SetDlgItemText(h, kExRightBonus, bonus);
            ui::SetDlgItemText(h, kExRightDividend, dividend);
            ui::SendMessage(h, ui::WM_COMMAND, ui::IDOK, 0);
        });
    }
    UpdateFrame* frame_ = nullptr;
};

TEST(ExRightsTextTest, NumbersAndTermsOfAnEvent) {
    const struct {
        double value;
        const char* text;
    } numbers[] = {{1.5, "1.5"}, {10, "10"}, {0, ""}, {0.55f * 10, "5.5"}, {2.0f * 0.1f * 10, "2"}, {12.345, "12.345"}};
    for (const auto& n : numbers) EXPECT_EQ(FormatExRightsNumber(n.value), n.text) << n.value;

    ChuQuanData e = Event(20240305, 0.5f, 0.2f);
    EXPECT_FLOAT_EQ(e.factor, 1.5f);
    EXPECT_FLOAT_EQ(e.cashTerm, -0.2f);
    e = Event(20240305, 0, 0.3f);
    EXPECT_FLOAT_EQ(e.factor, 1.0f);
}

TEST_F(ExRightsTest, TheListAddsChangesAndDeletesEventsAndTellsThePageFrame) {
    Store({Event(20220610, 1.0f, 0), Event(20240610, 0.55f, 0.1f)});
    CDlgFinanceData* list = Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetWindowText(), "高级复权");
    EXPECT_EQ(list->GetDlgItemText(kFinanceCodeText), "600000");
    ASSERT_EQ(list->Events()->GetItemCount(), 2);
    EXPECT_EQ(Row(list, 0), "2022/06/10|10|||");
    EXPECT_EQ(Row(list, 1), "2024/06/10|5.5|||1");
    EXPECT_EQ(list->Events()->GetItemImage(0), 1);  // applied

    // A new event dated between the two goes between them, in the list and in the map.
    WhenEditorUp(20230315, "5", "2");
    list->OnAdd();
    EXPECT_EQ(Dates(), (std::vector<int>{20220610, 20230315, 20240610}));
    ASSERT_EQ(list->Events()->GetItemCount(), 3);
    EXPECT_EQ(Row(list, 1), "2023/03/15|5|||2");
    ASSERT_EQ(frame_->updates.size(), 1u);
    ExRightsArray events;
    GetExRightsData(&kStock, &events);
    EXPECT_EQ(frame_->updates[0], ui::PackPtr(events[1].get()));
    EXPECT_FLOAT_EQ(events[1]->factor, 1.5f);
    EXPECT_FLOAT_EQ(events[1]->cashTerm, -0.2f);
    Picture(list->GetSafeHwnd(), "ex_rights_list");

    // The same date again, or nothing but a date, adds nothing.
    WhenEditorUp(20230315, "3", "");
    list->OnAdd();
    WhenEditorUp(20230320, "", "");
    list->OnAdd();
    EXPECT_EQ(Dates().size(), 3u);
    EXPECT_EQ(frame_->updates.size(), 1u);

    // A date after today keeps the editor open; the user then cancels.
    boxAnswer = ui::IDNO;
    const int today = GetCurrentDateLong();
    int tomorrow = today + 1;
    if (tomorrow % 100 > 28) tomorrow = (today / 100 + 1) * 100 + 1;  // any later day will do
    if (tomorrow / 100 % 100 == 13) tomorrow = (today / 10000 + 1) * 10000 + 101;
    WhenEditorUp(tomorrow, "1", "", nullptr);
    Script::Get().Then([&] {
        ui::HWND editor = 0;
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kExRightBonus)) editor = h;
        EXPECT_NE(editor, ui::HWND(0)) << "the editor closed";
        if (editor) {
            Picture(editor, "ex_rights_editor");
            ui::SendMessage(editor, ui::WM_COMMAND, ui::IDCANCEL, 0);
        }
    });
    list->OnAdd();
    EXPECT_EQ(boxes, std::vector<std::string>{"对不起，您不能选择还没有到来的时间！请选择有效的时间..."});
    EXPECT_EQ(Dates().size(), 3u);

    // Changing the selected event keeps its date; its row and terms follow.
    list->Events()->SetItemState(2, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    WhenEditorUp(0, "10", "5", [](ui::HWND editor) {
        EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(editor, kExRightDate)));
        EXPECT_EQ(ui::GetDlgItemText(editor, kExRightBonus), "5.5");
    });
    list->OnModify();
    GetExRightsData(&kStock, &events);
    EXPECT_EQ(events[2]->date, 20240610);
    EXPECT_FLOAT_EQ(events[2]->bonusRatio, 1.0f);
    EXPECT_FLOAT_EQ(events[2]->factor, 2.0f);
    EXPECT_EQ(Row(list, 2), "2024/06/10|10|||5");
    EXPECT_EQ(frame_->updates.size(), 2u);

    // A row unmarked by the space key switches its event off.
    list->Events()->SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list->Events()->SetSelectionMark(0);
    list->Events()->SendMessage(ui::WM_KEYDOWN, ui::VK_SPACE, 0);
    EXPECT_EQ(events[0]->flag, 0);
    EXPECT_EQ(frame_->updates.size(), 3u);

    // Deleting asks first; Cancel keeps the event.
    boxes.clear();
    boxAnswer = ui::IDCANCEL;
    list->Events()->SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    list->OnDelete();
    EXPECT_EQ(Dates().size(), 3u);
    boxAnswer = ui::IDOK;
    list->OnDelete();
    EXPECT_EQ(Dates(), (std::vector<int>{20220610, 20240610}));
    EXPECT_EQ(list->Events()->GetItemCount(), 2);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, "您确认要删除该项数据吗(Y/N)？")));
    EXPECT_EQ(frame_->updates.size(), 4u);

    // Asking again for another instrument shows it in the same window.
    const CodeInfo other(0x1101, "600004");
    EXPECT_TRUE(OpenExRightsDialog(other, main_));
    EXPECT_EQ(list->GetDlgItemText(kFinanceCodeText), "600004");
    EXPECT_EQ(list->Events()->GetItemCount(), 0);
    ui::SendMessage(list->GetSafeHwnd(), ui::WM_COMMAND, ui::IDOK, 0);
    Pump();
}

TEST_F(ExRightsTest, ImportsReplaceTheEventsOnlyWhenTheFileGivesSome) {
    Store({Event(20220610, 1.0f, 0)});
    CDlgFinanceData* list = Open();
    ASSERT_NE(list, nullptr);

    // A file without events loses nothing that was shown.
    chosenPath = dir_ + "broken.PWR";
    ASSERT_TRUE(base::AtomicReplaceFile(chosenPath, std::string(7, 'x')));
    list->OnImportExRights();
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(fileCalls[0].title, "引入数据");
    EXPECT_EQ(fileCalls[0].defExt, "PWR");
    EXPECT_EQ(boxes, std::vector<std::string>{"导入了 0 组除权数据!"});
    EXPECT_EQ(Dates(), std::vector<int>{20220610});
    EXPECT_EQ(list->Events()->GetItemCount(), 1);
    EXPECT_TRUE(frame_->updates.empty());

    // A file with events replaces them and the list shows the new ones.
    boxes.clear();
    chosenPath = dir_ + "new.PWR";
    ASSERT_TRUE(base::AtomicReplaceFile(chosenPath, PwrFile("600000", {{20230101, 0.3f}, {20240202, 0.2f}})));
    list->OnImportExRights();
    EXPECT_EQ(boxes, std::vector<std::string>{"导入了 1 组除权数据!"});
    EXPECT_EQ(Dates(), (std::vector<int>{20230101, 20240202}));
    ASSERT_EQ(list->Events()->GetItemCount(), 2);
    EXPECT_EQ(Row(list, 0), "2023/01/01|3|||");
    EXPECT_EQ(frame_->updates.size(), 2u);  // the old events went, the new came

    // A finance file: the count it gave is shown.
    boxes.clear();
    chosenPath = dir_ + "none.FIN";
    list->OnImportFinance();
    EXPECT_EQ(fileCalls.back().defExt, "FIN");
    EXPECT_EQ(boxes, std::vector<std::string>{"导入了 0 组财务数据!"});
    // A cancelled choice does nothing.
    boxes.clear();
    chosenPath.clear();
    list->OnImportExRights();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExRightsTest, AViewSwitchesEveryEventOfAnInstrument) {
    RecordingView view;
    EXPECT_EQ(ApplyExRightsToView(nullptr, &kStock, 1), 3);
    EXPECT_EQ(ApplyExRightsToView(&view, nullptr, 1), -1);
    EXPECT_EQ(ApplyExRightsToView(&view, &kStock, 1), -2);
    Store({Event(20220610, 1.0f, 0), Event(20240610, 0.5f, 0)});
    EXPECT_EQ(ApplyExRightsToView(&view, &kStock, 0), 0);
    ExRightsArray events;
    GetExRightsData(&kStock, &events);
    EXPECT_EQ(events[0]->flag, 0);
    EXPECT_EQ(events[1]->flag, 0);
    ASSERT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(view.updates[0].first, shell::SuiteMessageId(shell::SuiteMessage::kCompileUpdateData) - 1);
}

}  // namespace
