// The local disk connection: handles, control codes and the last error text.
#include "qdata/qx_disk_comm.h"

#include <base/live_objects.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdata/local_files.h"
#include "qx_disk_fixture.h"

namespace qx_disk_test {
namespace {

// Init delivers the handle through slot_: the variable is registered as a live object and param_
// carries only the key to it. Tests therefore call Init first and then pass slot_ to the other
// calls.
class DiskCommTest : public QxDiskTest {
  protected:
    void SetUp() override {
        QxDiskTest::SetUp();
        comm_ = GetDiskCommunication();
        ASSERT_NE(comm_, nullptr);
        slotKey_ = base::RegisterLiveObject(&slot_, kHandleSlotKind);
        std::memset(&param_, 0, sizeof param_);
        param_.notifyWindow = window_.GetSafeHwnd();
        param_.handleSlot = slotKey_;
    }
    // The handle goes first, while the slot's key and the base fixture's window still exist. A
    // slot of 0 means there is nothing left to release.
    void TearDown() override {
        if (slot_ != 0) comm_->ReleaseHandle(slot_);
        base::RevokeLiveObject(slotKey_);
        QxDiskTest::TearDown();
    }
    // An empty result stands for "no error", since the text is used only when GetLastError returns
    // 1.
    std::string LastError() {
        char text[64];
        return comm_->GetLastError(text, sizeof text) == 1 ? std::string(text) : std::string();
    }
    // The block only points at the packet's bytes, so the packet must outlive the call. The
    // meaning of second depends on the code: an answer flag for requests, a repeated length for
    // answers to be stored.
    int Send(uint16_t code, const std::string& packet, int second) {
        DiskSendBlock block;
        block.code = code;
        block.value = 9;
        block.length = static_cast<int32_t>(packet.size());
        block.packet = packet.data();
        block.secondWord = second;
        return comm_->SendData(slot_, &block, sizeof block);
    }

