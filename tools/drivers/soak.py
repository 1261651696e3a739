"""A hall's day, walked end to end on a virtual LAN with the real setup and programs, and judged
by its own figures.

PC 1 operates Cantivo (echocaster), PC 2 does both, PCs 3 and 4 follow (echopoint); PC 5 only
listens on the wire. The day: the older setup installed silently with each PC's role; logon, with
PC 3's network coming up after its echopoint started; the first half of the service (PC 3's LAN
cable out for 10 s while its Wi-Fi stays up; the operator opens the settings dialog and presses
OK); a session end on PC 1 with the dialog open; the newer setup over it on every PC and a new
logon on PC 1; the second half (echopoint on PC 4 ended and started again; the dialog's OK once
more); the end of the day, a session end for every program.

Every text carries its number. A text written at time t is expected on a PC unless the PC could
not hear it then: t within a window in which its LAN address was away or its echopoint was not
running, widened by IN_FLIGHT before the window and FOLLOW after it (the time a PC has to hear
again). Texts written after the session end on PC 1 began are not sent at all.

    soak.py [--short] [--texts N] [--minutes M] [--seed S]

Exit code 0: nothing lost on a PC while it could hear, nothing twice, nothing out of order, no
crash, no box; 1: the goal was missed; 2: a step of the day could not be taken."""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from tests.e2e import cantivo, settingsfile, setups, wire
from tests.e2e.constants import (BM_CLICK, DIALOG, HEADER, IDM_BTNCLOSE, IDM_EINSTELLUNGEN1, RECEIVER, SENDER,
                                 WINDOW, WM_COMMAND)
from tests.e2e.lan import BUILD, WINE_RUN, Lan, address, lan_name, until
from tests.e2e.output import settle
from tests.e2e.program import TRAIL_DEBUG, Program, listening
from tests.e2e.setups import OLDER

IN_FLIGHT, FOLLOW, GAP = 1.0, 5.0, 10.0
OK_BUTTON = 7  # the dialog's OK in wininspect's list of its children
ROLES = {1: ("operates", ["echocaster"]), 2: ("both", ["echocaster", "echopoint"]),
         3: ("follows", ["echopoint"]), 4: ("follows", ["echopoint"])}
WIRE = 5
TRAIL_FILE_BYTES = 256 * 1024  # a trail file's bound; the one before it is kept beside it
WIFI = "10.78.0.3/24"
SEQ = re.compile(r' Seq="(\d+)"')
CRASH = re.compile(r"^wine: Unhandled", re.M)
# What the prefixes need for the day: the firewall's stand-in, no Linux menu entries, a crash
# that ends the program instead of waiting in a dialog, Wine's own frame for the dialog.
REGISTRY = """Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Wine\\DllOverrides]
"netsh.exe"="native"
"winemenubuilder.exe"=""

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]
"Managed"="N"
"""
WORDS = ("Willkommen zum Gottesdienst", "Lied 312, Strophen 1–3", "Bitte erheben Sie sich", "Psalm 23",
         "Lesung aus dem Römerbrief", "Kollekte für die Jugendarbeit", "„Großer Gott, wir loben dich“",
         "Kaffee und Kuchen im Gemeindesaal", "Gebet", "Abkündigungen", "Segen", "Grüße an die Ökumene")


def now():
    return time.monotonic()


def say(text):
    print("%7.1f s  %s" % (now() - STARTED, text), flush=True)


STARTED = now()


class StepFailed(Exception):
    pass


def configuration(build):
    """The setup and what builds an older one, from the environment or the build's cache."""
    missing = setups.configuration(build)
    if missing:
        raise StepFailed("build the setup first (tools/installer): missing %s" % ", ".join(missing))


# The service -----------------------------------------------------------------------------------

def texts(rng, first, count):
    """Page changes and messages as Cantivo writes them, numbered from first."""
    out = []
    page = 1
    for seq in range(first, first + count):
        kind = rng.random()
        if kind < 0.7:
            page = max(1, page + rng.choice((1, 1, 1, 2, -1)))
            out.append('<CVAction Name="Presenter.SetPage" Page="%d" Seq="%d"/>' % (page, seq))
        elif kind < 0.98:
            out.append('<Message Text="%s" Seq="%d"/>' % (rng.choice(WORDS), seq))
        else:  # a long announcement
            out.append('<Message Text="%s" Seq="%d"/>' % (" ".join(rng.choice(WORDS) for _ in range(80)), seq))
    return out


