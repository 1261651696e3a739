"""The numbers and names the programs and Windows agree on, in one place: the group and port,
the datagram's header, the mailslots, the window classes, the window messages the tests post and
the programs' command ids. The group, port and header and the command ids are read from the
programs' headers."""
import os
import re

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def endpoint():
    """The group, the port and the datagram's header, read from the header the programs take them
    from (transport/MulticastEndpoint.h)."""
    with open(os.path.join(ROOT, "transport", "MulticastEndpoint.h")) as f:
        text = f.read()
    group = re.search(r'CVGroup = "([^"]+)";', text).group(1)
    port = int(re.search(r"CVPort = (\d+);", text).group(1))
    pieces = re.findall(r'"([^"]*)"', re.search(r"CVHeader = (.*);", text).group(1))
    return group, port, "".join(pieces).encode("ascii").decode("unicode_escape").encode("latin-1")


# The wire: every text goes as one datagram, the header and then the text in UTF-8.
GROUP, PORT, HEADER = endpoint()


def datagram(text):
    """The datagram that carries text, in hex."""
    return (HEADER + text.encode("utf-8")).hex()


# Cantivo's mailslots, by the short name the stand-in takes: echocaster reads OUT_SLOT,
# echopoint writes into IN_SLOT.
OUT_SLOT, IN_SLOT = "Cantivo\\RemoteSender", "Cantivo\\Messages"

# Window classes: each program's hidden main form, the settings dialog, a pop-up menu, and the
# window in which Wine shows a PC's notification area while it holds icons.
SENDER, RECEIVER, DIALOG = "TMainForm.echocaster", "TMainForm.echopoint", "TdlSettings"
WINDOW = {"echocaster": SENDER, "echopoint": RECEIVER}
POPUP_MENU = "#32768"
TRAY_WINDOW = "__winex11_standalone_tray"

# Window messages, commands and keys.
WM_NULL, WM_CLOSE, WM_QUERYENDSESSION, WM_ENDSESSION, WM_CANCELMODE = 0x0000, 0x0010, 0x0011, 0x0016, 0x001F
WM_CONTEXTMENU, WM_COMMAND, WM_SYSCOMMAND, WM_LBUTTONDBLCLK = 0x007B, 0x0111, 0x0112, 0x0203
SC_CLOSE = 0xF060
BM_GETCHECK, BM_SETCHECK, BM_CLICK = 0x00F0, 0x00F1, 0x00F5
IDNO = 7
VK_TAB, VK_RETURN, VK_ESCAPE = 0x09, 0x0D, 0x1B
# The tray icon's callback message (WM_APP + 0x100) and the icon's id.
TRAY_CALLBACK, TRAY_ICON_ID = 0x8100, 1

# The user's language: a locale per case.
LOCALES = {"German": "de_DE.UTF-8", "English": "en_US.UTF-8", "French, so English": "fr_FR.UTF-8"}


def resource_ids(header):
    """The #define NAME NUMBER lines of a resource header of the programs."""
    with open(os.path.join(ROOT, "resources", header)) as f:
        return {name: int(value, 0) for name, value in re.findall(r"^#define\s+(\w+)\s+(\w+)\s*$", f.read(), re.M)}


_SENDER_IDS, _RECEIVER_IDS = resource_ids("SenderResources.h"), resource_ids("ReceiverResources.h")
IDM_EINSTELLUNGEN1 = _SENDER_IDS["IDM_EINSTELLUNGEN1"]  # echocaster's "Einstellungen..."
IDM_BEENDEN1 = _SENDER_IDS["IDM_BEENDEN1"]  # echocaster's "Beenden"
IDM_BTNCLOSE = _RECEIVER_IDS["IDM_BTNCLOSE"]  # echopoint's "Beenden"
EXIT_COMMAND = {"echocaster": IDM_BEENDEN1, "echopoint": IDM_BTNCLOSE}
