"""echopoint on PCs whose network is not a plain DHCP LAN, or changes while it runs: it listens
on the address the PC has now and says so in its debug trail ("TCVUDPReceiver: listening on
ADDRESS", read here from Wine's debug output). PC 1 runs echocaster; every other PC is one case."""
import subprocess
import sys
import time
import unittest

from tests.e2e.cantivo import heard_within
from tests.e2e.lan import address, polled, until
from tests.e2e.lancase import LanCase

CASES = ["link_local", "changed", "replaced", "unchanged", "late"]
HOST = {case: i + 2 for i, case in enumerate(CASES)}
FOLLOW_SECONDS = 10  # a few listener wake-ups, with room for a busy machine


class Network(LanCase):
    NAME, PCS, LAN = "e2enet", len(CASES) + 1, {"windows": [1]}  # a case's PC when it starts

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.sender = cls.start_for_class(1, "echocaster")

    def receive_on(self, host):
        """echopoint, with its debug trail, and a stand-in for Cantivo on the PC; no box may show
        by the end. echopoint may hold no port yet (a PC without an address)."""
        self.lan.prepare(host)
        self.receiver, self.cantivo = self.start_receiver(host, listens=False, boxes=False, trail=True)

    def listening(self):
        """The addresses echopoint listened on, one entry per (re)activation."""
        return self.receiver.listening()

    def wait_listening(self, count):
        return polled(self.listening, lambda found: len(found) >= count, FOLLOW_SECONDS)

    def heard_within(self, seconds):
        return heard_within(self.lan, self.cantivo, seconds)

    def test_a_link_local_lan_is_heard_beside_a_routable_adapter_listed_after_it(self):
        # A hall joined by a plain switch without DHCP: only a link-local address on the LAN
        # adapter; Wi-Fi (here a second adapter, up, made after it) has a routable address.
        host = HOST["link_local"]
        self.lan.ip(host, "addr", "flush", "dev", "eth0")
        self.lan.ip(host, "addr", "add", "169.254.7.7/16", "dev", "eth0")
        self.lan.ip(host, "link", "add", "wifi", "type", "veth", "peer", "name", "wifip")
        self.lan.ip(host, "addr", "add", "10.78.0.2/24", "dev", "wifi")
        self.lan.ip(host, "link", "set", "wifip", "up")
        self.lan.ip(host, "link", "set", "wifi", "up")
        self.receive_on(host)
        self.assertEqual(self.wait_listening(1), ["169.254.7.7"])
        self.assertIsNotNone(self.heard_within(5))

    def test_a_new_address_on_the_adapter_is_followed_within_seconds(self):
        host = HOST["changed"]
        self.receive_on(host)
        self.assertIsNotNone(self.heard_within(5))
        self.lan.ip(host, "addr", "del", address(host) + "/24", "dev", "eth0")
        self.lan.ip(host, "addr", "add", address(host + 100) + "/24", "dev", "eth0")
        changed = time.time()
        self.assertEqual(self.wait_listening(2), [address(host), address(host + 100)])
        followed = time.time() - changed
        heard = self.heard_within(FOLLOW_SECONDS)
        self.assertIsNotNone(heard, "nothing heard after the address changed")
        print("new address: listening again %.1f s after the change, heard %.1f s later" % (followed, heard),
              file=sys.stderr)
        self.assertEqual(len(self.listening()), 2)

    def test_a_lan_adapter_that_comes_back_as_a_new_one_is_followed(self):
        # A USB adapter pulled out and put back: the old adapter is gone, a new one comes.
        host = HOST["replaced"]
        self.receive_on(host)
        self.assertIsNotNone(self.heard_within(5))
        sw, ns, port = "%s-sw" % self.lan.name, self.lan.namespace(host), "%s-q%d" % (self.lan.name, host)
        self.lan.ip(host, "link", "del", "eth0")
        time.sleep(3)
        subprocess.run(["ip", "link", "add", port, "netns", sw, "type", "veth", "peer", "name", "eth1", "netns", ns],
                       check=True)
        subprocess.run(["ip", "-n", sw, "link", "set", port, "master", "br0", "up"], check=True)
        self.lan.ip(host, "addr", "add", address(host + 100) + "/24", "dev", "eth1")
        self.lan.ip(host, "link", "set", "eth1", "up")
        self.lan.ip(host, "route", "add", "224.0.0.0/4", "dev", "eth1")
        self.assertEqual(self.wait_listening(3)[-1], address(host + 100))
        self.assertIsNotNone(self.heard_within(FOLLOW_SECONDS), "nothing heard on the new adapter")

    def test_an_unchanged_address_is_kept(self):
        host = HOST["unchanged"]
        self.receive_on(host)
        for _ in range(10):
            self.assertIsNotNone(self.heard_within(5))
            time.sleep(0.5)
        self.assertEqual(self.listening(), [address(host)])

    def test_a_pc_without_an_address_at_start_listens_on_the_first_that_comes(self):
        # Started at logon before DHCP has answered. Joining the group on any address fails
        # under Wine then, and may work elsewhere; either way no box.
        host = HOST["late"]
        self.lan.ip(host, "addr", "flush", "dev", "eth0")
        self.receive_on(host)
        time.sleep(3)
        self.assertEqual(self.lan.boxes(host), [])
        self.assertIn(self.listening(), ([], ["any address"]))
        self.lan.ip(host, "addr", "add", address(host) + "/24", "dev", "eth0")
        self.assertTrue(until(lambda: self.listening()[-1:] == [address(host)], FOLLOW_SECONDS))
        self.assertIsNotNone(self.heard_within(FOLLOW_SECONDS))


if __name__ == "__main__":
    unittest.main(verbosity=2)
