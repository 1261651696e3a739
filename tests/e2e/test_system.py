"""The whole system on a virtual LAN: the stand-in writes on PC 1, echocaster sends, echopoint
on PCs 2 and 3 writes each text into that PC's Cantivo mailslot."""
import sys
import time
import unittest

from tests.e2e import cantivo
from tests.e2e.lan import until
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program

RECEIVERS = (2, 3)


class System(LanCase):
    NAME, PCS = "e2esys", 3

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.sender = cls.start_for_class(1, "echocaster")

    def setUp(self):
        self.receivers, self.cantivo = {}, {}
        for host in RECEIVERS:
            self.receivers[host], self.cantivo[host] = self.start_receiver(host)

    def write(self, texts):
        cantivo.write(self.lan, 1, texts)

    def received(self, host, count):
        """The next count messages in the PC's Cantivo mailslot, as (bytes, text)."""
        found = []
        for _ in range(count):
            message = self.cantivo[host].message(10)
            self.assertIsNotNone(message, "PC %d: only %d of %d messages arrived" % (host, len(found), count))
            found.append(message[1:])
        return found

    def test_every_message_arrives_once_in_order_unchanged(self):
        texts = ["<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>", "Gr\u00fc\u00dfe aus K\u00f6ln", "a", "b", "c"]
        self.write(texts)
        for host in RECEIVERS:
            got = self.received(host, len(texts))
            self.assertEqual([data.decode("cp1252") for data, _ in got], texts)
            self.assertTrue(self.cantivo[host].silent(1), "a message arrived twice")

    def test_characters_outside_the_code_page_are_replaced_not_dropped(self):
        self.write(["A \u03a9 \u65e5 B"])
        for host in RECEIVERS:
            (raw, _), = self.received(host, 1)
            self.assertEqual(len(raw), 7)
            self.assertEqual(raw[:2] + raw[3:4] + raw[5:], b"A   B")

    def test_texts_for_a_missing_cantivo_are_dropped_until_it_runs_again(self):
        self.cantivo[3].leave()
        self.write(["while away"])
        self.assertEqual([t for _, t in self.received(2, 1)], ["while away"])
        time.sleep(1)
        self.cantivo[3] = self.start_cantivo(3)
        self.assertEqual(self.lan.boxes(3), [])
        self.write(["welcome back"])
        for host in RECEIVERS:
            self.assertEqual([t for _, t in self.received(host, 1)], ["welcome back"])

    def test_second_receiver_reports_the_bind_error_and_stays_in_the_tray(self):
        # The first holds the port before the second starts (on a busy machine its window can come
        # first); the second is ended through its process: WM_CLOSE to the class may reach the first.
        self.assertTrue(until(lambda: self.udp_sockets(2, "echopoint.exe"), 30), "the first echopoint does not listen")
        second = Program(self.lan, 2, "echopoint")
        self.addCleanup(second.kill)
        boxes = self.lan.wait_boxes(2, 1)
        self.assertEqual(boxes, [("echopoint", "Could not bind socket. Address and port are already in use.")])
        self.lan.close_boxes(2)
        time.sleep(1)
        self.assertTrue(second.running(), "the second copy ended")
        self.write(["only once"])
        self.assertEqual([t for _, t in self.received(2, 1)], ["only once"])
        self.assertTrue(self.cantivo[2].silent(1))

    def test_exit_ends_the_receiver_and_later_texts_go_nowhere(self):
        started = time.time()
        self.receivers[2].end_by("Beenden", 15)
        print("echopoint ended %.2f s after the command" % (time.time() - started), file=sys.stderr)
        self.assertTrue(self.lan.wait_tray(2, False), "the icon outlived the program")
        self.write(["after the end"])
        self.assertEqual([t for _, t in self.received(3, 1)], ["after the end"])
        self.assertTrue(self.cantivo[2].silent(1))


if __name__ == "__main__":
    unittest.main(verbosity=2)
