#pragma once

#include <QString>

// Why a file could not be read or written, in Czech words. Every reader and
// writer of the core and the tool reports through here, so that a full disk
// reads "nedostatek místa na disku" whatever language the system speaks.
namespace fileerror {

// Causes are errno values (all positive) or one of these.
enum : int {
    kNotRegularFile = -1,  // a device, a pipe, a socket: nothing to read whole
    kNoFolder = -2,        // the folder that should hold the file is missing
};

// The cause alone, e.g. "nedostatek místa na disku". An errno without a
// Czech wording of its own gets a general one with the system's text after it.
QString cause(int code);

// The file's name in Czech quotation marks.
QString quoted(const QString &name);

// "Soubor „name“ nelze otevřít: cause." and "Soubor „name“ nelze uložit: cause."
QString readFailed(const QString &name, int code);
QString writeFailed(const QString &name, int code);

}  // namespace fileerror
