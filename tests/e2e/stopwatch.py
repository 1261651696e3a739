"""Drives stopwatch on a virtual LAN: numbered messages with time stamps written into a mailslot
on one PC, and what arrives in mailslots and on the wire elsewhere, gathered as it comes."""
import itertools
import string
import subprocess
import tempfile
import threading
import time

from .constants import PORT
from .lan import WINE_RUN, address
from .output import Lines

_TAGS = ("".join(pair) for pair in itertools.product(string.ascii_uppercase, repeat=2))


class Arrival:
    __slots__ = ("seq", "size", "intact", "time")

    def __init__(self, seq, size, intact, time_):
        self.seq, self.size, self.intact, self.time = seq, size, intact, time_


class StopwatchError(RuntimeError):
    def __init__(self, code):
        super().__init__("stopwatch could not start: error %s" % code)
        self.code = code


class Feed:
    """The output of a running 'stopwatch collect' or 'stopwatch wire', read on as it comes into
    arrivals by run tag (and, for wire, by port)."""

    def __init__(self, process):
        self.process, self.error = process, None
        self.by_tag, self.count, self.last = {}, 0, time.monotonic()
        self.lock, self.started = threading.Lock(), threading.Event()
        Lines(process).follow(self._take)

    def _take(self, line):
        fields = line.split()
        if fields and fields[0] in ("listening", "error"):
            self.error = fields[1] if fields[0] == "error" else None
            self.started.set()
        elif len(fields) == 5 and fields[0] == "m":
            self._add(None, fields[1], int(fields[2]), fields[3] == "1", int(fields[4]))
        elif len(fields) == 4 and fields[0] == "d":
            self._add(fields[1], fields[2], None, True, int(fields[3]))

    def _add(self, port, ident, size, intact, stamp):
        if len(ident) != 10 or not ident[2:].isdigit():
            ident = "??00000000"
        with self.lock:
            self.by_tag.setdefault((port, ident[:2]), []).append(Arrival(int(ident[2:]), size, intact, stamp))
            self.count, self.last = self.count + 1, time.monotonic()

    def wait_ready(self, timeout=60):
        if not self.started.wait(timeout):
            raise StopwatchError("none within %d s" % timeout)
        if self.error is not None:
            raise StopwatchError(self.error)

    def arrivals(self, tag, port=None):
        with self.lock:
            return list(self.by_tag.get((port, tag), []))


class Writes:
    """What one 'stopwatch write' run wrote: the counter value of each write by number."""

    def __init__(self, tag, output):
        self.tag, self.times, self.failed, self.freq, self.seconds = tag, {}, 0, 10 ** 7, 0.0
        for line in output.splitlines():
            fields = line.split()
            if fields[:1] == ["w"]:
                self.times[int(fields[1])] = int(fields[2])
            elif fields[:1] == ["e"]:
                self.failed += 1
            elif fields[:1] == ["freq"]:
                self.freq = int(fields[1])
            elif fields[:1] == ["done"]:
                self.seconds = float(fields[2])

    def rate(self):
        return len(self.times) / self.seconds if self.seconds else float("inf")


def collector(lan, host, slot):
    """What arrives in the mailslot on a PC, once it is made."""
    feed = Feed(lan.start(host, "stopwatch", "collect", slot, stdin=subprocess.PIPE))
    feed.wait_ready()
    return feed


def wire(lan, host, *ports):
    """What arrives on the wire at a PC on the ports (default: the programs' port), once it listens."""
    feed = Feed(lan.start(host, "stopwatch", "wire", address(host), *[str(p) for p in ports or (PORT,)],
                          stdin=subprocess.PIPE))
    feed.wait_ready()
    return feed


class Writer:
    """A 'stopwatch write' under a new tag, running until finished or stopped."""

    def __init__(self, lan, host, slot, count, size, rate):
        self.tag, self.output = next(_TAGS), tempfile.TemporaryFile()
        self.timeout = 120 + (count / rate if rate else 0)
        self.process = lan.popen(host, [WINE_RUN, lan.exe("stopwatch"), "write", slot, str(count), str(size),
                                        str(rate), self.tag], stdout=self.output)

    def finish(self):
        code = self.process.wait(timeout=self.timeout)
        self.output.seek(0)
        text = self.output.read().decode("ascii", "replace")
        if code != 0:
            raise RuntimeError("stopwatch write failed (%d): %s" % (code, text))
        return Writes(self.tag, text)

    def stop(self):
        self.process.kill()
        self.process.wait()


def write(lan, host, slot, count, size, rate):
    """Writes count messages of size bytes, rate per second (0: at full speed), under a new tag."""
    return Writer(lan, host, slot, count, size, rate).finish()


def linux_pid(lan, host, exe):
    """The Linux process that runs a Windows program on a PC (the first, where several do)."""
    pids = lan.pids(host, exe)
    if not pids:
        raise RuntimeError("%s not running on PC %d" % (exe, host))
    return min(pids, key=int)


def private_bytes(pid):
    """Private memory of the process as Linux counts it (resident and swapped)."""
    total = 0
    for line in open("/proc/%s/smaps_rollup" % pid):
        if line.startswith(("Private_Clean:", "Private_Dirty:", "Swap:")):
            total += int(line.split()[1]) * 1024
    return total


def describe(arrivals, count):
    """How arrivals differ from the messages 0..count-1, each once, in order and intact."""
    seqs = [a.seq for a in arrivals]
    missing = sorted(set(range(count)) - set(seqs))
    disorder = next((i for i in range(1, len(seqs)) if seqs[i] <= seqs[i - 1]), None)
    return "%d of %d arrived; %d missing (first %s); %s; %d damaged" % (
        len(seqs), count, len(missing), missing[0] if missing else "-",
        "in order" if disorder is None else "out of order at arrival %d" % disorder,
        sum(1 for a in arrivals if not a.intact))


def complete_in_order(arrivals, count, size=None):
    """True when the arrivals are the messages 0..count-1, each once, in order and intact."""
    return ([a.seq for a in arrivals] == list(range(count)) and all(a.intact for a in arrivals)
            and (size is None or all(a.size == size for a in arrivals)))
