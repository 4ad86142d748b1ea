// What the page frame does with the wizard's and the library's results it has windows or
// commands for: periods typed as text, a page source, a broker seat, the formula's forerunner;
// and the spot investment calculator of its command.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ui/period_switch.h"
#include "formula/shared_records.h"
#include "frame/drag_periods.h"
#include "frame/frame_windows.h"
#include "frame_fixture.h"
#include "page_frame_fixture.h"
#include "ui/win_app.h"

using frametest::FakeView;

namespace {

// A page frame that notes the commands it is sent, with what the multi-period would read then.
class CommandFrame : public CQXChildFrame {
  public:
    // One command with the state at the moment it arrived. The frame restores the prompt switch
    // after sending, so a test that looked later would miss the value the command itself saw.
    struct Command {
        ui::UINT id;
        int promptSwitch;
        int storedKind;
        std::string storedCount;
    };
    std::vector<Command> commands;
    // Returns true without calling the base class, so the frame's own command handling does not
    // run and the tests see only which commands were sent and in what order. The id is the low
    // word of wParam.
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM) override {
        ui::WinApp* app = ui::GetApp();
        // The kind is the index into keys: 0 for days, 1 for minutes, 2 for seconds. The default
        // -1 stands for nothing stored, and the range check below then leaves the count empty
        // instead of indexing outside the array.
        const int kind = app->GetProfileInt("多日线天数", "多周期类型", -1);
        const char* keys[] = {"多日线天数", "多分钟", "多秒钟"};
        std::string count = kind >= 0 && kind <= 2 ? app->GetProfileString("多日线天数", keys[kind], "") : "";
        commands.push_back({ui::UINT(wParam & 0xFFFF), MultiPeriodPromptSwitch, kind, count});
        return true;
    }
    std::vector<ui::UINT> Ids() const {
        std::vector<ui::UINT> ids;
        for (const Command& c : commands) ids.push_back(c.id);
        return ids;
    }
};

class FrameDragData : public frametest::PageFrameWindow {
  protected:
    void SetUp() override {
        PageFrameWindow::SetUp();
        // frame_ is a member of the fixture and not a heap object, so it must not delete itself
        // when its window is destroyed.
        frame_.m_bDeleteOnDestroy = false;
        ASSERT_TRUE(frame_.CreateChild("命令", ui::kFrameDefaultStyle, nullptr, main_));
    }
    // The order matters: a broker list double writes into the seat vector that the factory double
    // owns, so the list goes before the factory is replaced. The IsWindow check is for the
    // calculator test, which destroys the frame window itself.
    void TearDown() override {
        DestroyBrokerListWindow();
        DestroyInvestCalculator();
        SetFrameWindowFactory(nullptr);
        if (frame_.IsWindow()) frame_.DestroyWindow();
        PageFrameWindow::TearDown();
    }
    // Sends the result as the wizard or the library would: the kind in wParam, the record's
    // address in lParam, 0 for no record. SendMessage returns after the handling, so records on a
    // test's stack live long enough, and its return value is the frame's answer.
    ui::LRESULT Drag(ui::WPARAM kind, const void* record) {
        return frame_.SendMessage(shell::SuiteMessageId(shell::SuiteMessage::kCompileDragData), kind,
                                  record ? ui::PackPtr(record) : 0);
    }
    CommandFrame frame_;
};

