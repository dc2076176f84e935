#!/usr/bin/env python3
"""A designer's walk through the shipped windowed tool.

Starts build/bin/zevosarnel-gui on a copy of the bundled example (its plug-ins placed) on an X
server of its own (Xvfb), first bare, then under a window manager (openbox), and drives it by real X input (xdotool), as a new user would: dismisses
the about box of the first start, validates the project by File > Validate Project... (the events
browser must keep its rows), opens Music/Theme (its instruments must be wider than 100 px,
measured from the screenshot), clicks Music/Arrangement's loop region (its deck must show), plays
Music/Theme with Space (the audition must end by itself), selects every event of the events browser
in turn (each must open in the editor; a click on the reveal button of Vehicles/Engine's "Audio 1"
shows its automation lanes, whose heads must show their labels),
opens every window of the Window menu and comes back, opens every menu of
the menu bar, starts and stops an audition, makes one edit, saves; changes a bus, a folder and an event
file outside and saves another tool's edit while the project is open (the saves by Ctrl+S read again what
has no edit here, and the box they show for the rest is answered by keys), and exits. Then, started again
under the window manager and once more after that, it brings up every kind of window of the Window
menu (read from its source), the event editor last, in turn by their shortcuts, twice, then by the
Window menu's items and its list of open windows, and after the restart by the window manager's
activation, by cycling through the windows and by the scripts' navigateTo (the event editor, idle
and playing), and compares the
screen's pixels where each window stands with what the window draws itself (asked through the tool's
script server); the pixels are read from the X server itself (GetImage through libxcb). In the
first of these, by keys alone (the walk refuses any pointer input there), it makes a new event, names it,
assigns it to a bank, tags it and types its note, routes it into a bus in the Mixer Routing window and saves,
and reads all of it back from the saved files. It fails when the
process dies, when the crash handler's line appears in the tool's log, or when a step does not
show; it keeps a screenshot of each window in the given folder.

Usage: walk_test.py <build folder> <example project folder> <screenshot folder>
"""
import glob
import json
import os
import re
import select
import signal
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "scripts"))
from server_pictures import ServerPictures  # noqa: E402

CRASH_LINE = "Crash handler has been reached"
# The Window menu's source: its window kinds and their shortcuts are read from it, so that a kind added there
# joins the walk.
WINDOW_MENU_SOURCE = os.path.join(SOURCE_ROOT, "sarnel", "src", "Workspace", "WindowMenu.cpp")


def window_menu():
    """The Window menu as its source builds it: the number of items before the window kinds, and the kinds,
    (name, xdotool shortcut), in menu order (separators aside)."""
    with open(WINDOW_MENU_SOURCE) as source:
        text = source.read()
    constructor = text[text.index("WindowMenu::WindowMenu("):]
    table = re.search(r"kinds\[\] = \{(.*?)\};", constructor, re.S)
    kinds = re.findall(r'\{\s*"([^"]+)",\s*WorkspaceWindow::\w+,\s*Qt::Key_(\w+)\s*\}', table.group(1) if table else "")
    if not table or len(kinds) < 8:
        raise WalkFailed("the window kinds of %s were not found" % WINDOW_MENU_SOURCE)
    before = constructor[:table.start()].count("addAction(")
    return before, [(name, "ctrl+" + key.lower()) for name, key in kinds]


class WalkFailed(Exception):
    pass


