#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

// A Windows-style profile file ("[Section]" lines, then "Key=Value" lines),
// read and written one key at a time. Section and key names compare without
// regard to case; text is kept as the bytes it is.
class Profile
{
public:
    Profile() = delete;

    // The value, or `fallback` when the file, the section or the key is missing.
    static std::string readString(const QString &file, std::string_view section, std::string_view key,
                                  std::string_view fallback);

    // Creates what is missing and keeps every other line as it was; the value
    // reads back exactly (it is quoted when blanks or quotes at its ends would be
    // lost). False when the file cannot be read or written, or when the value
    // holds a line end (CR or LF), which no line can keep; the old file then
    // stays untouched. The file is replaced in one step (see SafeFile).
    static bool writeString(const QString &file, std::string_view section, std::string_view key,
                            std::string_view value);

    // The same on the text of a file: the value, or nullopt when section or key
    // is missing; the text with the value written, or nullopt when it cannot be.
    static std::optional<std::string> valueIn(std::string_view text, std::string_view section, std::string_view key);
    static std::optional<std::string> withValue(std::string_view text, std::string_view section, std::string_view key,
                                                std::string_view value);
};