TEST(DragPeriods, ALetterAndCountNameAFixedPeriodOrTheMultiPeriod) {
    struct Case {
        const char* text;
        ui::UINT command;  // 0: no period
        int multiKind;     // -1: a fixed period
        int count;
    };
    // A count with a command of its own gives that command, any other count the multi-period 29863
    // with a kind by letter. So D7 is 29861 with no kind, while D3 is 29863 with kind 0 and count
    // 3. S has no fixed period here: even S1 becomes kind 2. A small letter, a missing count and a
    // count of seven digits give no period.
    const Case cases[] = {
        {"D1", 29860, -1, 1},     {"D7", 29861, -1, 7},      {"D30", 29862, -1, 30},
        {"M0", 30049, -1, 0},     {"M1", 29855, -1, 1},      {"M5", 29856, -1, 5},
        {"M15", 29857, -1, 15},   {"M30", 29858, -1, 30},    {"M60", 29859, -1, 60},
        {"D3", 29863, 0, 3},      {"D0", 29863, 0, 0},       {"M2", 29863, 1, 2},
        {"M120", 29863, 1, 120},  {"S1", 29863, 2, 1},       {"S30", 29863, 2, 30},
        {"D15x", 29863, 0, 15},   // the count ends at its last digit
        {"X5", 0, -1, 0},         {"d7", 0, -1, 0},          {"D", 0, -1, 0},
        {"DX", 0, -1, 0},         {"", 0, -1, 0},            {"M1234567", 0, -1, 0},
    };
    for (const Case& c : cases) {
        // The length passed is that of the whole field, with the terminator counted in.
        const std::optional<PeriodChoice> period = PeriodChoiceOfText(c.text, std::strlen(c.text) + 1);
        if (c.command == 0) {
            EXPECT_FALSE(period) << c.text;
            continue;
        }
        ASSERT_TRUE(period) << c.text;
        EXPECT_EQ(period->command, c.command) << c.text;
        EXPECT_EQ(period->multiKind ? int(*period->multiKind) : -1, c.multiKind) << c.text;
        EXPECT_EQ(period->count, c.count) << c.text;
    }
    // A text without a terminator is read to the end of its field only.
    const char field[3] = {'M', '1', '5'};
    // With two characters allowed, "M15" reads as M1, which is 29855. Reading on to the 5 would
    // give 29857.
    ASSERT_TRUE(PeriodChoiceOfText(field, 2));
    EXPECT_EQ(PeriodChoiceOfText(field, 2)->command, 29855u);
    EXPECT_FALSE(PeriodChoiceOfText(nullptr, 8));
}

TEST_F(FrameDragData, APeriodTextRunsTechnicalAnalysisThenItsPeriodWithoutAskingForTheMultiPeriod) {
    WizardResultData week;
    week.kind = 0x1012;
    week.SetText("D7");
    EXPECT_EQ(Drag(0x1012, &week), 0);
    // Comparing whole vectors checks the order too: 30023 has to come before the period's command.
    EXPECT_EQ(frame_.Ids(), (std::vector<ui::UINT>{30023, 29861}));
    EXPECT_EQ(frame_.commands[1].promptSwitch, 1) << "a fixed period asks nothing anyway";

    frame_.commands.clear();
    WizardResultData seconds;
    seconds.SetText("S20");
    Drag(0x1012, &seconds);
    ASSERT_EQ(frame_.Ids(), (std::vector<ui::UINT>{30023, 29863}));
    // Recorded while the command ran. Together with the check for 1 after Drag returns, it shows
    // that the switch is lowered just around the command. The kind and count must be stored before
    // it is sent: S20 is read back as kind 2 and "20".
    EXPECT_EQ(frame_.commands[1].promptSwitch, 0) << "the command must not ask again";
    EXPECT_EQ(frame_.commands[1].storedKind, 2);
    EXPECT_EQ(frame_.commands[1].storedCount, "20");
    EXPECT_EQ(MultiPeriodPromptSwitch, 1) << "asking is back on after the command";

    frame_.commands.clear();
    WizardResultData days;
    days.SetText("D45");
    Drag(0x1012, &days);
    ASSERT_EQ(frame_.Ids(), (std::vector<ui::UINT>{30023, 29863}));
    // Kind 0 has replaced the 2 left by S20, so the count is now read from the days' key.
    EXPECT_EQ(frame_.commands[1].storedKind, 0);
    EXPECT_EQ(frame_.commands[1].storedCount, "45");

    // Another letter: the analysis page only; no record: nothing.
    frame_.commands.clear();
    WizardResultData other;
    other.SetText("Q5");
    Drag(0x1012, &other);
    Drag(0x1012, nullptr);
    // The single 30023 comes from "Q5"; the call without a record adds nothing.
    EXPECT_EQ(frame_.Ids(), std::vector<ui::UINT>{30023});
}

