// The real executable on a private X server, driven from outside as a person would: the exit
// code of every way out, and one whole run whose screenshot is checked pixel by pixel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a program with the given environment changes ("NAME=value" sets, "NAME" removes);
// stdout goes to /dev/null, stderr too unless a file is named for it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int keep_fd = -1, const std::string& stderr_file = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(stderr_file.empty() ? null : open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
         2);
    unsetenv("QT_QPA_PLATFORM");
    for (const std::string& setting : env) {
      if (setting.find('=') == std::string::npos) {
        unsetenv(setting.c_str());
      } else {
        putenv(const_cast<char*>(setting.c_str()));
      }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (keep_fd < 0) setsid();
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

std::vector<std::string> LinesOf(const std::string& file) {
  std::vector<std::string> lines;
  FILE* in = std::fopen(file.c_str(), "r");
  char buffer[4096];
  while (in && std::fgets(buffer, sizeof buffer, in)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  if (in) std::fclose(in);
  return lines;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool", "import", "python3"}) {
      if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed (see packages-test.txt)";
    }
    StartServer();
  }
  void StartServer() {
    // A server that names its display but then accepts no connection is ended and another
    // started.
    bool accepting = false;
    for (int attempt = 0; attempt < 3 && !accepting; ++attempt) {
      if (attempt > 0) StopServer();
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      // -noreset: a server that resets whenever its last client leaves (xdotool, xprop, the
      // check below) refuses the connections that come meanwhile, the window's among them.
      server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp", "-noreset"},
                      {}, fds[1]);
      close(fds[1]);
      pollfd ready{fds[0], POLLIN, 0};
      ASSERT_EQ(poll(&ready, 1, 10000), 1) << "Xvfb did not start";
      char number[16] = {};
      ASSERT_GT(read(fds[0], number, sizeof number - 1), 0);
      close(fds[0]);
      display_ = std::to_string(std::atoi(number));
      display_.insert(display_.begin(), ':');
      for (int i = 0; i < 100 && !accepting; ++i) {
        accepting = Shell("xdpyinfo >/dev/null && echo ok") == "ok";
        if (!accepting) std::this_thread::sleep_for(50ms);
      }
    }
    ASSERT_TRUE(accepting) << "no Xvfb accepted a connection";
    // MCAREA_WINDOW_MANAGER=openbox: the same tests under a real window manager, which frames,
    // places and focuses the windows itself.
    const char* manager = std::getenv("MCAREA_WINDOW_MANAGER");
    if (manager && *manager) {
      if (!Installed(manager))
        GTEST_SKIP() << manager << " is not installed (see packages-test.txt)";
      manager_ = Spawn({manager}, {"DISPLAY=" + display_});
      // A machine busy with other tests may take many seconds to start it.
      bool running = false;
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      while (!running && std::chrono::steady_clock::now() < deadline) {
        running =
            Shell("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
        if (!running) std::this_thread::sleep_for(40ms);
      }
      ASSERT_TRUE(running) << manager << " did not start";
    }
  }
  void TearDown() override {
    if (app_ > 0 && !WaitExit(app_, 0ms)) {
      kill(app_, SIGKILL);
      waitpid(app_, nullptr, 0);
    }
    StopServer();
  }
  void StopServer() {
    if (manager_ > 0) {
      kill(manager_, SIGTERM);
      waitpid(manager_, nullptr, 0);
      manager_ = -1;
    }
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

  std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(("DISPLAY=" + display_ + " " + command + " 2>/dev/null").c_str(), "r");
    char buffer[256];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) pclose(pipe);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }
  // The id of the visible window with exactly this title, once it is there (a sanitized build
  // on a busy machine can take seconds to start).
  // Up to a minute: a machine busy with other tests has taken over twenty seconds to map it.
  std::string WaitForWindow(const std::string& title) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      const std::string id =
          Shell("xdotool search --onlyvisible --name '^" + title + "$' | head -n1");
      if (!id.empty()) return id;
      std::this_thread::sleep_for(40ms);
    }
    return {};
  }
  // Without a session's runtime directory, of which the toolkit would speak on standard error.
  void Start(const std::string& executable, const std::string& stderr_file = {},
             std::vector<std::string> env = {}) {
    env.insert(env.begin(), {"DISPLAY=" + display_, "XDG_RUNTIME_DIR"});
    app_ = Spawn({executable}, env, -1, stderr_file);
    main_ = WaitForWindow("Form1");
    ASSERT_FALSE(main_.empty()) << "the main window did not appear";
    Focus(main_);
  }
  void Focus(const std::string& id) { Shell("xdotool windowfocus --sync " + id); }
  void Keys(const std::string& keys) { Shell("xdotool key --delay 30 " + keys); }
  void CloseBox(const std::string& id) { Shell("python3 " MCAREA_CLOSE_WINDOW " " + id); }
  // Clicks at a point of the main window's client area.
  void Click(int x, int y) {
    Shell("xdotool mousemove --sync " + std::to_string(238 + x) + " " + std::to_string(161 + y) +
          " click 1");
  }
  std::string OpenErrorBox(const std::string& caption) {
    Keys("space");  // Button1 has the focus; the edit is empty
    const std::string box = WaitForWindow(caption);
    if (!box.empty()) Focus(box);
    return box;
  }

  std::string display_;
  pid_t server_ = -1;
  pid_t manager_ = -1;
  pid_t app_ = -1;
  std::string main_;
};

