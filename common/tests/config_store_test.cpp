/*
 * Checks the store for connection settings, an INI file in which whole structs are kept as letter
 * pairs, and the free functions that read and write INI text. The fixture gives each test its own
 * program folder and a password key file beside it. Tests of records mostly write through
 * CQXConfigBase, then read back twice: through the store, which restores passwords and upgrades
 * old layouts, and through GetPrivateProfileBinary, which shows the bytes as they lie on disk.
 * Others put damaged or older text into the file directly and check the result, the untouched
 * output and the log.
 */
#include "common/config_store.h"

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "common/password_protection.h"
#include "temp_program_folder.h"

namespace {

class ConfigStoreTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        SetPasswordKeyFile(native_ + "-key/password.key");  // outside the program folder
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        file_ = win_ + "Setting\\Communication.ini";
    }
    void TearDown() override {
        // The key folder lies beside the program folder, not in it, so it is deleted separately.
        base::DeleteTree(base::WinPath(native_ + "-key"));
        SetPasswordKeyFile("");
        TempProgramFolderTest::TearDown();
    }

    std::string ReadLog() const {
        std::string bytes;
        base::ReadWholeFile(win_ + "Setting\\runlog.dat", &bytes);
        return bytes;
    }
    std::string ReadFile() const {
        std::string bytes;
        base::ReadWholeFile(file_, &bytes);
        return bytes;
    }
    void WriteFile(const std::string& text) const {
        ASSERT_TRUE(base::AtomicReplaceFile(file_, text));
    }
    // A record is stored under a key with the same name as its section.
    std::string StoredText(const std::string& section) const {
        return base::ReadProfileText(section, section, "", file_);
    }

    static tagConnectParam Server(const char* name, const char* address, uint16_t port,
                                  const char* user = "u", const char* password = "p") {
        // Zeroing matters beyond the strings: some tests compare whole records with memcmp, so the
        // bytes behind each text must be known. The strings are copied without a length check and
        // have to fit their fields.
        tagConnectParam p{};
        std::strcpy(p.serverName, name);
        std::strcpy(p.address, address);
        std::strcpy(p.user, user);
        std::strcpy(p.password, password);
        p.port = port;
        return p;
    }
    // Every byte set, passwords plain text padded with zeros, as a record read back looks.
    static SitePublicInfo PatternSite() {
        SitePublicInfo site;
        auto* bytes = reinterpret_cast<unsigned char*>(&site);
        // The step 7 is odd, so the pattern repeats only after 256 bytes, and a field shifted by a
        // few bytes cannot compare equal.
        for (size_t i = 0; i < sizeof site; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
        // Clears the whole field first, because a restored password comes back padded with zeros
        // and the records are compared byte for byte.
        auto setText = [](char* field, size_t size, const char* text) {
            std::memset(field, 0, size);
            std::strcpy(field, text);
        };
        setText(site.commonPassword, sizeof site.commonPassword, "common-密码");
        setText(site.oldProxyPassword, sizeof site.oldProxyPassword, "old-proxy");
        setText(site.proxy.password, sizeof site.proxy.password, "proxy-pw");
        // With the flag set the reader leaves the proxy block alone, and with a main-login entry
        // chosen it has no default to fill in. Otherwise the record read back would differ from
        // the one written.
        site.proxyMigrated = 1;
        std::memset(site.mainLogin, 0, sizeof site.mainLogin);
        site.mainLogin[3] = kServerForex;
        return site;
    }

    std::string file_;
    CQXConfigBase store_;
};

// --- letter pairs ---------------------------------------------------------------------------

TEST_F(ConfigStoreTest, LetterPairFormsAndBothReaders) {
    struct Case {
        unsigned char byte;
        const char* unsignedForm;
        const char* signedForm;
    } cases[] = {
        {0x00, "AA", "AA"}, {0x7F, "PH", "PH"}, {0x80, "AI", "A9"},
        {0xC3, "DM", "4>"}, {0xFF, "PP", "@A"}, {0xF1, "BP", "2A"},
    };
    // The low half of the byte comes first, each half added to 'A'. Unsigned, 0xC3 gives 3 and 12:
    // "DM". Signed, it is -61, with remainder -13 and quotient -3: "4>". Taking (first - 'A') + 16
    // * (second - 'A') modulo 256 gives 0xC3 for both, so a reader need not know the form.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(EncodeLetterPairsUnsigned(&c.byte, 1), c.unsignedForm);
        EXPECT_EQ(EncodeLetterPairsSigned(&c.byte, 1), c.signedForm);
        for (const char* text : {c.unsignedForm, c.signedForm}) {
            ASSERT_TRUE(base::WriteProfileString("s", "k", text, file_));
            unsigned char out = 0x55;
            // The result is the length of the stored text, two characters per byte, not the number
            // of bytes.
            EXPECT_EQ(GetPrivateProfileBinary("s", "k", &out, 1, file_), 2);
            EXPECT_EQ(out, c.byte);
            std::string data;
            ASSERT_TRUE(store_.GetBinary("s", "k", &data));
            EXPECT_EQ(data, std::string(1, static_cast<char>(c.byte)));
        }
    }
}

