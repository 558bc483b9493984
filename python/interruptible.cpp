#include "python/interruptible.h"

#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace mcarea_python {

namespace {

// The calls whose work is in progress, so that the interpreter's exit can stop them.
struct Calls {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<std::atomic<bool>*> stops;
  bool exiting = false;
};

Calls& InProgress() {
  static Calls calls;
  return calls;
}

// A call's work, counted in progress from its start to its end.
class InProgressWork {
 public:
  explicit InProgressWork(std::atomic<bool>& stop) : stop_(stop) {
    Calls& calls = InProgress();
    std::lock_guard lock(calls.mutex);
    calls.stops.push_back(&stop_);
    if (calls.exiting) stop_ = true;
  }
  ~InProgressWork() {
    Calls& calls = InProgress();
    std::lock_guard lock(calls.mutex);
    std::erase(calls.stops, &stop_);
    calls.ended.notify_all();
  }
  InProgressWork(const InProgressWork&) = delete;
  InProgressWork& operator=(const InProgressWork&) = delete;

 private:
  std::atomic<bool>& stop_;
};

// The GIL released for a scope. Taking it back may end the thread: while the interpreter ends,
// Python ends every other thread that asks for the GIL by unwinding its stack (pthread_exit),
// which must pass through this destructor, and so it may not be noexcept.
class GilReleased {
 public:
  GilReleased() : state_(PyEval_SaveThread()) {}
  ~GilReleased() noexcept(false) { PyEval_RestoreThread(state_); }
  GilReleased(const GilReleased&) = delete;
  GilReleased& operator=(const GilReleased&) = delete;

 private:
  PyThreadState* state_;
};

// Ends the work's thread however the waiting ends, the unwinding of an ending thread included.
class JoinedWorker {
 public:
  JoinedWorker(std::thread& worker, std::atomic<bool>& stop) : worker_(worker), stop_(stop) {}
  ~JoinedWorker() {
    if (!worker_.joinable()) return;
    stop_ = true;
    worker_.join();
  }
  JoinedWorker(const JoinedWorker&) = delete;
  JoinedWorker& operator=(const JoinedWorker&) = delete;

 private:
  std::thread& worker_;
  std::atomic<bool>& stop_;
};

bool Exiting() {
  Calls& calls = InProgress();
  std::lock_guard lock(calls.mutex);
  return calls.exiting;
}

bool OnMainThread() {
  const py::object main = py::module_::import("threading").attr("main_thread")();
  return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// With the GIL held. A call stopped by the exit has no result: the main thread (an exit handler
// of its own that calls the module) is told so; another thread, which the ending interpreter
// would take away at its next step, waits for the process to end without a word, as Python's
// own daemon threads end.
void Finish(const std::exception_ptr& failure) {
  if (Exiting()) {
    if (!OnMainThread()) {
      const GilReleased released;
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    PyErr_SetString(PyExc_RuntimeError, "the interpreter is exiting: the call was stopped");
    throw py::error_already_set();
  }
  if (failure) std::rethrow_exception(failure);
}

void RunHere(const std::function<void()>& work, std::atomic<bool>& stop) {
  std::exception_ptr failure;
  {
    const GilReleased released;
    const InProgressWork counted(stop);
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  Finish(failure);
}

void StopCalls() {
  Calls& calls = InProgress();
  const GilReleased released;
  std::unique_lock lock(calls.mutex);
  calls.exiting = true;
  for (std::atomic<bool>* stop : calls.stops) *stop = true;
  calls.ended.wait_for(lock, std::chrono::seconds(1), [&] { return calls.stops.empty(); });
}

}  // namespace

void RunReleased(const std::function<void()>& work, std::atomic<bool>& stop, bool long_work) {
  if (!long_work) return RunHere(work, stop);
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  const InProgressWork counted(stop);
  std::thread worker;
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
    return RunHere(work, stop);
  }
  const JoinedWorker joined(worker, stop);

  bool interrupted = false;
  for (;;) {
    {
      const GilReleased released;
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
  Finish(failure);
}

void StopCallsAtExit() {
  py::module_::import("atexit").attr("register")(py::cpp_function(&StopCalls));
}

}  // namespace mcarea_python
