// The engine's process-wide state for the formula fuzz targets: the host's allocation hooks, the
// shared tables with every built-in, and an empty program folder.
#pragma once

class CMapVariabile;

namespace formula_fuzz {

// Once per process; returns the function table.
CMapVariabile* SetUpEngine();

}  // namespace formula_fuzz
