#pragma once

// The run tests' fixture: a timer stepped by hand, a clock set by hand, and
// drill lists and list states written as short texts.

#include "drill/drillclock.h"
#include "drill/drillsetup.h"
#include "drill/drilltimer.h"
#include "drill/runlists.h"
#include "testutil.h"

#include <functional>

// Expires whenever advance() has carried it through a whole interval.
class SteppedTimer : public DrillTimer
{
public:
    std::function<void()> onExpiry;
    bool running = false;
    int interval = 0;
    int elapsed = 0;

    void start(int ms) override
    {
        running = true;
        interval = ms;
        elapsed = 0;
    }
    void stop() override { running = false; }

    void advance(int ms)
    {
        while (running && interval > 0 && elapsed + ms >= interval) {
            ms -= interval - elapsed;
            elapsed = 0;
            onExpiry();
        }
        if (running)
            elapsed += ms;
    }
};

class SetClock : public DrillClock
{
public:
    std::int64_t seconds = 1700000000;
    std::int64_t secondsNow() const override { return seconds; }
};

// "a:a1;a2|b|c:c1": entries by "|", meanings by ";", no ":" for none.
inline DrillList makeList(const QString &text)
{
    DrillList list;
    if (text.isEmpty())
        return list;
    for (const QString &item : text.split('|')) {
        const qsizetype colon = item.indexOf(':');
        CWordData::StringArray meanings;
        if (colon >= 0) {
            for (const QString &m : item.mid(colon + 1).split(';'))
                meanings.push_back(cp(m));
        }
        list.emplace_back(cp(item.left(colon)), meanings, int(meanings.size()));
    }
    return list;
}

// A run driven by hand: the stepped timer's expiries go to its OnTimer.
template<typename Run>
struct DrivenRun
{
    static constexpr int kInterval = 1000;
    SetClock clock;
    SteppedTimer timer;
    Run run;

    DrivenRun(const QString &words, bool random)
        : run(makeList(words), DrillSettings{kInterval, random}, timer, clock)
    {
        timer.onExpiry = [this] { run.OnTimer(); };
    }
};

// "*a,b [a1;a2]": the lines with the selected one starred ("-" for none),
// then the meanings.
inline QString describe(const RunLists &lists)
{
    QStringList lines;
    for (int i = 0; i < lists.lineCount(); ++i)
        lines << (i == lists.selection() ? "*" : "") + CodePage::toUnicode(lists.lineText(i));
    return (lines.isEmpty() ? QStringLiteral("-") : lines.join(',')) + " [" + unicode(lists.meanings()).join(';') + "]";
}

inline std::vector<std::string> lineTexts(const RunLists &lists)
{
    std::vector<std::string> out;
    out.reserve(size_t(lists.lineCount()));
    for (int i = 0; i < lists.lineCount(); ++i)
        out.push_back(lists.lineText(i));
    return out;
}