TEST_F(FrameDragData, APageSourceBecomesTheFramesSourceAndItsPageCodeTheCommand) {
    WizardResultData result;
    result.kind = 0x1011;
    // This number comes back as the command id. The kind and name do not fit into a command, so
    // they are read from the frame's page source.
    result.item.word = 26201;
    result.item.kind = StockSourceItem::kKindBlockByName;
    std::strcpy(result.item.name, "贵金属");
    EXPECT_EQ(Drag(0x1011, &result), 0);
    EXPECT_EQ(frame_.Ids(), std::vector<ui::UINT>{26201});
    EXPECT_EQ(frame_.GetPageSource()->kind, StockSourceItem::kKindBlockByName);
    EXPECT_STREQ(frame_.GetPageSource()->name, "贵金属");

    // No page code, no record: nothing opens and the source stays.
    WizardResultData empty;
    Drag(0x1011, &empty);
    Drag(0x1011, nullptr);
    EXPECT_EQ(frame_.commands.size(), 1u);
    EXPECT_STREQ(frame_.GetPageSource()->name, "贵金属");
}

TEST_F(FrameDragData, TheFormulasForerunnerReachesNoView) {
    FakeView view(1);
    frame_.AddPageView(&view);
    EXPECT_EQ(Drag(0x100B, nullptr), 0);
    EXPECT_TRUE(view.formulasChosen.empty());
    EXPECT_TRUE(view.wizardChoices.empty());
    EXPECT_TRUE(frame_.commands.empty());
    // The view is a local and the frame outlives it, so it has to be taken out before the test
    // ends.
    frame_.RemovePageView(&view);
}

// ---- the broker seat list and the calculator through the dialogs' factory

class BrokerListDouble : public BrokerListWindow, public ui::Window {
  public:
    explicit BrokerListDouble(std::vector<std::string>* seats) : seats_(seats) {}
    ui::Window* GetWindow() override { return this; }
    // Notes the four bytes as they came, with a "!" when the user would be told, so one list
    // checks both arguments. Comparing three bytes of "12" includes its terminator: "12" padded
    // with zeros matches, "123" does not.
    bool FindSeat(const char seat[4], bool tellUser) override {
        seats_->push_back(std::string(seat, 4) + (tellUser ? "!" : ""));
        return std::memcmp(seat, "0001", 4) == 0 || std::memcmp(seat, "12", 3) == 0;
    }
    // Keeps addresses and not copies, so a test can tell that the very same packet was passed on.
    std::vector<const uint8_t*> answers;
    void HandleCommData(const CommData& answer) override { answers.push_back(answer.data); }

  private:
    std::vector<std::string>* seats_;
};

class CalculatorDouble : public ui::Window {
  public:
    // The slot is the address of the pointer by which the calculator is known elsewhere. The
    // window clears it when it ends, so nobody keeps a pointer to a deleted object.
    explicit CalculatorDouble(ui::Window** slot) : slot_(slot) {}
    void PostNcDestroy() override {
        *slot_ = nullptr;
        // Has to come last, since slot_ is a member and is gone after it. It also means the object
        // must be made with new.
        delete this;
    }

  private:
    ui::Window** slot_;
};

class ToolWindowsDouble : public FrameWindowFactory {
  public:
    std::vector<std::string> seats;
    int brokerLists = 0;
    int calculators = 0;
    ui::Window* calculatorParent = nullptr;
    std::unique_ptr<BrokerListWindow> MakeBrokerListWindow(ui::Window* parent) override {
        ++brokerLists;
        auto list = std::make_unique<BrokerListDouble>(&seats);
        // Created without a visible style, so a visible list later means that the frame has shown
        // it.
        list->CreateEx(0, nullptr, "经纪信息", ui::WS_POPUP, 0, 0, 240, 160, parent->GetSafeHwnd(), 0);
        return list;
    }
    // Returns a plain pointer, unlike the broker list: the calculator deletes itself when its
    // window is destroyed. As a child window it ends with its parent.
    ui::Window* MakeInvestCalculator(ui::Window* parent, ui::Window** slot) override {
        ++calculators;
        calculatorParent = parent;
        auto* window = new CalculatorDouble(slot);
        window->CreateEx(0, nullptr, "投资计算器", ui::WS_CHILD, 0, 0, 200, 120, parent->GetSafeHwnd(), 0);
        return window;
    }
};

