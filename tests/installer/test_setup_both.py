"""The setup on a PC with both programs, this version installed and running: a program that will
not end, so that the setup and the uninstaller refuse, start again what they had ended and change
nothing; and the network named for echopoint, written, kept and removed."""
import unittest

from tests.e2e.constants import WINDOW, WM_CLOSE
from tests.e2e.lan import until
from tests.installer.setupcase import ENV, FOLDER, PROBE, ROLES, SETTINGS_KEY, VERSION, SetupCase

HOST, BOTH = 1, ROLES[3][1]


class Both(SetupCase):
    NAME, PCS = "setbth", 1

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        code = cls.setup(HOST, ENV["CV_SETUP"], "/ROLE=both")
        assert code == 0, "the setup's exit code %d; the log's end: %s" % (code, cls.log(HOST)[-3:])
        for program in BOTH:
            assert cls.lan.wait_window(HOST, WINDOW[program], 60), "%s did not start" % program

    def test_3_when_echopoint_will_not_end_every_program_ended_runs_again(self):
        """A "both" PC whose echopoint hangs: the setup and the uninstaller end echocaster, find that
        echopoint does not end, start echocaster again and change nothing."""
        in_place = ("_?=" + FOLDER).split(" ")  # run in place to be waited for (see test_setup_folder)
        runs = (("setup", [ENV["CV_SETUP"], "/S"]), ("uninstall", [FOLDER + "\\uninstall.exe", "/S"] + in_place))
        self.assertEqual(self.lan.post(HOST, WINDOW["echopoint"], WM_CLOSE), 0)  # the hung copy stands in for it
        self.assertTrue(until(lambda: not self.running(HOST, "echopoint"), 20))
        for who, command in runs:
            with self.subTest(who):
                caster = self.running(HOST, "echocaster")
                self.assertTrue(caster)
                before = len(self.log(HOST))
                with self.stubborn(HOST, "echopoint"):
                    code = self.lan.wine(HOST, *command, timeout=120)[0]
                    lines = [line.split(" ", 2)[2] for line in self.log(HOST)[before:]]
                    self.assertEqual(code, 7, lines)
                    self.assertEqual(lines[1:], ["%s %s: %s" % (who, VERSION, line) for line in (
                        "ended the running echocaster", "refused, exit code 7: echopoint did not end within 20 s",
                        "started echocaster again in the user's session, through the desktop's shell",
                        "stopped, exit code 7")])
                    self.assertTrue(until(lambda: self.running(HOST, "echocaster") - caster, 30),
                                    "echocaster not started")
                    self.assertFalse(self.running(HOST, "echocaster") & caster)
                self.assert_installed(HOST, BOTH, VERSION, ENV["CV_SETUP_FILES"])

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
                code, lines = self.setup_logged(HOST, ENV["CV_SETUP"], *args)
                self.assertEqual(code, 0, lines)
                self.assertEqual(self.registry(HOST, SETTINGS_KEY) or {}, values)
                logged = [entry for entry in lines if "echopoint listens" in entry]
                self.assertEqual(logged, ["setup %s: %s" % (VERSION, line)] if line else [])
        if PROBE:
            self.setup(HOST, ENV["CV_SETUP"], "/LISTEN=10.99.0.0/16")
            code, out = self.lan.wine(HOST, FOLDER + "\\echoprobe.exe", "adapters")
            self.assertIn("The setup named 10.99.0.0/16, but no adapter that is up has an address there", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
