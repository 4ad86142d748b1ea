/*
 * Checks how the ini-file code reads, cuts, lists, rewrites and locks its files by comparing
 * results with bytes on disk. The fixture creates a temporary folder and makes it the program
 * folder, so relative names given to ProfileFile and to the free functions resolve inside it. A
 * typical test puts raw bytes there, calls the code under test, then compares the returned values
 * or the raw bytes, which Get reads without going through that code. Plain literals here are GBK
 * bytes, so helpers turn them into readable text for failure messages. The program folder is
 * shared by the whole process and must be set before the first access and restored afterwards.
 */
#include "base/profile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "base/path.h"
#include "base/text.h"

namespace {

namespace fs = std::filesystem;

// Both sides of a comparison go through this, so that a mismatch prints as readable UTF-8 text and
// not as raw GBK bytes.
std::string Show(const std::string& gbk) { return base::Utf8FromGbk(gbk); }

// Shows the bytes of a file so that line ends and NULs are visible in failure messages.
std::string Escaped(const std::string& bytes) {
    std::string out;
    // The loop variable must be unsigned. With a signed char, 0xC3 would be negative, pass the
    // test for values below 0x20 by accident and print as FFFFFFC3 instead of C3.
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\0') {
            out += "\\0";
        } else if (c < 0x20 || c >= 0x7F) {
            out += base::Format("\\x%02X", c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Gives a test an empty program folder of its own. Tests can therefore reuse short names such as
// "Setting\\a.ini" without seeing files left by another test.
class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old folder is read before it is replaced, because TearDown has to put it back for
        // the tests that follow.
        saved_ = base::ProgramFolderNative();
        std::string templ = (fs::temp_directory_path() / "profile_test.XXXXXX").string();
        // mkdtemp writes the generated name over the six X characters, so it needs the writable
        // buffer of the string. The changed templ is then the real folder name.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        base::SetProgramFolder(dir_);
        // The subfolder has to exist beforehand, because a write into a missing folder fails
        // instead of creating it, as WriteIntoMissingFolderFails shows.
        fs::create_directories(fs::path(dir_) / "Setting");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        base::SetProgramFolder(saved_);
    }
    // `rel` is a native path below the program folder.
    void Put(const std::string& rel, const std::string& bytes) {
        std::ofstream(fs::path(dir_) / rel, std::ios::binary) << bytes;
    }
    // Reads the raw bytes with no conversion of line ends. A file that cannot be opened gives an
    // empty string, so a test that must tell a missing file from an empty one uses Has.
    std::string Get(const std::string& rel) {
        std::ifstream in(fs::path(dir_) / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Has(const std::string& rel) { return fs::exists(fs::path(dir_) / rel); }

    std::string saved_;
    std::string dir_;
};

// A file that exercises every reading rule, with CRLF, LF and CR line ends mixed.
const std::string kRules =
    "; a comment before any section\r\n"
    "orphan=before any section\r\n"
    "[Info]\r\n"
    "Name=alpha\r\n"
    "  Spaced  =   padded value   \r\n"
    "\tTabbed\t=\tx\t\n"
    "Quoted=\" keep blanks \"\r\n"
    "Half=\"open\r\n"
    "Single='single'\r\n"
    "Inner=a \"b\" c\r\n"
    "Empty=\r\n"
    "NoEquals line\r\n"
    ";Commented=yes\r\n"
    "  ; Indented=yes\r\n"
    "=no key\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Eq=a=b\r\n"
    "Lf=lf end\n"
    "Cr=cr end\r"
    "AfterCr=after cr\r\n"
    "[info]\r\n"
    "Other=in the second Info\r\n"
    "[中文节]\r\n"
    "键=值\r\n"
    "\x81\x41=trail A\r\n"
    "\x81\x61=trail a\r\n"
    "[\x81\x5D]\r\n"
    "K=trail bracket\r\n"
    "[Open\r\n"
    "K=open header\r\n"
    "[ Padded Section ] trailing text\r\n"
    "K=padded section\r\n"
    "[Last]\r\n"
    "NoEnd=last line";

// One lookup in kRules. The expected text separates two cases that are easily mixed up: "" means
// that the key is there with an empty value, while nullptr means that there is no such entry.
struct ReadRow {
    const char* section;
    const char* key;
    const char* expected;  // nullptr: the default
};

TEST_F(ProfileTest, ReadRules) {
    Put("rules.ini", kRules);
    const ReadRow rows[] = {
        {"Info", "Name", "alpha"},
        {"INFO", "name", "alpha"},            // names without case
        {" Info ", " Name ", "alpha"},        // asked names trimmed too
        {"Info", "Spaced", "padded value"},   // blanks around names and values
        {"Info", "Tabbed", "x"},              // tabs are blanks, LF line end
        {"Info", "Quoted", " keep blanks "},  // one pair of double quotes removed
        {"Info", "Half", "\"open"},           // an unmatched quote stays
        {"Info", "Single", "'single'"},       // single quotes are not removed
        {"Info", "Inner", "a \"b\" c"},       // quotes inside stay
        {"Info", "Empty", ""},                // present and empty: not the default
        {"Info", "NoEquals line", nullptr},   // a line without '=' is no entry
        {"Info", "NoEquals", nullptr},
        {"Info", "Commented", nullptr},  // comments
        {"Info", ";Commented", nullptr},
        {"Info", "Indented", nullptr},
        {"Info", "", nullptr},     // an empty key is no entry
        {"Info", "Dup", "first"},  // first match wins
        {"Info", "Eq", "a=b"},     // the first '=' splits
        {"Info", "Lf", "lf end"},
        {"Info", "Cr", "cr end"},  // a lone CR ends a line
        {"Info", "AfterCr", "after cr"},
        {"Info", "Other", nullptr},         // only the first section of a name is read
        {"中文节", "键", "值"},             // GBK names and values, unconverted
        {"中文节", "\x81\x41", "trail A"},  // trail bytes are never case-folded
        {"中文节", "\x81\x61", "trail a"},
        {"\x81\x5D", "K", "trail bracket"},  // a trail byte 0x5D does not close the name
        {"Open", "K", "open header"},        // a header without ']'
        {"Padded Section", "K", "padded section"},
        {"Last", "NoEnd", "last line"},  // the last line without a line end
        {"", "orphan", nullptr},         // lines before any section are not read
        {"Missing", "Name", nullptr},
    };
    base::ProfileFile file("rules.ini");
    // Each row is looked up twice. Find must report absence itself, and GetString must turn the
    // same absence into "<def>". A key that is present but empty, such as Empty, has to give ""
    // from both and not the default.
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(Show(std::string("[") + row.section + "] " + row.key));
        std::optional<std::string> v = file.Find(row.section, row.key);
        // ASSERT is needed in this branch because the next line dereferences the optional, which
        // must not happen when it is empty.
        if (row.expected) {
            ASSERT_TRUE(v.has_value());
            EXPECT_EQ(Show(*v), Show(row.expected));
        } else {
            EXPECT_FALSE(v.has_value()) << Show(*v);
        }
        EXPECT_EQ(Show(file.GetString(row.section, row.key, "<def>")),
                  Show(row.expected ? row.expected : "<def>"));
    }
}

TEST_F(ProfileTest, MissingFileReadsDefaults) {
    base::ProfileFile file("Setting\\none.ini");
    EXPECT_FALSE(file.Exists());
    EXPECT_EQ(file.GetString("a", "b", "def"), "def");
    EXPECT_EQ(file.GetInt("a", "b", 7), 7);
    EXPECT_TRUE(file.SectionNames().empty());
    // The buffer starts full of x characters, so the empty string expected below proves that the
    // call wrote a terminator even though there was no file and the default was null.
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(base::ReadProfileString("a", "b", nullptr, buf, sizeof buf, "Setting\\none.ini"), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_FALSE(Has("Setting/none.ini"));  // reading never creates the file
}

TEST_F(ProfileTest, IntegerRead) {
    Put("n.ini",
        "[N]\r\nplain=42\r\nneg=-17\r\nplus=+8\r\ntail=12abc\r\nnone=abc\r\nempty=\r\n"
        "padded=  7  \r\nhex=0x1F\r\nquoted=\"5\"\r\n");
    // The default passed below is -99, a value that no present key gives. A present key without
    // leading digits therefore shows as 0, and only the absent key gives -99. "12abc" stops at the
    // first letter and gives 12, "0x1F" stops at the x and gives 0, and "5" in quotes loses them
    // before it is converted.
    const struct {
        const char* key;
        int expected;
    } rows[] = {
        {"plain", 42}, {"neg", -17},  {"plus", 8}, {"tail", 12},  {"none", 0},
        {"empty", 0},  {"padded", 7}, {"hex", 0},  {"quoted", 5}, {"missing", -99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(base::ReadProfileInt("N", row.key, -99, "n.ini"), row.expected);
    }
}

TEST_F(ProfileTest, BufferCuts) {
    const std::string value = "0123456789";  // 10 bytes
    Put("cut.ini", "[S]\r\nk=" + value + "\r\ngbk=ab中文\r\n");
    // A buffer of size bytes holds at most size - 1 bytes of value plus the NUL. For the 10-byte
    // value, size 10 returns 9 and loses the last digit, size 11 is the first that holds it whole,
    // and larger sizes still return 10.
    const struct {
        size_t size;
        size_t expected;
    } rows[] = {{1, 0}, {2, 1}, {9, 8}, {10, 9}, {11, 10}, {12, 10}, {100, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        // Four guard characters lie behind the size that is passed on. They stay "####" unless the
        // call writes past its limit.
        std::string buf(row.size + 4, '#');
        size_t n = base::ReadProfileString("S", "k", "", buf.data(), row.size, "cut.ini");
        EXPECT_EQ(n, row.expected);
        EXPECT_EQ(buf.substr(0, n), value.substr(0, n));
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(buf.substr(row.size), "####");  // nothing beyond the buffer
    }
    // Size 0 writes nothing at all.
    char untouched = '#';
    EXPECT_EQ(base::ReadProfileString("S", "k", "", &untouched, 0, "cut.ini"), 0u);
    EXPECT_EQ(untouched, '#');

    // A cut inside a double-byte character keeps exactly size - 1 bytes, so the caller sees
    // that the value was cut.
    char gbk[4];
    EXPECT_EQ(base::ReadProfileString("S", "gbk", "", gbk, sizeof gbk, "cut.ini"), 3u);
    EXPECT_EQ(std::string(gbk), std::string("ab中").substr(0, 3));

    // The default is cut the same way and loses its trailing blanks.
    char def[6];
    EXPECT_EQ(base::ReadProfileString("S", "none", "default", def, sizeof def, "cut.ini"), 5u);
    EXPECT_STREQ(def, "defau");
    EXPECT_EQ(base::ReadProfileString("S", "none", "ab  ", def, sizeof def, "cut.ini"), 2u);
    EXPECT_STREQ(def, "ab");
    EXPECT_EQ(base::ReadProfileString("S", "none", nullptr, def, sizeof def, "cut.ini"), 0u);
    EXPECT_STREQ(def, "");
}

// A reader that doubles its buffer while the value fills it exactly gets every length whole,
// including values that end just at a buffer boundary.
TEST_F(ProfileTest, DoublingReaderGetsWholeValues) {
    // The lengths lie around the points where a doubling buffer is exactly full. A 511-byte value
    // fills a 512-byte buffer and returns 511, which looks the same as a cut, so the reader has to
    // go on to 1024 before it can be sure.
    for (size_t len : {254u, 255u, 256u, 511u, 1023u, 4095u, 4096u, 5000u}) {
        SCOPED_TRACE(len);
        std::string value;
        for (size_t i = 0; i < len; ++i) value += static_cast<char>('a' + i % 26);
        // A double-byte character across the first cut must not end the reading early.
        value.replace(254, 2, "中");
        base::ProfileFile("long.ini").WriteString("S", "k", value);
        std::string got;
        for (size_t size = 256;; size *= 2) {
            std::string buf(size, '\0');
            size_t n = base::ReadProfileString("S", "k", "", buf.data(), size, "long.ini");
            // A result of size - 1 may be a cut value or an exact fit, so the loop tries again
            // with twice the room. Any other count proves that the value is whole.
            if (n != size - 1) {
                got.assign(buf.data(), n);
                break;
            }
        }
        EXPECT_EQ(got, value);
        EXPECT_EQ(base::ReadProfileText("S", "k", nullptr, "long.ini"), value);
    }
}

// Includes one byte more than the returned count, because the count leaves out the NUL that ends
// the list. The final double NUL is then part of the comparison.
std::string List(const char* buf, size_t n) { return Escaped(std::string(buf, n + 1)); }

TEST_F(ProfileTest, EnumerationInFileOrder) {
    // Holds the cases a listing has to skip: B repeats b in other case, ;c is a comment, odd has
    // no equals sign, [] has an empty name, and [ZETA] repeats the first section. The key "later"
    // must therefore not show up under Zeta.
    Put("e.ini",
        "[Zeta]\r\nb=1\r\na=2\r\nB=3\r\n;c=4\r\nodd\r\n[alpha]\r\nx=1\r\n[]\r\ne=1\r\n"
        "[ZETA]\r\nlater=1\r\n[中文]\r\n键=值\r\n");
    base::ProfileFile file("e.ini");
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"Zeta", "alpha", "中文"}));
    EXPECT_EQ(file.KeyNames("zeta"), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(file.Entries("Zeta"),
              (std::vector<std::pair<std::string, std::string>>{{"b", "1"}, {"a", "2"}}));
    EXPECT_TRUE(file.KeyNames("missing").empty());

    char buf[64];
    size_t n = base::ReadProfileString(nullptr, nullptr, "", buf, sizeof buf, "e.ini");
    EXPECT_EQ(List(buf, n), Escaped(std::string("Zeta\0alpha\0中文\0\0", 17)));
    // Counted out: 4 + 1 for Zeta, 5 + 1 for alpha and 4 + 1 for the two GBK characters make 16.
    // The 17th byte compared above is the closing NUL.
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(base::ReadProfileSectionNames(buf, sizeof buf, "e.ini"), 16u);
    n = base::ReadProfileString("Zeta", nullptr, "", buf, sizeof buf, "e.ini");
    EXPECT_EQ(List(buf, n), Escaped(std::string("b\0a\0\0", 5)));
    n = base::ReadProfileSection("Zeta", buf, sizeof buf, "e.ini");
    EXPECT_EQ(List(buf, n), Escaped(std::string("b=1\0a=2\0\0", 9)));
    n = base::ReadProfileSection("missing", buf, sizeof buf, "e.ini");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], '\0');
    // The call before left "b=1" at the start of the buffer, so this byte was '='. Finding NUL
    // here shows that an empty list is written as two NULs and not just one.
    EXPECT_EQ(buf[1], '\0');
}

TEST_F(ProfileTest, ListCuts) {
    Put("l.ini", "[abc]\r\n[de]\r\n");  // "abc\0de\0\0": 7 bytes returned, 8 needed
    // A list that does not fit returns size - 2, because two NULs must still close it. With size 5
    // only "abc" and two NULs fit, so 3 is returned. Sizes 2 and 1 return 0, and with size 1 there
    // is room for a single NUL.
    const struct {
        size_t size;
        size_t expected;
        const char* bytes;
        size_t length;
    } rows[] = {
        {8, 7, "abc\0de\0\0", 8},  // fits exactly
        {7, 5, "abc\0d\0\0", 7},   // one short: the last name is cut, two NULs end it
        {5, 3, "abc\0\0", 5},     {4, 2, "ab\0\0", 4}, {2, 0, "\0\0", 2}, {1, 0, "\0", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        std::string buf(row.size + 2, '#');
        EXPECT_EQ(base::ReadProfileSectionNames(buf.data(), row.size, "l.ini"), row.expected);
        // The length is passed explicitly, because building the string from the pointer alone
        // would stop at the first NUL inside the list.
        EXPECT_EQ(Escaped(buf.substr(0, row.size)), Escaped(std::string(row.bytes, row.length)));
        EXPECT_EQ(buf.substr(row.size), "##");
    }
}

// Each row: the file before, one write, the file after (byte for byte).
struct WriteRow {
    const char* name;
    // An empty text here means that no file exists before the write, not that an empty file does.
    std::string before;
    // Receives the file name and returns the success of the write, so that a row can use a
    // ProfileFile method or the free function with null arguments.
    std::function<bool(const std::string& file)> write;
    std::string after;
};

TEST_F(ProfileTest, WriteRules) {
    using base::ProfileFile;
    // Rows compare the complete file, because a write may change nothing but its own lines. A
    // replaced line keeps the spelling of the key and its line end but loses the blanks, so "  x =
    // 1 " becomes "x=9". New lines end in CRLF even in a file that uses LF.
    const WriteRow rows[] = {
        {"replace in place keeps every other byte",
         "; note\r\n[A]\n  x = 1 \nodd line \xFF\xFE\x80\n\n[B]\r\ny=2",
         [](const std::string& f) { return ProfileFile(f).WriteString("A", "X", "9"); },
         "; note\r\n[A]\nx=9\nodd line \xFF\xFE\x80\n\n[B]\r\ny=2"},
        {"replace keeps the last line without line end", "[A]\r\nx=1",
         [](const std::string& f) { return ProfileFile(f).WriteString("a", "x", "22"); },
         "[A]\r\nx=22"},
        {"new key goes after the last entry of its section",
         "[A]\r\nx=1\r\n; about B\r\n\r\n[B]\r\nz=3\r\n",
         [](const std::string& f) { return ProfileFile(f).WriteString("A", "y", "2"); },
         "[A]\r\nx=1\r\ny=2\r\n; about B\r\n\r\n[B]\r\nz=3\r\n"},
        {"new key in a section without entries", "[A]\r\n\r\n[B]\r\n",
         [](const std::string& f) { return ProfileFile(f).WriteString("A", "y", "2"); },
         "[A]\r\ny=2\r\n\r\n[B]\r\n"},
        {"new key after a last line without line end", "[A]\nx=1",
         [](const std::string& f) { return ProfileFile(f).WriteString("A", "y", "2"); },
         "[A]\nx=1\r\ny=2\r\n"},
        {"new section at the end", "[A]\r\nx=1",
         [](const std::string& f) { return ProfileFile(f).WriteString("新节", "键", "值"); },
         "[A]\r\nx=1\r\n[新节]\r\n键=值\r\n"},
        {"new key goes to the first section of the name", "[A]\r\nx=1\r\n[a]\r\nz=1\r\n",
         [](const std::string& f) { return ProfileFile(f).WriteString("A", "y", "2"); },
         "[A]\r\nx=1\r\ny=2\r\n[a]\r\nz=1\r\n"},
        {"empty value", "",
         [](const std::string& f) { return ProfileFile(f).WriteString("S", "k", ""); },
         "[S]\r\nk=\r\n"},
        {"number as %d", "[S]\r\nk=1\r\n",
         [](const std::string& f) { return ProfileFile(f).WriteInt("S", "k", -2147483647 - 1); },
         "[S]\r\nk=-2147483648\r\n"},
        {"a value is written up to its line break", "",
         [](const std::string& f) {
             // The text from the first line break on is dropped. If it were kept, a value could
             // add a section or a key of its own to the file.
             return ProfileFile(f).WriteString("S", "k", "one\r\n[Evil]\r\nx=1");
         },
         "[S]\r\nk=one\r\n"},
        {"delete a key: every copy in the first section",
         "[A]\r\nk=1\r\nkeep=1\r\nK=2\r\n[A]\r\nk=3\r\n",
         [](const std::string& f) { return ProfileFile(f).DeleteKey("a", "k"); },
         "[A]\r\nkeep=1\r\n[A]\r\nk=3\r\n"},
        {"delete the last key without line end", "[A]\r\nx=1\r\nk=1",
         [](const std::string& f) { return ProfileFile(f).DeleteKey("A", "k"); }, "[A]\r\nx=1\r\n"},
        {"delete a section with all its lines, every copy",
         "; top\r\n[A]\r\nx=1\r\n; inside A\r\n[B]\r\ny=1\r\n[a]\r\nz=1\r\n",
         [](const std::string& f) { return ProfileFile(f).DeleteSection("A"); },
         "; top\r\n[B]\r\ny=1\r\n"},
        {"delete a missing key changes nothing", "[A]\nx=1\n",
         [](const std::string& f) { return ProfileFile(f).DeleteKey("A", "nope"); }, "[A]\nx=1\n"},
        {"null value deletes the key", "[A]\r\nx=1\r\ny=2\r\n",
         [](const std::string& f) { return base::WriteProfileString("A", "x", nullptr, f); },
         "[A]\r\ny=2\r\n"},
        {"null key deletes the section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
         [](const std::string& f) { return base::WriteProfileString("A", nullptr, nullptr, f); },
         "[B]\r\ny=2\r\n"},
        {"several keys in one write: in place, new after the section's last entry", "[A]\r\nx=1\r\n[B]\r\n",
         [](const std::string& f) {
             // The three pairs take different paths: X matches the existing x and is replaced
             // where it stands, while y and z are new and follow it in the order given. The value
             // of z is also cut at its line break.
             return ProfileFile(f).WriteStrings("a", {{"y", "2"}, {"X", "9"}, {"z", "3\r\nw=4"}});
         },
         "[A]\r\nx=9\r\ny=2\r\nz=3\r\n[B]\r\n"},
        {"binary as letter pairs", "",
         [](const std::string& f) {
             // The low half of a byte comes first and A stands for 0. 0xC3 has the halves 3 and
             // 12, which gives "DM", and 0x10 gives "AB".
             const unsigned char bytes[] = {0x00, 0xC3, 0xFF, 0x10};
             return ProfileFile(f).WriteBinary("S", "b", bytes, sizeof bytes);
         },
         "[S]\r\nb=AADMPPAB\r\n"},
    };
    for (const WriteRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the result of the previous row, so that a row without a starting text really
        // begins with no file.
        fs::remove(fs::path(dir_) / "w.ini");
        if (!row.before.empty()) Put("w.ini", row.before);
        EXPECT_TRUE(row.write("w.ini"));
        EXPECT_EQ(Escaped(Get("w.ini")), Escaped(row.after));
    }
}

TEST_F(ProfileTest, WriteThenReadBack) {
    base::ProfileFile file("Setting\\ZephyStar.ini");
    EXPECT_TRUE(file.WriteString("数据读取路径", "当前缺省资讯数据路径", "wsat"));
    EXPECT_TRUE(file.WriteInt("多日线天数", "Days", 30));
    // The quotes are stored as given and taken off on reading, so the value comes back as a blank,
    // an a and a blank. Quoting is the way to keep outer blanks.
    EXPECT_TRUE(file.WriteString("system", "quoted", "\" a \""));
    EXPECT_EQ(file.GetString("数据读取路径", "当前缺省资讯数据路径"), "wsat");
    EXPECT_EQ(file.GetInt("多日线天数", "days", 0), 30);
    EXPECT_EQ(file.GetString("SYSTEM", "Quoted"), " a ");
    EXPECT_TRUE(file.DeleteKey("system", "quoted"));
    EXPECT_EQ(file.GetString("system", "quoted", "gone"), "gone");
    EXPECT_TRUE(file.DeleteSection("多日线天数"));
    // The system section is still listed although its one key was deleted above. Deleting a key
    // leaves the section header in the file.
    EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"数据读取路径", "system"}));
}