// The client area as stored, on the screen: a window manager's frame goes around it.
TEST_F(RealWindow, TheClientAreaIsWhereTheDefinitionPutsIt) {
  Start(MCAREA_EXECUTABLE);
  const std::string info = Shell("xwininfo -id " + main_);
  for (const char* line : {"Absolute upper-left X:  238", "Absolute upper-left Y:  161",
                           "Width: 399", "Height: 304"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  // A window manager has put its frame around the window; without one it is the root's child.
  const std::string tree = Shell("xwininfo -tree -id " + main_);
  const std::size_t parent = tree.find("Parent window id:");
  ASSERT_NE(parent, std::string::npos) << tree;
  const std::string parent_line = tree.substr(parent, tree.find('\n', parent) - parent);
  EXPECT_EQ(parent_line.find("(the root window)") == std::string::npos, manager_ > 0)
      << parent_line;
  CloseBox(main_);
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

// The toolkit keeps images premultiplied: a colour under a low alpha comes back rounded.
bool Alike(QRgb a, QRgb b) {
  const QRgb p = qPremultiply(a), q = qPremultiply(b);
  return std::abs(qRed(p) - qRed(q)) <= 1 && std::abs(qGreen(p) - qGreen(q)) <= 1 &&
         std::abs(qBlue(p) - qBlue(q)) <= 1 && qAlpha(p) == qAlpha(q);
}

// The window has no icon of its own, so its title bar shows the application's: the window's
// _NET_WM_ICON holds the six images the executable embeds, pixel for pixel. (The property, some
// 350 KB, is read whole: xprop shows nothing of it within its default length of 250,000 bytes.)
TEST_F(RealWindow, TheTitleBarShowsTheApplicationIcon) {
  Start(MCAREA_EXECUTABLE);
  const std::string property =
      Shell("xprop -len 4000000 -notype -f _NET_WM_ICON 32c -id " + main_ + " _NET_WM_ICON");
  const std::size_t equals = property.find('=');
  ASSERT_NE(equals, std::string::npos) << property.substr(0, 200);
  std::vector<unsigned long> values;
  for (const char* at = property.c_str() + equals + 1; *at;) {
    char* end = nullptr;
    values.push_back(std::strtoul(at, &end, 10));
    if (end == at) break;
    at = *end == ',' ? end + 1 : end;
  }
  std::vector<int> sizes;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const int width = static_cast<int>(values[at]), height = static_cast<int>(values[at + 1]);
    ASSERT_EQ(width, height);
    ASSERT_LE(at + 2 + static_cast<std::size_t>(width) * height, values.size());
    const QImage png = QImage(QString::asprintf(MCAREA_ICONS_DIR "/mcarea-%d.png", width))
                           .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(width, height)) << "no embedded image of " << width << " pixels";
    int differing = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        differing += !Alike(static_cast<QRgb>(values[at + 2 + y * width + x]), png.pixel(x, y));
      }
    }
    EXPECT_EQ(differing, 0) << width << " x " << height;
    sizes.push_back(width);
    at += 2 + static_cast<std::size_t>(width) * height;
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128, 256}));
  CloseBox(main_);
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

