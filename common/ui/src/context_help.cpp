/*
 * Finds help texts and control tips in two files of the settings directory and recognises clicks
 * that ask for help. A dialog is asked for its key through a registered window message, and that
 * key selects the entry in the file. Both lookups also write: a key or tip that is not found is
 * added to its file, so a lookup can change what is on disk.
 */
#include "common/ui/context_help.h"

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <base/text.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/window.h>

#include <algorithm>

#include "common/app_directory.h"

namespace {

// Help files are small; a larger file is taken as damaged rather than read whole.
constexpr std::int64_t kMaxHelpFileBytes = 8 * 1024 * 1024;
constexpr std::size_t kTipTextBytes = 256;  // a tip is one line of at most 255 bytes

// Marks this copy of the library: its address names the module that holds it.
const char kModuleAnchor = 0;

}  // namespace

ui::UINT g_nOpenDataTipMessage = 0;

ui::UINT GetOpenDataTipMessage() {
    // The system gives the same number for the same string, so separate modules agree on the
    // message without sharing this variable.
    if (!g_nOpenDataTipMessage) g_nOpenDataTipMessage = ui::RegisterWindowMessage("Open DataTip");
    return g_nOpenDataTipMessage;
}

const std::string& GetModuleHelpName() {
    static const std::string name = base::PathFileName(base::ModuleFileNameOf(&kModuleAnchor));
    return name;
}

std::string FormatHelpKey(ui::UINT helpId) {
    // The id passes through int, so 0xFFFFFFFF is written as -1.
    return GetModuleHelpName() + "-" + std::to_string(int(helpId));
}

std::string QueryHelpKey(ui::HWND dialog) {
    std::string key;
    if (!dialog) return key;
    // The call returns only after the dialog has handled the message, so the address of the local
    // key stays valid. A dialog that does not answer leaves it empty.
    ui::SendMessage(dialog, GetOpenDataTipMessage(), 0, ui::PackPtr(&key));
    return key;
}

std::string HelpIdFilePath() { return GetAppSubDirectory(kSubDirSetting) + "HelpID.cfg"; }
std::string DialogTipFilePath() { return GetAppSubDirectory(kSubDirSetting) + "DialogTip.cfg"; }

std::string LookupHelpFileEntry(std::string_view path, std::string_view key) {
    std::string result;
    if (!key.empty()) {
        base::File file;
        if (file.Open(path, base::File::modeReadWrite | base::File::shareDenyWrite |
                                base::File::typeBinary)) {
            try {
                const std::int64_t length = file.GetLength();
                if (length >= 0 && length <= kMaxHelpFileBytes) {
                    std::string data(std::size_t(length), '\0');
                    data.resize(file.Read(data.data(), data.size()));
                    // The file is text: a zero byte ends it.
                    data.resize(std::min(data.size(), data.find('\0')));
                    const std::size_t at = data.find(key);
                    if (at != std::string::npos) {
                        // The entry runs from the key to the next bracket; searching from at + 1
                        // skips a bracket that opens the key itself. With key "[A-1]" and data
                        // "[A-1]\r\nHello\r\n[A-2]", the text after the closing bracket loses its
                        // leading line breaks and "Hello\r\n" remains.
                        const std::size_t next = data.find('[', at + 1);
                        std::string entry = data.substr(
                            at, next == std::string::npos ? std::string::npos : next - at);
                        const std::size_t close = entry.find(']');
                        entry =
                            close == std::string::npos ? std::string() : entry.substr(close + 1);
                        const std::size_t text = entry.find_first_not_of("\r\n");
                        result = text == std::string::npos ? std::string() : entry.substr(text);
                    } else {
                        // An absent key is appended without a text, so this lookup and later ones
                        // return kNoHelpText until a text follows it.
                        file.SeekToEnd();
                        file.Write("\r\n" + std::string(key) + "\r\n");
                    }
                }
                file.Close();
            } catch (const std::exception&) {
                file.Abort();
            }
        }
    }
    if (result.empty()) result = kNoHelpText;
    return result;
}

std::string LookupControlTip(std::string_view dialogKey, int controlId, std::string_view caption) {
    if (dialogKey.empty()) return {};
    const std::string path = DialogTipFilePath();
    const std::string id = std::to_string(controlId);
    char buf[kTipTextBytes] = {};
    const std::string section(dialogKey);
    base::ReadProfileString(section.c_str(), id.c_str(), "", buf, sizeof(buf), path);
    std::string text = buf;
    if (text.empty()) {
        const std::string value(caption);
        base::WriteProfileString(section.c_str(), id.c_str(), value.c_str(), path);
        text = value;
    }
    // A tip that only repeats the caption is not shown. This also covers a tip just added above:
    // for a new control with the caption "OK", "OK" is written and an empty string returned.
    if (base::CompareNoCase(text, caption) == 0) text.clear();
    return text;
}

bool IsHelpClick(ui::HWND window, int hitCode, ui::Point screen, bool helpStripe) {
    if (hitCode == ui::HTHELP) return true;
    if (!helpStripe) return false;
    ui::Rect r;
    if (!ui::GetWindowRect(window, &r)) return false;
    // The stripe is 16 pixels wide over the full window height: with the right edge at 500, x from
    // 426 to 441 counts.
    return screen.x >= r.right - 74 && screen.x < r.right - 58 && screen.y >= r.top &&
           screen.y < r.bottom;
}
