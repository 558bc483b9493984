/*
 * Runs the plotting program as a child process and turns its outcome into a status. RunPlotter
 * finds the program beside this executable, spawns it with pipes on its standard input and
 * standard error, writes the input, reads the messages to their end and then collects the exit
 * status. A zero exit is success; otherwise the last message line becomes the reason.
 */
#include "platform/plotter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace platform {

namespace {

std::string PlotterPath() {
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  // "/usr/bin/mcarea-cli" gives "/usr/bin/mcarea-plot".
  return path.substr(0, path.find_last_of('/') + 1) + "mcarea-plot";
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

// The plotter's last message, without its program name: the reason it gives.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // With a single line find_last_of returns npos, and npos + 1 wraps to 0, so nothing is erased.
  text.erase(0, text.find_last_of('\n') + 1);
  const std::string name = "mcarea-plot: ";
  if (text.rfind(name, 0) == 0) text.erase(0, name.size());
  return text;
}

base::Error Failure(std::string reason) {
  return {"SystemError", std::move(reason)};
}

}  // namespace

base::Status RunPlotter(const std::vector<std::string>& args, const std::string& input) {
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
  // argv points into the strings of words, so words must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // Its messages come back through a pipe of their own, so that every line on this program's
  // standard error stays this program's.
  int pipe_ends[2], message_ends[2];
  // Close-on-exec keeps the original ends out of the plotter. If it held the writing end of its
  // own input, it would never see that input end.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return Failure(std::strerror(errno));
  if (pipe2(message_ends, O_CLOEXEC) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return Failure(std::strerror(error));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not close on exec, so these two ends survive in the plotter.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, message_ends[1], STDERR_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  // While this process held the writing end, ReadAll would never reach the end of the messages.
  close(message_ends[1]);
  if (spawned != 0) {
    close(pipe_ends[1]);
    close(message_ends[0]);
    // posix_spawn returns its error number rather than setting errno.
    return Failure(std::strerror(spawned));
  }
  // A plotter that stops reading must not end this process by SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  // Set after the spawn, so that the plotter does not inherit the ignored signal. A write to a
  // closed pipe now fails with EPIPE and ends the loop, and the exit status decides the result.
  sigaction(SIGPIPE, &ignore, &previous);
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = write(pipe_ends[1], input.data() + written, input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Closing tells the plotter that its input is complete; one that reads to the end would
  // otherwise keep waiting, and so would ReadAll.
  close(pipe_ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  const std::string messages = ReadAll(message_ends[0]);
  close(message_ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A plotter ended by a signal has no exit status and counts as failed.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  const std::string reason = LastLine(messages);
  return Failure(reason.empty() ? "mcarea-plot could not make the plot" : reason);
}

bool HasPlotter() {
  return true;
}

}  // namespace platform
