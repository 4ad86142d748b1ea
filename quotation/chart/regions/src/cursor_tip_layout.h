// Where the technical-analysis region's two cursor tips sit: the time tip on the bottom pane's
// time axis from the cursor (flipped left near the right edge), the value tip beside the value
// axis reaching a little past the pane.
#pragma once

inline constexpr int kTimeTipWidth = 500;
inline constexpr int kTimeTipFlip = 90;
inline constexpr int kValueTipOverhang = 10;
