#include <emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <memory>
#include <new>
#include <utility>

#include "platform/thread_wait.h"

// The module with worker threads (every other build waits as thread_wait.cpp does): the page's
// thread is the browser's main thread, which must never block; the module's stack is unwound and
// rewound around each turn of the page.
namespace platform {

bool MayBlock() {
  return emscripten_is_main_browser_thread() == 0;
}

void GiveThePageItsTurn() {
  if (!MayBlock()) emscripten_sleep(1);
}

// Detached from its start: detaching a thread that has already ended would join it.
bool StartDetachedThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        const std::unique_ptr<std::function<void()>> run(
            static_cast<std::function<void()>*>(argument));
        (*run)();
        return nullptr;
      },
      owned.get());
  pthread_attr_destroy(&attributes);
  if (started != 0) return false;
  owned.release();  // the thread owns it now
  return true;
}

}  // namespace platform
