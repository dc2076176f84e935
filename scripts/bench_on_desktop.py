#!/usr/bin/env python3
"""Runs a command on a designer's desktop: an X server of its own (Xvfb, 1600x1000) under a window
manager (openbox, which frames, places and raises the windows), the command's windows on the xcb
platform. The tool's benchmark executables take that platform from ZEVO_BENCH_PLATFORM, so that
a benchmark measures what the windows cost where they really show:

    scripts/bench_on_desktop.py build/bench/sarnel_bench --benchmark_filter=GuiThreadWhilePlaying

The command's exit code is the script's.
"""
import contextlib
import os
import subprocess
import sys
import tempfile
import time


@contextlib.contextmanager
def desktop(size="1600x1000x24", home=None):
    """An X server with a window manager on it, ended after the block: the display's name. The window
    manager reads its settings from the given home folder's .config/openbox/rc.xml, if any."""
    home = home or tempfile.mkdtemp(prefix="zevo-desktop-")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp", "-extension", "Composite"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    manager = None
    try:
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("the X server did not start")
            number += chunk
        os.close(read_end)
        display = ":" + number.decode().strip()
        manager = subprocess.Popen(["openbox", "--sm-disable"],
                                   env={"DISPLAY": display, "PATH": os.environ["PATH"], "HOME": home},
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while True:
            if manager.poll() is not None:
                raise RuntimeError("the window manager ended with code %d" % manager.returncode)
            root = subprocess.run(["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                                  capture_output=True, text=True, timeout=30).stdout
            if "window id" in root:
                break
            if time.monotonic() > deadline:
                raise RuntimeError("the window manager did not start")
            time.sleep(0.05)
        yield display
    finally:
        for process in (manager, server):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def desktop_environment(display):
    env = dict(os.environ)
    env.update({"DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "ZEVO_BENCH_PLATFORM": "xcb"})
    return env


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    with desktop() as display:
        return subprocess.run(sys.argv[1:], env=desktop_environment(display)).returncode


if __name__ == "__main__":
    sys.exit(main())
