"""The setup's story on a virtual LAN of three PCs, one per role: silent installs and what they
refuse, the programs started at the setup's end and at logon carrying messages, an upgrade over a
running older version with the older, wider firewall rule, a role change, a firewall rule refused,
the Apps entry, silent uninstalls. The steps run in order, each on what the ones before left.

The older version is this build's setup script packed at version 0.9.0 with marked copies of the
programs and the firewall rule of 1.0.0, which admitted every address."""
import getpass
import os
import re
import subprocess
import unittest

from tests.e2e import cantivo
from tests.e2e.cantivo import Cantivo
from tests.e2e.constants import WINDOW
from tests.e2e.lan import until
from tests.e2e.settingsfile import read
from tests.e2e.setups import OLDER, SUBNET_ONLY, build_older_setup
from tests.installer.setupcase import (ADD_RULE, BUILD, DELETE_RULE, ENV, FOLDER, LOG, NAME, PRODUCT, PROBE,
                                       PROBE_RULE, PROBE_RULE_GONE, ROLES, RUN_KEY, SETTINGS_KEY, UNINSTALL_KEY,
                                       VERSION, SetupCase, firewall_rules)

OLD_ADD_RULE = ADD_RULE.replace(SUBNET_ONLY, "")
# A user's settings as echocaster writes them, so that its save at every end keeps the bytes.
SETTINGS = (b"object Settings: TSettings\r\n  Filter_Message = True\r\n  Filter_CVAction_Presenter_SetPage = True\r\n"
            b"  Host = '198.18.0.3'\r\nend\r\n")
REFUSED = ("An error occurred while attempting to contact the Windows Firewall service. Make sure that the service "
           "is running and try your request again.")  # what netsh says while the firewall's service is stopped


class Roles(SetupCase):
    NAME, PCS = "setrol", len(ROLES)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.older, cls.older_files = build_older_setup(cls.scratch)

    def settings_path(self, host):
        return self.path(host, "users", getpass.getuser(), "AppData", "Local", "Cantivo", "Remote Sender",
                         "RemoteSender.cfg")

    def wine_in(self, locale, host, *argv):
        """Runs a Windows command line on a PC with the user's language of that locale."""
        return self.lan.wine(host, *argv, env=dict(ENV, LC_ALL=locale), encoding="cp1252")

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
                self.assertEqual(code, 0, out)
                self.assertIn("/ROLE=operates|follows|both", out)
                self.assertIn("/LISTEN=", out)
                for word in words:
                    self.assertIn(word, out)
        self.assertIsNone(self.installed(1))
        self.assertEqual(self.log(1), [])  # asking for help changes nothing

    def test_1_silent_install_with_each_role(self):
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
        self.assertEqual(code, 7, lines)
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
                self.assertEqual(code, 0, lines)
                self.assertEqual(lines[-1], "setup %s: finished, exit code 0" % (OLDER if older else VERSION))
                self.assert_installed(host, programs, OLDER if older else VERSION,
                                      self.older_files if older else ENV["CV_SETUP_FILES"])
                self.assertEqual(self.netsh_calls(host),
                                 ([OLD_ADD_RULE if older else ADD_RULE] if "echopoint" in programs else []) + PROBE_RULE)
                self.assert_started(host, programs)  # at the setup's end, no logon needed

    def test_1_then_a_silent_downgrade_is_refused(self):
        code, lines = self.setup_logged(1, self.older, "/ROLE=both")
        self.assertEqual(code, 9, lines)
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
        self.assertEqual(code, 3, lines)
        self.assertIn("setup %s: the firewall rule could not be added (netsh: 1: %s), exit code 3" % (VERSION, REFUSED),
                      lines)
        if PROBE:
            self.assertIn("setup %s: the firewall rule for echoprobe could not be added (netsh: 1: %s), exit code 3"
                          % (VERSION, REFUSED), lines)
        self.assert_installed(1, ROLES[3][1], VERSION, ENV["CV_SETUP_FILES"])
        self.assertEqual(self.netsh_calls(1), PROBE_RULE + [ADD_RULE] + PROBE_RULE)  # PC 1 operated before
        self.assert_started(1, ROLES[3][1])

    def test_5_silent_uninstall_removes_everything_it_added(self):
        # Its usage first, printed when run in place (a handed-over copy has no console to print into).
        code, out = self.lan.wine(1, FOLDER + "\\uninstall.exe", "/?", *("_?=" + FOLDER).split(" "))
        self.assertEqual(code, 0, out)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
