"""echocaster's settings file, RemoteSender.cfg: read at the start, written back at every end of
the program. Each test runs on a PC of its own, that is in a Wine prefix of its own; one more PC
listens on the wire."""
import os
import shutil
import subprocess
import unittest

from tests.e2e import cantivo, settingsfile, wire
from tests.e2e.constants import datagram
from tests.e2e.lancase import LanCase
from tests.e2e.output import Lines
from tests.e2e.settingsfile import text

DEFAULTS = text("Filter_Message = True", "Filter_CVAction_Presenter_SetPage = True")
MESSAGE_OFF = text("Filter_Message = False", "Filter_CVAction_Presenter_SetPage = True")
BOTH_OFF = text("Filter_Message = False", "Filter_CVAction_Presenter_SetPage = False")
# Host "it's<TAB>café " and 60 x: 70 code units, so the value starts on a line of its own and
# wraps after 64 of them.
LONG_HOST = text("Filter_Message = True", "Filter_CVAction_Presenter_SetPage = True", "Host = ",
                 "  'it'#39's'#9'caf'#233' " + "x" * 54 + "' +", "  '" + "x" * 6 + "'")


def binary_form(*entries):
    def short(name):
        return bytes([len(name)]) + name
    return b"TPF0" + short(b"TSettings") + short(b"Settings") + b"".join(entries) + b"\0\0"


# What the file holds before the run, and what the program writes back at its end.
CASES = [
    ("only Filter_Message, False", text("Filter_Message = False"), MESSAGE_OFF),
    ("FALSE and false", text("Filter_Message = FALSE", "Filter_CVAction_Presenter_SetPage = false"), BOTH_OFF),
    ("tRUE and fAlSe", text("Filter_Message = tRUE", "Filter_CVAction_Presenter_SetPage = fAlSe"),
     text("Filter_Message = True", "Filter_CVAction_Presenter_SetPage = False")),
    ("another identifier means True", text("Filter_Message = Off", "Filter_CVAction_Presenter_SetPage = False"),
     text("Filter_Message = True", "Filter_CVAction_Presenter_SetPage = False")),
    ("a host in UTF-8", b"\xef\xbb\xbfobject Settings: TSettings\r\n  Host = 'it''s'#9'caf\xc3\xa9 " + b"x" * 60 +
     b"'\r\nend\r\n", LONG_HOST),
    ("a host as the program writes it", LONG_HOST, LONG_HOST),
    ("an unknown entry", text("Unknown = 'x'", "Filter_Message = False"), MESSAGE_OFF),
    ("a syntax error after valid entries",
     text("Filter_Message = False", "Host = 'h'", "Filter_CVAction_Presenter_SetPage False"), DEFAULTS),
    ("the binary form", binary_form(b"\x0eFilter_Message\x08", b"\x04Host\x06\x02hb"),
     text("Filter_Message = False", "Filter_CVAction_Presenter_SetPage = True", "Host = 'hb'")),
    ("an empty file", b"", DEFAULTS),
    ("UTF-16", b"\xff\xfe" + "object Settings: TSettings".encode("utf-16-le"), DEFAULTS),
]


