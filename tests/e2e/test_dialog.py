"""echocaster's settings dialog, opened through the program's own commands on a virtual LAN:
its window and controls as Windows reports them, its pixels as drawn, at 96 and 144 dpi, and
what each way of closing it leaves in the settings file written at the program's end."""
import os
import subprocess
import unittest

from tests.e2e import cantivo, settingsfile, wire, xfocus
from tests.e2e.constants import (BM_GETCHECK, BM_SETCHECK, DIALOG, IDM_EINSTELLUNGEN1, SC_CLOSE, SENDER as MAIN,
                                 TRAY_CALLBACK, TRAY_ICON_ID, VK_ESCAPE, VK_RETURN, VK_TAB, WM_CLOSE, WM_COMMAND,
                                 WM_LBUTTONDBLCLK, WM_NULL, WM_SYSCOMMAND, datagram)
from tests.e2e.lan import BUILD, WINE_RUN, polled, until
from tests.e2e.lancase import LanCase
from tests.e2e.program import Program

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0xC00000, 0x80000, 0x40000, 0x20000, 0x10000
WS_TABSTOP, WS_EX_DLGMODALFRAME = 0x10000, 0x1
SCREEN = (1024, 768)  # tools/with-display
DPI_HOST = 3  # runs at 144 dpi
SCREENSHOT = os.path.join(BUILD, "echocaster-dialog.png")

# The controls in z-order, which is the Tab key's order: depth, class, caption, kind (the
# style's low bits: 7 group box, 3 check box, 0 or 1 push button), tab stop, left, top, width,
# height at 96 dpi, enabled, visible.
CONTROLS = [
    (0, "Button", "Diese Befehle \u00fcbertragen", 7, 0, 8, 8, 273, 73, 1, 1),
    (1, "Button", "Mitteilung an die Versammlung", 3, 1, 16, 20, 241, 17, 0, 1),
    (1, "Button", "Foliennummer", 3, 1, 16, 44, 241, 17, 0, 1),
    (0, "Button", "Netzwerkeinstellungen", 7, 0, 8, 88, 273, 57, 1, 0),
    (1, "Edit", "", None, 1, 40, 20, 225, 21, 1, 0),
    (1, "Static", "Host:", None, 0, 8, 28, 26, 13, 1, 0),
    (0, "Button", "Abbrechen", 0, 1, 192, 174, 97, 25, 1, 1),
    (0, "Button", "OK", 0, 1, 89, 174, 97, 25, 1, 1),
]
CANCEL, OK, EDIT, SWITCHES = 6, 7, 4, (1, 2)


def settings(filter_message, filter_set_page, host=None):
    """The settings file as the program writes it."""
    return settingsfile.text("Filter_Message = %s" % filter_message,
                             "Filter_CVAction_Presenter_SetPage = %s" % filter_set_page,
                             *(["Host = %s" % host] if host else []))


# A host name with a character outside ASCII and a trailing blank: "Saal \u00f6 2 ".
STORED = settings("True", "False", "'Saal '#246' 2 '")


def scaled(value, dpi):
    """A length at 96 dpi at another dpi, rounded half up."""
    return (value * dpi + 48) // 96


def read_ppm(path):
    with open(path, "rb") as f:
        magic, size, depth, pixels = f.read().split(b"\n", 3)
    width, height = map(int, size.split())
    return width, height, lambda x, y: tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])