def pace(rng, count, seconds):
    """When each text is written, in seconds from the start: a steady flow, and three in ten of them
    in bursts of 10 to 40 at once (a presentation loaded, pages clicked through)."""
    bursts, left = [], count * 3 // 10
    while left > 0:
        size = min(left, rng.randint(10, 40))
        bursts.append(size)
        left -= size
    offsets = [rng.uniform(0, seconds) for _ in range(count - sum(bursts))]
    for size in bursts:
        at = rng.uniform(0, seconds * 0.97)
        offsets += [at + i * 0.002 for i in range(size)]
    return sorted(offsets)


class Writer:
    """Cantivo on PC 1: writes the planned texts into echocaster's mailslot at their times, until
    the plan ends or it is stopped. Records when each text was handed over."""

    def __init__(self, lan, plan, log):
        self.plan, self.sent, self.stopped = plan, {}, threading.Event()
        self.process = cantivo.writer(lan, 1, stderr=log)
        self.begun = now()
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        for offset, seq, text in self.plan:
            delay = self.begun + offset - now()
            if self.stopped.wait(max(0.0, delay)):
                break
            self.sent[seq] = (now(), text)
            self.process.stdin.write(text.encode("utf-8") + b"\n")
            self.process.stdin.flush()

    def stop(self, finished):
        """Ends the writer once its plan is written (finished), or at once."""
        if not finished:
            self.stopped.set()
        self.thread.join()
        self.process.stdin.close()
        self.process.wait(timeout=60)


class Arrivals:
    """What reaches one place, a Cantivo stand-in's mailslot or the wire, as it comes (the lines of
    its listener, decoded): (time, number, text) per arrival; number -1 and text None for what is
    no text of the day."""

    def __init__(self, lines, decode):
        self.decode, self.items, self.last = decode, [], now()
        self.ready = threading.Event()
        lines.follow(self._take)

    def _take(self, line):
        if line.startswith(("listening", "ready")):
            self.ready.set()
            return
        text = self.decode(line)
        found = SEQ.search(text) if text is not None else None
        self.items.append((now(), int(found.group(1)) if found else -1, text))
        self.last = now()


def from_mailslot(line):
    """A line of 'standin listen': COUNT HEX TEXT; the text in the ANSI code page (None for a
    failed read)."""
    parts = line.split(" ", 2)
    try:
        return bytes.fromhex(parts[1]).decode("cp1252", "replace") if parts[0].isdigit() else None
    except (IndexError, ValueError):
        return None


def from_wire(line):
    """A line of the wire listener: TTL HEX of the datagram; the text after its header."""
    try:
        return bytes.fromhex(line.split()[1])[len(HEADER):].decode("utf-8", "replace")
    except (IndexError, ValueError):
        return None


# The PCs -----------------------------------------------------------------------------------------

