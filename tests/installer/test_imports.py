"""What the shipped executables import from Windows, read from their import tables: every
function must have come with the Windows version the executable's header claims or an older one
(windows-functions.txt gives each function's version), and every executable claims the version
the build names. So a newer function cannot slip in unnoticed: the programs would fail to start
on an older Windows they say they run on."""
import os
import re
import subprocess
import sys
import unittest

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows-functions.txt")
VERSION_NAMES = {(5, 0): "Windows 2000", (5, 1): "Windows XP", (5, 2): "Windows XP x64", (6, 0): "Windows Vista",
                 (6, 1): "Windows 7", (6, 2): "Windows 8", (6, 3): "Windows 8.1", (10, 0): "Windows 10"}


def version(text):
    major, minor = text.split(".")
    return int(major), int(minor)


def read_table(path=TABLE):
    """{(DLL in capitals, function): (major, minor)}"""
    table = {}
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                dll, function, since = line.split()
                table[dll, function] = version(since)
    return table


def read_executable(objdump, path):
    """The version its header claims, and its imports as (DLL in capitals, function)."""
    text = subprocess.run([objdump, "-p", path], check=True, capture_output=True, text=True).stdout
    claim = tuple(int(re.search(r"^%sSubsystemVersion\s+(\d+)" % part, text, re.M).group(1))
                  for part in ("Major", "Minor"))
    imports, dll = [], None
    for line in text.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).upper()
        by_name = re.match(r"\t[0-9a-f]+\t\s*\d+\s+(\S+)", line)
        if dll and by_name:
            imports.append((dll, by_name.group(1)))
        elif dll and re.match(r"\t[0-9a-f]+\t\s*<none>", line):
            imports.append((dll, "(by ordinal) " + line.split()[-1]))
    return claim, imports


def faults(claim, imports, table):
    """Each import the table does not know or that is newer than the claim, as a sentence."""
    found = []
    for dll, function in imports:
        since = table.get((dll, function))
        if since is None:
            found.append("%s %s: not in %s; add it with the version its documentation gives"
                         % (dll, function, os.path.basename(TABLE)))
        elif since > claim:
            found.append("%s %s: came with %s, newer than %s" % (dll, function, VERSION_NAMES.get(since, since),
                                                                VERSION_NAMES.get(claim, claim)))
    return found


class Imports(unittest.TestCase):
    def test_every_executable_imports_only_what_its_windows_has(self):
        table, wanted = read_table(), version(os.environ["CV_WINDOWS_VERSION"])
        for path in os.environ["CV_SHIPPED"].split(os.pathsep):
            with self.subTest(executable=os.path.basename(path)):
                claim, imports = read_executable(os.environ["CV_OBJDUMP"], path)
                self.assertEqual(claim, wanted, "the header's claim")
                self.assertGreater(len(imports), 20)
                self.assertEqual(faults(claim, imports, table), [])

    def test_the_check_names_a_newer_function_and_an_unknown_one(self):
        table = {("KERNEL32.DLL", "CreateFileW"): (5, 1), ("KERNEL32.DLL", "GetSystemTimePreciseAsFileTime"): (6, 2)}
        cases = [([("KERNEL32.DLL", "CreateFileW")], []),
                 ([("KERNEL32.DLL", "GetSystemTimePreciseAsFileTime")],
                  ["KERNEL32.DLL GetSystemTimePreciseAsFileTime: came with Windows 8, newer than Windows 7"]),
                 ([("USER32.DLL", "GetDpiForWindow")],
                  ["USER32.DLL GetDpiForWindow: not in windows-functions.txt; add it with the version its "
                   "documentation gives"])]
        for imports, expected in cases:
            with self.subTest(imports=imports):
                self.assertEqual(faults((6, 1), imports, table), expected)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
