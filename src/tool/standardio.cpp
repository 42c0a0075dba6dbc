/*
 * Reads standard input whole, up to kInputLimit, and wraps standard output so that the first
 * failed write or flush is kept and reported by finish.
 */
#include "standardio.h"

#include "fileio/fileerror.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include <unistd.h>

std::optional<QString> StandardIo::readInput(QByteArray &out)
{
    out.clear();
    char buffer[1 << 16];
    for (;;) {
        // EINTR retries the read; any other error ends with a message built from errno, and 0 is
        // the end of input.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return QStringLiteral("Standardní vstup nelze přečíst: ") + FileError::cause(errno) + QLatin1Char('.');
        if (n == 0)
            return std::nullopt;
        // Checked before appending: exactly kInputLimit bytes pass, one byte more clears out.
        if (out.size() + n > kInputLimit) {
            out.clear();
            return QStringLiteral("Standardní vstup je delší než %1 MiB; uložte ho do souboru a zadejte jméno "
                                  "souboru.")
                .arg(kInputLimit >> 20);
        }
        out.append(buffer, n);
    }
}

bool StandardIo::Output::write(std::string_view bytes)
{
    // After the first failure, writes are skipped and return false; errno may still be 0 after
    // fwrite, hence EIO.
    if (!m_error && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        m_error = errno ? errno : EIO;
    return !m_error;
}

bool StandardIo::Output::print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return write(std::string_view(bytes.constData(), size_t(bytes.size())));
}

int StandardIo::Output::finish()
{
    if (!m_error && std::fflush(stdout) != 0)
        m_error = errno ? errno : EIO;
    return m_error;
}
