#pragma once

#include <QString>

// Why a file could not be read or written, in Czech words. Every reader and
// writer of the core and the tool reports through here, so that a full disk
// reads "nedostatek místa na disku" whatever language the system speaks.
class FileError
{
public:
    FileError() = delete;

    // Causes are errno values (all positive) or one of these.
    static constexpr int kNotRegularFile = -1;  // a device, a pipe, a socket: nothing to read whole
    static constexpr int kNoFolder = -2;        // the folder that should hold the file is missing

    // The cause alone, e.g. "nedostatek místa na disku". An errno without a
    // Czech wording of its own gets a general one with the system's text after it.
    static QString cause(int code);

    // The file's name in Czech quotation marks.
    static QString quoted(const QString &name);

    // "Soubor „name“ nelze otevřít: cause." and "Soubor „name“ nelze uložit: cause."
    static QString readFailed(const QString &name, int code);
    static QString writeFailed(const QString &name, int code);
};
