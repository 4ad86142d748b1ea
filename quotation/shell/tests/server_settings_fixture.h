// A program folder that reaches a test quote server: the built libraries linked in, and
// Communication.ini naming the server on loopback with an automatic login.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file.h"
#include "common/comm_manager.h"
#include "common/config_store.h"

namespace shelltest {

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Links lib<name>.so of the build's program folder into the test's program folder.
inline ::testing::AssertionResult LinkBuiltLibrary(const std::string& nativeFolder,
                                                   const std::string& name) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    if (!bin) return ::testing::AssertionFailure() << "SUITE_BIN_DIR not set";
    const std::string library = std::string(bin) + "/lib" + name + ".so";
    if (::access(library.c_str(), R_OK) != 0) return ::testing::AssertionFailure() << library;
    if (::symlink(library.c_str(), (nativeFolder + "/lib" + name + ".so").c_str()) != 0)
        return ::testing::AssertionFailure() << "cannot link " << library;
    return ::testing::AssertionSuccess();
}

// Communication.ini and ZephyStar.ini of the folder (Windows form, trailing backslash): one
// quote server "行情-T" on 127.0.0.1:port, user "user" / "abc123", logged in automatically.
inline void WriteQuoteServerSettings(const std::string& dir, uint16_t port) {
    base::MakeFolder(dir + "Setting");
    CommIniPath() = dir + "Setting\\Communication.ini";
    ZephyStarIniPath() = dir + "Setting\\ZephyStar.ini";
    CQXConfigBase config(CommIniPath());
    tagConnectParam server{};
    PutText(server.serverName, "行情-T");
    PutText(server.address, "127.0.0.1");
    server.port = port;
    config.WriteServerParam("行情-T", server);
    SitePublicInfo site{};
    PutText(site.currentServer[0], "行情-T");
    PutText(site.commonUser, "user");
    PutText(site.commonPassword, "abc123");
    site.commonLogin = 1;
    site.proxyMigrated = 1;
    site.autoLogin = 1;
    config.WriteSiteInfo(site);
    ReloadProcessSiteInfo();
}

}  // namespace shelltest
