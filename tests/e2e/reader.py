"""Reads the program's windows through AT-SPI, the way a screen reader does.

Imported only once the desktop's buses are up: pyatspi connects on import.
"""

import re

import pyatspi

from desktop import DEADLINE, Failure, wait_for

# Controls a reader lands on and announces by name: each must have one.
NAMED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SLIDER, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
}


def fresh(acc):
    # Children, names and states change under us: never trust a cached answer.
    acc.clear_cache()
    return acc


def states(acc):
    return {pyatspi.stateToString(s) for s in fresh(acc).getState().getStates()}


def enabled(acc):
    return "enabled" in states(acc)


def showing(acc):
    return "showing" in states(acc)


def children(acc):
    fresh(acc)
    return [c for c in acc if c is not None]


def walk(acc, depth=0):
    yield acc, depth
    for child in children(acc):
        yield from walk(child, depth + 1)


def text_of(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return None


def role_name(role):
    return str(role).removeprefix("ROLE_").lower().replace("_", " ")


def describe(acc):
    """Role, name, typed text and the states a reader speaks."""
    bits = [acc.getRoleName(), repr(acc.name)]
    text = text_of(acc) if acc.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) else None
    if text:
        bits.append(f"text={text!r}")
    now = states(acc)
    bits.extend(sorted(now & {"focused", "checked", "selected"}))
    if "enabled" not in now:
        bits.append("disabled")
    if "showing" not in now:
        bits.append("hidden")
    return " ".join(bits)


class Program:
    """The running program as the accessibility bus shows it."""

    def __init__(self, pid):
        self.pid = pid
        desktop = pyatspi.Registry.getDesktop(0)

        def find():
            fresh(desktop)
            for app in desktop:
                if app is not None and app.get_process_id() == pid:
                    return app
            return None

        self.app = wait_for("the program on the accessibility bus", find)

    def windows(self):
        return children(self.app)

    def window(self, title, timeout=DEADLINE):
        """A showing top-level window (frame or dialog) whose whole name
        matches the pattern `title`."""
        pattern = re.compile(title)

        def find():
            for w in self.windows():
                if pattern.fullmatch(w.name) and showing(w):
                    return w
            return None

        return wait_for(lambda: f"a window {title!r} (have: {[w.name for w in self.windows()]})", find, timeout)

    def find(self, root, role, name=None, predicate=None):
        """Every control under `root` of this role (and name, where given)."""
        found = []
        for acc, _ in walk(root):
            if acc.getRole() == role and (name is None or acc.name == name) and (predicate is None or predicate(acc)):
                found.append(acc)
        return found

    def one(self, root, role, name=None, predicate=None, what=None):
        """The only such control; waits for it to appear."""
        def probe():
            found = self.find(root, role, name, predicate)
            if len(found) > 1:
                raise Failure(f"{len(found)} controls match {what or name!r}")
            return found[0] if found else None

        return wait_for(what or f"a {role_name(role)} {name!r}", probe)

    def focused(self, root):
        """The innermost control under `root` with the keyboard focus."""
        hits = [acc for acc, _ in walk(root) if "focused" in states(acc)]
        if not hits:
            return None
        # A text box's viewport takes the focus for it.
        last = hits[-1]
        if last.getRole() == pyatspi.ROLE_FILLER and last.parent.getRole() == pyatspi.ROLE_TEXT:
            return last.parent
        return last


def mnemonic(acc):
    """The key that presses a button from anywhere in its window, if any."""
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            return action.getKeyBinding(i)
    return ""


def multi_line(acc):
    return "multi line" in states(acc)


def listing(title, root):
    """Every control in a window, indented by depth, and the unnamed ones
    among those showing (a hidden one is no stop for a reader)."""
    lines, unnamed = [f"{title}:"], []
    for acc, depth in walk(root):
        lines.append("  " * (depth + 1) + describe(acc))
        if acc.getRole() in NAMED_ROLES and not acc.name.strip() and "showing" in states(acc):
            unnamed.append(f"{title}: {describe(acc)} (inside {acc.parent.getRoleName()} {acc.parent.name!r})")
    return lines, unnamed
