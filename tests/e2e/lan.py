"""A virtual LAN of simulated PCs for end-to-end tests and the demo.

Each PC is a network namespace with its own Wine prefix (tools/vlan); the programs run there
under Wine and are judged by what a foreign party sees: datagrams on the wire, messages in a
mailslot, windows on the screen.
"""
import concurrent.futures
import glob
import os
import subprocess
import tempfile
import time

from .constants import ROOT, TRAY_WINDOW
from .inspector import Inspector

VLAN = os.path.join(ROOT, "tools", "vlan")
WINE_RUN = os.path.join(ROOT, "tools", "wine-run")
BUILD = os.environ.get("CV_BUILD_WIN", os.path.join(ROOT, "build", "win"))


def address(host):
    """The PC's address on the LAN, as tools/vlan gives it."""
    return "198.18.0.%d" % host


def lan_name(prefix):
    """The name of a LAN in this process: the prefix and the process number's last two digits, so
    that the same suite or driver of another run beside it takes another (tools/vlan allows eight
    characters in all)."""
    return "%s%d" % (prefix, os.getpid() % 100)


def until(condition, timeout):
    """Polls condition until it holds (True) or the time is up (False)."""
    deadline = time.time() + timeout
    while not condition():
        if time.time() >= deadline:
            return False
        time.sleep(0.2)
    return True


def polled(get, wanted, timeout):
    """Polls get() until wanted(its value) holds or the time is up; returns the last value."""
    found = []

    def reached():
        found[:] = [get()]
        return wanted(found[0])

    until(reached, timeout)
    return found[0]


