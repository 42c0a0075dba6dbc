"""The scenarios: the real program driven with the keyboard, and what a
screen reader reads back checked. Imported once the desktop's buses are up
(pyatspi connects on import); run.py runs them.
"""

import os

import pyatspi

import reader
from desktop import Failure, wait_for

ANIMALS = [("kočka", ["cat"]), ("kůň", ["horse"]), ("pes", ["dog"])]
TOPIC = "Zvířata"
MAIN = r"Vokarel - x\.dct"


def note(text):
    # Not a failure of the scenario, but something a user would trip over.
    print(f"NOTE: {text}")


def check(condition, message):
    if not condition:
        raise Failure(message)


def move_focus(s, window, wanted, what, key="Tab", most=8):
    """Presses `key` until the focused control satisfies `wanted`."""
    for _ in range(most):
        now = s.reader.focused(window)
        if now is not None and wanted(now):
            return now
        s.desktop.key(key)
        # Only a control that has it counts: none in between is no step.
        wait_for(f"the focus to move off {reader.describe(now) if now else 'nothing'}",
                 lambda: (moved := s.reader.focused(window)) is not None and moved != now)
    raise Failure(f"{key} never reached {what}; focus is on {reader.describe(s.reader.focused(window))}")


def type_into(s, box, text):
    """Types into the focused box and waits until the box shows it all."""
    s.desktop.type(text)
    wait_for(f"{text!r} in the box", lambda: (reader.text_of(box) or "").endswith(text))


def escape_to_main(s):
    s.desktop.key("Escape")
    s.desktop.wait_active(MAIN)


def quit_cleanly(s):
    code = s.close_with_alt_f4(MAIN)
    check(code == 0, f"the program exited with {code}")


def animals_folder(s):
    s.write_dictionary("x.dct", ANIMALS)
    s.write_settings("x.dct")
    s.write_topics([(TOPIC, [headword for headword, _ in ANIMALS])])


def open_drill(s, shortcut, setup_title, run_title, on_setup=None):
    """From the main window: the set-up (given to `on_setup` while it shows),
    the topic ticked with Space, Enter; returns the run dialog."""
    s.desktop.key(shortcut)
    s.desktop.wait_active(setup_title)
    setup = s.reader.window(setup_title)
    topics = s.reader.one(setup, pyatspi.ROLE_LIST, "Témata")
    item = s.reader.one(topics, pyatspi.ROLE_LIST_ITEM, TOPIC)
    focused = s.reader.focused(setup)
    check(focused == item, f"the set-up opens with the focus on {reader.describe(focused)}, not on the topic")
    if on_setup:
        on_setup(setup)
    s.desktop.key("space")
    wait_for("the topic to be ticked", lambda: "checked" in reader.states(item))
    s.desktop.key("Return")
    s.desktop.wait_active(run_title)
    return s.reader.window(run_title)


def press_mnemonic(s, button, what):
    """Presses a button by its Alt+letter, which it must have."""
    key = reader.mnemonic(button)
    check(bool(key), f"{what} has no mnemonic")
    s.desktop.key(key.replace("<Alt>", "alt+").replace("Alt+", "alt+").lower())


def main_word_list(s, main):
    # It has no name to find it by: it is the list that is no part of the find box.
    return s.reader.one(main, pyatspi.ROLE_LIST, what="the word list",
                        predicate=lambda a: reader.showing(a) and a.parent.getRole() != pyatspi.ROLE_COMBO_BOX)


def selected_headword(word_list):
    chosen = [i.name for i in reader.children(word_list) if "selected" in reader.states(i)]
    return chosen[0] if len(chosen) == 1 else None


# -- the scenarios --------------------------------------------------------------


