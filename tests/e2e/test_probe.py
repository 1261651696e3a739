"""echoprobe on a virtual LAN, checked against the real programs: PC 1 sends (echocaster,
echoprobe send, raw datagrams), PC 2 receives, PC 3 gets a second adapter.

Each PC's Wine prefix holds the recording stand-in for netsh.exe (Wine has no firewall), which
answers "show rule" from the rules added to it and not deleted."""
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from tests.e2e import constants, wire
from tests.e2e.cantivo import write
from tests.e2e.constants import LOCALES, RECEIVER, ROOT, datagram
from tests.e2e.lan import BUILD, polled, until
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program
from tests.e2e.setups import install_netsh_standin

NETSH = os.path.join(BUILD, "tests", "installer", "netsh.exe")
HEADER = constants.HEADER.hex()
GROUP, PORT = constants.GROUP, constants.PORT
VERSION = re.search(r"project\(\w+ VERSION ([\d.]+)", open(os.path.join(ROOT, "CMakeLists.txt")).read()).group(1)
FOLDER = "C:\\Program Files\\echocaster"
RULE = ["name=echopoint", "dir=in", "action=allow", "program=%s\\echopoint.exe" % FOLDER, "protocol=UDP",
        "localport=%d" % PORT, "remoteip=localsubnet", "profile=any", "enable=yes"]
EXIT_OK, EXIT_PROBLEM, EXIT_USAGE, EXIT_PORT_HELD = 0, 1, 2, 4
NOT_HEARD = "not heard by echopoint"
STARTS_WITHIN = 180  # seconds: under a full parallel test run a Wine program can take long to start
# time  adapter  source:port[ (this PC)]  ttl N  SIZE bytes  then: delivered  "text" |
# dropped: REASON  [hex] | not heard by echopoint  "text" or [hex]
ARRIVAL = re.compile(r'^\d\d:\d\d:\d\d\.\d{3}  (\S+)  ([\d.]+):(\d+)( \(this PC\))?  ttl (\S+)  (\d+) bytes  '
                     r'(?:delivered  "(.*)"|dropped: (.*?)(?:  \[.*\])?|(%s)(?:  "(.*)"|  \[.*\])?)$' % NOT_HEARD)


def flat(status):
    """status's output with each finding on one line: the lines that go on under its text joined."""
    return re.sub(r"\n {24}(?=\S)", " ", status)


def arrivals(output, own=False):
    """(adapter, address, port, ttl, size, verdict, text) per datagram line; own adds whether
    the source is marked as this PC."""
    found = []
    for line in output.splitlines():
        m = ARRIVAL.match(line)
        if m:
            adapter, address, port, mark, ttl, size, text, reason, not_heard, unheard_text = m.groups()
            found.append((adapter, address, int(port), ttl, int(size), not_heard or reason or "delivered",
                          text or unheard_text) + ((mark is not None,) if own else ()))
    return found


