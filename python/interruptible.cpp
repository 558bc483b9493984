#include "python/interruptible.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace py = pybind11;

namespace mcarea_python {

void RunReleased(const std::function<void()>& work, std::atomic<bool>& stop, bool long_work) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  std::thread worker;
  if (long_work) {
    try {
      worker = std::thread([&] {
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
      });
    } catch (const std::system_error&) {  // no thread to be had: the work runs here, as short work
    }
  }
  if (!worker.joinable()) {
    py::gil_scoped_release release;
    work();
    return;
  }

  bool interrupted = false;
  for (;;) {
    {
      py::gil_scoped_release release;
      std::unique_lock lock(mutex);
      if (finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; })) break;
    }
    // Only the main thread handles signals; elsewhere this returns 0 at once.
    if (!interrupted && PyErr_CheckSignals() != 0) {
      interrupted = true;
      stop = true;
    }
  }
  worker.join();
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mcarea_python
