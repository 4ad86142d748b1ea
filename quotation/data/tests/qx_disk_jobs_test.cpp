/*
 * Runs install and build jobs through RunDataJob over a temporary data tree and checks what a job
 * leaves behind: the stored day bars, the log text and the progress messages. Install() hands a
 * request to the store, which reports to JobWindow while it works. The window answers the opening
 * message with the address of keepRunning, so a test cancels a job by clearing that flag from its
 * onProgress hook. Files and most logs are compared as whole strings. The instrument tables have
 * to be built before a job starts, since bars are installed for known instruments.
 */
#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <ui/message_queue.h>
#include <ui/window.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../../common/tests/instrument_fixtures.h"
#include "common/stock_manager.h"
#include "local_files_fixture.h"
#include "qdata/data_jobs.h"
#include "qdata/day_merger.h"
#include "qdata/qx_disk.h"

namespace {

// 2024-03-05 and 2024-03-06 00:00 in Asia/Shanghai.
constexpr int64_t kMar5 = 1709568000;
constexpr int64_t kMar6 = 1709568000 + 86400;

template <typename T>
void Put(std::string* s, T v) {
    s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A ".dad" block: marker, 8-character code, 20 bytes; records of 36 bytes.
void DadHead(std::string* s, const char* code) {
    // The head is 4 + 8 + 20 = 32 bytes. The marker stands where a record would have its time, so
    // it separates one instrument's records from the next head.
    Put<uint32_t>(s, 0xFFFFFFFFu);
    std::string text(code);
    // Pads a short code with spaces and cuts a long one, keeping the head at its fixed size.
    text.resize(8, ' ');
    s->append(text);
    s->append(20, '\0');
}

void DadRecord(std::string* s, int64_t time, float price, float volume, float amount) {
    Put(s, time);
    // The four prices are price, +1, +2 and +3, so swapped columns would show in the stored bars.
    for (int i = 0; i < 4; ++i) Put(s, price + static_cast<float>(i));
    Put(s, volume);
    Put(s, amount);
    // 8 + 16 + 4 + 4 bytes are written so far; these four complete the 36.
    s->append(4, '\0');
}

std::string Stored(std::vector<StoredStockDay> bars) {
    // Compares bars by their memory: ten 4-byte fields, 40 bytes each, in the form the day files
    // hold.
    return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof bars[0]);
}

// The page frame's part: the progress window of the jobs.
class JobWindow : public ui::Window {
  public:
    const ui::UINT download = ui::RegisterWindowMessage("TAV_DOWNLOADDATA_MSG");
    const ui::UINT drag = ui::RegisterWindowMessage("Compile Drag Data");
    // Atomic because a job on a worker thread uses it while the window's thread may clear it. The
    // window itself does not raise it; the job receives its address.
    std::atomic<int> keepRunning{0};
    std::vector<DownloadProgressData> progress;
    std::string log;
    int logs = 0;
    ui::WPARAM dragged = 0;
    // Called for each progress message after it is recorded and before the reply, so a message is
    // kept even if the hook throws.
    std::function<void(const DownloadProgressData&, std::atomic<int>&)> onProgress;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == download && w == kDownloadProgress) {
            const auto* data = ui::UnpackPtr<const DownloadProgressData>(l);
            progress.push_back(*data);
            if (onProgress) onProgress(*data, keepRunning);
            // Only the opening message is answered with the flag's address; the other stages get
            // 0.
            return data->stage == kProgressOpen ? ui::PackPtr<ui::LRESULT>(&keepRunning) : 0;
        }
        if (m == download && w == kDownloadLog) {
            // Copies the text, since the pointer need not stay valid after the message.
            log = ui::UnpackPtr<const char>(l);
            ++logs;
            return 0;
        }
        // Notes the message and still lets the base window handle it.
        if (m == drag) dragged = w;
        return ui::Window::WindowProc(m, w, l);
    }
    std::vector<int> Stages() const {
        std::vector<int> out;
        for (const auto& p : progress) out.push_back(p.stage);
        return out;
    }
};