// The two writers differ in form: the store's WriteBinary uses the unsigned one, the free function
// the signed one. Only bytes from 0x80 up show the difference.
TEST_F(ConfigStoreTest, WritersUseTheirForms) {
    const unsigned char byte = 0xC3;
    ASSERT_TRUE(store_.WriteBinary("s", "unsigned", &byte, 1));
    ASSERT_EQ(WritePrivateProfileBinary("s", "signed", &byte, 1, file_), 1);
    EXPECT_EQ(base::ReadProfileText("s", "unsigned", "", file_), "DM");
    EXPECT_EQ(base::ReadProfileText("s", "signed", "", file_), "4>");
}

TEST_F(ConfigStoreTest, PrivateProfileBinaryNeverWritesPastTheBuffer) {
    const unsigned char data[6] = {1, 2, 3, 0x90, 5, 6};
    ASSERT_EQ(WritePrivateProfileBinary("s", "k", data, sizeof data, file_), 1);
    unsigned char small[4] = {9, 9, 9, 9};
    // The result is 12 for the six stored bytes although three were asked for, so it can exceed
    // the buffer and must not be used as the number of bytes copied.
    EXPECT_EQ(GetPrivateProfileBinary("s", "k", small, 3, file_), 12);
    EXPECT_EQ(std::memcmp(small, data, 3), 0);
    // The fourth byte lies behind the size passed in and acts as a guard.
    EXPECT_EQ(small[3], 9);

    unsigned char large[8];
    std::memset(large, 9, sizeof large);
    EXPECT_EQ(GetPrivateProfileBinary("s", "k", large, sizeof large, file_), 12);
    EXPECT_EQ(std::memcmp(large, data, 6), 0);
    EXPECT_EQ(large[6], 0);  // zero-filled behind the value

    // A missing key gives 0 and also clears the buffer, unlike the store's readers of whole
    // records, which leave their output alone.
    EXPECT_EQ(GetPrivateProfileBinary("s", "missing", large, sizeof large, file_), 0);
    EXPECT_EQ(large[0], 0);

    std::string data2;
    ASSERT_TRUE(base::WriteProfileString("s", "odd", "BAC", file_));
    ASSERT_TRUE(store_.GetBinary("s", "odd", &data2));
    // "BA" is 1 + 16 * 0 = 1; the C has no partner.
    EXPECT_EQ(data2, std::string(1, '\x01'));  // an unpaired last character is ignored
    EXPECT_FALSE(store_.GetBinary("s", "missing", &data2));
    EXPECT_TRUE(data2.empty());
}

// --- site record ----------------------------------------------------------------------------

TEST_F(ConfigStoreTest, SiteRecordRoundTripsByteForByteWithPasswordsProtected) {
    const SitePublicInfo site = PatternSite();
    ASSERT_EQ(store_.WriteSiteInfo(site), 1);

    SitePublicInfo back;
    // The fill differs from the pattern in most places, so a byte the reader fails to set is
    // likely to show.
    std::memset(&back, 0xEE, sizeof back);
    // A successful read returns the text length, which is far above 1. That leaves 0 for a record
    // that was not read and 1 for a missing file.
    EXPECT_EQ(store_.ReadSiteInfo(&back), static_cast<int>(2 * sizeof(SitePublicInfo)));
    EXPECT_EQ(std::memcmp(&back, &site, sizeof site), 0);

    // On disk: the signed form, each password field protected, nothing of them in the clear.
    SitePublicInfo raw;
    // Reads past the store, so the password fields arrive as stored and not restored.
    ASSERT_EQ(GetPrivateProfileBinary(kSiteInfoSection, kSiteInfoSection, &raw, sizeof raw, file_),
              static_cast<int>(2 * sizeof raw));
    // Encoding the bytes again must give the same text, which proves the signed form for the whole
    // record.
    EXPECT_EQ(StoredText(kSiteInfoSection), EncodeLetterPairsSigned(&raw, sizeof raw));
    EXPECT_TRUE(IsProtectedPasswordField(raw.commonPassword, sizeof raw.commonPassword));
    EXPECT_TRUE(IsProtectedPasswordField(raw.oldProxyPassword, sizeof raw.oldProxyPassword));
    EXPECT_TRUE(IsProtectedPasswordField(raw.proxy.password, sizeof raw.proxy.password));
    const std::string bytes(reinterpret_cast<const char*>(&raw), sizeof raw);
    for (const char* password : {"common-密码", "old-proxy", "proxy-pw"}) {
        EXPECT_EQ(bytes.find(password), std::string::npos) << password;
    }
    // Fields other than passwords are stored as they are.
    EXPECT_EQ(std::memcmp(raw.commonUser, site.commonUser, sizeof site.commonUser), 0);
}

TEST_F(ConfigStoreTest, PlainOlderSiteRecordIsRead) {
    const SitePublicInfo site = PatternSite();
    // Writes the struct directly, so its passwords reach the file as plain text. The reader has to
    // accept both kinds of field, since older files hold this one.
    ASSERT_EQ(
        WritePrivateProfileBinary(kSiteInfoSection, kSiteInfoSection, &site, sizeof site, file_),
        1);
    SitePublicInfo back{};
    ASSERT_GT(store_.ReadSiteInfo(&back), 1);
    EXPECT_EQ(std::memcmp(&back, &site, sizeof site), 0);
    EXPECT_STREQ(back.commonPassword, "common-密码");
}

