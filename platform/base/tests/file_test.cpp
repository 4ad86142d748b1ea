/*
 * Checks the file layer: opening with access and share flags, reading, writing, text lines,
 * renaming, copying and atomic replacement. Paths are given relative to a program folder, with
 * backslashes and in differing letter case, and must find the real entry on disk. Each test works
 * in a temporary folder installed as the program folder. Contents are prepared and verified with
 * standard library streams, so an error in the tested class cannot hide itself. Failures of
 * opening and of the whole-file operations come back as false with an error record, whereas failed
 * operations on a File object throw.
 */
#include "base/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/path.h"

namespace {

namespace fs = std::filesystem;
using base::File;
using base::FileError;

// Each test gets a fresh program folder of its own.
class FileTest : public ::testing::Test {
  protected:
    // The program folder is process-wide, so the former one is saved here and put back in
    // TearDown. mkdtemp replaces the X characters in the string itself, which is why it gets
    // writable data and the name is copied afterwards.
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        std::string templ = (fs::temp_directory_path() / "file_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        base::SetProgramFolder(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        base::SetProgramFolder(saved_);
    }
    void Put(const std::string& rel, const std::string& content) {
        fs::path p = fs::path(dir_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Returns an empty string for a missing file as well as for an empty one, so tests that care
    // about the difference check existence separately.
    std::string Get(const std::string& rel) {
        std::ifstream in(fs::path(dir_) / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts direct entries, hidden ones included, which reveals a temporary file left behind
    // under whatever name.
    size_t CountEntries(const std::string& rel) {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(fs::path(dir_) / rel), fs::directory_iterator()));
    }

    std::string saved_;
    std::string dir_;
};

TEST_F(FileTest, OpenErrorsCarryCauseAndOsError) {
    Put("Data/file.txt", "x");
    fs::create_directories(dir_ + "/Data/folder");
    // Two links that point at each other never resolve, which yields ELOOP.
    ASSERT_EQ(symlink("loop2", (dir_ + "/Data/loop1").c_str()), 0);
    ASSERT_EQ(symlink("loop1", (dir_ + "/Data/loop2").c_str()), 0);

    // Both a missing file and a missing parent folder count as not found, while a file used as a
    // folder is a bad path. The 300-character name exceeds the usual limit of 255 bytes. Access
    // value 3 is neither read, write nor both. The byte 0xFF never occurs in UTF-8, so that name
    // is refused with EILSEQ.
    struct Case {
        std::string path;
        unsigned flags;
        int cause;
        int osError;
    } cases[] = {
        {"Data\\none.dat", File::modeRead, base::kFileNotFound, ENOENT},
        {"Nowhere\\new.dat", File::modeCreate | File::modeWrite, base::kFileNotFound, ENOENT},
        {"Data\\file.txt\\below.dat", File::modeRead, base::kFileBadPath, ENOTDIR},
        {"Data\\" + std::string(300, 'n'), File::modeRead, base::kFileBadPath, ENAMETOOLONG},
        {"Data\\loop1", File::modeRead, base::kFileBadPath, ELOOP},
        {"Data\\folder", File::modeRead, base::kFileAccessDenied, EISDIR},
        {"Data\\folder", File::modeReadWrite, base::kFileAccessDenied, EISDIR},
        {"Data\\file.txt", 3, base::kFileGeneric, EINVAL},
        {"Data\\bad\xFF\xFF", File::modeRead, base::kFileBadPath, EILSEQ},
    };
    for (const Case& c : cases) {
        File f;
        FileError err;
        EXPECT_FALSE(f.Open(c.path, c.flags, &err)) << c.path;
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(err.cause, c.cause) << c.path;
        EXPECT_EQ(err.osError, c.osError) << c.path;
        // The error keeps the path as the caller spelled it, backslashes included, not the
        // resolved one.
        EXPECT_EQ(err.fileName, c.path);
    }

    FileError err;
    File f;
    ASSERT_FALSE(f.Open("Data\\none.dat", File::modeRead, &err));
    // Both numbers are 2 here by coincidence: the first is the cause code, the second is ENOENT.
    EXPECT_EQ(err.Describe(), "File:Data\\none.dat, cause:2, Oserror:2");
    EXPECT_FALSE(err.OsText().empty());
    EXPECT_STREQ(base::FileException(err).what(), "File:Data\\none.dat, cause:2, Oserror:2");
}

TEST_F(FileTest, ShareExclusiveFailsWhileTheFileIsHeld) {
    Put("fen.dat", "held data");
    const unsigned exclusive = File::modeRead | File::shareExclusive;
    const unsigned shared = File::modeRead | File::shareDenyNone;

    File first;
    ASSERT_TRUE(first.Open("fen.dat", exclusive));
    // With an exclusive holder, an opener is refused whatever share mode it asks for itself, even
    // within the same process.
    struct Case {
        unsigned flags;
    } cases[] = {
        {exclusive},
        {shared},
        {File::modeReadWrite | File::shareDenyWrite},
        // Truncation waits for the share lock: the held file must not be emptied.
        {File::modeCreate | File::modeWrite | File::shareDenyNone},
    };
    for (const Case& c : cases) {
        File second;
        FileError err;
        // The other letter case must lead to the held file. Otherwise the read modes would report
        // a missing file, and the create mode would make a second one.
        EXPECT_FALSE(second.Open("FEN.DAT", c.flags, &err)) << std::hex << c.flags;
        EXPECT_EQ(err.cause, base::kFileSharingViolation);
        EXPECT_EQ(err.osError, EWOULDBLOCK);
    }
    EXPECT_EQ(Get("fen.dat"), "held data");
    first.Close();

    // Shared handles coexist, and keep an exclusive one out.
    File a, b, c;
    ASSERT_TRUE(a.Open("fen.dat", shared));
    // Shared handles coexist even when one of them may write; shareDenyWrite does not keep out the
    // reader that is already there.
    ASSERT_TRUE(b.Open("fen.dat", File::modeReadWrite | File::shareDenyWrite));
    EXPECT_FALSE(c.Open("fen.dat", exclusive));
    a.Close();
    b.Close();
    // Closing both handles has released their locks, so the exclusive open now succeeds.
    EXPECT_TRUE(c.Open("fen.dat", exclusive));
}

TEST_F(FileTest, CreateTruncatesUnlessNoTruncate) {
    Put("a.dat", "old content");
    File f;
    ASSERT_TRUE(f.Open("a.dat", File::modeCreate | File::modeNoTruncate | File::modeReadWrite));
    // "old content" is 11 bytes, so modeCreate together with modeNoTruncate opened the file
    // without emptying it.
    EXPECT_EQ(f.GetLength(), 11);
    f.Close();
    ASSERT_TRUE(f.Open("A.DAT", File::modeCreate | File::modeWrite | File::typeBinary));
    EXPECT_EQ(f.GetLength(), 0);
    f.Close();
    EXPECT_FALSE(fs::exists(dir_ + "/A.DAT"));  // the existing name was used

    FileError err;
    EXPECT_FALSE(f.Open("b.dat", File::modeWrite, &err));  // no create: must exist
    EXPECT_EQ(err.cause, base::kFileNotFound);
    // The combinations in use: 0xB042 keeps what is there, 0x9042 empties it.
    ASSERT_TRUE(f.Open("b.dat", 0xB042));
    f.Write("xyz");
    f.Close();
    ASSERT_TRUE(f.Open("b.dat", 0xB042));
    // A reopened file starts at position 0; without this seek the "!" would overwrite the "x" and
    // leave "!yz".
    f.SeekToEnd();
    f.Write("!");
    f.Close();
    EXPECT_EQ(Get("b.dat"), "xyz!");
    ASSERT_TRUE(f.Open("b.dat", 0x9042));
    // The two flag values differ only in bit 0x2000, the one that keeps the content.
    EXPECT_EQ(f.GetLength(), 0);
}

TEST_F(FileTest, ReadWriteSeekLength) {
    File f;
    ASSERT_TRUE(f.Open("rw.dat", File::modeCreate | File::modeReadWrite));
    f.Write("hello world");
    EXPECT_EQ(f.GetPosition(), 11);
    EXPECT_EQ(f.Seek(6, File::begin), 6);
    char buf[16] = {};
    // Reading 5 bytes from position 6 ends at 11, the end of the file, so the next read returns 0.
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 0u);  // end of file is a short read, not an error
    // Offsets from the end are added to the length: 11 - 5 is 6. The next call steps back from
    // there to 5.
    EXPECT_EQ(f.Seek(-5, File::end), 6);
    EXPECT_EQ(f.Seek(-1, File::current), 5);
    EXPECT_EQ(f.GetLength(), 11);
    // Shortening drops " world" and leaves "hello".
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5);
    EXPECT_EQ(f.SeekToEnd(), 5);
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, sizeof(buf)), 5u);
    f.Flush();

    // ADD_FAILURE is reached only if no exception came, so a silent success is reported as a
    // failure.
    try {
        f.Seek(-1, File::begin);
        ADD_FAILURE() << "seek before the start succeeded";
    } catch (const base::FileException& e) {
        EXPECT_EQ(e.error().cause, base::kFileBadSeek);
        EXPECT_EQ(e.error().fileName, "rw.dat");
    }
    f.Close();
    EXPECT_EQ(Get("rw.dat"), "hello");
    // Using a closed object is reported as an invalid file with EBADF, the error the system gives
    // for a bad descriptor.
    try {
        f.Read(buf, 1);
        ADD_FAILURE() << "read from a closed file succeeded";
    } catch (const base::FileException& e) {
        EXPECT_EQ(e.error().cause, base::kFileInvalid);
        EXPECT_EQ(e.error().osError, EBADF);
    }

    // A write to a read-only handle fails with the OS error.
    ASSERT_TRUE(f.Open("rw.dat", File::modeRead));
    try {
        f.Write("x");
        ADD_FAILURE() << "write to a read-only handle succeeded";
    } catch (const base::FileException& e) {
        EXPECT_EQ(e.error().cause, base::kFileInvalid);
    }
}

