"""A virtual LAN of simulated PCs for end-to-end tests and the demo.

Each PC is a network namespace with its own Wine prefix (tools/vlan); the programs run there
under Wine and are judged by what a foreign party sees: datagrams on the wire, messages in a
mailslot, windows on the screen.
"""
import itertools
import os
import select
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
VLAN = os.path.join(ROOT, "tools", "vlan")
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")
LISTENER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "listener.py")
HEADER = "02435658" "4d4c02"  # 0x02 "CVXML" 0x02


def datagram(text):
    """The datagram that carries text, in hex."""
    return HEADER + text.encode("utf-8").hex()


def until(condition, timeout):
    """Polls condition until it holds (True) or the time is up (False)."""
    deadline = time.time() + timeout
    while not condition():
        if time.time() >= deadline:
            return False
        time.sleep(0.2)
    return True


_sent = itertools.count(1)


def heard_within(lan, slot, cantivo, seconds):
    """Seconds until a message written into slot on PC 1 reaches cantivo (Lines of a stand-in's
    listen), one message a second until then, or None."""
    started = time.time()
    while time.time() - started < seconds:
        text = "message %d" % next(_sent)
        lan.write(1, slot, [text])
        line = cantivo.next(1)
        while line is not None:
            if line.endswith(" " + text):
                return time.time() - started
            line = cantivo.next(0.2)
    return None


class Lan:
    def __init__(self, name, hosts, build, windows=None):
        """hosts PCs; those listed in windows (default: all) get their Wine prefix at once."""
        self.name, self.hosts, self.build = name, hosts, build
        self.processes = []
        subprocess.run([VLAN, "down", name], check=False, capture_output=True)
        subprocess.run([VLAN, "up", name, str(hosts)], check=True)
        for i in windows or range(1, hosts + 1):  # each PC's Wine prefix, made on first use
            self.popen(i, [WINE_RUN, "cmd", "/c", "exit"], stdout=subprocess.DEVNULL).wait(timeout=300)

    def prefix(self, host):
        """The PC's Wine prefix (its drive C: is drive_c in there)."""
        return os.path.join(os.environ.get("CV_WINE_ROOT", "/tmp/echocaster-vlan"), "%s-h%d" % (self.name, host))

    def exe(self, name):
        for folder in ("sender", "receiver", "probe", "tools"):
            path = os.path.join(self.build, folder, name + ".exe")
            if os.path.exists(path):
                return path
        raise FileNotFoundError(name)

    def popen(self, host, argv, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen([VLAN, "exec", self.name, str(host)] + argv, **kw)
        self.processes.append(p)
        return p

    def start(self, host, program, *args, **kw):
        """Starts a Windows program of the build on a PC."""
        return self.popen(host, [WINE_RUN, self.exe(program)] + list(args), **kw)

    def run(self, host, program, *args, input=None, timeout=60):
        """Runs a Windows tool of the build to its end; returns its exit code and output."""
        return self.wine(host, self.exe(program), *args, input=input, timeout=timeout)

    def wine(self, host, *argv, input=None, timeout=60):
        """Runs a Windows command line on a PC to its end; returns its exit code and output.

        The output goes through a file, not a pipe: Wine's background processes, started by
        whichever program comes first, would hold a pipe open long after the tool ended."""
        with tempfile.TemporaryFile() as out:
            done = subprocess.run([VLAN, "exec", self.name, str(host), WINE_RUN] + list(argv),
                                  input=input, stdout=out, stderr=subprocess.DEVNULL, timeout=timeout)
            out.seek(0)
            return done.returncode, out.read().decode("utf-8", "replace")

    def write(self, host, name, lines):
        """Writes each line as one message into the mailslot of that short name."""
        data = "".join(line + "\n" for line in lines).encode("utf-8")
        return self.run(host, "standin", "write", name, "--utf8", input=data)

    def boxes(self, host):
        return [tuple(line.split("\t", 1)) for line in self.run(host, "wininspect", "boxes")[1].splitlines() if line]

    def wait_boxes(self, host, count, timeout=10):
        """The message boxes on a PC, once there are count of them or the time is up."""
        found = []

        def enough():
            found[:] = self.boxes(host)
            return len(found) >= count

        until(enough, timeout)
        return found

    def close_boxes(self, host):
        self.run(host, "wininspect", "close-boxes")

    def window_exists(self, host, cls):
        return self.run(host, "wininspect", "exists", cls)[0] == 0

    def window_visible(self, host, cls):
        return self.run(host, "wininspect", "visible", cls)[0] == 0

    def tray_shows_icons(self, host):
        """Wine draws a PC's notification area as a window that is visible while it holds icons."""
        return self.window_visible(host, "__winex11_standalone_tray")

    def wait_visible(self, host, cls, timeout=10):
        return until(lambda: self.window_visible(host, cls), timeout)

    def wait_window(self, host, cls, timeout=60):
        return until(lambda: self.window_exists(host, cls), timeout)

    def post(self, host, cls, msg, wparam=0, lparam=0):
        return self.run(host, "wininspect", "post", cls, str(msg), str(wparam), str(lparam))[0]

    def send(self, host, cls, msg, wparam=0, lparam=0):
        """Sends a message to the window and returns its result."""
        return int(self.run(host, "wininspect", "send", cls, str(msg), str(wparam), str(lparam))[1].strip())

    def inspect(self, host, *args):
        """wininspect's output lines on a PC, each split at its tabs."""
        return [line.split("\t") for line in self.run(host, "wininspect", *args)[1].splitlines() if line]

    def registry(self, host, key, name, kind, data):
        """Sets a value in a PC's registry, read by the programs started after it."""
        if self.wine(host, "reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f")[0] != 0:
            raise RuntimeError("reg add %s %s failed" % (key, name))

    def listener(self, host):
        """A plain multicast listener on a PC: one line per datagram, 'ttl hex'."""
        return Lines(self.popen(host, [sys.executable, LISTENER, "198.18.0.%d" % host]))

    def ip(self, host, *args):
        """Runs the ip command inside a PC's namespace: its adapters and addresses."""
        subprocess.run(["ip", "-n", "%s-h%d" % (self.name, host)] + list(args), check=True)

    def route(self, host, on):
        subprocess.run([VLAN, "route", self.name, str(host), "on" if on else "off"], check=True)

    def down(self):
        for p in self.processes:
            if p.poll() is None:
                p.kill()
        subprocess.run([VLAN, "down", self.name], check=False)
        for p in self.processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass


class Lines:
    """Reads a child's output line by line with time limits."""

    def __init__(self, process):
        self.process, self.buffer = process, b""

    def next(self, timeout=10):
        deadline = time.time() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("utf-8", "replace")

    def ready(self, timeout=10):
        line = self.next(timeout)
        if line != "ready":
            raise RuntimeError("listener did not start: %r" % line)

    def silent(self, seconds):
        """True when nothing arrives within the given time."""
        return self.next(seconds) is None
