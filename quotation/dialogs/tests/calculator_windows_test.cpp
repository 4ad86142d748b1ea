// The calculators' windows are laid over the program's other frame windows: every window they do
// not make themselves still comes from the factory below them.
#include "dialogs/calculator_windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// A bottom factory that opens no window. Each call notes its own name and answers at once, so the
// forwarding can be tested without running any dialog.
class RecordingFactory : public FrameWindowFactory {
  public:
    // The factory is handed over to the layer above it, so the names go into a set that the test
    // owns and that must outlive the factory.
    explicit RecordingFactory(std::set<std::string>* asked) : asked_(asked) {}
    int RunBlockManager(ui::Window*, int) override { return Ask("RunBlockManager"); }
    int RunIncludedStocks(ui::Window*, int) override { return Ask("RunIncludedStocks"); }
    int RunSystemSettingsSheet(ui::Window*, int) override { return Ask("RunSystemSettingsSheet"); }
    int RunIndexBarDialog(ui::Window*) override { return Ask("RunIndexBarDialog"); }
    int RunDataServerSettings() override { return Ask("RunDataServerSettings"); }
    int RunMultiPeriodInput() override { return Ask("RunMultiPeriodInput"); }
    int RunFeedback(const std::string&) override { return Ask("RunFeedback"); }
    int RunBlockCalculation() override { return Ask("RunBlockCalculation"); }
    int RunStarFieldOptions(ui::Window*) override { return Ask("RunStarFieldOptions"); }
    int RunBlockBatch() override { return Ask("RunBlockBatch"); }
    int RunInstrumentSelection(ui::Window*, uint16_t, uint16_t) override {
        return Ask("RunInstrumentSelection");
    }
    int RunRankingItems(ui::Window*) override { return Ask("RunRankingItems"); }
    // Ask returns an int, and the comparison turns its 1 into the true that the test expects.
    bool AlarmPopsUpOnTrigger() override { return Ask("AlarmPopsUpOnTrigger") != 0; }
    int RunAlarmSettingsSheet(ui::Window*, ui::Window*) override { return Ask("RunAlarmSettingsSheet"); }

  private:
    // The fixed 1 is what the test looks for: it has to come back unchanged through the layer
    // above. The set keeps a name once however often it is asked.
    int Ask(const char* name) {
        asked_->insert(name);
        return 1;
    }
    std::set<std::string>* asked_;
};

TEST(CalculatorWindows, WhatTheCalculatorsDoNotMakeComesFromTheFactoryBelow) {
    // Declared before the windows so that it is destroyed after them, since the factory inside
    // keeps a pointer to it.
    std::set<std::string> asked;
    auto windows = WithCalculatorWindows(std::make_unique<RecordingFactory>(&asked));
    // The arguments have no effect on the result, because the recording factory ignores them all.
    // From here on, each call checks one method that the calculators' layer must pass down.
    EXPECT_EQ(windows->RunBlockManager(nullptr, 2), 1);
    EXPECT_EQ(windows->RunIncludedStocks(nullptr, 2), 1);
    EXPECT_EQ(windows->RunSystemSettingsSheet(nullptr, 0), 1);
    EXPECT_EQ(windows->RunIndexBarDialog(nullptr), 1);
    EXPECT_EQ(windows->RunDataServerSettings(), 1);
    EXPECT_EQ(windows->RunMultiPeriodInput(), 1);
    EXPECT_EQ(windows->RunFeedback(""), 1);
    EXPECT_EQ(windows->RunBlockCalculation(), 1);
    EXPECT_EQ(windows->RunStarFieldOptions(nullptr), 1);
    EXPECT_EQ(windows->RunBlockBatch(), 1);
    EXPECT_EQ(windows->RunInstrumentSelection(nullptr, 512, 0), 1);
    EXPECT_EQ(windows->RunRankingItems(nullptr), 1);
    EXPECT_TRUE(windows->AlarmPopsUpOnTrigger());
    EXPECT_EQ(windows->RunAlarmSettingsSheet(nullptr, nullptr), 1);
}

}  // namespace