class Lan:
    def __init__(self, name, hosts, build=BUILD, windows=None, keep_wine=True, names=None, replace=True):
        """hosts PCs; those listed in windows (default: all) get their Wine prefix at once, the
        others when prepared. keep_wine: each PC's Wine runs from then on, as on a PC someone has
        logged on to, kept by a wininspect that takes the tests' looks; otherwise a PC's Wine ends
        with its last program and each look is a wininspect of its own. names: a host name for
        each PC by number, which Wine takes as its computer name (each command of the PC runs in
        a UTS namespace of its own with that name); without, the PCs share this machine's.
        replace: a LAN of that name left from before is taken down first; otherwise its name
        being taken is an error."""
        self.name, self.hosts, self.build, self.keep_wine = name, hosts, build, keep_wine
        self.names = dict(names or {})
        self.processes, self.prepared, self.inspectors = [], set(), {}
        if replace:
            subprocess.run([VLAN, "down", name], check=False, capture_output=True)
        subprocess.run([VLAN, "up", name, str(hosts)], check=True)
        with concurrent.futures.ThreadPoolExecutor() as pool:  # the PCs boot side by side
            list(pool.map(self.prepare, range(1, hosts + 1) if windows is None else windows))

    def prepare(self, host):
        """Makes the PC's Wine prefix unless it has one and starts its Wine; True when it was made
        now."""
        if host in self.prepared:
            return False
        self.run(host, "wininspect", "exists", "-", timeout=300)
        self.prepared.add(host)
        return True

    def prefix(self, host):
        """The PC's Wine prefix (its drive C: is drive_c in there)."""
        return os.path.join(os.environ.get("CV_WINE_ROOT", "/tmp/echocaster-vlan"), self.namespace(host))

    def path(self, host, *parts):
        """A file of the PC's drive C:."""
        return os.path.join(self.prefix(host), "drive_c", *parts)

    def local_app_data(self, host):
        """The PC's user and the folder of its local application data, as seen from Linux."""
        found = [folder for folder in glob.glob(self.path(host, "users", "*", "AppData", "Local"))
                 if os.sep + "Public" + os.sep not in folder]
        if len(found) != 1:
            raise RuntimeError("PC %d: not one user's AppData\\Local: %s" % (host, found))
        return found[0].split(os.sep)[-3], found[0]

    def exe(self, name):
        for folder in ("sender", "receiver", "probe", "tools"):
            path = os.path.join(self.build, folder, name + ".exe")
            if os.path.exists(path):
                return path
        raise FileNotFoundError(name)

    def namespace(self, host):
        """The PC's network namespace, as tools/vlan names it."""
        return "%s-h%d" % (self.name, host)

    def command(self, host, argv):
        """The command line that runs argv on a PC: what tools/vlan exec runs, without a bash of
        its own for each of the thousand commands of a test run."""
        named = ["unshare", "-u", "sh", "-c", 'hostname "$0" && exec "$@"', self.names[host]] if host in self.names else []
        return ["ip", "netns", "exec", self.namespace(host)] + named + ["env", "WINEPREFIX=" + self.prefix(host)] + list(argv)

    def popen(self, host, argv, **kw):
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", subprocess.PIPE)
        kw.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(self.command(host, argv), **kw)
        self.processes.append(p)
        return p

    def start(self, host, program, *args, **kw):
        """Starts a Windows program of the build on a PC."""
        return self.popen(host, [WINE_RUN, self.exe(program)] + list(args), **kw)

    def run(self, host, program, *args, input=None, timeout=60):
        """Runs a Windows tool of the build to its end; returns its exit code and output.
        With keep_wine, wininspect's commands go to the one kept running on the PC, unless it is
        busy or cannot take them."""
        if program == "wininspect" and input is None and self.keep_wine:
            answer = self.inspectors.setdefault(host, Inspector(self, host)).run(list(args), timeout)
            if answer is not None:
                return answer
        return self.wine(host, self.exe(program), *args, input=input, timeout=timeout)

    def wine(self, host, *argv, input=None, timeout=60, env=None, encoding="utf-8", wine_output=False):
        """Runs a Windows command line on a PC to its end; returns its exit code and output, and
        with wine_output also what went to standard error (Wine's own messages among it).

        The output goes through a file, not a pipe: Wine's background processes, started by
        whichever program comes first, would hold a pipe open long after the tool ended."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(self.command(host, [WINE_RUN] + list(argv)), input=input,
                                  stdin=None if input is not None else subprocess.DEVNULL, stdout=out,
                                  stderr=err if wine_output else subprocess.DEVNULL, timeout=timeout, env=env)
            out.seek(0)
            err.seek(0)
            result = done.returncode, out.read().decode(encoding, "replace")
            return result + (err.read().decode("utf-8", "replace"),) if wine_output else result

    def wine_ok(self, host, *argv, **kw):
        """Runs a Windows command line that must succeed; its output. A failure raises an error
        with the exit code, the output and Wine's output."""
        code, out, err = self.wine(host, *argv, wine_output=True, **kw)
        if code != 0:
            raise RuntimeError("PC %d: %s: exit code %d\n--- its output:\n%s\n--- standard error (Wine's):\n%s"
                               % (host, " ".join(argv), code, out.rstrip(), err.rstrip()))
        return out

    def boxes(self, host):
        return [tuple(line.split("\t", 1)) for line in self.run(host, "wininspect", "boxes")[1].splitlines() if line]

    def wait_boxes(self, host, count, timeout=30):
        """The message boxes on a PC, once there are count of them or the time is up (a box of a
        program that is still starting comes late on a busy machine)."""
        return polled(lambda: self.boxes(host), lambda boxes: len(boxes) >= count, timeout)

    def close_boxes(self, host):
        self.run(host, "wininspect", "close-boxes")

    def window_exists(self, host, cls):
        return self.run(host, "wininspect", "exists", cls)[0] == 0

    def window_visible(self, host, cls):
        return self.run(host, "wininspect", "visible", cls)[0] == 0

    def tray_shows_icons(self, host):
        """Wine draws a PC's notification area as a window that is visible while it holds icons."""
        return self.window_visible(host, TRAY_WINDOW)

    def wait_tray(self, host, shown, timeout=5):
        """True once the PC's notification area shows icons (shown) or none (not shown)."""
        return until(lambda: self.tray_shows_icons(host) == shown, timeout)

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
        self.wine_ok(host, "reg", "add", key, "/v", name, "/t", kind, "/d", str(data), "/f")

    def draws_frames(self, host):
        """Wine draws the frames of the PC's windows itself: a title bar without a window manager."""
        self.registry(host, r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N")

    def ps(self, host):
        """The PC's processes as (Linux process id, state letter, command line)."""
        listed = subprocess.run(["ip", "netns", "pids", self.namespace(host)], capture_output=True, text=True)
        found = []
        for pid in listed.stdout.split():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    command = f.read().replace(b"\0", b" ").strip().decode("utf-8", "replace")
                with open("/proc/%s/stat" % pid, "rb") as f:
                    state = f.read().rsplit(b")", 1)[1].split()[0].decode()
            except OSError:
                continue
            found.append((pid, state, command))
        return found

    def state(self, host):
        """What a failure needs to say of a PC: its windows, its processes and the end of each
        program's trail file."""
        try:
            windows = "(wininspect's exit code %d):\n%s" % self.run(host, "wininspect", "list", timeout=30)
        except subprocess.TimeoutExpired as e:  # the PC's Wine does not answer: say so, and go on
            windows = "unknown: %s" % e
        told = ["the PC's windows %s" % windows,
                "the PC's processes:\n%s" % "\n".join("  %s %s %s" % p for p in self.ps(host))]
        for trail in sorted(glob.glob(self.path(host, "users", "*", "AppData", "Local", "echocaster", "*.log"))):
            with open(trail, "rb") as f:
                lines = f.read().decode("utf-8", "replace").splitlines()
            told.append("the end of %s:\n%s" % (os.path.basename(trail), "\n".join(lines[-10:])))
        return "\n".join(told)

    def pids(self, host, program):
        """The Linux process ids of the program's live processes on the PC."""
        return {pid for pid, state, command in self.ps(host) if program + ".exe" in command and state != "Z"}

    def ip(self, host, *args):
        """Runs the ip command inside a PC's namespace: its adapters and addresses."""
        subprocess.run(["ip", "-n", self.namespace(host)] + list(args), check=True)

    def add_adapter(self, host, name, index=None, cidr=None):
        """Adds an adapter to the PC that reaches no other PC (a Wi-Fi elsewhere, a VPN, a virtual
        switch), up, with that interface index (Wine lists adapters by it) and address. Wine keeps
        the adapters it saw until the PC's Wine ends: add them before."""
        self.ip(host, "link", "add", name, *(["index", str(index)] if index else []), "type", "veth",
                "peer", "name", name + "p")
        if cidr:
            self.ip(host, "addr", "add", cidr, "dev", name)
        self.ip(host, "link", "set", name + "p", "up")
        self.ip(host, "link", "set", name, "up")

    def replug(self, host, index=None):
        """Replaces the PC's LAN adapter by a new one (with that interface index), which Wine then
        lists after the adapters made before it; the PC keeps its address."""
        h, sw, port = self.namespace(host), self.name + "-sw", "%s-r%d" % (self.name, host)
        self.ip(host, "link", "del", "eth0")
        self.ip(host, "link", "add", "eth0", *(["index", str(index)] if index else []), "type", "veth",
                "peer", "name", port, "netns", sw)
        subprocess.run(["ip", "-n", sw, "link", "set", port, "master", "br0", "up"], check=True)
        self.ip(host, "addr", "add", address(host) + "/24", "dev", "eth0")
        self.ip(host, "link", "set", "eth0", "up")
        self.ip(host, "route", "add", "224.0.0.0/4", "dev", "eth0")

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

