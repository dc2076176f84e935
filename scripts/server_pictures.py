"""Pixels read from an X server as it holds them, through libxcb's GetImage (ctypes, no build step):
a window's own, or the screen's where a window stands. The desktop scripts and the walk of the
shipped tool read their pictures this way rather than by xwd: where windows of different visuals
overlap (the tool's windows take an OpenGL-capable visual, a window manager's frames the screen's
default one), xwd puts a window's picture together visual by visual and returns black for windows
the screen shows.
"""
import ctypes
import ctypes.util


class ServerPictureError(OSError):
    pass


class ServerPictures:
    """A connection to the X server of the display, for pictures."""

    class Cookie(ctypes.Structure):
        _fields_ = [("sequence", ctypes.c_uint)]

    class ImageReply(ctypes.Structure):
        _fields_ = [("response_type", ctypes.c_uint8), ("depth", ctypes.c_uint8), ("sequence", ctypes.c_uint16),
                    ("length", ctypes.c_uint32), ("visual", ctypes.c_uint32), ("pad", ctypes.c_uint8 * 20)]

    class ScreenIterator(ctypes.Structure):
        _fields_ = [("data", ctypes.POINTER(ctypes.c_uint32)), ("rem", ctypes.c_int), ("index", ctypes.c_int)]

    def __init__(self, display):
        xcb = ctypes.CDLL(ctypes.util.find_library("xcb") or "libxcb.so.1")
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"))
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.POINTER(ctypes.c_uint8)
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = self.ScreenIterator
        xcb.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16, ctypes.c_int16,
                                      ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
        xcb.xcb_get_image.restype = self.Cookie
        xcb.xcb_get_image_reply.argtypes = [ctypes.c_void_p, self.Cookie, ctypes.POINTER(ctypes.c_void_p)]
        xcb.xcb_get_image_reply.restype = ctypes.POINTER(self.ImageReply)
        xcb.xcb_get_image_data.argtypes = [ctypes.POINTER(self.ImageReply)]
        xcb.xcb_get_image_data.restype = ctypes.POINTER(ctypes.c_uint8)
        xcb.xcb_get_image_data_length.argtypes = [ctypes.POINTER(self.ImageReply)]
        xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.xcb = xcb
        self.connection = xcb.xcb_connect(display.encode(), None)
        if not self.connection or xcb.xcb_connection_has_error(self.connection):
            raise ServerPictureError("no connection to the X server %s for its pictures" % display)
        setup = xcb.xcb_get_setup(self.connection)
        # The setup's image byte order (0: least significant byte first) after its fixed fields.
        self.lsb_first = setup[30] == 0
        screen = xcb.xcb_setup_roots_iterator(ctypes.cast(setup, ctypes.c_void_p)).data
        # The screen's root window, then its size after four more 32-bit fields.
        self.root = screen[0]
        sizes = ctypes.cast(screen, ctypes.POINTER(ctypes.c_uint16))
        self.screen_width, self.screen_height = sizes[10], sizes[11]

    def __del__(self):
        if getattr(self, "connection", None):
            self.xcb.xcb_disconnect(self.connection)

    def window(self, window, width, height):
        return self.image(window, 0, 0, width, height)

    def screen(self):
        return self.image(self.root, 0, 0, self.screen_width, self.screen_height)

    def screen_area(self, left, top, width, height):
        # The screen's part that the window covers (a window may stand partly off the screen).
        right, bottom = min(self.screen_width, left + width), min(self.screen_height, top + height)
        left, top = max(0, left), max(0, top)
        return self.image(self.root, left, top, right - left, bottom - top)

    def image(self, drawable, x, y, width, height):
        """(width, height, bytes r, g, b by rows), or None when the server refuses (BadMatch: unmapped, off screen)."""
        if width <= 0 or height <= 0:
            return None
        error = ctypes.c_void_p()
        cookie = self.xcb.xcb_get_image(self.connection, 2, drawable, x, y, width, height, 0xffffffff)
        reply = self.xcb.xcb_get_image_reply(self.connection, cookie, ctypes.byref(error))
        if error.value:
            self.libc.free(error)
        if not reply:
            if self.xcb.xcb_connection_has_error(self.connection):
                raise ServerPictureError("the connection to the X server for its pictures broke")
            return None
        try:
            length = self.xcb.xcb_get_image_data_length(reply)
            data = ctypes.string_at(self.xcb.xcb_get_image_data(reply), length)
            depth = reply.contents.depth
        finally:
            self.libc.free(reply)
        # The depth of 24 is kept in 32-bit pixels.
        if depth != 24 or length != 4 * width * height:
            raise ServerPictureError("a picture of depth %d in %d bytes for %dx%d pixels" % (depth, length, width, height))
        pixels = bytearray(3 * width * height)
        if self.lsb_first:
            pixels[0::3], pixels[1::3], pixels[2::3] = data[2::4], data[1::4], data[0::4]
        else:
            pixels[0::3], pixels[1::3], pixels[2::3] = data[1::4], data[2::4], data[3::4]
        return width, height, bytes(pixels)
