/*
 * Checks the helpers under the trading code: the two lock classes, the ini configuration, and the
 * functions for splitting text, Base64, MD5 and random digits. The tests share no fixture and can
 * run in any order. The lock test needs a second thread to prove exclusion and wake-up, the
 * configuration test writes a file and reads it back through a section object, and the rest
 * compare results with fixed values.
 */
#include "trading/utility.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/base64.h"
#include "session_test_support.h"
#include "trading/push_connection.h"

namespace trading {
namespace {

TEST(Locks, VornMutexReentersAndCondMutexWakesAWaiter) {
    CVornMutex m;
    m.Lock();
    m.Lock();  // the heartbeat and the customer data store rely on re-entry
    m.Unlock();
    std::atomic<bool> other{false};
    std::thread t([&] {
        CVornGuard g(m);
        other = true;
    });
    // Gives the other thread time to get in if the lock were already free. A slow thread start
    // could hide an error here but cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other);  // still held once
    m.Unlock();
    t.join();
    EXPECT_TRUE(other);

    CCondMutex c;
    bool ready = false;
    std::thread waiter([&] {
        // The waiter tests ready under the lock and in a loop, so it finishes whether it starts
        // before or after Signal. Wait must release the lock while sleeping, or the main thread
        // could not set ready.
        c.Lock();
        while (!ready) c.Wait();
        c.Unlock();
    });
    c.Lock();
    ready = true;
    c.Signal();
    c.Unlock();
    waiter.join();
}

TEST(Config, LoadsSectionsWithoutCaseAndKeepsListValues) {
    std::string path = session_test::Keys().dir + "cfg.ini";
    session_test::WriteFileBytes(path,
                                 "[IFB2C]\nSessionID=1\n3DesKey = abc \n[logger]\nlevel=5\n"
                                 "[ifb2c]\nSessionID=2\n");
    CConfigImpl cfg;
    ASSERT_EQ(cfg.Load(base::WinPath(path)), 0);
    CConfig* s = cfg.GetProperties("ifb2C");
    ASSERT_NE(s, nullptr);
    std::string v = "unchanged";
    EXPECT_EQ(s->GetProperty("sessionid", v), 0);
    EXPECT_EQ(v, "1");  // the first section of a name wins
    EXPECT_EQ(s->GetProperty("3DesKey", v), 0);
    EXPECT_EQ(v, "abc");
    v = "unchanged";
    EXPECT_NE(s->GetProperty("missing", v), 0);
    EXPECT_EQ(v, "unchanged");
    // A default is copied into the value, but the result stays nonzero, so the caller can still
    // tell that the key is missing.
    EXPECT_NE(s->GetProperty("missing", v, "def"), 0);
    EXPECT_EQ(v, "def");
    s->SetProperty("ip", std::vector<std::string>{"a", "b"});
    std::vector<std::string> list;
    EXPECT_EQ(s->GetProperty("ip", list), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s->GetCfgGlobal(), &cfg);
    EXPECT_EQ(cfg.GetProperties("nosuch"), nullptr);
    EXPECT_EQ(cfg.Load(base::WinPath(path + ".missing")), -1);
}

TEST(Strings, ExplodeStripBase64Md5) {
    EXPECT_EQ(strutils::explode(":", "proxy.example:8080"),
              (std::vector<std::string>{"proxy.example", "8080"}));
    // Two separators in a row give an empty item, so item positions are kept.
    EXPECT_EQ(strutils::explode(":", "a::b"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(strutils::stripNewLines("ab\r\ncd\n"), "abcd");
    // Base64: three bytes without padding; sixty bytes in 80 characters on one line.
    EXPECT_EQ(base::Base64Encode("abc"), "YWJj");
    std::string sixty(60, 'x');
    std::string encoded = base::Base64Encode(sixty);
    // Sixty bytes are 20 groups of three, each giving four characters.
    EXPECT_EQ(encoded.size(), 80u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(strutils::base64Decode(encoded), sixty);
    EXPECT_EQ(strutils::base64Decode("YQ=="), "a");
    EXPECT_EQ(strutils::base64Decode("YWI"), "ab");  // padding left off
    EXPECT_EQ(strutils::base64Decode("YW\r\nJj"), "abc");
    EXPECT_EQ(strutils::base64Decode("!!!!"), "");
    std::string user = "user:pa ss";
    CBase64CodingEx codec;
    std::string out;
    // Encode reports success with 1, unlike the configuration calls above, which return 0.
    EXPECT_EQ(codec.Encode(user, out), 1);
    EXPECT_EQ(strutils::base64Decode(out), user);
    EXPECT_EQ(MD5::ToMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5::ToMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Strings, RandomDigits) {
    EXPECT_EQ(RandomDigits(0), "0");
    std::string nine = RandomDigits(9);
    // Nine is an upper limit; the result may be shorter.
    EXPECT_LE(nine.size(), 9u);
    EXPECT_EQ(nine.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(RandomDigits(9), nine);  // seeded by the second: the same within one second
}

}  // namespace
}  // namespace trading