// Twice the size on a screen of 1024 x 768, the window would reach past its right and lower
// edges from the stored place: it is moved onto the screen, as little as that takes.
TEST_F(RealWindow, TooLargeForItsStoredPlaceTheWindowStaysOnTheScreen) {
  Start(MCAREA_EXECUTABLE, {}, {"QT_SCALE_FACTOR=2"});
  const std::string info = Shell("xwininfo -id " + main_);
  for (const char* line : {"Absolute upper-left X:  226", "Absolute upper-left Y:  160",
                           "Width: 798", "Height: 608"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }
  CloseBox(main_);
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

// The box stands over the window it interrupts, wherever that is, and a window manager keeps
// it above that window: it is transient for Form1.
TEST_F(RealWindow, TheErrorBoxIsCentredOverTheWindowAndTransientForIt) {
  Start(MCAREA_EXECUTABLE);
  const auto geometry = [&](const std::string& id) {
    const std::string info = Shell("xwininfo -id " + id);
    const auto value = [&](const std::string& key) {
      const std::size_t at = info.find(key);
      return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + key.size());
    };
    return std::vector<int>{value("Absolute upper-left X:"), value("Absolute upper-left Y:"),
                            value("Width:"), value("Height:")};
  };
  // Moved, and waited for with a bound of our own: xdotool's own wait for the move has been
  // seen to hang on a busy machine.
  const std::vector<int> before = geometry(main_);
  Shell("xdotool windowmove " + main_ + " 560 380");
  for (int i = 0; i < 200 && geometry(main_) == before; ++i) std::this_thread::sleep_for(50ms);
  const std::string box = OpenErrorBox("mcarea");
  ASSERT_FALSE(box.empty()) << "no error box";
  // The box is placed once it has its final size, and a busy machine may show it a moment
  // before that: allow it a few seconds to settle over the window.
  std::vector<int> window, shown;
  const auto centred = [&] {
    window = geometry(main_);
    shown = geometry(box);
    return std::abs((shown[0] + shown[2] / 2) - (window[0] + window[2] / 2)) <= 8 &&
           std::abs((shown[1] + shown[3] / 2) - (window[1] + window[3] / 2)) <= 16;
  };
  for (int i = 0; i < 100 && !centred(); ++i) std::this_thread::sleep_for(50ms);
  const std::string shot = std::string(MCAREA_TEST_OUTPUT_DIR) + "/error_box_over_window." +
                           (manager_ > 0 ? "managed" : "bare") + ".png";
  Shell("import -window root " + shot);
  // Centre on centre; a window manager's frames (alike for both) may shift it by a few pixels.
  EXPECT_NEAR(shown[0] + shown[2] / 2, window[0] + window[2] / 2, 8) << shot;
  EXPECT_NEAR(shown[1] + shown[3] / 2, window[1] + window[3] / 2, 16) << shot;
  const std::string transient = Shell("xprop -id " + box + " WM_TRANSIENT_FOR");
  const std::size_t hash = transient.find("# ");
  ASSERT_NE(hash, std::string::npos) << transient;
  EXPECT_EQ(std::stoul(transient.substr(hash + 2), nullptr, 16), std::stoul(main_)) << transient;
  Keys("Escape");
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

// The toolkit's own start-up talk (no runtime directory, a desktop's platform that is not
// installed) stays off standard error: a whole session there, error box included, prints nothing.
TEST_F(RealWindow, TheToolkitsOwnTalkStaysOffStandardError) {
  const std::string log =
      std::string(MCAREA_TEST_OUTPUT_DIR) + "/toolkit_talk." + std::to_string(getpid()) + ".log";
  Start(MCAREA_EXECUTABLE, log, {"XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=GNOME"});
  ASSERT_FALSE(OpenErrorBox("mcarea").empty()) << "no error box";
  Keys("Return");
  Focus(main_);
  CloseBox(main_);
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
  std::string all;
  for (const std::string& line : LinesOf(log)) all += line + "\n";
  EXPECT_EQ(all, "");
  std::remove(log.c_str());
}

TEST_F(RealWindow, EveryWayOutGivesItsExitCode) {
  enum Way { kClose, kOkThenClose, kCancel, kEscape, kBoxClosed };
  const struct {
    const char* what;
    Way way;
  } ways[] = {{"close box of the window", kClose},
              {"OK, then close", kOkThenClose},
              {"Cancel", kCancel},
              {"Escape", kEscape},
              {"close box of the error box", kBoxClosed}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.what);
    Start(MCAREA_EXECUTABLE);
    if (w.way != kClose) {
      const std::string box = OpenErrorBox("mcarea");
      ASSERT_FALSE(box.empty()) << "no error box";
      if (w.way == kOkThenClose) Keys("Return");
      if (w.way == kCancel) Keys("Tab space");
      if (w.way == kEscape) Keys("Escape");
      if (w.way == kBoxClosed) CloseBox(box);
      if (w.way == kOkThenClose) {
        EXPECT_FALSE(WaitExit(app_, 500ms)) << "OK ended the program";
        // A busy machine may still show the box a moment after OK: a key sent then would reach
        // the box, not the window.
        for (int i = 0;
             i < 250 && !Shell("xwininfo -id " + box + " | grep -q IsViewable && echo up").empty();
             ++i)
          std::this_thread::sleep_for(40ms);
        // The keyboard is the window's again: Space reaches the button once more.
        EXPECT_FALSE(OpenErrorBox("mcarea").empty()) << "no second error box";
        Keys("Return");
      }
    }
    if (w.way == kClose || w.way == kOkThenClose) CloseBox(main_);
    EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
  }
}

TEST_F(RealWindow, AnErrorAtStartUpEnds217AfterOkAnd0AfterCancel) {
  for (const char* keys : {"Return", "Escape"}) {
    app_ = Spawn({MCAREA_DAMAGED_EXECUTABLE}, {"DISPLAY=" + display_});
    const std::string box = WaitForWindow("mcarea-damaged-definition");
    ASSERT_FALSE(box.empty()) << "no error box at start-up";
    Focus(box);
    Keys(keys);
    EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(std::string(keys) == "Return" ? 217 : 0));
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Form1$'").empty());
  }
}

