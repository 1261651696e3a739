"""The hall at a glance, on a virtual LAN of six PCs, each with a computer name of its own: PC 1
operates (echocaster, and echoprobe hall), PCs 2 to 6 follow (echopoint). The faults: PC 3 drops
the texts' port on its LAN (a filter in its namespace), PC 4's echopoint listens on a virtual adapter
listed before its LAN, which only PC 1 shares (so the question reaches it, the texts do not),
PC 5 has no Cantivo. PC 6, whose Cantivo time-stamps what arrives, takes the flood of questions.
Then the question's rules and a receiver that checks the header.

Under Wine a mailslot whose owner has gone lives on while echopoint holds it open: a PC's
Cantivo stand-in cannot be replaced by another, so PC 6 has the time-stamping one from the start."""
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from tests.e2e import hall, stopwatch
from tests.e2e.cantivo import Cantivo, write
from tests.e2e.constants import GROUP, HEADER, IN_SLOT, LOCALES, OUT_SLOT, PORT
from tests.e2e.lan import address, polled, until
from tests.e2e.lancase import LanCase
from tests.e2e.output import settle
from tests.e2e.program import Program

NAMES = {host: "saal-pc%d" % host for host in range(1, 7)}
FOLLOWERS = (2, 3, 4, 5, 6)
FLOODED = 6
VIRTUAL = "10.88.0.%d"  # the network of PC 4's first adapter, which PC 1 shares
EXIT_OK, EXIT_PROBLEM = 0, 1
FILTER = b"""table inet hall {
  chain incoming {
    type filter hook input priority 0;
    iifname "eth0" udp dport %d drop
  }
}
""" % PORT
MALFORMED, VALID, CHUNKS = 100000, 10000, 100
STREAM_RATE, STREAM_SECONDS = 50, 30  # about as long as the flood


def rows(output):
    """hall's rows: each PC's name with the lines below it, up to the next row."""
    found, current = {}, None
    for line in output.splitlines():
        m = re.match(r"^(SAAL-PC\d)  ", line)
        if m:
            current = found.setdefault(m.group(1), [])
        elif not line.startswith("  "):
            current = None
        if current is not None:
            current.append(line)
    return {name: " ".join(" ".join(lines).split()) for name, lines in found.items()}


def flat(text):
    return " ".join(text.split())


