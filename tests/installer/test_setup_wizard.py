"""The setup's wizard on a virtual LAN, in the user's language: a following PC in German and one in
English, each installed and then updated after the firewall refused the rule (the box, the finish
page, and their screenshots); a wizard cancelled; an older setup that asks before it replaces
this version."""
import os
import subprocess
import unittest

from tests.e2e.constants import BM_CLICK, IDNO, PORT, WINDOW, WM_CLOSE
from tests.e2e.lan import polled, until
from tests.e2e.program import Program
from tests.e2e.setups import OLDER, build_older_setup
from tests.installer.setupcase import BUILD, ENV, FOLDER, LOG, NAME, PRODUCT, UNINSTALL_KEY, VERSION, SetupCase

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
                                      "Windows-Firewall UDP-Port %d f\u00fcr echopoint aus dem lokalen Subnetz zu." % PORT,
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
                                      "setup again; if the rule is still missing, let UDP port %d in for echopoint "
                                      "from the local subnet in Windows Firewall." % PORT,
                          "box": "Windows Firewall did not take the rule that lets echopoint receive"}}



class Wizard(SetupCase):
    NAME, PCS = "setwiz", 3

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.older, _ = build_older_setup(cls.scratch)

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
