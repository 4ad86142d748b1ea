// The end of the process for the session's threads. The request handlers, the push connection
// and the I/O thread reach process-wide objects until they are stopped; one step, registered
// with the process's exit handlers when the first of those threads starts, stops them in order
// before the statics made before that start are destroyed, and writes out the logs.
#pragma once

namespace trading {

// Registers the exit step (once; later calls do nothing).
void RegisterSessionExit();

// The exit step: ends the delay and real-time handler threads (waiting for a query that runs),
// closes the push connection on the I/O thread, ends the I/O thread for good and ends the log
// writers after their last lines. Harmless to run again.
void StopSessionThreads();

}  // namespace trading
