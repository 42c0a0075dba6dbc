#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Tab-separated lines: within a field, tab, line feed, carriage return and
// backslash are written \t, \n, \r and \\.
namespace tsv {

QString escape(const QString &field);
// nullopt on a backslash followed by anything else, or at the end.
std::optional<QString> unescape(const QString &field);
QString joinLine(const QStringList &fields);

} // namespace tsv
