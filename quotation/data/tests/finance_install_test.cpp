/*
 * Installs small finance data files into a temporary program folder and checks the returned
 * message and what ends up in the per-code files. Head and Record build the input; Install writes
 * it to fin.dat and runs it through a fresh FinanceStatmentFile, and Store reads back one code's
 * file. The program folder and the application profile are process-wide, so SetUp sets both and
 * TearDown undoes both.
 */
#include "qdata/finance_install.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "common/app_directory.h"

namespace {

using qdata::FinanceStatmentFile;

template <typename T>
void Put(std::string* s, T v) {
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The defaults are the pair the installer accepts; with the two fillers the head is 20 bytes.
std::string Head(uint32_t type = 20040401, uint32_t version = 2) {
    std::string s;
    Put(&s, type);
    s.append(8, 'x');
    Put(&s, version);
    s.append(4, 'y');
    return s;
}

// Six code bytes, the key, the stamp and 118 floats: 6 + 4 + 4 + 472 = 486 bytes. A six-character
// code leaves no terminating zero. With value 0 the floats are all zero, which makes an empty
// statement.
std::string Record(const char* code, int32_t key, int32_t stamp, float value) {
    std::string s(code);
    s.resize(6, '\0');
    Put(&s, key);
    Put(&s, stamp);
    for (int i = 0; i < 118; ++i) Put(&s, i == 5 ? value : 0.0f);
    return s;
}

class FinanceInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/qdata_finance_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        profile_ = base::MakeIniProfile(win_ + "Setting\\test.ini");
        SetApplicationProfile(profile_.get());
    }
    void TearDown() override {
        // profile_ keeps ownership, so the global pointer is cleared before the member is
        // destroyed.
        SetApplicationProfile(nullptr);
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    std::string Install(const std::string& bytes, const std::atomic<int>* keep = nullptr) {
        const std::string path = win_ + "fin.dat";
        EXPECT_TRUE(base::AtomicReplaceFile(path, bytes));
        FinanceStatmentFile f;
        return f.InstallFinanceDataFile(path, nullptr, keep);
    }
    std::string Store(const std::string& code) {
        std::string bytes;
        base::ReadWholeFile(win_ + "FinancialData\\" + code + ".dat", &bytes);
        return bytes;
    }
    std::unique_ptr<base::AppProfile> profile_;
    std::string native_, win_, saved_;
};

TEST_F(FinanceInstallTest, WrongHeadsAndShortFilesAreRefused) {
    EXPECT_EQ(
        Install(Head(20040401, 3) + Record("600000", 1, 1, 1)),
        "试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:20040401 版本:3");
    EXPECT_EQ(Install(Head(7, 2)),
              "试图安装错误类型(或版本)的数据文件,\t\t\t\t\t\t\t\t  失败!\r\n文件类型:7 版本:2");
    // 485 bytes after the head are one short of a record and count as no data.
    EXPECT_EQ(Install(Head() + std::string(485, '\1')), "试图安装没有数据的文件,失败!");
    FinanceStatmentFile f;
    EXPECT_EQ(f.InstallFinanceDataFile(win_ + "none.dat", nullptr, nullptr),
              "无法打开指定的文件，请确定文件是否存在或是否有足够的访问权限！");
}

TEST_F(FinanceInstallTest, RecordsReplaceOnlyByNewerStampsOfTheSameReport) {
    base::MakeFolder(win_ + "FinancialData\\");
    // Stands for a file left in the store earlier; the install has to clear it away.
    base::AtomicReplaceFile(win_ + "FinancialData\\old.dat", "stale");
    const std::string a1 = Record("600000", 2023, 5, 1.0f);
    const std::string a2 = Record("600000", 2023, 9, 2.0f);  // newer: replaces a1
    const std::string a3 = Record("600000", 2023, 9, 3.0f);  // same stamp: skipped
    const std::string b1 = Record("000001", 2022, 4, 4.0f);
    const std::string b2 = Record("000001", 2023, 3, 5.0f);  // other report: appended
    const std::string zero = Record("600001", 1, 50, 0.0f);  // empty statement
    const std::string bad = Record("..\\ab", 1, 60, 1.0f);   // not a code
    const std::string msg = Install(Head() + a1 + a2 + a3 + b1 + b2 + zero + bad + "tail");
    // All seven whole records count, even the skipped and refused ones; the four bytes of "tail"
    // do not.
    EXPECT_EQ(msg, "成功安装了7个数据,请到" + win_ + "FinancialData\\查看安装结果");
    EXPECT_EQ(Store("600000"), a2);
    // b2 has the lower stamp, but its key differs, so it does not compete with b1 and follows it.
    EXPECT_EQ(Store("000001"), b1 + b2);
    EXPECT_EQ(Store("600001"), "");
    EXPECT_FALSE(base::PathExists(win_ + "FinancialData\\old.dat"));
    // 9 is the highest stamp among the stored records; 50 and 60 belong to records that were not
    // stored.
    EXPECT_EQ(profile_->GetProfileInt("LastUpdated", "hisfinance.dat", -1), 9);
}

TEST_F(FinanceInstallTest, CancelReportsWhatWasDone) {
    std::atomic<int> keep{0};
    const std::string data = Head() + Record("600000", 1, 1, 1.0f) + Record("600001", 1, 1, 1.0f);
    EXPECT_EQ(Install(data, &keep), "被用户强制终止, 没有安装任何数据!");

    const std::string path = win_ + "fin.dat";
    FinanceStatmentFile f;
    keep = 1;
    int calls = 0;
    const std::string msg = f.InstallFinanceDataFile(
        path,
        [&](int64_t total, int64_t value, const std::string&) {
            // Progress is in record bytes without the head: 2 * 486 = 972. Clearing the flag in
            // the second call, at value 486, stops the install with one record stored.
            EXPECT_EQ(total, 972);
            if (++calls == 2) keep = 0;
            EXPECT_EQ(value, (calls - 1) * 486);
        },
        &keep);
    EXPECT_EQ(msg, "被用户强制终止,但已成功安装了1个数据,请到" + win_ +
                       "FinancialData\\查看安装结果\r\n\r\n");
    EXPECT_EQ(Store("600000").size(), 486u);
}

}  // namespace