TEST_F(ConfigStoreTest, ShorterOlderLayoutIsUpgraded) {
    // A record of an older layout ends before the migrated flag: its proxy settings live in
    // the earlier block, and no main-login server is chosen.
    SitePublicInfo old{};
    std::strcpy(old.currentServer[0], "行情-Main");
    std::strcpy(old.oldProxyUser, "puser");
    std::strcpy(old.oldProxyPassword, "ppass");
    // The text has 17 characters and leaves no room for a NUL. The reader must copy it by length
    // and end it itself, or the comparison below would run into the next field.
    std::memcpy(old.oldProxyAddress, "192.168.100.200:1", 17);  // fills its field, no NUL
    old.oldProxyPort = 1080;
    old.oldProxyType = 2;
    std::strcpy(old.commonUser, "cu");
    // The length is the offset of the flag, so the stored record stops right before it.
    ASSERT_EQ(WritePrivateProfileBinary(kSiteInfoSection, kSiteInfoSection, &old,
                                        offsetof(SitePublicInfo, proxyMigrated), file_),
              1);
    SitePublicInfo site;
    // Everything behind the stored part must be set by the reader; if it kept the fill,
    // tradingServer would not be empty below.
    std::memset(&site, 0xEE, sizeof site);
    ASSERT_GT(store_.ReadSiteInfo(&site), 1);
    // The unary + makes an int copy of the field, which the macro can bind by reference and print
    // as a number.
    EXPECT_EQ(+site.proxyMigrated, 1);
    EXPECT_STREQ(site.proxy.user, "puser");
    EXPECT_STREQ(site.proxy.password, "ppass");
    EXPECT_STREQ(site.proxy.address, "192.168.100.200:1");
    EXPECT_EQ(+site.proxy.port, 1080);
    EXPECT_EQ(+site.proxy.type, 2);
    // With no main-login server chosen, the first entry is set to 1, and the data server type
    // follows from that.
    EXPECT_EQ(site.mainLogin[0], 1);
    EXPECT_EQ(site.tradingServer[0], '\0');
    EXPECT_STREQ(site.commonUser, "cu");
    EXPECT_EQ(GetDataServerType(), 1);
}

TEST_F(ConfigStoreTest, DamagedOrShortSiteRecordIsNotReadAndLogged) {
    const SitePublicInfo good = PatternSite();
    // Starts from a good text so that each case has one defect. The last keeps 1000 bytes, which
    // is refused, while a record that ends right before proxyMigrated is upgraded.
    const std::string text = EncodeLetterPairsSigned(&good, sizeof good);
    struct Case {
        const char* what;
        std::string stored;
    } cases[] = {
        {"foreign character", text.substr(0, 100) + "z" + text.substr(101)},
        {"lower-case letter", "ab" + text.substr(2)},
        {"half a pair", text.substr(0, text.size() - 1)},
        {"too short", text.substr(0, 2 * 1000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            base::WriteProfileString(kSiteInfoSection, kSiteInfoSection, c.stored.c_str(), file_));
        // Without this the message of an earlier case would satisfy the log check of a later one.
        base::File::Remove(win_ + "Setting\\runlog.dat");
        SitePublicInfo site;
        std::memset(&site, 0x5A, sizeof site);
        EXPECT_EQ(store_.ReadSiteInfo(&site), 0);
        for (size_t i = 0; i < sizeof site; ++i) {
            // The output stays untouched on failure, so decoding and checking must be finished
            // before anything is copied to the caller.
            ASSERT_EQ(reinterpret_cast<unsigned char*>(&site)[i], 0x5A) << i;
        }
        EXPECT_NE(ReadLog().find("配置记录已损坏"), std::string::npos) << ReadLog();
        EXPECT_NE(ReadLog().find(kSiteInfoSection), std::string::npos);
    }
}

TEST_F(ConfigStoreTest, MissingFileOrRecord) {
    base::File::Remove(file_);
    SitePublicInfo site;
    std::memset(&site, 0x5A, sizeof site);
    EXPECT_EQ(store_.ReadSiteInfo(&site), 1);  // success, record untouched
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&site)[0], 0x5A);
    EXPECT_EQ(GetDataServerType(), 1);

    WriteFile("[other]\r\nk=v\r\n");
    // The file exists but has no such record: the result is 0, not the 1 of a missing file.
    // Callers that test for success must tell these apart from a real read, which is above 1.
    EXPECT_EQ(store_.ReadSiteInfo(&site), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&site)[0], 0x5A);
    EXPECT_EQ(GetDataServerType(), 1);
    EXPECT_EQ(ReadLog(), "");  // a missing record is not damage
}