TEST_F(ProfileTest, WindowsFormPathsAndCase) {
    // An existing file whose name differs in case is the same file.
    Put("Setting/ZEPHYSTAR.INI", "[A]\r\nx=1\r\n");
    base::ProfileFile file("setting\\zephystar.ini");
    EXPECT_EQ(file.GetString("A", "x"), "1");
    EXPECT_TRUE(file.WriteString("A", "y", "2"));
    EXPECT_EQ(Get("Setting/ZEPHYSTAR.INI"), "[A]\r\nx=1\r\ny=2\r\n");
    // This needs a file system that tells upper and lower case apart. There it proves that the
    // write went to the existing file and did not create a second one.
    EXPECT_FALSE(Has("Setting/zephystar.ini"));

    // A GBK file name becomes a UTF-8 one on disk.
    EXPECT_TRUE(base::ProfileFile("Setting\\用户.ini").WriteString("S", "k", "v"));
    // The test reads the disk directly, so the name has to be UTF-8 here, unlike the GBK name
    // given to ProfileFile. The cast is needed where u8 literals have the type char8_t, which
    // std::string does not accept.
    EXPECT_EQ(Get(reinterpret_cast<const char*>(u8"Setting/用户.ini")), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileTest, WritesLeaveNoTemporaryFiles) {
    base::ProfileFile file("Setting\\a.ini");
    // Several writes to one file give a leftover helper file several chances to appear. The
    // listing below must then hold the one target name and nothing else.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(file.WriteInt("S", "k" + std::to_string(i), i));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(dir_) / "Setting")) {
        names.push_back(e.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"a.ini"});
}