class Hall:
    """The PCs: their LAN, Wine's output per PC, when each could not hear, which programs should
    run, the crashes and boxes seen, the addresses each echopoint listened on."""

    def __init__(self, build, scratch):
        self.scratch = scratch
        self.lan = Lan(lan_name("soak"), WIRE, build, windows=list(ROLES))
        self.logs = {host: os.path.join(scratch, "pc%d-wine.log" % host) for host in ROLES}
        self.away = {host: [] for host in ROLES}  # [start, end]: the PC could not hear
        self.expected_running, self.generation = {host: set() for host in ROLES}, 0
        self.crashes = {host: [] for host in ROLES}
        self.boxes = {host: set() for host in ROLES}
        self.listened = {host: [] for host in ROLES}  # (time, address) from echopoint's debug trail
        self.watching = threading.Event()
        self.lock = threading.Lock()

    # Running programs, crashes, boxes ------------------------------------------------------------

    def running(self, host):
        """The programs of ours that run on the PC."""
        return {program for program in WINDOW if self.lan.pids(host, program)}

    def expect(self, host, program, running):
        """Tells the watch whether the program should run; before ending it, after starting it."""
        with self.lock:
            (self.expected_running[host].add if running else self.expected_running[host].discard)(program)
            self.generation += 1

    def watch(self):
        """Counts a program that ended while nobody ended it as a crash."""
        while not self.watching.wait(2):
            for host in ROLES:
                with self.lock:
                    expected, generation = set(self.expected_running[host]), self.generation
                gone = expected - self.running(host)
                with self.lock:
                    if gone and generation == self.generation:
                        for program in gone:
                            self.crashes[host].append("%s ended by itself at %.1f s" % (program, now() - STARTED))
                            self.expected_running[host].discard(program)
                            say("PC %d: %s ended by itself" % (host, program))

    def follow_trails(self):
        """Notes when each echopoint says it listens on an address (its debug trail in the log)."""
        read = {host: 0 for host in ROLES}
        while not self.watching.wait(0.5):
            for host in ROLES:
                with open(self.logs[host], "rb") as f:
                    f.seek(read[host])
                    chunk = f.read()
                end = chunk.rfind(b"\n") + 1
                read[host] += end
                for bound in listening(chunk[:end].decode("latin-1")):
                    self.listened[host].append((now(), bound))

    def look_at_boxes(self):
        for host, boxes in self.each(self.lan.boxes).items():
            for box in boxes:
                if box not in self.boxes[host]:
                    say("PC %d shows a box: %s" % (host, " | ".join(box)))
                self.boxes[host].add(box)

    def wine_crashes(self, host):
        with open(self.logs[host], "rb") as f:
            return CRASH.findall(f.read().decode("latin-1"))

    # Steps ----------------------------------------------------------------------------------------

    def wine_logged(self, host, *argv, timeout=180):
        """A Windows command line on a PC with Wine's output (and the programs it starts) in the
        PC's log; returns its exit code."""
        env = dict(os.environ, WINEDEBUG=TRAIL_DEBUG)
        with open(self.logs[host], "ab") as log:
            return subprocess.run(self.lan.command(host, [WINE_RUN] + list(argv)), env=env,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log, timeout=timeout).returncode

    def prepare(self):
        registry = os.path.join(self.scratch, "day.reg")
        with open(registry, "w", encoding="utf-16") as f:
            f.write(REGISTRY.replace("\n", "\r\n"))
        for host in ROLES:
            setups.install_netsh_standin(self.lan, host, os.environ["CV_NETSH_STANDIN"], override=False)
            open(self.logs[host], "wb").close()
        self.each(lambda host: self.lan.wine(host, "regedit", "/S", "Z:" + registry.replace("/", "\\")))
        # PC 3 has Wi-Fi beside its LAN: an adapter that stays up, on which no sender is heard.
        self.lan.ip(3, "link", "add", "wifi", "type", "veth", "peer", "name", "wifip")
        self.lan.ip(3, "link", "set", "wifip", "up")
        self.lan.ip(3, "link", "set", "wifi", "up")

    def each(self, step, hosts=ROLES):
        """Runs step(host) for the PCs at once; returns their results by PC."""
        results, threads = {}, []
        for host in hosts:
            thread = threading.Thread(target=lambda h=host: results.__setitem__(h, step(h)))
            thread.start()
            threads.append(thread)
        for thread in threads:
            thread.join()
        return results

    def install(self, setup, what, roles=True):
        """Runs the setup silently on every PC, with the PC's role or keeping the installed one."""
        role = (lambda host: ["/ROLE=" + ROLES[host][0]]) if roles else (lambda host: [])
        codes = self.each(lambda host: self.wine_logged(host, setup, "/S", *role(host)))
        say("%s: exit codes %s" % (what, ", ".join("PC %d %d" % item for item in sorted(codes.items()))))
        if any(codes.values()):
            raise StepFailed("%s failed: %s" % (what, codes))

    def logon(self, hosts):
        """A new logon: a fresh wineserver, and wineboot runs the Run entries."""
        for host in hosts:
            subprocess.run(self.lan.command(host, ["wineserver", "-k"]), check=False)
        self.each(lambda host: self.wine_logged(host, "wineboot"), hosts)
        self.wait_programs(hosts, "logon")

    def wait_programs(self, hosts, when):
        for host in hosts:
            for program in ROLES[host][1]:
                if not self.lan.wait_window(host, WINDOW[program], 90):
                    raise StepFailed("%s: %s shows no window on PC %d" % (when, program, host))
                missing = cantivo.slot_missing(self.lan, host, timeout=90) if program == "echocaster" else None
                if missing:
                    raise StepFailed("%s: echocaster's mailslot is missing on PC %d (%s)" % (when, host, missing))
                self.expect(host, program, True)

    def begin_away(self, host):
        self.away[host].append([now(), None])

    def end_away(self, host):
        self.away[host][-1][1] = now()

    def settings_dialog(self, then):
        self.lan.post(1, SENDER, WM_COMMAND, IDM_EINSTELLUNGEN1)
        if not self.lan.wait_visible(1, DIALOG, 30):
            raise StepFailed("the settings dialog did not open")
        then()

    def press_ok(self):
        self.lan.run(1, "wininspect", "child-send", DIALOG, str(OK_BUTTON), str(BM_CLICK))
        if not until(lambda: not self.lan.window_visible(1, DIALOG), 30):
            raise StepFailed("the settings dialog stayed open after OK")

    def end_session(self, host, program):
        """Ends the session for the program as Windows does (its answers printed)."""
        self.expect(host, program, False)
        code, out = self.lan.run(host, "wininspect", "end-session", WINDOW[program])
        ended = code == 0 and out.strip() == "1"
        say("PC %d: session end for %s: %s" % (host, program, "ended" if ended else "exit %d, %r" % (code, out)))