def editor(s):
    """F3, a headword and its meanings typed, Enter; Ctrl+S; Alt+F4."""
    s.write_dictionary("x.dct", ANIMALS[:2])
    s.write_settings("x.dct")
    main = s.start(MAIN)

    s.desktop.key("F3")
    s.desktop.wait_active("Nove heslo")
    dialog = s.reader.window("Nove heslo")

    def single(acc):
        return acc.getRole() == pyatspi.ROLE_TEXT and not reader.multi_line(acc)

    def multi(acc):
        return acc.getRole() == pyatspi.ROLE_TEXT and reader.multi_line(acc)

    first = wait_for("a focused control in the word dialog", lambda: s.reader.focused(dialog))
    if not single(first):
        note(f"F3 opens the word dialog with the focus on {reader.describe(first)}, not in the headword box")
    headword = move_focus(s, dialog, single, "the headword box")
    type_into(s, headword, "želva")
    meanings = move_focus(s, dialog, multi, "the meanings box")
    type_into(s, meanings, "turtle")
    s.desktop.key("Return")  # a second line: the box takes Enter as a new line
    type_into(s, meanings, "tortoise")
    move_focus(s, dialog, lambda acc: acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and acc.name == "OK", "OK")
    s.desktop.key("Return")

    s.desktop.wait_active(MAIN + r"\*")
    word_list = main_word_list(s, main)
    wait_for("the new headword in the word list",
             lambda: [i.name for i in reader.children(word_list)] == ["kočka", "kůň", "želva"])
    s.desktop.key("ctrl+s")
    s.desktop.wait_active(MAIN)
    s.desktop.screenshot("end")
    quit_cleanly(s)
    saved = s.export("x.dct")
    check(saved == dict(ANIMALS[:2], želva=["turtle", "tortoise"]), f"the saved dictionary holds {saved}")


def testing(s):
    """Alt+Z, the topic ticked; a right, a wrong and a right answer typed; the
    miss explained; at the end "Znovu chybná" by its key tests only that word."""
    animals_folder(s)
    s.start(MAIN)
    dialog = open_drill(s, "alt+z", r"Vyberte temata pro Zkouseni\.", "Zkoušení")

    words = s.reader.one(dialog, pyatspi.ROLE_LIST, "Hesla")
    answer = s.reader.one(dialog, pyatspi.ROLE_TEXT, "Zkouška")
    score = s.reader.one(dialog, pyatspi.ROLE_LABEL, predicate=lambda a: a.name.startswith("Správně"),
                         what="the score")
    shown = s.reader.one(dialog, pyatspi.ROLE_LIST, "Významy")
    buttons = [s.reader.one(dialog, pyatspi.ROLE_PUSH_BUTTON, name) for name in ("Vím", "Nevím", "Zobrazit", "Zkusit")]
    check(s.reader.focused(dialog) == answer,
          f"the test opens with the focus on {reader.describe(s.reader.focused(dialog))}, not in the answer box")
    check(score.name == "Správně: 0  Špatně: 0", f"the score opens as {score.name!r}")
    check(not reader.showing(shown), "the test opens with the meanings on show")
    meanings = dict(ANIMALS)
    missed = []

    def explanation_line():
        found = s.reader.find(dialog, pyatspi.ROLE_LABEL,
                              predicate=lambda a: reader.showing(a) and a.name.startswith("Nejbližší význam"))
        return found[0].name if len(found) == 1 else None

    def answer_with(right, left, expected_score):
        headword = wait_for("a selected headword", lambda: selected_headword(words))
        type_into(s, answer, meanings[headword][0] if right else "xyz")
        s.desktop.key("Return")
        if not right:
            missed.append(headword)
            # The right meaning shows while the buttons rest, and why the answer was wrong.
            wait_for("the answer on show", lambda: not any(reader.enabled(b) for b in buttons))
            wait_for("the meaning shown", lambda: reader.showing(shown)
                     and [i.name for i in reader.children(shown)] == meanings[headword])
            line = wait_for("the explanation under the answer box", explanation_line)
            check(line == f"Nejbližší význam: „{meanings[headword][0]}“", f"the explanation reads {line!r}")
            s.desktop.screenshot("answer-shown")
            wait_for("the four buttons again", lambda: all(reader.enabled(b) for b in buttons))
            check(not reader.showing(shown), "the meanings still show after the answer display")
        wait_for(f"{left} headwords left", lambda: reader.fresh(words).childCount == left)
        wait_for(f"the score {expected_score!r}", lambda: reader.fresh(score).name == expected_score)

    answer_with(True, 2, "Správně: 1  Špatně: 0")
    answer_with(False, 1, "Správně: 1  Špatně: 1")
    check(explanation_line() is None, "the explanation stays after its word has gone")
    answer_with(True, 0, "Správně: 2  Špatně: 1")

    retry = s.reader.one(dialog, pyatspi.ROLE_PUSH_BUTTON, "Znovu chybná")
    wait_for("\"Znovu chybná\" shown", lambda: reader.showing(retry))
    summary = s.reader.one(dialog, pyatspi.ROLE_LABEL, predicate=lambda a: a.name.startswith("Chybná hesla"),
                           what="the missed words")
    check(summary.name == "Chybná hesla: " + ", ".join(missed), f"the end reads {summary.name!r}")
    s.desktop.screenshot("end")
    press_mnemonic(s, retry, "\"Znovu chybná\"")
    wait_for(f"only {missed} to test again", lambda: [i.name for i in reader.children(words)] == missed)
    wait_for("a fresh score", lambda: reader.fresh(score).name == "Správně: 0  Špatně: 0")
    check(not reader.showing(reader.fresh(retry)), "\"Znovu chybná\" still shows during the new test")
    answer_with(True, 0, "Správně: 1  Špatně: 0")
    s.desktop.screenshot("retried")
    escape_to_main(s)
    quit_cleanly(s)


