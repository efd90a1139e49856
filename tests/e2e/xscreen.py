#!/usr/bin/env python3
"""The pixels the X server shows, for every visual end-to-end run.

Reads the root window of $DISPLAY over a connection of its own (libxcb
through ctypes; nothing to install), so a run sees exactly what a person
would see, menus and boxes on top included.

As a module:
    shot = grab(x, y, w, h)          # Image of that screen rectangle
    shot.at(x, y) -> 0xRRGGBB         # x, y relative to the rectangle
    shot.count(0xRRGGBB, x, y, w, h)  # pixels of one colour in a part
    shot.save_ppm(path)
    find_run(shot, colour, length)    # first (x, y) where `length` pixels of
                                      # `colour` start a row
As a command:
    xscreen.py pixel X Y              # prints RRGGBB
    xscreen.py save FILE.ppm X Y W H  # the rectangle as a PPM picture
    xscreen.py find RRGGBB LENGTH     # prints "X Y" of find_run on the screen
"""
import ctypes
import ctypes.util
import sys


class _Iterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


_xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6")
_xcb.xcb_connect.restype = ctypes.c_void_p
_xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
_xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
_xcb.xcb_get_setup.restype = ctypes.c_void_p
_xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
_xcb.xcb_setup_roots_iterator.restype = _Iterator
_xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
_xcb.xcb_get_image.restype = _Cookie
_xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16, ctypes.c_int16,
                               ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
_xcb.xcb_get_image_reply.restype = ctypes.c_void_p
_xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
_xcb.xcb_get_image_data.restype = ctypes.c_void_p
_xcb.xcb_get_image_data.argtypes = [ctypes.c_void_p]
_xcb.xcb_get_image_data_length.restype = ctypes.c_int
_xcb.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
_libc.free.argtypes = [ctypes.c_void_p]

_Z_PIXMAP = 2
_connection = None
_root = None


def _connect():
    global _connection, _root
    if _connection is None:
        screen_no = ctypes.c_int(0)
        c = _xcb.xcb_connect(None, ctypes.byref(screen_no))
        if not c or _xcb.xcb_connection_has_error(c):
            raise RuntimeError("cannot reach the X server")
        it = _xcb.xcb_setup_roots_iterator(_xcb.xcb_get_setup(c))
        # xcb_screen_t starts with the root window's id; the screens follow
        # one another only for multi-screen servers, which runs do not use.
        _root = ctypes.cast(it.data, ctypes.POINTER(ctypes.c_uint32))[0]
        _connection = c
    return _connection


class Image:
    """A screen rectangle: rows of 32-bit pixels, blue, green, red, pad."""

    def __init__(self, x, y, width, height, data):
        self.x, self.y, self.width, self.height, self.data = x, y, width, height, data

    def at(self, x, y):
        i = (y * self.width + x) * 4
        d = self.data
        return (d[i + 2] << 16) | (d[i + 1] << 8) | d[i]

    def row(self, y, x=0, width=None):
        """Bytes of a row part, for fast comparisons between images."""
        width = self.width - x if width is None else width
        start = (y * self.width + x) * 4
        return self.data[start:start + width * 4]

    def count(self, colour, x=0, y=0, width=None, height=None):
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        pixel = bytes([colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF])
        n = 0
        for yy in range(y, y + height):
            row = self.row(yy, x, width)
            # Pixels are 4 bytes apart; the pad byte differs between servers.
            n += sum(1 for i in range(0, len(row), 4) if row[i:i + 3] == pixel)
        return n

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            out = bytearray(self.width * self.height * 3)
            d = self.data
            out[0::3] = d[2::4]
            out[1::3] = d[1::4]
            out[2::3] = d[0::4]
            f.write(out)


def grab(x, y, width, height):
    """The pixels the X server shows in the screen rectangle."""
    c = _connect()
    cookie = _xcb.xcb_get_image(c, _Z_PIXMAP, _root, x, y, width, height, 0xFFFFFFFF)
    reply = _xcb.xcb_get_image_reply(c, cookie, None)
    if not reply:
        raise RuntimeError("the X server gave no image of %dx%d at %d,%d" % (width, height, x, y))
    try:
        length = _xcb.xcb_get_image_data_length(reply)
        if length < width * height * 4:
            raise RuntimeError("the screen is not 24 or 32 bits deep")
        data = ctypes.string_at(_xcb.xcb_get_image_data(reply), width * height * 4)
    finally:
        _libc.free(reply)
    return Image(x, y, width, height, data)


def screen_size():
    c = _connect()
    it = _xcb.xcb_setup_roots_iterator(_xcb.xcb_get_setup(c))
    # xcb_screen_t: root, default_colormap, white, black, current_input_masks
    # (5 x 32 bits), then width and height in pixels (16 bits each).
    words = ctypes.cast(it.data, ctypes.POINTER(ctypes.c_uint16))
    return words[10], words[11]


def find_run(image, colour, length):
    """First (x, y) of the image, row by row, where `length` pixels of
    `colour` follow one another; None when there is none."""
    pixel = bytes([colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF])
    for y in range(image.height):
        row = image.row(y)
        run = 0
        for x in range(image.width):
            if row[x * 4:x * 4 + 3] == pixel:
                run += 1
                if run == length:
                    return x - length + 1, y
            else:
                run = 0
    return None


def main(argv):
    if len(argv) == 4 and argv[1] == "pixel":
        print("%06X" % grab(int(argv[2]), int(argv[3]), 1, 1).at(0, 0))
    elif len(argv) == 7 and argv[1] == "save":
        grab(*map(int, argv[3:7])).save_ppm(argv[2])
    elif len(argv) == 4 and argv[1] == "find":
        w, h = screen_size()
        at = find_run(grab(0, 0, w, h), int(argv[2], 16), int(argv[3]))
        if at is None:
            return 1
        print("%d %d" % at)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
