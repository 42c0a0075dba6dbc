"""One run of the real program in a folder of its own, on a private desktop."""

import os
import shutil
import subprocess
import tempfile

from desktop import DEADLINE, Desktop, Failure, wait_for


class Session:
    def __init__(self, name, exe, tool, artefacts):
        self.name = name
        self.exe = exe
        self.tool = tool
        self.folder = tempfile.mkdtemp(prefix=f"vokarel-{name}-")
        # Pictures of an earlier run would pass for this one's.
        shutil.rmtree(artefacts, ignore_errors=True)
        self.desktop = Desktop(artefacts)
        self.process = None
        self.reader = None

    # -- the folder the program works in ---------------------------------------

    def path(self, name):
        return os.path.join(self.folder, name)

    def write_dictionary(self, name, rows):
        """A dictionary built by the companion tool from (headword, [meanings]) rows."""
        tsv = self.path(name + ".tsv")
        with open(tsv, "w", encoding="utf-8") as f:
            for headword, meanings in rows:
                f.write("\t".join([headword, *meanings]) + "\n")
        self._tool("import", tsv, self.path(name))
        os.remove(tsv)

    def export(self, name):
        """The dictionary as the tool reads it back: {headword: [meanings]}."""
        rows = {}
        for line in self._tool("export", self.path(name)).splitlines():
            if line:
                headword, *meanings = line.split("\t")
                rows[headword] = meanings
        return rows

    def _tool(self, *args):
        done = subprocess.run([self.tool, *args], capture_output=True, timeout=DEADLINE)
        if done.returncode != 0:
            raise Failure(f"vokarel-tool {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8")

    def write_settings(self, last_file):
        with open(self.path("vokarel.ini"), "wb") as f:
            f.write(f"[Vokarel]\r\nLastFile={last_file}\r\n".encode("cp1250"))

    def write_topics(self, topics):
        """"temata.txt" as the program writes it: Windows-1250, CR LF."""
        lines = []
        for name, words in topics:
            lines.append(f"[{name}]")
            lines.extend(words)
        with open(self.path("temata.txt"), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp1250"))

    # -- the program -------------------------------------------------------------

    def start(self, title):
        """Starts the program on the desktop; returns once its main window,
        titled `title`, has the focus and shows on the accessibility bus."""
        env = dict(self.desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = self.desktop.spawn("vokarel", [self.exe], cwd=self.folder, env=env)
        self.desktop.wait_active(title)
        import reader  # only now: it connects to the buses on import
        self.reader = reader.Program(self.process.pid)
        return self.reader.window(title)

    def close_with_alt_f4(self, title):
        """Closes the main window as a person does; the exit code."""
        self.desktop.wait_active(title)
        self.desktop.key("alt+F4")
        return self.wait_exit()

    def wait_exit(self):
        wait_for("the program to exit", lambda: self.process.poll() is not None)
        return self.process.returncode

    def finish(self, failed):
        if failed and self.process is not None:
            if self.process.poll() is None:
                self.desktop.screenshot("failure")
                self._dump_windows()
            else:
                print(f"(the program had exited with {self.process.returncode})")
        self.desktop.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def _dump_windows(self):
        if self.reader is None:
            return
        import reader
        try:
            for window in self.reader.windows():
                lines, _ = reader.listing(window.name, window)
                print("\n".join(lines))
        except Exception as error:  # the tree is only a help here
            print(f"(no accessibility tree: {error})")
