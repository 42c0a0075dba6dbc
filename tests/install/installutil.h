#pragma once

// An install of this build under a scratch prefix, as "cmake --install
// --prefix" makes it for a package or a user.

#include "processutil.h"

#include <QTemporaryDir>

inline QString installedId()
{
    return QStringLiteral("cz.vokarel.Vokarel");
}

class Install
{
public:
    // Fills `error` with what cmake said when the install failed.
    explicit Install(const QString &below, QByteArray *error)
        : m_prefix(m_dir.filePath(below))
    {
        const Run r =
            runToEnd(QStringLiteral(CMAKE_COMMAND), {"--install", QStringLiteral(BUILD_DIR), "--prefix", m_prefix});
        if (!r.finished || r.code != 0)
            *error = "cmake --install failed: " + r.out + r.err;
    }
    QString prefix() const { return m_prefix; }
    QString file(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }

private:
    QTemporaryDir m_dir;
    QString m_prefix;
};
