// Points a program folder of the quotation client at one quote server: writes the server record
// "行情-模拟交易所" into Setting\Communication.ini, makes it the current quote server and turns the
// automatic login at start-up on. A user and password become the site record's common login:
// the quote session logs in with those, not with the server record's own fields. Other records
// of the file stay.
//   quote_run_settings --folder DIR --server HOST:PORT [--user U] [--password P]
#include <base/path.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/connect_param.h"
#include "common/site_info.h"

namespace {

constexpr const char* kServerName = "行情-模拟交易所";
constexpr int32_t kQuoteServerCode = 258;

void Put(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: quote_run_settings --folder DIR --server HOST:PORT [--user U] "
                 "[--password P]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, server, user, password;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--folder") folder = argv[i + 1];
        else if (arg == "--server") server = argv[i + 1];
        else if (arg == "--user") user = argv[i + 1];
        else if (arg == "--password") password = argv[i + 1];
        else return Usage();
    }
    if (argc % 2 == 0) return Usage();
    const size_t colon = server.rfind(':');
    if (folder.empty() || colon == std::string::npos || colon == 0) return Usage();
    const int port = std::atoi(server.c_str() + colon + 1);
    if (port <= 0 || port > 65535) return Usage();

    ::mkdir(folder.c_str(), 0755);
    base::SetProgramFolder(folder);
    CQXConfigBase store(GetAppSubDirectory(kSubDirSetting) + "Communication.ini");
    tagConnectParam p{};
    Put(p.serverName, sizeof p.serverName, kServerName);
    Put(p.address, sizeof p.address, server.substr(0, colon));
    Put(p.user, sizeof p.user, user);
    Put(p.password, sizeof p.password, password);
    p.port = static_cast<uint16_t>(port);
    p.serverKind = kQuoteServerCode;
    if (store.WriteServerParam(kServerName, p) == 0) {
        std::fprintf(stderr, "quote_run_settings: cannot write %s\n", store.GetFileName().c_str());
        return 1;
    }
    SitePublicInfo site{};
    if (store.ReadSiteInfo(&site) == 0) site = SitePublicInfo{};
    site.autoLogin = 1;
    site.autoSelectSite[SiteTypeSlot(kServerQuote)] = 0;
    Put(site.currentServer[SiteTypeSlot(kServerQuote)], sizeof site.currentServer[0], kServerName);
    if (!user.empty() || !password.empty()) {
        Put(site.commonUser, sizeof site.commonUser, user);
        Put(site.commonPassword, sizeof site.commonPassword, password);
        site.commonLogin = 1;
    }
    if (store.WriteSiteInfo(site) == 0) {
        std::fprintf(stderr, "quote_run_settings: cannot write the site record\n");
        return 1;
    }
    return 0;
}
