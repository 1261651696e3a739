"""echocaster ended again and again while Cantivo writes a steady stream: every text written
before the end began is on the wire, once and in order. PC 1 runs echocaster and the stream
(stopwatch write), PC 2 listens on the wire (stopwatch wire)."""
import os
import random
import subprocess
import sys
import time
import unittest

import stopwatch
from lan import Lan, until

BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win"))
SLOT, SENDER, PORT, WIRE = "Cantivo\\RemoteSender", "TMainForm.echocaster", "19151", 2
WM_COMMAND, WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION = 0x0111, 0x0010, 0x0011, 0x0016
IDM_BEENDEN1 = 102
CYCLES, RATE, SIZE = 30, 20, 64
AFTER_END = 30  # texts written after the end began: under Wine they pile up in the gone mailslot


class SenderEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lan = Lan("e2eend%d" % (os.getpid() % 100), 2, BUILD)
        cls.wire = stopwatch.Feed(cls.lan.start(WIRE, "stopwatch", "wire", "198.18.0.%d" % WIRE, PORT,
                                                stdin=subprocess.PIPE))
        cls.wire.wait_ready()

    @classmethod
    def tearDownClass(cls):
        cls.lan.down()

    def end(self, way):
        """Ends echocaster one of three ways; returns the counter just before."""
        code, out = self.lan.run(1, "stopwatch", "now")
        self.assertEqual(code, 0)
        now = int(out.split()[1])
        if way == 0:
            self.lan.post(1, SENDER, WM_CLOSE)
        elif way == 1:
            self.lan.post(1, SENDER, WM_COMMAND, IDM_BEENDEN1)
        else:
            self.assertEqual(self.lan.send(1, SENDER, WM_QUERYENDSESSION), 1)
            self.lan.send(1, SENDER, WM_ENDSESSION, 1)
        return now

    def test_every_text_written_before_each_end_goes_out(self):
        rng = random.Random(18)
        written = lost = 0
        durations, disorder = [], []
        for cycle in range(CYCLES):
            program = self.lan.start(1, "echocaster")
            self.assertTrue(self.lan.wait_window(1, SENDER), "cycle %d: echocaster shows no window" % cycle)
            before = rng.randint(10, 60)
            writer = stopwatch.Writer(self.lan, 1, SLOT, before + AFTER_END, SIZE, RATE)
            self.assertTrue(until(lambda: len(self.wire.arrivals(writer.tag, PORT)) >= before, 60),
                            "cycle %d: the stream does not reach the wire" % cycle)
            now = self.end(cycle % 3)
            started = time.time()
            try:
                self.assertEqual(program.wait(timeout=15), 0, "cycle %d: echocaster ended abnormally" % cycle)
            except subprocess.TimeoutExpired:
                program.kill()
                self.fail("cycle %d: echocaster did not end within 15 s" % cycle)
            durations.append(time.time() - started)
            writes = writer.finish()
            stopwatch.settle([(self.wire, PORT)], writes.tag, len(writes.times), quiet=1)
            due = sorted(i for i, t in writes.times.items() if t < now)
            seqs = [a.seq for a in self.wire.arrivals(writes.tag, PORT)]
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
