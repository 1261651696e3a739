"""echocaster killed at random points of its save at the end, many times over: the settings file
is always either the one from before or the whole new one, never partial or empty.

The file holds a long host name (about 1 MB in the program's notation), so that the save takes
long enough to be hit; it is given in a notation the program does not write, so that the old and
the new file differ. CV_KILL_RUNS sets the number of runs (100 by default).

Wine's ReplaceFileW (without a backup) moves the old file aside and deletes it before it moves
the new one into its place: a kill between leaves no settings file at all. The whole new content
is then in the temporary file, which must hold it, flushed, before the replacement begins; the
next run reads it from there and writes it back as the settings file."""
import os
import random
import time
import unittest

from tests.e2e import settingsfile
from tests.e2e.constants import SENDER, WM_CLOSE
from tests.e2e.lan import until
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program

RUNS = int(os.environ.get("CV_KILL_RUNS", "100"))
HOST = "\u00e9\u20ac" * 100000


def before():
    """Host in UTF-8, cut into quoted pieces joined by '+' so that no line is too long."""
    pieces = [HOST[i:i + 200].encode("utf-8") for i in range(0, len(HOST), 200)]
    value = b" +\r\n    ".join(b"'" + p + b"'" for p in pieces)
    return (b"\xef\xbb\xbfobject Settings: TSettings\r\n  Filter_Message = false\r\n  Host = " + value +
            b"\r\nend\r\n")


class KilledWhileSaving(LanCase):
    NAME, PCS = "e2ekil", 1

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = settingsfile.folder(cls.lan, 1)[0]
        cls.file = os.path.join(cls.folder, settingsfile.FILE)
        cls.temp = os.path.join(cls.folder, settingsfile.TEMP)
        cls.before = before()

    def prepare(self):
        """The old file alone in the folder."""
        os.makedirs(self.folder, exist_ok=True)
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        with open(self.file, "wb") as f:
            f.write(self.before)

    read = staticmethod(settingsfile.read)

    def end_and_kill(self, delay):
        """Starts echocaster, closes it, and kills it delay seconds after its save has begun (the
        temporary file appeared); None: not at all. Returns the seconds the save took when it
        was not killed."""
        program = Program(self.lan, 1, "echocaster")
        if not until(lambda: self.lan.post(1, SENDER, WM_CLOSE) == 0, 60):
            self.fail("echocaster shows no window; %s; boxes: %s" % (
                "it runs" if program.running() else "it ended with %s" % program.process.returncode,
                self.lan.boxes(1)))
        deadline = time.time() + 30
        while not os.path.exists(self.temp) and program.running() and time.time() < deadline:
            time.sleep(0.0002)
        began = time.time()
        if delay is not None and program.running():
            time.sleep(delay)
            program.kill()
        program.wait(30)
        return time.time() - began

    def test_the_file_is_never_partial_or_empty(self):
        self.prepare()
        took = self.end_and_kill(None)
        after = self.read(self.file)
        self.assertNotEqual(after, self.before)
        self.assertTrue(after.startswith(b"object Settings: TSettings\r\n  Filter_Message = False\r\n"))
        self.assertTrue(after.endswith(b"\r\nend\r\n"))
        seen = {"old": 0, "new": 0, "none": 0, "temp": 0}
        started = time.time()
        for run in range(RUNS):
            self.prepare()
            self.end_and_kill(random.uniform(0, took * 1.5))
            seen["temp"] += os.path.exists(self.temp)
            if not os.path.exists(self.file):
                self.assertEqual(self.read(self.temp), after, "run %d: no file, and the new one not whole" % run)
                seen["none"] += 1
                self.end_and_kill(None)
                self.assertEqual(self.read(self.file), after, "run %d: the next run lost the new settings" % run)
                continue
            data = self.read(self.file)
            self.assertIn(data, (self.before, after), "run %d: %d bytes, neither the old file nor the new" %
                          (run, len(data)))
            seen["old" if data == self.before else "new"] += 1
        print("\n%d kills in %.0f s (a whole save took %.3f s): the old file %d times, the new one %d times, "
              "none (inside Wine's replace) %d times; %d kills left the temporary file" %
              (RUNS, time.time() - started, took, seen["old"], seen["new"], seen["none"], seen["temp"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
