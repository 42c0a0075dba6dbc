#include "collation.h"

#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace collation {

const QCollator &czech()
{
    // Tertiary strength: case decides only between words that are otherwise equal.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

int compare(const QString &a, const QString &b)
{
    return czech().compare(a, b);
}

void sort(QStringList &list)
{
    const QCollator &c = czech();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(list.size()));
    for (const QString &s : list)
        keys.push_back(c.sortKey(s));
    std::vector<qsizetype> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QStringList sorted;
    sorted.reserve(list.size());
    for (qsizetype i : order)
        sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

} // namespace collation