TEST_F(ConfigStoreTest, MainLoginDefaultsToQuoteAndNamesTheDataServerType) {
    SitePublicInfo site{};
    ASSERT_EQ(store_.WriteSiteInfo(site), 1);
    SitePublicInfo back{};
    ASSERT_GT(store_.ReadSiteInfo(&back), 1);
    // The zeroed record named no main-login server, so the reader supplies the quote server.
    EXPECT_EQ(back.mainLogin[0], 1);
    EXPECT_EQ(GetDataServerType(), 1);

    site.mainLogin[6] = kServerGold;
    ASSERT_EQ(store_.WriteSiteInfo(site), 1);
    // Writing alone updates the type; no read lies in between. The entry has index 6 but the type
    // is 8, so index and type are not one apart here, because type 7, trading, has no entry in
    // this row.
    EXPECT_EQ(GetDataServerType(), 8);
}

TEST_F(ConfigStoreTest, PasswordThatCannotBeProtectedLeavesTheFileAlone) {
    ASSERT_EQ(store_.WriteSiteInfo(PatternSite()), 1);
    const std::string before = ReadFile();
    SitePublicInfo site = PatternSite();
    // With 43 characters the password is too long to be protected within its field.
    std::memset(site.commonPassword, 'x', 43);
    EXPECT_EQ(store_.WriteSiteInfo(site), 0);
    // The write is refused as a whole, so the passwords must be protected before the file is
    // touched. Saving the rest, or the plain password, would lose or expose a setting.
    EXPECT_EQ(ReadFile(), before);
    EXPECT_NE(ReadLog().find("密码无法加密保存"), std::string::npos);
}

TEST_F(ConfigStoreTest, PasswordOfAnotherKeyReadsEmptyAndIsLogged) {
    ASSERT_EQ(store_.WriteSiteInfo(PatternSite()), 1);
    // A different key file means a different key, so the stored passwords can no longer be
    // restored.
    SetPasswordKeyFile(native_ + "-key/other.key");
    SitePublicInfo site{};
    // The record still counts as read: the password becomes empty, the other fields keep their
    // values and the log tells why.
    ASSERT_GT(store_.ReadSiteInfo(&site), 1);
    EXPECT_EQ(site.commonPassword[0], '\0');
    EXPECT_STREQ(site.commonUser, PatternSite().commonUser);
    EXPECT_NE(ReadLog().find("密码无法还原"), std::string::npos);
}

TEST_F(ConfigStoreTest, SetCurrentServerOnANewFile) {
    // With no file to start from, the function has to begin with a zeroed record.
    base::File::Remove(file_);
    EXPECT_EQ(store_.SetCurrentServer("期货-A", kServerFutures), 1);
    SitePublicInfo raw;
    ASSERT_GT(GetPrivateProfileBinary(kSiteInfoSection, kSiteInfoSection, &raw, sizeof raw, file_),
              0);
    SitePublicInfo expected{};
    std::strcpy(expected.currentServer[1], "期货-A");
    // Comparing the raw bytes shows that nothing but the name was stored, not even the main-login
    // default, which is filled in on reading.
    EXPECT_EQ(std::memcmp(&raw, &expected, sizeof raw), 0);

    // Type 7 is not set here, but the record is still written.
    EXPECT_EQ(store_.SetCurrentServer("交易-T", kServerTrading), 1);
    SitePublicInfo site{};
    ASSERT_GT(store_.ReadSiteInfo(&site), 1);
    EXPECT_EQ(site.tradingServer[0], '\0');
    // Setting one server keeps the others, because the record is read, changed and written back.
    EXPECT_STREQ(site.currentServer[1], "期货-A");

    // A name of 128 characters fills the field.
    const std::string longName(140, 'n');
    EXPECT_EQ(store_.SetCurrentServer(longName.c_str(), kServerGold), 1);
    ASSERT_GT(store_.ReadSiteInfo(&site), 1);
    // The length is given because a name that fills the field has no NUL behind it. The last 12 of
    // the 140 characters are cut.
    EXPECT_EQ(std::string(site.currentServer[6], 128), longName.substr(0, 128));
}

// --- server records -------------------------------------------------------------------------

TEST_F(ConfigStoreTest, ServerRecordRoundTripsByteForByte) {
    tagConnectParam p = Server("行情-Main", "quote.example.com", 0xC350, "用户", "pw-1");
    auto* bytes = reinterpret_cast<unsigned char*>(&p);
    // The bytes run from 0x80 to 0xFF, the range in which the signed form differs from the
    // unsigned one.
    for (size_t i = offsetof(tagConnectParam, reserved5); i < sizeof p; ++i)
        bytes[i] = 0x80 + i % 128;
    p.serverKind = -2;
    p.displayNumber = -300;
    ASSERT_EQ(store_.WriteServerParam("行情-Main", p), 1);

    tagConnectParam back{};
    ASSERT_TRUE(store_.ReadServerParam("行情-Main", &back, kServerQuote));
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);

    tagConnectParam raw;
    // Two characters per byte, so the record is 830 bytes long.
    ASSERT_EQ(GetPrivateProfileBinary("行情-Main", "行情-Main", &raw, sizeof raw, file_), 1660);
    EXPECT_TRUE(IsProtectedPasswordField(raw.password, sizeof raw.password));
    // The port starts at byte 338, hence at character 676. It is stored low byte first: 0x50 has
    // the halves 0 and 5, which give "AF", and 0xC3 gives "4>" as in the table above.
    EXPECT_EQ(StoredText("行情-Main").substr(2 * 338, 4),
              "AF4>");  // 0x50, then 0xC3 in the signed form
}

