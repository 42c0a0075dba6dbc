#pragma once

#include "drill/drillsetup.h"
#include "drill/drilltimer.h"
#include "drill/runlists.h"

// What the learning and the testing run share: the two lists, the timer and
// its interval. A run opens with the first headword selected and its
// meanings loaded.
class DrillRun
{
public:
    void setListener(RunListener *listener) { m_lists.setListener(listener); }
    const RunLists &lists() const { return m_lists; }

protected:
    DrillRun(DrillList words, DrillSettings settings, DrillTimer &timer, const DrillClock &clock)
        : m_lists(std::move(words), settings.random, clock)
        , m_timer(timer)
        , m_nInterval(settings.interval)
    {
        m_lists.fillAndShowFirst();
    }
    ~DrillRun() = default;

    void controlsChanged() { m_lists.listener().controlsChanged(); }

    RunLists m_lists;
    DrillTimer &m_timer;
    const int m_nInterval;
};
