"""The end of a Windows session (WM_QUERYENDSESSION, then WM_ENDSESSION) at awkward moments, a
settings folder that refuses the save, and the boxes and the foreground while the settings
dialog is open. The programs' debug trail is read from Wine's output (WINEDEBUG warn+seh).

Windows may end the process at any moment once WM_ENDSESSION has returned, or not at all: the
cases here send the session's end and leave the program to end by itself ("stay"), so that
whatever it still does afterwards shows."""
import os
import subprocess
import sys
import time
import unittest

from tests.e2e import cantivo, settingsfile, wire
from tests.e2e.cantivo import Cantivo
from tests.e2e.constants import (DIALOG, IDM_EINSTELLUNGEN1, POPUP_MENU, RECEIVER, SENDER, TRAY_CALLBACK,
                                 TRAY_ICON_ID, VK_ESCAPE, WM_CANCELMODE, WM_COMMAND, WM_CONTEXTMENU, datagram)
from tests.e2e.lan import WINE_RUN, address, until
from tests.e2e.lancase import LanCase
from tests.e2e.output import Lines
from tests.e2e.program import Hang, Program

END_BOUND = 10  # seconds; the figures are printed, the bound only catches a program held up
REBIND_ROUNDS = int(os.environ.get("CV_REBIND_ROUNDS", "8"))
# Slow enough that echopoint's listener has idle wake-ups, at which it sees the change.
SLOW, QUIET, FAST = 0.7, 0.05, 20


MESSAGE_OFF = settingsfile.text("Filter_Message = False", "Filter_CVAction_Presenter_SetPage = True")


