"""The setup on a virtual LAN of three PCs, one per role: a silent install, the programs started at
logon carrying messages, an upgrade over a running older version, a silent uninstall.

Each PC's Wine prefix holds a recording stand-in for netsh.exe: Wine has no firewall, so the test
checks what the setup asked of it. The older version is this build's setup script packed at
version 0.9.0 with marked copies of the programs."""
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from lan import Lan, Lines, VLAN, WINE_RUN, until  # noqa: E402

ENV = os.environ
BUILD, PRODUCT, VERSION = ENV["CV_BUILD_WIN"], ENV["CV_PRODUCT"], ENV["CV_VERSION"]
OLDER = "0.9.0"
FOLDER = "C:\\Program Files\\" + PRODUCT
RUN_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
ROLES = {1: ("operates", ["echocaster"]), 2: ("follows", ["echopoint"]), 3: ("both", ["echocaster", "echopoint"])}
WINDOW = {"echocaster": "TMainForm.echocaster", "echopoint": "TMainForm.echopoint"}
ADD_RULE = ('advfirewall firewall add rule name="echopoint" dir=in action=allow program="%s\\echopoint.exe" '
            'protocol=UDP localport=19151 profile=any enable=yes' % FOLDER)
DELETE_RULE = ('advfirewall firewall delete rule name="echopoint" dir=in program="%s\\echopoint.exe" '
               'protocol=UDP localport=19151' % FOLDER)
# A user's settings as echocaster writes them, so that its save at every end keeps the bytes.
SETTINGS = (b"object Settings: TSettings\r\n  Filter_Message = True\r\n  Filter_CVAction_Presenter_SetPage = True\r\n"
            b"  Host = '198.18.0.3'\r\nend\r\n")


