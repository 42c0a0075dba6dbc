"""A private X desktop for driving the real program from outside.

Xvfb on a display it picks itself, openbox, a session bus of our own with the
accessibility bus on it, and the program with Qt's AT-SPI bridge switched on.
Keys go in through XTEST (xdotool) to whatever window has the focus, and the
windows are read back through AT-SPI, as a screen reader reads them.

Nothing here sleeps for a fixed time: every wait polls with a deadline.
"""

import importlib.util
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests

DEADLINE = 30.0  # seconds for any one thing to happen on a slow, shared machine
POLL = 0.05


class Failure(Exception):
    pass


def missing_tools():
    """What this machine lacks for a desktop run, as Debian package names."""
    missing = []
    for tool, package in (("Xvfb", "xvfb"), ("xdotool", "xdotool"), ("openbox", "openbox"),
                          ("xprop", "x11-utils"), ("setxkbmap", "x11-xkb-utils"),
                          ("dbus-daemon", "dbus-daemon"), ("import", "imagemagick")):
        if not shutil.which(tool):
            missing.append(package)
    if not bus_launcher():
        missing.append("at-spi2-core")
    # Looked for, not imported: pyatspi connects to the bus it finds on import.
    for module, package in (("gi", "python3-gi"), ("pyatspi", "python3-pyatspi")):
        if importlib.util.find_spec(module) is None:
            missing.append(package)
    return missing


def bus_launcher():
    for path in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(path, os.X_OK):
            return path
    return None


