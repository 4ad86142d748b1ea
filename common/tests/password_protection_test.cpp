/*
 * Checks that passwords can be protected in place in fixed-size fields, or as text, and read back
 * with a key kept in a file. Protecting makes the key file when there is none, and unprotecting
 * needs the same key again. Plain values pass through unprotecting unchanged, while protected
 * values that cannot be opened come back empty with a failure result. The key file path is
 * process-wide, so the fixture points it into a temporary folder for each test.
 */
#include "common/password_protection.h"

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// Each test starts with a key path whose folders do not exist yet, so the first protected password
// has to create both the folders and the key.
class PasswordProtectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/password_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        keyPath_ = dir_ + "/config/suite/password.key";
        SetPasswordKeyFile(keyPath_);
    }
    void TearDown() override {
        SetPasswordKeyFile("");
        base::DeleteTree(base::WinPath(dir_));
    }

    // Makes a field padded with zeros. The text must not be longer than size, because the copy
    // goes by the text's length alone.
    static std::string Field(const char* text, size_t size = 64) {
        std::string field(size, '\0');
        std::memcpy(field.data(), text, std::strlen(text));
        return field;
    }

    std::string dir_;
    std::string keyPath_;
};

TEST_F(PasswordProtectionTest, FieldRoundTripKeepsSizeAndHidesThePassword) {
    // The last password has 42 characters, the most that a field of 64 bytes can take.
    const char* passwords[] = {"x", "secret12", "中文密码",
                               "123456789012345678901234567890123456789012"};
    for (const char* password : passwords) {
        SCOPED_TRACE(password);
        std::string field = Field(password);
        ASSERT_TRUE(ProtectPasswordField(field.data(), field.size()));
        EXPECT_EQ(field.size(), 64u);
        EXPECT_TRUE(IsProtectedPasswordField(field.data(), field.size()));
        // A reader that takes it as plain text sees an empty password, never the password.
        EXPECT_EQ(field[0], '\0');
        if (std::strlen(password) >= 4) {  // shorter texts may occur in random bytes
            EXPECT_EQ(field.find(password), std::string::npos);
        }

        ASSERT_TRUE(UnprotectPasswordField(field.data(), field.size()));
        // The whole field is compared, so the bytes behind the password must be zero again too.
        EXPECT_EQ(field, Field(password));
    }
}

TEST_F(PasswordProtectionTest, KeyFileIsMadeOnceAsAPrivateFileAndSurvivesARestart) {
    std::string field = Field("secret12");
    ASSERT_TRUE(ProtectPasswordField(field.data(), field.size()));
    struct stat st {};
    ASSERT_EQ(stat(keyPath_.c_str(), &st), 0);
    // Only the owner may read or write the key.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    // A new process: the key comes from the file again.
    SetPasswordKeyFile(keyPath_);
    ASSERT_TRUE(UnprotectPasswordField(field.data(), field.size()));
    EXPECT_EQ(field, Field("secret12"));
}

TEST_F(PasswordProtectionTest, PlainFieldsReadAsTheyStand) {
    std::string plain = Field("older");
    plain[10] = 'z';  // bytes after the terminator stay too
    std::string copy = plain;
    EXPECT_FALSE(IsProtectedPasswordField(copy.data(), copy.size()));
    EXPECT_TRUE(UnprotectPasswordField(copy.data(), copy.size()));
    EXPECT_EQ(copy, plain);
    // No key is needed (nor made) to read plain fields.
    EXPECT_FALSE(base::File::Exists(base::WinPath(keyPath_)));
}

// An empty password needs no key, but the rest of an old password may still stand behind the first
// zero byte. All 64 bytes are therefore cleared.
TEST_F(PasswordProtectionTest, EmptyPasswordClearsTheWholeField) {
    std::string field(64, '\0');
    std::memcpy(field.data() + 1, "ld-secret", 9);  // left over behind the terminator
    ASSERT_TRUE(ProtectPasswordField(field.data(), field.size()));
    EXPECT_EQ(field, std::string(64, '\0'));
}

