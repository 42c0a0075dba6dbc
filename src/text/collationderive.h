#pragma once

#include "text/collationtable.h"

#include <QByteArray>
#include <QStringList>

// Derives the quick-key table from the Czech collator by comparing texts,
// for gen_collation_table and for the test that the checked-in table is
// still the collator's.
struct CollationDerivation
{
    CollationTable table;
    // Bytes left out of the table and why: texts with them take the collator.
    QStringList notes;

    static CollationDerivation deriveTable();

    // Texts that the table orders otherwise than the collator: every text of up
    // to two bytes, three-byte texts around each byte, and `randomTexts`
    // random ones. Empty when they agree.
    static QStringList disagreements(const CollationTable &table, int randomTexts);

    // The C++ source of collationtable.cpp for `table`.
    static QByteArray tableSource(const CollationTable &table);
};
