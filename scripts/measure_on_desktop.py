#!/usr/bin/env python3
"""The shipped windowed tool's costs, measured from outside on a designer's desktop (Xvfb under
openbox, scripts/bench_on_desktop.py): the processor time of the tool's GUI thread, read from
/proc/<pid>/task/<pid>/stat, as wall time passes.

    measure_on_desktop.py playing <build folder> <project folder> [turns] [seconds]
    measure_on_desktop.py recording <build folder> <example project folder> [minutes]

The project is the example with the big event and the 400 buses, as the playing benchmark saves it
(SARNEL_BENCH_SAVE_PROJECT=<folder> build/bench/sarnel_bench
--benchmark_filter=WithMixerOpenAgainstFountain). The tool opens it; the Mixer window comes up by its
shortcut and stands behind the event editor, covered whole but for its first strip beside the
editor's right edge (the window manager places both); then "Big Event" and "Fountain" play in turns,
each opened in the editor. Prints each turn's GUI-thread share of a core and the medians.

recording: the example game (build/bin/zevo_example_game) plays the example's banks; the tool links
to it by File > Connect to Game, makes a session in the Profiler window (Ctrl+6, Ctrl+N) and records
it; prints the tool's share of a core, the process's and the GUI thread's, in each minute.
"""
import glob
import os
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_on_desktop import desktop  # noqa: E402
from server_pictures import ServerPictures  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# The editor leaves this much of the mixer showing at its right: one strip past the mixer's browser.
EDITOR_WIDTH = 1460
MIXER_LEFT = EDITOR_WIDTH - 300
PLACEMENT = """
    <application title="*Event Editor*" type="normal">
      <maximized>no</maximized>
      <position force="yes"><x>0</x><y>0</y></position>
      <size><width>%d</width><height>900</height></size>
    </application>
    <application title="*- Mixer" type="normal">
      <maximized>no</maximized>
      <position force="yes"><x>%d</x><y>0</y></position>
      <size><width>1500</width><height>860</height></size>
    </application>
""" % (EDITOR_WIDTH, MIXER_LEFT)


class Failed(Exception):
    pass


def wait_for(condition, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise Failed("%s did not happen within %.0f s" % (what, timeout))


def thread_seconds(pid, tid):
    with open("/proc/%d/task/%d/stat" % (pid, tid)) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, the 14th and 15th fields of the line (after pid and name).
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


class Tool:
    def __init__(self, build, project, display, work):
        self.display = display
        self.work = work
        home = os.path.join(work, "home")
        os.makedirs(os.path.join(home, ".config", "openbox"), exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "HOME": home,
                         "LOCALAPPDATA": os.path.join(work, "appdata"),
                         "XDG_CONFIG_HOME": os.path.join(home, ".config")})
        for name in ("SQUISH_TESTABLE", "QT_NO_NATIVE_DIALOGS", "APPDATA"):
            self.env.pop(name, None)
        os.makedirs(self.env["LOCALAPPDATA"], exist_ok=True)
        # A private runtime folder: the tool's single-instance claim lives there, so that another
        # start of the tool elsewhere on the machine neither takes this one's project nor hands it its own.
        self.env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        self.process = subprocess.Popen(
            [os.path.join(build, "bin", "zevosarnel-gui"), "-script-server-port", str(self.port),
             os.path.join(project, "Example.kavro")],
            env=self.env, cwd=work, stdout=open(os.path.join(work, "gui.out"), "wb"), stderr=subprocess.STDOUT)

    def alive(self):
        if self.process.poll() is not None:
            raise Failed("the tool ended with code %d" % self.process.returncode)
        return True

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool"] + list(arguments), env={"DISPLAY": self.display, "PATH": os.environ["PATH"]},
                              capture_output=True, text=True, timeout=30).stdout.strip()

    def window(self, pattern, unless=None):
        for found in self.xdotool("search", "--onlyvisible", "--name", pattern).split():
            if not unless or unless not in self.xdotool("getwindowname", found):
                return found
        return None

    def script(self, text, timeout=120):
        token = os.path.join(self.work, "appdata", "Zevo Sarnel", "ScriptServer", "%d.token" % self.port)
        wait_for(lambda: self.alive() and os.path.exists(token) and os.path.getsize(token) > 0,
                 "the script server's token", 300)
        with open(token, "rb") as held:
            secret = held.read()
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as connection:
            connection.sendall(secret + b"\0" + text.encode() + b"\n")
            received = b""
            while True:
                messages = [m.decode("utf-8", "replace") for m in received.split(b"\0")[:-1]]
                replies = [m for m in messages if m.startswith(("out(): ", "error(): "))]
                if replies:
                    if replies[0].startswith("error(): "):
                        raise Failed("the script %r failed: %s" % (text, replies[0]))
                    return replies[0][len("out(): "):]
                chunk = connection.recv(65536)
                if not chunk:
                    raise Failed("the script server closed the connection")
                received += chunk

    def gui_seconds(self):
        return thread_seconds(self.process.pid, self.process.pid)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def share_while(tool, seconds):
    before, start = tool.gui_seconds(), time.monotonic()
    time.sleep(seconds)
    tool.alive()
    return (tool.gui_seconds() - before) / (time.monotonic() - start)