TEST_F(PasswordProtectionTest, TooLongPasswordIsRefusedAndTheFieldKept) {
    // Protection takes 64 - 42 = 22 bytes of the field. With 43 characters the call must fail as a
    // whole, since a shortened password would be stored without anyone noticing.
    EXPECT_EQ(MaxProtectedPasswordLength(64), 42u);
    std::string field = Field(std::string(43, 'a').c_str());
    const std::string before = field;
    std::string error;
    EXPECT_FALSE(ProtectPasswordField(field.data(), field.size(), &error));
    EXPECT_EQ(field, before);
    EXPECT_FALSE(error.empty());
}

TEST_F(PasswordProtectionTest, OtherKeyOrDamagedBytesGiveAnEmptyPassword) {
    std::string field = Field("secret12");
    ASSERT_TRUE(ProtectPasswordField(field.data(), field.size()));

    std::string damaged = field;
    // One flipped bit is enough to make the call fail, and the field is blanked so that no garbage
    // can be used as a password.
    damaged[40] ^= 0x01;
    std::string error;
    EXPECT_FALSE(UnprotectPasswordField(damaged.data(), damaged.size(), &error));
    EXPECT_EQ(damaged, std::string(64, '\0'));
    EXPECT_FALSE(error.empty());

    // Nothing exists at this path, so the first key is out of reach and the field protected with
    // it cannot be opened.
    SetPasswordKeyFile(dir_ + "/other/password.key");
    std::string protectedField = field;
    EXPECT_FALSE(UnprotectPasswordField(protectedField.data(), protectedField.size()));
    EXPECT_EQ(protectedField, std::string(64, '\0'));
}

// A key file of 5 bytes instead of 32 is an error and not a reason to make a new key. Overwriting
// it would destroy what is left of the key that existing passwords depend on.
TEST_F(PasswordProtectionTest, DamagedKeyFileIsReportedAndLeftAlone) {
    ASSERT_TRUE(base::MakePath(base::WinPath(dir_ + "/config/suite")));
    ASSERT_TRUE(base::AtomicReplaceFile(base::WinPath(keyPath_), "short"));
    std::string field = Field("secret12");
    std::string error;
    EXPECT_FALSE(ProtectPasswordField(field.data(), field.size(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(field, Field("secret12"));
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(keyPath_), &bytes));
    EXPECT_EQ(bytes, "short");
}

TEST_F(PasswordProtectionTest, TextForm) {
    std::string stored;
    ASSERT_TRUE(ProtectPasswordText("proxy-pass 中文", &stored));
    EXPECT_TRUE(IsProtectedPasswordText(stored));
    EXPECT_EQ(stored.find("proxy-pass"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(UnprotectPasswordText(stored, &plain));
    EXPECT_EQ(plain, "proxy-pass 中文");

    // An empty text stays empty and gets no marker, so it reads back as an empty plain value.
    ASSERT_TRUE(ProtectPasswordText("", &stored));
    EXPECT_EQ(stored, "");

    // Plain values of older files.
    ASSERT_TRUE(UnprotectPasswordText("older", &plain));
    EXPECT_EQ(plain, "older");

    // The marker alone makes a value count as protected, so a bad remainder is a failure and not a
    // plain password. The output is set to "x" each time to show that it gets cleared.
    const char* damaged[] = {"$PW1$", "$PW1$abc", "$PW1$AAAAAAAA", "$PW1$!!!!"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        plain = "x";
        EXPECT_FALSE(UnprotectPasswordText(text, &plain));
        EXPECT_EQ(plain, "");
    }
}

TEST_F(PasswordProtectionTest, DefaultKeyFileLivesInTheUsersConfigurationFolder) {
    const char* saved = getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedValue = saved != nullptr ? saved : "";
    SetPasswordKeyFile("");
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(PasswordKeyFile(), "/some/config/preciousmetals-suite/password.key");
    // A relative path is ignored and the default below the home folder is used.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        EXPECT_EQ(PasswordKeyFile(),
                  std::string(home) + "/.config/preciousmetals-suite/password.key");
    }
    // An unset variable and an empty one are different states, so the original one is restored
    // exactly.
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
