#pragma once

namespace drill {

// Told of every change of a run, so that a window can follow a list of any
// length line by line instead of reading it all again.
class RunListener
{
public:
    virtual ~RunListener() = default;
    // The headword lines: each change comes as a pair, before and after, as a
    // list model announces it.
    virtual void LinesAboutToReset() {}
    virtual void LinesReset() {}
    virtual void LineAboutToBeRemoved(int /*line*/) {}
    virtual void LineRemoved(int /*line*/) {}
    virtual void SelectionChanged() {}
    // The meaning lines are few: they are read again whole.
    virtual void MeaningsChanged() {}
    // Buttons, the score or whether the meanings are on view.
    virtual void ControlsChanged() {}
};

}  // namespace drill