def wait_for(what, probe, timeout=DEADLINE):
    """Polls `probe` until it returns something true and returns that.

    A probe may raise while the thing it reads is coming or going; that
    counts as not yet. `what` may be a function, asked only on a timeout."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = probe()
            if value:
                return value
            last = value
        except Failure:
            raise
        except Exception as error:  # an object that went away meanwhile
            last = error
        if time.monotonic() >= end:
            raise Failure(f"after {timeout:.0f} s still waiting for {what() if callable(what) else what}"
                          f" (last seen: {last!r})")
        time.sleep(POLL)


def _prctl(option, value):
    import ctypes
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(option, value)


def _die_with_parent():
    # A harness killed from outside takes its children along; a terminate,
    # not a kill, so that the bus launcher takes its bus down in turn.
    _prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def _descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class Desktop:
    """Everything a run needs, torn down whatever happens."""

    def __init__(self, artefacts):
        self.artefacts = artefacts
        os.makedirs(artefacts, exist_ok=True)
        # Orphans of our children (the accessibility bus's daemons) come to
        # us instead of init, to be stopped and reaped with the rest.
        _prctl(36, 1)  # PR_SET_CHILD_SUBREAPER
        self.home = tempfile.mkdtemp(prefix="vokarel-e2e-")
        self.processes = []  # (name, Popen), in start order
        self.env = dict(os.environ)
        for var in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                    "QT_ACCESSIBILITY", "NO_AT_BRIDGE", "XAUTHORITY"):
            self.env.pop(var, None)
        runtime = os.path.join(self.home, "runtime")
        os.mkdir(runtime, 0o700)
        # Nothing of ours lands in the real home.
        self.env.update(XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                        XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                        XDG_DATA_HOME=os.path.join(self.home, "data"),
                        LC_ALL="C.UTF-8")

    # -- processes ---------------------------------------------------------

    def spawn(self, name, argv, cwd=None, env=None, pass_fds=(), **kwargs):
        log = open(os.path.join(self.artefacts, f"{name}.log"), "wb")
        proc = subprocess.Popen(argv, cwd=cwd, env=env or self.env, stdin=subprocess.DEVNULL,
                                stdout=kwargs.pop("stdout", log), stderr=log, pass_fds=pass_fds,
                                start_new_session=True, preexec_fn=_die_with_parent, **kwargs)
        log.close()
        self.processes.append((name, proc))
        return proc

    def run(self, argv, timeout=DEADLINE, check=True):
        """A short command on this desktop; its output."""
        try:
            done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{argv[0]} did not finish in {timeout:.0f} s")
        if check and done.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
        return done.stdout.decode(errors="replace")

    def _read_line(self, fd, what):
        data = b""
        end = time.monotonic() + DEADLINE
        os.set_blocking(fd, False)
        while not data.endswith(b"\n"):
            try:
                chunk = os.read(fd, 256)
                if chunk == b"":
                    raise Failure(f"{what} ended before it said where it is")
                data += chunk
            except BlockingIOError:
                if time.monotonic() >= end:
                    raise Failure(f"{what} did not start in {DEADLINE:.0f} s")
                time.sleep(POLL)
        os.close(fd)
        return data.decode().strip()

    def start(self):
        # Xvfb picks a free display and tells its number.
        r, w = os.pipe()
        self.spawn("xvfb", ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                            "-noreset"], pass_fds=(w,))
        os.close(w)
        self.env["DISPLAY"] = ":" + self._read_line(r, "Xvfb")
        # A Czech keyboard, as the program's users have: its letters are on
        # keys, so typing them needs no keymap changes mid-run, which the
        # program could read after the key that needed them.
        self.run(["setxkbmap", "-layout", "cz"])

        r, w = os.pipe()
        self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", f"--print-address={w}"], pass_fds=(w,))
        os.close(w)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(r, "dbus-daemon")

        self.spawn("at-spi", [bus_launcher(), "--launch-immediately"])
        # The launcher publishes the accessibility bus on the root window.
        wait_for("the accessibility bus", lambda: "AT_SPI_BUS" in self.run(
            ["xprop", "-root", "AT_SPI_BUS"], check=False))

        self.spawn("openbox", ["openbox", "--sm-disable"])  # its stock keys: Alt+F4 closes
        wait_for("the window manager", lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False))

        # Our own process reads the windows over the same buses.
        os.environ["DISPLAY"] = self.env["DISPLAY"]
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["XDG_RUNTIME_DIR"] = self.env["XDG_RUNTIME_DIR"]
        return self

    def close(self):
        # Newest first: the program, then what it talks to, then the display.
        for name, proc in reversed(self.processes):
            self._stop(proc)
        self.processes.clear()
        for orphan in _descendants(os.getpid()):
            try:
                os.kill(orphan, signal.SIGKILL)
            except ProcessLookupError:
                pass
        while True:
            try:
                if os.waitpid(-1, 0)[0] == 0:
                    break
            except ChildProcessError:
                break
        shutil.rmtree(self.home, ignore_errors=True)

    @staticmethod
    def _stop(proc):
        # Each child leads a process group of its own, which holds what it
        # started even after it is gone (the accessibility bus outlives its
        # launcher); what left the group is found through the parent links.
        family = _descendants(proc.pid)

        def send(sig):
            for pid in family:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                pass

        send(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        send(signal.SIGKILL)
        proc.wait()

    def __enter__(self):
        try:
            return self.start()
        except BaseException:
            self.close()
            raise

    def __exit__(self, *exc):
        self.close()

    # -- what a person does and sees -----------------------------------------

    def screenshot(self, name):
        path = os.path.join(self.artefacts, f"{name}.png")
        try:
            self.run(["import", "-window", "root", path], check=True)
            print(f"screenshot: {path}")
        except Failure as error:
            print(f"no screenshot {name}: {error}", file=sys.stderr)
        return path

    def key(self, *keys):
        """Presses keys (xdotool names: "F3", "ctrl+s", "Tab") on the focused window."""
        self.run(["xdotool", "key", "--clearmodifiers", *keys])

    def type(self, text):
        self.run(["xdotool", "type", "--clearmodifiers", "--delay", "20", text])

    def active_window_name(self):
        out = self.run(["xdotool", "getactivewindow", "getwindowname"], check=False)
        return out.strip()

    def wait_active(self, pattern, timeout=DEADLINE):
        """Waits until the focused top-level window's title matches `pattern`."""
        regex = re.compile(pattern)
        return wait_for(lambda: f"an active window titled /{pattern}/ (active: {self.active_window_name()!r})",
                        lambda: regex.fullmatch(self.active_window_name()), timeout)
