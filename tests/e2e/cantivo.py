"""Cantivo's side of the mailslots, played by the stand-in (tools/standin.cpp): texts written into
echocaster's mailslot, and a Cantivo that listens in its own mailslot for what echopoint writes."""
import itertools
import subprocess
import tempfile
import time

from .constants import IN_SLOT, OUT_SLOT
from .lan import polled
from .output import Lines


def slot_missing(lan, host, slot=OUT_SLOT, timeout=60):
    """None once echocaster's mailslot on PC host exists (its window comes a moment before it),
    else what the stand-in said last (exit code and output); nothing is written."""
    code, out = polled(lambda: lan.run(host, "standin", "open", slot), lambda result: result[0] == 0, timeout)
    return None if code == 0 else "standin open %s: exit code %d: %s" % (slot, code, out.strip())


def write(lan, host, texts, slot=OUT_SLOT, wine_output=False):
    """Writes each text as one message, in the ANSI code page as Cantivo does; the stand-in's
    exit code (not 0 when the mailslot is missing) and output, and with wine_output also its
    standard error (its own errors and Wine's)."""
    data = "".join(text + "\n" for text in texts).encode("utf-8")
    return lan.wine(host, lan.exe("standin"), "write", slot, "--utf8", input=data, wine_output=wine_output)


def writer(lan, host, slot=OUT_SLOT, **popen):
    """A stand-in that writes each line of its standard input as one message, until that ends."""
    return lan.start(host, "standin", "write", slot, "--utf8", stdin=subprocess.PIPE, **popen)


def parse(line):
    """A line of the listening stand-in as (size, bytes, text); the bytes are those of the
    message, in the PC's ANSI code page. A failed read has no size and no bytes."""
    size, data, text = (line.split(" ", 2) + ["", ""])[:3]
    if not size.isdigit():
        return None, b"", line
    return int(size), b"" if data == "-" else bytes.fromhex(data), text


class Cantivo(Lines):
    """A stand-in that listens in a mailslot on a PC, one line per message: SIZE HEX TEXT. Waits
    until the mailslot is made unless wait is 0 (the first line is then 'listening ...')."""

    def __init__(self, lan, host, slot=IN_SLOT, wait=60):
        self._errors = tempfile.TemporaryFile()  # Wine's output, shown when it does not start
        super().__init__(lan.start(host, "standin", "listen", slot, stdin=subprocess.PIPE, stderr=self._errors))
        if wait:
            line = self.next(wait)
            if not (line or "").startswith("listening"):
                code = self.process.poll()  # None: it still ran
                self.leave()
                self._errors.seek(0)
                raise RuntimeError("Cantivo's stand-in on PC %d does not listen: %r, exit code %s; standard error:\n%s"
                                   % (host, line, code, self._errors.read().decode("utf-8", "replace")))

    def message(self, timeout=10):
        """The next message as (size, bytes, text), or None when none comes in time."""
        line = self.next(timeout)
        return None if line is None else parse(line)

    def texts(self, count, timeout=10):
        """The texts of the next count messages, fewer when they do not come in time."""
        found = []
        for _ in range(count):
            message = self.message(timeout)
            if message is None:
                break
            found.append(message[2])
        return found

    def leave(self):
        """Cantivo ends at once: its mailslot goes."""
        self.process.kill()
        self.process.wait()

    def close(self, timeout=20):
        """Cantivo ends in its own time."""
        self.process.stdin.close()
        self.process.wait(timeout=timeout)


_sent = itertools.count(1)


def heard_within(lan, cantivo, seconds, host=1):
    """Seconds until a text written into echocaster's mailslot on PC host reaches cantivo, one
    text a second until then, or None."""
    started = time.time()
    while time.time() - started < seconds:
        text = "message %d" % next(_sent)
        write(lan, host, [text])
        line = cantivo.next(1)
        while line is not None:
            if line.endswith(" " + text):
                return time.time() - started
            line = cantivo.next(0.2)
    return None
