"""echocaster and echopoint started before the desktop is ready: the notification area refuses
their icons at first (busyshell plays that shell); they keep running without a box and their
icons appear once the notification area takes them."""
import concurrent.futures
import sys
import time
import unittest

from tests.e2e.constants import WINDOW as PROGRAMS
from tests.e2e.lan import until
from tests.e2e.lancase import LanCase
from tests.e2e.output import Lines

REFUSAL_SECONDS = 20  # room for a slow start when many suites run at once
RETRY_SECONDS = 2
# Each case of a refusing shell on a PC of its own, side by side: the refusal is waited out once.
REFUSALS = [(program, announce) for program in PROGRAMS for announce in (True, False)]


class Startup(LanCase):
    NAME, PCS = "e2eup", len(REFUSALS)

    def start(self, program, host=1):
        return self.start_program(host, program)

    def close(self, program, process):
        process.end_by("WM_CLOSE", 15)

    def assert_running_without_box(self, processes, host=1):
        self.assertEqual(self.lan.boxes(host), [])
        for program, process in processes.items():
            self.assertTrue(process.running(), "%s ended" % program)

    def test_icons_refused_at_start_appear_when_the_shell_takes_them(self):
        with concurrent.futures.ThreadPoolExecutor(len(REFUSALS)) as pool:
            failures = list(pool.map(self.failure_when_refused_at_start, range(1, len(REFUSALS) + 1), *zip(*REFUSALS)))
        for (program, announce), failure in zip(REFUSALS, failures):
            with self.subTest(program=program, by="TaskbarCreated" if announce else "retry"):
                if failure:
                    raise failure

    def failure_when_refused_at_start(self, host, program, announce):
        try:
            self.refused_at_start(host, program, announce)
        except AssertionError as failure:
            return failure
        return None

    def refused_at_start(self, host, program, announce):
        shell = Lines(self.lan.start(host, "busyshell", "refuse", str(REFUSAL_SECONDS), *(["announce"] * announce)))
        self.assertEqual((shell.next(60) or "").strip(), "refusing")
        refusing = time.time()
        process = self.start(program, host)
        time.sleep(RETRY_SECONDS + 1)
        shows = self.lan.tray_shows_icons(host)
        self.assertLess(time.time() - refusing, REFUSAL_SECONDS, "the start took longer than the refusal")
        self.assertFalse(shows, "the refusing shell was passed by")
        self.assert_running_without_box({program: process}, host)

        refused = shell.next(REFUSAL_SECONDS + 10)
        self.assertIsNotNone(refused)
        self.assertGreaterEqual(int(refused.split()[1]), 4, "the icon was not tried again")
        started = time.time()
        self.assertTrue(until(lambda: self.lan.tray_shows_icons(host), RETRY_SECONDS + 10), "no icon")
        print("%s: icon %.1f s after the shell took icons again" % (program, time.time() - started), file=sys.stderr)
        self.assert_running_without_box({program: process}, host)
        self.close(program, process)
        self.assertTrue(self.lan.wait_tray(host, False), "the icon outlived the program")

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
