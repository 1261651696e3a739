"""The setup on a PC of its own: signed, every file and the setup with it; then uninstalled in place,
to be waited for; then into another folder (/D=) as NSIS and PowerShell give it, or refused by name."""
import os
import shutil
import subprocess
import unittest

from tests.e2e.constants import WINDOW
from tests.e2e.setups import makensis
from tests.installer.setupcase import ENV, FOLDER, PRODUCT, RUN_KEY, UNINSTALL_KEY, VERSION, SetupCase, firewall_rules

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


def signed(path, cert):
    done = subprocess.run(["osslsigncode", "verify", "-CAfile", cert, "-in", path], capture_output=True, text=True)
    return done.returncode == 0 and "Signature verification: ok" in done.stdout


class Folder(SetupCase):
    NAME, PCS = "setfld", 1

    def test_6_a_signed_setup_signs_every_file_and_names_its_signer(self):
        setup, cert = build_signed_setup(self.scratch)
        self.assertFalse(signed(ENV["CV_SETUP"], cert), "unsigned is the default")
        self.assertTrue(signed(setup, cert), "the setup")
        code, lines = self.setup_logged(1, setup, "/ROLE=both")
        self.assertEqual(code, 0, lines)
        self.assertEqual(self.registry(1, UNINSTALL_KEY)["Publisher"], SIGNER)
        for name in self.installed(1):
            with self.subTest(file=name):
                self.assertTrue(signed(self.path(1, "Program Files", PRODUCT, name), cert))

    def test_7_a_silent_uninstall_in_place_can_be_waited_for(self):
        # The folder unquoted, as the uninstaller wants it: Wine quotes an argument with a space.
        code = self.lan.wine(1, FOLDER + "\\uninstall.exe", "/S", *("_?=" + FOLDER).split(" "), timeout=120)[0]
        self.assertEqual(code, 0, "the log's end: %s" % self.log(1)[-5:])
        # Returned: everything is gone but the running uninstaller (and so its folder).
        self.assertEqual(self.installed(1), ["uninstall.exe"])
        self.assertIsNone(self.registry(1, UNINSTALL_KEY))
        self.assertEqual(self.start_menu(1), self.before[1][0])
        self.assertEqual(self.registry(1, RUN_KEY) or {}, self.before[1][1])
        calls = self.netsh_calls(1)
        self.assertEqual(firewall_rules(calls), [], "netsh's calls: %s\nthe log's end: %s" % (calls, self.log(1)[-8:]))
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
