/*
 * Runs mcarea-plot from the executable's own directory as a child process, feeds it the input
 * through a pipe and waits for it to end. Its exit status decides the result. On Windows it starts
 * nothing and returns a message.
 */
#include "cli/plot_launch.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#endif

namespace cli {

#ifdef _WIN32

std::string RunPlotter(const std::vector<std::string>&, const std::string&) {
  return "this build has no plotting program";
}

#else

namespace {

std::string PlotterPath() {
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  // Keeps the slash: /opt/bin/mcarea-cli gives /opt/bin/mcarea-plot.
  return path.substr(0, path.find_last_of('/') + 1) + "mcarea-plot";
}

}  // namespace

std::string RunPlotter(const std::vector<std::string>& args, const std::string& input) {
  const std::string path = PlotterPath();
  if (path.empty() || access(path.c_str(), X_OK) != 0) {
    return "the plotting program mcarea-plot is not beside mcarea-cli";
  }
  std::vector<std::string> words{path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of words, so words must stay unchanged until the child is
  // spawned.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
  // seeing the end of its input. The copy that dup2 makes on standard input stays open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  if (spawned != 0) {
    close(pipe_ends[1]);
    return std::strerror(spawned);
  }
  // A plotter that stops reading must not end this process by SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  std::size_t written = 0;
  while (written < input.size()) {
    const ssize_t n = write(pipe_ends[1], input.data() + written, input.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // Closing marks the end of the input and must come before the wait, or both processes could wait
  // for each other for ever.
  close(pipe_ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "mcarea-plot could not make the plot";
  return {};
}

#endif

}  // namespace cli