void Pump() {
    // Serves what is waiting and returns at once. Waiting for another thread needs a loop around
    // it.
    ui::MSG msg;
    while (ui::PeekMessage(&msg, 0, 0, 0, ui::PM_REMOVE)) ui::DispatchMessage(&msg);
}

class DataJobTest : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // The instrument tables outlive a test, so they are emptied before and after each one.
        FreeAllBourses();
        // Shanghai 1A0001, 1A0002, 600000, 600004, 600006; Shenzhen 000001, 600000.
        ASSERT_EQ(instrument_test::Build(instrument_test::ShanghaiBlock()), 1);
        ASSERT_EQ(instrument_test::Build(instrument_test::ShenzhenBlock()), 1);
        ASSERT_TRUE(window_.CreateMessageOnly());
    }
    void TearDown() override {
        window_.DestroyWindow();
        FreeAllBourses();
        DataFolderTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = win_ + name;
        // The parent folders are made first, so names may contain several levels.
        base::MakePath(base::PathFolder(path));
        EXPECT_TRUE(base::AtomicReplaceFile(path, bytes));
        return path;
    }
    void Install(const std::string& path, uint16_t extra = 0) {
        DataInstallRequest job;
        // The caller sets kJobRunning, and the job must clear it whichever way it ends; the check
        // after the call covers the cancelled, failed and refused jobs as well. The job runs on
        // the calling thread and is over when RunDataJob returns.
        job.flags = static_cast<uint16_t>(kJobInstall | kJobFormatFirst | kJobRunning | extra);
        job.window = window_.m_hWnd;
        job.sourcePath = path;
        disk_.RunDataJob(&job);
        EXPECT_EQ(job.flags & kJobRunning, 0);
    }
    static std::string DayFile(uint16_t market, const char* code) {
        const CodeInfo key(market, code);
        // The tests take an empty string to mean that nothing was installed for the instrument.
        return ReadAll(BuildDataFilePath(&key, kKindDayBars, 0, {}, nullptr));
    }
    std::string Log(const std::string& body) {
        return "提示信息开始\r\n\r\n" + body + "提示信息终止\r\n\r\n";
    }
    static std::string FileLines(const std::string& path, const std::string& lines) {
        // The text for a file processed to its end. A job that is cancelled or fails inside a file
        // lacks the closing line, so those tests write out their text instead.
        return "):安装文件 " + path + " 数据开始!!!\r\n\r\n" + lines + "\r\n):安装文件 " + path +
               " 数据结束!!!\r\n\r\n";
    }

    JobWindow window_;
    CQXDisk disk_;
};

