"""The keyboard focus on the suite's X screen, where no window manager runs. Wine asks X for the
focus with timestamps of each program's own reckoning, which X ignores when a busy program
reckons late, and each program hears of a focus change later through its own X events: one read
after the next change takes the front away again. Tests that move the front between programs
do a window manager's part here: the X focus to the window Wine put in front, at once."""
import contextlib
import ctypes

_x11 = ctypes.CDLL("libX11.so.6")
_Display, _Window = ctypes.c_void_p, ctypes.c_ulong
REVERT_TO_PARENT, CURRENT_TIME, IS_VIEWABLE = 2, 0, 2


class _Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", _Window), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_x11.XOpenDisplay.restype = _Display
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [_Display]
_x11.XDefaultRootWindow.restype = _Window
_x11.XDefaultRootWindow.argtypes = [_Display]
_x11.XQueryTree.argtypes = [_Display, _Window, ctypes.POINTER(_Window), ctypes.POINTER(_Window),
                            ctypes.POINTER(ctypes.POINTER(_Window)), ctypes.POINTER(ctypes.c_uint)]
_x11.XFetchName.argtypes = [_Display, _Window, ctypes.POINTER(ctypes.c_char_p)]
_x11.XGetWindowAttributes.argtypes = [_Display, _Window, ctypes.POINTER(_Attributes)]
_x11.XSetInputFocus.argtypes = [_Display, _Window, ctypes.c_int, ctypes.c_ulong]
_x11.XSync.argtypes = [_Display, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]


@contextlib.contextmanager
def _connection():
    display = _x11.XOpenDisplay(None)
    if not display:
        raise OSError("no X display")
    try:
        yield display
    finally:
        _x11.XCloseDisplay(display)


def _title(display, window):
    name = ctypes.c_char_p()
    if not _x11.XFetchName(display, window, ctypes.byref(name)):
        return None
    title = name.value.decode("utf-8", "replace")
    _x11.XFree(name)
    return title


def _shown(display, window):
    attributes = _Attributes()
    return bool(_x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))) and \
        attributes.map_state == IS_VIEWABLE


def _top_levels(display):
    root, parent = _Window(), _Window()
    children, count = ctypes.POINTER(_Window)(), ctypes.c_uint()
    _x11.XQueryTree(display, _x11.XDefaultRootWindow(display), ctypes.byref(root), ctypes.byref(parent),
                    ctypes.byref(children), ctypes.byref(count))
    windows = [children[i] for i in range(count.value)]
    if children:
        _x11.XFree(children)
    return windows


def focus(title):
    """The X focus to the shown top-level window of that title; False when there is none."""
    with _connection() as display:
        found = [w for w in _top_levels(display) if _title(display, w) == title and _shown(display, w)]
        if found:
            _x11.XSetInputFocus(display, found[-1], REVERT_TO_PARENT, CURRENT_TIME)
        _x11.XSync(display, 0)
        return bool(found)


def sync():
    """Returns once X has carried out what every program asked of it so far."""
    with _connection() as display:
        _x11.XSync(display, 0)
