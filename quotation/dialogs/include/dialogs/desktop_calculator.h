// The desktop's calculator program, which the calculators' "&Windows计算器" button starts.
#pragma once

// Starts the first calculator program found on the search path; false when there is none.
bool StartDesktopCalculator();
