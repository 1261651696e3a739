"""A program of the build on a simulated PC: started, its main window awaited, ended one of the
ways a user or Windows ends it, killed when it hangs; its debug trail (Wine's output) kept on
request.

    with Program(lan, 1, "echocaster") as sender:     # WM_CLOSE at the end of the block
        assert sender.wait_window()
        sender.end_by("Beenden")
"""
import codecs
import os
import re
import subprocess
import tempfile

from .constants import (EXIT_COMMAND, LOCALES, WINDOW, WM_CLOSE, WM_COMMAND, WM_ENDSESSION,
                        WM_QUERYENDSESSION)
from .lan import WINE_RUN

TRAIL_DEBUG = "-all,warn+seh"  # Wine's output with the programs' OutputDebugString lines
_TRAIL = re.compile(r'OutputDebugStringA "(.*)"$', re.M)
_LISTENING = re.compile(r'OutputDebugStringA "TCVUDPReceiver: listening on ([^"]*)"')
# What Wine prints of a fault inside a program (an access violation, a C runtime abort).
_CRASH = re.compile(r"code=c0000005|code=c0000374|code=80000003|Unhandled|page fault|abnormal program termination")


def listening(trail):
    """The addresses an echopoint said it listens on in its debug trail, one per (re)activation."""
    return _LISTENING.findall(trail)


class Hang(AssertionError):
    """A program that did not end in time; it has been killed."""


class Program:
    """One run of a program on a PC. name: a program of the build (its main window known for
    echocaster and echopoint); exe: a program's path to start instead; locale: a key of LOCALES or a
    locale; trail: True for a file of its own, or a path to append Wine's output to."""

    def __init__(self, lan, host, name, *args, exe=None, locale=None, trail=False, env=None, **popen):
        self.lan, self.host, self.name, self.window = lan, host, name, WINDOW.get(name)
        env = dict(os.environ if env is None else env)
        if locale:
            env["LC_ALL"] = LOCALES.get(locale, locale)
        self.trail, log = None, None
        if trail:
            env["WINEDEBUG"] = TRAIL_DEBUG
            if trail is True:
                self._file = tempfile.NamedTemporaryFile(prefix=name + "-trail-")  # gone with the object
                self.trail, popen["stderr"] = self._file.name, self._file
            else:
                self.trail, log = trail, open(trail, "ab")
                popen["stdout"] = popen["stderr"] = log
        self.process = lan.popen(host, [WINE_RUN, exe or lan.exe(name)] + list(args), env=env, **popen)
        if log:
            log.close()

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is None:
            self.stop()
        else:
            self.kill()

    def wait_window(self, timeout=60):
        """True once its main window exists."""
        return self.lan.wait_window(self.host, self.window, timeout)

    def expect_window(self, timeout=60, when=""):
        """Waits for its main window; raises AssertionError with what it was doing when none came."""
        if not self.wait_window(timeout):
            raise AssertionError("%s%s on PC %d shows no window within %g s; %s"
                                 % (when, self.name, self.host, timeout, self.state()))

    def state(self):
        """What a failure needs to say of it: whether it runs, the PC's windows and Wine
        processes, and the end of its trail when it keeps one."""
        told = ["it runs" if self.running() else "it ended with exit code %s" % self.process.returncode,
                self.lan.state(self.host)]
        if self.trail:
            told.append("its trail's end:\n%s" % self.trail_text()[-2000:])
        return "\n".join(told)

    def running(self):
        return self.process.poll() is None

    def wait(self, timeout=15):
        """Its exit code once it has ended; raises Hang (after killing it) when it does not."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Hang("%s on PC %d did not end within %g s" % (self.name, self.host, timeout)) from None

    def ask_to_end(self, way, window=None):
        """Asks it to end, through its main window (or the window of that class or handle):
        "WM_CLOSE"; "Beenden", its menu's command; "session end", as Windows ends a session (the
        process is ended once WM_ENDSESSION has returned), which returns wininspect's exit code
        and output; "session messages", WM_QUERYENDSESSION and WM_ENDSESSION sent and the
        process left to end by itself, which returns the answer to the query."""
        window = window or self.window
        if way == "WM_CLOSE":
            return self.lan.post(self.host, window, WM_CLOSE)
        if way == "Beenden":
            return self.lan.post(self.host, window, WM_COMMAND, EXIT_COMMAND[self.name])
        if way == "session end":
            code, out = self.lan.run(self.host, "wininspect", "end-session", window)
            return code, out.strip()
        if way == "session messages":
            answer = self.lan.send(self.host, window, WM_QUERYENDSESSION)
            self.lan.send(self.host, window, WM_ENDSESSION, 1)
            return answer
        raise ValueError("no such way to end a program: %r" % way)

    def end_by(self, way, timeout=15, window=None):
        """Asks it to end that way and waits; its exit code."""
        self.ask_to_end(way, window)
        return self.wait(timeout)

    def stop(self, timeout=15):
        """The end of a test's use of it: WM_CLOSE when it still runs; its exit code."""
        return self.end_by("WM_CLOSE", timeout) if self.running() else self.process.returncode

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()

    # Its debug trail ------------------------------------------------------------------------------

    def trail_text(self):
        with open(self.trail, "rb") as f:
            return f.read().decode("latin-1")

    def trail_lines(self):
        """The lines it wrote with OutputDebugString, as it wrote them."""
        return [codecs.decode(line, "unicode_escape") for line in _TRAIL.findall(self.trail_text())]

    def listening(self, text=None):
        """The addresses echopoint said it listens on, one per (re)activation; of text when given."""
        return listening(self.trail_text() if text is None else text)

    def crashes(self):
        """The lines of Wine's output that tell of a fault inside the program."""
        return [line for line in self.trail_text().splitlines() if _CRASH.search(line)]

