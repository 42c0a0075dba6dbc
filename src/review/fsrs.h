#pragma once

#include <optional>

// Vokarel itself grades Again or Good only; Hard's stability still matters
// because the interval of every grade is set against the others.
enum class ReviewGrade { Again = 1, Hard, Good, Easy };

// The review schedule: FSRS-6 with its published default parameters, desired
// retention 0.9, whole days only (no same-day learning steps) and no fuzz.
// It reproduces the reference implementation (ts-fsrs 5.4.2) to the last
// rounding step, so that schedules agree with other trainers.
class Fsrs
{
public:
    Fsrs() = delete;

    // The memory state of a card after at least one answer. Days are learning
    // day numbers (see learningday.h).
    struct CardState
    {
        double stability = 0;   // days until recall falls to 90 %
        double difficulty = 0;  // 1 to 10
        int lastDay = 0;        // the day of the last answer
        int dueDay = 0;         // the day from whose start the card is due
        int reps = 0;           // answers so far
        int lapses = 0;         // answers graded Again after the first

        int interval() const { return dueDay - lastDay; }
        bool operator==(const CardState &) const = default;
    };

    // The longest interval the stability alone gives. The ordering of the four
    // grades' intervals may push Hard, Good and Easy a few days past it, as the
    // reference does.
    static constexpr int kMaximumInterval = 36500;

    // The state after answering `grade` on `day`; `before` is empty for a card
    // never answered. A day before the last answer (a clock set back, another
    // process ahead of us) counts as the same day as the last answer.
    static CardState answer(const std::optional<CardState> &before, ReviewGrade grade, int day);

    // The probability of recall on `day` (1 on the day of the last answer).
    static double retrievability(const CardState &state, int day);
};
