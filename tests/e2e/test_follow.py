"""echopoint follows the PC's network back and forth and under traffic, and turns no look-alike
character into markup. PC 1 runs echocaster; PC 2 has the LAN and a Wi-Fi adapter; PC 3 takes
a steady stream while its address changes; PC 4 receives texts of look-alike characters.
Each receiver's debug trail ("TCVUDPReceiver: listening on ADDRESS") comes from Wine's output."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import stopwatch
from lan import Lan, Lines, heard_within, until

BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win"))
RAWSEND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rawsend.py")
OUT_SLOT, IN_SLOT = "Cantivo\\RemoteSender", "Cantivo\\Messages"
SENDER, RECEIVER = "TMainForm.echocaster", "TMainForm.echopoint"
WM_CLOSE = 0x0010
WIFI, STREAM, LOOKALIKE = 2, 3, 4
FOLLOW_SECONDS = 10  # a few seconds, with room for a busy machine
WIFI_ADDRESS = "10.78.0.2"
RATE, BEFORE_CHANGE, AFTER_CHANGE = 20, 6, 10  # texts a second; seconds of the stream
TRAIL = re.compile(r'OutputDebugStringA "TCVUDPReceiver: ([^"]*)"')
MARKUP = b"<>\"'&/"
LOOKALIKES = [
    "\uff1cCVAction Name=\uff02Presenter.SetPage\uff02 Page=\uff073\uff07\uff0f\uff1e",
    "\uff06amp; \uff0f \uff1c \uff1e \uff02 \uff07",
    "\u2039\u203a \u00ab\u00bb \u201e\u201c\u2018\u2019",  # in code page 1252: kept
    "\u02c2\u02c3 \u2329\u232a \u3008\u3009 \u276e\u276f \u02ba \u2033 \u02b9 \u2032 \u2044 \u2215 \u29f8",
    "\u0391\u03a9 \u0410\u0430 \u00c4 \u20ac \u4e2d",
    "<CVAction Name=\"Presenter.SetPage\" Page='3'/>&amp;",  # real markup: kept
    "mixed <a> \uff1cb\uff1e \"c\" \uff02d\uff02",
]


def hex_of(text):
    return "024356584d4c02" + text.encode("utf-8").hex()


class Receiver:
    """echopoint on a PC with Wine's debug output in a file."""

    def __init__(self, lan, host):
        self.lan, self.host = lan, host
        self.trail = tempfile.NamedTemporaryFile(prefix="echopoint-trail-")
        env = dict(os.environ, WINEDEBUG="-all,warn+seh")  # OutputDebugString shows as warn:seh
        self.process = lan.start(host, "echopoint", stderr=self.trail, env=env)
        if not lan.wait_window(host, RECEIVER):
            raise RuntimeError("echopoint on PC %d shows no window" % host)

    def lines(self):
        with open(self.trail.name, "rb") as trail:
            return TRAIL.findall(trail.read().decode("latin-1"))

    def listening(self):
        """The addresses it listened on, one entry per (re)activation."""
        return [line[len("listening on "):] for line in self.lines() if line.startswith("listening on ")]

    def wait_listening(self, addresses, timeout=FOLLOW_SECONDS):
        return until(lambda: self.listening() == addresses, timeout)

    def stop(self, test):
        if self.process.poll() is None:
            self.lan.post(self.host, RECEIVER, WM_CLOSE)
            self.process.wait(timeout=15)
        test.assertEqual(self.process.returncode, 0, "echopoint on PC %d ended abnormally" % self.host)
        test.assertEqual(self.lan.boxes(self.host), [])
        self.trail.close()


def setUpModule():
    global LAN
    LAN = Lan("e2efol%d" % (os.getpid() % 100), 4, BUILD)
    LAN.start(1, "echocaster")
    assert LAN.wait_window(1, SENDER)


def tearDownModule():
    LAN.down()


