/*
 * Checks the login name lookup and the reading of proxy settings from environment variables. The
 * name is compared with the password database. The proxy cases are a table: for each row a guard
 * object clears the variables, the row sets its own, the lookup runs, and the guard puts the
 * former values back. This keeps the result independent of the shell that started the tests.
 */
#include "base/environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The name is cut to 80 bytes, so the expected value is cut the same way. A user id without a
// password entry leaves only the length to check.
TEST(EnvironmentTest, UserNameIsTheEffectiveUsersLogin) {
    std::string name = base::UserName();
    EXPECT_LE(name.size(), 80u);
    if (passwd* pw = getpwuid(geteuid())) {
        EXPECT_EQ(std::string(pw->pw_name).substr(0, 80), name);
    }
}

// Sets the proxy variables for one case and restores them afterwards.
class ProxyEnv {
  public:
    ProxyEnv() {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            // An empty optional records "was not set", which differs from "set to an empty string"
            // and must be restored differently. The value is copied before unsetenv, after which
            // the pointer from getenv may no longer be valid.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(n);
        }
    }
    ~ProxyEnv() {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // ALL_PROXY is cleared although no case sets it; a value inherited from outside could
    // otherwise answer a case that expects nothing.
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};

  private:
    std::vector<std::optional<std::string>> saved_;
};

TEST(EnvironmentTest, SystemProxyFromTheEnvironment) {
    // Kind 1 asks for an HTTP proxy, 0 for a SOCKS one, and 0xFFFF accepts both with HTTP tried
    // first. Kind 7 matches nothing even with a proxy set. Where found is false, the last three
    // columns are not compared.
    struct Case {
        const char* http_lower;
        const char* http_upper;
        const char* all;
        int kind;
        bool found;
        int foundKind;
        const char* host;
        int port;
    } cases[] = {
        {"http://10.0.0.1:8080", nullptr, nullptr, 1, true, 1, "10.0.0.1", 8080},
        {"10.0.0.1:40000", nullptr, nullptr, 1, true, 1, "10.0.0.1", 40000},
        {"http://user:pw@proxy.lan:3128/", nullptr, nullptr, 1, true, 1, "proxy.lan", 3128},
        {"http://[::1]:3128", nullptr, nullptr, 1, true, 1, "::1", 3128},
        {nullptr, "HTTP://upper:81", nullptr, 1, true, 1, "upper", 81},
        {"lower:80", "upper:81", nullptr, 1, true, 1, "lower", 80},
        {"", "upper:81", nullptr, 1, true, 1, "upper", 81},
        {"proxy.lan", nullptr, nullptr, 1, false, 0, "", 0},  // no port
        {"proxy.lan:0", nullptr, nullptr, 1, false, 0, "", 0},
        {"proxy.lan:65536", nullptr, nullptr, 1, false, 0, "", 0},
        {"proxy.lan:80x", nullptr, nullptr, 1, false, 0, "", 0},
        {"socks5://proxy.lan:1080", nullptr, nullptr, 1, false, 0, "", 0},
        {nullptr, nullptr, "socks5://s.lan:1080", 0, true, 0, "s.lan", 1080},
        {nullptr, nullptr, "socks4://s.lan:1081", 0, true, 0, "s.lan", 1081},
        {nullptr, nullptr, "socks5h://s.lan:1082", 0, true, 0, "s.lan", 1082},
        {nullptr, nullptr, "http://s.lan:1080", 0, false, 0, "", 0},  // not SOCKS
        {nullptr, nullptr, "s.lan:1080", 0, false, 0, "", 0},
        {nullptr, nullptr, "socks5://s.lan:1080", 1, false, 0, "", 0},
        {"h.lan:80", nullptr, "socks5://s.lan:1080", 0xFFFF, true, 1, "h.lan", 80},
        {nullptr, nullptr, "socks5://s.lan:1080", 0xFFFF, true, 0, "s.lan", 1080},
        {nullptr, nullptr, nullptr, 0xFFFF, false, 0, "", 0},
        {"h.lan:80", nullptr, nullptr, 7, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.http_lower ? c.http_lower : "-") << " "
                                          << (c.http_upper ? c.http_upper : "-") << " "
                                          << (c.all ? c.all : "-") << " kind " << c.kind);
        // Constructed inside the loop so that one row's variables are gone before the next row
        // starts.
        ProxyEnv env;
        if (c.http_lower) setenv("http_proxy", c.http_lower, 1);
        if (c.http_upper) setenv("HTTP_PROXY", c.http_upper, 1);
        if (c.all) setenv("all_proxy", c.all, 1);
        base::SystemProxy p;
        // A failed assertion returns from the test, but the guard's destructor still restores the
        // environment.
        ASSERT_EQ(c.found, base::ReadSystemProxy(c.kind, &p));
        if (!c.found) continue;
        EXPECT_EQ(c.foundKind, p.kind);
        EXPECT_EQ(c.host, p.host);
        EXPECT_EQ(c.port, p.port);
    }
}

}  // namespace
