"""The Windows release files: the zip's contents, and the installer in a fresh Wine prefix,
installed and uninstalled silently per machine and per user, with and without PATH, as an
administrator would script it. After each uninstall nothing of it may be left: no file, no
shortcut, no registry key, PATH as it was.

usage: installer_test.py SETUP_EXE ZIP LINUX_CLI WORK_DIR BUILT_MCAREA_EXE"""

import getpass
import glob
import ntpath
import os
import shutil
import subprocess
import sys
import unittest
import zipfile

import wine_session

SETUP, ZIP, LINUX_CLI, WORK, BUILT_EXE = map(os.path.abspath, sys.argv[1:6])
PREFIX = os.path.join(WORK, "prefix")
NAME = os.path.basename(ZIP)[:-len(".zip")]  # mcarea-VERSION-win32
VERSION = NAME.split("-")[1]
FILES = ["LICENSE.txt", "README.txt", "mcarea-cli.exe", "mcarea.exe"]
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\mcarea"
MACHINE_ENVIRONMENT = r"HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
USER_FOLDER = f"C:\\users\\{getpass.getuser()}\\AppData\\Local\\Programs\\mcarea"
MACHINE_FOLDER = "C:\\Program Files\\mcarea"
LONGEST = 1023  # characters in a string of Debian's makensis (NSIS_MAX_STRLEN 1024)
PATH_LEFT_ALONE = 3  # setup's exit status when it could not add the folder to PATH


def wine(*args, timeout=120):
    return wine_session.run_captured(["wine", *args], wine_session.wine_environment(PREFIX),
                                     timeout)


def registry(key, value=None):
    """{name: (type, data)} of a key, or None where there is no such key (or value)."""
    code, out, _ = wine("reg", "query", key, *(["/v", value] if value else []))
    if code != 0:
        return None
    found = {}
    for line in wine_session.normalise_newlines(out).split("\n"):
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1].startswith("REG_"):
            found[parts[0]] = (parts[1], parts[2])
    return found


def path_of_length(length):
    """A PATH of exactly this many characters: folders of 10 and one that makes up the rest."""
    entries, size = [], -1
    while size + 11 <= length - 11:
        entries.append(f"C:\\p\\{len(entries):05d}")
        size += 11
    entries.append("C:\\" + "x" * (length - size - 4))
    value = ";".join(entries)
    assert len(value) == length, (len(value), length)
    return value


