// Small shared functions of the trading client: code mappings of the order pushes, order texts,
// money texts, file-name and file helpers, the address parser with a plain page fetch and a
// verified HTTPS download, the dotted-address check and extractor, and the fillers of the
// order-instruction and identity-document combo boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trading/shell/money_text.h"
#include "ui/types.h"

namespace trading::shell {

class CDataComb;

int BuySellIndex(const std::string& direction);   // "b" 1, "s" 2, else 0
int OffsetFlagKind(const std::string& offset);    // "0" 2, "1" 3, "2" 6, "3" 4, else 0
std::string FormatOrderText(const std::string& instrument, double price, int lots,
                            const std::string& exchCode);
bool IsMarketOrderInstr(const std::string& instruction);  // "3", "4", "5"
std::int32_t RoundDiv10(std::int64_t value);              // (v + 5) / 10

// The amounts of the account strip and the fund texts: rounded, then as money.
std::string FormatAmount(double value);

// Files (Windows-form paths).
std::string FileNameOfPath(const std::string& path);
std::string TextBeforeDot(const std::string& name);
std::string BaseNameOfPath(const std::string& path);
bool FileExists(const std::string& path);
bool IsDateText(const std::string& text);
// Every line followed by CR LF; empty when the file cannot be read.
std::string ReadTextFile(const std::string& path);
void ListFilesRecursive(std::vector<std::string>& out, const std::string& folder);

// Network.
struct UrlParts {
    std::string host;
    std::string path;
    int port = 0;
};
// False when the address has not the scheme asked for. A missing port is 443 for https and
// 80 for http.
bool ParseUrl(const std::string& address, bool secure, UrlParts& out);
// Plain HTTP GET; everything received (headers included), empty on failure.
std::string FetchPage(const std::string& address);
// HTTPS GET appended to the file; the server's certificate and host name are verified. On
// failure the file is removed and false answered.
bool DownloadToFile(const std::string& address, const std::string& file);
bool IsIPv4Text(const std::string& text);
// True only when an address was found.
bool ExtractIPv4(const std::string& text, std::string& address);

// Windows and combo boxes.
bool IsWindows10();
int BringWindowToFront(ui::HWND hwnd, bool altTab);
void FillOrderInstrCombo(CDataComb& combo, int kind, bool withEmpty);
void FillIdTypeCombo(CDataComb& combo, bool withEmpty);

}  // namespace trading::shell