class Walk:
    def __init__(self, build, example, shots):
        self.build = build
        self.example = example
        self.shots = shots
        self.work = tempfile.mkdtemp(prefix="zevo-walk-")
        self.xvfb = None
        self.window_manager = None
        self.gui = None
        self.display = None
        self.xvfb_socket = None
        self.port_lock = None
        self.steps = []
        self.keys_only = False
        self.server_pictures = None

    # --- the X server and the tool --------------------------------------------------------

    def start_server(self):
        # The server takes the first display number no other server holds and says which (-displayfd): walks and
        # desktops of other checkouts on the machine each have their own. As a desktop's server, it keeps running
        # as it is when its last client goes (-noreset): the command-line build's, just before the tool starts.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
             "-extension", "Composite", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "xvfb.out"), "wb"))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 60
        try:
            while not number.endswith(b"\n"):
                ready = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))[0]
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise WalkFailed("the X server did not say its display within 60 s (%s); its output:\n%s"
                                     % ("ended with code %d" % self.xvfb.poll() if self.xvfb.poll() is not None
                                        else "still starting", self.server_output()))
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        # The server's socket file, which only the server removes as it ends: this walk removes it when the
        # server could not (killed), if it is still the one this server made.
        socket_file = "/tmp/.X11-unix/X" + number.decode().strip()
        try:
            self.xvfb_socket = (socket_file, os.stat(socket_file).st_ino)
        except OSError:
            self.xvfb_socket = None

    def server_output(self, lines=20):
        try:
            with open(os.path.join(self.work, "xvfb.out"), "rb") as output:
                return "\n".join(output.read().decode("utf-8", "replace").splitlines()[-lines:])
        except OSError:
            return ""

    def stop_server(self):
        """Ends the X server as a desktop's session does (SIGTERM), so that it removes its socket; one
        that does not end within 10 s is killed, and its socket file removed here."""
        if self.xvfb is None:
            return
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        if self.xvfb_socket:
            path, inode = self.xvfb_socket
            try:
                if os.stat(path).st_ino == inode:
                    os.unlink(path)
            except OSError:
                pass

    def start_window_manager(self):
        """A designer's desktop has a window manager: it frames, places, raises and maximizes the windows."""
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env={"DISPLAY": self.display, "PATH": os.environ["PATH"],
                                              "HOME": os.path.join(self.work, "home")},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def running():
            if self.window_manager.poll() is not None:
                raise WalkFailed("the window manager ended with code %d" % self.window_manager.returncode)
            root = subprocess.run(["xprop", "-display", self.display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                                  capture_output=True, text=True, timeout=30).stdout
            return "window id" in root
        self.wait_for(running, "the window manager starting", alive=False)

    def prepare_project(self):
        project = os.path.join(self.work, "Example")
        shutil.copytree(self.example, project)
        placer = os.path.join(self.build, "bin", "make_example_project")
        subprocess.run([placer, "--place-plugins", project], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.project = project
        self.project_file = os.path.join(project, "Example.kavro")
        # The sandbox plays the built banks: they are built first, as a designer does before testing there.
        built = subprocess.run([os.path.join(self.build, "bin", "zevosarnel"), "-build", self.project_file],
                               env=self.environment(), cwd=self.work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if built.returncode != 0:
            raise WalkFailed("the example's banks did not build:\n" + built.stdout.decode("utf-8", "replace")[-2000:])

    def environment(self):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "QT_QPA_PLATFORM": "xcb",
            "LOCALAPPDATA": os.path.join(self.work, "appdata"),
            "HOME": os.path.join(self.work, "home"),
            "XDG_CONFIG_HOME": os.path.join(self.work, "home", ".config"),
            "XDG_DATA_HOME": os.path.join(self.work, "home", ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.work, "home", ".cache"),
            # The tool's single-instance key lives in the runtime folder: a folder of the walk's own keeps a tool
            # started by another checkout's tests from taking this walk's project, or this walk from taking its.
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
        })
        for name in ("SQUISH_TESTABLE", "QT_NO_NATIVE_DIALOGS", "APPDATA"):
            env.pop(name, None)
        os.makedirs(env["LOCALAPPDATA"], exist_ok=True)
        os.makedirs(env["HOME"], exist_ok=True)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        return env

    def start_tool(self):
        self.check_server()
        # The tool opens the Sandbox, which serves live update on the port every sandbox takes: the sandbox tests'
        # lock is held while the tool runs.
        if self.port_lock is None:
            self.port_lock = take_sandbox_port_lock()
        # A free port for the tool's script server, through which the windows' own pictures are asked for.
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.script_port = probe.getsockname()[1]
        self.gui = subprocess.Popen(
            [os.path.join(self.build, "bin", "zevosarnel-gui"), "-verbose-logging",
             "-script-server-port", str(self.script_port), self.project_file],
            env=self.environment(), cwd=self.work,
            stdout=open(os.path.join(self.work, "gui.out"), "wb"), stderr=subprocess.STDOUT)

    def tool_ended(self):
        """The tool has ended: its Sandbox's port is free, and the lock goes, for the sandbox tests of others."""
        if self.port_lock is not None:
            self.port_lock.close()
            self.port_lock = None

    def log_text(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.work, "appdata", "*", "Logs", "*"))):
            with open(path, "rb") as log:
                text += log.read().decode("utf-8", "replace")
        return text

    def check_alive(self):
        if CRASH_LINE in self.log_text():
            raise WalkFailed("the crash handler ran:\n" + self.log_tail())
        self.check_server()
        if self.gui.poll() is not None:
            raise WalkFailed("the tool ended with code %d:\n%s\nits output:\n%s"
                             % (self.gui.returncode, self.log_tail(), self.output_tail()))

    def check_server(self):
        """The X server and the window manager the walk started still run: a step that fails without them would
        otherwise be blamed on the tool."""
        if self.xvfb.poll() is not None:
            raise WalkFailed("the X server of display %s ended with code %d; its output:\n%s"
                             % (self.display, self.xvfb.returncode, self.server_output()))
        if self.window_manager is not None and self.window_manager.poll() is not None:
            raise WalkFailed("the window manager ended with code %d" % self.window_manager.returncode)

    def log_tail(self, lines=30):
        return "\n".join(self.log_text().splitlines()[-lines:])

    def output_tail(self, lines=30):
        """What the tool printed last (Qt's own messages come before the log starts, and a crash's after it ends)."""
        try:
            with open(os.path.join(self.work, "gui.out"), "rb") as output:
                text = output.read().decode("utf-8", "replace")
        except OSError:
            return ""
        return "\n".join(text.splitlines()[-lines:])

    def wait_for(self, condition, what, timeout=60.0, alive=True):
        # A bound for a loaded machine: two cores shared with a build and other tests hold the tool back for seconds.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if alive:
                self.check_alive()
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        raise WalkFailed("%s did not happen within %.0f s" % (what, timeout))

    # --- the tool's script server ---------------------------------------------------------

    def script(self, text, timeout=60):
        """Runs the script text as the tool's console does, through its script server; the reply."""
        token_file = os.path.join(self.work, "appdata", "Zevo Sarnel", "ScriptServer", "%d.token" % self.script_port)
        self.wait_for(lambda: os.path.exists(token_file) and os.path.getsize(token_file) > 0, "the script server's token")
        with open(token_file, "rb") as token:
            secret = token.read()
        with socket.create_connection(("127.0.0.1", self.script_port), timeout=timeout) as connection:
            connection.sendall(secret + b"\0" + text.encode() + b"\n")
            received = b""
            deadline = time.monotonic() + timeout
            # Messages end with a zero byte: the greeting, perhaps a wait for the load, then the reply.
            while True:
                messages = [m.decode("utf-8", "replace") for m in received.split(b"\0")[:-1]]
                replies = [m for m in messages if m.startswith(("out(): ", "error(): "))]
                if replies:
                    return replies[0]
                if time.monotonic() > deadline:
                    raise WalkFailed("the script server did not answer %r (%r)" % (text, messages))
                chunk = connection.recv(65536)
                if not chunk:
                    raise WalkFailed("the script server closed the connection (%r)" % messages)
                received += chunk

    def own_picture(self, window):
        """What the window draws itself (QWidget::grab): (width, height, bytes r, g, b by rows), or None when
        the tool wrote no picture of it."""
        folder = tempfile.mkdtemp(dir=self.work)
        try:
            reply = self.script("sarnel._internal.saveWindowPictures(%s)" % repr(folder).replace("'", '"'))
            if not reply.startswith("out(): "):
                raise WalkFailed("the windows' pictures were not written: " + reply)
            path = os.path.join(folder, "%d.ppm" % window)
            return read_ppm(path) if os.path.exists(path) else None
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    # --- X input and pictures -------------------------------------------------------------

    def xdotool(self, *arguments):
        # The keyboard-only part sends keys alone: any pointer input there is a fault of the walk.
        if self.keys_only and arguments and arguments[0].startswith(("mouse", "click")):
            raise WalkFailed("the keyboard-only walk asked for a mouse event: xdotool %s" % " ".join(arguments))
        done = subprocess.run(["xdotool"] + list(arguments), env={"DISPLAY": self.display, "PATH": os.environ["PATH"]},
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        return done.stdout.decode().strip()

    def visible_windows(self):
        """The tool's mapped top-level windows, popups included: id -> (name, x, y, width, height)."""
        # The window manager frames each window: the tool's windows stand anywhere in the tree.
        done = subprocess.run(["xwininfo", "-root", "-tree"], env={"DISPLAY": self.display},
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        windows = {}
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            match = re.match(r'\s*(0x[0-9a-f]+) (?:"(.*)"|\(has no name\)): \("zevosarnel-gui".*\)\s+(\d+)x(\d+)'
                             r'\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if not match:
                continue
            window = int(match.group(1), 16)
            state = subprocess.run(["xwininfo", "-id", str(window)], env={"DISPLAY": self.display},
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.decode()
            if "IsViewable" in state:
                windows[window] = (match.group(2) or "", int(match.group(5)), int(match.group(6)),
                                   int(match.group(3)), int(match.group(4)))
        return windows

    def new_popup(self, before):
        """The largest unnamed window shown since the given set: a menu opens as one."""
        shown = self.visible_windows()
        popups = [w for w in set(shown) - before if not shown[w][0] or shown[w][0] == "zevosarnel-gui"]
        return max(popups, key=lambda w: shown[w][3] * shown[w][4]) if popups else None

    def window_named(self, pattern):
        for window, info in self.visible_windows().items():
            if re.search(pattern, info[0]):
                return window
        return None

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def click(self, window, x, y, button=1):
        self.xdotool("mousemove", "--window", str(window), str(x), str(y))
        self.xdotool("click", str(button))

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", str(window))

    def grab(self, window, from_screen=False):
        """The window's pixels as (width, height, rows of (r, g, b)): read from the window, or from
        the screen where it stands (a popup's own pixels may not be kept by the X server)."""
        width, height, pixels = self.grab_bytes(window, from_screen)
        rows = [list(zip(pixels[y * 3 * width:(y + 1) * 3 * width:3], pixels[y * 3 * width + 1:(y + 1) * 3 * width:3],
                         pixels[y * 3 * width + 2:(y + 1) * 3 * width:3])) for y in range(height)]
        return width, height, rows

    def grab_bytes(self, window, from_screen=False):
        """The window's pixels as (width, height, bytes r, g, b by rows), as the X server holds them."""
        info = self.visible_windows().get(window)
        if info is None:
            raise WalkFailed("window %#x is not shown" % window)
        _, left, top, width, height = info
        if self.server_pictures is None:
            self.server_pictures = ServerPictures(self.display)
        # A busy server may refuse one picture (a window being unmapped or restacked): it is asked
        # again for a few seconds before the walk fails.
        deadline = time.monotonic() + 10
        while True:
            if from_screen:
                picture = self.server_pictures.screen_area(left, top, width, height)
            else:
                picture = self.server_pictures.window(window, width, height)
            if picture is not None or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if picture is None:
            raise WalkFailed("the X server gave no picture of window %#x" % window)
        return picture

    def screenshot(self, window, name, raise_first=True, require_paint=True):
        # On top of the others, whose pixels would otherwise stand in its picture; a window maps
        # before it paints: wait until its picture shows more than a plain fill.
        if raise_first:
            self.xdotool("windowraise", str(window))
        deadline = time.monotonic() + (30 if require_paint else 1)
        # What the screen shows first: the window and whatever stands above it, as the designer sees it.
        from_screen = True
        while True:
            width, height, rows = self.grab(window, from_screen)
            from_screen = not from_screen
            colours = {pixel for row in rows[::7] for pixel in row[::7]}
            if len(colours) > 2 or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        if len(colours) <= 2 and require_paint:
            raise WalkFailed("the %s window (%#x, %s) shows nothing but a plain fill %s"
                             % (name, window, self.visible_windows().get(window), sorted(colours)[:3]))
        raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
        chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) \
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
        path = os.path.join(self.shots, "walk_" + name + ".png")
        with open(path, "wb") as out:
            out.write(png)
        self.steps.append("screenshot %s" % path)
        return rows

    # --- the walk -------------------------------------------------------------------------

    def browser_events(self):
        names = []
        for path in glob.glob(os.path.join(self.project, "Metadata", "Event", "*.xml")):
            for item in ET.parse(path).getroot().findall("object"):
                folder = [r for r in item.findall("relationship") if r.get("name") == "folder"]
                name = item.find("property[@name='name']/value")
                if item.get("class") == "Event" and folder and name is not None:
                    names.append(name.text)
        return sorted(names)

    def browser_folders(self):
        """The event folders shown as rows: every folder but the master one, which has no parent."""
        count = 0
        for path in glob.glob(os.path.join(self.project, "Metadata", "EventFolder", "*.xml")):
            for item in ET.parse(path).getroot().findall("object"):
                folder = [r for r in item.findall("relationship") if r.get("name") == "folder"]
                if item.get("class") == "EventFolder" and folder:
                    count += 1
        return count

    def activated_events(self):
        return set(re.findall(r"Event activated: event:/(?:[^\r\n]*/)?([^/\r\n]+)", self.log_text()))

    def dismiss_about_box(self):
        about = self.wait_for(lambda: self.window_named(r"^Zevo Sarnel \d"), "the about box of the first start")
        self.screenshot(about, "about_box")
        self.focus(about)
        self.key("Escape")
        self.wait_for(lambda: self.window_named(r"^Zevo Sarnel \d") is None, "the about box closing")
        self.steps.append("about box dismissed")

    def asks_maximized(self, window):
        """Whether the tool showed the window maximized: Qt sets the window's state hint for the window manager."""
        state = subprocess.run(["xprop", "-display", self.display, "-id", str(window), "_NET_WM_STATE"],
                               capture_output=True, text=True, timeout=30).stdout
        return "_NET_WM_STATE_MAXIMIZED_HORZ" in state and "_NET_WM_STATE_MAXIMIZED_VERT" in state

    def maximize(self, window, name):
        """The tool shows its main windows maximized. A window manager grants it: the window takes the screen's
        width and all its height but the title bar. Without one the walk gives such a window the screen as one
        would, and its size no longer depends on the layout's first size hint."""
        if not self.asks_maximized(window):
            raise WalkFailed("the %s window did not ask to be maximized" % name)
        if self.window_manager is None:
            self.xdotool("windowmove", "--sync", str(window), "0", "0")
            self.xdotool("windowsize", "--sync", str(window), "1600", "1000")
            self.wait_for(lambda: "1600x1000" in self.xdotool("getwindowgeometry", str(window)),
                          "the %s window taking the screen" % name)
        else:
            def granted():
                size = re.search(r"Geometry: (\d+)x(\d+)", self.xdotool("getwindowgeometry", str(window)))
                return size and int(size.group(1)) == 1600 and int(size.group(2)) >= 900
            self.wait_for(granted, "the %s window taking the screen" % name)
        # The window paints its new area after the resize reaches it: what stood there before shows until then.
        self.settled_grab(window)
        self.steps.append("%s window maximized" % name)

    def select_every_event(self, editor):
        expected = self.browser_events()
        if not expected:
            raise WalkFailed("the example has no events")
        self.focus(editor)
        # The first row of the events browser, below its tabs and search box.
        self.click(editor, 90, 107)
        self.key("Home")
        # Right opens a folder or steps into an open one; Down goes to the next row: every row in order.
        # The tool writes its log through a buffer (only a project's opening is written line by line):
        # the last rows' lines may reach the file only later, at the latest when the tool closes its
        # log on exit, where check_every_event_opened looks for every one of them.
        deadline = time.monotonic() + 120
        steps = 0
        rows = len(expected) + self.browser_folders()
        while not set(expected) <= self.activated_events() and steps < rows:
            self.check_alive()
            if time.monotonic() > deadline:
                raise WalkFailed("the events browser's %d rows were not stepped through in time" % rows)
            # One row at a time, as a designer reads each: the editor follows a selection once it
            # settles, so the next row waits until this one opened (folders open nothing).
            lines = self.log_text().count("Event activated")
            self.key("Right", "Down")
            steps += 1
            # A folder's row opens nothing: the wait ends there after a while, long enough for an event's row
            # on a loaded machine, where a next row given before the editor followed this one would skip it.
            give_up = time.monotonic() + 3.0
            while self.log_text().count("Event activated") == lines and time.monotonic() < give_up:
                time.sleep(0.02)
        self.expected_events = expected
        self.steps.append("every row of the events browser selected (%d rows)" % rows)

    def check_every_event_opened(self):
        missing = sorted(set(self.expected_events) - self.activated_events())
        if missing:
            opened = re.findall(r"Event activated: ([^\r\n]*)", self.log_text())
            raise WalkFailed("events never opened in the editor: %s (opened in turn: %s)"
                             % (", ".join(missing), ", ".join(opened)))
        self.steps.append("every event opened in the editor (%d): %s"
                          % (len(self.expected_events), ", ".join(self.expected_events)))

    def last_activation(self):
        opened = re.findall(r"Event activated: ([^\r\n]*)", self.log_text())
        return opened[-1] if opened else None

    def open_event(self, editor, path):
        """Opens the event at the path through the events browser's search: its name typed into the
        search field leaves the event and its folder; the last row is the event."""
        name = path.rsplit("/", 1)[-1]
        self.focus(editor)
        self.click(editor, 90, 63)
        self.key("ctrl+a")
        self.xdotool("type", "--delay", "40", name)
        time.sleep(0.5)  # the filter applies as the typing pauses
        self.click(editor, 90, 95)
        self.key("Home", "Right", "End")
        # The tool's log is written in blocks, so the checks that follow wait for the event's
        # view in the pixels rather than for the log's line.
        self.check_alive()

    def clear_search(self, editor):
        filtered = self.browser_rows(editor)
        self.focus(editor)
        self.click(editor, 90, 63)
        self.key("ctrl+a", "BackSpace")
        # The filter applies as the typing pauses: the rows the search left change.
        self.wait_for(lambda: self.browser_rows(editor) != filtered, "the events browser showing every row again")

    def settled_grab(self, editor):
        """The window's pixels once two grabs a fifth of a second apart agree (meters aside)."""
        previous = None
        for _ in range(25):
            width, height, rows = self.grab(editor)
            if previous == rows:
                return width, height, rows
            previous = rows
            time.sleep(0.2)
        return width, height, rows

    @staticmethod
    def longest_run(rows, x0, x1, y0, y1, wanted):
        best = 0
        for y in range(y0, y1):
            run = 0
            for x in range(x0, x1):
                run = run + 1 if wanted(rows[y][x]) else 0
                best = max(best, run)
        return best

    def event_opens_fitted(self, editor):
        """Music/Theme opens with its instruments wider than 100 px, measured from the screenshot."""
        self.open_event(editor, "event:/Music/Theme")
        # The instruments' title bars (43, 98, 176) in the track area, left of the properties pane.
        instrument = lambda p: p[2] >= 150 and p[2] <= 200 and 80 <= p[1] <= 120 and p[0] <= 70
        deadline = time.monotonic() + 15
        widest = 0
        while time.monotonic() < deadline and widest <= 100:
            self.check_alive()
            width, height, rows = self.settled_grab(editor)
            widest = self.longest_run(rows, int(width * 0.3), int(width * 0.78), int(height * 0.2),
                                      int(height * 0.65), instrument)
        self.screenshot(editor, "theme_opened")
        if widest <= 100:
            raise WalkFailed("Music/Theme opened with its instruments %d px wide" % widest)
        self.steps.append("Music/Theme opened fitted: its instrument %d px wide" % widest)

    def loop_region_deck_shows(self, editor):
        """A click on Music/Arrangement's loop region shows the loop region's deck."""
        self.open_event(editor, "event:/Music/Arrangement")
        # The loop region's bar (38, 155, 219) on the marker track under the ruler.
        cyan = lambda p: p[2] >= 200 and 140 <= p[1] <= 175 and p[0] <= 60
        found = None
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not found:
            self.check_alive()
            width, height, rows = self.settled_grab(editor)
            for y in range(int(height * 0.12), int(height * 0.45)):
                xs = [x for x in range(int(width * 0.3), int(width * 0.78)) if cyan(rows[y][x])]
                if len(xs) >= 8:
                    found = ((xs[0] + xs[-1]) // 2, y + 2)
                    break
        if not found:
            self.screenshot(editor, "arrangement_no_loop_region")
            raise WalkFailed("no loop region on Music/Arrangement's marker track")
        deck = (int(width * 0.2), int(width * 0.78), int(height * 0.64), int(height * 0.95))
        before = [row[deck[0]:deck[1]] for row in rows[deck[2]:deck[3]]]
        self.click(editor, *found)
        self.check_alive()
        width, height, rows = self.settled_grab(editor)
        rows = self.screenshot(editor, "arrangement_loop_region_deck")
        after = [row[deck[0]:deck[1]] for row in rows[deck[2]:deck[3]]]
        # The conditions panel's grey (72, 77, 77) where the placeholder deck is black.
        grey = sum(1 for row in after for p in row if 60 <= min(p) and max(p) <= 92 and max(p) - min(p) <= 8)
        if after == before or grey < 2000:
            raise WalkFailed("the loop region's deck did not show (%d panel pixels, %s)"
                             % (grey, "unchanged" if after == before else "changed"))
        self.steps.append("Music/Arrangement's loop region clicked: its deck shows (%d panel pixels)" % grey)

    @staticmethod
    def reveal_buttons(rows, x1):
        """Where the reveal buttons stand in the heads column left of x1: the unchecked icon's
        down-pointing triangle, a row of four opaque pixels in its light grey (224) over two."""
        light = (224, 224, 224)
        found = []
        for y in range(1, len(rows) - 1):
            row, below = rows[y], rows[y + 1]
            for x in range(1, min(x1, len(row) - 4)):
                if (all(row[x + i] == light for i in range(4)) and row[x - 1] != light and row[x + 4] != light
                        and below[x + 1] == light and below[x + 2] == light
                        and below[x] != light and below[x + 3] != light):
                    found.append((x + 2, y))
        return found

    def reveal_automation_lanes(self, editor):
        """A click on the reveal button in the head of Vehicles/Engine's "Audio 1", its one track with
        automation, shows the track's automation lanes and their heads."""
        # The last row of the walk through every event: Engine is shown, its lanes hidden.
        width, height, rows = self.settled_grab(editor)
        self.screenshot(editor, "engine_automation_hidden")
        buttons = self.reveal_buttons(rows, int(width * 0.45))
        if len(buttons) != 1:
            raise WalkFailed("not one reveal button in Vehicles/Engine's heads column: %d found at %s"
                             % (len(buttons), buttons[:5]))
        x, y = buttons[0]
        self.click(editor, x, y)
        deadline = time.monotonic() + 10
        while self.reveal_buttons(self.grab(editor)[2], int(width * 0.45)):
            if time.monotonic() > deadline:
                raise WalkFailed("the reveal button at (%d, %d) stayed unchecked after a click" % (x, y))
            time.sleep(0.1)
        self.steps.append("Vehicles/Engine's reveal button clicked at (%d, %d)" % (x, y))

    def automation_heads_show_labels(self, editor):
        """Vehicles/Engine's automation lanes have heads, with their owner and property labels."""
        # The last row of the walk through every event: Engine is shown.
        width, height, rows = self.settled_grab(editor)
        self.screenshot(editor, "engine_automation_heads")
        x0, x1 = int(width * 0.2), int(width * 0.45)
        # Rows of the heads column painted in the automation head's background (77, 77, 77); an audio
        # track's head (85, 85, 85) stretched over a lane is none.
        head_rows = [y for y in range(int(height * 0.2), int(height * 0.65))
                     if sum(1 for x in range(x0, x1) if all(abs(c - 77) <= 1 for c in rows[y][x])) > (x1 - x0) // 3]
        # Each head in view is a run of such rows. The owner and property labels stand one above the
        # other at its left, where the range labels (at its right) do not reach: two lines of white
        # text there in every head shown whole.
        label_x1 = int(width * 0.33)
        runs = []
        for y in head_rows:
            if runs and y == runs[-1][-1] + 1:
                runs[-1].append(y)
            else:
                runs.append([y])
        whole = [run for run in runs if len(run) >= 20]
        counts = []
        text = 0
        for run in whole:
            lines, previous = 0, None
            for y in run:
                pixels = sum(1 for x in range(x0, label_x1) if min(rows[y][x]) >= 200)
                if pixels:
                    text += pixels
                    if previous is None or y > previous + 1:
                        lines += 1
                    previous = y
            counts.append(lines)
        if not whole or min(counts) < 2 or text < 30:
            raise WalkFailed("no automation head with its owner and property labels on Vehicles/Engine "
                             "(%d heads shown whole, lines of label text in each: %s, %d text pixels)"
                             % (len(whole), counts, text))
        self.steps.append("Vehicles/Engine's automation heads show their owner and property labels "
                          "(%d heads shown whole, lines of label text in each: %s, %d text pixels)"
                          % (len(whole), counts, text))

    def theme_audition_ends(self, editor):
        """An audition of Music/Theme (2 s) started with Space ends by itself, without Stop."""
        self.open_event(editor, "event:/Music/Theme")
        width, height, _ = self.settled_grab(editor)
        # The transport's time display, which counts while the audition plays.
        strip = (int(width * 0.3), int(width * 0.62), int(height * 0.08), int(height * 0.15))
        picture = lambda: [row[strip[0]:strip[1]] for row in self.grab(editor)[2][strip[2]:strip[3]]]
        still = picture()
        self.focus(editor)
        self.key("space")
        self.wait_for(lambda: picture() != still, "the audition of Music/Theme starting")
        started = time.monotonic()

        def ended():
            first = picture()
            time.sleep(0.4)
            return picture() == first
        self.wait_for(ended, "the audition of Music/Theme ending by itself")
        self.steps.append("the audition of Music/Theme ended by itself after %.1f s" % (time.monotonic() - started))

    def browser_rows(self, editor):
        """The events browser's rows as the runs of lines that hold light text in its column, below
        its search field and above its footer buttons."""
        width, height, rows = self.settled_grab(editor)
        x0, x1 = 8, int(width * 0.14)
        lit = [any(min(rows[y][x]) >= 170 for x in range(x0, x1)) for y in range(0, height)]
        spans, start = [], None
        for y in range(95, int(height * 0.9)):
            if lit[y] and start is None:
                start = y
            elif not lit[y] and start is not None:
                spans.append((start, y))
                start = None
        return spans

    def validate_project(self, editor):
        """File > Validate Project..., run on the project as it opened (its events not read in full yet),
        finds no error and leaves the events browser's rows as they were, its top folders opened."""
        top = self.browser_rows(editor)
        if not top:
            raise WalkFailed("the events browser shows no rows")
        # Each top folder opened by "+" from the last up, so that only folders are selected (a selected
        # event opens in the editor, which reads it in full).
        self.focus(editor)
        self.click(editor, 90, 107)
        self.key("End", "plus", *["Up", "plus"] * (len(top) - 1))
        self.wait_for(lambda: len(self.browser_rows(editor)) > len(top), "the events browser's folders opening")
        self.screenshot(editor, "before_validation")
        before = self.browser_rows(editor)
        self.xdotool("windowraise", str(editor))
        left, right = self.wait_for(lambda: (self.menu_titles(editor) or [None])[0], "the menu bar's titles")
        shown = set(self.visible_windows())
        self.focus(editor)
        self.click(editor, (left + right) // 2, 11)
        self.wait_for(lambda: self.new_popup(shown), "the File menu")
        # From the menu's end up: Exit, Source Control, the game connection, Package Project..., Validate Project...
        self.key("Up", "Up", "Up", "Up", "Up", "Return")

        # The progress dialog, as wide as its 300 px bar, closes by itself; the report box that follows is narrower.
        def report():
            for window, info in self.visible_windows().items():
                if info[0] == "Project Validation" and info[3] < 300:
                    return window
            return None
        box = self.wait_for(report, "the validation's report", timeout=120)
        self.screenshot(box, "validation_report")
        self.focus(box)
        self.key("Return")
        self.wait_for(lambda: self.window_named(r"^Project Validation$") is None, "the validation's report closing")
        after = self.browser_rows(editor)
        self.screenshot(editor, "after_validation")
        if after != before:
            raise WalkFailed("the events browser's rows changed with the validation: %d text rows before, %d after"
                             % (len(before), len(after)))
        # The folders closed again from the first down: the walk through every row opens each itself.
        self.focus(editor)
        self.click(editor, 90, 107)
        self.key("Home", *["minus", "Down"] * len(top))
        # (The selected row's dark text on its light fill counts as no row.)
        self.wait_for(lambda: len(self.browser_rows(editor)) <= len(top), "the events browser's folders closing")
        self.steps.append("File > Validate Project... reported no error; the events browser keeps its %d rows"
                          % len(after))

    def windows_show_themselves(self, editor, round_name, ways):
        """Each kind of window of the Window menu, brought up in turn by each of the ways, shows on the screen
        what it draws itself, not the picture of another window. Each turn ends on the event editor, brought up
        from another window (Ctrl+1 on the event editor itself asks for another one)."""
        before, kinds = window_menu()
        turn_order = [kind for kind in kinds if kind[0] != "Event Editor"] + [kind for kind in kinds if kind[0] == "Event Editor"]
        current = editor
        for turn, way in enumerate(ways):
            for name, shortcut in turn_order:
                window = self.bring_up(current, name, shortcut, way, before, kinds)
                if self.asks_maximized(window):
                    self.maximize(window, name)
                self.compare_with_own_picture(window, "%s (%s)" % (name, way))
                if turn == 0:
                    self.screenshot(window, "%s_%s" % (round_name, name.lower().replace(" ", "_")), raise_first=False)
                current = window
        if current != editor:
            raise WalkFailed("the turns ended on window %#x, not on the event editor %#x" % (current, editor))
        self.steps.append("%s: %s brought up in turn by %s, each showing its own picture"
                          % (round_name, ", ".join(name for name, _ in turn_order), ", then ".join(ways)))

    def bring_up(self, current, name, shortcut, way, before, kinds):
        """Brings up the window of the kind from the current one by the way: its shortcut, its item of the Window
        menu, its entry in the Window menu's list of open windows, the menu's Cycle Through Windows, or the window
        manager's activation (as a task bar does). The window, once it holds the focus."""
        pattern = r" - %s$" % re.escape(name)
        if way == "shortcut":
            self.focus(current)
            self.key(shortcut)
        elif way in ("Window menu", "window list"):
            # Opened by its access key, the menu stands on its first item; separators are passed over.
            if way == "Window menu":
                steps = before + [kind[0] for kind in kinds].index(name)
            else:
                # The entries follow the kinds, ordered by title; each window's title ends with its name.
                names = sorted(info[0].split(" - ", 1)[1] for info in self.visible_windows().values() if " - " in info[0])
                steps = before + len(kinds) + names.index(name)
            shown = set(self.visible_windows())
            self.focus(current)
            self.key("alt+w")
            menu = self.wait_for(lambda: self.new_popup(shown), "the Window menu by Alt+W")
            self.key(*["Down"] * steps + ["Return"])
            self.wait_for(lambda: menu not in self.visible_windows(), "the Window menu closing")
        elif way == "cycle":
            # Window > Cycle Through Windows (Ctrl+grave accent) brings up the next window in title order.
            names = sorted(info[0].split(" - ", 1)[1] for info in self.visible_windows().values() if " - " in info[0])
            here = self.visible_windows()[current][0].split(" - ", 1)[1]
            self.focus(current)
            for _ in range((names.index(name) - names.index(here)) % len(names)):
                before_focus = self.xdotool("getwindowfocus")
                self.key("ctrl+grave")
                self.wait_for(lambda: self.xdotool("getwindowfocus") != before_focus, "Ctrl+grave accent cycling on")
        elif way == "window manager":
            target = self.wait_for(lambda: self.window_named(pattern), "the %s window to activate" % name)
            self.xdotool("windowactivate", "--sync", str(target))
        else:
            raise WalkFailed("no way %r to bring up a window" % way)
        window = self.wait_for(lambda: self.window_named(pattern), "the %s window (%s)" % (name, way))
        self.wait_for(lambda: self.xdotool("getwindowfocus") == str(window),
                      "the %s window taking the focus (%s)" % (name, way))
        return window

    def navigated_editor_shows_itself(self, editor, path):
        """The scripts' navigateTo brings up the event editor on the event of the path from the Mixer, idle and
        while the event plays there, and the editor shows its own picture."""
        navigate = ("(function () { var item = sarnel.project.workspace.masterEventFolder; var names = %s;"
                    " for (var i = 0; i < names.length; ++i) { var next = null;"
                    " for (var j = 0; j < item.items.length; ++j) if (item.items[j].name == names[i]) next = item.items[j];"
                    " if (!next) return false; item = next; }"
                    " return sarnel.window.navigateTo(item); })()" % json.dumps(path.split("/")))
        width, height, _ = self.grab(editor)
        # The transport's time display, which counts while the event plays.
        strip = (int(width * 0.3), int(width * 0.62), int(height * 0.08), int(height * 0.15))
        transport = lambda: [row[strip[0]:strip[1]] for row in self.grab(editor)[2][strip[2]:strip[3]]]
        self.focus(editor)
        self.key("ctrl+2")
        mixer = self.wait_for(lambda: self.window_named(r" - Mixer$"), "the Mixer window")
        self.wait_for(lambda: self.xdotool("getwindowfocus") == str(mixer), "the Mixer window taking the focus")
        for playing in (False, True):
            reply = self.script(navigate).strip()
            if reply != "out(): true":
                raise WalkFailed("navigateTo(%s) did not open it: %s" % (path, reply))
            self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "navigateTo bringing up the event editor")
            self.compare_with_own_picture(editor, "Event Editor (navigateTo%s)" % (", playing" if playing else ""))
            if not playing:
                # The event plays in the editor; the Mixer comes up over it and the script navigates back.
                still = transport()
                self.key("space")
                self.wait_for(lambda: transport() != still, "%s playing" % path)
                self.key("ctrl+2")
                self.wait_for(lambda: self.xdotool("getwindowfocus") == str(mixer), "the Mixer window over the playing event")
        self.screenshot(editor, "navigated_playing_event_editor", raise_first=False)
        self.key("space")
        self.steps.append("navigateTo(%s) from the Mixer brought up the event editor showing its own picture, "
                          "idle and while the event played" % path)

    def second_editor_by_ctrl_1(self, editor):
        """Ctrl+1 on the event editor that holds the focus asks for the kind of window in front: another event
        editor opens, showing its own picture; Ctrl+W closes it and the first comes back."""
        self.focus(editor)
        self.key("ctrl+1")
        second = self.wait_for(lambda: self.window_named(r" - Event Editor 2$"), "a second event editor by Ctrl+1")
        self.wait_for(lambda: self.xdotool("getwindowfocus") == str(second), "the second event editor taking the focus")
        if self.asks_maximized(second):
            self.maximize(second, "second event editor")
        self.compare_with_own_picture(second, "Event Editor 2")
        self.key("ctrl+w")
        self.wait_for(lambda: second not in self.visible_windows(), "the second event editor closing by Ctrl+W")
        self.focus(editor)
        self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "the event editor coming back")
        self.steps.append("Ctrl+1 on the event editor opened Event Editor 2, showing its own picture; Ctrl+W closed it")

    def compare_with_own_picture(self, window, name):
        """The window's pixels on the X server agree with its own drawing (meters and the caret aside)
        within 10 s; a window showing another's picture differs in most of its area."""
        # The parts of it under the tool's windows stacked above it (the tool windows stay on top) are not its own.
        stacking = [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", subprocess.run(
            ["xprop", "-display", self.display, "-root", "_NET_CLIENT_LIST_STACKING"],
            capture_output=True, text=True, timeout=30).stdout)]
        shown_windows = self.visible_windows()
        _, left, top, _, _ = shown_windows[window]
        above = []
        for other in stacking[stacking.index(window) + 1:] if window in stacking else []:
            if other in shown_windows:
                _, x, y, w, h = shown_windows[other]
                # Its frame: the window manager's title bar above it and a border around.
                above.append((x - left - 4, y - top - 32, x - left + w + 4, y - top + h + 4))
        mine = lambda x, y: not any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in above)
        deadline = time.monotonic() + 10
        while True:
            # What the screen shows where the window stands: what the designer sees of it.
            width, height, shown = self.grab_bytes(window, from_screen=True)
            own = self.own_picture(window)
            if own is None:
                raise WalkFailed("the %s window (%#x) drew no picture of itself" % (name, window))
            own_width, own_height, drawn = own
            sampled = differing = 0
            for y in range(0, min(height, own_height), 5):
                for x in range(0, min(width, own_width), 5):
                    if not mine(x, y):
                        continue
                    sampled += 1
                    a, b = 3 * (y * width + x), 3 * (y * own_width + x)
                    if max(abs(shown[a + i] - drawn[b + i]) for i in range(3)) > 40:
                        differing += 1
            share = differing / max(1, sampled)
            if share < 0.05 and (own_width, own_height) == (width, height):
                return
            if time.monotonic() > deadline:
                self.screenshot(window, "differing_" + re.sub(r"[^a-z0-9]+", "_", name.lower()).strip("_"),
                                raise_first=False, require_paint=False)
                raise WalkFailed("the %s window shows what it does not draw: %.0f %% of its pixels differ "
                                 "(on screen %dx%d, drawn %dx%d)" % (name, 100 * share, width, height,
                                                                     own_width, own_height))
            time.sleep(0.2)

    def open_every_window(self, editor):
        for name, shortcut in [kind for kind in window_menu()[1] if kind[0] != "Event Editor"]:
            self.focus(editor)
            self.key(shortcut)
            try:
                window = self.wait_for(lambda: self.window_named(r" - %s$" % re.escape(name)), "the %s window" % name)
            except WalkFailed:
                print("shown: %s" % [info[0] for info in self.visible_windows().values()])
                self.screenshot(editor, "missing_" + name.lower())
                raise
            if self.asks_maximized(window):
                self.maximize(window, name)
            self.screenshot(window, name.lower().replace(" ", "_"))
            self.focus(window)
            self.key("ctrl+1")
            self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "the event editor coming back from %s" % name)
            self.steps.append("window %s opened and left" % name)

    def menu_titles(self, editor):
        """The x ranges of the menu bar's titles: columns of light text in the bar's top rows."""
        width, height, rows = self.grab(editor)
        lit = [any(sum(rows[y][x]) > 450 for y in range(4, 18)) for x in range(width)]
        titles, start, gap = [], None, 0
        for x, on in enumerate(lit + [False] * 12):
            if on:
                if start is None:
                    start = x
                gap = 0
            elif start is not None:
                gap += 1
                if gap > 10:
                    titles.append((start, x - gap))
                    start = None
        return titles

    def open_every_menu(self, editor, window_name):
        titles = self.menu_titles(editor)
        if len(titles) < 5:
            raise WalkFailed("the %s window's menu bar shows %d titles" % (window_name, len(titles)))
        for index, (left, right) in enumerate(titles):
            before = set(self.visible_windows())
            self.focus(editor)
            self.click(editor, (left + right) // 2, 11)
            popup = self.wait_for(lambda: self.new_popup(before), "menu %d of the %s window" % (index + 1, window_name))
            # The pointer onto the menu, as a designer reads it: under this server a popup paints
            # once the pointer is over it.
            self.xdotool("mousemove", "--window", str(popup), "30", "8")
            # A menu stands above every window already. Under this server a popup's pixels are not
            # always kept where a picture can read them: its picture is kept when it has one (the
            # legibility test reads every menu's pixels through the toolkit).
            self.screenshot(popup, "%s_menu_%d" % (window_name, index + 1), raise_first=False, require_paint=False)
            self.key("Escape")
            self.wait_for(lambda: popup not in self.visible_windows(), "menu %d closing" % (index + 1))
        self.steps.append("%d menus of the %s window opened" % (len(titles), window_name))

    def audition(self, editor):
        self.focus(editor)
        before = self.log_text().count("Event activated")
        self.key("space")
        time.sleep(0.5)  # a designer listens: half a second of the event, which plays meanwhile
        self.check_alive()
        self.key("space")
        self.check_alive()
        self.steps.append("audition started and stopped (%d activations before)" % before)

    def edit_and_save(self, editor):
        events = os.path.join(self.project, "Metadata", "Event")
        count = len(os.listdir(events))
        self.focus(editor)
        self.click(editor, 90, 107)
        self.key("ctrl+n")
        self.key("Return")
        self.key("ctrl+s")
        self.wait_for(lambda: len(os.listdir(events)) == count + 1, "the new event saved into the project")
        self.steps.append("one event made and saved (%d event files now)" % (count + 1))

    def named_object_file(self, folder, name):
        """The file under Metadata/<folder> whose own object has the name, and that object's id."""
        for path in sorted(glob.glob(os.path.join(self.project, "Metadata", folder, "*.xml"))):
            item = ET.parse(path).getroot().find("object")
            value = item.find("property[@name='name']/value") if item is not None else None
            if value is not None and value.text == name:
                return path, item.get("id")
        raise WalkFailed("no file of Metadata/%s holds an object named %s" % (folder, name))

    @staticmethod
    def replace_outside(path, old, new):
        """Writes the file as another program does (a checkout, a merge): a new file put in place of the old."""
        with open(path, "rb") as original:
            data = original.read()
        if old.encode() not in data:
            raise WalkFailed("%s does not hold %s" % (path, old))
        with open(path + ".next", "wb") as out:
            out.write(data.replace(old.encode(), new.encode()))
        os.replace(path + ".next", path)

    def tool_value(self, object_id, expression):
        reply = self.script("(function () { var o = sarnel.project.lookup(%s); return String(%s); })()"
                            % (json.dumps(object_id), expression))
        return reply[len("out(): "):].strip() if reply.startswith("out(): ") else reply

    def tool_edit(self, object_id, prop, value):
        """An edit in the tool (its script console's), which marks the window unsaved. An edit the tool
        refuses for the moment (another script running, a box of its own open) is made again within the
        wait; a failure names the tool's last replies."""
        edit = "sarnel.project.lookup(%s).%s = %s" % (json.dumps(object_id), prop, json.dumps(value))
        replies = [self.script(edit)]

        def edited():
            if self.tool_value(object_id, "o.%s" % prop) == value:
                return True
            if replies[-1].startswith("error(): "):
                replies.append(self.script(edit))
            return False
        try:
            self.wait_for(edited, "the edit of %s" % prop)
        except WalkFailed as failed:
            raise WalkFailed("%s; the edit's last reply %r, the value read %r"
                             % (failed, replies[-1], self.tool_value(object_id, "o.%s" % prop)))

    def save_answering(self, editor, answer, shot, saved=None):
        """Ctrl+S in the editor; the "Files Changed on Disk" box it shows is shot and answered by keys
        ("Cancel": Escape; "Save": Tab to the other button, Space). The box's window, or None when the save
        ended (`saved` true) with none shown."""
        self.focus(editor)
        self.key("ctrl+s")
        shown = lambda: self.window_named(r"^Files Changed on Disk$")
        if self.wait_for(lambda: shown() or (saved and saved()), "the save's box or its end") is True:
            return None
        box = shown()
        self.screenshot(box, shot)
        self.focus(box)
        if answer == "Cancel":
            self.key("Escape")
        else:
            self.key("Tab", "space")
        self.wait_for(lambda: box not in self.visible_windows(), "the Files Changed on Disk box closing")
        return box

    def outside_changes(self, editor):
        """Object files changed on disk while the tool has the project open: a bus and a folder changed
        outside and not edited here are read again by the next save (the tool shows them as on disk); an
        event renamed outside while edited here is named by the save's box, whose Cancel saves nothing and whose
        Save writes the edit keeping the disk's version aside; another tool's save of a folder edited here too
        is named the same way. Nothing of either side is lost."""
        bus, bus_id = self.named_object_file("Group", "Vehicles")
        folder, folder_id = self.named_object_file("EventFolder", "Footsteps")
        beep, beep_id = self.named_object_file("Event", "Beep")
        whoosh, whoosh_id = self.named_object_file("Event", "Whoosh")
        read = lambda path: open(path, "rb").read().decode("utf-8")
        # The last save ended: the window shows no unsaved mark.
        self.wait_for(lambda: not self.visible_windows().get(editor, ("*",))[0].endswith("* - Event Editor"),
                      "the last save's end")

        self.replace_outside(bus, "<value>Vehicles</value>", "<value>Vehicles Outside</value>")
        self.replace_outside(folder, "<value>Footsteps</value>", "<value>Footsteps Outside</value>")
        self.tool_edit(whoosh_id, "note", "Edited in the tool.")
        if self.save_answering(editor, "Cancel", "outside_change_unexpected", lambda: "Edited in the tool." in read(whoosh)):
            raise WalkFailed("the save asked about files with no edit here")
        for path, object_id, name in ((bus, bus_id, "Vehicles Outside"), (folder, folder_id, "Footsteps Outside")):
            if "<value>%s</value>" % name not in read(path):
                raise WalkFailed("the save wrote over %s, changed outside" % path)
            self.wait_for(lambda: self.tool_value(object_id, "o.name") == name, "the tool showing %s as on disk (it shows %s)"
                          % (name, self.tool_value(object_id, "o.name")))
        self.steps.append("a bus and a folder changed outside read again by the save, the edit of another event saved")

        # Beep read in full first (its tracks), as the editor reads an event it shows: read after the outside
        # change, an edit simply joins what the file holds then.
        self.tool_value(beep_id, "o.groupTracks.length")
        self.replace_outside(beep, "<value>Beep</value>", "<value>Beep Outside</value>")
        self.tool_edit(beep_id, "note", "Beep's note made in the tool.")
        if not self.save_answering(editor, "Cancel", "outside_change_event"):
            raise WalkFailed("the save of an event edited here and renamed outside showed no box")
        if "<value>Beep Outside</value>" not in read(beep) or "made in the tool" in read(beep):
            raise WalkFailed("Cancel wrote the event renamed outside")
        if not self.save_answering(editor, "Save", "outside_change_event_save"):
            raise WalkFailed("the second save of the event showed no box")
        self.wait_for(lambda: "Beep's note made in the tool." in read(beep), "the event's edit written by Save")
        kept = glob.glob(os.path.join(self.project, ".user", "Overwritten", "*", "Metadata", "Event", os.path.basename(beep)))
        if not kept or "<value>Beep Outside</value>" not in read(kept[0]):
            raise WalkFailed("the version on disk of %s was not kept aside (%s)" % (beep, kept))
        self.steps.append("an event renamed outside and edited here: Cancel saved nothing, Save kept %s" % kept[0])

        # Its per-user and runtime folder: a runtime folder others may enter is refused, and the tool would fall
        # back to the shared temporary folder.
        other = os.path.join(self.work, "other_tool")
        os.makedirs(other, mode=0o700, exist_ok=True)
        script = os.path.join(other, "rename.js")
        with open(script, "w") as out:
            out.write("sarnel.project.lookup(%s).name = 'Footsteps Other Tool';\n"
                      "console.log('saved: ' + sarnel.project.save());\n" % json.dumps(folder_id))
        env = self.environment()
        env.update({"LOCALAPPDATA": other, "XDG_RUNTIME_DIR": other})
        for name in ("DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        done = subprocess.run([os.path.join(self.build, "bin", "zevosarnel"), "-script", script, self.project_file],
                              env=env, cwd=other, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if b"saved: true" not in done.stdout:
            raise WalkFailed("the second tool's save failed:\n" + done.stdout.decode("utf-8", "replace")[-2000:])
        self.tool_edit(folder_id, "name", "Footsteps First Tool")
        box = self.save_answering(editor, "Save", "outside_change_second_tool")
        if not box:
            raise WalkFailed("the save over the second tool's showed no box")
        self.wait_for(lambda: "<value>Footsteps First Tool</value>" in read(folder), "the folder's edit written by Save")
        kept = [path for path in glob.glob(os.path.join(self.project, ".user", "Overwritten", "*", "Metadata", "EventFolder",
                                                        os.path.basename(folder)))
                if "<value>Footsteps Other Tool</value>" in read(path)]
        if not kept:
            raise WalkFailed("the second tool's version of %s was not kept aside" % folder)
        self.steps.append("a second tool's save of a folder edited here: Save kept its version in %s" % kept[0])

    def exit(self, editor):
        # File > Exit, the File menu's last row, by the mouse.
        self.xdotool("windowraise", str(editor))
        left, right = self.wait_for(lambda: (self.menu_titles(editor) or [None])[0], "the menu bar's titles")
        before = set(self.visible_windows())
        self.focus(editor)
        self.click(editor, (left + right) // 2, 11)
        menu = self.wait_for(lambda: self.new_popup(before), "the File menu")
        height = self.visible_windows()[menu][4]
        self.click(menu, 40, height - 14)
        try:
            self.wait_for(lambda: self.gui.poll() is not None, "the tool ending", timeout=60, alive=False)
            self.tool_ended()
        except WalkFailed:
            print("shown: %s" % [info[0] for info in self.visible_windows().values()])
            self.screenshot(editor, "not_ended")
            raise
        if CRASH_LINE in self.log_text():
            raise WalkFailed("the crash handler ran on the way out:\n" + self.log_tail())
        if self.gui.returncode != 0:
            raise WalkFailed("the tool ended with code %d; its output:\n%s" % (self.gui.returncode, self.output_tail()))
        self.no_project_folders_left()
        self.steps.append("exited with code 0")

    def no_project_folders_left(self):
        """A tool that ended leaves none of its projects' folders in the per-user "UnsavedProjects": left behind,
        every start would add to them."""
        left = glob.glob(os.path.join(self.work, "appdata", "*", "UnsavedProjects", "*"))
        if left:
            raise WalkFailed("the tool ended leaving %s" % ", ".join(sorted(os.path.basename(p) for p in left)))

    def framed_pane(self, window):
        """Where the frame around the pane the keyboard moved to stands: (x0, y0, x1, y1) of its colour's pixels."""
        width, height, rows = self.grab(window)
        xs, ys = [], []
        for y in range(0, height, 2):
            for x in range(0, width, 2):
                r, g, b = rows[y][x]
                if abs(r - 0xe5) < 12 and abs(g - 0xe5) < 12 and abs(b - 0x43) < 30:
                    xs.append(x)
                    ys.append(y)
        return (min(xs), min(ys), max(xs), max(ys)) if xs else None

    def event_value(self, name, expression):
        """What the expression gives on the event of the name at the project's top level (script server)."""
        reply = self.script('(function () { var items = sarnel.project.workspace.masterEventFolder.items;'
                            ' for (var i = 0; i < items.length; ++i) { var e = items[i];'
                            ' if (e.name == %s) return String(%s); } return "<none>"; })()' % (json.dumps(name), expression))
        return reply[len("out(): "):].strip() if reply.startswith("out(): ") else reply

    def keyboard_only_walk(self, editor):
        """A new event made, named, assigned to a bank, tagged, given a note, routed to a bus and saved
        by keys alone: every input of this part goes through key() and type(), which refuse the mouse."""
        name, tag, note, bus = "Keyed Chime", "keyboard", "Made without a mouse.", "Dialogue"
        started = time.monotonic()
        # Where the pointer stands (not the window under it, which the windows opened change).
        where = lambda: re.search(r"x:-?\d+ y:-?\d+", self.xdotool("getmouselocation")).group(0)
        pointer = where()
        self.keys_only = True
        try:
            self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "the event editor holding the focus")
            count = "sarnel.project.workspace.masterEventFolder.items.length"
            events = int(self.script(count)[len("out(): "):])
            self.key("ctrl+n")
            self.wait_for(lambda: self.script(count).strip() == "out(): %d" % (events + 1), "Ctrl+N making a new event")
            self.xdotool("type", "--delay", "40", name)
            self.key("Return")
            self.wait_for(lambda: self.event_value(name, "e.name") == name, "the new event renamed by typing")

            # The browser's context menu by the Menu key: Assign to Bank, its first bank.
            before = set(self.visible_windows())
            self.key("Menu")
            menu = self.wait_for(lambda: self.new_popup(before), "the browser's context menu by the Menu key")
            # Open Event in..., Move into New Folder, Move to, Assign to Bank.
            self.key("Down", "Down", "Down", "Down", "Right")
            self.wait_for(lambda: self.new_popup(before | {menu}), "the Assign to Bank menu")
            self.key("Return")
            bank = self.wait_for(lambda: (lambda b: b not in ("", "<none>") and b)(
                self.event_value(name, "e.banks.map(function (b) { return b.name; }).join()")),
                "the event assigned to a bank by keys")

            # F6 on to the Properties pane (the right-hand column's upper pane), Tab to its tags.
            def properties_framed(frame):
                width, height = self.visible_windows()[editor][3:5]
                return frame and frame[0] > 0.75 * width and frame[1] < 0.2 * height and frame[3] > 0.5 * height
            if not self.f6_until(editor, properties_framed, 8):
                self.screenshot(editor, "keyboard_walk_no_properties_pane", raise_first=False)
                raise WalkFailed("F6 did not reach the Properties pane (the frame stands at %s)" % (self.framed_pane(editor),))
            # The 3D preview takes the focus first; Tab goes on to the Properties section's first field, the
            # tag entry (the section's fold button and scroll area take no focus).
            self.key("Tab")
            self.xdotool("type", "--delay", "40", tag)
            self.key("Return")
            self.wait_for(lambda: self.event_value(name, "e.tags.map(function (t) { return t.name; }).join()") == tag,
                          "the tag typed into the Properties pane")
            # The empty tag entry hands Tab on: the user property's key, then the notes.
            self.key("Tab", "Tab")
            self.xdotool("type", "--delay", "40", note)
            self.key("Tab")
            self.wait_for(lambda: self.event_value(name, "e.note") == note, "the note typed into the Properties pane")

            # The Mixer Routing window by its shortcut: the event, the last row of its tree, rerouted into a bus.
            self.key("ctrl+5")
            routing = self.wait_for(lambda: self.window_named(r" - Mixer Routing$"), "the Mixer Routing window")
            self.wait_for(lambda: self.xdotool("getwindowfocus") == str(routing), "the Mixer Routing window taking the focus")
            self.f6_until(routing, lambda frame: frame is not None, 1)
            self.key("End")
            before = set(self.visible_windows())
            self.key("Menu")
            menu = self.wait_for(lambda: self.new_popup(before), "the routing's context menu by the Menu key")
            # Open Event in..., Reroute into New Group, Reroute into; its second bus.
            self.key("Down", "Down", "Down", "Right")
            self.wait_for(lambda: self.new_popup(before | {menu}), "the Reroute into menu")
            self.key("Down", "Return")
            self.wait_for(lambda: self.event_value(name, "e.mixerInput.output.name") == bus,
                          "the event rerouted into %s by keys" % bus)
            self.key("ctrl+1")
            self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "the event editor coming back")
            self.key("ctrl+s")
            saved = self.wait_for(lambda: self.saved_event(name), "the keyed event saved by Ctrl+S")
        finally:
            self.keys_only = False
        if where() != pointer:
            raise WalkFailed("the pointer moved during the keyboard-only walk: %s, then %s" % (pointer, where()))
        self.check_saved_event(saved, name, tag, note, bus, bank)
        self.steps.append("keyboard only (%.1f s, no mouse event): event %s made, assigned to bank %s, tagged %s, "
                          "given a note, routed into %s and saved" % (time.monotonic() - started, name, bank, tag, bus))

    def f6_until(self, window, reached, panes):
        """F6 pressed until `reached` holds for the frame it moves round the window's panes, at most once per pane:
        each press waits for the frame to move before the next, so that a slow window is not pressed past its
        pane. The frame, or None."""
        frame = self.framed_pane(window)
        for _ in range(panes):
            self.key("F6")
            moved = self.wait_for(lambda: (lambda now: (now,) if now != frame else None)(self.framed_pane(window)),
                                  "F6 moving the frame round the panes (it stands at %s)" % (frame,))
            frame = moved[0]
            if reached(frame):
                return frame
        return None

    def wait_for_quietly(self, condition, timeout):
        try:
            return self.wait_for(condition, "", timeout=timeout)
        except WalkFailed:
            return None

    def saved_event(self, name):
        """The saved event file whose event has the name, or None."""
        for path in glob.glob(os.path.join(self.project, "Metadata", "Event", "*.xml")):
            try:
                root = ET.parse(path).getroot()
            except ET.ParseError:
                continue
            for item in root.findall("object"):
                value = item.find("property[@name='name']/value")
                if item.get("class") == "Event" and value is not None and value.text == name:
                    return path
        return None

    def object_name(self, folder, object_id):
        """The name of the object of the id in its own file under Metadata/<folder>, or None."""
        path = os.path.join(self.project, "Metadata", folder, object_id + ".xml")
        if not os.path.exists(path):
            return None
        for item in ET.parse(path).getroot().findall("object"):
            value = item.find("property[@name='name']/value")
            if item.get("id") == object_id and value is not None:
                return value.text
        return None

    def check_saved_event(self, path, name, tag, note, bus, bank):
        """The event's file holds what the keys made: its note, its tag (named in Tags.xml), its
        mixer input's output (the bus's file) and its bank (the bank's file)."""
        objects = {item.get("id"): item for item in ET.parse(path).getroot().findall("object")}
        event = next(item for item in objects.values() if item.get("class") == "Event")
        destinations = lambda item, relation: [d.text for d in item.findall("relationship[@name='%s']/destination" % relation)]
        faults = []
        saved_note = event.find("property[@name='note']/value")
        if saved_note is None or saved_note.text != note:
            faults.append("note %r" % (saved_note.text if saved_note is not None else None))
        tags = {}
        for item in ET.parse(os.path.join(self.project, "Metadata", "Tags.xml")).getroot().findall("object"):
            value = item.find("property[@name='name']/value")
            if value is not None:
                tags[item.get("id")] = value.text
        if [tags.get(t) for t in destinations(event, "tags")] != [tag]:
            faults.append("tags %r" % [tags.get(t, t) for t in destinations(event, "tags")])
        inputs = destinations(event, "mixerInput")
        outputs = destinations(objects[inputs[0]], "output") if inputs and inputs[0] in objects else []
        if [self.object_name("Group", o) for o in outputs] != [bus]:
            faults.append("mixer input's output %r" % outputs)
        if [self.object_name("Bank", b) for b in destinations(event, "banks")] != [bank]:
            faults.append("banks %r" % destinations(event, "banks"))
        if faults:
            raise WalkFailed("the keyed event's file %s does not hold what was typed: %s" % (path, "; ".join(faults)))

    def exit_by_keys(self, editor):
        """File > Exit without the mouse: Alt+F opens the File menu, Up wraps round to its last row."""
        # The save the last step began ends on the tool's thread, its window's title losing the unsaved mark
        # ("Example* - ..."); keys pressed before would reach whatever the save shows meanwhile.
        self.wait_for(lambda: "*" not in self.visible_windows().get(editor, ("",))[0].split(" - ", 1)[0],
                      "the event editor's unsaved mark going after the save")
        self.focus(editor)
        self.wait_for(lambda: self.xdotool("getwindowfocus") == str(editor), "the event editor taking the focus")
        before = set(self.visible_windows())
        self.key("alt+f")
        # On a loaded machine the first Alt+F after the windows' round was now and then not seen (the focus on the
        # editor, no menu, nothing else shown): the window is activated through the window manager and the keys
        # given once more, which the steps then say; a second miss fails the walk.
        pressed = "Alt+F"
        if not self.wait_for_quietly(lambda: self.new_popup(before), 15.0):
            self.xdotool("windowactivate", "--sync", str(editor))
            self.key("alt+f")
            pressed = "Alt+F (given twice: the first not seen)"
        try:
            self.wait_for(lambda: self.new_popup(before), "the File menu by Alt+F")
        except WalkFailed as failed:
            shown = ["%s %r" % (hex(w), info[0]) for w, info in self.visible_windows().items()]
            raise WalkFailed("%s; the focus on %s, the tool's windows: %s" % (
                failed, self.xdotool("getwindowfocus"), ", ".join(shown)))
        self.key("Up", "Return")
        self.wait_for(lambda: self.gui.poll() is not None, "the tool ending", timeout=60, alive=False)
        self.tool_ended()
        if CRASH_LINE in self.log_text():
            raise WalkFailed("the crash handler ran on the way out:\n" + self.log_tail())
        if self.gui.returncode != 0:
            raise WalkFailed("the tool ended with code %d; its output:\n%s" % (self.gui.returncode, self.output_tail()))
        self.no_project_folders_left()
        self.steps.append("File > Exit by %s, Up and Return: exited with code 0" % pressed)

    def run(self):
        self.start_server()
        self.prepare_project()
        self.steps.append("the example's banks built by the command line")
        self.start_tool()
        editor = self.wait_for(lambda: self.window_named(r"^Example\.kavro.* - Event Editor$"), "the event editor window")
        self.dismiss_about_box()
        self.maximize(editor, "event editor")
        self.screenshot(editor, "event_editor_opened")
        self.validate_project(editor)
        self.event_opens_fitted(editor)
        self.loop_region_deck_shows(editor)
        self.theme_audition_ends(editor)
        self.clear_search(editor)
        self.select_every_event(editor)
        self.screenshot(editor, "event_editor_last_event")
        self.reveal_automation_lanes(editor)
        self.automation_heads_show_labels(editor)
        self.open_every_window(editor)
        self.open_every_menu(editor, "event_editor")
        self.audition(editor)
        self.edit_and_save(editor)
        self.outside_changes(editor)
        self.exit(editor)
        self.check_every_event_opened()
        # On a desktop's window manager, which stacks the windows itself, and once more after a restart, which
        # brings back the windows of the last session.
        self.start_window_manager()
        for round_name in ("window_manager", "after_restart"):
            self.start_tool()
            editor = self.wait_for(lambda: self.window_named(r"^Example\.kavro.* - Event Editor$"), "the event editor window")
            self.maximize(editor, "event editor")
            if round_name == "window_manager":
                self.windows_show_themselves(editor, round_name, ["shortcut", "shortcut", "Window menu", "window list"])
                self.keyboard_only_walk(editor)
            else:
                self.windows_show_themselves(editor, round_name, ["shortcut", "shortcut", "window manager", "cycle"])
                self.navigated_editor_shows_itself(editor, "Vehicles/Engine")
                self.second_editor_by_ctrl_1(editor)
            self.exit_by_keys(editor)

    def stop(self):
        for process in (self.gui, self.window_manager):
            if process and process.poll() is None:
                process.kill()
                process.wait()
        # A crash path may have started the reporter: nothing of the walk outlives it.
        subprocess.run(["pkill", "-f", "zevosarnel-gui.*" + re.escape(self.work)], stderr=subprocess.DEVNULL)
        self.tool_ended()
        self.stop_server()
        if os.environ.get("ZEVO_WALK_KEEP"):
            print("kept: " + self.work)
        else:
            shutil.rmtree(self.work, ignore_errors=True)


def read_ppm(path):
    """A binary PPM picture (what the tool writes of its windows) as (width, height, bytes r, g, b by rows)."""
    with open(path, "rb") as picture:
        data = picture.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise WalkFailed("a window picture that is no 8-bit PPM: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + 3 * width * height]

# The live-update port every sandbox serves on, and the lock by which the sandbox tests of any build folder on
# this machine take it in turn: the walk opens the Sandbox window, so it takes the lock too, while its tool runs.
# The lock the sandbox tests of every process take (sarnel/tests/sandbox/SandboxTest.cpp): a name in the abstract
# socket namespace, which one socket at a time may hold on the machine and which leaves no file behind. Each side
# waits for it as long as the other may hold it: a tool's run of a walk on a loaded machine, a sandbox test.
SANDBOX_PORT_LOCK = "\0zevo-sandbox-port-3669"
SANDBOX_PORT_LOCK_WAIT = 600


def take_sandbox_port_lock():
    """The lock, taken in turn as the sandbox tests take it: the turn (a second name) first, then the lock, then the
    turn let go, so that a sandbox test that let the lock go and asks again waits behind this walk."""
    waited = time.monotonic()
    turn = bind_sandbox_port_lock(SANDBOX_PORT_LOCK + "-turn", waited)
    try:
        return bind_sandbox_port_lock(SANDBOX_PORT_LOCK, waited)
    finally:
        turn.close()


def bind_sandbox_port_lock(name, waited):
    import errno
    handle = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    while True:
        try:
            handle.bind(name)
            return handle
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                handle.close()
                raise
            if time.monotonic() - waited > SANDBOX_PORT_LOCK_WAIT:
                handle.close()
                raise WalkFailed("a sandbox test of another process held @%s for %d s"
                                 % (SANDBOX_PORT_LOCK[1:], SANDBOX_PORT_LOCK_WAIT))
            time.sleep(0.02)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    walk = Walk(*[os.path.abspath(a) for a in sys.argv[1:]])
    # A walk stopped from outside (a test runner's time limit, Ctrl+C) still ends what it started and removes its
    # files: the signal ends the walk through its clean-up.
    def stopped(number, frame):
        raise WalkFailed("stopped by signal %d" % number)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, stopped)
    try:
        walk.run()
        for step in walk.steps:
            print("ok: " + step)
        return 0
    except (WalkFailed, subprocess.SubprocessError, OSError) as failure:
        for step in walk.steps:
            print("ok: " + step)
        print("FAILED: %s" % failure)
        return 1
    finally:
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        walk.stop()


if __name__ == "__main__":
    sys.exit(main())
