"""echopoint follows the PC's network back and forth and under traffic, stays on a binding that
works, and turns no look-alike character into markup. PC 1 runs echocaster; PC 2 has the LAN and
a Wi-Fi adapter; PC 3 takes a steady stream while its address changes; PC 4 receives texts of
look-alike characters; PCs 5 to 7 take a stream while a VPN connects, while their LAN address is
away for a moment, and while a network they cannot join comes up. Each receiver's debug trail
("TCVUDPReceiver: listening on ADDRESS") comes from Wine's output."""
import concurrent.futures
import subprocess
import sys
import time
import unittest

from tests.e2e import stopwatch, wire
from tests.e2e.cantivo import heard_within
from tests.e2e.constants import IN_SLOT, OUT_SLOT, datagram
from tests.e2e.lan import address, until
from tests.e2e.lancase import LanCase
from tests.e2e.output import settle
from tests.e2e.program import Program

WIFI, STREAM, LOOKALIKE, VPN, BLIP, NO_JOIN = 2, 3, 4, 5, 6, 7
FOLLOW_SECONDS = 10  # a few seconds, with room for a busy machine
WIFI_ADDRESS = "10.78.0.2"
RATE, BEFORE_CHANGE, AFTER_CHANGE = 20, 6, 10  # texts a second; seconds of the stream
NO_ADDRESS = 0.3  # seconds the adapter has no address while it is replaced (as on a busy PC)
VPN_ADDRESS, VPN_SECONDS = "10.8.0.5/24", 3
BLIP_SECONDS = 0.5  # the LAN address away for less than echopoint's grace
NAMED_NETWORK, NAMED_ADDRESS = "10.77.0.0/24", "10.77.0.7"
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
        self.expect_window()

    def lines(self):
        """Its receiver's trail lines."""
        prefix = "TCVUDPReceiver: "
        return [line[len(prefix):] for line in self.trail_lines() if line.startswith(prefix)]

    def wait_listening(self, addresses, timeout=FOLLOW_SECONDS):
        return until(lambda: self.listening() == addresses, timeout)

    def stop_in(self, test):
        test.assertEqual(self.stop(), 0, "echopoint on PC %d ended abnormally" % self.host)
        test.assertEqual(self.lan.boxes(self.host), [])


class Stream:
    """A steady stream of 20 texts a second from PC 1 to echopoint on a PC, with a change to the
    PC's network after the first seconds have arrived."""

    def __init__(self, test, host):
        self.lan = test.lan
        self.cantivo = stopwatch.collector(self.lan, host, IN_SLOT)
        test.addCleanup(self.cantivo.process.kill)
        self.receiver = Receiver(self.lan, host)
        test.addCleanup(self.receiver.stop_in, test)
        test.assertTrue(self.receiver.wait_listening([address(host)]), self.receiver.listening())

    def run(self, change):
        """Runs change() during the stream; the texts that arrived, by number, and those lost."""
        count = RATE * (BEFORE_CHANGE + AFTER_CHANGE)
        writer = stopwatch.Writer(self.lan, 1, OUT_SLOT, count, 64, RATE)
        if not until(lambda: len(self.cantivo.arrivals(writer.tag)) >= RATE * BEFORE_CHANGE, 60):
            writer.stop()
            raise AssertionError("the stream did not arrive before the change")
        change()
        writes = writer.finish()
        settle([self.cantivo], writes.tag, len(writes.times))
        self.seqs = [a.seq for a in self.cantivo.arrivals(writes.tag)]
        self.lost = sorted(set(range(count)) - set(self.seqs))
        return self

    def check(self, test, what, lost_at_most=0):
        print("stream of %d at %d/s, %s: %d lost %s, %d twice; trail: %s"
              % (RATE * (BEFORE_CHANGE + AFTER_CHANGE), RATE, what, len(self.lost), self.lost[:10],
                 len(self.seqs) - len(set(self.seqs)), self.receiver.lines()), file=sys.stderr)
        test.assertEqual(self.seqs, sorted(set(self.seqs)), "a text twice or out of order")
        test.assertLessEqual(len(self.lost), lost_at_most, "texts lost: %s" % self.lost)
        test.assertTrue(self.seqs, "nothing arrived")
        test.assertEqual(self.seqs[-1], RATE * (BEFORE_CHANGE + AFTER_CHANGE) - 1, "the stream's end did not arrive")


