/*
 * Answers two questions about the surroundings of the process: the name of the effective user, and
 * the proxy set in the environment variables. The proxy path picks a variable, checks its scheme,
 * then splits host and port with one parser shared by the HTTP and SOCKS readers. Each reader
 * fills a local result and hands it over on success, so a failed lookup leaves the caller's object
 * as it was.
 */
#include "base/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace base {
namespace {

// The lower-case name wins, and a variable that is set but empty counts as unset.
std::string EnvValue(const char* lower, const char* upper) {
    for (const char* name : {lower, upper}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') return v;
    }
    return {};
}

bool StartsWithNoCase(std::string_view s, std::string_view head) {
    return s.size() >= head.size() && EqualsNoCase(s.substr(0, head.size()), head);
}

// "[scheme://][user@]host:port[/...]" after the scheme was checked by the caller.
bool ParseHostPort(std::string_view text, SystemProxy* out) {
    size_t scheme = text.find("://");
    if (scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
    size_t slash = text.find('/');
    if (slash != std::string_view::npos) text = text.substr(0, slash);
    // The path is already cut off, so an "@" there does no harm. Searching from the right copes
    // with an "@" inside the user part, which is dropped.
    size_t at = text.rfind('@');
    if (at != std::string_view::npos) text.remove_prefix(at + 1);
    std::string_view host, port;
    // Brackets enclose an IPv6 address: "[::1]:8080" gives host "::1" and port "8080".
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        size_t colon = text.find(':');
        // A second colon means an address without brackets, where the port cannot be told apart.
        if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
            return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before the
    // range check.
    if (host.empty() || port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    for (char c : port) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    out->host = std::string(host);
    out->port = static_cast<uint16_t>(value);
    return true;
}

bool ReadHttp(SystemProxy* proxy) {
    std::string v = EnvValue("http_proxy", "HTTP_PROXY");
    if (v.empty()) return false;
    // A value without a scheme is taken as an HTTP proxy.
    if (v.find("://") != std::string::npos && !StartsWithNoCase(v, "http://")) return false;
    SystemProxy p;
    p.kind = kSystemProxyHttp;
    if (!ParseHostPort(v, &p)) return false;
    *proxy = std::move(p);
    return true;
}

bool ReadSocks(SystemProxy* proxy) {
    std::string v = EnvValue("all_proxy", "ALL_PROXY");
    if (v.empty()) return false;
    bool socks = false;
    // Here the scheme is required: "host:1080" alone is not accepted as SOCKS.
    for (std::string_view scheme : {"socks4://", "socks4a://", "socks5://", "socks5h://"})
        socks = socks || StartsWithNoCase(v, scheme);
    if (!socks) return false;
    SystemProxy p;
    p.kind = kSystemProxySocks;
    if (!ParseHostPort(v, &p)) return false;
    *proxy = std::move(p);
    return true;
}

}  // namespace

std::string UserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, hence the fallback size.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) != 0 || result == nullptr ||
        result->pw_name == nullptr)
        return {};
    // pw_name points into buf, so the name is copied out before buf goes away. The cut at 80 bytes
    // does not split a double-byte character.
    return TruncateText(GbkFromUtf8(result->pw_name), 80);
}

bool ReadSystemProxy(int kind, SystemProxy* proxy) {
    switch (kind) {
        case kSystemProxyHttp:
            return ReadHttp(proxy);
        case kSystemProxySocks:
            return ReadSocks(proxy);
        case kSystemProxyAny:
            // HTTP comes first; the SOCKS variable is read only when no usable HTTP proxy was
            // found.
            return ReadHttp(proxy) || ReadSocks(proxy);
        default:
            return false;
    }
}

}  // namespace base
