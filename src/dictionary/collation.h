#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Alphabetical order as a Czech reader expects it: "ch" after "h", "č" after
// "c", letter case ignored except to order words that differ only in case.
namespace collation {

const QCollator &czech();
int compare(const QString &a, const QString &b);
// Sorts in place; equal strings keep their order.
void sort(QStringList &list);

// The order that sorts Windows-1250 texts, equal ones kept in place. Long
// lists are the word list of a big dictionary, so this takes the quick keys
// below whenever every text allows them.
std::vector<size_t> sortOrder(const std::vector<std::string_view> &texts);

// A key whose byte order is the Czech collator's order, computed straight
// from Windows-1250 bytes: one weight a character for each level (base
// letter, accent, case). Tables are learnt from the collator itself when
// first used. Texts with characters the tables do not cover (symbols,
// control characters, letters that the collator expands) have no quick key.
std::optional<std::string> quickKey(std::string_view text);
// Appends the quick key; false (and `out` as it was) when there is none.
bool appendQuickKey(std::string_view text, std::string &out);

// Compares two Windows-1250 texts in that order.
int compareTexts(std::string_view a, std::string_view b);

} // namespace collation
