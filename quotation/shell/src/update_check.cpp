/*
 * Compares the version in the local update.ini with the one a configured host serves, and starts
 * the configured updater when the host's is higher. Start reads the settings on the caller's
 * thread and hands a copy to a background thread, where Run fetches, parses and decides. A failed
 * connection, transfer or parse comes back as an empty text or as no version, and the check then
 * ends without a result. Run writes m_started before m_done and StartedUpdater looks at m_done
 * first, so that order has to stay.
 */
#include "shell/update_check.h"

#include <cstdlib>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/text.h"
#include "common/run_log.h"
#include "net/blocking_socket.h"

namespace shell {

namespace {

constexpr int kConnectSeconds = 5;
constexpr int kReadSeconds = 10;
// Counts the whole answer, status line and headers included, not just the body.
constexpr size_t kMaxAnswer = 64 * 1024;
constexpr const char* kSection = "Update";
constexpr const char* kUpdaterArguments = "1";

// A plain file name: no folder, no drive, no way out of the program folder.
bool IsPlainFileName(const std::string& name) {
    // Two dots are refused anywhere, so "a..b" fails as well as "..".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // A blank text leaves here, before a length is worked out from positions that were not found.
    if (first == std::string_view::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

UpdateSettings ReadUpdateSettings() {
    const base::ProfileFile file(base::ProgramFolder() + "update.ini");
    UpdateSettings settings;
    settings.version = std::strtol(file.GetString(kSection, "VERSION", "0").c_str(), nullptr, 10);
    std::string address = Trim(file.GetString(kSection, "IP", ""));
    // The last colon splits host and port: "host:8080" gives port 8080. "host:70000" loses its
    // suffix too, but keeps the port UpdateSettings starts with.
    if (const size_t colon = address.rfind(':'); colon != std::string::npos) {
        const long port = std::strtol(address.c_str() + colon + 1, nullptr, 10);
        if (port > 0 && port <= 65535) settings.port = uint16_t(port);
        address.resize(colon);
    }
    settings.host = address;
    settings.updater = Trim(file.GetString(kSection, "Ostrel", ""));
    return settings;
}

std::optional<long> ParseRemoteVersion(std::string_view response) {
    if (response.rfind("HTTP/1.", 0) != 0) return std::nullopt;
    const size_t status = response.find(' ');
    // In "HTTP/1.1 200 OK" the first blank is at 8, so the three characters from 9 are the status.
    if (status == std::string_view::npos || response.substr(status + 1, 3) != "200")
        return std::nullopt;
    const size_t body = response.find("\r\n\r\n");
    if (body == std::string_view::npos) return std::nullopt;
    bool inSection = false;
    std::string_view rest = response.substr(body + 4);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string line = Trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Each header line sets this anew, so a VERSION under another section is passed over.
            inSection = base::EqualsNoCase(line.substr(1, line.size() - 2), kSection);
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        if (!base::EqualsNoCase(Trim(line.substr(0, equals)), "VERSION")) continue;
        const std::string value = Trim(line.substr(equals + 1));
        char* end = nullptr;
        const long version = std::strtol(value.c_str(), &end, 10);
        // The whole value must be a number: "12a" gives no version, not 12. The first VERSION in
        // the section decides.
        if (value.empty() || *end != '\0') return std::nullopt;
        return version;
    }
    return std::nullopt;
}

std::string HttpGetText(const std::string& host, uint16_t port, const std::string& path,
                        size_t limit) {
    net::BlockingSocket socket;
    if (host.empty() || !socket.Connect(host, port, kConnectSeconds)) return std::string();
    const std::string request =
        "GET " + path + " HTTP/1.1\r\nHost:" + host + "\r\nConnection:Close\r\n\r\n";
    if (!socket.SendAll(request.data(), request.size(), kConnectSeconds)) return std::string();
    std::string answer;
    std::vector<char> buffer(4096);
    for (;;) {
        const int got = socket.Receive(buffer.data(), buffer.size(), kReadSeconds);
        // The request asks for the connection to close, so the end of the stream ends the answer.
        // A failure or an answer over the limit drops what has already arrived; the caller gets no
        // partial text.
        if (got == 0) break;
        if (got < 0 || answer.size() + size_t(got) > limit) return std::string();
        answer.append(buffer.data(), size_t(got));
    }
    return answer;
}

UpdateCheck::~UpdateCheck() {
    // Run works on this object, and destroying a std::thread that is still joinable terminates the
    // program, so the destructor waits for the check to end.
    if (m_thread.joinable()) m_thread.join();
}

void UpdateCheck::Start() {
    // A check runs once per object: a further call returns here, whether the first is still
    // running or done.
    if (m_thread.joinable() || m_done) return;
    UpdateSettings settings = ReadUpdateSettings();
    if (settings.host.empty()) {
        m_done = true;
        return;
    }
    m_thread = std::thread([this, settings] { Run(settings); });
}

std::string UpdateCheck::StartedUpdater() const { return m_done ? m_started : std::string(); }

void UpdateCheck::Run(UpdateSettings settings) {
    const std::optional<long> remote =
        ParseRemoteVersion(HttpGetText(settings.host, settings.port, "/update.ini", kMaxAnswer));
    // Equal versions start nothing. m_pending is set before the updater is looked at, so it also
    // holds when none could be started.
    if (remote && *remote > settings.version) {
        m_pending = true;
        // The updater only from a plain file of the program folder; none configured: off.
        if (IsPlainFileName(settings.updater)) {
            const std::string program = base::ProgramFolder() + settings.updater;
            std::string error;
            // When the file does not exist nothing is started, and the log line then carries an
            // empty error.
            if (base::PathExists(program) &&
                base::StartProgramArgs({program, kUpdaterArguments}, true, &error) > 0)
                m_started = program;
            else
                AppendRunLogLine("升级程序无法启动: " + settings.updater + " " + error);
        }
    }
    m_done = true;
}

}  // namespace shell
