"""echocaster on a virtual LAN: every message Cantivo writes goes out as one datagram."""
import os
import subprocess
import sys
import time
import unittest

from tests.e2e import cantivo, stopwatch, wire
from tests.e2e.constants import (HEADER, OUT_SLOT, POPUP_MENU, SENDER, TRAY_CALLBACK, TRAY_ICON_ID,
                                 WM_CANCELMODE, WM_CONTEXTMENU, datagram)
from tests.e2e.lan import BUILD, address
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program

SCREENSHOT = os.path.join(BUILD, "echocaster-tray.png")
STREAM_RATE, STREAM_SECONDS = 20, 24  # texts a second, and for how long
NO_ADDRESS = 0.3  # seconds the PC has no address while it is replaced (as on a busy PC)
OUTAGE = 10  # seconds without a route to the LAN


class Sender(LanCase):
    """PC 1 runs echocaster and the stand-in; PC 2 listens on the wire."""
    NAME, PCS = "e2esnd", 2

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wire = wire.listener(cls.lan, 2)

    def setUp(self):
        self.program = self.start_program(1, "echocaster")
        self.assertTrue(self.lan.wait_tray(1, True))

    def write(self, texts):
        return cantivo.write(self.lan, 1, texts)

    def written(self, texts):
        """Writes them as write does; fails the test when the stand-in could not."""
        code, out, errors = cantivo.write(self.lan, 1, texts, wine_output=True)
        if code != 0:
            self.fail("the stand-in could not write %r: exit code %d: %s %s" % (texts, code, out, errors))

    def expect_datagrams(self, texts):
        for text in texts:
            line = self.wire.next(10)
            if line is None:
                self.fail("no datagram for %r; %s" % (text, self.lan.state(1)))
            ttl, payload = line.split()
            self.assertEqual(payload, datagram(text))
            self.assertEqual(ttl, "1")

    def test_each_message_becomes_one_datagram_in_order(self):
        texts = ["x", "Gr\u00fc\u00dfe aus K\u00f6ln", "<CVAction Name=\"Presenter.SetPage\" Page=\"3\"/>"]
        self.written(texts)
        self.expect_datagrams(texts)
        self.assertTrue(self.wire.silent(1))

    def test_messages_in_quick_succession_keep_their_order(self):
        texts = ["one", "two", "three"]
        self.written(texts)
        self.expect_datagrams(texts)

    def test_failed_sends_show_one_box_at_a_time_and_recover(self):
        self.written(["before"])
        self.expect_datagrams(["before"])
        self.lan.route(1, False)
        try:
            self.written(["lost 1", "lost 2"])
            boxes = self.lan.wait_boxes(1, 1)
            time.sleep(1)
            boxes = self.lan.boxes(1)
        finally:
            self.lan.route(1, True)
        self.assertEqual(boxes, [("echocaster", "Socket Error # 10051\\r\\nNetwork is unreachable.")])
        self.written(["back"])
        self.expect_datagrams(["back"])
        self.lan.close_boxes(1)

    def test_outage_during_a_stream_leaves_one_box_and_the_first_message_after_it_goes_out(self):
        self.written(["before"])
        self.expect_datagrams(["before"])
        most, sent = 0, 0
        self.lan.route(1, False)
        try:
            started = time.time()
            while time.time() - started < 30:
                sent += 1
                self.written(["lost %d" % sent])
                most = max(most, len(self.lan.boxes(1)))
        finally:
            self.lan.route(1, True)
        print("%d messages during the outage, at most %d box(es) open" % (sent, most), file=sys.stderr)
        self.assertEqual(most, 1)
        self.written(["back"])
        self.expect_datagrams(["back"])
        self.assertIsNone(self.program.process.poll(), "echocaster ended")
        self.assertEqual(len(self.lan.boxes(1)), 1)
        self.lan.close_boxes(1)
        self.written(["after the box"])
        self.expect_datagrams(["after the box"])
        self.assertEqual(self.lan.boxes(1), [])

    def stream_tags(self, tag, quiet=2):
        """The numbers of the stream's texts heard on the wire, in order, until it is quiet."""
        seqs = []
        while True:
            line = self.wire.next(quiet)
            if line is None:
                return seqs
            text = bytes.fromhex(line.split()[1])[len(HEADER):]
            if text[:2] == tag.encode():
                seqs.append(int(text[2:10]))

    def test_the_network_changing_under_a_stream_costs_no_text_and_gone_for_10_s_one_box(self):
        writer = stopwatch.Writer(self.lan, 1, OUT_SLOT, STREAM_RATE * STREAM_SECONDS, 64, STREAM_RATE)
        home, other = address(1) + "/24", address(101) + "/24"
        time.sleep(2)
        for old, new in ((home, other), (other, home), (home, other), (other, home)):
            self.lan.ip(1, "addr", "del", old, "dev", "eth0")
            time.sleep(NO_ADDRESS)
            self.lan.ip(1, "addr", "add", new, "dev", "eth0")
            self.lan.route(1, True)  # Linux took it away with the PC's last address
            time.sleep(2)
        boxes_while_changing = self.lan.boxes(1)
        self.lan.route(1, False)
        try:
            time.sleep(OUTAGE)
            boxes = self.lan.boxes(1)
        finally:
            self.lan.route(1, True)
        writes = writer.finish()
        seqs = self.stream_tags(writes.tag)
        changing = [i for i in range(len(writes.times)) if i < STREAM_RATE * 9]  # written while it changed
        lost = sorted(set(changing) - set(seqs))
        print("address replaced four times: %d of %d texts lost %s; then %d s without a route: boxes %s"
              % (len(lost), len(changing), lost[:10], OUTAGE, boxes), file=sys.stderr)
        self.assertEqual(seqs, sorted(set(seqs)), "a text twice or out of order")
        self.assertEqual(boxes_while_changing, [])
        self.assertEqual(lost, [])
        self.assertEqual(boxes, [("echocaster", "Socket Error # 10051\\r\\nNetwork is unreachable.")])
        self.assertEqual(seqs[-1], len(writes.times) - 1, "the stream's end did not go out once the route was back")
        self.lan.close_boxes(1)

    def test_datagram_too_big_is_reported_and_not_sent(self):
        self.written(["y" * 65501, "fits"])
        self.assertEqual(self.lan.wait_boxes(1, 1), [("echocaster", "Package Size Too Big.")])
        self.lan.close_boxes(1)
        self.expect_datagrams(["fits"])

    def test_second_copy_reports_nothing_and_first_keeps_forwarding(self):
        second = Program(self.lan, 1, "echocaster")
        time.sleep(3)
        self.assertEqual(self.lan.boxes(1), [])
        self.written(["still here"])
        self.expect_datagrams(["still here"])
        self.assertTrue(self.wire.silent(1))
        second.kill()

    def test_right_button_opens_the_tray_menu(self):
        self.lan.post(1, SENDER, TRAY_CALLBACK, 40 | 30 << 16, WM_CONTEXTMENU | TRAY_ICON_ID << 16)
        self.assertTrue(self.lan.wait_visible(1, POPUP_MENU), "no pop-up menu")
        subprocess.run(["import", "-window", "root", "-crop", "240x80+0+0", SCREENSHOT], check=True)
        self.lan.post(1, SENDER, WM_CANCELMODE)
        self.written(["menu closed"])
        self.expect_datagrams(["menu closed"])

    def test_exit_ends_the_process_and_frees_the_mailslot(self):
        started = time.time()
        self.program.end_by("Beenden", 10)
        print("ended %.2f s after the command" % (time.time() - started), file=sys.stderr)
        self.assertFalse(self.lan.window_exists(1, SENDER))
        self.assertTrue(self.lan.wait_tray(1, False), "the icon outlived the program")
        code, _ = self.write(["nowhere"])
        self.assertNotEqual(code, 0, "the mailslot outlived the program")
        self.assertTrue(self.wire.silent(1))

    def test_end_of_the_session_ends_it_cleanly(self):
        self.assertEqual(self.program.ask_to_end("session messages"), 1)
        self.assertTrue(self.lan.wait_tray(1, False), "the icon outlived the session")
        code, _ = self.write(["nowhere"])
        self.assertNotEqual(code, 0, "the mailslot outlived the session")
        self.program.wait(timeout=10)
        self.assertTrue(self.wire.silent(1))

    def test_closing_the_window_ends_it_cleanly(self):
        self.program.end_by("WM_CLOSE", 10)
        self.assertTrue(self.lan.wait_tray(1, False), "the icon outlived the program")


if __name__ == "__main__":
    unittest.main(verbosity=2)
