// The binding of the communication library: loaded by name from the program folder, off line
// when the library or an entry is missing.
#include "common/comm_binding.h"

#include <base/file.h>
#include <base/library.h>
#include <base/live_objects.h>
#include <gtest/gtest.h>

#include <memory>

#include "fakes/fake_linvora.h"
#include "temp_program_folder.h"

namespace {

// Starts without any library in the program folder; a test that needs one calls Install before it
// makes its first CApiCommunication.
class CommBindingTest : public TempProgramFolderTest {
  protected:
    // Puts a stand-in into the program folder under the library's file name.
    void Install(const char* fake) {
        ASSERT_TRUE(
            base::File::Copy(base::WinPath(std::string(FAKE_LINVORA_DIR) + "/lib" + fake + ".so"),
                             win_ + "libLinvora.so", false));
    }
    // Loads the library by the same name as the binding, so both reach the same loaded module. The
    // state returned is therefore the one that calls through the API change.
    FakeLinvoraState* Control() {
        control_.Load("Linvora");
        auto f = control_.Function<FakeLinvoraControlFn>("FakeLinvoraControl");
        return f ? f() : nullptr;
    }
    void TearDown() override {
        // The module comes from the program folder, so it is released before the base class cleans
        // up.
        control_.Free();
        TempProgramFolderTest::TearDown();
    }
    base::LoadedModule control_;
};

}  // namespace

TEST_F(CommBindingTest, WithoutTheLibraryEveryCallAnswersZeroAndStatusMinusOne) {
    // Install was not called, so there is nothing to load. Calls must still be harmless and leave
    // the buffer as it is.
    CApiCommunication api;
    EXPECT_EQ(CApiCommunication::BoundEntries(), 0);
    tagConnectParam param{};
    char buffer[8] = "x";
    EXPECT_EQ(api.CommInit("a.ini", &param), 0);
    EXPECT_EQ(api.Connect(&param), 0);
    EXPECT_EQ(api.IsConnect(1), 0);
    EXPECT_EQ(api.Disconnect(1), 0);
    EXPECT_EQ(api.SendData(1, "abc", 3), 0);
    EXPECT_EQ(api.SendFile(1, 0), 0);
    EXPECT_EQ(api.GetLastError(buffer, sizeof buffer), 0);
    EXPECT_EQ(api.SetCommOptions(0, "t", 0, 2, &param), 0);
    api.SetControlColor(2, buffer);
    EXPECT_EQ(api.GetConnectStatus(1, 0), -1);
    EXPECT_STREQ(buffer, "x");
}

TEST_F(CommBindingTest, AMissingEntryLeavesOnlyItsOperationOffline) {
    Install("fake_linvora_partial");
    CApiCommunication api;
    // The complete library, used in the next test, binds 10 entries.
    EXPECT_EQ(CApiCommunication::BoundEntries(), 8);
    FakeLinvoraState* fake = Control();
    ASSERT_NE(fake, nullptr);

    TavHandle handle = 0;
    // The library gets a key, not the address of the handle. The handle is a local variable, so
    // the key has to be revoked before the test returns.
    uint32_t key = base::RegisterLiveObject(&handle, kHandleSlotKind);
    tagConnectParam param{};
    param.handleSlot = key;
    EXPECT_EQ(api.CommInit("\\x\\Communication.ini", &param), 1);
    EXPECT_EQ(fake->profile, "\\x\\Communication.ini");
    EXPECT_EQ(api.Connect(&param), 1);
    EXPECT_EQ(handle, 100u);  // written through the slot key
    // The test plays the remote side: it sets the state that IsConnect then asks the library for.
    fake->state[handle] = kSessionOnline;
    EXPECT_EQ(api.IsConnect(handle), 1);
    // The two missing entries answer as if the library were absent.
    EXPECT_EQ(api.SendData(handle, "abc", 3), 0);
    EXPECT_EQ(api.GetConnectStatus(handle, 0), -1);
    EXPECT_TRUE(fake->sends.empty());
    base::RevokeLiveObject(key);
}

TEST_F(CommBindingTest, HoldersShareOneLoadAndTheSecondOutlivesTheFirst) {
    Install("fake_linvora");
    auto first = std::make_unique<CApiCommunication>();
    auto second = std::make_unique<CApiCommunication>();
    EXPECT_EQ(CApiCommunication::BoundEntries(), 10);
    FakeLinvoraState* fake = Control();
    ASSERT_NE(fake, nullptr);
    first.reset();
    // The answer 7 comes from the library; off line it would be 0. The second holder thus still
    // works after the first has gone.
    EXPECT_EQ(second->SetCommOptions(0, "行情-A", 0, 0x10, nullptr), 7);
    EXPECT_EQ(fake->lastOptionTitle, "行情-A");
    second->SetControlColor(1, nullptr);
    EXPECT_EQ(fake->colorCalls, 1);
    fake->state[5] = kSessionNegotiating;
    EXPECT_EQ(second->GetConnectStatus(5, 0), kSessionNegotiating);
    second.reset();
    // With the last holder gone nothing is bound any more.
    EXPECT_EQ(CApiCommunication::BoundEntries(), 0);
}