def learning(s):
    """Alt+U, the topic ticked; "Spustit" pressed; the list runs empty."""
    animals_folder(s)
    s.start(MAIN)
    dialog = open_drill(s, "alt+u", r"Vyberte temata pro uceni\.", "Učení")

    words = s.reader.one(dialog, pyatspi.ROLE_LIST, "Hesla")
    wait_for("three headwords", lambda: reader.fresh(words).childCount == 3)
    start = s.reader.one(dialog, pyatspi.ROLE_PUSH_BUTTON, "Spustit")
    restore = s.reader.one(dialog, pyatspi.ROLE_PUSH_BUTTON, "Obnovit")
    pause = s.reader.one(dialog, pyatspi.ROLE_PUSH_BUTTON, "Pozastavit")
    press_mnemonic(s, start, "\"Spustit\"")
    wait_for("the run to start", lambda: not reader.enabled(start))
    # Space pauses and continues, wherever the focus is.
    s.desktop.key("space")
    wait_for("the run to pause", lambda: reader.fresh(pause).name == "Pokracovat")
    s.desktop.key("space")
    wait_for("the run to go on", lambda: reader.fresh(pause).name == "Pozastavit")

    seen = [3]

    def emptied():
        count = reader.fresh(words).childCount
        if count != seen[-1]:
            check(count < seen[-1], f"the list grew from {seen[-1]} to {count}")
            seen.append(count)
        return count == 0

    wait_for("the headword list to run empty", emptied, timeout=60)
    print(f"headwords left, as seen: {seen}")
    wait_for("\"Spustit\" and \"Obnovit\" again", lambda: reader.enabled(start) and reader.enabled(restore))
    s.desktop.screenshot("end")
    escape_to_main(s)
    quit_cleanly(s)


def accessibility(s):
    """Every control of the main window, the word dialog, the set-up and the
    two run dialogs with its role and name; a control without a name fails."""
    animals_folder(s)
    report, unnamed = [], []

    def read(title, window):
        lines, missing = reader.listing(title, window)
        report.extend(lines)
        unnamed.extend(missing)

    main = s.start(MAIN)
    read("Hlavní okno", main)
    # The meanings of the headword a reader moves to should be readable too.
    s.desktop.key("Down")
    word_list = main_word_list(s, main)
    headword = wait_for("a headword selected with Down", lambda: selected_headword(word_list))
    meaning = dict(ANIMALS)[headword][0]
    pane = s.reader.one(main, pyatspi.ROLE_TEXT, "Významy")
    wait_for(f"the meaning pane to read {headword!r} and its meaning",
             lambda: reader.text_of(pane) == f"{headword}\n1. {meaning}")
    s.desktop.key("F3")
    s.desktop.wait_active("Nove heslo")
    read("Nové heslo", s.reader.window("Nove heslo"))
    escape_to_main(s)
    read("Učení", open_drill(s, "alt+u", r"Vyberte temata pro uceni\.", "Učení",
                             on_setup=lambda setup: read("Výběr témat", setup)))
    escape_to_main(s)
    read("Zkoušení", open_drill(s, "alt+z", r"Vyberte temata pro Zkouseni\.", "Zkoušení"))
    s.desktop.screenshot("end")
    escape_to_main(s)

    text = "\n".join(report)
    print(text)
    with open(os.path.join(s.desktop.artefacts, "accessibility.txt"), "w", encoding="utf-8") as f:
        f.write(text + "\n")
    quit_cleanly(s)
    check(not unnamed, "controls without a name:\n  " + "\n  ".join(unnamed))


SCENARIOS = {"editor": editor, "testing": testing, "learning": learning, "accessibility": accessibility}