class Dialog(LanCase):
    """PC 1 runs echocaster, PC 2 listens on the wire, PC 3 runs echocaster at 144 dpi."""
    NAME, PCS = "e2edlg", 3

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for host in (1, DPI_HOST):
            cls.lan.draws_frames(host)
        cls.lan.registry(DPI_HOST, r"HKCU\Control Panel\Desktop", "LogPixels", "REG_DWORD", 144)
        cls.wire = wire.listener(cls.lan, 2)

    def run_with_settings(self, content, steps):
        """One run of the program on PC 1 with that settings file; returns the file at its end."""
        path = settingsfile.path(self.lan, 1)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        self.start()
        steps()
        self.stop()
        with open(path, "rb") as f:
            return f.read()

    def child_send(self, index, msg, wparam=0):
        return int(self.lan.run(self.host, "wininspect", "child-send", DIALOG, str(index), str(msg), str(wparam))[1])

    def change_controls(self):
        """Every control set the other way round, behind the user's back."""
        for index in SWITCHES:
            self.child_send(index, BM_SETCHECK, 1 - self.child_send(index, BM_GETCHECK))
        self.lan.run(1, "wininspect", "child-settext", DIALOG, str(EDIT), "changed")

    def start(self, host=1):
        self.host = host
        # A German user: the captions the dialog is built with (test_language has the English ones).
        self.program = Program(self.lan, host, "echocaster", locale="German")
        self.addCleanup(self.stop)
        self.assertTrue(self.program.wait_window(), "echocaster shows no window")

    def stop(self):
        self.program.stop(10)
        self.lan.close_boxes(self.host)

    def open(self, how="menu"):
        self.sync_x()
        if how == "menu":
            self.lan.post(self.host, MAIN, WM_COMMAND, IDM_EINSTELLUNGEN1)
        else:
            self.lan.post(self.host, MAIN, TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK | TRAY_ICON_ID << 16)
        self.assertTrue(self.lan.wait_visible(self.host, DIALOG), "no dialog")
        self.expect_front(DIALOG)

    def expect_front(self, cls, others=()):
        """The window of cls in front, then given the X focus as a window manager would, and
        every program on the screen done with its focus events before the keys and clicks that
        follow."""
        front = lambda: self.lan.inspect(self.host, "foreground")[0]
        self.assertTrue(until(lambda: front()[0] == cls, 10), "%s did not come to the front" % cls)
        self.assertTrue(xfocus.focus(front()[1]), "%s is not on the screen" % cls)
        self.sync_x(others)
        self.assertEqual(front()[0], cls, "%s lost the front" % cls)

    def sync_x(self, others=()):
        """echocaster and the others' programs done with what they asked of X and heard back."""
        ask = lambda: [self.lan.send(self.host, window, WM_NULL) for window in (MAIN,) + others for _ in range(2)]
        ask()
        xfocus.sync()
        ask()

    def window(self):
        row = self.lan.inspect(self.host, "window", DIALOG)[0]
        style, exstyle = int(row[0], 16), int(row[1], 16)
        visible, enabled, foreground, width, height, left, top, right, bottom = map(int, row[2:11])
        return dict(style=style, exstyle=exstyle, visible=visible, foreground=foreground, client=(width, height),
                    rect=(left, top, right, bottom), caption=row[11])

    def children(self):
        return [(int(r[1]), r[2], r[3], int(r[4], 16), int(r[5], 16)) + tuple(map(int, r[6:13]))
                for r in self.lan.inspect(self.host, "children", DIALOG)]

    def expect_focus(self, expected, message=None):
        """The keyboard focus on the expected control within 5 s: the program moves it after it
        has shown the dialog or read a key."""
        focus = polled(lambda: tuple(self.lan.inspect(self.host, "focus")[0]), lambda found: found == expected, 5)
        self.assertEqual(focus, expected, message)

    def wait_hidden(self):
        return until(lambda: not self.lan.window_visible(self.host, DIALOG), 10)

    def expect_datagram(self, text):
        line = self.wire.next(10)
        self.assertIsNotNone(line, "no datagram for %r" % text)
        self.assertEqual(line.split()[1], datagram(text))

    def expect_layout(self, dpi):
        window = self.window()
        self.assertEqual(window["caption"], "Remote Sender Konfiguration")
        self.assertEqual(window["style"] & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU)
        self.assertEqual(window["style"] & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0)
        self.assertTrue(window["exstyle"] & WS_EX_DLGMODALFRAME)
        self.assertEqual(window["client"], (scaled(297, dpi), scaled(207, dpi)))
        left, top, right, bottom = window["rect"]
        self.assertEqual((left, top), ((SCREEN[0] - (right - left)) // 2, (SCREEN[1] - (bottom - top)) // 2))
        found = self.children()
        self.assertEqual(len(found), len(CONTROLS))
        for control, (depth, cls, caption, style, exstyle, x, y, w, h, enabled, visible, _) in zip(CONTROLS, found):
            with self.subTest(caption=control[2]):
                want_depth, want_cls, want_caption, kind, tabstop = control[:5]
                self.assertEqual((depth, cls, caption), (want_depth, want_cls, want_caption))
                if kind is not None:
                    self.assertIn(style & 0xF, (0, 1) if kind == 0 else (kind,))
                self.assertEqual(bool(style & WS_TABSTOP), bool(tabstop))
                self.assertEqual((x, y, w, h), tuple(scaled(v, dpi) for v in control[5:9]))
                self.assertEqual((enabled, visible), control[9:11])
        return window, found

    def expect_band(self, dpi, buttons):
        path = os.path.join(BUILD, "dialog-%d.ppm" % dpi)
        self.assertEqual(self.lan.run(self.host, "wininspect", "capture", DIALOG, path)[0], 0)
        width, height, pixel = read_ppm(path)
        top = height - scaled(41, dpi)
        self.assertEqual(top, scaled(166, dpi), "the band does not end at the bottom edge")
        inside = lambda x, y: any(bx <= x < bx + bw and by <= y < by + bh for bx, by, bw, bh in buttons)
        for y in range(top - 1, height):
            want = (255,) * 3 if y < top else (223,) * 3 if y == top else (240,) * 3
            wrong = [x for x in range(width) if not inside(x, y) and pixel(x, y) != want]
            self.assertEqual(wrong, [], "row %d is not %s" % (y, want))
        for bx, by, bw, bh in buttons:
            self.assertEqual((by - top, height - (by + bh)), (scaled(8, dpi), scaled(8, dpi)))
        return pixel

    def expect_glyphs(self, pixel, found):
        """OK carries a green check mark, Cancel a red cross."""
        for index, colour in ((OK, 1), (CANCEL, 0)):
            x0, y0, w, h = found[index][5:9]
            tinted = [(x, y) for x in range(x0, x0 + w) for y in range(y0, y0 + h)
                      if all(pixel(x, y)[colour] > pixel(x, y)[c] + 60 for c in range(3) if c != colour)]
            self.assertGreater(len(tinted), 10, "no glyph on %s" % found[index][2])

    def test_opened_from_the_menu_it_shows_its_controls_as_designed(self):
        self.start()
        self.open()
        window, found = self.expect_layout(96)
        self.expect_focus(("Button", "Abbrechen"))
        self.expect_glyphs(self.expect_band(96, [found[i][5:9] for i in (CANCEL, OK)]), found)
        left, top, right, bottom = window["rect"]
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                        SCREENSHOT], check=True)
        self.lan.run(1, "wininspect", "keys", str(VK_TAB))
        self.expect_focus(("Button", "OK"))
        self.lan.run(1, "wininspect", "keys", str(VK_TAB))
        self.expect_focus(("Button", "Abbrechen"), "Tab reached a disabled or hidden control")

    def test_at_144_dpi_everything_is_one_and_a_half_times_as_large(self):
        self.start(DPI_HOST)
        self.open()
        _, found = self.expect_layout(144)
        self.expect_glyphs(self.expect_band(144, [found[i][5:9] for i in (CANCEL, OK)]), found)

    def test_the_check_boxes_show_the_stored_switches(self):
        for content, checks in ((settings("False", "True"), [0, 1]), (settings("True", "False"), [1, 0])):
            with self.subTest(checks=checks):
                shown = []
                self.run_with_settings(content, lambda: (self.open(),
                                                         shown.extend(self.child_send(i, BM_GETCHECK) for i in SWITCHES)))
                self.assertEqual(shown, checks)

    def test_only_ok_stores_the_controls_into_the_settings(self):
        keys = lambda *keys: lambda: self.lan.run(1, "wininspect", "keys", *map(str, keys))
        ways = [
            ("Enter right after opening", True, keys(VK_RETURN), STORED),
            ("Escape", True, keys(VK_ESCAPE), STORED),
            ("title bar's close button", True, lambda: self.lan.post(1, DIALOG, WM_SYSCOMMAND, SC_CLOSE), STORED),
            ("Cancel clicked", True, lambda: self.lan.run(1, "wininspect", "click", DIALOG, str(CANCEL)), STORED),
            ("OK clicked, nothing changed", False, lambda: self.lan.run(1, "wininspect", "click", DIALOG, str(OK)),
             STORED),
            ("Tab to OK, Enter", True, keys(VK_TAB, VK_RETURN), settings("False", "True", "'changed'")),
        ]
        for name, change, close, written in ways:
            with self.subTest(name):
                def steps():
                    self.open()
                    if change:
                        self.change_controls()
                    close()
                    self.assertTrue(self.wait_hidden())
                self.assertEqual(self.run_with_settings(STORED, steps), written)

    def test_every_way_to_close_it_leaves_the_program_running(self):
        self.start()
        ways = {
            "Escape": lambda: self.lan.run(1, "wininspect", "keys", str(VK_ESCAPE)),
            "Enter right after opening": lambda: self.lan.run(1, "wininspect", "keys", str(VK_RETURN)),
            "title bar's close button": lambda: self.lan.post(1, DIALOG, WM_SYSCOMMAND, SC_CLOSE),
            "Cancel clicked": lambda: self.lan.run(1, "wininspect", "click", DIALOG, str(CANCEL)),
            "OK clicked": lambda: self.lan.run(1, "wininspect", "click", DIALOG, str(OK)),
        }
        for name, close in ways.items():
            with self.subTest(name):
                self.open("menu" if name != "OK clicked" else "double-click")
                close()
                self.assertTrue(self.wait_hidden(), "the dialog is still shown")
                self.assertTrue(self.program.running(), "the program ended")
                self.assertTrue(self.lan.tray_shows_icons(1))
                self.assertEqual(self.lan.boxes(1), [])
        cantivo.write(self.lan, 1, ["after closing"])
        self.expect_datagram("after closing")

    def test_a_second_request_brings_the_open_dialog_to_the_front(self):
        self.start()
        self.open()
        other = self.lan.popen(1, [WINE_RUN, "notepad"], stdout=subprocess.DEVNULL)
        self.addCleanup(self.close_notepad, other)
        self.assertTrue(self.lan.wait_visible(1, "Notepad"))
        for how in (WM_COMMAND, TRAY_CALLBACK):
            with self.subTest(how=how):
                self.sync_x(("Notepad",))
                self.lan.run(1, "wininspect", "activate", "Notepad")
                self.expect_front("Notepad", ("Notepad",))
                if how == WM_COMMAND:
                    self.lan.post(1, MAIN, WM_COMMAND, IDM_EINSTELLUNGEN1)
                else:
                    self.lan.post(1, MAIN, TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK | TRAY_ICON_ID << 16)
                self.expect_front(DIALOG, ("Notepad",))
                self.assertEqual([w for w in self.lan.inspect(1, "list") if w[0] == DIALOG], [[DIALOG, self.window()["caption"], "1"]])
                self.assertEqual(self.lan.boxes(1), [])
        self.lan.run(1, "wininspect", "keys", str(VK_ESCAPE))
        self.assertTrue(self.wait_hidden())

    def close_notepad(self, process):
        """Notepad gone from the screen that the next cases read and click."""
        self.lan.post(1, "Notepad", WM_CLOSE)
        self.assertTrue(until(lambda: not self.lan.window_exists(1, "Notepad"), 10), "Notepad still open")
        process.kill()

    def test_the_program_ends_cleanly_while_it_is_open(self):
        ends = {"Beenden": "Beenden", "the session ending": "session messages"}
        for name, way in ends.items():
            with self.subTest(name):
                self.start()
                self.open()
                self.assertEqual(self.program.end_by(way, 10), 0)
                self.assertFalse(self.lan.window_exists(1, DIALOG))
                self.assertTrue(self.lan.wait_tray(1, False), "the icon outlived the program")

    def test_a_message_written_while_it_is_open_goes_out_at_once(self):
        self.start()
        self.open()
        cantivo.write(self.lan, 1, ["while open"])
        self.expect_datagram("while open")
        self.assertTrue(self.lan.window_visible(1, DIALOG), "the dialog closed")
        self.lan.run(1, "wininspect", "keys", str(VK_ESCAPE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