def event_id(project, name):
    """The id of the project's event of that name."""
    for path in glob.glob(os.path.join(project, "Metadata", "Event", "*.xml")):
        for item in ET.parse(path).getroot().findall("object"):
            named = item.find("property[@name='name']/value")
            if item.get("class") == "Event" and named is not None and named.text == name:
                return item.get("id")
    raise Failed("the project has no event named %r" % name)


def shoot(display, path):
    """The screen as a PNG file, its pixels read from the X server (server_pictures.py: xwd shows the tool's
    windows black where the window manager's frames take another visual)."""
    width, height, pixels = ServerPictures(display).screen()
    rows = [b"\x00" + pixels[3 * width * y:3 * width * (y + 1)] for y in range(height)]
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def open_event(tool, editor, name):
    """Opens the event in the editor through the events browser, as a designer does: its name typed
    into the search field leaves the event and its folder; the last row is the event."""
    tool.xdotool("windowactivate", "--sync", editor)
    tool.xdotool("mousemove", "--window", editor, "90", "63", "click", "1")
    tool.xdotool("key", "ctrl+a")
    tool.xdotool("type", "--delay", "40", name)
    time.sleep(0.5)  # the filter applies as the typing pauses
    tool.xdotool("mousemove", "--window", editor, "90", "95", "click", "1")
    tool.xdotool("key", "--delay", "30", "Home", "Right", "End")


def play_turn(tool, editor, name, event, seconds, shot=None):
    """Opens the event (its name and id) in the editor and plays it: the GUI thread's share of a core
    while it plays."""
    found = "var e = sarnel.project.lookup(%r); " % event
    open_event(tool, editor, name)
    # The editor makes the event's runtime twin once it shows the event: play is asked until it plays.
    wait_for(lambda: tool.script(found + "if (!e.isPlaying()) e.play(); e.isPlaying()").strip() == "true",
             "%s playing" % event)
    time.sleep(0.3)
    share = share_while(tool, seconds)
    if shot:
        shoot(tool.display, shot)
    tool.script(found + "e.stopImmediate(); e.isPlaying()")
    wait_for(lambda: tool.script(found + "e.isPlaying()").strip() == "false", "%s stopping" % event)
    return share


def playing(build, project, turns=5, seconds=4.0):
    work = tempfile.mkdtemp(prefix="zevo-measure-")
    copy = os.path.join(work, "Example")
    shutil.copytree(project, copy)
    rc = os.path.join(work, "home", ".config", "openbox", "rc.xml")
    os.makedirs(os.path.dirname(rc))
    with open("/etc/xdg/openbox/rc.xml") as default:
        text = default.read()
    with open(rc, "w") as placed:
        placed.write(text.replace("</applications>", PLACEMENT + "</applications>", 1))
    try:
        with desktop(home=os.path.join(work, "home")) as display:
            tool = Tool(build, copy, display, work)
            try:
                about = wait_for(lambda: tool.alive() and tool.window(r"^Zevo Sarnel [0-9]"), "the about box", 300)
                tool.xdotool("windowfocus", "--sync", about)
                tool.xdotool("key", "Escape")
                editor = wait_for(lambda: tool.window("Event Editor"), "the event editor")
                tool.script("1")
                tool.xdotool("windowfocus", "--sync", editor)
                tool.xdotool("key", "ctrl+2")
                mixer = wait_for(lambda: tool.window("Mixer", unless="Routing"), "the mixer window")
                time.sleep(2)
                tool.xdotool("windowactivate", "--sync", editor)
                tool.xdotool("windowraise", editor)
                time.sleep(2)
                print("editor %s, mixer %s" % (tool.xdotool("getwindowgeometry", editor).replace("\n", "; "),
                                               tool.xdotool("getwindowgeometry", mixer).replace("\n", "; ")))
                shot = os.path.join(work, "playing_big_event.png")
                big, fountain = [], []
                fountain_id, big_id = event_id(copy, "Fountain"), event_id(copy, "Big Event")
                for turn in range(turns):
                    fountain.append(play_turn(tool, editor, "Fountain", fountain_id, seconds,
                                              shot.replace("big_event", "fountain") if turn == 0 else None))
                    big.append(play_turn(tool, editor, "Big Event", big_id, seconds, shot if turn == 0 else None))
                    print("turn %d: Fountain %.1f %%, Big Event %.1f %%" % (turn, 100 * fountain[-1], 100 * big[-1]),
                          flush=True)
                print("median GUI thread: Big Event %.1f %%, Fountain %.1f %%, ratio %.2f (screen in %s)"
                      % (100 * statistics.median(big), 100 * statistics.median(fountain),
                         statistics.median(big) / max(1e-6, statistics.median(fountain)), shot))
            finally:
                tool.close()
    except Failed as failure:
        print("failed: %s (work folder %s)" % (failure, work), file=sys.stderr)
        return 1
    return 0