TEST_F(DataJobTest, DadFileInstallsTheBarsOfKnownInstruments) {
    std::string dad;
    DadHead(&dad, "SH600000");
    // Prices are scaled by 1000 and come out as 2300 although 2.3f lies slightly below 2.3. Volume
    // and amount are cut: 1234.9 becomes 1234, 56789.6 becomes 56 thousand.
    DadRecord(&dad, kMar5, 2.3f, 1234.9f, 56789.6f);
    DadRecord(&dad, kMar6, 12.34f, 10.0f, 2500.0f);
    DadHead(&dad, "SZ000001");
    // An amount of 999 is below one thousand and is stored as 0.
    DadRecord(&dad, kMar5, 5.0f, 1.0f, 999.0f);
    DadHead(&dad, "SH999999");  // in no table: left alone
    DadRecord(&dad, kMar5, 1.0f, 1.0f, 1.0f);
    const std::string path = Write("import\\day.DAD", dad);

    // The worker thread sends; the window's thread serves the messages.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Install(path);
        done = true;
    });
    // The window belongs to this thread, so a message sent by the worker waits until it is served
    // here. Joining without this loop would block both threads.
    while (!done) {
        Pump();
        std::this_thread::yield();
    }
    worker.join();
    Pump();

    // Prices in the market's unit (1000), the amount in thousands.
    EXPECT_EQ(DayFile(0x1101, "600000"),
              Stored({{20240305, 2300, 3300, 4300, 5300, 56, 1234, 0, 0, 0},
                      {20240306, 12340, 13340, 14340, 15340, 2, 10, 0, 0, 0}}));
    EXPECT_EQ(DayFile(0x1201, "000001"),
              Stored({{20240305, 5000, 6000, 7000, 8000, 0, 1, 0, 0, 0}}));
    // Shenzhen also lists 600000, but the block's SH prefix ties the bars to Shanghai.
    EXPECT_EQ(DayFile(0x1201, "600000"), "");
    EXPECT_EQ(window_.log, Log(FileLines(path,
                                         " 0000.股票 600000-浦发银行 数据成功安装!\r\n"
                                         " 0001.股票 000001-平安银行 数据成功安装!\r\n")));
    EXPECT_EQ(window_.logs, 1);

    // Open (total -1), the file index, one step per instrument, the file's end, the close.
    const std::vector<int> stages = window_.Stages();
    // Guards the indexing from the end below.
    ASSERT_GE(stages.size(), 10u);
    EXPECT_EQ(window_.progress.front().stage, kProgressOpen);
    EXPECT_EQ(window_.progress.front().total, -1);
    EXPECT_EQ(window_.progress.front().source, 2);
    EXPECT_EQ(stages[stages.size() - 2], kProgressFileDone);
    EXPECT_EQ(stages.back(), kProgressClose);
    EXPECT_EQ(window_.progress.back().total, -1);
    // The last step comes just before the file's end and the close. Its total is 7, the 5 Shanghai
    // and 2 Shenzhen instruments, whether or not the file had bars for them.
    const DownloadProgressData& lastStep = window_.progress[stages.size() - 3];
    EXPECT_EQ(lastStep.stage, kProgressStep);
    EXPECT_EQ(lastStep.total, 7);
    EXPECT_EQ(lastStep.value, 7);
    EXPECT_EQ(window_.keepRunning.load(), 0);
}

TEST_F(DataJobTest, DataFolderInstallsFromItsShanghaiAndShenzhenDayFolders) {
    const std::vector<StoredStockDay> sh = {{20240304, 1, 2, 3, 4, 5, 6, 7, 0x80, 9},
                                            {20240305, 11, 12, 13, 14, 15, 16, 17, 0, 19}};
    const std::vector<StoredStockDay> sz = {{20240305, 21, 22, 23, 24, 25, 26, 27, 0, 0}};
    // The four extra bytes are an incomplete record at the end; the two whole ones must still be
    // installed.
    Write("vipdata\\shase\\day\\600000", Stored(sh) + "torn");
    Write("vipdata\\sznse\\day\\000001", Stored(sz));
    Write("vipdata\\600004", Stored(sz));  // the folder itself is not read
    const std::string root = win_ + "vipdata";

    Install(root);
    std::string expectedSh = Stored(sh);
    // Offsets 36 and 76 are the last field of the first and second 40-byte record, so 9 and 19
    // become 0. The 0x80 in the field before is kept.
    for (size_t at : {36u, 76u}) expectedSh.replace(at, 4, std::string(4, '\0'));  // not carried
    EXPECT_EQ(DayFile(0x1101, "600000"), expectedSh);
    EXPECT_EQ(DayFile(0x1201, "000001"), Stored(sz));
    EXPECT_EQ(DayFile(0x1101, "600004"), "");
    // A Shenzhen code in the Shanghai folder is not Shenzhen's.
    EXPECT_EQ(DayFile(0x1201, "600000"), "");
    // The job spells the folder DAY while the files were written under day, so finding them
    // depends on names being matched without regard to case.
    const std::string shFolder = root + "\\shase\\DAY\\", szFolder = root + "\\sznse\\DAY\\";
    EXPECT_EQ(window_.log,
              Log(FileLines(shFolder, " 0000.股票 600000-浦发银行 数据成功安装!\r\n") +
                  FileLines(szFolder, " 0000.股票 000001-平安银行 数据成功安装!\r\n")));

    // A folder of another name is installed from itself.
    Write("plain\\600006", Stored(sz));
    // Here the path ends in a backslash, which the folder install accepts as well.
    Install(win_ + "plain\\");
    EXPECT_EQ(DayFile(0x1101, "600006"), Stored(sz));
}

