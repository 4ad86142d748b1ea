// The system's proxy and dial-up settings: the proxy from the environment, no automatic dialling
// and no dial-up entries on this platform.
#include <base/environment.h>
#include <base/profile.h>

#include "comm/ui/proxy_settings.h"
#include "common/app_directory.h"

bool ReadSystemProxy(ProxyParam* proxy, uint16_t kind) {
    base::SystemProxy found;
    if (!base::ReadSystemProxy(kind, &found)) return false;
    proxy->host = found.host;
    proxy->port = found.port;
    proxy->type = found.kind == base::kSystemProxyHttp ? comm::ProxyType::kHttpConnect
                                                        : comm::ProxyType::kSocks4;
    return true;
}

bool ReadAutodialEntry(int* noNetFlag, std::string* entry) {
    entry->clear();
    if (noNetFlag) *noNetFlag = 0;
    return false;
}

// The dial-up functions are never bound on this platform (see the configuration store).
std::vector<std::string> EnumDialUpEntries() { return {}; }

void WriteProxySwitch(bool on) {
    base::WriteProfileString("proxy", "proxy", on ? "1" : "0", GetAppDirectory() + "proxy.ini");
}