def process_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def recording(build, example, minutes=5):
    """The example's banks built, the example game playing them, the tool linked to it by File >
    Connect to Game, a new session made in the Profiler window by its key and recorded: the tool's
    share of a core (process and GUI thread) in each minute of the recording."""
    work = tempfile.mkdtemp(prefix="zevo-measure-")
    project = os.path.join(work, "Example")
    shutil.copytree(example, project)
    subprocess.run([os.path.join(build, "bin", "make_example_project"), "--place-plugins", project], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(build, "bin", "zevosarnel"), "-build", os.path.join(project, "Example.kavro")],
                   check=True, stdout=subprocess.DEVNULL, env=dict(os.environ, LOCALAPPDATA=os.path.join(work, "cli")))
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    game = subprocess.Popen([os.path.join(build, "bin", "zevo_example_game"), "--banks",
                             os.path.join(project, "Build", "Desktop"), "--plugins", os.path.join(project, "Plugins"),
                             "--port", str(port), "--seconds", str(minutes * 60 + 600)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        if not game.stdout.readline().startswith(b"listening"):
            raise Failed("the example game did not start")
        with desktop(home=os.path.join(work, "home")) as display:
            tool = Tool(build, project, display, work)
            try:
                about = wait_for(lambda: tool.alive() and tool.window(r"^Zevo Sarnel [0-9]"), "the about box", 300)
                tool.xdotool("windowfocus", "--sync", about)
                tool.xdotool("key", "Escape")
                editor = wait_for(lambda: tool.window("Event Editor"), "the event editor")
                tool.script("1")
                # File > Connect to Game...: the third item from the menu's end.
                tool.xdotool("windowactivate", "--sync", editor)
                tool.xdotool("mousemove", "--window", editor, "25", "10", "click", "1")
                time.sleep(1)
                tool.xdotool("key", "--delay", "100", "Up", "Up", "Up", "Return")
                dialog = wait_for(lambda: tool.window("Connect"), "the Connect to Game box")
                tool.xdotool("windowfocus", "--sync", dialog)
                tool.xdotool("key", "ctrl+a")
                tool.xdotool("type", "127.0.0.1:%d" % port)
                tool.xdotool("key", "Return")
                wait_for(lambda: tool.window("Connect") is None, "the Connect to Game box closing")
                tool.xdotool("windowfocus", "--sync", editor)
                tool.xdotool("key", "ctrl+6")
                profiler = wait_for(lambda: tool.window("Profiler"), "the Profiler window")
                time.sleep(2)
                # The sessions browser, then a new session by its key.
                tool.xdotool("mousemove", "--window", profiler, "120", "300", "click", "1")
                tool.xdotool("key", "ctrl+n")
                session = "var s = sarnel.window.browserCurrent(); "
                wait_for(lambda: tool.script(session + "s ? s.entity : 'none'").strip() == "ProfilerSession",
                         "a new session", 60)
                time.sleep(2)
                tool.script(session + "s.toggleRecording()")
                wait_for(lambda: tool.script(session + "s.isRecording()").strip() == "true", "the recording")
                pid = tool.process.pid
                for minute in range(minutes):
                    process, thread, start = process_seconds(pid), tool.gui_seconds(), time.monotonic()
                    time.sleep(60)
                    tool.alive()
                    wall = time.monotonic() - start
                    print("minute %d: process %.1f %%, GUI thread %.1f %%"
                          % (minute + 1, 100 * (process_seconds(pid) - process) / wall,
                             100 * (tool.gui_seconds() - thread) / wall), flush=True)
                    if minute == 0:
                        shoot(display, os.path.join(work, "recording.png"))
                if tool.script(session + "s.isRecording()").strip() != "true":
                    raise Failed("the recording stopped before its end")
                tool.script(session + "s.toggleRecording()")
            finally:
                tool.close()
    except Failed as failure:
        print("failed: %s (work folder %s)" % (failure, work), file=sys.stderr)
        return 1
    finally:
        game.stdin.close()
        try:
            game.wait(20)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
    print("work folder %s" % work)
    return 0


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "recording":
        minutes = int(sys.argv[4]) if len(sys.argv) > 4 else 5
        return recording(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), minutes)
    if len(sys.argv) >= 4 and sys.argv[1] == "playing":
        turns = int(sys.argv[4]) if len(sys.argv) > 4 else 5
        seconds = float(sys.argv[5]) if len(sys.argv) > 5 else 4.0
        return playing(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]), turns, seconds)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