class SettingsFile(LanCase):
    NAME, LAN = "e2ecfg", {"windows": []}  # each test's PC in its setUp

    @classmethod
    def setUpClass(cls):
        names = unittest.TestLoader().getTestCaseNames(cls)
        cls.host_of = {name: i for i, name in enumerate(names, 1)}
        cls.wire_host = cls.PCS = len(names) + 1
        super().setUpClass()

    def setUp(self):
        self.host = self.host_of[self._testMethodName]
        self.lan.prepare(self.host)
        self.folder, self.windows_folder = settingsfile.folder(self.lan, self.host)
        self.file = os.path.join(self.folder, settingsfile.FILE)
        self.temp = os.path.join(self.folder, settingsfile.TEMP)
        self.addCleanup(self.lan.close_boxes, self.host)

    def windows_path(self, name):
        return self.windows_folder + name

    def put(self, data):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.file, "wb") as f:
            f.write(data)

    def content(self):
        return settingsfile.read(self.file)

    def start(self):
        return self.start_program(self.host, "echocaster")

    def end(self, program, how):
        answer = program.ask_to_end(how)
        if how == "session end":  # the process is ended right after WM_ENDSESSION, as Windows does
            self.assertEqual(answer, (0, "1"))
        program.wait(20)

    def run_once(self, how="Beenden"):
        """One run of echocaster; no message box may show while it runs."""
        program = self.start()
        self.assertEqual(self.lan.boxes(self.host), [])
        self.end(program, how)

    def test_first_run_leaves_the_102_bytes_at_every_end(self):
        for how in ("Beenden", "WM_CLOSE", "session end"):
            with self.subTest(how):
                shutil.rmtree(os.path.dirname(self.folder), ignore_errors=True)
                program = self.start()
                self.assertTrue(os.path.isdir(self.folder), "no settings folder while it runs")
                self.assertFalse(os.path.exists(self.file))
                self.end(program, how)
                data = self.content()
                self.assertEqual(data, DEFAULTS)
                self.assertEqual(len(data), 102)
                self.assertEqual(os.listdir(self.folder), ["RemoteSender.cfg"])

    def test_what_the_program_writes_back_for_each_file(self):
        for title, before, after in CASES:
            with self.subTest(title):
                self.put(before)
                self.run_once()
                data = self.content()
                self.assertEqual(data, after)
                self.assertTrue(all(b < 0x80 for b in data))
                self.assertFalse(os.path.exists(self.temp))

    def test_a_folder_in_the_files_place_stays_and_the_trail_says_so(self):
        os.makedirs(self.file)
        program = self.start_program(self.host, "echocaster", trail=True)
        self.assertEqual(self.lan.boxes(self.host), [])
        self.end(program, "Beenden")
        self.assertTrue(os.path.isdir(self.file))
        with open(self.temp, "rb") as f:  # the save could not take the folder's place
            self.assertEqual(f.read(), DEFAULTS)
        saves = [line for line in program.trail_lines() if line.startswith("TSettings.Save: ")]
        self.assertEqual(len(saves), 1, program.trail_lines())
        self.assertTrue(saves[0].startswith("TSettings.Save: %s could not be replaced: " % self.windows_path(
            "RemoteSender.cfg")), saves[0])
        self.assertTrue(saves[0].endswith("; the settings stay in " + self.windows_path("RemoteSender.$$$")), saves[0])

    def test_a_file_that_cannot_be_read_at_the_start_is_dropped_silently(self):
        self.put(MESSAGE_OFF)
        windows_path = self.windows_path("RemoteSender.cfg")
        holder = Lines(self.lan.start(self.host, "standin", "hold", windows_path, stdin=subprocess.PIPE))
        self.assertEqual(holder.next(60), "holding " + windows_path)
        program = self.start()
        self.assertEqual(self.lan.boxes(self.host), [])
        holder.process.stdin.close()
        holder.process.wait(timeout=20)
        self.end(program, "Beenden")
        self.assertEqual(self.content(), DEFAULTS)

    def test_a_killed_program_leaves_the_file_as_it_was(self):
        before = text("Filter_Message = false", "Unknown = 1")
        self.put(before)
        program = self.start()
        program.kill()
        program.wait(timeout=20)
        self.assertEqual(self.content(), before)

    def test_a_save_cut_short_in_the_replacement_is_taken_from_the_temporary_file(self):
        os.makedirs(self.folder, exist_ok=True)
        with open(self.temp, "wb") as f:
            f.write(MESSAGE_OFF)
        self.run_once()
        self.assertEqual(self.content(), MESSAGE_OFF)
        self.assertFalse(os.path.exists(self.temp))

    def test_forwarding_ignores_the_settings(self):
        listener = wire.listener(self.lan, self.wire_host)
        self.put(BOTH_OFF)
        program = self.start()
        texts = ["<Message Text=\"Willkommen\"/>", "<CVAction Name=\"Presenter.SetPage\" Page=\"2\"/>", "other"]
        cantivo.write(self.lan, self.host, texts)
        for t in texts:
            line = listener.next(10)
            self.assertIsNotNone(line, "no datagram for %r" % t)
            self.assertEqual(line.split()[1], datagram(t))
        self.end(program, "Beenden")
        self.assertEqual(self.content(), BOTH_OFF)
        listener.process.kill()

    def test_a_save_that_fails_at_the_end_is_reported_and_the_program_still_ends(self):
        before = text("Filter_Message = false")
        cases = (
            ("the temporary file cannot be created", self.put, lambda: os.makedirs(self.temp),
             'Cannot create file "%s". Access denied.' % self.windows_path("RemoteSender.$$$")),
            ("the disk is full", self.put_on_a_small_disk, self.fill_the_disk, "Stream write error."),
        )
        for how, prepare, block, message in cases:
            with self.subTest(how):
                prepare(before)
                program = self.start()
                block()
                program.ask_to_end("Beenden")
                self.assertEqual(self.lan.wait_boxes(self.host, 1), [("echocaster", message)])
                self.assertTrue(program.running(), "ended before the box was closed")
                self.lan.close_boxes(self.host)
                program.wait(timeout=20)
                self.assertEqual(self.content(), before)
                if os.path.isdir(self.temp):
                    os.rmdir(self.temp)

    def put_on_a_small_disk(self, data):
        """The settings folder becomes a file system of its own, 64 KB small."""
        os.makedirs(self.folder, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.folder], check=True)
        self.addCleanup(subprocess.run, ["umount", self.folder], check=False)
        # The wineserver opens the files: a new one must see the mount.
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.lan.prefix(self.host)), check=False)
        self.put(data)

    def fill_the_disk(self):
        try:
            with open(os.path.join(self.folder, "filler"), "wb") as f:
                f.write(b"\0" * 128 * 1024)
        except OSError:
            pass


if __name__ == "__main__":
    unittest.main(verbosity=2)
