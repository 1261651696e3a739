"""Both programs speak the user's language, chosen at start: German with a German locale, English
with any other. The menus and the settings dialog change, and the language echopoint names in the
hall's answer; window captions and tray tooltips stay; a receiver whose activation fails stays
German. PC 1 runs echocaster, PC 2 echopoint."""
import os
import subprocess
import unittest

from tests.e2e import hall
from tests.e2e.constants import (DIALOG, IDM_EINSTELLUNGEN1, LOCALES, POPUP_MENU, RECEIVER, SC_CLOSE, SENDER,
                                 TRAY_CALLBACK, TRAY_ICON_ID, WM_CANCELMODE, WM_COMMAND, WM_CONTEXTMENU, WM_SYSCOMMAND)
from tests.e2e.lan import BUILD, address, polled, until
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program

ENGLISH_MENU = os.path.join(BUILD, "echocaster-menu-english.png")
ENGLISH_DIALOG = os.path.join(BUILD, "echocaster-dialog-english.png")
# The dialog's title, then the captions of its controls (the host name's edit, empty, aside).
DIALOG_CAPTIONS = {
    "German": ["Remote Sender Konfiguration", "Diese Befehle \u00fcbertragen", "Mitteilung an die Versammlung",
               "Foliennummer", "Netzwerkeinstellungen", "Host:", "Abbrechen", "OK"],
    "English": ["Remote Sender Options", "Send these commands", "Message to congregation", "Page Number",
                "Network settings", "Host:", "Cancel", "OK"],
}

# (program, PC, window class): menu, window caption and tooltip per language.
PROGRAMS = {
    "echocaster": (1, SENDER, {"German": ["Einstellungen...", "Beenden"], "English": ["Options...", "Exit"]},
                   "Remote Sender", "Cantivo Remote Sender"),
    "echopoint": (2, RECEIVER, {"German": ["&Beenden"], "English": ["Exit"]},
                  "Remote Server", "Cantivo Remote Server"),
}
TAGS = {"German": "de", "English": "en"}  # the language in the hall's answer


class Language(LanCase):
    NAME, PCS = "e2elng", 2

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.lan.draws_frames(1)  # the dialog's title bar

    def start(self, program, locale):
        return self.start_program(PROGRAMS[program][0], program, locale=locale)

    def stop(self, window, program):
        """Ends the program through the main window of that class or handle."""
        program.end_by("WM_CLOSE", 20, window)
        self.lan.close_boxes(program.host)

    def menu(self, host, window, screenshot=None):
        """The items of the window's tray menu, read while it is open."""
        self.lan.post(host, window, TRAY_CALLBACK, 40 | 30 << 16, WM_CONTEXTMENU | TRAY_ICON_ID << 16)
        self.assertTrue(self.lan.wait_visible(host, POPUP_MENU), "no pop-up menu")
        if screenshot:
            subprocess.run(["import", "-window", "root", "-crop", "240x80+0+0", screenshot], check=True)
        code, out = self.lan.run(host, "wininspect", "menu")
        self.lan.post(host, window, WM_CANCELMODE)
        self.assertTrue(until(lambda: not self.lan.window_visible(host, POPUP_MENU), 10), "the menu stays")
        self.assertEqual(code, 0, out)
        return out.splitlines()

    def dialog(self, screenshot=None):
        """The settings dialog's title and its controls' captions, read while it is open."""
        self.lan.post(1, SENDER, WM_COMMAND, IDM_EINSTELLUNGEN1)
        self.assertTrue(self.lan.wait_visible(1, DIALOG), "no dialog")
        window = self.lan.inspect(1, "window", DIALOG)[0]
        if screenshot:
            left, top, right, bottom = (int(v) for v in window[7:11])
            subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                            screenshot], check=True)
        captions = [window[11]] + [row[3] for row in self.lan.inspect(1, "children", DIALOG) if row[3]]
        self.lan.post(1, DIALOG, WM_SYSCOMMAND, SC_CLOSE)
        self.assertTrue(until(lambda: not self.lan.window_visible(1, DIALOG), 10), "the dialog stays")
        return captions

    def caption(self, host, window):
        lines = self.lan.run(host, "wininspect", "list")[1].splitlines()
        return [line.split("\t")[1] for line in lines if line.startswith(window + "\t")]

    def test_menus_in_the_users_language_captions_and_tooltips_unchanged(self):
        for program, (host, window, menus, caption, tip) in PROGRAMS.items():
            for locale in LOCALES:
                with self.subTest(program=program, locale=locale):
                    process = self.start(program, locale)
                    language = locale if locale in menus else "English"
                    shot = ENGLISH_MENU if (program, locale) == ("echocaster", "English") else None
                    self.assertEqual(self.menu(host, window, shot), menus[language])
                    self.assertEqual(self.caption(host, window), [caption])
                    self.assertEqual(self.lan.run(host, "wininspect", "tray-tips")[1].splitlines(), [tip])
                    if program == "echocaster":
                        shot = ENGLISH_DIALOG if locale == "English" else None
                        self.assertEqual(sorted(self.dialog(shot)), sorted(DIALOG_CAPTIONS[language]))
                    else:  # its socket comes a moment after its window on a busy machine
                        answers = polled(lambda: hall.ask(self.lan, 1, address(host)), bool, 30)
                        self.assertEqual([a.get("language") for _, a in answers], [TAGS[language]], answers)
                    self.stop(window, process)

    def test_a_receiver_whose_activation_fails_stays_german(self):
        first = self.start("echopoint", "English")
        handles = self.lan.run(2, "wininspect", "handles", RECEIVER)[1].split()
        second = Program(self.lan, 2, "echopoint", locale="English")
        self.addCleanup(second.kill)
        boxes = self.lan.wait_boxes(2, 1)
        self.assertEqual(boxes, [("echopoint", "Could not bind socket. Address and port are already in use.")])
        self.lan.close_boxes(2)
        new = [h for h in self.lan.run(2, "wininspect", "handles", RECEIVER)[1].split() if h not in handles]
        self.assertEqual(len(new), 1)
        self.assertEqual(self.menu(2, new[0]), ["&Beenden"])
        self.assertEqual(self.menu(2, handles[0]), ["Exit"])
        self.assertEqual(self.lan.run(2, "wininspect", "tray-tips")[1].splitlines(), ["Cantivo Remote Server"] * 2)
        self.stop(new[0], second)
        self.stop(handles[0], first)


if __name__ == "__main__":
    unittest.main(verbosity=2)