    CQXDiskCommunication* comm_ = nullptr;
    uint32_t slot_ = 0xFFFF;
    uint32_t slotKey_ = 0;
    tagConnectParam param_;
};

TEST_F(DiskCommTest, HandlesLiveFromInitToDisconnect) {
    ASSERT_EQ(comm_->Init(&param_), 1);
    ASSERT_NE(slot_, 0u);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(comm_->IsConnect(slot_), 1);
    CQXDisk* disk = CQXDiskCommunication::FindDisk(slot_);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(disk->window(), window_.GetSafeHwnd());
    EXPECT_EQ(disk->mode(), 2);

    EXPECT_EQ(comm_->Disconnect(slot_), 1);
    EXPECT_EQ(comm_->IsConnect(slot_), 0);
    EXPECT_EQ(LastError(), "非法的通讯句柄");
    // A second Disconnect is refused like any other use of a dead handle.
    EXPECT_EQ(comm_->Disconnect(slot_), 0);
    EXPECT_EQ(Send(kDiskAnswerRequest, Request(0x0606, gold_, 0), 1), 0);
    EXPECT_EQ(LastError(), "非法的通讯句柄");
    EXPECT_EQ(CQXDiskCommunication::FindDisk(slot_), nullptr);
    // Keeps TearDown from releasing the handle that Disconnect has already ended.
    slot_ = 0;
    EXPECT_EQ(comm_->IsConnect(0), 0);
}

TEST_F(DiskCommTest, ControlCodes) {
    ASSERT_EQ(comm_->Init(&param_), 1);
    const std::string request = Request(0x0606, gold_, 0);
    // The result and the number of answers are separate expectations: a request with flag 0 and
    // one cut to 12 bytes both return 1 although the window gets nothing.
    struct Case {
        uint16_t code;
        std::string packet;
        int second;
        int result;
        size_t answers;
        const char* error;
    } cases[] = {
        {kDiskAnswerRequest, request, 1, 1, 1, ""},
        {kDiskAnswerRequest, request, 0, 1, 0, ""},  // flag 0: taken, not answered
        {0x1234, request, 0, 1, 1, ""},              // any other code: flag 1
        {kDiskNoOperation, request, 1, 0, 0, "一般性错误"},
        {kDiskAnswerRequest, request.substr(0, 12), 1, 1, 0, ""},  // short: still taken
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the answers counted below belong to this packet alone.
        window_.notices.clear();
        EXPECT_EQ(Send(c.code, c.packet, c.second), c.result) << std::hex << c.code;
        EXPECT_EQ(window_.Answers().size(), c.answers) << std::hex << c.code;
        EXPECT_EQ(LastError(), c.error) << std::hex << c.code;
        if (!window_.notices.empty()) {
            EXPECT_EQ(window_.notices[0].session, slot_);
        }
    }
    // A batch shorter than its parts.
    std::string batch;
    // Two bytes of type and 14 zeros make the 16-byte head; then come one part and its length,
    // 200, though the request that follows is far shorter.
    Put16(batch, 0x8FFE);
    batch += std::string(14, '\0');
    Put16(batch, 1);
    Put16(batch, 200);
    batch += request;
    EXPECT_EQ(Send(kDiskAnswerRequest, batch, 1), 0);
    EXPECT_EQ(LastError(), "一般性错误");
    EXPECT_EQ(comm_->SendData(slot_, nullptr, 0), 0);

    EXPECT_EQ(comm_->SendFile(slot_, 0), 0);
    EXPECT_EQ(LastError(), "本版本不支持此功能");
}

TEST_F(DiskCommTest, StoringAnswersAlwaysReportsAGeneralError) {
    ASSERT_EQ(comm_->Init(&param_), 1);
    // A finance answer of one record for 600000.
    std::string answer = Request(0x0802, sh600000_, 1);
    answer += std::string(160, 'F');
    const std::string path = BuildDataFilePath(&sh600000_, 0x0802, 0, "", nullptr);

    // The second word must repeat the packet's length. One less, and the answer is dropped before
    // a file is written.
    EXPECT_EQ(Send(kDiskStoreAnswer, answer, static_cast<int>(answer.size()) - 1), 0);
    EXPECT_EQ(LastError(), "一般性错误");
    EXPECT_EQ(GetFileLength(path), 0);  // two lengths: nothing stored

    // The return value and error text are the same as for the refused packet, so only the file
    // length tells that the answer was stored: 160 bytes, the record without its 20 bytes of head
    // and count.
    EXPECT_EQ(Send(kDiskStoreAnswer, answer, static_cast<int>(answer.size())), 0);
    EXPECT_EQ(LastError(), "一般性错误");
    EXPECT_EQ(GetFileLength(path), 160);
    // And answered back from the store.
    window_.notices.clear();
    EXPECT_EQ(Send(kDiskAnswerRequest, Request(0x0802, sh600000_, 0), 1), 1);
    ASSERT_EQ(window_.Answers().size(), 1u);
    // Skips the 16-byte head and the 4 bytes of count and padding.
    EXPECT_EQ(window_.Answers()[0].substr(20), std::string(160, 'F'));
}

TEST_F(DiskCommTest, NotifyReachesTheWindowOnlyWhenThereIsOne) {
    EXPECT_EQ(disk_->Notify(41, 0), 42);
    EXPECT_EQ(window_.notices.size(), 1u);
    // A disk made with window 0 returns 0 and posts nothing, so the count of notices stays at 1.
    const auto reader = MakeDisk(0, window_.message);
    EXPECT_EQ(reader->Notify(41, 0), 0);
    EXPECT_EQ(window_.notices.size(), 1u);
}

TEST_F(DiskCommTest, LastErrorCopiesAtMostTheBuffer) {
    comm_->SendFile(0, 0);
    char text[8];
    std::memset(text, 'z', sizeof text);
    // A buffer of one byte has room for the terminator only; the 'z' behind it shows that nothing
    // is written past the given size.
    EXPECT_EQ(comm_->GetLastError(text, 1), 1);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], 'z');
    EXPECT_EQ(comm_->GetLastError(text, 5), 1);
    // A size of 5 gives 4 bytes of text and the terminator. The cut counts bytes, not characters,
    // and may split a Chinese one.
    EXPECT_EQ(std::string(text), std::string("本版本不支持此功能").substr(0, 4));
    EXPECT_EQ(comm_->GetLastError(nullptr, 0), 1);
    // A successful Init clears the error left by SendFile, so the next query returns 0.
    ASSERT_EQ(comm_->Init(&param_), 1);
    EXPECT_EQ(comm_->GetLastError(text, sizeof text), 0);
}

}  // namespace
}  // namespace qx_disk_test
