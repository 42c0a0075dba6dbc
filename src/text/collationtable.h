#pragma once

#include <array>
#include <cstdint>

// The weights from which the quick collation keys of Windows-1250 text are
// built. The table is derived from the Czech collator by gen_collation_table
// and checked in as collationtable.cpp.
struct CollationTable
{
    // One collation element: a weight for each level (letter, accent, case).
    // Accents and case are only ever compared between elements of the same
    // letter, so their weights count within it.
    struct Weights
    {
        uint8_t primary = 0;
        uint8_t secondary = 0;
        uint8_t tertiary = 0;

        friend bool operator==(const Weights &, const Weights &) = default;
    };

    // What one byte (or the pair "ch") adds to a key.
    struct Unit
    {
        // Elements used from `weights`: 0 for a byte the collator ignores, more
        // than one for an expansion such as "ß" = "ss". kNoKey: the table knows
        // nothing of the byte, so texts with it are compared by the collator.
        uint8_t count = 0;
        std::array<Weights, 3> weights{};

        friend bool operator==(const Unit &, const Unit &) = default;
    };

    static constexpr uint8_t kNoKey = 0xFF;

    // Two bytes that the collator takes as one letter, such as "ch".
    struct Contraction
    {
        uint8_t first = 0;
        uint8_t second = 0;
        Unit unit;

        friend bool operator==(const Contraction &, const Contraction &) = default;
    };

    std::array<Unit, 256> bytes{};
    // Unused entries have both bytes 0.
    std::array<Contraction, 8> contractions{};

    friend bool operator==(const CollationTable &, const CollationTable &) = default;
};

// The checked-in table.
extern const CollationTable kCzechTable;
