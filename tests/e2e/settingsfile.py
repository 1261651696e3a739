"""echocaster's settings file on a PC: where it lies, and the object text form the program writes."""
import os

FILE, TEMP = "RemoteSender.cfg", "RemoteSender.$$$"  # the file, and the one a save writes first


def folder(lan, host):
    """The settings folder of the PC's user: as seen from Linux, and as the program names it
    (with a backslash at its end)."""
    user, local = lan.local_app_data(host)
    return (os.path.join(local, "Cantivo", "Remote Sender"),
            "C:\\users\\%s\\AppData\\Local\\Cantivo\\Remote Sender\\" % user)


def path(lan, host, name=FILE):
    """The settings file (or another file of its folder) as seen from Linux."""
    return os.path.join(folder(lan, host)[0], name)


def text(*lines):
    """The object text form of the settings, one line per entry (indented by two spaces)."""
    return ("object Settings: TSettings\r\n" + "".join("  %s\r\n" % line for line in lines) + "end\r\n").encode("ascii")


def read(file):
    with open(file, "rb") as f:
        return f.read()