# The judgement -----------------------------------------------------------------------------------

class Row:
    """One place's figures: texts expected there (written while it could hear), delivered, lost,
    twice, out of order, damaged, and delivered though not expected."""

    def __init__(self, name, sent, arrivals, away):
        self.name = name

        def heard(t):
            return not any(a - IN_FLIGHT <= t <= (b if b is not None else float("inf")) + FOLLOW for a, b in away)

        self.expected = {seq for seq, (t, _) in sent.items() if heard(t)}
        seen, highest, self.twice, self.disorder, self.damaged = set(), -1, 0, 0, 0
        for _, seq, text in arrivals:
            if seq not in sent or sent[seq][1] != text:
                self.damaged += 1
            elif seq in seen:
                self.twice += 1
            else:
                self.disorder += seq < highest
                seen.add(seq)
                highest = max(highest, seq)
        self.delivered = len(self.expected & seen)
        self.lost = sorted(self.expected - seen)
        self.extra = len(seen - self.expected)


class Day:
    """The day's steps, in order, on a hall of PCs; what was written when, for the judgement."""

    def __init__(self, hall, args, older):
        self.hall, self.lan, self.args, self.older = hall, hall.lan, args, older
        self.half = args.minutes * 30.0
        self.sent, self.everyone_away, self.restarted = {}, [], []
        self.writer_log = open(os.path.join(hall.scratch, "writer.log"), "ab")
        rng = random.Random(args.seed)
        counts = (args.texts // 2, args.texts - args.texts // 2)
        self.plans = [list(zip(pace(rng, count, self.half), range(first, first + count), texts(rng, first, count)))
                      for first, count in ((0, counts[0]), (counts[0], counts[1]))]

    def walk(self):
        hall = self.hall
        hall.prepare()
        say("a LAN of %d PCs ready" % WIRE)
        hall.install(self.older, "silent install of %s per role" % OLDER)
        threading.Thread(target=hall.follow_trails, daemon=True).start()
        self.lan.ip(3, "addr", "flush", "dev", "eth0")
        hall.begin_away(3)
        hall.logon(list(ROLES))
        say("logon: programs up; PC 3 without an address")
        threading.Thread(target=hall.watch, daemon=True).start()
        self.listen()
        self.service(0, [(0.05, self.network_up), (0.2, self.lan_gap), (0.65, self.dialog_ok),
                         (0.95, self.session_end)])
        self.upgrade()
        self.service(1, [(0.35, self.restart_point), (0.7, self.dialog_ok)])
        settle(list(self.cantivo.values()) + [self.wire], quiet=5.0)
        hall.look_at_boxes()
        self.end_of_day()

    def listen(self):
        """Cantivo's stand-ins on the following PCs, a listener on the wire."""
        self.cantivo = {host: Arrivals(cantivo.Cantivo(self.lan, host, wait=0), from_mailslot) for host in (2, 3, 4)}
        self.wire = Arrivals(wire.listener(self.lan, WIRE, wait=0), from_wire)
        for feed in list(self.cantivo.values()) + [self.wire]:
            if not feed.ready.wait(90):
                raise StepFailed("a stand-in for Cantivo or the wire listener did not start")

    def service(self, half, events):
        """One half of the service; the events at their share of its time, while Cantivo writes."""
        plan = self.plans[half]
        say("%s half of the service: %d texts in %.0f s" % (("first", "second")[half], len(plan), self.half))
        self.writer = Writer(self.lan, plan, self.writer_log)
        for share, event in events:
            delay = self.writer.begun + share * self.half - now()
            if delay > 0:
                time.sleep(delay)
            event()
            self.hall.look_at_boxes()
        self.writer.stop(finished=half == 1)
        self.sent.update(self.writer.sent)

    # The events --------------------------------------------------------------------------------------

    def network_up(self):
        self.lan.ip(3, "addr", "add", address(3) + "/24", "dev", "eth0")
        self.hall.end_away(3)
        time.sleep(1)
        self.lan.ip(3, "addr", "add", WIFI, "dev", "wifi")
        say("PC 3: LAN address up, then Wi-Fi")

    def lan_gap(self):
        # A cable pulled: the link goes down and Windows takes its address away (under Wine a
        # socket goes on hearing on an adapter that only lost its address).
        self.hall.begin_away(3)
        self.lan.ip(3, "link", "set", "eth0", "down")
        self.lan.ip(3, "addr", "del", address(3) + "/24", "dev", "eth0")
        say("PC 3: LAN cable out, its address gone; Wi-Fi stays")
        time.sleep(GAP)
        self.lan.ip(3, "link", "set", "eth0", "up")
        self.lan.route(3, True)
        self.lan.ip(3, "addr", "add", address(3) + "/24", "dev", "eth0")
        self.hall.end_away(3)
        say("PC 3: LAN back with its address")

    def dialog_ok(self):
        self.hall.settings_dialog(self.hall.press_ok)
        say("PC 1: settings dialog opened, OK pressed")

    def session_end(self):
        def end():
            self.everyone_away.append([now(), None])
            self.hall.end_session(1, "echocaster")
            self.writer.stop(finished=False)
            self.everyone_away[-1][1] = now()
        self.hall.settings_dialog(end)
        if not os.path.exists(settingsfile.path(self.lan, 1)):
            raise StepFailed("no settings file on PC 1 after its session end")
        say("PC 1: session ended with the settings dialog open; the service pauses")

    def upgrade(self):
        for host in (2, 3, 4):
            for program in ROLES[host][1]:
                self.hall.expect(host, program, False)
        self.hall.install(os.environ["CV_SETUP"], "silent upgrade to %s" % os.environ["CV_VERSION"], roles=False)
        self.hall.wait_programs([2, 3, 4], "upgrade")
        self.hall.logon([1])
        say("upgrade done; new logon on PC 1")

    def restart_point(self):
        hall = self.hall
        hall.expect(4, "echopoint", False)
        hall.begin_away(4)
        self.lan.post(4, RECEIVER, WM_COMMAND, IDM_BTNCLOSE)
        if not until(lambda: "echopoint" not in hall.running(4), 20):
            hall.crashes[4].append("echopoint did not end within 20 s of Beenden")
        say("PC 4: echopoint ended")
        time.sleep(3)
        installed = "C:\\Program Files\\%s\\echopoint.exe" % os.environ["CV_PRODUCT"]  # as the Start menu does
        program = Program(self.lan, 4, "echopoint", exe=installed, trail=hall.logs[4])
        self.restarted.append(program)
        if not program.wait_window(60):
            raise StepFailed("echopoint on PC 4 did not start again")
        hall.expect(4, "echopoint", True)
        hall.end_away(4)
        say("PC 4: echopoint started again")

    def end_of_day(self):
        say("end of the day: a session end for every program")
        for host, (_, programs) in ROLES.items():
            for program in programs:
                self.hall.end_session(host, program)
        for program in self.restarted:
            code = program.wait(30)
            if code != 0:
                self.hall.crashes[4].append("echopoint ended with exit code %d" % code)

    # The judgement -----------------------------------------------------------------------------------

    def rows(self):
        rows = [Row("PC 1 operates (on the wire)", self.sent, self.wire.items, self.everyone_away)]
        return rows + [Row("PC %d %s" % (host, ROLES[host][0]), self.sent, self.cantivo[host].items,
                           self.everyone_away + self.hall.away[host]) for host in (2, 3, 4)]

    def report(self):
        """Prints the table and what lies behind it; True when the goal was met."""
        rows = self.rows()
        print()
        met = table(rows, self.hall)
        for row in rows:
            if row.lost:
                print("%s lost %s" % (row.name, lost_runs(row, self.sent)))
        for host in ROLES:
            for what in self.hall.crashes[host] + self.hall.wine_crashes(host):
                print("PC %d crash: %s" % (host, what))
            for box in sorted(self.hall.boxes[host]):
                print("PC %d box: %s" % (host, " | ".join(box)))
        for host in (2, 3, 4):
            print("PC %d: echopoint listened on %s" % (host, ", ".join(
                "%s at %.1f s" % (address, t - STARTED) for t, address in self.hall.listened[host]) or "-"))
        return self.trail_files() and met

    def trail_files(self):
        """What each program's trail file per user holds at the day's end (echoprobe log shows it);
        True when each is within its bound and holds the day's session ends and echopoint's bindings."""
        whole = True
        for host, (_, programs) in ROLES.items():
            folder = os.path.join(self.hall.lan.local_app_data(host)[1], "echocaster")
            for program in programs:
                paths = [os.path.join(folder, program + end) for end in (".1.log", ".log")]
                text = b"".join(open(path, "rb").read() for path in paths if os.path.exists(path))
                listening = text.count(b"TCVUDPReceiver: listening on")
                ends = text.count(b"TApplication: the session ends")
                print("PC %d: %s's trail %d bytes, %d lines, %d 'listening on', %d session ends" % (
                    host, program, len(text), text.count(b"\n"), listening, ends))
                if len(text) > 2 * TRAIL_FILE_BYTES or not ends or (program == "echopoint" and not listening):
                    print("PC %d: %s's trail is over its bound or misses the day's events" % (host, program))
                    whole = False
        return whole


def table(rows, hall):
    """The day's figures, one row per place; True when the goal was met."""
    head = ("", "expected", "delivered", "lost", "twice", "out of order", "damaged", "heard while away", "crashes",
            "boxes")
    lines, met = [head], True
    for host, row in zip((1, 2, 3, 4), rows):
        crashes = len(hall.crashes[host]) + len(hall.wine_crashes(host))
        boxes = len(hall.boxes[host])
        lines.append((row.name, len(row.expected), row.delivered, len(row.lost), row.twice, row.disorder, row.damaged,
                      row.extra, crashes, boxes))
        met = met and not (row.lost or row.twice or row.disorder or row.damaged or crashes or boxes)
    widths = [max(len(str(line[i])) for line in lines) for i in range(len(head))]
    for line in lines:
        print("| " + " | ".join(str(v).ljust(w) if i == 0 else str(v).rjust(w)
                                for i, (v, w) in enumerate(zip(line, widths))) + " |")
        if line is head:
            print("| " + " | ".join("-" * w for w in widths) + " |")
    return met


def lost_runs(row, sent):
    """The lost texts as runs of numbers with the time each run was written."""
    runs = []
    for seq in row.lost:
        if runs and runs[-1][1] == seq - 1:
            runs[-1][1] = seq
        else:
            runs.append([seq, seq])
    return ", ".join("%d-%d (written at %.1f s)" % (a, b, sent[a][0] - STARTED) for a, b in runs[:8]) + (
        ", ..." if len(runs) > 8 else "")


def day(args, build, scratch):
    older, _ = setups.build_older_setup(scratch)
    say("older setup %s built" % OLDER)
    hall = Hall(build, scratch)
    try:
        today = Day(hall, args, older)
        today.walk()
        return today.report()
    finally:
        hall.watching.set()
        hall.lan.down()


def main():
    parser = argparse.ArgumentParser(description="A hall's day on a virtual LAN, judged by its own figures.")
    parser.add_argument("--short", action="store_true", help="the short form of the test command")
    parser.add_argument("--texts", type=int, help="texts in the whole service (default 3000, short 400)")
    parser.add_argument("--minutes", type=float, help="the service's length (default 24, short 1.2)")
    parser.add_argument("--seed", type=int, default=18)
    args = parser.parse_args()
    args.texts = args.texts or (400 if args.short else 3000)
    args.minutes = args.minutes or (1.2 if args.short else 24.0)
    build = BUILD
    scratch = tempfile.mkdtemp(prefix="soak-")
    try:
        configuration(build)
        met = day(args, build, scratch)
    except StepFailed as e:
        print("soak: a step of the day could not be taken: %s" % e)
        met = None
    if met:
        shutil.rmtree(scratch, ignore_errors=True)
    else:
        print("Wine's output on each PC and the writer's errors: %s" % scratch)
    print("%s; the day took %.1f min" % ({True: "goal met", False: "goal missed", None: "day not finished"}[met],
                                         (now() - STARTED) / 60))
    sys.exit({True: 0, False: 1, None: 2}[met])


if __name__ == "__main__":
    main()
