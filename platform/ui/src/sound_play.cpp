// Sounds through a player program of the desktop, started without a shell (the file is one
// argument), or the toolkit's beep.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/process.h"
#include "ui/sound.h"

namespace ui {
namespace {

// The full path of a program found on PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The two directories stand in for an unset PATH; a PATH that is set but empty finds nothing.
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // Each round takes one entry between colons. For "a:b" the starts are 0 and 2, then 4 passes
    // the size 3 and ends the loop.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (!dir.empty()) {
            std::string file = dir + "/" + name;
            struct stat st;
            if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(file.c_str(), X_OK) == 0)
                return file;
        }
        start = end + 1;
    }
    return {};
}

bool DesktopBeep() {
    // The beep needs a QApplication; without one nothing sounds, yet the call still counts as
    // done.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
    return true;
}

}  // namespace

bool SoundsSilenced() {
    const char* s = std::getenv("PMSUITE_SILENT");
    // Unset, empty and "0" leave sounds on; any other value, even "00", silences them.
    return s && *s && std::string(s) != "0";
}

bool Beep(unsigned, unsigned) { return SoundsSilenced() || DesktopBeep(); }

bool PlaySound(const std::string& path, UINT flags) {
    std::string native;
    struct stat st;
    bool playable = !path.empty() && path != "s" && base::NativePath(path, &native) &&
                    stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // Tested before the silent switch, so a missing file is reported as false even when sounds are
    // off. The path "s" skips this and goes on to the beep.
    if (!playable && (flags & SND_NODEFAULT) && path != "s") return false;
    if (SoundsSilenced()) return true;
    if (playable) {
        std::vector<std::string> argv;
        if (std::string p = FindOnPath("paplay"); !p.empty()) {
            argv = {p, native};
        } else if (std::string a = FindOnPath("aplay"); !a.empty()) {
            argv = {a, "-q", native};
        }
        // With neither player found, or when the start fails, control falls through to the beep.
        if (!argv.empty() && base::StartProgramArgs(argv, true) > 0) return true;
    }
    return DesktopBeep();
}

}  // namespace ui
