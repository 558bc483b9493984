#include "platform/thread_wait.h"

#include <system_error>
#include <thread>
#include <utility>

// Every thread of a desktop process, and the page's one thread without workers, may block.
namespace platform {

bool MayBlock() {
  return true;
}

void GiveThePageItsTurn() {}

bool StartDetachedThread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace platform
