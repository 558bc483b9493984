"""Running the Windows executables under Wine for the tests: one prefix per test run, a private
X display per test, and no dialog or prompt of Wine's own that could hang a run."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # the tests' SKIP_RETURN_CODE

# What makes a prefix reliable for tests: Wine draws the frame itself instead of waiting on a
# window manager, and a crash ends the process instead of opening a debugger dialog.
PREFIX_SETTINGS = r"""REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]
"Debugger"=-
"""


def skip(reason):
    print(f"SKIPPED: {reason}", flush=True)
    sys.exit(SKIP)


def require(paths, programs=()):
    """Skips the test, saying what is missing, unless every file and program is there."""
    for program in ("wine", "wineserver", *programs):
        if shutil.which(program) is None:
            skip(f"{program} is not installed (scripts/deps windows installs it)")
    for path in paths:
        if not os.path.isfile(path):
            hint = ("cmake --preset windows && cmake --build --preset windows"
                    if path.endswith(".exe") else "build this tree first")
            skip(f"{path} is missing ({hint})")


def wine_environment(prefix, display=None, locale="C.UTF-8"):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("WINE", "LC_", "LANG"))}
    env.update(WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", LC_ALL=locale)
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


def prepare_prefix(prefix):
    """Creates the test run's prefix once; a prefix left by an earlier run is brought up to date."""
    env = wine_environment(prefix)
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=240,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    settings = os.path.join(prefix, "mcarea-test-settings.reg")
    with open(settings, "w", encoding="ascii") as f:
        f.write(PREFIX_SETTINGS)
    subprocess.run(["wine", "regedit", "/S", "Z:" + settings.replace("/", "\\")], env=env,
                   check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
    os.makedirs(fonts, exist_ok=True)
    for name in ("tahoma.ttf", "tahomabd.ttf", "marlett.ttf"):
        source = os.path.join("/usr/share/wine/fonts", name)
        target = os.path.join(fonts, name)
        if os.path.isfile(source) and not os.path.lexists(target):
            os.symlink(source, target)
    stop_wineserver(prefix)


def keep_wineserver(prefix):
    """Keeps the prefix's server running between the many short runs of a test."""
    subprocess.run(["wineserver", "-p"], env=wine_environment(prefix), timeout=60, check=True)


def stop_wineserver(prefix):
    subprocess.run(["wineserver", "-k"], env=wine_environment(prefix), timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class PrivateDisplay:
    """An Xvfb server on a display number it picks itself, stopped by its own PID."""

    def __init__(self, size="1024x768"):
        self.size = size

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            # -noreset: a reset whenever the last client leaves refuses connections meanwhile.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size + "x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def run_captured_bytes(command, env, timeout):
    """Runs a program and returns (exit code, stdout, stderr) as bytes. Files rather than pipes:
    Wine's helper processes inherit the handles and would hold a pipe open after the program
    ends."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(command, env=env, stdout=out, stderr=err, timeout=timeout).returncode
        out.seek(0)
        err.seek(0)
        return code, out.read(), err.read()


def run_captured(command, env, timeout):
    """run_captured_bytes with the output as text."""
    code, out, err = run_captured_bytes(command, env, timeout)
    return code, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def normalise_newlines(text):
    # Windows programs end their text lines with CR LF.
    return text.replace("\r\n", "\n")


def run_check(executable, prefix):
    """Runs one of the cross-built checks in the prefix: (exit code, its lines of standard
    output, stderr)."""
    code, stdout, stderr = run_captured(["wine", executable], wine_environment(prefix),
                                        timeout=240)
    return code, normalise_newlines(stdout).splitlines(), stderr


def wait_for(condition, timeout, step=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)
