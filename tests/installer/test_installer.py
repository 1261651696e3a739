"""The setup on a virtual LAN of three PCs, one per role: silent installs and what they refuse,
the programs started at the setup's end and at logon carrying messages, an upgrade over a running
older version with the older, wider firewall rule, a role change, the Apps entry, signing, silent
uninstalls (one waited for), and the wizard in German and English.

Each PC's Wine prefix holds a recording stand-in for netsh.exe: Wine has no firewall, so the test
checks what the setup asked of it. The older version is this build's setup script packed at
version 0.9.0 with marked copies of the programs and the firewall rule of 1.0.0, which admitted
every address."""
import contextlib
import getpass
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tests.e2e import cantivo
from tests.e2e.cantivo import Cantivo
from tests.e2e.constants import BM_CLICK, IDNO, WINDOW, WM_CLOSE
from tests.e2e.lan import WINE_RUN, Lan, polled, until
from tests.e2e.output import Lines
from tests.e2e.program import Program
from tests.e2e.setups import OLDER, SUBNET_ONLY, build_older_setup, install_netsh_standin, makensis
from tests.e2e.settingsfile import read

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
            'protocol=UDP localport=19151 remoteip=localsubnet profile=any enable=yes' % FOLDER)
OLD_ADD_RULE = ADD_RULE.replace(SUBNET_ONLY, "")
DELETE_RULE = ('advfirewall firewall delete rule name="echopoint" dir=in program="%s\\echopoint.exe" '
               'protocol=UDP localport=19151' % FOLDER)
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
# A user's settings as echocaster writes them, so that its save at every end keeps the bytes.
SETTINGS = (b"object Settings: TSettings\r\n  Filter_Message = True\r\n  Filter_CVAction_Presenter_SetPage = True\r\n"
            b"  Host = '198.18.0.3'\r\nend\r\n")
LOG = "C:\\ProgramData\\%s\\setup.log" % PRODUCT
REFUSED = ("An error occurred while attempting to contact the Windows Firewall service. Make sure that the service "
           "is running and try your request again.")  # what netsh says while the firewall's service is stopped
WIZARD = {"de_DE.UTF-8": {"locale": "de_DE.UTF-8", "title": "%s %s Installation" % (NAME, VERSION),
                          "roles": "Auf den PC, an dem Cantivo bedient wird: echocaster. Auf jeden anderen PC: "
                                   "echopoint, mit dem Cantivo dort folgt; es erh\u00e4lt eine Regel der "
                                   "Windows-Firewall f\u00fcr das lokale Subnetz. Ein PC kann beides haben. Die "
                                   "gew\u00e4hlten Programme starten jetzt und bei jeder Anmeldung.",
                          "installed": "Installiert: echopoint",
                          "finish": ["Ordner: %s" % FOLDER,
                                     "echopoint l\u00e4uft jetzt und startet bei jeder Anmeldung. Sein Symbol ist im "
                                     "Infobereich unten rechts auf dem Bildschirm (vielleicht hinter dem Pfeil ^).",
                                     'Startmen\u00fc: der Ordner "%s", auch mit echoprobe, das zeigt, warum ein PC nicht '
                                     'folgt.' % PRODUCT, "Protokoll: " + LOG],
                          "firewall": "Die Firewall-Regel f\u00fcr echopoint fehlt: Dieser PC folgt wom\u00f6glich nicht. "
                                      "Starten Sie die Installation erneut; fehlt die Regel dann noch, lassen Sie in der "
                                      "Windows-Firewall UDP-Port 19151 f\u00fcr echopoint aus dem lokalen Subnetz zu.",
                          "box": "Die Windows-Firewall hat die Regel nicht angenommen"},
          "en_US.UTF-8": {"locale": "en_US.UTF-8", "title": "%s %s Setup" % (NAME, VERSION),
                          "roles": "On the PC where Cantivo is operated: echocaster. On every other PC: echopoint, "
                                   "which lets Cantivo there follow; it gets a Windows Firewall rule for the local "
                                   "subnet. A PC can have both. The chosen programs start now and at every logon.",
                          "installed": "Installed: echopoint",
                          "finish": ["Folder: %s" % FOLDER,
                                     "echopoint runs now and starts at every logon. Its icon is in the notification "
                                     "area at the bottom right of the screen (perhaps behind the arrow ^).",
                                     'Start menu: the folder "%s", also with echoprobe, which shows why a PC does not '
                                     'follow.' % PRODUCT, "Log: " + LOG],
                          "firewall": "The firewall rule for echopoint is missing: this PC may not follow. Run the "
                                      "setup again; if the rule is still missing, let UDP port 19151 in for echopoint "
                                      "from the local subnet in Windows Firewall.",
                          "box": "Windows Firewall did not take the rule that lets echopoint receive"}}


