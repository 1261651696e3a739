"""The whole system on a virtual LAN: the stand-in writes on PC 1, echocaster sends, echopoint
on PCs 2 and 3 writes each text into that PC's Cantivo mailslot."""
import os
import subprocess
import sys
import time
import unittest

from lan import Lan, Lines

BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win"))
OUT_SLOT, IN_SLOT = "Cantivo\\RemoteSender", "Cantivo\\Messages"
SENDER, RECEIVER = "TMainForm.echocaster", "TMainForm.echopoint"
RECEIVERS = (2, 3)
WM_COMMAND, WM_CLOSE = 0x0111, 0x0010
IDM_BTNCLOSE = 101


class System(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lan = Lan("e2esys%d" % (os.getpid() % 100), 3, BUILD)
        cls.sender = cls.lan.start(1, "echocaster")
        assert cls.lan.wait_window(1, SENDER)

    @classmethod
    def tearDownClass(cls):
        cls.lan.down()

    def setUp(self):
        self.receivers, self.cantivo = {}, {}
        for host in RECEIVERS:
            self.receivers[host] = self.lan.start(host, "echopoint")
            self.addCleanup(self.receivers[host].kill)
            self.cantivo[host] = self.start_cantivo(host)
        for host in RECEIVERS:
            self.assertTrue(self.lan.wait_window(host, RECEIVER))
        time.sleep(0.5)

    def tearDown(self):
        for host, program in self.receivers.items():
            if program.poll() is None:
                self.lan.post(host, RECEIVER, WM_CLOSE)
                program.wait(timeout=10)
            self.lan.close_boxes(host)
        for slot in self.cantivo.values():
            slot.process.kill()

    def start_cantivo(self, host):
        slot = Lines(self.lan.start(host, "standin", "listen", IN_SLOT, stdin=subprocess.PIPE))
        self.assertTrue(slot.next(60).startswith("listening"))
        return slot

    def received(self, host, count):
        """The next count messages in the PC's Cantivo mailslot, as (bytes hex, text)."""
        found = []
        for _ in range(count):
            line = self.cantivo[host].next(10)
            self.assertIsNotNone(line, "PC %d: only %d of %d messages arrived" % (host, len(found), count))
            size, data, text = (line.split(" ", 2) + [""])[:3]
            found.append(("" if data == "-" else data, text))
        return found

    def test_every_message_arrives_once_in_order_unchanged(self):
        texts = ["<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>", "Gr\u00fc\u00dfe aus K\u00f6ln", "a", "b", "c"]
        self.lan.write(1, OUT_SLOT, texts)
        for host in RECEIVERS:
            got = self.received(host, len(texts))
            self.assertEqual([bytes.fromhex(data).decode("cp1252") for data, _ in got], texts)
            self.assertTrue(self.cantivo[host].silent(1), "a message arrived twice")

    def test_characters_outside_the_code_page_are_replaced_not_dropped(self):
        self.lan.write(1, OUT_SLOT, ["A \u03a9 \u65e5 B"])
        for host in RECEIVERS:
            (data, _), = self.received(host, 1)
            raw = bytes.fromhex(data)
            self.assertEqual(len(raw), 7)
            self.assertEqual(raw[:2] + raw[3:4] + raw[5:], b"A   B")

    def test_texts_for_a_missing_cantivo_are_dropped_until_it_runs_again(self):
        self.cantivo[3].process.kill()
        self.cantivo[3].process.wait()
        self.lan.write(1, OUT_SLOT, ["while away"])
        self.assertEqual([t for _, t in self.received(2, 1)], ["while away"])
        time.sleep(1)
        self.cantivo[3] = self.start_cantivo(3)
        self.assertEqual(self.lan.boxes(3), [])
        self.lan.write(1, OUT_SLOT, ["welcome back"])
        for host in RECEIVERS:
            self.assertEqual([t for _, t in self.received(host, 1)], ["welcome back"])

    def test_second_receiver_reports_the_bind_error_and_stays_in_the_tray(self):
        second = self.lan.start(2, "echopoint")
        boxes = self.lan.wait_boxes(2, 1, timeout=30)
        self.assertEqual(boxes, [("echopoint", "Could not bind socket. Address and port are already in use.")])
        self.lan.close_boxes(2)
        time.sleep(1)
        self.assertIsNone(second.poll(), "the second copy ended")
        self.lan.write(1, OUT_SLOT, ["only once"])
        self.assertEqual([t for _, t in self.received(2, 1)], ["only once"])
        self.assertTrue(self.cantivo[2].silent(1))
        second.kill()

    def test_exit_ends_the_receiver_and_later_texts_go_nowhere(self):
        self.lan.post(2, RECEIVER, WM_COMMAND, IDM_BTNCLOSE)
        started = time.time()
        self.receivers[2].wait(timeout=15)
        print("echopoint ended %.2f s after the command" % (time.time() - started), file=sys.stderr)
        self.assertFalse(self.lan.tray_shows_icons(2))
        self.lan.write(1, OUT_SLOT, ["after the end"])
        self.assertEqual([t for _, t in self.received(3, 1)], ["after the end"])
        self.assertTrue(self.cantivo[2].silent(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
