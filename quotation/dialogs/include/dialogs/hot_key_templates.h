// The hot-key template of the current window style: Keyboard\<name>, a file that begins with the
// 16-byte store head (0, 1, two reserved words) and holds the hot-key tables after it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

inline constexpr size_t kStoreHeadSize = 16;

// Reads the tables from the bytes after the head; false when they do not read. The display
// settings' owner puts the tables' reader in place.
using HotKeyTableReader = std::function<bool(std::string_view tables)>;
void SetHotKeyTableReader(HotKeyTableReader reader);

// The head checked for its size and the rest handed to the reader; false when either fails.
bool ReadHotKeyFileBytes(std::string_view bytes, const HotKeyTableReader& reader);
// Mode 1 reads the file (deleted when it does not read); 0 on failure. Other modes are the
// tables' writer's and give 0 here.
int SerializeHotKeyFile(const std::string& path, int mode);
// The current style's hot-key template, when it names one.
void LoadHotKeyTemplate();