TEST_F(RealWindow, ARunTypedAndClickedShowsTheSampleField) {
  Start(MCAREA_EXECUTABLE);
  Click(265 + 45, 8 + 10);  // into Edit1
  Shell("xdotool type --delay 30 5000");
  Click(48 + 56, 232 + 15);  // Button1
  // The picture appears when the run has ended and the window has repainted.
  const std::string shot = std::string(MCAREA_TEST_OUTPUT_DIR) + "/real_window.png";
  QImage field;
  for (int attempt = 0; attempt < 40; ++attempt) {
    std::this_thread::sleep_for(250ms);
    Shell("import -window " + main_ + " " + shot);
    const QImage window(QString::fromStdString(shot));
    ASSERT_EQ(window.size(), QSize(399, 304));
    field = window.copy(16, 8, 200, 200);
    if ((field.pixel(0, 100) & 0xFFFFFF) == 0) break;  // the sampling rectangle's corner
  }
  auto black = [&](int x, int y) { return (field.pixel(x, y) & 0xFFFFFF) == 0; };
  auto white = [&](int x, int y) { return (field.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };

  int dots = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      ASSERT_TRUE(black(x, y) || white(x, y)) << x << "," << y;
      const bool outline = ((y == 100 || y == 199) || ((x == 0 || x == 199) && y > 100)) ||
                           (y >= 100 && (x == 200 - y || x == y));
      if (y < 100) {
        ASSERT_TRUE(white(x, y)) << x << "," << y;
      } else if (outline && !(x == 0 && y == 200)) {
        ASSERT_TRUE(black(x, y)) << x << "," << y;
      } else {
        dots += black(x, y);
      }
    }
  }
  // 5000 draws on 20000 places: thousands of distinct dots.
  EXPECT_GT(dots, 3000);
  EXPECT_LT(dots, 5000);
  EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^mcarea$'").empty()) << "error box";
  CloseBox(main_);
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