class Hall(LanCase):
    NAME, PCS, LAN = "e2ehal", len(NAMES), {"windows": [], "names": NAMES}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.virtual_network()
        with concurrent.futures.ThreadPoolExecutor() as pool:  # the PCs boot side by side
            list(pool.map(cls.lan.prepare, NAMES))
        cls.cantivo = {host: Cantivo(cls.lan, host) for host in (2, 3, 4)}
        cls.collect = stopwatch.collector(cls.lan, FLOODED, IN_SLOT)
        cls.receivers = {host: Program(cls.lan, host, "echopoint") for host in FOLLOWERS}
        cls.sender = Program(cls.lan, 1, "echocaster")
        for program in list(cls.receivers.values()) + [cls.sender]:
            program.expect_window(180)

    @classmethod
    def tearDownClass(cls):
        for program in list(cls.receivers.values()) + [cls.sender]:
            program.kill()

    @classmethod
    def virtual_network(cls):
        """A second switch for PC 1 and PC 4; on PC 4 its adapter comes before the LAN's, which is
        plugged in anew after it (the system numbers adapters in the order they come)."""
        sw = cls.lan.name + "-sw"
        subprocess.run(["ip", "-n", sw, "link", "add", "br1", "type", "bridge"], check=True)
        subprocess.run(["ip", "-n", sw, "link", "set", "br1", "type", "bridge", "mcast_snooping", "0"], check=True)
        subprocess.run(["ip", "-n", sw, "link", "set", "br1", "up"], check=True)
        for host in (1, 4):
            ns, port = cls.lan.namespace(host), "%s-v%d" % (cls.lan.name, host)
            subprocess.run(["ip", "link", "add", port, "netns", sw, "type", "veth", "peer", "name", "virt0", "netns", ns],
                           check=True)
            subprocess.run(["ip", "-n", sw, "link", "set", port, "master", "br1", "up"], check=True)
            cls.lan.ip(host, "addr", "add", VIRTUAL % host + "/24", "dev", "virt0")
            cls.lan.ip(host, "link", "set", "virt0", "up")
        port = "%s-r4" % cls.lan.name
        cls.lan.ip(4, "link", "del", "eth0")
        subprocess.run(["ip", "link", "add", port, "netns", sw, "type", "veth", "peer", "name", "eth0", "netns",
                        cls.lan.namespace(4)], check=True)
        subprocess.run(["ip", "-n", sw, "link", "set", port, "master", "br0", "up"], check=True)
        cls.lan.ip(4, "addr", "add", address(4) + "/24", "dev", "eth0")
        cls.lan.ip(4, "link", "set", "eth0", "up")
        cls.lan.ip(4, "route", "add", "224.0.0.0/4", "dev", "eth0")

    # Helpers ---------------------------------------------------------------------------------

    def probe(self, host, *args, locale="English"):
        code, out = self.lan.wine(host, self.lan.exe("echoprobe"), *args, timeout=120,
                                  env=dict(os.environ, LC_ALL=LOCALES[locale]))
        return code, out.replace("\r\n", "\n")

    def hall_until(self, code, locale="English", tries=3):
        """hall on PC 1, asked again (an answer late on a busy machine) until it exits with code."""
        for _ in range(tries):
            got, out = self.probe(1, "hall", locale=locale)
            if got == code:
                break
        return got, out

    def nft(self, host, script):
        subprocess.run(["ip", "netns", "exec", self.lan.namespace(host), "nft", "-f", "-"], input=script, check=True)

    def texts(self, count, hosts):
        """Writes count texts on the operated PC; waits until each stand-in on hosts has them."""
        sent = ["page %d of %s" % (n, time.time()) for n in range(count)]
        write(self.lan, 1, sent)
        for host in hosts:
            self.assertEqual(self.cantivo[host].texts(count, 30), sent, "PC %d" % host)

    def answer(self, host, to=None):
        """The answer of the echopoint on host to a question from PC 1 (None: none came)."""
        found = [a for _, a in hall.ask(self.lan, 1, to or address(host))]
        return found[0] if found else None

    # The hall ----------------------------------------------------------------------------------

    def test_1_the_hall_shows_which_pcs_follow_and_why_one_does_not(self):
        time.sleep(6)  # every echopoint has listened for a while when the texts come
        self.texts(3, (2, 3))
        code, out = self.probe(1, "hall")  # PC 3 answers now, so it is remembered
        self.assertEqual(code, EXIT_PROBLEM, out)
        self.assertIn("SAAL-PC3", rows(out))

        self.nft(3, FILTER)
        self.texts(2, (2,))
        self.assertTrue(self.cantivo[3].silent(1), "PC 3 heard through its filter")
        for locale, expected, tail in (
                ("English", {
                    "SAAL-PC2": ["SAAL-PC2 198.18.0.2 echopoint ", " listens on 198.18.0.2 (eth0) since ",
                                 "5 delivered, 0 dropped Cantivo listens"],
                    "SAAL-PC3": ["SAAL-PC3 not answering PROBLEM: it did not answer; it last answered at "],
                    "SAAL-PC4": ["SAAL-PC4 10.88.0.4 echopoint ", "listens on 10.88.0.4 (virt0) since ", "no text yet",
                                 "PROBLEM: it has heard nothing since its echopoint started listening at ",
                                 "It listens on 10.88.0.4 (virt0): if that is not the hall's network, disable that "
                                 "adapter"],
                    "SAAL-PC5": ["SAAL-PC5 198.18.0.5 echopoint ", "5 delivered, 0 dropped",
                                 "PROBLEM: Cantivo does not run there, or does not listen (its mailslot "
                                 "Cantivo\\Messages is missing), so the texts go nowhere: start Cantivo on that PC."],
                    "SAAL-PC6": ["SAAL-PC6 198.18.0.6 echopoint ", "5 delivered, 0 dropped Cantivo listens"]},
                 ["Texts come from 198.18.0.1 (this PC), the last at ", "4 PCs answered, 1 did not; 3 problems found."]),
                ("German", {
                    "SAAL-PC2": ["horcht auf 198.18.0.2 (eth0) seit ", "5 zugestellt, 0 verworfen Cantivo wartet"],
                    "SAAL-PC3": ["SAAL-PC3 antwortet nicht PROBLEM: er hat nicht geantwortet"],
                    "SAAL-PC4": ["horcht auf 10.88.0.4 (virt0) seit ", "PROBLEM: er hat nichts geh\u00f6rt"],
                    "SAAL-PC5": ["PROBLEM: Cantivo l\u00e4uft dort nicht oder wartet nicht"],
                    "SAAL-PC6": ["5 zugestellt, 0 verworfen Cantivo wartet"]},
                 ["Texte kommen von 198.18.0.1 (dieser PC), der letzte um ",
                  "4 PCs haben geantwortet, 1 nicht; 3 Probleme gefunden."])):
            with self.subTest(locale=locale):
                code, out = self.probe(1, "hall", locale=locale)
                self.assertEqual(code, EXIT_PROBLEM, out)
                found = rows(out)
                self.assertEqual(sorted(found), sorted(expected), out)
                for name, parts in expected.items():
                    for part in parts:
                        self.assertIn(part, found[name], out)
                    self.assertEqual(found[name].count("PROBLEM"), 0 if name in ("SAAL-PC2", "SAAL-PC6") else 1, out)
                for part in tail:
                    self.assertIn(part, flat(out))

        with self.subTest("status on PC 3"):
            self.texts(1, (2,))  # the others hear on; PC 3's last text is older now by the time of the looks
            code, out = self.probe(3, "status", "--role", "follows")
            self.assertEqual(code, EXIT_PROBLEM, out)
            self.assertNotIn("No problem found", out)
            self.assertRegex(flat(out), r"last text PROBLEM: at \d\d:\d\d:\d\d \(\d+ s ago\) from 198\.18\.0\.1, while "
                                        r"other PCs heard texts until \d\d:\d\d:\d\d: the texts do not reach this PC")

        # The faults removed: the filter goes, PC 4's virtual adapter loses its address (echopoint
        # moves to the LAN), Cantivo starts on PC 5.
        self.nft(3, b"delete table inet hall\n")
        self.lan.ip(4, "addr", "del", VIRTUAL % 4 + "/24", "dev", "virt0")
        self.cantivo[5] = Cantivo(self.lan, 5)
        moved = polled(lambda: self.answer(4), lambda a: a and a["listening"]["address"] == address(4), 30)
        self.assertEqual(moved and moved["listening"]["address"], address(4), moved)
        time.sleep(6)  # PC 4's echopoint has listened on the LAN for a while when the texts come
        self.texts(2, (2, 3, 4, 5))
        code, out = self.hall_until(EXIT_OK)
        self.assertEqual(code, EXIT_OK, out)
        self.assertEqual(sorted(rows(out)), ["SAAL-PC%d" % h for h in FOLLOWERS], out)
        self.assertNotIn("PROBLEM", out)
        self.assertIn("listens on 198.18.0.4 (eth0) since ", flat(out))
        self.assertIn("5 PCs answered; no problem found.", flat(out))

    def test_2_a_question_from_outside_the_subnets_or_from_the_texts_port_gets_no_answer(self):
        self.lan.ip(1, "addr", "add", "10.99.0.1/24", "dev", "eth0")
        self.addCleanup(self.lan.ip, 1, "addr", "del", "10.99.0.1/24", "dev", "eth0")
        before = self.answer(2)["questions"]
        cases = [  # the asker's address and port, where it asks, whether it is answered
            ("10.99.0.1", 0, address(2), False),
            ("10.99.0.1", 0, GROUP, False),
            (address(1), PORT, address(2), False),
            (address(1), PORT, GROUP, False),
            (address(1), 0, address(2), True),
        ]
        for local, port, to, answered in cases:
            with self.subTest(asker="%s:%d" % (local, port), to=to):
                time.sleep(1.1)  # each asker is answered once a second at most
                found = [a for sender, a in hall.ask(self.lan, 1, to, port=port, local=local) if sender == address(2)]
                self.assertEqual(len(found), 1 if answered else 0, found)
        # Every question reached echopoint: it heard them and did not answer.
        self.assertEqual(self.answer(2)["questions"], before + len(cases) + 1)

    def test_3_a_receiver_that_checks_the_header_drops_every_question_and_answer(self):
        port = 19152
        slot = Cantivo(self.lan, 5, "Hall\\Relay")
        relay = self.lan.start(5, "relayrecv", address(5), str(port), "Hall\\Relay", str(1 << 20))
        self.addCleanup(slot.leave)
        self.addCleanup(relay.kill)
        time.sleep(2)  # until it has bound
        question = hall.question(7).hex()
        answer = (b"ECHA\x01\x00\x00\x00\x07" + bytes([3, 0, 3]) + b"PC2").hex()
        hall.send(self.lan, 1, address(5), port, [question, answer, question, (HEADER + b"marker").hex()])
        self.assertEqual(slot.texts(2, 20), ["marker"])

    def drain(self):
        """Reads what the other PCs' Cantivo stand-ins print until the test ends: a stand-in whose
        output nobody reads stops reading its mailslot, and its echopoint then waits in a write."""
        stop = threading.Event()
        self.addCleanup(stop.set)
        for cantivo in self.cantivo.values():
            cantivo.follow(lambda line: None, until=stop)

    def test_4_a_flood_of_questions_costs_no_text(self):
        self.drain()
        pid = stopwatch.linux_pid(self.lan, FLOODED, "echopoint")
        before, others = figures(pid), len(self.collect.arrivals("??"))  # texts that are not the stopwatch's
        writer = stopwatch.Writer(self.lan, 1, OUT_SLOT, STREAM_RATE * STREAM_SECONDS, 64, STREAM_RATE)
        flood = hall.flood(self.lan, 5, address(FLOODED), MALFORMED, VALID, CHUNKS, 11)
        started = time.time()
        for chunk in range(CHUNKS):  # each chunk at full speed, the next once echopoint has taken it
            self.assertEqual(flood.next(60), "sent %d" % chunk)
            self.assertTrue(until(lambda: len(self.collect.arrivals("hq")) > chunk, 60),
                            "chunk %d: %s" % (chunk, stopwatch.describe(self.collect.arrivals("hq"), chunk + 1)))
            flood.process.stdin.write(b"\n")
            flood.process.stdin.flush()
        flood.process.stdin.close()
        seconds = time.time() - started
        writes = writer.finish()
        settle([self.collect], writes.tag, len(writes.times))
        after = figures(pid)
        arrivals = self.collect.arrivals(writes.tag)
        latencies = sorted((a.time - writes.times[a.seq]) * 1000 / writes.freq for a in arrivals)
        answer = self.answer(FLOODED)
        # Printed, not judged: the machine is shared. echopoint counts as questions the datagrams that
        # start as one does; the broken ones that start otherwise it drops as it drops any other.
        print("\n%d malformed and %d valid questions in %.0f s during a stream of %d texts/s: echopoint's CPU "
              "%.2f s, private bytes %.1f -> %.1f MB; latency p50 %.2f ms, p99 %.2f ms; it heard %d questions, "
              "answered %d and dropped %d other datagrams"
              % (MALFORMED, VALID, seconds, STREAM_RATE, after[0] - before[0], before[1] / 2 ** 20, after[1] / 2 ** 20,
                 latencies[len(latencies) // 2], latencies[len(latencies) * 99 // 100], answer["questions"],
                 answer["answered"], sum(answer.get("dropped", {}).values())), file=sys.stderr)
        self.assertTrue(stopwatch.complete_in_order(arrivals, len(writes.times), 64),
                        stopwatch.describe(arrivals, len(writes.times)))
        self.assertTrue(stopwatch.complete_in_order(self.collect.arrivals("hq"), CHUNKS))
        self.assertEqual(len(self.collect.arrivals("??")), others, "something else than a text reached Cantivo")


    def test_5_watch_asks_again_until_a_key_is_pressed(self):
        with tempfile.TemporaryFile() as out:
            process = self.lan.start(1, "echoprobe", "hall", "--watch", stdin=subprocess.PIPE, stdout=out,
                                     env=dict(os.environ, LC_ALL=LOCALES["English"]))

            def rounds():
                out.seek(0)
                return out.read().decode("utf-8", "replace").count("asked again every 2 s; press a key to end.")

            self.assertTrue(until(lambda: rounds() >= 2, 60), rounds())
            self.assertIsNone(process.poll(), "hall --watch ended by itself")
            process.stdin.write(b"x")
            process.stdin.close()
            self.assertIn(process.wait(timeout=30), (EXIT_OK, EXIT_PROBLEM))
            out.seek(0)
            self.assertIn("SAAL-PC2  198.18.0.2  echopoint", out.read().decode("utf-8", "replace"))


def figures(pid):
    """A process's CPU seconds and private bytes."""
    fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), stopwatch.private_bytes(pid)


if __name__ == "__main__":
    unittest.main(verbosity=2)
