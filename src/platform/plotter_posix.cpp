#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "platform/plotter.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// After SIGTERM, a plotter has this long to clean up before SIGKILL.
constexpr std::chrono::seconds kGrace{3};

std::string PlotterPath() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  return path.substr(0, path.find_last_of('/') + 1) + "mcarea-plot";
}

// The plotter's last message, without its program name: the reason it gives.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text.erase(0, text.find_last_of('\n') + 1);
  const std::string name = "mcarea-plot: ";
  if (text.rfind(name, 0) == 0) text.erase(0, name.size());
  return text;
}

base::Error Failure(std::string reason) {
  return {"SystemError", std::move(reason)};
}

// A pipe whose ends close on exec; the child's ends are put in place by dup2, which keeps them.
struct Pipe {
  int read = -1, write = -1;
  bool Open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read = ends[0];
    write = ends[1];
    return true;
  }
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  ~Pipe() {
    Close(read);
    Close(write);
  }
};

// Waits for the child until the deadline: its status once it has ended, nothing while it runs.
std::optional<int> WaitUntil(pid_t child, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return status;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string LimitText(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

}  // namespace

base::Status RunPlotter(const std::vector<std::string>& args, const std::string& input,
                        std::chrono::milliseconds limit) {
  const std::string path = PlotterPath();
  if (path.empty() || access(path.c_str(), X_OK) != 0) {
    return Failure(
        "the plotting program mcarea-plot is not installed beside mcarea-cli (it comes with the "
        "package mcarea)");
  }
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Its messages come back through a pipe of their own, so that every line on this program's
  // standard error stays this program's; a third pipe tells why exec failed.
  Pipe in, messages, exec_error;
  if (!in.Open() || !messages.Open() || !exec_error.Open()) return Failure(std::strerror(errno));
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) return Failure(std::strerror(errno));
  if (child == 0) {
    // Only async-signal-safe calls until exec. The plotter ends with this process: SIGTERM when
    // the thread that started it (the main thread) ends, also when it was killed.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent ||
        dup2(in.read, STDIN_FILENO) < 0 || dup2(messages.write, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execv(path.c_str(), argv.data());
    const int error = errno;
    if (write(exec_error.write, &error, sizeof error) < 0) _exit(127);
    _exit(127);
  }
  Pipe::Close(in.read);
  Pipe::Close(messages.write);
  Pipe::Close(exec_error.write);
  int exec_errno = 0;
  ssize_t got = 0;
  while ((got = read(exec_error.read, &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
  }
  if (got == sizeof exec_errno) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return Failure(std::strerror(exec_errno));
  }

  // A plotter that stops reading must not end this process by SIGPIPE, nor one that stops
  // anything hold it past the limit.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  fcntl(in.write, F_SETFL, fcntl(in.write, F_GETFL) | O_NONBLOCK);
  const Clock::time_point deadline = Clock::now() + limit;
  std::string text;
  std::size_t written = 0;
  if (input.empty()) Pipe::Close(in.write);
  while (messages.read >= 0 && Clock::now() < deadline) {
    pollfd fds[2] = {{messages.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int ready = poll(fds, in.write >= 0 ? 2 : 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno != EINTR) break;
    if (in.write >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(in.write, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) {
        Pipe::Close(in.write);
      }
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      char buffer[4096];
      const ssize_t n = read(messages.read, buffer, sizeof buffer);
      if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) Pipe::Close(messages.read);
    }
  }
  Pipe::Close(in.write);
  sigaction(SIGPIPE, &previous, nullptr);
  const std::optional<int> status = WaitUntil(child, deadline);
  if (!status) {
    kill(child, SIGTERM);
    if (!WaitUntil(child, Clock::now() + kGrace)) {
      kill(child, SIGKILL);
      int killed = 0;
      while (waitpid(child, &killed, 0) < 0 && errno == EINTR) {
      }
    }
    return Failure("mcarea-plot did not finish within " + LimitText(limit) + " and was ended");
  }
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return {};
  const std::string reason = LastLine(text);
  return Failure(reason.empty() ? "mcarea-plot could not make the plot" : reason);
}

bool HasPlotter() {
  return true;
}

base::Status CheckPlotter() {
  return {};
}

}  // namespace platform