TEST_F(ConfigStoreTest, PlainOlderServerRecordIsRead) {
    const tagConnectParam p = Server("行情-Old", "1.2.3.4", 8001, "u", "plain");
    ASSERT_EQ(WritePrivateProfileBinary("行情-Old", "行情-Old", &p, sizeof p, file_), 1);
    tagConnectParam back{};
    ASSERT_TRUE(store_.ReadServerParam("行情-Old", &back, kServerQuote));
    EXPECT_STREQ(back.password, "plain");
}

TEST_F(ConfigStoreTest, DamagedOrShortServerRecordIsNotRead) {
    const tagConnectParam p = Server("行情-Main", "h", 1);
    const std::string text = EncodeLetterPairsSigned(&p, sizeof p);
    // The first text lacks just the last byte, 829 of 830, and is refused: server records have no
    // shorter layout that is upgraded. The second starts with Q, 16 above 'A' and so outside both
    // forms, and is short as well.
    for (const std::string& stored : {text.substr(0, text.size() - 2), "QQ" + text.substr(2, 4)}) {
        ASSERT_TRUE(base::WriteProfileString("行情-Main", "行情-Main", stored.c_str(), file_));
        tagConnectParam back;
        std::memset(&back, 0x5A, sizeof back);
        EXPECT_FALSE(store_.ReadServerParam("行情-Main", &back, kServerAnyType));
        EXPECT_EQ(reinterpret_cast<unsigned char*>(&back)[0], 0x5A);
    }
    EXPECT_NE(ReadLog().find("[行情-Main]"), std::string::npos);
}

TEST_F(ConfigStoreTest, ServerTypesAreTakenFromTheStoredName) {
    // The section is called S1 while the name inside starts with 行情-, so a match for the quote
    // type can only come from the stored name.
    ASSERT_EQ(store_.WriteServerParam("S1", Server("行情-Main", "h", 1)), 1);
    // The next two hold a valid quote name but are still refused below, because their sections are
    // not those of servers.
    ASSERT_EQ(store_.WriteServerParam("代理1-p", Server("行情-P", "h", 1)), 1);
    ASSERT_EQ(store_.WriteServerParam(kSiteInfoSection, Server("行情-X", "h", 1)), 1);
    struct Case {
        const char* name;
        int type;
        bool ok;
    } cases[] = {
        {"S1", kServerQuote, true},
        {"s1", kServerQuote, true},
        {"S1", kServerFutures, false},
        {"S1", kServerAnyType, true},
        {"S1", 9, false},
        {"S1", 0, false},
        {"代理1-p", kServerAnyType, false},
        {"站点公共信息", kServerAnyType, false},
        {"missing", kServerAnyType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::Readable(c.name) + " " + std::to_string(c.type));
        tagConnectParam out{};
        // Section names are found regardless of case, as "s1" shows. Asking for one type refuses a
        // server of another, and kServerAnyType takes any type that is a known one.
        EXPECT_EQ(store_.ReadServerParam(c.name, &out, c.type), c.ok);
        // The stored port is 1, so 0 proves that a refused read left the block alone.
        EXPECT_EQ(+out.port, c.ok ? 1 : 0);
    }
    tagConnectParam out{};
    EXPECT_FALSE(store_.ReadServerParam(nullptr, &out, kServerAnyType));
}

TEST_F(ConfigStoreTest, ServerListsFollowTheFile) {
    // The futures server stands between quote servers to show that a list filters by type and
    // otherwise keeps the order of the file.
    for (const char* name : {"行情-A", "期货-F", "行情-B", "行情-C"}) {
        ASSERT_EQ(store_.WriteServerParam(name, Server(name, "h", 1)), 1);
    }
    std::vector<std::string> names;
    EXPECT_EQ(store_.GetServerNames(&names, kServerQuote), 3);
    EXPECT_EQ(names, (std::vector<std::string>{"行情-A", "行情-B", "行情-C"}));

    struct Case {
        const char* current;
        bool ok;
        const char* next;
    } cases[] = {{"行情-A", true, "行情-B"},
                 {"行情-c", true, "行情-A"},
                 {"期货-F", false, ""},
                 {"nothing", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing_support::Readable(c.current));
        tagConnectParam out{};
        std::strcpy(out.serverName, "untouched");
        // The search ignores case and wraps round: 行情-c is the last quote server, so the first one
        // follows. A name that is not in the list of the type gives no server at all.
        EXPECT_EQ(store_.ReadNextServer(c.current, &out, kServerQuote), c.ok);
        EXPECT_STREQ(out.serverName, c.ok ? c.next : "untouched");
    }

    tagConnectParam out{};
    // The only server of its type is its own successor.
    ASSERT_TRUE(store_.ReadNextServer("期货-F", &out, kServerFutures));  // a list of one
    EXPECT_STREQ(out.serverName, "期货-F");

    ASSERT_TRUE(store_.ReadRandomServer(&out, kServerQuote));
    // The choice is random, so only the type can be checked; rfind from position 0 tests for the
    // prefix.
    EXPECT_EQ(std::string(out.serverName).rfind("行情-", 0), 0u);
    EXPECT_FALSE(store_.ReadRandomServer(&out, kServerGold));
}

