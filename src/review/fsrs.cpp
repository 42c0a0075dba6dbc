/*
 * Computes FSRS card states in whole days: answer() turns a card's previous state, a grade and a
 * day into the next state. It works out the stability and difficulty that each of the four grades
 * would give, so that their intervals can be ordered against each other before the chosen grade's
 * values are kept. Nearly every intermediate quantity passes through round8, which rounds with
 * jsRound, so results agree to the eighth decimal. The derived constants decay, factor and
 * intervalModifier are computed once, at static initialisation, from the parameter table.
 */
#include "fsrs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 21> w{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                   0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                   1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kDesiredRetention = 0.9;
constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;

// JavaScript's Math.round: the nearest integer, halves towards +infinity.
// floor(x + 0.5) is not quite that: 0.49999999999999994 + 0.5 rounds up to 1.
double jsRound(double x)
{
    // The fraction above the floor decides; for -2.5 the floor is -3 and the fraction 0.5, so the
    // result is -2, not -3.
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1 : down;
}

// The reference rounds each named quantity to 8 decimals, in exactly this
// way; the schedule depends on it where an interval lies on a half day.
double round8(double x)
{
    return jsRound(x * 1e8) / 1e8;
}

const double decay = -w[20];
// Chosen so that the curve gives 0.9 when the elapsed days equal the stability: (1 + factor)^decay
// is 0.9.
const double factor = round8(std::exp(std::log(0.9) / decay) - 1);
// With the desired retention also at 0.9 the numerator is factor before rounding, so the modifier
// is about 1 and an interval comes out at about the stability in days.
const double intervalModifier = round8((std::pow(kDesiredRetention, 1 / decay) - 1) / factor);

double forgettingCurve(double elapsedDays, double stability)
{
    // At zero elapsed days the base is 1, so the result is 1 on the day of the last answer.
    return round8(std::pow(1 + factor * elapsedDays / stability, decay));
}

int rawInterval(double stability)
{
    // The rounded interval is kept between 1 day and kMaximumInterval.
    return int(std::min(std::max(1.0, jsRound(stability * intervalModifier)), double(Fsrs::kMaximumInterval)));
}

double initialDifficulty(int g)
{
    // Grade 1 gives exp(0) = 1, so Again starts at w[4]; each higher grade subtracts a larger
    // exponential.
    return round8(w[4] - std::exp((g - 1) * w[5]) + 1);
}

double nextDifficulty(double d, int g)
{
    // Good (3) makes delta zero, Easy lowers the difficulty and Again or Hard raise it; the (10 -
    // d) / 9 factor shrinks the change as d nears 10, and the result is then drawn towards Easy's
    // initial difficulty with weight w[7].
    const double delta = -w[6] * (g - 3);
    const double damped = d + round8(delta * (10 - d) / 9);
    return std::clamp(round8(w[7] * initialDifficulty(4) + (1 - w[7]) * damped), 1.0, 10.0);
}

double nextStability(double d, double s, double r, int g)
{
    // After Again the new stability is clamped and can never exceed the stability before the
    // answer.
    if (g == 1) {
        const double forgotten =
            round8(std::clamp(w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]),
                              kMinStability, kMaxStability));
        return std::min(forgotten, s);
    }
    // Hard and Easy scale only the growth term; Again has already returned above.
    const double hardPenalty = g == 2 ? w[15] : 1;
    const double easyBonus = g == 4 ? w[16] : 1;
    return round8(std::clamp(s
                                 * (1
                                    + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1)
                                          * hardPenalty * easyBonus),
                             kMinStability, kMaxStability));
}

}  // namespace

Fsrs::CardState Fsrs::answer(const std::optional<CardState> &before, ReviewGrade grade, int day)
{
    const int g = int(grade);
    std::array<double, 4> stability{};
    std::array<double, 4> difficulty{};
    CardState after;
    if (!before) {
        for (int i = 1; i <= 4; ++i) {
            // A new card's stability for grade i is w[i - 1], at least 0.1, and its difficulty
            // comes from initialDifficulty.
            stability[i - 1] = std::max(w[i - 1], 0.1);
            difficulty[i - 1] = std::clamp(initialDifficulty(i), 1.0, 10.0);
        }
        after.lastDay = day;
    } else {
        after = *before;
        after.lastDay = std::max(day, before->lastDay);
        // The elapsed days use the clamped day, so an answer dated before the last one counts as
        // zero days.
        const double r = forgettingCurve(after.lastDay - before->lastDay, before->stability);
        for (int i = 1; i <= 4; ++i) {
            stability[i - 1] = nextStability(before->difficulty, before->stability, r, i);
            difficulty[i - 1] = nextDifficulty(before->difficulty, i);
        }
        // Lapses count only Again answers on a card answered before.
        if (grade == ReviewGrade::Again)
            ++after.lapses;
    }
    // Each grade's interval is longer than the one below it.
    int again = rawInterval(stability[0]);
    int hard = rawInterval(stability[1]);
    int good = rawInterval(stability[2]);
    int easy = rawInterval(stability[3]);
    // Example: raw intervals 1, 1, 3, 3 become Again 1, Hard max(1, 2) = 2, Good max(3, 3) = 3 and
    // Easy max(3, 4) = 4.
    again = std::min(again, hard);
    hard = std::max(hard, again + 1);
    good = std::max(good, hard + 1);
    easy = std::max(easy, good + 1);
    const std::array<int, 4> intervals{again, hard, good, easy};

    // Only the chosen grade's stability, difficulty and interval are kept; the other three served
    // the ordering alone.
    after.stability = stability[g - 1];
    after.difficulty = difficulty[g - 1];
    after.dueDay = after.lastDay + intervals[g - 1];
    ++after.reps;
    return after;
}

double Fsrs::retrievability(const CardState &state, int day)
{
    // A day before the last answer counts as zero elapsed days, giving 1.
    return forgettingCurve(std::max(0, day - state.lastDay), state.stability);
}