def set_path(key, value):
    code, _, err = wine("reg", "add", key, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", value, "/f")
    assert code == 0, err


def unix_path(windows_path):
    assert windows_path[1:3] == ":\\", windows_path
    return os.path.join(PREFIX, "drive_c", *windows_path[3:].split("\\"))


class ReleaseZip(unittest.TestCase):
    def test_one_folder_with_the_programs_and_windows_texts(self):
        with zipfile.ZipFile(ZIP) as z:
            names = z.namelist()
            self.assertEqual(names, [NAME + "/"] + [f"{NAME}/{f}" for f in FILES])
            for text in ("README.txt", "LICENSE.txt"):
                with self.subTest(text=text):
                    data = z.read(f"{NAME}/{text}")
                    self.assertGreater(data.count(b"\r\n"), 10)
                    self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a bare LF")
            readme = z.read(f"{NAME}/README.txt")
            self.assertIn(b"mcarea " + VERSION.encode() + b" for Windows", readme)
            # The readme speaks of Windows only.
            for other in (b"Debian", b"bash", b"apt", b"Linux desktop"):
                self.assertNotIn(other, readme)
            times = {info.date_time for info in z.infolist()}
            self.assertEqual(len(times), 1, "entries with differing times")


class InstallerUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(PREFIX, ignore_errors=True)
        wine_session.prepare_prefix(PREFIX)
        wine_session.keep_wineserver(PREFIX)

    @classmethod
    def tearDownClass(cls):
        wine_session.stop_wineserver(PREFIX)
        shutil.rmtree(PREFIX, ignore_errors=True)

    def install(self, *options, status=0):
        code, _, err = wine(SETUP, "/S", *options)
        self.assertEqual(code, status, err)

    def uninstall(self, root):
        # The uninstaller runs from a copy of itself and returns at once: wait for its end.
        command = registry(f"{root}\\{UNINSTALL}")["QuietUninstallString"][1]
        executable, options = command[1:].split('" ')
        folder = unix_path(ntpath.dirname(executable))
        code, _, err = wine(executable, *options.split())
        self.assertEqual(code, 0, err)
        self.assertTrue(wine_session.wait_for(
            lambda: not os.path.exists(folder) and registry(f"{root}\\{UNINSTALL}") is None, 30),
            "the uninstaller left the folder or its key")

    def assertInstalled(self, root, folder, start_menu):
        entry = registry(f"{root}\\{UNINSTALL}")
        self.assertIsNotNone(entry, "no uninstall entry")
        self.assertEqual(entry["DisplayName"][1], "mcarea")
        self.assertEqual(entry["DisplayVersion"][1], VERSION)
        self.assertEqual(entry["Publisher"][1], "the mcarea developers")
        self.assertEqual(entry["InstallLocation"][1], folder)
        self.assertEqual(entry["DisplayIcon"][1], folder + "\\mcarea.exe,0")
        self.assertEqual(entry["EstimatedSize"][0], "REG_DWORD")
        size_kib = sum(os.path.getsize(path) for path in glob.glob(unix_path(folder) + "/*"))
        self.assertAlmostEqual(int(entry["EstimatedSize"][1], 16), size_kib // 1024, delta=8)
        self.assertEqual(sorted(os.listdir(unix_path(folder))), sorted(FILES + ["uninstall.exe"]))
        self.assertTrue(os.path.isfile(start_menu), "no Start-menu entry")
        # The installed batch front end gives the Linux S.
        code, out, err = wine(folder + "\\mcarea-cli.exe", "--seed", "5",
                              "--stats", "100000")
        self.assertEqual(code, 0, err)
        linux = subprocess.run([LINUX_CLI, "--seed", "5", "--stats", "100000"],
                               capture_output=True, text=True, timeout=60, check=True).stdout
        strip_time = lambda text: [l for l in text.split("\n") if not l.startswith("time")]
        self.assertEqual(strip_time(wine_session.normalise_newlines(out)), strip_time(linux))

    def leftovers(self):
        # Not into the links to the user's own folders, which lead out of the prefix.
        found = []
        for folder, dirs, files in os.walk(os.path.join(PREFIX, "drive_c")):
            found += [os.path.join(folder, n) for n in dirs + files if "mcarea" in n.lower()]
        return found

    def test_per_machine_without_path_then_with_it(self):
        path_before = registry(MACHINE_ENVIRONMENT, "Path")
        self.install()
        folder = "C:\\Program Files\\mcarea"
        self.assertInstalled("HKLM", folder, os.path.join(
            PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs",
            "mcarea.lnk"))
        self.assertEqual(registry(MACHINE_ENVIRONMENT, "Path"), path_before, "PATH unasked")
        self.assertIsNone(registry(f"HKCU\\{UNINSTALL}"))
        self.uninstall("HKLM")
        self.assertEqual(self.leftovers(), [])
        self.assertEqual(registry(MACHINE_ENVIRONMENT, "Path"), path_before)

        # Asked for, the folder goes at the end of the system's PATH, and only there; installed
        # twice, it is there once; the uninstaller takes just it away again.
        self.install("/PATH")
        self.install("/PATH")
        machine_path = path_before["Path"][1]
        self.assertEqual(registry(MACHINE_ENVIRONMENT, "Path")["Path"],
                         ("REG_EXPAND_SZ", f"{machine_path};{folder}"))
        self.uninstall("HKLM")
        self.assertEqual(registry(MACHINE_ENVIRONMENT, "Path")["Path"][1], machine_path)
        self.assertEqual(self.leftovers(), [])

    def test_per_user_with_path_and_a_path_too_long_to_touch(self):
        user_path = r"C:\tools;%SystemRoot%\bin"
        wine("reg", "add", "HKCU\\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d",
             user_path, "/f")
        self.install("/CurrentUser", "/PATH")
        entry = registry(f"HKCU\\{UNINSTALL}")
        self.assertIsNotNone(entry, "no per-user uninstall entry")
        folder = entry["InstallLocation"][1]
        self.assertRegex(folder, r"^C:\\users\\[^\\]+\\AppData\\Local\\Programs\\mcarea$")
        user = folder.split("\\")[2]
        self.assertInstalled("HKCU", folder, os.path.join(
            PREFIX, "drive_c", "users", user, "AppData", "Roaming", "Microsoft", "Windows",
            "Start Menu", "Programs", "mcarea.lnk"))
        self.assertIsNone(registry(f"HKLM\\{UNINSTALL}"), "a per-machine key for a user install")
        self.assertEqual(registry("HKCU\\Environment", "Path")["Path"],
                         ("REG_EXPAND_SZ", f"{user_path};{folder}"))
        self.uninstall("HKCU")
        self.assertEqual(self.leftovers(), [])
        self.assertEqual(registry("HKCU\\Environment", "Path")["Path"],
                         ("REG_EXPAND_SZ", user_path), "PATH not as it was")

        # A PATH longer than the installer can hold whole is left alone, not cut short.
        long_path = ";".join(f"C:\\tools\\t{i:03d}" for i in range(100))
        wine("reg", "add", "HKCU\\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d",
             long_path, "/f")
        self.install("/CurrentUser", "/PATH", status=PATH_LEFT_ALONE)
        self.assertEqual(registry("HKCU\\Environment", "Path")["Path"][1], long_path)
        self.uninstall("HKCU")
        self.assertEqual(registry("HKCU\\Environment", "Path")["Path"][1], long_path)
        self.assertEqual(self.leftovers(), [])
        # The user's Programs folder, which setup made for it, went with it; one that was there
        # before stays.
        programs = unix_path(ntpath.dirname(USER_FOLDER))
        self.assertFalse(os.path.exists(programs), "the empty Programs folder was left")
        os.makedirs(programs)
        self.install("/CurrentUser")
        self.uninstall("HKCU")
        self.assertTrue(os.path.isdir(programs), "a Programs folder of the user's own went")
        os.rmdir(programs)

    def test_paths_of_700_to_1100_characters(self):
        # The folder goes on PATH whenever PATH with it fits the installer's strings; whatever
        # setup added, the uninstaller takes away again; a PATH too long is left alone and said
        # so by the exit status. User and machine PATH alike.
        machine_path = registry(MACHINE_ENVIRONMENT, "Path")["Path"][1]
        self.addCleanup(set_path, MACHINE_ENVIRONMENT, machine_path)
        for key, root, mode, folder in (("HKCU\\Environment", "HKCU", "/CurrentUser", USER_FOLDER),
                                        (MACHINE_ENVIRONMENT, "HKLM", "/AllUsers", MACHINE_FOLDER)):
            fits = LONGEST - len(";" + folder)
            for length in (700, 717, 760, fits, fits + 1, 1100):
                with self.subTest(root=root, length=length):
                    before = path_of_length(length)
                    set_path(key, before)
                    self.install(mode, "/PATH",
                                 status=0 if length <= fits else PATH_LEFT_ALONE)
                    after = registry(key, "Path")["Path"][1]
                    self.assertEqual(after, before + ";" + folder if length <= fits else before)
                    self.uninstall(root)
                    self.assertEqual(registry(key, "Path")["Path"][1], before)
        # PATH grown by others after setup: removed from a PATH of LONGEST characters; beyond,
        # left alone by the uninstaller (which says so in its details).
        set_path("HKCU\\Environment", "C:\\tools")
        for length, removed in ((LONGEST, True), (LONGEST + 1, False)):
            with self.subTest(grown_to=length):
                self.install("/CurrentUser", "/PATH")
                grown = path_of_length(length - len(";" + USER_FOLDER))
                set_path("HKCU\\Environment", grown + ";" + USER_FOLDER)
                self.uninstall("HKCU")
                self.assertEqual(registry("HKCU\\Environment", "Path")["Path"][1],
                                 grown if removed else grown + ";" + USER_FOLDER)
        # Already on a PATH too full for one more entry: nothing to add, so all is well, and
        # the uninstaller leaves the entry, which setup did not add.
        full = path_of_length(LONGEST - len(";" + USER_FOLDER)) + ";" + USER_FOLDER
        set_path("HKCU\\Environment", full)
        self.install("/CurrentUser", "/PATH")
        self.uninstall("HKCU")
        self.assertEqual(registry("HKCU\\Environment", "Path")["Path"][1], full)
        self.assertEqual(self.leftovers(), [])


if __name__ == "__main__":
    for path in (SETUP, ZIP, BUILT_EXE):
        if not os.path.isfile(path):
            wine_session.skip(f"{path} is missing (scripts/package windows)")
    wine_session.require([LINUX_CLI])
    # Release files older than the build would test yesterday's programs.
    with zipfile.ZipFile(ZIP) as release, open(BUILT_EXE, "rb") as built:
        if release.read(f"{NAME}/mcarea.exe") != built.read():
            wine_session.skip(f"{ZIP} is older than {BUILT_EXE} (scripts/package windows)")
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=sys.argv[:1], verbosity=2)
