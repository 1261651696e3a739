"""A test case on a virtual LAN of its own, and what its tests start there: programs, Cantivo's
stand-ins and echopoint, each ended with the test.

    class Sender(LanCase):
        NAME, PCS = "e2esnd", 2          # the LAN e2esnd42 (this process's digits) of two PCs
"""
import subprocess
import unittest

from .cantivo import Cantivo
from .lan import Lan, lan_name, until
from .program import Program


class LanCase(unittest.TestCase):
    """Its LAN is made for the class and taken down after it, also when the class's set-up fails.
    NAME: the LAN's name before the process's digits; PCS: how many PCs; LAN: Lan's other
    arguments."""
    NAME, PCS, LAN = None, 2, {}

    @classmethod
    def setUpClass(cls):
        cls.lan = Lan(lan_name(cls.NAME), cls.PCS, **cls.LAN)
        cls.addClassCleanup(cls.lan.down)

    @classmethod
    def start_for_class(cls, host, name, timeout=60, **kw):
        """A program that runs for the whole class (the LAN's end ends it), once its window shows."""
        program = Program(cls.lan, host, name, **kw)
        program.expect_window(timeout)
        return program

    def start_program(self, host, name, *args, timeout=60, boxes=True, **kw):
        """Starts it, ended when the test ends (WM_CLOSE), and then the PC's boxes closed, or with
        boxes False, none may show; fails the test when its main window does not come within
        timeout."""
        program = Program(self.lan, host, name, *args, **kw)
        self.addCleanup(self.lan.close_boxes if boxes else self.assert_no_boxes, host)
        self.addCleanup(program.stop)
        if program.window:
            program.expect_window(timeout)
        return program

    def assert_no_boxes(self, host):
        self.assertEqual(self.lan.boxes(host), [], "PC %d shows message boxes" % host)

    def start_cantivo(self, host):
        """Cantivo's stand-in listening in its mailslot on a PC, gone when the test ends."""
        cantivo = Cantivo(self.lan, host)
        self.addCleanup(cantivo.leave)
        return cantivo

    def start_receiver(self, host, cantivo=True, listens=True, **kw):
        """echopoint on a PC (start_program's arguments), after Cantivo's stand-in there unless
        cantivo is False (the test has its own); with listens, once it holds its port. Returns
        echopoint and the stand-in."""
        slot = self.start_cantivo(host) if cantivo else None
        receiver = self.start_program(host, "echopoint", **kw)
        if listens:
            self.assertTrue(until(lambda: self.udp_sockets(host, "echopoint.exe"), 30),
                            "echopoint on PC %d holds no UDP port" % host)
        return receiver, slot

    def udp_sockets(self, host, program):
        """The local addresses ('0.0.0.0%eth0:19151' where bound to a device) of a program's UDP sockets."""
        out = subprocess.run(self.lan.command(host, ["ss", "-uapnH"]), check=True, capture_output=True,
                             text=True).stdout
        return [line.split()[3] for line in out.splitlines() if '"%s"' % program in line]
