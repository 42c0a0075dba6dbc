#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>

// Alphabetical order as a Czech reader expects it: "ch" after "h", "č" after
// "c", letter case ignored except to order words that differ only in case.
namespace collation {

const QCollator &czech();
int compare(const QString &a, const QString &b);
// Sorts in place; equal strings keep their order.
void sort(QStringList &list);

} // namespace collation
