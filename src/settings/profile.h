#pragma once

#include <QString>
#include <string>
#include <string_view>

// A Windows-style profile file ("[Section]" lines, then "Key=Value" lines),
// read and written one key at a time. Section and key names compare without
// regard to case; text is kept as the bytes it is.
namespace profile {

// The value, or `fallback` when the file, the section or the key is missing.
std::string ReadString(const QString &file, std::string_view section, std::string_view key,
                       std::string_view fallback);

// Creates what is missing and keeps every other line as it was. False when
// the file cannot be read or written; the old file then stays untouched.
bool WriteString(const QString &file, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace profile
