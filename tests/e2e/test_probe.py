"""echoprobe on a virtual LAN, checked against the real programs: PC 1 sends (echocaster,
echoprobe send, raw datagrams), PC 2 receives, PC 3 gets a second adapter."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

from lan import HEADER, Lan, Lines, VLAN, datagram, until

BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(os.path.dirname(__file__), "..", "..", "build", "win"))
RAWSEND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rawsend.py")
OUT_SLOT, IN_SLOT = "Cantivo\\RemoteSender", "Cantivo\\Messages"
SENDER, RECEIVER = "TMainForm.echocaster", "TMainForm.echopoint"
WM_CLOSE = 0x0010
EXIT_OK, EXIT_PROBLEM, EXIT_USAGE, EXIT_PORT_HELD = 0, 1, 2, 4
# time  adapter  source:port  ttl N  SIZE bytes  delivered  "text" | dropped: REASON  [hex]
ARRIVAL = re.compile(r'^\d\d:\d\d:\d\d\.\d{3}  (\S+)  ([\d.]+):(\d+)  ttl (\S+)  (\d+) bytes  '
                     r'(?:delivered  "(.*)"|dropped: (.*?)(?:  \[.*\])?)$')


def arrivals(output):
    """(adapter, address, port, ttl, size, verdict, text) per datagram line."""
    found = []
    for line in output.splitlines():
        m = ARRIVAL.match(line)
        if m:
            adapter, address, port, ttl, size, text, reason = m.groups()
            found.append((adapter, address, int(port), ttl, int(size), reason or "delivered", text))
    return found


class Probe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lan = Lan("e2eprb%d" % (os.getpid() % 100), 3, BUILD)

    @classmethod
    def tearDownClass(cls):
        cls.lan.down()

    def probe(self, host, *args):
        code, out = self.lan.run(host, "echoprobe", *args)
        return code, out.replace("\r\n", "\n")

    def ip(self, *args):
        subprocess.run(["ip"] + list(args), check=True)

    def host(self, i):
        return "%s-h%d" % (self.lan.name, i)

    def start_cantivo(self, host):
        slot = Lines(self.lan.start(host, "standin", "listen", IN_SLOT, stdin=subprocess.PIPE))
        self.addCleanup(slot.process.kill)
        self.assertTrue(slot.next(60).startswith("listening"))
        return slot

    def start_program(self, host, program, window):
        process = self.lan.start(host, program)
        self.addCleanup(self.stop_program, host, process, window)
        # Under a full parallel test run a Wine program can take long to start.
        self.assertTrue(self.lan.wait_window(host, window, 180), "%s shows no window" % program)
        return process

    def stop_program(self, host, process, window):
        if process.poll() is None:
            self.lan.post(host, window, WM_CLOSE)
            process.wait(timeout=15)
        self.lan.close_boxes(host)

    def start_receiver(self, host):
        """echopoint with a stand-in for Cantivo on that PC; returns the stand-in's lines."""
        cantivo = self.start_cantivo(host)
        self.start_program(host, "echopoint", RECEIVER)
        time.sleep(0.5)
        return cantivo

    def listen_while(self, host, seconds, action):
        """Runs echoprobe listen on a PC, does action once it listens; its exit code and output."""
        with tempfile.TemporaryFile() as out:
            process = self.lan.start(host, "echoprobe", "listen", str(seconds), stdout=out)

            def output():
                out.seek(0)
                return out.read().decode("utf-8", "replace")

            self.assertTrue(until(lambda: "Listening on" in output() or process.poll() is not None, 60), output())
            action()
            process.wait(timeout=seconds + 60)
            return process.returncode, output().replace("\r\n", "\n")

    def send_raw(self, host, ttl, hexes):
        """Sends each as one datagram from the PC; the sending port."""
        done = subprocess.run([VLAN, "exec", self.lan.name, str(host), sys.executable, RAWSEND,
                               "198.18.0.%d" % host, str(ttl)] + hexes, check=True, capture_output=True, text=True)
        return int(done.stdout)

    def udp_sockets(self, host, program):
        """The local addresses ('0.0.0.0%eth0:19151' where bound to a device) of a program's UDP sockets."""
        out = subprocess.run([VLAN, "exec", self.lan.name, str(host), "ss", "-uapnH"], check=True,
                             capture_output=True, text=True).stdout
        return [line.split()[3] for line in out.splitlines() if '"%s"' % program in line]

    # PC 3's adapters: eth0 on the LAN, created first, and virt0, a virtual adapter.
    def add_virtual_adapter(self):
        h = self.host(3)
        self.ip("link", "add", "virt0", "netns", h, "type", "veth", "peer", "name", self.lan.name + "-v3",
                "netns", self.lan.name + "-sw")
        self.ip("-n", self.lan.name + "-sw", "link", "set", self.lan.name + "-v3", "up")
        self.ip("-n", h, "addr", "add", "10.88.0.3/24", "dev", "virt0")
        self.ip("-n", h, "link", "set", "virt0", "up")

    def plug_lan_adapter_anew(self):
        """Replaces PC 3's LAN adapter by a new one, which the system then lists after virt0."""
        h, sw = self.host(3), self.lan.name + "-sw"
        self.ip("-n", h, "link", "del", "eth0")
        self.ip("link", "add", self.lan.name + "-r3", "netns", sw, "type", "veth", "peer", "name", "eth0", "netns", h)
        self.ip("-n", sw, "link", "set", self.lan.name + "-r3", "master", "br0", "up")
        self.ip("-n", h, "addr", "add", "198.18.0.3/24", "dev", "eth0")
        self.ip("-n", h, "link", "set", "eth0", "up")
        self.ip("-n", h, "route", "add", "224.0.0.0/4", "dev", "eth0")
        # Wine keeps the adapters it saw until the PC's Wine ends, as a PC restarted after the change
        subprocess.run([VLAN, "exec", self.lan.name, "3", "wineserver", "-k"], check=True)
    def test_adapters_names_the_adapter_a_running_echopoint_binds(self):
        topologies = [  # set-up, the adapter echopoint binds, whether the PC then follows
            (self.add_virtual_adapter, "eth0", "198.18.0.3", True),
            (self.plug_lan_adapter_anew, "virt0", "10.88.0.3", False),
        ]
        for change, adapter, address, follows in topologies:
            with self.subTest(binds=adapter):
                change()
                code, out = self.probe(3, "adapters")
                self.assertEqual(code, EXIT_OK, out)
                self.assertIn("echopoint binds %s:19151 on %s and joins 224.0.0.1 there." % (address, adapter), out)
                self.assertRegex(out, r"(?m)^  %s +echopoint binds here$" % re.escape(address))
                other = "10.88.0.3" if follows else "198.18.0.3"
                self.assertRegex(out, r"(?m)^  %s +skipped: echopoint takes only the first IPv4 address$" % other)

                code, out = self.listen_while(3, 4, lambda: self.probe(1, "send", "where to"))
                self.assertEqual([(a, t) for a, _, _, _, _, _, t in arrivals(out)], [("eth0", "where to")], out)
                self.assertEqual(code, EXIT_OK if follows else EXIT_PROBLEM, out)
                self.assertEqual("echopoint listens on virt0 only" in out, not follows, out)

                cantivo = self.start_receiver(3)
                self.assertEqual(self.udp_sockets(3, "echopoint.exe"), ["0.0.0.0%%%s:19151" % adapter])
                self.assertEqual(self.probe(1, "send", "follow me")[0], EXIT_OK)
                if follows:
                    self.assertRegex(cantivo.next(10) or "", r" follow me$")
                else:
                    self.assertTrue(cantivo.silent(2), "a PC bound to the virtual adapter followed")
                self.doCleanups()

    def test_listen_lists_each_datagram_of_echocaster_once_with_its_source_and_verdict(self):
        self.start_program(1, "echocaster", SENDER)
        cases = [  # text Cantivo writes, the verdict, the text shown
            ("<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>", "delivered",
             "<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>"),
            ("Gr\u00fc\u00dfe aus K\u00f6ln", "delivered", "Gr\u00fc\u00dfe aus K\u00f6ln"),
            ("a\u0002b", "delivered", "a\\x02b"),
            ("x" * 8186, "larger than 8192 bytes", None),
            ("last", "delivered", "last"),
        ]
        code, out = self.listen_while(2, 8, lambda: self.lan.write(1, OUT_SLOT, [text for text, _, _ in cases]))
        (port,) = {int(s.rsplit(":", 1)[1]) for s in self.udp_sockets(1, "echocaster.exe")}
        self.assertEqual(arrivals(out), [("eth0", "198.18.0.1", port, "1", 7 + len(text.encode("utf-8")), verdict, shown)
                                         for text, verdict, shown in cases], out)
        self.assertIn("198.18.0.1 on eth0: 5 datagrams, 4 delivered, 1 dropped (1 larger than 8192 bytes), "
                      "longest gap ", out)
        self.assertEqual(code, EXIT_OK, out)

    def test_listen_names_the_drop_reason_of_each_malformed_datagram(self):
        cases = [  # datagram, what echoprobe says of it
            ("", "empty datagram"),
            ("03435658" "4d4c0278", "first byte is not 0x02"),
            ("02637678" "6d6c0278", "header word is not CVXML"),
            ("02435658" "4d0278", "header word is not CVXML"),
            ("02024356" "58" "4d4c0278", "header word is not CVXML"),
            ("02435658" "4d4c", "no text after the header"),
            (HEADER, "no text after the header"),
            (HEADER + "c3", "text is not valid UTF-8"),
            (HEADER + "ed" "a080", "text is not valid UTF-8"),
            (datagram("z" * 8186), "larger than 8192 bytes"),
            (datagram("z" * 8185), "delivered"),
            (datagram("x"), "delivered"),
        ]
        sent = []
        code, out = self.listen_while(2, 5, lambda: sent.append(self.send_raw(1, 1, [d for d, _ in cases])))
        self.assertEqual([(a, s, p, ttl, size, verdict) for a, s, p, ttl, size, verdict, _ in arrivals(out)],
                         [("eth0", "198.18.0.1", sent[0], "1", len(d) // 2, reason) for d, reason in cases], out)
        self.assertIn("198.18.0.1 on eth0: 12 datagrams, 2 delivered, 10 dropped (1 empty datagram, 1 first byte is "
                      "not 0x02, 3 header word is not CVXML, 2 no text after the header, 2 text is not valid UTF-8, "
                      "1 larger than 8192 bytes), longest gap ", out)
        self.assertEqual(code, EXIT_OK, out)

    def test_listen_reports_the_time_to_live_each_datagram_came_with(self):
        code, out = self.listen_while(2, 4, lambda: [self.send_raw(1, ttl, [datagram("ttl")]) for ttl in (1, 3)])
        self.assertEqual([ttl for _, _, _, ttl, _, _, _ in arrivals(out)], ["1", "3"], out)

    def test_listen_with_nothing_sent_says_so_and_fails(self):
        code, out = self.listen_while(2, 2, lambda: None)
        self.assertEqual(arrivals(out), [])
        self.assertIn("Nothing arrived in 2 s.", out)
        self.assertEqual(code, EXIT_PROBLEM, out)

    def test_listen_beside_a_running_echopoint_leaves_it_the_port_and_says_why(self):
        cantivo = self.start_receiver(2)
        code, out = self.probe(2, "listen", "3")
        self.assertEqual(code, EXIT_PORT_HELD, out)
        self.assertRegex(out, r"UDP port 19151 is held by echopoint\.exe \(pid \d+\) on ")
        self.assertIn("To listen anyway: end echopoint", out)
        self.assertEqual(self.lan.boxes(2), [])
        self.assertEqual(self.probe(1, "send", "still following")[0], EXIT_OK)
        self.assertRegex(cantivo.next(10) or "", r" still following$")

    def test_send_reaches_cantivo_through_echopoint_on_another_pc(self):
        cantivo = self.start_receiver(2)
        for args, text in [(["Gr\u00fc\u00dfe von echoprobe"], "Gr\u00fc\u00dfe von echoprobe"),
                           (["two", "words"], "two words"),
                           ([], "echoprobe test from ")]:
            with self.subTest(args=args):
                code, out = self.probe(1, "send", *args)
                self.assertEqual(code, EXIT_OK, out)
                self.assertRegex(out, r'^Sent \d+ bytes to 224\.0\.0\.1:19151, TTL 1: "%s' % re.escape(text))
                line = cantivo.next(10)
                self.assertIsNotNone(line, "nothing reached Cantivo")
                size, data, shown = line.split(" ", 2)
                self.assertTrue(bytes.fromhex(data).decode("cp1252").startswith(text), line)

    def test_status_with_and_without_the_programs_and_cantivo(self):
        def status(host):
            code, out = self.probe(host, "status")
            self.assertEqual(code, EXIT_OK, out)
            return out

        out = status(2)
        for expected in ["echocaster  not running", "echopoint   not running",
                         "Cantivo\\RemoteSender  missing: echocaster does not run",
                         "Cantivo\\Messages      missing: Cantivo does not run or does not listen\n",
                         "free: no program holds it"]:
            self.assertIn(expected, out)

        cantivo = self.start_cantivo(2)
        self.assertIn("Cantivo\\Messages      exists: Cantivo listens\n", status(2))

        self.start_program(2, "echopoint", RECEIVER)
        out = status(2)
        self.assertRegex(out, r"echopoint   running \(pid \d+\)")
        self.assertIn("Cantivo\\Messages      exists: Cantivo listens for echopoint's texts", out)
        self.assertRegex(out, r"held by echopoint\.exe \(pid \d+\) on ")

        self.start_program(1, "echocaster", SENDER)
        out = status(1)
        self.assertRegex(out, r"echocaster  running \(pid \d+\)")
        self.assertIn("Cantivo\\RemoteSender  exists: echocaster reads what Cantivo writes", out)
        self.assertIn("Cantivo\\Messages      missing: Cantivo does not run or does not listen\n", out)
        self.assertIn("free: no program holds it", out)
        # Nothing was written into a mailslot: echocaster sent nothing, Cantivo got nothing.
        self.assertTrue(cantivo.silent(2), "status wrote into a mailslot")


if __name__ == "__main__":
    unittest.main(verbosity=2)