SIGNER = "Hall Tools Ltd"


def build_signed_setup(folder):
    """This version's setup signed with a throwaway self-signed certificate; its certificate file."""
    key, cert, p12, password = (os.path.join(folder, name) for name in ("key.pem", "cert.pem", "cert.p12", "pass"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=" + SIGNER, "-addext", "extendedKeyUsage=codeSigning"],
                   check=True, capture_output=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cert, "-out", p12, "-passout",
                    "pass:throwaway"], check=True)
    with open(password, "w") as f:
        f.write("throwaway\n")
    files = os.path.join(folder, "signed-files")
    shutil.copytree(ENV["CV_SETUP_FILES"], files)
    env = dict(ENV, CV_SIGN_PKCS12=p12, CV_SIGN_PASSWORD_FILE=password)
    subprocess.run([ENV["CV_SETUP_SIGN"]] + [os.path.join(files, name) for name in sorted(os.listdir(files))],
                   check=True, env=env)
    setup = os.path.join(folder, "signed-setup.exe")
    makensis(files, VERSION, setup, ENV["CV_SETUP_SCRIPT"], env, "-DSIGN=" + ENV["CV_SETUP_SIGN"], publisher=SIGNER)
    return setup, cert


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


def signed(path, cert):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True)
    return done.returncode == 0 and "Signature verification: ok" in done.stdout


