"""echopoint follows the PC's network back and forth and under traffic, and turns no look-alike
character into markup. PC 1 runs echocaster; PC 2 has the LAN and a Wi-Fi adapter; PC 3 takes
a steady stream while its address changes; PC 4 receives texts of look-alike characters.
Each receiver's debug trail ("TCVUDPReceiver: listening on ADDRESS") comes from Wine's output."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from e2e import stopwatch, wire  # noqa: E402
from e2e.cantivo import Cantivo, heard_within  # noqa: E402
from e2e.constants import IN_SLOT, OUT_SLOT, datagram  # noqa: E402
from e2e.lan import Lan, address, until  # noqa: E402
from e2e.program import Program  # noqa: E402

WIFI, STREAM, LOOKALIKE = 2, 3, 4
FOLLOW_SECONDS = 10  # a few seconds, with room for a busy machine
WIFI_ADDRESS = "10.78.0.2"
RATE, BEFORE_CHANGE, AFTER_CHANGE = 20, 6, 10  # texts a second; seconds of the stream
NO_ADDRESS = 0.3  # seconds the adapter has no address while it is replaced (as on a busy PC)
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


class Receiver(Program):
    """echopoint on a PC with its debug trail."""

    def __init__(self, lan, host):
        super().__init__(lan, host, "echopoint", trail=True)
        if not self.wait_window():
            raise RuntimeError("echopoint on PC %d shows no window" % host)

    def lines(self):
        """Its receiver's trail lines."""
        prefix = "TCVUDPReceiver: "
        return [line[len(prefix):] for line in self.trail_lines() if line.startswith(prefix)]

    def wait_listening(self, addresses, timeout=FOLLOW_SECONDS):
        return until(lambda: self.listening() == addresses, timeout)

    def stop_in(self, test):
        test.assertEqual(self.stop(), 0, "echopoint on PC %d ended abnormally" % self.host)
        test.assertEqual(self.lan.boxes(self.host), [])


def setUpModule():
    global LAN
    LAN = Lan("e2efol%d" % (os.getpid() % 100), 4)
    assert Program(LAN, 1, "echocaster").wait_window()


def tearDownModule():
    LAN.down()


class BackOnTheLan(unittest.TestCase):
    """A laptop whose LAN goes for a moment while its Wi-Fi stays up (the Wi-Fi does not reach
    the hall's sender)."""

    def setUp(self):
        self.cantivo = Cantivo(LAN, WIFI)
        self.addCleanup(self.cantivo.leave)

    def heard_within(self, seconds):
        return heard_within(LAN, self.cantivo, seconds)

    def test_it_moves_to_the_wifi_and_back_to_the_lan_and_stays_put_while_the_choice_holds(self):
        lan_address = address(WIFI) + "/24"
        LAN.ip(WIFI, "link", "add", "wifi", "type", "veth", "peer", "name", "wifip")
        LAN.ip(WIFI, "addr", "add", WIFI_ADDRESS + "/24", "dev", "wifi")
        LAN.ip(WIFI, "link", "set", "wifip", "up")
        LAN.ip(WIFI, "link", "set", "wifi", "up")
        receiver = Receiver(LAN, WIFI)
        self.addCleanup(receiver.stop_in, self)
        first = [address(WIFI)]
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
        self.addCleanup(receiver.stop_in, self)
        old, new = address(STREAM), address(STREAM + 100)
        self.assertTrue(receiver.wait_listening([old]), receiver.listening())
        count = RATE * (BEFORE_CHANGE + AFTER_CHANGE)
        writer = stopwatch.Writer(LAN, 1, OUT_SLOT, count, 64, RATE)
        self.assertTrue(until(lambda: len(cantivo.arrivals(writer.tag)) >= RATE * BEFORE_CHANGE, 60))
        LAN.ip(STREAM, "addr", "del", old + "/24", "dev", "eth0")
        time.sleep(NO_ADDRESS)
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
        cantivo = Cantivo(LAN, LOOKALIKE)
        self.addCleanup(cantivo.leave)
        receiver = Receiver(LAN, LOOKALIKE)
        self.addCleanup(receiver.stop_in, self)
        self.assertTrue(receiver.wait_listening([address(LOOKALIKE)]))
        wire.send(LAN, 1, [datagram(t) for t in LOOKALIKES])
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
