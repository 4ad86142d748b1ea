// Each cipher path against the openssl command (and gzip), so that a fault shared by the client
// and the test server cannot hide.
#include "trading/crypto.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "session_test_support.h"

namespace trading {
namespace {

using session_test::Hex;
using session_test::Keys;
using session_test::ReadFileBytes;

using session_test::WriteFileBytes;

// Triple DES in CBC mode takes a key of 24 bytes and an IV of 8; the cipher test below checks that
// other lengths are refused.
const std::string kKey = "815093361758024691357086";
const std::string kIv = "90817263";

std::string Tmp(const std::string& name) { return Keys().dir + name; }

TEST(Crypto, RsaBlocksDecryptWithTheOpensslCommand) {
    ASSERT_TRUE(Keys().ok);
    std::string data;
    // 201 bytes fill two blocks of 100 and leave a single byte for a third, which covers both full
    // and short blocks.
    for (int i = 0; i < 201; ++i) data.push_back(static_cast<char>('A' + i % 26));
    std::string cipher;
    ASSERT_EQ(RsaEncryptWithCert(&cipher, data, base::WinPath(Keys().serverCert)), 0);
    ASSERT_EQ(cipher.size(), 3u * 128);  // 100 + 100 + 1 bytes
    std::string plain;
    // The openssl command decrypts one RSA block per call, so the ciphertext is cut into pieces of
    // 128 bytes and the plain parts are joined again.
    for (int b = 0; b < 3; ++b) {
        WriteFileBytes(Tmp("rsa.in"), cipher.substr(b * 128, 128));
        ASSERT_EQ(session_test::Run("openssl pkeyutl -decrypt -inkey '" + Keys().serverKey +
                                    "' -pkeyopt rsa_padding_mode:pkcs1 -in '" + Tmp("rsa.in") +
                                    "' -out '" + Tmp("rsa.out") + "'"),
                  0);
        plain += ReadFileBytes(Tmp("rsa.out"));
    }
    EXPECT_EQ(plain, data);

    // A missing certificate file and a file that holds no certificate give the same -1.
    EXPECT_EQ(RsaEncryptWithCert(&cipher, data, base::WinPath(Tmp("missing.crt"))), -1);
    WriteFileBytes(Tmp("junk.crt"), "not a certificate");
    EXPECT_EQ(RsaEncryptWithCert(&cipher, data, base::WinPath(Tmp("junk.crt"))), -1);
}

TEST(Crypto, Pkcs12KeyDecryptsWhatTheOpensslCommandEncrypted) {
    ASSERT_TRUE(Keys().ok);
    std::string cipher;
    std::string expected;
    // 117 bytes is the most that PKCS #1 padding allows with a 1024-bit key, 128 less 11. The
    // short second part shows that blocks of unequal length are joined without filler.
    for (const std::string& part : {std::string(117, 'x'), std::string("tail")}) {
        WriteFileBytes(Tmp("p.in"), part);
        ASSERT_EQ(session_test::Run("openssl pkeyutl -encrypt -certin -inkey '" +
                                    Keys().clientCert + "' -pkeyopt rsa_padding_mode:pkcs1 -in '" +
                                    Tmp("p.in") + "' -out '" + Tmp("p.out") + "'"),
                  0);
        cipher += ReadFileBytes(Tmp("p.out"));
        expected += part;
    }
    std::string pfx = base::WinPath(Keys().clientPfx);
    std::string plain;
    EXPECT_EQ(RsaDecryptWithPkcs12(&plain, cipher, pfx, "907158"), kRsaOk);
    EXPECT_EQ(plain, expected);
    // A wrong password and a missing file both count as having no key, whereas the damaged data
    // below is reported as a bad block.
    EXPECT_EQ(RsaDecryptWithPkcs12(&plain, cipher, pfx, "wrong"), kRsaNoKey);
    EXPECT_EQ(RsaDecryptWithPkcs12(&plain, cipher, base::WinPath(Tmp("none.pfx")), "907158"),
              kRsaNoKey);
    std::string damaged = cipher;
    // Flips one bit in the first block; the key still opens, so the error can only come from the
    // data.
    damaged[5] ^= 0x40;
    EXPECT_EQ(RsaDecryptWithPkcs12(&plain, damaged, pfx, "907158"), kRsaBadBlock);
}

TEST(Crypto, RsaBlocksFollowTheKeySize) {
    // A 2048-bit pair: blocks of 228 bytes, 256-byte ciphertexts, no overflow.
    ASSERT_TRUE(Keys().ok);
    // 500 bytes make blocks of 228, 228 and 44, hence three ciphertexts. The block size is the key
    // size less 28 bytes: 256 gives 228 here, and 128 gives the 100 of the first test.
    std::string data(500, 'q');
    std::string cipher;
    ASSERT_EQ(RsaEncryptWithCert(&cipher, data, base::WinPath(Keys().bigCert)), 0);
    EXPECT_EQ(cipher.size(), 3u * 256);
    std::string plain;
    EXPECT_EQ(RsaDecryptWithPkcs12(&plain, cipher, base::WinPath(Keys().bigPfx), "907158"), kRsaOk);
    EXPECT_EQ(plain, data);
}

TEST(Crypto, TripleDesMatchesTheOpensslCommandBothWays) {
    std::string data = "00000100Pabc中文 and more than one block of text";
    std::string ours;
    ASSERT_TRUE(TripleDesEncrypt(kKey, kIv, data, &ours));
    // Padding fills the last block, so the length is a multiple of 8 whatever the input.
    EXPECT_EQ(ours.size() % 8, 0u);
    WriteFileBytes(Tmp("des.in"), data);
    ASSERT_EQ(session_test::Run("openssl enc -des-ede3-cbc -K " + Hex(kKey) + " -iv " + Hex(kIv) +
                                " -in '" + Tmp("des.in") + "' -out '" + Tmp("des.out") + "'"),
              0);
    // Equal bytes mean that mode, padding and byte order agree with the command, which a round
    // trip through our own code could not show.
    EXPECT_EQ(ours, ReadFileBytes(Tmp("des.out")));
    std::string back;
    ASSERT_TRUE(TripleDesDecrypt(kKey, kIv, ours, &back));
    EXPECT_EQ(back, data);

    std::string wrongLength;
    // Here the key is too short, and in the next line the IV has 7 bytes instead of 8.
    EXPECT_FALSE(TripleDesEncrypt("short", kIv, data, &wrongLength));
    EXPECT_FALSE(TripleDesDecrypt(kKey, "1234567", ours, &wrongLength));
    // A final block with bad padding keeps what came before it.
    std::string other;
    // Decrypting with another key still returns true, so success does not prove that the key was
    // right; the caller has to judge the content.
    ASSERT_TRUE(TripleDesDecrypt("000000000000000000000000", kIv, ours, &other));
    EXPECT_EQ(other.size() % 8, 0u);
    EXPECT_LE(other.size(), ours.size());
}

TEST(Crypto, GzipStreamsOfTheGzipCommandInflate) {
    std::string data;
    // The rows add up to 43890 bytes, far above the starting buffer of 16 and the limit of 1000
    // used below.
    for (int i = 0; i < 5000; ++i) data += "row " + std::to_string(i) + "\n";
    WriteFileBytes(Tmp("gz.in"), data);
    ASSERT_EQ(session_test::Run("gzip -c '" + Tmp("gz.in") + "' > '" + Tmp("gz.out") + "'"), 0);
    std::string gz = ReadFileBytes(Tmp("gz.out"));
    std::string out;
    // The first buffer is far too small: it grows until the stream ends.
    ASSERT_EQ(GzipInflate(gz, 16, kMaxInflatedReply, &out), 0);
    EXPECT_EQ(out, data);
    // Output beyond the limit has its own result, -2, so a caller can tell an oversized reply from
    // a damaged one.
    EXPECT_EQ(GzipInflate(gz, 16, 1000, &out), -2);
    // Half a stream never reaches its end marker and fails like input that is not gzip at all.
    EXPECT_EQ(GzipInflate(gz.substr(0, gz.size() / 2), 16, kMaxInflatedReply, &out), -1);
    EXPECT_EQ(GzipInflate("not gzip at all", 16, kMaxInflatedReply, &out), -1);
    // Empty input is an error too, not an empty result.
    EXPECT_EQ(GzipInflate("", 16, kMaxInflatedReply, &out), -1);
}

}  // namespace
}  // namespace trading