class SessionEnd(LanCase):
    """PC 1 sends; PC 2 runs echopoint through address changes; PCs 3 to 6 run echocaster."""
    NAME, PCS, LAN = "e2eses", 6, {"windows": []}  # each case's PC when it starts

    def pc(self, host):
        """A case's PC, its Wine prefix made; Wine draws the frames on those of echocaster (3 to 6)."""
        if self.lan.prepare(host) and host >= 3:
            self.lan.draws_frames(host)
        return host

    def end_session(self, host, window, stay=True):
        """Ends the session; returns the milliseconds WM_ENDSESSION took to return."""
        args = ["end-session", window, "time"] + (["stay"] if stay else [])
        code, out = self.lan.run(host, "wininspect", *args, timeout=700)
        self.assertEqual(code, 0, out)
        query, took = out.split()
        self.assertEqual(query, "1")
        return int(took)

    # --- echopoint: the session ends while it listens again after an address change ---

    def test_a_session_end_during_a_rebind_neither_crashes_nor_writes_afterwards(self):
        host, addresses = self.pc(2), [address(2), address(102)]
        stream = wire.stream(self.lan, 1, datagram(""))
        self.addCleanup(stream.kill)

        def rate(value):
            stream.stdin.write(b"%g\n" % value)
            stream.stdin.flush()

        rows, inside = [], 0
        for round_ in range(REBIND_ROUNDS):
            old, new = addresses[round_ % 2], addresses[1 - round_ % 2]
            cantivo = Cantivo(self.lan, host)
            rate(SLOW)
            program = Program(self.lan, host, "echopoint", trail=True)
            self.assertTrue(program.wait_window())
            self.assertTrue(until(lambda: program.listening()[-1:] == [old], 20), program.trail_text())
            self.assertIsNotNone(cantivo.next(10), "round %d: nothing heard before the change" % round_)
            ender = Lines(self.lan.popen(host, [WINE_RUN, self.lan.exe("wininspect"), "end-session", RECEIVER, "time",
                                                "stay", "enter"], stdin=subprocess.PIPE))
            self.assertEqual([(ender.next(60) or "").strip() for _ in range(2)], ["1", "ready"])
            # The one text sent now restarts the listener's 1 s wait: it sees the change at the
            # wake-up after it, and the old listener then takes another second to end. The
            # session's end comes before, inside or after that second.
            rate(QUIET)
            self.lan.ip(host, "addr", "del", old + "/24", "dev", "eth0")
            self.lan.ip(host, "addr", "add", new + "/24", "dev", "eth0")
            delay = 0.9 + 1.2 * round_ / max(1, REBIND_ROUNDS - 1)
            time.sleep(delay)
            ender.process.stdin.write(b"\n")
            ender.process.stdin.flush()
            took = ender.next(60)
            self.assertIsNotNone(took, "WM_ENDSESSION did not return")
            took = int(took)
            rate(FAST)
            try:
                code = program.wait(20)
            except Hang:
                code = "hangs"
            time.sleep(0.5)  # a text the stand-in had read before the end may still be on its way
            while cantivo.next(0.1) is not None:
                pass
            late = []
            line = cantivo.next(2)
            while line is not None:
                late.append(line)
                line = cantivo.next(0.2)
            cantivo.close()
            trail = program.trail_text()
            after_end = trail[trail.find("TApplication: the session ends"):] if "session ends" in trail else ""
            rebound_after = program.listening(after_end)
            inside += bool(rebound_after)
            rows.append((delay, took, code, program.crashes(), late, rebound_after, self.lan.boxes(host)))
            self.lan.close_boxes(host)
        print("\nend after the change (s)  WM_ENDSESSION ms  exit  faults  texts after the end  boxes  "
              "listening again after the end", file=sys.stderr)
        for delay, took, code, crashes, late, rebound_after, boxes in rows:
            print("%24.2f  %16d  %4s  %6d  %19d  %5d  %s" % (delay, took, code, len(crashes), len(late), len(boxes),
                                                             " ".join(rebound_after)), file=sys.stderr)
        print("%d of %d ends came before echopoint listened again" % (inside, len(rows)), file=sys.stderr)
        for delay, took, code, crashes, late, rebound_after, boxes in rows:
            with self.subTest(delay=delay):
                self.assertEqual((code, crashes[:3], late, boxes), (0, [], [], []))

    # --- echocaster: the settings folder refuses the save ---

    def fresh_folder(self, host, content):
        folder, windows = settingsfile.folder(self.lan, host)
        subprocess.run(["umount", folder], check=False, stderr=subprocess.DEVNULL)
        subprocess.run(["rm", "-rf", folder], check=True)
        os.makedirs(folder)
        if content is not None:
            with open(os.path.join(folder, settingsfile.FILE), "wb") as f:
                f.write(content)
        return folder, windows

    def start_sender(self, host):
        program = Program(self.lan, host, "echocaster", trail=True)
        self.addCleanup(program.kill)
        self.assertTrue(program.wait_window(), "echocaster shows no window")
        return program

    def open_dialog(self, host):
        self.lan.post(host, SENDER, WM_COMMAND, IDM_EINSTELLUNGEN1)
        self.assertTrue(self.lan.wait_visible(host, DIALOG), "no dialog")

    def test_a_refusing_settings_folder_holds_up_no_session_end_and_the_box_stays_for_the_menu(self):
        # (how the program ends, the dialog open): a box or a trail line, the program ends.
        cases = [
            ("session end", False),
            ("session end", True),
            ("Beenden", False),
            ("WM_CLOSE", True),
        ]
        host, figures = self.pc(3), []
        for how, dialog in cases:
            with self.subTest(how=how, dialog=dialog):
                folder, windows = self.fresh_folder(host, MESSAGE_OFF)
                program = self.start_sender(host)
                if dialog:
                    self.open_dialog(host)
                os.makedirs(os.path.join(folder, settingsfile.TEMP))  # the save cannot create its file
                error = 'Cannot create file "%sRemoteSender.$$$". Access denied.' % windows
                if how == "session end":
                    took = self.end_session(host, SENDER)
                    figures.append((dialog, took))
                    self.assertEqual(program.wait(END_BOUND), 0)
                    self.assertEqual(self.lan.boxes(host), [])
                    self.assertIn("Not shown at the session's end: " + error, program.trail_lines())
                    self.assertLess(took, END_BOUND * 1000)
                else:
                    program.ask_to_end(how)
                    boxes = self.lan.wait_boxes(host, 1)
                    running = program.running()
                    self.lan.close_boxes(host)
                    self.assertEqual(boxes, [("echocaster", error)])
                    self.assertTrue(running, "ended before the box was closed")
                    self.assertEqual(program.wait(END_BOUND), 0)
                self.assertEqual(program.crashes(), [])
                self.assertEqual(self.read(os.path.join(folder, settingsfile.FILE)), MESSAGE_OFF)
        for dialog, took in figures:
            print("\nsession end, dialog %s, the save refused: WM_ENDSESSION returned after %d ms" %
                  ("open" if dialog else "closed", took), file=sys.stderr)

    read = staticmethod(settingsfile.read)

    def test_recovered_settings_survive_a_save_that_fails_and_leave_no_temporary_file(self):
        host = self.pc(4)
        for how in ("Beenden", "session end"):
            with self.subTest(how):
                folder, windows = self.fresh_folder(host, None)
                # A file system of its own, 64 KB small; the wineserver opens the files, so a new
                # one must see the mount.
                subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder], check=True)
                self.addCleanup(subprocess.run, ["umount", folder], check=False, stderr=subprocess.DEVNULL)
                subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.lan.prefix(host)), check=False)
                temp, settings = os.path.join(folder, settingsfile.TEMP), os.path.join(folder, settingsfile.FILE)
                with open(temp, "wb") as f:  # a save cut short inside the replacement left only this
                    f.write(MESSAGE_OFF)
                program = self.start_sender(host)
                placed = until(lambda: os.path.exists(settings), 5)
                try:
                    with open(os.path.join(folder, "filler"), "wb") as f:
                        f.write(b"\0" * 128 * 1024)
                except OSError:
                    pass  # the disk is full
                if how == "Beenden":
                    program.ask_to_end("Beenden")
                    boxes = self.lan.wait_boxes(host, 1)
                    self.lan.close_boxes(host)
                    self.assertEqual(boxes, [("echocaster", "Stream write error.")])
                else:
                    self.end_session(host, SENDER)
                    self.assertIn("Not shown at the session's end: Stream write error.", program.trail_lines())
                self.assertEqual(program.wait(END_BOUND), 0)
                left = {name: self.read(os.path.join(folder, name)) for name in os.listdir(folder) if name != "filler"}
                print("\n%s: the recovered file in place while running: %s; left: %s" %
                      (how, placed, {name: len(data) for name, data in left.items()}), file=sys.stderr)
                self.assertEqual(left, {"RemoteSender.cfg": MESSAGE_OFF})
                self.assertTrue(placed, "the recovered file was not put in place at the start")
                subprocess.run(["umount", folder], check=True)

    # --- echocaster: a box and the tray menu while the dialog is open ---

    def box_owners(self, host):
        return [line[0] for line in self.lan.inspect(host, "box-owners")]

    def test_an_error_box_is_owned_by_the_dialog_when_it_is_open(self):
        # (the dialog open): the box's owner, and whether the dialog's keys still work after it.
        host = self.pc(5)
        listener = wire.listener(self.lan, 1)
        for dialog, owner in ((True, DIALOG), (False, "-")):
            with self.subTest(dialog=dialog):
                self.fresh_folder(host, None)
                program = self.start_sender(host)
                if dialog:
                    self.open_dialog(host)
                self.lan.route(host, False)  # no route to the group: the send fails
                cantivo.write(self.lan, host, ["no route"])
                boxes = self.lan.wait_boxes(host, 1)
                self.lan.route(host, True)
                self.assertEqual(len(boxes), 1, boxes)
                self.assertEqual(self.box_owners(host), [owner])
                if dialog:
                    self.assertEqual(self.lan.inspect(host, "window", DIALOG)[0][3], "0", "the dialog is not disabled")
                self.lan.close_boxes(host)
                if dialog:
                    self.lan.run(host, "wininspect", "activate", DIALOG)
                    self.lan.run(host, "wininspect", "keys", str(VK_ESCAPE))
                    self.assertTrue(until(lambda: not self.lan.window_visible(host, DIALOG), 10),
                                    "Escape does not close the dialog after the box")
                self.assertEqual(program.end_by("WM_CLOSE", END_BOUND), 0)
        listener.process.kill()

    def test_the_dialog_has_the_foreground_again_after_the_tray_menu(self):
        # (how the menu is left): the foreground window afterwards.
        host = self.pc(6)
        self.fresh_folder(host, None)
        program = self.start_sender(host)
        self.open_dialog(host)
        ways = {
            "WM_CANCELMODE": lambda: self.lan.post(host, SENDER, WM_CANCELMODE),
            "Escape": lambda: self.lan.run(host, "wininspect", "keys", str(VK_ESCAPE)),
        }
        seen = []
        for name, leave in ways.items():
            with self.subTest(name):
                self.assertTrue(until(lambda: self.lan.inspect(host, "foreground")[0][0] == DIALOG, 5))
                self.lan.post(host, SENDER, TRAY_CALLBACK, 40 | 30 << 16, WM_CONTEXTMENU | TRAY_ICON_ID << 16)
                self.assertTrue(self.lan.wait_visible(host, POPUP_MENU), "no pop-up menu")
                during = self.lan.inspect(host, "foreground")[0][0]
                leave()
                self.assertTrue(until(lambda: not self.lan.window_visible(host, POPUP_MENU), 5), "the menu stays")
                after = self.lan.inspect(host, "foreground")[0][0] if self.lan.inspect(host, "foreground") else ""
                seen.append((name, during, after))
                self.assertTrue(until(lambda: self.lan.inspect(host, "foreground")[0][0] == DIALOG, 5),
                                "the foreground stays with %r" % after)
                self.assertTrue(self.lan.window_visible(host, DIALOG))
        for row in seen:
            print("\nmenu left by %s: foreground while open %s, after %s" % row, file=sys.stderr)
        self.lan.run(host, "wininspect", "keys", str(VK_ESCAPE))
        self.assertTrue(until(lambda: not self.lan.window_visible(host, DIALOG), 10), "Escape reaches no dialog")
        self.assertEqual(program.end_by("WM_CLOSE", END_BOUND), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
