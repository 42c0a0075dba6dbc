#pragma once

#include "text/collationtable.h"

#include <QCollator>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Alphabetical order as a Czech reader expects it: "ch" after "h", "č" after
// "c", letter case ignored except to order words that differ only in case.
class Collation
{
public:
    Collation() = delete;

    static const QCollator &czech();
    static int compare(const QString &a, const QString &b);
    // Sorts in place; equal strings keep their order.
    static void sort(QStringList &list);

    // The order that sorts Windows-1250 texts, equal ones kept in place. Texts
    // are sorted by their quick keys; a text without one is compared by the
    // collator with the texts around its place.
    static std::vector<size_t> sortOrder(const std::vector<std::string_view> &texts);

    // A key whose byte order is the Czech collator's order, computed straight
    // from Windows-1250 bytes with the checked-in table: for each level (base
    // letter, accent, case) the weights of the text's collation elements, the
    // levels ended by a zero byte. The empty text has the empty key, as the
    // collator puts it before every other text, even one it ignores whole.
    // nullopt when the table does not cover some byte of the text.
    static std::optional<std::string> quickKey(std::string_view text);
    // Appends the quick key; false (and `out` as it was) when there is none.
    static bool appendQuickKey(std::string_view text, std::string &out);

    // Compares two Windows-1250 texts in that order.
    static int compareTexts(std::string_view a, std::string_view b);

    // The same with another table: the generator checks a table before it
    // writes one, and tests take bytes out of a table.
    static bool appendQuickKey(const CollationTable &table, std::string_view text, std::string &out);
    static std::vector<size_t> sortOrder(const CollationTable &table, const std::vector<std::string_view> &texts);
};