class Probe(LanCase):
    NAME, PCS = "e2eprb", 3

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for host in range(1, 4):
            install_netsh_standin(cls.lan, host, NETSH)

    def path(self, host, *parts):
        return self.lan.path(host, *parts)

    def probe(self, host, *args):
        code, out = self.lan.run(host, "echoprobe", *args)
        return code, out.replace("\r\n", "\n")

    def run_in(self, host, locale, *argv):
        """Runs a command line on a PC in that locale; its exit code and output."""
        code, out = self.lan.wine(host, *argv, env=dict(os.environ, LC_ALL=LOCALES[locale]))
        return code, out.replace("\r\n", "\n")

    def netsh(self, host, *args):
        return self.lan.wine(host, "netsh", "advfirewall", "firewall", *args)[0]

    def install(self, host, programs):
        """The setup's files on a PC: the programs and echoprobe in one folder, echopoint's
        firewall rule; undone at the end of the test."""
        folder = self.path(host, "Program Files", "echocaster")
        os.makedirs(folder)
        self.addCleanup(shutil.rmtree, folder)
        for program in programs + ["echoprobe"]:
            shutil.copy(self.lan.exe(program), folder)
        if "echopoint" in programs:
            self.assertEqual(self.netsh(host, "add", "rule", *RULE), 0)
            self.addCleanup(self.netsh, host, "delete", "rule", "name=echopoint")
        return FOLDER + "\\echoprobe.exe"

    def ip(self, *args):
        subprocess.run(["ip"] + list(args), check=True)

    def start(self, host, program):
        return self.start_program(host, program, timeout=STARTS_WITHIN)

    def listen_while(self, host, seconds, action, locale="English"):
        """Runs echoprobe listen on a PC, does action once it listens; its exit code and output."""
        with tempfile.TemporaryFile() as out:
            process = self.lan.start(host, "echoprobe", "listen", str(seconds), stdout=out,
                                     env=dict(os.environ, LC_ALL=LOCALES[locale]))  # a console tool

            def output():
                out.seek(0)
                return out.read().decode("utf-8", "replace")

            listening = re.compile(r"(?m)^(Listening on|Horche auf) %s:%d " % (re.escape(GROUP), PORT))
            self.assertTrue(until(lambda: listening.search(output()) or process.poll() is not None, 60), output())
            action()
            process.wait(timeout=seconds + 60)
            return process.returncode, output().replace("\r\n", "\n")

    def send_raw(self, host, ttl, hexes):
        """Sends each as one datagram from the PC; the sending port."""
        return wire.send(self.lan, host, hexes, ttl)

    # PC 3's adapters: eth0 on the LAN, created first, and virt0, a virtual adapter.
    def add_virtual_adapter(self):
        h = self.lan.namespace(3)
        self.ip("link", "add", "virt0", "netns", h, "type", "veth", "peer", "name", self.lan.name + "-v3",
                "netns", self.lan.name + "-sw")
        self.ip("-n", self.lan.name + "-sw", "link", "set", self.lan.name + "-v3", "up")
        self.ip("-n", h, "addr", "add", "10.88.0.3/24", "dev", "virt0")
        self.ip("-n", h, "link", "set", "virt0", "up")

    def plug_lan_adapter_anew(self):
        """Replaces PC 3's LAN adapter by a new one, which the system then lists after virt0."""
        self.lan.replug(3)
        # Wine keeps the adapters it saw until the PC's Wine ends, as a PC restarted after the change
        # (a Wine that ended by itself already leaves nothing to end)
        subprocess.run(self.lan.command(3, ["wineserver", "-k"]), check=False)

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
                self.assertIn("echopoint binds %s:%d on %s and joins %s there." % (address, PORT, adapter, GROUP), out)
                self.assertRegex(out, r"(?m)^  %s +echopoint binds here$" % re.escape(address))
                other = "10.88.0.3" if follows else "198.18.0.3"
                # Wine counts every adapter but the loopback as hardware: the first of them wins.
                self.assertRegex(out, r"(?m)^  %s +skipped: echopoint takes the first address of a hardware adapter$"
                                 % other)
                self.assertIn("The setup named no network.", out)

                # Sent without Wine, which may start slowly on a loaded machine.
                code, out = self.listen_while(3, 6, lambda: self.send_raw(1, 1, [datagram("where to")]))
                verdict = "delivered" if follows else NOT_HEARD
                self.assertEqual([(a, v, t) for a, _, _, _, _, v, t in arrivals(out)], [("eth0", verdict, "where to")],
                                 out)
                self.assertEqual(code, EXIT_OK if follows else EXIT_PROBLEM, out)
                self.assertEqual("echopoint listens on virt0 only" in out, not follows, out)
                fix = "To make echopoint listen on eth0, run the setup again with /LISTEN=198.18.0.0/24."
                self.assertEqual(fix in out, not follows, out)

                _, cantivo = self.start_receiver(3, timeout=STARTS_WITHIN)
                # its window shows before it binds: on a busy machine the socket comes a moment later
                sockets = polled(lambda: self.udp_sockets(3, "echopoint.exe"), bool, 30)
                self.assertEqual(sockets, ["0.0.0.0%%%s:%d" % (adapter, PORT)])
                self.assertEqual(self.probe(1, "send", "follow me")[0], EXIT_OK)
                if follows:
                    self.assertRegex(cantivo.next(10) or "", r" follow me$")
                else:
                    self.assertTrue(cantivo.silent(2), "a PC bound to the virtual adapter followed")
                self.doCleanups()

    def test_listen_lists_each_datagram_of_echocaster_once_with_its_source_and_verdict(self):
        self.start(1, "echocaster")
        cases = [  # text Cantivo writes, the verdict, the text shown
            ("<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>", "delivered",
             "<CVAction Name=\"Presenter.SetPage\" Page=\"1\"/>"),
            ("Gr\u00fc\u00dfe aus K\u00f6ln", "delivered", "Gr\u00fc\u00dfe aus K\u00f6ln"),
            ("a\u0002b", "delivered", "a\\x02b"),
            ("x" * 8186, "too long: over echopoint's limit of 8192 bytes", None),
            ("last", "delivered", "last"),
        ]
        code, out = self.listen_while(2, 8, lambda: write(self.lan, 1, [text for text, _, _ in cases]))
        (port,) = {int(s.rsplit(":", 1)[1]) for s in self.udp_sockets(1, "echocaster.exe")}
        self.assertEqual(arrivals(out), [("eth0", "198.18.0.1", port, "1", 7 + len(text.encode("utf-8")), verdict, shown)
                                         for text, verdict, shown in cases], out)
        self.assertIn("198.18.0.1 on eth0: 5 datagrams, 4 delivered, 1 dropped (1 too long: over echopoint's limit of "
                      "8192 bytes), longest gap ", out)
        self.assertEqual(code, EXIT_OK, out)

    def test_listen_names_the_drop_reason_of_each_malformed_datagram(self):
        cases = [  # datagram, what echoprobe says of it
            ("", "not from echocaster: empty datagram"),
            ("03435658" "4d4c0278", "not from echocaster: wrong start byte"),
            ("02637678" "6d6c0278", "not from echocaster: wrong header word"),
            ("02435658" "4d0278", "not from echocaster: wrong header word"),
            ("02024356" "58" "4d4c0278", "not from echocaster: wrong header word"),
            ("02435658" "4d4c", "no text: nothing after the header"),
            (HEADER, "no text: nothing after the header"),
            (HEADER + "c3", "garbled text: not valid UTF-8"),
            (HEADER + "ed" "a080", "garbled text: not valid UTF-8"),
            (datagram("z" * 8186), "too long: over echopoint's limit of 8192 bytes"),
            (datagram("z" * 8185), "delivered"),
            (datagram("x"), "delivered"),
        ]
        sent = []
        code, out = self.listen_while(2, 5, lambda: sent.append(self.send_raw(1, 1, [d for d, _ in cases])))
        self.assertEqual([(a, s, p, ttl, size, verdict) for a, s, p, ttl, size, verdict, _ in arrivals(out)],
                         [("eth0", "198.18.0.1", sent[0], "1", len(d) // 2, reason) for d, reason in cases], out)
        self.assertIn("198.18.0.1 on eth0: 12 datagrams, 2 delivered, 10 dropped (1 not from echocaster: empty datagram, "
                      "1 not from echocaster: wrong start byte, 3 not from echocaster: wrong header word, 2 no text: "
                      "nothing after the header, 2 garbled text: not valid UTF-8, 1 too long: over echopoint's limit "
                      "of 8192 bytes), longest gap ", out)
        self.assertEqual(code, EXIT_OK, out)

    def test_listen_reports_the_time_to_live_each_datagram_came_with(self):
        # Two senders started one after the other: room for a busy machine's slow starts.
        code, out = self.listen_while(2, 8, lambda: [self.send_raw(1, ttl, [datagram("ttl")]) for ttl in (1, 3)])
        self.assertEqual([ttl for _, _, _, ttl, _, _, _ in arrivals(out)], ["1", "3"], out)

    def test_listen_with_nothing_sent_says_so_and_fails(self):
        code, out = self.listen_while(2, 2, lambda: None)
        self.assertEqual(arrivals(out), [])
        self.assertIn("Nothing arrived in 2 s.", out)
        self.assertEqual(code, EXIT_PROBLEM, out)

    def test_listen_beside_a_running_echopoint_leaves_it_the_port_and_says_why(self):
        _, cantivo = self.start_receiver(2, timeout=STARTS_WITHIN)
        code, out = self.probe(2, "listen", "3")
        self.assertEqual(code, EXIT_PORT_HELD, out)
        self.assertRegex(out, r"UDP port %d is held by echopoint\.exe \(pid \d+\) on " % PORT)
        self.assertIn("To listen anyway: end echopoint", out)
        self.assertEqual(self.lan.boxes(2), [])
        self.assertEqual(self.probe(1, "send", "still following")[0], EXIT_OK)
        self.assertRegex(cantivo.next(10) or "", r" still following$")

    def test_send_reaches_cantivo_through_echopoint_on_another_pc(self):
        _, cantivo = self.start_receiver(2, timeout=STARTS_WITHIN)
        for args, text in [(["Gr\u00fc\u00dfe von echoprobe"], "Gr\u00fc\u00dfe von echoprobe"),
                           (["two", "words"], "two words"),
                           ([], "echoprobe test from ")]:
            with self.subTest(args=args):
                code, out = self.probe(1, "send", *args)
                self.assertEqual(code, EXIT_OK, out)
                self.assertRegex(out, r'^Sent \d+ bytes to %s:%d, TTL 1: "%s' % (re.escape(GROUP), PORT, re.escape(text)))
                line = cantivo.next(10)
                self.assertIsNotNone(line, "nothing reached Cantivo")
                size, data, shown = line.split(" ", 2)
                self.assertTrue(bytes.fromhex(data).decode("cp1252").startswith(text), line)

    def test_listen_marks_the_datagrams_this_pc_sent_itself(self):
        code, out = self.listen_while(2, 8, lambda: [self.send_raw(2, 1, [datagram("from here")]),
                                                     self.send_raw(1, 1, [datagram("from there")])])
        self.assertEqual([(a, own, t) for _, a, _, _, _, _, t, own in arrivals(out, own=True)],
                         [("198.18.0.2", True, "from here"), ("198.18.0.1", False, "from there")], out)
        self.assertIn("198.18.0.2 (this PC) on eth0: 1 datagram, 1 delivered", out)
        self.assertEqual(code, EXIT_OK, out)

    def test_status_with_and_without_the_programs_and_cantivo(self):
        def status(host, *args, code=EXIT_OK):
            got, out = self.probe(host, "status", *args)
            self.assertEqual(got, code, out)
            return flat(out)

        out = status(2)  # run from the build, beside no program: no role, so nothing counts against it
        self.assertIn("so this PC's role is unknown", " ".join(out.split()))
        for expected in ["  echocaster            not running\n",
                         "  echopoint             not running\n",
                         "  Cantivo\\RemoteSender  missing: echocaster does not run",
                         "  Cantivo\\Messages      missing: Cantivo does not run or does not listen\n",
                         "  UDP port %d        free: no program holds it\n" % PORT,
                         "  firewall rule         no rule \"echopoint\"", "\nNo problem found.\n"]:
            self.assertIn(expected, out)

        cantivo = self.start_cantivo(2)
        self.assertIn("  Cantivo\\Messages      exists: Cantivo listens\n", status(2))

        self.start(2, "echopoint")
        out = status(2, "--role", "follows", code=EXIT_PROBLEM)  # nothing heard yet
        self.assertRegex(out, r"  listening             on 198\.18\.0\.2 \(eth0\) since \d\d:\d\d:\d\d\n")
        self.assertRegex(out, r"  last text             PROBLEM: none since echopoint started listening at "
                              r"\d\d:\d\d:\d\d: turn a page on the operated PC and look again")
        self.assertEqual(self.probe(1, "send", "a page")[0], EXIT_OK)
        self.assertRegex(cantivo.next(10) or "", r" a page$")
        out = status(2, "--role", "follows", code=EXIT_PROBLEM)  # this PC has no firewall rule
        self.assertRegex(out, r"  last text             at \d\d:\d\d:\d\d \(\d+ s ago\) from 198\.18\.0\.1\n")
        self.assertRegex(out, r"  echopoint             running \(pid \d+\)\n")
        self.assertIn("  Cantivo\\Messages      exists: Cantivo listens for echopoint's texts\n", out)
        self.assertRegex(out, r"  UDP port %d        held by echopoint\.exe \(pid \d+\) on " % PORT)
        self.assertIn("  firewall rule         PROBLEM: no rule \"echopoint\"", out)
        self.assertNotIn("RemoteSender", out)
        self.assertTrue(out.endswith("\n1 problem found.\n"), out)

        self.start(1, "echocaster")
        out = status(1, "--role", "operates")
        self.assertRegex(out, r"  echocaster            running \(pid \d+\)\n")
        self.assertIn("  Cantivo\\RemoteSender  exists: echocaster reads what Cantivo writes\n", out)
        for absent in ["Messages", "UDP port", "\"echopoint\"", "PROBLEM"]:
            self.assertNotIn(absent, out)
        out = status(1)
        self.assertIn("  Cantivo\\Messages      missing: Cantivo does not run or does not listen\n", out)
        self.assertIn("  UDP port %d        free: no program holds it\n" % PORT, out)
        # Nothing was written into a mailslot: echocaster sent nothing, Cantivo got nothing but the page.
        self.assertTrue(cantivo.silent(2), "status wrote into a mailslot")

    def test_status_judges_an_installed_following_pc(self):
        probe = self.install(2, ["echopoint"])
        cantivo = self.start_cantivo(2)
        self.start(2, "echopoint")
        self.assertEqual(self.probe(1, "send", "a page")[0], EXIT_OK)  # a PC that has heard nothing has a problem
        self.assertRegex(cantivo.next(10) or "", r" a page$")

        def status(code):
            got, out = self.run_in(2, "English", probe, "status")
            out = flat(out)
            self.assertEqual(got, code, out)
            self.assertEqual(out.splitlines()[:3], ["echoprobe %s in %s" % (VERSION, FOLDER),
                                                    "Installed here: echopoint %s." % VERSION, "This PC follows."])
            for absent in ["  echocaster ", "RemoteSender"]:  # what only the operated PC needs
                self.assertNotIn(absent, out)
            return out

        out = status(EXIT_OK)
        # Wine's firewall interface lists no rules: netsh's stand-in tells that the rule exists.
        self.assertIn("  firewall rule         \"echopoint\" is there (whether it is on and lets echopoint hear "
                      "cannot be told: the firewall's interface cannot be read (get__NewEnum: 0x80004001))\n", out)
        self.assertNotIn("PROBLEM", out)
        self.assertTrue(out.endswith("\nNo problem found.\n"), out)

        with self.subTest("the firewall rule missing"):
            self.assertEqual(self.netsh(2, "delete", "rule", "name=echopoint", "dir=in"), 0)
            out = status(EXIT_PROBLEM)
            self.assertIn("  firewall rule         PROBLEM: no rule \"echopoint\": Windows Firewall may keep the "
                          "datagrams from echopoint; run the setup again\n", out)
            self.assertTrue(out.endswith("\n1 problem found.\n"), out)
            self.assertEqual(self.netsh(2, "add", "rule", *RULE), 0)

        with self.subTest("two copies of echopoint"):
            handles = self.lan.run(2, "wininspect", "handles", RECEIVER)[1].split()
            second = Program(self.lan, 2, "echopoint")
            self.addCleanup(second.kill)
            self.assertEqual(len(self.lan.wait_boxes(2, 1)), 1, "the second copy did not fail to bind")
            out = status(EXIT_PROBLEM)
            self.assertRegex(out, r"  echopoint             PROBLEM: 2 copies run \(pid \d+, \d+\): end them all")
            self.assertTrue(out.endswith("\n1 problem found.\n"), out)
            self.lan.close_boxes(2)
            new = [h for h in self.lan.run(2, "wininspect", "handles", RECEIVER)[1].split() if h not in handles]
            second.end_by("WM_CLOSE", 20, new[0])

        self.assertEqual(status(EXIT_OK).count("PROBLEM"), 0)

    def test_texts_follow_the_users_language(self):
        probe = self.install(1, ["echocaster"])  # and echocaster not running
        cases = [  # locale, lines expected
            ("German", ["An diesem PC wird Cantivo bedient.",
                        "  echocaster            PROBLEM: l\u00e4uft nicht: im Startmen\u00fc starten oder neu anmelden",
                        "2 Probleme gefunden."]),
            ("English", ["Cantivo is operated on this PC.",
                         "  echocaster            PROBLEM: not running: start it from the Start menu, or log on again",
                         "2 problems found."]),
            ("French, so English", ["Cantivo is operated on this PC.", "2 problems found."]),
        ]
        for locale, expected in cases:
            with self.subTest(locale=locale):
                code, out = self.run_in(1, locale, probe, "STATUS")
                out = flat(out)
                self.assertEqual(code, EXIT_PROBLEM, out)
                for line in expected:
                    self.assertIn(line, out.splitlines())
        code, out = self.run_in(1, "German", probe, "Status", "--help")
        self.assertEqual(code, EXIT_OK, out)
        self.assertIn("Pr\u00fcft, ob dieser PC seine Rolle spielen kann", out)
        code, out = self.run_in(1, "German", probe, "listne")
        self.assertEqual(code, EXIT_USAGE, out)

        code, out = self.listen_while(2, 4, lambda: [self.send_raw(1, 1, [datagram("Gr\u00fc\u00dfe"), "03"])],
                                      locale="German")
        self.assertRegex(out, r'(?m)^\d\d:\d\d:\d\d\.\d{3}  eth0  198\.18\.0\.1:\d+  ttl 1  14 Bytes  zugestellt  '
                              r'"Gr\u00fc\u00dfe"$')
        self.assertRegex(out, r"(?m)  1 Bytes  verworfen: nicht von echocaster: falsches Startbyte  \[03\]$")
        self.assertIn("198.18.0.1 auf eth0: 2 Datagramme, 1 zugestellt, 1 verworfen (1 nicht von echocaster: "
                      "falsches Startbyte), l\u00e4ngste Pause ", out)

    def test_version_and_a_console_that_waits_for_a_key(self):
        self.assertEqual(self.probe(2, "--version"), (EXIT_OK, "echoprobe %s\n" % VERSION))
        with tempfile.TemporaryFile() as out:
            process = self.lan.start(2, "echoprobe", "status", "--pause", stdin=subprocess.PIPE, stdout=out)

            def output():
                out.seek(0)
                return out.read().decode("utf-8").replace("\r\n", "\n")

            self.assertTrue(until(lambda: "Press any key" in output(), 60), output())
            self.assertTrue(output().endswith("No problem found.\n\nPress any key to close."), output())
            time.sleep(1)
            self.assertIsNone(process.poll(), "echoprobe did not wait for a key")
            process.stdin.write(b"x")
            process.stdin.close()
            self.assertEqual(process.wait(timeout=30), EXIT_OK, output())


if __name__ == "__main__":
    unittest.main(verbosity=2)
