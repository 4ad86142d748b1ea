#include "comm/des_cipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quote_server/quote_server.h"

namespace {

void Hex(const char* hex, uint8_t out[8]) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
}

}  // namespace

TEST(DesCipher, KnownAnswersBothWays) {
    ASSERT_TRUE(DesAvailable()) << "single DES needs OpenSSL's legacy provider";
    struct Case {
        const char *key, *plain, *cipher;
    };
    // Published test vectors of the standard.
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
        // Parity bits are ignored: the same key with every low bit flipped.
        {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        uint8_t key[8], plain[8], cipher[8], out[8];
        Hex(c.key, key);
        Hex(c.plain, plain);
        Hex(c.cipher, cipher);
        ASSERT_TRUE(DesCipherBlock(plain, out, key, 1));
        EXPECT_EQ(0, memcmp(out, cipher, 8));
        ASSERT_TRUE(DesEcbBlock(cipher, out, key, 0));
        EXPECT_EQ(0, memcmp(out, plain, 8));
    }
}

TEST(DesCipher, StringEncryption) {
    ASSERT_TRUE(DesAvailable());
    // Worked out with the openssl command line, independently of this code.
    EXPECT_EQ(DesEncryptString("abc123", "quimbersolt"), "B042742B59F2C921BFF949D3D5A2EA54");

    std::string base = DesEncryptString("0123456789abcdefXYZ", "quimbersolt");
    EXPECT_EQ(base.size(), 32u);
    EXPECT_EQ(base.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Only the first 16 bytes and the first seven of the key word count.
    EXPECT_EQ(DesEncryptString("0123456789abcdef", "quimbersolt"), base);
    EXPECT_EQ(DesEncryptString("0123456789abcdefQQ", "quimberXXXX"), base);
    EXPECT_NE(DesEncryptString("0123456789abcdef", "quimbeXsolt"), base);
    // Trailing blanks up to 16 bytes are the padding itself.
    EXPECT_EQ(DesEncryptString("abc123     ", "quimbersolt"),
              DesEncryptString("abc123", "quimbersolt"));
    EXPECT_EQ(DesEncryptString("", "quimbersolt"),
              DesEncryptString(std::string(16, ' '), "quimbersolt"));
    // The test server's own computation agrees.
    EXPECT_EQ(quote_server::LoginToken("密码pw", "quimbersolt"),
              DesEncryptString("密码pw", "quimbersolt"));
}