TEST_F(ConfigStoreTest, CopyServerToParamTakesTheCommonLoginWhenSet) {
    const tagConnectParam server = Server("行情-A", "addr", 7000, "srv-user", "srv-pw");
    tagConnectParam withSite = server;
    withSite.loginSource = 3;
    SitePublicInfo site{};
    std::strcpy(site.commonUser, "common");
    std::strcpy(site.commonPassword, "common-pw");
    site.commonLoginSource = 9;

    struct Case {
        uint8_t commonLogin;
        bool giveSite;
        const char* user;
        const char* password;
        uint8_t source;
    } cases[] = {{1, true, "common", "common-pw", 9},
                 {0, true, "srv-user", "srv-pw", 3},
                 {1, false, "srv-user", "srv-pw", 3}};
    // The common login replaces user, password and login source together, and only when its flag
    // is set and a site record is given. Mixing the two sources would send one login's password
    // with the other's user.
    for (const Case& c : cases) {
        site.commonLogin = c.commonLogin;
        tagConnectParam param{};
        param.flags = 8;
        ASSERT_TRUE(CopyServerToParam(&param, &withSite, c.giveSite ? &site : nullptr));
        EXPECT_STREQ(param.serverName, "行情-A");
        EXPECT_STREQ(param.address, "addr");
        EXPECT_EQ(+param.port, 7000);
        EXPECT_STREQ(param.user, c.user);
        EXPECT_STREQ(param.password, c.password);
        EXPECT_EQ(+param.loginSource, c.source);
        EXPECT_EQ(+param.flags, 8);  // the rest of the block is the caller's
    }
    tagConnectParam param{};
    EXPECT_FALSE(CopyServerToParam(&param, nullptr, &site));
}

TEST_F(ConfigStoreTest, LoadCurrentServer) {
    // No file: the block stands when it already names a server.
    base::File::Remove(file_);
    tagConnectParam param{};
    // With no file the block itself decides: an empty one fails, an address without a port fails,
    // and both together are enough.
    EXPECT_FALSE(store_.LoadCurrentServer(&param, kServerQuote));
    std::strcpy(param.address, "host");
    EXPECT_FALSE(store_.LoadCurrentServer(&param, kServerQuote));
    param.port = 80;
    EXPECT_TRUE(store_.LoadCurrentServer(&param, kServerQuote));

    ASSERT_EQ(store_.WriteServerParam("行情-A", Server("行情-A", "a.example", 7709, "su", "sp")),
              1);
    ASSERT_EQ(store_.WriteServerParam("交易-T", Server("交易-T", "t.example", 7710)), 1);
    SitePublicInfo site{};
    std::strcpy(site.currentServer[0], "行情-A");
    std::strcpy(site.tradingServer, "交易-T");
    std::strcpy(site.commonUser, "cu");
    std::strcpy(site.commonPassword, "cp");
    site.commonLogin = 1;
    ASSERT_EQ(store_.WriteSiteInfo(site), 1);

    SitePublicInfo seen{};
    tagConnectParam quote{};
    // The name of the current server comes from the site record, the address and port from the
    // server's own record. The common login then replaces su and sp, since its flag is set.
    ASSERT_TRUE(store_.LoadCurrentServer(&quote, kServerQuote, &seen));
    EXPECT_STREQ(quote.address, "a.example");
    EXPECT_EQ(+quote.port, 7709);
    EXPECT_STREQ(quote.user, "cu");
    EXPECT_STREQ(quote.password, "cp");
    // The optional third argument hands back the site record that was used, so the caller need not
    // read it again.
    EXPECT_STREQ(seen.currentServer[0], "行情-A");

    tagConnectParam trading{};
    // The trading server has its own field and is not looked up in currentServer.
    ASSERT_TRUE(store_.LoadCurrentServer(&trading, kServerTrading));
    EXPECT_STREQ(trading.address, "t.example");
    tagConnectParam futures{};
    // No current futures server was chosen, and 12 is not a server type; both fail in the same
    // way.
    EXPECT_FALSE(store_.LoadCurrentServer(&futures, kServerFutures));
    EXPECT_FALSE(store_.LoadCurrentServer(&futures, 12));
}

