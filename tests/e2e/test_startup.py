"""echocaster and echopoint started before the desktop is ready: the notification area refuses
their icons at first (busyshell plays that shell); they keep running without a box and their
icons appear once the notification area takes them."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from e2e.constants import WINDOW as PROGRAMS  # noqa: E402
from e2e.lan import Lan, Lines, until  # noqa: E402
from e2e.program import Programs  # noqa: E402

REFUSAL_SECONDS = 20  # room for a slow start when many suites run at once
RETRY_SECONDS = 2


class Startup(Programs, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lan = Lan("e2eup%d" % (os.getpid() % 100), 1)

    @classmethod
    def tearDownClass(cls):
        cls.lan.down()

    def start(self, program):
        return self.start_program(1, program)

    def close(self, program, process):
        process.end_by("WM_CLOSE", 15)

    def assert_running_without_box(self, processes):
        self.assertEqual(self.lan.boxes(1), [])
        for program, process in processes.items():
            self.assertTrue(process.running(), "%s ended" % program)

    def test_icons_refused_at_start_appear_when_the_shell_takes_them(self):
        for program in PROGRAMS:
            for announce in (True, False):
                with self.subTest(program=program, by="TaskbarCreated" if announce else "retry"):
                    self.refused_at_start(program, announce)

    def refused_at_start(self, program, announce):
        shell = Lines(self.lan.start(1, "busyshell", "refuse", str(REFUSAL_SECONDS), *(["announce"] * announce)))
        self.assertEqual((shell.next(60) or "").strip(), "refusing")
        refusing = time.time()
        process = self.start(program)
        time.sleep(RETRY_SECONDS + 1)
        shows = self.lan.tray_shows_icons(1)
        self.assertLess(time.time() - refusing, REFUSAL_SECONDS, "the start took longer than the refusal")
        self.assertFalse(shows, "the refusing shell was passed by")
        self.assert_running_without_box({program: process})

        refused = shell.next(REFUSAL_SECONDS + 10)
        self.assertIsNotNone(refused)
        self.assertGreaterEqual(int(refused.split()[1]), 4, "the icon was not tried again")
        started = time.time()
        self.assertTrue(until(lambda: self.lan.tray_shows_icons(1), RETRY_SECONDS + 10), "no icon")
        print("%s: icon %.1f s after the shell took icons again" % (program, time.time() - started), file=sys.stderr)
        self.assert_running_without_box({program: process})
        self.close(program, process)
        self.assertTrue(self.lan.wait_tray(1, False), "the icon outlived the program")

    def test_taskbar_created_while_the_shell_holds_the_icons_changes_nothing(self):
        processes = {program: self.start(program) for program in PROGRAMS}
        self.assertTrue(until(lambda: self.lan.tray_shows_icons(1), 10))
        self.assertEqual(self.lan.run(1, "busyshell", "announce")[0], 0)
        time.sleep(2)
        self.assert_running_without_box(processes)
        self.assertTrue(self.lan.tray_shows_icons(1))
        for program, process in processes.items():
            self.close(program, process)
        self.assertTrue(self.lan.wait_tray(1, False), "an icon outlived its program")


if __name__ == "__main__":
    unittest.main(verbosity=2)
