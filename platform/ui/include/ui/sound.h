// Sounds: a wave file played by a player of the desktop (paplay, else aplay), never waited for;
// without a player, or for "s", the desktop's beep. PMSUITE_SILENT=1 in the environment keeps
// everything quiet (the tests set it).
#pragma once

#include <string>

#include "ui/types.h"

namespace ui {

constexpr UINT SND_SYNC = 0x0000;  // played without waiting all the same
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;  // no beep when the file cannot be played
constexpr UINT SND_FILENAME = 0x00020000;

// `path` in Windows form (GBK, relative to the program folder). True when a player was started
// or the beep sounded (or everything is silenced); false for a missing file with SND_NODEFAULT.
bool PlaySound(const std::string& path, UINT flags);
// The desktop's beep; frequency and length are what the sound card would take, a desktop beep
// has its own.
bool Beep(unsigned frequencyHz, unsigned durationMs);
bool SoundsSilenced();

}  // namespace ui
