/*
 * Turns a cause code into a Czech wording and wraps it, with the quoted file name, into a whole
 * sentence about a failed read or write. The code is either an errno value or one of FileError's
 * own negative codes, and cause maps several related codes onto one wording. readFailed and
 * writeFailed differ only in their verb.
 */
#include "fileerror.h"

#include <cerrno>
#include <cstring>

QString FileError::cause(int code)
{
    // The negative kNotRegularFile and kNoFolder share this switch because errno values are all
    // positive, so no case collides.
    switch (code) {
    case kNotRegularFile:
    case ENXIO:  // opening a socket
    case ENODEV: return QStringLiteral("není obyčejný soubor");
    case kNoFolder:
    case ENOTDIR: return QStringLiteral("složka neexistuje");
    // A full quota reads the same as a full disk.
    case ENOSPC:
    case EDQUOT: return QStringLiteral("nedostatek místa na disku");
    case EACCES:
    case EPERM: return QStringLiteral("chybí oprávnění");
    case EROFS: return QStringLiteral("disk je jen pro čtení");
    case EISDIR: return QStringLiteral("je to složka, ne soubor");
    case EFBIG:
    case EOVERFLOW: return QStringLiteral("soubor je příliš velký");
    case ENOENT: return QStringLiteral("soubor neexistuje");
    case ENOMEM: return QStringLiteral("nedostatek paměti");
    case EIO: return QStringLiteral("chyba čtení nebo zápisu na disku");
    case ENAMETOOLONG: return QStringLiteral("název je příliš dlouhý");
    case ELOOP: return QStringLiteral("symbolické odkazy tvoří smyčku");
    case EMFILE:
    case ENFILE: return QStringLiteral("příliš mnoho otevřených souborů");
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return QStringLiteral("soubor je právě používán");
    default: break;
    }
    // Any code without a case here, such as 12345, becomes "chyba systému č. 12345 (…)". strerror
    // gives the text in the locale's encoding, which is why it goes through fromLocal8Bit.
    return QStringLiteral("chyba systému č. ") + QString::number(code) + QStringLiteral(" (")
           + QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char(')');
}

QString FileError::quoted(const QString &name)
{
    return QStringLiteral("„") + name + QStringLiteral("“");
}

QString FileError::readFailed(const QString &name, int code)
{
    return QStringLiteral("Soubor ") + quoted(name) + QStringLiteral(" nelze otevřít: ") + cause(code)
           + QLatin1Char('.');
}

QString FileError::writeFailed(const QString &name, int code)
{
    return QStringLiteral("Soubor ") + quoted(name) + QStringLiteral(" nelze uložit: ") + cause(code)
           + QLatin1Char('.');
}