def build_older_setup(folder):
    files = os.path.join(folder, "files")
    shutil.copytree(ENV["CV_SETUP_FILES"], files)
    for program in ("echocaster", "echopoint"):
        with open(os.path.join(files, program + ".exe"), "ab") as exe:
            exe.write(b"older build")
    setup = os.path.join(folder, "older-setup.exe")
    subprocess.run([ENV["CV_MAKENSIS"], "-V1", "-DPRODUCT=" + PRODUCT, "-DVERSION=" + OLDER, "-DFILES=" + files,
                    "-DOUTFILE=" + setup, ENV["CV_SETUP_SCRIPT"]], check=True)
    return setup, files


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Setup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        cls.older, cls.older_files = build_older_setup(cls.scratch)
        cls.lan = Lan("setup%d" % (os.getpid() % 100), 3, BUILD)
        cls.addClassCleanup(cls.lan.down)  # also when the set-up fails half-way
        cls.before = {}
        for host in ROLES:
            system32 = os.path.join(cls.lan.prefix(host), "drive_c", "windows", "system32")
            shutil.copy(ENV["CV_NETSH_STANDIN"], os.path.join(system32, "netsh.exe"))
            overrides = "HKCU\\Software\\Wine\\DllOverrides"
            cls.lan.wine(host, "reg", "add", overrides, "/v", "netsh.exe", "/d", "native", "/f")
            cls.lan.wine(host, "reg", "add", overrides, "/v", "winemenubuilder.exe", "/d", "", "/f")  # no Linux menus

    # What a PC holds -------------------------------------------------------------------------

    def path(self, host, *parts):
        return os.path.join(self.lan.prefix(host), "drive_c", *parts)

    def installed(self, host):
        folder = self.path(host, "Program Files", PRODUCT)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    def start_menu(self, host):
        return sorted(os.listdir(self.path(host, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs")))

    def registry(self, host, key):
        """The values of a registry key as {name: data}; None when the key is missing."""
        code, out = self.lan.wine(host, "reg", "query", key)
        if code == 1:
            return None
        self.assertEqual(code, 0, "reg query " + key)
        values = {}
        for line in out.splitlines():
            parts = line.strip().split("    ")
            if len(parts) == 3:
                values[parts[0]] = parts[2]
        return values

    def netsh_calls(self, host):
        path = self.path(host, "windows", "system32", "netsh-calls.txt")
        return read(path).decode("utf-8").splitlines() if os.path.exists(path) else []

    def settings_path(self, host):
        return self.path(host, "users", getpass.getuser(), "AppData", "Local", "Cantivo", "Remote Sender",
                         "RemoteSender.cfg")

    def running(self, host, program):
        """The Linux process ids of the program's live processes on the PC."""
        pids = subprocess.run(["ip", "netns", "pids", "%s-h%d" % (self.lan.name, host)],
                              capture_output=True, text=True).stdout.split()
        found = set()
        for pid in pids:
            try:
                command, state = read("/proc/%s/cmdline" % pid), read("/proc/%s/stat" % pid).rsplit(b")", 1)[1]
            except OSError:
                continue
            if (program + ".exe").encode() in command and state.split()[0] != b"Z":
                found.add(pid)
        return found

    def setup(self, host, setup, *args):
        return self.lan.wine(host, setup, "/S", *args, timeout=120)[0]

    def assert_installed(self, host, programs, version, files):
        probe = ["echoprobe.exe"] if os.path.exists(os.path.join(ENV["CV_SETUP_FILES"], "echoprobe.exe")) else []
        self.assertEqual(self.installed(host), sorted([p + ".exe" for p in programs] + ["uninstall.exe"] + probe))
        for program in programs:
            self.assertEqual(read(self.path(host, "Program Files", PRODUCT, program + ".exe")),
                             read(os.path.join(files, program + ".exe")), program)
        menu, run = self.before[host]
        self.assertEqual(self.start_menu(host), sorted(menu + [p + ".lnk" for p in programs]))
        expected = dict(run, **{p: '"%s\\%s.exe"' % (FOLDER, p) for p in programs})
        self.assertEqual(self.registry(host, RUN_KEY), expected)
        uninstall = self.registry(host, UNINSTALL_KEY)
        self.assertEqual(uninstall["DisplayVersion"], version)
        self.assertEqual(uninstall["QuietUninstallString"], '"%s\\uninstall.exe" /S' % FOLDER)

    # Carrying messages ------------------------------------------------------------------------

    def assert_messages_reach(self, receivers):
        cantivo = {host: Lines(self.lan.start(host, "standin", "listen", "Cantivo\\Messages", stdin=subprocess.PIPE))
                   for host in receivers}
        try:
            for slot in cantivo.values():
                self.assertTrue(slot.next(60).startswith("listening"))
            self.lan.write(1, "Cantivo\\RemoteSender", ["Presenter.SetPage 1", "Presenter.SetPage 2"])
            for host, slot in cantivo.items():
                got = [slot.next(15) for _ in range(2)]
                self.assertEqual([line and line.split(" ", 2)[2] for line in got],
                                 ["Presenter.SetPage 1", "Presenter.SetPage 2"], "PC %d" % host)
        finally:
            for slot in cantivo.values():
                slot.process.kill()

    # The story, in order ----------------------------------------------------------------------

    def test_1_silent_install_with_each_role(self):
        for host in ROLES:  # what the setup must leave as it found it
            self.before[host] = (self.start_menu(host), self.registry(host, RUN_KEY) or {})
        for args in ([], ["/ROLE=leads"]):
            self.assertEqual(self.setup(1, ENV["CV_SETUP"], *args), 2, args)
        # A copy that does not end on WM_CLOSE (a console program named echocaster.exe) stops it too.
        stubborn = os.path.join(self.scratch, "echocaster.exe")
        shutil.copy(self.lan.exe("standin"), stubborn)
        copy = Lines(self.lan.popen(1, [WINE_RUN, stubborn, "listen", "Stubborn"], stdin=subprocess.PIPE))
        self.assertTrue(copy.next(60).startswith("listening"))
        self.assertEqual(self.setup(1, ENV["CV_SETUP"], "/ROLE=operates"), 2)
        copy.process.stdin.close()
        copy.process.wait(10)
        self.assertIsNone(self.installed(1))
        self.assertIsNone(self.registry(1, UNINSTALL_KEY))

        os.makedirs(os.path.dirname(self.settings_path(3)))
        with open(self.settings_path(3), "wb") as f:
            f.write(SETTINGS)
        for host, (role, programs) in ROLES.items():
            with self.subTest(role=role):
                older = host == 3  # the PC of the upgrade
                self.assertEqual(self.setup(host, self.older if older else ENV["CV_SETUP"], "/ROLE=" + role), 0)
                self.assert_installed(host, programs, OLDER if older else VERSION,
                                      self.older_files if older else ENV["CV_SETUP_FILES"])
                self.assertEqual(self.netsh_calls(host), [ADD_RULE] if "echopoint" in programs else [])

    def test_2_logon_starts_the_chosen_programs_which_carry_messages(self):
        for host in ROLES:
            subprocess.run([VLAN, "exec", self.lan.name, str(host), "wineserver", "-k"], check=False)
            self.lan.wine(host, "wineboot")
        for host, (role, programs) in ROLES.items():
            for program in programs:
                self.assertTrue(self.lan.wait_window(host, WINDOW[program], 60), "%s on PC %d" % (program, host))
            for program in set(WINDOW) - set(programs):
                self.assertFalse(self.running(host, program), "%s on PC %d" % (program, host))
        self.assert_messages_reach([2, 3])

    def test_3_upgrade_ends_the_running_older_version_and_starts_the_new_one(self):
        older = {program: self.running(3, program) for program in WINDOW}
        self.assertTrue(all(older.values()), older)
        self.assertEqual(self.setup(3, ENV["CV_SETUP"]), 0)  # no role given: the installed one stays
        self.assert_installed(3, ROLES[3][1], VERSION, ENV["CV_SETUP_FILES"])
        for program, pids in older.items():
            self.assertFalse(pids & self.running(3, program), program + " still runs")
            self.assertTrue(until(lambda: self.running(3, program), 30), program + " not started again")
            self.assertTrue(self.lan.wait_window(3, WINDOW[program]))
        self.assertEqual(self.netsh_calls(3), [ADD_RULE, DELETE_RULE, ADD_RULE])
        self.assertEqual(read(self.settings_path(3)), SETTINGS)
        self.assert_messages_reach([3])

    def test_4_a_new_role_replaces_the_old_one(self):
        self.assertEqual(self.setup(2, ENV["CV_SETUP"], "/ROLE=operates"), 0)
        self.assert_installed(2, ["echocaster"], VERSION, ENV["CV_SETUP_FILES"])
        self.assertEqual(self.netsh_calls(2), [ADD_RULE, DELETE_RULE])
        self.assertTrue(until(lambda: not self.running(2, "echopoint"), 10))

    def test_4_a_refused_firewall_rule_gives_its_own_exit_code(self):
        refuses = self.path(1, "windows", "system32", "netsh-refuses.txt")
        open(refuses, "w").close()
        try:
            self.assertEqual(self.setup(1, ENV["CV_SETUP"], "/ROLE=both"), 3)
        finally:
            os.remove(refuses)
        self.assert_installed(1, ROLES[3][1], VERSION, ENV["CV_SETUP_FILES"])
        self.assertEqual(self.netsh_calls(1), [ADD_RULE])

    def test_5_silent_uninstall_removes_everything_it_added(self):
        for host in ROLES:
            with self.subTest(host=host):
                calls = len(self.netsh_calls(host))
                # The uninstaller hands over to a copy of itself and returns at once.
                self.assertEqual(self.lan.wine(host, FOLDER + "\\uninstall.exe", "/S")[0], 0)
                self.assertTrue(until(lambda: self.installed(host) is None, 60), self.installed(host))
                self.assertTrue(until(lambda: self.registry(host, UNINSTALL_KEY) is None, 30))
                menu, run = self.before[host]
                self.assertEqual(self.start_menu(host), menu)
                self.assertEqual(self.registry(host, RUN_KEY) or {}, run)
                self.assertEqual(self.netsh_calls(host)[calls:], [] if host == 2 else [DELETE_RULE])  # PC 2 operates now
                for program in WINDOW:
                    self.assertTrue(until(lambda: not self.running(host, program), 10), program)
        self.assertEqual(read(self.settings_path(3)), SETTINGS)


if __name__ == "__main__":
    unittest.main(verbosity=2)
