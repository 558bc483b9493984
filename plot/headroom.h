#pragma once

#include <cstddef>

namespace plot {

// Makes the threads the toolkit starts for large fills cheap in address space: a small stack
// each and one shared heap, so that under a memory limit (ulimit -v) they still start and the
// limit is reached, if at all, where HasHeadroom sees it. Call it before any thread starts.
void KeepThreadsSmall();

// Whether the process can still take that many bytes of address space (a limit such as
// ulimit -v counts every mapping); reserves nothing.
[[nodiscard]] bool HasHeadroom(std::size_t bytes);

}  // namespace plot
