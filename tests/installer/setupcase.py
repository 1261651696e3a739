"""The setup on a virtual LAN, shared by its suites (test_setup_*.py): what a simulated PC holds
after a setup, running the setup there, and what the suites judge by. Each suite has a LAN of its
own; each PC's Wine prefix holds a recording stand-in for netsh.exe (Wine has no firewall, so the
suites check what the setup asked of it)."""
import contextlib
import os
import shlex
import shutil
import subprocess
import tempfile
import time

from tests.e2e.constants import PORT, WINDOW
from tests.e2e.lan import WINE_RUN, until
from tests.e2e.lancase import LanCase
from tests.e2e.output import Lines
from tests.e2e.settingsfile import read
from tests.e2e.setups import install_netsh_standin

ENV = os.environ
ENV["LC_ALL"] = "en_US.UTF-8"  # the setup and the programs speak English unless a case says otherwise
BUILD, PRODUCT, VERSION = ENV["CV_BUILD_WIN"], ENV["CV_PRODUCT"], ENV["CV_VERSION"]
NAME = ENV["CV_PRODUCT_NAME"]  # the product's name; PRODUCT names its folders
FOLDER = "C:\\Program Files\\" + PRODUCT
RUN_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
SETTINGS_KEY = "HKLM\\Software\\" + PRODUCT  # what echopoint reads at its start
ROLES = {1: ("operates", ["echocaster"]), 2: ("follows", ["echopoint"]), 3: ("both", ["echocaster", "echopoint"])}
ADD_RULE = ('advfirewall firewall add rule name="echopoint" dir=in action=allow program="%s\\echopoint.exe" '
            'protocol=UDP localport=%d remoteip=localsubnet profile=any enable=yes' % (FOLDER, PORT))
DELETE_RULE = ('advfirewall firewall delete rule name="echopoint" dir=in program="%s\\echopoint.exe" '
               'protocol=UDP localport=%d' % (FOLDER, PORT))
PROBE = os.path.exists(os.path.join(ENV["CV_SETUP_FILES"], "echoprobe.exe"))
# echoprobe's rule, replaced at every run of the setup: any UDP port, its program alone.
PROBE_RULE = ['advfirewall firewall delete rule name="echoprobe" dir=in program="%s\\echoprobe.exe" protocol=UDP'
              % FOLDER,
              'advfirewall firewall add rule name="echoprobe" dir=in action=allow program="%s\\echoprobe.exe" '
              'protocol=UDP remoteip=localsubnet profile=any enable=yes' % FOLDER] if PROBE else []
PROBE_RULE_GONE = PROBE_RULE[:1]
HALL = "echoprobe - hall"
DESCRIPTIONS = {"echocaster": "Sends Cantivo's messages to every PC that follows",
                "echopoint": "Lets Cantivo on this PC follow the operated one",
                "echoprobe": "Shows why this PC does not follow",
                HALL: "Shows which PCs of the hall follow, and why one does not"}
ARGUMENTS = {"echoprobe": "status --pause", HALL: "hall --watch"}
LOG = "C:\\ProgramData\\%s\\setup.log" % PRODUCT


def firewall_rules(calls):
    """The rules the recorded netsh calls leave: an add adds its rule, a delete takes every rule
    that has all the fields it names."""
    rules = []
    for call in calls:
        words = shlex.split(call)
        fields = dict(word.split("=", 1) for word in words[4:])
        if words[2] == "add":
            rules.append(fields)
        elif words[2] == "delete":
            rules = [rule for rule in rules if any(rule.get(k) != v for k, v in fields.items())]
    return rules


