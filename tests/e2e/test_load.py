"""Load and faults on a virtual LAN: PC 1 runs echocaster, PCs 2 and 3 run echopoint and a
stand-in for Cantivo that time-stamps what arrives (stopwatch collect), PC 4 listens on the
wire. Short versions of what tools/bench measures at length."""
import sys
import unittest

from tests.e2e import stopwatch, wire
from tests.e2e.constants import IN_SLOT, OUT_SLOT
from tests.e2e.lan import until
from tests.e2e.lancase import LanCase
from tests.e2e.output import settle
from tests.e2e.program import Hang, Program

RECEIVERS, WIRE, PORT = (2, 3), 4, str(stopwatch.PORT)
BURST = 10000
MALFORMED, VALID, CHUNKS = 100000, 1000, 100
MEMORY_SLACK = 2 << 20
RESTARTS = 50
# Under Wine a writer blocks for good after about 250 short texts into a mailslot whose owner is
# gone: the streams that outlive a stand-in stay well below.
STREAM, STREAM_RATE, BEFORE_LEAVING = 100, 25, 20


class Load(LanCase):
    NAME, PCS = "e2eld", 4

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.start_for_class(1, "echocaster")
        cls.wire = stopwatch.wire(cls.lan, WIRE)

    def setUp(self):
        self.cantivo = {host: stopwatch.collector(self.lan, host, IN_SLOT) for host in RECEIVERS}
        self.receivers = {}

    def tearDown(self):
        for host, program in self.receivers.items():
            try:
                code = program.stop(10)
            except Hang:
                self.fail("echopoint on PC %d hangs: it did not end within 10 s of WM_CLOSE" % host)
            self.assertEqual(code, 0, "echopoint on PC %d ended abnormally" % host)
            self.assertEqual(self.lan.boxes(host), [], "PC %d shows message boxes" % host)
        for feed in self.cantivo.values():
            feed.process.kill()
            feed.process.wait()

    def judged_receiver(self, host):
        """echopoint on the PC, once it listens, writing into the stand-in of setUp; its end is judged in
        tearDown."""
        self.receivers[host], _ = self.start_receiver(host, cantivo=False)

    def assertWhole(self, arrivals, count, where, size=None):
        self.assertTrue(stopwatch.complete_in_order(arrivals, count, size),
                        "%s: %s" % (where, stopwatch.describe(arrivals, count)))

    def test_a_burst_of_10000_arrives_whole_and_in_order_at_the_sender_and_two_receivers(self):
        for host in RECEIVERS:
            self.judged_receiver(host)
        writes = stopwatch.write(self.lan, 1, OUT_SLOT, BURST, 64, 0)
        settle([(self.wire, PORT)] + list(self.cantivo.values()), writes.tag, BURST, quiet=5)
        print("burst of %d written at %.0f/s" % (BURST, writes.rate()), file=sys.stderr)
        self.assertEqual(writes.failed, 0)
        self.assertWhole(self.wire.arrivals(writes.tag, PORT), BURST, "on the wire")
        for host in RECEIVERS:
            self.assertWhole(self.cantivo[host].arrivals(writes.tag), BURST, "PC %d" % host, 64)

    def test_malformed_datagrams_of_every_kind_leave_each_valid_one_delivered_and_memory_flat(self):
        self.judged_receiver(2)
        pid = stopwatch.linux_pid(self.lan, 2, "echopoint")
        blaster = wire.blast(self.lan, 1, MALFORMED, VALID, CHUNKS, 13)
        memory = []
        for chunk in range(CHUNKS):
            self.assertEqual(blaster.next(60), "sent %d" % chunk)
            expected = (chunk + 1) * VALID // CHUNKS
            self.assertTrue(until(lambda: len(self.cantivo[2].arrivals("md")) >= expected, 60),
                            "chunk %d: %s" % (chunk, stopwatch.describe(self.cantivo[2].arrivals("md"), expected)))
            memory.append(stopwatch.private_bytes(pid))
            blaster.process.stdin.write(b"\n")
            blaster.process.stdin.flush()
        blaster.process.stdin.close()
        self.assertWhole(self.cantivo[2].arrivals("md"), VALID, "PC 2")
        settled = memory[CHUNKS // 10]
        print("echopoint's private bytes: %.1f MB after a tenth, %.1f MB at the end, at most %.1f MB"
              % (settled / 2 ** 20, memory[-1] / 2 ** 20, max(memory) / 2 ** 20), file=sys.stderr)
        self.assertLess(max(memory[CHUNKS // 10:]) - settled, MEMORY_SLACK)

    def stream_while_cantivo_leaves(self, host):
        """Streams to both receivers and ends the stand-in on host after a while; returns the
        writer and the arrivals on host before it went."""
        for each in RECEIVERS:
            self.judged_receiver(each)
        writer = stopwatch.Writer(self.lan, 1, OUT_SLOT, STREAM, 64, STREAM_RATE)
        self.assertTrue(until(lambda: len(self.cantivo[host].arrivals(writer.tag)) >= BEFORE_LEAVING, 30))
        self.cantivo[host].process.kill()
        self.cantivo[host].process.wait()
        return writer, self.cantivo[host].arrivals(writer.tag)

    def test_cantivo_leaving_during_a_stream_stops_neither_its_receiver_nor_the_others(self):
        writer, before = self.stream_while_cantivo_leaves(3)
        writes = writer.finish()
        settle([self.cantivo[2]], writes.tag, len(writes.times))
        self.assertWhole(self.cantivo[2].arrivals(writes.tag), len(writes.times), "PC 2")
        self.assertEqual([a.seq for a in before], list(range(len(before))))
        self.assertTrue(self.receivers[3].running(), "echopoint on PC 3 ended")

    def test_delivery_resumes_when_cantivo_comes_back(self):
        writer, before = self.stream_while_cantivo_leaves(3)
        try:
            self.cantivo[3] = stopwatch.collector(self.lan, 3, IN_SLOT)
        except stopwatch.StopwatchError as e:
            writer.finish()
            if e.code != "183":
                raise
            self.skipTest("Wine keeps a mailslot alive while a writer holds it open, so Cantivo cannot own "
                          "its name again (error 183) while echopoint runs; only Windows shows the resumption")
        writes = writer.finish()
        settle([self.cantivo[3]], writes.tag, 1)
        after = [a.seq for a in self.cantivo[3].arrivals(writes.tag)]
        self.assertTrue(after, "nothing arrived after Cantivo came back")
        self.assertEqual(after, list(range(after[0], len(writes.times))))

    def test_a_receiver_started_and_ended_50_times_under_a_stream_never_hangs_nor_crashes(self):
        self.judged_receiver(2)
        writer = stopwatch.Writer(self.lan, 1, OUT_SLOT, 100 * 600, 64, 100)
        try:
            for round_ in range(RESTARTS):
                with Program(self.lan, 3, "echopoint") as program:  # killed when the round fails
                    # Its window first: by then the texts the round before delivered are all counted.
                    program.expect_window(when="round %d: " % round_)
                    before = len(self.cantivo[3].arrivals(writer.tag))
                    self.assertTrue(until(lambda: len(self.cantivo[3].arrivals(writer.tag)) > before, 30),
                                    "round %d: echopoint delivers nothing; boxes: %s" % (round_, self.lan.boxes(3)))
                    try:
                        code = program.end_by("WM_CLOSE", 15)
                    except Hang:
                        self.fail("round %d: echopoint hangs: it did not end within 15 s of WM_CLOSE" % round_)
                    self.assertEqual(code, 0, "round %d: echopoint ended abnormally" % round_)
        finally:
            writer.stop()
        settle([self.cantivo[2]], writer.tag, 10 ** 9)
        at_2 = self.cantivo[2].arrivals(writer.tag)
        self.assertWhole(at_2, len(at_2), "PC 2")
        at_3 = [a.seq for a in self.cantivo[3].arrivals(writer.tag)]
        self.assertEqual(at_3, sorted(set(at_3)), "PC 3: a text twice or out of order")
        self.assertEqual(self.lan.boxes(3), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
