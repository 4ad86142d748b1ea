/*
 * Checks that the shared window messages get consecutive ids in the order of their table, starting
 * at 0xC000, because some code works out one id from another. Registration runs once in a test
 * environment, ahead of every test, since a name registered earlier would shift the ids.
 */
#include "shell/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/message_queue.h"

namespace {

// The program registers the table before anything else; here the environment does, before any
// test of this executable can register a name.
class RegisterFirst : public ::testing::Environment {
  public:
    void SetUp() override { consecutive = shell::RegisterSuiteMessages(); }
    // Static, so that a test can read the result without the environment object.
    static inline bool consecutive = false;
};
// Added while the globals are set up, which is before the tests run; the test library then owns
// the object.
const auto* const kRegisterFirst = ::testing::AddGlobalTestEnvironment(new RegisterFirst);

using shell::SuiteMessage;

TEST(SuiteMessages, TableGetsConsecutiveIdsFromTheFirstRegisteredIdInOrder) {
    ASSERT_TRUE(RegisterFirst::consecutive);
    EXPECT_EQ(shell::SuiteMessageId(SuiteMessage::kCommData), 0xC000u);
    for (std::size_t i = 0; i < shell::kSuiteMessageNames.size(); ++i) {
        const auto id = shell::SuiteMessageId(static_cast<SuiteMessage>(i));
        EXPECT_EQ(id, 0xC000u + i) << shell::kSuiteMessageNames[i];
        EXPECT_EQ(ui::GetRegisteredMessageName(id), std::string(shell::kSuiteMessageNames[i]));
    }
}

TEST(SuiteMessages, IdsTheLibrariesDeriveLandOnTheRightMessages) {
    // "Compile Update Data" - 1 must be "Compile Data".
    EXPECT_EQ(shell::SuiteMessageId(SuiteMessage::kCompileUpdateData) - 1,
              shell::SuiteMessageId(SuiteMessage::kCompileData));
    EXPECT_EQ(shell::SuiteMessageId(SuiteMessage::kCommData), 0xC000u);
    // Index 8 in the table; 0xC017 is index 23.
    EXPECT_EQ(shell::SuiteMessageId(SuiteMessage::kGetTavMain), 0xC008u);
    EXPECT_EQ(shell::SuiteMessageId(SuiteMessage::kUserPlus6), 0xC017u);
}

TEST(SuiteMessages, ALibraryRegisteringANameLaterGetsTheSameIdWhateverItsCase) {
    // Names are compared without regard to case, so no new id is given out.
    EXPECT_EQ(ui::RegisterWindowMessage("compile drag data"),
              shell::SuiteMessageId(SuiteMessage::kCompileDragData));
    EXPECT_EQ(ui::RegisterWindowMessage("TAV Comm Data"),
              shell::SuiteMessageId(SuiteMessage::kCommData));
    // Registering again changes nothing.
    EXPECT_TRUE(shell::RegisterSuiteMessages());
    // An unknown name gets an id behind the table.
    const ui::UINT fresh = ui::RegisterWindowMessage("A name of nobody's table");
    EXPECT_GT(fresh, shell::SuiteMessageId(SuiteMessage::kUserPlus6));
}

}  // namespace