class SetupCase(LanCase):
    """Each setup runs on a PC whose Wine ended with the programs before it: in a Wine kept running
    the third wizard of a session has come without its page."""
    LAN = {"keep_wine": False}

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        super().setUpClass()
        cls.before = {}  # per PC: what the setup must leave as it found it
        for host in range(1, cls.PCS + 1):
            install_netsh_standin(cls.lan, host, ENV["CV_NETSH_STANDIN"])
            cls.lan.wine_ok(host, "reg", "add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "winemenubuilder.exe",
                            "/d", "", "/f")  # no Linux menus
            cls.before[host] = (cls.start_menu(host), cls.registry(host, RUN_KEY) or {})

    # What a PC holds -------------------------------------------------------------------------

    @classmethod
    def path(cls, host, *parts):
        return cls.lan.path(host, *parts)

    def installed(self, host):
        folder = self.path(host, "Program Files", PRODUCT)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    @classmethod
    def start_menu(cls, host, *folder):
        path = cls.path(host, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", *folder)
        return sorted(os.listdir(path)) if os.path.isdir(path) else None

    @classmethod
    def registry(cls, host, key):
        """The values of a registry key as {name: data}; None when the key is missing."""
        code, out, wine = cls.lan.wine(host, "reg", "query", key, wine_output=True)
        if code == 1:
            return None
        if code != 0:
            raise AssertionError("reg query %s: exit code %d: %s\n%s" % (key, code, out, wine))
        values = {}
        for line in out.splitlines():
            parts = line.strip().split("    ")
            if len(parts) == 3:
                values[parts[0]] = parts[2]
        return values

    def netsh_calls(self, host):
        path = self.path(host, "windows", "system32", "netsh-calls.txt")
        return read(path).decode("utf-8").splitlines() if os.path.exists(path) else []

    @classmethod
    def log(cls, host):
        path = cls.path(host, "ProgramData", PRODUCT, "setup.log")
        return read(path).decode("cp1252").splitlines() if os.path.exists(path) else []

    def running(self, host, program):
        """The Linux process ids of the program's live processes on the PC."""
        return self.lan.pids(host, program)

    @contextlib.contextmanager
    def stubborn(self, host, program):
        """A copy of the program that does not end on WM_CLOSE (a console stand-in by its name),
        running on the PC for the block."""
        path = os.path.join(self.scratch, program + ".exe")
        shutil.copy(self.lan.exe("standin"), path)
        copy = Lines(self.lan.popen(host, [WINE_RUN, path, "listen", "Stubborn"], stdin=subprocess.PIPE))
        try:
            self.assertTrue((copy.next(60) or "").startswith("listening"), "the stand-in did not start")
            yield
        finally:
            copy.process.stdin.close()
            copy.process.wait(10)

    @classmethod
    def setup(cls, host, setup, *args):
        return cls.lan.wine(host, setup, "/S", *args, timeout=120)[0]

    def setup_logged(self, host, setup, *args):
        """Runs the setup silently; its exit code and the lines it added to the log, time stamps cut."""
        before = len(self.log(host))
        code = self.setup(host, setup, *args)
        return code, [line.split(" ", 2)[2] for line in self.log(host)[before:]]

    def assert_installed(self, host, programs, version, files):
        probe = ["echoprobe.exe"] if PROBE else []
        self.assertEqual(self.installed(host), sorted([p + ".exe" for p in programs] + ["uninstall.exe"] + probe))
        for program in programs:
            self.assertEqual(read(self.path(host, "Program Files", PRODUCT, program + ".exe")),
                             read(os.path.join(files, program + ".exe")), program)
        menu, run = self.before[host]
        self.assertEqual(self.start_menu(host), sorted(menu + [PRODUCT]))
        entries = programs + (["echoprobe", HALL] if PROBE else [])
        self.assertEqual(self.start_menu(host, PRODUCT), sorted(p + ".lnk" for p in entries))
        for entry in entries:
            link = read(self.path(host, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", PRODUCT,
                                  entry + ".lnk"))
            self.assertIn(DESCRIPTIONS[entry].encode("utf-16-le"), link, entry)
            self.assertIn((entry.split(" ")[0] + ".exe").encode("utf-16-le"), link, entry)
            if entry in ARGUMENTS:
                self.assertIn(ARGUMENTS[entry].encode("utf-16-le"), link)
        expected = dict(run, **{p: '"%s\\%s.exe"' % (FOLDER, p) for p in programs})
        self.assertEqual(self.registry(host, RUN_KEY), expected)
        self.assert_apps_entry(host, programs, version)

    def assert_apps_entry(self, host, programs, version):
        uninstall = self.registry(host, UNINSTALL_KEY)
        self.assertEqual(uninstall["DisplayName"], NAME)
        self.assertEqual(uninstall["DisplayVersion"], version)
        self.assertEqual(uninstall["Publisher"], ENV["CV_PUBLISHER"])
        self.assertEqual(uninstall["DisplayIcon"], '"%s\\%s.exe",0' % (FOLDER, programs[0]))
        self.assertEqual(uninstall["InstallDate"], time.strftime("%Y%m%d"))
        folder = self.path(host, "Program Files", PRODUCT)
        size = sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder))
        self.assertAlmostEqual(int(uninstall["EstimatedSize"], 16), size / 1024, delta=1)
        self.assertEqual(uninstall["QuietUninstallString"], '"%s\\uninstall.exe" /S' % FOLDER)

    def assert_started(self, host, programs):
        for program in programs:
            if not self.lan.wait_window(host, WINDOW[program], 60):
                self.fail("%s on PC %d shows no window; %s" % (program, host, self.lan.state(host)))
        for program in set(WINDOW) - set(programs):
            self.assertTrue(until(lambda: not self.running(host, program), 10), "%s on PC %d" % (program, host))
