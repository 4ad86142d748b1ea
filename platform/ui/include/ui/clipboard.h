// The clipboard of the desktop. Text is GBK here and Unicode text on the desktop; private binary
// records travel in formats of their own beside it. Calls belong to the UI thread and to the
// window that opened the clipboard, between OpenClipboard and CloseClipboard.
#pragma once

#include <optional>
#include <string>

#include "ui/types.h"

namespace ui {

constexpr UINT CF_TEXT = 1;

// False when another window of this process has it open, off the UI thread, or without a
// desktop session.
bool OpenClipboard(HWND owner);
bool CloseClipboard();
// Takes everything off the clipboard (the desktop's too).
bool EmptyClipboard();
// Puts GBK text on the clipboard beside any private records set since EmptyClipboard.
bool SetClipboardText(const std::string& gbk);
// The text of the clipboard in GBK (characters GBK cannot hold become '?'); nothing without text.
std::optional<std::string> GetClipboardText();
// Private formats: ids from 0xC000, the same id for the same name (case ignored); 0 for an empty
// name.
UINT RegisterClipboardFormat(const std::string& name);
bool SetClipboardData(UINT format, const std::string& bytes);
std::optional<std::string> GetClipboardData(UINT format);
bool IsClipboardFormatAvailable(UINT format);

}  // namespace ui
