#pragma once

#include <atomic>
#include <functional>

namespace mcarea_python {

// Runs work with the GIL released, so that other Python threads go on meanwhile. Long work runs
// on a thread of its own while the calling thread waits and every 20 ms lets Python handle its
// signals: when a handler raises (Ctrl-C's KeyboardInterrupt), stop is set, the work, which
// watches it, ends within a millisecond or so, and the handler's exception is raised here. Short
// work, which ends within a few milliseconds, runs on the calling thread.
//
// The interpreter's exit stops every call in progress (StopCallsAtExit): one that gets the GIL
// back before the end raises RuntimeError, and a thread the ending interpreter takes away unwinds
// through here without leaving work running or a thread unjoined.
void RunReleased(const std::function<void()>& work, std::atomic<bool>& stop, bool long_work);

// Registers with Python's atexit the stop of every call in progress, and the wait for their work
// to end (a second at most), before the interpreter takes its objects away.
void StopCallsAtExit();

}  // namespace mcarea_python