TEST_F(FrameDragData, ABrokerSeatOpensTheOneBrokerListAtThatSeatOrAnswersNotFound) {
    // Without the dialog: nothing to open.
    EXPECT_EQ(Drag(0x100D, "0001"), 0);
    auto owned = std::make_unique<ToolWindowsDouble>();
    // Ownership moves to the factory setter below; this pointer stays good until TearDown replaces
    // the factory.
    ToolWindowsDouble* dialogs = owned.get();
    SetFrameWindowFactory(std::move(owned));

    // The answers are -1 for an unknown seat, 1 for a found one and 0 when there is nothing to
    // look up or no dialog. The list is made even for the unknown seat, but stays hidden.
    EXPECT_EQ(Drag(0x100D, "9999"), -1);
    ASSERT_NE(GetBrokerListWindow(), nullptr);
    EXPECT_FALSE(GetBrokerListWindow()->GetWindow()->IsWindowVisible()) << "an unknown seat shows nothing";
    EXPECT_EQ(Drag(0x100D, "0001"), 1);
    EXPECT_TRUE(GetBrokerListWindow()->GetWindow()->IsWindowVisible());
    // The seat is four characters from a buffer that need not end there; a shorter text is
    // padded with zeros, never read past.
    const char longer[] = "000123";
    EXPECT_EQ(Drag(0x100D, longer), 1);
    EXPECT_EQ(Drag(0x100D, "12"), 1);
    EXPECT_EQ(Drag(0x100D, nullptr), 0);
    EXPECT_EQ(dialogs->brokerLists, 1) << "made once and kept";
    // Five calls reached the factory's dialog but four seats are noted, as the null one is not
    // looked up. The last string needs its length given, or it would end at the first zero.
    EXPECT_EQ(dialogs->seats, (std::vector<std::string>{"9999", "0001", "0001", std::string("12\0\0", 4)}))
        << "never with the user's message";

    // While it is visible it takes the page's answers too.
    auto* list = static_cast<BrokerListDouble*>(GetBrokerListWindow());
    uint8_t packet[16] = {0x05, 0x08};
    CommData answer;
    answer.data = packet;
    answer.length = sizeof packet;
    frame_.DistributeAnswer(answer);
    EXPECT_EQ(list->answers, std::vector<const uint8_t*>{packet}) << "the packet itself, unpacked";
    // Hidden, the list gets no more answers: the count stays at 1 after the second packet.
    list->ShowWindow(ui::SW_HIDE);
    frame_.DistributeAnswer(answer);
    EXPECT_EQ(list->answers.size(), 1u);
}

TEST_F(FrameDragData, TheCalculatorCommandKeepsOneCalculatorWhichGoesWithItsPage) {
    // CommandFrame swallows this command in OnCommand, so the rest of the test goes through page_,
    // which handles it.
    frame_.SendMessage(ui::WM_COMMAND, kCmdInvestCalculator, 0);  // the recording frame takes it
    page_->SendMessage(ui::WM_COMMAND, kCmdInvestCalculator, 0);
    EXPECT_EQ(GetInvestCalculator(), nullptr) << "no calculator without the dialog";

    auto owned = std::make_unique<ToolWindowsDouble>();
    ToolWindowsDouble* dialogs = owned.get();
    SetFrameWindowFactory(std::move(owned));
    page_->SendMessage(ui::WM_COMMAND, kCmdInvestCalculator, 0);
    ui::Window* calculator = GetInvestCalculator();
    ASSERT_NE(calculator, nullptr);
    EXPECT_TRUE(calculator->IsWindowVisible());
    EXPECT_EQ(dialogs->calculatorParent, page_.get());
    calculator->ShowWindow(ui::SW_HIDE);
    page_->SendMessage(ui::WM_COMMAND, kCmdInvestCalculator, 0);
    EXPECT_EQ(GetInvestCalculator(), calculator);
    EXPECT_TRUE(calculator->IsWindowVisible()) << "the one calculator is shown again";
    EXPECT_EQ(dialogs->calculators, 1);

    // Closed by the user: the next command makes a new one.
    calculator->DestroyWindow();
    // DestroyWindow led to PostNcDestroy, which cleared the slot and deleted the object, so
    // calculator must not be used from here on.
    EXPECT_EQ(GetInvestCalculator(), nullptr);
    page_->SendMessage(ui::WM_COMMAND, kCmdInvestCalculator, 0);
    EXPECT_EQ(dialogs->calculators, 2);
    // Another page's end leaves it; its own page's end closes it.
    frame_.DestroyWindow();
    // The second calculator is a child of page_, so the end of frame_ does not touch it, while the
    // end of page_ destroys it and clears the slot.
    EXPECT_NE(GetInvestCalculator(), nullptr);
    page_->DestroyWindow();
    EXPECT_EQ(GetInvestCalculator(), nullptr);
}

}  // namespace