TEST_F(DataJobTest, CancelBetweenFilesAndBetweenInstruments) {
    const std::vector<StoredStockDay> bars = {{20240305, 1, 2, 3, 4, 5, 6, 7, 0, 0}};
    Write("cdata\\shase\\day\\600000", Stored(bars));
    Write("cdata\\sznse\\day\\000001", Stored(bars));
    const std::string root = win_ + "cdata";
    const std::string shFolder = root + "\\shase\\DAY\\";

    // Cleared when the first folder is done: the second is not begun.
    window_.onProgress = [](const DownloadProgressData& d, std::atomic<int>& keep) {
        if (d.stage == kProgressFileDone) keep = 0;
    };
    Install(root);
    // The first folder's text is complete, its end line included, and the cancel notice stands
    // where the second folder would begin.
    EXPECT_EQ(window_.log, Log(FileLines(shFolder, " 0000.股票 600000-浦发银行 数据成功安装!\r\n") +
                               "被用户强制终止!!!\r\n\r\n"));
    EXPECT_EQ(DayFile(0x1201, "000001"), "");
    EXPECT_EQ(window_.keepRunning.load(), 0);

    // Cleared after the second instrument: 600000, the third, is not read.
    base::DeleteTree(GetDataRoot());
    // The first run installed 600000. Its data is deleted and the roots are set up again, or the
    // check for an empty day file at the end would find the old bars.
    FixDataRoots(nullptr);
    window_.onProgress = [](const DownloadProgressData& d, std::atomic<int>& keep) {
        if (d.stage == kProgressStep && d.value == 2) keep = 0;
    };
    Install(root);
    // Cancelled inside the folder: the end line is absent, and no instrument line appears because
    // the first two had no files.
    EXPECT_EQ(window_.log, Log("):安装文件 " + shFolder + " 数据开始!!!\r\n\r\n" +
                               "\r\n被用户强制终止!!!\r\n\r\n"));
    EXPECT_EQ(DayFile(0x1101, "600000"), "");
}

TEST_F(DataJobTest, SourcesThatCannotBeInstalled) {
    const std::string zip = Write("pack.zip", "PK\x03\x04 not really");
    // Has the archive signature under a neutral extension, so the content has to be recognised as
    // well as the name.
    const std::string zipInside = Write("pack.dat", "PK\x03\x04");
    const std::string text = Write("notes.txt", "hello");
    const std::string missing = win_ + "gone.dfx";
    // The marker and half of the 8-character code, 8 bytes of a 32-byte head. The file still opens
    // and closes normally in the log, with nothing installed.
    const std::string torn = Write("bad.dad", "\xFF\xFF\xFF\xFFSH60");
    struct Case {
        std::string path;
        std::string body;
    } cases[] = {
        // Archives are not unpacked: nothing to install.
        {zip, "无法识别的数据格式!!!\r\n\r\n"},
        {zipInside, "无法识别的数据格式!!!\r\n\r\n"},
        {text, "):安装文件 " + text + " 数据开始!!!\r\n\r\n打开文件 " + text + " 错误!!!\r\n\r\n"},
        {missing, "):安装文件 " + missing + " 数据开始!!!\r\n\r\n初始化文件 " + missing +
                      " 失败，请您确认磁盘空间是否够用!!!\r\n\r\n"},
        {torn, FileLines(torn, "")},
    };
    for (const Case& c : cases) {
        // Progress records add up over the cases, whereas each job replaces the log.
        window_.progress.clear();
        Install(c.path);
        EXPECT_EQ(window_.log, Log(c.body)) << c.path;
        EXPECT_EQ(window_.Stages().back(), kProgressClose) << c.path;
    }
    // The archive step left an empty temporary folder in the program folder.
    EXPECT_TRUE(base::IsFolder(win_ + "$&Temp^"));
    EXPECT_TRUE(base::ListFolder(win_ + "$&Temp^\\*").empty());
}