class BackOnTheLan(unittest.TestCase):
    """A laptop whose LAN goes for a moment while its Wi-Fi stays up (the Wi-Fi does not reach
    the hall's sender)."""

    def setUp(self):
        self.cantivo = Lines(LAN.start(WIFI, "standin", "listen", IN_SLOT, stdin=subprocess.PIPE))
        self.assertTrue(self.cantivo.next(60).startswith("listening"))
        self.addCleanup(self.cantivo.process.kill)

    def heard_within(self, seconds):
        return heard_within(LAN, OUT_SLOT, self.cantivo, seconds)

    def test_it_moves_to_the_wifi_and_back_to_the_lan_and_stays_put_while_the_choice_holds(self):
        lan_address = "198.18.0.%d/24" % WIFI
        LAN.ip(WIFI, "link", "add", "wifi", "type", "veth", "peer", "name", "wifip")
        LAN.ip(WIFI, "addr", "add", WIFI_ADDRESS + "/24", "dev", "wifi")
        LAN.ip(WIFI, "link", "set", "wifip", "up")
        LAN.ip(WIFI, "link", "set", "wifi", "up")
        receiver = Receiver(LAN, WIFI)
        self.addCleanup(receiver.stop, self)
        first = ["198.18.0.%d" % WIFI]
        self.assertTrue(receiver.wait_listening(first), receiver.listening())
        self.assertIsNotNone(self.heard_within(5))

        # Addresses come and go behind the chosen one: a notice each time, no re-bind.
        LAN.ip(WIFI, "addr", "add", "10.78.1.2/24", "dev", "wifi")
        time.sleep(3)
        LAN.ip(WIFI, "addr", "del", "10.78.1.2/24", "dev", "wifi")
        time.sleep(3)
        self.assertEqual(receiver.listening(), first, "an unchanged choice re-bound")
        self.assertIsNotNone(self.heard_within(5))

        LAN.ip(WIFI, "addr", "del", lan_address, "dev", "eth0")
        pulled = time.time()
        self.assertTrue(receiver.wait_listening(first + [WIFI_ADDRESS]), receiver.listening())
        to_wifi = time.time() - pulled
        time.sleep(2)
        LAN.ip(WIFI, "addr", "add", lan_address, "dev", "eth0")
        back = time.time()
        self.assertTrue(receiver.wait_listening(first + [WIFI_ADDRESS] + first),
                        "not back on the LAN: listening on %s" % receiver.listening())
        to_lan = time.time() - back
        heard = self.heard_within(FOLLOW_SECONDS)
        print("LAN address gone: on the Wi-Fi %.1f s later; LAN back: on the LAN %.1f s later, heard %s s after"
              % (to_wifi, to_lan, "never" if heard is None else "%.1f" % heard), file=sys.stderr)
        print("trail: %s" % receiver.lines(), file=sys.stderr)
        self.assertIsNotNone(heard, "nothing heard on the LAN after it came back")
        time.sleep(3)
        self.assertEqual(len(receiver.listening()), 3, "re-bound while the choice held")


class StreamDuringAChange(unittest.TestCase):
    """The address replaced on the LAN adapter during a steady stream of 20 texts a second."""

    def test_it_follows_within_seconds_and_loses_at_most_the_text_in_flight(self):
        cantivo = stopwatch.collector(LAN, STREAM, IN_SLOT)
        self.addCleanup(cantivo.process.kill)
        receiver = Receiver(LAN, STREAM)
        self.addCleanup(receiver.stop, self)
        old, new = "198.18.0.%d" % STREAM, "198.18.0.%d" % (STREAM + 100)
        self.assertTrue(receiver.wait_listening([old]), receiver.listening())
        count = RATE * (BEFORE_CHANGE + AFTER_CHANGE)
        writer = stopwatch.Writer(LAN, 1, OUT_SLOT, count, 64, RATE)
        self.assertTrue(until(lambda: len(cantivo.arrivals(writer.tag)) >= RATE * BEFORE_CHANGE, 60))
        LAN.ip(STREAM, "addr", "del", old + "/24", "dev", "eth0")
        LAN.ip(STREAM, "addr", "add", new + "/24", "dev", "eth0")
        changed = time.time()
        followed = until(lambda: receiver.listening() == [old, new], 2 * AFTER_CHANGE)
        seconds = time.time() - changed
        writes = writer.finish()
        stopwatch.settle([cantivo], writes.tag, len(writes.times))
        seqs = [a.seq for a in cantivo.arrivals(writes.tag)]
        lost = sorted(set(range(count)) - set(seqs))
        print("stream of %d at %d/s, address replaced: %s; %d lost %s, %d twice; trail: %s"
              % (count, RATE, "followed %.1f s later" % seconds if followed else "not followed",
                 len(lost), lost[:10], len(seqs) - len(set(seqs)), receiver.lines()), file=sys.stderr)
        self.assertTrue(followed, "not followed within %d s: %s" % (2 * AFTER_CHANGE, receiver.listening()))
        self.assertLess(seconds, FOLLOW_SECONDS)
        self.assertEqual(seqs, sorted(set(seqs)), "a text twice or out of order")
        self.assertLessEqual(len(lost), 1, "texts lost in the switch: %s" % lost)
        self.assertEqual(seqs[-1], count - 1, "the stream's end did not arrive")


class LookAlikes(unittest.TestCase):
    """Texts of look-alike characters, sent as another PC's echocaster would (in UTF-8)."""

    def test_no_markup_appears_that_the_text_did_not_have(self):
        cantivo = Lines(LAN.start(LOOKALIKE, "standin", "listen", IN_SLOT, stdin=subprocess.PIPE))
        self.addCleanup(cantivo.process.kill)
        self.assertTrue(cantivo.next(60).startswith("listening"))
        receiver = Receiver(LAN, LOOKALIKE)
        self.addCleanup(receiver.stop, self)
        self.assertTrue(receiver.wait_listening(["198.18.0.%d" % LOOKALIKE]))
        LAN.popen(1, [sys.executable, RAWSEND, "198.18.0.1", "1"] + [hex_of(t) for t in LOOKALIKES]).wait(30)
        for text in LOOKALIKES:
            line = cantivo.next(10)
            self.assertIsNotNone(line, "nothing arrived for %r" % text)
            arrived = bytes.fromhex(line.split(" ")[1])
            print("%s -> %s" % (text, arrived.decode("cp1252", "replace")), file=sys.stderr)
            for mark in MARKUP:
                self.assertEqual(arrived.count(mark), text.count(chr(mark)),
                                 "%r arrived as %r: %r" % (text, arrived, chr(mark)))
        self.assertEqual(bytes.fromhex(line.split(" ")[1]).decode("cp1252"), "mixed <a> ?b? \"c\" ?d?")


if __name__ == "__main__":
    unittest.main(verbosity=2)
