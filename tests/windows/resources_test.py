"""The Windows executables read back with pefile: the stored window definition, the icon group
and the manifest are real resources of the right names and types, and the executables need no
DLL beyond the system's.

usage: resources_test.py MCAREA_EXE MCAREA_CLI_EXE LINUX_FORM1_BIN"""

import os
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

import wine_session

EXE, CLI_EXE, FORM1_BIN = sys.argv[1:4]

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "comctl32.dll",
               "shell32.dll"}  # shell32: the batch front end splits its UTF-16 command line


def entry_key(entry):
    return str(entry.name) if entry.name is not None else entry.id


def resources(pe):
    """{type id: {name or id: bytes of the first language}}"""
    table = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        items = {}
        for item in kind.directory.entries:
            language = item.directory.entries[0]
            items[entry_key(item)] = pe.get_data(language.data.struct.OffsetToData,
                                                 language.data.struct.Size)
        table[kind.id] = items
    return table


class ExecutableResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)
        cls.table = resources(cls.pe)

    def test_only_the_three_kinds_of_resource(self):
        self.assertEqual(set(self.table), {RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST})
        self.assertNotIn(RT_VERSION, self.table)

    def test_stored_definition_is_the_linux_builds(self):
        self.assertEqual(list(self.table[RT_RCDATA]), ["TFORM1"])
        data = self.table[RT_RCDATA]["TFORM1"]
        with open(FORM1_BIN, "rb") as f:
            self.assertEqual(data, f.read())
        self.assertEqual(len(data), 544)
        self.assertTrue(data.startswith(b"TPF0"))

    def test_icon_group_holds_six_images(self):
        self.assertEqual(list(self.table[RT_GROUP_ICON]), ["MAINICON"])
        group = self.table[RT_GROUP_ICON]["MAINICON"]
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind, count), (0, 1, 6))
        seen = {}
        for i in range(count):
            width, height, _, _, _, bits, size, icon_id = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            image = self.table[RT_ICON][icon_id]
            self.assertEqual(len(image), size)
            self.assertEqual(bits, 32)
            seen[width or 256] = image
            self.assertEqual(width, height)
        self.assertEqual(sorted(seen), [16, 32, 48, 64, 128, 256])
        self.assertTrue(seen[256].startswith(b"\x89PNG\r\n\x1a\n"))
        for side in (16, 32, 48, 64, 128):
            header_size, width, height, _, bit_count, compression = struct.unpack_from(
                "<IiiHHI", seen[side])
            # A bitmap icon image stores twice its height: the colours and then the mask.
            self.assertEqual((header_size, width, height, bit_count, compression),
                             (40, side, 2 * side, 32, 0))

    def test_manifest(self):
        self.assertEqual(list(self.table[RT_MANIFEST]), [1])
        root = ET.fromstring(self.table[RT_MANIFEST][1].decode("utf-8"))
        v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
        self.assertEqual(root.find(f"{v1}assemblyIdentity").get("version"), "1.0.0.0")
        common = [a.attrib for a in root.iter(f"{v1}assemblyIdentity")
                  if a.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(common), 1)
        self.assertEqual(common[0]["version"], "6.0.0.0")
        levels = list(root.iter(f"{v3}requestedExecutionLevel"))
        self.assertEqual(len(levels), 1)
        self.assertEqual(levels[0].attrib, {"level": "asInvoker", "uiAccess": "false"})
        # Per-monitor dpi awareness: the window scales itself, the system does not stretch it.
        settings = "http://schemas.microsoft.com/SMI/"
        aware = [e.text for e in root.iter(f"{{{settings}2005/WindowsSettings}}dpiAware")]
        awareness = [e.text for e in root.iter(f"{{{settings}2016/WindowsSettings}}dpiAwareness")]
        self.assertEqual(aware, ["true/pm"])
        self.assertEqual(awareness, ["PerMonitorV2, PerMonitor"])

    def test_the_batch_front_end_has_the_icon_and_a_manifest_of_its_own(self):
        table = resources(pefile.PE(CLI_EXE))
        self.assertEqual(set(table), {RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST})
        self.assertEqual(table[RT_GROUP_ICON], self.table[RT_GROUP_ICON])
        self.assertEqual(table[RT_ICON], self.table[RT_ICON], "not the window program's images")
        self.assertEqual(list(table[RT_MANIFEST]), [1])
        root = ET.fromstring(table[RT_MANIFEST][1].decode("utf-8"))
        v3 = "{urn:schemas-microsoft-com:asm.v3}"
        self.assertEqual(root.find("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")
                         .get("version"), "1.0.0.0")
        long_paths = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware"
        self.assertEqual([e.text for e in root.iter(long_paths)], ["true"])
        supported = [e.get("Id") for e in
                     root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
        self.assertEqual(supported, [  # 7, 8, 8.1, 10 and 11
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"])
        levels = [e.attrib for e in root.iter(f"{v3}requestedExecutionLevel")]
        self.assertEqual(levels, [{"level": "asInvoker", "uiAccess": "false"}])

    def test_the_batch_front_end_says_its_version(self):
        # The window program has none (above); the batch front end's shows in its properties.
        pe = pefile.PE(CLI_EXE)
        fixed = pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x10000, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x10000, 0))
        strings = {}
        for info in pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(strings["FileVersion"], "1.0.0")
        self.assertEqual(strings["ProductVersion"], "1.0.0")
        self.assertEqual(strings["ProductName"], "mcarea")
        self.assertEqual(strings["LegalCopyright"], "Copyright (c) 2026 the mcarea developers")
        self.assertIn("batch front end", strings["FileDescription"])
        self.assertEqual(pe.FILE_HEADER.TimeDateStamp, 0, "a link time in the header")

    def test_no_runtime_dll_is_needed(self):
        for path in (EXE, CLI_EXE):
            with self.subTest(path=path):
                pe = pefile.PE(path)
                imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertLessEqual(imported, SYSTEM_DLLS)
                self.assertEqual(pe.FILE_HEADER.Machine, 0x14C)  # i386
                self.assertEqual(pe.OPTIONAL_HEADER.Subsystem, 2 if path == EXE else 3)


if __name__ == "__main__":
    try:
        import pefile
    except ImportError:
        wine_session.skip("python3-pefile is not installed (scripts/deps windows installs it)")
    for path in (EXE, CLI_EXE):
        if not os.path.isfile(path):
            wine_session.skip(f"{path} is missing (cmake --preset windows && "
                              "cmake --build --preset windows)")
    unittest.main(argv=sys.argv[:1], verbosity=2)
