// A crash of the program leaves one line in the run log; the dump itself is the system's.
#pragma once

namespace quotation {

// From here on a fatal signal (segmentation fault, bus error, illegal instruction, arithmetic
// error, abort) appends "程序异常终止 (信号 N)" to the run log of the program folder of this
// moment, then ends the process by the same signal as before.
void InstallCrashReport();

}  // namespace quotation
