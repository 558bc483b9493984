#pragma once

#include <atomic>
#include <functional>

namespace mcarea_python {

// Runs work with the GIL released, so that other Python threads go on meanwhile. Long work runs
// on a thread of its own while the calling thread waits and every 20 ms lets Python handle its
// signals: when a handler raises (Ctrl-C's KeyboardInterrupt), stop is set, the work, which
// watches it, ends within a millisecond or so, and the handler's exception is raised here. Short
// work runs on the calling thread: it ends before a Ctrl-C would be noticed anyway.
void RunReleased(const std::function<void()>& work, std::atomic<bool>& stop, bool long_work);

}  // namespace mcarea_python
