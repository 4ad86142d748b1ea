/*
 * Helpers for the trading shell: order codes and texts, paths and files, HTTP and HTTPS fetching,
 * IPv4 text, and filling of combo boxes. The functions keep no state between calls and report
 * failure through an empty string, false or 0. Both fetchers split the address with ParseUrl
 * first. FetchPage speaks plain HTTP with 30-second limits and returns the raw response, while
 * DownloadToFile goes through HttpsGet, which verifies the certificate, strips the headers and
 * undoes chunking before anything reaches the disk. The instruction codes tested by
 * IsMarketOrderInstr are the ones FillOrderInstrCombo hands out, so the two must change together.
 */
#include "trading/shell/trading_utilities.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "net/blocking_socket.h"
#include "trading/code_lookup.h"
#include "trading/common_helpers.h"
#include "trading/shell/code_combo.h"
#include "trading/shell/shell_session.h"
#include "ui/window.h"

namespace trading::shell {

namespace {
constexpr int kNetTimeoutSeconds = 300;  // the download's resolve, connect, send, receive
}

// Matching is exact and case-sensitive: "B" or an empty string gives 0, the value for no known
// direction.
int BuySellIndex(const std::string& direction) {
    if (direction == "b") return 1;
    if (direction == "s") return 2;
    return 0;
}

// The results do not follow the order of the inputs ("2" gives 6 but "3" gives 4), so the mapping
// cannot be replaced by arithmetic. Unknown text gives 0.
int OffsetFlagKind(const std::string& offset) {
    if (offset == "0") return 2;
    if (offset == "1") return 3;
    if (offset == "2") return 6;
    if (offset == "3") return 4;
    return 0;
}

std::string FormatOrderText(const std::string& instrument, double price, int lots,
                            const std::string& exchCode) {
    // The price is always written with two decimals, so 3500 appears as 3500.00. snprintf cuts the
    // text at the buffer's size instead of running past it.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", price);
    return instrument + "以价格" + buf + " " + GetExchCodeName(SessionManager().Refs(), exchCode) +
           " " + std::to_string(lots) + "手";
}

// These are positions 3 to 5 of kNames in FillOrderInstrCombo, the three entries whose names begin
// with 市价.
bool IsMarketOrderInstr(const std::string& instruction) {
    return instruction == "3" || instruction == "4" || instruction == "5";
}

// Adding 5 before the integer division rounds halves up for values from zero upwards: 14 becomes
// 19 / 10 = 1, and 15 becomes 20 / 10 = 2. The quotient has to fit in 32 bits.
std::int32_t RoundDiv10(std::int64_t value) { return std::int32_t((value + 5) / 10); }

std::string FormatAmount(double value) { return FormatMoney(DoubleToString(value, true)); }

// Only the backslash separates folders here. A path without one gives an empty string, not the
// path itself, and BaseNameOfPath inherits that result.
std::string FileNameOfPath(const std::string& path) {
    const size_t p = path.rfind('\\');
    return p == std::string::npos ? std::string() : path.substr(p + 1);
}

// Cuts at the first dot, not the last, so "a.b.txt" gives "a". A name with no dot, or with a
// leading dot, gives an empty string.
std::string TextBeforeDot(const std::string& name) {
    const size_t p = name.find('.');
    if (p == std::string::npos || p == 0) return {};
    return name.substr(0, p);
}

std::string BaseNameOfPath(const std::string& path) { return TextBeforeDot(FileNameOfPath(path)); }

bool FileExists(const std::string& path) { return base::PathExists(path); }

// Expects eight characters with the month at offset 4 and the day at offset 6: "20240131" yields
// month 1 and day 31 and passes, while "20241301" fails on month 13.
bool IsDateText(const std::string& text) {
    if (text.size() != 8) return false;
    const int month = std::atoi(text.substr(4, 2).c_str());
    const int day = std::atoi(text.substr(6, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Gives each line a CRLF ending whatever the file used, the last line included: "a\nb" becomes
// "a\r\nb\r\n". A closing line feed does not add an empty line, because start then equals the size
// and the loop ends. An unreadable file and an empty one both give an empty string.
std::string ReadTextFile(const std::string& path) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return {};
    std::string out;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos
                                                                          : end - start);
        // Drops the carriage return of a line that already ended in CRLF, which would otherwise be
        // doubled by the append below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += line + "\r\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// Appends to out without clearing it, so a caller can gather several folders in one list. Folder
// entries themselves are left out.
void ListFilesRecursive(std::vector<std::string>& out, const std::string& folder) {
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    for (const base::DirEntry& e : base::ListFolder(pattern + "*.*", true))
        if (!e.isFolder) out.push_back(e.path);
}

// Splits an address into host, port and path; secure selects both the scheme looked for and the
// default port. Text before the scheme is skipped, and false means that the scheme was not found.
// When no slash follows the host, out.path keeps what it held, and HttpsGet asks for "/" if that
// is empty.
bool ParseUrl(const std::string& address, bool secure, UrlParts& out) {
    const std::string scheme = secure ? "https://" : "http://";
    const size_t s = address.find(scheme);
    if (s == std::string::npos) return false;
    const std::string rest = address.substr(s + scheme.size());
    const size_t colon = rest.find(':');
    size_t pathFrom;
    if (colon != std::string::npos) {
        out.host = rest.substr(0, std::min<size_t>(colon, 259));
        const size_t slash = rest.find('/', colon);
        // The port text runs from the colon to the slash or the end, at most 9 characters. In
        // "host:8080/list x" the colon is at 4 and the slash at 9, so 9 - 4 - 1 = 4 characters are
        // read.
        out.port = std::atoi(rest.substr(colon + 1, std::min<size_t>(
                                                       9, (slash == std::string::npos
                                                               ? rest.size()
                                                               : slash) -
                                                              colon - 1))
                                 .c_str());
        pathFrom = slash;
    } else {
        pathFrom = rest.find('/');
        out.host = rest.substr(0, std::min<size_t>(pathFrom == std::string::npos ? rest.size()
                                                                                  : pathFrom,
                                                   259));
        out.port = secure ? 443 : 80;
    }
    if (pathFrom != std::string::npos) {
        // The path ends at the first blank, so text that follows the address in the same string
        // does not get into the request line. "/list x" gives "/list".
        const size_t blank = rest.find(' ', pathFrom);
        out.path = rest.substr(pathFrom, std::min<size_t>(
                                             259, (blank == std::string::npos ? rest.size()
                                                                                : blank) -
                                                      pathFrom));
    }
    return true;
}

// Returns status line, headers and body together, just as received. An empty result can mean a bad
// address, a failed connection or send, or a server that sent nothing.
std::string FetchPage(const std::string& address) {
    UrlParts url;
    if (!ParseUrl(address, false, url)) return {};
    net::BlockingSocket sock;
    std::printf("开始连接网站:");
    if (!sock.Connect(url.host, uint16_t(url.port), 30)) {
        std::printf("连接网站：shibai\n");
        return {};
    }
    // Connection:Close asks the server to close after its answer, and that close is what ends the
    // receive loop; no Content-Length is read.
    const std::string request = "GET " + url.path + " HTTP/1.1\r\nHost:" + url.host +
                                "\r\nConnection:Close\r\n\r\n";
    if (!sock.SendAll(request.data(), request.size(), 30)) {
        std::printf("数据发送失败...\n");
        return {};
    }
    std::string page;
    char buf[4096];
    for (;;) {
        const int n = sock.Receive(buf, sizeof buf, 30);
        // Zero and negative results both end the loop, so whatever arrived before an error or
        // timeout is still returned.
        if (n <= 0) break;
        page.append(buf, size_t(n));
    }
    sock.Close();
    return page;
}

namespace {

// One HTTPS GET; the body (after the headers, de-chunked) into `body`. The chain is checked
// against the system's roots and the name against the host asked for.
bool HttpsGet(const UrlParts& url, std::string& body) {
    net::BlockingSocket sock;
    if (!sock.Connect(url.host, uint16_t(url.port), kNetTimeoutSeconds)) return false;
    // The TLS library reads and writes the descriptor itself: blocking, each stage bounded.
    const int fd = sock.Handle();
    // With O_NONBLOCK set, SSL_connect and SSL_read could return early just because no data is
    // there yet, and the code below would take that for failure or the end of the response.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
    // These limits bound each single wait on the socket, not the whole transfer; a server that
    // keeps sending may take longer in total.
    const timeval stage{kNetTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &stage, sizeof stage);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stage, sizeof stage);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return false;
    // With SSL_VERIFY_PEER the handshake itself fails on a certificate chain that does not verify.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx);
    // Roots from SSL_CERT_FILE are loaded on top of the default ones, for systems where the
    // library's built-in paths do not lead to a usable set.
    const char* roots = std::getenv("SSL_CERT_FILE");
    if (roots && *roots) SSL_CTX_load_verify_locations(ctx, roots, nullptr);
    SSL* ssl = SSL_new(ctx);
    bool ok = ssl != nullptr;
    if (ok) {
        // The first call names the host to the server so that it can choose its certificate; the
        // second makes verification compare that certificate with the host. Both must come before
        // SSL_connect.
        SSL_set_tlsext_host_name(ssl, url.host.c_str());
        SSL_set1_host(ssl, url.host.c_str());
        // SSL_set_fd does not hand over ownership: SSL_free leaves the descriptor open, and sock
        // remains responsible for it.
        SSL_set_fd(ssl, sock.Handle());
        ok = SSL_connect(ssl) == 1 && SSL_get_verify_result(ssl) == X509_V_OK;
    }
    std::string raw;
    if (ok) {
        const std::string request = "GET " + (url.path.empty() ? std::string("/") : url.path) +
                                    " HTTP/1.1\r\nHost: " + url.host +
                                    "\r\nConnection: close\r\n\r\n";
        ok = SSL_write(ssl, request.data(), int(request.size())) == int(request.size());
        char buf[4096];
        while (ok) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            raw.append(buf, size_t(n));
        }
    }
    // Reached on success and failure alike, so the TLS objects are released before any of the
    // returns below. SSL_free comes before the context's own release.
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    SSL_CTX_free(ctx);
    if (!ok) return false;
    const size_t head = raw.find("\r\n\r\n");
    if (head == std::string::npos || raw.compare(0, 5, "HTTP/") != 0) return false;
    const std::string headers = raw.substr(0, head);
    const size_t sp = headers.find(' ');
    // The number after the first blank is the status: "HTTP/1.1 200 OK" gives 200. Anything else
    // fails, redirects included, as they are not followed.
    if (sp == std::string::npos || std::atoi(headers.c_str() + sp + 1) != 200) return false;
    // Header names are case-insensitive, so the search runs on a lowered copy.
    std::string lower = headers;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = raw.substr(head + 4);
    if (lower.find("transfer-encoding: chunked") == std::string::npos) {
        body = rest;
        return true;
    }
    size_t pos = 0;
    body.clear();
    for (;;) {
        const size_t eol = rest.find("\r\n", pos);
        if (eol == std::string::npos) return false;
        // The chunk size is hexadecimal, and strtoul stops at a chunk extension such as ";x". For
        // "5\r\nhello\r\n0\r\n", eol is 1, the data starts at 3, and pos moves to 3 + 5 + 2 = 10,
        // where the zero chunk ends the body.
        const unsigned long size = std::strtoul(rest.substr(pos, eol - pos).c_str(), nullptr, 16);
        if (size == 0) return true;
        // A chunk that claims more bytes than arrived means a cut-off response, so the whole
        // download fails.
        if (eol + 2 + size > rest.size()) return false;
        body.append(rest, eol + 2, size);
        pos = eol + 2 + size + 2;
    }
}

}  // namespace

bool DownloadToFile(const std::string& address, const std::string& file) {
    UrlParts url;
    std::string body;
    bool ok = ParseUrl(address, true, url) && HttpsGet(url, body);
    if (ok) {
        try {
            base::File f;
            // The file is opened without truncation and written from its end, so an existing file
            // keeps its content and the new body is added after it.
            ok = f.Open(file, base::File::modeReadWrite | base::File::modeCreate |
                                  base::File::modeNoTruncate);
            if (ok) {
                f.SeekToEnd();
                f.Write(body.data(), body.size());
                f.Close();
            }
        } catch (const std::exception&) {
            ok = false;  // a short write
        }
    }
    // Every failure removes the file, so no half-written one stays behind. This also applies when
    // the address did not parse or the download failed, in which case a file already there goes
    // too.
    if (!ok) base::File::Remove(file);
    return ok;
}

bool IsIPv4Text(const std::string& text) {
    char parts[4][256] = {};
    // Width 255 leaves room for the terminator in each 256-byte part. A scanset needs at least one
    // character, so an empty part between two dots yields fewer than four conversions and the text
    // is refused.
    if (std::sscanf(text.c_str(), "%255[^.].%255[^.].%255[^.].%255[^.]", parts[0], parts[1],
                    parts[2], parts[3]) != 4)
        return false;
    for (const char* p : parts) {
        if (!*p) return false;
        const int v = std::atoi(p);
        if (v < 0 || v > 255) return false;
    }
    return true;
}

// Finds an address inside longer text by going from dot to dot and testing the run of digits and
// dots near each. address is cleared first, so it is empty whenever the result is false.
bool ExtractIPv4(const std::string& text, std::string& address) {
    std::string work = text;
    address.clear();
    auto isAddrChar = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    while (address.empty() && !work.empty()) {
        const size_t dot = work.find('.');
        if (dot == std::string::npos || dot == 0) return false;
        // Four characters before the dot cover a first part of three digits and the character in
        // front of it. With the first dot at index 5, the window starts at 1.
        const size_t from = dot < 4 ? 0 : dot - 4;
        work = work.substr(from);
        size_t i = 0;
        while (i < work.size() && !isAddrChar(work[i])) ++i;
        if (i > 0) {
            size_t j = i;
            while (j < work.size() && j - i < 255 && isAddrChar(work[j])) ++j;
            const std::string run = work.substr(i, j - i);
            if (IsIPv4Text(run)) address = run;
        }
        const size_t cut = work.find('.');
        // Continuing after the dot shortens work on every pass, which guarantees that the loop
        // ends.
        work = cut == std::string::npos ? std::string() : work.substr(cut + 1);
    }
    return !address.empty();
}

bool IsWindows10() { return false; }  // no Windows version on this platform

int BringWindowToFront(ui::HWND hwnd, bool) {
    if (!ui::IsWindow(hwnd)) return 0;
    ui::SetForegroundWindow(hwnd);
    return 1;
}

// Refills the list and keeps the user's choice where it is still offered. Kinds 1, 2 and 3 offer
// the first 1, 3 or 6 entries; any other kind offers none. The position in kNames is the entry's
// code, so reordering the names would change the codes.
void FillOrderInstrCombo(CDataComb& combo, int kind, bool withEmpty) {
    if (!combo.m_hWnd) return;
    // Selection and code must be read before ResetItems, which empties the list.
    const bool hadSelection = combo.GetCurSel() >= 0;
    const std::string remembered = combo.GetSelectedCode();
    combo.ResetItems();
    if (withEmpty) combo.InsertCodeItem(-1, "", "");
    static const char* const kNames[] = {"普通限价指令", "限价FOK指令", "限价FAK指令",
                                         "市价剩余转限价指令", "市价FOK指令", "市价FAK指令"};
    const int count = kind == 1 ? 1 : kind == 2 ? 3 : kind == 3 ? 6 : 0;
    for (int i = 0; i < count; ++i) combo.InsertCodeItem(-1, kNames[i], std::to_string(i));
    // If "4" was chosen and the refill is for kind 2, only "0" to "2" exist, so the choice falls
    // back to "0". Without an earlier selection, a list with a blank row stays unselected.
    if (hadSelection && combo.SelectByCode(remembered)) return;
    if (!hadSelection && withEmpty) return;
    combo.SelectByCode("0");
}

// Unlike FillOrderInstrCombo, this does not restore an earlier selection; a caller that needs one
// has to set it after the call.
void FillIdTypeCombo(CDataComb& combo, bool withEmpty) {
    if (!combo.m_hWnd) return;
    combo.ResetItems();
    if (withEmpty) combo.InsertCodeItem(-1, "", "");
    static const char* const kItems[][2] = {{"身份证", "s"}, {"营业执照", "y"}, {"护照", "h"},
                                            {"军官证", "j"}, {"台胞证", "t"}, {"回乡证", "x"}};
    for (const auto& it : kItems) combo.InsertCodeItem(-1, it[0], it[1]);
}

}  // namespace trading::shell