TEST_F(DataJobTest, FinanceDataBuildAndNothing) {
    const std::string missing = win_ + "finance.dat";
    Install(missing, kJobFinance);
    const std::string head =
        "提示信息开始\r\n\r\n操作:\r\n安装财务报表分析数据文件\r\n\r\n路径:\r\n" + missing +
        "\r\n\r\n信息:\r\n";
    // Only the beginning is compared exactly; the next check requires some outcome text between it
    // and the closing line.
    EXPECT_EQ(window_.log.substr(0, head.size()), head);
    EXPECT_GT(window_.log.size(), head.size() + std::strlen("\r\n\r\n提示信息终止\r\n\r\n"));
    EXPECT_EQ(window_.progress.back().stage, kProgressClose);
    EXPECT_EQ(window_.progress.back().total, 1);
    // The window's drag value is read after the queue has been emptied, so a posted message counts
    // too.
    Pump();
    EXPECT_EQ(window_.dragged, 4098u);

    // Build: the merger's outcome is the log.
    DataBuildRequest build;
    build.flags = static_cast<uint16_t>(kJobBuild | kJobRunning);
    build.window = window_.m_hWnd;
    build.startDate = 20240305;
    build.endOrDays = 1;
    disk_.RunDataJob(&build);
    EXPECT_EQ(build.flags & kJobRunning, 0);
    // The expected log comes from running the merger directly with the same date, count and source
    // root, so the test does not fix its wording.
    qdata::CDataMerger merger;
    qdata::MergeParams params;
    params.startDate = 20240305;
    params.countOrEnd = 1;
    EXPECT_EQ(window_.log, Log(merger.GenerateMergedFile(
                               params, qdata::DefaultMergeSourceRoot(GetDataRoot()), {})));

    // 0x0400: nothing at all.
    window_.progress.clear();
    window_.logs = 0;
    DataInstallRequest nothing;
    nothing.flags = static_cast<uint16_t>(kJobInstall | kJobNothing | kJobRunning);
    // A window is given, so the silence checked below comes from the flag and not from having
    // nowhere to report.
    nothing.window = window_.m_hWnd;
    disk_.RunDataJob(&nothing);
    EXPECT_EQ(nothing.flags & kJobRunning, 0);
    EXPECT_TRUE(window_.progress.empty());
    EXPECT_EQ(window_.logs, 0);
}

TEST_F(DataJobTest, AnExceptionEndsTheJobWithItsLogAndLetsTheWindowGo) {
    Write("faulty\\600000", Stored({{20240305, 1, 2, 3, 4, 5, 6, 7, 0, 0}}));
    const std::string folder = win_ + "faulty\\";
    // The job runs on this thread, so the exception passes out of the window procedure into the
    // job's own call. RunDataJob has to catch it, or the test would end here.
    window_.onProgress = [](const DownloadProgressData& d, std::atomic<int>&) {
        if (d.stage == kProgressStep) throw std::runtime_error("window failed");
    };
    Install(folder);
    EXPECT_EQ(window_.log, Log("):安装文件 " + folder + " 数据开始!!!\r\n\r\n" +
                               "处理过程中出现异常错误,不能完整进行!!!\r\n\r\n"));
    // A failed job ends with kProgressFailed in place of the usual close, and the log has no end
    // line for the folder.
    EXPECT_EQ(window_.Stages().back(), kProgressFailed);
    // The window must be released as the current job window, and the flag lowered, even on this
    // path.
    EXPECT_EQ(GetDataJobWindow(), 0u);
    EXPECT_EQ(window_.keepRunning.load(), 0);
}

}  // namespace
