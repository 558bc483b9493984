#pragma once

#include <functional>

namespace platform {

// Whether the calling thread may wait for another by blocking. The browser's page thread may
// not: it keeps the page live (and the browser warns of every blocking wait there), so it waits
// by giving the page its turn until what it waits for is done.
bool MayBlock();

// On a thread that may not block: lets the page handle its events and paint for a moment, then
// returns. Elsewhere it returns at once.
void GiveThePageItsTurn();

// Starts `work` on a thread of its own that no one joins (a thread that may not block cannot
// join); false when no thread could be started.
[[nodiscard]] bool StartDetachedThread(std::function<void()> work);

}  // namespace platform