TEST_F(ConfigStoreTest, OlderTextServerList) {
    WriteFile(
        "[行情站点信息]\r\nSocket/Http/Https_Cur_Server=主站\r\n"
        "[主站]\r\nSocket/Http/Https_Name0=一号\r\nSocket/Http/Https_Address0=10.0.0.1\r\n"
        "Socket/Http/Https_HttpVirtualPath0=/v\r\nSocket/Http/Https_Name1=二号\r\n"
        "Socket/Http/Https_Address1=10.0.0.2\r\nSocket/Http/Https_Port1=9000\r\n"
        "[空]\r\nSocket/Http/Https_Cur_Server=\r\n");
    std::string name, address, path;
    int port = 0;
    // The index -1 asks for the current server: Cur_Server names the section 主站, and its entry 0
    // is taken, which is also the result. Entry 0 has no port, so the default 8001 is used.
    EXPECT_EQ(store_.ReadServerEntry(kQuoteSiteSection, &name, &address, &path, &port, -1), 0);
    EXPECT_GBK_EQ(name, "一号");
    EXPECT_EQ(address, "10.0.0.1");
    EXPECT_EQ(path, "/v");
    EXPECT_EQ(port, 8001);
    // With an index the given section is itself the list.
    EXPECT_EQ(store_.ReadServerEntry("主站", &name, &address, &path, &port, 1), 1);
    EXPECT_EQ(port, 9000);
    // There is no entry 2. Like an empty Cur_Server or a missing section, that gives -1.
    EXPECT_EQ(store_.ReadServerEntry("主站", &name, &address, &path, &port, 2), -1);
    EXPECT_EQ(store_.ReadServerEntry("空", &name, &address, &path, &port, -1), -1);
    EXPECT_EQ(store_.ReadServerEntry("没有", &name, &address, &path, &port, -1), -1);
    EXPECT_EQ(ServerListKeyPrefix(), "Socket/Http/Https");
}

TEST_F(ConfigStoreTest, StoreSlotsUseItsFile) {
    EXPECT_EQ(store_.GetFileName(), file_);
    ASSERT_TRUE(store_.WriteInt("s", "n", -42));
    EXPECT_EQ(store_.GetInt("s", "n", 0), -42);
    EXPECT_EQ(base::ReadProfileText("s", "n", "", file_), "-42");
    ASSERT_TRUE(store_.WriteString("s", "t", "文本"));
    EXPECT_GBK_EQ(store_.GetString("s", "t", nullptr), "文本");
    // A null default counts as an empty text.
    EXPECT_EQ(store_.GetString("s", "missing", nullptr), "");
    EXPECT_EQ(store_.GetString("s", "missing", "d"), "d");
    const std::string longText(5000, 'q');
    ASSERT_TRUE(store_.WriteString("s", "long", longText.c_str()));
    // Reading through the store cuts a value at 4096 characters; ReadConfigText, tested below with
    // 3000, returns its value whole.
    EXPECT_EQ(store_.GetString("s", "long", nullptr).size(), 4096u);

    CQXConfigBase other(win_ + "other.ini");
    ASSERT_TRUE(other.WriteInt("s", "n", 5));
    EXPECT_TRUE(base::File::Exists(win_ + "other.ini"));
    // Each store writes to its own file, so the 5 written to the other one does not show up here.
    EXPECT_EQ(store_.GetInt("s", "n", 0), -42);
}

// --- free INI functions ---------------------------------------------------------------------

TEST_F(ConfigStoreTest, ReadConfigKeysAndValues) {
    // The old entry shows that the list is cleared even when the call fails.
    std::vector<std::string> list{"stale"};
    EXPECT_FALSE(ReadConfigKeys(nullptr, &list, ""));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ReadConfigKeys(nullptr, &list, win_ + "missing.ini"));
    WriteFile("");
    // An empty file counts as a failure, while an unknown section in a file with content, at the
    // end of the test, succeeds with an empty list.
    EXPECT_FALSE(ReadConfigKeys(nullptr, &list, file_));

    WriteFile("[B]\r\nk2=v2\r\nk1=v1\r\n[A]\r\nx=1\r\n");
    // A null section lists the sections themselves, in file order and not sorted.
    ASSERT_TRUE(ReadConfigKeys(nullptr, &list, file_));
    EXPECT_EQ(list, (std::vector<std::string>{"B", "A"}));
    ASSERT_TRUE(ReadConfigKeys("b", &list, file_));
    EXPECT_EQ(list, (std::vector<std::string>{"k2", "k1"}));
    ASSERT_TRUE(ReadConfigValues("B", &list, file_));
    EXPECT_EQ(list, (std::vector<std::string>{"v2", "v1"}));
    ASSERT_TRUE(ReadConfigKeys("none", &list, file_));
    EXPECT_TRUE(list.empty());
}

TEST_F(ConfigStoreTest, ReadConfigStringAndInt) {
    std::string text = "kept";
    int value = 77;
    // Without a file the outputs keep their values. Once the file exists they are overwritten even
    // if the answer is false, so a caller who wants a default must look at the result.
    EXPECT_FALSE(ReadConfigString("s", "k", &text, win_ + "missing.ini"));
    EXPECT_FALSE(ReadConfigInt("s", "k", &value, win_ + "missing.ini"));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(value, 77);

    WriteFile("[s]\r\nk=12\r\nempty=\r\nmin=-2147483648\r\n");
    EXPECT_TRUE(ReadConfigString("s", "k", &text, file_));
    EXPECT_EQ(text, "12");
    // A key with an empty value answers like a missing one, but the text is set to empty.
    EXPECT_FALSE(ReadConfigString("s", "empty", &text, file_));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(ReadConfigInt("s", "k", &value, file_));
    EXPECT_EQ(value, 12);
    value = 5;
    EXPECT_FALSE(ReadConfigInt("s", "missing", &value, file_));
    EXPECT_EQ(value, 0);
    value = 5;
    // The smallest int is not accepted as a value: it answers like a missing key and gives 0.
    EXPECT_FALSE(ReadConfigInt("s", "min", &value, file_));
    EXPECT_EQ(value, 0);

    const std::string longValue(3000, 'v');
    ASSERT_TRUE(WriteConfigString("s", "long", longValue.c_str(), file_));
    EXPECT_EQ(ReadConfigText("s", "long", "", file_), longValue);
    EXPECT_EQ(ReadConfigText("s", "missing", nullptr, file_), "");
}

