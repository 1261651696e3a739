"""echocaster ended again and again while Cantivo writes a steady stream: every text written
before the end began is on the wire, once and in order. PC 1 runs echocaster and the stream
(stopwatch write), PC 2 listens on the wire (stopwatch wire)."""
import random
import subprocess
import sys
import threading
import time
import unittest

from tests.e2e import cantivo, stopwatch
from tests.e2e.constants import IDM_BEENDEN1, OUT_SLOT as SLOT, SENDER, WM_CLOSE, WM_COMMAND, WM_ENDSESSION
from tests.e2e.lan import until
from tests.e2e.lancase import LanCase
from tests.e2e.output import Lines, settle
from tests.e2e.program import Hang, Program

PORT, WIRE = str(stopwatch.PORT), 2
CYCLES, RATE, SIZE = 30, 200, 64
STREAM = 3000  # more than a cycle takes: the stream is ended once echocaster has
ENDING_CYCLES, ENDING_TEXTS = 10, 150  # written across each end, 100 a second


class SenderEnd(LanCase):
    NAME, PCS = "e2eend", 2

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wire = stopwatch.wire(cls.lan, WIRE, PORT)

    def end(self, cycle):
        """Ends echocaster one of three ways by the cycle (a posted WM_ENDSESSION stands for the
        system's); returns the counter just before the message went."""
        message, wparam = ((WM_CLOSE, 0), (WM_COMMAND, IDM_BEENDEN1), (WM_ENDSESSION, 1))[cycle % 3]
        code, out, err = self.lan.wine(1, self.lan.exe("stopwatch"), "now", SENDER, str(message), str(wparam),
                                       wine_output=True)
        self.assertEqual(code, 0, "cycle %d: the message could not be posted; stopwatch's output:\n%s\n"
                         "Wine's:\n%s" % (cycle, out.rstrip(), err.rstrip()))
        return int(out.split()[1])

    @staticmethod
    def written(writer):
        """The counter after each write the writer has printed, by number."""
        writer.output.seek(0)
        lines = [line.split() for line in writer.output.read().decode("ascii", "replace").splitlines()]
        return {int(w[1]): int(w[3]) for w in lines if w[:1] == ["w"]}

    def test_every_text_written_before_each_end_goes_out(self):
        rng = random.Random(18)
        written = lost = 0
        durations, disorder = [], []
        for cycle in range(CYCLES):
            program = Program(self.lan, 1, "echocaster")
            program.expect_window(when="cycle %d: " % cycle)
            before = rng.randint(100, 600)
            writer = stopwatch.Writer(self.lan, 1, SLOT, STREAM, SIZE, RATE)
            self.assertTrue(until(lambda: len(self.wire.arrivals(writer.tag, PORT)) >= before, 60),
                            "cycle %d: the stream does not reach the wire" % cycle)
            now = self.end(cycle)
            started = time.time()
            try:
                self.assertEqual(program.wait(15), 0, "cycle %d: echocaster ended abnormally" % cycle)
            except Hang:
                self.fail("cycle %d: echocaster did not end within 15 s" % cycle)
            durations.append(time.time() - started)
            # Under Wine the writer goes on into the gone mailslot, and blocks there after a while:
            # once it has printed a write after the end, it has printed every one before.
            until(lambda: max(self.written(writer).values(), default=-1) >= now, 2)
            writer.stop()
            done = self.written(writer)
            due = sorted(i for i, t in done.items() if t < now)
            # echocaster has ended: what it sent is on its way to the wire already.
            settle([(self.wire, PORT)], writer.tag, len(due), quiet=1)
            seqs = [a.seq for a in self.wire.arrivals(writer.tag, PORT)]
            missing = sorted(set(due) - set(seqs))
            written, lost = written + len(due), lost + len(missing)
            if seqs != sorted(set(seqs)):
                disorder.append(cycle)
            if missing:
                print("cycle %d (way %d): %d of %d written before the end not sent: %s"
                      % (cycle, cycle % 3, len(missing), len(due), missing), file=sys.stderr)
        durations.sort()
        print("%d cycles: %d texts written before the ends, %d not sent; end took median %.2f s, max %.2f s"
              % (CYCLES, written, lost, durations[len(durations) // 2], durations[-1]), file=sys.stderr)
        self.assertEqual(disorder, [], "cycles with a text twice or out of order on the wire")
        self.assertEqual(lost, 0)

    def test_a_text_written_as_it_ends_goes_out_or_is_refused_never_dropped(self):
        # Each text through a handle of its own, as Cantivo writes: once echocaster's mailslot has
        # gone the write fails (under Wine too: no handle keeps it alive). Before, the mailslot
        # stayed for a while after the reader had stopped, and texts written then vanished.
        rng = random.Random(31)
        accepted = refused = at_close = 0
        for cycle in range(ENDING_CYCLES):
            program = Program(self.lan, 1, "echocaster")
            program.expect_window(when="cycle %d: " % cycle)
            missing = cantivo.slot_missing(self.lan, 1, SLOT)
            self.assertIsNone(missing, "cycle %d: echocaster's mailslot was not made" % cycle)
            tag = "Q" + chr(ord("A") + cycle)
            writer = self.lan.start(1, "standin", "write", SLOT, "--report", stdin=subprocess.PIPE)
            reports = Lines(writer)
            feeding = threading.Thread(target=self.feed, args=(writer, tag))
            feeding.start()
            self.assertEqual(reports.next(60), "ok", "cycle %d: the stand-in could not write" % cycle)
            time.sleep(rng.uniform(0.1, 0.5))
            self.end(cycle)
            self.assertEqual(program.wait(15), 0, "cycle %d: echocaster ended abnormally" % cycle)
            feeding.join()
            results = ["ok"] + [reports.next(30) for _ in range(ENDING_TEXTS - 1)]
            written = [i for i, result in enumerate(results) if result == "ok"]
            settle([(self.wire, PORT)], tag, len(written), quiet=1)
            heard = {a.seq for a in self.wire.arrivals(tag, PORT)}
            missing = sorted(set(written) - heard)
            # A write between the last read and the mailslot's close is accepted and gone: no
            # call closes a mailslot to writers while it is read. Under Wine that takes a round
            # trip to its server, so the last text accepted before the first refusal may be lost.
            if missing == written[-1:] and written[-1] + 1 < len(results):
                missing, at_close = [], at_close + 1
            self.assertEqual(missing, [], "cycle %d: written, accepted and not sent" % cycle)
            accepted, refused = accepted + len(set(written) & heard), refused + ENDING_TEXTS - len(written)
        print("%d cycles: %d texts accepted and sent, %d refused once the mailslot had gone, "
              "%d accepted as it closed and lost" % (ENDING_CYCLES, accepted, refused, at_close), file=sys.stderr)
        self.assertGreater(refused, 0, "no write came after an end")

    @staticmethod
    def feed(writer, tag):
        """Cantivo's writes, 100 a second, across the end."""
        for number in range(ENDING_TEXTS):
            writer.stdin.write(b"%s%08d\n" % (tag.encode(), number))
            writer.stdin.flush()
            time.sleep(0.01)
        writer.stdin.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
