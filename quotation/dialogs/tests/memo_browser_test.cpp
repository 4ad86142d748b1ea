/*
 * Checks the memo store and the browser built on it. Each instrument code has a folder with one
 * index of fixed-size records and a content file per memo, tied to its record by the stamp. The
 * store tests cover which codes may name a folder, the index bytes and the choice of free stamps.
 * The browser test then runs the whole path: saving writes the contents, closing writes the index,
 * and an index without records removes the folder.
 */
#include <cstring>

#include "base/file.h"
#include "base/path.h"
#include "calculators_fixture.h"
#include "common/app_directory.h"
#include "dialogs/memo_browser.h"
#include "dialogs/memo_store.h"
#include "ui/ctl_listview.h"

namespace calctest {
namespace {

class MemoTest : public CalculatorsTest {};

TavInfoIndex Record(const char* subject, int32_t date, uint32_t stamp) {
    TavInfoIndex r;
    r.SetSubject(subject);
    r.date = date;
    r.stamp = stamp;
    return r;
}

TEST_F(MemoTest, OnlyPlainCodesNameAMemoFolder) {
    EXPECT_TRUE(IsMemoCode("AU9999"));
    // The empty code is valid and stands for the "default" folder.
    EXPECT_TRUE(IsMemoCode(""));
    // Separators, dots, blanks and double-byte characters are refused, and so is "AU99999" with
    // its seven characters. Refusal must also stop the folder name and the write, or such a code
    // could lead outside the memo folder.
    for (const char* bad : {"..", "../a", "a\\b", "a/b", "AU99999", "黄金", "a b"}) {
        EXPECT_FALSE(IsMemoCode(bad)) << bad;
        EXPECT_EQ(MemoFolder(bad), "") << bad;
        EXPECT_FALSE(WriteMemoContent(bad, 1, "x")) << bad;
    }
    EXPECT_EQ(MemoFolder(""), GetAppSubDirectory(kSubDirMemo) + "default\\");
    // The default folder has one content file, whatever the stamp.
    EXPECT_EQ(MemoContentPath("", 5), GetAppSubDirectory(kSubDirMemo) + "default\\default.cnt");
    EXPECT_EQ(MemoContentPath("AU9999", 5), GetAppSubDirectory(kSubDirMemo) + "AU9999\\5.cnt");
}

TEST_F(MemoTest, IndexesKeepWholeRecordsLeaveNewMemosOutAndTheLastDeleteTakesTheFolder) {
    TavInfoIndex first = Record("第一条", 20261228, 100), fresh = Record("新的", 20261228, 101);
    fresh.state = kMemoNew;
    first.state = kMemoChanged;
    ASSERT_TRUE(WriteMemoContent("AU9999", 100, "内容"));
    ASSERT_TRUE(WriteMemoIndex("AU9999", {&first, &fresh}));
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(MemoIndexPath("AU9999"), &bytes));
    // This is the size of one record: the memo still marked as new is not written.
    ASSERT_EQ(bytes.size(), 335u);
    EXPECT_EQ(bytes[2], 0);  // the state is never stored
    // The subject starts at byte 5, and its three characters take two bytes each.
    EXPECT_EQ(bytes.compare(5, 6, "第一条"), 0);
    // A partial record at the end is left out.
    bytes += std::string(100, 'x');
    const std::vector<TavInfoIndex> read = ParseMemoIndex(bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].Subject(), "第一条");
    EXPECT_EQ(uint32_t(read[0].stamp), 100u);  // a packed field: read by value
    EXPECT_EQ(ReadMemoContent("AU9999", 100), "内容");
    EXPECT_EQ(MemoCodes(), (std::vector<std::string>{"AU9999"}));
    // The content file written above is still there and must go along with the folder.
    ASSERT_TRUE(WriteMemoIndex("AU9999", {}));
    EXPECT_FALSE(base::PathExists(MemoFolder("AU9999")));
}