TEST_F(RealWindow, WithoutADisplayOneLineAndExitStatus1) {
  const std::string log =
      std::string(MCAREA_TEST_OUTPUT_DIR) + "/no_display." + std::to_string(getpid()) + ".log";
  const struct {
    const char* what;
    std::vector<std::string> env;
    const char* cause;
  } cases[] = {
      {"DISPLAY unset", {"DISPLAY", "WAYLAND_DISPLAY"}, "DISPLAY is not set"},
      {"no server there", {"DISPLAY=:32767"}, "could not connect to display"},
      {"unknown platform", {"DISPLAY=" + display_, "QT_QPA_PLATFORM=nonsense"}, "nonsense"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app_ = Spawn({MCAREA_EXECUTABLE}, c.env, -1, log);
    EXPECT_EQ(WaitExit(app_, 20s), std::optional<int>(1));
    const std::vector<std::string> lines = LinesOf(log);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(lines[0].rfind("mcarea: cannot show the window: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
  }
  std::remove(log.c_str());
}

// The X server goes away under a running window: one line, exit status 1, no crash, whether the
// window was idle, busy with a long run or showing the error box.
TEST_F(RealWindow, DisplayLostEndsWithOneLineAndExitStatus1) {
  const std::string log =
      std::string(MCAREA_TEST_OUTPUT_DIR) + "/display_lost." + std::to_string(getpid()) + ".log";
  for (const char* when : {"idle", "long run", "error box"}) {
    SCOPED_TRACE(when);
    if (server_ < 0) StartServer();
    Start(MCAREA_EXECUTABLE, log);
    if (std::string(when) == "long run") {
      Click(265 + 45, 8 + 10);
      Shell("xdotool type --delay 20 2147483647");
      Click(48 + 56, 232 + 15);
    } else if (std::string(when) == "error box") {
      ASSERT_FALSE(OpenErrorBox("mcarea").empty());
    }
    StopServer();
    EXPECT_EQ(WaitExit(app_, 60s), std::optional<int>(1));
    const std::vector<std::string> lines = LinesOf(log);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    ASSERT_EQ(lines.size(), 1u) << all;
    EXPECT_EQ(lines[0].rfind("mcarea: the display went away: ", 0), 0u) << all;
  }
  std::remove(log.c_str());
}

// Replacing the executable while it runs (an upgrade) leaves the error box's caption alone.
TEST_F(RealWindow, TheCaptionOfAReplacedExecutableIsStillItsName) {
  const std::string dir = std::string(MCAREA_TEST_OUTPUT_DIR) + "/replaced";
  const std::string copy = dir + "/mcarea";
  Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp " MCAREA_EXECUTABLE " '" + copy +
        "'");
  Start(copy);
  Shell("rm '" + copy + "' && cp " MCAREA_EXECUTABLE " '" + copy + "'");
  const std::string box = OpenErrorBox("mcarea");
  ASSERT_FALSE(box.empty()) << "no error box captioned mcarea";
  Keys("Escape");
  EXPECT_EQ(WaitExit(app_, 10s), std::optional<int>(0));
}

}  // namespace
