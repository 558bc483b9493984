#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "platform/atomic_file.h"

namespace platform {

namespace {

// What a plain creation would give the file: the old file's permissions, or the umask's.
mode_t ModeFor(const std::string& path) {
  struct stat old {};
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A temporary file must not outlive an interrupted write. While one exists, SIGINT, SIGTERM and
// SIGHUP (unless ignored) first remove it, then act as they would have: the previous handler
// or, by default, the end of the process by that signal (exit status 128 + n).
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kPathRoom = 4096;
char temporary_path[kPathRoom];
volatile sig_atomic_t temporary_exists = 0;
struct sigaction previous_actions[std::size(kSignals)];
bool handled[std::size(kSignals)];

void RemoveTemporary(int signal_number) {
  if (temporary_exists) unlink(temporary_path);
  temporary_exists = 0;
  for (std::size_t k = 0; k < std::size(kSignals); ++k) {
    if (kSignals[k] == signal_number) sigaction(signal_number, &previous_actions[k], nullptr);
  }
  raise(signal_number);  // delivered once this handler returns
}

// Blocks the signals for its lifetime, so that a temporary file and the handler that removes
// it come and go together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kSignals) sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_{};
};

// Called with the signals held.
void WatchTemporary(const std::string& path) {
  if (path.size() >= kPathRoom) return;  // no room: such a path is left to chance
  std::memcpy(temporary_path, path.c_str(), path.size() + 1);
  temporary_exists = 1;
  for (std::size_t k = 0; k < std::size(kSignals); ++k) {
    struct sigaction current {};
    sigaction(kSignals[k], nullptr, &current);
    handled[k] = current.sa_handler != SIG_IGN;  // an ignored signal stays ignored
    if (!handled[k]) continue;
    previous_actions[k] = current;
    struct sigaction remove {};
    remove.sa_handler = RemoveTemporary;
    sigemptyset(&remove.sa_mask);
    sigaction(kSignals[k], &remove, nullptr);
  }
}

// Called with the signals held.
void ForgetTemporary() {
  if (!temporary_exists) return;
  temporary_exists = 0;
  for (std::size_t k = 0; k < std::size(kSignals); ++k) {
    if (handled[k]) sigaction(kSignals[k], &previous_actions[k], nullptr);
  }
}

// The temporary file's name is the target's behind a dot and before a random suffix, which the
// system fills in. A name too long to leave room for them within what the folder's file system
// takes is shortened, at a whole UTF-8 character, so that every name it takes can be written.
std::string TemporaryPath(const std::string& folder, const std::string& name) {
  constexpr std::size_t kAround = std::char_traits<char>::length("..XXXXXX");
  const long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t room = most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
  std::size_t kept = name.size();
  if (kept + kAround > room) {
    kept = room > kAround ? room - kAround : 0;
    while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  }
  return folder + "." + name.substr(0, kept) + ".XXXXXX";
}

base::Error Failure(int error) {
  return {kSystemError, std::strerror(error)};
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

base::Status WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = TemporaryPath(slash == std::string::npos ? "" : folder, name);
  static std::mutex one_at_a_time;  // the signal handler knows of one temporary file
  const std::lock_guard lock(one_at_a_time);
  int fd = -1;
  {
    const SignalsHeld held;
    fd = mkstemp(temp.data());
    if (fd < 0) return Failure(errno);
    WatchTemporary(temp);
  }
  int error = 0;
  if (fchmod(fd, ModeFor(path)) != 0 || !WriteAll(fd, data) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  const SignalsHeld held;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) unlink(temp.c_str());
  ForgetTemporary();
  if (error == 0) return {};
  return Failure(error);
}

base::Status WriteFileAtomically(const std::string& path, std::string_view text) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