class Setup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        cls.older, cls.older_files = build_older_setup(cls.scratch)
        # Each setup on a PC whose Wine ended with the programs before it: in a Wine kept running
        # the third wizard of a session has come without its page.
        cls.lan = Lan("setup%d" % (os.getpid() % 100), 3, BUILD, keep_wine=False)
        cls.addClassCleanup(cls.lan.down)  # also when the set-up fails half-way
        cls.before = {}
        for host in ROLES:
            install_netsh_standin(cls.lan, host, ENV["CV_NETSH_STANDIN"])
            cls.lan.wine_ok(host, "reg", "add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "winemenubuilder.exe",
                            "/d", "", "/f")  # no Linux menus

    # What a PC holds -------------------------------------------------------------------------

    def path(self, host, *parts):
        return self.lan.path(host, *parts)

    def installed(self, host):
        folder = self.path(host, "Program Files", PRODUCT)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else None

    def start_menu(self, host, *folder):
        path = self.path(host, "ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", *folder)
        return sorted(os.listdir(path)) if os.path.isdir(path) else None

    def registry(self, host, key):
        """The values of a registry key as {name: data}; None when the key is missing."""
        code, out, wine = self.lan.wine(host, "reg", "query", key, wine_output=True)
        if code == 1:
            return None
        self.assertEqual(code, 0, "reg query %s: %s\n%s" % (key, out, wine))
        values = {}
        for line in out.splitlines():
            parts = line.strip().split("    ")
            if len(parts) == 3:
                values[parts[0]] = parts[2]
        return values

    def netsh_calls(self, host):
        path = self.path(host, "windows", "system32", "netsh-calls.txt")
        return read(path).decode("utf-8").splitlines() if os.path.exists(path) else []

    def log(self, host):
        path = self.path(host, "ProgramData", PRODUCT, "setup.log")
        return read(path).decode("cp1252").splitlines() if os.path.exists(path) else []

    def settings_path(self, host):
        return self.path(host, "users", getpass.getuser(), "AppData", "Local", "Cantivo", "Remote Sender",
                         "RemoteSender.cfg")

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

    def setup(self, host, setup, *args):
        return self.lan.wine(host, setup, "/S", *args, timeout=120)[0]

    def setup_logged(self, host, setup, *args):
        """Runs the setup silently; its exit code and the lines it added to the log, time stamps cut."""
        before = len(self.log(host))
        code = self.setup(host, setup, *args)
        return code, [line.split(" ", 2)[2] for line in self.log(host)[before:]]

    def wine_in(self, locale, host, *argv):
        """Runs a Windows command line on a PC with the user's language of that locale."""
        return self.lan.wine(host, *argv, env=dict(ENV, LC_ALL=locale), encoding="cp1252")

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
            self.assertTrue(self.lan.wait_window(host, WINDOW[program], 60), "%s on PC %d" % (program, host))
        for program in set(WINDOW) - set(programs):
            self.assertTrue(until(lambda: not self.running(host, program), 10), "%s on PC %d" % (program, host))

    # Carrying messages ------------------------------------------------------------------------

    def assert_messages_reach(self, receivers):
        stand_ins = {}
        try:
            for host in receivers:
                stand_ins[host] = Cantivo(self.lan, host)
            cantivo.write(self.lan, 1, ["Presenter.SetPage 1", "Presenter.SetPage 2"])
            for host, slot in stand_ins.items():
                self.assertEqual(slot.texts(2, 15), ["Presenter.SetPage 1", "Presenter.SetPage 2"], "PC %d" % host)
        finally:
            for slot in stand_ins.values():
                slot.leave()

    # The story, in order ----------------------------------------------------------------------

    def test_0_usage_in_the_users_language_without_a_window(self):
        usage = {"en_US.UTF-8": ["%s %s setup" % (NAME, VERSION), "/D=FOLDER", "9 a newer version is installed",
                                 "Log: " + LOG],
                 "de_DE.UTF-8": ["%s %s Installation" % (NAME, VERSION), "/D=ORDNER", "Protokoll: " + LOG]}
        for locale, words in usage.items():
            with self.subTest(locale=locale):
                # Returns (a wizard or a box would wait for a click) and prints the text.
                code, out = self.wine_in(locale, 1, ENV["CV_SETUP"], "/?")
                self.assertEqual(code, 0)
                self.assertIn("/ROLE=operates|follows|both", out)
                self.assertIn("/LISTEN=", out)
                for word in words:
                    self.assertIn(word, out)
        self.assertIsNone(self.installed(1))
        self.assertEqual(self.log(1), [])  # asking for help changes nothing

    def test_1_silent_install_with_each_role(self):
        for host in ROLES:  # what the setup must leave as it found it
            self.before[host] = (self.start_menu(host), self.registry(host, RUN_KEY) or {})
        refusals = [([], 5, "no role given: a first silent install needs /ROLE=operates, /ROLE=follows or /ROLE=both"),
                    (["/ROLE=leads"], 6, "unknown role /ROLE=leads: give /ROLE=operates, /ROLE=follows or /ROLE=both")]
        for args, code, reason in refusals:
            with self.subTest(args=args):
                self.assertEqual(self.setup_logged(1, ENV["CV_SETUP"], *args),
                                 (code, ["setup %s: started with: %s" % (VERSION, " ".join(["/S"] + args)),
                                         "setup %s: refused, exit code %d: %s" % (VERSION, code, reason)]))
        # A copy that does not end on WM_CLOSE stops it too.
        with self.stubborn(1, "echocaster"):
            code, lines = self.setup_logged(1, ENV["CV_SETUP"], "/ROLE=operates")
        self.assertEqual(code, 7)
        self.assertIn("setup %s: refused, exit code 7: echocaster did not end within 20 s" % VERSION, lines)
        self.assertEqual(lines[-1], "setup %s: stopped, exit code 7" % VERSION)
        self.assertIsNone(self.installed(1))
        self.assertIsNone(self.registry(1, UNINSTALL_KEY))

        os.makedirs(os.path.dirname(self.settings_path(3)))
        with open(self.settings_path(3), "wb") as f:
            f.write(SETTINGS)
        for host, (role, programs) in ROLES.items():
            with self.subTest(role=role):
                older = host == 3  # the PC of the upgrade
                code, lines = self.setup_logged(host, self.older if older else ENV["CV_SETUP"], "/ROLE=" + role)
                self.assertEqual(code, 0)
                self.assertEqual(lines[-1], "setup %s: finished, exit code 0" % (OLDER if older else VERSION))
                self.assert_installed(host, programs, OLDER if older else VERSION,
                                      self.older_files if older else ENV["CV_SETUP_FILES"])
                self.assertEqual(self.netsh_calls(host),
                                 ([OLD_ADD_RULE if older else ADD_RULE] if "echopoint" in programs else []) + PROBE_RULE)
                self.assert_started(host, programs)  # at the setup's end, no logon needed

    def test_1_then_a_silent_downgrade_is_refused(self):
        code, lines = self.setup_logged(1, self.older, "/ROLE=both")
        self.assertEqual(code, 9)
        self.assertIn("setup %s: refused, exit code 9: version %s is installed, newer than %s" % (OLDER, VERSION, OLDER),
                      lines)
        self.assert_installed(1, ROLES[1][1], VERSION, ENV["CV_SETUP_FILES"])

    def test_1_then_shipped_executables_carry_no_debug_sections(self):
        shipped = [os.path.join(ENV["CV_SETUP_FILES"], name) for name in sorted(os.listdir(ENV["CV_SETUP_FILES"]))]
        for path in shipped + [self.path(1, "Program Files", PRODUCT, "uninstall.exe")]:
            name = os.path.basename(path)
            with self.subTest(program=name):
                out = subprocess.run([ENV["CV_OBJDUMP"], "-h", path], check=True, capture_output=True, text=True).stdout
                sections = re.findall(r"^\s*\d+\s+(\S+)", out, re.MULTILINE)
                self.assertIn(".text", sections)
                self.assertEqual([s for s in sections if s.startswith(".debug")], [])
                if path in shipped:  # the symbols stay beside the build's copy
                    self.assertIn(".gnu_debuglink", sections)
                    self.assertTrue([root for root, _, files in os.walk(BUILD) if name + ".debug" in files], name)

    def test_2_logon_starts_the_chosen_programs_which_carry_messages(self):
        for host in ROLES:
            subprocess.run(self.lan.command(host, ["wineserver", "-k"]), check=False)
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
        # The older rule, open to every address, gives way to the one for the local subnet.
        self.assertEqual(self.netsh_calls(3), [OLD_ADD_RULE] + PROBE_RULE + [DELETE_RULE, ADD_RULE] + PROBE_RULE)
        self.assertEqual(firewall_rules(self.netsh_calls(3)), firewall_rules([ADD_RULE] + PROBE_RULE))
        self.assertEqual(firewall_rules([ADD_RULE])[0]["remoteip"], "localsubnet")
        self.assertEqual(read(self.settings_path(3)), SETTINGS)
        self.assert_messages_reach([3])

    def test_3_when_echopoint_will_not_end_every_program_ended_runs_again(self):
        """A "both" PC whose echopoint hangs: the setup and the uninstaller end echocaster, find that
        echopoint does not end, start echocaster again and change nothing."""
        in_place = ("_?=" + FOLDER).split(" ")  # run in place to be waited for (see test_7)
        runs = (("setup", [ENV["CV_SETUP"], "/S"]), ("uninstall", [FOLDER + "\\uninstall.exe", "/S"] + in_place))
        self.assertEqual(self.lan.post(3, WINDOW["echopoint"], WM_CLOSE), 0)  # the hung copy stands in for it
        self.assertTrue(until(lambda: not self.running(3, "echopoint"), 20))
        for who, command in runs:
            with self.subTest(who):
                caster = self.running(3, "echocaster")
                self.assertTrue(caster)
                before = len(self.log(3))
                with self.stubborn(3, "echopoint"):
                    code = self.lan.wine(3, *command, timeout=120)[0]
                    lines = [line.split(" ", 2)[2] for line in self.log(3)[before:]]
                    self.assertEqual(code, 7, lines)
                    self.assertEqual(lines[1:], ["%s %s: %s" % (who, VERSION, line) for line in (
                        "ended the running echocaster", "refused, exit code 7: echopoint did not end within 20 s",
                        "started echocaster again in the user's session, through the desktop's shell",
                        "stopped, exit code 7")])
                    self.assertTrue(until(lambda: self.running(3, "echocaster") - caster, 30), "echocaster not started")
                    self.assertFalse(self.running(3, "echocaster") & caster)
                self.assert_installed(3, ROLES[3][1], VERSION, ENV["CV_SETUP_FILES"])

    def test_4_a_new_role_replaces_the_old_one(self):
        self.assertEqual(self.setup(2, ENV["CV_SETUP"], "/ROLE=operates"), 0)
        self.assert_installed(2, ["echocaster"], VERSION, ENV["CV_SETUP_FILES"])
        self.assertEqual(self.netsh_calls(2), [ADD_RULE] + PROBE_RULE + PROBE_RULE + [DELETE_RULE])
        self.assertEqual(firewall_rules(self.netsh_calls(2)), firewall_rules(PROBE_RULE))
        self.assert_started(2, ["echocaster"])

    def test_4_a_refused_firewall_rule_gives_its_own_exit_code(self):
        refuses = self.path(1, "windows", "system32", "netsh-refuses.txt")
        open(refuses, "w").close()
        try:
            code, lines = self.setup_logged(1, ENV["CV_SETUP"], "/ROLE=both")
        finally:
            os.remove(refuses)
        self.assertEqual(code, 3)
        self.assertIn("setup %s: the firewall rule could not be added (netsh: 1: %s), exit code 3" % (VERSION, REFUSED),
                      lines)
        if PROBE:
            self.assertIn("setup %s: the firewall rule for echoprobe could not be added (netsh: 1: %s), exit code 3"
                          % (VERSION, REFUSED), lines)
        self.assert_installed(1, ROLES[3][1], VERSION, ENV["CV_SETUP_FILES"])
        self.assertEqual(self.netsh_calls(1), PROBE_RULE + [ADD_RULE] + PROBE_RULE)  # PC 1 operated before
        self.assert_started(1, ROLES[3][1])

    def test_4_the_network_named_for_echopoint_is_written_kept_and_removed(self):
        # (the command line's /LISTEN=, what the key then holds, the log's line)
        steps = [
            (["/LISTEN=192.168.10.0/24"], {"Listen": "192.168.10.0/24"},
             "echopoint listens on the network named: 192.168.10.0/24"),
            ([], {"Listen": "192.168.10.0/24"}, None),  # an upgrade without it keeps it
            (["/LISTEN=Ethernet 2"], {"Listen": "Ethernet 2"}, "echopoint listens on the network named: Ethernet 2"),
            (["/LISTEN=10.1.0.0/16", "/ROLE=both"], {"Listen": "10.1.0.0/16"},
             "echopoint listens on the network named: 10.1.0.0/16"),  # ends where the next option begins
            (["/LISTEN="], {}, "echopoint listens as without a network named (/LISTEN= empty)"),
        ]
        for args, values, line in steps:
            with self.subTest(args=args):
                code, lines = self.setup_logged(3, ENV["CV_SETUP"], *args)
                self.assertEqual(code, 0, lines)
                self.assertEqual(self.registry(3, SETTINGS_KEY) or {}, values)
                logged = [entry for entry in lines if "echopoint listens" in entry]
                self.assertEqual(logged, ["setup %s: %s" % (VERSION, line)] if line else [])
        if PROBE:
            self.setup(3, ENV["CV_SETUP"], "/LISTEN=10.99.0.0/16")
            code, out = self.lan.wine(3, FOLDER + "\\echoprobe.exe", "adapters")
            self.assertIn("The setup named 10.99.0.0/16, but no adapter that is up has an address there", out)

    def test_5_silent_uninstall_removes_everything_it_added(self):
        # Its usage first, printed when run in place (a handed-over copy has no console to print into).
        code, out = self.lan.wine(1, FOLDER + "\\uninstall.exe", "/?", *("_?=" + FOLDER).split(" "))
        self.assertEqual(code, 0)
        self.assertIn("uninstall.exe [/S] [_?=FOLDER]", out)
        self.assertTrue(self.installed(1))
        for host in ROLES:
            with self.subTest(host=host):
                calls = len(self.netsh_calls(host))
                # The uninstaller hands over to a copy of itself and returns at once.
                self.assertEqual(self.lan.wine(host, FOLDER + "\\uninstall.exe", "/S")[0], 0)
                self.assertTrue(until(lambda: self.installed(host) is None, 60),
                                "left: %s; the log's end: %s" % (self.installed(host), self.log(host)[-3:]))
                self.assertTrue(until(lambda: self.registry(host, UNINSTALL_KEY) is None, 30))
                self.assertIsNone(self.registry(host, SETTINGS_KEY))
                menu, run = self.before[host]
                self.assertTrue(until(lambda: self.start_menu(host) == menu, 10), self.start_menu(host))
                self.assertEqual(self.registry(host, RUN_KEY) or {}, run)
                self.assertEqual(self.netsh_calls(host)[calls:],
                                 ([] if host == 2 else [DELETE_RULE]) + PROBE_RULE_GONE)  # PC 2 operates now
                self.assertEqual(firewall_rules(self.netsh_calls(host)), [])
                for program in WINDOW:
                    self.assertTrue(until(lambda: not self.running(host, program), 10), program)
                self.assertTrue(until(lambda: self.log(host)[-1].endswith("uninstall %s: finished, exit code 0"
                                                                          % VERSION), 10), self.log(host)[-3:])
        self.assertEqual(read(self.settings_path(3)), SETTINGS)

    def test_6_a_signed_setup_signs_every_file_and_names_its_signer(self):
        setup, cert = build_signed_setup(self.scratch)
        self.assertFalse(signed(ENV["CV_SETUP"], cert), "unsigned is the default")
        self.assertTrue(signed(setup, cert), "the setup")
        self.assertEqual(self.setup(1, setup, "/ROLE=both"), 0)
        self.assertEqual(self.registry(1, UNINSTALL_KEY)["Publisher"], SIGNER)
        for name in self.installed(1):
            with self.subTest(file=name):
                self.assertTrue(signed(self.path(1, "Program Files", PRODUCT, name), cert))

    def test_7_a_silent_uninstall_in_place_can_be_waited_for(self):
        # The folder unquoted, as the uninstaller wants it: Wine quotes an argument with a space.
        code = self.lan.wine(1, FOLDER + "\\uninstall.exe", "/S", *("_?=" + FOLDER).split(" "), timeout=120)[0]
        self.assertEqual(code, 0)
        # Returned: everything is gone but the running uninstaller (and so its folder).
        self.assertEqual(self.installed(1), ["uninstall.exe"])
        self.assertIsNone(self.registry(1, UNINSTALL_KEY))
        self.assertEqual(self.start_menu(1), self.before[1][0])
        self.assertEqual(self.registry(1, RUN_KEY) or {}, self.before[1][1])
        self.assertEqual(firewall_rules(self.netsh_calls(1)), [])
        for program in WINDOW:
            self.assertFalse(self.running(1, program), program)
        self.assertEqual(self.log(1)[-2:][0].split(" ", 2)[2],
                         "uninstall %s: removed everything but %s\\uninstall.exe, which runs" % (VERSION, FOLDER))
        shutil.rmtree(self.path(1, "Program Files", PRODUCT))

    def test_7_then_a_quoted_folder_installs_there_or_is_refused_by_name(self):
        """/D= as NSIS takes it (last, unquoted) and as PowerShell's argument lists give it (quoted,
        whole or after the equals sign); not last, or not a full path, it is refused, never
        dropped for the default folder."""
        setup = "Z:" + ENV["CV_SETUP"].replace("/", "\\")
        folder = "C:\\Hall Tools\\echo"
        cases = [("/D=%s" % folder, 0, None), ('/D="%s"' % folder, 0, None), ('"/D=%s"' % folder, 0, None),
                 ("/D=%s /ROLE=follows" % folder, 2,
                  "the folder /D=%s /ROLE=follows: /D= must come last on the line" % folder),
                 ('/D="%s" /ROLE=follows' % folder, 2,
                  'the folder /D="%s" /ROLE=follows: /D= must come last on the line' % folder),
                 ('"/D=%s" /ROLE=follows' % folder, 2,
                  'the folder /D=%s: /D= must come last on the line' % folder),
                 ("/D=Hall", 2, "the folder /D=Hall is not a full path such as /D=C:\\Hall\\%s" % PRODUCT)]
        for tail, code, reason in cases:
            with self.subTest(tail):
                before = len(self.log(1))
                line = "%s /S /ROLE=follows %s" % (setup, tail) if code == 0 else "%s /S %s" % (setup, tail)
                self.assertEqual(self.command_line(1, line), code, self.log(1)[before:])
                lines = [entry.split(" ", 2)[2] for entry in self.log(1)[before:]]
                if reason:
                    self.assertIn("setup %s: refused, exit code 2: %s" % (VERSION, reason), lines)
                    self.assertIsNone(self.registry(1, UNINSTALL_KEY))
                    continue
                self.assertIn("setup %s: installed echopoint into %s" % (VERSION, folder), lines)
                self.assertEqual(self.registry(1, UNINSTALL_KEY)["InstallLocation"], folder)
                self.assertIn("echopoint.exe", os.listdir(self.path(1, "Hall Tools", "echo")))
                uninstall = '"%s\\uninstall.exe" /S _?=%s' % (folder, folder)
                self.assertEqual(self.command_line(1, uninstall), 0)
                shutil.rmtree(self.path(1, "Hall Tools"))

    def command_line(self, host, line):
        """Runs a command line on a PC exactly as written (Wine would quote each argument anew);
        its exit code."""
        batch = self.path(host, "line.cmd")
        with open(batch, "w", newline="\r\n") as f:
            f.write("@%s\nexit /b %%ERRORLEVEL%%\n" % line)
        try:
            return self.lan.wine(host, "cmd", "/c", "C:\\line.cmd", timeout=120)[0]
        finally:
            os.remove(batch)

    def test_8_the_wizard_speaks_the_users_language_and_says_what_it_did(self):
        """A following PC in German (PC 2) and one in English (PC 3), each installed and then updated
        after the firewall refused the rule: the box, the finish page, and their screenshots. Two
        wizards a PC: in a Wine kept running the third has come without its page."""
        for host, locale, suffix in ((2, "de_DE.UTF-8", ""), (3, "en_US.UTF-8", "-english")):
            self.lan.registry(host, r"HKCU\Software\Wine\X11 Driver", "Managed", "REG_SZ", "N")  # Wine draws frames
            refuses = self.path(host, "windows", "system32", "netsh-refuses.txt")
            for refused in (False, True):
                with self.subTest(locale=locale, refused=refused):
                    self.wizard_run(host, WIZARD[locale], suffix, refused, refuses)

    def wizard_run(self, host, texts, suffix, refused, refuses):
        if refused:
            open(refuses, "w").close()
            self.addCleanup(lambda: os.path.exists(refuses) and os.remove(refuses))
        setup = Program(self.lan, host, "setup", exe=ENV["CV_SETUP"], locale=texts["locale"], stdout=subprocess.DEVNULL)
        self.addCleanup(setup.kill)
        self.assertTrue(self.lan.wait_visible(host, "#32770", 60), "no wizard")
        self.assertEqual(self.lan.inspect(host, "window", "#32770")[0][11].strip(), texts["title"])
        self.assertTrue(until(lambda: texts["roles"] in self.captions(host), 10), self.captions(host))
        if not refused:
            self.screenshot(host, "installer-roles%s.png" % suffix)
        self.click(host, 1)  # Install
        finish = texts["finish"][:2] + ([texts["firewall"]] if refused else []) + texts["finish"][2:]
        if refused:  # the wizard itself counts among the boxes, and a box has no text at first
            boxes = polled(lambda: self.lan.boxes(host),
                           lambda found: [text for _, text in found if text.startswith(texts["box"])], 60)
            self.assertEqual([text[:len(texts["box"])] for _, text in boxes if text], [texts["box"]])
            self.assertNotIn("netsh", str(boxes))
            self.screenshot(host, "installer-firewall-box%s.png" % suffix)
            self.lan.close_boxes(host)
            os.remove(refuses)
        self.assertTrue(until(lambda: "\\r\\n\\r\\n".join(finish) in self.captions(host), 60),
                        (self.captions(host), self.log(host)[-5:]))
        self.assertIn(texts["installed"], self.captions(host))
        self.screenshot(host, "installer-finish%s%s.png" % ("-firewall" if refused else "", suffix))
        self.click(host, 1)  # Finish
        self.assertEqual(setup.wait(60), 3 if refused else 0)
        self.assertTrue(self.lan.wait_window(host, WINDOW["echopoint"], 60), self.log(host)[-5:])

    def test_8_then_a_cancelled_wizard_changes_nothing(self):
        before = len(self.log(1))
        setup = Program(self.lan, 1, "setup", exe=ENV["CV_SETUP"], stdout=subprocess.DEVNULL)
        self.addCleanup(setup.kill)
        self.assertTrue(until(lambda: WIZARD["en_US.UTF-8"]["roles"] in self.captions(), 60), "no role page")
        self.click(1, 2)  # Cancel
        self.assertEqual(setup.wait(30), 1)
        self.assertEqual([line.split(" ", 2)[2] for line in self.log(1)[before:]],
                         ["setup %s: started" % VERSION, "setup %s: cancelled by the user, exit code 1" % VERSION])

    def test_9_an_older_setup_asks_before_it_replaces_a_newer_version(self):
        host = 3  # test_8's English PC, its echopoint (and so its Wine) ended first
        self.assertEqual(self.lan.post(host, WINDOW["echopoint"], WM_CLOSE), 0)
        self.assertTrue(until(lambda: not self.running(host, "echopoint"), 20))
        before = len(self.log(host))
        setup = Program(self.lan, host, "setup", exe=self.older, stdout=subprocess.DEVNULL)
        self.addCleanup(setup.kill)
        question = "The newer version %s is installed. Replace it with the older version %s?" % (VERSION, OLDER)
        boxes = polled(lambda: self.lan.boxes(host), lambda found: question in [text for _, text in found], 60)
        self.assertEqual([text for caption, text in boxes], [question])
        self.lan.run(host, "wininspect", "close-boxes", str(IDNO))
        self.assertEqual(setup.wait(30), 9)
        self.assertIn("refused, exit code 9: version %s is installed, newer than %s; the user kept it" % (VERSION, OLDER),
                      self.log(host)[before:][-1])
        self.assertEqual(self.registry(host, UNINSTALL_KEY)["DisplayVersion"], VERSION)

    def captions(self, host=1):
        """The captions of the wizard's controls, in the order wininspect lists them."""
        return [row[3] for row in self.lan.inspect(host, "children", "#32770")]

    def click(self, host, control_id):
        rows = [row for row in self.lan.inspect(host, "children", "#32770") if row[-1] == str(control_id)]
        self.lan.inspect(host, "child-send", "#32770", rows[0][0], str(BM_CLICK))

    def screenshot(self, host, name):
        """The first window of the wizard's class (a box in front of it, else the wizard), into the build."""
        left, top, right, bottom = (int(v) for v in self.lan.inspect(host, "window", "#32770")[0][7:11])
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        os.path.join(BUILD, name)], check=True, timeout=60)


if __name__ == "__main__":
    unittest.main(verbosity=2)
