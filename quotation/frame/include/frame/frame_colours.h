// The display settings applied to every open page and the colours of the formula library's
// windows taken from them.
#pragma once

#include "formula_manager/formula_library.h"

// Colour items 88 to 103: eight pairs (first, second) that colour the library's controls.
inline constexpr int kControlColourFirstItem = 88;
inline constexpr int kControlColourPairs = 8;

// The host's control colours, in the library's own record (head pair, eight triples), so that the
// library reads them as it reads its own: pair i gives triple i {first, second, first}, the head
// is the first pair. Rebuilt from the display settings and handed to the library when it is
// bound (`mode` is the library call's first argument: 1 lets it keep the record, which lives
// for the process, anything else copies it).
void UpdateControlColors(int mode);
const LibraryControlColours& ControlColours();

// After a change of the display settings: every page frame's views read them again and repaint,
// the main frame and its status bar repaint, the library gets the colours. 0 without the main
// frame, else 1.
int ApplySettingsToAllFrames();