TEST_F(ProfileTest, WriteIntoMissingFolderFails) {
    base::FileError err;
    EXPECT_FALSE(base::ProfileFile("NoFolder\\a.ini").WriteString("S", "k", "v", &err));
    // The cause must tell the caller that the path was missing, and the folder must not have been
    // created as a side effect.
    EXPECT_EQ(err.cause, base::kFileNotFound);
    EXPECT_FALSE(Has("NoFolder"));
    // Deleting from a file that does not exist succeeds and creates nothing.
    EXPECT_TRUE(base::ProfileFile("Setting\\none.ini").DeleteKey("S", "k"));
    EXPECT_TRUE(base::ProfileFile("Setting\\none.ini").DeleteSection("S"));
    EXPECT_FALSE(Has("Setting/none.ini"));
}

TEST_F(ProfileTest, BinaryLetterPairs) {
    EXPECT_EQ(base::EncodeProfileBinary("\xC3", 1), "DM");
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    std::string text = base::EncodeProfileBinary(all.data(), all.size());
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
    EXPECT_EQ(base::DecodeProfileBinary(text), all);

    // Pairs written from signed bytes (remainder and quotient truncated toward zero) read the
    // same bytes back.
    std::string signedText;
    // Takes the byte as a signed number. 0xC3 is -61, with remainder -13 and quotient -3, so its
    // characters are '4' and '>' and lie below 'A'. Since -13 + 16 * -3 is -61 again, decoding
    // still gives 0xC3.
    for (int i = 0; i < 256; ++i) {
        int v = static_cast<signed char>(i);
        signedText += static_cast<char>('A' + v % 16);
        signedText += static_cast<char>('A' + v / 16);
    }
    EXPECT_NE(signedText, text);
    EXPECT_EQ(base::DecodeProfileBinary(signedText), all);
    EXPECT_EQ(base::DecodeProfileBinary("DMP"), "\xC3");  // an unpaired last letter is ignored
    EXPECT_EQ(base::DecodeProfileBinary(""), "");

    base::ProfileFile file("bin.ini");
    ASSERT_TRUE(file.WriteBinary("S", "all", all.data(), all.size()));
    std::string back;
    EXPECT_TRUE(file.GetBinary("s", "ALL", &back));
    EXPECT_EQ(back, all);
    EXPECT_FALSE(file.GetBinary("S", "missing", &back));
    // The variable held all 256 bytes from the successful read before, so this shows that a failed
    // read clears its output.
    EXPECT_TRUE(back.empty());
}

