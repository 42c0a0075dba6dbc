#pragma once

// Told of every change of a run, so that a window can follow a list of any
// length line by line instead of reading it all again.
class RunListener
{
public:
    virtual ~RunListener() = default;
    // The headword lines: each change comes as a pair, before and after, as a
    // list model announces it.
    virtual void linesAboutToReset() {}
    virtual void linesReset() {}
    virtual void lineAboutToBeRemoved(int /*line*/) {}
    virtual void lineRemoved(int /*line*/) {}
    virtual void selectionChanged() {}
    // The meaning lines are few: they are read again whole.
    virtual void meaningsChanged() {}
    // Buttons, the score or whether the meanings are on view.
    virtual void controlsChanged() {}
};