TEST_F(FileTest, TextLines) {
    File f;
    ASSERT_TRUE(f.Open("out.txt", File::modeCreate | File::modeWrite | File::typeText));
    // In text mode "\n" is written as "\r\n"; the binary file below keeps the bare "\n".
    f.WriteString("一\n二\n");
    f.Close();
    EXPECT_EQ(Get("out.txt"), "一\r\n二\r\n");
    ASSERT_TRUE(f.Open("bin.txt", File::modeCreate | File::modeWrite | File::typeBinary));
    f.WriteString("a\nb");
    f.Close();
    EXPECT_EQ(Get("bin.txt"), "a\nb");

    // The first line ends with "\r\n" split over the reader's 4096-byte look-ahead.
    std::string longLine(4095, 'x');
    // With 4095 characters before it, the "\r" is the last byte of the first 4096-byte block and
    // the "\n" the first byte of the next. The reader must still join them into one line end.
    Put("in.txt", longLine + "\r\ntwo\n\nlast");
    ASSERT_TRUE(f.Open("in.txt", File::modeRead | File::typeText));
    std::string line;
    ASSERT_TRUE(f.ReadString(&line));
    EXPECT_EQ(line, longLine);
    // 4095 characters plus two bytes of line end. The position must not show how far the
    // look-ahead has read.
    EXPECT_EQ(f.GetPosition(), 4097);  // the position is a byte offset past the line
    ASSERT_TRUE(f.ReadString(&line));
    EXPECT_EQ(line, "two");
    ASSERT_TRUE(f.ReadString(&line));
    // An empty line returns true with an empty string; only the end of the file returns false.
    EXPECT_EQ(line, "");
    // A plain read continues where the lines left off.
    char buf[2];
    EXPECT_EQ(f.Read(buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "la");
    ASSERT_TRUE(f.ReadString(&line));
    // The last line has no line end and is still delivered.
    EXPECT_EQ(line, "st");
    EXPECT_FALSE(f.ReadString(&line));
    // Seeking back must discard the look-ahead, or the reader would go on from the old place
    // instead of giving "two" again.
    f.Seek(4097, File::begin);
    ASSERT_TRUE(f.ReadString(&line));
    EXPECT_EQ(line, "two");
}

TEST_F(FileTest, RenameRemoveCopy) {
    Put("a.txt", "aaa");
    Put("b.txt", "bbb");
    FileError err;
    // An existing target is not replaced.
    EXPECT_FALSE(File::Rename("a.txt", "B.TXT", &err));
    // "B.TXT" is recognised as the existing b.txt; taken literally, the name would be free and the
    // rename would succeed.
    EXPECT_EQ(err.osError, EEXIST);
    EXPECT_EQ(Get("b.txt"), "bbb");
    EXPECT_TRUE(File::Rename("A.TXT", "c.txt"));
    EXPECT_EQ(Get("c.txt"), "aaa");
    EXPECT_FALSE(File::Rename("a.txt", "d.txt", &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);

    // The first entry is the access time, the second the modification time, set far in the past so
    // that a fresh copy's own time could not match it.
    struct timespec old[2] = {{0, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/c.txt").c_str(), old, 0), 0);
    // The third argument asks the copy to fail if the target exists; with false, as below, the
    // target is overwritten.
    EXPECT_FALSE(File::Copy("c.txt", "b.txt", true, &err));
    EXPECT_EQ(err.osError, EEXIST);
    EXPECT_EQ(Get("b.txt"), "bbb");
    EXPECT_TRUE(File::Copy("c.txt", "B.txt", false));
    EXPECT_EQ(Get("b.txt"), "aaa");
    base::FileStatus st;
    ASSERT_TRUE(File::GetStatus("b.txt", &st));
    EXPECT_EQ(st.modified, 1000000000);  // the copy keeps the modification time
    EXPECT_EQ(st.size, 3u);
    EXPECT_FALSE(st.isFolder);
    // A copy onto itself (another spelling of the same file) must not empty it.
    EXPECT_FALSE(File::Copy("c.txt", "C.TXT", false, &err));
    EXPECT_EQ(Get("c.txt"), "aaa");
    EXPECT_FALSE(File::Copy("none.txt", "x.txt", false, &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);
    // A missing source must be noticed before the target is created, so no empty x.txt remains.
    EXPECT_FALSE(fs::exists(dir_ + "/x.txt"));

    EXPECT_TRUE(File::Remove("C.txt"));
    EXPECT_FALSE(File::Exists("c.txt"));
    EXPECT_FALSE(File::Remove("c.txt", &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);
    fs::create_directories(dir_ + "/folder");
    // Remove deals with files only: a folder is refused, even an empty one.
    EXPECT_FALSE(File::Remove("folder", &err));
    EXPECT_EQ(err.cause, base::kFileAccessDenied);

    EXPECT_FALSE(File::GetStatus("none.txt", &st, &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);
    ASSERT_TRUE(File::GetStatus("FOLDER", &st));
    EXPECT_TRUE(st.isFolder);
}

// CreateNew succeeds only when the name is free, so its second call fails with EEXIST instead of
// opening the file.
TEST_F(FileTest, CreateNewExistsWritable) {
    FileError err;
    EXPECT_TRUE(File::CreateNew("check.tmp", &err));
    EXPECT_TRUE(File::Exists("CHECK.tmp"));
    EXPECT_FALSE(File::CreateNew("check.tmp", &err));
    EXPECT_EQ(err.osError, EEXIST);
    EXPECT_TRUE(File::IsWritable("check.tmp"));
    // A file that does not exist yet counts as writable when its folder exists and accepts new
    // files; without the folder the answer is false.
    EXPECT_TRUE(File::IsWritable("not-yet.dat"));
    EXPECT_FALSE(File::IsWritable("Missing\\not-yet.dat"));
}

TEST_F(FileTest, ReadWholeAndAtomicReplace) {
    std::string bytes;
    FileError err;
    EXPECT_FALSE(base::ReadWholeFile("Setting\\none.ini", &bytes, &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);

    Put("Setting/app.ini", "old");
    // The replacement is a new file put in place of the old one, so the old mode has to be carried
    // over. 0640 differs from common defaults and shows whether that was done.
    ASSERT_EQ(chmod((dir_ + "/Setting/app.ini").c_str(), 0640), 0);
    ASSERT_TRUE(base::AtomicReplaceFile("setting\\APP.ini", "new content"));
    ASSERT_TRUE(base::ReadWholeFile("Setting\\app.ini", &bytes));
    EXPECT_EQ(bytes, "new content");
    EXPECT_EQ(fs::status(dir_ + "/Setting/app.ini").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // One entry means that neither a second spelling of the name nor a temporary file was left.
    EXPECT_EQ(CountEntries("Setting"), 1u);

    ASSERT_TRUE(base::AtomicReplaceFile("Setting\\fresh.ini", "x"));
    EXPECT_EQ(Get("Setting/fresh.ini"), "x");

    // A write that fails half-way (the file-size limit) leaves the old file and no temporary.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an ordinary process may raise it again up to the
    // unchanged hard limit.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = base::AtomicReplaceFile("Setting\\app.ini", std::string(1000, 'z'), &err);
    // The limit is restored before the checks, so that the test's own output to a file is not cut
    // off.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.osError, EFBIG);
    // The error names the file the caller asked for, not the temporary one that was being written.
    EXPECT_EQ(err.fileName, "Setting\\app.ini");
    EXPECT_EQ(Get("Setting/app.ini"), "new content");
    EXPECT_EQ(CountEntries("Setting"), 2u);

    // A folder in the way fails at the rename, again without a left-over.
    fs::create_directories(dir_ + "/Setting/dir.ini");
    EXPECT_FALSE(base::AtomicReplaceFile("Setting\\dir.ini", "x", &err));
    EXPECT_EQ(err.cause, base::kFileAccessDenied);
    // app.ini, fresh.ini and the folder dir.ini.
    EXPECT_EQ(CountEntries("Setting"), 3u);

    // A link named as the target stays a link; the file behind it gets the content.
    Put("real.ini", "r");
    ASSERT_EQ(symlink((dir_ + "/real.ini").c_str(), (dir_ + "/Setting/link.ini").c_str()), 0);
    ASSERT_TRUE(base::AtomicReplaceFile("Setting\\link.ini", "through"));
    // Renaming onto the link's own name would replace the link with a regular file, so the link
    // has to be followed first.
    EXPECT_TRUE(fs::is_symlink(dir_ + "/Setting/link.ini"));
    EXPECT_EQ(Get("real.ini"), "through");
}

TEST_F(FileTest, AtomicCopyKeepsModeAndTime) {
    Put("new/Quotation", "program bytes");
    // An executable mode, because a copied program must still be able to start.
    ASSERT_EQ(chmod((dir_ + "/new/Quotation").c_str(), 0755), 0);
    struct timespec t[2] = {{0, 0}, {1200000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/new/Quotation").c_str(), t, 0), 0);
    Put("Quotation", "old program");

    // The lower-case target must resolve to the existing "Quotation"; the count at the end would
    // show a second file.
    ASSERT_TRUE(base::AtomicCopyFile("new\\Quotation", "quotation"));
    EXPECT_EQ(Get("Quotation"), "program bytes");
    EXPECT_EQ(fs::status(dir_ + "/Quotation").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    base::FileStatus st;
    ASSERT_TRUE(File::GetStatus("Quotation", &st));
    EXPECT_EQ(st.modified, 1200000000);

    FileError err;
    EXPECT_FALSE(base::AtomicCopyFile("new\\none", "Quotation", &err));
    EXPECT_EQ(err.cause, base::kFileNotFound);
    // A failed copy leaves the target as it was.
    EXPECT_EQ(Get("Quotation"), "program bytes");
    EXPECT_EQ(CountEntries(""), 2u);  // new/ and Quotation
}

}  // namespace