TEST_F(ConfigStoreTest, WriteConfigFunctions) {
    EXPECT_FALSE(WriteConfigString("s", "k", "v", ""));
    ASSERT_TRUE(WriteConfigInt("s", "n", -7, file_));
    ASSERT_TRUE(WriteConfigString("s", "k", "v", file_));
    ASSERT_TRUE(WriteConfigString("t", "k", "v", file_));
    EXPECT_EQ(base::ReadProfileText("s", "n", "", file_), "-7");
    // Null means removal here, which differs from writing an empty value; a null key removes the
    // section in the same way.
    ASSERT_TRUE(WriteConfigString("s", "k", nullptr, file_));  // removes the key
    EXPECT_FALSE(base::ProfileFile(file_).Find("s", "k").has_value());
    ASSERT_TRUE(WriteConfigString("s", nullptr, nullptr, file_));  // removes the section
    std::vector<std::string> sections;
    ASSERT_TRUE(ReadConfigKeys(nullptr, &sections, file_));
    EXPECT_EQ(sections, std::vector<std::string>{"t"});
}

TEST(ParseIniTextTest, ReadsSectionsKeysAndValues) {
    // Lines starting with ; # , or $ and lines without = are skipped. "[ Two " shows that the
    // closing bracket may be missing and that names are trimmed, and a lone \n or \r ends a line
    // too. The first 25 characters, used near the end, are 11 for the comment line, 7 for [One]
    // and 7 for " a = 1 ", so B lies beyond them.
    const std::string text =
        "; comment\r\n[One]\r\n a = 1 \r\n#skip=1\r\n,skip=1\r\n$skip=1\r\nnoequals\r\n"
        "B=  two words  \r\nempty=\r\n[ Two \r\nc=3\n[three]\rd=4";
    std::string value;
    std::vector<std::string> list;

    ASSERT_TRUE(
        ParseIniText(nullptr, nullptr, nullptr, &list, text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(list, (std::vector<std::string>{"One", "Two", "three"}));

    // With a list the whole section is read, so the list holds keys on both sides of b. The names
    // are compared without case but listed as written.
    ASSERT_TRUE(
        ParseIniText("one", "b", &value, &list, text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "B", "empty"}));
    EXPECT_EQ(value, "two words");

    // Without a list the reading stops at the key.
    value = "x";
    EXPECT_TRUE(
        ParseIniText("One", "A", &value, nullptr, text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(value, "1");
    // An empty value gives false although the list above contains the key.
    EXPECT_FALSE(
        ParseIniText("One", "empty", &value, nullptr, text.data(), static_cast<int>(text.size())));
    EXPECT_FALSE(ParseIniText("Two", "missing", &value, nullptr, text.data(),
                              static_cast<int>(text.size())));
    EXPECT_TRUE(
        ParseIniText("TWO", "c", &value, nullptr, text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(value, "3");

    // The given length ends the text.
    EXPECT_FALSE(ParseIniText("One", "B", &value, nullptr, text.data(), 25));
    // A length of 0 and a null text both fail without being read.
    EXPECT_FALSE(ParseIniText("One", "a", &value, &list, text.data(), 0));
    EXPECT_FALSE(ParseIniText("One", "a", &value, &list, nullptr, 10));
}

TEST_F(ConfigStoreTest, LookupTextFileEntry) {
    const std::string path = win_ + "Setting\\HelpID.cfg";
    ASSERT_TRUE(base::AtomicReplaceFile(path, "[k1]\r\n\r\nfirst text\r\n[k2]second\r\n[k3]"));
    // The text of an entry runs from its key to the next one. Blank lines in front of it are
    // dropped, and text on the key's own line counts as well.
    EXPECT_EQ(LookupTextFileEntry(path, "[k1]"), "first text\r\n");
    EXPECT_EQ(LookupTextFileEntry(path, "[k2]"), "second\r\n");
    // A key without text gives the default question.
    EXPECT_GBK_EQ(LookupTextFileEntry(path, "[k3]"), "这是什么?");

    // Looking up an unknown key changes the file: the key is appended, ready for a text to be
    // added. The last line had no line end, so one is put before the new key.
    EXPECT_GBK_EQ(LookupTextFileEntry(path, "[new]"), "这是什么?");
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, "[k1]\r\n\r\nfirst text\r\n[k2]second\r\n[k3]\r\n[new]\r\n");

    EXPECT_GBK_EQ(LookupTextFileEntry(path, ""), "这是什么?");
    EXPECT_GBK_EQ(LookupTextFileEntry(win_ + "none.cfg", "[k1]"), "这是什么?");
    // A missing file is not created, so the key is recorded only where a file already exists.
    EXPECT_FALSE(base::File::Exists(win_ + "none.cfg"));
}

}  // namespace
