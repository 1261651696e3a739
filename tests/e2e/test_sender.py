"""echocaster on a virtual LAN: every message Cantivo writes goes out as one datagram."""
import os
import subprocess
import sys
import time
import unittest

from lan import Lan, datagram

BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win"))
SLOT = "Cantivo\\RemoteSender"
CLASS = "TMainForm.echocaster"
WM_COMMAND, WM_CLOSE, WM_CANCELMODE, WM_CONTEXTMENU = 0x0111, 0x0010, 0x001F, 0x007B
WM_QUERYENDSESSION, WM_ENDSESSION = 0x0011, 0x0016
IDM_BEENDEN1 = 102
TRAY_CALLBACK, TRAY_ICON_ID = 0x8100, 1
SCREENSHOT = os.path.join(BUILD, "echocaster-tray.png")


class Sender(unittest.TestCase):
    """PC 1 runs echocaster and the stand-in; PC 2 listens on the wire."""

    @classmethod
    def setUpClass(cls):
        cls.lan = Lan("e2esnd%d" % (os.getpid() % 100), 2, BUILD)
        cls.wire = cls.lan.listener(2)
        cls.wire.ready()

    @classmethod
    def tearDownClass(cls):
        cls.lan.down()

    def setUp(self):
        self.program = self.lan.start(1, "echocaster")
        self.addCleanup(self.program.kill)
        self.assertTrue(self.lan.wait_window(1, CLASS), "echocaster shows no window")
        self.assertTrue(self.lan.tray_shows_icons(1))

    def tearDown(self):
        if self.program.poll() is None:
            self.lan.post(1, CLASS, WM_CLOSE)
            self.program.wait(timeout=10)
        self.lan.close_boxes(1)

    def expect_datagrams(self, texts):
        for text in texts:
            line = self.wire.next(10)
            self.assertIsNotNone(line, "no datagram for %r" % text)
            ttl, payload = line.split()
            self.assertEqual(payload, datagram(text))
            self.assertEqual(ttl, "1")

    def test_each_message_becomes_one_datagram_in_order(self):
        texts = ["x", "Gr\u00fc\u00dfe aus K\u00f6ln", "<CVAction Name=\"Presenter.SetPage\" Page=\"3\"/>"]
        self.lan.write(1, SLOT, texts)
        self.expect_datagrams(texts)
        self.assertTrue(self.wire.silent(1))

    def test_messages_in_quick_succession_keep_their_order(self):
        texts = ["one", "two", "three"]
        self.lan.write(1, SLOT, texts)
        self.expect_datagrams(texts)

    def test_failed_sends_show_one_box_at_a_time_and_recover(self):
        self.lan.write(1, SLOT, ["before"])
        self.expect_datagrams(["before"])
        self.lan.route(1, False)
        try:
            self.lan.write(1, SLOT, ["lost 1", "lost 2"])
            boxes = self.lan.wait_boxes(1, 1)
            time.sleep(1)
            boxes = self.lan.boxes(1)
        finally:
            self.lan.route(1, True)
        self.assertEqual(boxes, [("echocaster", "Socket Error # 10051\\r\\nNetwork is unreachable.")])
        self.lan.write(1, SLOT, ["back"])
        self.expect_datagrams(["back"])
        self.lan.close_boxes(1)

    def test_outage_during_a_stream_leaves_one_box_and_the_first_message_after_it_goes_out(self):
        self.lan.write(1, SLOT, ["before"])
        self.expect_datagrams(["before"])
        most, sent = 0, 0
        self.lan.route(1, False)
        try:
            started = time.time()
            while time.time() - started < 30:
                sent += 1
                self.lan.write(1, SLOT, ["lost %d" % sent])
                most = max(most, len(self.lan.boxes(1)))
        finally:
            self.lan.route(1, True)
        print("%d messages during the outage, at most %d box(es) open" % (sent, most), file=sys.stderr)
        self.assertEqual(most, 1)
        self.lan.write(1, SLOT, ["back"])
        self.expect_datagrams(["back"])
        self.assertIsNone(self.program.poll(), "echocaster ended")
        self.assertEqual(len(self.lan.boxes(1)), 1)
        self.lan.close_boxes(1)
        self.lan.write(1, SLOT, ["after the box"])
        self.expect_datagrams(["after the box"])
        self.assertEqual(self.lan.boxes(1), [])

    def test_datagram_too_big_is_reported_and_not_sent(self):
        self.lan.write(1, SLOT, ["y" * 65501, "fits"])
        self.assertEqual(self.lan.wait_boxes(1, 1), [("echocaster", "Package Size Too Big.")])
        self.lan.close_boxes(1)
        self.expect_datagrams(["fits"])

    def test_second_copy_reports_nothing_and_first_keeps_forwarding(self):
        second = self.lan.start(1, "echocaster")
        time.sleep(3)
        self.assertEqual(self.lan.boxes(1), [])
        self.lan.write(1, SLOT, ["still here"])
        self.expect_datagrams(["still here"])
        self.assertTrue(self.wire.silent(1))
        second.kill()

    def test_right_button_opens_the_tray_menu(self):
        self.lan.post(1, CLASS, TRAY_CALLBACK, 40 | 30 << 16, WM_CONTEXTMENU | TRAY_ICON_ID << 16)
        self.assertTrue(self.lan.wait_visible(1, "#32768"), "no pop-up menu")
        subprocess.run(["import", "-window", "root", "-crop", "240x80+0+0", SCREENSHOT], check=True)
        self.lan.post(1, CLASS, WM_CANCELMODE)
        self.lan.write(1, SLOT, ["menu closed"])
        self.expect_datagrams(["menu closed"])

    def test_exit_ends_the_process_and_frees_the_mailslot(self):
        self.lan.post(1, CLASS, WM_COMMAND, IDM_BEENDEN1)
        started = time.time()
        self.program.wait(timeout=10)
        print("ended %.2f s after the command" % (time.time() - started), file=sys.stderr)
        self.assertFalse(self.lan.window_exists(1, CLASS))
        self.assertFalse(self.lan.tray_shows_icons(1))
        code, _ = self.lan.write(1, SLOT, ["nowhere"])
        self.assertNotEqual(code, 0, "the mailslot outlived the program")
        self.assertTrue(self.wire.silent(1))

    def test_end_of_the_session_ends_it_cleanly(self):
        self.assertEqual(self.lan.send(1, CLASS, WM_QUERYENDSESSION), 1)
        self.lan.send(1, CLASS, WM_ENDSESSION, 1)
        self.assertFalse(self.lan.tray_shows_icons(1), "the icon outlived the session")
        code, _ = self.lan.write(1, SLOT, ["nowhere"])
        self.assertNotEqual(code, 0, "the mailslot outlived the session")
        self.program.wait(timeout=10)
        self.assertTrue(self.wire.silent(1))

    def test_closing_the_window_ends_it_cleanly(self):
        self.lan.post(1, CLASS, WM_CLOSE)
        self.program.wait(timeout=10)
        self.assertFalse(self.lan.tray_shows_icons(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