TEST_F(MemoTest, StampsOfOneSecondNeverShareAContentFile) {
    ASSERT_TRUE(WriteMemoContent("AU9999", 500, "a"));
    EXPECT_EQ(FreeMemoStamp("AU9999", 500, {}), 501u);
    EXPECT_EQ(FreeMemoStamp("AU9999", 500, {501}), 502u);
    EXPECT_EQ(FreeMemoStamp("AU9999", 600, {}), 600u);
    // A subject is cut at 64 bytes on a character boundary.
    TavInfoIndex r;
    // 35 single bytes and 16 double-byte characters: 14 of them fit in 63 bytes, the 15th not.
    r.SetSubject(std::string(35, 'x') + "黄金黄金黄金黄金黄金黄金黄金黄金");
    EXPECT_EQ(r.Subject().size(), 63u);
}

TEST_F(MemoTest, TheBrowserSavesNewMemosApartAndClosingWritesTheIndex) {
    ui::Window* slot = nullptr;
    // The slot holds the open browser and is emptied when it closes, which the test uses to see
    // that closing has finished.
    auto* browser = new CMemoInfoDataBrowseDlg(nullptr, &slot);
    slot = browser;
    ASSERT_TRUE(browser->m_hWnd);
    browser->ShowWindow(ui::SW_SHOW);
    const CodeInfo gold(0x6101, "AU9999");
    browser->SetInstrument(&gold);
    EXPECT_EQ(browser->RowCount(), 0);
    // An empty memo saves "请输入" as its content and its subject.
    browser->SendMessage(ui::WM_COMMAND, kMemoSave, 0);
    EXPECT_EQ(browser->GetDlgItemText(kMemoSubject), "请输入");
    ASSERT_EQ(browser->RowCount(), 1);
    // A new memo made in the same second gets a content file of its own.
    browser->SendMessage(ui::WM_COMMAND, kMemoNewButton, 0);
    browser->SetDlgItemText(kMemoSubject, "");
    browser->SetDlgItemText(kMemoContent, "金价突破\r\n第二行");
    browser->SendMessage(ui::WM_COMMAND, kMemoSave, 0);
    // With the subject left empty, the first line of the content takes its place.
    EXPECT_EQ(browser->GetDlgItemText(kMemoSubject), "金价突破");
    ASSERT_EQ(browser->RowCount(), 2);
    Picture(browser->m_hWnd, "memo_browser");
    browser->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    // The slot is checked only after the pending messages have been handled.
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(slot, nullptr);
    const std::vector<TavInfoIndex> index = ReadMemoIndex("AU9999");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_NE(uint32_t(index[0].stamp), uint32_t(index[1].stamp));
    EXPECT_EQ(ReadMemoContent("AU9999", uint32_t(index[0].stamp)), "请输入");
    EXPECT_EQ(ReadMemoContent("AU9999", uint32_t(index[1].stamp)), "金价突破\r\n第二行");

    // Opened again: both rows; deleting both and closing removes the folder.
    browser = new CMemoInfoDataBrowseDlg(nullptr, &slot);
    slot = browser;
    browser->SetInstrument(&gold);
    ASSERT_EQ(browser->RowCount(), 2);
    answer = ui::IDYES;
    ui::DlgItemRef<ui::ListCtrl> list(browser, kMemoList);
    for (int i = 0; i < 2; ++i) {
        // After the first deletion the remaining memo moves up to row 0, so the same row is marked
        // both times.
        list->SetSelectionMark(0);
        browser->SendMessage(ui::WM_COMMAND, kMemoDelete, 0);
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"你确定要删除此项？", "你确定要删除此项？"}));
    EXPECT_EQ(browser->RowCount(), 0);
    browser->SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0);
    ui::test::PumpUntilIdle(200);
    // Deleting the rows empties only the list; the folder is checked after closing, when the empty
    // index is written.
    EXPECT_FALSE(base::PathExists(MemoFolder("AU9999")));
}

}  // namespace
}  // namespace calctest
