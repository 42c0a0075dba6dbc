/*
 * Locates a dictionary's history file and classifies what lies at that path using only stat and
 * the first 100 bytes, so that SQLite is never pointed at a file that is not ours. inspect goes
 * from the cheapest test to the costliest: existence, file type, size, then the header fields, and
 * each failure returns at once with its kind. The message builders all pass through sentence(), so
 * every history error reads as one sentence that ends by saying answers are no longer saved.
 */
#include "historyfile.h"

#include "fileio/fileerror.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads four bytes as an unsigned big-endian number, the byte order of every integer in the SQLite
// header: bytes 00 00 01 2C give 300.
quint32 bigEndian32(const unsigned char *p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

QString sentence(const QString &head, const QString &cause)
{
    return head + QStringLiteral(": ") + cause + QStringLiteral(". Odpovědi se neukládají.");
}

}  // namespace

QString HistoryFile::pathFor(const QString &dictionaryPath)
{
    // Only the part after the last slash is tested for the extension, so "a.dct/x" gives
    // "a.dct/x.pokrok" and "Slovnik.DCT" gives "Slovnik.pokrok"; with no slash, lastIndexOf gives
    // -1 and mid(0) takes the whole path.
    const qsizetype slash = dictionaryPath.lastIndexOf(QLatin1Char('/'));
    const QString name = dictionaryPath.mid(slash + 1);
    QString base = dictionaryPath;
    if (name.endsWith(QLatin1String(".dct"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral(".pokrok");
}

HistoryFileCheck HistoryFile::inspect(const QString &path, int knownVersion)
{
    HistoryFileCheck check;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A missing path is not an error: the default check is Missing with error 0. Any other stat
    // failure keeps errno as the cause.
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT)
            return check;
        check.kind = HistoryFileCheck::Unreadable;
        check.error = errno;
        return check;
    }
    // Directories get EISDIR, and every other non-regular file gets the program's own
    // not-regular-file code.
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        check.kind = HistoryFileCheck::Unreadable;
        check.error = S_ISDIR(st.st_mode) ? EISDIR : FileError::kNotRegularFile;
        return check;
    }
    // A zero-byte file is reported apart from Damaged, because SQLite leaves one like this when it
    // has just created it.
    if (st.st_size == 0) {
        check.kind = HistoryFileCheck::Empty;
        return check;
    }
    // O_NONBLOCK means that if the path has become a FIFO since the stat, the open returns at once
    // instead of waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        check.kind = HistoryFileCheck::Unreadable;
        check.error = errno;
        return check;
    }
    unsigned char header[100];
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    // errno is saved before close, which may overwrite it.
    const int readError = errno;
    ::close(fd);
    if (got < 0) {
        check.kind = HistoryFileCheck::Unreadable;
        check.error = readError;
        return check;
    }
    // From here on, every early return reports Damaged. That covers a file too short to hold the
    // full header and one whose first 16 bytes, the terminating zero included, differ from the
    // magic string.
    check.kind = HistoryFileCheck::Damaged;
    if (got < qint64(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return check;
    // The page size is stored big-endian at offset 16, with 1 standing for 65536, which does not
    // fit in two bytes. It must be a power of two of at least 512: 4096 passes, while 1000 fails
    // because 1000 & 999 is nonzero.
    const quint32 pageSize = header[16] << 8 | header[17];
    const quint32 realPageSize = pageSize == 1 ? 65536 : pageSize;
    if (realPageSize < 512 || (realPageSize & (realPageSize - 1)) != 0)
        return check;
    // The version that a reader needs: 1 for a rollback journal, 2 for WAL.
    if (header[19] < 1 || header[19] > 2 || header[18] < 1 || header[18] > 2)
        return check;
    // The user version at offset 60 carries the schema version. It is read as signed, so a header
    // with the top bit set counts as damaged rather than as a very new schema.
    const qint32 userVersion = qint32(bigEndian32(header + 60));
    if (userVersion < 0)
        return check;
    check.userVersion = userVersion;
    // userVersion is stored in the check before this test, so a Newer result still reports which
    // version was found.
    if (userVersion > knownVersion) {
        check.kind = HistoryFileCheck::Newer;
        return check;
    }
    // The size in pages that the header gives is valid while the change
    // counter and the "version valid for" agree. Without a write-ahead log
    // (which may hold pages not yet copied back) the file must be that long.
    const quint32 pages = bigEndian32(header + 28);
    // With 4096-byte pages and a valid count of 10, a file under 40960 bytes is cut short and
    // reported Damaged. When the counter at offset 24 differs from the one at 92, the count is
    // ignored; a non-empty "-wal" file also skips the length test.
    const bool pagesValid = pages > 0 && bigEndian32(header + 24) == bigEndian32(header + 92);
    struct stat wal;
    const bool walHolds = ::stat((name + "-wal").constData(), &wal) == 0 && wal.st_size > 0;
    if (pagesValid && !walHolds && quint64(st.st_size) < quint64(pages) * realPageSize)
        return check;
    check.kind = HistoryFileCheck::Database;
    return check;
}

QString HistoryText::damaged()
{
    return QStringLiteral("soubor je poškozený");
}

QString HistoryText::notAHistory()
{
    return QStringLiteral("soubor není historie odpovědí");
}

QString HistoryText::newer()
{
    return QStringLiteral("uložila ji novější verze programu");
}

QString HistoryText::cannotRead(const QString &path, const QString &cause)
{
    return sentence(QStringLiteral("Historii odpovědí ") + FileError::quoted(path) + QStringLiteral(" nelze číst"),
                    cause);
}

QString HistoryText::cannotWrite(const QString &path, const QString &cause)
{
    return sentence(
        QStringLiteral("Do historie odpovědí ") + FileError::quoted(path) + QStringLiteral(" nelze zapisovat"), cause);
}

QString HistoryText::cannotCreate(const QString &path, const QString &cause)
{
    return sentence(QStringLiteral("Historii odpovědí ") + FileError::quoted(path) + QStringLiteral(" nelze vytvořit"),
                    cause);
}

QString HistoryText::cannotCopy(const QString &path, const QString &cause)
{
    return sentence(QStringLiteral("Historii odpovědí nelze uložit do ") + FileError::quoted(path), cause);
}
