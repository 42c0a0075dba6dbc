#pragma once

#include "text/collationtable.h"

#include <QByteArray>
#include <QStringList>

// Derives the quick-key table from the Czech collator by comparing texts,
// for gen_collation_table and for the test that the checked-in table is
// still the collator's.
namespace collation {

struct Derivation
{
    Table table;
    // Bytes left out of the table and why: texts with them take the collator.
    QStringList notes;
};

Derivation deriveTable();

// Texts that the table orders otherwise than the collator: every text of up
// to two bytes, three-byte texts around each byte, and `randomTexts`
// random ones. Empty when they agree.
QStringList disagreements(const Table &table, int randomTexts);

// The C++ source of collationtable.cpp for `table`.
QByteArray tableSource(const Table &table);

}  // namespace collation