// Two threads writing different keys of one file lose none of each other's keys.
TEST_F(ProfileTest, ConcurrentThreadsLoseNoKeys) {
    constexpr int kKeys = 100;
    // Each thread opens its own ProfileFile on the same path, so the object shares no state
    // between them and the protection has to lie in the write itself. A write rewrites the file;
    // without a lock around reading and writing, one thread would put back a copy that lacks the
    // other's newest key.
    auto writer = [](const char* prefix) {
        base::ProfileFile file("Setting\\shared.ini");
        for (int i = 0; i < kKeys; ++i) {
            file.WriteInt(i % 2 ? "Odd" : "Even", prefix + std::to_string(i), i);
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    base::ProfileFile file("Setting\\shared.ini");
    // Two prefixes with 100 numbers each make 200 different names, split over both sections by odd
    // and even numbers. A smaller total means a lost update.
    EXPECT_EQ(file.KeyNames("Odd").size() + file.KeyNames("Even").size(), 2u * kKeys);
    for (int i = 0; i < kKeys; ++i) {
        const char* s = i % 2 ? "Odd" : "Even";
        EXPECT_EQ(file.GetInt(s, "a" + std::to_string(i), -1), i);
        EXPECT_EQ(file.GetInt(s, "b" + std::to_string(i), -1), i);
    }
}

// The same between two processes: the advisory lock follows the file across renames.
TEST_F(ProfileTest, ConcurrentProcessesLoseNoKeys) {
    constexpr int kKeys = 100;
    auto writer = [](const char* prefix) {
        base::ProfileFile file("Setting\\shared.ini");
        for (int i = 0; i < kKeys; ++i) file.WriteInt("S", prefix + std::to_string(i), i);
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writer("child");
        // The child must leave here without returning into the test framework. Otherwise it would
        // run TearDown and delete the folder while the parent still writes to it.
        _exit(0);
    }
    writer("parent");
    int status = 0;
    // The parent waits before it counts, because the child may still have keys to write. The check
    // after it makes sure that the child ended by exiting and not by a signal.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(base::ProfileFile("Setting\\shared.ini").KeyNames("S").size(), 2u * kKeys);
}

}  // namespace
