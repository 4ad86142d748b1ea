// The system's proxy and dial-up settings as the settings windows read them, and the proxy
// switch of "proxy.ini" in the program folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/proxy_negotiation.h"

namespace ui {
class Window;
}

// The proxy the system names: kind 1 HTTP, 0 SOCKS, 0xFFFF HTTP and else SOCKS. Sets host, port
// and type (HTTP CONNECT or SOCKS4); user and password are left alone.
bool ReadSystemProxy(ProxyParam* proxy, uint16_t kind);
// The entry the system dials automatically. This platform dials nothing by itself: false, with
// the entry emptied.
bool ReadAutodialEntry(int* noNetFlag, std::string* entry);
// The system's dial-up entries (at most ten); none without a remote-access service.
std::vector<std::string> EnumDialUpEntries();
// "proxy"/"proxy" of proxy.ini: "0" or "1".
void WriteProxySwitch(bool on);
// The named-proxy list, modal.
int RunProxyListDialog(ui::Window* parent);
