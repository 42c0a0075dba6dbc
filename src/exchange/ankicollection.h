#pragma once

#include "exchange/ankipackage.h"

// The collection inside an Anki package, once unpacked to a file of our own:
// an SQLite database read read-only, its schema given by the version in
// `col` (11 to 14: note types and decks as JSON in `col`; 15 to 18: tables of
// their own). The package reader composes the message; this says what went
// wrong and, where there is one, a detail (SQLite's own text, or which table
// is missing).
class AnkiCollection
{
public:
    struct Outcome
    {
        AnkiPackage::Error error = AnkiPackage::Error::None;
        QString detail;
    };

    // Fills the collection's fields of `out` (version, notes, cards, reviews).
    static Outcome read(const QString &databasePath, const AnkiPackage::Limits &limits, AnkiPackage::Result &out);
};