class Follow(LanCase):
    NAME, PCS, LAN = "e2efol", 7, {"windows": [1, 2, 3, 4]}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        lan = cls.lan
        # Before their Wine starts, which keeps the adapters it saw: PC 5's VPN adapter, listed before
        # its LAN adapter and without an address yet; PC 7's adapter to the network the administrator
        # named, not up yet, and the setting itself.
        lan.add_adapter(VPN, "vpn", index=10)
        lan.replug(VPN, index=40)
        lan.add_adapter(NO_JOIN, "named")
        with concurrent.futures.ThreadPoolExecutor() as pool:
            list(pool.map(lan.prepare, (VPN, BLIP, NO_JOIN)))
        lan.registry(NO_JOIN, r"HKLM\Software\echocaster", "Listen", "REG_SZ", NAMED_NETWORK)
        cls.start_for_class(1, "echocaster")

    # Back on the LAN: a laptop whose LAN goes for a moment while its Wi-Fi stays up (the Wi-Fi does
    # not reach the hall's sender).

    def test_it_moves_to_the_wifi_and_back_to_the_lan_and_stays_put_while_the_choice_holds(self):
        cantivo = self.start_cantivo(WIFI)
        lan_address = address(WIFI) + "/24"
        self.lan.add_adapter(WIFI, "wifi", cidr=WIFI_ADDRESS + "/24")
        receiver = Receiver(self.lan, WIFI)
        self.addCleanup(receiver.stop_in, self)
        first = [address(WIFI)]
        self.assertTrue(receiver.wait_listening(first), receiver.listening())
        self.assertIsNotNone(heard_within(self.lan, cantivo, 5))

        # Addresses come and go behind the chosen one: a notice each time, no re-bind.
        self.lan.ip(WIFI, "addr", "add", "10.78.1.2/24", "dev", "wifi")
        time.sleep(3)
        self.lan.ip(WIFI, "addr", "del", "10.78.1.2/24", "dev", "wifi")
        time.sleep(3)
        self.assertEqual(receiver.listening(), first, "an unchanged choice re-bound")
        self.assertIsNotNone(heard_within(self.lan, cantivo, 5))

        self.lan.ip(WIFI, "addr", "del", lan_address, "dev", "eth0")
        pulled = time.time()
        self.assertTrue(receiver.wait_listening(first + [WIFI_ADDRESS]), receiver.listening())
        to_wifi = time.time() - pulled
        time.sleep(10)
        self.lan.ip(WIFI, "addr", "add", lan_address, "dev", "eth0")
        back = time.time()
        self.assertTrue(receiver.wait_listening(first + [WIFI_ADDRESS] + first),
                        "not back on the LAN: listening on %s" % receiver.listening())
        to_lan = time.time() - back
        heard = heard_within(self.lan, cantivo, FOLLOW_SECONDS)
        print("LAN address gone: on the Wi-Fi %.1f s later; LAN back: on the LAN %.1f s later, heard %s s after"
              % (to_wifi, to_lan, "never" if heard is None else "%.1f" % heard), file=sys.stderr)
        print("trail: %s" % receiver.lines(), file=sys.stderr)
        self.assertIsNotNone(heard, "nothing heard on the LAN after it came back")
        time.sleep(3)
        self.assertEqual(len(receiver.listening()), 3, "re-bound while the choice held")

    # A stream during a change: the address replaced on the LAN adapter during a steady stream of
    # 20 texts a second.

    def test_it_follows_within_seconds_and_loses_at_most_the_text_in_flight(self):
        stream = Stream(self, STREAM)
        old, new = address(STREAM), address(STREAM + 100)
        followed = []

        def replace():
            self.lan.ip(STREAM, "addr", "del", old + "/24", "dev", "eth0")
            time.sleep(NO_ADDRESS)
            self.lan.ip(STREAM, "addr", "add", new + "/24", "dev", "eth0")
            changed = time.time()
            if until(lambda: stream.receiver.listening() == [old, new], 2 * AFTER_CHANGE):
                followed.append(time.time() - changed)

        stream.run(replace).check(self, "address replaced: %s" % (
            "followed %.1f s later" % followed[0] if followed else "not followed"), lost_at_most=1)
        self.assertTrue(followed, "not followed within %d s: %s" % (2 * AFTER_CHANGE, stream.receiver.listening()))
        self.assertLess(followed[0], FOLLOW_SECONDS)

    # Stays on a binding that works: changes that leave the LAN address where it is, or bring it
    # back at once, during a stream: echopoint listens on as it did (no new "listening on" line)
    # and loses nothing.

    def test_a_vpn_listed_before_the_lan_connects_and_disconnects(self):
        stream = Stream(self, VPN)

        def connect_for_a_while():
            self.lan.ip(VPN, "addr", "add", VPN_ADDRESS, "dev", "vpn")
            time.sleep(VPN_SECONDS)
            self.lan.ip(VPN, "addr", "del", VPN_ADDRESS, "dev", "vpn")

        stream.run(connect_for_a_while).check(self, "a VPN connected for %d s" % VPN_SECONDS)
        self.assertEqual(stream.receiver.listening(), [address(VPN)])

    def test_the_lan_address_away_for_a_moment(self):
        stream = Stream(self, BLIP)

        def away_for_a_moment():
            self.lan.ip(BLIP, "addr", "del", address(BLIP) + "/24", "dev", "eth0")
            time.sleep(BLIP_SECONDS)
            self.lan.ip(BLIP, "addr", "add", address(BLIP) + "/24", "dev", "eth0")
            time.sleep(2)  # the grace over, and then some

        stream.run(away_for_a_moment).check(self, "the LAN address away for %.1f s" % BLIP_SECONDS)
        self.assertEqual(stream.receiver.listening(), [address(BLIP)])

    def test_a_named_network_it_cannot_join_leaves_it_on_the_lan_until_it_can(self):
        # The network the administrator named comes up, but no socket of the PC may join a group
        # (the system's limit of memberships set to none): the new listener cannot start.
        stream = Stream(self, NO_JOIN)

        def named_network_up():
            subprocess.run(["ip", "netns", "exec", self.lan.namespace(NO_JOIN), "sysctl", "-qw",
                            "net.ipv4.igmp_max_memberships=0"], check=True)
            self.lan.ip(NO_JOIN, "addr", "add", NAMED_ADDRESS + "/24", "dev", "named")
            self.assertTrue(until(lambda: any(line.startswith("still listening on") for line in stream.receiver.lines()),
                                  FOLLOW_SECONDS), stream.receiver.lines())

        stream.run(named_network_up).check(self, "the named network came up and could not be joined")
        self.assertEqual(stream.receiver.listening(), [address(NO_JOIN)])
        subprocess.run(["ip", "netns", "exec", self.lan.namespace(NO_JOIN), "sysctl", "-qw",
                        "net.ipv4.igmp_max_memberships=20"], check=True)
        self.assertTrue(stream.receiver.wait_listening([address(NO_JOIN), NAMED_ADDRESS]),
                        "not on the named network once it could join: %s" % stream.receiver.lines())

    # Look-alikes: texts of look-alike characters, sent as another PC's echocaster would (in UTF-8).

    def test_no_markup_appears_that_the_text_did_not_have(self):
        cantivo = self.start_cantivo(LOOKALIKE)
        receiver = Receiver(self.lan, LOOKALIKE)
        self.addCleanup(receiver.stop_in, self)
        self.assertTrue(receiver.wait_listening([address(LOOKALIKE)]))
        wire.send(self.lan, 1, [datagram(t) for t in LOOKALIKES])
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
